// Progress bars: what their core windows offer and what they need of their owners.
#pragma once

#include "vesk/gui/Window.h"

namespace vesk::gui {

class ICoreProgressBar : public virtual ICoreWindow {
public:
    // The preferred height in text lines.
    virtual void setThickness(double thickness) = 0;
    virtual void setValue(double value) = 0;
    virtual void setMaximum(double maximum) = 0;
};

class IProgressBar : public virtual IWindow {
public:
    virtual double getThickness() = 0;
    virtual double getValue() = 0;
    virtual double getMaximum() = 0;
};

class ICoreProgressBarFactory : public virtual IBase {
public:
    virtual P<ICoreProgressBar> create(IWindow* window, IValueList* options, bool flag) = 0;
};

}  // namespace vesk::gui
