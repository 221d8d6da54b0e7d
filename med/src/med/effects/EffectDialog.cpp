/*
 * Edits a picture caption effect: which picture details it shows, where, and in what font and
 * colour. The constructor builds the controls once; runModal then copies the effect into them,
 * runs the dialog and copies them back only after OK. Font and colour live in a shared wxFontData
 * between the font button and the colour box, and both handlers keep it current. The text stored
 * in the effect is made of placeholders rather than of the details themselves.
 */
#include "med/effects/EffectDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fontdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "graphics/components/ColorComboBox.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/Managers.h"
#include "med/controls/ElementDialogSupport.h"
#include "med/controls/PositionSelectionWindow.h"

namespace med {

// The order is fixed and separators stand only between parts: date and dimensions give
// "%DATE%;%DIMENSIONS%", and no part gives an empty string.
wxString captionPartsText(bool date, bool fileName, bool dimensions) {
    const struct {
        bool on;
        const char* name;
    } parts[] = {{date, "DATE"}, {fileName, "FILENAME"}, {dimensions, "DIMENSIONS"}};
    wxString text;
    for (const auto& part : parts) {
        if (!part.on) continue;
        if (!text.empty()) text += ";";
        text += wxString("%") + part.name + "%";
    }
    return text;
}

namespace {

// Makes a sizer only on the first call for a panel without one, so the toolbar's font button and
// colour box end up side by side in the same sizer.
wxSizer* sizerOf(wxWindow* panel) {
    if (!panel->GetSizer()) panel->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    return panel->GetSizer();
}

}  // namespace

CEffectDialog::CEffectDialog(wxWindow* parent) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.EffectDialog"))
        throw CError(CError::kMissingResource, "med.EffectDialog");
    setDialogHeader(this, localizeWx("med.CEffectDialog.firstlabel", "Effect settings"),
                    localizeWx("med.CEffectDialog.secondlabel",
                               "Here, you can create subtitles from available picture information with custom "
                               "position and style."),
                    "48x48_top_text_effects.png");
    m_show = findControl<wxCheckBox>(this, "ShowTextEffectCheckBox");
    // This order is a contract: index 0 is the date, 1 the file name and 2 the dimensions, and
    // runModal and hasChanged use the same numbers for m_boxes and m_parts.
    const char* boxes[] = {"DateCheckBox", "FilenameCheckBox", "DimensionsCheckBox"};
    for (int i = 0; i < 3; ++i) {
        m_boxes[i] = findControl<wxCheckBox>(this, boxes[i]);
        // Each click flips the flag instead of reading the box, so the flags stay right only if
        // they equal the boxes when the dialog opens; runModal sees to that.
        m_boxes[i]->Bind(wxEVT_CHECKBOX, [this, i](wxCommandEvent&) { m_parts[i] = !m_parts[i]; });
    }
    m_show->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { updateEnabled(); });

    wxWindow* positions = findControl<wxWindow>(this, "PositionSelectionPanel");
    m_picker = new CPositionSelectionWindow(positions);
    sizerOf(positions)->Add(m_picker, 0, wxALL, 5);

    wxWindow* toolbar = findControl<wxWindow>(this, "ToolBarPanel");
    // Flat with a left-aligned label, as the caption's font reads like a text.
    m_fontButton = new wxButton(toolbar, 0, wxEmptyString, wxDefaultPosition, wxSize(scaleForDpi(200), -1),
                                wxBU_LEFT | wxBORDER_NONE);
    m_colourBox = new graphics::components::CColorComboBox(toolbar, 1, wxDefaultPosition, wxSize(scaleForDpi(50), -1));
    sizerOf(toolbar)->Add(m_fontButton, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    sizerOf(toolbar)->Add(m_colourBox, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_fontButton->Bind(wxEVT_BUTTON, &CEffectDialog::onFontButton, this);
    m_colourBox->Bind(wxEVT_COMBOBOX, &CEffectDialog::onColourSelected, this);

    bindButton(this, "OkButton", [this](wxCommandEvent&) { EndModal(wxID_OK); });
    bindButton(this, "CancelButton", [this](wxCommandEvent&) { EndModal(wxID_CANCEL); });
    escapeActsAs(this, "CancelButton");
    bindButton(this, "HelpButton", [this](wxCommandEvent& e) { onHelp(e); });
    skinDialog(this);
    Layout();
    SetSize(scaleSizeForDpi(wxSize(500, 400)));
    CentreOnParent(wxBOTH);
}

// The effect is borrowed for the length of the call. After a cancel its settings are as before,
// but its changed flag has been cleared.
bool CEffectDialog::runModal(CTextEffect& effect) {
    m_effect = &effect;
    m_show->SetValue(effect.isShown());
    m_boxes[0]->SetValue(effect.isDate());
    m_boxes[1]->SetValue(effect.isFileName());
    m_boxes[2]->SetValue(effect.isDimensions());
    effect.setChanged(false);
    // SetValue sends no check box event, so the flags that the click handlers toggle must be
    // copied by hand.
    for (int i = 0; i < 3; ++i) m_parts[i] = m_boxes[i]->GetValue();
    m_fontData.SetInitialFont(effect.getFont());
    m_fontData.SetColour(effect.getColour());
    m_picker->setPosition(effect.getPosition());
    // Also loads the colour box from m_fontData. Without it hasChanged would compare a colour left
    // from an earlier run.
    updateFontButton();
    updateEnabled();
    const bool accepted = ShowModal() == wxID_OK;
    if (accepted) {
        // Must come before the setters below: hasChanged compares the controls with the effect's
        // present values, and once those are overwritten it would find no difference.
        effect.setChanged(hasChanged());
        effect.setShown(m_show->GetValue());
        effect.setDate(m_boxes[0]->GetValue());
        effect.setFileName(m_boxes[1]->GetValue());
        effect.setDimensions(m_boxes[2]->GetValue());
        // The parts are stored even while the caption is switched off, so turning it on again
        // brings back the same selection.
        effect.setText(captionPartsText(m_parts[0], m_parts[1], m_parts[2]));
        effect.setPosition(m_picker->getPosition());
        effect.setColour(m_colourBox->getColour());
        effect.setFont(m_fontData.GetInitialFont());
    }
    m_effect = nullptr;
    return accepted;
}

// Meaningful only while runModal has an effect in hand; outside it the answer is false. Every
// setting is compared by value, so a change that the user has taken back does not count.
bool CEffectDialog::hasChanged() const {
    if (!m_effect) return false;
    if (m_show->GetValue() != m_effect->isShown()) return true;
    if (m_boxes[0]->GetValue() != m_effect->isDate()) return true;
    if (m_boxes[1]->GetValue() != m_effect->isFileName()) return true;
    if (m_boxes[2]->GetValue() != m_effect->isDimensions()) return true;
    if (m_fontData.GetInitialFont() != m_effect->getFont()) return true;
    if (m_colourBox->getColour() != m_effect->getColour()) return true;
    return m_picker->getPosition() != m_effect->getPosition();
}

void CEffectDialog::updateEnabled() {
    const bool on = m_show->GetValue();
    // Windows that the resource does not have are skipped. The check box that switches the caption
    // is not in the list, since it must stay usable to turn the rest on again.
    for (const char* name : {"TextPositionLabel", "PositionSelectionPanel", "ToolBarPanel", "TextEditorLabel"})
        if (wxWindow* window = wxWindow::FindWindowByName(name, this)) window->Enable(on);
    // A disabled panel leaves its children's own state alone: the picker shows its faded picture.
    m_picker->Enable(on);
    for (wxCheckBox* box : m_boxes) box->Enable(on);
}

void CEffectDialog::updateFontButton() {
    m_colourBox->setColour(m_fontData.GetColour());
    const wxFont font = m_fontData.GetInitialFont();
    wxString word;
    // Weight is tested before style, so a bold italic font reads "Bold". A 12 point bold face
    // gives a label such as "Font: Sans, 12, Bold" when the texts are not translated.
    if (font.GetWeight() >= wxFONTWEIGHT_BOLD)
        word = localizeWx("graphics.CEditTextDialog.Info.Bold", "Bold");
    else if (font.GetStyle() == wxFONTSTYLE_ITALIC)
        word = localizeWx("graphics.CEditTextDialog.Info.Italic", "Italic");
    else if (font.GetStyle() == wxFONTSTYLE_NORMAL)
        word = localizeWx("graphics.CEditTextDialog.Info.Normal", "Normal");
    const wxString label = localizeWx("graphics.CEditTextDialog.Info.FontButton", "Font:") + " " +
                           wxString::Format("%s, %d, %s", font.GetFaceName(), font.GetPointSize(), word);
    if (!label.IsSameAs(m_fontButton->GetLabel(), false)) m_fontButton->SetLabel(label);
}

// The data goes in as the starting choice and comes out as the answer; a cancelled dialog leaves
// it untouched.
bool CEffectDialog::runFontDialog(wxFontData& data) {
    wxFontDialog dialog(this, data);
    if (dialog.ShowModal() != wxID_OK) return false;
    data = dialog.GetFontData();
    return true;
}

void CEffectDialog::onFontButton(wxCommandEvent&) {
    // Works on a copy, so cancelling keeps the caption's font and colour. The chosen font is then
    // stored as the initial font, the one that the label, hasChanged and runModal read.
    wxFontData data;
    data.SetInitialFont(m_fontData.GetInitialFont());
    data.SetColour(m_fontData.GetColour());
    if (!runFontDialog(data)) return;
    // wxGTK's dialog has no colour choice and answers the colour it was given.
    m_fontData.SetInitialFont(data.GetChosenFont().IsOk() ? data.GetChosenFont() : data.GetInitialFont());
    m_fontData.SetColour(data.GetColour());
    updateFontButton();
}

void CEffectDialog::onColourSelected(wxCommandEvent& event) {
    // Keeps the shared data in step with the box. Otherwise the next font choice would run
    // updateFontButton and put the old colour back.
    m_fontData.SetColour(m_colourBox->getColour());
    event.Skip();
}

void CEffectDialog::onHelp(wxCommandEvent&) { showDialogHelp("med_CEffectDialog"); }

}  // namespace med
