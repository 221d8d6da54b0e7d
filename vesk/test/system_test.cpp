// The system service's loop, tick, posted actions, quit and sub-systems; message windows and window timers.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/win32/System.h"

#include "wx_test_support.h"

#include <glib.h>
#include <wx/apptrait.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <memory>

using namespace vesk;
using namespace vesk::win32;

namespace {

// Exercises the system service, its message windows and its window timers from the thread that
// runs the tests, which is also the one expected to handle messages. Small recording workers,
// listeners and handlers note what reaches them, while the tests turn the loop themselves: work()
// makes one tick, processPendingMessage() and pumpPendingMessage() poll, pumpMessage() blocks, and
// runMessageLoop() goes on until a quit is noted. Tests that compare the exact contents of a tick
// first switch off the service's own timer. The environment is registered during static
// initialisation, so it is in place before the tests start, and googletest owns it from then on.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_system_test"));

// Turns a callable into an action. Lambdas that capture by reference need their locals to live
// until the action has run, which may be long after it was posted.
class CLambdaAction : public CObject, public virtual IAction {
public:
    explicit CLambdaAction(std::function<void()> run) : m_run(std::move(run)) {}
    void execute() override { m_run(); }

private:
    std::function<void()> m_run;
};

// The tests pass .get() of this temporary to postAction and the action runs later, so they rely on
// the queue keeping a reference of its own.
P<IAction> action(std::function<void()> run) { return adopt<IAction>(new CLambdaAction(std::move(run))); }

// work() lets an exception of the callable pass straight through, which is how a test makes a
// worker fail inside the tick.
class CRecordingWorker : public CObject, public virtual IWorker {
public:
    explicit CRecordingWorker(std::function<void()> run) : m_run(std::move(run)) {}
    void work() override { m_run(); }
    int32_t getInterval() override { return 0; }
    void added(IWorkerManager*) override {}
    void removed(IWorkerManager*) override {}

private:
    std::function<void()> m_run;
};

// Keeps messages and threads in step: entry i of both belongs to the same call. There is no lock,
// because the calls are expected on the pumping thread, which is also the one that reads the
// lists.
class CRecordingListener : public CObject, public virtual CMessageWindow::IMessageListener {
public:
    std::vector<uint32_t> messages;
    std::vector<std::thread::id> threads;
    std::function<void()> onEach;
    void onMessage(uint32_t message, WPARAM, LPARAM) override {
        // An empty std::function throws when called, so the hook is tested first. It runs before
        // the message is recorded.
        if (onEach) onEach();
        messages.push_back(message);
        threads.push_back(std::this_thread::get_id());
    }
};

// Claims every message it is shown, so that a test can tell whether a filter was asked before or
// after a quit was noted.
class CConsumingHandler : public CObject, public virtual IWin32SystemMessageHandler {
public:
    bool preTranslateMessage(MSG*) override { return true; }
};

// Asks for the quit in its first idle call, so the loop that runs it ends by itself. The system is
// held by a plain pointer and has to outlive the listener's last call.
class CIdleListener : public CObject, public virtual IWorkLoopListener {
public:
    explicit CIdleListener(CSystem* system) : m_system(system) {}
    int calls = 0;
    void onIdle() override {
        ++calls;
        m_system->notifyQuit();
    }

private:
    CSystem* m_system;
};

}  // namespace

TEST(SystemTick, IntervalRuleAndTheSystemsTimer) {
    // 0 stands for the default of 100 ms. Other values below 20, negative ones included, are
    // raised to 20, so 7 and -5 both give 20; from 20 upwards a value stays as it is, as 250 does.
    struct Case {
        int32_t in, out;
    } cases[] = {{0, 100}, {7, 20}, {-5, 20}, {19, 20}, {20, 20}, {250, 250}};
    for (const Case& c : cases) EXPECT_EQ(windowTimerInterval(c.in), c.out) << c.in;

    P<CSystem> system = create<CSystem>();
    ASSERT_TRUE(system->getWindowTimer());
    // The system's own interval is 0, and its timer runs at 100 ms, matching the first case of the
    // table.
    EXPECT_EQ(system->getWindowTimer()->getInterval(), 100);
    EXPECT_TRUE(system->getWindowTimer()->isRunning());
    EXPECT_EQ(system->getInterval(), 0);
    // Switching the tick off takes the timer away altogether instead of just stopping it;
    // switching it on again must give one that is already running.
    system->setWorkerTickEnabled(false);
    EXPECT_FALSE(system->getWindowTimer());
    system->setWorkerTickEnabled(true);
    ASSERT_TRUE(system->getWindowTimer());
    EXPECT_TRUE(system->getWindowTimer()->isRunning());
}

TEST(SystemTick, RunsWorkersMessagesActionsAndIdleCallbacksInOrder) {
    P<CSystem> system = create<CSystem>();
    // The test ticks by hand: the system's own 100-ms timer would add a tick of its own, or a timer message that
    // counts as handled, whenever the machine is slow enough.
    system->setWorkerTickEnabled(false);
    std::vector<std::string> order;
    P<CRecordingWorker> worker = create<CRecordingWorker>([&] { order.push_back("worker"); });
    system->addWorker(worker.get());
    P<CMessageWindow> window = create<CMessageWindow>(nullptr);
    P<CRecordingListener> listener = create<CRecordingListener>();
    listener->onEach = [&] { order.push_back("message"); };
    window->addMessageListener(listener.get());
    // Idle callbacks run only after a tick that handled something. The posted message and the
    // actions below provide that here.
    system->getIdleCallbacks().pushFront(std::function<void()>([&] { order.push_back("idle"); }));

    ASSERT_TRUE(window->postMessage(0x8001, 0, 0));
    // Made outside the first action because that action captures it by reference; it has to exist
    // until the tick below has run.
    P<IAction> second = action([&] { order.push_back("action 2"); });
    system->postAction(action([&] {
        order.push_back("action 1");
        // Posted while an action runs: still this tick.
        system->postAction(second.get());
    }).get());
    // The message and the first action were queued before this call, yet the worker comes first:
    // the order is set by the steps of the tick, not by the time of posting.
    system->work();
    EXPECT_EQ(order, (std::vector<std::string>{"worker", "message", "action 1", "action 2", "idle"}));

    // Nothing handled: the idle callbacks stay quiet. The toolkit's own sources (its idle wake-up, the
    // display) can become ready at any moment and count as handled, so the first quiet tick is taken.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Empties the queue first, so that whatever the next tick handles became ready only after
        // this point.
        while (system->processPendingMessage()) {
        }
        order.clear();
        system->work();
        ASSERT_FALSE(order.empty());
        EXPECT_EQ(order.front(), "worker");
        // One entry means that just the worker ran, so nothing was handled in this tick. A tick
        // that met a toolkit event also has "idle" in the list and is tried again; after 50 such
        // ticks the check below fails instead of looping on.
        if (order.size() == 1) break;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"worker"}));
    // The system is declared first and so destroyed last, after the list that the worker's lambda
    // writes to. Removing the worker here ends that link while the list still exists.
    system->removeWorker(worker.get());
    window->removeMessageListener(listener.get());
}

TEST(SystemTick, ExceptionsOfActionsWorkersAndCallbacksStayInside) {
    P<CSystem> system = create<CSystem>();
    system->setWorkerTickEnabled(false);  // ticked by hand, as above
    std::vector<std::string> order;
    P<CRecordingWorker> worker = create<CRecordingWorker>([] { throw CError(String(u"worker fails")); });
    system->addWorker(worker.get());
    system->getIdleCallbacks().pushFront(std::function<void()>([&] { order.push_back("idle after"); }));
    // Pushed last, so it sits in front of "idle after": the failing callback comes first and the
    // other one shows that the list went on.
    system->getIdleCallbacks().pushFront(std::function<void()>([] { throw std::runtime_error("idle fails"); }));
    system->postAction(action([] { throw CError(String(u"action fails")); }).get());
    system->postAction(action([&] { order.push_back("next action"); }).get());
    EXPECT_NO_THROW(system->work());
    // Three kinds of step fail in one tick, with the library's error and a standard exception.
    // Both entries being present shows that a failure ends only its own call, not the rest of its
    // step or the steps after it.
    EXPECT_EQ(order, (std::vector<std::string>{"next action", "idle after"}));
    system->removeWorker(worker.get());
}

// Order is promised per posting thread only; actions of different threads may interleave freely.
// That is why each thread has its own list of seen numbers.
TEST(SystemLoop, EightThreadsPostActionsThatRunInOrderOnTheGUIThread) {
    P<CSystem> system = create<CSystem>();
    constexpr int kThreads = 8, kEach = 1250;
    const std::thread::id gui = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offGui{0};
    // A plain int suffices, as do the plain vectors: they change only inside actions, which all
    // run on the looping thread. offGui is atomic because it counts exactly the case where that
    // does not hold.
    int total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                system->postAction(action([&, t, i] {
                    if (std::this_thread::get_id() != gui) ++offGui;
                    seen[t].push_back(i);
                    // Only the last of the 8 * 1250 = 10000 actions asks for the quit, so a lost
                    // action would leave the loop running and not pass unnoticed.
                    if (++total == kThreads * kEach) system->notifyQuit();
                }).get());
        });
    system->runMessageLoop();
    // A thread may still be returning from its last postAction when the loop ends. Destroying a
    // std::thread that was not joined would terminate the program.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(total, kThreads * kEach);
    EXPECT_EQ(offGui.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(int(seen[t].size()), kEach) << t;
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST(SystemLoop, NotifyQuitFromAWorkerEndsTheWaitingLoop) {
    P<CSystem> system = create<CSystem>();
    std::promise<void> running;
    std::thread worker([&] {
        system->postAction(action([&] { running.set_value(); }).get());
        // The promise is set by an action, so this wait ends only once the loop is handling
        // actions. The quit therefore meets a running loop, which may by then be waiting with
        // nothing queued.
        running.get_future().wait();
        system->notifyQuit();
    });
    system->runMessageLoop();
    worker.join();
    EXPECT_TRUE(system->isQuitRequested());
    // The flag stays: the loop returns at once from now on.
    system->runMessageLoop();
}

TEST(SystemLoop, WorkLoopListenerRunsWhenTheQueueIsEmpty) {
    P<CSystem> system = create<CSystem>();
    P<CIdleListener> listener = create<CIdleListener>(system.get());
    system->addWorkLoopListener(listener.get());
    system->runMessageLoop();
    // Exactly one call: the quit asked for in the first idle call takes effect before the loop
    // could go idle again.
    EXPECT_EQ(listener->calls, 1);
    EXPECT_TRUE(system->removeWorkLoopListener(listener.get()));
    EXPECT_FALSE(system->removeWorkLoopListener(listener.get()));
}

TEST(SystemPump, QuitMessageAndFilters) {
    // The window and the handler serve both blocks, but each block makes its own system, because a
    // quit once noted stays noted.
    P<CMessageWindow> window = create<CMessageWindow>(nullptr);
    P<CConsumingHandler> handler = create<CConsumingHandler>();
    {
        // The polling step notes the quit before any filter sees it.
        P<CSystem> system = create<CSystem>();
        system->addMessageHandler(handler.get());
        window->postMessage(WM_QUIT, 0, 0);
        EXPECT_TRUE(CSystem::pumpPendingMessage());
        EXPECT_TRUE(system->isQuitRequested());
        EXPECT_TRUE(system->removeMessageHandler(handler.get()));
        EXPECT_FALSE(system->removeMessageHandler(handler.get()));
    }
    {
        // A filter that consumes it in the blocking step keeps the loop running.
        P<CSystem> system = create<CSystem>();
        system->addMessageHandler(handler.get());
        window->postMessage(WM_QUIT, 0, 0);
        // This step waits for a message, so the quit is posted before it.
        CSystem::pumpMessage();
        EXPECT_FALSE(system->isQuitRequested());
        system->removeMessageHandler(handler.get());
        // Without filters the listeners see it, and the quit is noted.
        P<CRecordingListener> listener = create<CRecordingListener>();
        window->addMessageListener(listener.get());
        window->postMessage(WM_QUIT, 0, 0);
        CSystem::pumpMessage();
        EXPECT_TRUE(system->isQuitRequested());
        // WM_QUIT does both things here: it arrives at the window's listener like any other
        // message and it sets the flag.
        EXPECT_EQ(listener->messages, std::vector<uint32_t>{WM_QUIT});
        window->removeMessageListener(listener.get());
    }
}

TEST(SystemPump, InsideAFilteredYieldNothingIsPumpedAndPostedCallsWait) {
    // GTK's clipboard wait yields for clipboard events only while timers still fire: a pump that reports
    // the held-back call as work makes the system's tick spin forever.
    bool ran = false;
    // Starts as true, so the expected false can only come from the pump call inside the timer
    // handler.
    bool pumpedInside = true;
    bool timerFired = false;
    wxTheApp->CallAfter([&] { ran = true; });
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        timerFired = true;
        pumpedInside = CSystem::pumpPendingMessage();
    });
    timer.StartOnce(1);
    // The timer is due after 1 ms, so after this sleep it has long expired and fires within the
    // short yield below.
    wxMilliSleep(30);
    std::unique_ptr<wxEventLoopBase> own;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // With no active loop, one is created and owned by the unique_ptr; the comma expression resets
    // the owner first and then yields its pointer.
    if (!loop) loop = (own.reset(wxTheApp->GetTraits()->CreateEventLoop()), own.get());
    {
        // Makes the loop the active one for this block only; the earlier state returns at its end.
        wxEventLoopActivator active(loop);
        // Only the timer category is let through, so the call queued by CallAfter is held back
        // while the timer handler runs.
        loop->YieldFor(wxEVT_CATEGORY_TIMER);
    }
    ASSERT_TRUE(timerFired);
    EXPECT_FALSE(pumpedInside);
    EXPECT_FALSE(ran) << "the posted call waits for the yield to end";
    // Other sources may use up some steps before the posted call gets its turn. The limit turns a
    // lost call into a failure instead of a hang.
    for (int i = 0; i < 50 && !ran; ++i) CSystem::pumpPendingMessage();
    EXPECT_TRUE(ran);
}

TEST(SystemTick, PumpsTheToolkitOnlyOutsideADialogsModalLoop) {
    // The tick fires from inside the toolkit's dispatch. Inside GTK's file chooser a tick that dispatched again
    // kept the Load dialog busy for minutes; there the dialog's own loop takes the event, one level up.
    struct Case {
        const char* where;
        bool inDialog;
        bool nested;
    };
    for (const Case& c : {Case{"the system's own loop", false, true}, Case{"a dialog's modal loop", true, false}}) {
        SCOPED_TRACE(c.where);
        P<CSystem> system = create<CSystem>();
        wxDialog dialog(nullptr, wxID_ANY, "tick");
        wxTimer due;
        int tickDepth = -1, timerDepth = -1;
        bool fired = false;
        due.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            // g_main_depth() counts the GLib dispatches nested on this thread. If the tick runs at
            // depth 1 and pumps the timer itself, the handler sees 2; if the dialog's loop
            // dispatches it later, it sees 1 again.
            timerDepth = int(g_main_depth());
            fired = true;
            // Ends ShowModal() below, which would otherwise not return.
            if (dialog.IsModal()) dialog.EndModal(wxID_OK);
        });
        P<CRecordingWorker> worker = create<CRecordingWorker>([&] {
            // Only the first tick sets up the timer and records its depth; later ticks must not
            // overwrite it.
            if (tickDepth >= 0) return;
            tickDepth = int(g_main_depth());
            due.StartOnce(1);
            wxMilliSleep(20);  // due when the tick's pump step comes
        });
        // The worker tick stays enabled in this test, so the worker is called by the system's own
        // timer from within a toolkit dispatch.
        system->addWorker(worker.get());
        if (c.inDialog)
            dialog.ShowModal();
        else
            while (!fired) CSystem::pumpMessage();
        system->removeWorker(worker.get());
        ASSERT_TRUE(fired);
        // The starting value -1 would mean that no tick came, and 0 that it ran outside any
        // dispatch; the comparison below says something only for a tick inside one.
        ASSERT_GT(tickDepth, 0);
        EXPECT_EQ(timerDepth > tickDepth, c.nested) << "tick at depth " << tickDepth << ", timer at " << timerDepth;
    }
}

TEST(SystemSubSystems, RegisterFindAndRaise) {
    P<CSystem> system = create<CSystem>();
    P<CMessageWindow> a = create<CMessageWindow>(nullptr), b = create<CMessageWindow>(nullptr);
    system->registerSubSystem(String(u"vesk.Test"), a.get());
    system->registerSubSystem(String(u"vesk.Test"), b.get());
    // Registering a second object under a name adds to the first instead of replacing it, and the
    // single lookup gives the one registered first.
    EXPECT_EQ(system->getSubSystem(String(u"vesk.Test")).get(), static_cast<IBase*>(a.get()));
    EXPECT_EQ(system->getSubSystems(String(u"vesk.Test"))->getCount(), 2);
    // An unknown name gives null from findSubSystem but an error from getSubSystem.
    EXPECT_FALSE(system->findSubSystem(String(u"vesk.Other")));
    try {
        system->getSubSystem(String(u"vesk.Other"));
        FAIL() << "no error";
    } catch (const CNoSuchObjectError& e) {
        EXPECT_EQ(e.getText().toStdString(), "No sub system of type vesk.Other was found.");
    }
    // Removal goes by name and object together: only the first entry leaves, a second try finds
    // nothing, and the later registration moves up.
    EXPECT_TRUE(system->unregisterSubSystem(String(u"vesk.Test"), a.get()));
    EXPECT_FALSE(system->unregisterSubSystem(String(u"vesk.Test"), a.get()));
    EXPECT_EQ(system->getSubSystem(String(u"vesk.Test")).get(), static_cast<IBase*>(b.get()));
}

TEST(MessageWindow, MessagesFromOtherThreadsArriveInOrderOnTheOwningThread) {
    P<CMessageWindow> window = create<CMessageWindow>(nullptr);
    P<CRecordingListener> listener = create<CRecordingListener>();
    window->addMessageListener(listener.get());
    std::thread poster([&] {
        // Each message number carries its position, 0x8000 to 0x8063, so a swap or a gap shows up
        // in the comparison below.
        for (uint32_t i = 0; i < 100; ++i) window->postMessage(0x8000 + i, 0, 0);
    });
    // All 100 messages are posted before the first one is pumped, so they have to wait in the
    // queue with their order kept.
    poster.join();
    while (listener->messages.size() < 100) CSystem::pumpMessage();
    for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(listener->messages[i], 0x8000 + i);
    for (auto id : listener->threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(window->removeMessageListener(listener.get()));
    EXPECT_FALSE(window->removeMessageListener(listener.get()));
}

namespace {
class CTimerCounter : public CObject, public virtual CWindowTimer::ITimerListener {
public:
    int fired = 0;
    void onTimer(CWindowTimer*) override { ++fired; }
};
}  // namespace

TEST(WindowTimer, IntervalsStatesAndForeignIds) {
    P<CWindowTimer> timer = create<CWindowTimer>(nullptr, 0);
    EXPECT_FALSE(timer->isRunning());
    // A timer may be constructed with 0, as above, but setInterval refuses 0 and negative values.
    for (int32_t bad : {0, -1}) {
        EXPECT_THROW(timer->setInterval(bad), CInvalidArgError);
    }
    timer->setInterval(30);
    EXPECT_FALSE(timer->isRunning());  // storing does not start it
    P<CTimerCounter> counter = create<CTimerCounter>();
    timer->addTimerListener(counter.get());
    P<CRecordingListener> listener = create<CRecordingListener>();
    timer->addMessageListener(listener.get());

    // A WM_TIMER of another id, or one of ours while stopped, calls nobody.
    EXPECT_EQ(timer->onMessage(WM_TIMER, 99, 0), 0);
    EXPECT_EQ(timer->onMessage(WM_TIMER, kWindowTimerId, 0), 0);
    EXPECT_EQ(counter->fired, 0);
    EXPECT_TRUE(listener->messages.empty());

    // Stopping drops queued expiries even when the timer is not running.
    timer->postMessage(WM_TIMER, kWindowTimerId, 0);
    timer->stop();
    EXPECT_FALSE(CSystem::pumpPendingMessage() && !listener->messages.empty());

    timer->start();
    EXPECT_TRUE(timer->isRunning());
    P<CWindowTimer> other = create<CWindowTimer>(nullptr, 25);
    P<CTimerCounter> otherCounter = create<CTimerCounter>();
    other->addTimerListener(otherCounter.get());
    // Two timers run side by side with a counter each; the loop below goes on until each has
    // reached its own listener.
    other->start();
    while (counter->fired == 0 || otherCounter->fired == 0) CSystem::pumpMessage();
    EXPECT_TRUE(listener->messages.empty());  // WM_TIMER never reaches message listeners
    timer->stop();
    other->stop();
    EXPECT_FALSE(timer->isRunning());
}

namespace {
// IBase sits at another address than the object itself when it is a virtual base.
class CCallTarget : public CObject, public virtual IAction {
public:
    void execute() override {}
    void hit(int v) { hits += v; }
    int hits = 0;
};
}  // namespace

TEST(BoundCallList, RemoveAllFindsEntriesOfObjectsWithAVirtualBase) {
    P<CCallTarget> target = create<CCallTarget>();
    TBoundCallList<int> calls;
    calls.pushFront(target.get(), &CCallTarget::hit, false);
    calls.pushFront(target.get(), &CCallTarget::hit, true);
    // The entries must be matched by the address of the object's IBase part, since the caller has
    // only that pointer. One call takes out both entries, whichever flag they were added with, so
    // the second call finds none.
    EXPECT_TRUE(calls.removeAll(static_cast<IBase*>(static_cast<IAction*>(target.get()))));
    EXPECT_FALSE(calls.removeAll(static_cast<IBase*>(static_cast<IAction*>(target.get()))));
    // Only the test's own reference is left, so whatever the entries held was released with them.
    EXPECT_EQ(target->getRefCount(), 1);
}
