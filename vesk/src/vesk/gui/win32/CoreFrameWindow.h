// The core window of a frame: a top-level wxFrame with its decoration, resizability, stacking,
// opacity, an X shape made of rectangles, the maximised state with the last normal rectangle, close
// requests that the frame listeners may veto, and an action posted when the frame is destroyed.
#pragma once

#include <cstdint>

#include "vesk/gui/DrawHelpers.h"
#include "vesk/gui/FrameWindow.h"
#include "vesk/gui/win32/CoreWindow.h"

class wxRegion;

namespace vesk::gui::win32 {

// Turns a mask into a region: null (no region needed) when the mask is one full rectangle.
class CRegionCreator : public CObject {
public:
    // False when no region is needed; region then stays untouched.
    bool createRegion(const CMask& mask, wxRegion& region);

private:
    CMaskToRects m_converter;
};

class CCoreFrameWindow : public CCoreWindow, public virtual ICoreFrameWindow {
public:
    // frame: the generic frame window (may be null for a wrapped native frame).
    CCoreFrameWindow(IFrameWindow* frame, IWin32WindowSystem* windowSystem, wxWindow* hwnd,
                     bool destroyWindowWithObject);
    ~CCoreFrameWindow() override;

    // ICoreFrameWindow
    void setResizable(bool resizable) override;
    void setAlwaysOnTop(bool onTop) override;
    void setWindowShape(IImage* shape) override;
    void setOpacity(double opacity) override;
    void setDestroyAction(IAction* action) override { m_destroyAction = action; }
    P<IAction> getDestroyAction() override { return m_destroyAction; }
    void addFrameWindowListener(IFrameWindowListener* listener) override { m_frameListeners.addFrail(listener); }
    void addFrameWindowListenerCounted(IFrameWindowListener* listener) override { m_frameListeners.add(listener); }
    bool removeFrameWindowListener(IFrameWindowListener* listener) override {
        return m_frameListeners.remove(listener);
    }
    void centerOnScreen() override;
    void setMaximized(bool maximized) override;
    bool isMaximized() override { return m_maximized; }
    CRect getNormalRect() override { return m_normalRect; }

    void setRect(const CRect& rect) override;
    void setVisible(bool visible) override;
    void toFront() override;

    // True: the close is vetoed and the frame stays.
    virtual bool requestClose();

protected:
    bool handleMessage(wxEvent& event) override;
    bool onDestroy() override;
    bool onSize() override;
    bool onMove() override;

    IFrameWindow* frameWindow() const { return m_frameWindow; }
    // Asks the listeners newest first; true when one of them keeps the frame open.
    bool closeVetoed();
    void tellClosed();

private:
    void applyShape(bool force);
    void followPlacement();
    bool swallowRectChange();

    P<IAction> m_destroyAction;
    IFrameWindow* m_frameWindow;
    CRect m_normalRect;
    bool m_maximized = false;
    P<IImage> m_windowShape;
    double m_opacity = 1.0;
    TFrailArray<IFrameWindowListener> m_frameListeners;
    // While a maximised frame is restored and placed anew, the restore's own geometry is not reported.
    bool m_geometryChangeInProgress = false;
    CRect m_geometryTarget;
    int32_t m_geometryRetries = 0;
};

class CCoreFrameWindowFactory : public CObject, public virtual ICoreFrameWindowFactory {
public:
    explicit CCoreFrameWindowFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreFrameWindow> create(IWindow* window, IValueList* options, bool flag) override;
    P<ICoreFrameWindow> createOwned(IWindow* window, intptr_t ownerHandle) override;
    P<ICoreFrameWindow> createForWindow(intptr_t hwnd, IWindow* window) override;

private:
    IWin32WindowSystem* m_system;
};

// The native frame of a generic frame window: decorated for kind 0, borderless otherwise, hidden until
// the core window shows it. parent: the owner's native window or null.
wxWindow* createNativeFrame(IFrameWindow* frame, wxWindow* parent, IValueList* options, bool skipOptions);
// The owner's native window of a generic frame, or null.
wxWindow* ownerNativeWindow(IFrameWindow* frame);

}  // namespace vesk::gui::win32
