/*
 * Helpers shared by the dialogs for skin, Escape key and help, which do nothing where the skin
 * manager, the application or the named button is absent.
 */
#include "med/dialogs/ElementDialogSupport.h"

#include "med/app/DivadAvidavApp.h"
#include "med/app/SkinManager.h"

namespace med {

void skinDialog(wxWindow* dialog) {
    try {
        if (const auto& skin = vesk::getGlobal<CSkinManager>()) skin->skinWindow(dialog);
    } catch (...) {
        // An unskinned dialog still works.
    }
}

void escapeActsAs(wxDialog* dialog, const char* name) {
    // The dialog knows its escape button by id, so the name from the resource is translated here.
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
