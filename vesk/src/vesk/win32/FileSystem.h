// The system's file system: "file" URIs (absolute POSIX paths), the "shellid" desktop root and "osfs:" volumes.
#pragma once

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "vesk/FileSystem.h"
#include "vesk/FrailArray.h"
#include "vesk/Mutex.h"

namespace vesk::win32 {

// The user's home folder ($HOME, else the password database).
std::string getHomeFolder();
// An XDG user folder by its key ("DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES", "VIDEOS" …) from
// $XDG_CONFIG_HOME/user-dirs.dirs, else the usual folder under the home folder; no trailing "/".
std::string getXdgUserDir(const std::string& key);

// Whether path names the root, the home folder or an XDG user folder itself, by whatever route (links
// above it, "..", bind mounts): no recursive delete, move or trash may take one of them.
bool isProtectedFolder(const std::string& path);
// Empties and removes the folder at path; links in it are removed, never followed, and the walk keeps
// no more than two descriptors open at any depth. Raises CError, also for a protected folder.
void removeFolderTree(const std::string& path);

// A "shellid" URI as the "file" URI of its folder; a "file" URI as a copy of itself. The desktop root
// ("shellid:/") is the XDG desktop folder; other shell items and other schemes raise CURITypeNotSupportedError.
P<IURI> resolveShellURI(const IURI& uri);
// The desktop root "shellid:/".
P<IURI> getDesktopURI();

// Mount and unmount events come from a watcher thread on the mount table, started with the first
// volume listener; listeners are told on that thread.
class CFileSystem : public CObject, public virtual IFileSystem {
public:
    // mountTable names another file than /proc/self/mountinfo, for checking the volume watch.
    explicit CFileSystem(const std::string& mountTable = std::string());
    ~CFileSystem() override;

    bool supportsURI(const IURI& uri) override;
    bool supportsVolumeID(const String& volumeId) override;
    P<IFileSystemVolume> getVolume(const IURI& uri) override;
    P<IFileSystemVolume> getVolumeByID(const String& volumeId) override;
    P<IConstEnum> getVolumes() override;
    void addFrailVolumeListener(IFileSystemVolumeListener* listener) override;
    void addVolumeListener(IFileSystemVolumeListener* listener) override;
    void removeVolumeListener(IFileSystemVolumeListener* listener) override;
    int64_t getFreeSpace(const IURI& uri) override;
    P<IConstEnum> getRootURIs() override;
    P<IConstEnum> getPathURIs(const IURI& uri) override;
    P<IFileObjectCursor> createCursor(const IURI& uri, const String& filter) override;
    P<IFileObjectCursor> createBrowseCursor(const IURI& uri) override;
    bool isVirtualURI(const IURI& uri) override;
    P<IFileObject> getFileObject(const IURI& uri) override;
    P<IURI> getIconURI() override { return nullptr; }
    P<IBase> getAuxiliaryObject(const IURI&) override { return nullptr; }
    P<IFileInformation> getFileInformation(const IURI& uri) override;
    void copyFile(const IURI& source, const IURI& target, bool overwrite,
                  ICopyLocalProgessListener* listener) override;
    bool deleteFile(const IURI& uri, bool toRecycleBin) override;
    bool deleteFolder(const IURI& uri, bool toRecycleBin) override;
    bool deleteFolderRecursive(const IURI& uri, bool toRecycleBin) override;
    bool createFolder(const IURI& uri, bool acceptExisting) override;

    // Reads the mount table again and tells the listeners what came and went.
    void checkMounts();

private:
    void startWatch();
    void watch();
    bool toTrash(const std::string& path, const IURI& uri);
    std::set<std::string> userMountPoints() const;

    std::string m_mountTable;
    P<IMutex> m_mutex;
    TFrailArray<IFileSystemVolumeListener> m_listeners;
    std::set<std::string> m_mounted;
    std::thread m_watcher;
    int m_wakeFd = -1;
    std::atomic<bool> m_closing{false};
};

}  // namespace vesk::win32
