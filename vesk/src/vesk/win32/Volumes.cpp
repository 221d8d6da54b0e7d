#include "vesk/win32/Volumes.h"

#include <blkid/blkid.h>
#include <dlfcn.h>
#include <libudev.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <set>
#include <sstream>

#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/win32/Win32Error.h"

namespace vesk::win32 {

// Entry points of the optional libraries, resolved once; null when a library is missing.
struct CVolumeManager::Library {
    void* blkid = nullptr;
    void* udev = nullptr;
    decltype(&::blkid_new_probe_from_filename) newProbe = nullptr;
    decltype(&::blkid_probe_enable_superblocks) enableSuperblocks = nullptr;
    decltype(&::blkid_probe_set_superblocks_flags) setSuperblockFlags = nullptr;
    decltype(&::blkid_do_safeprobe) safeProbe = nullptr;
    decltype(&::blkid_probe_lookup_value) lookupValue = nullptr;
    decltype(&::blkid_free_probe) freeProbe = nullptr;
    decltype(&::udev_new) udevNew = nullptr;
    decltype(&::udev_unref) udevUnref = nullptr;
    decltype(&::udev_device_new_from_devnum) deviceFromDevnum = nullptr;
    decltype(&::udev_device_get_parent_with_subsystem_devtype) deviceParent = nullptr;
    decltype(&::udev_device_get_property_value) deviceProperty = nullptr;
    decltype(&::udev_device_unref) deviceUnref = nullptr;
};

namespace {

template <class F>
void resolve(void* library, const char* name, F& out) {
    out = library ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
}

std::string bytesOf(const String& s) {
    if (s.isNull()) return std::string();
    const String cp = s.toCodePageUnterminated();
    return std::string(static_cast<const char*>(cp->getBuffer()), size_t(cp->getByteLength()));
}

String textOf(const std::string& bytes) { return String::copyFromCodePage(bytes.data(), int(bytes.size())); }

std::string trimmed(std::string s) {
    const char* blanks = " \t\r\n";
    s.erase(0, s.find_first_not_of(blanks) == std::string::npos ? s.size() : s.find_first_not_of(blanks));
    s.erase(s.find_last_not_of(blanks) + 1);
    return s;
}

std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return trimmed(line);
}

// Kernel views and device nodes hold no user files.
bool isDriveType(const std::string& fsType) {
    static const std::set<std::string> kViews = {
        "proc",     "sysfs",     "cgroup",     "cgroup2",  "devpts",      "mqueue",  "debugfs", "tracefs",
        "securityfs", "pstore",  "bpf",        "configfs", "fusectl",     "hugetlbfs", "autofs", "binfmt_misc",
        "efivarfs", "nsfs",      "rpc_pipefs", "devtmpfs", "selinuxfs",   "fuse.gvfsd-fuse", "fuse.portal"};
    return kViews.count(fsType) == 0;
}

bool isUnder(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder == "/" || path[folder.size()] == '/'));
}

std::string withSlash(const std::string& mountPoint) { return mountPoint == "/" ? mountPoint : mountPoint + "/"; }

std::string withoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Absolute and without dot segments; links in the existing part resolved.
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec) return std::string();
    std::filesystem::path canonical = std::filesystem::weakly_canonical(p, ec);
    return withoutSlash((ec ? p.lexically_normal() : canonical).native());
}

[[noreturn]] void raiseStorageError(const String& drive, const String& message) {
    String text = localize(String(u"vesk.CVolumeManager.GetStoragePropertiesFailed"),
                           String(u"Error getting the storage properties for drive letter '%DRIVE%' (%MSG%)."));
    throw CError(text.replaceStrings(String(u"%DRIVE%"), drive).replaceStrings(String(u"%MSG%"), message));
}

}  // namespace

CVolumeManager::CVolumeManager() : m_lib(new Library) {
    m_lib->blkid = ::dlopen("libblkid.so.1", RTLD_NOW | RTLD_LOCAL);
    m_lib->udev = ::dlopen("libudev.so.1", RTLD_NOW | RTLD_LOCAL);
    resolve(m_lib->blkid, "blkid_new_probe_from_filename", m_lib->newProbe);
    resolve(m_lib->blkid, "blkid_probe_enable_superblocks", m_lib->enableSuperblocks);
    resolve(m_lib->blkid, "blkid_probe_set_superblocks_flags", m_lib->setSuperblockFlags);
    resolve(m_lib->blkid, "blkid_do_safeprobe", m_lib->safeProbe);
    resolve(m_lib->blkid, "blkid_probe_lookup_value", m_lib->lookupValue);
    resolve(m_lib->blkid, "blkid_free_probe", m_lib->freeProbe);
    resolve(m_lib->udev, "udev_new", m_lib->udevNew);
    resolve(m_lib->udev, "udev_unref", m_lib->udevUnref);
    resolve(m_lib->udev, "udev_device_new_from_devnum", m_lib->deviceFromDevnum);
    resolve(m_lib->udev, "udev_device_get_parent_with_subsystem_devtype", m_lib->deviceParent);
    resolve(m_lib->udev, "udev_device_get_property_value", m_lib->deviceProperty);
    resolve(m_lib->udev, "udev_device_unref", m_lib->deviceUnref);
}

CVolumeManager::~CVolumeManager() {
    if (m_lib->blkid) ::dlclose(m_lib->blkid);
    if (m_lib->udev) ::dlclose(m_lib->udev);
    delete m_lib;
}

namespace {
// The table writes blanks, tabs, newlines and backslashes as three octal digits after a backslash.
std::string unescapeMountField(const std::string& field) {
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            octal(field[i + 2]) && octal(field[i + 3])) {
            out.push_back(char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}
}  // namespace

namespace {
std::mutex g_mountInfoMutex;
std::string g_mountInfoFile;
}  // namespace

void setMountInfoFile(const std::string& file) {
    std::lock_guard<std::mutex> lock(g_mountInfoMutex);
    g_mountInfoFile = file;
}

namespace {
std::string g_sysfsRoot;
std::string sysfsRoot() {
    std::lock_guard<std::mutex> lock(g_mountInfoMutex);
    return g_sysfsRoot.empty() ? std::string("/sys") : g_sysfsRoot;
}
}  // namespace

void setSysfsRoot(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_mountInfoMutex);
    g_sysfsRoot = folder;
}

std::vector<CMountInfoEntry> readMountInfo(const std::string& file) {
    std::string source = file;
    if (source.empty()) {
        std::lock_guard<std::mutex> lock(g_mountInfoMutex);
        source = g_mountInfoFile.empty() ? std::string("/proc/self/mountinfo") : g_mountInfoFile;
    }
    std::vector<CMountInfoEntry> table;
    std::ifstream in(source);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, root, mountPoint, options, field;
        CMountInfoEntry e;
        if (!(fields >> id >> parent >> e.device >> root >> mountPoint >> options)) continue;
        bool dash = false;
        while (!dash && fields >> field) dash = field == "-";
        if (!dash || !(fields >> e.fsType >> e.source)) continue;
        e.hasDeviceNumber = std::sscanf(e.device.c_str(), "%u:%u", &e.major, &e.minor) == 2;
        e.root = unescapeMountField(root);
        e.mountPoint = unescapeMountField(mountPoint);
        e.source = unescapeMountField(e.source);
        table.push_back(std::move(e));
    }
    return table;
}

namespace {
// The type name of a mounted file system from its magic number, for a root the mount table does not list.
std::string fileSystemTypeOf(const char* path) {
    struct statfs st {};
    if (::statfs(path, &st) != 0) return std::string();
    static const std::pair<unsigned long, const char*> kTypes[] = {
        {0xEF53, "ext4"},       {0x9123683E, "btrfs"}, {0x58465342, "xfs"},       {0x01021994, "tmpfs"},
        {0x794C7630, "overlay"}, {0x2FC12FC1, "zfs"},   {0xF2F52010, "f2fs"},      {0x6969, "nfs"},
        {0x65735546, "fuse"},   {0x4D44, "vfat"},      {0x5346544E, "ntfs"},      {0x52654973, "reiserfs"},
        {0x858458F6, "ramfs"},  {0x73717368, "squashfs"}, {0x01021997, "9p"},     {0xFF534D42, "cifs"},
    };
    for (const auto& [magic, name] : kTypes)
        if (static_cast<unsigned long>(st.f_type) == magic) return name;
    char hex[24];
    std::snprintf(hex, sizeof(hex), "0x%lx", static_cast<unsigned long>(st.f_type));
    return hex;
}
}  // namespace

bool isNetworkFileSystemType(const std::string& type) {
    static const std::set<std::string> kNet = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ncpfs",
                                               "fuse.sshfs", "sshfs", "ceph", "glusterfs", "davfs", "fuse.davfs2"};
    return kNet.count(type) != 0;
}

std::vector<CVolumeManager::CMount> CVolumeManager::readMounts(bool drivesOnly) {
    std::vector<CMount> mounts;
    for (const CMountInfoEntry& e : readMountInfo()) {
        if (!e.hasDeviceNumber) continue;
        CMount m;
        m.major = e.major;
        m.minor = e.minor;
        m.root = e.root;
        m.mountPoint = e.mountPoint;
        m.fsType = e.fsType;
        m.source = e.source;
        if (drivesOnly && (!isDriveType(m.fsType) || isUnder(m.mountPoint, "/proc") || isUnder(m.mountPoint, "/sys") ||
                           isUnder(m.mountPoint, "/dev")))
            continue;
        // A later mount on the same place hides the earlier one.
        for (auto it = mounts.begin(); it != mounts.end();)
            it = it->mountPoint == m.mountPoint ? mounts.erase(it) : it + 1;
        // Bind mounts of single files (containers have them) are no drives.
        struct stat st {};
        if (drivesOnly && (::stat(m.mountPoint.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) continue;
        mounts.push_back(m);
    }
    // A chroot's table may list no mount for its root (Debian's package builders test that way): the root
    // then stands as a drive of its own, described by a listed mount of the same device when there is one.
    bool hasRoot = false;
    for (const CMount& m : mounts) hasRoot = hasRoot || m.mountPoint == "/";
    struct stat st {};
    if (!hasRoot && ::stat("/", &st) == 0) {
        CMount root;
        root.major = major(st.st_dev);
        root.minor = minor(st.st_dev);
        root.root = root.mountPoint = "/";
        for (const CMountInfoEntry& e : readMountInfo())
            if (e.hasDeviceNumber && e.major == root.major && e.minor == root.minor) {
                root.fsType = e.fsType;
                root.source = e.source;
                break;
            }
        if (root.fsType.empty()) root.fsType = fileSystemTypeOf("/");
        mounts.insert(mounts.begin(), root);
    }
    return mounts;
}

bool CVolumeManager::mountOfPath(const String& path, CMount& out, std::string* absolute) {
    const std::string bytes = trimmed(bytesOf(path));
    if (bytes.empty()) return false;
    const std::string abs = absolutePath(bytes);
    if (abs.empty()) return false;
    if (absolute) *absolute = abs;
    bool found = false;
    for (const CMount& m : readMounts(false))
        if (isUnder(abs, m.mountPoint) && (!found || m.mountPoint.size() >= out.mountPoint.size())) {
            out = m;
            found = true;
        }
    return found;
}

std::vector<String> CVolumeManager::getLogicalDrives() {
    std::vector<String> drives;
    for (const CMount& m : readMounts()) drives.push_back(textOf(withSlash(m.mountPoint)));
    return drives;
}

std::string CVolumeManager::sysDisk(const CMount& mount) {
    if (mount.major == 0) return std::string();
    std::error_code ec;
    std::filesystem::path dev = std::filesystem::canonical(
        sysfsRoot() + "/dev/block/" + std::to_string(mount.major) + ":" + std::to_string(mount.minor), ec);
    if (ec) return std::string();
    if (std::filesystem::exists(dev / "partition", ec)) dev = dev.parent_path();
    return dev.native();
}

std::string CVolumeManager::udevProperty(const CMount& mount, const char* name, bool disk) {
    if (!m_lib->udevNew || !m_lib->deviceFromDevnum || !m_lib->deviceProperty || mount.major == 0)
        return std::string();
    std::string value;
    if (struct udev* u = m_lib->udevNew()) {
        if (struct udev_device* d = m_lib->deviceFromDevnum(u, 'b', makedev(mount.major, mount.minor))) {
            struct udev_device* target = d;
            if (disk && m_lib->deviceParent) {
                if (struct udev_device* parent = m_lib->deviceParent(d, "block", "disk")) target = parent;
            }
            if (const char* v = m_lib->deviceProperty(target, name)) value = v;
            m_lib->deviceUnref(d);
        }
        m_lib->udevUnref(u);
    }
    return trimmed(value);
}

std::string CVolumeManager::probeValue(const CMount& mount, const char* name) {
    std::string value;
    if (m_lib->newProbe && m_lib->lookupValue && mount.source.rfind("/dev/", 0) == 0) {
        if (blkid_probe probe = m_lib->newProbe(mount.source.c_str())) {
            m_lib->enableSuperblocks(probe, 1);
            m_lib->setSuperblockFlags(probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
            const char* v = nullptr;
            if (m_lib->safeProbe(probe) == 0 && m_lib->lookupValue(probe, name, &v, nullptr) == 0 && v) value = v;
            m_lib->freeProbe(probe);
        }
    }
    if (value.empty()) value = udevProperty(mount, (std::string("ID_FS_") + name).c_str(), false);
    return value;
}

int32_t CVolumeManager::getDriveType(const String& path) {
    CMount m;
    std::string abs;
    if (!mountOfPath(path, m, &abs)) return kNoRootDir;
    struct stat st {};
    if (::stat(abs.c_str(), &st) != 0) return kNoRootDir;
    if (isNetworkFileSystemType(m.fsType)) return kRemote;
    if (m.fsType == "iso9660" || m.fsType == "udf") return kCdRom;
    if (m.fsType == "tmpfs" || m.fsType == "ramfs") return kRamDisk;
    const std::string disk = sysDisk(m);
    if (disk.empty()) return m.major == 0 ? kFixed : kUnknown;
    if (std::filesystem::path(disk).filename().native().rfind("sr", 0) == 0) return kCdRom;
    if (readFirstLine(disk + "/removable") == "1") return kRemovable;
    return kFixed;
}

bool CVolumeManager::isCdRom(const String& path) { return getDriveType(path) == kCdRom; }

bool CVolumeManager::isRemote(const String& path) { return getDriveType(path) == kRemote; }

bool CVolumeManager::isRemovable(const String& path) {
    CMount m;
    if (mountOfPath(path, m)) {
        const std::string disk = sysDisk(m);
        if (!disk.empty()) {
            if (readFirstLine(disk + "/removable") == "1") return true;
            std::error_code ec;
            const std::string device = std::filesystem::canonical(disk, ec).native();
            for (const char* bus : {"/usb", "/firewire", "/fw", "/mmc_host/"})
                if (!ec && device.find(bus) != std::string::npos) return true;
            const std::string udevBus = udevProperty(m, "ID_BUS", true);
            if (udevBus == "usb" || udevBus == "ieee1394") return true;
        }
    }
    return getDriveType(path) == kRemovable;
}

void CVolumeManager::getFreeSpace(const String& path, int64_t* freeForCaller, int64_t* totalFree) {
    struct statvfs st {};
    const std::string bytes = bytesOf(path);
    if (::statvfs(bytes.c_str(), &st) != 0) raiseWin32Error(uint32_t(errno), String());
    if (freeForCaller) *freeForCaller = int64_t(st.f_bavail) * int64_t(st.f_frsize);
    if (totalFree) *totalFree = int64_t(st.f_bfree) * int64_t(st.f_frsize);
}

int64_t CVolumeManager::getTotalSize(const String& path) {
    struct statvfs st {};
    const std::string bytes = bytesOf(path);
    if (::statvfs(bytes.c_str(), &st) != 0) raiseWin32Error(uint32_t(errno), String());
    return int64_t(st.f_blocks) * int64_t(st.f_frsize);
}

String CVolumeManager::getVolumeLabel(const String& path) {
    struct stat st {};
    if (::stat(bytesOf(path).c_str(), &st) != 0) raiseWin32Error(uint32_t(errno), String());
    CMount m;
    if (!mountOfPath(path, m)) return String::makeEmpty();
    return textOf(probeValue(m, "LABEL"));
}

String CVolumeManager::getFileSystemUUID(const String& path) {
    CMount m;
    if (!mountOfPath(path, m)) return String::makeEmpty();
    return textOf(probeValue(m, "UUID"));
}

String CVolumeManager::getVolumeNameForMountPoint(const String& path) {
    const std::string wanted = withoutSlash(trimmed(bytesOf(path)));
    struct stat st {};
    if (wanted.empty() || wanted[0] != '/' || ::stat(wanted.c_str(), &st) != 0) {
        errno = wanted.empty() || wanted[0] != '/' ? EINVAL : errno;
        return String();
    }
    const std::vector<CMount> mounts = readMounts();
    for (const CMount& m : mounts) {
        if (m.mountPoint != wanted) continue;
        for (const CMount& first : mounts)
            if (first.major == m.major && first.minor == m.minor && first.root == m.root)
                return textOf(withSlash(first.mountPoint));
    }
    errno = EINVAL;
    return String();
}

String CVolumeManager::getVolumePathName(const String& path) {
    CMount m;
    if (!mountOfPath(path, m)) return String();
    return textOf(withSlash(m.mountPoint));
}

std::vector<String> CVolumeManager::getMountPoints(const String& volumeName) {
    std::vector<String> points;
    const std::string wanted = withoutSlash(trimmed(bytesOf(volumeName)));
    const std::vector<CMount> mounts = readMounts();
    for (const CMount& v : mounts) {
        if (v.mountPoint != wanted) continue;
        for (const CMount& m : mounts)
            if (m.major == v.major && m.minor == v.minor && m.root == v.root)
                points.push_back(textOf(withSlash(m.mountPoint)));
        break;
    }
    return points;
}

std::vector<String> CVolumeManager::listVolumes() {
    std::vector<String> names;
    std::vector<CMount> seen;
    for (const CMount& m : readMounts()) {
        bool known = false;
        for (const CMount& s : seen) known = known || (s.major == m.major && s.minor == m.minor && s.root == m.root);
        if (known) continue;
        seen.push_back(m);
        names.push_back(textOf(withSlash(m.mountPoint)));
    }
    return names;
}

String CVolumeManager::getStorageSerialNumber(const String& path) {
    const std::string bytes = trimmed(bytesOf(path));
    if (bytes.empty() || bytes[0] != '/') raiseStorageError(path, String(u"Invalid drive letter"));
    struct stat st {};
    if (::stat(bytes.c_str(), &st) != 0) raiseStorageError(path, getWin32ErrorText(uint32_t(errno)));
    CMount m;
    if (!mountOfPath(path, m)) return String::makeEmpty();
    std::string serial = udevProperty(m, "ID_SERIAL_SHORT", true);
    const std::string disk = sysDisk(m);
    if (serial.empty() && !disk.empty()) serial = readFirstLine(disk + "/device/serial");
    if (serial.empty() && !disk.empty()) serial = readFirstLine(disk + "/serial");
    // Leading control characters are padding some devices report.
    size_t start = 0;
    while (start < serial.size() && static_cast<unsigned char>(serial[start]) < 32) ++start;
    return textOf(serial.substr(start));
}

bool CWmiVolumeManager::check(const String& drive) {
    m_lastResult = drive.isNull() || drive.isEmpty() ? kInvalidArg : kOk;
    return m_lastResult == kOk;
}

String CWmiVolumeManager::getVolumeLabel(const String& drive) {
    if (!check(drive)) return String();
    try {
        return textOf(trimmed(bytesOf(m_volumes.getVolumeLabel(drive))));
    } catch (const CException&) {
        m_lastResult = kFail;
        return String();
    }
}

uint64_t CWmiVolumeManager::getFreeSpace(const String& drive) {
    if (!check(drive)) return ~uint64_t(0);
    try {
        int64_t total = 0;
        m_volumes.getFreeSpace(drive, nullptr, &total);
        return uint64_t(total);
    } catch (const CException&) {
        m_lastResult = kFail;
        return ~uint64_t(0);
    }
}

String CWmiVolumeManager::getSerialNumber(const String& drive) {
    if (!check(drive)) return String();
    try {
        // Windows' serial of a FAT or NTFS volume is the end of what blkid calls its UUID.
        std::string hex;
        for (char c : bytesOf(m_volumes.getFileSystemUUID(drive)))
            if (std::isxdigit(static_cast<unsigned char>(c))) hex.push_back(char(std::toupper(static_cast<unsigned char>(c))));
        if (hex.size() >= 8) return textOf(hex.substr(hex.size() - 8));
        String serial = m_volumes.getStorageSerialNumber(drive);
        return serial.isEmpty() ? String() : serial;
    } catch (const CException&) {
        m_lastResult = kFail;
        return String();
    }
}

String CWmiVolumeManager::getSerialNumberText(const String& drive) {
    const String serial = getSerialNumber(drive);
    if (serial.isNull() || serial.isEmpty()) return String();
    const std::string text = bytesOf(serial);
    uint64_t value = 0;
    size_t digits = 0;
    for (char c : text) {
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) break;
        value = value * 16 + uint64_t(v);
        ++digits;
    }
    if (digits == 0) return String();
    return String::fromInt64(int64_t(value));
}

int32_t CWmiVolumeManager::getDriveType(const String& drive) {
    if (!check(drive)) return 0;
    const int32_t type = m_volumes.getDriveType(drive);
    if (type == CVolumeManager::kNoRootDir) return 1;
    if (type == CVolumeManager::kFixed && m_volumes.isRemovable(drive)) return 7;
    return type;
}

}  // namespace vesk::win32
