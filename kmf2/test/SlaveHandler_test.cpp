// The slave handler over the real kmf2_slave and the slave test module: command line, files, pipe,
// crash reports and the end of the process.
#include <filesystem>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/slave/SlaveHandler.h"
#include "kmf2/test/slave_support.h"
#include "kmf2/test/support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/kmf2_SlaveHandler_test.XXXXXX");

using namespace kmf2;
using namespace kmf2::common;

namespace {

std::string pathOf(const vesk::IURI* uri) { return vesk::pathFromURI(uri, false).toStdString(); }
// Existence alone is tested, so the empty files a handler reserves count as present. Any failure
// of the call reads as absent.
bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The kernel ends each argument in this file with a null byte, so splitting there keeps arguments
// that hold spaces whole and gives no extra entry at the end: "a\0b\0" becomes two entries. A
// process that is already gone gives an empty list, which is why callers assert the size before
// they index.
std::vector<std::string> commandLine(uint32_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(file, arg, '\0')) args.push_back(arg);
    return args;
}

// Polls for at most 500 times 10 ms, five seconds, and returns without a word if the process still
// runs then. A caller that depends on the end has to ask hasExited itself.
void waitForExit(vesk::IProcess* process) {
    for (int i = 0; i < 500 && !process->hasExited(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

TEST(SlaveHandler, NamesItsPipeAndFilesAndStartsOneSlave) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    // These three settings differ from what a plain context passes on, so that each can be
    // recognised on the slave's command line below: 2 in args[6], -1 in args[7] and 1 in args[8].
    context->getLogManager()->setLevel(2);
    context->setFlags(-1);
    context->setSwitchA(true);
    vesk::P<CSlaveHandler> other = vesk::create<CSlaveHandler>(context.get(), vesk::String(u"kmf2_test_slave"), -10);
    // Declared outside the block because they are needed after the handler is destroyed, when it
    // can no longer be asked for them.
    std::string logPath, crashPath, socketPath;
    uint32_t pid = 0;
    {
        vesk::P<CSlaveHandler> handler =
            vesk::create<CSlaveHandler>(context.get(), vesk::String(u"kmf2_test_slave"), -10);
        const std::string name = handler->makePipeName().toStdString();
        EXPECT_TRUE(std::regex_match(name, std::regex("kmf2_slave-[0-9a-f]{8}-[0-9a-f]{16}"))) << name;
        EXPECT_NE(name, other->makePipeName().toStdString()) << "the random part tells handlers apart";
        EXPECT_EQ(name, handler->makePipeName().toStdString()) << "chosen once per handler";
        // The first 20 characters are "kmf2_slave-" (11), eight hex digits and a dash. They are
        // the same for two handlers of one process; the 16 digits after them tell the handlers
        // apart.
        EXPECT_EQ(name.substr(0, 20), other->makePipeName().toStdString().substr(0, 20));
        // Nothing another process could know: neither the thread nor the handler's address.
        char address[32];
        // Formatted like the name's own hex parts, eight lowercase digits with leading zeros, so
        // that the search would find the low half of the address if it were in there.
        std::snprintf(address, sizeof address, "%08x", unsigned(uint32_t(reinterpret_cast<uintptr_t>(handler.get()))));
        EXPECT_EQ(name.find(address), std::string::npos) << name;
        logPath = pathOf(handler->getLogFile().get());
        crashPath = pathOf(handler->getCrashLogFile().get());
        EXPECT_TRUE(std::regex_search(logPath, std::regex("/kmf2_slave_[0-9A-F]{8}_log$"))) << logPath;
        EXPECT_TRUE(std::regex_search(crashPath, std::regex("/kmf2_slave_[0-9A-F]{8}_crashlog$"))) << crashPath;
        EXPECT_TRUE(exists(logPath) && exists(crashPath)) << "created empty to reserve the names";
        socketPath = vesk::win32::pipeSocketPath(handler->makePipeName());

        // The first call starts the slave and connects to it; the second call below has to return
        // the same object instead of starting another.
        vesk::P<IKMFPluginRemote> client = handler->getPluginClient();
        ASSERT_TRUE(client);
        EXPECT_EQ(handler->getPluginClient().get(), client.get()) << "one slave per handler";
        EXPECT_TRUE(handler->isConnected());
        EXPECT_EQ(client->getPluginName().toStdString(), "slavetest");
        pid = handler->getProcess()->getProcessId();
        std::vector<std::string> args = commandLine(pid);
        // The program itself is args[0], so ten entries mean nine parameters. The assertion stops
        // the test before an index could run past the end.
        ASSERT_EQ(args.size(), 10u);
        EXPECT_EQ(args[1], std::to_string(::getpid()));
        EXPECT_EQ(args[2], name) << "the pipe on the command line is the handler's";
        EXPECT_EQ(args[3], "kmf2_test_slave");
        EXPECT_EQ(args[4], handler->getLogFile()->toString().toStdString());
        EXPECT_EQ(args[6], "2");
        EXPECT_EQ(args[7], "-1") << "an all-ones mask";
        EXPECT_EQ(args[8], "1");
        EXPECT_EQ(args[9], "0");
    }
    // The block has ended: client was declared after handler and so was released first, then the
    // handler went and took its files, its socket and its slave with it.
    EXPECT_FALSE(exists(logPath)) << "both files go with the handler";
    EXPECT_FALSE(exists(crashPath));
    EXPECT_FALSE(exists(socketPath)) << "no pipe is left behind";
    EXPECT_FALSE(exists(socketPath + ".lock"));
    // Allows up to two seconds for the process to vanish. Only the number is left to ask by, since
    // the process object belonged to the handler.
    for (int i = 0; i < 200 && !test::processGone(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(test::processGone(pid)) << "the slave was waited for";
}

// A process of the same user that learns the pipe's name and connects before the slave does.
class CRacedHandler : public CSlaveHandler {
public:
    using CSlaveHandler::CSlaveHandler;
    // The order matters: closing the write end wakes the intruder from its poll, and only then is
    // it waited for; the other way round the wait would last until the poll times out. The test
    // for a positive pid also keeps waitpid from being called with -1, which would collect any
    // child, the slave included.
    ~CRacedHandler() override {
        if (letGo[1] >= 0) ::close(letGo[1]);
        if (intruder > 0) ::waitpid(intruder, nullptr, 0);
    }
    // Runs when the pipe exists but no slave has been started, which is the one moment when
    // another process can be put ahead of it for certain.
    bool pipeCreated() override {
        // The path and the address are made before the fork, because the child may not allocate
        // memory.
        const std::string path = vesk::win32::pipeSocketPath(makePipeName());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        int ready[2];
        // Close-on-exec keeps the slave, started later from this process, from inheriting the
        // write end of letGo. With a copy open there, closing the test's own end would not wake
        // the intruder.
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(letGo, O_CLOEXEC) != 0) return false;
        intruder = ::fork();
        if (intruder == 0) {
            // Only calls a forked child of a threaded process may make.
            const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
            // One byte tells the parent how the attempt went; it is sent only after connect has
            // returned.
            const char answer = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1) std::_Exit(1);
            // Connected until the test lets go, a few seconds at most: a handler that took this
            // connection then fails on it instead of waiting for ever.
            ::close(ready[1]);
            ::close(letGo[1]);
            // Nothing is ever written to this pipe. The poll ends by the hang-up when the last
            // write end closes, which is why the child has just closed its own copy.
            pollfd end{letGo[0], POLLIN, 0};
            ::poll(&end, 1, 5000);
            // Leaves without running the exit handlers and static destructors the child copied
            // from the test program.
            std::_Exit(0);
        }
        char answer = 'n';
        // Blocks until the child has tried to connect. This makes the order certain rather than a
        // matter of timing.
        if (::read(ready[0], &answer, 1) != 1) answer = 'n';
        ::close(ready[0]);
        ::close(ready[1]);
        ::close(letGo[0]);
        intruderConnected = answer == 'y';
        // The real slave starts only now: the intruder's connection waits first in line.
        return CSlaveHandler::pipeCreated();
    }
    // Stays -1 until the fork, so a handler whose pipe was never created has no child to wait for.
    pid_t intruder = -1;
    int letGo[2] = {-1, -1};  // closed by the test: the intruder goes
    // Lets the test tell a refused intruder from one that never got through.
    bool intruderConnected = false;
};

TEST(SlaveHandler, APeerThatConnectsBeforeTheSlaveIsRefused) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<CRacedHandler> handler = vesk::create<CRacedHandler>(context.get(), vesk::String(u"kmf2_test_slave"), -10);
    try {
        handler->getPluginClient();
        // Records the failure without leaving the test, so the two checks after the catch still
        // run and show whether the race took place.
        ADD_FAILURE() << "the plug-in was handed to the first process that connected";
    } catch (const CKMFError& e) {
        EXPECT_EQ(e.getText().toStdString(),
                  "CKMFPluginBoxed::createSlave: the pipe's peer is not the slave that was started.");
    }
    EXPECT_TRUE(handler->intruderConnected) << "the race did not happen";
    EXPECT_FALSE(handler->isConnected());
}

TEST(SlaveHandler, WithoutALogManagerTheLevelIsZero) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    // Only the log manager is missing; the context is otherwise as made, so the flags in args[7]
    // are zero too, unlike in the first test.
    context->setLogManager(nullptr);
    vesk::P<CSlaveHandler> handler = vesk::create<CSlaveHandler>(context.get(), vesk::String(u"kmf2_test_slave"), -10);
    ASSERT_TRUE(handler->getPluginClient());
    std::vector<std::string> args = commandLine(handler->getProcess()->getProcessId());
    ASSERT_EQ(args.size(), 10u);
    EXPECT_EQ(args[6], "0");
    EXPECT_EQ(args[7], "0");
}

TEST(SlaveHandler, ACrashLogIsLoggedDeletedAndRaised) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<CSlaveHandler> handler = vesk::create<CSlaveHandler>(context.get(), vesk::String(u"kmf2_test_slave"), -10);
    // No slave is started in this test. The handler's crash file exists from the start, so an
    // empty one has to count as no report.
    EXPECT_NO_THROW(handler->checkForSlaveError(true)) << "an empty crash log is none";
    const std::string crash = pathOf(handler->getCrashLogFile().get());
    // The temporary stream is closed at the end of this statement, so the text is in the file
    // before the handler looks.
    std::ofstream(crash) << "first line\nsecond line\n";
    try {
        handler->checkForSlaveError(true);
        FAIL() << "no error";
    } catch (const CKMFError& e) {
        const std::string text = e.getText().toStdString();
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        EXPECT_EQ(text.rfind("CKMFPluginBoxed::checkForSlaveError: Error in kmf2_slave:\n\n", 0), 0u) << text;
        EXPECT_NE(text.find("first line\nsecond line"), std::string::npos) << text;
    }
    EXPECT_FALSE(exists(crash));
    std::vector<test::SLogEntry> entries = test::logEntries(context->getLogManager().get());
    // The report is logged line by line: two lines in the file give two entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, "error");
    EXPECT_EQ(entries[1].text, "second line");
    // The handler deleted the file, so this creates it anew. With false the report is not raised,
    // but the file is still removed.
    std::ofstream(crash) << "third\n";
    EXPECT_NO_THROW(handler->checkForSlaveError(false));
    EXPECT_FALSE(exists(crash));
}

// A crash report still being written by a slave that has not ended yet is read whole.
TEST(SlaveHandler, AReportReadWhileTheSlaveStillWritesItIsReadWhole) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<CSlaveHandler> handler = vesk::create<CSlaveHandler>(context.get(), vesk::String(u"kmf2_test_slave"), -10);
    ASSERT_TRUE(handler->getPluginClient());
    vesk::P<vesk::IProcess> process = handler->getProcess();
    const std::string crash = pathOf(handler->getCrashLogFile().get());
    // The first half of a report, without a line end. The check below begins while the file holds
    // only this.
    std::ofstream(crash) << "kmf2_slave: fatal signal ";
    // After 200 ms the rest is appended and the slave is killed. The text looked for spans both
    // writes, so it is found only if the handler reads the file after the second one.
    std::thread rest([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // Append mode is needed: opening the file the plain way would empty it and lose the first
        // half.
        std::ofstream(crash, std::ios::app) << "11 (SIGSEGV)\n";
        ::kill(pid_t(process->getProcessId()), SIGKILL);
    });
    try {
        handler->checkForSlaveError(true);
        // FAIL would return from the test here while the thread is still joinable, and destroying
        // such a thread ends the whole program.
        ADD_FAILURE() << "no error";
    } catch (const CKMFError& e) {
        EXPECT_NE(e.getText().toStdString().find("kmf2_slave: fatal signal 11 (SIGSEGV)"), std::string::npos)
            << e.getText().toStdString();
    }
    // The thread uses crash and process by reference, so it has to finish before they go out of
    // scope.
    rest.join();
}

TEST(SlaveHandler, ASlaveThatNeverConnectsIsTheNullConnection) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    // A name the slave refuses: it ends before it opens the pipe.
    vesk::P<CSlaveHandler> handler = vesk::create<CSlaveHandler>(context.get(), vesk::String(u"no/such"), -10);
    const auto start = std::chrono::steady_clock::now();
    try {
        handler->getPluginClient();
        FAIL() << "no error";
    } catch (const CKMFError& e) {
        EXPECT_EQ(e.getText().toStdString(), "CKMFPluginBoxed::createSlave: Client connection disappeared after connecting.");
    }
    // The failure has to come from noticing that the slave ended, not from sitting out a long
    // wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// The program hangs up the moment the slave connects (the program ended, or the encoder above the slave was
// killed): the slave ends of itself, with exit code 0 and no crash report.
TEST(SlaveHandler, ASlaveWhoseProgramHangsUpAtOnceEndsQuietly) {
    // mkdtemp writes the chosen name over the X's in place, so it needs a string of its own that
    // can be changed.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kmf2_slave_hangup_XXXXXX").string();
    const std::string folder = ::mkdtemp(tmpl.data());
    const std::string log = folder + "/log", crash = folder + "/crash";
    std::ofstream(log).close();
    std::ofstream(crash).close();
    // The slave is looked for beside the running test program, whatever the current directory is.
    const std::string slave = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kmf2_slave").string();
    const std::string pipeName = "kmf2_slave-hangup-" + std::to_string(::getpid());

    // Takes the place of the handler as the one who starts the slave, so that the test itself owns
    // both the connection and the child process.
    class CStarter : public vesk::CObject, public virtual vesk::IPipeServer::IPipeCreatedListener {
    public:
        std::vector<std::string> arguments;
        pid_t pid = -1;
        bool pipeCreated() override {
            // The array is filled before the fork, as the child should do no more than exec. It
            // points into the strings of arguments, which must stay unchanged until then, and
            // execv needs the null at its end.
            std::vector<char*> argv;
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            pid = ::fork();
            if (pid == 0) {
                ::execv(argv[0], argv.data());
                ::_exit(127);
            }
            return pid > 0;
        }
    };
    vesk::P<CStarter> starter = vesk::create<CStarter>();
    // The same ten entries in the same order as the command line checked in the first test, with
    // the log level, flags and switch all zero.
    starter->arguments = {slave,  std::to_string(::getpid()), pipeName, "kmf2_test_slave", "file://" + log,
                          "file://" + crash, "0", "0", "0", "0"};
    vesk::P<vesk::IPipeServer> server =
        vesk::getGlobal<vesk::IPipeManager>()->createPipeServer(vesk::String::fromStdString(pipeName));
    vesk::P<vesk::IPipeClient> connection = server->acceptClient(starter.get());
    // Checked before the connection, so that a failed fork is not reported as a slave that never
    // connected.
    ASSERT_GT(starter->pid, 0);
    ASSERT_TRUE(connection) << "the slave never connected";
    // Closed before anything is sent, so the slave meets the hang-up at the very start of its
    // work.
    connection->close();
    server->stop();
    int status = 0;
    ASSERT_EQ(::waitpid(starter->pid, &status, 0), starter->pid);
    // The exit code has a meaning only if the process exited normally, hence the order of the two
    // tests. A signal or any other code is spelled out in the message.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                : "exit code " + std::to_string(WEXITSTATUS(status)));
    std::ifstream report(crash);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "");
    ::unlink((vesk::win32::pipeSocketPath(vesk::String::fromStdString(pipeName)) + ".lock").c_str());
    std::filesystem::remove_all(folder);
}

TEST(SlaveHandler, AKilledSlaveIsAnError) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<CSlaveHandler> handler = vesk::create<CSlaveHandler>(context.get(), vesk::String(u"kmf2_test_slave"), -10);
    ASSERT_TRUE(handler->getPluginClient());
    vesk::P<vesk::IProcess> process = handler->getProcess();
    // SIGKILL cannot be caught, so the slave has no chance to write a report. The error has to be
    // made from the way the process ended.
    ASSERT_EQ(::kill(pid_t(process->getProcessId()), SIGKILL), 0);
    waitForExit(process.get());
    // The second round shows that the error is not used up by being raised: a dead slave fails
    // each later check as well.
    for (int round = 0; round < 2; ++round) {
        try {
            handler->checkForSlaveError(true);
            FAIL() << "no error";
        } catch (const CKMFError& e) {
            const std::string text = e.getText().toStdString();
            EXPECT_EQ(text.rfind("CKMFPluginBoxed::checkForSlaveError: Error in kmf2_slave:", 0), 0u) << text;
            EXPECT_NE(text.find("SIGKILL"), std::string::npos) << text;
        }
    }
}

TEST(SlaveHandler, ACrashingPlugInLeavesItsCrashLog) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    std::string tmpl = (std::filesystem::temp_directory_path() / "kmf2_slave_test_XXXXXX").string();
    const std::string folder = ::mkdtemp(tmpl.data());
    std::ofstream(folder + "/crash.slv") << "x";
    {
        // The inner block releases the source and the handler before the folder is removed.
        vesk::P<CSlaveHandler> handler =
            vesk::create<CSlaveHandler>(context.get(), vesk::String(u"kmf2_test_slave"), -10);
        vesk::P<ISource> source = handler->getPluginClient()->tryCreateSource(
            vesk::uriFromPath(vesk::String::fromStdString(folder + "/crash.slv")).get(), 1, true, nullptr);
        ASSERT_TRUE(source);
        // This call is expected to return normally; the crash shows only in the next one, whose
        // answer cannot come back.
        source->open();
        EXPECT_ANY_THROW(source->isOpened());
        try {
            // Turns the failed call into the slave's own report, so the caller sees the signal
            // instead of a broken connection.
            handler->checkAfterFailure();
            FAIL() << "no error";
        } catch (const CKMFError& e) {
            EXPECT_NE(e.getText().toStdString().find("kmf2_slave: fatal signal 11 (SIGSEGV)"), std::string::npos)
                << e.getText().toStdString();
        }
        bool logged = false;
        // Level and text have to match in one and the same entry; the other entries do not matter.
        for (const test::SLogEntry& entry : test::logEntries(context->getLogManager().get()))
            logged |= entry.level == "error" && entry.text.find("fatal signal 11") != std::string::npos;
        EXPECT_TRUE(logged);
    }
    std::system(("rm -rf '" + folder + "'").c_str());
}

// Spare slaves load before they are asked for: the handler taken for the same context, plug-in and priority is
// already connected, one asked for anything else starts its own, and the spares nobody took end.
TEST(SlaveHandler, SpareSlavesAreTakenForTheSameContextPlugInAndPriority) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio(), other = audio::makeContextAudio();
    const vesk::String plugin(u"kmf2_test_slave");
    struct SCase {
        const char* what;
        IKMFContext* context;
        vesk::String plugin;
        int32_t priority;
        // Whether the one spare, made for the first context, the test plug-in and priority -10,
        // fits this request.
        bool spare;
    };
    const SCase cases[] = {
        {"the same", context.get(), plugin, -10, true},
        {"another context", other.get(), plugin, -10, false},
        {"another plug-in", context.get(), vesk::String(u"kmf2_test_count_a"), -10, false},
        {"another priority", context.get(), plugin, 0, false},
    };
    for (const SCase& c : cases) {
        startSpareSlaves(context.get(), plugin, -10, 1);
        vesk::P<CSlaveHandler> handler = takeSlaveHandler(c.context, c.plugin, c.priority);
        ASSERT_TRUE(handler) << c.what;
        EXPECT_EQ(handler->isConnected(), c.spare) << c.what;
        // A handler that was not a spare has no process yet: taking one does not start its slave.
        EXPECT_EQ(handler->getProcess() != nullptr, c.spare) << c.what;
        // A spare not taken is taken by the next ask that fits, or ended.
        vesk::P<CSlaveHandler> left = takeSlaveHandler(context.get(), plugin, -10);
        // The reverse of the case: if the spare was taken above, this is a fresh handler,
        // otherwise it is the spare itself. Either way none is left over for the next round.
        EXPECT_EQ(left->isConnected(), !c.spare) << c.what;
        // Kept apart from the handler so that the end of the slave can be watched after the
        // handler is gone. It is null for a handler that never started one.
        vesk::P<vesk::IProcess> process = left->getProcess();
        left.reset();
        if (process) {
            waitForExit(process.get());
            EXPECT_TRUE(process->hasExited()) << c.what;
        }
    }
    // Two this time, so that ending them has to deal with more than one.
    startSpareSlaves(context.get(), plugin, -10, 2);
    endSpareSlaves();
    EXPECT_FALSE(takeSlaveHandler(context.get(), plugin, -10)->isConnected()) << "ended spares are not handed out";
}
