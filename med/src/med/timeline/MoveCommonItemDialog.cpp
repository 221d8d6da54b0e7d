/*
 * Builds a modal dialog from an XRC resource and lets it close with OK only after the typed text
 * has passed three checks: not empty, a whole number, within range. A refused entry shows a
 * message box and leaves both the dialog and the stored position as they were.
 */
#include "med/timeline/MoveCommonItemDialog.h"

#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageDialog.h"
#include "med/controls/ElementDialogSupport.h"
#include "vesk/Exception.h"

namespace med {

CMoveCommonItemDialog::CMoveCommonItemDialog(wxWindow* parent, int maximum) : m_maximum(maximum) {
    // The wxDialog base is default-constructed, so the window and its controls exist only after
    // this load; finding controls, binding buttons and sizing must all follow it.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.MoveCommonItemDialog"))
        throw CError(CError::kMissingResource, "med.MoveCommonItemDialog");
    setDialogHeader(this, localizeWx("med.MoveCommonItemDialog.firstlabel", "Move item"),
                    localizeWx("med.MoveCommonItemDialog.secondlabel",
                               "Please enter the target position of this item. The selected item will be moved to "
                               "that position."),
                    "48x48_move_common_item.png");
    m_index = findControl<wxTextCtrl>(this, "IndexOfSequence");
    bindButton(this, "OkButton", [this](wxCommandEvent& e) { onOk(e); });
    bindButton(this, "CancelButton", [this](wxCommandEvent&) { EndModal(wxID_CANCEL); });
    escapeActsAs(this, "CancelButton");
    bindButton(this, "HelpButton", [this](wxCommandEvent& e) { onHelp(e); });
    skinDialog(this);
    // Fit takes the smallest size that holds the controls, which is then scaled for the display.
    // Layout spreads the controls over the enlarged area, and centring comes last because it
    // depends on the final size.
    Fit();
    SetSize(scaleSizeForDpi(GetSize()));
    Layout();
    CentreOnParent();
    // The number is what the dialog is for: it is typed at once.
    m_index->SetFocus();
}

void CMoveCommonItemDialog::onOk(wxCommandEvent&) {
    const wxString text = m_index->GetValue();
    auto refuse = [this](const wxString& message, const wxString& caption) {
        wxMessageDialog box(this, message, caption, wxOK);
        box.ShowModal();
    };
    if (text.empty()) {
        refuse(localizeWx("med.CMoveCommonItemDialog.missingnumber.message", "Please enter a number."),
               localizeWx("med.CMoveCommonItemDialog.missingnumber.caption", "Missing number"));
        return;
    }
    const wxString invalidCaption = localizeWx("med.CMoveCommonItemDialog.failnumber.caption", "Invalid characters");
    int number = 0;
    try {
        // The parser reports a bad entry by throwing, so the range check below sees only numbers
        // that were really parsed.
        number = vesk::String::toInt(fromWx(text), 10);
    } catch (const vesk::CException&) {
        refuse(localizeWx("med.CMoveCommonItemDialog.failnumber.message",
                          "The input contains invalid characters. Please enter a number."),
               invalidCaption);
        return;
    }
    // Both ends are allowed: with a maximum of 5, entries 1 and 5 pass while 0 and 6 are refused.
    // A maximum below 1 refuses every number.
    if (number < 1 || number > m_maximum) {
        wxString message = localizeWx("med.CMoveCommonItemDialog.highnumber.message",
                                      "Please enter a number in the range of %RANGESTART% to %RANGEEND%.");
        message.Replace("%RANGESTART%", "1");
        message.Replace("%RANGEEND%", wxString::Format("%d", m_maximum));
        refuse(message, invalidCaption);
        return;
    }
    // Stored before the modal loop ends, so the caller can read getPosition as soon as ShowModal
    // returns wxID_OK.
    m_position = number;
    EndModal(wxID_OK);
}

void CMoveCommonItemDialog::onHelp(wxCommandEvent&) { showDialogHelp("med_CMoveCommonItemDialogDialog"); }

}  // namespace med
