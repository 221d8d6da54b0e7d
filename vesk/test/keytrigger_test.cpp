#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesk/KeyTrigger.h"
#include "vesk/win32/Keyboard.h"

using vesk::CKeyCombination;
using vesk::CKeyTrigger;
using vesk::CKeyTriggerManager;
using vesk::IKeyTrigger;
using vesk::P;

namespace {

constexpr int32_t kCtrl = -17, kShift = -16, kK = 'k', kC = 'c', kX = 'x';

// A manager whose clock the test sets.
class CClockedManager : public CKeyTriggerManager {
public:
    explicit CClockedManager(bool query = false) : CKeyTriggerManager(query) {}
    int64_t clock = 1000000;

protected:
    int64_t now() override { return clock; }
};

// Counts the evaluations that look at it.
class CCountingTrigger : public CKeyTrigger {
public:
    using CKeyTrigger::CKeyTrigger;
    bool isEnabled() override {
        ++asked;
        return CKeyTrigger::isEnabled();
    }
    int asked = 0;
};

// Listener objects record which trigger fired, under a name.
class CListener : public vesk::CObject {
public:
    CListener(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void onTrigger(IKeyTrigger*) {
        m_log->push_back(m_name);
        if (action) action();
    }
    std::function<void()> action;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

template <class T = CKeyTrigger>
P<T> makeTrigger(std::initializer_list<std::vector<int32_t>> steps, int64_t timeout = 1000) {
    P<T> trigger = vesk::create<T>(timeout);
    for (const auto& keys : steps) trigger->addStep(vesk::create<CKeyCombination>(keys));
    return trigger;
}

struct Fixture {
    std::vector<std::string> log;
    P<CClockedManager> manager = vesk::create<CClockedManager>();
    std::vector<P<CListener>> listeners;

    void listen(IKeyTrigger* trigger, const std::string& name) {
        listeners.push_back(vesk::create<CListener>(name, &log));
        trigger->getListeners().add(listeners.back().get(), &CListener::onTrigger, true);
    }
};

}  // namespace

TEST(KeyTriggerManager, SingleStepFiresOncePerPress) {
    Fixture f;
    auto trigger = makeTrigger({{kCtrl, kK}});
    f.listen(trigger.get(), "ctrl+k");
    f.manager->addTrigger(trigger.get());
    f.manager->keyDown(kCtrl);
    EXPECT_TRUE(f.log.empty());
    f.manager->keyDown(kK);
    EXPECT_EQ(f.log.size(), 1u);
    // A held key repeating runs no evaluation, and the latch keeps an evaluation from firing.
    f.manager->keyDown(kK);
    f.manager->work();
    EXPECT_EQ(f.log.size(), 1u);
    // Releasing K clears the latch; pressing it again while Ctrl is held fires again.
    f.manager->keyUp(kK);
    f.manager->keyDown(kK);
    EXPECT_EQ(f.log.size(), 2u);
    // Further keys do not matter.
    f.manager->keyUp(kK);
    f.manager->keyDown(kShift);
    f.manager->keyDown(kK);
    EXPECT_EQ(f.log.size(), 3u);
}

TEST(KeyTriggerManager, TwoStepsWithinTheTimeout) {
    Fixture f;
    auto trigger = makeTrigger({{kCtrl, kK}, {kCtrl, kC}}, 1000);
    f.listen(trigger.get(), "ctrl+k ctrl+c");
    f.manager->addTrigger(trigger.get());
    f.manager->keyDown(kCtrl);
    f.manager->keyDown(kK);
    EXPECT_EQ(f.manager->getTriggerData(0).step, 1);
    const int64_t stepTime = f.manager->clock;
    EXPECT_EQ(f.manager->getTriggerData(0).lastStepTime, stepTime);
    // Holding the previous combination refreshes the step time at every evaluation.
    f.manager->clock += 900;
    f.manager->work();
    EXPECT_EQ(f.manager->getTriggerData(0).lastStepTime, stepTime + 900);
    f.manager->clock += 900;
    f.manager->keyUp(kK);
    EXPECT_EQ(f.manager->getTriggerData(0).step, 1);
    EXPECT_EQ(f.manager->getTriggerData(0).lastStepTime, stepTime + 900);
    // Exactly the time-out is not yet expired.
    f.manager->clock += 100;
    f.manager->keyDown(kC);
    EXPECT_EQ(f.log, std::vector<std::string>{"ctrl+k ctrl+c"});
    EXPECT_EQ(f.manager->getTriggerData(0).step, 0);
    EXPECT_TRUE(f.manager->getTriggerData(0).latched);
}

TEST(KeyTriggerManager, StepExpiresAfterTheTimeout) {
    Fixture f;
    auto trigger = makeTrigger({{kCtrl, kK}, {kCtrl, kC}}, 1000);
    f.listen(trigger.get(), "fired");
    f.manager->addTrigger(trigger.get());
    f.manager->keyDown(kCtrl);
    f.manager->keyDown(kK);
    f.manager->keyUp(kK);
    f.manager->clock += 1001;
    f.manager->work();
    EXPECT_EQ(f.manager->getTriggerData(0).step, 0);
    f.manager->keyDown(kC);
    EXPECT_TRUE(f.log.empty());
}

TEST(KeyTriggerManager, RepeatedCombinationAdvancesSeveralStepsInOnePass) {
    Fixture f;
    auto trigger = makeTrigger({{kCtrl, kX}, {kCtrl, kX}});
    f.listen(trigger.get(), "twice");
    f.manager->addTrigger(trigger.get());
    f.manager->keyDown(kCtrl);
    f.manager->keyDown(kX);
    EXPECT_EQ(f.log.size(), 1u);
}

TEST(KeyTriggerManager, DisabledAndEmptyTriggersNeverFire) {
    Fixture f;
    auto disabled = makeTrigger({{kCtrl}, {kCtrl, kK}});
    auto empty = makeTrigger({});
    f.listen(disabled.get(), "disabled");
    f.listen(empty.get(), "empty");
    f.manager->addTrigger(disabled.get());
    f.manager->addTrigger(empty.get());
    f.manager->keyDown(kCtrl);
    EXPECT_EQ(f.manager->getTriggerData(0).step, 1);
    disabled->setEnabled(false);
    f.manager->keyDown(kK);
    f.manager->work();
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.manager->getTriggerData(0).step, 0);
    EXPECT_FALSE(f.manager->getTriggerData(0).latched);
}

TEST(KeyTriggerManager, TriggerAddedTwiceHasTwoRecords) {
    Fixture f;
    auto twice = makeTrigger({{kK}});
    auto other = makeTrigger({{kC}});
    f.listen(twice.get(), "twice");
    f.manager->addTrigger(twice.get());
    const int64_t firstAdded = f.manager->clock;
    f.manager->addTrigger(other.get());
    f.manager->clock += 5;
    f.manager->addTrigger(twice.get());
    f.manager->keyDown(kK);
    EXPECT_EQ(f.log.size(), 2u);

    // Removing drops the later record only; the order of the others stays.
    f.manager->removeTrigger(twice.get());
    ASSERT_EQ(f.manager->getTriggerCount(), 2);
    EXPECT_EQ(f.manager->getTriggerData(0).trigger.get(), twice.get());
    EXPECT_EQ(f.manager->getTriggerData(0).lastStepTime, firstAdded + 5);  // it fired at the later time
    EXPECT_EQ(f.manager->getTriggerData(1).trigger.get(), other.get());
    f.manager->removeTrigger(makeTrigger({{kK}}).get());  // unknown: nothing happens
    EXPECT_EQ(f.manager->getTriggerCount(), 2);
    f.manager->keyUp(kK);
    f.manager->keyDown(kK);
    EXPECT_EQ(f.log.size(), 3u);
}

TEST(KeyTriggerManager, KeyUpEvaluatesReleaseAllDoesNot) {
    Fixture f;
    auto counting = makeTrigger<CCountingTrigger>({{kCtrl}, {kK}});
    f.manager->addTrigger(counting.get());
    f.manager->keyDown(kCtrl);
    EXPECT_EQ(f.manager->getTriggerData(0).step, 1);
    counting->asked = 0;
    f.manager->keyUp(kShift);
    EXPECT_GT(counting->asked, 0);
    counting->asked = 0;
    f.manager->releaseAllKeys();
    EXPECT_EQ(counting->asked, 0);
    EXPECT_EQ(f.manager->getTriggerData(0).step, 0);
    // The pressed keys are gone too: pressing K alone does not complete the sequence.
    f.manager->keyDown(kK);
    EXPECT_EQ(f.manager->getTriggerData(0).step, 0);
}

TEST(KeyTriggerManager, ListenersRunNewestFirstAndTriggersInReverseRecordOrder) {
    Fixture f;
    auto first = makeTrigger({{kK}});
    auto second = makeTrigger({{kK}});
    f.listen(first.get(), "first.a");
    f.listen(first.get(), "first.b");
    f.listen(second.get(), "second");
    f.manager->addTrigger(first.get());
    f.manager->addTrigger(second.get());
    f.manager->keyDown(kK);
    EXPECT_EQ(f.log, (std::vector<std::string>{"second", "first.b", "first.a"}));
}

TEST(KeyTriggerManager, ListenerMayRemoveTriggersAndClearListeners) {
    Fixture f;
    auto trigger = makeTrigger({{kK}});
    auto other = makeTrigger({{kK}});
    f.listen(trigger.get(), "older");
    f.listen(trigger.get(), "newer");
    f.listen(other.get(), "other");
    f.manager->addTrigger(trigger.get());
    f.manager->addTrigger(other.get());
    IKeyTrigger* raw = trigger.get();
    IKeyTrigger* otherRaw = other.get();
    // Only the manager holds the triggers now.
    trigger.reset();
    other.reset();
    f.listeners[2]->action = [&] {
        f.manager->removeTrigger(raw);
        f.manager->removeTrigger(otherRaw);
    };
    f.listeners[1]->action = [&] { raw->getListeners().clear(); };
    f.manager->keyDown(kK);
    EXPECT_EQ(f.log, (std::vector<std::string>{"other", "newer", "older"}));
    EXPECT_EQ(f.manager->getTriggerCount(), 0);
}

TEST(KeyTriggerManager, HoldFlagDecidesWhetherTheListenerIsKeptAlive) {
    std::vector<std::string> log;
    auto trigger = makeTrigger({{kK}});
    auto held = vesk::create<CListener>("held", &log), observed = vesk::create<CListener>("observed", &log);
    trigger->getListeners().add(held.get(), &CListener::onTrigger, true);
    trigger->getListeners().add(observed.get(), &CListener::onTrigger, false);
    EXPECT_EQ(held->getRefCount(), 2);
    EXPECT_EQ(observed->getRefCount(), 1);
    trigger->getListeners().clear();
    EXPECT_EQ(held->getRefCount(), 1);
}

TEST(KeyTriggerManager, QueryingTheKeyboardIgnoresReportedKeys) {
    std::vector<std::string> log;
    auto manager = vesk::create<CClockedManager>(true);
    auto trigger = makeTrigger({{kCtrl, kK}});
    auto listener = vesk::create<CListener>("fired", &log);
    trigger->getListeners().add(listener.get(), &CListener::onTrigger, true);
    manager->addTrigger(trigger.get());
    manager->keyDown(kCtrl);
    manager->keyDown(kK);
    EXPECT_TRUE(log.empty());
    auto* keyboard = vesk::castTo<vesk::win32::CKeyboardManager>(vesk::getGlobal<vesk::IKeyboardManager>());
    ASSERT_NE(keyboard, nullptr);
    keyboard->setKeyDown(kCtrl, true);
    keyboard->setKeyDown(kK, true);
    EXPECT_TRUE(keyboard->isKeyDown(kK));
    manager->work();
    EXPECT_EQ(log.size(), 1u);
    keyboard->releaseAllKeys();
    EXPECT_FALSE(keyboard->isKeyDown(kK));
    EXPECT_EQ(manager->getInterval(), 50);
}
