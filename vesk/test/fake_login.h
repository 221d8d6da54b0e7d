// A login manager of its own for the tests of the sleep-inhibitor lock.
#pragma once

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vesk::test {

// A login manager of its own on a private bus, named as the system bus: it answers Inhibit with the write
// end of a pipe and keeps the read end, which ends once the lock is let go.
class CFakeLogin {
public:
    CFakeLogin() {
        // The daemon forks into the background and prints its address and process id.
        const std::string out = startDaemon();
        const size_t line = out.find('\n');
        if (line == std::string::npos) return;
        m_address = out.substr(0, line);
        m_daemon = std::atoi(out.c_str() + line + 1);
        m_thread = std::thread([this] { serve(); });
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_ready; });
    }
    ~CFakeLogin() {
        if (m_loop) g_main_loop_quit(m_loop);
        if (m_thread.joinable()) m_thread.join();
        for (int fd : m_readEnds) ::close(fd);
        if (m_daemon > 0) ::kill(m_daemon, SIGTERM);
    }
    bool serving() const { return m_serving; }
    const std::string& address() const { return m_address; }
    std::vector<std::string> asked() {
        std::lock_guard lock(m_lock);
        return m_asked;
    }
    // Whether the lock of the i-th answer is still held (its pipe has not ended).
    bool held(size_t i) { return !ended(i, 0); }
    // Whether the pipe of the i-th answer ends within ms: the bus lets go of its copies on its own thread.
    bool released(size_t i) { return ended(i, 5000); }

private:
    static std::string startDaemon() {
        std::string out;
        if (FILE* pipe = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
            ::pclose(pipe);
        }
        return out;
    }
    bool ended(size_t i, int ms) {
        int fd;
        {
            std::lock_guard lock(m_lock);
            fd = m_readEnds.at(i);
        }
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0 && (p.revents & (POLLHUP | POLLERR));
    }
    static void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* args, GDBusMethodInvocation* invocation, gpointer self) {
        auto* fake = static_cast<CFakeLogin*>(self);
        const gchar *what = nullptr, *who = nullptr, *why = nullptr, *mode = nullptr;
        g_variant_get(args, "(&s&s&s&s)", &what, &who, &why, &mode);
        int ends[2];
        if (std::string(method) != "Inhibit" || ::pipe(ends) != 0) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "no");
            return;
        }
        {
            std::lock_guard lock(fake->m_lock);
            fake->m_asked.push_back(std::string(what) + " " + mode);
            fake->m_readEnds.push_back(ends[0]);
        }
        GUnixFDList* list = g_unix_fd_list_new_from_array(&ends[1], 1);
        g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", 0), list);
        g_object_unref(list);
    }
    void serve() {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            m_address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
            "<node><interface name='org.freedesktop.login1.Manager'><method name='Inhibit'>"
            "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='s' direction='in'/><arg type='h' direction='out'/></method></interface></node>",
            nullptr);
        static const GDBusInterfaceVTable table = {&CFakeLogin::call, nullptr, nullptr, {}};
        if (bus && node &&
            g_dbus_connection_register_object(bus, "/org/freedesktop/login1", node->interfaces[0], &table, this, nullptr,
                                              nullptr) > 0) {
            GVariant* owned = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "RequestName",
                                                          g_variant_new("(su)", "org.freedesktop.login1", 4u), nullptr,
                                                          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            m_serving = owned != nullptr;
            if (owned) g_variant_unref(owned);
        }
        m_loop = g_main_loop_new(context, false);
        {
            std::lock_guard lock(m_lock);
            m_ready = true;
        }
        m_changed.notify_all();
        if (m_serving) g_main_loop_run(m_loop);
        if (node) g_dbus_node_info_unref(node);
        if (bus) {
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_loop_unref(m_loop);
        m_loop = nullptr;
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::string m_address;
    int m_daemon = -1;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_ready = false;
    std::atomic<bool> m_serving{false};
    GMainLoop* m_loop = nullptr;
    std::vector<std::string> m_asked;
    std::vector<int> m_readEnds;
};

}  // namespace vesk::test
