// Hidden message windows: objects that run code on the thread that made them. Each thread that owns
// message windows has one locked queue; any thread may post to a window, the owning thread's pump
// steps (or, on the GUI thread, wx's own event loop) hand the messages to the window's listeners.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>

#include "vesk/FrailArray.h"
#include "vesk/Object.h"

namespace vesk {

class IObjectDestructListener : public virtual IBase {
public:
    virtual void onObjectDestruct(IBase* object) = 0;
};

}  // namespace vesk

namespace vesk::win32 {

class CMessageWindow;
class CThreadMessageQueue;

using WPARAM = uintptr_t;
using LPARAM = uintptr_t;
using LRESULT = intptr_t;

constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_TIMER = 0x0113;
// Wakes the system's message loop.
constexpr uint32_t kSystemWakeMessage = 1357;
// Every window timer uses this id on its own window.
constexpr uint32_t kWindowTimerId = 17;

// One message as the pump steps and message filters see it.
struct MSG {
    CMessageWindow* hwnd = nullptr;
    uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Sees every message a pump step or the wx loop delivers before its window does; true consumes it.
using MessageFilter = bool (*)(MSG* message);
void setMessageFilter(MessageFilter filter);
// Told when wx's own loop delivers a WM_QUIT that was posted to a message window.
using QuitHandler = void (*)();
void setQuitHandler(QuitHandler handler);

// Logs an exception that a callback let out, so that it never reaches wx or the C runtime.
void reportCallbackError(const char* where, std::exception_ptr error) noexcept;

// Pump primitives for the calling thread.
// Takes the calling thread's next posted message; the window is held counted in keep.
bool takePostedMessage(MSG& out, P<CMessageWindow>& keep);
// Filter, then the window; true when a filter consumed the message.
bool deliverMessage(MSG& message);
// One step of wx's own event processing without waiting; whether anything was there.
bool dispatchPendingPlatformEvent();
// Starts counting the dialogs wx runs modally (the native file, folder and message dialogs among them).
// Call it before any other modal dialog hook is registered: the first registered is told last, so it sees
// only dialogs that really run.
void watchToolkitModalDialogs();
// Whether a dialog runs in the toolkit's own modal loop now (counted since watchToolkitModalDialogs).
bool isToolkitModalDialogRunning();
// Waits for the next posted message or platform event and handles one; never spins.
void waitForMessageOrEvent();
// Removes the calling thread's posted messages for the window in the message range [first, last].
void removePostedMessages(CMessageWindow* window, uint32_t first, uint32_t last);

class CMessageWindow : public CObject {
public:
    class IMessageListener : public virtual IBase {
    public:
        virtual void onMessage(uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
    };

    // The parent is only recorded: a message window is never shown.
    explicit CMessageWindow(CMessageWindow* parent = nullptr);
    ~CMessageWindow() override;
    CMessageWindow(const CMessageWindow&) = delete;
    CMessageWindow& operator=(const CMessageWindow&) = delete;

    // Listeners newest first; the result is that of the default handling (0).
    virtual LRESULT onMessage(uint32_t message, WPARAM wParam, LPARAM lParam);

    CMessageWindow* getHandle() { return this; }
    CMessageWindow* getParent() const { return m_parent; }

    void addMessageListener(IMessageListener* listener) { m_messageListeners.addFrail(listener); }
    bool removeMessageListener(IMessageListener* listener) { return m_messageListeners.remove(listener); }
    void addDestructListener(IObjectDestructListener* listener) { m_destructListeners.addFrail(listener); }
    bool removeDestructListener(IObjectDestructListener* listener) { return m_destructListeners.remove(listener); }

    // Any thread. False when the window is already gone.
    bool postMessage(uint32_t message, WPARAM wParam, LPARAM lParam);

    // A periodic platform timer on this window: WM_TIMER with wParam = id while the thread pumps.
    // Expiries that pile up while the thread is busy come as one. Answers the id, 0 when no timer
    // could be made (no wx application, or not the GUI thread). Owning thread only.
    uint32_t setTimer(uint32_t id, uint32_t milliseconds);
    void killTimer(uint32_t id);

    // The serial under which the thread's queue knows this window.
    uint64_t getSerial() const { return m_serial; }

private:
    class CPlatformTimer;
    friend class CPlatformTimer;

    CMessageWindow* m_parent;
    TFrailArray<IMessageListener> m_messageListeners;
    TFrailArray<IObjectDestructListener> m_destructListeners;
    std::shared_ptr<CThreadMessageQueue> m_queue;
    uint64_t m_serial;
    std::map<uint32_t, std::unique_ptr<CPlatformTimer>> m_timers;
};

}  // namespace vesk::win32
