// Files, folders and volumes addressed by URI: the file-system interfaces and the process-wide manager.
#pragma once

#include <cstdint>

#include "vesk/Enum.h"
#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"
#include "vesk/Version.h"

namespace vesk {

class IFileSystem;
class IFileSystemVolume;

// Times in milliseconds since 1900-01-01 00:00:00 UTC.
class IFileTimes : public virtual IBase {
public:
    virtual int64_t getCreationTime() const = 0;
    virtual int64_t getAccessTime() const = 0;
    virtual int64_t getModificationTime() const = 0;
};

class CFileTimes : public CObject, public virtual IFileTimes {
public:
    CFileTimes(int64_t creation, int64_t access, int64_t modification)
        : m_creation(creation), m_access(access), m_modification(modification) {}

    int64_t getCreationTime() const override { return m_creation; }
    int64_t getAccessTime() const override { return m_access; }
    int64_t getModificationTime() const override { return m_modification; }

private:
    int64_t m_creation;
    int64_t m_access;
    int64_t m_modification;
};

// What the system knows of one file; texts are empty when the file carries none.
class IFileInformation : public virtual IBase {
public:
    virtual String getCompanyName() = 0;
    virtual String getLegalNotice() = 0;
    virtual String getLegalTrademarks() = 0;
    virtual String getBuildFileName() = 0;
    virtual String getProductName() = 0;
    virtual String getProductVersion() = 0;
    virtual String getFileDescription() = 0;
    virtual String getInternalName() = 0;
    virtual bool hasFileVersion() = 0;
    virtual P<CVersion> getFileVersion() = 0;
    virtual int64_t getFileSize() = 0;
    virtual P<IFileTimes> getFileTimes() = 0;
};

// Progress of file copies; false stops the copy.
class ICopyLocalProgessListener : public virtual IBase {
public:
    virtual bool progress(int64_t position, int64_t total) = 0;
    // The progress of the system's local copies, with the name of the file being copied.
    virtual bool localCopyProgress(const String& name, int64_t position, int64_t total) {
        (void)name;
        return progress(position, total);
    }
};

// One file, folder or other item. Times are microseconds since 1900-01-01 00:00:00 UTC.
class IFileObject : public virtual IBase {
public:
    virtual bool isContainer() = 0;
    virtual bool isFile() = 0;
    virtual bool isFolder() = 0;
    virtual bool isBrowsable() = 0;
    virtual bool isExpandable() = 0;
    virtual String getName() = 0;
    virtual int64_t getSize() = 0;
    virtual int64_t getAccessTime() = 0;
    virtual int64_t getModificationTime() = 0;
    virtual int64_t getCreationTime() = 0;
    virtual void setCreationTime(int64_t time) = 0;
    // 1 hidden, 2 read-only.
    virtual int32_t getAttributes() = 0;
    virtual void setAttributes(int32_t attributes) = 0;
    virtual P<IURI> getURI() = 0;
    // Null when no icon can be had.
    virtual P<IURI> getIconURI(bool open) = 0;
    // The null String when no file type is known for the item.
    virtual String getTypeDescription() = 0;

    enum Attributes : int32_t { kHidden = 1, kReadOnly = 2 };
};

// Stands before the first entry; the file-object operations describe the current entry once moveNext was true.
class IFileObjectCursor : public virtual IFileObject {
public:
    virtual bool moveNext() = 0;
    virtual P<IFileObjectCursor> openFolder() = 0;
};

class IFileSystemVolume : public virtual IBase {
public:
    virtual String getID() const = 0;
    virtual String getLabel() const = 0;
    // Enumerator of IURI.
    virtual P<IConstEnum> getMountURIs() const = 0;
    virtual int64_t getTotalSize() const = 0;
    // The describing text of the drive behind the volume; may be empty.
    virtual String getDeviceName() const = 0;
    // The name of the mount point holding the URI; the null String when none holds it.
    virtual String getMountPointName(const IURI& uri) const = 0;
};

class IFileSystemVolumeListener : public virtual IBase {
public:
    virtual void volumeAdded(IFileSystem* fileSystem, IFileSystemVolume* volume) = 0;
    virtual void volumeRemoved(IFileSystem* fileSystem, IFileSystemVolume* volume) = 0;
};

class IFileSystem : public virtual IBase {
public:
    virtual bool supportsURI(const IURI& uri) = 0;
    virtual bool supportsVolumeID(const String& volumeId) = 0;
    virtual P<IFileSystemVolume> getVolume(const IURI& uri) = 0;
    virtual P<IFileSystemVolume> getVolumeByID(const String& volumeId) = 0;
    // Enumerator of IFileSystemVolume.
    virtual P<IConstEnum> getVolumes() = 0;
    // Registers without holding a reference.
    virtual void addFrailVolumeListener(IFileSystemVolumeListener* listener) = 0;
    virtual void addVolumeListener(IFileSystemVolumeListener* listener) = 0;
    virtual void removeVolumeListener(IFileSystemVolumeListener* listener) = 0;
    virtual int64_t getFreeSpace(const IURI& uri) = 0;
    // Enumerator of IURI.
    virtual P<IConstEnum> getRootURIs() = 0;
    // Enumerator of IURI from the desktop down to the item, or null.
    virtual P<IConstEnum> getPathURIs(const IURI& uri) = 0;
    // An empty filter lists everything.
    virtual P<IFileObjectCursor> createCursor(const IURI& uri, const String& filter) = 0;
    virtual P<IFileObjectCursor> createBrowseCursor(const IURI& uri) = 0;
    virtual bool isVirtualURI(const IURI& uri) = 0;
    virtual P<IFileObject> getFileObject(const IURI& uri) = 0;
    virtual P<IURI> getIconURI() = 0;
    virtual P<IBase> getAuxiliaryObject(const IURI& uri) = 0;
    virtual P<IFileInformation> getFileInformation(const IURI& uri) = 0;
    // Raises CMethodNotImplementedError for "IFileSystem::copyFile" unless a file system copies itself.
    virtual void copyFile(const IURI& source, const IURI& target, bool overwrite,
                          ICopyLocalProgessListener* listener) {
        (void)source, (void)target, (void)overwrite, (void)listener;
        throw CMethodNotImplementedError("IFileSystem::copyFile");
    }
    virtual bool deleteFile(const IURI& uri, bool toRecycleBin) = 0;
    // An empty folder.
    virtual bool deleteFolder(const IURI& uri, bool toRecycleBin) = 0;
    virtual bool deleteFolderRecursive(const IURI& uri, bool toRecycleBin) = 0;
    // An existing folder is an error unless acceptExisting.
    virtual bool createFolder(const IURI& uri, bool acceptExisting) = 0;
};

class IFileSystemManager : public virtual IFileSystem {
public:
    virtual void addFileSystem(const P<IFileSystem>& fileSystem) = 0;
    virtual void removeFileSystem(const P<IFileSystem>& fileSystem) = 0;
    virtual int64_t getFileSize(const IURI& uri) = 0;
    virtual P<IFileTimes> getFileTimes(const IURI& uri) = 0;
    virtual bool fileExists(const IURI& uri) = 0;
    virtual bool folderExists(const IURI& uri) = 0;
    virtual void moveFile(const IURI& source, const IURI& target, bool overwrite,
                          ICopyLocalProgessListener* listener) = 0;
    virtual void moveFile(const IURI& source, const IURI& target, bool overwrite) = 0;
    virtual void moveFolder(const IURI& source, const IURI& target, bool overwrite) = 0;
};

// The creator of the global manager: a manager with the platform's file system registered.
void createFileSystemManager(P<IFileSystemManager>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IFileSystemManager)
