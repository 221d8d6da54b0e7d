#include "vesk/win32/SystemBus.h"

namespace vesk::win32 {

GDBusConnection* openSystemBus() {
    GError* failure = nullptr;
    GDBusConnection* connection = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &failure);
    if (address) {
        connection = g_dbus_connection_new_for_address_sync(
            address, GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &failure);
        g_free(address);
    }
    if (failure) g_error_free(failure);
    return connection;
}

}  // namespace vesk::win32
