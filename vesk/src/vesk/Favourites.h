// The user's favourite places as a file system of their own, kept in a value store and otherwise handed
// on to the real file systems.
#pragma once

#include "vesk/Array.h"
#include "vesk/FileSystem.h"
#include "vesk/ForwardingFileObjectCursor.h"
#include "vesk/ValueStore.h"

namespace vesk {

class CFavoritesFileObject : public CObject, public virtual IFileObject {
public:
    struct Data {
        P<IURI> uri;
        P<IURI> openIcon;
        P<IURI> closedIcon;
        String name;
        String id;
        int64_t size = 0;
        int64_t time = 0;
        int32_t attributes = 0;
        bool isFile = false;
        P<IFileSystem> delegate;
    };

    explicit CFavoritesFileObject(Data data) : m_data(std::move(data)) {}

    String getId() const { return m_data.id; }
    IFileSystem* getDelegate() const { return m_data.delegate.get(); }
    // The URI's text, as favourites are matched.
    String getURIText() const { return m_data.uri ? m_data.uri->toString() : String(); }

    bool isContainer() override { return !m_data.isFile; }
    bool isFile() override { return m_data.isFile; }
    bool isFolder() override { return !m_data.isFile; }
    bool isBrowsable() override { return true; }
    bool isExpandable() override { return true; }
    String getName() override { return m_data.name; }
    int64_t getSize() override { return m_data.size; }
    int64_t getAccessTime() override { return m_data.time; }
    int64_t getModificationTime() override { return m_data.time; }
    int64_t getCreationTime() override { return m_data.time; }
    void setCreationTime(int64_t) override {}
    int32_t getAttributes() override { return m_data.attributes; }
    void setAttributes(int32_t) override {}
    P<IURI> getURI() override { return m_data.uri; }
    P<IURI> getIconURI(bool open) override;
    String getTypeDescription() override;

    String toString() const override { return getURIText(); }

private:
    Data m_data;
};

class CFavoritesFileObjectCursor : public CForwardingFileObjectCursor {
public:
    CFavoritesFileObjectCursor(const P<IArray>& favorites, const P<IArray>& delegates, const IURI& uri);

    bool moveNext() override;
    // The delegates' cursor for the URI the cursor was made for; null when none serves it.
    P<IFileObjectCursor> openFolder() override;

private:
    IFileObject* currentObject() override { return current(); }
    // Raises CEndOfEnumError when the cursor stands on no favourite.
    CFavoritesFileObject* current() const;

    P<IArray> m_favorites;
    P<IArray> m_delegates;
    P<IURI> m_uri;
    int32_t m_index = -1;
};

class CFavoritesFileSystem : public CObject, public virtual IFileSystem {
public:
    // fileSystems: the delegates, asked in this order. The favourites are loaded from the store; on its
    // first use the user's pictures, music, videos and documents folders become favourites.
    CFavoritesFileSystem(const P<IArray>& fileSystems, const P<IValueStore>& store);

    // Null when the object is null, already a favourite, or served by no delegate.
    virtual P<IFileObject> addFavorite(IFileObject* object, const String& name, const IURI* iconURI,
                                       const IURI* uri);
    virtual void removeFavorite(const IURI& uri);
    virtual P<IFileSystem> getFileSystemFor(const IURI& uri);

    bool supportsURI(const IURI& uri) override;
    bool supportsVolumeID(const String& volumeId) override;
    P<IFileSystemVolume> getVolume(const IURI& uri) override;
    P<IFileSystemVolume> getVolumeByID(const String& volumeId) override;
    P<IConstEnum> getVolumes() override;
    void addFrailVolumeListener(IFileSystemVolumeListener*) override {}
    void addVolumeListener(IFileSystemVolumeListener*) override {}
    void removeVolumeListener(IFileSystemVolumeListener*) override {}
    int64_t getFreeSpace(const IURI& uri) override;
    P<IConstEnum> getRootURIs() override;
    P<IConstEnum> getPathURIs(const IURI&) override { return nullptr; }
    P<IFileObjectCursor> createCursor(const IURI& uri, const String& filter) override;
    P<IFileObjectCursor> createBrowseCursor(const IURI& uri) override;
    bool isVirtualURI(const IURI&) override { return false; }
    P<IFileObject> getFileObject(const IURI& uri) override;
    P<IURI> getIconURI() override;
    P<IBase> getAuxiliaryObject(const IURI& uri) override;
    P<IFileInformation> getFileInformation(const IURI& uri) override;
    bool deleteFile(const IURI& uri, bool toRecycleBin) override;
    bool deleteFolder(const IURI& uri, bool toRecycleBin) override;
    bool deleteFolderRecursive(const IURI& uri, bool toRecycleBin) override;
    bool createFolder(const IURI& uri, bool acceptExisting) override;

    // The favourites in list order (elements are CFavoritesFileObject).
    P<IArray> getFavorites() const { return m_favorites; }

private:
    void load();
    void addStandardFavorites();
    void sortFavorites();
    CFavoritesFileObject* favoriteFor(const IURI& uri) const;

    P<IArray> m_favorites;
    P<IArray> m_delegates;
    P<IValueStore> m_store;
};

}  // namespace vesk
