// Drives and volumes: the mounted file systems of /proc/self/mountinfo, their space from statvfs, labels
// and serial numbers from libblkid, libudev and /sys/block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk::win32 {

// One line of the kernel's mount table, escapes undone.
struct CMountInfoEntry {
    std::string device;  // major:minor as written
    unsigned major = 0, minor = 0;
    bool hasDeviceNumber = false;
    std::string root;        // the mounted part of the file system
    std::string mountPoint;  // where it is mounted
    std::string fsType;
    std::string source;
};
// The lines of a mountinfo file (the process's own unless told another), in mount order.
std::vector<CMountInfoEntry> readMountInfo(const std::string& file = std::string());
// Test hook: the file read instead of the process's own mount table; empty restores the kernel's.
void setMountInfoFile(const std::string& file);
// Test hook: the folder read instead of "/sys" for the block devices; empty restores the kernel's.
void setSysfsRoot(const std::string& folder);
// Network file systems (NFS, SMB, sshfs …).
bool isNetworkFileSystemType(const std::string& type);

// A drive is a mounted file system that holds files (no kernel views such as /proc), named by its mount
// point with a trailing "/". A volume is named by the first mount point of its file system, so bind
// mounts of one file system share the name. Paths are absolute; a relative one is taken from the current
// folder. libblkid and libudev are looked up at run time; without them labels and serials come from /sys
// alone.
class CVolumeManager : public CObject {
public:
    // Windows drive types, which callers store and compare.
    enum DriveType { kUnknown = 0, kNoRootDir = 1, kRemovable = 2, kFixed = 3, kRemote = 4, kCdRom = 5, kRamDisk = 6 };

    CVolumeManager();
    ~CVolumeManager() override;

    // The mount points of every drive, in mount order.
    std::vector<String> getLogicalDrives();
    // The type of the drive that holds the path; kNoRootDir when the path does not exist.
    int32_t getDriveType(const String& path);
    bool isCdRom(const String& path);
    bool isRemote(const String& path);
    // Removable media, a removable bus (USB, FireWire, SD/MMC) or a removable drive type.
    bool isRemovable(const String& path);
    // Bytes free for this user and bytes free in all; either output may be null. Raises the system error.
    void getFreeSpace(const String& path, int64_t* freeForCaller, int64_t* totalFree);
    // The size of the file system that holds the path. Raises the system error.
    int64_t getTotalSize(const String& path);
    // The file system's label, "" when it has none. Raises the system error for a path that is not there.
    String getVolumeLabel(const String& path);
    // The volume name of a mount point or of a volume name; the null String (errno set) for anything else.
    String getVolumeNameForMountPoint(const String& path);
    // The mount point of the drive that holds the path (which need not exist); null when there is none.
    String getVolumePathName(const String& path);
    // Every mount point of a volume.
    std::vector<String> getMountPoints(const String& volumeName);
    // One name per volume.
    std::vector<String> listVolumes();
    // The hardware serial number of the disk behind the path; "" when the device reports none. Raises
    // CError "Error getting the storage properties for drive letter ..." for a path that is not there.
    String getStorageSerialNumber(const String& path);
    bool hasMountPointSupport() { return true; }
    // The file system's UUID as blkid or udev tell it; "" when unknown.
    String getFileSystemUUID(const String& path);

    struct CMount {
        unsigned major = 0, minor = 0;
        std::string root, mountPoint, fsType, source;
    };
    // The drives (or every mount) as the kernel lists them: mount points without trailing "/", escapes
    // decoded, a mount hidden by a later one on the same place left out.
    static std::vector<CMount> readMounts(bool drivesOnly = true);

private:
    struct Library;
    bool mountOfPath(const String& path, CMount& out, std::string* absolute = nullptr);
    std::string sysDisk(const CMount& mount);
    std::string udevProperty(const CMount& mount, const char* name, bool disk);
    std::string probeValue(const CMount& mount, const char* name);

    Library* m_lib;
};

// The same facts in the form of the design's WMI queries, for media identification. Never raises: a
// failure gives the empty answer and its code in getLastResult.
class CWmiVolumeManager : public CObject {
public:
    static constexpr int32_t kOk = 0;
    static constexpr int32_t kInvalidArg = int32_t(0x80070057u);
    static constexpr int32_t kFail = int32_t(0x80004005u);

    virtual String getVolumeLabel(const String& drive);
    // Free bytes in all; all bits set when unknown.
    virtual uint64_t getFreeSpace(const String& drive);
    // The file system's serial: the last eight hexadecimal digits of its UUID (what Windows shows for FAT
    // and NTFS), else the disk's serial number; null when there is none.
    virtual String getSerialNumber(const String& drive);
    // getSerialNumber read as hexadecimal, in decimal; null without one.
    virtual String getSerialNumberText(const String& drive);
    // The drive type, with 7 for a local disk on a removable bus.
    virtual int32_t getDriveType(const String& drive);
    virtual int32_t getLastResult() { return m_lastResult; }

private:
    bool check(const String& drive);

    CVolumeManager m_volumes;
    int32_t m_lastResult = kOk;
};

}  // namespace vesk::win32
