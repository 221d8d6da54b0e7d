/*
 * Checks whom a mutex keeps out: other threads for the in-process kind, other processes for the
 * named one. Because a holder may lock again, contention is provoked from a second thread or a
 * forked child.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "vesk/Exception.h"
#include "vesk/Mutex.h"
#include "vesk/String.h"

using namespace vesk;

TEST(Mutexes, InProcessMutexIsReentrantAndExcludesOthers) {
    P<IMutex> m = createMutex();
    m->lock();
    m->lock();
    std::atomic<int> taken{-1};
    std::thread other([&] { taken = m->tryLock(1000) ? 1 : 0; });
    other.join();
    EXPECT_EQ(taken, 0);  // never waits, whatever the time-out
    m->unlock();
    m->unlock();
    std::thread again([&] {
        taken = m->tryLock(0) ? 1 : 0;
        if (taken) m->unlock();
    });
    again.join();
    EXPECT_EQ(taken, 1);
}

TEST(Mutexes, ScopedLockUnlocksOnException) {
    P<IMutex> m = createMutex();
    try {
        CMutexLock lock(m);
        throw CError(String(u"leave"));
    } catch (const CError&) {
    }
    // Tried on a second thread, since this one would get the lock even if the scope had left it
    // held.
    std::atomic<bool> free{false};
    std::thread t([&] {
        free = m->tryLock(0);
        if (free) m->unlock();
    });
    t.join();
    EXPECT_TRUE(free);
}

TEST(Mutexes, GlobalMutexExcludesOtherProcessesAndIsFreedWhenItsHolderDies) {
    // The name is built before the fork, so parent and child agree on it while a parallel run gets
    // another.
    String name = String::fromStdString("vesk-test-" + std::to_string(::getpid()));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        P<IMutex> held = createGlobalMutex(name);
        held->lock();
        char c = 'x';
        (void)!::write(ready[1], &c, 1);
        for (;;) ::pause();
    }
    char c;
    // Blocks until the child has sent its byte, which it does only after lock(), so the attempts
    // below cannot come too early.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    P<IMutex> mine = createGlobalMutex(name);
    EXPECT_FALSE(mine->tryLock(0));
    EXPECT_FALSE(mine->tryLock(50));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(mine->tryLock(2000));  // abandoned by the dead holder
    mine->lock();                      // and re-entrant for its owner
    mine->unlock();
    mine->unlock();
    ::close(ready[0]);
    ::close(ready[1]);
}
