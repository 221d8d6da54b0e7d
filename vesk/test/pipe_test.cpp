// Named pipes: message boundaries, servers and their listeners, peers of other users, a killed child,
// and remote procedures served on the work thread of another process.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/Process.h"
#include "vesk/RemoteProcedure.h"
#include "vesk/URI.h"
#include "vesk/win32/NamedPipe.h"
#include "vesk/win32/PrivateFolder.h"

using namespace vesk;
namespace fs = std::filesystem;

namespace {

// The pipes of this program live in a runtime folder of their own, which children inherit. A rerun of this
// program is given its folder by the test that starts it.
struct RuntimeFolder {
    RuntimeFolder() {
        if (const char* given = std::getenv("VESK_PIPE_TEST_RUNTIME")) {
            root = given;
            owned = false;
        } else {
            std::string pattern = (std::filesystem::temp_directory_path() / "vesk_pipe_test_XXXXXX").string();
            root = ::mkdtemp(pattern.data());
            ::chmod(root.c_str(), 0711);
        }
        ::setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    }
    ~RuntimeFolder() {
        std::error_code ec;
        if (owned) fs::remove_all(root, ec);
    }
    std::string root;
    bool owned = true;
} g_runtime;

std::string helper(const char* name) {
    const char* dir = std::getenv("VESK_TEST_HELPERS");
    return std::string(dir ? dir : ".") + "/vesk_helper_" + name;
}

String uniqueName(const char* what) {
    static int counter = 0;
    return String::fromStdString(std::string("vesk test ") + what + "." + std::to_string(::getpid()) + "." +
                                 std::to_string(++counter));
}

P<IProcess> startChild(const std::string& arguments) {
    P<IURI> uri = uriFromPath(String::fromStdString(helper("pipe_child")));
    return createProcess(*uri, String::fromStdString(arguments), PFrail<IURI>(), PFrail<IBase>(), 0);
}

// The callback owns the promise, so the wait thread never touches one the test has dropped.
std::future<int> exitCode(IProcess* process) {
    auto promise = std::make_shared<std::promise<int>>();
    std::future<int> result = promise->get_future();
    process->addExitCallback([promise](IProcess* p) { promise->set_value(p->getExitCode()); });
    return result;
}

std::string quoted(const String& s) { return "\"" + s.toStdString() + "\""; }

// Listeners run under the server's mutex on the accept thread, so the test reads under it too.
class CRecorder : public CObject, public virtual IPipeServerListener {
public:
    std::vector<std::string> seen(IPipeServer* server) {
        server->lock();
        std::vector<std::string> copy = events;
        server->unlock();
        return copy;
    }
    void clientConnected(IBase*, IPipeClient*) override { events.push_back("connected"); }
    void clientDisconnected(IBase*, IPipeClient*) override { events.push_back("disconnected"); }
    void dataAvailable(IBase*, IPipeClient*) override { events.push_back("data"); }
    std::vector<std::string> events;
};

class CStartChild : public CObject, public virtual IPipeServer::IPipeCreatedListener {
public:
    explicit CStartChild(std::string arguments) : m_arguments(std::move(arguments)) {}
    bool pipeCreated() override {
        process = startChild(m_arguments);
        return true;
    }
    P<IProcess> process;

private:
    std::string m_arguments;
};

// A server with its accept thread and one connected client in this process.
struct Pair {
    Pair() {
        server->addListener(recorder.get());
        server->start();
        EXPECT_TRUE(client->connect());
        EXPECT_TRUE(server->getConnectedSignal()->wait(-1));
        accepted = server->getClient(0);
    }
    ~Pair() { server->stop(); }
    String name = uniqueName("pair");
    P<IPipeServer> server = getGlobal<IPipeManager>()->createPipeServer(name);
    P<IPipeClient> client = getGlobal<IPipeManager>()->createPipeClient(name);
    P<CRecorder> recorder = create<CRecorder>();
    P<IPipeClient> accepted;
};

std::string text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

void expectError(const std::function<void()>& f, const char* message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const CException& e) {
        EXPECT_EQ(e.getText().toStdString(), message);
    }
}

}  // namespace

TEST(PipeMessages, LongMessagesComeInPiecesAndReadsSpanMessages) {
    Pair pair;
    std::vector<uint8_t> big(65536);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7);
    pair.client->write(big.data(), int32_t(big.size()));
    pair.client->write("abc", 3);
    pair.client->write("def", 3);

    std::vector<uint8_t> got;
    std::vector<uint8_t> piece(1000);
    pair.accepted->read(piece.data(), 0);  // returns without taking anything
    pair.accepted->read(piece.data(), 1000);
    got.insert(got.end(), piece.begin(), piece.end());
    EXPECT_EQ(pair.accepted->getAvailable(), 65536 - 1000);
    while (got.size() < big.size()) {
        int32_t n = std::min<int32_t>(1000, pair.accepted->getAvailable());
        pair.accepted->read(piece.data(), n);
        got.insert(got.end(), piece.begin(), piece.begin() + n);
    }
    EXPECT_EQ(got, big);
    EXPECT_EQ(pair.accepted->getAvailable(), 3);  // the next message, whole
    std::vector<uint8_t> six(6);
    pair.accepted->read(six.data(), 6);
    EXPECT_EQ(text(six), "abcdef");

    // The stream's read takes only what the current message has.
    pair.accepted->write("xyz", 3);
    P<IPipeInStream> in = pair.client->getInStream();
    uint8_t buffer[10];
    int32_t n = 0;
    while ((n = in->read(buffer, 10)) == 0) std::this_thread::yield();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size_t(n)), "xyz");
    EXPECT_EQ(in->getPosition(), -1);
    EXPECT_FALSE(in->isEndOfStream());
}

TEST(PipeMessages, TenThousandRandomMessagesKeepTheirBoundariesAcrossProcesses) {
    const uint32_t seed = 20240607;
    const int count = 10000;
    String name = uniqueName("records");
    P<IPipeServer> server = getGlobal<IPipeManager>()->createPipeServer(name);
    P<CStartChild> starter = create<CStartChild>("check " + quoted(name) + " " + std::to_string(seed) + " " +
                                                 std::to_string(count));
    P<IPipeClient> pipe = server->acceptClient(starter.get());
    ASSERT_TRUE(pipe);
    std::future<int> exit = exitCode(starter->process.get());

    std::mt19937 gen(seed);
    std::vector<uint8_t> message;
    for (int i = 0; i < count; ++i) {
        message.resize(1 + gen() % 65536);
        uint64_t x = gen() | 1;
        for (uint8_t& b : message) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            b = uint8_t(x);
        }
        pipe->write(message.data(), int32_t(message.size()));
    }
    int32_t good = -1;
    pipe->read(&good, sizeof good);
    EXPECT_EQ(good, count);
    EXPECT_EQ(exit.get(), 0);
}

TEST(PipeServer, ListenersStreamsAndErrors) {
    Pair pair;
    EXPECT_EQ(pair.server->getPipePath().toStdString(), "\\\\.\\pipe\\" + pair.name.toStdString());
    EXPECT_EQ(pair.recorder->seen(pair.server.get()), (std::vector<std::string>{"connected"}));

    // Pending data is reported, but not for a client that has an attachment. The lock keeps the accept
    // thread's own passes out meanwhile.
    pair.server->lock();
    pair.client->write("x", 1);
    while (pair.accepted->getAvailable() == 0) std::this_thread::yield();
    pair.server->checkConnections();
    pair.accepted->setAttachment(pair.recorder.get());
    pair.server->checkConnections();
    pair.accepted->setAttachment(nullptr);
    EXPECT_EQ(pair.recorder->seen(pair.server.get()), (std::vector<std::string>{"connected", "data"}));
    uint8_t x;
    pair.accepted->read(&x, 1);
    pair.server->unlock();

    // The broadcast stream reaches every client.
    P<IPipeOutStream> all = pair.server->getOutStream();
    ASSERT_TRUE(all);
    all->write("to all", 6);
    std::vector<uint8_t> got(6);
    pair.client->read(got.data(), 6);
    EXPECT_EQ(text(got), "to all");

    // The peer closes: the next pass drops the connection, tells the listeners once, sets the signal.
    pair.client->close();
    EXPECT_FALSE(pair.client->getInStream());
    EXPECT_TRUE(pair.server->getDisconnectedSignal()->wait(-1));
    EXPECT_EQ(pair.recorder->seen(pair.server.get()), (std::vector<std::string>{"connected", "data", "disconnected"}));
    EXPECT_EQ(pair.server->getConnectionCount(), 0);
    EXPECT_FALSE(pair.server->getOutStream());
    expectError([&] { pair.server->write("x", 1); }, "Error write to server clients. No clients connected.");
    expectError([&] { all->write("x", 1); }, "Error write to server clients. No clients connected.");
    // The server's end was found closed and invalidated; no SIGPIPE on any of these.
    expectError([&] { pair.accepted->write("x", 1); }, "Invalid pipe handle");
    expectError([&] { pair.accepted->read(&x, 1); }, "Invalid pipe handle");
    expectError([&] { pair.client->getAvailable(); }, "Invalid pipe handle");
    EXPECT_FALSE(pair.accepted->isConnected());
}

TEST(PipeServer, PeerThatLeftFailsWritesAndBlockedReadsWithoutSignals) {
    Pair pair;
    // The reader takes the first byte and then waits for the second; once the first is gone it is
    // past the read's opening check, so the end meets it inside the read.
    pair.accepted->write("1", 1);
    while (pair.client->getAvailable() == 0) std::this_thread::yield();
    std::promise<std::string> readEnd;
    std::thread reader([&] {
        try {
            uint8_t b[2];
            pair.client->read(b, 2);
            readEnd.set_value("read");
        } catch (const CFinishedError& e) {
            readEnd.set_value("finished: " + e.getText().toStdString());
        } catch (const CException& e) {
            readEnd.set_value("other: " + e.getText().toStdString());
        }
    });
    while (pair.client->getAvailable() > 0) std::this_thread::yield();
    pair.accepted = nullptr;
    pair.server->stop();  // drops the server's end while the client waits in a read
    EXPECT_EQ(readEnd.get_future().get(), "finished: Pipe was closed");
    reader.join();
    expectError([&] { pair.client->write("x", 1); }, "Error write data to pipe");
    EXPECT_FALSE(pair.client->isConnected());
}

TEST(PipeServer, ConnectsAndAcceptsThatFail) {
    // Nobody offers the name.
    P<IPipeClient> lonely = getGlobal<IPipeManager>()->createPipeClient(uniqueName("nobody"));
    EXPECT_FALSE(lonely->connect());
    EXPECT_FALSE(lonely->isConnected());
    EXPECT_FALSE(lonely->getInStream());
    expectError([&] { lonely->write("x", 1); }, "Invalid pipe handle");

    // A pipe-created listener that declines.
    class CDecline : public CObject, public virtual IPipeServer::IPipeCreatedListener {
    public:
        bool pipeCreated() override { return false; }
    };
    P<IPipeServer> server = getGlobal<IPipeManager>()->createPipeServer(uniqueName("decline"));
    P<CDecline> decline = create<CDecline>();
    EXPECT_FALSE(server->acceptClient(decline.get()));

    // Never started: stopping is harmless.
    server->stop();
    EXPECT_FALSE(server->isRunning());

    // Two servers cannot own one name.
    Pair pair;
    P<IPipeServer> second = getGlobal<IPipeManager>()->createPipeServer(pair.name);
    expectError([&] { second->start(); }, "Error starting Pipe Server");
    EXPECT_FALSE(second->isRunning());

    // Stop ends an acceptClient that waits for a client that never comes.
    class CReady : public CObject, public virtual IPipeServer::IPipeCreatedListener {
    public:
        bool pipeCreated() override {
            ready.set_value();
            return true;
        }
        std::promise<void> ready;
    };
    P<IPipeServer> waiting = getGlobal<IPipeManager>()->createPipeServer(uniqueName("waiting"));
    P<CReady> ready = create<CReady>();
    auto accepted = std::async(std::launch::async, [&] { return waiting->acceptClient(ready.get()); });
    ready->ready.get_future().wait();
    waiting->stop();
    EXPECT_FALSE(accepted.get());
}

TEST(PipeServer, KilledChildIsReportedWithoutWaitingForThePollInterval) {
    String name = uniqueName("killed");
    P<IPipeServer> server = getGlobal<IPipeManager>()->createPipeServer(name);
    P<CRecorder> recorder = create<CRecorder>();
    server->addListener(recorder.get());
    server->setWaitInterval(600000);  // only the hang-up itself can wake the accept loop in time
    server->start();
    EXPECT_TRUE(server->getListeningSignal()->wait(10000));
    P<IProcess> child = startChild("hold " + quoted(name));
    ASSERT_TRUE(server->getConnectedSignal()->wait(-1));
    P<IPipeClient> client = server->getClient(0);
    uint8_t hello[5];
    client->read(hello, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(hello), 5), "hello");

    child->terminate(10000);
    ASSERT_TRUE(server->getDisconnectedSignal()->wait(60000));
    std::vector<std::string> events = recorder->seen(server.get());
    ASSERT_GE(events.size(), 2u);  // "data" may come between, for the greeting
    EXPECT_EQ(events.front(), "connected");
    EXPECT_EQ(events.back(), "disconnected");
    EXPECT_EQ(std::count(events.begin(), events.end(), "disconnected"), 1);
    EXPECT_EQ(server->getConnectionCount(), 0);
    expectError([&] { client->write("x", 1); }, "Invalid pipe handle");
    server->stop();
    EXPECT_FALSE(server->isRunning());
    EXPECT_FALSE(server->getListeningSignal()->isSet());
}

// The private folder keeps other users out; the server refuses them even where it does not.
TEST(PipeServer, PeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    passwd* nobody = ::getpwnam("nobody");
    ASSERT_TRUE(nobody);
    Pair pair;  // also waits until the accept thread listens
    const std::string path = win32::pipeSocketPath(pair.name);
    const std::string folder = win32::getPrivateRuntimeFolder();
    ::chmod(folder.c_str(), 0711);
    ::chmod(path.c_str(), 0777);
    // Named from its folder: a temporary folder deep enough makes the whole path longer than an address holds.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, std::filesystem::path(path).filename().c_str(), sizeof address.sun_path - 1);

    pid_t pid = ::fork();
    if (pid == 0) {
        // Exit codes: 0 refused (the server closed at once), 1 answered, 2 could not even connect.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
        if (::chdir(folder.c_str()) != 0) ::_exit(2);
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
        timeval limit{30, 0};  // a server that kept the peer would leave it waiting
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char b;
        ::_exit(::recv(fd, &b, 1, 0) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(folder.c_str(), 0700);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The server goes on taking peers of its own user.
    P<IPipeClient> second = getGlobal<IPipeManager>()->createPipeClient(pair.name);
    ASSERT_TRUE(second->connect());
    while (pair.server->getConnectionCount() < 2) std::this_thread::yield();
    EXPECT_EQ(pair.recorder->seen(pair.server.get()), (std::vector<std::string>{"connected", "connected"}));
}

// A socket's address holds 107 bytes of path; a home deep in the file system gives longer ones. The
// exchanges within this program and with a child run again with the runtime folder that deep.
TEST(PipeServer, SocketsDeeperThanAnAddressHoldsStillConnect) {
    if (std::getenv("VESK_PIPE_TEST_RUNTIME")) GTEST_SKIP() << "the rerun itself";
    const std::string deep = g_runtime.root + "/" + std::string(120, 'd');
    fs::create_directories(deep);
    ::chmod(deep.c_str(), 0711);
    ASSERT_GT(deep.size() + std::strlen("/frameloom/") + 30, sizeof(sockaddr_un::sun_path));
    const std::string log = g_runtime.root + "/deep.log";
    const std::string command = "VESK_PIPE_TEST_RUNTIME='" + deep + "' '" + fs::read_symlink("/proc/self/exe").string() +
                                "' --gtest_filter='PipeServer.ListenersStreamsAndErrors:PipeRemote.ChildServesCallsOnItsWorkThread'"
                                " > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    std::string output;
    if (FILE* f = std::fopen(log.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) output.append(buffer, n);
        std::fclose(f);
    }
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 2 tests"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(deep + "/frameloom")) << "the rerun's sockets were not made under " << deep;
}

TEST(PipeRemote, ChildServesCallsOnItsWorkThread) {
    String name = uniqueName("remote");
    P<IPipeServer> server = getGlobal<IPipeManager>()->createPipeServer(name);
    P<CStartChild> starter = create<CStartChild>("remote " + quoted(name));
    P<IPipeClient> pipe = server->acceptClient(starter.get());
    ASSERT_TRUE(pipe);
    std::future<int> exit = exitCode(starter->process.get());

    P<CRemoteStreamClient> remote = create<CRemoteStreamClient>(P<IInStream>(pipe->getInStream()),
                                                                P<IOutStream>(pipe->getOutStream()));
    class CCall : public CRemoteFunction {
    public:
        using CRemoteFunction::CRemoteFunction;
        void execute() override {}
    };
    for (int i = 0; i < 50; ++i) {
        P<CCall> add(adopt(new CCall(String(u"add"))));
        add->addParameter(create<CRemoteVarInteger>(String(u"a"), i));
        add->addParameter(create<CRemoteVarInteger>(String(u"b"), 1000));
        add->addResult(create<CRemoteVarInteger>(String(u"Result")));
        EXPECT_EQ(remote->callInteger(add.get()), i + 1000);
    }
    P<CCall> echo(adopt(new CCall(String(u"echo"))));
    echo->addParameter(create<CRemoteVarString>(String(u"text"), String(u"gr\u00fc\u00df dich")));
    echo->addResult(create<CRemoteVarString>(String(u"Result")));
    EXPECT_EQ(remote->callString(echo.get()).toStdString(), "gr\u00fc\u00df dich!");
    P<CCall> where(adopt(new CCall(String(u"where"))));
    where->addResult(create<CRemoteVarString>(String(u"Result")));
    EXPECT_EQ(remote->callString(where.get()).toStdString(), "worker");

    remote->quit();
    EXPECT_EQ(exit.get(), 0);
}
