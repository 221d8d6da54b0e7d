#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <latch>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "vesk/Thread.h"
#include "vesk/ThreadLocalStorage.h"
#include "vesk/win32/ThreadImpl.h"

using namespace vesk;

namespace {

// Counts the living objects of its kind.
class CTracked : public CObject {
public:
    explicit CTracked(int v = 0) : value(v) { ++alive; }
    ~CTracked() override { --alive; }
    int value;
    static std::atomic<int> alive;
};
std::atomic<int> CTracked::alive{0};

// On release, stores another object into a storage: a thread-end clean-up that stores again.
class CStoresOnDestruction : public CObject {
public:
    explicit CStoresOnDestruction(CThreadLocalStorage* storage) : m_storage(storage) {}
    ~CStoresOnDestruction() override { m_storage->setObject(adopt<IBase>(new CTracked()).get()); }

private:
    CThreadLocalStorage* m_storage;
};

class ThreadLocals : public ::testing::Test {
protected:
    void SetUp() override {
        CTracked::alive = 0;
        manager = create<CThreadLocalStorageManager>(getGlobal<ISimpleThreadLocalStorageFactory>(),
                                                      getGlobal<IThreadManager>());
    }
    void TearDown() override {
        manager.reset();
        EXPECT_EQ(CTracked::alive.load(), 0);
    }
    P<CThreadLocalStorage> storage() { return create<CThreadLocalStorage>(manager); }

    P<CThreadLocalStorageManager> manager;
};

}  // namespace

TEST_F(ThreadLocals, AThreadThatStoredNothingReadsZeroAndGetsNoRecord) {
    P<CThreadLocalStorage> tls = storage();
    tls->setValue(5);
    int records = manager->getRecordCount();
    std::thread([&] {
        EXPECT_EQ(tls->getValue(), 0);
        EXPECT_EQ(tls->getObject(), nullptr);
    }).join();
    EXPECT_EQ(manager->getRecordCount(), records);
    EXPECT_EQ(tls->getValue(), 5);
}

TEST_F(ThreadLocals, StoringNullReleasesTheObjectOnce) {
    P<CThreadLocalStorage> tls = storage();
    P<CTracked> object = create<CTracked>();
    tls->setObject(object.get());
    EXPECT_EQ(object->getRefCount(), 2);
    EXPECT_EQ(tls->getObject(), object.get());
    EXPECT_EQ(object->getRefCount(), 2) << "getObject adds no reference";
    tls->setObject(object.get());
    EXPECT_EQ(object->getRefCount(), 2) << "storing the same object again keeps one reference";
    tls->setObject(nullptr);
    EXPECT_EQ(object->getRefCount(), 1);
    tls->setObject(nullptr);
    EXPECT_EQ(object->getRefCount(), 1);
}

TEST_F(ThreadLocals, TwoStoragesKeepSeparateValues) {
    P<CThreadLocalStorage> a = storage(), b = storage();
    P<CTracked> x = create<CTracked>(1), y = create<CTracked>(2);
    a->setValue(10);
    b->setValue(20);
    a->setObject(x.get());
    b->setObject(y.get());
    EXPECT_EQ(a->getValue(), 10);
    EXPECT_EQ(b->getValue(), 20);
    EXPECT_EQ(a->getObject(), x.get());
    EXPECT_EQ(b->getObject(), y.get());
    a.reset();
    EXPECT_EQ(x->getRefCount(), 1) << "a storage that goes releases its objects";
    EXPECT_EQ(b->getObject(), y.get());
}

TEST_F(ThreadLocals, FreedIndicesAreHandedOutAgainOnlyWhenTheTopComesDown) {
    std::vector<P<CThreadLocalStorage>> s;
    for (int i = 0; i < 4; ++i) s.push_back(storage());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s[size_t(i)]->getIndex(), i);
    s[1].reset();
    s[2].reset();
    EXPECT_EQ(manager->getNextIndex(), 4) << "freeing a lower index leaves the next index";
    P<CThreadLocalStorage> fifth = storage();
    EXPECT_EQ(fifth->getIndex(), 4);
    fifth.reset();
    EXPECT_EQ(manager->getNextIndex(), 4);
    s[3].reset();
    EXPECT_EQ(manager->getNextIndex(), 1) << "the top comes down past the freed indices";
    P<CThreadLocalStorage> again = storage();
    EXPECT_EQ(again->getIndex(), 1);
    EXPECT_EQ(again->getValue(), 0) << "a reused index starts empty";
    P<CThreadLocalStorage> next = storage();
    EXPECT_EQ(next->getIndex(), 2);
    // Freeing an index twice or one never handed out changes nothing.
    manager->freeIndex(2);
    manager->freeIndex(2);
    manager->freeIndex(99);
    EXPECT_EQ(manager->getNextIndex(), 2);
}

TEST_F(ThreadLocals, PerThreadValuesFromSeveralThreadsAreFreedWhenEachThreadEnds) {
    constexpr int kThreads = 8;
    P<CThreadLocalStorage> tls = storage();
    tls->setValue(-1);
    int baseline = manager->getRecordCount();
    std::barrier allStored(kThreads + 1);
    std::latch mayEnd(1);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            tls->setValue(t);
            tls->setObject(adopt<IBase>(new CTracked(t)).get());
            allStored.arrive_and_wait();
            // Every thread sees its own value while the others hold theirs.
            if (tls->getValue() != t) ++mismatches;
            auto* object = dynamic_cast<CTracked*>(tls->getObject());
            if (!object || object->value != t) ++mismatches;
            mayEnd.wait();
        });
    }
    allStored.arrive_and_wait();
    EXPECT_EQ(CTracked::alive.load(), kThreads);
    EXPECT_EQ(manager->getRecordCount(), baseline + kThreads);
    EXPECT_EQ(tls->getValue(), -1);
    EXPECT_EQ(tls->getObject(), nullptr);
    mayEnd.count_down();
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(CTracked::alive.load(), 0) << "each thread's end releases its objects";
    EXPECT_EQ(manager->getRecordCount(), baseline);
}

TEST_F(ThreadLocals, AnIndexFreedWhileOtherThreadsHoldObjectsReleasesThem) {
    P<CThreadLocalStorage> tls = storage();
    P<CThreadLocalStorage> kept = storage();
    std::latch stored(2), freed(1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            tls->setObject(adopt<IBase>(new CTracked()).get());
            kept->setValue(7);
            stored.count_down();
            freed.wait();
            EXPECT_EQ(kept->getValue(), 7);
        });
    }
    stored.wait();
    EXPECT_EQ(CTracked::alive.load(), 2);
    tls.reset();
    EXPECT_EQ(CTracked::alive.load(), 0);
    freed.count_down();
    for (auto& thread : threads) thread.join();
}

TEST_F(ThreadLocals, RemovingTheCallingThreadsRecord) {
    P<CThreadLocalStorage> tls = storage();
    std::thread([&] {
        tls->setValue(3);
        tls->setObject(adopt<IBase>(new CTracked()).get());
        manager->removeThreadRecord(CThreadLocalStorageManager::kCurrentThread);
        EXPECT_EQ(CTracked::alive.load(), 0);
        EXPECT_EQ(tls->getValue(), 0);
        EXPECT_EQ(tls->getObject(), nullptr);
        tls->setValue(4);
        EXPECT_EQ(tls->getValue(), 4);
    }).join();
    EXPECT_EQ(manager->getRecordCount(), 0);
}

TEST_F(ThreadLocals, RemovingAnotherLivingThreadsRecordEmptiesItSafely) {
    P<CThreadLocalStorage> tls = storage();
    std::latch stored(1), removed(1);
    std::atomic<uint64_t> id{0};
    std::thread worker([&] {
        id = getGlobal<IThreadManager>()->getCurrentThreadId();
        tls->setValue(9);
        tls->setObject(adopt<IBase>(new CTracked()).get());
        stored.count_down();
        removed.wait();
        EXPECT_EQ(tls->getValue(), 0);
        EXPECT_EQ(tls->getObject(), nullptr);
        tls->setObject(adopt<IBase>(new CTracked()).get());
    });
    stored.wait();
    manager->removeThreadRecord(id);
    EXPECT_EQ(CTracked::alive.load(), 0);
    EXPECT_EQ(manager->getRecordCount(), 0);
    removed.count_down();
    worker.join();
    EXPECT_EQ(CTracked::alive.load(), 0) << "the emptied record still goes at the thread's end";
    manager->removeThreadRecord(12345);  // no such thread: nothing happens
}

TEST_F(ThreadLocals, ObjectsStoredWhileAThreadEndsAreReleasedToo) {
    P<CThreadLocalStorage> first = storage(), second = storage();
    std::thread([&] { first->setObject(adopt<IBase>(new CStoresOnDestruction(second.get())).get()); }).join();
    EXPECT_EQ(CTracked::alive.load(), 0);
    EXPECT_EQ(manager->getRecordCount(), 0);
}

TEST_F(ThreadLocals, TheManagerReleasesTheRecordsOfLivingThreadsWhenItGoes) {
    int index = manager->allocateIndex();
    manager->setObject(index, adopt<IBase>(new CTracked()).get());
    std::latch stored(1), done(1);
    std::thread worker([&] {
        manager->setObject(index, adopt<IBase>(new CTracked()).get());
        stored.count_down();
        done.wait();
    });
    stored.wait();
    EXPECT_EQ(CTracked::alive.load(), 2);
    manager.reset();
    EXPECT_EQ(CTracked::alive.load(), 0);
    done.count_down();
    worker.join();
}

TEST(ThreadLocalGlobals, TheGlobalStorageAndFoundationThreads) {
    P<CThreadLocalStorage>& global = getGlobal<CThreadLocalStorage>();
    ASSERT_TRUE(global);
    EXPECT_EQ(&global, &getGlobal<CThreadLocalStorage>());
    global->setValue(42);
    EXPECT_EQ(global->getValue(), 42);

    // A thread started through the foundation gives its record back when its entry returns.
    P<CThreadLocalStorage> tls = create<CThreadLocalStorage>();
    P<CTracked> object = create<CTracked>();
    class CEntry : public CObject, public virtual ICallback {
    public:
        CEntry(CThreadLocalStorage* s, IBase* o) : m_storage(s), m_object(o) {}
        void call() override { m_storage->setObject(m_object); }

    private:
        CThreadLocalStorage* m_storage;
        IBase* m_object;
    };
    P<IThread> thread = createThread(adopt<ICallback>(new CEntry(tls.get(), object.get())));
    EXPECT_TRUE(thread->join(0));
    EXPECT_EQ(object->getRefCount(), 1);
}

TEST(ThreadManager, IdentifiesThreadsAndSleeps) {
    P<IThreadManager> threads = getGlobal<IThreadManager>();
    uint64_t mine = threads->getCurrentThreadId();
    EXPECT_EQ(threads->getCurrentThreadId(), mine);
    std::set<uint64_t> ids{mine};
    std::mutex lock;
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
        workers.emplace_back([&] {
            uint64_t id = threads->getCurrentThreadId();
            std::lock_guard<std::mutex> guard(lock);
            ids.insert(id);
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(ids.size(), 5u);
    threads->sleep(1);
}

TEST(SimpleThreadLocalStorage, SlotsSeparateThreads) {
    P<ISimpleThreadLocalStorage> slot = getGlobal<ISimpleThreadLocalStorageFactory>()->create();
    int here = 0;
    EXPECT_TRUE(slot->set(&here));
    EXPECT_EQ(slot->get(), &here);
    std::thread([&] {
        EXPECT_EQ(slot->getValue(), nullptr);
        int there = 0;
        EXPECT_TRUE(slot->setValue(&there));
        EXPECT_EQ(slot->get(), &there);
    }).join();
    EXPECT_EQ(slot->get(), &here);
}

namespace {

// One thread's slot that refuses to store while told to, as a platform out of memory does.
class CRefusingSlot : public CObject, public virtual ISimpleThreadLocalStorage {
public:
    bool set(void* value) override {
        if (refuse) return false;
        stored = value;
        return true;
    }
    void* get() override { return stored; }
    void* stored = nullptr;
    bool refuse = false;
};

class CRefusingSlotFactory : public CObject, public virtual ISimpleThreadLocalStorageFactory {
public:
    using ISimpleThreadLocalStorageFactory::create;
    void create(P<ISimpleThreadLocalStorage>& out) override { out = slot; }
    void createWithThreadExit(P<ISimpleThreadLocalStorage>& out, ThreadExitFunction) override { out = slot; }
    P<CRefusingSlot> slot = vesk::create<CRefusingSlot>();
};

}  // namespace

TEST(ThreadLocalSlotRefusal, AWriteTheSlotCannotHoldFailsAndLeavesNoRecord) {
    CTracked::alive = 0;
    P<CRefusingSlotFactory> slots = create<CRefusingSlotFactory>();
    {
        P<CThreadLocalStorageManager> manager = create<CThreadLocalStorageManager>(slots, getGlobal<IThreadManager>());
        P<CThreadLocalStorage> tls = create<CThreadLocalStorage>(manager);
        slots->slot->refuse = true;
        EXPECT_THROW(tls->setValue(5), std::bad_alloc);
        EXPECT_THROW(tls->setObject(adopt<IBase>(new CTracked()).get()), std::bad_alloc);
        EXPECT_EQ(CTracked::alive.load(), 0) << "a refused object is not kept";
        EXPECT_EQ(manager->getRecordCount(), 0);
        EXPECT_EQ(tls->getValue(), 0);
        slots->slot->refuse = false;
        tls->setValue(6);
        EXPECT_EQ(tls->getValue(), 6);
        EXPECT_EQ(manager->getRecordCount(), 1);
    }
    EXPECT_EQ(slots->slot->getRefCount(), 1) << "the manager gave its slot back";
}

TEST(ThreadLocalSlotRefusal, ARecordTheSlotCannotLetGoIsEmptiedAndKept) {
    CTracked::alive = 0;
    P<CRefusingSlotFactory> slots = create<CRefusingSlotFactory>();
    {
        P<CThreadLocalStorageManager> manager = create<CThreadLocalStorageManager>(slots, getGlobal<IThreadManager>());
        P<CThreadLocalStorage> tls = create<CThreadLocalStorage>(manager);
        tls->setValue(7);
        tls->setObject(adopt<IBase>(new CTracked()).get());
        slots->slot->refuse = true;
        manager->removeThreadRecord(CThreadLocalStorageManager::kCurrentThread);
        EXPECT_EQ(manager->getRecordCount(), 0);
        EXPECT_EQ(CTracked::alive.load(), 0) << "the record's objects are released";
        // The slot still leads to the record: it reads empty, never freed memory.
        EXPECT_NE(slots->slot->stored, nullptr);
        EXPECT_EQ(tls->getValue(), 0);
        EXPECT_EQ(tls->getObject(), nullptr);
    }
    EXPECT_EQ(CTracked::alive.load(), 0);
}
