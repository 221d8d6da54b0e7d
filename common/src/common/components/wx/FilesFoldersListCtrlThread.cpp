#include "common/components/wx/FilesFoldersListCtrlThread.h"

#include "vesk/FileType.h"
#include "vesk/Icon.h"

namespace common::components::wx {

namespace {

vesk::P<vesk::IURI> copyOf(const vesk::P<vesk::IURI>& uri) {
    return uri ? vesk::adopt<vesk::IURI>(new vesk::CURI(uri.get())) : vesk::P<vesk::IURI>();
}

// A plain folder walk names no icon or type for files: the file-type manager knows both by extension
// (and keeps them per extension, so a large folder asks the system once per type).
void fillFileType(CFilesFoldersListCtrlThreadItem& item) {
    if (item.isFolder || !item.uri || (item.closedIconURI && !item.typeName.isEmpty())) return;
    vesk::P<vesk::IFileType> type;
    if (const auto& types = vesk::getGlobal<vesk::IFileTypesManager>()) type = types->getFileTypeForURI(*item.uri);
    if (type) {
        if (!item.closedIconURI) {
            item.closedIconURI = copyOf(type->getIconURI());
            item.openIconURI = copyOf(item.closedIconURI);
        }
        if (item.typeName.isNull() || item.typeName.isEmpty()) item.typeName = type->getDescription();
    }
    if (!item.closedIconURI)
        if (const auto& icons = vesk::getGlobal<vesk::IIconFactory>()) {
            item.closedIconURI = icons->getStockIconURI(0);
            item.openIconURI = copyOf(item.closedIconURI);
        }
}

}  // namespace

vesk::P<CFilesFoldersListCtrlThreadItem> CFilesFoldersListCtrlThreadItem::create() {
    return vesk::adopt(new CFilesFoldersListCtrlThreadItem());
}

CFilesFoldersListCtrlThread::CFilesFoldersListCtrlThread(IFilesFoldersListCtrlThreadListener* listener,
                                                         const vesk::P<vesk::IFileSystem>& fileSystem,
                                                         const vesk::IURI* folderURI)
    : m_listener(listener),
      m_folderURI(folderURI ? vesk::adopt<vesk::IURI>(new vesk::CURI(folderURI)) : vesk::P<vesk::IURI>()),
      m_fileSystem(fileSystem) {
    m_thread = std::thread(&CFilesFoldersListCtrlThread::run, this);
}

CFilesFoldersListCtrlThread::~CFilesFoldersListCtrlThread() {
    // A fetch that ended by itself lets its last reference go inside the worker: nobody joins it then.
    if (m_thread.joinable()) m_thread.detach();
}

void CFilesFoldersListCtrlThread::cancel() { m_cancelled.store(true, std::memory_order_release); }

void CFilesFoldersListCtrlThread::cancelAndWait() {
    cancel();
    if (m_thread.joinable()) m_thread.join();
    m_thread = std::thread();
}

void CFilesFoldersListCtrlThread::waitUntilDone() {
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

bool CFilesFoldersListCtrlThread::walk(IFilesFoldersListCtrlThreadListener* listener) {
    if (isCancelled() || !m_fileSystem || !m_folderURI) return false;
    vesk::P<vesk::IFileObjectCursor> cursor = m_fileSystem->createCursor(*m_folderURI, vesk::String());
    if (!cursor || isCancelled()) return false;
    for (;;) {
        if (!cursor->moveNext()) {
            cursor.reset();
            listener->onFetchFinished();
            return true;
        }
        if (isCancelled()) return false;
        const bool folder = cursor->isFolder();
        // Virtual shell folders that cannot hold files stay out of the list.
        if (folder && !cursor->isContainer()) continue;
        vesk::P<CFilesFoldersListCtrlThreadItem> item = CFilesFoldersListCtrlThreadItem::create();
        item->name = cursor->getName();
        item->uri = copyOf(cursor->getURI());
        item->openIconURI = copyOf(cursor->getIconURI(true));
        item->closedIconURI = copyOf(cursor->getIconURI(false));
        item->isFolder = folder;
        item->size = folder ? -1 : cursor->getSize();
        item->modificationTime = folder ? 0 : cursor->getModificationTime();
        item->typeName = cursor->getTypeDescription();
        fillFileType(*item);
        if (isCancelled()) return false;
        listener->onFileFetched(item);
    }
}

void CFilesFoldersListCtrlThread::run() {
    // The listener may drop the last reference to this fetcher in onFetchError or onFetchEnded:
    // from then on only the local copy of its pointer is used.
    IFilesFoldersListCtrlThreadListener* listener = m_listener;
    try {
        walk(listener);
    } catch (const vesk::CException& error) {
        listener->onFetchFinished();
        listener->onFetchError(error);
    } catch (...) {
        listener->onFetchError(vesk::CError(vesk::String(kUnknownError)));
    }
    listener->onFetchEnded();
}

}  // namespace common::components::wx
