/*
 * Checks signals and mutexes through their factory functions, first inside one process and then
 * between two. The signal tests pin down that a set signal stays set until reset, so one set frees
 * every waiter, even one that arrives late. The mutex tests try the lock from a second thread,
 * because the owning thread may lock again and its own attempt would prove nothing. For a lock
 * whose owner dies, a forked child takes a named mutex, reports through a pipe and is then killed.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "vesk/Exception.h"
#include "vesk/Mutex.h"
#include "vesk/Signal.h"
#include "vesk/String.h"
#include "vesk/win32/Mutex.h"
#include "vesk/win32/Signal.h"

using namespace vesk;

TEST(Signals, StayUntilResetForAnyNumberOfTests) {
    P<ISignal> s = createSignal();
    EXPECT_NE(dynamicCast<win32::CSignalImpl>(s.get()), nullptr);
    EXPECT_FALSE(s->isSet());
    EXPECT_FALSE(s->wait(0));
    s->set();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(s->isSet());
        EXPECT_TRUE(s->wait(0));
        EXPECT_TRUE(s->wait(-1));
        EXPECT_TRUE(s->wait(10));
    }
    s->reset();
    EXPECT_FALSE(s->isSet());
    EXPECT_FALSE(s->wait(0));
    EXPECT_FALSE(s->wait(1));
}

TEST(Signals, WaitWithoutLimitReturnsWhenAnotherThreadSets) {
    P<ISignal> s = createSignal();
    P<ISignal> waiting = createSignal();
    std::atomic<int> released{0};
    std::thread waiters[3];
    for (auto& w : waiters)
        w = std::thread([&] {
            waiting->set();
            if (s->wait(-1)) ++released;
        });
    // Proves only that at least one waiter has started. The other two may reach their wait after
    // the set, and still pass because the signal stays set.
    EXPECT_TRUE(waiting->wait(-1));
    s->set();  // one set releases every waiter
    for (auto& w : waiters) w.join();
    EXPECT_EQ(released, 3);
}

TEST(Signals, OnlyTheLow32BitsOfTheTimeOutCount) {
    P<ISignal> s = createSignal();
    // 2^32 has no low bits: it does not wait at all; -1 in the low half alone still means no limit.
    EXPECT_FALSE(s->wait(int64_t(1) << 32));
    std::thread setter([&] { s->set(); });
    // The low half is all ones, which is -1 as a signed 32-bit number, so this blocks until the
    // setter thread runs.
    EXPECT_TRUE(s->wait(int64_t(0x7FFFFFFFFFFFFFFF) | 0xFFFFFFFF));
    setter.join();
}

TEST(Signals, FactoryMakesANewUnsetSignalEachCall) {
    P<ISignalFactory>& factory = getGlobal<ISignalFactory>();
    P<ISignal> a = factory->createSignal(), b = factory->createSignal();
    ASSERT_NE(a.get(), b.get());
    a->set();
    EXPECT_FALSE(b->isSet());
}

TEST(InProcessMutex, ATryFromAnotherThreadNeverWaitsAndTheOwnerMayLockTwice) {
    P<IMutex> m = createMutex();
    EXPECT_NE(dynamicCast<win32::CMutexImpl>(m.get()), nullptr);
    m->lock();
    m->lock();
    std::atomic<int> taken{-1};
    // The largest time-out would hang the join if it were honoured, so a result of 0 also shows
    // that the try returned at once.
    std::thread([&] { taken = m->tryLock(0xFFFFFFFFu) ? 1 : 0; }).join();
    EXPECT_EQ(taken, 0);
    m->unlock();
    std::thread([&] { taken = m->tryLock(0) ? 1 : 0; }).join();
    EXPECT_EQ(taken, 0);  // still held once
    m->unlock();
    std::thread([&] {
        taken = m->tryLock(0) ? 1 : 0;
        if (taken) m->unlock();
    }).join();
    EXPECT_EQ(taken, 1);
}

namespace {
String uniqueName(const char* what) {
    return String::fromStdString(std::string("vesk-signal-test-") + what + "-" + std::to_string(::getpid()));
}

// A child that holds the named mutex until it is killed.
pid_t startHolder(const String& name) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    pid_t child = ::fork();
    if (child == 0) {
        // Made after the fork, so the parent has no share in this object. The byte is written only
        // once the lock is held, so the parent's read doubles as the signal that the mutex is
        // taken.
        P<IMutex> held = createGlobalMutex(name);
        held->lock();
        char c = 'x';
        (void)!::write(ready[1], &c, 1);
        for (;;) ::pause();
    }
    char c = 0;
    if (child > 0 && ::read(ready[0], &c, 1) != 1) child = -1;
    ::close(ready[0]);
    ::close(ready[1]);
    return child;
}
}  // namespace

TEST(GlobalMutex, AnAbandonedMutexIsTakenByTheNextLock) {
    const String name = uniqueName("abandoned");
    pid_t child = startHolder(name);
    ASSERT_GT(child, 0);
    P<IMutex> mine = createGlobalMutex(name);
    EXPECT_FALSE(mine->tryLock(0));
    std::atomic<bool> locked{false};
    // Whether this thread reaches lock before or after the kill does not matter: both orders must
    // end with the lock taken. It also unlocks here, on the thread that locked.
    std::thread locker([&] {
        mine->lock();  // blocks until the holder dies, then takes it without an error
        locked = true;
        mine->unlock();
    });
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    locker.join();
    EXPECT_TRUE(locked);
}

TEST(GlobalMutex, TwoObjectsOfOneNameExcludeEachOtherAcrossThreads) {
    const String name = uniqueName("threads");
    P<IMutex> first = createGlobalMutex(name);
    P<IMutex> second = createGlobalMutex(name);
    first->lock();
    std::atomic<int> taken{-1};
    // The start value -1 tells a thread that never stored a result from one that was refused,
    // which stores 0.
    std::thread([&] { taken = second->tryLock(20) ? 1 : 0; }).join();
    EXPECT_EQ(taken, 0);
    first->unlock();
    std::thread([&] {
        taken = second->tryLock(0) ? 1 : 0;
        if (taken) second->unlock();
    }).join();
    EXPECT_EQ(taken, 1);
}

TEST(GlobalMutex, ANameWithPathCharactersStaysInTheRuntimeFolder) {
    P<IMutex> m = createGlobalMutex(String(u"../../etc/Global\\frameloom"));
    auto* global = dynamicCast<win32::CGlobalMutexImpl>(m.get());
    ASSERT_NE(global, nullptr);
    const std::string path = global->getLockFilePath();
    EXPECT_EQ(path.find("/../"), std::string::npos) << path;
    // Shows that the cleaned name still gives a lock that can be taken, not merely a harmless
    // path.
    ASSERT_TRUE(m->tryLock(0));
    m->unlock();
}
