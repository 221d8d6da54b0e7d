// Notification hubs: one fed by a target's wx events through its connector, one fed only by the
// program; the callbacks run in order, filtered by the hub's window id.
#include <gtest/gtest.h>
#include <wx/event.h>
#include <wx/frame.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/components/EventHub.h"
#include "drag_test_support.h"
#include "graphics_test_support.h"

using namespace graphics::components;

namespace {

// Checks which events a hub passes to its callbacks, by sending wx events to a target or calling
// dispatch directly. Handlers append "name:id" strings to a log that each test owns, so one vector
// comparison covers delivery, order and duplicates. A hub built on a target needs connectEvent
// before the target's events reach it, while dispatch works without any connection. The tests also
// destroy the hub and its target in both orders.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_eventhub_test", true));

wxDEFINE_EVENT(kEventOne, wxCommandEvent);
wxDEFINE_EVENT(kEventTwo, wxCommandEvent);
wxDEFINE_EVENT(kEventOther, wxCommandEvent);

// Holds the log by reference, so the log must be declared before the subscriber and outlive it.
class CSubscriber : public wxEvtHandler {
public:
    explicit CSubscriber(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void onNotify(CNotifyEvent& event) { m_log.push_back(m_name + ":" + std::to_string(event.GetId())); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// The target's own handler, which must still see every event.
class CTarget : public wxEvtHandler {
public:
    explicit CTarget(std::vector<std::string>& log) : m_log(log) {
        // Only kEventOne is bound here, so the other two types leave no "target:" entry. The
        // handler does not call Skip(), which ends wx's search for further handlers; the hub
        // therefore has to get the event before this one runs.
        Bind(kEventOne, [this](wxCommandEvent& e) { m_log.push_back("target:" + std::to_string(e.GetId())); });
    }

private:
    std::vector<std::string>& m_log;
};

void send(wxEvtHandler& target, wxEventType type, int id) {
    // ProcessEvent runs the handlers synchronously, so the stack event lives long enough and the
    // log is complete when send returns.
    wxCommandEvent event(type, id);
    target.ProcessEvent(event);
}

TEST(EventHub, ATargetsEventsReachTheCallbacksOnceAndInOrder) {
    struct Case {
        const char* name;
        int hubId;
        wxEventType type;
        int eventId;
        std::vector<std::string> callbacks;
    };
    const Case cases[] = {
        {"any id, first type", -1, kEventOne, 5, {"a:5", "b:5"}},
        {"any id, second type", -1, kEventTwo, 9, {"a:9", "b:9"}},
        {"a type not in the list", -1, kEventOther, 5, {}},
        {"the hub's own id", 7, kEventOne, 7, {"a:7", "b:7"}},
        {"another id", 7, kEventOne, 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        CTarget target(log);
        CSubscriber a(log, "a"), b(log, "b");
        // Declared after the target and both subscribers, the hub is destroyed first, while the
        // objects it refers to still exist.
        auto hub = vesk::create<CEventHub>(&target, c.hubId, std::vector<wxEventType>{kEventOne, kEventTwo});
        // Connected twice: still one delivery per event.
        hub->connectEvent();
        hub->addCallback(&a, &CSubscriber::onNotify);
        hub->connectEvent();
        hub->addCallback(&b, &CSubscriber::onNotify);
        send(target, c.type, c.eventId);
        // The target's own handler still runs, once.
        const std::string own = "target:" + std::to_string(c.eventId);
        // The count has to come before the erase below, which removes every equal entry. With hub
        // id 7 and event 7 the log is then left with "a:7" and "b:7"; where the target's entry
        // stood among them is not checked.
        EXPECT_EQ(std::count(log.begin(), log.end(), own), c.type == kEventOne ? 1 : 0);
        std::erase(log, own);
        EXPECT_EQ(log, c.callbacks);
    }
}

TEST(EventHub, ANotifyEventFromTheTargetReachesTheCallbacksWithItsElement) {
    std::vector<std::string> log;
    wxEvtHandler target;
    CNotifyEvent seen;
    struct CKeeper : wxEvtHandler {
        CNotifyEvent* seen = nullptr;
        // Copies the event, because the reference is only good during the callback and the checks
        // run after ProcessEvent returns.
        void onNotify(CNotifyEvent& e) { *seen = e; }
    } keeper;
    keeper.seen = &seen;
    auto hub = vesk::create<CEventHub>(&target, -1, std::vector<wxEventType>{kEventOne});
    hub->connectEvent();
    hub->addCallback(&keeper, &CKeeper::onNotify);
    auto element = graphics::test::box(0, 0, 10, 10);
    CNotifyEvent event(3, element.get());
    // The constructor is given just an id and an element; without this type the event would not
    // match the hub's list.
    event.SetEventType(kEventOne);
    target.ProcessEvent(event);
    EXPECT_EQ(seen.GetId(), 3);
    EXPECT_EQ(seen.getElement(), element.get());
}

TEST(EventHub, TheHubAndItsTargetMayGoInEitherOrder) {
    std::vector<std::string> log;
    CSubscriber a(log, "a");
    {
        // The hub goes first: the target's later events reach nobody.
        CTarget target(log);
        {
            auto hub = vesk::create<CEventHub>(&target, -1, std::vector<wxEventType>{kEventOne});
            hub->connectEvent();
            hub->addCallback(&a, &CSubscriber::onNotify);
        }
        send(target, kEventOne, 1);
    }
    EXPECT_EQ(log, std::vector<std::string>{"target:1"});
    log.clear();
    // The target goes first: connecting afterwards does nothing and the hub still dispatches.
    auto hub = [&] {
        // The target dies when the lambda returns, while the hub moves out to the caller. The hub
        // must notice this: getTarget gives null instead of a dangling pointer.
        CTarget target(log);
        auto made = vesk::create<CEventHub>(&target, -1, std::vector<wxEventType>{kEventOne});
        made->addCallback(&a, &CSubscriber::onNotify);
        return made;
    }();
    EXPECT_EQ(hub->getTarget(), nullptr);
    hub->connectEvent();
    CNotifyEvent event(4);
    hub->dispatch(event);
    EXPECT_EQ(log, std::vector<std::string>{"a:4"});
}

TEST(EventHub, ACustomHubIsFedOnlyByDispatch) {
    std::vector<std::string> log;
    CSubscriber a(log, "a");
    auto hub = vesk::create<CCustomEventHub>();
    EXPECT_EQ(hub->getTarget(), nullptr);
    EXPECT_EQ(hub->getWindowId(), -1);
    hub->connectEvent();
    hub->addCallback(&a, &CSubscriber::onNotify);
    // With window id -1 the hub filters nothing, so 0 passes like any other id.
    for (int id : {0, 12}) {
        CNotifyEvent event(id);
        hub->dispatch(event);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a:0", "a:12"}));
}

}  // namespace
