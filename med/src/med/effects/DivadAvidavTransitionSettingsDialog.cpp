/*
 * Runs a modal dialog that edits one transition record, its choice and its length, and replays a
 * preview after each change of transition. The constructor builds the controls and fills the list;
 * editTransition then loads the record into them, runs the dialog and writes back only after OK.
 * List and check box handlers lead to a current transition and a one-shot timer, and the timer's
 * handler renders and plays the preview. The plugin manager supplies the transitions, and the
 * preview panel calls back into paint for the icon.
 */
#include "med/effects/DivadAvidavTransitionSettingsDialog.h"
#include "med/controls/ElementDialogSupport.h"

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <cmath>

#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/effects/TransitionPreview.h"

namespace med {

namespace {

// Turns a throwing lookup into null, so callers test the pointer and the dialog goes on without
// skin, help or catalogue when that service is not there.
template <class T>
vesk::P<T> global() {
    try {
        return vesk::getGlobal<T>();
    } catch (...) {
        return nullptr;
    }
}

vesk::P<CPluginManager> plugins() {
    const auto app = global<CDivadAvidavApp>();
    return app ? app->getPluginManager() : nullptr;
}

// A control that is absent and one of another class both end in the same exception, because the
// cast gives null for either. The pointers it returns therefore need no check.
template <class T>
T* find(wxWindow* parent, const char* name) {
    auto* window = dynamic_cast<T*>(wxWindow::FindWindowByName(name, parent));
    if (!window) throw CError(CError::kMissingResource, wxString("med.DivadAvidavTransitionSettingsDialog ") + name);
    return window;
}

// The row check also covers wxNOT_FOUND (-1), so a list without selection gives null. The pointer
// is borrowed from the row's client data.
CPluginItem* descriptorAt(wxListBox* list, int row) {
    return row >= 0 && row < int(list->GetCount()) ? static_cast<CPluginItem*>(list->GetClientData(row)) : nullptr;
}

}  // namespace

// Default-constructs the wxDialog base and lets the XRC resource create the window into it, so
// nothing may look up a control before LoadDialog has succeeded.
CDivadAvidavTransitionSettingsDialog::CDivadAvidavTransitionSettingsDialog(wxWindow* parent)
    : m_timer(this, kRestartTimerId) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.DivadAvidavTransitionSettingsDialog"))
        throw CError(CError::kMissingResource, "med.DivadAvidavTransitionSettingsDialog");
    if (const auto skin = global<CSkinManager>()) skin->skinWindow(this);
    m_list = find<wxListBox>(this, "TransitionListbox");
    m_none = find<wxCheckBox>(this, "NoTransitionCheckbox");
    m_slider = find<wxSlider>(this, "DurationSlider");
    m_current_label = find<wxStaticText>(this, "CurDurationLabel");
    // The end labels take their numbers from the slider's own range, so a range of 1 to 10 in the
    // resource reads "1s" and "10s" with no second copy here.
    find<wxStaticText>(this, "MinDurationLabel")->SetLabel(wxString::Format("%ds", m_slider->GetMin()));
    find<wxStaticText>(this, "MaxDurationLabel")->SetLabel(wxString::Format("%ds", m_slider->GetMax()));

    wxWindow* previewPanel = find<wxWindow>(this, "PreviewPanel");
    m_preview = new moviedisc::wx::preview::CwxOverlayPreviewPanel(previewPanel, wxID_ANY);
    m_preview->stopAndReset(false);
    m_preview->setControlsAlwaysVisible(true);
    m_preview->setAdaptiveFrameDrop(false);
    m_preview->setOverlayPainterListener(this);
    m_preview->setLoop(true);
    m_preview->setAspectRatio(1.7777777777777777);
    // The resource may leave the panel without a sizer, and the Add below needs one. Proportion 1
    // with wxEXPAND makes the preview fill the panel.
    if (!previewPanel->GetSizer()) previewPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    previewPanel->GetSizer()->Add(m_preview, 1, wxALL | wxEXPAND, 0);

    setDialogHeader(this, localizeWx("med.CDivadAvidavTransitionSettingsDialog.title1", "Transition"),
                    localizeWx("med.CDivadAvidavTransitionSettingsDialog.title2",
                               "In this window you modify the transition for this project."),
                    "48x48_top_transition.png");
    fillList();
    SetSize(scaleSizeForDpi(GetSize()));
    Layout();
    centerOnWindow(parent, this);

    // Unlike find, this tolerates a missing button: it is just left unbound.
    const auto bind = [this](const char* name, void (CDivadAvidavTransitionSettingsDialog::*handler)(wxCommandEvent&)) {
        if (wxWindow* button = FindWindowByName(name, this)) button->Bind(wxEVT_BUTTON, handler, this);
    };
    bind("OkButton", &CDivadAvidavTransitionSettingsDialog::onOk);
    bind("CancelButton", &CDivadAvidavTransitionSettingsDialog::onCancel);
    escapeActsAs(this, "CancelButton");
    bind("HelpButton", &CDivadAvidavTransitionSettingsDialog::onHelp);
    if (wxWindow* help = FindWindowByName("HelpButton", this)) {
        wxAcceleratorEntry f1(wxACCEL_NORMAL, WXK_F1, help->GetId());
        SetAcceleratorTable(wxAcceleratorTable(1, &f1));
        // The accelerator sends a menu command.
        Bind(wxEVT_MENU, &CDivadAvidavTransitionSettingsDialog::onHelp, this, help->GetId());
    }
    m_list->Bind(wxEVT_LISTBOX, &CDivadAvidavTransitionSettingsDialog::onSelected, this);
    m_none->Bind(wxEVT_CHECKBOX, &CDivadAvidavTransitionSettingsDialog::onNoTransition, this);
    // The enabled state is pulled through update events rather than set by the check box handler,
    // so it also follows changes made in code, as in showTransition.
    for (const char* name : {"TransitionListbox", "DurationSlider", "TransitionLabel", "PreviewLabel", "DurationLabel",
                             "MinDurationLabel", "CurDurationLabel", "MaxDurationLabel"})
        if (wxWindow* window = FindWindowByName(name, this))
            window->Bind(wxEVT_UPDATE_UI, &CDivadAvidavTransitionSettingsDialog::onUpdateList, this);
    Bind(wxEVT_TIMER, &CDivadAvidavTransitionSettingsDialog::onTimer, this, kRestartTimerId);
    // All the scroll events share one handler, so dragging, keys and clicks on the track each
    // refresh the label and count as a move.
    m_slider->Bind(wxEVT_SCROLL_CHANGED, &CDivadAvidavTransitionSettingsDialog::onSlider, this);
    m_slider->Bind(wxEVT_SCROLL_THUMBTRACK, &CDivadAvidavTransitionSettingsDialog::onSlider, this);
    m_slider->Bind(wxEVT_SCROLL_THUMBRELEASE, &CDivadAvidavTransitionSettingsDialog::onSlider, this);
    m_slider->Bind(wxEVT_SCROLL_TOP, &CDivadAvidavTransitionSettingsDialog::onSlider, this);
    m_slider->Bind(wxEVT_SCROLL_BOTTOM, &CDivadAvidavTransitionSettingsDialog::onSlider, this);
    m_slider->Bind(wxEVT_SCROLL_LINEUP, &CDivadAvidavTransitionSettingsDialog::onSlider, this);
    m_slider->Bind(wxEVT_SCROLL_LINEDOWN, &CDivadAvidavTransitionSettingsDialog::onSlider, this);
    m_slider->Bind(wxEVT_SCROLL_PAGEUP, &CDivadAvidavTransitionSettingsDialog::onSlider, this);
    m_slider->Bind(wxEVT_SCROLL_PAGEDOWN, &CDivadAvidavTransitionSettingsDialog::onSlider, this);
}

// The preview is a child window, which the wxWindow base destroys only after this class's members
// are gone. Dropping the listener first keeps a late repaint from calling paint on a
// half-destroyed dialog.
CDivadAvidavTransitionSettingsDialog::~CDivadAvidavTransitionSettingsDialog() {
    m_timer.Stop();
    if (m_preview) {
        m_preview->setOverlayPainterListener(nullptr);
        m_preview->stop();
    }
}

vesk::P<CPluginItem> CDivadAvidavTransitionSettingsDialog::noTransition() const {
    const auto manager = plugins();
    return manager ? manager->getSpecialItem(1) : nullptr;
}

void CDivadAvidavTransitionSettingsDialog::fillList() {
    m_list->Clear();
    const auto manager = plugins();
    if (!manager) return;
    // Skipped entries make rows and catalogue indexes drift apart: if entry 1 is left out, entry 2
    // lands in row 1. The way back from a row is its client data, never its number.
    for (int i = 0; i < manager->getTransitionCount(); ++i) {
        const auto descriptor = manager->getTransition(i);
        if (!descriptor || (descriptor->getUseOnly() != 0 && descriptor->getUseOnly() != 1)) continue;
        // The catalogue keeps its descriptors for the program's life.
        m_list->Append(manager->getTransitionName(i), descriptor.get());
    }
}

void CDivadAvidavTransitionSettingsDialog::showDuration() {
    m_current_label->SetLabel(wxString::Format("%ds", m_slider->GetValue()));
}

// The slider holds whole seconds. Given 2.5 it shows 2, and if it is not touched the record keeps
// 2.5; once moved, even back to 2, the record gets 2. A slider that did not take the given value,
// for instance one outside its range, also overrides the record.
bool CDivadAvidavTransitionSettingsDialog::editTransition(STransitionSettings& settings) {
    Layout();
    // Casting an infinite or NaN double to int is undefined behaviour, so such a length starts the
    // slider from 0.
    const double given = std::isfinite(settings.duration) ? settings.duration : 0;
    m_slider->SetValue(int(given));
    m_sliderMoved = false;
    showDuration();
    showTransition(settings.transition);
    const int result = ShowModal();
    // The dialog object outlives the modal loop, so a pending restart must be cancelled or the
    // preview would start up behind a hidden dialog.
    m_timer.Stop();
    m_preview->stop();
    if (result != wxID_OK) return false;
    // A slider left alone keeps the length it was given, fractions and all.
    if (m_sliderMoved || int(given) != m_slider->GetValue()) settings.duration = m_slider->GetValue();
    const auto chosen = getChosenTransition();
    const auto none = noTransition();
    // The record expresses "no transition" as null, so the catalogue's special item is translated
    // back here.
    settings.transition = chosen && chosen.get() == none.get() ? nullptr : chosen;
    return true;
}

// Besides answering the choice it sets m_icon, which paint draws, so calling it also changes the
// overlay. The check box wins over a row that is still selected in the list.
vesk::P<CPluginItem> CDivadAvidavTransitionSettingsDialog::getChosenTransition() {
    m_icon = nullptr;
    if (m_none->GetValue()) return noTransition();
    CPluginItem* descriptor = descriptorAt(m_list, m_list->GetSelection());
    if (!descriptor) return nullptr;
    m_icon = descriptor->getIcon();
    return vesk::P<CPluginItem>::share(descriptor);
}

void CDivadAvidavTransitionSettingsDialog::showTransition(const vesk::P<CPluginItem>& transition) {
    const auto none = noTransition();
    const wxString noneName = none ? none->getDisplayName() : wxString();
    // Transitions are matched by display name, not by pointer, and the first row with the name is
    // taken. SetSelection sends no event, hence the explicit makeCurrent after the loop.
    if (transition && transition->getDisplayName() != noneName) {
        for (unsigned row = 0; row < m_list->GetCount(); ++row) {
            CPluginItem* descriptor = descriptorAt(m_list, int(row));
            if (descriptor && descriptor->getDisplayName() == transition->getDisplayName()) {
                m_list->SetSelection(int(row));
                m_icon = descriptor->getIcon();
                break;
            }
        }
        m_none->SetValue(false);
        makeCurrent(transition);
    } else {
        m_none->SetValue(true);
        makeCurrent(none);
    }
}

// Each call restarts the half-second wait, so stepping quickly through the list renders only the
// last stop: choices at 0 and 300 ms give one preview, at 800 ms.
void CDivadAvidavTransitionSettingsDialog::makeCurrent(const vesk::P<CPluginItem>& transition) {
    m_timer.Stop();
    m_preview->stop();
    m_current = transition;
    m_timer.StartOnce(500);
}

void CDivadAvidavTransitionSettingsDialog::onSelected(wxCommandEvent&) { makeCurrent(getChosenTransition()); }

void CDivadAvidavTransitionSettingsDialog::onNoTransition(wxCommandEvent&) {
    if (m_none->GetValue()) {
        m_icon = nullptr;
        m_preview->stop();
        m_timer.Stop();
        // Null stands for the special item here; onTimer resolves it before rendering.
        m_current = nullptr;
        m_timer.StartOnce(500);
        return;
    }
    // Unticking with nothing selected would leave no transition to preview, so the first row is
    // taken. An empty list has no row 0 and is left alone.
    if (m_list->GetSelection() == wxNOT_FOUND && m_list->GetCount() > 0) m_list->SetSelection(0);
    makeCurrent(getChosenTransition());
}

void CDivadAvidavTransitionSettingsDialog::onUpdateList(wxUpdateUIEvent& event) { event.Enable(!m_none->GetValue()); }

void CDivadAvidavTransitionSettingsDialog::onTimer(wxTimerEvent&) {
    if (!m_current) m_current = noTransition();
    // Counted before the preview is written, so the number tells how often the timer fired,
    // including runs where writing failed.
    ++m_previews;
    wxString video, audio;
    if (writeTransitionPreview(m_current, video, audio)) playTransitionPreview(m_preview, video, audio);
}

void CDivadAvidavTransitionSettingsDialog::onSlider(wxScrollEvent& event) {
    event.Skip();
    m_sliderMoved = true;
    showDuration();
}

// m_icon is a borrowed pointer and is null while "no transition" is chosen through the check box.
void CDivadAvidavTransitionSettingsDialog::paint(wxDC& dc, const wxRect& area, bool) {
    paintTransitionIcon(dc, area, m_icon);
}

void CDivadAvidavTransitionSettingsDialog::onOk(wxCommandEvent&) { EndModal(wxID_OK); }

// editTransition treats every result other than wxID_OK as a refusal, so the record stays as it
// was.
void CDivadAvidavTransitionSettingsDialog::onCancel(wxCommandEvent&) { EndModal(wxID_ABORT); }

void CDivadAvidavTransitionSettingsDialog::onHelp(wxCommandEvent&) {
    if (const auto app = global<CDivadAvidavApp>()) app->showHelp("med_CDivadAvidavTransitionSettingsDialog");
}

}  // namespace med
