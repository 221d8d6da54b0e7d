// Windowless children inside a host window (a canvas): areas that paint in order, are found under the
// pointer and receive mouse, drag, file-drop, focus and key events in their own coordinates without
// native windows of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Timer.h"
#include "vesk/gui/Window.h"

namespace vesk::gui {

// Event flags of a virtual child.
enum : int32_t {
    kVirtualMouseMoves = 0x1,
    kVirtualMouseButtons = 0x2,
    kVirtualMouseCross = 0x4,
    kVirtualDrags = 0x8,
    kVirtualFileDrops = 0x10,
    kVirtualFocus = 0x20,
};

class IVirtualChild : public virtual IBase {
public:
    // The context is clipped to the child and its origin moved to the child's top-left corner.
    virtual void paint(IDraw* draw) = 0;
    // point in host coordinates.
    virtual bool hitTest(const CPoint& point) = 0;
    virtual bool onKeyEvent(IKeyEvent* event) = 0;
    virtual void onMouseMove(IMouseMoveEvent* event) = 0;
    virtual void onMouseButton(IMouseButtonEvent* event) = 0;
    virtual void onMouseCross(IMouseCrossEvent* event) = 0;
    virtual void onDragStarted(IMouseDragEvent* event) = 0;
    virtual void onDragMoved(IMouseDragEvent* event) = 0;
    virtual void onDragEnded(IMouseDragEvent* event, bool cancelled) = 0;
    virtual void onFileDrop(IFileDropEvent* event) = 0;
    virtual void onFocusChanged(bool focused) = 0;
};

class IVirtualWindowParent : public virtual IBase {
public:
    // The entries keep neither window nor handler alive: remove a child before either goes.
    virtual void addVirtualChild(IWindow* window, IVirtualChild* handler, int32_t events) = 0;
    virtual void removeVirtualChild(IVirtualChild* handler) = 0;
    virtual void setVirtualChildEvents(IVirtualChild* handler, int32_t events) = 0;
    virtual void focusVirtualChild(IVirtualChild* handler) = 0;
    virtual void setCursor(IMouseCursor* cursor) = 0;
    virtual void setToolTip(const String& text) = 0;
    // rect in child coordinates, null for the whole child.
    virtual void repaintVirtualChild(IVirtualChild* handler, const CRect* rect, bool flag) = 0;
    virtual void invalidateVirtualChild(IVirtualChild* handler, const CRect* rect, bool flag) = 0;
    virtual void updateVirtualChild(IVirtualChild* handler) = 0;
    virtual void bringVirtualChildToFront(IVirtualChild* handler) = 0;
    // Host coordinates: for a child that moved, its old and its new place.
    virtual void invalidateVirtualAreas(IVirtualChild* handler, const CRect& first, const CRect& second) = 0;
    virtual CSize getTextExtent(const String& text, IFont* font, int32_t options) = 0;
};

class CVirtualWindowParent : public CObject,
                             public virtual IVirtualWindowParent,
                             public virtual IMouseMoveListener,
                             public virtual IMouseButtonListener,
                             public virtual IMouseCrossListener,
                             public virtual IFileDropListener,
                             public virtual IWindowFocusListener,
                             public virtual IMouseDragListener {
public:
    // Raises CCastError when the host is not a generic window.
    explicit CVirtualWindowParent(IBase* host);
    ~CVirtualWindowParent() override;

    void addVirtualChild(IWindow* window, IVirtualChild* handler, int32_t events) override;
    void removeVirtualChild(IVirtualChild* handler) override;
    void setVirtualChildEvents(IVirtualChild* handler, int32_t events) override;
    void focusVirtualChild(IVirtualChild* handler) override;
    void setCursor(IMouseCursor* cursor) override;
    void setToolTip(const String& text) override;
    void repaintVirtualChild(IVirtualChild* handler, const CRect* rect, bool flag) override;
    void invalidateVirtualChild(IVirtualChild* handler, const CRect* rect, bool flag) override;
    void updateVirtualChild(IVirtualChild* handler) override;
    void bringVirtualChildToFront(IVirtualChild* handler) override;
    void invalidateVirtualAreas(IVirtualChild* handler, const CRect& first, const CRect& second) override;
    CSize getTextExtent(const String& text, IFont* font, int32_t options) override;

    // Called by the canvas core window.
    void paint(IDraw* draw);
    bool dispatchKeyEvent(IKeyEvent* event);
    void reset();
    bool getVirtualChildRect(IVirtualChild* handler, const CRect* rect, CRect& out);
    bool hasChildren() const { return !m_entries.empty(); }

    // Host listeners.
    void onMouseMove(IMouseMoveEvent* event) override;
    void onMouseButton(IMouseButtonEvent* event) override;
    void onMouseCross(IMouseCrossEvent* event) override;
    void onDragStarted(IMouseDragEvent* event) override;
    void onDragMoved(IMouseDragEvent* event) override;
    void onDragEnded(IMouseDragEvent* event, bool cancelled) override;
    void onFileDrop(IFileDropEvent* event) override;
    void onFocusChanged(IWindow* window) override;

    // The hover check of the timer (every 500 ms while an entry wants enter and leave events).
    void hoverCheck(ITimer* timer);

private:
    struct Entry {
        IWindow* window = nullptr;
        IVirtualChild* handler = nullptr;
        int32_t events = 0;
    };

    Entry* find(IVirtualChild* handler);
    int32_t indexOf(IVirtualChild* handler) const;
    void applyEvents(Entry& entry, int32_t events);
    // The topmost visible entry whose handler accepts the point.
    Entry* hit(const CPoint& point);
    void pointerAt(const CPoint& point);
    void ensureHoverTimer();
    void releaseHoverTimer();
    void cross(Entry* entry, int32_t left);
    IBase* source(Entry* entry) { return entry->window; }
    static CPoint toChild(const CPoint& point, Entry* entry);

    IWindow* m_host;
    std::vector<Entry*> m_entries;
    Entry* m_focused = nullptr;
    Entry* m_hovered = nullptr;
    Entry* m_dragged = nullptr;
    int32_t m_counters[6] = {0, 0, 0, 0, 0, 0};
    bool m_savedAcceptFiles = false;
    P<ITimer> m_hoverTimer;
};

}  // namespace vesk::gui
