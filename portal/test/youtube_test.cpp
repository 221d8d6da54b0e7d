// The video portal against a fake upload host: sign-in with a fake browser, the metadata, the resumable
// upload of a large file, refused answers and listeners.
#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <fstream>
#include <random>

#include "https_fixture.h"
#include "portal/Portal.h"
#include "vesk/Array.h"
#include "vesk/JsonValueStore.h"

namespace {

httpsfixture::CServers g_servers;
bool g_ready = false;

// Runs the servers once for the whole program, not once per test. If they can't start, g_ready
// stays false and the fixture skips its tests.
class ServersEnvironment : public ::testing::Environment {
public:
    void SetUp() override { g_ready = g_servers.start(PORTAL_PYTHON, PORTAL_TEST_DATA "/portal_server.py"); }
    void TearDown() override { g_servers.stop(); }
};

// Registration happens while globals are initialised, before the tests run. GoogleTest takes
// ownership of the environment, so nothing here may delete it; the variable only gives the call a
// place to run.
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new ServersEnvironment);

vesk::String S(const std::string& text) { return vesk::String::fromStdString(text); }

class CTokenBrowser : public vesk::CObject, public virtual oauth2::ISignInBrowser {
public:
    vesk::String signIn(const vesk::IURI& request, const vesk::String& prefix, int width, int height,
                        bool& closed) override {
        ++shown;
        std::string text = request.toString().toStdString();
        // Takes everything after "state=", 6 characters long, up to the end, so it relies on the
        // state being the request's last parameter.
        std::string state = text.substr(text.find("state=") + 6);
        // The client decodes %20, so the token it sends is "good token". closed is left as the
        // caller set it.
        return prefix + S("#access_token=good%20token&token_type=Bearer&state=" + state);
    }
    int shown = 0;
};

// Counts upload callbacks and refuses once the count reaches stopAfter. With stopAfter 1 the first
// upload callback makes uploads 1, and 1 < 1 is false; the default of 1 << 30 is in practice never
// reached.
class CStopper : public vesk::CObject, public virtual portal::IPortalListener {
public:
    bool onCallback(portal::ICallbackData* data) override {
        if (data->getType() == portal::kUpload) ++uploads;
        return uploads < stopAfter;
    }
    int uploads = 0;
    int stopAfter = 1 << 30;
};

// Steers and questions the fake server through plain GET requests: /mode/ paths choose its
// behaviour, /init and /puts tell what it received. It uses a client of its own, so the portal's
// client and its listeners stay out of it.
std::string get(const std::string& path) {
    auto client = vesk::create<curlpp::http::CHTTPClient>();
    auto request = vesk::create<curlpp::http::CHTTPGetRequest>(vesk::create<vesk::CURI>(S(g_servers.good.url(path))).get());
    auto response = vesk::create<curlpp::http::CHTTPResponse>();
    client->perform(*request, *response);
    return response->getBodyText().toStdString();
}

class YoutubeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still follows.
        if (!g_ready) GTEST_SKIP() << "no openssl or python HTTPS server here";
        // The setting is global to the HTTP library; it lets the client accept the local server's
        // certificate. TearDown puts the defaults back so that it doesn't reach other tests.
        curlpp::http::httpSettings().caFile = g_servers.caFile();
        get("/mode/ok");
        m_file = g_servers.root / "movie.mp4";
    }
    void TearDown() override { curlpp::http::httpSettings() = curlpp::http::SHTTPSettings(); }

    vesk::P<portal::youtube::CYoutube> signedIn() {
        portal::youtube::SYoutubeSettings settings;
        // The provider keeps its default address, because the fake browser makes its answer from
        // the request's text without opening it.
        settings.uploadHost = g_servers.good.url("");
        settings.webSite = "https://videos.example.org";
        // Without a cache or protector no token outlasts the portal, so each new portal signs in
        // through the browser.
        oauth2::SOAuthEnvironment environment{m_browser, nullptr, nullptr, nullptr, nullptr};
        auto youtube = vesk::create<portal::youtube::CYoutube>(settings, environment);
        youtube->setParameter(portal::kClientId, S("id"));
        youtube->setParameter(portal::kClientSecret, S("secret"));
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and can't be
        // used in a function that returns one.
        EXPECT_TRUE(youtube->signIn(nullptr));
        return youtube;
    }

    // Fills the movie file with bytes from a fixed seed, so each run has the same content, and
    // returns its SHA-256 in hex.
    std::string writeFile(size_t bytes) {
        std::vector<unsigned char> data(bytes);
        std::mt19937 random(7);
        for (auto& b : data) b = static_cast<unsigned char>(random());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // an upload opens it.
        std::ofstream(m_file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(bytes));
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(data.data(), data.size(), digest);
        char hex[65];
        // Each call writes two digits and a terminator, which the next call overwrites. The last
        // one starts at 62 and ends at 64, filling the 65 characters exactly.
        for (int i = 0; i < 32; ++i) snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        return hex;
    }

    vesk::P<portal::youtube::IVideo> upload(portal::youtube::CYoutube& youtube) {
        auto tags = vesk::create<vesk::CArray>();
        tags->add(vesk::createUTF8String(reinterpret_cast<const uint8_t*>("a"), 1, 1, vesk::CString::kCopy).get());
        tags->add(vesk::createUTF8String(reinterpret_cast<const uint8_t*>("b"), 1, 1, vesk::CString::kCopy).get());
        auto file = vesk::create<vesk::CURI>(S("file://" + m_file.string()));
        return youtube.upload(*file, S("T"), S("D"), tags.get());
    }

    vesk::P<CTokenBrowser> m_browser = vesk::create<CTokenBrowser>();
    std::filesystem::path m_file;
};

}  // namespace

TEST_F(YoutubeTest, UploadsALargeFileWithItsMetadata) {
    std::string sha = writeFile(50 << 20);
    auto youtube = signedIn();
    auto progress = vesk::create<CStopper>();
    // Goes to the overload for owning pointers; the abort test below passes a raw pointer and so
    // takes the frail one.
    youtube->addListener(vesk::P<portal::IPortalListener>(progress));
    auto video = upload(*youtube);
    ASSERT_TRUE(video);
    // The expected id is the first 16 digits of the file's digest, so a lost or altered byte among
    // the 52428800 sent would show as another address.
    EXPECT_EQ(video->getUri()->toString().toStdString(), "https://videos.example.org/watch?v=" + sha.substr(0, 16));
    // The keys come out in alphabetical order, although upload puts the title first.
    EXPECT_EQ(get("/init"),
              "{\"snippet\":{\"description\":\"D\",\"tags\":[\"a\",\"b\"],\"title\":\"T\"},"
              "\"status\":{\"privacyStatus\":\"public\"}}");
    EXPECT_GT(progress->uploads, 0);
    // False means that the portal was no longer registered with its client, so the upload had
    // already removed it.
    EXPECT_FALSE(youtube->getClient().removeListener(youtube.get()));
}

TEST_F(YoutubeTest, RefusedAnswers) {
    writeFile(1000);
    auto youtube = signedIn();
    for (const char* mode : {"noid", "emptyid"}) {
        get(std::string("/mode/") + mode);
        // A reply without a usable id gives a null video and no exception.
        EXPECT_FALSE(upload(*youtube)) << mode;
    }
    // The upload address must be https on the upload host: else the token goes nowhere.
    for (const char* mode : {"elsewhere", "plain", "nolocation"}) {
        get(std::string("/mode/") + mode);
        EXPECT_THROW(upload(*youtube), portal::CPortalException) << mode;
        // The two uploads above got as far as their PUT, so a count of 0 also relies on the server
        // starting anew when its mode is set.
        EXPECT_EQ(get("/puts"), "0") << mode;
    }
}

TEST_F(YoutubeTest, InitiationRefusedWithItsStatusAndBody) {
    writeFile(1000);
    portal::youtube::SYoutubeSettings settings;
    settings.uploadHost = g_servers.good.url("");
    struct CWrongToken : vesk::CObject, virtual oauth2::ISignInBrowser {
        vesk::String signIn(const vesk::IURI& request, const vesk::String& prefix, int, int, bool&) override {
            std::string text = request.toString().toStdString();
            return prefix + S("#access_token=bad&token_type=Bearer&state=" + text.substr(text.find("state=") + 6));
        }
    };
    auto youtube = vesk::create<portal::youtube::CYoutube>(
        settings, oauth2::SOAuthEnvironment{vesk::create<CWrongToken>(), nullptr, nullptr, nullptr, nullptr});
    youtube->setParameter(portal::kClientId, S("id"));
    youtube->setParameter(portal::kClientSecret, S("secret"));
    // Sign-in succeeds even with a bad token, since nothing checks it against the upload host
    // until the first request of upload.
    ASSERT_TRUE(youtube->signIn(nullptr));
    try {
        upload(*youtube);
        FAIL();
    } catch (const portal::CPortalException& e) {
        EXPECT_EQ(e.getCode(), 401);
        // The server's body follows the word "response" without a separator, because upload simply
        // joins the two.
        EXPECT_EQ(e.getText().toStdString(), "could not initialize video upload: response{\"error\": \"denied\"}");
    }
}

TEST_F(YoutubeTest, AListenersFalseAbortsThePutAndThePortalStopsListening) {
    writeFile(8 << 20);
    auto youtube = signedIn();
    auto stopper = vesk::create<CStopper>();
    stopper->stopAfter = 1;
    youtube->addListener(stopper.get());
    // The abort surfaces as the HTTP library's own exception; upload doesn't turn it into a
    // CPortalException.
    EXPECT_THROW(upload(*youtube), curlpp::CURLException);
    EXPECT_FALSE(youtube->getClient().removeListener(youtube.get()));
    // The abort ends the portal's listening to its client, but the caller's listener stays
    // registered with the portal until it is removed.
    EXPECT_TRUE(youtube->removeListener(stopper.get()));
}

TEST_F(YoutubeTest, SignInNeedsClientIdAndSecret) {
    portal::youtube::SYoutubeSettings settings;
    auto youtube = vesk::create<portal::youtube::CYoutube>(
        settings, oauth2::SOAuthEnvironment{m_browser, nullptr, nullptr, nullptr, nullptr});
    youtube->setParameter(portal::kClientId, S("id"));
    try {
        youtube->signIn(nullptr);
        FAIL();
    } catch (const portal::CPortalException& e) {
        EXPECT_EQ(e.getCode(), 100);
        EXPECT_STREQ(e.what(), "Callback URL is missing");
    }
    // The missing secret is noticed before the OAuth client is made, so no window is shown.
    EXPECT_EQ(m_browser->shown, 0);
    EXPECT_EQ(youtube->getName().toStdString(), "Youtube");
    EXPECT_EQ(youtube->getId()->toString().toStdString(), "{B94AE378-C8B3-418E-BDFD-F0CEDB1908B0}");
}

// A plain TEST without the fixture, so it runs even where the servers can't start.
TEST(YoutubeSettings, TheProgramsSettingsReplaceTheDefaultsOneByOne) {
    auto store = vesk::create<vesk::CJsonValueStore>(vesk::create<vesk::CVariantMap>(), 3);
    portal::youtube::SYoutubeSettings defaults = portal::youtube::readYoutubeSettings(*store);
    EXPECT_EQ(defaults.provider, "https://accounts.google.com");
    EXPECT_EQ(defaults.endpointPath, "/o/oauth2/auth");
    EXPECT_EQ(defaults.redirect, "http://127.0.0.1/success.php");
    EXPECT_EQ(defaults.uploadHost, "https://www.googleapis.com");
    EXPECT_EQ(defaults.webSite, "https://www.youtube.com");

    store->setString(S("med.youtubeProvider"), S("https://accounts.example"));
    store->setString(S("med.youtubeRedirect"), S("http://127.0.0.1:8123/success.php"));
    // An empty value, unlike the two above, must leave the default in place; the check on
    // uploadHost below depends on it.
    store->setString(S("med.youtubeUploadHost"), S(""));
    portal::youtube::SYoutubeSettings read = portal::youtube::readYoutubeSettings(*store);
    EXPECT_EQ(read.provider, "https://accounts.example");
    EXPECT_EQ(read.redirect, "http://127.0.0.1:8123/success.php");
    EXPECT_EQ(read.uploadHost, defaults.uploadHost);
    EXPECT_EQ(read.endpointPath, defaults.endpointPath);
    EXPECT_EQ(read.webSite, defaults.webSite);
}
