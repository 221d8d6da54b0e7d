// The process-wide file system manager: routes URIs to the registered file systems and adds whole-file
// operations on top of them.
#pragma once

#include "vesk/Array.h"
#include "vesk/FileSystem.h"
#include "vesk/FrailArray.h"
#include "vesk/Mutex.h"
#include "vesk/Stream.h"

namespace vesk {

// Has two roles: as a file system it hands calls to the registered ones, and as a volume listener
// it receives their events and repeats them to m_listeners. Callers can thus use it like a single
// file system.
class CFileSystemManager : public CObject,
                           public virtual IFileSystemManager,
                           public virtual IFileSystemVolumeListener {
public:
    CFileSystemManager();
    ~CFileSystemManager() override;

    bool supportsURI(const IURI& uri) override;
    bool supportsVolumeID(const String& volumeId) override;
    P<IFileSystemVolume> getVolume(const IURI& uri) override;
    P<IFileSystemVolume> getVolumeByID(const String& volumeId) override;
    P<IConstEnum> getVolumes() override;
    // The listener is stored without a reference, so it has to be removed before it is destroyed;
    // addVolumeListener keeps it alive instead.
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
    // Returns normally even when the listener stopped the copy. A null listener means no progress
    // calls and no way to stop.
    void copyFile(const IURI& source, const IURI& target, bool overwrite,
                  ICopyLocalProgessListener* listener) override;
    bool deleteFile(const IURI& uri, bool toRecycleBin) override;
    bool deleteFolder(const IURI& uri, bool toRecycleBin) override;
    bool deleteFolderRecursive(const IURI& uri, bool toRecycleBin) override;
    bool createFolder(const IURI& uri, bool acceptExisting) override;

    // The order of these calls matters, because lookups pick the newest or the oldest match.
    void addFileSystem(const P<IFileSystem>& fileSystem) override;
    void removeFileSystem(const P<IFileSystem>& fileSystem) override;
    int64_t getFileSize(const IURI& uri) override;
    P<IFileTimes> getFileTimes(const IURI& uri) override;
    bool fileExists(const IURI& uri) override;
    bool folderExists(const IURI& uri) override;
    void moveFile(const IURI& source, const IURI& target, bool overwrite,
                  ICopyLocalProgessListener* listener) override;
    void moveFile(const IURI& source, const IURI& target, bool overwrite) override;
    void moveFolder(const IURI& source, const IURI& target, bool overwrite) override;

    void volumeAdded(IFileSystem* fileSystem, IFileSystemVolume* volume) override;
    void volumeRemoved(IFileSystem* fileSystem, IFileSystemVolume* volume) override;

    // Copies in to out in blocks (0 or less: 65536), asking the listener after each block read.
    // False when the listener stopped the copy.
    static bool copyStream(IInStream* in, IOutStream* out, ICopyLocalProgessListener* listener, int32_t blockSize);

private:
    // Takes no lock of its own, and neither do the lookups built on it. The index must lie between
    // 0 and the count less one.
    P<IFileSystem> at(int32_t index) const;
    P<IFileSystem> newestFor(const IURI& uri) const;
    P<IFileSystem> oldestFor(const IURI& uri) const;
    P<IFileSystem> requireNewest(const IURI& uri) const;
    // Must run under the lock and directly after the listener was added, because it acts on a
    // count of exactly 1.
    void afterListenerAdded();
    // False when the listener stopped the copy.
    bool genericCopy(const IURI& source, const IURI& target, bool overwrite, ICopyLocalProgessListener* listener);
    void moveFolderTree(const IURI& source, const IURI& target, bool overwrite);

    // Has to be re-entrant: copyFile holds it while genericCopy calls fileExists, which locks it
    // again through getFileObject.
    P<IMutex> m_mutex;
    // In registration order, without null entries.
    P<IArray> m_fileSystems;
    // Its count also decides whether the manager is subscribed to the file systems.
    TFrailArray<IFileSystemVolumeListener> m_listeners;
};

}  // namespace vesk
