/*
 * Loads the settings dialog from its resource, fills its controls from the application's settings
 * and writes them back after OK. The constructor prepares what both runs share: slider ends and
 * labels, the autosave sentence, button handlers and the optional service channel page.
 * editSettings and editBasicSettings then load the current values, block in ShowModal and return
 * false, with the settings untouched, unless the dialog ended with OK. In between, handlers change
 * only the controls and the dialog's own font data. Slider values pass through setSliderValues
 * before the dialog shows and through sliderResult afterwards, which keeps fractions of a second
 * the sliders cannot show.
 */
#include "med/dialogs/SettingsDialog.h"

#include <algorithm>

#include <wx/fontdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valtext.h>
#include <wx/xrc/xmlres.h>

#include "graphics/components/ColorComboBox.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/controls/ElementDialogSupport.h"
#include "tvl_manager2/TvlInetManager.h"

namespace med {

namespace {

// The handle can be empty, so callers test it before use.
vesk::P<CDivadAvidavApp> app() { return vesk::getGlobal<CDivadAvidavApp>(); }

// Skinning is decoration: an exception from the lookup or from the skin manager is swallowed, and
// the window goes on with its plain look.
void skin(wxWindow* window) {
    try {
        vesk::getGlobal<CSkinManager>()->skinWindow(window);
    } catch (...) {
    }
}

}  // namespace

// "Autosave every %MINUTES% minutes" has the placeholder at 15 and its length is 9, so the parts
// are "Autosave every " and, from 24 on, " minutes". The blanks next to the placeholder stay in
// the parts, and a second placeholder would stay in the text after the first.
std::pair<wxString, wxString> splitAtPlaceholder(const wxString& text, const wxString& placeholder) {
    const int at = text.Find(placeholder);
    if (at == wxNOT_FOUND) return {text, wxString()};
    return {text.Left(size_t(at)), text.Mid(size_t(at) + placeholder.length())};
}

// For controls the dialog cannot do without: a missing name and a control of another type both
// throw, so callers use the result without a null test. Optional controls go through find and are
// tested instead.
template <class T>
T* CSettingsDialog::control(const char* name) const {
    auto* found = dynamic_cast<T*>(find(name));
    if (!found) throw CError(CError::kMissingResource, wxString("med.SettingsDialog ") + name);
    return found;
}

CSettingsDialog::CSettingsDialog(wxWindow* parent) {
    // Fills this already constructed object from the resource. The child windows exist only after
    // this call, so every lookup by name has to come later.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.SettingsDialog"))
        throw CError(CError::kMissingResource, "med.SettingsDialog");
    skin(this);
    m_duration.slider = control<wxSlider>("DurationSlider");
    m_fade.slider = control<wxSlider>("FadeSlider");
    m_picture.slider = control<wxSlider>("PictureSlider");
    const char* const ends[3][2] = {{"MinDurationLabel", "MaxDurationLabel"},
                                    {"MinFadeLabel", "MaxFadeLabel"},
                                    {"MinPictureLabel", "MaxPictureLabel"}};
    // Counts along with the slider list below, so the rows of ends must keep the order duration,
    // fade, picture.
    int i = 0;
    for (SliderValue* value : {&m_duration, &m_fade, &m_picture}) {
        // Only the height is fixed, at 30 pixels; the width from the resource stays.
        value->slider->SetSize(wxSize(value->slider->GetSize().GetWidth(), 30));
        if (auto* low = dynamic_cast<wxStaticText*>(find(ends[i][0])))
            low->SetLabel(wxString::Format("%ds", value->slider->GetMin()));
        if (auto* high = dynamic_cast<wxStaticText*>(find(ends[i][1])))
            high->SetLabel(wxString::Format("%ds", value->slider->GetMax()));
        ++i;
    }
    setDialogHeader(this, localizeWx("med.CSettingsDialog.title1", "Settings"),
                    localizeWx("med.CSettingsDialog.title2",
                               "In this window you can modify the default durations for the graphical elements like "
                               "subtitles or images. These settings are only default values for creating a new "
                               "element."),
                    "48x48_top_picture_setting.png");

    // The sentence is translated as a whole and split afterwards, which lets a translation put the
    // number where its grammar needs it. If a translation lacks the placeholder, the first label
    // takes all of the text and the second becomes empty.
    const wxString sentence = localizeWx("med.CSettingsDialog.autosaveeveryminute", "Autosave every %MINUTES% minutes");
    auto* every = control<wxStaticText>("AutoSaveEveryLabel");
    auto* minutes = control<wxStaticText>("AutoSaveMinutesLabel");
    const auto [before, after] = splitAtPlaceholder(sentence, "%MINUTES%");
    every->SetLabel(before);
    minutes->SetLabel(after);
    // The new texts have other widths than those in the resource, so the parent has to place its
    // children again.
    if (every->GetParent()) every->GetParent()->Layout();

    // The graphics-hardware setting is not the user's to change here.
    if (wxWindow* hardware = find("HardwareSupportCheckBox")) hardware->Hide();
    addServiceChannelPage();

    // Ends the modal loop and stores nothing: the edit methods read the controls once ShowModal
    // has returned wxID_OK.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, control<wxWindow>("OkButton")->GetId());
    const int abort = control<wxWindow>("AbortButton")->GetId();
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_ABORT); }, abort);
    // Escape and the close box act as Abort: the dialog has no cancel button of wx's own.
    SetEscapeId(abort);
    if (wxWindow* help = find("HelpButton"))
        help->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {
            // No exception may leave the event handler; if help fails, the dialog simply stays
            // open.
            try {
                if (const auto application = app()) application->showHelp("med_CSettingsDialog");
            } catch (...) {
            }
        });
    if (wxWindow* safeZone = find("SafeZoneLabel")) safeZone->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {});
    // wx sends update events repeatedly while idle, so these three windows follow the autosave
    // check box without a handler on the box itself.
    for (const char* name : {"AutosaveMinutesEdit", "m_staticText831", "m_staticText130"})
        if (wxWindow* window = find(name))
            window->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
                e.Enable(control<wxCheckBox>("AutoSafeCheckbox")->IsChecked());
            });
    // The handlers below capture a Row by value, because the loop variable is gone when they run.
    // Its pointers stay good: one leads to a member of the dialog, the other to a string literal.
    struct Row {
        SliderValue* value;
        const char* label;
    };
    // Binding each kind of scroll event keeps the label in step with dragging, keys and clicks on
    // the track alike. Skip passes the event on to further handlers.
    for (Row row : {Row{&m_duration, "CurDurationLabel"}, Row{&m_fade, "CurFadeLabel"}, Row{&m_picture, "CurPictureLabel"}})
        for (const auto& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                 wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                 wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
            row.value->slider->Bind(type, [this, row](wxScrollEvent& e) {
                updateLabel(*row.value, row.label);
                e.Skip();
            });
}

// Adds a notebook page with one check box for each channel whose settings are allowed. Without an
// internet manager or such a channel the notebook stays as loaded.
void CSettingsDialog::addServiceChannelPage() {
    const auto application = app();
    const auto manager = application ? application->getInternetManager() : nullptr;
    if (!manager) return;
    // Counted in a pass of its own, so that no empty page is created when no channel qualifies.
    int allowed = 0;
    for (int i = 0; i < manager->getChannelCount(); ++i)
        if (manager->isChannelSettingsAllowed(manager->getChannelId(i))) ++allowed;
    if (allowed == 0) return;
    auto* notebook = control<wxNotebook>("SettingsNotebook");
    auto* page = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    page->SetSizer(sizer);
    for (int i = 0; i < manager->getChannelCount(); ++i) {
        const vesk::String id = manager->getChannelId(i);
        if (!manager->isChannelSettingsAllowed(id)) continue;
        // The panel is loaded anew for each channel, so its children have the same names every
        // time; the lookups below therefore search within this panel only.
        wxPanel* panel = wxXmlResource::Get()->LoadPanel(page, "ServiceChannelPanel");
        if (!panel) continue;
        skin(panel);
        auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByName("CheckBox", panel));
        if (!box) continue;
        box->SetLabel(toWx(manager->getChannelName(id)));
        box->SetValue(manager->isChannelEnabled(id));
        if (auto* hint = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName("HintLabel", panel))) {
            hint->SetLabel(toWx(manager->getChannelDescription(id)));
            // Wrap breaks the text the label holds now, so it must follow SetLabel. The width is
            // the dialog's own less 20 scaled pixels.
            hint->Wrap(GetSize().GetWidth() - scaleForDpi(20));
        }
        sizer->Add(panel, 0, wxEXPAND, 0);
        // Remembered under the channel's id for editSettings, which writes the states back after
        // OK. The pointers do not own the boxes; their parent window does.
        m_channelBoxes[toWx(id)] = box;
    }
    skin(page);
    // Laid out at the notebook's size: a page of the default size squeezes its boxes below their minimum.
    page->SetSize(notebook->GetClientSize());
    page->Layout();
    // The last argument selects the new page; editSettings turns back to the first page before it
    // shows the dialog.
    notebook->AddPage(page, localizeWx("med.CSettingsDialog.servicechannelcaption", "Service channel settings"), true);
    Layout();
}

// Limits each value to its slider's range, then cuts it to whole seconds for display. On a slider
// from 1 to 10, 3.7 gives given 3.7 and shown 3, while 25 gives 10 for both. The ranges must be
// set before, since a value outside them is not kept.
void CSettingsDialog::setSliderValues(double element, double fade, double picture) {
    for (auto [value, seconds] : {std::pair{&m_duration, element}, std::pair{&m_fade, fade}, std::pair{&m_picture, picture}}) {
        value->given = std::clamp(seconds, double(value->slider->GetMin()), double(value->slider->GetMax()));
        value->shown = int(value->given);
        value->slider->SetValue(value->shown);
    }
}

// Compares positions, not user actions: with given 3.7 and shown 3, a slider moved to 5 yields
// 5.0, but one moved away and back to 3 yields 3.7 again.
double CSettingsDialog::sliderResult(const SliderValue& value) const {
    return value.slider->GetValue() == value.shown ? value.given : double(value.slider->GetValue());
}

// Shows the slider's position, not the given value, so 3.7 appears as "3s". A label absent from
// the resource is passed over.
void CSettingsDialog::updateLabel(const SliderValue& value, const char* label) {
    if (auto* text = dynamic_cast<wxStaticText*>(find(label)))
        text->SetLabel(wxString::Format("%ds", value.slider->GetValue()));
}

void CSettingsDialog::updateLabels() {
    updateLabel(m_duration, "CurDurationLabel");
    updateLabel(m_fade, "CurFadeLabel");
    updateLabel(m_picture, "CurPictureLabel");
}

// Brings the colour box and the font button in line with m_fontData, giving a text such as "Font:
// Arial, 12, Bold". Weight is tested before style, so a bold italic font reads "Bold"; a style
// matching no case leaves the last part empty. Both controls are null until editSettings creates
// them, hence the tests.
void CSettingsDialog::updateFontControls() {
    if (m_colourCombo) m_colourCombo->setColour(m_fontData.GetColour());
    const wxFont font = m_fontData.GetInitialFont();
    wxString style;
    if (font.GetWeight() == wxFONTWEIGHT_BOLD)
        style = localizeWx("graphics.CEditTextDialog.Info.Bold", "Bold");
    else if (font.GetStyle() == wxFONTSTYLE_ITALIC)
        style = localizeWx("graphics.CEditTextDialog.Info.Italic", "Italic");
    else if (font.GetStyle() == wxFONTSTYLE_NORMAL)
        style = localizeWx("graphics.CEditTextDialog.Info.Normal", "Normal");
    const wxString text = localizeWx("graphics.CEditTextDialog.Info.FontButton", "Font:") + " " +
                          wxString::Format("%s, %d, %s", font.GetFaceName(), font.GetPointSize(), style);
    // The comparison ignores case, and an equal text is not set again.
    if (m_fontButton && !text.IsSameAs(m_fontButton->GetLabel(), false)) m_fontButton->SetLabel(text);
}

// Works on a copy of the font data, so cancelling leaves the current font and colour as they were.
// A chooser set from outside takes the place of the wx font dialog.
void CSettingsDialog::onFontButton() {
    wxFontData data = m_fontData;
    bool chosen = false;
    if (m_chooseFont) {
        chosen = m_chooseFont(this, data);
    } else {
        wxFontDialog dialog(this, data);
        chosen = dialog.ShowModal() == wxID_OK;
        if (chosen) data = dialog.GetFontData();
    }
    if (!chosen) return;
    // The choice becomes the initial font, because updateFontControls, the next font dialog and
    // the final store all read that one. A chooser that fills in only the initial font works too,
    // through the fallback.
    m_fontData.SetInitialFont(data.GetChosenFont().IsOk() ? data.GetChosenFont() : data.GetInitialFont());
    m_fontData.SetColour(data.GetColour());
    updateFontControls();
}

// Only the font data needs the new colour, as the box already shows the selection. An entry
// without colour data leaves the colour unchanged.
void CSettingsDialog::onColourSelected() {
    if (!m_colourCombo) return;
    const int selection = m_colourCombo->GetSelection();
    if (selection == wxNOT_FOUND) return;
    if (auto* data = dynamic_cast<graphics::components::CColorClientData*>(m_colourCombo->GetClientObject(unsigned(selection))))
        m_fontData.SetColour(data->getColour());
}

// A presenter set from outside gets the style as passed; wxCENTRE is added only for the real
// message box.
int CSettingsDialog::present(const wxString& message, const wxString& caption, long style) {
    if (m_present) return m_present(message, caption, style);
    return showMessageBox(message, caption, style | wxCENTRE, this);
}

// The full run. It hides the picture duration, builds the subtitle font row in its holder panel
// and fills the controls before showing the dialog. The row is created by the call itself, so the
// font button and the colour box exist only from then on.
bool CSettingsDialog::editSettings() {
    const auto application = app();
    if (!application) return false;
    auto& settings = application->getSettings();
    if (wxWindow* picturePanel = find("PictureDurationPanel")) picturePanel->Hide();
    // The width goes through unscaling and scaling and so stays about the same; the height becomes
    // 500 units scaled for the display.
    SetSize(scaleSizeForDpi(wxSize(unscaleSizeForDpi(GetSize()).GetWidth(), 500)));
    Layout();
    CentreOnParent(wxBOTH);

    const wxRichTextAttr attributes = application->getDefaultSubtitleFont();
    // The stored attributes may lack a size, and 12 then stands in. Weights from bold upwards
    // count as bold and lighter ones as normal; any style but italic becomes normal.
    wxFont font(attributes.GetFontSize() > 0 ? attributes.GetFontSize() : 12, wxFONTFAMILY_DEFAULT,
                attributes.GetFontStyle() == wxFONTSTYLE_ITALIC ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL,
                attributes.GetFontWeight() >= wxFONTWEIGHT_BOLD ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL,
                attributes.GetFontUnderlined(), attributes.GetFontFaceName());
    m_fontData.SetInitialFont(font);
    m_fontData.SetColour(attributes.GetTextColour());

    control<wxNotebook>("SettingsNotebook")->SetSelection(0);
    auto* safeZone = control<wxCheckBox>("SafeZoneCheckBox");
    auto* lineWrap = control<wxCheckBox>("LineWrapCheckBox");
    auto* fileDialog = control<wxCheckBox>("ApplicationFileDialog");
    auto* replace = control<wxCheckBox>("AutoReplaceMissingPicture");
    safeZone->SetValue(settings.displaySafeZone);
    lineWrap->SetValue(settings.trackListBoxLineWrap);
    fileDialog->SetValue(settings.applicationFileDialog);
    replace->SetValue(application->getAutoReplaceMissingPictures());
    // Kept apart because settings is a reference and is overwritten after OK, when the change has
    // to be detected.
    const bool lineWrapAtStart = settings.trackListBoxLineWrap;

    wxWindow* holder = control<wxWindow>("SubtitleTextEditorPanel");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* caption = new wxStaticText(
        holder, wxID_ANY, localizeWx("med.CSettingsDialog.subtitleTextEditorLabel", "Default from Subtitle Text Editor"));
    m_fontButton = new wxButton(holder, kFontButtonId, wxString(), wxDefaultPosition, wxSize(scaleForDpi(200), -1),
                                wxBU_LEFT | wxBORDER_NONE);
    m_colourCombo = new graphics::components::CColorComboBox(holder, kColourComboId, wxDefaultPosition,
                                                             wxSize(scaleForDpi(50), -1));
    for (wxWindow* window : {static_cast<wxWindow*>(caption), static_cast<wxWindow*>(m_fontButton),
                             static_cast<wxWindow*>(m_colourCombo)}) {
        row->Add(window, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        skin(window);
    }
    holder->SetSize(wxSize(holder->GetSize().GetWidth(), scaleForDpi(25)));
    holder->SetSizer(row, true);
    // The row's borders leave a button of the theme's height no room in 25 pixels: the panel grows to the
    // row, or the font button is drawn squeezed and its text cut.
    if (row->GetMinSize().y > holder->GetSize().y) {
        holder->SetMinSize(wxSize(-1, row->GetMinSize().y));
        holder->SetSize(wxSize(holder->GetSize().GetWidth(), row->GetMinSize().y));
        if (holder->GetParent()) holder->GetParent()->Layout();
    }
    holder->Layout();
    m_fontButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onFontButton(); });
    m_colourCombo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        onColourSelected();
        e.Skip();
    });
    updateFontControls();

    // The picture slider is hidden in this run: its 0 is merely clamped to the slider's range, and
    // its result is not read back.
    setSliderValues(settings.globalElementDuration, settings.globalFadeInOutDuration, 0);
    auto* autosave = control<wxCheckBox>("AutoSafeCheckbox");
    auto* minutes = control<wxTextCtrl>("AutosaveMinutesEdit");
    autosave->SetValue(settings.autosaveInterval > 0);
    wxTextValidator digits(wxFILTER_DIGITS);
    minutes->SetValidator(digits);
    // ChangeValue sends no text event, unlike SetValue. An interval of 10 shows "10"; with
    // autosave off the field offers 5, which counts only if the user ticks the box.
    minutes->ChangeValue(autosave->IsChecked() ? wxString::Format("%d", settings.autosaveInterval) : wxString("5"));
    updateLabels();
    auto* highRes = control<wxCheckBox>("UseHighResPreviewCheckBox");
    highRes->SetValue(settings.highResPreview);

    if (ShowModal() != wxID_OK) return false;

    settings.globalElementDuration = sliderResult(m_duration);
    settings.globalFadeInOutDuration = sliderResult(m_fade);
    settings.applicationFileDialog = fileDialog->IsChecked();
    application->setAutoReplaceMissingPictures(replace->IsChecked());
    settings.displaySafeZone = safeZone->IsChecked();
    long interval = 0;
    // 0 stands for autosave off, as the check box is filled by testing for more than 0. A ticked
    // box with "10" stores 10; an unticked box, an empty field or a number beyond the int range
    // stores 0. The order of the tests matters: interval is looked at only after ToLong has
    // succeeded.
    settings.autosaveInterval =
        autosave->IsChecked() && minutes->GetValue().ToLong(&interval) && interval <= INT32_MAX ? int(interval) : 0;
    const wxFont chosen = m_fontData.GetInitialFont();
    // Starts from the attributes read at the beginning, so that those the dialog does not edit
    // survive the store.
    wxRichTextAttr stored = attributes;
    stored.SetFontFaceName(chosen.GetFaceName());
    stored.SetFontSize(chosen.GetPointSize());
    stored.SetFontStyle(chosen.GetStyle());
    stored.SetFontWeight(chosen.GetWeight());
    stored.SetFontUnderlined(chosen.GetUnderlined());
    stored.SetTextColour(m_fontData.GetColour());
    application->setDefaultSubtitleFont(stored);
    settings.trackListBoxLineWrap = lineWrap->IsChecked();
    if (settings.trackListBoxLineWrap != lineWrapAtStart) {
        // Shown only if the value differs from the one at the start; the notice names the option
        // by the check box's own label.
        wxString notice = localizeWx("med.CSettingsDialog.nextTimeActive",
                                     "After restarting the program, the setting %LABELNAME% will be active.");
        notice.Replace("%LABELNAME%", lineWrap->GetLabel());
        present(notice, localizeWx("med.error.error", "Error"), wxOK | wxICON_INFORMATION);
    }
    settings.highResPreview = highRes->IsChecked();
    // Each box's state is passed on, changed or not. Without allowed channels the map is empty and
    // nothing happens.
    if (const auto manager = application->getInternetManager())
        for (const auto& [id, box] : m_channelBoxes) manager->enableChannels(fromWx(id), box->IsChecked());
    return true;
}

// The basic run uses the dialog as loaded, with neither the font row nor a size change. It stores
// the picture duration as well, but leaves autosave, the subtitle font, the high-resolution
// preview and the channels alone. A changed line wrap is stored without a notice.
bool CSettingsDialog::editBasicSettings() {
    const auto application = app();
    if (!application) return false;
    auto& settings = application->getSettings();
    auto* safeZone = control<wxCheckBox>("SafeZoneCheckBox");
    auto* lineWrap = control<wxCheckBox>("LineWrapCheckBox");
    auto* fileDialog = control<wxCheckBox>("ApplicationFileDialog");
    auto* replace = control<wxCheckBox>("AutoReplaceMissingPicture");
    fileDialog->SetValue(settings.applicationFileDialog);
    replace->SetValue(application->getAutoReplaceMissingPictures());
    safeZone->SetValue(settings.displaySafeZone);
    lineWrap->SetValue(settings.trackListBoxLineWrap);
    setSliderValues(settings.globalElementDuration, settings.globalFadeInOutDuration, settings.globalPictureDuration);
    updateLabels();
    if (ShowModal() != wxID_OK) return false;
    settings.displaySafeZone = safeZone->IsChecked();
    settings.trackListBoxLineWrap = lineWrap->IsChecked();
    settings.applicationFileDialog = fileDialog->IsChecked();
    application->setAutoReplaceMissingPictures(replace->IsChecked());
    settings.globalElementDuration = sliderResult(m_duration);
    settings.globalFadeInOutDuration = sliderResult(m_fade);
    settings.globalPictureDuration = sliderResult(m_picture);
    return true;
}

}  // namespace med
