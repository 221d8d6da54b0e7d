/*
 * Runs one platform timer on a message window and passes its expiries to listeners. A nonzero m_id
 * marks the timer as running: start sets it, stop clears it, and onMessage checks it before fire
 * calls the listeners.
 */
#include "vesk/win32/WindowTimer.h"

#include "vesk/Exception.h"
#include "vesk/Localize.h"

namespace vesk::win32 {

int32_t windowTimerInterval(int32_t milliseconds) {
    if (milliseconds == 0) return 100;
    if (milliseconds < 20) return 20;
    return milliseconds;
}

CWindowTimer::CWindowTimer(CMessageWindow* parent, int32_t milliseconds) : CMessageWindow(parent) {
    if (milliseconds != 0) setInterval(milliseconds);
}

CWindowTimer::~CWindowTimer() { stop(); }

void CWindowTimer::setInterval(int32_t milliseconds) {
    if (milliseconds <= 0)
        throw CInvalidArgError(localize(String(u"vesk.win32.CWindowTimer.IntervalGEZero"),
                                        String(u"window timer intervals have to be >=0")),
                               String(u"CWindowTimer::setInterval"));
    m_interval = milliseconds;
    if (m_id != 0) start();
}

void CWindowTimer::start() {
    // Stopping first drops expiries still queued from the former period, so they cannot fire under
    // the id set next.
    stop();
    m_id = setTimer(kWindowTimerId, uint32_t(m_interval));
}

void CWindowTimer::stop() {
    if (m_id != 0) {
        killTimer(m_id);
        m_id = 0;
    }
    removePostedMessages(this, WM_TIMER, WM_TIMER);
}

LRESULT CWindowTimer::onMessage(uint32_t message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER) return CMessageWindow::onMessage(message, wParam, lParam);
    if (m_id != 0 && wParam == m_id) fire();
    return 0;
}

void CWindowTimer::fire() {
    // Expiries that piled up while the thread was busy make one call.
    removePostedMessages(this, WM_TIMER, WM_TIMER);
    // A listener may release the last outside reference to this timer; keep holds the object until
    // the notification has ended.
    P<CWindowTimer> keep = P<CWindowTimer>::share(this);
    m_timerListeners.notifyNewestFirst([this](ITimerListener* listener) { listener->onTimer(this); });
}

}  // namespace vesk::win32
