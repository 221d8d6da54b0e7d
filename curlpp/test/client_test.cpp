// The HTTP client against local HTTPS servers: requests as they arrive, redirects and listeners, refused
// peers, addresses and stalls.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "curlpp/Http.h"
#include "https_fixture.h"

namespace http = curlpp::http;

namespace {

httpsfixture::CServers g_servers;
bool g_ready = false;

class ServersEnvironment : public ::testing::Environment {
public:
    void SetUp() override { g_ready = g_servers.start(CURLPP_PYTHON, CURLPP_TEST_DATA "/http_server.py"); }
    void TearDown() override { g_servers.stop(); }
};

const auto* g_environment = ::testing::AddGlobalTestEnvironment(new ServersEnvironment);

vesk::String S(const std::string& text) { return vesk::String::fromStdString(text); }
vesk::P<vesk::CURI> uri(const std::string& text) { return vesk::create<vesk::CURI>(S(text)); }

// Keeps what the client told it, in order; answers as set.
class CRecorder : public vesk::CObject, public virtual http::IHTTPListener {
public:
    bool onRedirect(vesk::IURI* location) override {
        events.push_back("redirect " + location->toString().toStdString());
        return redirectAnswer;
    }
    void onLocation(vesk::IURI* location) override { events.push_back("location " + location->toString().toStdString()); }
    bool onProgress(int direction, int64_t total, int64_t done, int64_t speed) override {
        ++progressCalls;
        return progressAnswer;
    }
    std::vector<std::string> events;
    bool redirectAnswer = true;
    bool progressAnswer = true;
    int progressCalls = 0;
};

class HTTPClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_ready) GTEST_SKIP() << "no openssl or python HTTPS server here";
        http::httpSettings() = http::SHTTPSettings();
        http::httpSettings().caFile = g_servers.caFile();
        m_client = vesk::create<http::CHTTPClient>();
    }
    void TearDown() override { http::httpSettings() = http::SHTTPSettings(); }

    std::string get(const std::string& address, int* status = nullptr) {
        auto request = vesk::create<http::CHTTPGetRequest>(uri(address).get());
        auto response = vesk::create<http::CHTTPResponse>();
        int code = m_client->perform(*request, *response);
        if (status) *status = code;
        return response->getBodyText().toStdString();
    }

    int failureCode(const std::string& address) {
        try {
            get(address);
        } catch (const curlpp::CURLException& e) {
            return e.getCode();
        }
        return 0;
    }

    vesk::P<http::CHTTPClient> m_client;
};

}  // namespace

TEST_F(HTTPClientTest, PostPairsGoOutInOrderAndUnchanged) {
    struct {
        std::vector<std::pair<const char*, const char*>> pairs;
        const char* body;
    } cases[] = {
        {{{"a", "1"}, {"b", "2"}}, "a=1&b=2"},
        {{{"x&y", "1=2&3"}, {"sp", "a b+c"}}, "x&y=1=2&3&sp=a b+c"},
        {{{"t", "Th\xC3\xA8me"}, {"e", "%41"}}, "t=Th\xC3\xA8me&e=%41"},
        {{{"data", "%7B%22k%22%3A1%7D"}}, "data=%7B%22k%22%3A1%7D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto request = vesk::create<http::CHTTPPostRequest>(uri(g_servers.good.url("/echo")).get());
        for (const auto& [name, value] : c.pairs) request->addPostData(S(name), S(value));
        auto response = vesk::create<http::CHTTPResponse>();
        EXPECT_EQ(m_client->perform(*request, *response), 200);
        const std::string echoed = response->getBodyText().toStdString();
        EXPECT_EQ(echoed.substr(0, 5), "POST\n");
        // The echo ends with the body after the blank line of the headers.
        const size_t at = echoed.find("\n\n");
        ASSERT_NE(at, std::string::npos) << echoed;
        EXPECT_EQ(echoed.substr(at + 2), c.body);
    }
    // Without pairs the request goes out as a GET.
    auto empty = vesk::create<http::CHTTPPostRequest>(uri(g_servers.good.url("/echo")).get());
    auto response = vesk::create<http::CHTTPResponse>();
    m_client->perform(*empty, *response);
    EXPECT_EQ(response->getBodyText().toStdString().substr(0, 4), "GET\n");
}

TEST_F(HTTPClientTest, PostAndFormPairsTogetherRaiseBeforeSending) {
    // Nothing listens on port 1: an attempt to send would fail with another code.
    auto request = vesk::create<http::CHTTPPostRequest>(uri("https://127.0.0.1:1/form").get());
    request->addPostData(S("a"), S("1"));
    m_client->addFormData(S("b"), S("2"));
    auto response = vesk::create<http::CHTTPResponse>();
    try {
        m_client->perform(*request, *response);
        FAIL();
    } catch (const curlpp::CURLException& e) {
        EXPECT_EQ(e.getCode(), 34);
        EXPECT_STREQ(e.what(), "It is not allowed to mix PostData and FormData");
    }
    // The client stays usable and forgot the refused data.
    EXPECT_EQ(get(g_servers.good.url("/json")), "{\"id\": \"abc\", \"n\": [1, 2]}");
}

TEST_F(HTTPClientTest, StatusCodesAndRedirects) {
    int status = 0;
    EXPECT_EQ(get(g_servers.good.url("/missing"), &status), "not here");
    EXPECT_EQ(status, 404);

    auto first = vesk::create<CRecorder>();
    auto second = vesk::create<CRecorder>();
    first->redirectAnswer = false;
    m_client->addListener(vesk::P<http::IHTTPListener>(first));
    m_client->addListener(second.get());
    EXPECT_EQ(get(g_servers.good.url("/redirect"), &status).substr(0, 4), "GET\n");
    EXPECT_EQ(status, 200);
    std::string target = g_servers.good.url("/echo");
    EXPECT_EQ(first->events,
              (std::vector<std::string>{"redirect " + target, "location " + target, "location " + target}));
    // The first listener's false keeps the second from the redirect notice only.
    EXPECT_EQ(second->events, (std::vector<std::string>{"location " + target, "location " + target}));
    EXPECT_TRUE(m_client->removeListener(second.get()));
    EXPECT_FALSE(m_client->removeListener(second.get()));
}

// A plain listener on 127.0.0.1 that notes every connection and answers each with an empty 200.
class CPlainListener {
public:
    CPlainListener() {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_socket, 4) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            while (true) {
                const int peer = ::accept(m_socket, nullptr, nullptr);
                if (peer < 0) return;
                ++connections;
                char buffer[4096];
                (void)!::read(peer, buffer, sizeof buffer);
                const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                (void)!::write(peer, answer, sizeof answer - 1);
                ::close(peer);
            }
        });
    }
    ~CPlainListener() {
        ::shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        ::close(m_socket);
    }
    int port = 0;
    std::atomic<int> connections{0};

private:
    int m_socket = -1;
    std::thread m_thread;
};

TEST_F(HTTPClientTest, AnEncryptedRequestIsNeverRedirectedToPlainHttp) {
    CPlainListener plain;
    ASSERT_NE(plain.port, 0) << "no plain listener";
    const std::string address = g_servers.good.url("/toplain/" + std::to_string(plain.port));
    EXPECT_EQ(failureCode(address), int(CURLE_UNSUPPORTED_PROTOCOL));
    auto form = vesk::create<http::CHTTPPostRequest>(uri(address).get());
    form->addPostData(S("password"), S("secret"));
    auto response = vesk::create<http::CHTTPResponse>();
    try {
        m_client->perform(*form, *response);
        ADD_FAILURE() << "the form went to the plain listener";
    } catch (const curlpp::CURLException& e) {
        EXPECT_EQ(e.getCode(), int(CURLE_UNSUPPORTED_PROTOCOL));
    }
    EXPECT_EQ(plain.connections.load(), 0);
    // A plain request may still be sent on to the plain listener.
    const std::string direct = "http://127.0.0.1:" + std::to_string(plain.port) + "/echo";
    EXPECT_EQ(get(direct), "");
    EXPECT_EQ(plain.connections.load(), 1);
}

TEST_F(HTTPClientTest, AnAnswerTooLargeForMemoryIsRefused) {
    for (const char* path : {"/claims10g", "/chunked70m"}) {
        SCOPED_TRACE(path);
        auto request = vesk::create<http::CHTTPGetRequest>(uri(g_servers.good.url(path)).get());
        auto response = vesk::create<http::CHTTPResponse>();
        EXPECT_EQ(response->getBodyLimit(), http::CHTTPBaseResponse::kMemoryBodyLimit);
        try {
            m_client->perform(*request, *response);
            ADD_FAILURE() << "the answer was taken whole";
        } catch (const curlpp::CURLException& e) {
            EXPECT_EQ(e.getCode(), int(CURLE_FILESIZE_EXCEEDED));
            EXPECT_EQ(e.getText().toStdString(), "the answer is larger than the 67108864 bytes it may take");
        }
    }
    // Into a stream the same answer may be as long as it is.
    class CCounter : public vesk::CMemoryIOStream {
    public:
        void write(const void*, int32_t count) override { bytes += count; }
        int64_t bytes = 0;
    };
    auto counter = vesk::create<CCounter>();
    auto request = vesk::create<http::CHTTPGetRequest>(uri(g_servers.good.url("/chunked70m")).get());
    auto response = vesk::create<http::CHTTPResponse>(vesk::P<vesk::IOutStream>::share(counter.get()));
    EXPECT_EQ(response->getBodyLimit(), -1);
    EXPECT_EQ(m_client->perform(*request, *response), 200);
    EXPECT_EQ(counter->bytes, int64_t(70) << 20);
}

TEST_F(HTTPClientTest, AListenersFalseAbortsTheTransfer) {
    auto stopper = vesk::create<CRecorder>();
    auto later = vesk::create<CRecorder>();
    stopper->progressAnswer = false;
    m_client->addListener(vesk::P<http::IHTTPListener>(stopper));
    m_client->addListener(vesk::P<http::IHTTPListener>(later));
    EXPECT_EQ(failureCode(g_servers.good.url("/big")), 42);
    EXPECT_GT(stopper->progressCalls, 0);
    EXPECT_EQ(later->progressCalls, 0);
}

TEST_F(HTTPClientTest, HeadersBelongToOneTransferAndGoOutInOrder) {
    auto request = vesk::create<http::CHTTPGetRequest>(uri(g_servers.good.url("/echo")).get());
    request->addHeader(S("X-First"), S("1"));
    request->addHeader(S("X-Second"), S("2"));
    auto response = vesk::create<http::CHTTPResponse>();
    m_client->perform(*request, *response);
    std::string seen = response->getBodyText().toStdString();
    EXPECT_NE(seen.find("X-First: 1\nX-Second: 2\n"), std::string::npos) << seen;

    std::string again = get(g_servers.good.url("/echo"));
    EXPECT_EQ(again.find("X-First"), std::string::npos) << again;

    // A header that would start a second line is refused before anything is sent.
    for (const char* value : {"a\r\nX-Injected: 1", "a\nb", "a\rb"}) {
        auto bad = vesk::create<http::CHTTPGetRequest>(uri("https://127.0.0.1:1/echo").get());
        bad->addHeader(S("X-Token"), S(value));
        EXPECT_THROW(m_client->perform(*bad, *response), curlpp::CURLException) << value;
    }
    std::string nul("a\0b", 3);
    EXPECT_THROW(m_client->addHeader(vesk::String::copyFromUTF8(reinterpret_cast<const unsigned char*>(nul.data()), 3),
                                     S("v")),
                 curlpp::CURLException);
}

TEST_F(HTTPClientTest, RawPutSendsTheStreamWithTypeAndLength) {
    auto body = vesk::create<vesk::CMemoryIOStream>();
    body->write("0123456789", 10);
    body->seek(0);
    auto request = vesk::create<http::CHTTPRawPutRequest>(uri(g_servers.good.url("/sha")).get(),
                                                          vesk::P<vesk::IInStream>(body), S("application/octet-stream"));
    request->addHeader(S("X-Extra"), S("e"));
    auto response = vesk::create<http::CHTTPResponse>();
    EXPECT_EQ(m_client->perform(*request, *response), 200);
    std::string seen = response->getBodyText().toStdString();
    EXPECT_NE(seen.find("X-Extra: e\nContent-Type: application/octet-stream\nContent-Length: 10\n"), std::string::npos)
        << seen;
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>("0123456789"), 10, digest);
    char hex[65];
    for (int i = 0; i < 32; ++i) snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    EXPECT_EQ(seen.substr(seen.size() - 64), hex);

    // A raw POST sends the stream with its length, not chunked.
    body->seek(0);
    auto post = vesk::create<http::CHTTPRawPostRequest>(uri(g_servers.good.url("/sha")).get(),
                                                        vesk::P<vesk::IInStream>(body), S("application/json"));
    m_client->perform(*post, *response);
    seen = response->getBodyText().toStdString();
    EXPECT_EQ(seen.find("Transfer-Encoding"), std::string::npos) << seen;
    EXPECT_EQ(seen.substr(seen.size() - 64), hex);
}

TEST_F(HTTPClientTest, JsonResponsesAndTheirFailures) {
    auto request = vesk::create<http::CHTTPGetRequest>(uri(g_servers.good.url("/json")).get());
    auto json = vesk::create<http::CJsonResponse>();
    EXPECT_EQ(m_client->perform(*request, *json), 200);
    ASSERT_TRUE(json->getMap());
    EXPECT_EQ(json->getMap()->getString(S("id"), S("")).toStdString(), "abc");

    auto bad = vesk::create<http::CHTTPGetRequest>(uri(g_servers.good.url("/badjson")).get());
    auto broken = vesk::create<http::CJsonResponse>();
    try {
        m_client->perform(*bad, *broken);
        FAIL();
    } catch (const http::CHTTPException& e) {
        EXPECT_EQ(e.getStatus(), 200);
        std::string text = e.getText().toStdString();
        EXPECT_EQ(text.substr(text.size() - 8), "\n{\"id\": ");
    }
}

TEST_F(HTTPClientTest, RefusedPeersAddressesAndStalls) {
    http::httpSettings().lowSpeedSeconds = 1;
    http::httpSettings().connectTimeoutSeconds = 2;
    struct {
        const char* name;
        std::string address;
    } failures[] = {
        {"redirect to a file", g_servers.good.url("/tofile")},
        {"a file address", "file:///etc/hostname"},
        {"another protocol", "ftp://127.0.0.1:1/x"},
        {"another CA", g_servers.foreign.url("/echo")},
        {"another host name", g_servers.otherHost.url("/echo")},
        {"a stalled server", g_servers.good.url("/stall")},
        {"nobody listening", "https://127.0.0.1:1/"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        EXPECT_NE(failureCode(f.address), 0);
    }
    // Without the test CA the system store does not know the server.
    http::httpSettings().caFile.clear();
    EXPECT_NE(failureCode(g_servers.good.url("/echo")), 0);
}

TEST_F(HTTPClientTest, OlderListenerFormStillHearsTransfers) {
    struct COld : vesk::CObject, virtual http::IHTTPListener {
        bool onTransferStart() override { return ++starts, true; }
        void onTransferDone() override { ++dones; }
        bool onProgress(int direction, int64_t total, int64_t done, double speed) override {
            if (direction == 0 && done == total) last = done;
            return true;
        }
        int starts = 0, dones = 0;
        int64_t last = 0;
    };
    auto old = vesk::create<COld>();
    m_client->attachListener(vesk::P<http::IHTTPListener>(old));
    get(g_servers.good.url("/big"));
    EXPECT_EQ(old->starts, 1);
    EXPECT_EQ(old->dones, 1);
    EXPECT_EQ(old->last, 300000);
}
