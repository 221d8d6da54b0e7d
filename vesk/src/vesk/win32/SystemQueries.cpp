#include "vesk/win32/SystemQueries.h"

#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gio/gunixfdlist.h>

#include <atomic>
#include <mutex>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/Thread.h"
#include "vesk/win32/MainThreadRunner.h"
#include "vesk/win32/SystemBus.h"
#include "vesk/win32/Win32Error.h"

#include <gdk/gdk.h>
#include <wx/display.h>

namespace vesk::win32 {

namespace {

// -1 until first asked.
std::atomic<int32_t> g_dpiAware{-1};

P<IArray> readDisplays() {
    P<IArray> result = createArray(10);
    // Before the display opens wx can describe none.
    if (!gdk_display_get_default()) return result;
    unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i) result->add(create<CDisplayInformation>(i).get());
    return result;
}

}  // namespace

void readMemoryStatus(CMemoryStatus& out, const std::string& meminfoPath) {
    std::ifstream in(meminfoPath);
    if (!in) return;
    uint64_t total = 0, available = 0, swapTotal = 0, swapFree = 0;
    bool haveTotal = false, haveAvailable = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        uint64_t kb = 0;
        if (!(fields >> key >> kb)) continue;
        if (key == "MemTotal:") {
            total = kb * 1024;
            haveTotal = true;
        } else if (key == "MemAvailable:") {
            available = kb * 1024;
            haveAvailable = true;
        } else if (key == "SwapTotal:") {
            swapTotal = kb * 1024;
        } else if (key == "SwapFree:") {
            swapFree = kb * 1024;
        }
    }
    if (!haveTotal || !haveAvailable) return;
    out.totalPhysical = total;
    out.availablePhysical = available;
    out.totalVirtual = total + swapTotal;
    out.availableVirtual = available + swapFree;
}

uint32_t queryProcessorCount() { return CProcessorInformation::countLogicalProcessors(); }

P<IProcessorInformation> queryProcessorInformation() { return create<CProcessorInformation>(); }

P<IArray> queryDisplayInformation() {
    if (getGlobal<IThreadManager>()->isMainThread()) return readDisplays();
    return getGlobal<CMainThreadRunner>()->run([] { return readDisplays(); });
}

bool touchInputOf(uint32_t seatCapabilities) { return (seatCapabilities & GDK_SEAT_CAPABILITY_TOUCH) != 0; }

bool queryTouchInput() {
    auto ask = [] {
        GdkDisplay* display = gdk_display_get_default();
        GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
        return seat && touchInputOf(uint32_t(gdk_seat_get_capabilities(seat)));
    };
    if (getGlobal<IThreadManager>()->isMainThread()) return ask();
    return getGlobal<CMainThreadRunner>()->run(ask);
}

P<IConstEnum> queryNetworkAdapters() {
    P<IArray> adapters = createArray(10);
    struct ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return adapters->getConstEnum();
    for (struct ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // Each link appears once with its packet address; the other families repeat it.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || !entry->ifa_name) continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_hatype != ARPHRD_ETHER && link->sll_hatype != ARPHRD_IEEE80211) continue;
        if (entry->ifa_flags & IFF_LOOPBACK) continue;
        try {
            SNetworkAdapterRecord record = readNetworkAdapterRecord(entry->ifa_name);
            record.physicalAddress.assign(link->sll_addr, link->sll_addr + std::min<size_t>(link->sll_halen, 8));
            adapters->add(create<CNetworkAdapterInformation>(record).get());
        } catch (...) {
            // An adapter that cannot be described is left out; the others still count.
        }
    }
    ::freeifaddrs(list);
    return adapters->getConstEnum();
}

String queryUserName() {
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(hint > 0 ? hint : 1024));
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        int rc = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (rc == ERANGE && buffer.size() < (size_t(1) << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc == 0 && found && found->pw_name) return String::fromStdString(found->pw_name);
        if (rc != 0) raiseWin32Error(uint32_t(rc), String());
        // A user without an entry (a container's bare uid) still has the login's name.
        if (const char* name = std::getenv("USER"); name && *name) return String::fromStdString(name);
        throw CError(String(u"Unable to determine the user name"));
    }
}

uint32_t executionStateValue(uint32_t flags) {
    uint32_t value = 0;
    if (flags & 8) value |= 0x00000001u;
    if (flags & 4) value |= 0x00000002u;
    if (flags & 2) value |= 0x80000000u;
    return value;
}

namespace {

// The login manager's inhibitor lock held for a continuous execution state: the lock lasts while its
// descriptor is open.
std::mutex g_inhibitorLock;
int g_inhibitor = -1;

// "sleep", "idle" or both joined by ':' for the value's bits; empty for none.
std::string inhibitedOf(uint32_t value) {
    std::string what;
    if (value & 0x1u) what = "sleep";
    if (value & 0x2u) what += what.empty() ? "idle" : ":idle";
    return what;
}

// A new inhibitor lock of the login manager, or -1 when there is no system bus or it refuses.
int takeInhibitor(const std::string& what) {
    GDBusConnection* bus = openSystemBus();
    if (!bus) return -1;
    GUnixFDList* descriptors = nullptr;
    GError* failure = nullptr;
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
        g_variant_new("(ssss)", what.c_str(), "Frameloom", "A movie is being made", "block"), G_VARIANT_TYPE("(h)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &descriptors, nullptr, &failure);
    int descriptor = -1;
    if (reply) {
        gint32 index = -1;
        g_variant_get(reply, "(h)", &index);
        if (descriptors && index >= 0 && index < g_unix_fd_list_get_length(descriptors))
            descriptor = g_unix_fd_list_get(descriptors, index, nullptr);
        g_variant_unref(reply);
    }
    if (descriptors) g_object_unref(descriptors);
    if (failure) g_error_free(failure);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return descriptor;
}

}  // namespace

// The toolkit draws every window at its own monitor's scale factor, and the program scales its lengths by
// the screen's one font resolution: monitors of different scales make that per monitor (2), one scale for
// all of them (or no monitor) is system aware (1).
int32_t dpiAwarenessOf(const std::vector<int>& monitorScales) {
    for (const int scale : monitorScales)
        if (scale != monitorScales.front()) return 2;
    return 1;
}

bool applyExecutionState(uint32_t flags) {
    const uint32_t value = executionStateValue(flags);
    // Without the continuous bit Windows only resets its idle timers once: Linux keeps no such timers.
    if (!(value & 0x80000000u)) return false;
    const std::string what = inhibitedOf(value);
    const int taken = what.empty() ? -1 : takeInhibitor(what);
    std::lock_guard lock(g_inhibitorLock);
    if (!what.empty() && taken < 0) return false;
    if (g_inhibitor >= 0) ::close(g_inhibitor);
    g_inhibitor = taken;
    return true;
}

namespace {

// -1 while no display is open.
int32_t askDPIAwareness() {
    auto ask = []() -> int32_t {
        GdkDisplay* display = gdk_display_get_default();
        if (!display) return -1;
        std::vector<int> scales;
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
            scales.push_back(gdk_monitor_get_scale_factor(gdk_display_get_monitor(display, i)));
        return dpiAwarenessOf(scales);
    };
    if (getGlobal<IThreadManager>()->isMainThread()) return ask();
    return getGlobal<CMainThreadRunner>()->run(ask);
}

}  // namespace

bool queryDPIAware() {
    const int32_t cached = g_dpiAware.load();
    if (cached >= 0) return cached > 0;
    const int32_t awareness = askDPIAwareness();
    // Asked before the display opens: the standard answer stands, and the display's is kept once it is open.
    if (awareness < 0) return true;
    g_dpiAware.store(awareness != 0 ? 1 : 0);
    return awareness != 0;
}

void applyDPIAware(int32_t) {}

int32_t queryDPIAwareness() {
    const int32_t awareness = askDPIAwareness();
    return awareness < 0 ? 1 : awareness;
}

}  // namespace vesk::win32
