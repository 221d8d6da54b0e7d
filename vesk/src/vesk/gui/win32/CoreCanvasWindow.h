// The core window of a canvas: a child wxWindow whose every pixel its painter draws through the drawing
// interface, optionally through a pooled double buffer, and which hosts windowless children.
#pragma once

#include "vesk/gui/CanvasWindow.h"
#include "vesk/gui/VirtualWindowParent.h"
#include "vesk/gui/win32/CoreWindow.h"

namespace vesk::gui::win32 {

class CCoreCanvasWindow : public CCoreWindow, public virtual ICoreCanvasWindow {
public:
    CCoreCanvasWindow(ICanvasWindow* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);
    ~CCoreCanvasWindow() override;

    void setDoubleBuffered(bool on) override { m_doubleBuffered = on; }
    bool isDoubleBuffered() const { return m_doubleBuffered; }
    void setPainter(IBase* painter) override;
    void setPainterObserved(IBase* painter) override;
    PFrail<IBase> getPainter() override { return m_painter; }
    P<IBase> queryExtensionCounted(const std::type_info& type) override;

    const P<CVirtualWindowParent>& getVirtualWindowParent() const { return m_virtualParent; }
    // Paints the area into a drawing target exactly as the window paints it (tests compare both).
    void paintInto(IDraw* target, bool hasVirtualChildren);
    // The colour the window's surface starts from.
    uint32_t backgroundColour();

protected:
    bool handleMessage(wxEvent& event) override;
    bool onEraseBackground(wxEraseEvent& event) override;
    bool onKey(int32_t wxKey, bool isDown, int32_t repeatCount, bool shift) override;

private:
    void paint();

    ICanvasWindow* m_canvas;
    PFrail<IBase> m_painter;
    bool m_doubleBuffered = false;
    P<CVirtualWindowParent> m_virtualParent;
};

class CCoreCanvasWindowFactory : public CObject, public virtual ICoreCanvasWindowFactory {
public:
    explicit CCoreCanvasWindowFactory(IWin32WindowSystem* system) : m_system(system) {}
    P<ICoreCanvasWindow> create(IWindow* window, IValueList* options, bool flag) override;

private:
    IWin32WindowSystem* m_system;
};

void destroyNativeWindow(wxWindow* hwnd);
// The native window of a child widget: a wxWindow under the parent's core window, with the parent's next
// child identifier. Raises CCastError when the parent's core window is not one of ours.
wxWindow* createChildWindow(IWindow* window, long style);

// Makes the native child window and the core window of kind Core over it; the window goes again when
// the core window cannot be made.
template <class Core, class Owner>
P<Core> createChildCoreWindow(IWindow* window, IWin32WindowSystem* system, long style) {
    auto* owner = castTo<Owner>(static_cast<IBase*>(window));
    wxWindow* hwnd = createChildWindow(window, style);
    try {
        return vesk::create<Core>(owner, system, hwnd);
    } catch (...) {
        destroyNativeWindow(hwnd);
        throw;
    }
}

}  // namespace vesk::gui::win32
