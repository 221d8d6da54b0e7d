/*
 * Builds a modal dialog from its XRC resource and lets the caller read the chosen slide number
 * once it has closed.
 */
#include "med/MoveCommonItemDialog.h"

#include <wx/button.h>
#include <wx/spinctrl.h>
#include <wx/xrc/xmlres.h>

#include "med/DivadAvidavApp.h"
#include "med/Error.h"
#include "med/Helpers.h"

namespace med {

CMoveCommonItemDialog::CMoveCommonItemDialog(wxWindow* parent, int count) {
    // A dialog that does not load ends in an exception, so the control lookups below work on a
    // loaded window.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.MoveCommonItemDialog"))
        throw CError(CError::kMissingResource, "med.MoveCommonItemDialog");
    SetTitle(localizeWx("med.CDivadAvidavTracklistBox.movemenuitem", "Move"));
    m_index = XRCCTRL(*this, "IndexOfSequence", wxSpinCtrl);
    // With a count of 0 the range is still 1..1, never an upper bound below the lower one.
    if (m_index) m_index->SetRange(1, std::max(1, count));
    if (auto* ok = XRCCTRL(*this, "Ok", wxButton)) ok->Bind(wxEVT_BUTTON, &CMoveCommonItemDialog::onOk, this);
    if (auto* cancel = XRCCTRL(*this, "Cancel", wxButton))
        cancel->Bind(wxEVT_BUTTON, &CMoveCommonItemDialog::onCancel, this);
    if (auto* help = XRCCTRL(*this, "Help", wxButton)) help->Bind(wxEVT_BUTTON, &CMoveCommonItemDialog::onHelp, this);
    Fit();
    CentreOnParent();
}

// Falls back to 1, the first position, when the resource has no spin control.
int CMoveCommonItemDialog::getPosition() const { return m_index ? m_index->GetValue() : 1; }

void CMoveCommonItemDialog::onOk(wxCommandEvent&) { EndModal(wxID_OK); }

void CMoveCommonItemDialog::onCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void CMoveCommonItemDialog::onHelp(wxCommandEvent&) {
    if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) app->showHelp("MoveCommonItemDialog");
}

}  // namespace med
