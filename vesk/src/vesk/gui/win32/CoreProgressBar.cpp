/*
 * Turns an owner's double values into the integer positions of a wxGauge or wxSlider, and slider
 * moves back into values. Both classes copy the owner's numbers at construction, and a setter that
 * changes the mapping stores its number and calls update(), which recomputes the native state from
 * the stored fields. For the slider, update() also settles m_count, the divisor handleMessage
 * needs to turn a position back into a value. A user's move is passed to the owner first and then
 * to its change callbacks.
 */
#include "vesk/gui/win32/CoreProgressBar.h"

#include <gtk/gtk.h>
#include <wx/gauge.h>
#include <wx/slider.h>

#include <cmath>

#include "vesk/gui/win32/NativeControl.h"

namespace vesk::gui::win32 {

namespace {
constexpr int32_t kMaxSliderPositions = 32767;

// Both bars: no width of their own, the height in text lines.
CSizeHint preferredBarSize(ICoreWindow* window, int32_t kind, double thickness) {
    // Kind 2 answers -1 for both sides and measures no text.
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    const double height = double(window->getTextExtent(u"", nullptr, 0, 0).height) * thickness;
    // With a text height of 16 and a thickness of 1.5 the bar asks for 24. A NaN, infinite, zero
    // or negative product gives 0, and the cap at 32767 keeps the cast to int32_t in range.
    return CSizeHint{0, std::isfinite(height) && height > 0 ? int32_t(std::min(height, 32767.0)) : 0, true, true};
}

int32_t truncateInRange(double value, int32_t highest) {
    // Written as a negation so that NaN also lands here and gives 0; a plain value <= 0 would let
    // it through to the cast.
    if (!(value > 0)) return 0;
    return value >= double(highest) ? highest : int32_t(value);
}
}  // namespace

CCoreProgressBar::CCoreProgressBar(IProgressBar* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true),
      m_thickness(owner->getThickness()), m_value(owner->getValue()), m_maximum(owner->getMaximum()) {
    if (auto* gauge = dynamic_cast<wxGauge*>(hwnd)) gauge->SetRange(kRange);
    update();
}

int32_t CCoreProgressBar::positionOf(double value, double maximum) {
    if (!(maximum > 0) || !(value > 0)) return 0;
    if (value > maximum) return kRange;
    // Rounds to the nearest position: 50 of 100 is 32767.5, plus 0.5, so 32768.
    return int32_t(std::min(std::floor(value / maximum * kRange + 0.5), double(kRange)));
}

void CCoreProgressBar::update() {
    if (auto* gauge = dynamic_cast<wxGauge*>(getHWND())) gauge->SetValue(positionOf(m_value, m_maximum));
}

void CCoreProgressBar::setValue(double value) {
    m_value = value;
    update();
}

void CCoreProgressBar::setMaximum(double maximum) {
    m_maximum = maximum;
    update();
}

CSizeHint CCoreProgressBar::computePreferredSize(int32_t kind) {
    return preferredBarSize(this, kind, m_thickness);
}

P<ICoreProgressBar> CCoreProgressBarFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreProgressBar, IProgressBar>(window, m_system, [](wxWindow* parent, int32_t id) {
        return new wxGauge(parent, id, CCoreProgressBar::kRange, wxPoint(0, 0), wxSize(0, 0));
    });
}

// ---- slider

CCoreSliderBar::CCoreSliderBar(ISliderBar* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true),
      m_orientation(owner->getOrientation()), m_thickness(owner->getThickness()), m_value(owner->getValue()),
      m_maximum(owner->getMaximum()), m_step(owner->getStep()), m_tickSpacing(owner->getTickSpacing()), m_owner(owner) {
    update();
}

int32_t CCoreSliderBar::positionCountOf(double maximum, double step) {
    // A zero, negative or NaN step means no steps to count, so the slider gets its finest
    // division.
    if (!(step > 0)) return kMaxSliderPositions;
    // Rounded to whole steps: a maximum of 10 with step 3 gives 3.83, so 3 positions; 100 with
    // step 0.001 is capped at 32767.
    return truncateInRange(maximum / step + 0.5, kMaxSliderPositions);
}

int32_t CCoreSliderBar::positionOf(double value, double maximum, int32_t count) {
    if (value == 0 || maximum == 0 || !(maximum > 0)) return 0;
    // Value 5 of 10 over 4 positions gives 2.5, so position 2. A value above the maximum stops at
    // count.
    return truncateInRange(double(count) / maximum * value + 0.5, count);
}

int32_t CCoreSliderBar::tickFrequencyOf(double maximum, double spacing, int32_t count) {
    // Without a usable spacing the frequency is the whole range, which leaves ticks at the ends
    // only.
    if (!(spacing > 0) || count == 0 || maximum == 0) return count;
    // Positions per tick: 100 positions over a maximum of 100 with spacing 25 give 25.5, cut to
    // 25.
    const double frequency = double(count) / (maximum / spacing) + 0.5;
    return std::isfinite(frequency) ? truncateInRange(frequency, kMaxSliderPositions) : count;
}

void CCoreSliderBar::update() {
    // The count comes first, because the range, tick frequency and position below are all measured
    // in it. It may be 0 although the native range is then 0 to 1; handleMessage ignores moves in
    // that state.
    m_count = positionCountOf(m_maximum, m_step);
    auto* slider = dynamic_cast<wxSlider*>(getHWND());
    if (!slider) return;
    slider->SetRange(0, std::max(m_count, 1));  // GTK wants a range that is no point
    slider->SetTickFreq(std::max(tickFrequencyOf(m_maximum, m_tickSpacing, m_count), 1));
    slider->SetValue(positionOf(m_value, m_maximum, m_count));
}

void CCoreSliderBar::setOrientation(int32_t orientation) {
    if (orientation == m_orientation) return;
    m_orientation = orientation;
    auto* slider = dynamic_cast<wxSlider*>(getHWND());
    if (!slider) return;
    // GTK turns the scale in place: same widget, place and size.
    const bool vertical = orientation == 1;
    long style = slider->GetWindowStyleFlag() & ~(wxSL_HORIZONTAL | wxSL_VERTICAL);
    slider->SetWindowStyleFlag(style | (vertical ? wxSL_VERTICAL : wxSL_HORIZONTAL));
    if (GTK_IS_ORIENTABLE(slider->GetHandle()))
        gtk_orientable_set_orientation(GTK_ORIENTABLE(slider->GetHandle()),
                                       vertical ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL);
}

void CCoreSliderBar::setValue(double value) {
    // handleMessage stores the new value before it tells the owner, so an owner that hands the
    // same value back ends here and the thumb is not snapped again under the user's hand.
    if (value == m_value) return;
    m_value = value;
    update();
}

void CCoreSliderBar::setMaximum(double maximum) {
    m_maximum = maximum;
    update();
}

void CCoreSliderBar::setStep(double step) {
    m_step = step;
    update();
}

void CCoreSliderBar::setTickSpacing(double spacing) {
    m_tickSpacing = spacing;
    update();
}

CSizeHint CCoreSliderBar::computePreferredSize(int32_t kind) { return preferredBarSize(this, kind, m_thickness); }

bool CCoreSliderBar::handleMessage(wxEvent& event) {
    auto* slider = dynamic_cast<wxSlider*>(getHWND());
    if (slider && event.GetEventType() == wxEVT_SLIDER && event.GetEventObject() == slider && m_count != 0) {
        P<IBase> keep = P<IBase>::share(static_cast<IBase*>(m_owner));
        // The inverse of positionOf: position 3 of 4 with a maximum of 10 gives 7.5.
        m_value = double(slider->GetValue()) / double(m_count) * m_maximum;
        m_owner->setValue(m_value);
        for (const auto& callback : m_owner->getValueChangeCallbacks()) callback(m_owner);
    }
    return CCoreWindow::handleMessage(event);
}

P<ICoreSliderBar> CCoreSliderBarFactory::create(IWindow* window, IValueList*, bool) {
    // The orientation must be right at creation: the constructor only stores it, and
    // setOrientation returns early when asked for the same one.
    const bool vertical = castTo<ISliderBar>(static_cast<IBase*>(window))->getOrientation() == 1;
    return createControlCore<CCoreSliderBar, ISliderBar>(window, m_system, [vertical](wxWindow* parent, int32_t id) {
        return new wxSlider(parent, id, 0, 0, 1, wxPoint(0, 0), wxSize(0, 0),
                            wxSL_AUTOTICKS | (vertical ? wxSL_VERTICAL : wxSL_HORIZONTAL));
    });
}

}  // namespace vesk::gui::win32
