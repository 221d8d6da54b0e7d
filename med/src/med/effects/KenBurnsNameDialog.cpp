/*
 * Asks for the name of a template. editName fills the text field, runs the modal loop and copies
 * the text back only when that loop ends with wxID_OK. onOk, which ends it that way, first turns
 * down an empty field, so a successful editName yields a name with at least one character.
 */
#include "med/effects/KenBurnsNameDialog.h"
#include "med/controls/ElementDialogSupport.h"

#include <wx/button.h>
#include <wx/xrc/xmlres.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "wxutil/EditorError.h"

namespace med {

CKenBurnsNameDialog::CKenBurnsNameDialog(wxWindow* parent) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.KenBurnsNameDialog"))
        throw CError(CError::kMissingResource, "med.KenBurnsNameDialog");
    try {
        // A failure to skin is swallowed, so the dialog still opens with its plain look.
        vesk::getGlobal<CSkinManager>()->skinWindow(this);
    } catch (...) {
    }
    setDialogHeader(this, localizeWx("med.CKenBurnsNameDialog.firstlabel", "Edit template name"),
                    localizeWx("med.CKenBurnsNameDialog.secondlabel",
                               "In this window you can edit the name for your Ken Burns effect template."),
                    "48x48_edit_title.png");
    m_name = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("NameEdit", this));
    // The cast gives null for a missing control as well as for one of another class, so past this
    // check m_name can be used without a test.
    if (!m_name) throw CError(CError::kMissingResource, "med.KenBurnsNameDialog NameEdit");
    bindButton(this, "OkButton", [this](wxCommandEvent& e) { onOk(e); });
    bindButton(this, "CancelButton", [this](wxCommandEvent& e) { onCancel(e); });
    escapeActsAs(this, "CancelButton");
    bindButton(this, "HelpButton", [this](wxCommandEvent& e) { onHelp(e); });
    Layout();
    Fit();
    // Scales the size that Fit has just worked out, so this has to come last.
    SetSize(scaleSizeForDpi(GetSize()));
}

bool CKenBurnsNameDialog::editName(wxString& name) {
    CentreOnParent(wxBOTH);
    m_name->SetValue(name);
    if (ShowModal() != wxID_OK) return false;
    name = m_name->GetValue();
    return true;
}

void CKenBurnsNameDialog::onOk(wxCommandEvent&) {
    // Only the empty string is refused; a single space passes.
    if (m_name->GetValue().empty()) {
        showMessageBox(localizeWx("med.CKenBurnsNameDialog.missingname.message", "Please enter a name for the template."),
                       localizeWx("med.CKenBurnsNameDialog.missingname.caption", "Missing templatename"),
                       wxOK | wxCENTRE, this);
        return;
    }
    EndModal(wxID_OK);
}

void CKenBurnsNameDialog::onCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void CKenBurnsNameDialog::onHelp(wxCommandEvent&) {
    try {
        if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) app->showHelp("med_CKenBurnsDialog");
    } catch (...) {
    }
}

}  // namespace med
