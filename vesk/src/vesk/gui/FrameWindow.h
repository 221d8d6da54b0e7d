// Top-level frame windows: generic windows that need no parent and make their native frame at
// construction. The frame's own state (shape, opacity, maximised state, owner, close action and
// listeners) outlives core windows; a new core frame window takes it from the generic window.
#pragma once

#include <cstdint>

#include "vesk/FrailArray.h"
#include "vesk/System.h"
#include "vesk/gui/RGBAImage.h"
#include "vesk/gui/Window.h"

namespace vesk::gui {

class IFrameWindow;

// Asked, newest first, when the user closes a frame; the first false keeps the frame open.
class IFrameWindowListener : public virtual IBase {
public:
    virtual bool requestClose(IFrameWindow* window) = 0;
    virtual void closed(IFrameWindow* window) = 0;
};

class IFrameWindow : public virtual IWindow {
public:
    virtual void setResizable(bool resizable) = 0;
    virtual bool isResizable() = 0;
    // Pixels with alpha 0 are outside the frame; null: a rectangular frame.
    virtual void setShapeImage(IImage* image) = 0;
    virtual P<IImage> getShapeImage() = 0;
    virtual void setOpacity(double opacity) = 0;
    virtual double getOpacity() = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;
    virtual bool isAlwaysOnTop() = 0;
    // 0: a decorated frame; other values: borderless kinds.
    virtual int32_t getFrameStyle() = 0;
    virtual void setMaximized(bool maximized) = 0;
    virtual bool isMaximized() = 0;
    virtual CRect getRestoreRect() = 0;
    virtual void setOwner(IWindow* owner) = 0;
    // A native window (a wxWindow pointer) that owns the frame; 0: none.
    virtual void setOwnerHandle(intptr_t handle) = 0;
    virtual P<IWindow> getOwner() = 0;
    virtual intptr_t getOwnerHandle() = 0;
    // Posted to the system when the native frame is destroyed.
    virtual void setCloseAction(IAction* action) = 0;
    virtual P<IAction> getCloseAction() = 0;
    virtual void addCloseListener(IFrameWindowListener* listener) = 0;
    virtual void addCloseListenerCounted(IFrameWindowListener* listener) = 0;
    virtual bool removeCloseListener(IFrameWindowListener* listener) = 0;
    virtual P<IFrailEnum> getCloseListeners() = 0;
    virtual void fitToAspectRatio(int32_t kind, double ratio) = 0;
    virtual void fitToContent(int32_t kind, const CSizeConstraint* request) = 0;
    // Null: the screen's work area.
    virtual void centerOn(IWindow* window) = 0;
    virtual void centerOnOwner() = 0;
};

// The native peer of a frame window.
class ICoreFrameWindow : public virtual ICoreWindow {
public:
    virtual void setResizable(bool resizable) = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;
    virtual void setWindowShape(IImage* shape) = 0;
    virtual void setOpacity(double opacity) = 0;
    virtual void setDestroyAction(IAction* action) = 0;
    virtual P<IAction> getDestroyAction() = 0;
    virtual void addFrameWindowListener(IFrameWindowListener* listener) = 0;
    virtual void addFrameWindowListenerCounted(IFrameWindowListener* listener) = 0;
    virtual bool removeFrameWindowListener(IFrameWindowListener* listener) = 0;
    virtual void centerOnScreen() = 0;
    virtual void setMaximized(bool maximized) = 0;
    virtual bool isMaximized() = 0;
    virtual CRect getNormalRect() = 0;
};

class ICoreFrameWindowFactory : public virtual IBase {
public:
    // options: the window's creation values (may be null); flag: no options were given.
    virtual P<ICoreFrameWindow> create(IWindow* window, IValueList* options, bool flag) = 0;
    // A new frame owned by a native window.
    virtual P<ICoreFrameWindow> createOwned(IWindow* window, intptr_t ownerHandle) = 0;
    // Makes the existing top-level native window the frame of the window; no new native window.
    virtual P<ICoreFrameWindow> createForWindow(intptr_t hwnd, IWindow* window) = 0;
};

// A frame that runs a loop of its own until it is ended with a result; its owner is disabled meanwhile.
class IModalFrameWindow : public virtual IFrameWindow {
public:
    virtual void setDefaultResult(int32_t result) = 0;
    // The result when the frame is closed without endModal.
    virtual int32_t getDefaultResult() = 0;
    virtual void endModal(int32_t result) = 0;
    virtual int32_t runModalLoop() = 0;
};

class ICoreModalFrameWindow : public virtual ICoreFrameWindow {
public:
    virtual void setDefaultResult(int32_t result) = 0;
    virtual int32_t runModalLoop() = 0;
    virtual void endModal(int32_t result) = 0;
};

class ICoreModalFrameWindowFactory : public virtual IBase {
public:
    virtual P<ICoreModalFrameWindow> create(IWindow* window, IValueList* options, bool flag) = 0;
};

class CFrameWindow : public CWindow, public virtual IFrameWindow {
public:
    CFrameWindow(int32_t style, const String& title, IAction* closeAction = nullptr, IValueList* values = nullptr,
                 IWindowSystem* system = nullptr);
    ~CFrameWindow() override;

    virtual void reinitialize(int32_t style, const String& title, IAction* closeAction);

    // IFrameWindow
    void setResizable(bool resizable) override;
    bool isResizable() override { return m_resizable; }
    void setShapeImage(IImage* image) override;
    P<IImage> getShapeImage() override { return m_shape; }
    void setOpacity(double opacity) override;
    double getOpacity() override { return m_opacity; }
    void setAlwaysOnTop(bool onTop) override;
    bool isAlwaysOnTop() override { return m_alwaysOnTop; }
    int32_t getFrameStyle() override { return m_style; }
    void setMaximized(bool maximized) override;
    bool isMaximized() override;
    CRect getRestoreRect() override;
    void setOwner(IWindow* owner) override;
    void setOwnerHandle(intptr_t handle) override;
    P<IWindow> getOwner() override { return m_owner; }
    intptr_t getOwnerHandle() override { return m_ownerHandle; }
    void setCloseAction(IAction* action) override;
    P<IAction> getCloseAction() override { return m_closeAction; }
    void addCloseListener(IFrameWindowListener* listener) override;
    void addCloseListenerCounted(IFrameWindowListener* listener) override;
    bool removeCloseListener(IFrameWindowListener* listener) override;
    P<IFrailEnum> getCloseListeners() override { return m_closeListeners.getEnum(); }
    void fitToAspectRatio(int32_t kind, double ratio) override;
    void fitToContent(int32_t kind, const CSizeConstraint* request) override;
    void centerOn(IWindow* window) override;
    void centerOnOwner() override { centerOn(m_owner.get()); }

    // Geometry follows the native frame, which the user and the window manager move.
    CPoint getPosition() const override;
    CSize getSize() const override;
    CRect getRect() const override;
    void setPosition(const CPoint& position) override;
    void setSize(const CSize& size) override;
    void setRect(const CRect& rect) override;
    void setLayoutRect(const CPoint& position) override;

    P<ICoreFrameWindow> getCoreFrameWindow() const { return m_coreFrame; }

protected:
    // For subclasses whose core window needs their own part constructed: no core window yet.
    struct DeferCore {};
    CFrameWindow(DeferCore, int32_t style, const String& title, IAction* closeAction, IValueList* values,
                 IWindowSystem* system);

    void createCore() override;
    void makeCoreWindow() override;
    void releaseCore() override;
    void setCoreFrame(const P<ICoreFrameWindow>& core);

private:
    void initializeFrame(int32_t style, const String& title, IAction* closeAction, bool withCore = true);
    void refreshFromCore() const;
    // Without a core window a maximised frame leaves that state before it is placed anew.
    bool leaveMaximizedWithoutCore();

    int32_t m_style = 0;
    P<IAction> m_closeAction;
    TFrailArray<IFrameWindowListener> m_closeListeners;
    P<ICoreFrameWindow> m_coreFrame;
    P<IWindow> m_owner;
    intptr_t m_ownerHandle = 0;
    P<IImage> m_shape;
    mutable CRect m_restoreRect;
    mutable bool m_maximized = false;
    bool m_resizable = true;
    bool m_alwaysOnTop = false;
    double m_opacity = 1.0;
};

// The generic modal frame: its core window comes from the modal frame factory.
class CModalFrameWindow : public CFrameWindow, public virtual IModalFrameWindow {
public:
    CModalFrameWindow(int32_t style, const String& title, int32_t defaultResult = 0, IValueList* values = nullptr,
                      IWindowSystem* system = nullptr);
    ~CModalFrameWindow() override;

    void setDefaultResult(int32_t result) override;
    int32_t getDefaultResult() override { return m_defaultResult; }
    void endModal(int32_t result) override;
    // Without a core window there is nothing to wait for: the default result.
    int32_t runModalLoop() override;

protected:
    void makeCoreWindow() override;
    void releaseCore() override;

private:
    P<ICoreModalFrameWindow> m_coreModal;
    int32_t m_defaultResult;
    int32_t m_loopDepth = 0;
};

}  // namespace vesk::gui

namespace vesk {

// Ends the system's message loop: the given system's, or the global one's.
class CSystemExitAction : public CObject, public virtual IAction {
public:
    explicit CSystemExitAction(ISystem* system = nullptr) : m_system(P<ISystem>::share(system)) {}
    void execute() override;

private:
    P<ISystem> m_system;
};

}  // namespace vesk
