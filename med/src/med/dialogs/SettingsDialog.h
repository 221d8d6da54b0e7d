// The program's settings: default durations of new elements, display and file options, autosave, the
// default subtitle font, the high-resolution preview and the service channels. Two runs: the full one
// of the editor and the basic one of the timeline, which also edits the picture duration.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/fontdata.h>
#include <wx/dialog.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

namespace graphics::components {
class CColorComboBox;
}

namespace med {

// The text before and after the first placeholder; without one, all of it before and nothing after.
std::pair<wxString, wxString> splitAtPlaceholder(const wxString& text, const wxString& placeholder);

class CSettingsDialog : public wxDialog {
public:
    static constexpr int kFontButtonId = 0;
    static constexpr int kColourComboId = 1;
    // Answers as a message box does.
    using MessagePresenter = std::function<int(const wxString& message, const wxString& caption, long style)>;
    // Shows the font dialog over the data; true with the user's choice written into it.
    using FontChooser = std::function<bool(wxWindow* parent, wxFontData& data)>;

    explicit CSettingsDialog(wxWindow* parent);

    bool editSettings();
    bool editBasicSettings();

    void setMessagePresenter(MessagePresenter presenter) { m_present = std::move(presenter); }
    void setFontChooser(FontChooser chooser) { m_chooseFont = std::move(chooser); }

    void onFontButton();
    void onColourSelected();
    const wxFontData& getFontData() const { return m_fontData; }
    wxButton* getFontButton() const { return m_fontButton; }
    graphics::components::CColorComboBox* getColourCombo() const { return m_colourCombo; }
    const std::map<wxString, wxCheckBox*>& getChannelBoxes() const { return m_channelBoxes; }

private:
    struct SliderValue {
        wxSlider* slider = nullptr;
        double given = 0;  // clamped to the slider's range
        int shown = 0;
    };
    wxWindow* find(const char* name) const { return wxWindow::FindWindowByName(name, this); }
    template <class T>
    T* control(const char* name) const;
    void addServiceChannelPage();
    void setSliderValues(double element, double fade, double picture);
    // The given value while the user left the slider alone, else its whole seconds.
    double sliderResult(const SliderValue& value) const;
    void updateLabel(const SliderValue& value, const char* label);
    void updateLabels();
    void updateFontControls();
    int present(const wxString& message, const wxString& caption, long style);

    wxFontData m_fontData;
    wxButton* m_fontButton = nullptr;
    graphics::components::CColorComboBox* m_colourCombo = nullptr;
    std::map<wxString, wxCheckBox*> m_channelBoxes;
    SliderValue m_duration, m_fade, m_picture;
    MessagePresenter m_present;
    FontChooser m_chooseFont;
};

}  // namespace med
