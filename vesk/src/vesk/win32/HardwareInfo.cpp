#include "vesk/win32/HardwareInfo.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gdk/gdk.h>
#include <wx/display.h>

#include <array>
#include <cstring>
#include <fstream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace vesk::win32 {

namespace {

String fromWx(const wxString& text) { return String::fromStdString(std::string(text.utf8_str())); }

std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The adapter's bus as the Windows bus numbers tell it (PCI 5, PCMCIA 8, plug and play 15); 0 for a
// bus without a number, -1 when the device's bus cannot be read.
int32_t readBusType(const std::string& devicePath) {
    std::array<char, 4096> target{};
    ssize_t n = ::readlink((devicePath + "/subsystem").c_str(), target.data(), target.size() - 1);
    if (n <= 0) return -1;
    std::string bus(target.data(), size_t(n));
    bus = bus.substr(bus.find_last_of('/') + 1);
    if (bus == "pci") return 5;
    if (bus == "pcmcia") return 8;
    if (bus == "usb") return 15;
    return 0;
}

bool hasDhcpLease(const std::string& name, const std::string& ifindex) {
    if (!ifindex.empty() && exists("/run/systemd/netif/leases/" + ifindex)) return true;
    return exists("/var/lib/dhcp/dhclient." + name + ".leases") || exists("/run/dhclient." + name + ".pid");
}

// The machine's search domain: resolv.conf's "domain", else its first "search" entry.
String readDnsSuffix() {
    std::ifstream in("/etc/resolv.conf");
    std::string line, search;
    while (std::getline(in, line)) {
        std::string key, value;
        size_t space = line.find_first_of(" \t");
        if (space == std::string::npos) continue;
        key = line.substr(0, space);
        size_t start = line.find_first_not_of(" \t", space);
        if (start == std::string::npos) continue;
        value = line.substr(start, line.find_first_of(" \t", start) - start);
        if (key == "domain") return String::fromStdString(value);
        if (key == "search" && search.empty()) search = value;
    }
    return String::fromStdString(search);
}

// Floor division, so that times before 1970 round down like the rest of the clock.
int64_t toMilliseconds1900(int64_t seconds, int64_t nanoseconds) {
    constexpr int64_t kSeconds1900To1970 = 2208988800LL;
    int64_t ms = nanoseconds >= 0 ? nanoseconds / 1000000 : -((-nanoseconds + 999999) / 1000000);
    return (seconds + kSeconds1900To1970) * 1000 + ms;
}

}  // namespace

// ---- network adapters

CNetworkAdapterInformation::CNetworkAdapterInformation(const SNetworkAdapterRecord& record)
    : m_description(record.description.isEmpty() ? record.adapterName : record.description),
      m_friendlyName(record.friendlyName.isEmpty() ? record.adapterName : record.friendlyName),
      m_dnsSuffix(record.dnsSuffix),
      m_busType(record.busType),
      m_physical(record.physical),
      m_dhcp(record.dhcpEnabled) {
    if (!record.physicalAddress.empty()) {
        uint8_t bytes[6] = {0, 0, 0, 0, 0, 0};
        std::memcpy(bytes, record.physicalAddress.data(), std::min<size_t>(6, record.physicalAddress.size()));
        m_macAddress = create<CMacAddress>(bytes);
    } else {
        m_macAddress = create<CMacAddress>(String(u"00-00-00-00-00-00"));
    }
}

SNetworkAdapterRecord readNetworkAdapterRecord(const std::string& interfaceName, const std::string& sysRoot) {
    SNetworkAdapterRecord record;
    record.adapterName = String::fromStdString(interfaceName);
    std::string base = sysRoot + "/" + interfaceName;
    std::string device = base + "/device";
    record.physical = exists(device);
    record.busType = record.physical ? readBusType(device) : 0;
    record.dhcpEnabled = hasDhcpLease(interfaceName, readFirstLine(base + "/ifindex"));
    record.dnsSuffix = readDnsSuffix();
    return record;
}

// ---- processor

SCpuidLeaf CProcessorInformation::readCpuid(uint32_t leaf, uint32_t subLeaf) {
    SCpuidLeaf r;
#if defined(__x86_64__) || defined(__i386__)
    uint32_t highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
    if (highest == 0 || leaf > highest) return r;
    __cpuid_count(leaf, subLeaf, r.eax, r.ebx, r.ecx, r.edx);
#else
    (void)leaf;
    (void)subLeaf;
#endif
    return r;
}

uint32_t CProcessorInformation::countLogicalProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return uint32_t(n);
    }
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? uint32_t(n) : 1;
}

CProcessorInformation::CProcessorInformation() : CProcessorInformation(&readCpuid, countLogicalProcessors()) {}

CProcessorInformation::CProcessorInformation(CpuidReader reader, uint32_t processorCount) {
    fill(reader);
    m_processorCount = processorCount;
}

void CProcessorInformation::fill(CpuidReader reader) {
    // Each leaf is asked once, in ascending order.
    SCpuidLeaf leaf0 = reader(0, 0);
    uint32_t highestBasic = leaf0.eax;
    std::vector<SCpuidLeaf> basic{leaf0};
    for (uint32_t i = 1; i <= highestBasic && i < 0x100; ++i) basic.push_back(reader(i, 0));
    SCpuidLeaf ext0 = reader(0x80000000u, 0);
    uint32_t highestExt = ext0.eax;
    std::vector<SCpuidLeaf> ext{ext0};
    if (highestExt > 0x80000000u)
        for (uint32_t i = 0x80000001u; i <= highestExt && i < 0x80000100u; ++i) ext.push_back(reader(i, 0));

    char vendor[12];
    std::memcpy(vendor, &leaf0.ebx, 4);
    std::memcpy(vendor + 4, &leaf0.edx, 4);
    std::memcpy(vendor + 8, &leaf0.ecx, 4);
    m_vendor = String::fromStdString(std::string(vendor, strnlen(vendor, 12)));

    if (highestExt > 0x80000003u && ext.size() > 4) {
        char brand[48];
        for (int i = 0; i < 3; ++i) {
            const SCpuidLeaf& l = ext[size_t(2 + i)];
            std::memcpy(brand + i * 16, &l.eax, 4);
            std::memcpy(brand + i * 16 + 4, &l.ebx, 4);
            std::memcpy(brand + i * 16 + 8, &l.ecx, 4);
            std::memcpy(brand + i * 16 + 12, &l.edx, 4);
        }
        m_brand = String::fromStdString(std::string(brand, strnlen(brand, 48))).trim(' ');
    }
    if (basic.size() > 1) {
        uint32_t a = basic[1].eax;
        m_stepping = a & 0xF;
        m_model = (a >> 4) & 0xF;
        m_family = (a >> 8) & 0xF;
        m_processorType = (a >> 12) & 0x3;
        m_extendedModel = (a >> 16) & 0xF;
        m_extendedFamily = (a >> 20) & 0xFF;
        m_brandIndex = basic[1].ebx & 0xFF;
    }
    if (highestExt >= 0x80000006u && ext.size() > 6) {
        uint32_t c = ext[6].ecx;
        m_l2LineSize = c & 0xFF;
        m_l2Associativity = (c >> 12) & 0xF;
        m_l2Size = (c >> 16) & 0xFFFF;
    }
    // A null cache type (bits 0-4) means leaf 4 describes no cache.
    if (highestBasic >= 4) {
        SCpuidLeaf cache = reader(4, 0);
        m_coresPerPackage = (cache.eax & 0x1F) ? ((cache.eax >> 26) & 0x3F) + 1 : 0;
    }
}

// ---- displays

int32_t logicalDpiOfDisplay(uint32_t) {
    // GTK already draws at the monitor's scale (GDK_SCALE), so program lengths follow only the font
    // resolution (Xft.dpi); 96 when it is unset or there is no display.
    GdkScreen* screen = gdk_screen_get_default();
    const double resolution = screen ? gdk_screen_get_resolution(screen) : -1;
    return resolution > 0 ? int32_t(resolution + 0.5) : 96;
}

CDisplayInformation::CDisplayInformation(uint32_t displayIndex) : m_settings(createArray(10)) {
    if (displayIndex < wxDisplay::GetCount()) {
        wxDisplay display(displayIndex);
        m_name = fromWx(display.GetName()).trim(' ');
        wxRect geometry = display.GetGeometry();
        wxVideoMode mode = display.GetCurrentMode();
        int32_t width = mode.GetWidth() > 0 ? mode.GetWidth() : geometry.width;
        int32_t height = mode.GetHeight() > 0 ? mode.GetHeight() : geometry.height;
        int32_t depth = mode.GetDepth() > 0 ? mode.GetDepth() : display.GetDepth();
        int32_t ppi = logicalDpiOfDisplay(displayIndex);
        m_current = create<CDisplaySetting>(width, height, geometry.x, geometry.y, mode.GetRefresh(), depth, ppi);
        wxArrayVideoModes modes = display.GetModes();
        for (size_t i = 0; i < modes.GetCount(); ++i) {
            const wxVideoMode& m = modes[i];
            m_settings->add(create<CDisplaySetting>(m.GetWidth(), m.GetHeight(), 0, 0, m.GetRefresh(), m.GetDepth(), ppi)
                                .get());
        }
        // wx on X11 may list no modes; the current one is always a mode of the display.
        if (m_settings->getCount() == 0) m_settings->add(m_current.get());
    }
    if (!m_current) m_current = create<CDisplaySetting>(0, 0, 0, 0, 0, 0, 0);
}

CRect CDisplayInformation::getCurrentRect() const {
    CRect r;
    m_current->getPosition(r.x, r.y);
    m_current->getSize(r.width, r.height);
    return r;
}

// ---- file times

CFileTimes::CFileTimes(const IURI* uri) : CFileTimes(read(uri)) {}

CFileTimes::CFileTimes(const STimes& times) : vesk::CFileTimes(times.creation, times.access, times.modification) {}

CFileTimes::STimes CFileTimes::read(const IURI* uri) {
    STimes times;
    if (!uri) return times;
    std::string path;
    try {
        path = vesk::pathFromURI(uri, false).toStdString();
    } catch (...) {
        return times;
    }
    if (path.empty()) return times;
    // Opened for reading like the design; O_NONBLOCK keeps a FIFO from hanging the call.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return times;
    struct statx sx {};
    int rc = ::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx);
    ::close(fd);
    if (rc != 0) return times;
    const statx_timestamp& created = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    times.creation = toMilliseconds1900(created.tv_sec, created.tv_nsec);
    times.access = toMilliseconds1900(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    times.modification = toMilliseconds1900(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    return times;
}

}  // namespace vesk::win32
