/*
 * Asks for a text and lets the dialog close with OK only once the text passes the checks. runModal
 * fills the field and reads it back, while onOk stands between the button and EndModal: it refuses
 * an entry by showing a message and returning, which leaves the dialog open with the text still in
 * it.
 */
#include "med/dialogs/EditTitleDialog.h"

#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageDialog.h"
#include "med/controls/ElementDialogSupport.h"

namespace med {

CEditTitleDialog::CEditTitleDialog(wxWindow* parent, const wxString& title, const wxString& description) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.EditTitleDialog"))
        throw CError(CError::kMissingResource, "med.EditTitleDialog");
    skinDialog(this);
    SetTitle(title);
    setDialogHeader(this, title, description, "48x48_edit_title.png");
    m_edit = findControl<wxTextCtrl>(this, "TitleEdit");
    bindButton(this, "OkButton", [this](wxCommandEvent& e) { onOk(e); });
    bindButton(this, "CancelButton", [this](wxCommandEvent&) { EndModal(wxID_CANCEL); });
    escapeActsAs(this, "CancelButton");
}

// The caller's text is replaced only on OK; any other result leaves it as it was.
bool CEditTitleDialog::runModal(wxString& text) {
    m_edit->SetValue(text);
    Layout();
    SetSize(scaleSizeForDpi(wxSize(450, 200)));
    if (ShowModal() != wxID_OK) return false;
    text = m_edit->GetValue();
    return true;
}

void CEditTitleDialog::onOk(wxCommandEvent&) {
    const wxString text = m_edit->GetValue();
    if (text.empty()) {
        wxMessageDialog box(this, localizeWx("med.CEditTitleDialog.notitle.message", "Please enter a title"),
                            localizeWx("med.CEditTitleDialog.notitle.title", "Missing title"), wxOK | wxICON_ERROR);
        box.ShowModal();
        return;
    }
    // Find returns a position, and 0 is a valid one, hence the comparison with wxNOT_FOUND: "#1"
    // is refused just like "Trip #2".
    if (text.Find('#') != wxNOT_FOUND) {
        wxMessageDialog box(this, localizeWx("med.CEditTitleDialog.invalidName.message", "Name contains invalid characters."),
                            localizeWx("med.CEditTitleDialog.invalidName.title", "Edit name"), wxOK | wxICON_QUESTION);
        box.ShowModal();
        return;
    }
    EndModal(wxID_OK);
}

}  // namespace med
