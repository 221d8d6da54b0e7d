// Edits a blank slide: one colour, shown plain or as a gradient, with a preview of the result.
#pragma once

#include <wx/colour.h>
#include <wx/colourdata.h>
#include <wx/dialog.h>

#include "graphics/GraphicContainer.h"

class wxRadioButton;

namespace graphics::components {
class CView;
}

namespace med {

class CEmptyItemData;

class CEditEmptyItemDialog : public wxDialog {
public:
    explicit CEditEmptyItemDialog(wxWindow* parent);

    // Shows the dialog modally; on OK the item takes the colour and the kind (0 plain, 1 gradient).
    bool runModal(CEmptyItemData& item);

    const wxColour& getColour() const { return m_colour; }
    // The picture the preview shows last.
    const vesk::P<graphics::CGraphicContainer>& getPreviewDocument() const { return m_previewDocument; }
    graphics::components::CView* getView() const { return m_view; }

    void onSelectColour(wxCommandEvent& event);
    void refreshPreview();

protected:
    // Runs the colour dialog on the data; true when the user chose a colour.
    virtual bool runColourDialog(wxColourData& data);

private:
    void onBackgroundKindRadio(wxCommandEvent& event);
    void onHelp(wxCommandEvent& event);

    wxColour m_colour;
    graphics::components::CView* m_view = nullptr;
    wxRadioButton* m_plain = nullptr;
    wxRadioButton* m_gradient = nullptr;
    vesk::P<graphics::CGraphicContainer> m_previewDocument;
};

}  // namespace med
