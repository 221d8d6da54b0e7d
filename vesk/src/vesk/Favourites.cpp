/*
 * Presents a list of favourite places as a file system. Construction fills the list from a value
 * store; adding or removing a favourite changes both the list and the store, and the list is kept
 * in name order. A call for a URI mostly goes to the first delegate file system that supports it,
 * while a favourite's object answers from the values stored with it. A URI that no delegate serves
 * gets a cursor over the favourites themselves. Such a cursor shares the live array, so later
 * additions and removals show in it.
 */
#include "vesk/Favourites.h"
#include "vesk/Icon.h"

#include "vesk/Exception.h"
#include "vesk/System.h"
#include "vesk/UUID.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/FileSystem.h"

namespace vesk {

namespace {

// Returns a borrowed pointer: the array holds the reference, so a caller that hands the file
// system on must take a share, as firstServing does.
IFileSystem* delegateAt(const P<IArray>& delegates, int32_t index) {
    return castTo<IFileSystem>(delegates->get(index));
}

// The order of the array decides when several delegates support the URI: the first wins. Null when
// none does, which the callers turn into null, false or -1.
P<IFileSystem> firstServing(const P<IArray>& delegates, const IURI& uri) {
    for (int32_t i = 0; i < delegates->getCount(); ++i) {
        IFileSystem* fs = delegateAt(delegates, i);
        // The folder tree hands the favourites the very array that holds them: a favourite's URI must go
        // to the real file system, never back to a favourites file system.
        if (dynamicCast<CFavoritesFileSystem>(fs)) continue;
        if (fs->supportsURI(uri)) return P<IFileSystem>::share(fs);
    }
    return nullptr;
}

CFavoritesFileObject* favoriteAt(const P<IArray>& favorites, int32_t index) {
    return castTo<CFavoritesFileObject>(favorites->get(index));
}

int compareNames(const P<IBase>* a, const P<IBase>* b, void*) {
    return castTo<CFavoritesFileObject>(a->get())->getName().compare(castTo<CFavoritesFileObject>(b->get())->getName());
}

// An absent key is read with a null String as its default, so a missing URI and a blank one both
// come back as null.
P<IURI> uriOrNull(const String& text) {
    if (text.isNull() || text.isEmpty()) return nullptr;
    return create<CURI>(text);
}

P<IURI> stockIcon(int32_t index) { return getGlobal<IIconFactory>()->getStockIconURI(index); }

}  // namespace

// Picks between the stored icon, a fresh one from the delegate and a stock icon. An error from the
// delegate's getFileObject passes through to the caller, which load() relies on to leave out
// favourites that cannot be shown.
P<IURI> CFavoritesFileObject::getIconURI(bool open) {
    const P<IURI>& stored = open ? m_data.openIcon : m_data.closedIcon;
    if (stored) {
        bool systemIcon = stored->isScheme("winsysicon") || stored->isScheme("winhandle");
        bool shellItem = m_data.uri && (m_data.uri->isScheme("file") || m_data.uri->isScheme("shellid"));
        if (systemIcon && shellItem && m_data.delegate) {
            // Handles and system icon numbers do not outlive the session: ask for the icon of today.
            P<IFileObject> object = m_data.delegate->getFileObject(*m_data.uri);
            // Only a null object falls back to the stored icon; a null icon from a live object is
            // returned as it is.
            if (object) return object->getIconURI(open);
        }
        return stored;
    }
    if (!m_data.isFile) return stockIcon(open ? 4 : 3);
    return nullptr;
}

// The description is looked up under a made-up name, "x" plus the extension, so the favourite's
// display name has no influence. Without a URI or an extension there is no known type and the null
// String results.
String CFavoritesFileObject::getTypeDescription() {
    if (!m_data.uri || !m_data.uri->hasExtension()) return String();
    return win32::typeDescriptionFor(win32::pathBytes(String("x") + m_data.uri->getExtension()), !m_data.isFile);
}

// The two arrays are shared with the file system, but the URI is cloned because the caller's
// reference need not outlive the call.
CFavoritesFileObjectCursor::CFavoritesFileObjectCursor(const P<IArray>& favorites, const P<IArray>& delegates,
                                                       const IURI& uri)
    : m_favorites(favorites), m_delegates(delegates), m_uri(uri.clone()) {}

// The index starts at -1, so with two favourites the calls give 0 and 1 with true, then 2 with
// false. An empty list gives false at once.
bool CFavoritesFileObjectCursor::moveNext() { return ++m_index < m_favorites->getCount(); }

P<IFileObjectCursor> CFavoritesFileObjectCursor::openFolder() {
    P<IFileSystem> fs = firstServing(m_delegates, *m_uri);
    return fs ? fs->createCursor(*m_uri, String::makeEmpty()) : nullptr;
}

// The count is read afresh on each call, so a list that shrank under an open cursor raises the
// error too.
CFavoritesFileObject* CFavoritesFileObjectCursor::current() const {
    if (m_index < 0 || m_index >= m_favorites->getCount()) throw CEndOfEnumError(const_cast<CFavoritesFileObjectCursor*>(this));
    return favoriteAt(m_favorites, m_index);
}

// The delegates are copied out of fileSystems here, so file systems added to that array later are
// not consulted. A null array is allowed and leaves no delegates.
CFavoritesFileSystem::CFavoritesFileSystem(const P<IArray>& fileSystems, const P<IValueStore>& store)
    : m_favorites(createArray(10)), m_delegates(createArray(10)), m_store(store) {
    if (!m_store) throw CInvalidArgError("store", "CFavoritesFileSystem::CFavoritesFileSystem", this);
    if (fileSystems)
        for (int32_t i = 0; i < fileSystems->getCount(); ++i) m_delegates->add(fileSystems->get(i));
    // Must come last, since loading needs the store and the delegates. Virtual calls made from
    // here reach this class's own versions, not those of a subclass.
    load();
}

void CFavoritesFileSystem::load() {
    // A missing flag counts as a first start. It is cleared before the folders are added, so a
    // user who removes every favourite later finds the list still empty instead of refilled.
    if (m_store->getBool("firststart", true)) {
        m_store->setBool("firststart", false);
        addStandardFavorites();
        return;
    }
    P<IEnum> names = m_store->getSubStoreNames();
    while (names && names->hasMore()) {
        String id(dynamicCast<IString>(names->next().get()));
        if (id.isNull()) continue;
        P<IValueStore> sub = m_store->getSubStore(id, kValueStoreRead);
        if (!sub) continue;
        CFavoritesFileObject::Data data;
        data.id = id;
        data.uri = uriOrNull(sub->getString("uri", String()));
        data.openIcon = uriOrNull(sub->getString("iconuri-open", String()));
        data.closedIcon = uriOrNull(sub->getString("iconuri-closed", String()));
        data.name = sub->getString("name", String());
        data.time = sub->getInt64("time", 0);
        data.size = sub->getInt64("size", 0);
        data.isFile = sub->getBool("file", false);
        data.attributes = sub->getInt("attributes", 0);
        if (!data.uri) continue;
        data.delegate = getFileSystemFor(*data.uri);
        try {
            P<CFavoritesFileObject> favorite = create<CFavoritesFileObject>(std::move(data));
            // The result is dropped on purpose: the call is a probe, and if it throws, the
            // favourite is skipped before it reaches the list.
            favorite->getIconURI(false);
            if (favorite->getDelegate()) m_favorites->add(favorite.get());
        } catch (const std::exception&) {
            // A favourite that cannot be shown is left out; its values stay in the store.
        }
    }
    sortFavorites();
}

// Each folder is looked up through the global manager but still needs one of this object's
// delegates, because addFavorite turns away an object that none of them serves.
void CFavoritesFileSystem::addStandardFavorites() {
    P<IFileSystemManager> manager = getGlobal<IFileSystemManager>();
    P<ISystem> system = getGlobal<ISystem>();
    for (int32_t kind : {kUserFolderPictures, kUserFolderMusic, kUserFolderVideos, kUserFolderPersonal}) {
        P<IURI> uri = system->getUserFolder(kind);
        if (!uri) continue;
        P<IFileObject> object;
        try {
            object = manager->getFileObject(*uri);
        } catch (const CFileNotFoundError&) {
            // Only a folder that does not exist is passed over; other errors leave this method and
            // so the constructor.
            continue;
        }
        if (!object) continue;
        P<IURI> icon = object->getIconURI(false);
        P<IURI> iconCopy = icon ? icon->clone() : nullptr;
        // The closed icon is passed as the custom one and so serves both states. Passing uri keeps
        // the favourite under the address the system gave, even if the object reports another.
        addFavorite(object.get(), object->getName(), iconCopy.get(), uri.get());
    }
}

void CFavoritesFileSystem::sortFavorites() { m_favorites->sort(compareNames, nullptr); }

// Matching is by URI text alone, so two different texts for the same place count as two
// favourites. The pointer returned is borrowed from the list.
CFavoritesFileObject* CFavoritesFileSystem::favoriteFor(const IURI& uri) const {
    String text = uri.toString();
    for (int32_t i = 0; i < m_favorites->getCount(); ++i) {
        CFavoritesFileObject* favorite = favoriteAt(m_favorites, i);
        if (favorite->getURIText() == text) return favorite;
    }
    return nullptr;
}

P<IFileObject> CFavoritesFileSystem::addFavorite(IFileObject* object, const String& name, const IURI* iconURI,
                                                 const IURI* uri) {
    if (!object) return nullptr;
    P<IURI> objectURI = object->getURI();
    if (!objectURI || favoriteFor(*objectURI)) return nullptr;
    // Both addresses are checked, since the favourite may be stored under uri instead of the
    // object's own.
    if (uri && favoriteFor(*uri)) return nullptr;
    P<IFileSystem> delegate = getFileSystemFor(*objectURI);
    if (!delegate) return nullptr;

    CFavoritesFileObject::Data data;
    // The new id names the sub-store; load() reads it back from there and removeFavorite uses it
    // to delete the values.
    data.id = getGlobal<IGUIDFactory>()->createGUID()->toString();
    data.uri = uri ? uri->clone() : objectURI;
    data.openIcon = iconURI ? iconURI->clone() : object->getIconURI(true);
    data.closedIcon = iconURI ? iconURI->clone() : object->getIconURI(false);
    data.name = name.isNull() || name.isEmpty() ? object->getName() : name;
    data.time = object->getModificationTime();
    data.isFile = object->isFile();
    data.size = object->getSize();
    data.attributes = object->getAttributes();
    data.delegate = delegate;

    P<IValueStore> sub = m_store->getSubStore(data.id, kValueStoreWrite);
    // Thrown before the list is touched, so no favourite appears that the store has not taken.
    if (!sub) throw CError("The favourites store cannot take a new favourite.");
    // These keys and value types must match those read in load().
    sub->setString("uri", data.uri->toString());
    if (data.openIcon) sub->setString("iconuri-open", data.openIcon->toString());
    if (data.closedIcon) sub->setString("iconuri-closed", data.closedIcon->toString());
    sub->setString("name", data.name);
    sub->setInt64("time", data.time);
    sub->setBool("file", data.isFile);
    sub->setInt64("size", data.size);
    sub->setInt("attributes", data.attributes);

    // data is moved from here, so everything the store needs has to be written before this.
    P<CFavoritesFileObject> favorite = create<CFavoritesFileObject>(std::move(data));
    m_favorites->add(favorite.get());
    sortFavorites();
    return favorite;
}

void CFavoritesFileSystem::removeFavorite(const IURI& uri) {
    String text = uri.toString();
    for (int32_t i = 0; i < m_favorites->getCount(); ++i) {
        // The share keeps the favourite alive after removeAt drops the list's reference; its id is
        // still needed for the store.
        P<CFavoritesFileObject> favorite = P<CFavoritesFileObject>::share(favoriteAt(m_favorites, i));
        if (favorite->getURIText() != text) continue;
        m_favorites->removeAt(i);
        m_store->removeSubStore(favorite->getId());
        return;
    }
}

P<IFileSystem> CFavoritesFileSystem::getFileSystemFor(const IURI& uri) { return firstServing(m_delegates, uri); }

// True for favourites only, although most other methods also pass on URIs that are not favourites.
bool CFavoritesFileSystem::supportsURI(const IURI& uri) { return favoriteFor(uri) != nullptr; }

bool CFavoritesFileSystem::supportsVolumeID(const String& volumeId) {
    for (int32_t i = 0; i < m_delegates->getCount(); ++i)
        if (delegateAt(m_delegates, i)->supportsVolumeID(volumeId)) return true;
    return false;
}

P<IFileSystemVolume> CFavoritesFileSystem::getVolume(const IURI& uri) {
    P<IFileSystem> fs = getFileSystemFor(uri);
    return fs ? fs->getVolume(uri) : nullptr;
}

P<IFileSystemVolume> CFavoritesFileSystem::getVolumeByID(const String& volumeId) {
    for (int32_t i = 0; i < m_delegates->getCount(); ++i)
        if (P<IFileSystemVolume> volume = delegateAt(m_delegates, i)->getVolumeByID(volumeId)) return volume;
    return nullptr;
}

// Volumes are joined in delegate order without removing duplicates.
P<IConstEnum> CFavoritesFileSystem::getVolumes() {
    P<IConstArray> volumes = createConstArray();
    for (int32_t i = 0; i < m_delegates->getCount(); ++i) {
        P<IConstEnum> each = delegateAt(m_delegates, i)->getVolumes();
        while (each && each->hasMore()) volumes->add(each->nextConst().get());
    }
    return volumes->getConstEnum();
}

int64_t CFavoritesFileSystem::getFreeSpace(const IURI& uri) {
    P<IFileSystem> fs = getFileSystemFor(uri);
    return fs ? fs->getFreeSpace(uri) : -1;
}

P<IConstEnum> CFavoritesFileSystem::getRootURIs() {
    P<IConstArray> roots = createConstArray();
    for (int32_t i = 0; i < m_favorites->getCount(); ++i) {
        // A clone keeps callers away from the favourite's own URI. It is never null here, because
        // load() and addFavorite admit no favourite without one.
        P<IURI> copy = favoriteAt(m_favorites, i)->getURI()->clone();
        roots->add(copy.get());
    }
    return roots->getConstEnum();
}

// A delegate comes first, so opening a favourite folder lists its real contents. The filter is not
// applied to the list of favourites.
P<IFileObjectCursor> CFavoritesFileSystem::createCursor(const IURI& uri, const String& filter) {
    if (P<IFileSystem> fs = getFileSystemFor(uri)) return fs->createCursor(uri, filter);
    return adopt<IFileObjectCursor>(new CFavoritesFileObjectCursor(m_favorites, m_delegates, uri));
}

P<IFileObjectCursor> CFavoritesFileSystem::createBrowseCursor(const IURI& uri) {
    if (P<IFileSystem> fs = getFileSystemFor(uri)) return fs->createBrowseCursor(uri);
    return createCursor(uri, String::makeEmpty());
}

// The favourite comes first here, so its stored name, size and times are returned, not the current
// ones of the file.
P<IFileObject> CFavoritesFileSystem::getFileObject(const IURI& uri) {
    if (CFavoritesFileObject* favorite = favoriteFor(uri)) return P<IFileObject>::share(favorite);
    P<IFileSystem> fs = getFileSystemFor(uri);
    return fs ? fs->getFileObject(uri) : nullptr;
}

P<IURI> CFavoritesFileSystem::getIconURI() { return stockIcon(7); }

P<IBase> CFavoritesFileSystem::getAuxiliaryObject(const IURI& uri) {
    if (uri.isEmpty()) return nullptr;
    P<IFileSystem> fs = getFileSystemFor(uri);
    return fs ? fs->getAuxiliaryObject(uri) : nullptr;
}

P<IFileInformation> CFavoritesFileSystem::getFileInformation(const IURI& uri) {
    P<IFileSystem> fs = getFileSystemFor(uri);
    return fs ? fs->getFileInformation(uri) : nullptr;
}

// Acts on the real file through its delegate. The list is left alone, so a favourite for that file
// stays until removeFavorite is called.
bool CFavoritesFileSystem::deleteFile(const IURI& uri, bool toRecycleBin) {
    P<IFileSystem> fs = getFileSystemFor(uri);
    return fs && fs->deleteFile(uri, toRecycleBin);
}

bool CFavoritesFileSystem::deleteFolder(const IURI& uri, bool toRecycleBin) {
    P<IFileSystem> fs = getFileSystemFor(uri);
    return fs && fs->deleteFolder(uri, toRecycleBin);
}

bool CFavoritesFileSystem::deleteFolderRecursive(const IURI& uri, bool toRecycleBin) {
    P<IFileSystem> fs = getFileSystemFor(uri);
    return fs && fs->deleteFolderRecursive(uri, toRecycleBin);
}

bool CFavoritesFileSystem::createFolder(const IURI& uri, bool acceptExisting) {
    P<IFileSystem> fs = getFileSystemFor(uri);
    return fs && fs->createFolder(uri, acceptExisting);
}

}  // namespace vesk
