// The video source manager on a test clock: idle sources closed after 31 to 41 s, busy ones kept,
// and sources destroyed while the cleanup thread works.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "med/media/KMFVideoManager.h"
#include "med/services/MovieDiscHandler.h"
#include "med_test_support.h"

namespace {

std::filesystem::path g_root;

// Time in milliseconds that only the cleanup thread's naps move on.
class CTestClock {
public:
    // The start is given in seconds but kept in milliseconds, so steps shorter than a second add
    // up: with a start of 1000 and a step of 100, ten naps are needed before seconds() reads 1001.
    explicit CTestClock(long startSeconds, long stepMs) : m_ms(startSeconds * 1000), m_stepMs(stepMs) {}
    long seconds() const { return m_ms.load() / 1000; }
    // Time moves before the hook runs, so onNap sees the new second. The hook runs on the thread
    // that naps, which lets a test touch a source at an exact test time.
    void nap() {
        m_ms += m_stepMs;
        if (onNap) onNap(seconds());
        std::this_thread::yield();
    }
    // Read without a lock by the napping thread, so a test must set it before startCleanupThread.
    std::function<void(long)> onNap;

private:
    std::atomic<long> m_ms;
    long m_stepMs;
};

class CFakeVideo : public vesk::CObject, public virtual med::IKMFVideo {
public:
    explicit CFakeVideo(med::CKMFVideoManager& manager) : m_manager(manager) {}
    // Removal comes before the flag is cleared: a close that still runs while removeVideo is at
    // work finds the object alive, and one that came after it would fail the check in close().
    ~CFakeVideo() override {
        m_manager.removeVideo(this);
        m_alive = false;
    }
    void open() override {}
    void close() override {
        EXPECT_TRUE(m_alive);
        std::lock_guard<std::mutex> lock(m_mutex);
        closes.push_back(closedAt ? closedAt() : 0);
        m_closed.notify_all();
    }
    void seek(double) override {}
    const wxImage* getBitmap(double) override { return nullptr; }
    const std::vector<med::CVideoBitmapEntry>* getBitmapRange(double, double, IBitmapRangeListener*) override {
        return nullptr;
    }
    vesk::P<med::CMovieDiscHandlerDisplaySystemInfo> getDisplayInfo() override { return nullptr; }
    // The predicate looks at the recorded closes, so a close that happened before the wait began
    // is not missed. There is no time limit.
    void waitForClose() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_closed.wait(lock, [&] { return !closes.empty(); });
    }

    std::function<long()> closedAt;
    // Written under m_mutex; the tests read it without the lock once stopCleanupThread has
    // returned.
    std::vector<long> closes;

private:
    med::CKMFVideoManager& m_manager;
    std::atomic<bool> m_alive{true};
    std::mutex m_mutex;
    std::condition_variable m_closed;
};

TEST(KMFVideoManager, AnIdleSourceIsClosedAfterThirtyOneToFortyOneSeconds) {
    // The first nap at or after this second makes the one touch.
    for (long start : {1000L, 1005L, 1009L}) {
        CTestClock clock(1000, 100);
        auto manager = vesk::create<med::CKMFVideoManager>([&] { return clock.seconds(); }, [&] { clock.nap(); });
        // The source is used once, somewhere inside the first ten-second wait.
        bool touched = false;
        auto video = vesk::create<CFakeVideo>(*manager);
        video->closedAt = [&] { return clock.seconds(); };
        clock.onNap = [&](long now) {
            if (!touched && now >= start) manager->touchVideo(video.get()), touched = true;
        };
        EXPECT_FALSE(manager->isCleanupThreadRunning());
        manager->startCleanupThread();
        // A second start while the thread runs must still be undone by the single stop below.
        manager->startCleanupThread();
        EXPECT_TRUE(manager->isCleanupThreadRunning());
        video->waitForClose();
        manager->stopCleanupThread();
        EXPECT_FALSE(manager->isCleanupThreadRunning());
        ASSERT_EQ(video->closes.size(), 1u);
        // For a touch at 1005 the close must fall between 1036 and 1046.
        EXPECT_GE(video->closes[0] - start, 31) << start;
        EXPECT_LE(video->closes[0] - start, 41) << start;
        // Closing also drops the source from the manager's list, although the object itself still
        // lives.
        EXPECT_FALSE(manager->isTracked(video.get()));
        // The next request enters it again.
        manager->touchVideo(video.get());
        EXPECT_TRUE(manager->isTracked(video.get()));
    }
}

TEST(KMFVideoManager, ASourceUsedEveryFewSecondsStaysOpen) {
    CTestClock clock(1000, 100);
    auto manager = vesk::create<med::CKMFVideoManager>([&] { return clock.seconds(); }, [&] { clock.nap(); });
    auto busy = vesk::create<CFakeVideo>(*manager);
    auto idle = vesk::create<CFakeVideo>(*manager);
    manager->touchVideo(idle.get());
    long last = 0;
    clock.onNap = [&](long now) {
        // With last at 0 the first nap touches at once; after that a touch follows every five test
        // seconds, far below the idle limit.
        if (now - last >= 5) manager->touchVideo(busy.get()), last = now;
    };
    manager->startCleanupThread();
    idle->waitForClose();
    // Run on until two minutes of test time have passed.
    while (clock.seconds() < 1200) std::this_thread::yield();
    manager->stopCleanupThread();
    EXPECT_TRUE(busy->closes.empty());
    EXPECT_EQ(idle->closes.size(), 1u);
}

TEST(KMFVideoManager, SourcesDestroyedWhilePassesRunAreNeverClosedAfterwards) {
    // Each nap is a whole second, so passes come every hundred test seconds and close everything.
    CTestClock clock(1000, 1000);
    auto manager = vesk::create<med::CKMFVideoManager>([&] { return clock.seconds(); }, [&] { clock.nap(); });
    manager->startCleanupThread();
    // The source dies at the end of each round on this thread, while the cleanup thread may be in
    // a pass. The zero to four extra touches vary its lifetime, so destruction meets different
    // moments of a pass. The check itself sits in CFakeVideo::close.
    auto churn = [&] {
        for (int i = 0; i < 3000; ++i) {
            auto video = std::make_unique<CFakeVideo>(*manager);
            manager->touchVideo(video.get());
            for (int k = 0; k < i % 5; ++k) {
                std::this_thread::yield();
                manager->touchVideo(video.get());
            }
        }
    };
    std::thread first(churn), second(churn);
    first.join();
    second.join();
    manager->stopCleanupThread();
}

TEST(KMFVideoManager, StoppingWithoutAThreadAndDestroyingARunningOne) {
    CTestClock clock(1000, 100);
    auto manager = vesk::create<med::CKMFVideoManager>([&] { return clock.seconds(); }, [&] { clock.nap(); });
    // Stopping before any start must simply return.
    manager->stopCleanupThread();
    manager->startCleanupThread();
    manager = nullptr;  // the destructor stops the thread
    SUCCEED();
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_videomanager_test", g_root); }
