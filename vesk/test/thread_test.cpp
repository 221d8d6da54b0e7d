/*
 * Runs small jobs on threads from the thread manager and checks joining, reference counts,
 * priorities, thread-local slots and bound calls. Where timing matters, a job and its test take
 * turns through three signals: started says the thread is inside the call, go holds it there until
 * the test lets it continue, and done says it ended normally. The test sets up a job before its
 * thread starts and reads the results after a join or after done. A job whose go is never set
 * would block an unlimited join for good.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "vesk/Exception.h"
#include "vesk/Signal.h"
#include "vesk/Thread.h"
#include "vesk/win32/ThreadImpl.h"
#include "vesk/win32/ThreadManager.h"

using namespace vesk;

namespace {
// A job that runs until it is let go and reports what it saw.
class CJob : public CObject {
public:
    void run() {
        started->set();
        go->wait(-1);
        // Thrown after go but before the count and done, so a failed job shows as runs == 0 with
        // done not set.
        if (fail) throw std::runtime_error("the job failed");
        // On Linux the nice value belongs to the single thread, and asking with its thread id
        // reads just that one. It is read after go, so a priority set while the job was held is
        // already in force.
        nice = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
        ++runs;
        done->set();
    }
    P<ISignal> started = createSignal();
    P<ISignal> go = createSignal();
    P<ISignal> done = createSignal();
    std::atomic<int> runs{0};
    // -100 is outside the nice range of -20 to 19 and so means that the job never got as far as
    // reading it.
    std::atomic<int> nice{-100};
    bool fail = false;
};

// With counted false the call holds no reference, and the caller must keep the job alive until the
// thread has finished with it.
P<IThread> startJob(CJob* job, bool counted) {
    return getGlobal<IThreadManager>()->createThread(TBoundCall(job, &CJob::run, counted));
}
}  // namespace

TEST(Threads, JoinWithoutLimitWaitsForTheCallAndThenAnswersAtOnce) {
    P<CJob> job = create<CJob>();
    P<IThread> thread = startJob(job.get(), false);
    ASSERT_TRUE(job->started->wait(-1));
    // join(0) waits without limit, so go has to be set from another thread while this one may
    // already be blocked.
    std::thread letGo([&] { job->go->set(); });
    EXPECT_TRUE(thread->join(0));
    EXPECT_EQ(job->runs, 1);
    EXPECT_TRUE(thread->join(0));
    EXPECT_TRUE(thread->join(5));
    letGo.join();
}

TEST(Threads, JoinWithALimitThatRunsOutRaisesAndTheThreadMayBeJoinedAgain) {
    P<CJob> job = create<CJob>();
    P<IThread> thread = startJob(job.get(), false);
    try {
        thread->join(10);
        FAIL() << "join returned";
    } catch (const CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "timeout for thread join reached");
    }
    // The expired limit gave up only the waiting: the job is still held at go and runs to its end
    // after it is set.
    EXPECT_FALSE(job->done->isSet());
    job->go->set();
    EXPECT_TRUE(thread->join(0));
    EXPECT_EQ(job->runs, 1);
}

TEST(Threads, ACountedCallHoldsItsObjectAndAnObservingOneDoesNot) {
    for (bool counted : {true, false}) {
        SCOPED_TRACE(counted);
        P<CJob> job = create<CJob>();
        P<IThread> thread = startJob(job.get(), counted);
        ASSERT_TRUE(job->started->wait(-1));
        // The test holds one reference and a counted call adds the second. The wait for started
        // makes sure that the thread is inside the call while this is read.
        EXPECT_EQ(job->getRefCount(), counted ? 2 : 1);
        job->go->set();
        thread->join(0);
        thread = nullptr;  // the thread released its self-reference before the finished signal was seen
        // The last reference of the thread object may still be on its way out on the thread.
        for (int i = 0; i < 1000 && job->getRefCount() != 1; ++i) getGlobal<IThreadManager>()->sleep(1);
        // The loop gives up after 1000 sleeps, so a reference that is never released fails here
        // instead of hanging the test.
        EXPECT_EQ(job->getRefCount(), 1);
    }
}

TEST(Threads, DroppingTheLastOutsideReferenceNeitherStopsNorDestroysTheThread) {
    P<CJob> job = create<CJob>();
    startJob(job.get(), true);  // the returned reference goes at once
    ASSERT_TRUE(job->started->wait(-1));
    job->go->set();
    // No thread object is left to join, so done is the only way to learn that the job ran to its
    // end.
    EXPECT_TRUE(job->done->wait(-1));
    EXPECT_EQ(job->runs, 1);
}

TEST(Threads, AnExceptionOfTheCallEndsOnlyItsThread) {
    P<CJob> job = create<CJob>();
    // Set before the thread exists, since fail is a plain bool that the thread reads.
    job->fail = true;
    P<IThread> thread = startJob(job.get(), true);
    job->go->set();
    EXPECT_TRUE(thread->join(0));
    EXPECT_EQ(job->runs, 0);
    // The process goes on and can start the next thread.
    P<CJob> next = create<CJob>();
    // The signal stays set, so a job whose go came before its start passes straight through the
    // wait.
    next->go->set();
    EXPECT_TRUE(startJob(next.get(), true)->join(0));
    EXPECT_EQ(next->runs, 1);
}

TEST(Threads, PrioritiesFollowTheLevelTable) {
    const int base = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    struct Case {
        uint32_t level;
        int nice;
    };
    // Levels 0 to 3 go from nice 19 up to normal and 4 to 6 go above it, so 4 is not next to 3 in
    // effect. Levels outside the table, here 7 and 100, behave as normal.
    const Case cases[] = {{0, 19}, {1, 10}, {2, 5}, {3, 0}, {7, 0}, {100, 0}, {4, -5}, {5, -10}, {6, -20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        P<CJob> job = create<CJob>();
        P<IThread> thread = startJob(job.get(), true);
        EXPECT_NO_THROW(thread->setPriority(c.level));
        job->go->set();
        thread->join(0);
        const int expected = c.nice < -20 ? -20 : c.nice;
        if (expected < base) {
            // Raising a priority may be refused without privilege; that only leaves it as it was.
            EXPECT_TRUE(job->nice == expected || job->nice == base) << job->nice;
        } else {
            EXPECT_EQ(job->nice, expected);
        }
        // A finished thread takes a priority without touching any other thread.
        EXPECT_NO_THROW(thread->setPriority(c.level));
    }
    // On Linux a thread id of 0 means the caller, so a priority given to a finished thread could
    // land on this one. The unchanged value shows that it did not.
    EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(::gettid())), base);
}

TEST(Threads, TheMainThreadIsTheEarliestCreatedOneWhoeverAsksFirst) {
    P<IThreadManager> manager;
    createThreadManager(manager);
    std::atomic<int> workerAnswer{-1};
    // The worker asks before the first thread ever does, so a manager that took the first asker
    // for the main thread would fail. The join comes before the answer is read.
    std::thread([&] { workerAnswer = manager->isMainThread() ? 1 : 0; }).join();
    EXPECT_EQ(workerAnswer, 0);
    EXPECT_TRUE(manager->isMainThread());
    EXPECT_EQ(::gettid(), ::getpid());  // the test runs on the process's first thread

    class CAsk : public CObject {
    public:
        void run() { answer = getGlobal<IThreadManager>()->isMainThread() ? 1 : 0; }
        std::atomic<int> answer{-1};
    };
    P<CAsk> ask = create<CAsk>();
    createThread(TBoundCall(ask.get(), &CAsk::run, true))->join(0);
    EXPECT_EQ(ask->answer, 0);
    EXPECT_TRUE(getGlobal<IThreadManager>()->isMainThread());
}

TEST(Threads, ASlotValueIsNotSeenByAnotherThread) {
    P<ISimpleThreadLocalStorage> slot = getGlobal<ISimpleThreadLocalStorageFactory>()->create();
    int here = 1;
    slot->setValue(&here);
    class CRead : public CObject {
    public:
        void run() {
            // Read before anything is stored, so it must be null although the creating thread has
            // already set the slot.
            seen = slot->getValue();
            int mine = 2;
            slot->setValue(&mine);
            own = slot->getValue() == &mine;
        }
        ISimpleThreadLocalStorage* slot = nullptr;
        // Starts as a non-null address, so a null seen afterwards proves that run really read the
        // slot.
        void* seen = &seen;
        bool own = false;
    };
    P<CRead> read = create<CRead>();
    // A plain pointer is enough because the test holds the slot until after the join.
    read->slot = slot.get();
    createThread(TBoundCall(read.get(), &CRead::run, true))->join(0);
    EXPECT_EQ(read->seen, nullptr);
    EXPECT_TRUE(read->own);
    EXPECT_EQ(slot->getValue(), &here);
}

TEST(Threads, TwoSlotsOfTheFactoryAreIndependent) {
    P<ISimpleThreadLocalStorageFactory> factory = getGlobal<ISimpleThreadLocalStorageFactory>();
    // The factory is one shared object, while each create gives a new slot.
    EXPECT_EQ(factory.get(), getGlobal<ISimpleThreadLocalStorageFactory>().get());
    P<ISimpleThreadLocalStorage> first = factory->create();
    P<ISimpleThreadLocalStorage> second = factory->create();
    ASSERT_NE(first.get(), second.get());
    EXPECT_EQ(first->getValue(), nullptr);
    EXPECT_EQ(second->getValue(), nullptr);
    int a = 1, b = 2;
    first->setValue(&a);
    EXPECT_EQ(second->getValue(), nullptr);
    second->setValue(&b);
    EXPECT_EQ(first->getValue(), &a);
    EXPECT_EQ(second->getValue(), &b);
    first->setValue(nullptr);
    EXPECT_EQ(first->getValue(), nullptr);
    EXPECT_EQ(second->getValue(), &b);
}

TEST(BoundCalls, RunTheMethodOnTheReceiverAndCountOnlyWhenAsked) {
    class CPart {
    public:
        void hit() { ++hits; }
        int hits = 0;
    };
    class COwner : public CObject {
    public:
        CPart part;
    };
    P<COwner> owner = create<COwner>();
    {
        // The object to hold and the object to call are given separately: CPart has no reference
        // count, so the call keeps the owner of the part alive instead.
        TBoundCall counted(owner.get(), true, &owner->part, &CPart::hit);
        EXPECT_EQ(owner->getRefCount(), 2);
        TBoundCall copy = counted;
        EXPECT_EQ(owner->getRefCount(), 3);
        // Assigning to itself must leave the count at 3. Only the empty call assigned next gives
        // one reference back, which makes it 2.
        copy = copy;
        copy = TBoundCall();
        EXPECT_EQ(owner->getRefCount(), 2);
        counted();
        TBoundCall observing(owner.get(), false, &owner->part, &CPart::hit);
        observing.call();
        EXPECT_EQ(owner->getRefCount(), 2);
        EXPECT_FALSE(observing.isCounted());
    }
    // Leaving the block destroys the counted call and its reference. The observing one had none to
    // give back.
    EXPECT_EQ(owner->getRefCount(), 1);
    // One hit came through the call operator and one through call(), the latter without a
    // reference held.
    EXPECT_EQ(owner->part.hits, 2);
    TBoundCall empty;
    EXPECT_TRUE(empty.isEmpty());
    // Calling an empty one does nothing.
    empty.call();
}

TEST(Threads, AThreadOfACallbackRecordHoldsTheRecord) {
    class CCount : public CObject {
    public:
        void run() { ++runs; }
        std::atomic<int> runs{0};
    };
    P<CCount> count = create<CCount>();
    P<ICallback> record = makeMemberCallback(count.get(), &CCount::run, true);
    P<IThread> thread = createThread(record);
    // Gives up the test's own reference, so from here on the record has to be kept alive by the
    // thread.
    record = nullptr;
    EXPECT_TRUE(thread->join(0));
    EXPECT_EQ(count->runs, 1);
}
