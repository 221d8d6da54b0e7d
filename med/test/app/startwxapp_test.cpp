// The whole start and end of the program in-process: the video manager's clean-up thread runs while the
// main loop does and is gone before the settings are written; an autosave of the session goes to the trash;
// after the library's OK the end of the program waits for the thumbnails still to come.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "../../../vesk/test/gtk_box_answerer.h"
#include "med/services/DivadAvidavApp.h"
#include "med/app/Program.h"
#include "med/media/KMFVideoManager.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxVideoItemResolver.h"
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
    // kept: the session began with an autosave it could not restore, and autosaved beside it.
    explicit CInTheMainLoop(med::CDivadAvidavApp& app, bool kept = false) : m_app(app), m_kept(kept) {}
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
        std::ofstream(autosave.GetFullPath().utf8_string()) << (m_kept ? "<kept/>" : "<project/>");
        if (m_kept) {
            m_app.setAutosaveKept(true);
            std::ofstream(m_app.getLaterAutosaveFile().GetFullPath().utf8_string()) << "<project/>";
        }
        wxTheApp->ExitMainLoop();
    }
    bool seen = false;
    bool cleanupRunning = false;

private:
    med::CDivadAvidavApp& m_app;
    bool m_kept;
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

// The end leaves an autosave kept for the next start as it is, and trashes the one the session made beside it.
TEST(StartWxApp, AnAutosaveKeptForTheNextStartOutlivesTheEnd) {
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
    med::test::ScopedGlobal<med::CDivadAvidavApp> global(app);
    CInTheMainLoop probe(*app, true);
    probe.Start(20);
    {
        vesk::test::CGtkBoxAnswerer boxes;
        EXPECT_EQ(med::StartWxApp(*app, MED_TEST_DATA "/projects/background-auto.flmprj"), 0);
    }
    probe.Stop();
    app->setLogManager(nullptr);
    ASSERT_TRUE(probe.seen) << "the main loop never ran";
    const fs::path kept = app->getAutosaveFile().GetFullPath().utf8_string();
    ASSERT_TRUE(fs::exists(kept)) << "the kept autosave went";
    std::ifstream in(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<kept/>");
    const wxFileName later = app->getLaterAutosaveFile();
    EXPECT_FALSE(fs::exists(later.GetFullPath().utf8_string())) << "the session's own autosave stayed";
    EXPECT_TRUE(fs::exists(g_root / "home/.local/share/Trash/files" / later.GetFullName().utf8_string()))
        << "the session's own autosave is not in the trash";
    fs::remove_all(kept.parent_path());
}

// In the main loop, once the "-open" project is there: one more picture whose thumbnail is still to come,
// then the library's OK, which leaves the loop without a close.
class CLibraryOkInTheMainLoop : public wxTimer {
public:
    explicit CLibraryOkInTheMainLoop(wxFileName picture) : m_picture(std::move(picture)) {}
    void Notify() override {
        if (accepted) return;
        wxEventLoopBase* main = wxTheApp->GetMainLoop();
        if (!main || wxEventLoopBase::GetActive() != main) return;
        med::CSlideshowEditorFrame* frame = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* f = dynamic_cast<med::CSlideshowEditorFrame*>(window)) frame = f;
        if (!frame || !frame->getTrackList()->hasContent()) return;
        // The project's own thumbnails first: once they are made the worker ends, and the next one waits
        // before its first picture, so that the end finds it pending.
        resolver = frame->getTrackList()->getResolver();
        if (resolver->getPendingCount() > 0) {
            m_quiet = 0;
            return;
        }
        if (++m_quiet < 10) return;
        accepted = true;
        resolver->setStartDelayMs(1500);
        frame->getTrackList()->addPicture(m_picture, 4, -1, true)->requestThumbnail();
        pendingAtOk = resolver->getPendingCount();
        // Ahead of the window's own close handler, which waits for the thumbnails.
        frame->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            pendingAtClose = resolver->getPendingCount();
            event.Skip();
        });
        wxCommandEvent ok(wxEVT_BUTTON, XRCID("DivadAvidavLibFooterPanel_OkButton"));
        frame->ProcessWindowEvent(ok);
    }
    bool accepted = false;
    int pendingAtOk = 0;
    int pendingAtClose = -1;  // -1: no close event came
    vesk::P<med::CTrackListBoxVideoItemResolver> resolver;

private:
    wxFileName m_picture;
    int m_quiet = 0;
};

TEST(StartWxApp, AfterTheLibrarysOkTheEndWaitsForTheThumbnailsToCome) {
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
    med::test::ScopedGlobal<med::CDivadAvidavApp> global(app);
    const fs::path picture = g_root / "late.jpg";
    wxImage(320, 240).SaveFile(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_JPEG);

    CLibraryOkInTheMainLoop probe{wxFileName(wxString::FromUTF8(picture.string()))};
    probe.Start(20);
    int code = -2;
    {
        vesk::test::CGtkBoxAnswerer boxes;
        code = med::StartWxApp(*app, MED_TEST_DATA "/projects/background-auto.flmprj");
    }
    probe.Stop();
    app->setLogManager(nullptr);

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(probe.accepted) << "the project never came up in the main loop";
    EXPECT_GT(probe.pendingAtOk, 0);
    EXPECT_GT(probe.pendingAtClose, 0) << "the window was not closed, or closed with nothing left to wait for";
    EXPECT_EQ(probe.resolver->getPendingCount(), 0) << "the program ended before the thumbnails were made";
}

}  // namespace

int main(int argc, char** argv) {
    // No session bus under the test display: the trash is GIO's local one.
    ::setenv("GIO_USE_VFS", "local", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    return med::test::runInPrivateHome(argc, argv, "med_startwxapp_test", g_root);
}
