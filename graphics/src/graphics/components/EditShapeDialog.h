// Outline, fill, transparency, corner radius and kind of one shape, with a live preview.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <array>
#include <memory>

#include "graphics/Shape.h"

namespace common::components::wx {
// The declaration alone is enough because this header holds and returns only a pointer to the
// control. Code that calls into it must include the control's own header.
class CNumericTextCtrl;
}

namespace graphics::components {

class CColorComboBox;
class CEditor;
class CView;

// Holds the child window pointers and the default handlers. The derived dialog adds the colour
// choosers, the preview and the shape data, and reaches these pointers because they are protected.
class CEditShapeDialogBaseFB : public wxDialog {
public:
    // kFirstShape leaves room for eight consecutive ids, 1000 to 1007, which matches the size of
    // the two arrays below. A ninth id would be 1008 and collide with kWidth.
    enum { kFirstShape = 1000, kWidth = 1008, kNoBorder = 1009, kNoFill = 1010 };

    CEditShapeDialogBaseFB(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxString(),
                           const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(576, 390),
                           long style = wxDEFAULT_DIALOG_STYLE);
    ~CEditShapeDialogBaseFB() override;

protected:
    // The defaults skip the event, so wxWidgets goes on looking for another handler. An override
    // that doesn't call Skip() ends the handling there.
    virtual void OnShapePicture(wxMouseEvent& event) { event.Skip(); }
    virtual void OnHelp(wxCommandEvent& event) { event.Skip(); }

    std::array<wxRadioButton*, 8> m_pShapes{};
    std::array<wxStaticBitmap*, 8> m_pPictures{};
    wxStaticText* m_pChangePenLabel;
    wxPanel* m_pPenPanel;
    common::components::wx::CNumericTextCtrl* m_pPenWidth;
    wxStaticText* m_pUnitLabel;
    wxCheckBox* m_pNoPenCheckbox;
    wxStaticText* m_pChangeBrushLabel;
    wxPanel* m_pBrushPanel;
    wxCheckBox* m_pNoBrushCheckbox;
    wxStaticText* m_pTransparencyLabel;
    wxSlider* m_pTransparencySlider;
    wxStaticText* m_pTransparencyValueLabel;
    wxStaticText* m_pCornerRadiusLabel;
    wxSlider* m_pCornerRadiusSlider;
    wxStaticText* m_pCornerRadiusValueLabel;
    wxPanel* m_pPreviewPanel;
    wxButton* m_pHelpButton;
    wxButton* m_pOKButton;
    wxButton* m_pAbortButton;
};

class CEditShapeDialog : public CEditShapeDialogBaseFB {
public:
    // These ids start at 1100 to stay clear of the base class range, 1000 to 1010, since both sets
    // belong to the same dialog.
    enum { kFillColour1 = 1100, kFillColour2 = 1101, kPenColour = 1102, kWidthTimer = 1103 };

    CEditShapeDialog(const vesk::P<CGraphicElement>& element, wxWindow* parent, CEditor* editor);
    ~CEditShapeDialog() override;

    // Modal; true on OK, and only then the shape takes the dialog's values.
    bool editShape(const vesk::P<CGraphicShape>& shape);
    void loadFromShape(const vesk::P<CGraphicShape>& shape);
    void applyToShape(const vesk::P<CGraphicShape>& shape);
    void updateValueLabels();
    void updateCornerRadiusRow();

    // For the tests and the preview's owner.
    vesk::P<CGraphicShape> getPreviewShape() const { return m_previewShape; }
    CColorComboBox* getPenColour() const { return m_penColour; }
    // Only 0 picks the first chooser; 1 and other values return the second, without a range check.
    CColorComboBox* getFillColour(int i) const { return i == 0 ? m_fillColour1 : m_fillColour2; }
    // Valid indexes are 0 to 7. A negative one becomes a huge size_t, so at() throws
    // std::out_of_range instead of reading before the array.
    wxRadioButton* getShapeChoice(int i) const { return m_pShapes.at(size_t(i)); }
    wxStaticBitmap* getShapePicture(int i) const { return m_pPictures.at(size_t(i)); }
    wxSlider* getTransparencySlider() const { return m_pTransparencySlider; }
    wxSlider* getCornerRadiusSlider() const { return m_pCornerRadiusSlider; }
    wxStaticText* getTransparencyValue() const { return m_pTransparencyValueLabel; }
    wxStaticText* getCornerRadiusValue() const { return m_pCornerRadiusValueLabel; }
    common::components::wx::CNumericTextCtrl* getWidthField() const { return m_pPenWidth; }
    wxCheckBox* getNoFill() const { return m_pNoBrushCheckbox; }
    wxCheckBox* getNoBorder() const { return m_pNoPenCheckbox; }
    // The dialog keeps ownership: callers must not delete the timer or hold the pointer after the
    // dialog is gone. It is null as long as no timer has been created.
    wxTimer* getWidthTimer() const { return m_widthTimer.get(); }
    wxButton* getHelpButton() const { return m_pHelpButton; }
    CView* getPreview() const { return m_preview; }

protected:
    void OnShapePicture(wxMouseEvent& event) override;
    void OnHelp(wxCommandEvent& event) override;

private:
    void OnSlider(wxScrollEvent& event);
    void OnNoFill(wxCommandEvent& event);
    void OnNoBorder(wxCommandEvent& event);
    void OnShapeKind(wxCommandEvent& event);
    void OnFillColour(wxCommandEvent& event);
    void OnColour(wxCommandEvent& event);
    void OnWidthText(wxCommandEvent& event);
    void OnWidthTimer(wxTimerEvent& event);
    void applyAndRepaint();
    vesk::P<CFreeForm> freeFormOf(int choice) const;

    CView* m_preview = nullptr;
    CColorComboBox* m_penColour = nullptr;
    CColorComboBox* m_fillColour1 = nullptr;
    CColorComboBox* m_fillColour2 = nullptr;
    vesk::P<CGraphicShape> m_previewShape;
    // Star, trapeze, triangle, parallelogram, arrow.
    std::array<vesk::P<CFreeForm>, 5> m_freeForms;
    vesk::P<CGraphicDocument> m_previewDocument;
    vesk::P<CGraphicElement> m_element;
    bool m_updating = false;
    // Deleted after the destructor body has run but before the wxDialog base is destroyed. The
    // wxTimer destructor stops a running timer, so no tick can reach a dialog that no longer
    // exists.
    std::unique_ptr<wxTimer> m_widthTimer;
};

}  // namespace graphics::components
