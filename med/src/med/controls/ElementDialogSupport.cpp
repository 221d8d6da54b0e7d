#include "med/controls/ElementDialogSupport.h"

#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"

namespace med {

void skinDialog(wxWindow* dialog) {
    try {
        if (const auto& skin = vesk::getGlobal<CSkinManager>()) skin->skinWindow(dialog);
    } catch (...) {
        // An unskinned dialog still works.
    }
}

void escapeActsAs(wxDialog* dialog, const char* name) {
    if (wxWindow* button = wxWindow::FindWindowByName(name, dialog)) dialog->SetEscapeId(button->GetId());
}

void showDialogHelp(const wxString& topic) {
    try {
        if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) app->showHelp(topic);
    } catch (...) {
        // Missing help never ends the dialog.
    }
}

}  // namespace med
