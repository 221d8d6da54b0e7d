#include "vesk/win32/DeviceManager.h"

#include <dlfcn.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include <vector>

#include "vesk/win32/Volumes.h"

namespace vesk::win32 {

struct CDeviceManager::Udev {
    void* library = nullptr;
    void* context = nullptr;
    void* (*udevNew)() = nullptr;
    void* (*udevUnref)(void*) = nullptr;
    void* (*enumerateNew)(void*) = nullptr;
    int (*matchSubsystem)(void*, const char*) = nullptr;
    int (*scanDevices)(void*) = nullptr;
    void* (*listEntry)(void*) = nullptr;
    void* (*nextEntry)(void*) = nullptr;
    const char* (*entryName)(void*) = nullptr;
    void* (*enumerateUnref)(void*) = nullptr;
    void* (*fromSyspath)(void*, const char*) = nullptr;
    void* (*deviceUnref)(void*) = nullptr;
    void* (*parent)(void*) = nullptr;
    const char* (*syspath)(void*) = nullptr;
    dev_t (*devnum)(void*) = nullptr;
    const char* (*devtype)(void*) = nullptr;
    const char* (*subsystem)(void*) = nullptr;
    const char* (*property)(void*, const char*) = nullptr;
    const char* (*devnode)(void*) = nullptr;

    // One device by its sys path, released when the holder goes.
    struct Device {
        Udev& udev;
        void* handle;
        Device(Udev& u, const std::string& path) : udev(u), handle(u.fromSyspath(u.context, path.c_str())) {}
        ~Device() {
            if (handle) udev.deviceUnref(handle);
        }
        std::string text(const char* (*get)(void*)) const {
            const char* t = handle ? get(handle) : nullptr;
            return t ? t : "";
        }
        std::string prop(const char* name) const {
            const char* t = handle ? udev.property(handle, name) : nullptr;
            return t ? t : "";
        }
    };
};

namespace {
template <class F>
bool resolve(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}
}  // namespace

CDeviceManager::CDeviceManager(const char* library) : m_udev(new Udev) {
    Udev& u = *m_udev;
    u.library = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!u.library) return;
    const bool all =
        resolve(u.library, "udev_new", u.udevNew) && resolve(u.library, "udev_unref", u.udevUnref) &&
        resolve(u.library, "udev_enumerate_new", u.enumerateNew) &&
        resolve(u.library, "udev_enumerate_add_match_subsystem", u.matchSubsystem) &&
        resolve(u.library, "udev_enumerate_scan_devices", u.scanDevices) &&
        resolve(u.library, "udev_enumerate_get_list_entry", u.listEntry) &&
        resolve(u.library, "udev_list_entry_get_next", u.nextEntry) &&
        resolve(u.library, "udev_list_entry_get_name", u.entryName) &&
        resolve(u.library, "udev_enumerate_unref", u.enumerateUnref) &&
        resolve(u.library, "udev_device_new_from_syspath", u.fromSyspath) &&
        resolve(u.library, "udev_device_unref", u.deviceUnref) &&
        resolve(u.library, "udev_device_get_parent", u.parent) &&
        resolve(u.library, "udev_device_get_syspath", u.syspath) &&
        resolve(u.library, "udev_device_get_devnum", u.devnum) &&
        resolve(u.library, "udev_device_get_devtype", u.devtype) &&
        resolve(u.library, "udev_device_get_subsystem", u.subsystem) &&
        resolve(u.library, "udev_device_get_property_value", u.property) &&
        resolve(u.library, "udev_device_get_devnode", u.devnode);
    if (all) u.context = u.udevNew();
}

CDeviceManager::~CDeviceManager() {
    // The library stays loaded, as other users of it may.
    if (m_udev->context) m_udev->udevUnref(m_udev->context);
    delete m_udev;
}

bool CDeviceManager::findVolumeDevice(const String& volumeName, SDeviceInfo& out) {
    Udev& u = *m_udev;
    if (!u.context || volumeName.isNull()) return false;
    void* e = u.enumerateNew(u.context);
    if (!e) return false;
    std::vector<std::string> paths;
    if (u.matchSubsystem(e, "block") >= 0 && u.scanDevices(e) >= 0)
        for (void* entry = u.listEntry(e); entry; entry = u.nextEntry(entry))
            if (const char* name = u.entryName(entry)) paths.emplace_back(name);
    u.enumerateUnref(e);
    const std::vector<CVolumeManager::CMount> mounts = CVolumeManager::readMounts();
    CVolumeManager volumes;
    const std::string wanted = volumeName.toStdString();
    for (const std::string& path : paths) {
        Udev::Device device(u, path);
        if (!device.handle) continue;
        const dev_t number = u.devnum(device.handle);
        for (const CVolumeManager::CMount& m : mounts) {
            if (m.major != major(number) || m.minor != minor(number)) continue;
            const String name = volumes.getVolumeNameForMountPoint(String::fromStdString(m.mountPoint));
            if (!name.isNull() && name.toStdString() == wanted) {
                out.instance = path;
                return true;
            }
        }
    }
    return false;
}

bool CDeviceManager::getParentDevice(const SDeviceInfo& device, SDeviceInfo& parent) {
    Udev& u = *m_udev;
    if (!u.context || device.instance.empty()) return false;
    Udev::Device self(u, device.instance);
    // The parent belongs to the child; it is not released on its own.
    void* up = self.handle ? u.parent(self.handle) : nullptr;
    const char* path = up ? u.syspath(up) : nullptr;
    if (!path) return false;
    return openDeviceByInstance(String::fromStdString(path), parent);
}

bool CDeviceManager::openDeviceByInstance(const String& instance, SDeviceInfo& out) {
    Udev& u = *m_udev;
    if (!u.context || instance.isNull()) return false;
    Udev::Device device(u, instance.toStdString());
    if (!device.handle) return false;
    out.instance = device.text(u.syspath);
    return !out.instance.empty();
}

std::string CDeviceManager::propertyText(const SDeviceInfo& device, uint32_t property, uint32_t& type) {
    Udev& u = *m_udev;
    type = kString;
    if (!u.context || device.instance.empty()) return std::string();
    Udev::Device d(u, device.instance);
    if (!d.handle) return std::string();
    auto firstOf = [&](std::initializer_list<const char*> names) {
        for (const char* n : names) {
            std::string v = d.prop(n);
            if (!v.empty()) return v;
        }
        return std::string();
    };
    switch (property) {
        case kDeviceDesc: return firstOf({"ID_MODEL_FROM_DATABASE", "ID_MODEL"});
        case kManufacturer: return firstOf({"ID_VENDOR_FROM_DATABASE", "ID_VENDOR"});
        case kFriendlyName: {
            const std::string vendor = firstOf({"ID_VENDOR"}), model = firstOf({"ID_MODEL"});
            return vendor.empty() ? model : model.empty() ? vendor : vendor + " " + model;
        }
        case kLocationInformation: return d.prop("ID_PATH");
        case kPhysicalDeviceObjectName: return d.text(u.devnode);
        case kEnumeratorName: return firstOf({"ID_BUS"});
        case kHardwareId: type = kMultiString; return firstOf({"ID_SERIAL", "ID_MODEL"});
        case kClass: {
            const std::string subsystem = d.text(u.subsystem), devtype = d.text(u.devtype);
            if (subsystem == "block" && devtype == "disk") return "DiskDrive";
            if (subsystem == "block" && devtype == "partition") return "Volume";
            return subsystem;
        }
        default: return std::string();
    }
}

bool CDeviceManager::getRegistryProperty(const SDeviceInfo& device, uint32_t property, uint32_t& type,
                                         IMemoryBlock& value) {
    const std::string text = propertyText(device, property, type);
    if (text.empty()) return false;
    const String wide = String::fromStdString(text).toWChar();
    std::vector<char16_t> units(wide.wc_str(), wide.wc_str() + wide.length());
    units.push_back(0);
    if (type == kMultiString) units.push_back(0);
    value.assign(units.data(), int32_t(units.size() * sizeof(char16_t)));
    return true;
}

String CDeviceManager::getStringProperty(const SDeviceInfo& device, uint32_t property) {
    uint32_t type = 0;
    const std::string text = propertyText(device, property, type);
    if (text.empty() || type != kString) return String();
    return String::fromStdString(text);
}

}  // namespace vesk::win32
