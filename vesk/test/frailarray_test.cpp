#include <gtest/gtest.h>

#include <thread>

#include <atomic>

#include <functional>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/FrailArray.h"

using namespace vesk;

namespace {

// Records every call into a shared log as "<name>:<event>"; an optional hook runs inside each call.
class Recorder : public CObject, public virtual IValueListListener, public virtual IAllocationTrackerListener {
public:
    Recorder(std::string name, std::vector<std::string>* log, bool* destroyed = nullptr)
        : m_name(std::move(name)), m_log(log), m_destroyed(destroyed) {}
    ~Recorder() override {
        if (m_destroyed) *m_destroyed = true;
    }
    std::function<void()> hook;

    void valueChanged(IObservableValueList*, const String& key) override { note("changed " + key.toStdString()); }
    void valueAdded(IObservableValueList*, const String& key) override { note("added " + key.toStdString()); }
    void valueRemoved(IObservableValueList*, const String& key) override { note("removed " + key.toStdString()); }
    void listCleared(IObservableValueList*) override { note("cleared"); }
    void allocated(int32_t size) override { note("alloc " + std::to_string(size)); }
    void freed(int32_t size) override { note("freed " + std::to_string(size)); }

private:
    void note(const std::string& what) {
        m_log->push_back(m_name + ":" + what);
        if (hook) hook();
    }
    std::string m_name;
    std::vector<std::string>* m_log;
    bool* m_destroyed;
};

struct Fixture {
    std::vector<std::string> log;
    P<Recorder> a = create<Recorder>("A", &log);
    P<Recorder> b = create<Recorder>("B", &log);
    P<Recorder> c = create<Recorder>("C", &log);
};

using Log = std::vector<std::string>;

}  // namespace

TEST(FrailArray, OrderOfNotification) {
    Fixture f;
    CAllocationTracker tracker;
    CObservableValueList list(true);
    for (Recorder* r : {f.a.get(), f.b.get(), f.c.get()}) {
        tracker.addListener(r);
        list.addListener(r);
    }
    tracker.allocated(100);
    EXPECT_EQ(f.log, (Log{"A:alloc 100", "B:alloc 100", "C:alloc 100"}));
    f.log.clear();
    list.setInt("quiet", 1);  // typed setters tell nobody
    EXPECT_TRUE(f.log.empty());
    list.setValue("k", create<CInt>(1).get());
    EXPECT_EQ(f.log, (Log{"C:added k", "B:added k", "A:added k"}));
}

TEST(FrailArray, ObservableValueListEvents) {
    Fixture f;
    CObservableValueList list(false);
    list.addListener(f.a.get());
    EXPECT_TRUE(list.setValue("Key", create<CInt>(1).get()));
    EXPECT_FALSE(list.setValue("KEY", create<CInt>(2).get()));
    EXPECT_FALSE(list.remove("missing"));
    EXPECT_TRUE(list.remove("key"));
    list.clear();  // an empty list still reports the clear
    EXPECT_EQ(f.log, (Log{"A:added Key", "A:changed KEY", "A:removed key", "A:cleared"}));

    list.setInt("n", 4);
    P<IValueList> copy = list.clone();
    f.log.clear();
    copy->setValue("m", nullptr);
    EXPECT_TRUE(f.log.empty());  // listeners are not cloned
    EXPECT_EQ(copy->getInt("N", 0), 4);
    EXPECT_NE(dynamicCast<IObservableValueList>(copy), nullptr);

    CObservableValueList other(true);
    other.addListener(f.b.get());
    EXPECT_EQ(other.assign(&list), &other);
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(other.getInt("n", 0), 4);
}

TEST(FrailArray, CountedAndObservingEntries) {
    Log log;
    bool countedGone = false, frailGone = false;
    Recorder* frail = new Recorder("F", &log, &frailGone);
    {
        CObservableValueList list(true);
        {
            P<Recorder> counted = create<Recorder>("C", &log, &countedGone);
            list.addListener(counted.get());
            list.addFrailListener(frail);
        }
        EXPECT_FALSE(countedGone);  // the list keeps it alive
        list.clear();
        EXPECT_EQ(log, (Log{"F:cleared", "C:cleared"}));
        EXPECT_TRUE(list.removeListener(frail));
    }
    EXPECT_TRUE(countedGone);
    EXPECT_FALSE(frailGone);
    frail->release();
    EXPECT_TRUE(frailGone);
}

TEST(FrailArray, SameListenerTwiceAndRemoval) {
    Fixture f;
    CAllocationTracker tracker;
    tracker.addListener(f.a.get());
    tracker.addFrailListener(f.a.get());
    tracker.freed(1);
    EXPECT_EQ(f.log, (Log{"A:freed 1", "A:freed 1"}));
    EXPECT_TRUE(tracker.removeListener(f.a.get()));
    f.log.clear();
    tracker.freed(2);
    EXPECT_EQ(f.log, (Log{"A:freed 2"}));
    EXPECT_FALSE(tracker.removeListener(f.b.get()));
}

// Removal during a walk: nobody is skipped, nobody is called twice, and a removed listener
// that was not yet called is not called.
TEST(FrailArray, RemovalDuringNotification) {
    struct Case {
        const char* what;
        bool newestFirst;
        int remover;  // index of the listener whose hook removes
        int removed;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"oldest first, removes itself", false, 0, 0, {"A:x", "B:x", "C:x"}},
        {"oldest first, removes a later one", false, 0, 2, {"A:x", "B:x"}},
        {"oldest first, removes an earlier one", false, 1, 0, {"A:x", "B:x", "C:x"}},
        {"newest first, removes itself", true, 2, 2, {"C:x", "B:x", "A:x"}},
        {"newest first, removes an older one", true, 2, 0, {"C:x", "B:x"}},
        {"newest first, removes a newer one", true, 1, 2, {"C:x", "B:x", "A:x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        P<Recorder> rs[] = {f.a, f.b, f.c};
        std::vector<std::string> log;
        if (c.newestFirst) {
            CObservableValueList list(true);
            for (auto& r : rs) list.addListener(r.get());
            Recorder* target = rs[c.removed].get();
            rs[c.remover]->hook = [&list, target] { list.removeListener(target); };
            list.clear();
        } else {
            CAllocationTracker tracker;
            for (auto& r : rs) tracker.addListener(r.get());
            Recorder* target = rs[c.removed].get();
            rs[c.remover]->hook = [&tracker, target] { tracker.removeListener(target); };
            tracker.allocated(1);
        }
        for (auto& entry : f.log) entry = entry.substr(0, 2) + "x";
        EXPECT_EQ(f.log, c.expected);
        for (auto& r : rs) r->hook = nullptr;
    }
}

TEST(FrailArray, AdditionDuringNotificationFollowsTheOrder) {
    Fixture f;
    CAllocationTracker tracker;
    tracker.addListener(f.a.get());
    f.a->hook = [&] { f.a->hook = nullptr; tracker.addListener(f.b.get()); };
    tracker.allocated(5);
    EXPECT_EQ(f.log, (Log{"A:alloc 5", "B:alloc 5"}));  // oldest first calls the newcomer

    f.log.clear();
    CObservableValueList list(true);
    list.addListener(f.a.get());
    f.a->hook = [&] { f.a->hook = nullptr; list.addListener(f.c.get()); };
    list.clear();
    EXPECT_EQ(f.log, (Log{"A:cleared"}));  // newest first does not
}

TEST(FrailArray, ListenerDroppingItsLastReferenceSurvivesItsCall) {
    Log log;
    bool gone = false;
    CObservableValueList list(true);
    P<Recorder> r = create<Recorder>("R", &log, &gone);
    list.addListener(r.get());
    Recorder* raw = r.get();
    r.reset();
    raw->hook = [&] {
        list.removeListener(raw);
        EXPECT_FALSE(gone);
    };
    list.clear();
    EXPECT_TRUE(gone);
}

TEST(FrailArray, ExceptionStopsTheWalkAfterTheChange) {
    Fixture f;
    CObservableValueList list(true);
    list.addListener(f.a.get());
    list.addListener(f.b.get());
    f.b->hook = [] { throw CError("listener failed"); };
    EXPECT_THROW(list.setValue("k", nullptr), CError);
    EXPECT_TRUE(list.hasValue("k"));
    EXPECT_EQ(f.log, (Log{"B:added k"}));
}

TEST(FrailArray, EnumeratorWalksEntries) {
    Fixture f;
    TFrailArray<IAllocationTrackerListener> array;
    array.add(f.a.get());
    array.addFrail(f.b.get());
    P<IFrailEnum> e = array.getEnum();
    EXPECT_EQ(e->getCount(), 2);
    PFrail<IBase> first = e->next();
    EXPECT_TRUE(first.counted());
    EXPECT_FALSE(e->next().counted());
    EXPECT_FALSE(e->hasMore());
    EXPECT_THROW(e->next(), CEndOfEnumError);
    e->reset();
    EXPECT_TRUE(e->hasMore());
    EXPECT_EQ(array.getListener(1).get(), static_cast<IAllocationTrackerListener*>(f.b.get()));
}

TEST(FrailArray, TrackerIsAGlobalService) {
    P<IAllocationTracker>& tracker = getGlobal<IAllocationTracker>();
    ASSERT_TRUE(tracker);
    EXPECT_EQ(tracker.get(), getGlobal<IAllocationTracker>().get());
}

namespace {
class CCountingTrackerListener : public CObject, public virtual IAllocationTrackerListener {
public:
    void allocated(int32_t size) override { bytes += size; }
    void freed(int32_t size) override { bytes -= size; }
    std::atomic<int64_t> bytes{0};
};
}  // namespace

TEST(AllocationTracker, ReportsFromManyThreadsWhileListenersComeAndGo) {
    P<CAllocationTracker> tracker = create<CAllocationTracker>();
    P<CCountingTrackerListener> steady = create<CCountingTrackerListener>();
    tracker->addListener(steady.get());
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop) {
            P<CCountingTrackerListener> passing = create<CCountingTrackerListener>();
            tracker->addListener(passing.get());
            tracker->removeListener(passing.get());
        }
    });
    std::vector<std::thread> reporters;
    for (int t = 0; t < 8; ++t)
        reporters.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                tracker->allocated(16);
                tracker->freed(16);
            }
        });
    for (auto& r : reporters) r.join();
    stop = true;
    churn.join();
    EXPECT_EQ(steady->bytes.load(), 0);
}
