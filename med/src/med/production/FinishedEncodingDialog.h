// The choice of the next step after a production finished, and the editor's help for the graphic
// editor's dialogs.
#pragma once

#include <wx/dialog.h>
#include <wx/string.h>

#include "graphics/components/ModalFrame.h"
#include "vesk/Object.h"

namespace med {

class CFinishedEncodingDialog : public wxDialog {
public:
    enum : int { kPlayFileId = 6334, kNewProjectId = 6335, kOpenFolderId = 6336, kOpenProjectId = 6337,
                 kOpenBrowserId = 6338 };

    // uploadedUrl: the uploaded video's address, empty when nothing was uploaded.
    CFinishedEncodingDialog(wxWindow* parent, const wxString& uploadedUrl);

    // The chosen step (1 new project, 2 open project, 3 folder, 4 play, 5 browser), 0 without one.
    int runModal();

    void onChoice(wxCommandEvent& event);

private:
    void onClose(wxCommandEvent& event);

    int m_nextStep = 0;
};

// Help requests of the graphic editor's dialogs reach the program's help through the application.
class CGraphicsHelpProvider : public vesk::CObject, public virtual graphics::components::IHelpProvider {
public:
    void showHelp(const wxString& topic) override;
};

}  // namespace med
