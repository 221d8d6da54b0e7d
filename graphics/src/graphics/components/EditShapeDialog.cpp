/*
 * Lets the user edit a shape's outline, border, fill, transparency and corner radius beside a live
 * preview. The base class lays out the controls and leaves panels that the derived dialog fills
 * with the colour boxes and the view. editShape loads the shape into the controls, runs the dialog
 * modally and writes back only on OK. In between, the handlers pass the control values through
 * applyToShape to a separate preview shape, so the edited shape stays untouched. m_updating keeps
 * handlers from applying values while the controls are being loaded.
 */
#include "graphics/components/EditShapeDialog.h"

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include <cfloat>
#include <cmath>

#include "graphics/GraphicContainer.h"
#include "graphics/Helpers.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/DialogSupport.h"
#include "graphics/components/Editor.h"
#include "graphics/components/View.h"
#include "wxutil/NumericTextCtrl.h"

namespace graphics::components {

using common::components::wx::CNumericTextCtrl;

CEditShapeDialogBaseFB::CEditShapeDialogBaseFB(wxWindow* parent, wxWindowID id, const wxString& title,
                                               const wxPoint& position, const wxSize& size, long style)
    : wxDialog(parent, id, title, position, size, style) {
    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* settings = new wxBoxSizer(wxVERTICAL);

    auto* shapes = new wxBoxSizer(wxHORIZONTAL);
    // The button ids run from kFirstShape to kFirstShape + 7 and the index is the choice number
    // used throughout the dialog. Only the first button carries wxRB_GROUP, which puts all eight
    // in one exclusive group.
    for (int i = 0; i < 8; ++i) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        m_pShapes[size_t(i)] = new wxRadioButton(this, kFirstShape + i, wxString(), wxDefaultPosition, wxSize(20, 20),
                                                 i == 0 ? wxRB_GROUP : 0);
        column->Add(m_pShapes[size_t(i)], 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
        m_pPictures[size_t(i)] = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxSize(40, 40));
        column->Add(m_pPictures[size_t(i)], 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
        m_pPictures[size_t(i)]->Bind(wxEVT_LEFT_UP, &CEditShapeDialogBaseFB::OnShapePicture, this);
        shapes->Add(column, 1, wxEXPAND);
    }
    settings->Add(shapes, 1, wxEXPAND | wxALL, 5);
    settings->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);

    // Cells fill row by row, three to a row, so spacers stand in for empty ones. After the pen
    // panel, one spacer ends its row and the next pushes the checkbox into the middle column.
    // Adding or removing a single item shifts everything after it.
    auto* grid = new wxFlexGridSizer(3, 5, 5);
    grid->AddGrowableCol(1);
    m_pChangePenLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("m_pChangePenLabel"));
    grid->Add(m_pChangePenLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_pPenPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* penRow = new wxBoxSizer(wxHORIZONTAL);
    m_pPenWidth = new CNumericTextCtrl(m_pPenPanel, kWidth, "0");
    m_pPenWidth->SetMaxSize(wxSize(60, -1));
    penRow->Add(m_pPenWidth, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_pUnitLabel = new wxStaticText(m_pPenPanel, wxID_ANY, "mm");
    penRow->Add(m_pUnitLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    m_pPenPanel->SetSizer(penRow);
    grid->Add(m_pPenPanel, 0, wxEXPAND);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    m_pNoPenCheckbox = new wxCheckBox(this, kNoBorder, wxGetTranslation("m_pNoPenCheckbox"));
    grid->Add(m_pNoPenCheckbox);
    grid->AddSpacer(0);

    m_pChangeBrushLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("m_pChangeBrushLabel"));
    grid->Add(m_pChangeBrushLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_pBrushPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    // The sizer stays empty here; the derived constructor adds the two fill colour boxes to it.
    m_pBrushPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    grid->Add(m_pBrushPanel, 0, wxEXPAND);
    grid->AddSpacer(0);
    grid->AddSpacer(0);
    m_pNoBrushCheckbox = new wxCheckBox(this, kNoFill, wxGetTranslation("m_pNoBrushCheckbox"));
    grid->Add(m_pNoBrushCheckbox);
    grid->AddSpacer(0);

    m_pTransparencyLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("m_pTransparencyLabel"));
    grid->Add(m_pTransparencyLabel, 0, wxALIGN_CENTER_VERTICAL);
    // The range and value are only a start: the derived constructor sets 0 to 255, and
    // loadFromShape sets the position.
    m_pTransparencySlider = new wxSlider(this, wxID_ANY, 50, 0, 100);
    grid->Add(m_pTransparencySlider, 0, wxEXPAND);
    m_pTransparencyValueLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("m_pTransparencyLabel"));
    grid->Add(m_pTransparencyValueLabel, 0, wxALIGN_CENTER_VERTICAL);

    m_pCornerRadiusLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("m_pCornerRadiusLabel"));
    grid->Add(m_pCornerRadiusLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_pCornerRadiusSlider = new wxSlider(this, wxID_ANY, 50, 0, 100);
    grid->Add(m_pCornerRadiusSlider, 0, wxEXPAND);
    m_pCornerRadiusValueLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("m_pCornerRadiusValueLabel"));
    grid->Add(m_pCornerRadiusValueLabel, 0, wxALIGN_CENTER_VERTICAL);
    settings->Add(grid, 3, wxEXPAND | wxALL, 5);

    top->Add(settings, 2, wxEXPAND);
    top->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0, wxEXPAND | wxALL, 5);
    m_pPreviewPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_pPreviewPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    top->Add(m_pPreviewPanel, 1, wxEXPAND | wxALL, 5);
    main->Add(top, 1, wxEXPAND);
    main->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxALL, 5);

    addHelpOkAbortRow(this, main, m_pHelpButton, m_pOKButton, m_pAbortButton);
    SetSizer(main);
    Layout();
    m_pHelpButton->Bind(wxEVT_BUTTON, &CEditShapeDialogBaseFB::OnHelp, this);
}

CEditShapeDialogBaseFB::~CEditShapeDialogBaseFB() {
    // The child controls still exist at this point, because wxWindow destroys them in its own
    // destructor, which runs later. That is why the pointers can still be used for unbinding.
    m_pHelpButton->Unbind(wxEVT_BUTTON, &CEditShapeDialogBaseFB::OnHelp, this);
    for (wxStaticBitmap* picture : m_pPictures) picture->Unbind(wxEVT_LEFT_UP, &CEditShapeDialogBaseFB::OnShapePicture, this);
}

namespace {

// The picture of a free form: a shape of that outline drawn like the skin's shape icons.
wxBitmap freeFormPicture(const vesk::P<CFreeForm>& form, const wxSize& size) {
    // Leaves a margin of 2 on each side: a 40 by 40 picture holds a 36 by 36 shape at (2, 2).
    auto shape = vesk::create<CGraphicShape>(CRectD(2, 2, size.x - 4, size.y - 4), *wxBLACK_PEN, *wxWHITE_BRUSH);
    shape->setShapeType(3);
    shape->setFreeForm(form.get());
    auto doc = vesk::create<CGraphicDocument>();
    doc->addElement(shape);
    // The unique_ptr takes over the rendered bitmap and frees it after the copy is returned.
    std::unique_ptr<wxBitmap> bitmap(CGraphicContainer::renderDocumentToBitmap(
        size.x, size.y, CRectD(0, 0, size.x, size.y), doc, nullptr, false, {0, 0}, 2));
    // When rendering yields nothing, the caller still gets a bitmap of the requested size, with
    // nothing drawn in it.
    return bitmap ? *bitmap : wxBitmap(size.x, size.y);
}

}  // namespace

CEditShapeDialog::CEditShapeDialog(const vesk::P<CGraphicElement>& element, wxWindow* parent, CEditor* editor)
    : CEditShapeDialogBaseFB(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(576, 390),
                             wxDEFAULT_DIALOG_STYLE) {
    SetTitle(localizeWx("CEditShapeDialog.Title", "Edit shape"));
    m_preview = new CView(m_pPreviewPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize);
    m_pPreviewPanel->GetSizer()->Add(m_preview, 1, wxEXPAND | wxALL, 5);

    m_pOKButton->SetLabel(localizeWx("CEditShapeDialog.OK", "OK"));
    m_pAbortButton->SetLabel(localizeWx("CEditShapeDialog.Abort", "Abort"));
    m_pChangePenLabel->SetLabel(localizeWx("CEditShapeDialog.Pen", "Outline:"));
    m_pChangeBrushLabel->SetLabel(localizeWx("CEditShapeDialog.Brush", "Fill:"));
    m_pTransparencyLabel->SetLabel(localizeWx("CEditShapeDialog.Transparency", "Transparency:"));
    m_pCornerRadiusLabel->SetLabel(localizeWx("CEditShapeDialog.CornerRadius", "Corner radius:"));
    m_pNoBrushCheckbox->SetLabel(localizeWx("CEditShapeDialog.NoBrush", "No fill"));
    m_pNoPenCheckbox->SetLabel(localizeWx("CEditShapeDialog.NoPen", "No border"));
    m_pHelpButton->SetLabel(localizeWx("CEditShapeDialog.Help", "Help"));
    m_pUnitLabel->SetLabel(localizeWx("CEditShapeDialog.Millimeter", "mm"));
    for (int i = 0; i < 3; ++i) m_pShapes[size_t(i)]->SetLabel(wxString());
    m_pHelpButton->Show(hasHelp());

    // The ranges must be in place before loadFromShape sets positions; a transparency of 200 would
    // not fit the base class's 0 to 100.
    m_pCornerRadiusSlider->SetRange(0, 20);
    m_pTransparencySlider->SetRange(0, 255);
    // The order here is not the order of the radio buttons; freeFormOf translates between them.
    // The list must be filled before the picture loop below, which already calls freeFormOf.
    m_freeForms = {CFreeFormStar::create(), CFreeFormTrapeze::create(), CFreeFormTriangle::create(),
                   CFreeFormParallelogram::create(), CFreeFormArrow::create()};
    const wxSize choiceSize = scaleSizeForDpi(wxSize(20, 20));
    for (wxRadioButton* choice : m_pShapes) {
        // GTK's radio indicator with its padding is wider than the square: less than that it cannot draw.
        wxSize size = choiceSize;
        size.IncTo(choice->GetBestSize());
        choice->SetSize(size);
        choice->SetMinSize(size);
    }
    const wxSize pictureSize = m_pPictures[0]->GetSize();
    vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>();
    for (int i = 0; i < 8; ++i) {
        wxBitmap picture;
        // The first three choices take their icons from the skin, the free forms are rendered on
        // the spot. Without a skin manager or icon the picture stays invalid and the control is
        // left blank.
        if (i < 3) {
            if (wxBitmap* icon = skins ? skins->getShapeBitmap(pictureSize.x, pictureSize.y, i, wxString()) : nullptr)
                picture = *icon;
        } else {
            picture = freeFormPicture(freeFormOf(i), pictureSize);
        }
        if (picture.IsOk()) m_pPictures[size_t(i)]->SetBitmap(picture);
    }
    m_pPenWidth->setRange(0, DBL_MAX);

    // These boxes are created after the base class has done its layout, hence the second Layout
    // call below.
    m_penColour = new CColorComboBox(m_pPenPanel, kPenColour);
    m_pPenPanel->GetSizer()->Add(m_penColour, 1, wxEXPAND);
    m_fillColour1 = new CColorComboBox(m_pBrushPanel, kFillColour1);
    m_pBrushPanel->GetSizer()->Add(m_fillColour1, 0, wxEXPAND);
    m_fillColour2 = new CColorComboBox(m_pBrushPanel, kFillColour2);
    m_pBrushPanel->GetSizer()->Add(m_fillColour2, 0, wxEXPAND | wxTOP, 5);
    Layout();
    updateValueLabels();

    m_element = element;
    m_previewDocument = vesk::create<CGraphicDocument>();
    // A shape of the dialog's own, so that trying out settings does not change the caller's shape.
    m_previewShape = vesk::create<CGraphicShape>();
    m_previewDocument->addElement(m_previewShape);

    addHelpAccelerator(this, wxID_HELP);
    if (editor) m_preview->setCanvasStyle(editor->getCanvasStyle());
    skinDialog(this);
    // Has to exist before the text event is bound, since OnWidthText uses the timer without a null
    // test.
    m_widthTimer = std::make_unique<wxTimer>(this, kWidthTimer);

    // One handler serves every way of moving a slider: keys, paging, dragging and release. A
    // single drag can therefore run it many times, and it must stay cheap and repeatable.
    Bind(wxEVT_SCROLL_TOP, &CEditShapeDialog::OnSlider, this);
    Bind(wxEVT_SCROLL_BOTTOM, &CEditShapeDialog::OnSlider, this);
    Bind(wxEVT_SCROLL_LINEUP, &CEditShapeDialog::OnSlider, this);
    Bind(wxEVT_SCROLL_LINEDOWN, &CEditShapeDialog::OnSlider, this);
    Bind(wxEVT_SCROLL_PAGEUP, &CEditShapeDialog::OnSlider, this);
    Bind(wxEVT_SCROLL_PAGEDOWN, &CEditShapeDialog::OnSlider, this);
    Bind(wxEVT_SCROLL_THUMBTRACK, &CEditShapeDialog::OnSlider, this);
    Bind(wxEVT_SCROLL_THUMBRELEASE, &CEditShapeDialog::OnSlider, this);
    Bind(wxEVT_SCROLL_CHANGED, &CEditShapeDialog::OnSlider, this);
    Bind(wxEVT_CHECKBOX, &CEditShapeDialog::OnNoFill, this, kNoFill);
    Bind(wxEVT_CHECKBOX, &CEditShapeDialog::OnNoBorder, this, kNoBorder);
    Bind(wxEVT_RADIOBUTTON, &CEditShapeDialog::OnShapeKind, this, kFirstShape, kFirstShape + 7);
    Bind(wxEVT_COMBOBOX, &CEditShapeDialog::OnFillColour, this, kFillColour1);
    // Binds a whole id range, so kFillColour2 must not be greater than kPenColour, and a new id
    // placed between them would land in OnColour as well.
    Bind(wxEVT_COMBOBOX, &CEditShapeDialog::OnColour, this, kFillColour2, kPenColour);
    Bind(wxEVT_TEXT, &CEditShapeDialog::OnWidthText, this, kWidth);
    Bind(wxEVT_TIMER, &CEditShapeDialog::OnWidthTimer, this, kWidthTimer);
}

CEditShapeDialog::~CEditShapeDialog() {
    // Stopped first, so that a pending width timeout cannot reach a dialog that is already being
    // torn down.
    if (m_widthTimer) m_widthTimer->Stop();
    m_widthTimer.reset();
}

// Maps a radio button to its entry in m_freeForms. Choices 5 and 6 are swapped against the list: 5
// gives index 3, the parallelogram, and 6 gives index 2, the triangle. The plain choices 0 to 2
// give null.
vesk::P<CFreeForm> CEditShapeDialog::freeFormOf(int choice) const {
    switch (choice) {
    case 3: return m_freeForms[0];
    case 4: return m_freeForms[1];
    case 5: return m_freeForms[3];
    case 6: return m_freeForms[2];
    case 7: return m_freeForms[4];
    default: return nullptr;
    }
}

bool CEditShapeDialog::editShape(const vesk::P<CGraphicShape>& shape) {
    SetSize(scaleSizeForDpi(GetSize()));
    // applyToShape sets neither position nor size, so the preview depends on this assignment for
    // its geometry, while loadFromShape aims the view at the edited shape's rectangle.
    m_previewShape->assignFrom(*shape);
    m_preview->setDocument(m_previewDocument);
    loadFromShape(shape);
    Centre(wxBOTH);
    // Any result but OK returns before the shape has been written to, so cancelling needs no undo.
    if (ShowModal() != wxID_OK) return false;
    applyToShape(shape);
    return true;
}

void CEditShapeDialog::loadFromShape(const vesk::P<CGraphicShape>& shape) {
    // Set until every control is filled. A handler running in between would otherwise apply a mix
    // of new and old values to the preview.
    m_updating = true;
    m_preview->setViewArea(shape->getBoundingRect());
    // Stays 0 for an unknown type, for type 3 without a free form and for a free form whose name
    // matches none of the five.
    int selected = 0;
    const int kind = shape->getShapeType();
    if (kind >= 0 && kind <= 2) {
        selected = kind;
    } else if (kind == 3 && shape->getFreeForm()) {
        // Compares names because the dialog creates its own free form objects, so the shape's
        // pointer need not be among them.
        for (int i = 3; i < 8; ++i)
            if (freeFormOf(i)->getName() == shape->getFreeForm()->getName()) selected = i;
    }
    for (int i = 0; i < 8; ++i) m_pShapes[size_t(i)]->SetValue(i == selected);
    m_pCornerRadiusSlider->SetValue(int(shape->getCornerRadius()));
    m_pNoPenCheckbox->SetValue(shape->getPen().GetStyle() == wxPENSTYLE_TRANSPARENT);
    m_pNoBrushCheckbox->SetValue(shape->getBrush().GetStyle() == wxBRUSHSTYLE_TRANSPARENT);
    m_penColour->setColour(shape->getPen().GetColour());
    const CColourFill fill = shape->getColourFill();
    if (fill.enabled) {
        m_fillColour1->setColour(fill.colour1);
        m_fillColour2->setColour(fill.colour2);
    } else {
        // Both boxes get the same colour when there is no two-colour fill; applyToShape takes
        // equal colours as the sign to keep it off.
        m_fillColour1->setColour(shape->getBrush().GetColour());
        m_fillColour2->setColour(shape->getBrush().GetColour());
    }
    // The slider shows transparency, the inverse of alpha: alpha 200 sets it to 55, and
    // applyToShape turns 55 back into 200. Only the brush's alpha is read, though it is later
    // applied to the pen too.
    m_pTransparencySlider->SetValue(255 - shape->getBrush().GetColour().Alpha());
    // ChangeValue sends no text event, so loading does not start the width timer. The format keeps
    // six significant digits.
    m_pPenWidth->ChangeValue(wxString::Format("%g", shape->getPenWidthMm()));
    updateValueLabels();
    // Called directly, as the handlers that normally update the preview are held back by
    // m_updating.
    applyToShape(m_previewShape);
    m_preview->Refresh(true);
    updateCornerRadiusRow();
    m_updating = false;
}

void CEditShapeDialog::applyToShape(const vesk::P<CGraphicShape>& shape) {
    int selected = 0;
    for (int i = 0; i < 8; ++i)
        if (m_pShapes[size_t(i)]->GetValue()) selected = i;
    // Choices 3 to 7 all become type 3 and differ only in the free form set next. Passing null for
    // the others removes a form left from an earlier choice. The raw pointer outlives the
    // temporary returned by freeFormOf because m_freeForms holds its own reference.
    shape->setShapeType(selected < 3 ? selected : 3);
    shape->setFreeForm(selected < 3 ? nullptr : freeFormOf(selected).get());
    shape->setCornerRadius(double(m_pCornerRadiusSlider->GetValue()));
    const unsigned char alpha = (unsigned char)(255 - m_pTransparencySlider->GetValue());
    double width = m_pPenWidth->getDouble();
    // A width the page's file cannot hold never leaves the dialog.
    if (std::isnan(width)) width = 0;
    // Positive infinity becomes DBL_MAX, the upper end of the range given to the field; negative
    // infinity becomes 0.
    if (std::isinf(width)) width = width > 0 ? DBL_MAX : 0;
    shape->setPenWidthMm(width);
    auto withAlpha = [alpha](const wxColour& c) { return wxColour(c.Red(), c.Green(), c.Blue(), alpha); };
    const wxColour fill1 = withAlpha(m_fillColour1->getColour());
    const wxColour fill2 = withAlpha(m_fillColour2->getColour());
    const bool noFill = m_pNoBrushCheckbox->GetValue();
    // "No fill" changes only the style and keeps the colour in the brush, so loadFromShape can
    // show the colour again later.
    shape->setBrush(wxBrush(fill1, noFill ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID));
    // The pen's own width is carried over from the current pen, since only colour and style are
    // replaced here.
    shape->setPen(wxPen(withAlpha(m_penColour->getColour()), shape->getPen().GetWidth(),
                        m_pNoPenCheckbox->GetValue() ? wxPENSTYLE_TRANSPARENT : wxPENSTYLE_SOLID));
    // Both colours carry the same alpha by now, so only red, green and blue can make them differ.
    // Equal colours or "No fill" store a default CColourFill, which replaces an earlier two-colour
    // fill.
    if (fill1 != fill2 && !noFill)
        shape->setColourFill(CColourFill(fill1, fill2, 0));
    else
        shape->setColourFill(CColourFill());
}

void CEditShapeDialog::updateValueLabels() {
    // Scales 0 to 255 to a percentage and cuts off the fraction: 128 gives 50.29 and shows 50,
    // while 255 gives 100.19 and shows 100. With a factor of exactly 100/255, rounding errors
    // could turn the top value into 99.
    m_pTransparencyValueLabel->SetLabel(
        wxString::Format("%d", int(m_pTransparencySlider->GetValue() * 0.3929273084479371)) + " %");
    m_pCornerRadiusValueLabel->SetLabel(wxString::Format("%d", m_pCornerRadiusSlider->GetValue()));
}

// The radius row is shown for choice 1 only, and Layout closes the gap it leaves. Hiding it does
// not reset the slider, whose value applyToShape stores for every kind of shape.
void CEditShapeDialog::updateCornerRadiusRow() {
    const bool rounded = m_pShapes[1]->GetValue();
    m_pCornerRadiusLabel->Show(rounded);
    m_pCornerRadiusSlider->Show(rounded);
    m_pCornerRadiusValueLabel->Show(rounded);
    Layout();
}

void CEditShapeDialog::applyAndRepaint() {
    applyToShape(m_previewShape);
    m_preview->Refresh(true);
}

void CEditShapeDialog::OnShapePicture(wxMouseEvent& event) {
    // SetValue on a radio button sends no event, so OnShapeKind does not run and its work is
    // repeated below.
    for (int i = 0; i < 8; ++i)
        if (event.GetEventObject() == m_pPictures[size_t(i)]) m_pShapes[size_t(i)]->SetValue(true);
    if (m_updating) return;
    updateCornerRadiusRow();
    applyAndRepaint();
}

void CEditShapeDialog::OnShapeKind(wxCommandEvent&) {
    if (m_updating) return;
    updateCornerRadiusRow();
    applyAndRepaint();
}

void CEditShapeDialog::OnSlider(wxScrollEvent&) {
    if (m_updating) return;
    updateValueLabels();
    applyAndRepaint();
}

void CEditShapeDialog::OnFillColour(wxCommandEvent&) {
    if (m_updating) return;
    // Events raised while the preview is being updated come back to handlers that see the flag and
    // return, which prevents nested updates.
    m_updating = true;
    applyAndRepaint();
    m_updating = false;
}

void CEditShapeDialog::OnColour(wxCommandEvent&) {
    if (m_updating) return;
    applyAndRepaint();
}

void CEditShapeDialog::OnNoFill(wxCommandEvent&) {
    // The colour boxes follow the checkbox even while m_updating is set; only the preview update
    // is skipped then.
    const bool enable = !m_pNoBrushCheckbox->GetValue();
    m_fillColour1->Enable(enable);
    m_fillColour2->Enable(enable);
    if (m_updating) return;
    applyAndRepaint();
}

void CEditShapeDialog::OnNoBorder(wxCommandEvent&) {
    const bool enable = !m_pNoPenCheckbox->GetValue();
    m_pPenWidth->Enable(enable);
    m_penColour->Enable(enable);
    if (m_updating) return;
    applyAndRepaint();
}

// Each change restarts the 250 ms wait, so the preview follows once typing pauses. Two keys 100 ms
// apart cause one update, 350 ms after the first.
void CEditShapeDialog::OnWidthText(wxCommandEvent&) { m_widthTimer->StartOnce(250); }

void CEditShapeDialog::OnWidthTimer(wxTimerEvent&) {
    m_widthTimer->Stop();
    // A negative width is replaced in the field by 0, without an event that would start the timer
    // again. NaN fails this comparison and is left to applyToShape, which turns it into 0.
    if (m_pPenWidth->getDouble() < 0) m_pPenWidth->ChangeValue(wxString::Format("%g", 0.0));
    if (m_updating) return;
    applyAndRepaint();
}

void CEditShapeDialog::OnHelp(wxCommandEvent&) { showHelpTopic("graphics_edit_shape"); }

}  // namespace graphics::components
