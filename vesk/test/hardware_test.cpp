// Descriptions of network adapters, the processor, displays and file times, against what this machine
// really has and against hand-made records.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "vesk/win32/HardwareInfo.h"
#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::win32;
namespace fs = std::filesystem;

namespace {

// GoogleTest takes ownership of the environment. The pointer exists so that the registration runs
// during static initialization, before the tests start.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_hardware_test"));

// Collects the command's standard output in pieces of up to 255 characters, so a longer line is
// simply joined again. Trailing newlines and blanks are cut, which turns "8\n" from nproc into
// "8". A pipe that cannot be opened gives an empty string, and the exit status is not looked at.
std::string runCommand(const char* command) {
    std::string out;
    if (FILE* pipe = ::popen(command, "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// A private scratch folder per test.
class ScratchDir {
public:
    ScratchDir() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "vesk_hw_XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~ScratchDir() {
        // The overload with an error code reports a failed removal without throwing; an exception
        // leaving a destructor would end the whole test run.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

}  // namespace

// ---- network adapters

TEST(NetworkAdapterInformation, RecordFieldsAndTheirDefaults) {
    struct Case {
        const char* what;
        SNetworkAdapterRecord record;
        const char16_t* description;
        const char16_t* friendly;
        const char16_t* mac;
    };
    SNetworkAdapterRecord empty;
    // With nothing but the adapter name set, both the description and the friendly name are
    // expected to fall back to it, and the absent address to read as six zero bytes.
    empty.adapterName = String(u"{4D36E972-0000}");
    SNetworkAdapterRecord full;
    full.adapterName = String(u"eth0");
    full.description = String(u"Intel Ethernet");
    full.friendlyName = String(u"Wired");
    full.dnsSuffix = String(u"example.org");
    // Two bytes more than a MAC address has: the text must stop after 5E and drop 77 and 88.
    full.physicalAddress = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x77, 0x88};
    full.physical = true;
    full.busType = 5;
    full.dhcpEnabled = true;
    const Case cases[] = {
        {"no description, no hardware address", empty, u"{4D36E972-0000}", u"{4D36E972-0000}", u"00-00-00-00-00-00"},
        {"every field given, eight address bytes", full, u"Intel Ethernet", u"Wired", u"00-1A-2B-3C-4D-5E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        P<CNetworkAdapterInformation> info = create<CNetworkAdapterInformation>(c.record);
        EXPECT_EQ(info->getDescription(), String(c.description));
        EXPECT_EQ(info->getFriendlyName(), String(c.friendly));
        EXPECT_EQ(info->getMacAddress()->toString(), String(c.mac));
        EXPECT_EQ(info->getDnsSuffix(), c.record.dnsSuffix);
        EXPECT_EQ(info->isPhysical(), c.record.physical);
        EXPECT_NE(info->isVirtual(), c.record.physical);
        EXPECT_EQ(info->getBusType(), c.record.busType);
        EXPECT_EQ(info->isDhcpEnabled(), c.record.dhcpEnabled);
    }
}

// Imitates the layout of /sys. An adapter's folder has a "device" link to its hardware, and the
// hardware's "subsystem" link ends in the bus name. The expected results are 5 behind "pci", 15
// behind "usb", -1 for hardware without a "subsystem" link, and 0 with no "device" link at all.
TEST(NetworkAdapterInformation, SysfsTreeGivesPhysicalFlagAndBus) {
    ScratchDir dir;
    fs::path net = dir.path() / "class/net";
    fs::path devices = dir.path() / "devices";
    fs::create_directories(devices / "pci0/0000:00:1f.6");
    fs::create_directories(devices / "usb1/1-1");
    fs::create_directories(devices / "broken");
    fs::create_directories(dir.path() / "bus/pci");
    fs::create_directories(dir.path() / "bus/usb");
    fs::create_directory_symlink(dir.path() / "bus/pci", devices / "pci0/0000:00:1f.6/subsystem");
    fs::create_directory_symlink(dir.path() / "bus/usb", devices / "usb1/1-1/subsystem");
    struct Case {
        const char* name;
        const char* device;  // nullptr: a virtual adapter
        bool physical;
        int32_t busType;
    };
    const Case cases[] = {
        {"eno1", "pci0/0000:00:1f.6", true, 5},
        {"enx0", "usb1/1-1", true, 15},
        {"odd0", "broken", true, -1},  // a device whose bus cannot be read
        {"veth0", nullptr, false, 0},
    };
    for (const Case& c : cases) {
        // The adapter's folder must exist before the link can be placed in it. For veth0 it stays
        // empty, and that alone marks the adapter as virtual.
        fs::create_directories(net / c.name);
        if (c.device) fs::create_directory_symlink(devices / c.device, net / c.name / "device");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The root folder is passed in, so the scratch tree is read and the machine's own adapters
        // play no part.
        SNetworkAdapterRecord record = readNetworkAdapterRecord(c.name, net.string());
        EXPECT_EQ(record.adapterName, String::fromStdString(c.name));
        EXPECT_EQ(record.physical, c.physical);
        EXPECT_EQ(record.busType, c.busType);
    }
}

// ---- processor

namespace {

// State behind fakeCpuid, which is handed over as a plain function pointer and so cannot carry its
// own. g_asked logs the requests in order and g_leaves holds the prepared answers. Both outlive a
// test, so each test that uses them clears them first.
std::vector<std::pair<uint32_t, uint32_t>> g_asked;
std::map<uint32_t, SCpuidLeaf> g_leaves;

// The sub-leaf is logged but does not affect the answer: every sub-leaf of leaf 4 returns the same
// record. A leaf that was not prepared returns a default record, and looking it up with find keeps
// it from being added to the table.
SCpuidLeaf fakeCpuid(uint32_t leaf, uint32_t subLeaf) {
    g_asked.emplace_back(leaf, subLeaf);
    auto it = g_leaves.find(leaf);
    return it == g_leaves.end() ? SCpuidLeaf{} : it->second;
}

// Copies exactly four characters into a register value in the machine's byte order, without a
// terminator. On a little-endian machine "Genu" becomes 0x756E6547.
uint32_t pack(const char* four) {
    uint32_t v;
    std::memcpy(&v, four, 4);
    return v;
}

// Spreads the brand text over leaves 0x80000002 to 0x80000004, sixteen characters to a leaf and
// four to a register. Characters 20 to 23, for example, land in the second register of 0x80000003.
// The argument must supply 48 bytes, because all of them are read whatever the text's length.
void setBrand(const char* text48) {
    for (uint32_t i = 0; i < 3; ++i) {
        const char* p = text48 + i * 16;
        g_leaves[0x80000002u + i] = {pack(p), pack(p + 4), pack(p + 8), pack(p + 12)};
    }
}

}  // namespace

TEST(ProcessorInformation, DecodesTheIdentificationLeaves) {
    g_asked.clear();
    g_leaves.clear();
    // The first value is the highest basic leaf. The others are EBX, ECX and EDX, while the vendor
    // text is read in the order EBX, EDX, ECX: "Genu", "ineI", "ntel".
    g_leaves[0] = {4, pack("Genu"), pack("ntel"), pack("ineI")};
    // stepping 3, model 0xA, family 6, type 1, ext model 9, ext family 0x12; brand index 7; 16 logical.
    g_leaves[1] = {0x3 | (0xA << 4) | (6 << 8) | (1 << 12) | (9 << 16) | (0x12 << 20), 7 | (16 << 16), 0, 0};
    // The top six bits hold the number of cores less one, so 7 stands for 8.
    g_leaves[4] = {0x1 | (7u << 26), 0, 0, 0};  // a data cache, 8 cores
    g_leaves[0x80000000u] = {0x80000006u, 0, 0, 0};
    setBrand("   Test CPU @ 3.00GHz                          ");
    // The third register packs the line size in the low bits, the associativity from bit 12 and
    // the size from bit 16. The associativity field is expected back as the plain 8 stored here.
    g_leaves[0x80000006u] = {0, 0, 64 | (8 << 12) | (1280u << 16), 0};

    // The count of 6 differs from the 8 cores and the 16 logical processors above, so a mix-up
    // between the three would show.
    CProcessorInformation info(&fakeCpuid, 6);
    EXPECT_EQ(info.getVendor(), String(u"GenuineIntel"));
    // The blanks on both sides of the padded text must be gone.
    EXPECT_EQ(info.getBrand(), String(u"Test CPU @ 3.00GHz"));
    EXPECT_EQ(info.getStepping(), 3u);
    EXPECT_EQ(info.getModel(), 0xAu);
    EXPECT_EQ(info.getFamily(), 6u);
    EXPECT_EQ(info.getProcessorType(), 1u);
    EXPECT_EQ(info.getExtendedModel(), 9u);
    EXPECT_EQ(info.getExtendedFamily(), 0x12u);
    EXPECT_EQ(info.getBrandIndex(), 7u);
    EXPECT_EQ(info.getL2CacheLineSize(), 64u);
    EXPECT_EQ(info.getL2Associativity(), 8u);
    EXPECT_EQ(info.getL2CacheSize(), 1280u);
    EXPECT_EQ(info.getCoresPerPackage(), 8u);
    // The system's count, not the 16 of leaf 1.
    EXPECT_EQ(info.getProcessorCount(), 6u);

    // Basic and extended leaves each once, ascending.
    std::vector<uint32_t> basic, extended;
    // Leaf 4 is left out because it has sub-leaves and may rightly be asked more than once.
    for (auto [leaf, sub] : g_asked) {
        if (leaf == 4) continue;
        (leaf & 0x80000000u ? extended : basic).push_back(leaf);
    }
    // Leaves 2 and 3 have no prepared answer but are still asked, since leaf 0 announced a range
    // up to 4.
    EXPECT_EQ(basic, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(extended, (std::vector<uint32_t>{0x80000000u, 0x80000001u, 0x80000002u, 0x80000003u, 0x80000004u,
                                               0x80000005u, 0x80000006u}));
}

TEST(ProcessorInformation, ShortLeafRangesLeaveFieldsZero) {
    g_asked.clear();
    g_leaves.clear();
    // A highest basic leaf of 1 puts leaf 4 out of reach, so the core count stays 0.
    g_leaves[0] = {1, pack("Auth"), pack("cAMD"), pack("enti")};  // EBX, ECX, EDX
    g_leaves[0x80000000u] = {0x80000003u, 0, 0, 0};  // too low for a brand text
    // The text needs leaves up to 0x80000004 and the range ends one short. It is filled in anyway,
    // so that a read past the range would show up as a brand.
    setBrand("Never read                                      ");
    CProcessorInformation info(&fakeCpuid, 2);
    EXPECT_EQ(info.getVendor(), String(u"AuthenticAMD"));
    EXPECT_TRUE(info.getBrand().isEmpty());
    EXPECT_EQ(info.getL2CacheSize(), 0u);
    EXPECT_EQ(info.getCoresPerPackage(), 0u);
}

TEST(ProcessorInformation, RunningProcessorMatchesTheSystem) {
    CProcessorInformation info;
    // nproc counts the processors available to this process, which can be fewer than are
    // installed; the class must use the same measure.
    EXPECT_EQ(std::to_string(info.getProcessorCount()), runCommand("nproc"));
#if defined(__x86_64__) || defined(__i386__)
    // /proc/cpuinfo repeats these lines for each processor, so the first match is enough.
    EXPECT_EQ(info.getVendor().toStdString(),
              runCommand("sed -n 's/^vendor_id[[:space:]]*: //p' /proc/cpuinfo | head -n 1"));
    EXPECT_EQ(info.getBrand().toStdString(),
              runCommand("sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1"));
#endif
}

// ---- displays

TEST(DisplayInformation, XvfbScreenIsOneDisplay) {
    // Depends on the screen the tests run under: display 0 must be 1280 by 1024 at 96 dots per
    // inch.
    CDisplayInformation info(0);
    CRect rect = info.getCurrentRect();
    EXPECT_EQ(rect, (CRect{0, 0, 1280, 1024}));
    int32_t w = 0, h = 0;
    info.getCurrentSetting()->getSize(w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    EXPECT_GT(info.getCurrentSetting()->getBitsPerPixel(), 0);
    EXPECT_EQ(info.getCurrentSetting()->getLogPixels(), 96);
    ASSERT_GE(info.getSettings()->getCount(), 1);
    bool currentListed = false;
    for (int32_t i = 0; i < info.getSettings()->getCount(); ++i) {
        auto* mode = dynamic_cast<IDisplaySetting*>(info.getSettings()->get(i));
        // Stops the test before a list entry of another type is used through a null pointer.
        ASSERT_NE(mode, nullptr);
        mode->getSize(w, h);
        currentListed = currentListed || (w == 1280 && h == 1024);
    }
    EXPECT_TRUE(currentListed);
}

// An index without a display must still give usable objects: a current mode filled with zeros and
// an empty list, not null.
TEST(DisplayInformation, MissingDisplayGivesAnAllZeroMode) {
    CDisplayInformation info(99);
    EXPECT_EQ(info.getCurrentRect(), (CRect{0, 0, 0, 0}));
    EXPECT_EQ(info.getCurrentSetting()->getBitsPerPixel(), 0);
    EXPECT_EQ(info.getSettings()->getCount(), 0);
}

// ---- file times

TEST(FileTimes, MillisecondsSince1900) {
    ScratchDir dir;
    fs::path file = dir.path() / "epoch.txt";
    // The temporary stream closes at the end of this statement. Were it still open, a later flush
    // would overwrite the times set below.
    std::ofstream(file) << "x";
    struct utimbuf stamps {};
    stamps.actime = 86400;  // 1970-01-02
    stamps.modtime = 0;     // 1970-01-01
    ASSERT_EQ(::utime(file.c_str(), &stamps), 0);
    win32::CFileTimes times(uriFromPath(String::fromStdString(file.string())).get());
    // From 1900 to 1970 there are 25567 days of 86400000 ms, which makes 2208988800000. The access
    // time lies one day later, so swapped fields would be noticed.
    EXPECT_EQ(times.getModificationTime(), 2208988800000LL);
    EXPECT_EQ(times.getAccessTime(), 2208988800000LL + 86400000LL);
    // Made just now, so well after 2020-01-01 (3786825600000).
    EXPECT_GT(times.getCreationTime(), 3786825600000LL);
}

TEST(FileTimes, UnreadableFilesGiveZeros) {
    ScratchDir dir;
    fs::path secret = dir.path() / "secret";
    std::ofstream(secret) << "x";
    fs::permissions(secret, fs::perms::none);
    // Root may read the file whatever its permissions, so zeros are expected there only for an
    // ordinary user; as root that case checks no values. For an ordinary user stat would still
    // succeed, so the zeros show that read permission counts too.
    bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        P<IURI> uri;
        bool zero;
    };
    const Case cases[] = {
        {"missing file", uriFromPath(String::fromStdString((dir.path() / "missing").string())), true},
        {"no read permission", uriFromPath(String::fromStdString(secret.string())), !root},
        {"null URI", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win32::CFileTimes times(c.uri.get());
        if (c.zero) {
            EXPECT_EQ(times.getCreationTime(), 0);
            EXPECT_EQ(times.getAccessTime(), 0);
            EXPECT_EQ(times.getModificationTime(), 0);
        }
    }
}
