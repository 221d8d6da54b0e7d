// The theme update check against local HTTPS servers: one with a certificate of the test CA, one of
// another CA and one for another host name; each answer the service may give.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../../../vesk/test/pump_support.h"
#include "curlpp/Http.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinDownloadUpdateChecker.h"
#include "med_test_support.h"
#include "test_certificates.h"

namespace fs = std::filesystem;

namespace {

// Runs the theme update check against three local HTTPS servers and compares what it leaves in the
// application's settings with what reached the server. The environment makes the certificates and
// starts the servers once. The fixture then resets the shared application object before each test,
// and check() points it at one server and one answer. Each server writes the requests it gets to a
// file, so a test can tell an ignored answer from a request that was never sent. All files lie
// under g_root, which main hands to runInPrivateHome.
fs::path g_root;

using med::test::run;
using med::test::spawn;

bool makeCertificate(const std::string& name, const std::string& ca, const std::string& altNames) {
    return med::test::makeCertificate(g_root, name, ca, altNames);
}

// The defaults, pid -1 and port 0, mean "not running": startup tests the port for zero and
// TearDown signals only a pid above zero.
struct SServer {
    pid_t pid = -1;
    int port = 0;
    std::string posts;  // the file the server appends each request to
};

// Starts the Python server with a certificate made before under the same name, then waits for the
// file in which it reports its port. On a failed start or a timeout the port stays 0, which the
// caller must test.
SServer startServer(const std::string& cert) {
    SServer server;
    std::string portFile = (g_root / (cert + ".port")).string();
    std::string base = (g_root / cert).string();
    // The script is given only the port file's name, so it has to form this name in the same way:
    // "server" gives server.port and server.port.post.
    server.posts = portFile + ".post";
    server.pid = spawn({MED_PYTHON, MED_TEST_DATA "/updatecheck_server.py", portFile, base + ".pem", base + ".key"});
    // At most 200 looks 25 ms apart, so about five seconds. A file that is missing or still empty
    // yields no number and is read again.
    for (int i = 0; i < 200 && server.pid > 0; ++i) {
        std::ifstream in(portFile);
        if (in >> server.port) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return server;
}

SServer g_good, g_foreign, g_otherHost;
bool g_ready = false;

class Servers : public ::testing::Environment {
public:
    void SetUp() override {
        // The two CAs come first because the later calls name them. "foreign" differs from
        // "server" only in its CA and "otherhost" only in its names, so each has a single reason
        // to be refused.
        g_ready = makeCertificate("ca", "", "") && makeCertificate("otherca", "", "") &&
                  makeCertificate("server", "ca", "IP:127.0.0.1,DNS:localhost") &&
                  makeCertificate("foreign", "otherca", "IP:127.0.0.1,DNS:localhost") &&
                  makeCertificate("otherhost", "ca", "DNS:themes.example.org");
        if (!g_ready) return;
        g_good = startServer("server");
        g_foreign = startServer("foreign");
        g_otherHost = startServer("otherhost");
        g_ready = g_good.port && g_foreign.port && g_otherHost.port;
    }
    // Also runs after an early return from SetUp, when the pids are still -1. The guard matters:
    // kill(-1, ...) would signal every process the user may signal. waitpid then reaps the child.
    void TearDown() override {
        for (SServer* s : {&g_good, &g_foreign, &g_otherHost})
            if (s->pid > 0) {
                ::kill(s->pid, SIGTERM);
                ::waitpid(s->pid, nullptr, 0);
            }
    }
};

// A missing file reads as an empty string, so tests need no separate check for it.
std::string readAll(const std::string& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Decodes in a single pass, so an encoded percent sign is not decoded twice: "%2541" becomes
// "%41", not "A". A percent sign without two characters after it is copied as it stands; two that
// are not hex digits make stoi throw.
std::string formDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size()) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The application object is global and outlives each test, so SetUp puts back every setting the
// tests change.
class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_ready) GTEST_SKIP() << "no openssl or python HTTPS server here";
        auto& app = vesk::getGlobal<med::CDivadAvidavApp>();
        if (!app->getInternetManager()) app->initInternetManager(0);
        ASSERT_TRUE(app->getInternetManager());
        app->getSettings().themeServerCAFile = wxString::FromUTF8((g_root / "ca.pem").c_str());
        app->getSettings().lastCheckTimestampMedtheme = "";
        app->getSettings().hasThemeUpdateMedtheme = false;
        app->setThemeProductParameters("{\"language\":\"de-de\",\"name\":\"Frameloom\",\"timestamps\":1}");
        // The presence of this file later proves that a request of this very test arrived.
        // Removing a file that does not exist is no error.
        for (SServer* s : {&g_good, &g_foreign, &g_otherHost}) fs::remove(s->posts);
    }
    // These HTTP settings are shared by the process, so the test CA must not stay in them.
    void TearDown() override { curlpp::http::httpSettings().caFile.clear(); }

    // Runs one check to its end, with what it handed to the GUI thread.
    void check(const SServer& server, const std::string& mode) {
        auto& app = vesk::getGlobal<med::CDivadAvidavApp>();
        // The last part of the address selects the server's answer; the check adds its own
        // "/updatecheck" after it.
        app->getSettings().themeServerAddress =
            wxString::FromUTF8(("https://127.0.0.1:" + std::to_string(server.port) + "/" + mode).c_str());
        {
            // The checker is destroyed at the end of this block, before the events are pumped, so
            // the results are handled when it is already gone.
            med::CSkinDownloadUpdateChecker checker;
            med::startSkinDownloadUpdateCheck(checker);
        }
        // The condition never holds, so the pump runs to its limit: a check that changes nothing
        // gives no sign to wait for.
        vesk::test::pumpEvents([] { return false; }, 30, true);
    }
    med::CDivadAvidavApp::Settings& settings() { return vesk::getGlobal<med::CDivadAvidavApp>()->getSettings(); }
};

TEST_F(UpdateCheck, PostsTheProductWithItsTimestamps) {
    check(g_good, "false");
    const std::string posted = readAll(g_good.posts);
    ASSERT_FALSE(posted.empty());
    std::istringstream lines(posted);
    std::string head, body;
    std::getline(lines, head);
    std::getline(lines, body);
    EXPECT_EQ(head, "/false/updatecheck application/x-www-form-urlencoded");
    // The stored stamp, empty here, replaces whatever "timestamps" the parameters held.
    EXPECT_EQ(formDecoded(body),
              "data={\"language\":\"de-de\",\"name\":\"Frameloom\",\"timestamps\":{\"medtheme\":\"\"}}&version=2");
    EXPECT_EQ(settings().lastCheckTimestampMedtheme, "");
    EXPECT_FALSE(settings().hasThemeUpdateMedtheme);

    // Stamps the service hands out arrive as they were, whatever their characters.
    for (const char* stamp : {"2023-01-02", "2023-01-02T10:00:00+01:00", "a&b=c d%41"}) {
        SCOPED_TRACE(stamp);
        // The server appends, and only the first two lines are read below; without this each round
        // would see the request of the round before.
        fs::remove(g_good.posts);
        settings().lastCheckTimestampMedtheme = stamp;
        check(g_good, "false");
        std::istringstream sent(readAll(g_good.posts));
        std::getline(sent, head);
        std::getline(sent, body);
        // A raw plus in "+01:00" would be decoded as a space, so the stamp has to travel as
        // "%2B01:00".
        EXPECT_EQ(body.find('+'), std::string::npos) << "a space or plus is encoded, never left to be read as a space";
        EXPECT_EQ(formDecoded(body), "data={\"language\":\"de-de\",\"name\":\"Frameloom\",\"timestamps\":{\"medtheme\":\"" +
                                         std::string(stamp) + "\"}}&version=2");
    }
}

TEST_F(UpdateCheck, ANewStampSetsTheStampAndTheFlag) {
    check(g_good, "stamp");
    EXPECT_EQ(settings().lastCheckTimestampMedtheme, "2024-05-01");
    EXPECT_TRUE(settings().hasThemeUpdateMedtheme);
}

TEST_F(UpdateCheck, AnswersThatChangeNothing) {
    const struct {
        const char* name;
        const SServer* server;
        const char* mode;
        // False where the certificate must be refused: the connection ends before a request is
        // sent, so no file appears.
        bool reachesServer;
    } cases[] = {{"false", &g_good, "false", true},
                 {"medtheme false", &g_good, "nothingnew", true},
                 {"another key", &g_good, "other", true},
                 {"404", &g_good, "missing", true},
                 {"broken JSON", &g_good, "broken", true},
                 {"no object", &g_good, "array", true},
                 {"empty body", &g_good, "empty", true},
                 {"another CA", &g_foreign, "stamp", false},
                 {"another host", &g_otherHost, "stamp", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set afresh each round because settings persist. A stamp that is not empty also shows an
        // answer that would wrongly clear it.
        settings().lastCheckTimestampMedtheme = "2020-01-01";
        settings().hasThemeUpdateMedtheme = false;
        check(*c.server, c.mode);
        EXPECT_EQ(settings().lastCheckTimestampMedtheme, "2020-01-01");
        EXPECT_FALSE(settings().hasThemeUpdateMedtheme);
        EXPECT_EQ(fs::exists(c.server->posts), c.reachesServer);
        fs::remove(c.server->posts);
    }
}

TEST_F(UpdateCheck, NoRequestWithoutProductParametersOrAnHttpsAddress) {
    auto& app = vesk::getGlobal<med::CDivadAvidavApp>();
    // None of these is a JSON object, so there is nothing to put the timestamps into and no
    // request may go out.
    for (const char* parameters : {"", "not json", "[1,2]", "\"text\""}) {
        SCOPED_TRACE(parameters);
        app->setThemeProductParameters(parameters);
        check(g_good, "stamp");
        EXPECT_FALSE(fs::exists(g_good.posts));
        EXPECT_FALSE(settings().hasThemeUpdateMedtheme);
    }
    // An empty object is acceptable, which leaves the plain http address as the only reason to
    // refuse.
    app->setThemeProductParameters("{}");
    app->getSettings().themeServerAddress = wxString::Format("http://127.0.0.1:%d/stamp", g_good.port);
    {
        // Started by hand, since check() would replace the address with an https one.
        med::CSkinDownloadUpdateChecker checker;
        med::startSkinDownloadUpdateCheck(checker);
    }
    vesk::test::pumpEvents([] { return false; }, 30, true);
    EXPECT_FALSE(settings().hasThemeUpdateMedtheme);
}

}  // namespace

// The environment is registered before the tests run; GoogleTest takes ownership of it and deletes
// it.
int main(int argc, char** argv) {
    ::testing::AddGlobalTestEnvironment(new Servers());
    return med::test::runInPrivateHome(argc, argv, "med_updatecheck_test", g_root);
}
