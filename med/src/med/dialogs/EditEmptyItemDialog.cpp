/*
 * Builds the dialog for a blank slide and keeps a live preview of the colour being edited. The
 * constructor loads the layout, puts the view into it and connects the controls; runModal then
 * copies the item's colour and kind in, and writes them back only on OK. In between, the colour
 * and radio buttons change that working state and call refreshPreview, which draws a new document
 * from it.
 */
#include "med/dialogs/EditEmptyItemDialog.h"

#include <memory>

#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "graphics/ImageElement.h"
#include "graphics/components/FadeTransition.h"
#include "graphics/components/View.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/controls/ElementDialogSupport.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/controls/TimelineItems.h"

namespace med {

CEditEmptyItemDialog::CEditEmptyItemDialog(wxWindow* parent) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.EditEmptyItemDialog"))
        throw CError(CError::kMissingResource, "med.EditEmptyItemDialog");
    setDialogHeader(this, localizeWx("med.CEditEmptyItemDialog.editsubtitle", "Edit blank item"),
                    localizeWx("med.CEditEmptyItemDialog.editsubtitle.description",
                               "Here, you can specify a color/gradient for the blank item."),
                    "48x48_top_blank_page.png");
    m_plain = findControl<wxRadioButton>(this, "UseColorBackgroundRadioButton");
    m_gradient = findControl<wxRadioButton>(this, "UseGradientBackgroundButton");
    wxWindow* panel = findControl<wxWindow>(this, "PreviewPanel");
    m_view = new graphics::components::CView(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, nullptr, 0);
    if (const auto& skin = vesk::getGlobal<CSkinManager>())
        m_view->setCanvasStyle(graphics::CColourFill(skin->getColour(11), skin->getColour(10), 1));
    if (!panel->GetSizer()) panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    panel->GetSizer()->Add(m_view, 0, wxEXPAND, 0);
    // Both buttons share one handler because the plain and the gradient kind are drawn from the
    // same m_colour.
    for (const char* name : {"SelectColorButton", "SelectGradientColorButton"})
        bindButton(this, name, [this](wxCommandEvent& e) { onSelectColour(e); });
    bindButton(this, "OkButton", [this](wxCommandEvent&) { EndModal(wxID_OK); });
    bindButton(this, "AbortButton", [this](wxCommandEvent&) { EndModal(wxID_ABORT); });
    // Escape and the title bar's close box act as a click on AbortButton, so they end with
    // wxID_ABORT and runModal returns false.
    escapeActsAs(this, "AbortButton");
    bindButton(this, "HelpButton", [this](wxCommandEvent& e) { onHelp(e); });
    for (wxRadioButton* radio : {m_plain, m_gradient})
        radio->Bind(wxEVT_RADIOBUTTON, &CEditEmptyItemDialog::onBackgroundKindRadio, this);
    skinDialog(this);
    // The minimum has to be set before Layout and Fit, which size the dialog around it.
    m_view->SetMinSize(scaleSizeForDpi(wxSize(320, 180)));
    Layout();
    Fit();
    SetSize(scaleSizeForDpi(GetSize()));
}

// A type other than 1 is shown as plain, and OK then stores it as 0. On any other result the item
// is left untouched.
bool CEditEmptyItemDialog::runModal(CEmptyItemData& item) {
    m_colour = item.getColour();
    if (item.getType() == 1) m_gradient->SetValue(true);
    else m_plain->SetValue(true);
    Layout();
    // SetValue on a radio button sends no event, so the preview is drawn explicitly; it comes
    // after Layout because it reads the view's size.
    refreshPreview();
    CentreOnParent(wxBOTH);
    if (ShowModal() != wxID_OK) return false;
    item.setType(m_plain->GetValue() ? 0 : 1);
    item.setColour(m_colour);
    return true;
}

void CEditEmptyItemDialog::refreshPreview() {
    auto document = vesk::create<graphics::CGraphicDocument>();
    wxSize size = m_view->GetSize();
    if (size.x <= 0 || size.y <= 0) size = m_view->GetMinSize();
    const double width = scaleForDpi(100);
    // The area takes the view's proportions: a width of 100 in a 320 by 180 view gives a height of
    // 100 * 180 / 320 = 56.25. A view without a width falls back to 16:9.
    const graphics::CRectD area(0, 0, width, size.x > 0 ? width * size.y / size.x : width * 9 / 16);
    document->setContentBox(area);
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    const double aspect = app ? app->getAspectRatioValue() : 16.0 / 9.0;
    // The renderer counts plain as 1 and gradient as 2, whereas the item stores 0 and 1. The
    // unique_ptr frees the returned bitmap.
    std::unique_ptr<wxBitmap> bitmap(renderBackgroundBitmap(m_plain->GetValue() ? 1 : 2, aspect, wxString(), m_colour));
    if (bitmap && bitmap->IsOk()) {
        auto image = vesk::create<graphics::CGraphicImage>(*bitmap, area);
        image->removeStyleFlags(0x10);
        document->addElement(image);
    }
    m_previewDocument = document;
    // The old picture fades into the new one; the first has nothing to fade from.
    if (m_view->getDocument())
        m_view->startTransition(document, vesk::create<graphics::components::CFastFadeTransitionController>(0, 255));
    else
        m_view->setDocument(document);
    m_view->setViewArea(area);
}

// On cancel the data stays as it was. On OK it also brings back the custom colours, which
// onSelectColour hands to the application.
bool CEditEmptyItemDialog::runColourDialog(wxColourData& data) {
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK) return false;
    data = dialog.GetColourData();
    return true;
}

void CEditEmptyItemDialog::onSelectColour(wxCommandEvent&) {
    wxColourData data;
    data.SetColour(m_colour);
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (app)
        for (int i = 0; i < 16; ++i) data.SetCustomColour(i, app->getCustomColour(i));
    if (runColourDialog(data)) {
        m_colour = data.GetColour();
        refreshPreview();
        if (app) app->setCustomColours(data);
    }
    refreshPreview();
}

void CEditEmptyItemDialog::onBackgroundKindRadio(wxCommandEvent&) { refreshPreview(); }

void CEditEmptyItemDialog::onHelp(wxCommandEvent&) { showDialogHelp("med_CEditEmptyItemDialog"); }

}  // namespace med
