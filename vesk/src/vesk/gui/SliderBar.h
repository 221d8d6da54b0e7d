// Sliders: what their core windows offer and what they need of their owners.
#pragma once

#include <functional>
#include <vector>

#include "vesk/gui/Window.h"

namespace vesk::gui {

class ICoreSliderBar : public virtual ICoreWindow {
public:
    // 1 vertical, any other value horizontal.
    virtual void setOrientation(int32_t orientation) = 0;
    virtual void setThickness(double thickness) = 0;
    virtual void setValue(double value) = 0;
    virtual double getValue() = 0;
    virtual void setMaximum(double maximum) = 0;
    virtual void setStep(double step) = 0;
    virtual void setTickSpacing(double spacing) = 0;
};

class ISliderBar : public virtual IWindow {
public:
    virtual int32_t getOrientation() = 0;
    virtual double getThickness() = 0;
    virtual double getValue() = 0;
    virtual double getMaximum() = 0;
    virtual double getStep() = 0;
    virtual double getTickSpacing() = 0;
    // Told when the user moves the slider, before the value-change callbacks.
    virtual void setValue(double value) = 0;
    virtual std::vector<std::function<void(ISliderBar*)>> getValueChangeCallbacks() = 0;
};

class ICoreSliderBarFactory : public virtual IBase {
public:
    virtual P<ICoreSliderBar> create(IWindow* window, IValueList* options, bool flag) = 0;
};

}  // namespace vesk::gui
