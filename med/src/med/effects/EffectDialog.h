// Edits the project's caption effect of pictures: whether captions show, which picture facts they
// show, where they stand, their font and colour.
#pragma once

#include <wx/fontdata.h>
#include <wx/dialog.h>

class wxButton;
class wxCheckBox;

namespace graphics::components {
class CColorComboBox;
}

namespace med {

class CPositionSelectionWindow;
class CTextEffect;

// The chosen parts as "%DATE%;%FILENAME%;%DIMENSIONS%" in this order; none gives "".
wxString captionPartsText(bool date, bool fileName, bool dimensions);

class CEffectDialog : public wxDialog {
public:
    explicit CEffectDialog(wxWindow* parent);

    // Shows the dialog modally; on OK the effect holds the choices and whether they changed it.
    bool runModal(CTextEffect& effect);

    bool hasChanged() const;
    void updateEnabled();
    void updateFontButton();
    void onFontButton(wxCommandEvent& event);

    CPositionSelectionWindow* getPositionPicker() const { return m_picker; }
    wxButton* getFontButton() const { return m_fontButton; }
    graphics::components::CColorComboBox* getColourBox() const { return m_colourBox; }
    const wxFontData& getFontData() const { return m_fontData; }

protected:
    // Runs the font dialog on the data; true when the user chose a font.
    virtual bool runFontDialog(wxFontData& data);

private:
    void onHelp(wxCommandEvent& event);
    void onColourSelected(wxCommandEvent& event);

    CTextEffect* m_effect = nullptr;
    wxFontData m_fontData;
    bool m_parts[3] = {false, false, false};
    wxCheckBox* m_show = nullptr;
    wxCheckBox* m_boxes[3] = {nullptr, nullptr, nullptr};
    CPositionSelectionWindow* m_picker = nullptr;
    wxButton* m_fontButton = nullptr;
    graphics::components::CColorComboBox* m_colourBox = nullptr;
};

}  // namespace med
