// What the program's start and end hooks do for the disc projects.
#include <gtest/gtest.h>

#include <thread>

#include "authed/data/Movie.h"
#include "authed/data/Preview.h"
#include "authed/data/Startup.h"
#include "authed_test_support.h"
#include "graphics/GraphicElement.h"

using namespace authed::data;

TEST(ProgramHooks, TheStartRegistersTheMenuKindsAndTheFoldersAndTheEndJoinsThePreviews) {
    // Has to run before the first start call: the kind is not registered yet, so creating it
    // throws.
    EXPECT_ANY_THROW(graphics::CSheetItemFormat::NewInstance("movie-image"));
    const wxFileName filter = wxFileName::DirName("/opt/fl/filter"), animations = wxFileName::DirName("/opt/fl/animations");
    const wxFileName themes = wxFileName::DirName("/opt/fl/themes"), downloaded = wxFileName::DirName("/home/u/themes");
    startWithProgram(filter, animations, themes, downloaded);
    // The second call repeats the start with the same folders; the checks below hold only if
    // registering the same kinds twice does no harm.
    startWithProgram(filter, animations, themes, downloaded);
    EXPECT_TRUE(graphics::CSheetItemFormat::NewInstance("movie-image"));
    EXPECT_TRUE(graphics::CSheetItemFormat::NewInstance("authed-state-button-action"));
    EXPECT_EQ(getPathManager()->getPath1(), filter);
    EXPECT_EQ(getPathManager()->getPath2(), animations);
    EXPECT_EQ(getPathManager()->getPath(), themes);
    EXPECT_EQ(getPathManager()->getPath6(), downloaded);

    // A preview still working when the program ends is stopped and joined.
    std::atomic<bool> sawStop{false};
    // The job refers to a local flag, so it must have finished before this test returns. It leaves
    // its loop only once stop is set, and sawStop then proves that it ran to its end.
    CPreviewWorkers::get().start([&](const std::atomic<bool>& stop) {
        while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sawStop = true;
    });
    endWithProgram();
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(CPreviewWorkers::get().running(), 0);
    std::thread::id ranOn;
    // Once the program has ended, a job runs inside start() on the caller's own thread. That is
    // why a plain, non-atomic id can be read right afterwards.
    CPreviewWorkers::get().start([&](const std::atomic<bool>&) { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

AUTHED_TEST_MAIN("authed_startup_test")
