// The theme server test and the theme download against local HTTPS servers: one with a certificate of the
// test CA, one of another CA and one for another host name.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <webkit2/webkit2.h>
#include <wx/timer.h>
#include <wx/webview.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "common/dialog/wx/Webbrowser.h"
#include "med/effects/ThemeDownload.h"
#include "webbrowser/win32/WebBrowserWindow.h"

#include "med/services/DivadAvidavApp.h"
#include "med_test_support.h"
#include "test_certificates.h"
#include "../../../vesk/test/gtk_box_answerer.h"

namespace fs = std::filesystem;

namespace {

// Stays empty until Servers::SetUp has made the folder. Certificates, port files, the program tree
// and downloads all lie below it, so a path built from it during static initialization would be a
// relative one.
fs::path g_root;

using med::test::run;
using med::test::spawn;

// The name becomes the file stem below g_root, as in server.pem and server.key. The two
// authorities are made with an empty ca; the server certificates name the authority that signs
// them, which must exist by then.
bool makeCertificate(const std::string& name, const std::string& ca, const std::string& altNames) {
    return med::test::makeCertificate(g_root, name, ca, altNames);
}

// The defaults mean "not running", and other code relies on both. Port 0 makes g_ready false, and
// pid -1 must never reach kill(), where it would address every process the user may signal.
struct SServer {
    pid_t pid = -1;
    int port = 0;
};

// The server picks its port and reports it through a file, so parallel runs need no fixed port.
// The wait lasts at most 200 × 25 ms = 5 s; after that the port is still 0 and the caller sees the
// failure there, not through an exception.
SServer startServer(const std::string& cert) {
    SServer server;
    std::string portFile = (g_root / (cert + ".port")).string();
    std::string base = (g_root / cert).string();
    server.pid = spawn({MED_PYTHON, MED_TEST_DATA "/https_server.py", portFile, base + ".pem", base + ".key"});
    for (int i = 0; i < 200 && server.pid > 0; ++i) {
        // Opened anew in each round, because the file may not exist yet. A failed read leaves the
        // port at 0, so the loop simply goes on.
        std::ifstream in(portFile);
        if (in >> server.port) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return server;
}

// Shared by all tests of the run and started once, as each start costs a Python process. Tests
// only read them.
SServer g_good, g_foreign, g_otherHost;
bool g_ready = false;

// A global environment and not a fixture: the certificates and servers are made once before the
// first test and outlive the last one.
class Servers : public ::testing::Environment {
public:
    void SetUp() override {
        // mkdtemp writes the final name over the six X characters in place. It therefore gets the
        // string's own buffer, and g_root is assigned only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "med_themedownload_test.XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        g_root = pattern;
        // The order matters, since && stops at the first failure and the authorities must exist
        // before they sign. "foreign" differs from "server" only in its authority, "otherhost"
        // only in its names, so each one breaks a single part of the peer check.
        g_ready = makeCertificate("ca", "", "") && makeCertificate("otherca", "", "") &&
                  makeCertificate("server", "ca", "IP:127.0.0.1,DNS:localhost") &&
                  makeCertificate("foreign", "otherca", "IP:127.0.0.1,DNS:localhost") &&
                  makeCertificate("otherhost", "ca", "DNS:themes.example.org");
        // Without the certificates no server is started. g_ready stays false and the fixtures skip
        // their tests instead of failing them.
        if (!g_ready) return;
        g_good = startServer("server");
        g_foreign = startServer("foreign");
        g_otherHost = startServer("otherhost");
        // One server without a port is enough to turn the fixture tests off, because their tables
        // use all three.
        g_ready = g_good.port && g_foreign.port && g_otherHost.port;
    }
    // Also correct after a partial start, as entries whose pid is still -1 are passed over. Each
    // server is waited for after the signal, so that no zombie stays behind and none still writes
    // into the folder when it is removed.
    void TearDown() override {
        for (SServer* s : {&g_good, &g_foreign, &g_otherHost})
            if (s->pid > 0) {
                ::kill(s->pid, SIGTERM);
                ::waitpid(s->pid, nullptr, 0);
            }
        std::error_code ec;
        fs::remove_all(g_root, ec);
    }
};

std::string address(const SServer& server, const std::string& path) {
    return "https://127.0.0.1:" + std::to_string(server.port) + path;
}

// Gives each test its own application object over a small program tree, with the test CA entered
// in that application's settings only.
class ThemeServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_ready) GTEST_SKIP() << "no openssl or python HTTPS server here";
        // The HTTP settings are shared by the whole process. Clearing the CA file here leaves the
        // application's own setting as the place where these tests name the test CA, so a value
        // from an earlier test cannot decide the result.
        curlpp::http::httpSettings().caFile.clear();
        m_app = vesk::create<med::CDivadAvidavApp>(programTree());
        m_app->getSettings().themeServerCAFile = wxString::FromUTF8((g_root / "ca.pem").c_str());
    }

    // Called for every test on the same path. create_directories accepts folders that already
    // exist and makes missing parents, so repeated calls do no harm.
    static wxFileName programTree() {
        fs::path program = g_root / "program";
        for (const char* f : {"skins/default", "animations", "profile", "filter", "lang", "themes", "skins/graphics",
                              "skins/wxpreview"})
            fs::create_directories(program / f);
        return wxFileName::DirName(wxString::FromUTF8(program.c_str()));
    }

    // Returns the verdict of the connection test and hands out the title and text of the first
    // message box. Both strings are overwritten on each call and are empty if no box appeared, so
    // a loop never sees the values of the round before.
    bool testServer(const SServer& server, const std::string& root, std::string* caption, std::string* message) {
        m_app->getSettings().themeServerAddress = wxString::FromUTF8(address(server, root).c_str());
        // Must exist before the connection test starts: the box is modal, and without an answerer
        // already waiting the call would not return.
        vesk::test::CGtkBoxAnswerer answerer(GTK_RESPONSE_OK, 50);
        bool ok = m_app->testThemeServerConnection();
        *caption = answerer.titles.empty() ? "" : answerer.titles.front();
        *message = answerer.texts.empty() ? "" : answerer.texts.front();
        return ok;
    }

    vesk::P<med::CDivadAvidavApp> m_app;
};

// The success case also expects an empty caption, which means that a working connection shows no
// box at all.
TEST_F(ThemeServerTest, ReachableOnlyWithStatus200AndAVerifiedPeer) {
    std::string caption, message;
    EXPECT_TRUE(testServer(g_good, "", &caption, &message));
    EXPECT_EQ(caption, "");

    // Has a port but no process. It is a local object outside the list that TearDown stops, so its
    // pid of -1 is never used.
    SServer refused;
    refused.port = 1;  // nothing listens on port 1 of the loopback
    // Each entry fails at another stage: the status after a valid handshake, the issuer, the host
    // name, and the TCP connection itself. The user gets the same box for all four.
    const struct {
        const char* name;
        const SServer* server;
        const char* root;
    } failures[] = {{"404", &g_good, "/nothing"},
                    {"another CA", &g_foreign, ""},
                    {"another host", &g_otherHost, ""},
                    {"refused", &refused, ""}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        EXPECT_FALSE(testServer(*f.server, f.root, &caption, &message));
        EXPECT_EQ(caption, "No connection");
        EXPECT_EQ(message, "Could not connect to the theme download server. Please check your internet connection.");
    }
}

// An empty address is a failure like an unreachable server, not a reason to pass silently. The box
// count is asserted first, because front() on an empty vector is undefined.
TEST_F(ThemeServerTest, NoServerAddressIsNoConnection) {
    std::string caption, message;
    m_app->getSettings().themeServerAddress = wxString();
    vesk::test::CGtkBoxAnswerer answerer(GTK_RESPONSE_OK, 50);
    EXPECT_FALSE(m_app->testThemeServerConnection());
    ASSERT_EQ(answerer.titles.size(), 1u);
    EXPECT_EQ(answerer.titles.front(), "No connection");
}

// Downloads through startThemeDownload directly. That call takes no application, so the test CA
// has to come from the process-wide HTTP settings here.
class ThemeDownloadTest : public ThemeServerTest {
protected:
    void SetUp() override {
        // Runs first because it clears the CA file that the next line sets. A skip inside it
        // returns only from the base method; the lines below still run, but the test body does
        // not.
        ThemeServerTest::SetUp();
        curlpp::http::httpSettings().caFile = (g_root / "ca.pem").string();
        m_target = g_root / "download.part";
        // All tests of this fixture share one target path. A file left by an earlier test would
        // make the "no file" checks fail without cause.
        fs::remove(m_target);
    }
    // Resets the process-wide value, including the other CA that a test may have put in, so that
    // later tests start without it.
    void TearDown() override { curlpp::http::httpSettings().caFile.clear(); }

    // Waits for the download with get() and returns the file name and the display name. An
    // exception from starting it or from the transfer reaches the caller, which is what the
    // EXPECT_THROW tests build on.
    std::pair<vesk::String, vesk::String> download(const std::string& path, const vesk::P<med::CHttpListener>& l) {
        auto target = vesk::create<vesk::CURI>(vesk::String::fromStdString("file://" + m_target.string()));
        auto from = vesk::create<vesk::CURI>(vesk::String::fromStdString(address(g_good, path)));
        return med::startThemeDownload(target, from, l).get();
    }

    fs::path m_target;
};

// The pair holds two independent names: the one for the file, and the one for display, which may
// contain characters outside ASCII. The exact size shows that the body arrived complete, not just
// that a file was made.
TEST_F(ThemeDownloadTest, TakesTheBaseNameAndTheNativeName) {
    auto listener = vesk::create<med::CHttpListener>();
    auto [file, name] = download("/theme/good", listener);
    EXPECT_EQ(file.toStdString(), "a.medtheme");
    EXPECT_EQ(name.toStdString(), "Th\xC3\xA8me");
    EXPECT_EQ(fs::file_size(m_target), 200022u);
    EXPECT_DOUBLE_EQ(listener->getProgress(), 1.0);
    EXPECT_TRUE(listener->wasNotified());
}

// The exception type tells the two kinds of failure apart: CURLException for a failed transfer,
// CError for a reply whose file name is refused. In both cases the target must be gone, so a
// caller never finds half a theme.
TEST_F(ThemeDownloadTest, FailuresRaiseAndLeaveNoFile) {
    EXPECT_THROW(download("/theme/gone", vesk::create<med::CHttpListener>()), curlpp::CURLException);
    EXPECT_FALSE(fs::exists(m_target));
    EXPECT_THROW(download("/theme/climbing", vesk::create<med::CHttpListener>()), med::CError);
    EXPECT_FALSE(fs::exists(m_target));
    // From here the server's certificate is signed by an authority that is not the configured one.
    // The path is the same that succeeds in the test above, so only the peer check can make it
    // fail.
    curlpp::http::httpSettings().caFile = (g_root / "otherca.pem").string();
    EXPECT_THROW(download("/theme/good", vesk::create<med::CHttpListener>()), curlpp::CURLException);
    EXPECT_FALSE(fs::exists(m_target));
}

// The good table shows what is cut or kept: folders in front with either kind of slash go, a
// parameter after the name is not part of it, the parameter's own name may be in any case, and
// spaces and the extension's case survive.
TEST(ThemeFileName, IsASafeBaseName) {
    const struct {
        const char* header;
        const char* name;
    } good[] = {{"attachment; filename=\"../../a.medtheme\"", "a.medtheme"},
                {"attachment; filename=b.medtheme; size=3", "b.medtheme"},
                {"attachment;filename=\"C:\\\\x\\\\c.MEDTHEME\"", "c.MEDTHEME"},
                {"attachment; FileName=\"Sommer Urlaub.medtheme\"", "Sommer Urlaub.medtheme"}};
    for (const auto& g : good) EXPECT_EQ(med::themeFileNameOf(g.header).utf8_string(), g.name) << g.header;
    // Refused are names that are missing or empty, that are only dots, that hold a control
    // character, that have nothing before the extension, or that do not end in it. "x.medtheme.sh"
    // has the extension, but not as the last one.
    const char* bad[] = {"attachment; filename=../x", "attachment", "attachment; filename=", "attachment; filename=\"\"",
                         "attachment; filename=\"..\"", "attachment; filename=\"a/.medtheme/..\"",
                         "attachment; filename=\"a\x01.medtheme\"", "attachment; filename=.medtheme",
                         "attachment; filename=\"x.medtheme.sh\""};
    for (const char* b : bad) EXPECT_THROW(med::themeFileNameOf(b), med::CError) << b;
}

// Eight characters without padding give six bytes, of which two form the one accented letter. The
// result must therefore be read as UTF-8 and not byte by byte. Empty input is valid and gives an
// empty name.
TEST(NativeName, DecodesBase64AsUtf8) {
    EXPECT_EQ(med::decodeNativeName("VGjDqG1l").utf8_string(), "Th\xC3\xA8me");
    EXPECT_EQ(med::decodeNativeName("").utf8_string(), "");
}

}  // namespace

// Moves the home and the XDG folders into a temporary place before wx or GTK start, since these
// libraries read the variables early and may keep what they found.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::string pattern = (std::filesystem::temp_directory_path() / "med_themedownload_home.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "cannot make a temporary folder %s: %s\n", pattern.c_str(), std::strerror(errno));
        return 2;
    }
    fs::path home = pattern;
    fs::create_directories(home / "run");
    // The XDG rules demand a runtime folder that only its owner can access, and programs may
    // reject one with wider rights.
    fs::permissions(home / "run", fs::perms::owner_all);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("med_themedownload_test"));
    ::testing::AddGlobalTestEnvironment(new Servers());
    // Environments are set up in the order they were added and torn down in reverse, so the
    // servers stop while wx is still up. The home is removed only after that, and the result is
    // kept across the removal.
    int result = RUN_ALL_TESTS();
    vesk::test::removeProgramHome(home, true);
    return result;
}

// Tests register during static initialization, so those below main run as well. The same path
// yields 200022 bytes in the test above; a listener limited to 1000 must stop the transfer and
// take away what was already written.
TEST_F(ThemeDownloadTest, ABodyBeyondTheLimitStopsAndLeavesNoFile) {
    EXPECT_THROW(download("/theme/good", vesk::create<med::CHttpListener>(1000)), curlpp::CURLException);
    EXPECT_FALSE(fs::exists(m_target));
}

// Decided by the last part of the path: the extension counts in any case, and the query is
// ignored. A dot in a folder name does not disturb it, but a trailing slash or a longer extension
// such as .themes does.
TEST(ThemePage, AThemeAddressEndsTheChoice) {
    EXPECT_TRUE(med::isThemeNavigation("https://127.0.0.1:4443/themes/Sea.THEME?x=1"));
    EXPECT_TRUE(med::isThemeNavigation("https://h/a.b/Sea.theme"));
    EXPECT_FALSE(med::isThemeNavigation("https://h/themes/"));
    EXPECT_FALSE(med::isThemeNavigation("https://h/themes/Sea"));
    EXPECT_FALSE(med::isThemeNavigation("https://h/Sea.theme/"));
    EXPECT_FALSE(med::isThemeNavigation("https://h/Sea.themes"));
}

TEST(ThemePage, ADownloadLandsInsideTheFolderUnderItsName) {
    fs::path folder = g_root / "downloaded";
    fs::create_directories(folder);
    // Writes a new source file for each call. The stream is a temporary that closes at the end of
    // its statement, so the five bytes are on disk before the name is returned.
    auto fresh = [] {
        fs::path file = g_root / "themedownload.medtheme";
        std::ofstream(file) << "theme";
        return wxFileName(file.string());
    };
    wxFileName into = wxFileName::DirName(folder.string());
    wxString base = med::placeDownloadedTheme(fresh(), into, "Sea.medtheme", "Meer");
    // The returned base is the full path without an extension, so both the package and the name
    // file can be derived from it.
    EXPECT_EQ(base.utf8_string(), (folder / "Sea").string());
    EXPECT_TRUE(fs::exists(folder / "Sea.medtheme"));
    EXPECT_EQ(fs::file_size(folder / "Sea.displayname"), 4u);
    // Covers a way up, an absolute path, a wrong extension, a bare extension, a backslash and an
    // empty name. Refusal is reported by an empty result, and the download must remain where it
    // was.
    for (const char* refused : {"../Sea.medtheme", "/etc/x.medtheme", "Sea.exe", ".medtheme", "a\\b.medtheme", ""}) {
        SCOPED_TRACE(refused);
        wxFileName download = fresh();
        EXPECT_TRUE(med::placeDownloadedTheme(download, into, refused, "Name").empty());
        EXPECT_TRUE(download.FileExists());
    }
    // This is where "../Sea.medtheme" would have landed, one level above the target folder.
    EXPECT_FALSE(fs::exists(g_root / "Sea.medtheme"));
    EXPECT_FALSE(fs::exists("/etc/x.medtheme"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Exactly the package and its name file: none of the refused names left anything in the
    // folder.
    EXPECT_EQ(names.size(), 2u);
    // Without a display name no name file is written.
    fs::remove(folder / "Sea.displayname");
    med::placeDownloadedTheme(fresh(), into, "Sea.medtheme", "");
    EXPECT_FALSE(fs::exists(folder / "Sea.displayname"));
}

// The configured address ends in a slash and the page address still has a single one before
// "themes/". The set-up works on the global application, so the values are read back from there.
TEST(ThemePage, SetUpWithItsAddressTextsAndProductParameters) {
    auto& app = vesk::getGlobal<med::CDivadAvidavApp>();
    app->getSettings().themeServerAddress = "https://themes.example:4443/";
    app->getSettings().language = "de-de";
    med::setupThemeBrowser();
    EXPECT_EQ(app->getThemeBrowserPage()->toString().toStdString(), "https://themes.example:4443/themes/");
    EXPECT_EQ(app->getThemePageTexts().size(), 7u);
    EXPECT_EQ(app->getThemePageTexts().at("morvath.sort.caption"), "Sort by");
    // The foundation's objects print their members in name order.
    EXPECT_EQ(app->getThemeProductParameters(),
              "{\"edition\":\"\",\"language\":\"de-de\",\"name\":\"Tervalon Frameloom 2017\",\"productcode\":\"1166\","
              "\"version\":\"1.0.0\"}");
}

// The theme page in the program's browser dialog, served by the local HTTPS server: a click on a theme
// link ends the dialog and the theme arrives in the downloaded-themes folder.
namespace {

// Declared ahead because CPoll::Notify needs it to close a dialog that stays open.
common::dialog::wx::CwxWebbrowser* themeDialog();

// Asks again every 50 ms until the action says it is done; a dialog still open 15 s later is closed and
// the case fails instead of hanging.
class CPoll : public wxTimer {
public:
    // The timer starts at once, but its ticks need a running event loop. They arrive while the
    // modal dialog runs its own loop, which is how a test can act although its own call is
    // blocked.
    explicit CPoll(std::function<bool()> action) : m_action(std::move(action)) { Start(50); }
    void Notify() override {
        if (!m_done) {
            // The action runs again on each tick until it returns true, then never again. Only
            // from that point are ticks counted, so the limit of 300 × 50 ms = 15 s measures how
            // long the dialog takes to react.
            m_done = m_action();
        } else if (++m_after > 300) {
            // Stopped first, so the failure is reported once and the dialog is ended once.
            Stop();
            if (auto* dialog = themeDialog()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->EndModal(wxID_CANCEL);
            }
        }
    }

private:
    std::function<bool()> m_action;
    bool m_done = false;
    int m_after = 0;
};

// Accepts only a dialog that is modal and shown. One that exists but has not entered its modal
// loop yet must not be ended, so the poll sees null and tries again.
common::dialog::wx::CwxWebbrowser* themeDialog() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<common::dialog::wx::CwxWebbrowser*>(window);
            dialog && dialog->IsModal() && dialog->IsShown())
            return dialog;
    return nullptr;
}

// A missing folder gives an empty list through the error code instead of an exception. Sorting is
// needed because a directory is read in no fixed order and the lists are compared as a whole.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ThemeDownloadTest, AThemeChosenOnThePageIsDownloadedIntoTheFolder) {
    if (!wxWebView::IsBackendAvailable(wxWebViewBackendDefault)) GTEST_SKIP() << "no WebKit";
    // The test CA is no system CA: the page's view trusts the one server certificate for this host.
    GError* error = nullptr;
    GTlsCertificate* certificate = g_tls_certificate_new_from_file((g_root / "server.pem").c_str(), &error);
    ASSERT_TRUE(certificate) << (error ? error->message : "");
    // Applies to WebKit's default context and this host only. The page is loaded by WebKit, which
    // does not use the CA file of the HTTP settings. The call keeps no claim on the caller's
    // reference, which is released next.
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_context_get_default(), certificate, "127.0.0.1");
    g_object_unref(certificate);
    m_app->getSettings().themeServerAddress = wxString::FromUTF8(address(g_good, "").c_str());
    m_app->setThemeBrowserPage(vesk::create<vesk::CURI>(vesk::String::fromStdString(address(g_good, "/themes/"))));
    m_app->setThemeProductParameters("{\"name\":\"Tervalon Frameloom 2017\"}");
    m_app->setThemePageTexts({{"morvath.download", "Download"}});
    const fs::path folder = m_app->getDownloadedThemesDir().GetPath().utf8_string();
    // The list is complete before the first removal, so the folder is not changed while it is
    // being read.
    for (const std::string& name : filesIn(folder)) fs::remove(folder / name);

    struct Case {
        const char* what;
        const char* link;  // null: the dialog is closed without a choice
        const char* result;
        std::vector<std::string> files;
    };
    // The order counts: the folder is compared after each case and not emptied between them. The
    // case that leaves files comes last, and the checks below the loop read those files.
    const Case cases[] = {
        {"closed", nullptr, "", {}},
        {"a file name that is no theme", "run", "", {}},
        {"a theme", "sea", "Sea", {"Sea.displayname", "Sea.medtheme"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool acted = false;
        // Must be set up before downloadTheme, which returns only after the dialog has closed. The
        // lambda holds references to the current case and flag; the poll dies with the round, so
        // they stay valid.
        CPoll act([&] {
            auto* dialog = themeDialog();
            if (!dialog) return false;
            if (!c.link) {
                dialog->EndModal(wxID_CANCEL);
            } else {
                auto* window = dynamic_cast<webbrowser::win32::CWebBrowserWindow*>(dialog->getBrowserWindow().get());
                window->getHandler()->getView()->RunScript(
                    wxString::Format("document.getElementById('%s').click()", c.link));
            }
            acted = true;
            return true;
        });
        const wxString result = med::downloadTheme(*m_app, nullptr);
        // The first two cases expect an empty result, which a dialog that never opened would give
        // too. The flag rules that out.
        EXPECT_TRUE(acted);
        if (*c.result)
            EXPECT_EQ(result.utf8_string(), (folder / c.result).string());
        else
            EXPECT_TRUE(result.empty()) << result;
        EXPECT_EQ(filesIn(folder), c.files);
    }
    std::ifstream name(folder / "Sea.displayname", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(name)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "Mar");
    // The page got the form fields with the product parameters and the installed themes.
    std::ifstream page(g_root / "server.port.page");
    std::string posted((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(posted.find("installed_guids"), std::string::npos) << posted;
    EXPECT_NE(posted.find("locale="), std::string::npos) << posted;
}

}  // namespace
