// The device behind a volume and the properties of devices, through libudev (loaded at run time): block
// devices are the devices, their sys paths the instances, udev's parents the parents.
#pragma once

#include <cstdint>
#include <string>

#include "vesk/MemoryBlock.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk::win32 {

// One device: its sys path ("/sys/devices/…"), empty for none.
struct SDeviceInfo {
    std::string instance;
};

class CDeviceManager : public CObject {
public:
    // Device registry properties, as callers ask for them.
    enum Property : uint32_t {
        kDeviceDesc = 0x00,
        kHardwareId = 0x01,
        kClass = 0x07,
        kManufacturer = 0x0B,
        kFriendlyName = 0x0C,
        kLocationInformation = 0x0D,
        kPhysicalDeviceObjectName = 0x0E,
        kEnumeratorName = 0x16,
    };
    enum ValueType : uint32_t { kString = 1, kMultiString = 7 };

    // library names the udev library; a library that cannot be loaded leaves every answer false or null.
    explicit CDeviceManager(const char* library = "libudev.so.1");
    ~CDeviceManager() override;

    // The block device whose file system has the volume name (CVolumeManager's name of its mount point).
    bool findVolumeDevice(const String& volumeName, SDeviceInfo& out);
    bool getParentDevice(const SDeviceInfo& device, SDeviceInfo& parent);
    bool openDeviceByInstance(const String& instance, SDeviceInfo& out);
    // The value as UTF-16 with its terminating zero (a list ends with a second zero).
    bool getRegistryProperty(const SDeviceInfo& device, uint32_t property, uint32_t& type, IMemoryBlock& value);
    // Null unless the property is a plain text.
    String getStringProperty(const SDeviceInfo& device, uint32_t property);

private:
    struct Udev;
    std::string propertyText(const SDeviceInfo& device, uint32_t property, uint32_t& type);

    Udev* m_udev;
};

}  // namespace vesk::win32
