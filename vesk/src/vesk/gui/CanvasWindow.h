// Canvas windows: generic windows whose content the program paints itself through a painter. The
// painter and the skip-erase option outlive core windows; a later core canvas window takes them over.
#pragma once

#include "vesk/gui/Window.h"

namespace vesk::gui {

class ICanvasWindow;

class ICanvasWindowPainter : public virtual IBase {
public:
    virtual void paint(ICanvasWindow* window, IDraw* draw) = 0;
    virtual void paintBackground(ICanvasWindow* window, IDraw* draw) = 0;
};

// Phases of the extended painter.
enum : int32_t { kPaintNoVirtualChildren = 0, kPaintBeforeVirtualChildren = 1, kPaintAfterVirtualChildren = 2 };

class ICanvasWindowPainterEx : public virtual IBase {
public:
    virtual void paint(ICanvasWindow* window, IDraw* draw, int32_t phase) = 0;
};

class ICanvasWindow : public virtual IWindow {
public:
    // When set the native window treats erasing its background as done, drawing nothing.
    virtual void setSkipBackgroundErase(bool skip) = 0;
    virtual bool getSkipBackgroundErase() = 0;
    virtual void setPainter(IBase* painter) = 0;
    // The caller keeps the painter alive.
    virtual void setPainterUncounted(IBase* painter) = 0;
    virtual PFrail<IBase> getPainter() = 0;
};

class ICoreCanvasWindow : public virtual ICoreWindow {
public:
    virtual void setDoubleBuffered(bool on) = 0;
    virtual void setPainter(IBase* painter) = 0;
    virtual void setPainterObserved(IBase* painter) = 0;
    virtual PFrail<IBase> getPainter() = 0;
};

class ICoreCanvasWindowFactory : public virtual IBase {
public:
    // options: the window's creation values (may be null); flag: no options were given.
    virtual P<ICoreCanvasWindow> create(IWindow* window, IValueList* options, bool flag) = 0;
};

class CCanvasWindow : public CWindow, public virtual ICanvasWindow {
public:
    CCanvasWindow(IWindow* parent = nullptr, ILayoutGroup* group = nullptr, IBase* layoutData = nullptr,
                  IValueList* values = nullptr, IWindowSystem* system = nullptr);
    ~CCanvasWindow() override;

    void setSkipBackgroundErase(bool skip) override;
    bool getSkipBackgroundErase() override { return m_skipErase; }
    void setPainter(IBase* painter) override;
    void setPainterUncounted(IBase* painter) override;
    PFrail<IBase> getPainter() override { return m_painter; }

    P<ICoreCanvasWindow> getCoreCanvasWindow() const { return m_coreCanvas; }

protected:
    void makeCoreWindow() override;
    void releaseCore() override;

private:
    P<ICoreCanvasWindow> m_coreCanvas;
    PFrail<IBase> m_painter{nullptr, true};
    bool m_skipErase = false;
};

}  // namespace vesk::gui
