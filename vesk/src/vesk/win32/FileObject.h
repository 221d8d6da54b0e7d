// File objects, folder cursors and volumes of the system's file system, with the local-path helpers
// the file system and the manager share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "vesk/FileSystem.h"

namespace vesk::win32 {

// Path bytes of a String (the system code page is UTF-8) and back, keeping bytes that are no UTF-8.
std::string pathBytes(const String& path);
String pathString(const std::string& bytes);
// The POSIX path of a "file" URI naming a local absolute path; false for anything else.
bool localPathOf(const IURI& uri, std::string& path);
// The system's text of an errno value.
String errorText(int error);

// Microseconds since 1900-01-01 UTC of a system time, and back.
int64_t microsFromTimespec(int64_t seconds, int64_t nanoseconds);
struct timespec timespecFromMicros(int64_t micros);

// Same device and inode (links followed).
bool isSameFile(const std::string& a, const std::string& b);
// Whether path is folder or lies inside it, after resolving links and dot segments.
bool isWithinOrSame(const std::string& path, const std::string& folder);
// rename(2) of a file that refuses to replace when overwrite is false; 0 or the errno.
// Folders and anything that is no file or link give ENOTSUP, so the caller copies instead.
int renameFile(const std::string& source, const std::string& target, bool overwrite);
// Renames a folder (never over an existing one); 0 or the errno.
int renameFolder(const std::string& source, const std::string& target);

// A hidden sibling of a target file that becomes the target only when committed; removed otherwise.
// Its mode is the old target's, else the model's, else the default for new files.
class CTempSibling {
public:
    // Raises CFileError when the folder cannot take it.
    CTempSibling(const std::string& target, const std::string& modeModel);
    ~CTempSibling();
    CTempSibling(const CTempSibling&) = delete;
    CTempSibling& operator=(const CTempSibling&) = delete;

    const std::string& path() const { return m_path; }
    // A descriptor for writing, opened at construction; -1 after releaseDescriptor or commit.
    int descriptor() const { return m_fd; }
    void closeDescriptor();
    // Flushes it to the disk and renames it over the target; 0 or the errno (EEXIST without overwrite).
    int commit(bool overwrite);

private:
    std::string m_target;
    std::string m_path;
    int m_fd = -1;
    bool m_committed = false;
};

// One entry of the mount table.
struct MountEntry {
    std::string device;       // major:minor
    std::string root;         // the mounted part of the file system
    std::string mountPoint;   // where it is mounted
    std::string fsType;
    std::string source;
};
// The mount table (/proc/self/mountinfo unless told another file).
std::vector<MountEntry> readMountTable(const std::string& file = std::string());
// The volumes a user sees: real devices and network shares, not the kernel's own file systems.
bool isUserVolume(const MountEntry& entry);
// The mount holding the path (the last of the longest matching mount points); false when none.
bool findMount(const std::vector<MountEntry>& table, const std::string& path, MountEntry& out);

// A find record: what the system said about an entry when it was looked at.
struct FindRecord {
    std::string name;
    bool folder = false;
    int64_t size = 0;
    int64_t accessTime = 0;
    int64_t modificationTime = 0;
    int64_t creationTime = 0;
    int32_t attributes = 0;

    // From a stat of the path (links followed; a dangling link describes the link). The errno on failure.
    int fill(const std::string& path, const std::string& entryName);
    // The same for the entry of that name in the open folder folderFd.
    int fill(int folderFd, const std::string& entryName);

private:
    int fill(int folderFd, const std::string& path, const std::string& entryName);
};

// Moves a file or folder to the freedesktop trash (through GIO); false with the reason on failure.
bool trashPath(const std::string& path, String& message);
// Type descriptions from the system's content types; the null String when none is known.
String typeDescriptionFor(const std::string& name, bool folder);

class CFileSystemFileObject : public CObject, public virtual IFileObject {
public:
    // Raises CFileNotFoundError when nothing is there.
    explicit CFileSystemFileObject(const IURI& uri);

    bool isContainer() override { return m_record.folder; }
    bool isFile() override { return !m_record.folder; }
    bool isFolder() override { return m_record.folder; }
    bool isBrowsable() override { return m_record.folder; }
    bool isExpandable() override { return m_record.folder; }
    String getName() override { return pathString(m_record.name); }
    int64_t getSize() override { return m_record.size; }
    int64_t getAccessTime() override { return m_record.accessTime; }
    int64_t getModificationTime() override { return m_record.modificationTime; }
    int64_t getCreationTime() override { return m_record.creationTime; }
    // The system keeps birth times itself: raises CMethodNotImplementedError.
    void setCreationTime(int64_t time) override;
    int32_t getAttributes() override { return m_record.attributes; }
    void setAttributes(int32_t attributes) override;
    P<IURI> getURI() override { return m_uri->clone(); }
    P<IURI> getIconURI(bool open) override;
    String getTypeDescription() override;

    String toString() const override { return m_uri->toString(); }

private:
    P<IURI> m_uri;
    std::string m_path;
    FindRecord m_record;
};

class CFileSystemFolderCursor : public CObject, public virtual IFileObjectCursor {
public:
    // A folder that cannot be read gives an ended walk. The pattern matches names as a shell glob,
    // ignoring letter case; empty lists everything.
    CFileSystemFolderCursor(const IURI& folder, const String& pattern);
    ~CFileSystemFolderCursor() override;

    bool moveNext() override;
    P<IFileObjectCursor> openFolder() override;

    bool isContainer() override { return m_record.folder; }
    bool isFile() override { return !m_record.folder; }
    bool isFolder() override { return m_record.folder; }
    bool isBrowsable() override { return m_record.folder; }
    bool isExpandable() override { return m_record.folder; }
    String getName() override { return pathString(m_record.name); }
    int64_t getSize() override { return described().size; }
    int64_t getAccessTime() override { return described().accessTime; }
    int64_t getModificationTime() override { return described().modificationTime; }
    int64_t getCreationTime() override { return described().creationTime; }
    void setCreationTime(int64_t time) override;
    int32_t getAttributes() override { return described().attributes; }
    void setAttributes(int32_t attributes) override;
    P<IURI> getURI() override;
    // Folders have the stock folder icons, as their file objects do; files none (no type look-up per entry).
    P<IURI> getIconURI(bool open) override;
    String getTypeDescription() override { return String(); }

private:
    // The sub-folder entryName of the folder open as parentFd, looked up there rather than by its path.
    CFileSystemFolderCursor(const IURI& folder, int parentFd, const std::string& entryName);
    void open(int parentFd, const char* path);
    // Reads the next entry that is not "." or ".." and matches; false at the end.
    bool advance();
    // The record with the entry's size, times and mode, which are looked up only when asked.
    const FindRecord& described();

    P<IURI> m_folder;
    std::string m_folderPath;
    std::string m_pattern;
    DIR* m_dir = nullptr;
    bool m_firstPending = true;
    bool m_has = false;
    // The folder said what kind the entry is, which is all a walk needs; the stat waits until asked.
    bool m_statPending = false;
    FindRecord m_record;
    P<IURI> m_folderIcons[2];
};

// The platform's further volume queries.
class IWin32FileSystemVolume : public virtual IFileSystemVolume {
public:
    virtual int64_t getFreeBytesForCaller() const = 0;
    virtual bool isRemovableDrive(const IURI& uri) const = 0;
    virtual bool isNetworkDrive(const IURI& uri) const = 0;
    virtual bool isCDROMDrive(const IURI& uri) const = 0;
    // The Windows drive kinds: 2 removable, 3 fixed, 4 remote, 5 CD-ROM, 6 RAM disk; 0 unknown.
    virtual int32_t getDriveType(const IURI& uri) const = 0;
};

// One mounted volume, named by its mount point: "osfs:" + the mount point's path.
class CFileSystemVolume : public CObject, public virtual IWin32FileSystemVolume {
public:
    // An id with "osfs:" or a bare mount point.
    explicit CFileSystemVolume(const String& idOrMountPoint);

    String getID() const override;
    String getLabel() const override;
    P<IConstEnum> getMountURIs() const override;
    int64_t getTotalSize() const override;
    String getDeviceName() const override;
    String getMountPointName(const IURI& uri) const override;

    int64_t getFreeBytesForCaller() const override;
    bool isRemovableDrive(const IURI& uri) const override;
    bool isNetworkDrive(const IURI& uri) const override;
    bool isCDROMDrive(const IURI& uri) const override;
    int32_t getDriveType(const IURI& uri) const override;

    const std::string& getMountPoint() const { return m_mountPoint; }
    String toString() const override { return getID(); }

private:
    // The mount of this volume, or of the URI's path when it is given; false when it is gone.
    bool mountOf(const IURI* uri, MountEntry& out) const;

    std::string m_mountPoint;
};

}  // namespace vesk::win32
