/*
 * Does the dialogs' shared chores so that a missing service or control costs the feature and not
 * the dialog: lookups that find nothing are passed over, and exceptions from the skin and help
 * services end here.
 */
#include "med/controls/ElementDialogSupport.h"

#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"
#include "med/controls/WizardHeaderPanel.h"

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

void setDialogHeader(wxWindow* dialog, const wxString& title, const wxString& description, const wxString& picture) {
    auto* header = dynamic_cast<CWizardHeaderPanel*>(wxWindow::FindWindowByName("HeaderPanel", dialog));
    if (!header) return;
    header->setTitle(title);
    header->setDescription(description);
    // The texts are already set when the picture is fetched, so a skin manager or picture that
    // fails leaves them in place.
    try {
        if (const auto bitmap = vesk::getGlobal<CSkinManager>()->getBitmap(picture)) header->setBitmap(bitmap->getBitmap());
    } catch (...) {
        // A header without its picture still names the dialog.
    }
}

}  // namespace med
