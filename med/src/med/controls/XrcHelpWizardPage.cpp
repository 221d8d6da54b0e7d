/*
 * Turns a named XRC panel into a wizard page: createContent() loads it, pins its size, fills its
 * header, skins the page and adds it to the wizard. A missing panel or control ends in a CError,
 * so the code after a lookup can rely on the pointer. refitContent() is the later step that
 * loosens the pinned size when the controls have come to need more.
 */
#include "med/controls/XrcHelpWizardPage.h"

#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/controls/WizardHeaderPanel.h"

namespace med {

CXrcHelpWizardPage::CXrcHelpWizardPage(common::dialog::wx::CWizard* wizard, const wxString& panelName,
                                       const wxString& helpId)
    : CWizardPageBase(wizard), m_wizard(wizard), m_panelName(panelName), m_helpId(helpId) {}

void CXrcHelpWizardPage::missingControl(const wxString& name) const {
    throw CError(CError::kMissingResource, "The layout " + m_panelName + " has no control " + name + ".");
}

// The size only ever grows here: a panel pinned at 600 by 400 whose best size is 580 by 450 ends
// at 600 by 450. A null panel is ignored.
void CXrcHelpWizardPage::refitContent(wxWindow* panel) {
    if (!panel) return;
    wxSize size = panel->GetMinSize();
    // The old limits are lifted first, since they would otherwise hold back the new measurement
    // and size.
    panel->SetMinSize(wxDefaultSize);
    panel->SetMaxSize(wxDefaultSize);
    panel->InvalidateBestSize();
    size.IncTo(panel->GetBestSize());
    panel->SetSize(size);
    panel->SetMinSize(size);
    panel->SetMaxSize(size);
    Layout();
}

wxWindow* CXrcHelpWizardPage::createContent(const wxString& title, const wxString& description,
                                            const wxBitmap& bitmap) {
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(this, m_panelName);
    if (!panel) throw CError(CError::kMissingResource, "The layout file has no panel " + m_panelName + ".");
    // The designed proportions hold at any DPI: the panel neither shrinks nor grows with the wizard.
    const wxSize size = scaleSizeForDpi(panel->GetSize());
    panel->SetSize(size);
    panel->SetMinSize(size);
    panel->SetMaxSize(size);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    auto* header = dynamic_cast<CWizardHeaderPanel*>(wxWindow::FindWindowByName("HeaderPanel", panel));
    if (!header) {
        // The panel is already a child of this page, so it is removed before the exception leaves.
        // missingControl() does not return, which keeps header non-null below.
        panel->Destroy();
        missingControl("HeaderPanel");
    }
    header->setTitle(title);
    header->setDescription(description);
    header->setBitmap(bitmap);
    sizer->Add(panel, 1, wxEXPAND);
    try {
        if (vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>()) skin->skinWindow(this);
    } catch (const CError&) {
        // Unskinned pages still work.
    }
    sizer->Layout();
    Layout();
    // Done last, so the wizard's page area receives a page that is already filled and laid out.
    if (m_wizard) m_wizard->GetPageAreaSizer()->Add(this, 1, wxEXPAND);
    return panel;
}

}  // namespace med
