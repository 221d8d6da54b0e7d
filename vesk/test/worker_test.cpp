/*
 * Drives a worker manager by hand, calling its tick directly so that no timer or waiting is
 * involved, and checks the interval it derives from its workers and the order in which it calls
 * them. The test workers append each callback to a log owned by the test, and comparing the whole
 * log proves order and absence at once. The log is declared before the manager because destroying
 * a manager still notifies its remaining workers, which write to it. Later tests change the worker
 * list from inside a tick and put one manager into another as a worker.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vesk/Worker.h"

using vesk::CWorkerManager;
using vesk::IWorker;
using vesk::IWorkerManager;
using vesk::P;

namespace {

// Records what happens to it in a shared log; work may run an extra action.
class CTestWorker : public vesk::CObject, public virtual IWorker {
public:
    // The log is borrowed: it must outlive the worker and any manager that may still notify it.
    CTestWorker(std::string name, int32_t interval, std::vector<std::string>* log)
        : m_name(std::move(name)), m_interval(interval), m_log(log) {}
    void work() override {
        m_log->push_back(m_name + ".work");
        // Runs after the log entry, so whatever the action causes, such as a removal, appears
        // behind this worker's ".work".
        if (onWork) onWork();
    }
    int32_t getInterval() override { return m_interval; }
    void added(IWorkerManager*) override { m_log->push_back(m_name + ".added"); }
    void removed(IWorkerManager*) override { m_log->push_back(m_name + ".removed"); }

    // Changes the value without telling a manager. A test has to call intervalChanged or
    // updateInterval before the new value counts.
    void setInterval(int32_t v) { m_interval = v; }
    std::function<void()> onWork;

private:
    std::string m_name;
    int32_t m_interval;
    std::vector<std::string>* m_log;
};

P<CTestWorker> makeWorker(const char* name, int32_t interval, std::vector<std::string>* log) {
    return vesk::create<CTestWorker>(name, interval, log);
}

}  // namespace

TEST(WorkerManager, TicksAtTheGreatestCommonDivisor) {
    struct Case {
        std::vector<int32_t> intervals;
        int32_t expected;
    };
    // Zero intervals do not take part: {40, 100, 0} gives gcd(40, 100) = 20, and a list that is
    // empty or all zero gives 0. In {30, 45, 7} the first two give 15, and 7 then brings it down
    // to 1.
    const Case cases[] = {
        {{}, 0},          {{0, 0}, 0},         {{40, 100, 0}, 20}, {{30, 45}, 15},
        {{30, 45, 7}, 1}, {{50}, 50},          {{0, 64, 96}, 32},  {{3, 1, 1000}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        auto manager = vesk::create<CWorkerManager>();
        std::vector<P<CTestWorker>> workers;
        for (int32_t interval : c.intervals) {
            workers.push_back(makeWorker("w", interval, &log));
            manager->addWorker(workers.back().get());
        }
        EXPECT_EQ(manager->getInterval(), c.expected) << "case with " << c.intervals.size() << " workers";
    }
}

TEST(WorkerManager, GcdStopsAtOneWithoutReadingFurtherWorkers) {
    // A worker after the one that brings the interval to 1 is not asked.
    class CCountingWorker : public CTestWorker {
    public:
        using CTestWorker::CTestWorker;
        // Counts the question before passing it on, so the test can see whether the manager asked
        // at all.
        int32_t getInterval() override {
            ++asked;
            return CTestWorker::getInterval();
        }
        int asked = 0;
    };
    std::vector<std::string> log;
    auto manager = vesk::create<CWorkerManager>();
    // The order matters: gcd(30, 7) is already 1 when the walk would reach the third worker. This
    // walk goes from the first worker on, unlike the one in work.
    auto a = makeWorker("a", 30, &log), b = makeWorker("b", 7, &log);
    auto c = vesk::create<CCountingWorker>("c", 45, &log);
    manager->addWorker(a.get());
    manager->addWorker(b.get());
    manager->addWorker(c.get());
    // Questions asked while the workers were being added do not belong to the check, so counting
    // starts again here.
    c->asked = 0;
    manager->updateInterval();
    EXPECT_EQ(manager->getInterval(), 1);
    EXPECT_EQ(c->asked, 0);
}

TEST(WorkerManager, NotifiesAndWalksFromTheLastWorker) {
    std::vector<std::string> log;
    auto manager = vesk::create<CWorkerManager>();
    auto a = makeWorker("a", 10, &log), b = makeWorker("b", 0, &log), c = makeWorker("c", 10, &log);
    manager->addWorker(a.get());
    // A frail entry is notified and ticked in its place in the list just like a counted one.
    manager->addFrailWorker(b.get());
    manager->addWorker(c.get());
    manager->work();
    manager->removeWorker(b.get());
    manager->work();
    EXPECT_EQ(log, (std::vector<std::string>{"a.added", "b.added", "c.added", "c.work", "b.work", "a.work",
                                             "b.removed", "c.work", "a.work"}));
    log.clear();
    // Destroying the manager also notifies from the last worker to the first. The removed b hears
    // nothing more.
    manager.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"c.removed", "a.removed"}));
}

TEST(WorkerManager, CountedEntriesKeepWorkersAliveFrailOnesDoNot) {
    std::vector<std::string> log;
    auto manager = vesk::create<CWorkerManager>();
    auto counted = makeWorker("counted", 0, &log), frail = makeWorker("frail", 0, &log);
    manager->addWorker(counted.get());
    manager->addFrailWorker(frail.get());
    // The test's pointer and the manager's counted entry make two references, while the frail
    // entry adds none.
    EXPECT_EQ(counted->getRefCount(), 2);
    EXPECT_EQ(frail->getRefCount(), 1);
    manager->removeWorker(counted.get());
    EXPECT_EQ(counted->getRefCount(), 1);
    EXPECT_EQ(manager->getWorkerCount(), 1);
    // A frail worker must outlive its entry: the manager goes first.
    manager.reset();
}

TEST(WorkerManager, WorkerRemovingItselfDuringWorkDoesNotDisturbTheWalk) {
    std::vector<std::string> log;
    auto manager = vesk::create<CWorkerManager>();
    auto a = makeWorker("a", 0, &log), b = makeWorker("b", 0, &log), c = makeWorker("c", 0, &log);
    manager->addWorker(a.get());
    manager->addWorker(b.get());
    manager->addWorker(c.get());
    // The action needs a plain pointer because b itself is emptied below, and a counted copy
    // inside the worker's own action would keep the worker alive.
    CTestWorker* bRaw = b.get();
    b->onWork = [&] { manager->removeWorker(bRaw); };
    // Only the manager keeps b alive now: it must survive its own removal until work returns.
    b.reset();
    log.clear();
    manager->work();
    // Worker a runs exactly once after the removal, so the shortened list makes the walk neither
    // skip nor repeat it.
    EXPECT_EQ(log, (std::vector<std::string>{"c.work", "b.work", "b.removed", "a.work"}));
    EXPECT_EQ(manager->getWorkerCount(), 2);
}

TEST(WorkerManager, RemovalOfSeveralWorkersDuringWorkSkipsStaleIndices) {
    std::vector<std::string> log;
    auto manager = vesk::create<CWorkerManager>();
    auto a = makeWorker("a", 0, &log), b = makeWorker("b", 0, &log), c = makeWorker("c", 0, &log);
    manager->addWorker(a.get());
    manager->addWorker(b.get());
    manager->addWorker(c.get());
    // The walk starts at index 2 with c, which empties the list. Indices 1 and 0 then have no
    // entry and must be passed over, so neither b nor a logs any work.
    c->onWork = [&] {
        manager->removeWorker(c.get());
        manager->removeWorker(b.get());
        manager->removeWorker(a.get());
    };
    log.clear();
    manager->work();
    EXPECT_EQ(log, (std::vector<std::string>{"c.work", "c.removed", "b.removed", "a.removed"}));
}

TEST(WorkerManager, WorkerAddedDuringWorkRunsOnTheNextTick) {
    std::vector<std::string> log;
    auto manager = vesk::create<CWorkerManager>();
    auto a = makeWorker("a", 0, &log), late = makeWorker("late", 0, &log);
    manager->addWorker(a.get());
    a->onWork = [&] {
        manager->addWorker(late.get());
        a->onWork = nullptr;
    };
    // The new worker lands behind a, at an index the downward walk has already passed. The second
    // tick starts from the end and therefore runs it before a.
    manager->work();
    manager->work();
    EXPECT_EQ(log, (std::vector<std::string>{"a.added", "a.work", "late.added", "late.work", "a.work"}));
}

TEST(WorkerManager, NestedManagerPassesIntervalChangesUp) {
    std::vector<std::string> log;
    auto outer = vesk::create<CWorkerManager>();
    auto inner = vesk::create<CWorkerManager>();
    auto fast = makeWorker("fast", 40, &log), slow = makeWorker("slow", 100, &log);
    outer->addWorker(slow.get());
    outer->addWorker(inner.get());
    // The inner manager is still empty and has interval 0, which leaves the outer one at 100.
    EXPECT_EQ(outer->getInterval(), 100);
    inner->addWorker(fast.get());
    EXPECT_EQ(inner->getInterval(), 40);
    // Adding a worker to the inner manager is enough to update the outer one: gcd(100, 40) = 20.
    // With 25 in place of 40 the result below is 25.
    EXPECT_EQ(outer->getInterval(), 20);
    fast->setInterval(25);
    inner->intervalChanged(fast.get());
    EXPECT_EQ(outer->getInterval(), 25);
    // Once dropped, the inner manager no longer reports to the outer one.
    outer->removeWorker(inner.get());
    EXPECT_EQ(outer->getInterval(), 100);
    fast->setInterval(3);
    inner->intervalChanged(fast.get());
    EXPECT_EQ(outer->getInterval(), 100);
    // The outer manager's tick reaches the inner manager's workers.
    outer->addWorker(inner.get());
    log.clear();
    outer->work();
    // The inner manager was added last, so its worker runs before the outer manager's own.
    EXPECT_EQ(log, (std::vector<std::string>{"fast.work", "slow.work"}));
}
