/*
 * Shows the entries of one folder as a report list and lets the user open, tick, create and rename
 * them. showFolder fixes the address and startFetch stops the previous worker, clears the rows and
 * starts a new one; the worker's callbacks gather items into batches, which travel as queued
 * events and become rows in addRow. m_generation ties the threads together: stopping a worker
 * raises it, and events bearing an older number are dropped. Rows hold raw pointers to data owned
 * by m_rowData, while ticks are kept by address in m_checkStates and so outlast a refetch.
 * Creating and renaming use the label editor and finish in a deferred call.
 */
#include "common/components/wx/FilesFoldersListCtrl.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "common/components/wx/FilesFoldersTreeCtrl.h"
#include "graphics/WxText.h"
#include "vesk/gui/win32/WxFileNames.h"
#include "vesk/LogManager.h"
#include "vesk/NumericComparer.h"
#include "vesk/System.h"
#include "vesk/Time.h"
#include "vesk/URI.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/win32/IconFactory.h"
#include "wxutil/Utils.h"

namespace common::components::wx {

namespace {

// More than 75 pending items go out as one batch.
constexpr size_t kBatch = 76;
// These ids join the popup's entries to the handlers bound in the constructor, so an entry and its
// binding must use the same one.
constexpr int kNewFolderId = 6150;
constexpr int kRenameId = 6149;
const char* const kLogComponent = "common_wx_filedialog";

// The control queues these three to itself, so that a retry or refresh begins only after the
// running handler has returned.
const wxEventType EVT_FILES_FOLDER_AGAIN = wxNewEventType();
const wxEventType EVT_FILES_RENAME_AGAIN = wxNewEventType();
const wxEventType EVT_FILES_REFRESH = wxNewEventType();

std::string textOf(const vesk::IURI* uri) { return uri ? uri->toString().toStdString() : std::string(); }

// An address whose path ends in a slash is taken for a folder throughout this code; a null address
// or path is not one.
bool endsWithSlash(const vesk::IURI* uri) {
    if (!uri) return false;
    const vesk::String path = uri->getPath();
    return !path.isNull() && path->endsWith("/");
}

std::string extensionOf(const vesk::IURI& uri) {
    const vesk::String ext = uri.getExtension();
    return ext.isNull() ? std::string() : ext.toStdString();
}

// The unsigned char parameter matters: std::tolower is undefined for the negative values that
// bytes above 0x7F can have as plain char.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A name's bytes that are not UTF-8 show as replacement characters; a name that cannot be read at all is
// shown byte by byte rather than not at all.
wxString displayName(const vesk::String& name) {
    const std::string bytes = name.isNull() ? std::string() : name.toStdString();
    wxString text = wxString::FromUTF8(bytes);
    // Empty text from non-empty bytes shows that the decoding failed. ISO 8859-1 gives one
    // character for each byte, so something is left to show.
    if (text.empty() && !bytes.empty()) text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return vesk::gui::win32::shownFileName(text);
}

// The name's characters, each with the bytes that stand for it and the character a box shows for it: a byte
// that begins no UTF-8 character stands alone and shows as U+FFFD.
std::vector<std::pair<std::string, wxUniChar>> shownPieces(const std::string& bytes) {
    std::vector<std::pair<std::string, wxUniChar>> pieces;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte's high bits give the length: 110 means 2 bytes, 1110 means 3 and 11110
        // means 4. Anything else from 0x80 up gives 0 and is treated as a stray byte. For the
        // bytes 61 C3 A9 FF the pieces are "a", the two bytes of U+00E9, and FF shown as U+FFFD.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the name leaves the piece empty, so its bytes go out
        // one at a time below.
        const std::string piece = length && i + length <= bytes.size() ? bytes.substr(i, length) : std::string();
        const wxString decoded = piece.empty() ? wxString() : wxString::FromUTF8(piece.data(), piece.size());
        // Surrogate values are not characters, so bytes that decode to one count as not being
        // UTF-8.
        if (decoded.length() == 1 && !(decoded[0].GetValue() >= 0xD800 && decoded[0].GetValue() <= 0xDFFF)) {
            pieces.emplace_back(piece, decoded[0]);
            i += length;
        } else {
            pieces.emplace_back(bytes.substr(i, 1), wxUniChar(0xFFFD));
            ++i;
        }
    }
    return pieces;
}

// The bytes of the name typed over the shown one: the beginning and the end that the typed text keeps as shown
// keep the name's own bytes, so a byte that is not UTF-8 (shown as U+FFFD) stays itself; what is new is UTF-8.
std::string typedNameBytes(const vesk::IURI& entry, const wxString& typed) {
    // The name's own bytes are its address's last part: the name the file system reports may have lost them.
    std::string path = vesk::pathBytesFromURI(&entry);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is taken as the
    // name.
    const auto pieces = shownPieces(path.substr(path.rfind('/') + 1));
    const size_t n = pieces.size(), t = typed.length();
    size_t prefix = 0;
    while (prefix < n && prefix < t && pieces[prefix].second == typed[prefix]) ++prefix;
    size_t suffix = 0;
    // The suffix may use only what the prefix left over on both sides. Changing "aa" to "aaa"
    // gives prefix 2 and suffix 0; without the limits the suffix would be 2 and the length of the
    // middle, 3 - 2 - 2, would wrap around.
    while (suffix < n - prefix && suffix < t - prefix && pieces[n - 1 - suffix].second == typed[t - 1 - suffix])
        ++suffix;
    // For a name of b, byte FF, "c.txt", typed over as b, U+FFFD, "d.txt", the prefix is 2 and the
    // suffix 4. The result is b, FF, then the typed "d", then ".txt", so the byte FF survives.
    std::string bytes;
    for (size_t i = 0; i < prefix; ++i) bytes += pieces[i].first;
    bytes += typed.Mid(prefix, t - prefix - suffix).utf8_string();
    for (size_t i = n - suffix; i < n; ++i) bytes += pieces[i].first;
    return bytes;
}

// A typed name that would leave the folder or name nothing is refused.
bool isBadName(const std::string& name) {
    // Blanks are trimmed only for the tests on empty and dot names, so " .. " is caught as well.
    // The slash and NUL test looks at the whole name.
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return true;
    std::string trimmed = name.substr(first);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
    if (trimmed == "." || trimmed == "..") return true;
    return name.find('/') != std::string::npos || name.find('\0') != std::string::npos;
}

// The name as a relative reference: its bytes are kept, the characters that mean something in a URI escaped.
vesk::P<vesk::IURI> resolveName(const vesk::IURI& folder, const std::string& name) {
    const vesk::String host = folder.getHost();
    // Only file addresses without a host take the byte route; the others are rebuilt from their
    // parts, with a missing path counting as "/".
    if (folder.isScheme("file") && (host.isNull() || host.isEmpty())) {
        // A file address by the path's own bytes: a byte that is not UTF-8 becomes its %XX escape.
        std::string path = vesk::pathBytesFromURI(&folder);
        if (path.empty() || path.back() != '/') path.push_back('/');
        return vesk::fileURIOfPathBytes(path + name);
    }
    std::string path = folder.getPath().isNull() ? std::string("/") : folder.getPath().toStdString();
    if (path.empty() || path.back() != '/') path.push_back('/');
    return vesk::adopt<vesk::IURI>(new vesk::CURI(folder.getScheme(), vesk::String::fromStdString(path + name),
                                                  folder.getHost(), folder.getPortText(), folder.getUserInfo(),
                                                  vesk::String(), vesk::String()));
}

vesk::P<vesk::IURI> copyOf(const vesk::IURI* uri) {
    return uri ? vesk::adopt<vesk::IURI>(new vesk::CURI(uri)) : vesk::P<vesk::IURI>();
}

// A file of a type the system does not know is named after its extension, so the column never stays empty.
vesk::String typeText(const vesk::String& name, const vesk::String& known, bool folder) {
    // A folder keeps the known text even when that is empty; the names made up below are for files
    // only.
    if (folder || (!known.isNull() && !known.isEmpty())) return known;
    const wxString shown = displayName(name);
    const int dot = shown.Find('.', true);
    // A dot at the start or the end makes no extension: ".profile" and "notes." are both shown as
    // plain "File", while "a.xyz" becomes "XYZ file".
    const wxString extension = dot > 0 && size_t(dot) + 1 < shown.length() ? shown.Mid(size_t(dot) + 1) : wxString();
    if (extension.empty())
        return graphics::fromWx(graphics::localizeWx("common.components.wx.CFilesFoldersListCtrl.fileType", "File"));
    wxString text = graphics::localizeWx("common.components.wx.CFilesFoldersListCtrl.extensionType",
                                         "%EXTENSION% file");
    text.Replace("%EXTENSION%", extension.Upper());
    return graphics::fromWx(text);
}

}  // namespace

// The event carries the generation of its fetch, so onErrorEvent can tell whether that fetch is
// still the current one.
CFilesFoldersListCtrl::CErrorInThread::CErrorInThread(const vesk::P<vesk::CException>& e, uint64_t g)
    : wxCommandEvent(EVT_FILES_FOLDERS_LIST_CTRL_ERROR, 0), error(e), generation(g) {}

CFilesFoldersListCtrl::CItemData::CItemData(const vesk::String& name, const vesk::IURI* uri, int64_t time,
                                            int64_t size, int imageIndex, bool folder, const vesk::String& type)
    : m_uri(copyOf(uri)), m_imageIndex(imageIndex), m_isFolder(folder), m_modificationTime(time), m_size(size),
      m_typeName(type), m_name(name) {
    // One comparer, made at first use, serves all items.
    static const vesk::CNumericBasedStringComparer natural(true);
    // The key is computed once here, so that compareRows need not work it out for each comparison.
    // It belongs to this name: a rename builds a new item rather than changing the old one.
    m_sortKey = natural.sortKey(name);
}

vesk::P<CFilesFoldersListCtrl::CItemData> CFilesFoldersListCtrl::CItemData::create(
    const vesk::String& name, const vesk::IURI* uri, int64_t time, int64_t size, int imageIndex, bool folder,
    const vesk::String& type) {
    return vesk::adopt(new CItemData(name, uri, time, size, imageIndex, folder, type));
}

void CFilesFoldersListCtrl::CItemData::setURI(const vesk::IURI* uri) { m_uri = copyOf(uri); }

CFilesFoldersListCtrl::CFilesFoldersListCtrl(wxWindow* parent, wxWindowID id, const vesk::P<vesk::IBase>& context,
                                             const wxPoint& pos, const wxSize& size, long style)
    : wxListCtrl(parent, id, pos, size, style | wxLC_REPORT | wxLC_ALIGN_TOP | wxLC_EDIT_LABELS),
      m_context(context) {
    m_imageSide = wxutil::scaleByDPI(16);
    m_imageList = new wxImageList(m_imageSide, m_imageSide, true, 1);
    // The control takes over the list and deletes it, so m_imageList is only a borrowed pointer.
    AssignImageList(m_imageList, wxIMAGE_LIST_SMALL);
    m_defaultFolderName = graphics::localizeWx("common.components.wx.CFilesFoldersListCtrl.newfolder", "New folder");
    m_busyCursor = new wxCursor(wxCURSOR_ARROWWAIT);
    // The column numbers 0 to 3 are fixed: addRow fills the cells and compareRows picks the sort
    // value by the same numbers.
    InsertColumn(0, graphics::localizeWx("common.dialog.wx.CFilesFoldersListCtrl.Name", "Name"), wxLIST_FORMAT_LEFT,
                 wxutil::scaleByDPI(200));
    InsertColumn(1, graphics::localizeWx("common.dialog.wx.CFilesFoldersListCtrl.Date", "Date"), wxLIST_FORMAT_LEFT,
                 wxutil::scaleByDPI(125));
    InsertColumn(2, graphics::localizeWx("common.dialog.wx.CFilesFoldersListCtrl.Type", "Type"), wxLIST_FORMAT_LEFT,
                 wxutil::scaleByDPI(200));
    InsertColumn(3, graphics::localizeWx("common.dialog.wx.CFilesFoldersListCtrl.Size", "Size"), wxLIST_FORMAT_RIGHT,
                 wxutil::scaleByDPI(100));
    // These two events come from the worker through the event queue, so their handlers may touch
    // the rows.
    Bind(EVT_FILES_FOLDERS_LIST_CTRL_ADD, &CFilesFoldersListCtrl::onAddEvent, this);
    Bind(EVT_FILES_FOLDERS_LIST_CTRL_ERROR, &CFilesFoldersListCtrl::onErrorEvent, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CFilesFoldersListCtrl::onItemSelected, this);
    Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, &CFilesFoldersListCtrl::onBeginLabelEdit, this);
    Bind(wxEVT_LIST_END_LABEL_EDIT, &CFilesFoldersListCtrl::onEndLabelEdit, this);
    Bind(wxEVT_LIST_COL_CLICK, &CFilesFoldersListCtrl::onColumnClick, this);
    Bind(wxEVT_LEFT_DOWN, &CFilesFoldersListCtrl::onLeftDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CFilesFoldersListCtrl::onRightDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CFilesFoldersListCtrl::onLeftDoubleClick, this);
    Bind(wxEVT_KEY_DOWN, &CFilesFoldersListCtrl::onKeyDown, this);
    Bind(wxEVT_MENU, &CFilesFoldersListCtrl::onNewFolderMenu, this, kNewFolderId);
    Bind(wxEVT_MENU, &CFilesFoldersListCtrl::onRenameMenu, this, kRenameId);
    // The event's string is the name that was refused, so the editor reopens with it instead of
    // the default name.
    Bind(wxEventTypeTag<wxCommandEvent>(EVT_FILES_FOLDER_AGAIN),
         [this](wxCommandEvent& e) { guarded([&] { newFolder(e.GetString()); }); });
    Bind(wxEventTypeTag<wxCommandEvent>(EVT_FILES_RENAME_AGAIN),
         [this](wxCommandEvent&) { guarded([&] { renameSelected(); }); });
    Bind(wxEventTypeTag<wxCommandEvent>(EVT_FILES_REFRESH), [this](wxCommandEvent&) { guarded([&] { refresh(); }); });
}

CFilesFoldersListCtrl::~CFilesFoldersListCtrl() {
    try {
        // The worker reports to this control, so it has to stop before any member goes away. The
        // exception for a worker that does not finish is swallowed, because one leaving a
        // destructor would end the program.
        waitForFetcher();
    } catch (...) {
    }
    // An end still queued dies with this control: the cursor must not outlive it.
    if (m_busy) wxEndBusyCursor();
    delete m_busyCursor;
    // The base classes are torn down after this body; list events raised then must no longer reach
    // members that are already destroyed.
    Unbind(wxEVT_LIST_ITEM_SELECTED, &CFilesFoldersListCtrl::onItemSelected, this);
    Unbind(wxEVT_LIST_BEGIN_LABEL_EDIT, &CFilesFoldersListCtrl::onBeginLabelEdit, this);
    Unbind(wxEVT_LIST_END_LABEL_EDIT, &CFilesFoldersListCtrl::onEndLabelEdit, this);
    Unbind(wxEVT_LIST_COL_CLICK, &CFilesFoldersListCtrl::onColumnClick, this);
}

// One hook for the whole process, empty at first and set through the returned reference.
// renameItem calls it between its check for a taken name and the move itself.
std::function<void(const vesk::IURI&)>& CFilesFoldersListCtrl::beforeMoveHook() {
    static std::function<void(const vesk::IURI&)> hook;
    return hook;
}

// Runs the work of an event handler and logs its exceptions, so that they do not travel out
// through the event loop. Exceptions of other types than the two caught here pass through.
void CFilesFoldersListCtrl::guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const vesk::CException& e) {
        vesk::getGlobal<vesk::ILogManager>()->error(vesk::String(kLogComponent), e);
    } catch (const std::exception& e) {
        vesk::getGlobal<vesk::ILogManager>()->error(vesk::String(kLogComponent), vesk::String::fromStdString(e.what()));
    }
}

// Listeners are not owned and must be removed before they die. One that is added twice is called
// twice.
void CFilesFoldersListCtrl::addListener(IFilesFoldersListCtrlListener* listener) { m_listeners.push_back(listener); }

void CFilesFoldersListCtrl::removeListener(IFilesFoldersListCtrlListener* listener) {
    // Removes one registration at most; an unknown listener is ignored.
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end()) m_listeners.erase(it);
}

// A filter is asked when a row is added, so rows already shown stay until the next fetch.
void CFilesFoldersListCtrl::addFilter(IFilesFoldersFilter* filter) { m_filters.push_back(filter); }

void CFilesFoldersListCtrl::removeFilter(IFilesFoldersFilter* filter) {
    auto it = std::find(m_filters.begin(), m_filters.end(), filter);
    if (it != m_filters.end()) m_filters.erase(it);
}

// Gives null for a row without item data. The temporary row of newFolder is such a row, and that
// is how it is recognised.
CFilesFoldersListCtrl::CItemData* CFilesFoldersListCtrl::getRowData(long row) const {
    return reinterpret_cast<CItemData*>(GetItemData(row));
}

void CFilesFoldersListCtrl::clearRows() {
    // The rows go before the data, since they hold raw pointers into it.
    DeleteAllItems();
    m_rowData.clear();
}

void CFilesFoldersListCtrl::setFileSystem(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory) {
    // The rows of a removed volume must never come back.
    waitForFetcher();
    // A new file system leaves the rows in place until the next folder is shown; only a null one
    // empties the list.
    m_fileSystem = fileSystem;
    m_iconFactory = iconFactory;
    if (!fileSystem) clearRows();
}

void CFilesFoldersListCtrl::showFolder(const vesk::IURI* uri) {
    // A null or empty address is the way to show nothing: the fetch is stopped, and with the
    // current folder gone reload and goUp do nothing.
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

// Unlike refresh, this fetches again without passing through the state in which no folder is
// shown.
void CFilesFoldersListCtrl::reload() {
    if (m_currentFolder) startFetch(m_currentFolder.get());
}

void CFilesFoldersListCtrl::waitForFetcher() {
    vesk::P<CFilesFoldersListCtrlThread> own;
    {
        // The lock covers only the copying of the pointer. The worker takes the same lock in
        // onFetchEnded to clear m_fetcher, so waiting with it held would leave both threads stuck.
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
        // The worker clears m_fetcher itself at its end. If the same worker is still there after
        // the wait, it has not finished, and starting another beside it must be prevented.
        if (m_fetcher == own) throw vesk::CError("waiting for thread to be finished failed");
    }
}

void CFilesFoldersListCtrl::startFetch(const vesk::IURI* folder) {
    // A call that arrives while another is still waiting for the old worker returns at once. The
    // flag is cleared on the error path too, or no later fetch could start.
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
    // The busy cursor is begun only if nothing else shows one, and m_busy remembers that this
    // control owes exactly one end.
    if (!m_busy && !wxIsBusy()) {
        wxBeginBusyCursor();
        m_busy = true;
    }
    // The lock is held until m_fetcher is assigned. A worker that finishes at once must wait for
    // it in onFetchEnded; otherwise it would clear the pointer first and the finished worker would
    // be stored afterwards.
    std::lock_guard<std::mutex> lock(m_fetcherLock);
    m_fetcher = vesk::adopt(new CFilesFoldersListCtrlThread(this, m_fileSystem, folder));
}

void CFilesFoldersListCtrl::postPending(bool finished) {
    // The number is read when the batch is posted, so a batch from before the next stop can be
    // recognised as stale.
    auto* event = new CFilesFoldersListCtrlAddEvent(finished, m_generation.load());
    event->setItems(m_pendingItems);
    m_pendingItems.clear();
    // QueueEvent may be called from another thread and takes over the event, which therefore has
    // to be on the heap.
    QueueEvent(event);
}

// A folder of 200 entries goes out as two batches of 76 and a last one of 48, sent by
// onFetchFinished.
void CFilesFoldersListCtrl::onFileFetched(const vesk::P<CFilesFoldersListCtrlThreadItem>& item) {
    m_pendingItems.push_back(item);
    if (m_pendingItems.size() >= kBatch) postPending(false);
}

// The closing batch is posted even when it is empty, because its arrival is what triggers the
// sorting.
void CFilesFoldersListCtrl::onFetchFinished() { postPending(true); }

void CFilesFoldersListCtrl::onFetchError(const vesk::CException& error) {
    // The event is handled later, perhaps after the caught exception is gone, so it carries a
    // clone.
    QueueEvent(new CErrorInThread(error.clone(), m_generation.load()));
    std::lock_guard<std::mutex> lock(m_fetcherLock);
    m_fetcher.reset();
}

void CFilesFoldersListCtrl::onFetchEnded() {
    // The number is read while this worker is still registered, since clearing m_fetcher lets a
    // waiting caller go on.
    const uint64_t generation = m_generation.load();
    // Items left here were gathered but never posted, as happens when a fetch breaks off, and they
    // must not turn up in the next folder's first batch.
    m_pendingItems.clear();
    // The call is queued behind the batches already posted, so the cursor changes back only after
    // their rows are in.
    CallAfter([this, generation] { endBusy(generation); });
    std::lock_guard<std::mutex> lock(m_fetcherLock);
    m_fetcher.reset();
}

void CFilesFoldersListCtrl::endBusy(uint64_t generation) {
    // Recorded before the test, because finishFetch waits for this number whether or not a busy
    // cursor is shown. The end of an older fetch leaves the cursor alone, so one started since
    // keeps it.
    m_endedGeneration = generation;
    if (generation != m_generation.load() || !m_busy) return;
    m_busy = false;
    wxEndBusyCursor();
}

void CFilesFoldersListCtrl::onAddEvent(wxEvent& raw) {
    auto& event = static_cast<CFilesFoldersListCtrlAddEvent&>(raw);
    // A batch from a stopped fetch belongs to a folder that is no longer shown.
    if (event.getGeneration() != m_generation.load()) return;
    Freeze();
    for (const auto& item : event.getItems()) addRow(*item);
    // Sorting waits for the last batch; until then the rows stand in the order in which they
    // arrived.
    if (event.isFinished()) sortRows();
    Thaw();
}

void CFilesFoldersListCtrl::onErrorEvent(wxEvent& raw) {
    auto& event = static_cast<CErrorInThread&>(raw);
    // An error from a replaced fetch concerns a folder the user has already left, so no box
    // appears.
    if (event.generation != m_generation.load()) return;
    wxMessageDialog box(this,
                        graphics::localizeWx("common.components.wx.CFilesFoldersTreeCtrl.populateList.message",
                                             "An error occurred while accessing the content.\nPlease try again or "
                                             "contact the support of your supplier."),
                        graphics::localizeWx("common.components.wx.CFilesFoldersTreeCtrl.populateList.caption",
                                             "Error accessing content"),
                        wxOK | wxICON_ERROR);
    box.ShowModal();
}

void CFilesFoldersListCtrl::addRow(const CFilesFoldersListCtrlThreadItem& item) {
    // Filters run before anything is created for the row, so a refused entry leaves no trace in
    // the list or in m_rowData.
    if (!m_filters.empty()) {
        // This takes another reference to the item for the wrapper object the filters see; the
        // cast is needed because that reference is not const.
        vesk::P<CFilesFoldersListCtrlThreadItem> shared = vesk::P<CFilesFoldersListCtrlThreadItem>::share(
            const_cast<CFilesFoldersListCtrlThreadItem*>(&item));
        vesk::P<CSimpleFileObject> object(vesk::adopt(new CSimpleFileObject(shared)));
        for (IFilesFoldersFilter* filter : m_filters)
            if (!filter->accept(object.get())) return;
    }
    const vesk::String type = typeText(item.name, item.typeName, item.isFolder);
    // The worker's time is in microseconds and the row keeps milliseconds. 1700000000123456 is
    // stored as 1700000000123 and multiplied by 1000 again below for the date text, so only the
    // part below a millisecond is lost.
    vesk::P<CItemData> data = CItemData::create(item.name, item.uri.get(), item.modificationTime / 1000, item.size,
                                                -1, item.isFolder, type);
    int state = 0;
    // A remembered tick must be in place before setRowImage runs, because the picture depends on
    // it.
    if (item.uri && m_checkStates->get(item.uri->toString(), state)) data->setCheckState(state);
    data->setImageIndex(getImageIndex(item.closedIconURI.get(), 0, 0, item.uri.get()));
    // This reference keeps the data alive; the control receives only the raw pointer below.
    m_rowData.push_back(data);
    const long row = InsertItem(GetItemCount(), displayName(item.name));
    // A time of 0 means unknown and leaves the date cell blank, just as a folder or a negative
    // size leaves the size cell blank.
    if (item.modificationTime != 0) {
        vesk::P<vesk::ITimeManager>& time = vesk::getGlobal<vesk::ITimeManager>();
        vesk::String text;
        time->formatDateTime(text, time->utcToLocalMicroseconds(data->getModificationTime() * 1000));
        SetItem(row, 1, graphics::toWx(text));
    }
    SetItem(row, 2, graphics::toWx(type));
    if (!item.isFolder && item.size >= 0) SetItem(row, 3, graphics::toWx(graphics::formatByteSize(item.size, false)));
    SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(data.get()));
    setRowImage(row, *data);
    // Without check boxes a ticked entry is shown as a selected row.
    if (!m_checkBoxes && data->getCheckState() == 1) SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void CFilesFoldersListCtrl::setRowImage(long row, const CItemData& data) {
    // A row whose icon never loaded has no image, whatever its default says.
    const int image = data.getImageIndex() + data.getCheckState();
    SetItemImage(row, data.getImageIndex() < 0 || image >= m_imageList->GetImageCount() ? -1 : image);
}

// ---- Listing ----

void CFilesFoldersListCtrl::refresh() {
    // The reference is taken first because showFolder(nullptr) drops m_currentFolder.
    vesk::P<vesk::IURI> folder = m_currentFolder;
    showFolder(nullptr);
    if (folder) showFolder(folder.get());
}

void CFilesFoldersListCtrl::goUp() {
    if (!m_currentFolder) return;
    vesk::P<vesk::IURI> parent = m_currentFolder->getParentURI();
    // The top folder has no parent, or names itself.
    if (!parent || parent->isEmpty() || parent->toString() == m_currentFolder->toString()) return;
    showFolder(parent.get());
    // The loop runs over a copy, as in the other notifications here, so a listener may add or
    // remove listeners during the call without upsetting it.
    std::vector<IFilesFoldersListCtrlListener*> listeners = m_listeners;
    for (IFilesFoldersListCtrlListener* l : listeners) l->onFolderOpened(m_currentFolder.get());
}

// Makes a fetch complete before returning: it waits for the worker and then handles the queued
// events itself until endBusy has recorded the current generation. The loop's upper bound keeps it
// from running forever if that call never comes.
void CFilesFoldersListCtrl::finishFetch() {
    vesk::P<CFilesFoldersListCtrlThread> own;
    {
        // The pointer is copied under the lock and waited on without it, for the same reason as in
        // waitForFetcher.
        std::lock_guard<std::mutex> lock(m_fetcherLock);
        own = m_fetcher;
    }
    if (own) own->waitUntilDone();
    own.reset();
    // The worker's last word is the busy cursor's end: every batch before it is queued by then.
    for (int guard = 0; guard < 1000000 && m_endedGeneration != m_generation.load(); ++guard) ProcessPendingEvents();
}

// Returns true only when an entry of that name was found and selected. A folder address is opened
// instead and gives false.
bool CFilesFoldersListCtrl::selectURI(const vesk::IURI* uri) {
    if (!uri || uri->isEmpty()) return false;
    vesk::P<vesk::ISystem>& system = vesk::getGlobal<vesk::ISystem>();
    // The closing slash is tested first, so the disk is asked only about file addresses without
    // one.
    if (endsWithSlash(uri) || (uri->isScheme("file") && system->isFolder(uri))) {
        showFolder(uri);
        finishFetch();
        return false;
    }
    vesk::P<vesk::IURI> parent = uri->getParentURI();
    if (!parent || parent->isEmpty()) return false;
    showFolder(parent.get());
    // The rows must all be there before they are searched for the name.
    finishFetch();
    const vesk::String name = uri->getFileName();
    bool matched = false;
    for (long row = 0; row < GetItemCount(); ++row) {
        CItemData* data = getRowData(row);
        const bool hit = data && !name.isNull() && data->getName() == name;
        // Rows that do not match are deselected in the same pass, so an earlier selection does not
        // linger.
        SetItemState(row, hit ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        if (hit) {
            EnsureVisible(row);
            matched = true;
        }
    }
    return matched;
}

// The rows come out from top to bottom, so the first element is the topmost selected row.
std::vector<long> CFilesFoldersListCtrl::selectedRows() const {
    std::vector<long> rows;
    for (long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

vesk::P<vesk::IArray> CFilesFoldersListCtrl::getSelectedURIs() {
    vesk::P<vesk::IArray> out = vesk::createArray(10);
    for (long row = 0; row < GetItemCount(); ++row) {
        CItemData* data = getRowData(row);
        if (!data) continue;
        // With check boxes the ticks decide and the selection is ignored; a partly ticked folder,
        // state 2, is not included. Without them the selected rows count.
        const bool take = m_checkBoxes ? data->getCheckState() == 1
                                       : (GetItemState(row, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) != 0;
        if (take) out->add(data->getURI().get());
    }
    return out;
}

void CFilesFoldersListCtrl::selectAll() {
    for (long row = 0; row < GetItemCount(); ++row) SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// Compares pointers without reading through the given one, so it can also be asked about data
// whose row is gone; the answer is then -1.
long CFilesFoldersListCtrl::rowOfData(const CItemData* data) const {
    for (long row = 0; row < GetItemCount(); ++row)
        if (getRowData(row) == data) return row;
    return -1;
}

namespace {

int wxCALLBACK compareRows(wxIntPtr a, wxIntPtr b, wxIntPtr sortData) {
    // SortItems passes the rows' item data, not their numbers, so both values are the pointers set
    // by SetItemPtrData.
    const auto* left = reinterpret_cast<const CFilesFoldersListCtrl::CItemData*>(a);
    const auto* right = reinterpret_cast<const CFilesFoldersListCtrl::CItemData*>(b);
    const int column = static_cast<int>(sortData >> 1);
    const bool ascending = (sortData & 1) != 0;
    int result = 0;
    // Only the name column keeps folders together; the other columns sort them in among the files.
    // Equal values give 0.
    switch (column) {
        case 0:
            // Folders first, whatever the direction.
            if (left->isFolder() != right->isFolder()) return left->isFolder() ? -1 : 1;
            result = left->getSortKey().compare(right->getSortKey());
            // Reduced to -1, 0 or 1, so that negating it for a descending sort is defined for
            // whatever value compare returned.
            result = result < 0 ? -1 : result > 0 ? 1 : 0;
            break;
        case 1:
            result = left->getModificationTime() < right->getModificationTime()   ? -1
                     : left->getModificationTime() > right->getModificationTime() ? 1
                                                                                  : 0;
            break;
        case 2:
            result = left->getTypeName().toStdString().compare(right->getTypeName().toStdString());
            result = result < 0 ? -1 : result > 0 ? 1 : 0;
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
    // The column and direction share one number, with the direction in the lowest bit: column 3
    // descending is 6, and compareRows reads back 6 >> 1 = 3 and 6 & 1 = 0.
    SortItems(&compareRows, static_cast<wxIntPtr>((m_sortColumn << 1) | (m_sortAscending ? 1 : 0)));
}

void CFilesFoldersListCtrl::sortByColumn(int column) {
    // The same column again turns the direction round; another column starts ascending.
    if (column == m_sortColumn)
        m_sortAscending = !m_sortAscending;
    else {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    sortRows();
}

void CFilesFoldersListCtrl::onColumnClick(wxListEvent& event) { sortByColumn(event.GetColumn()); }

// ---- Icons and check boxes ----

void CFilesFoldersListCtrl::setCheckBoxes(bool on) {
    m_checkBoxes = on;
    // All pictures in an image list have one size, so room for a box beside the icon needs a new
    // list of double width. Assigning it deletes the previous one.
    m_imageList = new wxImageList(on ? 2 * m_imageSide : m_imageSide, m_imageSide, true, 1);
    AssignImageList(m_imageList, wxIMAGE_LIST_SMALL);
    // The cached indices named entries of the list just replaced.
    m_iconIndexCache->clear();
}

// Draws one list picture on a background of the given system colour. For a side of 16, an icon
// alone is 16 wide; with roomForBox or a box it is 32 wide, with the box at the left and the icon
// from 16 on. Flags of -1 draw no box, which leaves the left half blank if there is room for one.
wxBitmap CFilesFoldersListCtrl::makeRowBitmap(const wxBitmap& icon, bool roomForBox, int boxFlags, int colourIndex) {
    const int d = m_imageSide;
    const bool wide = roomForBox || boxFlags != -1;
    wxBitmap bitmap(wide ? 2 * d : d, d);
    {
        // The inner block ends the drawing context before the bitmap is returned, since a bitmap
        // still selected into one must not be used elsewhere.
        wxMemoryDC dc(bitmap);
        const wxColour fill = wxSystemSettings::GetColour(static_cast<wxSystemColour>(colourIndex));
        // The rectangle's outline is drawn with the pen, so it needs the fill colour too or a
        // frame would show.
        dc.SetPen(wxPen(fill));
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(0, 0, bitmap.GetWidth(), d);
        if (boxFlags != -1) wxRendererNative::Get().DrawCheckBox(this, dc, wxRect(0, 0, d, d), boxFlags);
        if (icon.IsOk()) dc.DrawBitmap(icon, wide ? d : 0, 0, true);
    }
    return bitmap;
}

// Fails in two ways that callers must both handle: a missing factory throws, while an icon that is
// not a Windows one or cannot be converted gives an invalid bitmap.
wxBitmap CFilesFoldersListCtrl::loadRowIcon(vesk::IIconFactory* factory, const vesk::IURI& uri) {
    if (!factory) throw vesk::CError("no icon factory");
    vesk::P<vesk::IIcon> icon = factory->loadIcon(uri, m_imageSide, m_imageSide);
    auto* native = vesk::dynamicCast<vesk::win32::IWin32Icon>(icon.get());
    if (!native) return wxBitmap();
    wxIcon wx = vesk::win32::toWxIcon(native->getHandle());
    if (!wx.IsOk()) return wxBitmap();
    wxBitmap bitmap;
    bitmap.CopyFromIcon(wx);
    // The image list takes only pictures of its own size, so an icon of another size is scaled.
    if (bitmap.GetWidth() != m_imageSide || bitmap.GetHeight() != m_imageSide)
        bitmap = wxBitmap(bitmap.ConvertToImage().Scale(m_imageSide, m_imageSide, wxIMAGE_QUALITY_BICUBIC));
    return bitmap;
}

// Returns the index of the first picture added. With check boxes there are three, in the order
// unticked, ticked, partly ticked, so that setRowImage can add the check state: in a list of 9
// pictures they become 9, 10 and 11, and 9 is returned.
int CFilesFoldersListCtrl::addIconImages(const wxBitmap& icon, bool noBox) {
    const int colour = wxSYS_COLOUR_WINDOW;
    if (!m_checkBoxes) return m_imageList->Add(makeRowBitmap(icon, false, -1, colour));
    const int flags[] = {0, wxCONTROL_CHECKED, wxCONTROL_CHECKED | wxCONTROL_DISABLED};
    int first = -1;
    for (int f : flags) {
        // An entry without a box still gets three pictures, all alike, so adding its check state
        // never lands on another icon.
        const int index = m_imageList->Add(makeRowBitmap(icon, true, noBox ? -1 : f, colour));
        if (first == -1) first = index;
    }
    return first;
}

int CFilesFoldersListCtrl::getImageIndex(const vesk::IURI* iconURI, int defaultIndex, int offset,
                                         const vesk::IURI* rowURI) {
    const bool folder = endsWithSlash(rowURI);
    // Virtual addresses get no check box. The file system is asked whether it handles the address
    // before it is asked anything about it.
    const bool noBox = rowURI && m_fileSystem && m_fileSystem->supportsURI(*rowURI) &&
                       m_fileSystem->isVirtualURI(*rowURI);
    int index = -1;
    if (iconURI) {
        // The folder flag is part of the key because the stock picture used when loading fails
        // differs for folders and files.
        const vesk::String key = vesk::String::fromStdString(iconURI->toString().toStdString() + (folder ? "1" : "0"));
        if (!m_iconIndexCache->get(key, index)) {
            wxBitmap icon;
            try {
                icon = loadRowIcon(m_iconFactory.get(), *iconURI);
            } catch (...) {
                // An icon that cannot be loaded is replaced by a stock one; if that fails too, the
                // bitmap stays invalid and the default index is returned. That outcome is not
                // cached, so the next row tries again.
                try {
                    vesk::P<vesk::IURI> stock = vesk::getGlobal<vesk::IIconFactory>()->getStockIconURI(folder ? 3 : 1);
                    icon = loadRowIcon(m_iconFactory.get(), *stock);
                } catch (...) {
                    icon = wxBitmap();
                }
            }
            if (!icon.IsOk()) return defaultIndex;
            index = addIconImages(icon, noBox);
            m_iconIndexCache->set(key, index);
        }
    } else {
        if (!m_checkBoxes) return defaultIndex;
        const vesk::String key("noiconfound-checkbox");
        if (!m_iconIndexCache->get(key, index)) {
            wxBitmap icon;
            // A file without an icon still needs its box. The empty bitmap passes through to
            // makeRowBitmap, which then draws the box alone.
            if (folder) {
                if (!m_iconFactory) return defaultIndex;
                vesk::P<vesk::IURI> stock = m_iconFactory->getStockIconURI(3);
                if (stock) icon = loadRowIcon(m_iconFactory.get(), *stock);
                if (!icon.IsOk()) return defaultIndex;
            }
            index = addIconImages(icon, noBox);
            m_iconIndexCache->set(key, index);
        }
    }
    // The cache holds the index without the offset, so callers with different offsets can share an
    // entry.
    return index == -1 ? defaultIndex : offset + index;
}

// The picture for the temporary row of newFolder. It is a single one with no box drawn, but it has
// the double width when check boxes are on, to fit the image list. Failure to load the icon
// throws.
int CFilesFoldersListCtrl::getFolderImageIndex() {
    const vesk::String key("folderimage");
    int index = -1;
    if (m_iconIndexCache->get(key, index)) return index;
    vesk::P<vesk::IURI> stock = vesk::getGlobal<vesk::IIconFactory>()->getStockIconURI(3);
    wxBitmap icon = loadRowIcon(m_iconFactory.get(), *stock);
    if (!icon.IsOk()) throw vesk::CCastError(nullptr, typeid(vesk::win32::IWin32Icon));
    index = m_imageList->Add(makeRowBitmap(icon, m_checkBoxes, -1, wxSYS_COLOUR_WINDOW));
    m_iconIndexCache->set(key, index);
    return index;
}

void CFilesFoldersListCtrl::notifyItemCheckChanged(int state, vesk::IURI* uri) {
    std::vector<IFilesFoldersListCtrlListener*> listeners = m_listeners;
    for (IFilesFoldersListCtrlListener* l : listeners) l->onItemCheckChanged(state, uri);
}

void CFilesFoldersListCtrl::toggleCheck(long row) {
    if (!m_checkBoxes) return;
    CItemData* data = getRowData(row);
    if (!data || !data->getURI()) return;
    // Only an unticked entry becomes ticked; a ticked or partly ticked one becomes unticked.
    const int state = data->getCheckState() == 0 ? 1 : 0;
    const vesk::String key = data->getURI()->toString();
    // An unticked entry is simply missing from the map, so the map holds no zeros from here.
    if (state == 1)
        m_checkStates->set(key, 1);
    else
        m_checkStates->remove(key);
    data->setCheckState(state);
    setRowImage(row, *data);
    // A listener may refill the list and free the row's data, so the address is held by a
    // reference of its own. The notice goes out last, when map, data and picture already agree.
    vesk::P<vesk::IURI> uri = data->getURI();
    notifyItemCheckChanged(state, uri.get());
}

void CFilesFoldersListCtrl::onSelectionStatesChanged(vesk::IArray* states) {
    // The given states replace the earlier ones rather than adding to them. Addresses not in the
    // list now are kept as well, and addRow applies them when their folder is opened.
    m_checkStates->clear();
    if (!m_checkBoxes || !states) return;
    for (int32_t i = 0; i < states->getCount(); ++i) {
        auto* entry = vesk::dynamicCast<IFilesFoldersCtrlListenerBase::CItemUriSelectionState>(states->get(i));
        // Elements of another type, or without an address, are passed over.
        if (!entry || !entry->uri) continue;
        m_checkStates->set(entry->uri->toString(), entry->state);
        vesk::getGlobal<vesk::ILogManager>()->debug(
            vesk::String(kLogComponent),
            vesk::String::fromStdString("-> selected: " + textOf(entry->uri.get()) + " / " + std::to_string(entry->state)));
    }
    for (long row = 0; row < GetItemCount(); ++row) {
        CItemData* data = getRowData(row);
        int state = 0;
        if (!data || !data->getURI() || !m_checkStates->get(data->getURI()->toString(), state)) continue;
        data->setCheckState(state);
        setRowImage(row, *data);
        if (state == 1) SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
}

// ---- Mouse and keys ----

void CFilesFoldersListCtrl::activateRow(long row, bool* folderOpened) {
    CItemData* data = getRowData(row);
    if (!data || !data->getURI()) return;
    // Held separately because opening a folder clears the rows and may free data; data is not
    // touched after that.
    vesk::P<vesk::IURI> uri = data->getURI();
    if (data->isFolder()) {
        vesk::P<vesk::IURI> folder = toFolderURI(*uri);
        showFolder(folder.get());
        // Tells onKeyDown that the rows it was working through are gone.
        if (folderOpened) *folderOpened = true;
        std::vector<IFilesFoldersListCtrlListener*> listeners = m_listeners;
        for (IFilesFoldersListCtrlListener* l : listeners) l->onFolderOpened(folder.get());
    } else if (m_checkBoxes) {
        toggleCheck(row);
    } else {
        std::vector<IFilesFoldersListCtrlListener*> listeners = m_listeners;
        for (IFilesFoldersListCtrlListener* l : listeners) l->onFileOpened(uri.get());
    }
}

void CFilesFoldersListCtrl::onLeftDown(wxMouseEvent& event) {
    if (isEditingLabel() && m_editControl) {
        // A click elsewhere ends a running edit: text in the editor counts as if Enter had been
        // pressed, while an empty editor cancels. The click is then passed on as usual.
        const bool empty = m_editControl->GetValue().IsEmpty();
        if (!empty) m_enterPressed = true;
        endEdit(empty);
        event.Skip();
        return;
    }
    // The box takes up the first m_imageSide pixels of the picture. A hit there changes the tick
    // and is not passed on, so the selection stays as it was.
    if (m_checkBoxes && event.GetX() < m_imageSide) {
        int flags = 0;
        const long row = HitTest(event.GetPosition(), flags);
        if (row != wxNOT_FOUND) {
            guarded([&] { toggleCheck(row); });
            return;
        }
    }
    event.Skip();
}

void CFilesFoldersListCtrl::onLeftDoubleClick(wxMouseEvent& event) {
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    // Only a double click on empty space goes on to the control's own handling.
    if (row == wxNOT_FOUND) {
        event.Skip();
        return;
    }
    guarded([&] { activateRow(row, nullptr); });
}

void CFilesFoldersListCtrl::onKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    guarded([&] {
        if (key == WXK_RETURN || key == WXK_EXECUTE || key == WXK_NUMPAD_ENTER) {
            // Activating one entry can change the list, so the chosen items are held by reference
            // and each is looked up again before its turn. The run stops when an item has no row
            // any more or a folder has been opened.
            std::vector<vesk::P<CItemData>> chosen;
            for (long row : selectedRows())
                if (CItemData* data = getRowData(row)) chosen.push_back(vesk::P<CItemData>::share(data));
            for (const vesk::P<CItemData>& data : chosen) {
                const long row = rowOfData(data.get());
                if (row == -1) break;
                bool opened = false;
                activateRow(row, &opened);
                if (opened) break;
            }
        } else if (key == WXK_BACK) {
            goUp();
        } else if ((key == 'A' || key == 'a') && event.ControlDown()) {
            selectAll();
        } else if (key == WXK_F2) {
            renameSelected();
        } else if (key == WXK_F5) {
            refresh();
        } else {
            // Keys not used here go on to the control, which needs them for moving about in the
            // list.
            event.Skip();
        }
    });
}

void CFilesFoldersListCtrl::onItemSelected(wxListEvent& event) {
    event.Skip();
    // With check boxes on, listeners hear about ticks from toggleCheck, so a mere selection is not
    // reported.
    if (m_checkBoxes) return;
    CItemData* data = getRowData(event.GetIndex());
    if (!data) return;
    vesk::P<vesk::IURI> uri = data->getURI();
    notifyItemCheckChanged(0, uri.get());
}

void CFilesFoldersListCtrl::onRightDown(wxMouseEvent& event) {
    if (isEditingLabel()) return;
    int flags = 0;
    const long hit = HitTest(event.GetPosition(), flags);
    // With nothing selected, the row under the pointer becomes the selection, so the listeners and
    // the menu refer to it.
    if (GetSelectedItemCount() == 0 && hit != wxNOT_FOUND) SetItemState(hit, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    vesk::P<vesk::IArray> uris = vesk::createArray(10);
    const std::vector<long> rows = selectedRows();
    for (long row : rows)
        if (CItemData* data = getRowData(row)) uris->add(data->getURI().get());
    bool allow = true;
    std::vector<IFilesFoldersListCtrlListener*> listeners = m_listeners;
    // Every listener is asked even after one has refused.
    for (IFilesFoldersListCtrlListener* l : listeners)
        if (!l->canShowContextMenu(event.GetX(), event.GetY(), uris.get())) allow = false;
    if (!allow || !m_fileSystem) return;
    wxMenu menu;
    // An icon that cannot be loaded gives an invalid bitmap, and the entry then appears without a
    // picture instead of failing the whole menu.
    auto menuImage = [&](int stock) {
        try {
            vesk::P<vesk::IURI> uri = vesk::getGlobal<vesk::IIconFactory>()->getStockIconURI(stock);
            return makeRowBitmap(loadRowIcon(m_iconFactory.get(), *uri), false, -1, wxSYS_COLOUR_BTNFACE);
        } catch (...) {
            return wxBitmap();
        }
    };
    if (m_currentFolder) {
        auto* item = new wxMenuItem(&menu, kNewFolderId,
                                    graphics::localizeWx("common.components.wx.CFilesFoldersListCtrl.newfolder", "New folder"));
        wxBitmap image = menuImage(11);
        if (image.IsOk()) item->SetBitmap(image);
        menu.Append(item);
    }
    // Renaming is offered only when the row under the pointer is the one selected row; it is left
    // out for several rows and for a click beside the selection.
    const bool hitSelected = hit != wxNOT_FOUND && std::find(rows.begin(), rows.end(), hit) != rows.end();
    if (hitSelected && rows.size() == 1) {
        if (menu.GetMenuItemCount() > 0) menu.AppendSeparator();
        auto* item = new wxMenuItem(&menu, kRenameId,
                                    graphics::localizeWx("common.components.wx.CFilesFoldersListCtrl.rename", "Rename"));
        wxBitmap image = menuImage(8);
        if (image.IsOk()) item->SetBitmap(image);
        menu.Append(item);
    }
    // PopupMenu returns after the menu has closed, so the menu can live on the stack.
    if (menu.GetMenuItemCount() > 0) PopupMenu(&menu);
}

void CFilesFoldersListCtrl::onNewFolderMenu(wxCommandEvent&) { guarded([&] { newFolder(wxString()); }); }

void CFilesFoldersListCtrl::onRenameMenu(wxCommandEvent&) { guarded([&] { renameSelected(); }); }

}  // namespace common::components::wx

namespace common::components::wx {

// ---- New folder and rename ----

void CFilesFoldersListCtrl::showError(const char* captionKey, const char* caption, const char* messageKey,
                                      const char* message) {
    wxMessageDialog box(this, graphics::localizeWx(messageKey, message),
                        graphics::localizeWx(captionKey, caption), wxOK | wxICON_ERROR);
    box.ShowModal();
}

// Opens the editor on a temporary row; the folder itself is made in finishEndLabelEdit. An empty
// name means the default one, made unique with a number, while a given name comes from a refused
// attempt and is offered unchanged.
void CFilesFoldersListCtrl::newFolder(const wxString& given) {
    if (!m_currentFolder) return;
    const bool named = !given.IsEmpty();
    const wxString name = named ? given : m_defaultFolderName;
    vesk::P<vesk::IURI> base = m_currentFolder;
    try {
        // A shell address may stand for a real directory, so it is resolved first; only a file
        // address can take a new folder.
        if (base->isScheme("shellid")) base = vesk::win32::resolveShellURI(*base);
        if (!base || !base->isScheme("file")) throw vesk::CError("no file folder");
    } catch (...) {
        showError("common.components.wx.CFilesFoldersListCtrl.foldercreatenoaccess.caption", "Could not create folder", "common.components.wx.CFilesFoldersListCtrl.foldercreatenoaccess.message",
                  "No folder can be created here.");
        return;
    }
    vesk::P<vesk::ISystem>& system = vesk::getGlobal<vesk::ISystem>();
    wxString proposed = name;
    // If "New folder" exists, "New folder (1)" is tried, then "(2)", up to 10000. When none is
    // free the exception ends up in the log through guarded.
    if (!named && system->isFolder(resolveName(*base, name.utf8_string()).get())) {
        bool found = false;
        for (int n = 1; n <= 10000 && !found; ++n) {
            const wxString candidate = name + wxString::Format(" (%d)", n);
            if (!system->isFolder(resolveName(*base, candidate.utf8_string()).get())) {
                proposed = candidate;
                found = true;
            }
        }
        if (!found)
            throw vesk::CError(vesk::String::fromStdString(textOf(resolveName(*base, name.utf8_string()).get())),
                               "could not create foldername for uri");
    }
    try {
        // Creating and deleting a probe folder shows whether this place can be written to before
        // the user types a name.
        vesk::P<vesk::IURI> probe = system->createUniqueFolder(base.get(), "tvl", "accesstest");
        system->deleteFolder(probe.get());
    } catch (...) {
        showError("common.components.wx.CFilesFoldersListCtrl.foldercreatenoaccess.caption", "Could not create folder", "common.components.wx.CFilesFoldersListCtrl.foldercreatenoaccess.message",
                  "No folder can be created here.");
        return;
    }
    // The row gets no item data, which marks it as temporary for the clean-up in
    // finishEndLabelEdit.
    const long row = InsertItem(GetItemCount(), proposed, getFolderImageIndex());
    wxRect rect;
    if (GetItemRect(row, rect)) ScrollList(0, rect.GetTop() + 30);
    // These fields have to be set before EditLabel, which raises the begin event at once;
    // onBeginLabelEdit vetoes it unless m_programEdit is true.
    m_creatingFolder = true;
    m_pendingFolderName = proposed;
    m_enterPressed = false;
    m_editRow = row;
    m_programEdit = true;
    m_editControl = EditLabel(row);
    m_programEdit = false;
    if (m_editControl) m_editControl->Bind(wxEVT_KEY_DOWN, &CFilesFoldersListCtrl::onEditKeyDown, this);
}

void CFilesFoldersListCtrl::renameSelected() {
    const std::vector<long> rows = selectedRows();
    if (rows.empty()) return;
    // Only the topmost selected row is renamed, and the others are deselected so that the choice
    // is visible.
    for (size_t i = 1; i < rows.size(); ++i) SetItemState(rows[i], 0, wxLIST_STATE_SELECTED);
    const long row = rows.front();
    CItemData* data = getRowData(row);
    if (!data) return;
    wxRect rect;
    if (GetItemRect(row, rect)) ScrollList(0, rect.GetTop() + 30);
    m_renaming = true;
    m_enterPressed = false;
    m_editRow = row;
    m_programEdit = true;
    m_editControl = EditLabel(row);
    m_programEdit = false;
    // If no editor opened there will be no end event to clear the flag, so it is cleared here.
    if (!m_editControl) {
        m_renaming = false;
        return;
    }
    m_editControl->Bind(wxEVT_KEY_DOWN, &CFilesFoldersListCtrl::onEditKeyDown, this);
    if (!data->isFolder()) {
        const wxString label = m_editControl->GetValue();
        const int dot = label.Find('.', true);
        // Preselects the name without its extension: in "report.pdf" the last dot is at 6, so
        // "report" is marked and typing keeps ".pdf".
        if (dot != wxNOT_FOUND) m_editControl->SetSelection(0, dot);
    }
}

void CFilesFoldersListCtrl::onBeginLabelEdit(wxListEvent& event) {
    if (!m_programEdit) {
        // Every edit goes through renameSelected.
        event.Veto();
        // The rename is queued because a new edit cannot be started from within the begin event
        // just vetoed.
        wxCommandEvent again(EVT_FILES_RENAME_AGAIN);
        AddPendingEvent(again);
    }
}

void CFilesFoldersListCtrl::endEdit(bool cancel) {
    m_programEdit = true;
    EndEditLabel(cancel);
    m_programEdit = false;
}

void CFilesFoldersListCtrl::onEditKeyDown(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (code == WXK_RETURN || code == WXK_EXECUTE || code == WXK_NUMPAD_ENTER) {
        // finishEndLabelEdit needs this to tell Enter from Escape when the end is reported as
        // cancelled. An empty editor takes it back and cancels the edit, and the key is not passed
        // on.
        m_enterPressed = true;
        if (m_editControl && m_editControl->GetValue().IsEmpty()) {
            m_enterPressed = false;
            endEdit(true);
            return;
        }
    }
    event.Skip();
}

void CFilesFoldersListCtrl::onEndLabelEdit(wxListEvent& event) {
    // With the editor pointer already cleared, a second end event for the same edit is ignored.
    if (!m_editControl || !isEditingLabel()) return;
    // The text is copied now because the event no longer exists when the deferred call runs.
    const wxString text = event.IsEditCancelled() ? wxString() : event.GetLabel();
    const long row = m_editRow;
    const bool cancelled = event.IsEditCancelled();
    m_editControl = nullptr;
    // The editor is still finishing: rows change and boxes show once it is gone.
    CallAfter([this, row, cancelled, text] { guarded([&] { finishEndLabelEdit(row, cancelled, text); }); });
}

void CFilesFoldersListCtrl::finishEndLabelEdit(long row, bool cancelled, const wxString& typed) {
    // The edit state is cleared before any box or queued retry, so whatever runs meanwhile no
    // longer sees an edit in progress.
    const bool creating = m_creatingFolder;
    m_creatingFolder = false;
    m_renaming = false;
    m_editRow = -1;
    // A cancelled rename has changed nothing, so there is nothing to undo.
    if (cancelled && !creating) return;
    if (cancelled && !m_enterPressed) {
        // Time has passed since the edit, so the row number is checked, and only a row without
        // data, the temporary one, is deleted.
        if (row >= 0 && row < GetItemCount() && !getRowData(row)) DeleteItem(row);
        wxCommandEvent again(EVT_FILES_REFRESH);
        AddPendingEvent(again);
        return;
    }
    // An end reported as cancelled although Enter was pressed means the proposed name was accepted
    // as it stood.
    wxString name = cancelled ? m_pendingFolderName : typed;
    name.Trim(false);
    if (creating) {
        const std::string bytes = name.utf8_string();
        if (!m_currentFolder) return;
        bool made = false;
        // The test must come before the closing slash is added, since it refuses any slash. It
        // also refuses an empty name, so the look at the last character below has one to read.
        if (isBadName(bytes)) {
            showError("common.components.wx.CFilesFoldersListCtrl.foldererror.caption", "Could not create folder", "common.components.wx.CFilesFoldersListCtrl.foldererror.message",
                      "The folder could not be created.");
        } else {
            vesk::P<vesk::IURI> base = m_currentFolder;
            if (base->isScheme("shellid")) base = vesk::win32::resolveShellURI(*base);
            std::string folderName = bytes;
            if (folderName.back() != '/' && folderName.back() != '\\') folderName.push_back('/');
            vesk::P<vesk::IURI> target = resolveName(*base, folderName);
            made = createFolder(target.get());
        }
        if (made) {
            vesk::P<vesk::IURI> folder = m_currentFolder;
            // Listing the folder again replaces the temporary row with the real entry in its
            // sorted place.
            showFolder(folder.get());
        } else {
            if (row >= 0 && row < GetItemCount() && !getRowData(row)) DeleteItem(row);
            // createFolder or the test above has already shown the reason; the editor then opens
            // again with the refused name.
            wxCommandEvent again(EVT_FILES_FOLDER_AGAIN);
            again.SetString(name);
            AddPendingEvent(again);
        }
        return;
    }
    CItemData* data = row >= 0 && row < GetItemCount() ? getRowData(row) : nullptr;
    if (!data || !data->getURI()) return;
    // The boxes below let other events run, and those may refill the list; this reference keeps
    // the old item readable to the end.
    vesk::P<CItemData> keep = vesk::P<CItemData>::share(data);
    vesk::P<vesk::IURI> entry = data->getURI();
    // The name as it was shown is the name as it is: its bytes that are not UTF-8 stay.
    if (name == displayName(data->getName())) return;
    const std::string bytes = typedNameBytes(*entry, name);
    if (isBadName(bytes)) {
        if (data->isFolder())
            showError("common.components.wx.CFilesFoldersListCtrl.folderrenameerror.caption", "Could not rename folder", "common.components.wx.CFilesFoldersListCtrl.folderrenameerror.message",
                      "The folder could not be renamed.");
        else
            showError("common.components.wx.CFilesFoldersListCtrl.filerenameerror.caption", "Could not rename file", "common.components.wx.CFilesFoldersListCtrl.filerenameerror.message",
                      "The file could not be renamed.");
        wxCommandEvent again(EVT_FILES_RENAME_AGAIN);
        AddPendingEvent(again);
        return;
    }
    std::string newName = bytes;
    bool hiddenExtension = false;
    const std::string oldExt = extensionOf(*entry);
    const std::string shown = lower(data->getName().toStdString());
    if (!data->isFolder() && !oldExt.empty()) {
        // Compared on the extension alone: a name's odd bytes may not survive the URI's decoding.
        const std::string ext = lower(oldExt);
        // An address ending in ".lnk" may be shown without it. With oldExt ".lnk", shown "notes"
        // and typed "memo", the file becomes "memo.lnk" while the row goes on showing "memo".
        if (shown.size() < ext.size() || shown.compare(shown.size() - ext.size(), ext.size(), ext) != 0) {
            newName += oldExt;
            hiddenExtension = true;
        }
    }
    vesk::P<vesk::IURI> parent = entry->getParentURI();
    if (!parent) return;
    // The slash for a folder is added only after the name has been tested, and makes the target a
    // folder address.
    vesk::P<vesk::IURI> target = resolveName(*parent, data->isFolder() ? newName + "/" : newName);
    const std::string newExt = extensionOf(*target);
    // Upper and lower case do not count as a change, so going from ".txt" to ".TXT" brings no
    // question.
    const bool extensionChanged = !data->isFolder() && lower(newExt) != lower(oldExt);
    if (extensionChanged) {
        wxMessageDialog ask(this,
                            graphics::localizeWx("common.components.wx.CFilesFoldersListCtrl.renameFileExtension.message",
                                                 "You are trying to change the file extension. If you change it, the "
                                                 "file might become unusable.\nAre you sure you want to change it?"),
                            graphics::localizeWx("common.components.wx.CFilesFoldersListCtrl.renameFileExtension.caption", "Change file extension?"),
                            wxYES_NO | wxICON_QUESTION);
        if (ask.ShowModal() != wxID_YES) {
            // The row may already show the typed text, so the folder is read again to bring the
            // real name back.
            wxCommandEvent again(EVT_FILES_REFRESH);
            AddPendingEvent(again);
            return;
        }
    }
    if (!renameItem(entry.get(), target.get())) {
        // renameItem has already told the user why, so only the editor is reopened.
        wxCommandEvent again(EVT_FILES_RENAME_AGAIN);
        AddPendingEvent(again);
        return;
    }
    // The tick follows the entry to its new name.
    int state = 0;
    if (m_checkStates->get(entry->toString(), state)) {
        m_checkStates->remove(entry->toString());
        m_checkStates->set(target->toString(), state);
    }
    // A new item is made so that its sort key is worked out from the new name. Times, size, type
    // and picture are carried over, because a rename does not change them unless the extension
    // differs.
    vesk::P<CItemData> renamed = CItemData::create(
        vesk::String::fromStdString(hiddenExtension ? bytes : newName), target.get(), data->getModificationTime(),
        data->getSize(), data->getImageIndex(), data->isFolder(), data->getTypeName());
    renamed->setCheckState(data->getCheckState());
    // Another extension can mean another file type, so icon and type text are read afresh from the
    // renamed file. If the file system returns no object, the old ones stay.
    if (extensionChanged && m_fileSystem) {
        if (vesk::P<vesk::IFileObject> object = m_fileSystem->getFileObject(*target)) {
            vesk::P<vesk::IURI> icon = object->getIconURI(false);
            renamed = CItemData::create(renamed->getName(), target.get(), renamed->getModificationTime(),
                                        renamed->getSize(), getImageIndex(icon.get(), 0, 0, target.get()), false,
                                        typeText(renamed->getName(), object->getTypeDescription(), false));
            renamed->setCheckState(data->getCheckState());
            SetItem(row, 2, graphics::toWx(renamed->getTypeName()));
        }
    }
    // The owning slot is replaced before the control receives the new pointer; until then the
    // row's old pointer stays valid through keep.
    for (auto& slot : m_rowData)
        if (slot.get() == data) slot = renamed;
    SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(renamed.get()));
    SetItemText(row, displayName(renamed->getName()));
    setRowImage(row, *renamed);
    notifyItemCheckChanged(1, target.get());
}

// Shows its own error box in each case of failure, so a false result needs no further message from
// the caller.
bool CFilesFoldersListCtrl::createFolder(const vesk::IURI* uri) {
    vesk::P<vesk::ISystem>& system = vesk::getGlobal<vesk::ISystem>();
    // A file of the same name blocks the folder as well.
    if (system->isFolder(uri) || system->fileExists(uri)) {
        showError("common.components.wx.CFilesFoldersListCtrl.folderexistserror.caption", "Could not create folder", "common.components.wx.CFilesFoldersListCtrl.folderexistserror.message",
                  "Could not create folder. A folder with this name already exist.");
        return false;
    }
    try {
        system->createFolder(uri, true);
    } catch (...) {
        showError("common.components.wx.CFilesFoldersListCtrl.foldererror.caption", "Could not create folder", "common.components.wx.CFilesFoldersListCtrl.foldererror.message",
                  "The folder could not be created.");
        return false;
    }
    std::vector<IFilesFoldersListCtrlListener*> listeners = m_listeners;
    // The listener interface takes a pointer that is not const, hence the cast. The notice goes
    // out only after the folder exists.
    for (IFilesFoldersListCtrlListener* l : listeners) l->onFolderCreated(const_cast<vesk::IURI*>(uri));
    return true;
}

bool CFilesFoldersListCtrl::renameItem(const vesk::IURI* entry, const vesk::IURI* target) {
    vesk::P<vesk::ISystem>& system = vesk::getGlobal<vesk::ISystem>();
    const bool folder = endsWithSlash(entry);
    // Only folders with a file address can be moved here; the others are refused before the disk
    // is asked.
    if (folder && !entry->isScheme("file")) {
        const char* text = "Could not rename folder";
        showError("common.components.wx.CFilesFoldersListCtrl.folderexistserrorrename.caption", text, "common.components.wx.CFilesFoldersListCtrl.folderexistserrorrename.caption", text);
        return false;
    }
    // Evaluated anew at each call: once before the move, and again after a failure to find out
    // whether the name has been taken meanwhile.
    auto exists = [&] { return system->isFolder(target) || system->fileExists(target); };
    auto existsBox = [&] {
        if (folder)
            showError("common.components.wx.CFilesFoldersListCtrl.folderexistserrorrename.caption", "Could not rename folder", "common.components.wx.CFilesFoldersListCtrl.folderexistserrorrename.message",
                      "Could not rename folder. A folder with this name already exist.");
        else
            showError("common.components.wx.CFilesFoldersListCtrl.fileexistserrorrename.caption", "Could not rename file", "common.components.wx.CFilesFoldersListCtrl.fileexistserrorrename.message",
                      "Could not rename file. A file with this name already exist.");
    };
    if (exists()) {
        existsBox();
        return false;
    }
    try {
        if (beforeMoveHook()) beforeMoveHook()(*target);
        // Never replaces: a name taken since the check makes the move fail.
        if (folder)
            system->moveFolder(entry, target, false);
        else
            system->moveFile(entry, target, false);
    } catch (...) {
        // A name that exists now explains the failure better than the general message does.
        if (exists()) {
            existsBox();
        } else if (folder) {
            showError("common.components.wx.CFilesFoldersListCtrl.folderrenameerror.caption", "Could not rename folder", "common.components.wx.CFilesFoldersListCtrl.folderrenameerror.message",
                      "The folder could not be renamed.");
        } else {
            showError("common.components.wx.CFilesFoldersListCtrl.filerenameerror.caption", "Could not rename file", "common.components.wx.CFilesFoldersListCtrl.filerenameerror.message",
                      "The file could not be renamed.");
        }
        return false;
    }
    // Listeners hear of the rename only after the move has succeeded, and get both the old and the
    // new address.
    std::vector<IFilesFoldersListCtrlListener*> listeners = m_listeners;
    for (IFilesFoldersListCtrlListener* l : listeners)
        l->onItemRenamed(const_cast<vesk::IURI*>(entry), const_cast<vesk::IURI*>(target));
    return true;
}

}  // namespace common::components::wx
