// Scroll panels and their two panes: what their core windows offer and what they need of their owners.
#pragma once

#include "vesk/gui/Window.h"

namespace vesk::gui {

class ICoreScrollPanel : public virtual ICoreWindow {
public:
    // Bit 0 horizontal, bit 1 vertical.
    virtual void setScrollBars(int32_t flags) = 0;
    virtual void setScrollPosition(const CPoint& position) = 0;
    virtual void updateHorizontalLineStep() = 0;
    virtual void updateVerticalLineStep() = 0;
    virtual void setWheelScrolling(bool on) = 0;
    // From the panes' current sizes.
    virtual CSize getViewportSize() = 0;
    // From the panes' size hints of kind 0.
    virtual CSize getViewportSizeFor(const CSize& size) = 0;
    virtual void updateScrollBars() = 0;
};

class ICoreScrollSubPanel : public virtual ICoreWindow {};
class ICoreScrollContentPanel : public virtual ICoreScrollSubPanel {};
class ICoreScrollTopPanel : public virtual ICoreScrollSubPanel {};

class IScrollPanel : public virtual IWindow {
public:
    virtual int32_t getScrollBars() = 0;
    // The line step as a fraction of the viewport.
    virtual double getVerticalLineFraction() = 0;
    virtual double getHorizontalLineFraction() = 0;
    virtual bool isWheelScrolling() = 0;
    // Moves the panes and calls the core's setScrollPosition.
    virtual void scrollTo(const CPoint& position) = 0;
    virtual CPoint getScrollPosition() = 0;
    virtual P<IWindow> getContentPanel() = 0;
    virtual P<IWindow> getTopPanel() = 0;
};

class ICoreScrollPanelFactory : public virtual IBase {
public:
    virtual P<ICoreScrollPanel> create(IWindow* window, IValueList* options, bool flag) = 0;
};

class ICoreScrollContentPanelFactory : public virtual IBase {
public:
    virtual P<ICoreScrollContentPanel> create(IWindow* window, IValueList* options, bool flag) = 0;
};

class ICoreScrollTopPanelFactory : public virtual IBase {
public:
    virtual P<ICoreScrollTopPanel> create(IWindow* window, IValueList* options, bool flag) = 0;
};

}  // namespace vesk::gui
