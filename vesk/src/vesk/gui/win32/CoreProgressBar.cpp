#include "vesk/gui/win32/CoreProgressBar.h"

#include <wx/gauge.h>

#include <cmath>

#include "vesk/gui/win32/NativeControl.h"

namespace vesk::gui::win32 {

CCoreProgressBar::CCoreProgressBar(IProgressBar* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true),
      m_thickness(owner->getThickness()), m_value(owner->getValue()), m_maximum(owner->getMaximum()) {
    if (auto* gauge = dynamic_cast<wxGauge*>(hwnd)) gauge->SetRange(kRange);
    update();
}

int32_t CCoreProgressBar::positionOf(double value, double maximum) {
    if (!(maximum > 0) || !(value > 0)) return 0;
    if (value > maximum) return kRange;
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
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    const double height = double(getTextExtent(u"", nullptr, 0, 0).height) * m_thickness;
    return CSizeHint{0, std::isfinite(height) && height > 0 ? int32_t(std::min(height, 32767.0)) : 0, true, true};
}

P<ICoreProgressBar> CCoreProgressBarFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreProgressBar, IProgressBar>(window, m_system, [](wxWindow* parent, int32_t id) {
        return new wxGauge(parent, id, CCoreProgressBar::kRange, wxPoint(0, 0), wxSize(0, 0));
    });
}

}  // namespace vesk::gui::win32
