#include "vesk/win32/Service.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <gio/gio.h>

#include "vesk/win32/SystemBus.h"
#include "vesk/win32/Trace.h"

namespace vesk::win32 {

namespace {

constexpr uint32_t kAccessDenied = 5;
constexpr uint32_t kNotSupported = 50;
constexpr uint32_t kInvalidHandle = 6;
constexpr uint32_t kRequestTimeout = 1053;
constexpr uint32_t kAlreadyRunning = 1056;
constexpr uint32_t kNoSuchService = 1060;
constexpr uint32_t kServiceFailed = 1064;
constexpr uint32_t kWaitHintMs = 1000;
constexpr int kCallTimeoutMs = 25000;

const char kSystemd[] = "org.freedesktop.systemd1";
const char kManagerPath[] = "/org/freedesktop/systemd1";
const char kManager[] = "org.freedesktop.systemd1.Manager";
const char kUnit[] = "org.freedesktop.systemd1.Unit";

uint64_t nowMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void sleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint32_t stateOf(const char* activeState) {
    static const std::pair<const char*, uint32_t> kStates[] = {
        {"active", IWin32Service::kRunning},          {"reloading", IWin32Service::kRunning},
        {"refreshing", IWin32Service::kRunning},      {"inactive", IWin32Service::kStopped},
        {"failed", IWin32Service::kStopped},          {"activating", IWin32Service::kStartPending},
        {"deactivating", IWin32Service::kStopPending}, {"maintenance", IWin32Service::kStopPending},
    };
    for (const auto& [name, state] : kStates)
        if (std::strcmp(name, activeState) == 0) return state;
    return IWin32Service::kFailed;
}

std::string unitName(const String& name) {
    std::string unit = name.toStdString();
    return unit + ".service";
}

}  // namespace

struct CService::Bus {
    GDBusConnection* connection = nullptr;
    std::string unitPath;
    ~Bus() {
        if (connection) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
    }
    // One call; the reply, or null with the error's Windows code.
    GVariant* call(const char* path, const char* interface, const char* method, GVariant* args,
                   const GVariantType* reply, uint32_t& error) {
        GError* failure = nullptr;
        GVariant* result = g_dbus_connection_call_sync(connection, kSystemd, path, interface, method, args, reply,
                                                       G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &failure);
        if (!result) {
            gchar* remote = failure ? g_dbus_error_get_remote_error(failure) : nullptr;
            error = CService::errorOf(remote);
            g_free(remote);
            if (failure) g_error_free(failure);
        }
        return result;
    }
    bool unitOf(const std::string& unit, std::string& path, uint32_t& error) {
        // LoadUnit finds units systemd has not loaded yet; managers without it answer GetUnit.
        GVariant* reply = call(kManagerPath, kManager, "LoadUnit", g_variant_new("(s)", unit.c_str()),
                               G_VARIANT_TYPE("(o)"), error);
        if (!reply && error == kServiceFailed)
            reply = call(kManagerPath, kManager, "GetUnit", g_variant_new("(s)", unit.c_str()), G_VARIANT_TYPE("(o)"),
                         error);
        if (!reply) return false;
        const gchar* p = nullptr;
        g_variant_get(reply, "(&o)", &p);
        path = p;
        g_variant_unref(reply);
        // A unit systemd could not find still loads, as "not-found".
        GVariant* load = nullptr;
        uint32_t ignored = 0;
        if (property(path, "LoadState", load, ignored)) {
            const bool missing = g_variant_is_of_type(load, G_VARIANT_TYPE_STRING) &&
                                 std::strcmp(g_variant_get_string(load, nullptr), "not-found") == 0;
            g_variant_unref(load);
            if (missing) {
                error = kNoSuchService;
                return false;
            }
        }
        return true;
    }
    bool property(const std::string& path, const char* name, GVariant*& value, uint32_t& error) {
        GVariant* reply = call(path.c_str(), "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", kUnit, name),
                               G_VARIANT_TYPE("(v)"), error);
        if (!reply) return false;
        g_variant_get(reply, "(v)", &value);
        g_variant_unref(reply);
        return true;
    }
};

uint32_t CService::errorOf(const char* remote) {
    if (!remote) return kServiceFailed;
    static const std::pair<const char*, uint32_t> kErrors[] = {
        {"org.freedesktop.systemd1.NoSuchUnit", kNoSuchService},
        {"org.freedesktop.DBus.Error.AccessDenied", kAccessDenied},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", kAccessDenied},
        {"org.freedesktop.DBus.Error.AuthFailed", kAccessDenied},
        {"org.freedesktop.DBus.Error.ServiceUnknown", kNotSupported},
        {"org.freedesktop.DBus.Error.NameHasNoOwner", kNotSupported},
        {"org.freedesktop.DBus.Error.NoServer", kNotSupported},
        {"org.freedesktop.DBus.Error.Disconnected", kNotSupported},
    };
    for (const auto& [name, code] : kErrors)
        if (std::strcmp(name, remote) == 0) return code;
    return kServiceFailed;
}

CService::~CService() = default;

void CService::trace(const char* format, int32_t number, bool withName) {
    std::string text = format;
    size_t at = text.find("%s");
    if (withName && at != std::string::npos) text.replace(at, 2, m_name.toStdString());
    at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
    const String wide = String::fromStdString(text).toWChar();
    debugOutput(wide.wc_str());
}

bool CService::open(Bus& bus) {
    bus.connection = openSystemBus();
    if (!bus.connection) {
        m_lastError = kNotSupported;
        return false;
    }
    uint32_t error = 0;
    if (!bus.unitOf(unitName(m_name), bus.unitPath, error)) {
        m_lastError = error;
        return false;
    }
    return true;
}

uint32_t CService::queryState(Bus& bus, const std::string& unitPath) {
    if (!bus.connection || unitPath.empty()) {
        m_lastError = kInvalidHandle;
        trace("CService::GetRealServiceState -> invalid service handle\n", 0, false);
        return kFailed;
    }
    GVariant* value = nullptr;
    uint32_t error = 0;
    if (!bus.property(unitPath, "ActiveState", value, error)) {
        m_lastError = error;
        trace("CService::GetRealServiceState -> QueryServiceStatusEx failed (%d)\n", int32_t(error), false);
        return kFailed;
    }
    uint32_t state = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ? stateOf(g_variant_get_string(value, nullptr))
                                                                        : kFailed;
    g_variant_unref(value);
    if (state == kFailed) m_lastError = kServiceFailed;
    return state;
}

uint32_t CService::realState(Bus& bus, bool noWait, uint32_t timeoutMs) {
    const uint64_t start = nowMs();
    const uint64_t limit = timeoutMs < 1000 ? 1000 : timeoutMs;
    uint32_t state = queryState(bus, bus.unitPath);
    if (state == kFailed || noWait || state == kStopped || state == kRunning || state == kPaused) return state;
    while (state != kRunning && state != kPaused) {
        sleepMs(std::min<uint32_t>(10000, std::max<uint32_t>(1000, kWaitHintMs / 10)));
        const uint32_t before = state;
        state = queryState(bus, bus.unitPath);
        if (state == kFailed) return state;
        if (nowMs() - start > limit) {
            m_lastError = kRequestTimeout;
            trace("CService::GetRealServiceState -> QueryServiceStatusEx timed out (%d)\n", int32_t(kRequestTimeout),
                  false);
            return before;
        }
        if (state == kStopped) return state;
    }
    return state;
}

uint32_t CService::getState(bool wait, uint32_t timeoutMs) {
    Bus bus;
    if (!open(bus)) {
        trace(bus.connection ? "CService::getState -> OpenService failed (%d)\n"
                             : "CService::getState -> OpenSCManager failed (%d)\n",
              int32_t(m_lastError), false);
        return kFailed;
    }
    const uint32_t state = realState(bus, !wait, timeoutMs);
    trace("CService::getState (%s) -> Returned: %d\n", int32_t(state));
    return state;
}

int32_t CService::queryRunning() {
    const uint32_t state = getState(false, 30000);
    return state == kFailed ? 0 : state == kStopped ? 2 : 1;
}

int32_t CService::queryStopped() {
    const uint32_t state = getState(false, 30000);
    return state == kFailed ? 0 : state == kStopped ? 1 : 2;
}

bool CService::control(Bus& bus, const char* method, const std::string& unit) {
    uint32_t error = 0;
    GVariant* reply = bus.call(kManagerPath, kManager, method, g_variant_new("(ss)", unit.c_str(), "replace"),
                               G_VARIANT_TYPE("(o)"), error);
    if (!reply) {
        m_lastError = error;
        return false;
    }
    g_variant_unref(reply);
    return true;
}

bool CService::openForControl(Bus& bus) {
    if (open(bus)) return true;
    // Both operations trace as the design's shared opening step does.
    trace(bus.connection ? "CService::Start -> OpenService failed (%d)\n" : "CService::Start -> OpenSCManager failed (%d)\n",
          int32_t(m_lastError), false);
    return false;
}

bool CService::settle(Bus& bus, uint32_t wanted, const char* success, const char* timedOut) {
    if (realState(bus, false, 30000) == wanted) {
        trace(success);
        return true;
    }
    m_lastError = kRequestTimeout;
    trace(timedOut);
    return false;
}

bool CService::Start() {
    const uint32_t before = getState(true, 30000);
    if (before == kRunning) return true;
    if (before == kPaused && !Stop()) return false;
    Bus bus;
    if (!openForControl(bus)) return false;
    const uint32_t state = realState(bus, true, 30000);
    if (state == kFailed) return false;
    if (state != kStopped) {
        m_lastError = kAlreadyRunning;
        trace("CService::Start (%s) -> service already running\n");
        return false;
    }
    if (!control(bus, "StartUnit", unitName(m_name))) {
        trace("CService::Start (%s) -> can not start (%d)\n", int32_t(m_lastError));
        return false;
    }
    return settle(bus, kRunning, "CService::Start (%s) -> success\n", "CService::Start (%s) -> start wait timeout\n");
}

void CService::stopDependents(Bus& bus) {
    const uint64_t start = nowMs();
    std::vector<std::string> dependents;
    for (const char* list : {"RequiredBy", "BoundBy"}) {
        GVariant* value = nullptr;
        uint32_t error = 0;
        if (!bus.property(bus.unitPath, list, value, error)) continue;
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY)) {
            gsize n = 0;
            const gchar** names = g_variant_get_strv(value, &n);
            for (gsize i = 0; i < n; ++i) dependents.emplace_back(names[i]);
            g_free(names);
        }
        g_variant_unref(value);
    }
    for (const std::string& dependent : dependents) {
        std::string path;
        uint32_t error = 0;
        if (!bus.unitOf(dependent, path, error)) return;
        const uint32_t state = queryState(bus, path);
        if (state == kFailed) return;
        if (state == kStopped) continue;
        if (!control(bus, "StopUnit", dependent)) return;
        while (queryState(bus, path) != kStopped) {
            if (nowMs() - start > 30000) return;
            sleepMs(kWaitHintMs);
        }
    }
}

bool CService::Stop() {
    if (getState(true, 30000) == kStopped) return true;
    Bus bus;
    if (!openForControl(bus)) return false;
    stopDependents(bus);
    if (!control(bus, "StopUnit", unitName(m_name))) {
        trace("CService::Stop (%s) -> can not stop (%d)\n", int32_t(m_lastError));
        return false;
    }
    return settle(bus, kStopped, "CService::Stop (%s) -> success\n", "CService::Stop (%s) -> stop wait timeout\n");
}

P<IWin32Service> createService(const char* codePageName) {
    return adopt<IWin32Service>(new CService(String::copyFromCodePage(codePageName, int(std::strlen(codePageName)))));
}

}  // namespace vesk::win32
