// The input events of the generic windows and the listener interfaces that receive them. Events are
// built on the GUI thread, handed to the listeners one after the other (newest first) and released; a
// listener that keeps one adds a reference.
#pragma once

#include <cstdint>

#include "vesk/Array.h"
#include "vesk/Enum.h"
#include "vesk/FrailArray.h"
#include "vesk/Object.h"
#include "vesk/URI.h"
#include "vesk/gui/Layout.h"

namespace vesk {

class IEvent : public virtual IBase {
public:
    // The generic window the event belongs to, or null.
    virtual P<IBase> getSource() const = 0;
};

}  // namespace vesk

namespace vesk::gui {

class IWindow;

// Mouse-button actions.
constexpr int32_t kMousePressed = 0;
constexpr int32_t kMouseReleased = 1;
// Sent right after a release.
constexpr int32_t kMouseClicked = 2;
// Sent right after the press that completes a double click.
constexpr int32_t kMouseDoubleClicked = 3;

// Mouse buttons.
constexpr int32_t kMouseButtonLeft = 0;
constexpr int32_t kMouseButtonRight = 1;
constexpr int32_t kMouseButtonMiddle = 2;
constexpr int32_t kMouseButtonExtra1 = 3;
constexpr int32_t kMouseButtonExtra2 = 4;

// One wheel notch in the platform's delta units.
constexpr int32_t kWheelDelta = 120;

class IKeyEvent : public virtual IEvent {
public:
    // 1 for a key going up, 0 for a key going down.
    virtual int32_t isReleased() const = 0;
    // The foundation's key code.
    virtual int32_t getKeyCode() const = 0;
};

class IMouseButtonEvent : public virtual IEvent {
public:
    virtual int32_t getAction() const = 0;
    virtual int32_t getButton() const = 0;
    // In the client area of the source window.
    virtual CPoint getPosition() const = 0;
};

class IMouseCrossEvent : public virtual IEvent {
public:
    // 1 when the pointer has left the window, 0 when it has entered it.
    virtual int32_t hasLeft() const = 0;
};

class IMouseMoveEvent : public virtual IEvent {
public:
    virtual CPoint getPosition() const = 0;
};

class IFileDropEvent : public virtual IEvent {
public:
    // -1, -1 when the platform gave no point inside the client area.
    virtual CPoint getPosition() const = 0;
    // The file URIs in the order the platform listed them.
    virtual P<IEnum> getFiles() const = 0;
};

class IMouseWheelEvent : public virtual IEvent {
public:
    // In notches, positive away from the user.
    virtual double getRotation() const = 0;
    virtual int32_t getValue() const = 0;
    virtual CPoint getPosition() const = 0;
};

class IMouseDragEvent : public virtual IEvent {
public:
    // Where the button went down.
    virtual CPoint getStartPosition() const = 0;
    virtual CPoint getPosition() const = 0;
    virtual int32_t getButton() const = 0;
};

class IDragDropTargetEvent : public virtual IEvent {
public:
    // The dragged data as the drop target passed it.
    virtual P<IBase> getData() const = 0;
    virtual CPoint getPosition() const = 0;
    virtual int32_t getValue() const = 0;
};

// What every event class shares: the counted source.
class CEvent : public CObject, public virtual IEvent {
public:
    explicit CEvent(IBase* source) : m_source(P<IBase>::share(source)) {}
    P<IBase> getSource() const override { return m_source; }

private:
    P<IBase> m_source;
};

class CKeyEvent : public CEvent, public virtual IKeyEvent {
public:
    CKeyEvent(IBase* source, int32_t released, int32_t keyCode)
        : CEvent(source), m_released(released), m_keyCode(keyCode) {}
    int32_t isReleased() const override { return m_released; }
    int32_t getKeyCode() const override { return m_keyCode; }

private:
    int32_t m_released;
    int32_t m_keyCode;
};

class CMouseButtonEvent : public CEvent, public virtual IMouseButtonEvent {
public:
    CMouseButtonEvent(IBase* source, int32_t action, int32_t button, const CPoint& position)
        : CEvent(source), m_action(action), m_button(button), m_position(position) {}
    int32_t getAction() const override { return m_action; }
    int32_t getButton() const override { return m_button; }
    CPoint getPosition() const override { return m_position; }

private:
    int32_t m_action;
    int32_t m_button;
    CPoint m_position;
};

class CMouseCrossEvent : public CEvent, public virtual IMouseCrossEvent {
public:
    CMouseCrossEvent(IBase* source, int32_t left) : CEvent(source), m_left(left) {}
    int32_t hasLeft() const override { return m_left; }

private:
    int32_t m_left;
};

class CMouseMoveEvent : public CEvent, public virtual IMouseMoveEvent {
public:
    CMouseMoveEvent(IBase* source, const CPoint& position) : CEvent(source), m_position(position) {}
    CPoint getPosition() const override { return m_position; }

private:
    CPoint m_position;
};

class CFileDropEvent : public CEvent, public virtual IFileDropEvent {
public:
    // The entries of files, when given, are copied; the event never shares the caller's array.
    CFileDropEvent(IBase* source, const CPoint& position, IArray* files = nullptr);
    CPoint getPosition() const override { return m_position; }
    P<IEnum> getFiles() const override;
    // Raises CInvalidArgError for null.
    void addFile(IURI* file);

private:
    CPoint m_position;
    P<CArray> m_files;
};

class CMouseWheelEvent : public CEvent, public virtual IMouseWheelEvent {
public:
    CMouseWheelEvent(IBase* source, double rotation, int32_t value, const CPoint& position)
        : CEvent(source), m_rotation(rotation), m_value(value), m_position(position) {}
    // The rotation of a platform wheel delta (120 a notch).
    static double rotationFromDelta(int32_t delta) { return double(delta) / double(kWheelDelta); }
    double getRotation() const override { return m_rotation; }
    int32_t getValue() const override { return m_value; }
    CPoint getPosition() const override { return m_position; }

private:
    double m_rotation;
    int32_t m_value;
    CPoint m_position;
};

class CMouseDragEvent : public CEvent, public virtual IMouseDragEvent {
public:
    CMouseDragEvent(IBase* source, const CPoint& start, const CPoint& position, int32_t button)
        : CEvent(source), m_start(start), m_position(position), m_button(button) {}
    CPoint getStartPosition() const override { return m_start; }
    CPoint getPosition() const override { return m_position; }
    int32_t getButton() const override { return m_button; }

private:
    CPoint m_start;
    CPoint m_position;
    int32_t m_button;
};

class CDragDropTargetEvent : public CEvent, public virtual IDragDropTargetEvent {
public:
    CDragDropTargetEvent(IBase* source, IBase* data, const CPoint& position, int32_t value)
        : CEvent(source), m_data(P<IBase>::share(data)), m_position(position), m_value(value) {}
    P<IBase> getData() const override { return m_data; }
    CPoint getPosition() const override { return m_position; }
    int32_t getValue() const override { return m_value; }
    // The drop target reuses one event while the pointer moves.
    void setPosition(const CPoint& position) { m_position = position; }
    void setEffect(int32_t effect) { m_value = effect; }
    // Another program's payloads arrive only at the drop.
    void setData(IBase* data) { m_data = P<IBase>::share(data); }

private:
    P<IBase> m_data;
    CPoint m_position;
    int32_t m_value;
};

class IMouseButtonListener : public virtual IBase {
public:
    virtual void onMouseButton(IMouseButtonEvent* event) = 0;
};

class IMouseMoveListener : public virtual IBase {
public:
    virtual void onMouseMove(IMouseMoveEvent* event) = 0;
};

class IMouseCrossListener : public virtual IBase {
public:
    virtual void onMouseCross(IMouseCrossEvent* event) = 0;
};

class IMouseDragListener : public virtual IBase {
public:
    virtual void onDragStarted(IMouseDragEvent* event) = 0;
    virtual void onDragMoved(IMouseDragEvent* event) = 0;
    // cancelled: the window lost the mouse capture (false: the button was released).
    virtual void onDragEnded(IMouseDragEvent* event, bool cancelled) = 0;
};

class IFileDropListener : public virtual IBase {
public:
    virtual void onFileDrop(IFileDropEvent* event) = 0;
};

class IWindowFocusListener : public virtual IBase {
public:
    // The listener asks the window whether it has the focus now.
    virtual void onFocusChanged(IWindow* window) = 0;
};

// Held in the windows' lists; nothing produces touch or gesture events.
class ITouchListener : public virtual IBase {};
class IGestureListener : public virtual IBase {};

// Hands an event to every listener of a list, newest first, each held counted while it runs; listeners
// may add or remove entries meanwhile.
template <class L, class... Params, class... Args>
void fireToListeners(TFrailArray<L>& listeners, void (L::*member)(Params...), Args&&... args) {
    listeners.notifyNewestFirst([&](L* listener) { (listener->*member)(args...); });
}

}  // namespace vesk::gui
