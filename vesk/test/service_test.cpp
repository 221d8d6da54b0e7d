// System services against python3-dbusmock's systemd on a private bus standing in for the system bus.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "vesk/win32/Service.h"

// Checks how the objects from createService turn systemd's answers into numeric states and error
// codes. For each test the Services fixture starts a bus daemon, then the mock, and opens its own
// connection to steer it: setActiveState sets what the service will find, and callsOf counts what
// the service has sent. The daemon's address must be in DBUS_SYSTEM_BUS_ADDRESS before the mock
// starts, because the child inherits it from the environment. The ServicesWithoutBus tests need
// neither process.
extern char** environ;

using namespace vesk;
using namespace vesk::win32;

namespace {

const char kMock[] = "org.freedesktop.DBus.Mock";

// Returns the child's pid, or -1 if it could not be started. A negative outFd leaves stdout as
// inherited; stderr is dropped either way.
pid_t spawn(const std::vector<const char*>& argv, int outFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so descriptor 1 survives into the program while the
    // pipe's own O_CLOEXEC descriptors close there.
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const char* a : argv) args.push_back(const_cast<char*>(a));
    args.push_back(nullptr);
    pid_t pid = -1;
    // Failure comes back as the return value and leaves pid unspecified, so -1 is put back for the
    // callers to test.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// kill takes 0 and -1 as groups of processes, not as one child, hence the guard. Waiting reaps the
// child, and the reset to -1 turns a second call into a no-op.
void stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

class Services : public ::testing::Test {
protected:
    void SetUp() override {
        int out[2];
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        // The parent closes its write end straight after this, so a daemon that dies without
        // printing gives end of file instead of a read that blocks forever.
        m_daemon = spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"}, out[1]);
        ::close(out[1]);
        if (m_daemon < 0) {
            ::close(out[0]);
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        std::string address;
        // The daemon keeps its stdout open while it runs, so the newline has to end the loop; end
        // of file would not come.
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') address.push_back(c);
        ::close(out[0]);
        ASSERT_FALSE(address.empty());
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
        m_mock = spawn({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "systemd"}, -1);
        ASSERT_GT(m_mock, 0);
        GError* error = nullptr;
        // This connection is not the shared one, so TearDown can close it without touching any
        // other user of the bus.
        m_bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_NE(m_bus, nullptr) << (error ? error->message : "");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Starting the process does not mean the name is owned yet, so the bus is asked every 20
        // ms, for up to 20 seconds.
        while (!hasSystemd()) {
            int status;
            // With WNOHANG the result is 0 while the mock still runs; its own pid means Python has
            // already exited, as it does without the module.
            if (::waitpid(m_mock, &status, WNOHANG) == m_mock) {
                // The child is already reaped and its pid may be reused, so stop must not signal
                // it.
                m_mock = -1;
                GTEST_SKIP() << "python3-dbusmock is not installed";
            }
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the mock never took its name";
            ::usleep(20000);
        }
        // systemd loads units by name; the mock knows only the ones a test adds.
        call("/org/freedesktop/systemd1", kMock, "AddMethod",
             g_variant_new("(sssss)", "org.freedesktop.systemd1.Manager", "LoadUnit", "s", "o",
                           "if args[0] not in self.units:\n"
                           "    raise dbus.exceptions.DBusException('Unit not loaded.', "
                           "name='org.freedesktop.systemd1.NoSuchUnit')\n"
                           "ret = self.units[args[0]]"));
        // The tests pass "frameloom-test" without the suffix. The path the mock gives this unit
        // has to equal kUnitPath, where the hyphen and the dot are both underscores.
        call("/org/freedesktop/systemd1", kMock, "AddMockUnit", g_variant_new("(s)", "frameloom-test.service"));
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after SetUp skips or fails an assertion, so the connection
        // and both pids may still be unset here.
        if (m_bus) {
            g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
            g_object_unref(m_bus);
        }
        stop(m_mock);
        stop(m_daemon);
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }

    // A failed call yields no reply and counts as "not yet", which keeps the loop in SetUp
    // polling.
    bool hasSystemd() {
        GVariant* reply = g_dbus_connection_call_sync(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "NameHasOwner",
                                                      g_variant_new("(s)", "org.freedesktop.systemd1"),
                                                      G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        gboolean has = FALSE;
        if (reply) {
            g_variant_get(reply, "(b)", &has);
            g_variant_unref(reply);
        }
        return has;
    }
    // Consumes the floating args. A D-Bus error is recorded as a non-fatal failure and gives null,
    // so setActiveState and callsOf test the reply before they use it.
    GVariant* call(const char* path, const char* interface, const char* method, GVariant* args) {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_bus, "org.freedesktop.systemd1", path, interface, method, args,
                                                      nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
        EXPECT_NE(reply, nullptr) << method << ": " << (error ? error->message : "");
        if (error) g_error_free(error);
        return reply;
    }
    void setActiveState(const char* state) {
        GVariantBuilder properties;
        g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&properties, "{sv}", "ActiveState", g_variant_new_string(state));
        if (GVariant* r = call(kUnitPath, kMock, "UpdateProperties",
                               g_variant_new("(sa{sv})", "org.freedesktop.systemd1.Unit", &properties)))
            g_variant_unref(r);
    }
    // The reply is a tuple whose first child is the array of logged calls. Each test has a fresh
    // mock, so the count starts at zero.
    size_t callsOf(const char* method) {
        GVariant* reply = call("/org/freedesktop/systemd1", kMock, "GetMethodCalls", g_variant_new("(s)", method));
        if (!reply) return 0;
        GVariant* calls = g_variant_get_child_value(reply, 0);
        const size_t n = g_variant_n_children(calls);
        g_variant_unref(calls);
        g_variant_unref(reply);
        return n;
    }

    static constexpr const char* kUnitPath = "/org/freedesktop/systemd1/unit/frameloom_test_service";
    pid_t m_daemon = -1, m_mock = -1;
    GDBusConnection* m_bus = nullptr;
};

TEST_F(Services, StatesAndUnknownNames) {
    // The LoadUnit added in SetUp raises NoSuchUnit for this name, which becomes 1060.
    P<IWin32Service> unknown = createService("no-such-thing");
    EXPECT_EQ(unknown->queryRunning(), 0);
    EXPECT_EQ(unknown->getLastError(), 1060u);

    P<IWin32Service> service = createService("frameloom-test");
    const std::pair<const char*, uint32_t> states[] = {
        {"activating", 2}, {"deactivating", 3}, {"active", 4}, {"inactive", 1}, {"failed", 1}};
    // With false as first argument the pending states 2 and 3 are expected back as they are;
    // "inactive" and "failed" both count as stopped.
    for (const auto& [state, expected] : states) {
        setActiveState(state);
        EXPECT_EQ(service->getState(false, 30000), expected) << state;
    }
    // The last state set was "failed", so "running" is answered with 2 for no, and "stopped" with
    // 1 for yes. The answer 0 is kept for errors, as with the unknown name above.
    EXPECT_EQ(service->queryRunning(), 2);
    EXPECT_EQ(service->queryStopped(), 1);
}

TEST_F(Services, StartAndStopTheirWay) {
    P<IWin32Service> service = createService("frameloom-test");
    setActiveState("active");
    // Starting an active service succeeds without sending StartUnit.
    EXPECT_TRUE(service->Start());
    EXPECT_EQ(callsOf("StartUnit"), 0u);

    ::setenv("FRAMELOOM_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
    const bool stopped = service->Stop();
    const std::string trace = ::testing::internal::GetCapturedStderr();
    ::unsetenv("FRAMELOOM_TRACE");
    EXPECT_TRUE(stopped);
    EXPECT_EQ(callsOf("StopUnit"), 1u);
    EXPECT_NE(trace.find("CService::Stop (frameloom-test) -> success\n"), std::string::npos) << trace;
    EXPECT_EQ(service->queryStopped(), 1);

    // The unit is stopped by now, so this Start does have to send a call, and the count goes from
    // 0 to 1.
    EXPECT_TRUE(service->Start());
    EXPECT_EQ(callsOf("StartUnit"), 1u);
    EXPECT_EQ(service->queryRunning(), 1);
}

TEST_F(Services, APendingStateRunsOutItsTimeOut) {
    P<IWin32Service> service = createService("frameloom-test");
    setActiveState("activating");
    const auto start = std::chrono::steady_clock::now();
    // Nothing moves the mock out of "activating", so the wait can end only by its limit: the
    // pending state 2 is returned and the error is 1053.
    EXPECT_EQ(service->getState(true, 1000), 2u);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(service->getLastError(), 1053u);
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST(ServicesWithoutBus, AnswerNotSupported) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/frameloom-no-bus", 1);
    // No socket exists at that path, so connecting fails whatever the service name; 50 is also
    // what errorOf gives for ServiceUnknown.
    P<IWin32Service> service = createService("dbus");
    EXPECT_EQ(service->queryRunning(), 0);
    EXPECT_EQ(service->getLastError(), 50u);
    EXPECT_FALSE(service->Start());
    EXPECT_FALSE(service->Stop());
    EXPECT_EQ(service->getLastError(), 50u);
    ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

}  // namespace

namespace {
TEST(ServicesWithoutBus, DBusFailuresBecomeWindowsCodes) {
    const std::pair<const char*, uint32_t> cases[] = {
        {"org.freedesktop.systemd1.NoSuchUnit", 1060},
        {"org.freedesktop.DBus.Error.AccessDenied", 5},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", 5},
        {"org.freedesktop.DBus.Error.ServiceUnknown", 50},
        {"org.freedesktop.systemd1.UnitMasked", 1064},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(CService::errorOf(name), code) << name;
    // A missing error name gets the same code as UnitMasked.
    EXPECT_EQ(CService::errorOf(nullptr), 1064u);
}
}  // namespace
