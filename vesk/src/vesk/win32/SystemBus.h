// The machine's D-Bus system bus, as systemd's services (units, the login manager) are reached over it.
#pragma once

#include <gio/gio.h>

namespace vesk::win32 {

// A new private connection to the system bus (the caller closes and unrefs it); null when the machine has
// none or it refuses the connection.
GDBusConnection* openSystemBus();

}  // namespace vesk::win32
