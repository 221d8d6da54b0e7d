// The system service's questions about the machine, answered against what this machine really has.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <gdk/gdk.h>
#include <gio/gunixfdlist.h>
#include <poll.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "vesk/win32/MainThreadRunner.h"
#include "vesk/win32/System.h"
#include "vesk/win32/SystemQueries.h"
#include "fake_login.h"
#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::win32;
using vesk::test::CFakeLogin;
namespace fs = std::filesystem;

namespace {

const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_sysqueries_test"));

std::string runCommand(const char* command) {
    std::string out;
    if (FILE* pipe = ::popen(command, "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

uint64_t meminfoBytes(const char* key) {
    std::ifstream in("/proc/meminfo");
    std::string name;
    uint64_t kb = 0;
    std::string unit;
    while (in >> name >> kb) {
        std::getline(in, unit);
        if (name == key) return kb * 1024;
    }
    return 0;
}

std::string sysfsText(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Sets an environment variable for one scope.
struct SScopedEnv {
    SScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~SScopedEnv() { m_had ? (void)::setenv(m_name, m_old.c_str(), 1) : (void)::unsetenv(m_name); }
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

}  // namespace

TEST(SystemQueries, MemoryFromAGivenMeminfo) {
    std::string pattern = (fs::temp_directory_path() / "vesk_mem_XXXXXX").string();
    fs::path dir = ::mkdtemp(pattern.data());
    struct Case {
        const char* what;
        const char* text;
        CMemoryStatus expected;
    };
    const Case cases[] = {
        {"full file",
         "MemTotal:        1000 kB\nMemFree:          100 kB\nMemAvailable:     600 kB\n"
         "SwapTotal:        200 kB\nSwapFree:         150 kB\n",
         {1200 * 1024, 750 * 1024, 1000 * 1024, 600 * 1024}},
        {"no swap lines", "MemTotal: 2048 kB\nMemAvailable: 1024 kB\n", {2048 * 1024, 1024 * 1024, 2048 * 1024, 1024 * 1024}},
        // A file without the available figure leaves the record as it was.
        {"no MemAvailable", "MemTotal: 2048 kB\n", {7, 7, 7, 7}},
        {"empty file", "", {7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path file = dir / "meminfo";
        std::ofstream(file) << c.text;
        CMemoryStatus status{7, 7, 7, 7};
        readMemoryStatus(status, file.string());
        EXPECT_EQ(status.totalVirtual, c.expected.totalVirtual);
        EXPECT_EQ(status.availableVirtual, c.expected.availableVirtual);
        EXPECT_EQ(status.totalPhysical, c.expected.totalPhysical);
        EXPECT_EQ(status.availablePhysical, c.expected.availablePhysical);
    }
    CMemoryStatus missing{7, 7, 7, 7};
    readMemoryStatus(missing, (dir / "none").string());
    EXPECT_EQ(missing.totalPhysical, 7u);
    fs::remove_all(dir);
}

TEST(SystemQueries, MachineAndProcessAsTheSystemSeesThem) {
    CSystem system;
    CMemoryStatus status;
    system.getMemoryStatus(status);
    EXPECT_EQ(status.totalPhysical, meminfoBytes("MemTotal:"));
    EXPECT_EQ(status.totalVirtual, meminfoBytes("MemTotal:") + meminfoBytes("SwapTotal:"));
    EXPECT_GT(status.availablePhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    EXPECT_LE(status.availableVirtual, status.totalVirtual);

    EXPECT_EQ(std::to_string(system.getProcessorCount()), runCommand("nproc"));
    P<IProcessorInformation> cpu = system.getProcessorInformation();
    ASSERT_TRUE(cpu);
    EXPECT_EQ(cpu->getProcessorCount(), uint32_t(system.getProcessorCount()));

    EXPECT_EQ(system.getProcessId(), uint32_t(::getpid()));
    EXPECT_EQ(system.getUserName().toStdString(), runCommand("id -un"));

    struct utsname names {};
    ASSERT_EQ(::uname(&names), 0);
    P<COSVersionInfo> version = system.getOSVersion();
    int major = 0, minor = 0;
    std::sscanf(names.release, "%d.%d", &major, &minor);
    EXPECT_EQ(version->getMajor(), major);
    EXPECT_EQ(version->getMinor(), minor);
}

TEST(SystemQueries, DisplaysOfTheXvfbScreen) {
    CSystem system;
    P<IArray> displays = system.getDisplayInformation();
    ASSERT_EQ(displays->getCount(), 1);
    auto* display = dynamic_cast<IDisplayInformation*>(displays->get(0));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getCurrentRect(), (CRect{0, 0, 1280, 1024}));
}

TEST(SystemQueries, DisplaysAskedFromAnotherThreadAreReadOnTheGuiThread) {
    CSystem system;
    P<CMainThreadRunner> runner = getGlobal<CMainThreadRunner>();
    std::atomic<bool> done{false};
    int32_t count = -1;
    CRect rect;
    std::thread worker([&] {
        P<IArray> displays = system.getDisplayInformation();
        count = displays->getCount();
        if (count > 0) rect = dynamic_cast<IDisplayInformation*>(displays->get(0))->getCurrentRect();
        // Set on the GUI thread, so the pump below is still running when this call is served.
        runner->run([&] { done = true; });
    });
    while (!done) CSystem::pumpMessage();
    worker.join();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(rect, (CRect{0, 0, 1280, 1024}));
}

TEST(SystemQueries, NetworkAdaptersAreTheEthernetLinks) {
    CSystem system;
    P<IConstEnum> adapters = system.getNetworkAdapters();
    ASSERT_TRUE(adapters);
    std::set<std::string> seen;
    while (adapters->hasMore()) {
        auto* adapter = dynamic_cast<const INetworkAdapterInformation*>(adapters->nextConst().get());
        ASSERT_NE(adapter, nullptr);
        std::string name = adapter->getFriendlyName().toStdString();
        SCOPED_TRACE(name);
        seen.insert(name);
        // Ethernet links only (hardware type 1), with the kernel's own address.
        EXPECT_EQ(sysfsText("/sys/class/net/" + name + "/type"), "1");
        P<CMacAddress> expected = create<CMacAddress>(String::fromStdString(sysfsText("/sys/class/net/" + name + "/address")));
        EXPECT_TRUE(adapter->getMacAddress()->equals(*expected));
        auto* details = dynamic_cast<const IWin32NetworkAdapterInformation*>(adapter);
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->isPhysical(), fs::exists("/sys/class/net/" + name + "/device"));
    }
    EXPECT_EQ(seen.count("lo"), 0u);
    // Every Ethernet link of the machine is listed.
    for (const auto& entry : fs::directory_iterator("/sys/class/net")) {
        std::string name = entry.path().filename().string();
        if (sysfsText(entry.path().string() + "/type") == "1") {
            EXPECT_EQ(seen.count(name), 1u) << name;
        }
    }
}

TEST(SystemQueries, ExecutionStateFlags) {
    struct Case {
        uint32_t flags;
        uint32_t value;
    };
    const Case cases[] = {
        {2 | 4 | 8, 0x80000003u}, {1, 0}, {0, 0}, {8, 0x1}, {4, 0x2}, {2, 0x80000000u}, {0xFFFFFFF1u, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(executionStateValue(c.flags), c.value) << c.flags;
    CSystem system;
    {
        // A machine without a system bus: the request fails quietly.
        SScopedEnv none("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vesk/system_bus_socket");
        EXPECT_FALSE(system.setExecutionState(2 | 4 | 8));
        EXPECT_TRUE(system.setExecutionState(2)) << "nothing held, nothing to let go";
    }
}

// A continuous state is the login manager's inhibitor lock, replaced by the next and let go by a state
// without requirements.
TEST(SystemQueries, TheExecutionStateHoldsALoginManagerLock) {
    CFakeLogin login;
    if (login.address().empty()) GTEST_SKIP() << "dbus-daemon could not start a bus";
    ASSERT_TRUE(login.serving());
    SScopedEnv bus("DBUS_SYSTEM_BUS_ADDRESS", login.address());
    CSystem system;
    ASSERT_TRUE(system.setExecutionState(2 | 8));
    ASSERT_EQ(login.asked(), (std::vector<std::string>{"sleep block"}));
    EXPECT_TRUE(login.held(0));
    ASSERT_TRUE(system.setExecutionState(2 | 4 | 8));
    ASSERT_EQ(login.asked().size(), 2u);
    EXPECT_EQ(login.asked()[1], "sleep:idle block");
    EXPECT_TRUE(login.released(0)) << "the earlier lock is let go";
    EXPECT_TRUE(login.held(1));
    EXPECT_FALSE(system.setExecutionState(8)) << "a one-time request has nothing to hold";
    EXPECT_TRUE(login.held(1));
    EXPECT_TRUE(system.setExecutionState(2));
    EXPECT_TRUE(login.released(1));
    EXPECT_EQ(login.asked().size(), 2u);
}

// Xvfb's seat has a pointer and a keyboard, no touch screen; a seat with one answers yes whatever else it has.
TEST(SystemQueries, TouchInputIsTheSeatsTouchCapability) {
    CSystem system;
    GdkSeat* seat = gdk_display_get_default() ? gdk_display_get_default_seat(gdk_display_get_default()) : nullptr;
    ASSERT_TRUE(seat);
    EXPECT_EQ(system.hasTouchInput(), (gdk_seat_get_capabilities(seat) & GDK_SEAT_CAPABILITY_TOUCH) != 0);
    EXPECT_TRUE(gdk_seat_get_capabilities(seat) & GDK_SEAT_CAPABILITY_POINTER);
    const struct {
        unsigned capabilities;
        bool touch;
    } seats[] = {
        {GDK_SEAT_CAPABILITY_NONE, false},
        {GDK_SEAT_CAPABILITY_POINTER | GDK_SEAT_CAPABILITY_KEYBOARD, false},
        {GDK_SEAT_CAPABILITY_TABLET_STYLUS, false},
        {GDK_SEAT_CAPABILITY_TOUCH, true},
        {GDK_SEAT_CAPABILITY_ALL, true},
    };
    for (const auto& s : seats) EXPECT_EQ(vesk::win32::touchInputOf(s.capabilities), s.touch) << s.capabilities;
}

// Per monitor when GDK's monitors differ in scale factor; Xvfb's one screen is system aware.
TEST(SystemQueries, DpiAwarenessIsAskedOnceAndKept) {
    CSystem system;
    GdkDisplay* display = gdk_display_get_default();
    ASSERT_TRUE(display);
    std::set<int> scales;
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
        scales.insert(gdk_monitor_get_scale_factor(gdk_display_get_monitor(display, i)));
    EXPECT_EQ(system.getDPIAwareness(), scales.size() > 1 ? 2 : 1);
    EXPECT_TRUE(system.isDPIAware());
    system.setDPIAware(0);
    EXPECT_TRUE(system.isDPIAware());
    EXPECT_EQ(system.getDPIAwareness(), scales.size() > 1 ? 2 : 1);
    // Xvfb has one scale for all: the monitors of a mixed desktop.
    const struct {
        std::vector<int> scales;
        int32_t awareness;
    } desktops[] = {{{}, 1}, {{1}, 1}, {{2, 2}, 1}, {{1, 2}, 2}, {{2, 2, 1}, 2}};
    for (const auto& d : desktops) EXPECT_EQ(vesk::win32::dpiAwarenessOf(d.scales), d.awareness) << d.scales.size();
}

TEST(SystemQueries, FileTimesOfFileURIs) {
    CSystem system;
    P<IFileTimes> missing = system.getFileTimes(uriFromPath(String(u"/nonexistent/vesk/file")).get());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->getModificationTime(), 0);
    P<IFileTimes> self = system.getFileTimes(uriFromPath(String(u"/proc/self/exe")).get());
    EXPECT_GT(self->getModificationTime(), 2208988800000LL);
    EXPECT_THROW(system.getFileTimes(nullptr), CInvalidArgError);
}
