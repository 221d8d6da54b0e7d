/*
 * Routes URIs and volume IDs to registered file systems and builds existence checks, copies and
 * moves on top of them. Most lookups start at the newest registration, so a later one overrides an
 * earlier one; the delete, create-folder and information calls start at the oldest. A copy is
 * offered to the target's file system first and falls back to streams, while a move tries a local
 * rename, then copies and deletes the source last. The mutex is entered again by the same thread
 * during a copy, so it has to be re-entrant. The manager listens to its file systems while it has
 * listeners of its own, and passes volume events on in its own name.
 */
#include "vesk/FileSystemManager.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/LogManager.h"
#include "vesk/StreamManager.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/FileSystem.h"

namespace vesk {

namespace {

// An empty URI is neither a file nor a folder, so both form checks turn it down before a file
// system is asked.
bool isFileForm(const IURI& uri) { return !uri.isEmpty() && !uri.isDirectory(); }
bool isFolderForm(const IURI& uri) { return !uri.isEmpty() && uri.isDirectory(); }

// Fills in only the two URIs; another placeholder in the text, such as %MSG% in genericCopy, is
// left for the caller to replace.
String fillPair(const char* key, const char* defaultText, const IURI& source, const IURI& target) {
    return localize(key, defaultText)
        .replaceStrings("%SRC%", source.toString())
        .replaceStrings("%DEST%", target.toString());
}

[[noreturn]] void raisePair(const char* key, const char* defaultText, const IURI& source, const IURI& target) {
    throw CFileError(fillPair(key, defaultText, source, target));
}

// Remembers whether the caller's listener ever asked to stop, so that a move never deletes its source
// after a cancelled copy.
class CStopWatchingListener : public CObject, public virtual ICopyLocalProgessListener {
public:
    // A null inner listener is allowed: the copy then runs to its end and stopped() stays false.
    explicit CStopWatchingListener(ICopyLocalProgessListener* inner) : m_inner(P<ICopyLocalProgessListener>::share(inner)) {}
    bool progress(int64_t position, int64_t total) override {
        // The flag is never cleared, so after one false from the inner listener each later call
        // answers false too.
        if (m_inner && !m_inner->progress(position, total)) m_stopped = true;
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }

private:
    P<ICopyLocalProgessListener> m_inner;
    bool m_stopped = false;
};

// Called from the catch blocks of the volume notifications, so nothing may escape: an exception
// here would end the round before the remaining listeners are told. If the log manager itself
// fails, the text goes to stderr.
void logListenerError(const char* what) {
    try {
        getGlobal<ILogManager>()->error("vesk.CFileSystemManager", String::fromStdString(what));
    } catch (...) {
        std::fprintf(stderr, "vesk.CFileSystemManager: %s\n", what);
    }
}

}  // namespace

CFileSystemManager::CFileSystemManager() : m_mutex(createMutex()), m_fileSystems(createArray(10)) {}

CFileSystemManager::~CFileSystemManager() = default;

// Returns a counted reference, so a file system stays alive for its user even after it has left
// the array.
P<IFileSystem> CFileSystemManager::at(int32_t index) const {
    return P<IFileSystem>::share(castTo<IFileSystem>(m_fileSystems->get(index)));
}

// With A, B and C registered in that order, and A and C supporting the URI, the answer is C. Null
// when none supports it.
P<IFileSystem> CFileSystemManager::newestFor(const IURI& uri) const {
    for (int32_t i = m_fileSystems->getCount() - 1; i >= 0; --i) {
        P<IFileSystem> fs = at(i);
        if (fs->supportsURI(uri)) return fs;
    }
    return nullptr;
}

// Walks in registration order, so the same A, B and C give A.
P<IFileSystem> CFileSystemManager::oldestFor(const IURI& uri) const {
    for (int32_t i = 0; i < m_fileSystems->getCount(); ++i) {
        P<IFileSystem> fs = at(i);
        if (fs->supportsURI(uri)) return fs;
    }
    return nullptr;
}

// Turns the null from newestFor into an error, so callers can use the result without a check.
P<IFileSystem> CFileSystemManager::requireNewest(const IURI& uri) const {
    P<IFileSystem> fs = newestFor(uri);
    if (!fs) throw CURITypeNotSupportedError(&uri);
    return fs;
}

bool CFileSystemManager::supportsURI(const IURI& uri) {
    CMutexLock lock(m_mutex);
    return bool(newestFor(uri));
}

bool CFileSystemManager::supportsVolumeID(const String& volumeId) {
    CMutexLock lock(m_mutex);
    for (int32_t i = m_fileSystems->getCount() - 1; i >= 0; --i)
        if (at(i)->supportsVolumeID(volumeId)) return true;
    return false;
}

P<IFileSystemVolume> CFileSystemManager::getVolume(const IURI& uri) {
    CMutexLock lock(m_mutex);
    return requireNewest(uri)->getVolume(uri);
}

// The newest file system that claims the ID answers. An ID that none claims raises an error here,
// where supportsVolumeID answers false.
P<IFileSystemVolume> CFileSystemManager::getVolumeByID(const String& volumeId) {
    CMutexLock lock(m_mutex);
    for (int32_t i = m_fileSystems->getCount() - 1; i >= 0; --i) {
        P<IFileSystem> fs = at(i);
        if (fs->supportsVolumeID(volumeId)) return fs->getVolumeByID(volumeId);
    }
    throw CInvalidVolumeIDError(volumeId);
}

// Collects the volumes into a new array under the lock, in registration order. A file system that
// answers null adds nothing.
P<IConstEnum> CFileSystemManager::getVolumes() {
    CMutexLock lock(m_mutex);
    P<CConstArray> merged = create<CConstArray>();
    for (int32_t i = 0; i < m_fileSystems->getCount(); ++i) {
        P<IConstEnum> volumes = at(i)->getVolumes();
        while (volumes && volumes->hasMore()) merged->add(volumes->nextConst().get());
    }
    return merged->getConstEnum();
}

P<IConstEnum> CFileSystemManager::getRootURIs() {
    CMutexLock lock(m_mutex);
    P<CConstArray> merged = create<CConstArray>();
    for (int32_t i = 0; i < m_fileSystems->getCount(); ++i) {
        P<IConstEnum> roots = at(i)->getRootURIs();
        while (roots && roots->hasMore()) merged->add(roots->nextConst().get());
    }
    return merged->getConstEnum();
}

// Subscribes the manager only on the step from no listener to one. A second listener brings the
// count to 2 and changes nothing; otherwise the file systems would be asked to add the manager
// again for each listener.
void CFileSystemManager::afterListenerAdded() {
    if (m_listeners.getCount() != 1) return;
    for (int32_t i = m_fileSystems->getCount() - 1; i >= 0; --i) at(i)->addFrailVolumeListener(this);
}

void CFileSystemManager::addFrailVolumeListener(IFileSystemVolumeListener* listener) {
    CMutexLock lock(m_mutex);
    m_listeners.addFrail(listener);
    afterListenerAdded();
}

void CFileSystemManager::addVolumeListener(IFileSystemVolumeListener* listener) {
    CMutexLock lock(m_mutex);
    m_listeners.add(listener);
    afterListenerAdded();
}

// Counterpart of afterListenerAdded: the manager unsubscribes once its last listener is gone. An
// unknown listener changes nothing, even when the list is already empty.
void CFileSystemManager::removeVolumeListener(IFileSystemVolumeListener* listener) {
    CMutexLock lock(m_mutex);
    if (!m_listeners.remove(listener) || m_listeners.getCount() != 0) return;
    for (int32_t i = m_fileSystems->getCount() - 1; i >= 0; --i) at(i)->removeVolumeListener(this);
}

// Listeners get the manager as the source, not the file system that reported the volume. The catch
// sits inside the callback, so a listener that throws is logged and the next one is still called.
void CFileSystemManager::volumeAdded(IFileSystem*, IFileSystemVolume* volume) {
    CMutexLock lock(m_mutex);
    m_listeners.notifyNewestFirst([&](IFileSystemVolumeListener* l) {
        try {
            l->volumeAdded(this, volume);
        } catch (const std::exception& e) {
            logListenerError(e.what());
        }
    });
}

// Listeners run with the lock held, so a slow one holds up other threads that need the manager.
void CFileSystemManager::volumeRemoved(IFileSystem*, IFileSystemVolume* volume) {
    CMutexLock lock(m_mutex);
    m_listeners.notifyNewestFirst([&](IFileSystemVolumeListener* l) {
        try {
            l->volumeRemoved(this, volume);
        } catch (const std::exception& e) {
            logListenerError(e.what());
        }
    });
}

int64_t CFileSystemManager::getFreeSpace(const IURI& uri) {
    CMutexLock lock(m_mutex);
    return requireNewest(uri)->getFreeSpace(uri);
}

P<IConstEnum> CFileSystemManager::getPathURIs(const IURI& uri) {
    CMutexLock lock(m_mutex);
    return requireNewest(uri)->getPathURIs(uri);
}

P<IFileObjectCursor> CFileSystemManager::createCursor(const IURI& uri, const String& filter) {
    CMutexLock lock(m_mutex);
    return requireNewest(uri)->createCursor(uri, filter);
}

P<IFileObjectCursor> CFileSystemManager::createBrowseCursor(const IURI& uri) {
    CMutexLock lock(m_mutex);
    return requireNewest(uri)->createBrowseCursor(uri);
}

bool CFileSystemManager::isVirtualURI(const IURI& uri) {
    for (int32_t i = 0; i < m_fileSystems->getCount(); ++i) {
        P<IFileSystem> fs = at(i);
        if (fs->supportsURI(uri)) return fs->isVirtualURI(uri);
    }
    throw CURITypeNotSupportedError(&uri);
}

P<IFileObject> CFileSystemManager::getFileObject(const IURI& uri) {
    CMutexLock lock(m_mutex);
    return requireNewest(uri)->getFileObject(uri);
}

// The oldest supporting file system answers, so a later registration does not take this call over
// as it does for getFileObject.
P<IFileInformation> CFileSystemManager::getFileInformation(const IURI& uri) {
    CMutexLock lock(m_mutex);
    P<IFileSystem> fs = oldestFor(uri);
    if (!fs) throw CURITypeNotSupportedError(&uri);
    return fs->getFileInformation(uri);
}

// An unsupported URI raises an error here, while the delete methods below answer false for it.
bool CFileSystemManager::createFolder(const IURI& uri, bool acceptExisting) {
    CMutexLock lock(m_mutex);
    P<IFileSystem> fs = oldestFor(uri);
    if (!fs) throw CURITypeNotSupportedError(&uri);
    return fs->createFolder(uri, acceptExisting);
}

bool CFileSystemManager::deleteFile(const IURI& uri, bool toRecycleBin) {
    CMutexLock lock(m_mutex);
    P<IFileSystem> fs = oldestFor(uri);
    return fs && fs->deleteFile(uri, toRecycleBin);
}

bool CFileSystemManager::deleteFolder(const IURI& uri, bool toRecycleBin) {
    CMutexLock lock(m_mutex);
    P<IFileSystem> fs = oldestFor(uri);
    return fs && fs->deleteFolder(uri, toRecycleBin);
}

bool CFileSystemManager::deleteFolderRecursive(const IURI& uri, bool toRecycleBin) {
    CMutexLock lock(m_mutex);
    P<IFileSystem> fs = oldestFor(uri);
    return fs && fs->deleteFolderRecursive(uri, toRecycleBin);
}

void CFileSystemManager::addFileSystem(const P<IFileSystem>& fileSystem) {
    // Refused before the array is touched, because the lookups dereference each entry without a
    // null check.
    if (!fileSystem) throw CInvalidArgError("fileSystem", "CFileSystemManager::addFileSystem", this);
    CMutexLock lock(m_mutex);
    m_fileSystems->add(fileSystem.get());
    // A file system that arrives while someone is listening was not there for afterListenerAdded,
    // so it is subscribed here.
    if (m_listeners.getCount() > 0) fileSystem->addFrailVolumeListener(this);
}

void CFileSystemManager::removeFileSystem(const P<IFileSystem>& fileSystem) {
    CMutexLock lock(m_mutex);
    for (int32_t i = 0; i < m_fileSystems->getCount(); ++i) {
        if (dynamicCast<IFileSystem>(m_fileSystems->get(i)) == fileSystem.get()) {
            // Taken before removeAt, since the array may hold the last reference and the file
            // system is still needed to drop the manager as its listener.
            P<IFileSystem> removed = at(i);
            m_fileSystems->removeAt(i);
            removed->removeVolumeListener(this);
            return;
        }
    }
}

// Only CFileNotFoundError becomes false; an error of another kind reaches the caller. A folder
// found under a file URI gives false as well.
bool CFileSystemManager::fileExists(const IURI& uri) {
    if (!isFileForm(uri)) return false;
    try {
        P<IFileObject> object = getFileObject(uri);
        return object && object->isFile();
    } catch (const CFileNotFoundError&) {
        // The platform raises for a missing item where others answer null.
        return false;
    }
}

bool CFileSystemManager::folderExists(const IURI& uri) {
    if (!isFolderForm(uri)) return false;
    try {
        P<IFileObject> object = getFileObject(uri);
        return object && object->isFolder();
    } catch (const CFileNotFoundError&) {
        return false;
    }
}

int64_t CFileSystemManager::getFileSize(const IURI& uri) {
    if (!isFileForm(uri)) throw CFileNotFoundError(&uri);
    P<IFileObject> object;
    try {
        object = getFileObject(uri);
    } catch (const CFileNotFoundError&) {
        // Raised anew so that the error carries the URI the caller passed in.
        throw CFileNotFoundError(&uri);
    }
    if (!object || object->isFolder()) throw CFileNotFoundError(&uri);
    return object->getSize();
}

P<IFileTimes> CFileSystemManager::getFileTimes(const IURI& uri) {
    if (!isFileForm(uri)) throw CFileNotFoundError(&uri);
    P<IFileObject> object;
    try {
        object = getFileObject(uri);
    } catch (const CFileNotFoundError&) {
        throw CFileNotFoundError(&uri);
    }
    if (!object) throw CFileNotFoundError(&uri);
    // Integer division drops the remainder, so a time of 1999 becomes 1.
    return adopt<IFileTimes>(new CFileTimes(object->getCreationTime() / 1000, object->getAccessTime() / 1000,
                                            object->getModificationTime() / 1000));
}

bool CFileSystemManager::copyStream(IInStream* in, IOutStream* out, ICopyLocalProgessListener* listener,
                                    int32_t blockSize) {
    if (blockSize <= 0) blockSize = 65536;
    std::unique_ptr<char[]> block(new char[size_t(blockSize)]);
    int64_t total = in->getSize();
    // An empty source counts as a finished copy; the listener is not asked at all.
    if (in->isEndOfStream()) return true;
    for (;;) {
        int32_t n = in->read(block.get(), blockSize);
        // Asked after the read but before the write, so a stop leaves the block just read
        // unwritten. For 150000 bytes read in full blocks of 65536, the listener sees the
        // positions 65536, 131072 and 150000.
        if (listener && !listener->progress(in->getPosition(), total)) return false;
        if (n > 0) out->write(block.get(), n);
        // The end of the stream decides, not the size of the read, so a short block in the middle
        // does not end the copy.
        if (in->isEndOfStream()) return true;
    }
}

void CFileSystemManager::copyFile(const IURI& source, const IURI& target, bool overwrite,
                                  ICopyLocalProgessListener* listener) {
    if (!isFileForm(source) || !isFileForm(target)) throw CInvalidArgError(String(), String());
    CMutexLock lock(m_mutex);
    // Only CMethodNotImplementedError leads on to the stream copy; other errors leave at once. The
    // stream copy also runs when no file system supports the target.
    if (P<IFileSystem> fs = newestFor(target)) {
        try {
            fs->copyFile(source, target, overwrite, listener);
            return;
        } catch (const CMethodNotImplementedError&) {
            // Copied through streams below.
        }
    }
    // The result is dropped, so a copy stopped by the listener returns normally here. A caller
    // that must know, such as moveFile, has to watch the listener itself.
    genericCopy(source, target, overwrite, listener);
}

bool CFileSystemManager::genericCopy(const IURI& source, const IURI& target, bool overwrite,
                                     ICopyLocalProgessListener* listener) {
    const char* existsKey = "vesk.CFileSystemManager.CopyFile.Error.FileExists";
    const char* existsText = "Error copying file '%SRC%' to '%DEST%'. The file already exists.";
    if (fileExists(target) && !overwrite) raisePair(existsKey, existsText, source, target);

    // The source opens first, so a source that cannot be read never costs the target.
    P<IInStream> in = openInStream(source, 1);
    std::string sourcePath, targetPath;
    bool localSource = win32::localPathOf(source, sourcePath);
    bool localTarget = win32::localPathOf(target, targetPath);
    // Two URIs can lead to one file, and copying would then write over the data still being read.
    // The check comes before any output is opened.
    if (localSource && localTarget && win32::isSameFile(sourcePath, targetPath))
        raisePair("vesk.CFileSystemManager.CopyFile.Error.SameFile",
                  "Error copying file '%SRC%' to '%DEST%'. Source and target are the same file.", source, target);

    if (!localTarget) {
        bool completed = false;
        try {
            // This target is written in place, so an error or a stop can leave it incomplete; the
            // deletions below remove it then.
            P<IOutStream> out = openOutStream(target, 0, 2, false);
            completed = copyStream(in.get(), out.get(), listener, 0x10000);
            in->close();
            out->close();
        } catch (...) {
            // An error from closing must neither replace the original one nor skip the deletion.
            try {
                in->close();
            } catch (...) {
            }
            deleteFile(target, false);
            throw;
        }
        if (!completed) deleteFile(target, false);
        return completed;
    }

    // A local target is written as a hidden sibling and renamed into place only when it is whole.
    win32::CTempSibling temp(targetPath, localSource ? sourcePath : std::string());
    // The data goes through a stream opened by path below, so the descriptor held by temp is not
    // used for it.
    temp.closeDescriptor();
    bool completed = false;
    try {
        P<IOutStream> out = openOutStream(*uriFromPath(String::fromStdString(temp.path())), 0, 2, false);
        completed = copyStream(in.get(), out.get(), listener, 0x10000);
        in->close();
        // Flushing and closing come before the commit, so that the file does not get its final
        // name while data is still buffered.
        out->flush();
        out->close();
        // After a stop nothing is committed, and an existing target keeps its content.
        if (completed) {
            // The result is 0 or an errno value. EEXIST gives the same message as the check at the
            // top, so a target that appears during the copy is reported like one that was there
            // before.
            int error = temp.commit(overwrite);
            if (error == EEXIST) raisePair(existsKey, existsText, source, target);
            if (error != 0) {
                String text = fillPair("vesk.CFileSystemManager.CopyFile.Error",
                                       "Error copying file '%SRC%' to '%DEST%' (%MSG%).", source, target);
                throw CFileError(text.replaceStrings("%MSG%", win32::errorText(error)));
            }
        }
    } catch (...) {
        // The input is already closed if the commit was what failed, so an error from this second
        // close is swallowed and the first one is passed on.
        try {
            in->close();
        } catch (...) {
        }
        throw;
    }
    return completed;
}

void CFileSystemManager::moveFile(const IURI& source, const IURI& target, bool overwrite,
                                  ICopyLocalProgessListener* listener) {
    if (!isFileForm(source) || !isFileForm(target)) throw CInvalidArgError(String(), String());
    std::string sourcePath, targetPath;
    if (win32::localPathOf(source, sourcePath) && win32::localPathOf(target, targetPath)) {
        int error = win32::renameFile(sourcePath, targetPath, overwrite);
        if (error == 0) return;
        if (error == EEXIST)
            raisePair("vesk.CFileSystemManager.CopyFile.Error.FileExists",
                      "Error copying file '%SRC%' to '%DEST%'. The file already exists.", source, target);
        // Other devices and anything rename cannot do go through a copy.
    }
    // copyFile does not report a stop, so the wrapper records it for the check below.
    P<CStopWatchingListener> watch = create<CStopWatchingListener>(listener);
    copyFile(source, target, overwrite, watch.get());
    // The source is deleted only if the copy was not stopped and the target can be found. An error
    // from copyFile skips this line, so the source stays then too.
    if (!watch->stopped() && fileExists(target)) deleteFile(source, true);
}

void CFileSystemManager::moveFile(const IURI& source, const IURI& target, bool overwrite) {
    moveFile(source, target, overwrite, nullptr);
}

void CFileSystemManager::moveFolder(const IURI& source, const IURI& target, bool overwrite) {
    if (!isFolderForm(source) || !isFolderForm(target)) throw CInvalidArgError(String(), String());
    std::string sourcePath, targetPath;
    bool local = win32::localPathOf(source, sourcePath) && win32::localPathOf(target, targetPath);
    // Without two local paths the URI texts are compared, and equal URIs count as inside. For the
    // source x:/a/ the target x:/a/b/ is refused; the move would otherwise copy the folder into
    // itself and then delete it.
    bool inside = local ? win32::isWithinOrSame(targetPath, sourcePath)
                        : target.toString()->startsWith(source.toString().get(), 0);
    if (inside)
        raisePair("vesk.CFileSystemManager.MoveFolderFailed.IntoItself",
                  "Error moving folder '%SRC%' to '%DEST%'. The target is inside the folder.", source, target);
    // The root, the home folder and the XDG folders stay where they are.
    if (local && win32::isProtectedFolder(sourcePath))
        raisePair("vesk.CFileSystemManager.MoveFolderFailed", "Error moving folder '%SRC%' to '%DEST%'.", source, target);
    if (local) {
        // The old target goes to the trash, never to a recursive delete.
        if (overwrite && folderExists(target)) deleteFolderRecursive(target, true);
        // A rename is tried only when the place is free. If the target is still there or the
        // rename fails, moveFolderTree takes over and either copies or raises the error.
        if (!folderExists(target) && win32::renameFolder(sourcePath, targetPath) == 0) return;
    }
    moveFolderTree(source, target, overwrite);
    // moveFolderTree raises on the first failure, so this is reached only after the whole tree was
    // copied.
    if (folderExists(target)) deleteFolderRecursive(source, true);
}

// Copies the tree and leaves the source alone; moveFolder deletes it afterwards. After an error,
// whatever was already copied stays in the target.
void CFileSystemManager::moveFolderTree(const IURI& source, const IURI& target, bool overwrite) {
    if (!isFolderForm(source) || !isFolderForm(target)) throw CInvalidArgError(String(), String());
    if (folderExists(target) && overwrite) deleteFolderRecursive(target, true);
    // Still present means that overwrite is off or the deletion had no effect. Folders are never
    // merged.
    if (folderExists(target))
        raisePair("vesk.CFileSystemManager.MoveFolderFailed.FolderExists",
                  "Error moving folder '%SRC%' to '%DEST%'. The folder already exists.", source, target);
    createFolder(target, false);
    // The result of createFolder is not used; looking for the folder decides whether it worked.
    if (!folderExists(target))
        raisePair("vesk.CFileSystemManager.MoveFolderFailed.CreateFolder",
                  "Error moving folder '%SRC%' to '%DEST%'. Could not create the folder.", source, target);
    P<IFileObjectCursor> cursor = createCursor(source, String::makeEmpty());
    while (cursor && cursor->moveNext()) {
        P<IURI> entry = cursor->getURI();
        // Cloned because relativize and resolve change the URI in place and entry is still needed
        // as the source. From x:/a/ to x:/b/, the entry x:/a/c.txt becomes c.txt and then
        // x:/b/c.txt.
        P<IURI> entryTarget = entry->clone();
        entryTarget->relativize(&source);
        entryTarget->resolve(&target);
        if (cursor->isFolder()) {
            moveFolderTree(*entry, *entryTarget, overwrite);
            continue;
        }
        // The error names the folders of this level instead of the single file. The recursive call
        // stays outside the try, so an error from a subfolder keeps the names of that subfolder.
        try {
            copyFile(*entry, *entryTarget, overwrite, nullptr);
        } catch (const CError&) {
            raisePair("vesk.CFileSystemManager.MoveFolderFailed", "Error moving folder '%SRC%' to '%DEST%'.", source,
                      target);
        }
    }
}

}  // namespace vesk
