/*
 * Two sliders set how long an element shows and how long it fades, each with a label that follows
 * it. The duration slider starts in the whole seconds of its resource and counts tenths once
 * setMaxDuration has changed its range, so that call has to come before setDuration or runModal.
 * Slider events and the setters end in the same two handlers, which rewrite the labels from the
 * slider values and lay the panel out again.
 */
#include "med/dialogs/EditGraphicElementDialog.h"

#include <cmath>

#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/controls/ElementDialogSupport.h"

namespace med {

// 125 gives "2:05" and 60 gives "1:00". There is no hours part, so 3600 becomes "60:00".
wxString formatSeconds(int seconds) {
    if (seconds < 60) return wxString::Format("%ds", seconds);
    const int rest = seconds % 60;
    return wxString::Format("%d:%s", seconds / 60, rest > 9 ? wxString::Format("%d", rest) : wxString::Format("0%d", rest));
}

CEditGraphicElementDialog::CEditGraphicElementDialog(wxWindow* parent) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.EditGraphicElementDialog"))
        throw CError(CError::kMissingResource, "med.EditGraphicElementDialog");
    m_duration = findControl<wxSlider>(this, "DurationSlider");
    m_fade = findControl<wxSlider>(this, "FadeInOutSlider");
    m_maxDuration = findControl<wxStaticText>(this, "MaxDurationLabel");
    m_curDuration = findControl<wxStaticText>(this, "CurDurationLabel");
    m_curFade = findControl<wxStaticText>(this, "CurFadeInOutLabel");
    m_duration->SetTickFreq(10);
    // These labels take their ranges from the resource while both sliders still count whole
    // seconds; only the longest duration is labelled anew later, by setMaxDuration.
    findControl<wxStaticText>(this, "MinDurationLabel")->SetLabel(wxString::Format("%ds", m_duration->GetMin()));
    m_maxDuration->SetLabel(formatSeconds(m_duration->GetMax()));
    findControl<wxStaticText>(this, "MinFadeInOutLabel")->SetLabel(wxString::Format("%ds", m_fade->GetMin()));
    findControl<wxStaticText>(this, "MaxFadeInOutLabel")->SetLabel(wxString::Format("%ds", m_fade->GetMax()));
    setDialogHeader(this, localizeWx("med.CEditGraphicElementDialog.editsubtitle", "Subtitle element"),
                    localizeWx("med.CEditGraphicElementDialog.editsubtitle.description",
                               "Here, you can edit the display and effect durations for a subtitle element."),
                    "48x48_top_duration.png");
    // Different ways of moving a slider send different event types, and THUMBTRACK keeps the label
    // in step during a drag. One move can reach the handler more than once; it only reads the
    // slider and sets the label, so repeats change nothing.
    m_duration->Bind(wxEVT_SCROLL_TOP, &CEditGraphicElementDialog::onDurationSlider, this);
    m_duration->Bind(wxEVT_SCROLL_BOTTOM, &CEditGraphicElementDialog::onDurationSlider, this);
    m_duration->Bind(wxEVT_SCROLL_LINEUP, &CEditGraphicElementDialog::onDurationSlider, this);
    m_duration->Bind(wxEVT_SCROLL_LINEDOWN, &CEditGraphicElementDialog::onDurationSlider, this);
    m_duration->Bind(wxEVT_SCROLL_PAGEUP, &CEditGraphicElementDialog::onDurationSlider, this);
    m_duration->Bind(wxEVT_SCROLL_PAGEDOWN, &CEditGraphicElementDialog::onDurationSlider, this);
    m_duration->Bind(wxEVT_SCROLL_THUMBTRACK, &CEditGraphicElementDialog::onDurationSlider, this);
    m_duration->Bind(wxEVT_SCROLL_THUMBRELEASE, &CEditGraphicElementDialog::onDurationSlider, this);
    m_duration->Bind(wxEVT_SCROLL_CHANGED, &CEditGraphicElementDialog::onDurationSlider, this);
    m_fade->Bind(wxEVT_SCROLL_TOP, &CEditGraphicElementDialog::onFadeSlider, this);
    m_fade->Bind(wxEVT_SCROLL_BOTTOM, &CEditGraphicElementDialog::onFadeSlider, this);
    m_fade->Bind(wxEVT_SCROLL_LINEUP, &CEditGraphicElementDialog::onFadeSlider, this);
    m_fade->Bind(wxEVT_SCROLL_LINEDOWN, &CEditGraphicElementDialog::onFadeSlider, this);
    m_fade->Bind(wxEVT_SCROLL_PAGEUP, &CEditGraphicElementDialog::onFadeSlider, this);
    m_fade->Bind(wxEVT_SCROLL_PAGEDOWN, &CEditGraphicElementDialog::onFadeSlider, this);
    m_fade->Bind(wxEVT_SCROLL_THUMBTRACK, &CEditGraphicElementDialog::onFadeSlider, this);
    m_fade->Bind(wxEVT_SCROLL_THUMBRELEASE, &CEditGraphicElementDialog::onFadeSlider, this);
    m_fade->Bind(wxEVT_SCROLL_CHANGED, &CEditGraphicElementDialog::onFadeSlider, this);
    bindButton(this, "OkButton", [this](wxCommandEvent&) { EndModal(wxID_OK); });
    bindButton(this, "AbortButton", [this](wxCommandEvent&) { EndModal(wxID_ABORT); });
    escapeActsAs(this, "AbortButton");
    bindButton(this, "HelpButton", [this](wxCommandEvent& e) { onHelp(e); });
    skinDialog(this);
}

void CEditGraphicElementDialog::setMaxDuration(double seconds) {
    // Rounds to the nearest tenth: 12.34 s becomes floor(123.9) = 123, shown as "12.3s".
    const int maximum = int(std::floor(seconds * 10 + 0.5));
    m_duration->SetRange(m_duration->GetMin() * 10, maximum);
    m_maxDuration->SetLabel(wxString::FromCDouble(m_duration->GetMax() / 10.0, 1) + "s");
}

// Setting a slider from code sends no scroll event, so the handler is called with an empty one,
// whose contents it ignores, to bring the label up to date.
void CEditGraphicElementDialog::setDuration(double duration) {
    m_duration->SetValue(int(std::floor(duration * 10 + 0.5)));
    wxScrollEvent update;
    onDurationSlider(update);
}

void CEditGraphicElementDialog::setFade(double fade) {
    // Drops the fraction, so 2.9 s is shown as 2.
    m_fade->SetValue(int(fade));
    wxScrollEvent update;
    onFadeSlider(update);
}

// Compares slider positions, not seconds, to see whether the user chose something. A duration of
// 7.26 is shown as 73 tenths: left there it stays 7.26, moved to 80 it becomes 8.0.
bool CEditGraphicElementDialog::runModal(double& duration, double& fade) {
    setDuration(duration);
    setFade(fade);
    // The sliders round: a value the user left alone keeps its exact seconds (a 0.75 s fade is not 0 s).
    const int shownDuration = m_duration->GetValue(), shownFade = m_fade->GetValue();
    SetSize(scaleSizeForDpi(wxSize(450, 250)));
    if (ShowModal() == wxID_OK) {
        if (m_duration->GetValue() != shownDuration) duration = m_duration->GetValue() / 10.0;
        if (m_fade->GetValue() != shownFade) fade = m_fade->GetValue();
        return true;
    }
    // Cancelling overwrites the caller's values too, so a caller that still needs the old ones has
    // to keep its own copy.
    duration = -1;
    fade = -1;
    return false;
}

void CEditGraphicElementDialog::onDurationSlider(wxScrollEvent&) {
    const int value = m_duration->GetValue();
    // The last position is labelled as the end of the video, yet runModal still hands it over as
    // plain seconds, the maximum divided by ten.
    if (value != m_duration->GetMax())
        m_curDuration->SetLabel(wxString::FromCDouble(value / 10.0, 1) + "s");
    else
        m_curDuration->SetLabel(localizeWx("med.CEditGraphicElementDialog.untilendofvideo", "Until end of video"));
    relayout();
}

void CEditGraphicElementDialog::onFadeSlider(wxScrollEvent&) {
    if (m_fade->GetValue() == m_fade->GetMin())
        m_curFade->SetLabel(localizeWx("med.CEditGraphicElementDialog.nofade", "no fading"));
    else
        m_curFade->SetLabel(formatSeconds(m_fade->GetValue()));
    relayout();
}

// Run after each label change, because the new text can need another width. Does nothing when the
// panel or its sizer is absent.
void CEditGraphicElementDialog::relayout() {
    if (auto* panel = wxWindow::FindWindowByName("m_panel25", this))
        if (panel->GetSizer()) panel->GetSizer()->Layout();
}

void CEditGraphicElementDialog::onHelp(wxCommandEvent&) { showDialogHelp("med_CEditGraphicElementDialog"); }

}  // namespace med
