// The core progress bar: a wxGauge over 0 to 65535 on which the owner's value and maximum are mapped.
#pragma once

#include "vesk/gui/ProgressBar.h"
#include "vesk/gui/win32/CoreWindow.h"

namespace vesk::gui::win32 {

class CCoreProgressBar : public CCoreWindow, public virtual ICoreProgressBar {
public:
    static constexpr int32_t kRange = 65535;

    CCoreProgressBar(IProgressBar* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    void setThickness(double thickness) override { m_thickness = thickness; }
    void setValue(double value) override;
    void setMaximum(double maximum) override;
    CSizeHint computePreferredSize(int32_t kind) override;

    // The gauge position of a value; worked out in double and kept in the range, so that a negative or
    // NaN value or maximum gives 0 and no size overflows.
    static int32_t positionOf(double value, double maximum);

private:
    void update();

    double m_thickness = 0;
    double m_value = 0;
    double m_maximum = 0;
};

class CCoreProgressBarFactory : public CObject, public virtual ICoreProgressBarFactory {
public:
    explicit CCoreProgressBarFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreProgressBar> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

}  // namespace vesk::gui::win32
