/*
 * Loads the dialog from the XRC resources, shows a CSlideDuration in its controls and writes it
 * back, with the application's defaults, only after OK. The constructor finds and binds the
 * controls once; runModal() then fills them, waits and stores the result. In between, the handlers
 * keep the members for durations and colour in step with the controls. Transition choices go
 * through startTransitionPreview(), whose one-shot timer later writes and plays a sample. m_icon
 * follows the chosen list entry and is what paint() draws over the preview.
 */
#include "med/dialogs/AdjustSlideDurationDialog.h"
#include "med/controls/ElementDialogSupport.h"

#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <cmath>

#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/project/SlideDuration.h"
#include "med/effects/TransitionPreview.h"
#include "med/effects/SelectTransitionsDialog.h"

namespace med {

namespace {

// Turns a failed lookup into null, so callers have a single case to test and the dialog can run
// without that service.
template <class T>
vesk::P<T> global() {
    try {
        return vesk::getGlobal<T>();
    } catch (...) {
        return nullptr;
    }
}

// Null when there is no application object; both users of it then go on without transitions.
vesk::P<CPluginManager> plugins() {
    const auto app = global<CDivadAvidavApp>();
    return app ? app->getPluginManager() : nullptr;
}

// A control of the right name but the wrong class counts as missing too, so the result is never
// null.
template <class T>
T* find(wxWindow* parent, const char* name) {
    auto* window = dynamic_cast<T*>(wxWindow::FindWindowByName(name, parent));
    if (!window) throw CError(CError::kMissingResource, wxString("med.AdjustSlideDurationDialog ") + name);
    return window;
}

// Gives null for wxNOT_FOUND and for rows past the end, so a list selection can be passed in
// unchecked.
CPluginItem* descriptorAt(wxListBox* list, int row) {
    return row >= 0 && row < int(list->GetCount()) ? static_cast<CPluginItem*>(list->GetClientData(row)) : nullptr;
}

// The sliders count tenths of a second.
constexpr int kScale = 10;

// As the sliders show a value: in single precision.
double tenths(int value) { return double(float(value) / float(kScale)); }

}  // namespace

// Everything that needs the settings waits for runModal(); here the controls get only their
// starting state. The timer names this dialog as owner and an id, which the wxEVT_TIMER binding
// below must match.
CAdjustSlideDurationDialog::CAdjustSlideDurationDialog(wxWindow* parent, const vesk::P<CMusicManager>& music,
                                                       double musicLength, int itemCount)
    : m_music(music), m_musicLength(musicLength), m_timer(this, kPreviewTimerId) {
    // Creates the native window for this already constructed object, so no control can be looked
    // up before it.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.AdjustSlideDurationDialog"))
        throw CError(CError::kMissingResource, "med.AdjustSlideDurationDialog");
    m_notebook = find<wxNotebook>(this, "m_notebook1");
    m_transitionSlider = find<wxSlider>(this, "TransitionLengthSlider");
    m_pictureSlider = find<wxSlider>(this, "PictureLengthSlider");
    m_list = find<wxListBox>(this, "TransitionListbox");
    m_random = find<wxCheckBox>(this, "RandomTransitionCheckbox");
    m_background = find<wxCheckBox>(this, "CheckBoxBackground");
    m_generate = find<wxRadioButton>(this, "GenerateColorRadioButton");
    m_select = find<wxRadioButton>(this, "SelectColorRadioButton");
    m_shadows = find<wxCheckBox>(this, "EnableShadowsCheckBox");
    m_gradient = find<wxRadioButton>(this, "GradientColorRadioButton");
    m_static = find<wxRadioButton>(this, "StaticColorRadioButton");
    m_kenBurns = find<wxCheckBox>(this, "CheckBoxKenBurns");
    m_kenBurnsCombo = find<wxComboBox>(this, "KenBurnsComboBox");
    m_fade = find<wxCheckBox>(this, "CheckBoxVideoFadeInOut");
    m_changeAll = find<wxRadioButton>(this, "ChangeAll");
    m_changeExceptModified = find<wxRadioButton>(this, "ChangeAllExceptModified");

    m_generate->SetValue(true);
    m_gradient->SetValue(true);
    m_kenBurns->Hide();
    // Appended in order, so the row number equals the kind and runModal() can store the selection
    // directly.
    for (int kind = 0; kind <= 3; ++kind) m_kenBurnsCombo->Append(kenBurnsKindText(kind));
    m_kenBurnsCombo->SetSelection(0);
    if (wxWindow* help = FindWindowByName("HelpButton", this)) {
        wxAcceleratorEntry f1(wxACCEL_NORMAL, WXK_F1, help->GetId());
        SetAcceleratorTable(wxAcceleratorTable(1, &f1));
        // The accelerator sends a menu command.
        Bind(wxEVT_MENU, &CAdjustSlideDurationDialog::onHelp, this, help->GetId());
    }

    wxWindow* previewPanel = find<wxWindow>(this, "PreviewPanel");
    // A child of the panel, so wxWidgets deletes it and m_preview is only a borrowed pointer.
    m_preview = new moviedisc::wx::preview::CwxOverlayPreviewPanel(previewPanel, wxID_ANY);
    m_preview->stopAndReset(false);
    m_preview->setBorder(2);
    m_preview->setControlsAlwaysVisible(true);
    m_preview->setAdaptiveFrameDrop(false);
    m_preview->setOverlayPainterListener(this);
    m_preview->setLoop(true);
    m_preview->setAspectRatio(16.0 / 9.0);
    // The layout may already have given the panel a sizer; replacing it would lose its
    // arrangement.
    if (!previewPanel->GetSizer()) previewPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    previewPanel->GetSizer()->Add(m_preview, 1, wxEXPAND, 0);

    fillTransitionList();
    find<wxStaticText>(this, "StaticTransitionRangeMin")->SetLabel(wxString::Format("%1.0f", 0.0));
    find<wxStaticText>(this, "StaticTransitionRangeMax")->SetLabel(wxString::Format("%1.0f", 5.0));
    find<wxStaticText>(this, "StaticPictureRangeMin")->SetLabel(wxString::Format("%1.0f", 1.0));
    find<wxStaticText>(this, "StaticPictureRangeMax")->SetLabel(wxString::Format("%1.0f", 10.0));
    m_transitionSlider->SetTickFreq(10);
    // Tenths of a second: 0 to 50 is the 0 to 5 seconds printed on the labels above.
    m_transitionSlider->SetRange(0, 50);
    setDialogHeader(this, localizeWx("med.CAdjustSlideDurationDialog.title1", "Transition settings"),
                    localizeWx("med.CAdjustSlideDurationDialog.title2",
                               "Specify the durations manually or let the program automatically adapt them to the "
                               "length of the music."),
                    "48x48_top_transition.png");
    // Comes after the preview and header are in place, so the skin is applied to them as well.
    if (const auto skin = global<CSkinManager>()) skin->skinWindow(this);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); }, find<wxWindow>(this, "OKButton")->GetId());
    // Any result other than wxID_OK makes runModal() return false.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_ABORT); }, find<wxWindow>(this, "CancelButton")->GetId());
    escapeActsAs(this, "CancelButton");
    Bind(wxEVT_BUTTON, &CAdjustSlideDurationDialog::onHelp, this, find<wxWindow>(this, "HelpButton")->GetId());
    Bind(wxEVT_BUTTON, &CAdjustSlideDurationDialog::onSelectRandomTransitions, this,
         find<wxWindow>(this, "SelectRandomTransitionButton")->GetId());
    Bind(wxEVT_BUTTON, &CAdjustSlideDurationDialog::onSelectColour, this, find<wxWindow>(this, "SelectColorButton")->GetId());
    m_transitionSlider->Bind(wxEVT_SLIDER, &CAdjustSlideDurationDialog::onTransitionLengthSlider, this);
    m_pictureSlider->Bind(wxEVT_SLIDER, &CAdjustSlideDurationDialog::onPictureLengthSlider, this);
    m_random->Bind(wxEVT_CHECKBOX, &CAdjustSlideDurationDialog::onRandomTransitionCheckbox, this);
    m_changeAll->Bind(wxEVT_RADIOBUTTON, &CAdjustSlideDurationDialog::onChangeAllRadio, this);
    m_changeExceptModified->Bind(wxEVT_RADIOBUTTON, &CAdjustSlideDurationDialog::onChangeAllRadio, this);
    m_list->Bind(wxEVT_LISTBOX, &CAdjustSlideDurationDialog::onTransitionSelected, this);
    Bind(wxEVT_TIMER, &CAdjustSlideDurationDialog::onPreviewTimer, this, kPreviewTimerId);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        Layout();
    });
    // Ties a control's enabled state to a condition that wxWidgets asks for again in its UI
    // updates, so no handler has to switch it by hand. A name the layout lacks is passed over,
    // unlike in find().
    const auto enableWhen = [this](const char* name, std::function<bool()> condition) {
        if (wxWindow* window = FindWindowByName(name, this))
            window->Bind(wxEVT_UPDATE_UI, [condition](wxUpdateUIEvent& event) { event.Enable(condition()); });
    };
    // A single transition can be picked only while random choice is off.
    for (const char* name : {"TransitionListbox", "TransitionLabel", "PreviewLabel"})
        enableWhen(name, [this] { return !m_random->GetValue(); });
    for (const char* name : {"GenerateColorRadioButton", "SelectColorRadioButton", "EnableShadowsCheckBox",
                             "GradientColorRadioButton", "StaticColorRadioButton"})
        enableWhen(name, [this] { return m_background->GetValue(); });
    // Needs both: a background at all, and the hand-picked colour instead of the generated one.
    enableWhen("SelectColorButton", [this] { return m_background->GetValue() && m_select->GetValue(); });
    enableWhen("SelectRandomTransitionButton", [this] { return m_random->GetValue(); });
}

// The preview is a child window and outlives this destructor body, until the wxDialog base
// destroys it. Its listener is cleared first, or it could call paint() on an object already partly
// gone.
CAdjustSlideDurationDialog::~CAdjustSlideDurationDialog() {
    m_timer.Stop();
    if (m_preview) {
        m_preview->setOverlayPainterListener(nullptr);
        m_preview->stop();
    }
}

void CAdjustSlideDurationDialog::fillTransitionList() {
    m_list->Clear();
    const auto manager = plugins();
    if (!manager) return;
    for (int i = 0; i < manager->getTransitionCount(); ++i) {
        const auto descriptor = manager->getTransition(i);
        // Skipped entries make the rows differ from the manager's indices, so a row must be
        // resolved through its client data and never used as an index.
        if (!descriptor || (descriptor->getUseOnly() != 0 && descriptor->getUseOnly() != 2)) continue;
        // The list stores a bare pointer and does not keep the item alive; the item has to outlast
        // the list's use of it.
        m_list->Append(descriptor->getDisplayName(), descriptor.get());
    }
}

// Loads the controls, runs the modal loop, then stores. The settings are written only after the
// result has been checked, so a cancelled dialog leaves them as they were. The reference must stay
// valid for the whole call.
bool CAdjustSlideDurationDialog::runModal(CSlideDuration& settings, int page) {
    m_settings = &settings;
    find<wxWindow>(this, "PanelDuration")->Enable();
    // A page number out of range leaves the notebook on its current page.
    if (page >= 0 && page < int(m_notebook->GetPageCount())) m_notebook->SetSelection(size_t(page));
    m_pictureDuration = settings.pictureDuration();
    m_transitionDuration = settings.transitionDuration();
    m_background->SetValue(settings.backgroundOn());
    m_generate->SetValue(settings.automaticColour());
    m_select->SetValue(!settings.automaticColour());
    m_shadows->SetValue(settings.castShadows());
    m_static->SetValue(settings.staticBackground());
    m_gradient->SetValue(!settings.staticBackground());
    m_colour = settings.backgroundColour();
    paintColourSwatch();
    m_changeExceptModified->SetValue(true);
    m_changeAllExceptModified = true;
    // The cast drops what is finer than a tenth: 2.57 s gives 25, shown as 2.5.
    m_transitionSlider->SetValue(int(m_transitionDuration * kScale));
    m_pictureSlider->SetValue(int(m_pictureDuration * kScale));
    find<wxWindow>(this, "ApplyToPanel")->Enable(!settings.itemChoiceLocked());
    Layout();
    Refresh();
    // Read back from the slider, so the label and the member hold what it really shows. A stored 7
    // s is beyond its range and comes back as the maximum, 5.0.
    m_transitionDuration = m_transitionSlider->GetValue() / double(kScale);
    find<wxStaticText>(this, "TransitionLengthStaticText")->SetLabel(wxString::Format("%1.1f", m_transitionDuration));
    m_pictureSlider->SetTickFreq(10);
    m_pictureSlider->SetRange(10, 100);
    // Read only after the range is set, because setting the range can change the slider's value.
    m_pictureDuration = m_pictureSlider->GetValue() / double(kScale);
    find<wxStaticText>(this, "PictureLengthStaticText")->SetLabel(wxString::Format("%1.1f", m_pictureDuration));
    // Only the slider's handler sets this flag, so it tells a user's move from the value put in
    // above.
    m_transitionMoved = false;
    m_kenBurns->SetValue(settings.kenBurns());
    // Keeps a stored kind from outside 0 to 3 within the four rows of the combo box.
    m_kenBurnsCombo->SetSelection(std::clamp(settings.kenBurnsKind(), 0, 3));
    m_fade->SetValue(settings.globalFadeInOut());
    // Also starts the preview's delay; the timer then fires inside the modal loop.
    selectTransition(settings.selectedTransition());
    // Edited as a copy, which goes back to the settings only after OK.
    m_randomTransitions = settings.randomTransitions();
    const wxSize size = scaleSizeForDpi(wxSize(600, 500));
    SetSize(size);
    SetMinSize(size);
    Layout();
    centerOnWindow(GetParent(), this);
    const int result = ShowModal();
    // The delay may still be running when the dialog closes; stopped here, it cannot start a
    // preview behind a hidden dialog.
    m_timer.Stop();
    m_preview->stop();
    if (result != wxID_OK) return false;

    // What the sliders show is what is written, moved or not.
    settings.setPictureDuration(m_pictureDuration);
    // With transitions off the slider only showed 0: left alone, the hidden stored length stays.
    if (m_transitionMoved || settings.transitionsOn()) settings.setTransitionDuration(m_transitionDuration);
    // The member holds the opposite choice, hence the negation.
    settings.setApplyToAll(!m_changeAllExceptModified);
    // Null when random is ticked or no row is selected; selectTransition() reads null as random
    // the next time.
    settings.setSelectedTransition(getSelectedTransition());
    settings.setRandomTransitions(m_randomTransitions);
    settings.setKenBurnsKind(m_kenBurnsCombo->GetSelection());
    settings.setKenBurns(m_kenBurns->GetValue());
    settings.setGlobalFadeInOut(m_fade->GetValue());
    settings.setBackgroundOn(m_background->GetValue());
    settings.setAutomaticColour(m_generate->GetValue());
    // The shadow box keeps its tick while it is greyed out, so the background is tested as well.
    settings.setCastShadows(m_shadows->GetValue() && m_background->GetValue());
    settings.setBackgroundColour(m_background->GetValue() ? m_colour : *wxBLACK);
    settings.setStaticBackground(m_static->GetValue());
    // Taken from the settings just written, so the defaults follow the same rules. Without an
    // application object only the settings are stored.
    if (const auto app = global<CDivadAvidavApp>()) {
        auto& defaults = app->getSettings();
        defaults.lastKenBurns = settings.kenBurns();
        defaults.lastFadeInOut = settings.globalFadeInOut();
        defaults.singlePictureDuration = settings.pictureDuration();
        // The 0 shown while transitions are off is no length for the next project.
        if (settings.transitionsOn()) defaults.singleTransitionDuration = settings.transitionDuration();
        // Cleared first, so the names replace the former set instead of adding to it.
        defaults.lastRandomPlugins.Clear();
        for (const auto& transition : m_randomTransitions)
            if (transition) defaults.lastRandomPlugins.Add(transition->getTextId());
    }
    return true;
}

// Shows a stored transition in the controls. Null, or the manager's special item 1, ticks the
// random box; anything else unticks it and selects the matching row. With no match the list
// selection stays as it is, yet the preview still runs for the item passed in.
void CAdjustSlideDurationDialog::selectTransition(const vesk::P<CPluginItem>& transition) {
    const auto manager = plugins();
    const auto randomEntry = manager ? manager->getSpecialItem(1) : nullptr;
    if (transition && !(randomEntry && transition->getTextId() == randomEntry->getTextId())) {
        for (unsigned row = 0; row < m_list->GetCount(); ++row) {
            CPluginItem* descriptor = descriptorAt(m_list, int(row));
            // Compared by text id, so a match does not depend on both being the same object.
            if (descriptor && descriptor->getTextId() == transition->getTextId()) {
                m_list->SetSelection(int(row));
                m_icon = descriptor->getIcon();
                break;
            }
        }
        // Setting a check box from code sends no event, so onRandomTransitionCheckbox() does not
        // run here.
        m_random->SetValue(false);
    } else {
        m_random->SetValue(true);
    }
    if (transition) startTransitionPreview(transition);
}

// Not a plain getter: it also sets m_icon to the icon of the returned item, or to null, and so
// changes what paint() draws next.
vesk::P<CPluginItem> CAdjustSlideDurationDialog::getSelectedTransition() {
    if (m_random->GetValue() || m_list->GetSelection() == wxNOT_FOUND) {
        m_icon = nullptr;
        return nullptr;
    }
    CPluginItem* descriptor = descriptorAt(m_list, m_list->GetSelection());
    m_icon = descriptor ? descriptor->getIcon() : nullptr;
    return vesk::P<CPluginItem>::share(descriptor);
}

// Each call restarts the half-second delay, so quick browsing writes just one sample: choices at
// 0, 200 and 400 ms give a single preview at 900 ms. Null only stops what is running or waiting.
void CAdjustSlideDurationDialog::startTransitionPreview(const vesk::P<CPluginItem>& transition) {
    m_timer.Stop();
    m_preview->stop();
    if (!transition) return;
    // Held as a counted pointer, since the timer uses it after this call has returned.
    m_previewTransition = transition;
    m_timer.StartOnce(500);
}

void CAdjustSlideDurationDialog::onPreviewTimer(wxTimerEvent&) {
    // Counts the timer's firings, including those where no sample could be written.
    ++m_previews;
    wxString video, audio;
    if (writeTransitionPreview(m_previewTransition, video, audio)) playTransitionPreview(m_preview, video, audio);
}

void CAdjustSlideDurationDialog::paint(wxDC& dc, const wxRect& area, bool) { paintTransitionIcon(dc, area, m_icon); }

void CAdjustSlideDurationDialog::onHelp(wxCommandEvent&) {
    if (const auto app = global<CDivadAvidavApp>()) app->showHelp("med_CAdjustSlideDurationDialog");
}

void CAdjustSlideDurationDialog::onSelectRandomTransitions(wxCommandEvent&) {
    m_preview->stop();
    auto* dialog = new CSelectRandomTransitionsDialog(this);
    dialog->init(wxString());
    dialog->selectTransitions(m_randomTransitions);
    dialog->Destroy();
}

void CAdjustSlideDurationDialog::onTransitionLengthSlider(wxCommandEvent&) {
    // Set by any move, even one back to the old value. runModal() then stores the length although
    // transitions are off.
    m_transitionMoved = true;
    // Single precision leaves a trace: 23 gives about 2.29999995, while the untouched value in
    // runModal() is computed in double. Compare these lengths with a tolerance.
    m_transitionDuration = tenths(m_transitionSlider->GetValue());
    find<wxStaticText>(this, "TransitionLengthStaticText")->SetLabel(wxString::Format("%1.1f", m_transitionDuration));
}

void CAdjustSlideDurationDialog::onPictureLengthSlider(wxCommandEvent&) {
    m_pictureDuration = tenths(m_pictureSlider->GetValue());
    find<wxStaticText>(this, "PictureLengthStaticText")->SetLabel(wxString::Format("%1.1f", m_pictureDuration));
}

void CAdjustSlideDurationDialog::onRandomTransitionCheckbox(wxCommandEvent&) {
    if (m_random->GetValue()) {
        m_icon = nullptr;
        // Random has no single transition to show, so this only stops the preview.
        startTransitionPreview(nullptr);
        return;
    }
    // Without a selected row getSelectedTransition() would return null and nothing would play.
    // Selecting from code sends no event, so the preview is started explicitly below.
    if (m_list->GetSelection() == wxNOT_FOUND && m_list->GetCount() > 0) m_list->SetSelection(0);
    startTransitionPreview(getSelectedTransition());
}

// The colour and the custom colours are taken over only after OK; until then the dialog works on
// its own data.
void CAdjustSlideDurationDialog::onSelectColour(wxCommandEvent&) {
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(m_colour);
    const auto app = global<CDivadAvidavApp>();
    // wxColourData has 16 custom slots, and the application may hold fewer colours.
    if (app)
        for (int i = 0; i < 16 && i < int(app->getCustomColours().size()); ++i) data.SetCustomColour(i, app->getCustomColour(i));
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK) return;
    m_colour = dialog.GetColourData().GetColour();
    paintColourSwatch();
    if (app) app->setCustomColours(dialog.GetColourData());
}

// Draws a square as high as the colour button beside it. The member keeps the colour; the picture
// is only its display and has to be redrawn after each change.
void CAdjustSlideDurationDialog::paintColourSwatch() {
    auto* swatch = find<wxStaticBitmap>(this, "SelectedColorImage");
    const int side = find<wxWindow>(this, "SelectColorButton")->GetSize().GetHeight();
    // A button without a height yet gives no valid bitmap size, so the old picture stays.
    if (side <= 0) return;
    swatch->SetMinSize(wxSize(side, side));
    wxBitmap bitmap(side, side);
    {
        // The inner block ends the DC before the bitmap is used: a bitmap still selected into a
        // memory DC must not be handed to a control.
        wxMemoryDC dc(bitmap);
        dc.SetPen(*wxBLACK_PEN);
        // An invalid colour is shown as black.
        dc.SetBrush(wxBrush(m_colour.IsOk() ? m_colour : *wxBLACK, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(0, 0, side, side);
    }
    swatch->SetBitmap(bitmap);
}

// Serves both radio buttons. They exclude each other, so reading one gives the whole choice.
void CAdjustSlideDurationDialog::onChangeAllRadio(wxCommandEvent&) {
    m_changeAllExceptModified = m_changeExceptModified->GetValue();
}

void CAdjustSlideDurationDialog::onTransitionSelected(wxCommandEvent&) { startTransitionPreview(getSelectedTransition()); }

}  // namespace med
