// Read-only descriptions of the machine and of files, each filled once at construction: network
// adapters, the processor, displays with their modes, running processes and file times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vesk/Array.h"
#include "vesk/FileSystem.h"
#include "vesk/Object.h"
#include "vesk/Rectangle.h"
#include "vesk/String.h"
#include "vesk/URI.h"
#include "vesk/Version.h"

namespace vesk {

class INetworkAdapterInformation : public virtual IBase {
public:
    virtual String getDescription() const = 0;
    virtual String getFriendlyName() const = 0;
    virtual String getDnsSuffix() const = 0;
    virtual P<CMacAddress> getMacAddress() const = 0;
    virtual bool isDhcpEnabled() const = 0;
};

class IProcessorInformation : public virtual IBase {
public:
    virtual String getVendor() const = 0;
    virtual String getBrand() const = 0;
    virtual uint32_t getStepping() const = 0;
    virtual uint32_t getModel() const = 0;
    virtual uint32_t getFamily() const = 0;
    virtual uint32_t getProcessorType() const = 0;
    virtual uint32_t getExtendedModel() const = 0;
    virtual uint32_t getExtendedFamily() const = 0;
    virtual uint32_t getBrandIndex() const = 0;
    virtual uint32_t getL2CacheLineSize() const = 0;
    virtual uint32_t getL2Associativity() const = 0;
    virtual uint32_t getL2CacheSize() const = 0;
    virtual uint32_t getProcessorCount() const = 0;
    virtual uint32_t getCoresPerPackage() const = 0;
};

// One display mode.
class IDisplaySetting : public virtual IBase {
public:
    virtual void getSize(int32_t& width, int32_t& height) const = 0;
    virtual void getPosition(int32_t& x, int32_t& y) const = 0;
    virtual int32_t getDisplayFrequency() const = 0;
    virtual int32_t getBitsPerPixel() const = 0;
    virtual int32_t getLogPixels() const = 0;
};

class IDisplayInformation : public virtual IBase {
public:
    virtual String getName() const = 0;
    virtual CRect getCurrentRect() const = 0;
    virtual P<IDisplaySetting> getCurrentSetting() const = 0;
    // Of IDisplaySetting.
    virtual P<IArray> getSettings() const = 0;
};

class IProcessInformation : public virtual IBase {
public:
    virtual uint32_t getProcessId() const = 0;
    virtual uint32_t getParentProcessId() const = 0;
    virtual String getName() const = 0;
};

}  // namespace vesk

namespace vesk::win32 {

class IWin32NetworkAdapterInformation : public virtual IBase {
public:
    virtual bool isPhysical() const = 0;
    virtual bool isVirtual() const = 0;
    virtual int32_t getBusType() const = 0;
};

// What the system tells of one adapter; the stand-in for the adapter-list record and its registry data.
struct SNetworkAdapterRecord {
    String adapterName;
    String description;
    String friendlyName;
    String dnsSuffix;
    bool dhcpEnabled = false;
    bool physical = false;
    int32_t busType = 0;
    std::vector<uint8_t> physicalAddress;  // empty when the adapter has no hardware address
};

class CNetworkAdapterInformation : public CObject,
                                   public virtual INetworkAdapterInformation,
                                   public virtual IWin32NetworkAdapterInformation {
public:
    explicit CNetworkAdapterInformation(const SNetworkAdapterRecord& record);

    String getDescription() const override { return m_description; }
    String getFriendlyName() const override { return m_friendlyName; }
    String getDnsSuffix() const override { return m_dnsSuffix; }
    P<CMacAddress> getMacAddress() const override { return m_macAddress; }
    bool isDhcpEnabled() const override { return m_dhcp; }
    bool isPhysical() const override { return m_physical; }
    bool isVirtual() const override { return !m_physical; }
    int32_t getBusType() const override { return m_busType; }

private:
    String m_description;
    String m_friendlyName;
    String m_dnsSuffix;
    int32_t m_busType;
    bool m_physical;
    bool m_dhcp;
    P<CMacAddress> m_macAddress;
};

// Reads the interface's data under /sys/class/net (or another root, for tests): whether it sits on a
// device (physical), the bus of that device and its DHCP lease. The hardware address is the caller's.
SNetworkAdapterRecord readNetworkAdapterRecord(const std::string& interfaceName,
                                               const std::string& sysRoot = "/sys/class/net");

// The raw registers of the processor's identification leaves.
struct SCpuidLeaf {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
};
// Asks one leaf (and sub-leaf); the processor or a test double.
using CpuidReader = SCpuidLeaf (*)(uint32_t leaf, uint32_t subLeaf);

class CProcessorInformation : public CObject, public virtual IProcessorInformation {
public:
    // The running processor and the operating system's count of logical processors.
    CProcessorInformation();
    CProcessorInformation(CpuidReader reader, uint32_t processorCount);

    String getVendor() const override { return m_vendor; }
    String getBrand() const override { return m_brand; }
    uint32_t getStepping() const override { return m_stepping; }
    uint32_t getModel() const override { return m_model; }
    uint32_t getFamily() const override { return m_family; }
    uint32_t getProcessorType() const override { return m_processorType; }
    uint32_t getExtendedModel() const override { return m_extendedModel; }
    uint32_t getExtendedFamily() const override { return m_extendedFamily; }
    uint32_t getBrandIndex() const override { return m_brandIndex; }
    uint32_t getL2CacheLineSize() const override { return m_l2LineSize; }
    uint32_t getL2Associativity() const override { return m_l2Associativity; }
    uint32_t getL2CacheSize() const override { return m_l2Size; }
    uint32_t getProcessorCount() const override { return m_processorCount; }
    uint32_t getCoresPerPackage() const override { return m_coresPerPackage; }

    // The processor's own answer; all zero where the machine has no such instruction.
    static SCpuidLeaf readCpuid(uint32_t leaf, uint32_t subLeaf);
    // Logical processors this process may run on (what nproc reports).
    static uint32_t countLogicalProcessors();

private:
    void fill(CpuidReader reader);

    String m_vendor;
    String m_brand;
    uint32_t m_stepping = 0;
    uint32_t m_model = 0;
    uint32_t m_family = 0;
    uint32_t m_processorType = 0;
    uint32_t m_extendedModel = 0;
    uint32_t m_extendedFamily = 0;
    uint32_t m_brandIndex = 0;
    uint32_t m_l2LineSize = 0;
    uint32_t m_l2Associativity = 0;
    uint32_t m_l2Size = 0;
    uint32_t m_processorCount = 0;
    uint32_t m_coresPerPackage = 0;
};

class CDisplaySetting : public CObject, public virtual IDisplaySetting {
public:
    CDisplaySetting(int32_t width, int32_t height, int32_t x, int32_t y, int32_t frequency, int32_t bitsPerPixel,
                    int32_t logPixels)
        : m_width(width), m_height(height), m_x(x), m_y(y), m_frequency(frequency), m_bitsPerPixel(bitsPerPixel),
          m_logPixels(logPixels) {}

    void getSize(int32_t& width, int32_t& height) const override {
        width = m_width;
        height = m_height;
    }
    void getPosition(int32_t& x, int32_t& y) const override {
        x = m_x;
        y = m_y;
    }
    int32_t getDisplayFrequency() const override { return m_frequency; }
    int32_t getBitsPerPixel() const override { return m_bitsPerPixel; }
    int32_t getLogPixels() const override { return m_logPixels; }

private:
    int32_t m_width, m_height, m_x, m_y, m_frequency, m_bitsPerPixel, m_logPixels;
};

// The display's logical DPI, what the program's pixel sizes are scaled by: the toolkit's standard 96 times
// the display's scale factor. GUI thread only.
int32_t logicalDpiOfDisplay(uint32_t displayIndex);

class CDisplayInformation : public CObject, public virtual IDisplayInformation {
public:
    // The display of that wx index; GUI thread only. A display wx cannot describe gives an all-zero mode.
    explicit CDisplayInformation(uint32_t displayIndex);

    String getName() const override { return m_name; }
    CRect getCurrentRect() const override;
    P<IDisplaySetting> getCurrentSetting() const override { return m_current; }
    P<IArray> getSettings() const override { return m_settings; }

private:
    String m_name;
    P<IDisplaySetting> m_current;
    P<IArray> m_settings;
};

class CProcessInformation : public CObject, public virtual IProcessInformation {
public:
    CProcessInformation(uint32_t processId, uint32_t parentProcessId, const String& name)
        : m_processId(processId), m_parentProcessId(parentProcessId), m_name(name) {}

    uint32_t getProcessId() const override { return m_processId; }
    uint32_t getParentProcessId() const override { return m_parentProcessId; }
    String getName() const override { return m_name; }

private:
    uint32_t m_processId;
    uint32_t m_parentProcessId;
    String m_name;
};

// Milliseconds since 1900-01-01 00:00 UTC; all 0 when the file cannot be opened or read. The creation
// time is the birth time where the file system keeps one, else the status-change time.
class CFileTimes : public vesk::CFileTimes {
public:
    explicit CFileTimes(const IURI* uri);

private:
    struct STimes {
        int64_t creation = 0, access = 0, modification = 0;
    };
    explicit CFileTimes(const STimes& times);
    static STimes read(const IURI* uri);
};

}  // namespace vesk::win32
