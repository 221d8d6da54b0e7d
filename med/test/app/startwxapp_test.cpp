// The whole start and end of the program in-process: the video manager's clean-up thread runs while the
// main loop does and is gone before the settings are written; an autosave of the session goes to the trash.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/evtloop.h>
#include <wx/timer.h>

#include "../../../vesk/test/gtk_box_answerer.h"
#include "med/app/DivadAvidavApp.h"
#include "med/app/Program.h"
#include "med/editor/KMFVideoManager.h"
#include "med_test_support.h"
#include "vesk/ValueStore.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;

// Hands every request to the program's own manager and notes, for each store opened for writing,
// whether the clean-up thread was running at that moment.
class CWatchingStoreManager : public vesk::CObject, public virtual vesk::IValueStoreManager {
public:
    CWatchingStoreManager(vesk::P<vesk::IValueStoreManager> inner, vesk::P<med::CDivadAvidavApp> app)
        : m_inner(std::move(inner)), m_app(std::move(app)) {}

    void addFactory(const vesk::P<vesk::IValueStoreFactory>& factory) override { m_inner->addFactory(factory); }
    void removeFactory(const vesk::P<vesk::IValueStoreFactory>& factory) override { m_inner->removeFactory(factory); }
    vesk::P<vesk::IValueStore> createValueStore(const vesk::IURI& uri, int mode) override {
        if (mode & vesk::kValueStoreWrite) {
            vesk::P<med::CKMFVideoManager> videos = m_app->getVideoManager();
            writes.push_back(videos && videos->isCleanupThreadRunning());
        }
        return m_inner->createValueStore(uri, mode);
    }

    // Whether the thread ran, per store opened for writing, in order.
    std::vector<bool> writes;

private:
    vesk::P<vesk::IValueStoreManager> m_inner;
    vesk::P<med::CDivadAvidavApp> m_app;
};

// Waits for the program's main loop (the splash and the project start dispatch events before it runs),
// notes the thread's state there and leaves the loop as Quit does.
class CInTheMainLoop : public wxTimer {
public:
    explicit CInTheMainLoop(med::CDivadAvidavApp& app) : m_app(app) {}
    void Notify() override {
        wxEventLoopBase* main = wxTheApp->GetMainLoop();
        if (!main || wxEventLoopBase::GetActive() != main) return;
        Stop();
        seen = true;
        vesk::P<med::CKMFVideoManager> videos = m_app.getVideoManager();
        cleanupRunning = videos && videos->isCleanupThreadRunning();
        // As the autosave timer would have written it during the session.
        const wxFileName autosave = m_app.getAutosaveFile();
        fs::create_directories(autosave.GetPath().utf8_string());
        std::ofstream(autosave.GetFullPath().utf8_string()) << "<project/>";
        wxTheApp->ExitMainLoop();
    }
    bool seen = false;
    bool cleanupRunning = false;

private:
    med::CDivadAvidavApp& m_app;
};

TEST(StartWxApp, TheCleanupThreadRunsWithTheMainLoopAndEndsBeforeTheSettingsAreWritten) {
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
    med::test::ScopedGlobal<med::CDivadAvidavApp> global(app);
    auto watch = vesk::create<CWatchingStoreManager>(vesk::getGlobal<vesk::IValueStoreManager>(), app);
    med::test::ScopedGlobal<vesk::IValueStoreManager> stores(watch);
    const fs::path hive = g_root / "home/.config/Tervalon/HKEY_CURRENT_USER.xml";
    ASSERT_FALSE(fs::exists(hive));

    CInTheMainLoop probe(*app);
    probe.Start(20);
    int code = -2;
    {
        // Whatever box the start brings up is answered; none is expected.
        vesk::test::CGtkBoxAnswerer boxes;
        code = med::StartWxApp(*app, MED_TEST_DATA "/projects/background-auto.flmprj");
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    }
    probe.Stop();
    app->setLogManager(nullptr);

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(probe.seen) << "the main loop never ran";
    EXPECT_TRUE(probe.cleanupRunning) << "the clean-up thread was not running in the main loop";
    ASSERT_FALSE(watch->writes.empty()) << "the settings were not written";
    EXPECT_FALSE(watch->writes.back()) << "the clean-up thread still ran when the settings were written";
    EXPECT_TRUE(fs::exists(hive));

    const wxFileName autosave = app->getAutosaveFile();
    const fs::path folder = autosave.GetPath().utf8_string();
    EXPECT_FALSE(fs::exists(folder)) << "the autosave folder stayed";
    const fs::path trashed = g_root / "home/.local/share/Trash/files" / folder.filename() /
                             autosave.GetFullName().utf8_string();
    EXPECT_TRUE(fs::exists(trashed)) << "the autosave is not in the trash: " << trashed;
}

}  // namespace

int main(int argc, char** argv) {
    // No session bus under the test display: the trash is GIO's local one.
    ::setenv("GIO_USE_VFS", "local", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    return med::test::runInPrivateHome(argc, argv, "med_startwxapp_test", g_root);
}
