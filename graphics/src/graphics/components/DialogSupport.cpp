/*
 * Small helpers that give dialogs their help key, skin and button row. The help and skin functions
 * look up the global application or skin manager at each call and do nothing, or return false,
 * when there is none.
 */
#include "graphics/components/DialogSupport.h"

#include <wx/accel.h>

#include "graphics/SkinManager.h"
#include "graphics/components/ModalFrame.h"

namespace graphics::components {

bool hasHelp() {
    const vesk::P<CApp>& app = vesk::getGlobal<CApp>();
    return app && app->hasHelpProvider();
}

void showHelpTopic(const wxString& topic) {
    if (const vesk::P<CApp>& app = vesk::getGlobal<CApp>()) app->showHelp(topic);
}

void addHelpAccelerator(wxTopLevelWindow* window, int helpId) {
    wxAcceleratorEntry entry(wxACCEL_NORMAL, WXK_F1, helpId);
    // Replaces any accelerator table the window already had.
    window->SetAcceleratorTable(wxAcceleratorTable(1, &entry));
    // The key arrives as a menu command: it presses the button, shown or not.
    window->Bind(wxEVT_MENU, [window, helpId](wxCommandEvent&) {
        // Looked up at each key press, so the button may be created after this call; without one
        // the key does nothing.
        wxWindow* button = window->FindWindow(helpId);
        if (!button) return;
        wxCommandEvent click(wxEVT_BUTTON, helpId);
        // Handlers see the button as the sender, as with a real click.
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }, helpId);
}

void skinDialog(wxWindow* window) {
    if (const vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>()) skins->skinWindow(window);
}

void addHelpOkAbortRow(wxWindow* dialog, wxSizer* sizer, wxButton*& help, wxButton*& ok, wxButton*& abort) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    help = new wxButton(dialog, wxID_HELP, wxGetTranslation("m_pHelpButton"));
    buttons->Add(help, 0, wxALL, 5);
    // Takes up the spare width, pushing OK and Abort to the right edge.
    buttons->AddStretchSpacer();
    ok = new wxButton(dialog, wxID_OK, wxGetTranslation("m_pOKButton"));
    buttons->Add(ok, 0, wxALL, 5);
    abort = new wxButton(dialog, wxID_CANCEL, wxGetTranslation("m_pAbortButton"));
    buttons->Add(abort, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxEXPAND);
}

}  // namespace graphics::components
