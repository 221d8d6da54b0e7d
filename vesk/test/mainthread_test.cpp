// Calls of worker threads run on the main thread and bring back their results and errors.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "vesk/Exception.h"
#include "vesk/win32/MainThreadRunner.h"
#include "vesk/win32/System.h"
#include "vesk/win32/TaskbarProgress.h"

#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::win32;

namespace {

const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_mainthread_test"));

}  // namespace

TEST(MainThreadRunner, RefusedOffTheMainThread) {
    std::string text;
    std::thread worker([&] {
        try {
            create<CMainThreadRunner>();
        } catch (const CError& e) {
            text = e.getText().toStdString();
        }
    });
    worker.join();
    EXPECT_EQ(text, "CMainThreadRunner must be initialized from the main thread of the application");
}

TEST(MainThreadRunner, RunsCallsOnTheMainThreadAndHandsBackResultsAndErrors) {
    P<CMainThreadRunner> runner = create<CMainThreadRunner>();
    const std::thread::id mainId = std::this_thread::get_id();
    std::atomic<bool> done{false};
    int result = 0;
    bool ranOnMain = false;
    std::string errorText;
    bool errorType = false;
    std::thread worker([&] {
        result = runner->run([&] {
            ranOnMain = std::this_thread::get_id() == mainId;
            return 42;
        });
        try {
            runner->run([]() -> int { throw CFileNotFoundError(String(u"gone")); });
        } catch (const CFileNotFoundError& e) {
            errorType = true;
            errorText = e.getText().toStdString();
        } catch (...) {
        }
        // Set on the GUI thread, so the pump below is still running when this call is served.
        runner->run([&] { done = true; });
    });
    while (!done) CSystem::pumpMessage();
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(ranOnMain);
    EXPECT_TRUE(errorType);
    EXPECT_EQ(errorText, "gone");
    // On the main thread itself the call runs at once.
    EXPECT_EQ(runner->run([] { return 7; }), 7);
}

TEST(TaskbarList, ProgressIsAcceptedWithoutEffect) {
    P<CTaskbarList> list = create<CTaskbarList>(nullptr);
    EXPECT_FALSE(list->isAvailable());
    list->setProgress(5, 10);
    list->clearProgress();
}
