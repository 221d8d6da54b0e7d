#include "common/components/wx/FilesFoldersListCtrl.h"

#include <wx/utils.h>

#include "vesk/NumericComparer.h"

namespace common::components::wx {

namespace {

// More than 75 pending items go out as one batch.
constexpr size_t kBatch = 76;

vesk::P<vesk::IURI> copyOf(const vesk::IURI* uri) {
    return uri ? vesk::P<vesk::IURI>(new vesk::CURI(uri)) : vesk::P<vesk::IURI>();
}

}  // namespace

CFilesFoldersListCtrl::CErrorInThread::CErrorInThread(const vesk::P<vesk::CException>& e, uint64_t g)
    : wxCommandEvent(EVT_FILES_FOLDERS_LIST_CTRL_ERROR, 0), error(e), generation(g) {}

CFilesFoldersListCtrl::CItemData::CItemData(const vesk::String& name, const vesk::IURI* uri, int64_t time,
                                            int64_t size, int imageIndex, bool folder, const vesk::String& type)
    : m_uri(copyOf(uri)), m_imageIndex(imageIndex), m_isFolder(folder), m_modificationTime(time), m_size(size),
      m_typeName(type), m_name(name) {}

vesk::P<CFilesFoldersListCtrl::CItemData> CFilesFoldersListCtrl::CItemData::create(
    const vesk::String& name, const vesk::IURI* uri, int64_t time, int64_t size, int imageIndex, bool folder,
    const vesk::String& type) {
    return vesk::P<CItemData>(new CItemData(name, uri, time, size, imageIndex, folder, type));
}

void CFilesFoldersListCtrl::CItemData::setURI(const vesk::IURI* uri) { m_uri = copyOf(uri); }

CFilesFoldersListCtrl::CFilesFoldersListCtrl(wxWindow* parent, wxWindowID id, const vesk::P<vesk::IBase>& context,
                                             const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, style | wxLC_REPORT | wxLC_ALIGN_TOP | wxLC_EDIT_LABELS),
      m_context(context) {
    InsertColumn(0, "Name");
    InsertColumn(1, "Date");
    InsertColumn(2, "Type");
    InsertColumn(3, "Size", wxLIST_FORMAT_RIGHT);
    Bind(EVT_FILES_FOLDERS_LIST_CTRL_ADD, &CFilesFoldersListCtrl::onAddEvent, this);
    Bind(EVT_FILES_FOLDERS_LIST_CTRL_ERROR, &CFilesFoldersListCtrl::onErrorEvent, this);
}

CFilesFoldersListCtrl::~CFilesFoldersListCtrl() {
    try {
        waitForFetcher();
    } catch (...) {
    }
    // An end still queued dies with this control: the cursor must not outlive it.
    if (m_busy) wxEndBusyCursor();
}

CFilesFoldersListCtrl::CItemData* CFilesFoldersListCtrl::getRowData(long row) const {
    return reinterpret_cast<CItemData*>(GetItemData(row));
}

void CFilesFoldersListCtrl::clearRows() {
    DeleteAllItems();
    m_rowData.clear();
}

void CFilesFoldersListCtrl::setFileSystem(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory) {
    // The rows of a removed volume must never come back.
    waitForFetcher();
    m_fileSystem = fileSystem;
    m_iconFactory = iconFactory;
    if (!fileSystem) clearRows();
}

void CFilesFoldersListCtrl::showFolder(const vesk::IURI* uri) {
    if (!uri || uri->isEmpty()) {
        waitForFetcher();
        m_currentFolder.reset();
        clearRows();
        return;
    }
    vesk::P<vesk::IURI> folder = copyOf(uri);
    const vesk::String path = folder->getPath();
    if (!path.isNull() && !path->endsWith("/")) {
        vesk::CURI slash(vesk::String::fromStdString(folder->toUTF8String().toStdString() + "/"));
        folder = copyOf(&slash);
    }
    m_currentFolder = folder;
    startFetch(m_currentFolder.get());
}

void CFilesFoldersListCtrl::reload() {
    if (m_currentFolder) startFetch(m_currentFolder.get());
}

void CFilesFoldersListCtrl::waitForFetcher() {
    vesk::P<CFilesFoldersListCtrlThread> own;
    {
        std::lock_guard<std::mutex> lock(m_fetcherLock);
        own = m_fetcher;
    }
    if (own) {
        own->cancel();
        own->cancelAndWait();
    }
    // Whatever the stopped worker posted is stale from here on.
    m_generation.fetch_add(1);
    if (own) {
        std::lock_guard<std::mutex> lock(m_fetcherLock);
        if (m_fetcher == own) throw vesk::CError("waiting for thread to be finished failed");
    }
}

void CFilesFoldersListCtrl::startFetch(const vesk::IURI* folder) {
    if (m_startingFetch) return;
    m_startingFetch = true;
    try {
        waitForFetcher();
    } catch (...) {
        m_startingFetch = false;
        throw;
    }
    m_startingFetch = false;
    Freeze();
    clearRows();
    Thaw();
    if (!m_busy && !wxIsBusy()) {
        wxBeginBusyCursor();
        m_busy = true;
    }
    std::lock_guard<std::mutex> lock(m_fetcherLock);
    m_fetcher = vesk::P<CFilesFoldersListCtrlThread>(new CFilesFoldersListCtrlThread(this, m_fileSystem, folder));
}

void CFilesFoldersListCtrl::postPending(bool finished) {
    auto* event = new CFilesFoldersListCtrlAddEvent(finished, m_generation.load());
    event->setItems(m_pendingItems);
    m_pendingItems.clear();
    QueueEvent(event);
}

void CFilesFoldersListCtrl::onFileFetched(const vesk::P<CFilesFoldersListCtrlThreadItem>& item) {
    m_pendingItems.push_back(item);
    if (m_pendingItems.size() >= kBatch) postPending(false);
}

void CFilesFoldersListCtrl::onFetchFinished() { postPending(true); }

void CFilesFoldersListCtrl::onFetchError(const vesk::CException& error) {
    QueueEvent(new CErrorInThread(error.clone(), m_generation.load()));
    std::lock_guard<std::mutex> lock(m_fetcherLock);
    m_fetcher.reset();
}

void CFilesFoldersListCtrl::onFetchEnded() {
    const uint64_t generation = m_generation.load();
    m_pendingItems.clear();
    CallAfter([this, generation] { endBusy(generation); });
    std::lock_guard<std::mutex> lock(m_fetcherLock);
    m_fetcher.reset();
}

void CFilesFoldersListCtrl::endBusy(uint64_t generation) {
    if (generation != m_generation.load() || !m_busy) return;
    m_busy = false;
    wxEndBusyCursor();
}

void CFilesFoldersListCtrl::onAddEvent(wxEvent& raw) {
    auto& event = static_cast<CFilesFoldersListCtrlAddEvent&>(raw);
    if (event.getGeneration() != m_generation.load()) return;
    Freeze();
    for (const auto& item : event.getItems()) addRow(*item);
    if (event.isFinished()) sortRows();
    Thaw();
}

void CFilesFoldersListCtrl::onErrorEvent(wxEvent& raw) {
    auto& event = static_cast<CErrorInThread&>(raw);
    if (event.generation != m_generation.load()) return;
}

void CFilesFoldersListCtrl::addRow(const CFilesFoldersListCtrlThreadItem& item) {
    vesk::P<CItemData> data = CItemData::create(item.name, item.uri.get(), item.modificationTime / 1000, item.size,
                                                -1, item.isFolder, item.typeName);
    m_rowData.push_back(data);
    const long row = InsertItem(GetItemCount(), wxString::FromUTF8(item.name.toStdString()));
    SetItem(row, 2, wxString::FromUTF8(item.typeName.toStdString()));
    SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(data.get()));
}

namespace {

int wxCALLBACK compareRows(wxIntPtr a, wxIntPtr b, wxIntPtr sortData) {
    const auto* left = reinterpret_cast<const CFilesFoldersListCtrl::CItemData*>(a);
    const auto* right = reinterpret_cast<const CFilesFoldersListCtrl::CItemData*>(b);
    const int column = static_cast<int>(sortData >> 1);
    const bool ascending = (sortData & 1) != 0;
    int result = 0;
    switch (column) {
        case 0:
            // Folders first, whatever the direction.
            if (left->isFolder() != right->isFolder()) return left->isFolder() ? -1 : 1;
            result = vesk::CNumericBasedStringComparer::getInstance()->compare(left->getName(), right->getName());
            break;
        case 1:
            result = left->getModificationTime() < right->getModificationTime()   ? -1
                     : left->getModificationTime() > right->getModificationTime() ? 1
                                                                                  : 0;
            break;
        case 3:
            result = left->getSize() < right->getSize() ? -1 : left->getSize() > right->getSize() ? 1 : 0;
            break;
        default:
            break;
    }
    return ascending ? result : -result;
}

}  // namespace

void CFilesFoldersListCtrl::sortRows() {
    SortItems(&compareRows, static_cast<wxIntPtr>((m_sortColumn << 1) | (m_sortAscending ? 1 : 0)));
}

}  // namespace common::components::wx
