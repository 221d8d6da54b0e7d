// Runs calls of other threads on the program's main (GUI) thread and hands back their results.
#pragma once

#include <deque>
#include <functional>
#include <future>
#include <type_traits>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/win32/MessageWindow.h"

namespace vesk::win32 {

class CMainThreadRunner : public CObject, public virtual CMessageWindow::IMessageListener {
public:
    // The message that wakes the runner's window.
    static constexpr uint32_t kRunMessage = 0x8000 + 17;

    // Raises CError off the main thread.
    CMainThreadRunner();
    ~CMainThreadRunner() override;
    CMainThreadRunner(const CMainThreadRunner&) = delete;
    CMainThreadRunner& operator=(const CMainThreadRunner&) = delete;

    // Runs the call on the main thread while it pumps messages and waits for it without spinning;
    // answers its result or raises its exception. On the main thread itself the call runs at once.
    template <class F>
    auto run(F&& call) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(call));
        std::future<R> result = task->get_future();
        if (isOnMainThread()) {
            (*task)();
        } else {
            enqueue([task] { (*task)(); });
        }
        return result.get();
    }

    void onMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;

private:
    static bool isOnMainThread();
    void enqueue(std::function<void()> job);

    P<CMessageWindow> m_window;
    P<IMutex> m_mutex;
    std::deque<std::function<void()>> m_jobs;
};

void createMainThreadRunner(P<CMainThreadRunner>& out);

}  // namespace vesk::win32

VESK_DECLARE_GLOBAL(vesk::win32::CMainThreadRunner)
