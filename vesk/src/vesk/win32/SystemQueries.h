// The system service's questions about the machine and the process, answered from Linux: memory from
// /proc/meminfo, processors from the affinity mask and CPUID, displays from wx, network adapters from
// getifaddrs and /sys/class/net, the user from the password database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vesk/Array.h"
#include "vesk/Enum.h"
#include "vesk/String.h"
#include "vesk/System.h"
#include "vesk/win32/HardwareInfo.h"

namespace vesk::win32 {

// Total and available RAM are MemTotal and MemAvailable; the virtual figures add the swap space
// (SwapTotal, SwapFree). A file that cannot be read leaves the record unchanged.
void readMemoryStatus(CMemoryStatus& out, const std::string& meminfoPath = "/proc/meminfo");

uint32_t queryProcessorCount();
P<IProcessorInformation> queryProcessorInformation();

// One CDisplayInformation per display, in wx's order. Asked on the GUI thread; from another thread the
// main-thread runner asks it there.
P<IArray> queryDisplayInformation();

// The Ethernet and wireless adapters (hardware type Ethernet or 802.11); loopback, tunnels and other
// link types are left out.
P<IConstEnum> queryNetworkAdapters();

// Whether the display's seat has a touch screen (GDK's seat capabilities); false without a display.
bool queryTouchInput();
// Whether a seat of these capabilities (GdkSeatCapabilities bits) has a touch screen.
bool touchInputOf(uint32_t seatCapabilities);

// The user's login name.
String queryUserName();

// The execution-state value of the flags: 8 system required (1), 4 display required (2), 2 continuous
// (0x80000000); every other bit is ignored.
uint32_t executionStateValue(uint32_t flags);
// With the continuous bit: the system (8) and display (4) requirements become one inhibitor lock of the
// login manager ("sleep", "idle") that replaces the one held before; none asked lets it go. False when
// the lock could not be taken (no system bus, no login manager, refused) or without the continuous bit.
bool applyExecutionState(uint32_t flags);

// Per monitor (2) when GDK's monitors differ in scale factor, else system aware (1); before the display
// opens the answer is 1 and is not kept. The first answer given with a display is kept for the process;
// setting a level changes nothing on Linux.
bool queryDPIAware();
// The awareness of monitors of these scale factors: per monitor (2) when they differ, else 1.
int32_t dpiAwarenessOf(const std::vector<int>& monitorScales);
void applyDPIAware(int32_t level);
int32_t queryDPIAwareness();

}  // namespace vesk::win32
