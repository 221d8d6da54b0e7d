// Child processes through the process manager: arguments, exit codes and callbacks, priorities, errors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/Process.h"
#include "vesk/URI.h"
#include "vesk/win32/Process.h"

using namespace vesk;
namespace fs = std::filesystem;

namespace {

// Without VESK_TEST_HELPERS the current folder is taken, so "proc_child" becomes
// "./vesk_helper_proc_child".
std::string helper(const char* name) {
    const char* dir = std::getenv("VESK_TEST_HELPERS");
    return std::string(dir ? dir : ".") + "/vesk_helper_" + name;
}

P<IURI> uriOf(const std::string& path) { return uriFromPath(String::fromStdString(path)); }

// A private scratch folder; the child writes its answers into a file there.
struct Scratch {
    Scratch() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable string
        // of its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk_process_XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        // The path travels to the child in the environment, so a Scratch must be made before the
        // child is started.
        out = folder / "out.txt";
        ::setenv("VESK_PROC_CHILD_OUT", out.c_str(), 1);
    }
    ~Scratch() {
        // With an error code remove_all does not throw for a failed removal, which would end the
        // program from a destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // The file is opened anew on each call; one that does not exist reads as an empty string. Call
    // it only after the child's exit code has come, or the answer may be incomplete.
    std::string read() const {
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path folder;
    fs::path out;
};

// The exit code as the exit callback saw it. The callback owns the promise, so the wait thread never
// touches a promise the test has already dropped.
std::future<int> exitCode(IProcess* process) {
    // A promise can only be moved; behind a shared_ptr the lambda holding it can be copied as
    // well. The callback may run only once, since a second set_value throws.
    auto promise = std::make_shared<std::promise<int>>();
    std::future<int> result = promise->get_future();
    process->addExitCallback([promise](IProcess* p) { promise->set_value(p->getExitCode()); });
    return result;
}

// A null folder stands for no working folder. The URI made from the path is a temporary that lives
// until createProcess has returned.
P<IProcess> start(const std::string& path, const String& arguments, int32_t priority = 0,
                  IURI* folder = nullptr) {
    return createProcess(*uriOf(path), arguments, PFrail<IURI>(folder, false), PFrail<IBase>(), priority);
}

// The length in bytes before each argument keeps the borders visible: {"", "b c"} gives "0:" and
// "3:b c" on two lines, and no arguments give an empty string. Umlauts count as their UTF-8 bytes,
// so "grüße welt" has 12.
std::string argsAsLines(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args) s += std::to_string(a.size()) + ":" + a + "\n";
    return s;
}

}  // namespace

TEST(Process, ArgumentsArriveIntactWithBlanksQuotesAndBackslashes) {
    struct Case {
        const char16_t* text;
        std::vector<std::string> expected;
    };
    // The cases fix the splitting rules: blanks and tabs part arguments outside quotes, \" is a
    // literal quote, and a doubled quote inside quotes gives one. Backslashes stay as they are
    // unless a quote follows; before the closing quote they are halved, four to two. "$HOME", ";"
    // and "*" arrive unexpanded, so no shell may come between.
    const Case cases[] = {
        {u"a b  c", {"a", "b", "c"}},
        {u"\"with blank\" x", {"with blank", "x"}},
        {u"say \\\"hi\\\"", {"say", "\"hi\""}},
        {u"\"a \\\"quoted\\\" word\"", {"a \"quoted\" word"}},
        {u"\"\" end", {"", "end"}},
        {u"a\\\\b c\\d", {"a\\\\b", "c\\d"}},
        {u"\"trail\\\\\\\\\" next", {"trail\\\\", "next"}},
        {u"\"in \"\"doubled\"\" quotes\"", {"in \"doubled\" quotes"}},
        {u"  lead\ttab  ", {"lead", "tab"}},
        {u"\"gr\u00fc\u00dfe welt\" $HOME;rm *", {"gr\xc3\xbc\xc3\x9f" "e welt", "$HOME;rm", "*"}},
        {u"", {}},
    };
    Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.text).toStdString());
        P<IProcess> p = start(helper("proc_child"), String(u"args ") + String(c.text));
        // Waiting for the exit comes first, because the next line reads what the child has
        // written. All cases share one output file, so each child has to replace the answer of the
        // one before.
        ASSERT_EQ(exitCode(p.get()).get(), 0);
        EXPECT_EQ(scratch.read(), argsAsLines(c.expected));
    }
    // The null text adds nothing, not even the mode.
    P<IProcess> p = start(helper("proc_child"), String());
    // The empty text in the table still followed the mode "args" and ended with 0; here the child
    // gets no mode at all and answers 100.
    EXPECT_EQ(exitCode(p.get()).get(), 100);
}

TEST(Process, ExitCodeReachesTheCallbacksInOrder) {
    P<IProcess> p = start("/bin/sh", String(u"-c \"exit 3\""));
    auto seen = std::make_shared<std::vector<int>>();
    p->addExitCallback([seen](IProcess* q) { seen->push_back(q->getExitCode()); });
    // The negated code tells the two callbacks apart: run in the wrong order they would leave {-3,
    // 3}.
    p->addExitCallback([seen](IProcess* q) { seen->push_back(-q->getExitCode()); });
    // Registered last, this callback fulfils its promise after the other two have run, so the
    // vector can be read below without a lock.
    std::future<int> last = exitCode(p.get());
    EXPECT_EQ(last.get(), 3);
    EXPECT_EQ(*seen, (std::vector<int>{3, -3}));
    EXPECT_TRUE(p->hasExited());
    EXPECT_EQ(p->getExitCode(), 3);
    // Added after the end, a callback is called too: at once, or right after the report that may
    // still be running on the wait thread.
    auto late = std::make_shared<std::promise<int>>();
    std::future<int> lateCode = late->get_future();
    p->addExitCallback([late](IProcess* q) { late->set_value(q->getExitCode()); });
    // The time limit turns a callback that never comes into a failure instead of a test that
    // hangs.
    ASSERT_EQ(lateCode.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(lateCode.get(), 3);
}

TEST(Process, ObjectStaysAliveWhileTheChildRunsWithoutReferences) {
    std::future<int> code;
    {
        P<IProcess> p = start("/bin/sh", String(u"-c \"sleep 0.3; exit 5\""));
        // The last reference of the test goes while the child still sleeps. If the object went
        // with it, its callback and the promise inside would be destroyed, and get() would throw a
        // broken promise instead of giving 5.
        code = exitCode(p.get());
    }
    EXPECT_EQ(code.get(), 5);
}

TEST(Process, RunningChildTerminatesWithCodeZero) {
    P<IProcess> p = start(helper("proc_child"), String(u"sleep"));
    std::future<int> code = exitCode(p.get());
    EXPECT_FALSE(p->hasExited());
    // -1 stands for "still running"; a child ended by terminate() reports 0, not a signal number.
    EXPECT_EQ(p->getExitCode(), -1);
    EXPECT_GT(p->getProcessId(), 0u);
    // The checks that follow do not wait, so terminate() may return only once the end of the child
    // has been recorded.
    p->terminate(10000);
    EXPECT_TRUE(p->hasExited());
    EXPECT_EQ(p->getExitCode(), 0);
    EXPECT_EQ(code.get(), 0);
    p->terminate(0);  // an ended child is left alone
    EXPECT_THROW(p->getProcessPriority(), CError);
}

TEST(Process, PriorityLevels) {
    // The levels are absolute: under nice a child started at "normal" keeps the runner's niceness.
    errno = 0;
    // -1 is also a valid niceness, so only errno, cleared just before, tells a failed call from a
    // real value.
    if (const int own = ::getpriority(PRIO_PROCESS, 0); own != 0 && errno == 0)
        GTEST_SKIP() << "the tests run at nice " << own << ", so no level reads back as given";
    struct Case {
        // expected is the level the process object reads back, nice the value the kernel holds for
        // the child.
        int32_t start, expected;
        int nice;
    };
    // Raising needs the right to; as another user those levels are refused and stay normal. Below normal
    // keeps the runner's nice: the slaves started so do the runner's own work beside it.
    const bool privileged = ::geteuid() == 0;
    // Levels between the known steps count as normal: 5 and 15 read back as 0. Levels 0 and -10
    // share niceness 0, so the level cannot be read from the niceness alone. A refused level still
    // starts the child, at normal.
    const Case cases[] = {{0, 0, 0},
                          {5, 0, 0},
                          {15, 0, 0},
                          {-10, -10, 0},
                          {-20, -20, 19},
                          {10, privileged ? 10 : 0, privileged ? -5 : 0},
                          {20, privileged ? 20 : 0, privileged ? -10 : 0},
                          {30, privileged ? 30 : 0, privileged ? -20 : 0}};
    auto niceOf = [](IProcess& p) {
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, id_t(p.getProcessId()));
        // -100 lies outside the range of niceness, -20 to 19, so a failed query matches no
        // expected value.
        return errno == 0 ? nice : -100;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        P<IProcess> p = start(helper("proc_child"), String(u"sleep"), c.start);
        EXPECT_EQ(p->getProcessPriority(), c.expected);
        EXPECT_EQ(niceOf(*p), c.nice);
        p->terminate(10000);
    }
    P<IProcess> p = start(helper("proc_child"), String(u"sleep"));
    EXPECT_TRUE(p->setProcessPriority(-20));
    EXPECT_EQ(niceOf(*p), 19);
    EXPECT_EQ(p->getProcessPriority(), -20);
    // Going from niceness 19 back to 0 is a raise as well and needs the right to; when refused,
    // both the niceness and the level stay as they were.
    EXPECT_EQ(p->setProcessPriority(-10), privileged);
    EXPECT_EQ(niceOf(*p), privileged ? 0 : 19);
    EXPECT_EQ(p->getProcessPriority(), privileged ? -10 : -20);
    p->terminate(10000);
    // A fresh child is needed, as the one before has ended and, without the right to raise, was
    // stuck at niceness 19.
    p = start(helper("proc_child"), String(u"sleep"));
    EXPECT_TRUE(p->setProcessPriority(-10));
    EXPECT_EQ(p->getProcessPriority(), -10);
    EXPECT_EQ(p->setProcessPriority(10), privileged);
    // 15 counts as normal, niceness 0. The child stands at 0, or at -5 where level 10 was granted,
    // so no raise is needed and the call succeeds for every user.
    EXPECT_TRUE(p->setProcessPriority(15));
    EXPECT_EQ(p->getProcessPriority(), 0);
    p->terminate(10000);
}

TEST(Process, PathWithBlanksAndWorkingFolder) {
    Scratch scratch;
    // Both the folder and the program name hold a blank, so a path split at blanks anywhere on the
    // way would not start.
    fs::path dir = scratch.folder / "dir with blank";
    fs::create_directories(dir);
    fs::path copy = dir / "proc child";
    fs::copy_file(helper("proc_child"), copy);
    fs::permissions(copy, fs::perms::owner_all);

    P<IProcess> p = start(copy.string(), String(u"cwd"), 0, uriOf(dir.string()).get());
    EXPECT_EQ(exitCode(p.get()).get(), 0);
    EXPECT_EQ(scratch.read(), dir.string());

    // Without a working folder the child keeps the caller's.
    p = start(copy.string(), String(u"cwd"));
    EXPECT_EQ(exitCode(p.get()).get(), 0);
    EXPECT_EQ(scratch.read(), fs::current_path().string());
}

TEST(Process, DescriptorsAreNotHandedDown) {
    // With O_CLOEXEC the exec itself would close the descriptor, and the test would prove nothing
    // about the process manager.
    int fd = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    // 0 to 2 are the standard streams, which say nothing about descriptors handed down.
    ASSERT_GE(fd, 3);
    P<IProcess> p = start(helper("proc_child"), String(u"fd ") + String::fromInt(fd));
    EXPECT_EQ(exitCode(p.get()).get(), 0);
    ::close(fd);
}

TEST(Process, UnservedUrisAndFailedStarts) {
    P<IURI> registry = create<CURI>(String(u"registry:HKCU/Software/x"));
    // For a URI no factory serves, the try form returns an empty pointer, while createProcess
    // throws an error that names the URI.
    EXPECT_FALSE(tryCreateProcess(*registry, String(), PFrail<IURI>(), PFrail<IBase>(), 0));
    try {
        createProcess(*registry, String(), PFrail<IURI>(), PFrail<IBase>(), 0);
        ADD_FAILURE() << "no error";
    } catch (const CURITypeNotSupportedError& e) {
        EXPECT_NE(e.getText().toStdString().find("registry:HKCU/Software/x"), std::string::npos)
            << e.getText().toStdString();
    }

    // No factory listed.
    P<CProcessManager> empty = create<CProcessManager>();
    // The other tests start this same program, so here only the empty manager can be the reason
    // for the refusal.
    P<IURI> sh = uriOf("/bin/sh");
    EXPECT_FALSE(empty->tryCreateProcess(*sh, String(), PFrail<IURI>(), PFrail<IBase>(), 0));
    EXPECT_THROW(empty->createProcess(*sh, String(), PFrail<IURI>(), PFrail<IBase>(), 0), CURITypeNotSupportedError);

    // A relative URI without a scheme is served.
    P<IURI> relative = create<CURI>(String(u"sh"));
    P<IProcess> p = createProcess(*relative, String(u"-c \"exit 7\""), PFrail<IURI>(), PFrail<IBase>(), 0);
    EXPECT_EQ(exitCode(p.get()).get(), 7);

    try {
        // A program that cannot be executed is reported by the starting call itself, not later
        // through an exit code.
        start("/nonexistent/tool", String(u"x"));
        ADD_FAILURE() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "Error executing file '/nonexistent/tool': 'No such file or directory'.");
    }
}
