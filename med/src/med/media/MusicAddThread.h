// The worker that turns chosen music files into music items under a status frame, and the wait for it
// that the music-length panel, the wizard's settings page and the music selection dialog share.
#pragma once

#include <functional>
#include <vector>

#include <wx/filename.h>
#include <wx/thread.h>

#include "med/project/ProjectParts.h"
#include "med/controls/MoviediscStatusFrame.h"
#include "vesk/Array.h"
#include "vesk/Signal.h"

class wxWindow;

namespace med {

class CMusicAddThread : public wxThread {
public:
    // Detached: it deletes itself when Entry returns. Both lists belong to the caller and are written
    // only until the done signal is set.
    CMusicAddThread(const vesk::P<vesk::ISignal>& done, CMoviediscStatusFrame* status,
                    const vesk::P<vesk::IArray>& files, std::vector<vesk::P<CMusicItem>>* newItems,
                    std::vector<wxFileName>* failedFiles);
    ~CMusicAddThread() override;

    // The work of Entry on the calling thread; the tests and Entry share it.
    static void analyse(CMoviediscStatusFrame* status, const vesk::P<vesk::IArray>& files,
                        std::vector<vesk::P<CMusicItem>>& newItems, std::vector<wxFileName>& failedFiles);

protected:
    ExitCode Entry() override;

private:
    vesk::P<vesk::ISignal> m_done;
    CMoviediscStatusFrame* m_status;
    vesk::P<vesk::IArray> m_files;
    std::vector<vesk::P<CMusicItem>>* m_newItems;
    std::vector<wxFileName>* m_failedFiles;
};

// The shared procedure: shows the status frame "Analyzing files" on statusParent, runs the worker over
// the URIs with every other window disabled, hands the new items in order to takeOver (with the status
// frame still shown), warns about files on other drives, destroys the frame and names the files that
// failed in one box on messageParent. Returns the new items.
std::vector<vesk::P<CMusicItem>> addMusicFiles(
    wxWindow* statusParent, wxWindow* messageParent, const vesk::P<vesk::IArray>& uris,
    const std::function<void(const std::vector<vesk::P<CMusicItem>>&)>& takeOver);

// The failure box of the procedure above; nothing for an empty list.
void showMusicOpenFailures(wxWindow* parent, const std::vector<wxFileName>& failed);

}  // namespace med
