// The worker that opens chosen media one by one under a status window: pictures (and clips, where the
// window takes them) become time line items from the insertion time on, audio files music laid under
// the pictures. Every call into a window, the track list or the music list is handed to the GUI thread
// and waited for, so the worker itself never touches a wx object.
#pragma once

#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/thread.h>

#include "med/project/ProjectParts.h"
#include "med/controls/MoviediscStatusFrame.h"
#include "med/timeline/TrackListBox.h"
#include "vesk/Signal.h"

namespace med {

class CFileAddThread : public wxThread {
public:
    // The window's own adding of one picture or clip at a start time; false when it cannot be opened.
    using PictureAdder = std::function<bool(const wxString& path, const wxArrayString& pictureExtensions,
                                            const wxArrayString& videoExtensions, double pictureDuration,
                                            double start, CMoviediscStatusFrame* progress)>;

    // The thread is detached: it deletes itself when its body returns. The caller keeps the status
    // window, the track list and the failed list until the done signal is set.
    CFileAddThread(const vesk::P<vesk::ISignal>& done, PictureAdder window, CMoviediscStatusFrame* status,
                   const wxArrayString& files, const wxArrayString& pictureExtensions,
                   const wxArrayString& videoExtensions, const wxArrayString& audioExtensions,
                   double pictureDuration, double insertionTime, CTrackListBox* trackList,
                   const vesk::P<CMusicManager>& musicManager, std::vector<wxString>* failed);
    ~CFileAddThread() override;

    // Where the music of one run goes: from the cursor for its length, never before 0 nor past the end
    // of the time line; a piece that would be shorter than 5 s lasts 5 s (or the whole time line when
    // that is shorter) and ends at the end. False when no room is left.
    static bool placeMusic(double cursor, double length, double total, double& start, double& duration);

protected:
    ExitCode Entry() override;

private:
    void addAll();
    // Runs the call on the GUI thread and waits for it; its exception comes back here.
    template <class F>
    auto onGui(F&& call);

    vesk::P<vesk::ISignal> m_done;
    PictureAdder m_window;
    CMoviediscStatusFrame* m_status;
    wxArrayString m_pictureExtensions, m_videoExtensions, m_audioExtensions;
    double m_pictureDuration;
    wxArrayString m_files;
    double m_insertionTime;
    CTrackListBox* m_trackList;
    vesk::P<CMusicManager> m_musicManager;
    std::vector<wxString>* m_failed;
};

}  // namespace med
