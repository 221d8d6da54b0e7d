// The core progress bar, a wxGauge over 0 to 65535 on which the owner's value and maximum are mapped,
// and the core slider, a wxSlider whose positions count the owner's steps.
#pragma once

#include "vesk/gui/ProgressBar.h"
#include "vesk/gui/SliderBar.h"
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
    void update() override;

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

class CCoreSliderBar : public CCoreWindow, public virtual ICoreSliderBar {
public:
    CCoreSliderBar(ISliderBar* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    void setOrientation(int32_t orientation) override;
    void setThickness(double thickness) override { m_thickness = thickness; }
    void setValue(double value) override;
    double getValue() override { return m_value; }
    void setMaximum(double maximum) override;
    void setStep(double step) override;
    void setTickSpacing(double spacing) override;
    CSizeHint computePreferredSize(int32_t kind) override;

    // The control's highest position, its position for the value and its tick frequency; in double and
    // kept within 0 to 32767, so that negative, NaN or huge numbers give no overflow.
    static int32_t positionCountOf(double maximum, double step);
    static int32_t positionOf(double value, double maximum, int32_t count);
    static int32_t tickFrequencyOf(double maximum, double spacing, int32_t count);
    int32_t getPositionCount() const { return m_count; }

protected:
    bool handleMessage(wxEvent& event) override;

private:
    void update() override;

    int32_t m_orientation = 0;
    double m_thickness = 0;
    double m_value = 0;
    double m_maximum = 0;
    double m_step = 0;
    double m_tickSpacing = 0;
    int32_t m_count = 0;
    ISliderBar* m_owner;
};

class CCoreSliderBarFactory : public CObject, public virtual ICoreSliderBarFactory {
public:
    explicit CCoreSliderBarFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreSliderBar> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

}  // namespace vesk::gui::win32
