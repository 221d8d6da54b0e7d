/*
 * Shows the folders of one or more file systems as a tree, lists a folder when it is first needed,
 * and tells listeners what is selected, ticked and on the path. Adding a file system rebuilds all
 * nodes through populate and addChild; expanding or searching fills further nodes. A selection
 * waits for a timer before announce passes it on. A tick spreads down to the child nodes, while
 * recompute works out the parents up to the root. Nodes hold an index into parallel arrays of
 * names, file systems and icon factories, so nodes and arrays must change together. Volume notices
 * from other threads become queued events.
 */
#include "common/components/wx/FilesFoldersTreeCtrl.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include "graphics/WxText.h"
#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/LogManager.h"
#include "vesk/NumericComparer.h"
#include "vesk/System.h"
#include "vesk/gui/win32/WxFileNames.h"
#include "vesk/win32/FileSystem.h"
#include "wxutil/Utils.h"

namespace common::components::wx {

// These are plain wxEventType values, which carry no event class, so the constructor wraps them in
// wxEventTypeTag when it binds them.
const wxEventType EVT_FILES_FOLDERS_TREE_CTRL_VOLUME_ADDED = wxNewEventType();
const wxEventType EVT_FILES_FOLDERS_TREE_CTRL_VOLUME_REMOVED = wxNewEventType();
const wxEventType EVT_FILES_FOLDERS_TREE_CTRL_RENAME = wxNewEventType();

namespace {

constexpr int kAddFavoriteId = 7010;
constexpr int kRemoveFavoriteId = 7011;
constexpr int kSelectionTimerId = 7012;
const char* const kLogComponent = "common_wx_filedialog";

// Null in gives null out, so optional URIs can be passed without a test.
vesk::P<vesk::IURI> copyOf(const vesk::IURI* uri) {
    return uri ? vesk::adopt<vesk::IURI>(new vesk::CURI(uri)) : vesk::P<vesk::IURI>();
}

// Listeners get an empty URI rather than null when no folder is to be shown; the file list clears
// itself on it.
vesk::P<vesk::IURI> emptyURI() { return vesk::adopt<vesk::IURI>(new vesk::CURI()); }

// A null path becomes an empty string, so the path comparisons below need no null test.
std::string pathOf(const vesk::IURI& uri) {
    const vesk::String path = uri.getPath();
    return path.isNull() ? std::string() : path.toStdString();
}

// Makes paths comparable: "/a" and "/a/" both give "/a/", and an empty path gives "/".
std::string slashed(std::string path) {
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path;
}

// A trailing slash is how this code tells a folder from a file without asking the file system.
// Null counts as no folder.
bool endsWithSlash(const vesk::IURI* uri) {
    if (!uri) return false;
    const std::string path = pathOf(*uri);
    return !path.empty() && path.back() == '/';
}

std::string schemeOf(const vesk::IURI& uri) {
    const vesk::String scheme = uri.getScheme();
    return scheme.isNull() ? std::string() : scheme.toStdString();
}

wxString toWx(const vesk::String& text) {
    return text.isNull() ? wxString() : wxString::FromUTF8(text.toStdString());
}

// A node's text is only shown: the item's URI leads to the file, so a kept byte can show as U+FFFD.
wxString shownName(const vesk::String& name) { return vesk::gui::win32::shownFileName(toWx(name)); }

void logError(const vesk::String& text) {
    vesk::getGlobal<vesk::ILogManager>()->error(vesk::String(kLogComponent), text);
}

void logException(const vesk::CException& e) {
    vesk::getGlobal<vesk::ILogManager>()->error(vesk::String(kLogComponent), e);
}

// Logs whatever was thrown, for handlers that must let nothing escape into wx.
void logCurrentException(const char* where) {
    // The bare throw raises the current exception again to find its type. It works only inside a
    // catch block; with no exception in flight it would end the program.
    try {
        throw;
    } catch (const vesk::CException& e) {
        logException(e);
    } catch (const std::exception& e) {
        logException(vesk::CException(vesk::String::fromStdString(e.what()), vesk::String::makeEmpty()));
    } catch (...) {
        logError(vesk::String::fromStdString(std::string("Error in '") + where + "'"));
    }
}

// Ends a busy cursor it began, also when an exception passes.
class CBusyCursorScope {
public:
    // wx counts busy cursors, so a begin without its end would leave the pointer busy for good.
    explicit CBusyCursorScope(const wxCursor* cursor) { wxBeginBusyCursor(cursor); }
    ~CBusyCursorScope() { wxEndBusyCursor(); }
    CBusyCursorScope(const CBusyCursorScope&) = delete;
    CBusyCursorScope& operator=(const CBusyCursorScope&) = delete;
};

wxBitmap createCheckBoxBitmap(wxWindow* window, int side, int flags) {
    wxBitmap bitmap(side, side);
    wxMemoryDC dc(bitmap);
    // A new bitmap's pixels are undefined and the renderer draws just the box, so the square is
    // first filled with the window colour.
    const wxColour fill = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    dc.SetPen(wxPen(fill));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(0, 0, side, side);
    wxRendererNative::Get().DrawCheckBox(window, dc, wxRect(0, 0, side, side), flags);
    // The bitmap must be released from the DC before others use it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

}  // namespace

// ---- Location functions ----

vesk::P<vesk::IURI> toFolderURI(const vesk::IURI& uri) {
    if (endsWithSlash(&uri)) return copyOf(&uri);
    const vesk::String path = uri.getPath();
    // The URI is rebuilt from its parts because a slash added to its text would land after a query
    // or fragment. Path "/home/a" becomes "/home/a/" and the other parts stay as they were.
    const vesk::String withSlash = vesk::String::fromStdString((path.isNull() ? std::string() : path.toStdString()) + "/");
    return vesk::adopt<vesk::IURI>(new vesk::CURI(uri.getScheme(), withSlash, uri.getHost(), uri.getPortText(),
                                                  uri.getUserInfo(), uri.getQuery(), uri.getFragment()));
}

namespace {

// Gives a copy when the location exists as a file or as a folder, else null.
vesk::P<vesk::IURI> checkLocation(const vesk::IURI& uri) {
    vesk::P<vesk::ISystem>& system = vesk::getGlobal<vesk::ISystem>();
    if (system->fileExists(&uri) || system->isFolder(&uri)) return copyOf(&uri);
    return nullptr;
}

}  // namespace

// Turns typed text into an existing location. Text with one of the four known schemes is taken as
// a URI; anything else, such as "/tmp", is read as a path. Empty text, a missing target and any
// exception all give null, so the caller has one failure to handle.
vesk::P<vesk::IURI> resolveLocation(const vesk::String& text) {
    try {
        if (text.isNull() || text.isEmpty()) return nullptr;
        vesk::CURI parsed(text);
        if (parsed.isScheme("file") || parsed.isScheme("wia") || parsed.isScheme("wpd") || parsed.isScheme("wmd"))
            return checkLocation(parsed);
        vesk::P<vesk::IURI> fromPath = vesk::uriFromPath(text);
        if (!fromPath) return nullptr;
        return checkLocation(*fromPath);
    } catch (...) {
        return nullptr;
    }
}

// ---- Node data and events ----

void CFilesFoldersTreeCtrl::CItemData::setName(const vesk::String& name) {
    // The comparer is built on the first call and then shared. Name and sort key must change
    // together, because OnCompareItems looks at the key alone: a stale key would sort a renamed
    // node under its old name.
    static const vesk::CNumericBasedStringComparer natural(true);
    m_name = name;
    m_sortKey = natural.sortKey(name);
}

// A null URI marks a node that stands for a whole file system; populate lists volumes below such a
// node instead of folders.
CFilesFoldersTreeCtrl::CItemData::CItemData(int fileSystemIndex, const vesk::P<vesk::IURI>& uri)
    : m_fileSystemIndex(fileSystemIndex), m_uri(uri), m_selectedChildren(vesk::createArray(10)) {
    (void)m_unused;
}

void CFilesFoldersTreeCtrl::CItemData::setURI(const vesk::IURI* uri) { m_uri = copyOf(uri); }

// Hands out a plain pointer to an entry of the list, so copy the URI if it must outlive the entry.
vesk::IURI* CFilesFoldersTreeCtrl::CItemData::getSelectedChild(int index) const {
    return vesk::dynamicCast<vesk::IURI>(m_selectedChildren->get(index));
}

// Entries are compared by their full URI text. A folder with its trailing slash and the same
// folder without it are therefore two different entries.
bool CFilesFoldersTreeCtrl::CItemData::hasSelectedChild(const vesk::String& text) const {
    for (int32_t i = 0; i < m_selectedChildren->getCount(); ++i)
        if (vesk::IURI* entry = getSelectedChild(i); entry && entry->toString() == text) return true;
    return false;
}

// Keeps the list free of duplicates, which is why removeSelectedChild can stop at its first hit.
// The entry is a copy, independent of the caller's URI.
void CFilesFoldersTreeCtrl::CItemData::addSelectedChild(const vesk::IURI* uri) {
    if (!uri || hasSelectedChild(uri->toString())) return;
    vesk::P<vesk::IURI> copy = copyOf(uri);
    m_selectedChildren->add(copy.get());
}

void CFilesFoldersTreeCtrl::CItemData::removeSelectedChild(const vesk::IURI* uri) {
    if (!uri) return;
    const vesk::String text = uri->toString();
    for (int32_t i = 0; i < m_selectedChildren->getCount(); ++i)
        if (vesk::IURI* entry = getSelectedChild(i); entry && entry->toString() == text) {
            m_selectedChildren->removeAt(i);
            return;
        }
}

// Both URIs are copied because the event is handled later, when the sender's objects may be gone.
CFilesFoldersTreeCtrl::CRenameItemCommandEvent::CRenameItemCommandEvent(const vesk::IURI* oldURI,
                                                                        const vesk::IURI* newURI)
    : wxEvent(-1, EVT_FILES_FOLDERS_TREE_CTRL_RENAME), m_oldURI(copyOf(oldURI)), m_newURI(copyOf(newURI)) {}

void CFilesFoldersTreeCtrl::CFileSystemVolumeListenerBridge::volumeAdded(vesk::IFileSystem*,
                                                                         vesk::IFileSystemVolume*) {
    // The lock is held for the whole call, so detach cannot finish while a notice is still using
    // the tree. The wait stays short because the tree merely queues an event.
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_tree) m_tree->onVolumeAdded();
}

void CFilesFoldersTreeCtrl::CFileSystemVolumeListenerBridge::volumeRemoved(vesk::IFileSystem*,
                                                                           vesk::IFileSystemVolume*) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_tree) m_tree->onVolumeRemoved();
}

// Once this returns, no notice can reach the tree: a running one has ended and later ones find
// null.
void CFilesFoldersTreeCtrl::CFileSystemVolumeListenerBridge::detach() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_tree = nullptr;
}

// ---- The control ----

wxIMPLEMENT_CLASS(CFilesFoldersTreeCtrl, wxTreeCtrl);

// The ids here must match those given to the timer and the menu items.
wxBEGIN_EVENT_TABLE(CFilesFoldersTreeCtrl, wxTreeCtrl)
    EVT_RIGHT_DOWN(CFilesFoldersTreeCtrl::onRightDown)
    EVT_LEFT_DCLICK(CFilesFoldersTreeCtrl::onLeftDoubleClick)
    EVT_TIMER(kSelectionTimerId, CFilesFoldersTreeCtrl::onSelectionTimer)
    EVT_MENU(kAddFavoriteId, CFilesFoldersTreeCtrl::onAddFavoriteCommand)
    EVT_MENU(kRemoveFavoriteId, CFilesFoldersTreeCtrl::onRemoveFavoriteCommand)
wxEND_EVENT_TABLE()

CFilesFoldersTreeCtrl::CFilesFoldersTreeCtrl(wxWindow* parent, wxWindowID id,
                                             vesk::gui::IBaseSkinProvider* skinProvider, const wxPoint& pos,
                                             const wxSize& size, long style, const wxValidator& validator,
                                             const wxString& name)
    : wxTreeCtrl(parent, id, pos, size, style | wxTR_HAS_BUTTONS | wxTR_TWIST_BUTTONS | wxTR_HIDE_ROOT, validator,
                 name) {
    // Entry i of the names, file systems and icon factories belongs to the same file system, and
    // the nodes store that i. An insert or removal has to touch all three.
    m_fileSystems = vesk::createArray(10);
    m_iconFactories = vesk::createArray(10);
    m_iconIndexCache = vesk::adopt(new vesk::TSimpleHashTable<vesk::String, int>());
    m_imageSide = wxutil::scaleByDPI(16);
    m_imageList = new wxImageList(m_imageSide, m_imageSide, true, 1);
    m_skinProvider = vesk::P<vesk::gui::IBaseSkinProvider>::share(skinProvider);
    m_busyCursor = new wxCursor(wxCURSOR_ARROWWAIT);
    // The file systems get this counted object as their listener instead of the tree, since wx
    // decides when the tree is destroyed.
    m_volumeBridge = vesk::adopt(new CFileSystemVolumeListenerBridge(this));
    // Passes ownership of the list to the tree control, so the destructor does not delete it. The
    // state image list is set differently and stays with this class.
    AssignImageList(m_imageList);
    Bind(wxEVT_TREE_STATE_IMAGE_CLICK, &CFilesFoldersTreeCtrl::onStateImageClick, this);
    Bind(wxEVT_TREE_ITEM_EXPANDING, &CFilesFoldersTreeCtrl::onExpanding, this);
    // Empty handlers that do not call Skip end the event here, so it does not travel on to the
    // parent window.
    Bind(wxEVT_TREE_ITEM_COLLAPSING, [](wxTreeEvent&) {});
    Bind(wxEVT_TREE_ITEM_COLLAPSED, [](wxTreeEvent&) {});
    Bind(wxEVT_TREE_SEL_CHANGED, &CFilesFoldersTreeCtrl::onSelectionChanged, this);
    Bind(wxEVT_TREE_GET_INFO, [](wxTreeEvent&) {});
    Bind(wxEVT_TREE_ITEM_ACTIVATED, [](wxTreeEvent&) {});
    Bind(wxEventTypeTag<wxCommandEvent>(EVT_FILES_FOLDERS_TREE_CTRL_VOLUME_ADDED),
         &CFilesFoldersTreeCtrl::onVolumeAddedEvent, this);
    Bind(wxEventTypeTag<wxCommandEvent>(EVT_FILES_FOLDERS_TREE_CTRL_VOLUME_REMOVED),
         &CFilesFoldersTreeCtrl::onVolumeRemovedEvent, this);
    Bind(wxEventTypeTag<wxEvent>(EVT_FILES_FOLDERS_TREE_CTRL_RENAME), &CFilesFoldersTreeCtrl::onRenameEvent, this);
    // For wx, -1 means no image. For the favourites index it means that there are none.
    m_defaultOpenImage = -1;
    m_defaultClosedImage = -1;
    m_favoritesIndex = -1;
    m_selectionTimer = new wxTimer(this, kSelectionTimerId);
}

CFilesFoldersTreeCtrl::~CFilesFoldersTreeCtrl() {
    // Goes first so that no selection timer can fire into a half-destroyed tree.
    delete m_selectionTimer;
    // onSelectionChanged began this cursor and the timer that would end it is gone.
    if (m_selectionBusy) wxEndBusyCursor();
    // Events sent while the base class takes down its items must not reach handlers of a part that
    // is already destroyed.
    Unbind(wxEVT_TREE_STATE_IMAGE_CLICK, &CFilesFoldersTreeCtrl::onStateImageClick, this);
    Unbind(wxEVT_TREE_ITEM_EXPANDING, &CFilesFoldersTreeCtrl::onExpanding, this);
    Unbind(wxEVT_TREE_SEL_CHANGED, &CFilesFoldersTreeCtrl::onSelectionChanged, this);
    delete m_busyCursor;
    // A notice on its way from a watcher thread must find no tree.
    m_volumeBridge->detach();
    // Has to run before the arrays are cleared below, as this loop finds the file systems through
    // them.
    for (int32_t i = 0; i < m_fileSystems->getCount(); ++i)
        if (vesk::IFileSystem* fs = getFileSystem(i)) fs->removeVolumeListener(m_volumeBridge.get());
    // SetStateImageList does not take ownership, so the list is deleted by hand.
    delete m_stateImageList;
    m_stateImageList = nullptr;
    // The favourites hold the registry array that holds them: break the ring.
    m_favorites.reset();
    m_fileSystems->clear();
    m_iconFactories->clear();
}

// The record belongs to its node and dies with it, so do not keep the pointer across a delete or
// rebuild. The result is null for an invalid node and for the hidden root when several file
// systems are shown, because that root has no record.
CFilesFoldersTreeCtrl::CItemData* CFilesFoldersTreeCtrl::getData(const wxTreeItemId& node) const {
    if (!node.IsOk()) return nullptr;
    return static_cast<CItemData*>(GetItemData(node));
}

vesk::String CFilesFoldersTreeCtrl::getFileSystemName(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_fileSystemNames.size()) return vesk::String();
    return m_fileSystemNames[static_cast<size_t>(index)];
}

// An index outside the array gives null, and callers rely on that instead of checking the range.
vesk::IFileSystem* CFilesFoldersTreeCtrl::getFileSystem(int index) const {
    if (index < 0 || index >= m_fileSystems->getCount()) return nullptr;
    return vesk::dynamicCast<vesk::IFileSystem>(m_fileSystems->get(index));
}

vesk::IIconFactory* CFilesFoldersTreeCtrl::getIconFactory(int index) const {
    if (index < 0 || index >= m_iconFactories->getCount()) return nullptr;
    return vesk::dynamicCast<vesk::IIconFactory>(m_iconFactories->get(index));
}

// A listener added twice is stored twice, and one removeListener call takes out just the first of
// them.
void CFilesFoldersTreeCtrl::addListener(IFilesFoldersTreeCtrlListener* listener) { m_listeners.push_back(listener); }

void CFilesFoldersTreeCtrl::removeListener(IFilesFoldersTreeCtrlListener* listener) {
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end()) m_listeners.erase(it);
}

// Creates or drops the box images. updateCheckImage shows image "check state + 1": 0 gives image 1
// (empty box), 1 gives image 2 (ticked), 2 gives image 3 (ticked but greyed, for partly ticked).
// Image 0 merely fills the first place. A repeated call with the same value changes no images.
void CFilesFoldersTreeCtrl::setCheckBoxes(bool on) {
    m_checkBoxes = on;
    if (on && !m_stateImageList) {
        m_stateImageList = new wxImageList(m_imageSide, m_imageSide, true, 4);
        const int flags[] = {0, 0, wxCONTROL_CHECKED, wxCONTROL_CHECKED | wxCONTROL_DISABLED};
        for (int f : flags) m_stateImageList->Add(createCheckBoxBitmap(this, m_imageSide, f));
        SetStateImageList(m_stateImageList);
    } else if (!on && m_stateImageList) {
        // The control must let go of the list before it is deleted.
        SetStateImageList(nullptr);
        delete m_stateImageList;
        m_stateImageList = nullptr;
    }
}

// With one file system and no wish to show its root, the volumes hang directly below the hidden
// root, and the root itself carries the record.
bool CFilesFoldersTreeCtrl::isSingleMode() const { return m_fileSystems->getCount() == 1 && !m_showFileSystemRoots; }

void CFilesFoldersTreeCtrl::addFileSystem(const vesk::String& name, vesk::IFileSystem* fileSystem,
                                          vesk::IIconFactory* iconFactory, bool first) {
    fileSystem->addVolumeListener(m_volumeBridge.get());
    // In empty arrays front and back are the same place, so the plain append serves the first file
    // system.
    if (first && m_fileSystems->getCount() > 0) {
        m_fileSystemNames.insert(m_fileSystemNames.begin(), name);
        m_fileSystems->insert(0, fileSystem);
        m_iconFactories->insert(0, iconFactory);
    } else {
        m_fileSystemNames.push_back(name);
        m_fileSystems->add(fileSystem);
        m_iconFactories->add(iconFactory);
    }
    // An insert at the front shifts all the other indexes. The nodes store those indexes, so they
    // are thrown away and built anew.
    deleteAllNodes();
    rebuild();
}

void CFilesFoldersTreeCtrl::removeFileSystem(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory) {
    int index = -1;
    for (int32_t i = 0; i < m_fileSystems->getCount(); ++i)
        if (getFileSystem(i) == fileSystem) {
            index = i;
            break;
        }
    if (index < 0) return;
    // Checked before anything is changed, so a wrong factory leaves tree and arrays as they were.
    // The test compares pointers: it must be the very object given to addFileSystem.
    if (getIconFactory(index) != iconFactory)
        throw vesk::CError(vesk::String("icon factory is invalid for this filesystem"), vesk::String::makeEmpty());
    fileSystem->removeVolumeListener(m_volumeBridge.get());
    // The nodes go before the arrays shrink, as their indexes would no longer fit. Nothing is
    // rebuilt here, so the tree is empty until the next rebuild.
    deleteAllNodes();
    m_fileSystemNames.erase(m_fileSystemNames.begin() + index);
    m_fileSystems->removeAt(index);
    m_iconFactories->removeAt(index);
}

void CFilesFoldersTreeCtrl::removeAllFileSystems() {
    for (int32_t i = 0; i < m_fileSystems->getCount(); ++i)
        if (vesk::IFileSystem* fs = getFileSystem(i)) fs->removeVolumeListener(m_volumeBridge.get());
    deleteAllNodes();
    m_fileSystemNames.clear();
    m_fileSystems->clear();
    m_iconFactories->clear();
    // Null tells the listeners to let go of the file system they were last given.
    notify([](IFilesFoldersTreeCtrlListener* l) { l->onFileSystemSelected(nullptr, nullptr); });
}

void CFilesFoldersTreeCtrl::setFavorites(const vesk::String& name, vesk::IValueStore* store) {
    // Old favourites go first, otherwise two sets would stand in the tree.
    removeFavorites();
    // The favourites share the live array of file systems, not a snapshot, so they see later
    // additions. They are then put into that same array themselves.
    m_favorites = vesk::adopt<vesk::CFavoritesFileSystem>(
        new vesk::CFavoritesFileSystem(m_fileSystems, vesk::P<vesk::IValueStore>::share(store)));
    m_favoritesIndex = 0;
    // The last argument puts the favourites at the front, matching the index 0 set above.
    // removeFavorites must name this same global icon factory, because removeFileSystem compares
    // it.
    addFileSystem(name, m_favorites.get(), vesk::getGlobal<vesk::IIconFactory>().get(), true);
}

void CFilesFoldersTreeCtrl::removeFavorites() {
    if (m_favorites) {
        removeFileSystem(m_favorites.get(), vesk::getGlobal<vesk::IIconFactory>().get());
        m_favorites.reset();
    }
    m_favoritesIndex = -1;
}

// The stored root ids point to deleted nodes afterwards, so both are emptied together.
void CFilesFoldersTreeCtrl::deleteAllNodes() {
    DeleteAllItems();
    m_rootItems.clear();
}

// Expects an empty tree, since wx allows one root. The root is hidden, so the first node below it
// is opened to give the user something to see.
void CFilesFoldersTreeCtrl::rebuild() {
    const wxTreeItemId root = AddRoot("", -1, -1);
    populate(root);
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = GetFirstChild(root, cookie);
    if (first.IsOk()) Expand(first);
}

// Adds a node for each root the file system reports. number runs on across calls: it becomes the
// node's place among unsorted siblings, and populate also reads it as the count of nodes made. A
// volume that raises is logged and the loop goes on with the next.
void CFilesFoldersTreeCtrl::addVolumes(const wxTreeItemId& parent, int fileSystemIndex, int& number) {
    vesk::IFileSystem* fs = getFileSystem(fileSystemIndex);
    if (!fs) return;
    vesk::P<vesk::IConstEnum> roots = fs->getRootURIs();
    while (roots && roots->hasMore()) {
        vesk::PC<vesk::IBase> next = roots->nextConst();
        const auto* uri = vesk::dynamicCast<vesk::IURI>(next.get());
        if (!uri) continue;
        try {
            vesk::P<vesk::IFileObject> object = fs->getFileObject(*uri);
            if (object) addChild(parent, object.get(), fileSystemIndex, number++);
        } catch (const vesk::CException& e) {
            logException(e);
        }
    }
}

// Fills one node in one of three ways. The hidden root gets a node per file system; in single mode
// it gets that file system's volumes directly; any other node gets its subfolders, or its volumes
// when it has no URI. Afterwards the children are sorted and take over the node's tick.
void CFilesFoldersTreeCtrl::populate(const wxTreeItemId& node) {
    CBusyCursorScope busy(m_busyCursor);
    int number = 0;
    int added = 0;
    const wxTreeItemId root = GetRootItem();
    if (node == root && !isSingleMode()) {
        m_rootItems.clear();
        for (int32_t i = 0; i < m_fileSystems->getCount(); ++i) {
            auto* data = new CItemData(i, nullptr);
            // The volumes are added a few lines below, so the Expand there must not make
            // onExpanding fill the node a second time.
            data->setPopulated(true);
            data->setSortByName(false);
            vesk::P<vesk::IURI> iconURI = getFileSystem(i)->getIconURI();
            int image = 0;
            try {
                image = getIconImageIndex(i, iconURI.get(), 0);
            } catch (const vesk::CException& e) {
                // Even the fallback icon failed: the node goes without.
                logException(e);
            }
            const wxTreeItemId fsNode = AppendItem(root, toWx(getFileSystemName(i)), image, image, data);
            // Set before Expand, while the node has no children yet.
            SetItemHasChildren(fsNode, true);
            addVolumes(fsNode, i, number);
            Expand(fsNode);
            SortChildren(fsNode);
            m_rootItems.push_back(fsNode);
            SetItemBold(fsNode, true);
            ++added;
        }
    } else if (node == root) {
        addVolumes(root, 0, number);
        auto* data = new CItemData(0, nullptr);
        data->setPopulated(true);
        data->setSortByName(false);
        // In single mode findItem reads the file system index from the root, so the root needs a
        // record. When several file systems are shown the nodes below it have that role.
        SetItemData(root, data);
        m_rootItems.assign(1, root);
        added = number;
    } else {
        CItemData* data = getData(node);
        if (!data) return;
        if (!data->getURI()) {
            addVolumes(node, data->getFileSystemIndex(), number);
        } else {
            vesk::IFileSystem* fs = getFileSystem(data->getFileSystemIndex());
            try {
                vesk::P<vesk::IFileObjectCursor> cursor = fs ? fs->createBrowseCursor(*data->getURI()) : nullptr;
                while (cursor && cursor->moveNext()) {
                    // The inner try covers one entry, so a bad folder is skipped and its siblings
                    // still appear. When moveNext itself raises, the outer catch ends the listing
                    // and keeps what was added.
                    try {
                        if (cursor->isFolder() && cursor->isContainer())
                            addChild(node, cursor.get(), data->getFileSystemIndex(), number++);
                    } catch (const vesk::CException& e) {
                        logException(e);
                    }
                }
            } catch (...) {
                // A folder that cannot be listed (no permission, a vanished mount) shows what it gave.
                logCurrentException("CFilesFoldersTreeCtrl::populate");
            }
        }
        added = number;
    }
    // The top level with several file systems is left unsorted, so they stay in the order they
    // were registered. A node that turned out to be empty loses its expand button.
    if (node != root || isSingleMode()) {
        if (added > 0)
            SortChildren(node);
        else
            SetItemHasChildren(node, false);
    }
    CItemData* data = getData(node);
    // spreadDown reaches only nodes that exist, so children made later take the tick over here. A
    // ticked parent (1) gives ticked children; 0 and 2 give unticked ones.
    if (m_checkBoxes && data) {
        const int childState = data->getCheckState() == 1 ? 1 : 0;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie))
            if (CItemData* c = getData(child)) {
                c->setCheckState(childState);
                updateCheckImage(child);
            }
    }
    // Marked last: if an exception leaves this method earlier, the node stays unpopulated and the
    // next expand tries again.
    if (data) data->setPopulated(true);
}

// Makes the node for one folder or volume. number is its place among siblings that are not sorted
// by name. The tree takes ownership of the record when the node is appended.
wxTreeItemId CFilesFoldersTreeCtrl::addChild(const wxTreeItemId& parent, vesk::IFileObject* object,
                                             int fileSystemIndex, int number) {
    vesk::P<vesk::IURI> closedIcon = object->getIconURI(false);
    vesk::P<vesk::IURI> openIcon = object->getIconURI(true);
    const int normal = getIconImageIndex(fileSystemIndex, closedIcon.get(), m_defaultClosedImage);
    const int selected = getIconImageIndex(fileSystemIndex, openIcon.get(), m_defaultOpenImage);
    const vesk::String name = object->getName();
    vesk::P<vesk::IURI> uri = object->getURI();
    auto* data = new CItemData(fileSystemIndex, uri);
    data->setName(name);
    data->setOrder(number);
    const bool hasChildren = object->isExpandable();
    // With nothing below it, the node counts as filled, which spares a search from listing it.
    if (!hasChildren) data->setPopulated(true);
    CItemData* parentData = getData(parent);
    vesk::P<vesk::IURI> parentURI = parentData ? parentData->getURI() : nullptr;
    // Sorted by name only when both node and parent are "file" URIs. Volumes, shell items and
    // device folders keep the order in which the file system gave them.
    data->setSortByName(uri && schemeOf(*uri) == "file" && parentURI && schemeOf(*parentURI) == "file");
    const wxTreeItemId node = AppendItem(parent, shownName(name), normal, selected, data);
    SetItemHasChildren(node, hasChildren);
    if (m_checkBoxes) updateCheckImage(node);
    return node;
}

// Called by wx from SortChildren. Nodes sorted by number come before nodes sorted by name; numbers
// compare as integers, names through their prepared keys. So siblings numbered 0 and 1 precede a
// named "alpha". On Windows wx calls this override only for a class with its own wx class
// information, which the macro above supplies.
int CFilesFoldersTreeCtrl::OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2) {
    CItemData* a = getData(item1);
    CItemData* b = getData(item2);
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    if (a->isSortByName() != b->isSortByName()) return a->isSortByName() ? 1 : -1;
    if (!a->isSortByName()) return a->getOrder() < b->getOrder() ? -1 : a->getOrder() > b->getOrder() ? 1 : 0;
    const int order = a->getSortKey().compare(b->getSortKey());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Loads an icon and paints it on an opaque square of the window colour. Returns its index in the
// image list, or -1 when no usable bitmap came back.
int CFilesFoldersTreeCtrl::addIconImage(vesk::IIconFactory* factory, const vesk::IURI& iconURI) {
    wxBitmap icon = loadIconBitmap(factory, iconURI, m_imageSide);
    if (!icon.IsOk()) return -1;
    wxBitmap bitmap(m_imageSide, m_imageSide);
    {
        // The inner block ends the DC, which releases the bitmap before it is added to the list.
        wxMemoryDC dc(bitmap);
        const wxColour fill = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        dc.SetPen(wxPen(fill));
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(0, 0, m_imageSide, m_imageSide);
        dc.DrawBitmap(icon, 0, 0, true);
    }
    return m_imageList->Add(bitmap);
}

// Gives the image for an icon URI, loading it once and then answering from the cache. The key is
// the URI text alone, so file systems that use the same icon URI share one image. The default
// comes back when there is no URI, no factory or no bitmap.
int CFilesFoldersTreeCtrl::getIconImageIndex(int fileSystemIndex, const vesk::IURI* iconURI, int defaultIndex) {
    if (!iconURI) return defaultIndex;
    const vesk::String key = iconURI->toString();
    int cached = -1;
    if (m_iconIndexCache->get(key, cached)) return cached;
    vesk::IIconFactory* factory = getIconFactory(fileSystemIndex);
    if (!factory) return defaultIndex;
    int index = -1;
    bool failed = false;
    try {
        index = addIconImage(factory, *iconURI);
    } catch (const vesk::CException& e) {
        logException(e);
        failed = true;
    } catch (const std::exception& e) {
        logException(vesk::CException(vesk::String::fromStdString(e.what()), vesk::String::makeEmpty()));
        failed = true;
    } catch (...) {
        logError(vesk::String::fromStdString("Error in 'CFilesFoldersTreeCtrl::getIconImageIndex' (" +
                                             key.toStdString() + ")"));
        failed = true;
    }
    // The stock icon replaces an icon that raised. An icon that merely gave no bitmap skips this
    // and ends at the default.
    if (failed) {
        // A failing fallback leaves this function.
        vesk::P<vesk::IURI> stock = vesk::getGlobal<vesk::IIconFactory>()->getStockIconURI(1);
        index = addIconImage(factory, *stock);
    }
    if (index == -1) return defaultIndex;
    // A replacement is stored under the original key, so a broken icon is not loaded again for the
    // next node. A default is not stored, so that icon is tried again.
    m_iconIndexCache->set(key, index);
    return index;
}

// ---- Finding nodes ----

void CFilesFoldersTreeCtrl::populateDisabled(const wxTreeItemId& node) {
    CItemData* data = getData(node);
    if (!data || data->isPopulated()) return;
    // Blocks input to the application's top-level windows while a slow folder is listed, until the
    // method returns. It comes after the check, so a filled node does not touch the windows.
    wxWindowDisabler disabler(this);
    populate(node);
}

// Finds the node of a folder, filling nodes on the way where needed. The favourites are passed
// over, so a folder that is also a favourite is found at its real place. An invalid id means not
// found or a null URI.
wxTreeItemId CFilesFoldersTreeCtrl::findItem(const vesk::IURI* uri) {
    if (!uri) return wxTreeItemId();
    vesk::P<vesk::IURI> target = toFolderURI(*uri);
    // A copy, because populate can reassign m_rootItems.
    const std::vector<wxTreeItemId> roots = m_rootItems;
    for (size_t i = 0; i < roots.size(); ++i) {
        if (static_cast<int>(i) == m_favoritesIndex) continue;
        CItemData* data = getData(roots[i]);
        if (!data) continue;
        vesk::IFileSystem* fs = getFileSystem(data->getFileSystemIndex());
        if (!fs || !fs->supportsURI(*target)) continue;
        const wxTreeItemId hit = searchNode(roots[i], *target);
        if (hit.IsOk()) return hit;
    }
    return wxTreeItemId();
}

namespace {

// Portable devices carry their device beside the path; other URIs have none.
std::string devicePartOf(const vesk::IURI& uri) {
    if (!uri.isScheme("wpd") && !uri.isScheme("wmd")) return std::string();
    const vesk::String authority = uri.getAuthority();
    return authority.isNull() ? std::string() : authority.toStdString();
}

}  // namespace

// Searches depth first and returns the node whose path equals the target, with or without a
// trailing slash. Nodes without a URI are entered without a path test.
wxTreeItemId CFilesFoldersTreeCtrl::searchNode(const wxTreeItemId& node, const vesk::IURI& target) {
    CItemData* data = getData(node);
    vesk::P<vesk::IURI> nodeURI = data ? data->getURI() : nullptr;
    const std::string targetPath = pathOf(target);
    if (nodeURI) {
        const std::string nodePath = pathOf(*nodeURI);
        if (slashed(nodePath) == slashed(targetPath)) return node;
        if ((nodeURI->isScheme("wpd") || nodeURI->isScheme("wmd")) && devicePartOf(target) != devicePartOf(*nodeURI))
            return wxTreeItemId();
        // Enters a node only when its path begins the target's path. For "/home/a/" the node
        // "/home/" is entered, while "/usr/" is left without being listed. Shell items have paths
        // of another kind that cannot be compared with a disk path, so they are searched for any
        // "file" target.
        const bool enter = targetPath.compare(0, nodePath.size(), nodePath) == 0 ||
                           (schemeOf(target) == "file" && schemeOf(*nodeURI) == "shellid");
        if (!enter) return wxTreeItemId();
    }
    // The children may not have been listed yet. This reads the disk or device, so the path test
    // above also keeps a search fast.
    populateDisabled(node);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie)) {
        const wxTreeItemId hit = searchNode(child, target);
        if (hit.IsOk()) return hit;
    }
    return wxTreeItemId();
}

// Selecting the node raises the normal selection event, so the listeners hear of the folder after
// the timer's delay, not before this returns.
bool CFilesFoldersTreeCtrl::selectURI(const vesk::IURI* uri) {
    const wxTreeItemId node = findItem(uri);
    if (!node.IsOk()) return false;
    SelectItem(node);
    return true;
}

bool CFilesFoldersTreeCtrl::expandURI(const vesk::IURI* uri) {
    const wxTreeItemId node = findItem(uri);
    if (!node.IsOk()) return false;
    Expand(node);
    return true;
}

// Skips the favourites. In single mode the children are volumes, so the first volume is selected.
void CFilesFoldersTreeCtrl::selectFirstFileSystem() {
    const wxTreeItemId root = GetRootItem();
    if (!root.IsOk()) return;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(root, cookie); child.IsOk(); child = GetNextChild(root, cookie)) {
        CItemData* data = getData(child);
        if (data && data->getFileSystemIndex() != m_favoritesIndex) {
            Expand(child);
            SelectItem(child);
            return;
        }
    }
}

vesk::P<vesk::IURI> CFilesFoldersTreeCtrl::getSelectedURI(bool allowVirtual) {
    CItemData* data = getData(GetSelection());
    if (!data || !data->getURI()) return nullptr;
    vesk::P<vesk::IURI> result = data->getURI();
    // A shell item that stands for a disk folder is turned into its disk URI, which other code can
    // open.
    if (result->isScheme("shellid")) {
        try {
            vesk::P<vesk::IURI> resolved = vesk::win32::resolveShellURI(*result);
            if (resolved) result = resolved;
        } catch (...) {
            // A shell item without disk path stays a "shellid" URI.
        }
    }
    // Tested after the resolving above, so a shell item with a real disk folder is judged by that
    // folder. The caller gets null when the result is still virtual.
    if (!allowVirtual) {
        vesk::IFileSystem* fs = getFileSystem(data->getFileSystemIndex());
        if (fs && fs->isVirtualURI(*result)) return nullptr;
    }
    return copyOf(result.get());
}

// ---- Check marks ----

bool CFilesFoldersTreeCtrl::isRealFolder(const vesk::IURI* uri) {
    // The first file system that supports the URI decides. Null and unsupported URIs count as not
    // real, and such nodes get no check box.
    if (!uri) return false;
    for (int32_t i = 0; i < m_fileSystems->getCount(); ++i) {
        vesk::IFileSystem* fs = getFileSystem(i);
        if (fs && fs->supportsURI(*uri)) return !fs->isVirtualURI(*uri);
    }
    return false;
}

void CFilesFoldersTreeCtrl::updateCheckImage(const wxTreeItemId& node) {
    if (!m_checkBoxes) return;
    CItemData* data = getData(node);
    if (!data || !isRealFolder(data->getURI().get())) return;
    SetItemState(node, data->getCheckState() + 1);
}

// Records all present entries of a folder, files and subfolders, as ticked. The old list is
// cleared only once a cursor is there, so a folder that cannot be opened keeps its list.
void CFilesFoldersTreeCtrl::snapshot(const wxTreeItemId& node) {
    CItemData* data = getData(node);
    if (!data || !data->getURI()) return;
    vesk::IFileSystem* fs = getFileSystem(data->getFileSystemIndex());
    if (!fs) return;
    vesk::P<vesk::IFileObjectCursor> cursor = fs->createCursor(*data->getURI(), vesk::String::makeEmpty());
    if (!cursor) return;
    data->clearSelectedChildren();
    while (cursor->moveNext()) {
        vesk::P<vesk::IURI> entry = cursor->getURI();
        data->addSelectedChild(entry.get());
    }
}

// Unticks all nodes below and forgets their ticked entries. With self false the node's own state
// is left to the caller.
void CFilesFoldersTreeCtrl::clearBelow(const wxTreeItemId& node, bool self) {
    if (self)
        if (CItemData* data = getData(node)) {
            data->setCheckState(0);
            data->clearSelectedChildren();
            updateCheckImage(node);
        }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie))
        clearBelow(child, true);
}

// Copies a full tick or no tick to all existing nodes below. State 2 stops it, since a partly
// ticked folder says nothing about any single child.
void CFilesFoldersTreeCtrl::spreadDown(const wxTreeItemId& node) {
    CItemData* data = getData(node);
    if (!data || data->getCheckState() == 2) return;
    const int state = data->getCheckState();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie)) {
        if (CItemData* c = getData(child)) {
            c->setCheckState(state);
            updateCheckImage(child);
        }
        spreadDown(child);
    }
}

// Lists the folder now and looks for each entry among the ticked ones. With a.txt, b.txt and sub/
// on disk and a.txt and sub/ ticked, b.txt gives false. An empty folder counts as fully selected.
bool CFilesFoldersTreeCtrl::isFullySelected(const wxTreeItemId& node) {
    CItemData* data = getData(node);
    if (!data || !isRealFolder(data->getURI().get())) return false;
    vesk::IFileSystem* fs = getFileSystem(data->getFileSystemIndex());
    vesk::P<vesk::IFileObjectCursor> cursor = fs ? fs->createCursor(*data->getURI(), vesk::String::makeEmpty()) : nullptr;
    if (!cursor) return false;
    bool any = false;
    while (cursor->moveNext()) {
        any = true;
        vesk::P<vesk::IURI> entry = cursor->getURI();
        if (!entry || !data->hasSelectedChild(entry->toString())) return false;
    }
    return !any || data->getSelectedChildCount() > 0;
}

// Works out a node's check state from its child nodes and its ticked entries, then does the same
// for each parent up to the root. Nodes without a URI keep their state but pass the walk on.
void CFilesFoldersTreeCtrl::recompute(const wxTreeItemId& node) {
    if (!m_checkBoxes) return;
    CItemData* data = getData(node);
    if (!data) return;
    bool allUnticked = true, allTicked = true;
    wxTreeItemIdValue cookie;
    // Stops once both answers are no. A node without children leaves both true, so the ticked
    // entries alone decide below.
    for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk() && (allUnticked || allTicked);
         child = GetNextChild(node, cookie)) {
        CItemData* c = getData(child);
        const int state = c ? c->getCheckState() : 0;
        if (state != 0) allUnticked = false;
        if (state != 1) allTicked = false;
    }
    const wxTreeItemId parent = GetItemParent(node);
    if (data->getURI()) {
        const int old = data->getCheckState();
        int state;
        // Gives 1 only if all child nodes are ticked and the folder is fully selected. Two
        // subfolders with states 1 and 2 give 2. With no child ticked, an empty entry list gives
        // 0, and a list holding some of the files gives 2.
        if (!allUnticked)
            state = allTicked ? (isFullySelected(node) ? 1 : 2) : 2;
        else if (data->getSelectedChildCount() == 0)
            state = 0;
        else
            state = isFullySelected(node) ? 1 : 2;
        data->setCheckState(state);
        updateCheckImage(node);
        // The parent's list names partly ticked children too, so the list alone cannot prove a
        // full tick; that is why the child states are checked as well.
        if (parent.IsOk() && state != old)
            if (CItemData* p = getData(parent)) {
                if (state != 0)
                    p->addSelectedChild(data->getURI().get());
                else
                    p->removeSelectedChild(data->getURI().get());
            }
    }
    if (parent.IsOk()) recompute(parent);
}

// Tells the listeners how the entries of this folder are ticked. Recorded entries start with state
// 1, then partly ticked child nodes are set to 2 or added with 2. Entries not in the array are
// unticked.
void CFilesFoldersTreeCtrl::sendSelectionStates(const wxTreeItemId& node) {
    CItemData* data = getData(node);
    if (!data) return;
    vesk::P<vesk::IArray> states = vesk::createArray(10);
    for (int i = 0; i < data->getSelectedChildCount(); ++i) {
        vesk::P<vesk::IBase> state(
            vesk::adopt(new IFilesFoldersCtrlListenerBase::CItemUriSelectionState(data->getSelectedChild(i), 1)));
        states->add(state.get());
    }
    // The child nodes must exist before their states can be read.
    populateDisabled(node);
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie)) {
        CItemData* c = getData(child);
        if (!c || c->getCheckState() != 2 || !c->getURI()) continue;
        const vesk::String text = c->getURI()->toString();
        bool found = false;
        for (int32_t i = 0; i < states->getCount() && !found; ++i) {
            auto* s = vesk::dynamicCast<IFilesFoldersCtrlListenerBase::CItemUriSelectionState>(states->get(i));
            if (s && s->uri && s->uri->toString() == text) {
                s->state = 2;
                found = true;
            }
        }
        if (!found) {
            vesk::P<vesk::IBase> state(
                vesk::adopt(new IFilesFoldersCtrlListenerBase::CItemUriSelectionState(c->getURI().get(), 2)));
            states->add(state.get());
        }
    }
    notify([&](IFilesFoldersTreeCtrlListener* l) { l->onSelectionStatesChanged(states.get()); });
}

// Gathers the ticked locations as briefly as possible. A fully ticked folder stands for everything
// below it and ends the descent; an unticked one adds nothing. With /a/ partly ticked, /a/b/
// ticked and /a/x.txt recorded, the result is /a/b/ and then /a/x.txt.
void CFilesFoldersTreeCtrl::collectChecked(const wxTreeItemId& node, vesk::IArray* out) {
    CItemData* data = getData(node);
    if (data && data->getURI() && isRealFolder(data->getURI().get())) {
        if (data->getCheckState() == 1) {
            vesk::P<vesk::IURI> copy = copyOf(data->getURI().get());
            out->add(copy.get());
            return;
        }
        if (data->getCheckState() == 0) return;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie))
        collectChecked(child, out);
    if (!data) return;
    // In name order, whatever order the file system listed them or the user ticked them in.
    std::vector<std::pair<std::string, vesk::IURI*>> files;
    for (int i = 0; i < data->getSelectedChildCount(); ++i) {
        vesk::IURI* entry = data->getSelectedChild(i);
        // Folders in the list are left out because their own nodes have already reported them.
        if (entry && !endsWithSlash(entry)) files.emplace_back(entry->toString().toStdString(), entry);
    }
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& file : files) {
        vesk::P<vesk::IURI> copy = copyOf(file.second);
        out->add(copy.get());
    }
}

vesk::P<vesk::IArray> CFilesFoldersTreeCtrl::getCheckedURIs() {
    vesk::P<vesk::IArray> out = vesk::createArray(10);
    if (GetRootItem().IsOk()) collectChecked(GetRootItem(), out.get());
    return out;
}

// Ticks a folder from code, without the toggling of a click. A URI with no node is ignored.
void CFilesFoldersTreeCtrl::tickURI(const vesk::IURI* uri) {
    const wxTreeItemId node = findItem(uri);
    CItemData* data = getData(node);
    if (!data) return;
    data->setCheckState(1);
    updateCheckImage(node);
    vesk::P<vesk::IURI> nodeURI = data->getURI();
    notify([&](IFilesFoldersTreeCtrlListener* l) { l->onFolderSelected(nodeURI.get()); });
    snapshot(node);
    spreadDown(node);
    const wxTreeItemId parent = GetItemParent(node);
    if (CItemData* p = getData(parent)) {
        // Must come before recompute, which reads this list to decide whether the parent is fully
        // ticked.
        p->addSelectedChild(nodeURI.get());
        recompute(parent);
    }
}

void CFilesFoldersTreeCtrl::setCheckedURIs(vesk::IArray* uris) {
    for (int32_t i = 0; uris && i < uris->getCount(); ++i)
        if (auto* uri = vesk::dynamicCast<vesk::IURI>(uris->get(i))) tickURI(uri);
}

void CFilesFoldersTreeCtrl::onStateImageClick(wxTreeEvent& event) {
    try {
        const wxTreeItemId node = event.GetItem();
        CItemData* data = getData(node);
        if (!data) return;
        // A click ticks an unticked node. Fully and partly ticked nodes both become unticked.
        const int state = data->getCheckState() == 0 ? 1 : 0;
        data->setCheckState(state);
        updateCheckImage(node);
        vesk::IFileSystem* fs = getFileSystem(data->getFileSystemIndex());
        vesk::IIconFactory* factory = getIconFactory(data->getFileSystemIndex());
        vesk::P<vesk::IURI> uri = data->getURI();
        // The file system is announced before the folder, because the file list needs it to show
        // that folder.
        notify([&](IFilesFoldersTreeCtrlListener* l) { l->onFileSystemSelected(fs, factory); });
        notify([&](IFilesFoldersTreeCtrlListener* l) { l->onFolderSelected(uri.get()); });
        if (state == 1) {
            snapshot(node);
        } else {
            data->clearSelectedChildren();
            clearBelow(node, false);
        }
        const wxTreeItemId parent = GetItemParent(node);
        if (CItemData* p = getData(parent)) {
            // The parent's list is brought up to date before recompute reads it.
            if (state == 1)
                p->addSelectedChild(uri.get());
            else
                p->removeSelectedChild(uri.get());
        }
        spreadDown(node);
        if (parent.IsOk()) recompute(parent);
        // Comes last, so the listeners see the states after all nodes have settled.
        sendSelectionStates(node);
    } catch (...) {
        logCurrentException("CFilesFoldersTreeCtrl::onStateImageClick");
    }
}

// Takes over a tick made in the file list. The selected node is taken to be the folder whose
// entries the list shows.
void CFilesFoldersTreeCtrl::onItemCheckChanged(int state, vesk::IURI* uri) {
    if (!m_checkBoxes || !uri) return;
    const wxTreeItemId node = GetSelection();
    CItemData* data = getData(node);
    if (!data) return;
    const bool folder = endsWithSlash(uri);
    if (state == 1) {
        data->addSelectedChild(uri);
        if (folder) {
            // The ticked folder may have no node yet, so the children are listed before the search
            // for it.
            populateDisabled(node);
            const std::string path = slashed(pathOf(*uri));
            wxTreeItemId match;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = GetFirstChild(node, cookie); child.IsOk(); child = GetNextChild(node, cookie))
                if (CItemData* c = getData(child); c && c->getURI() && slashed(pathOf(*c->getURI())) == path) {
                    match = child;
                    break;
                }
            if (!match.IsOk()) return;
            getData(match)->setCheckState(1);
            updateCheckImage(match);
        }
    } else {
        data->removeSelectedChild(uri);
        if (folder && state == 0) {
            // An unticked folder also loses the marks on its own node and on everything below it.
            const wxTreeItemId own = findItem(uri);
            if (own.IsOk()) clearBelow(own, true);
        }
    }
    recompute(node);
    // recompute has settled the node's state by now. If that is 1 or 0 the children follow it; for
    // a partly ticked node this does nothing.
    spreadDown(node);
}

// ---- Selection ----

void CFilesFoldersTreeCtrl::onSelectionChanged(wxTreeEvent&) {
    // The listeners first get an empty folder, which clears the file list at once. The real folder
    // follows 400 ms after the last change, so running through the tree with the arrow keys does
    // not list every folder passed.
    vesk::P<vesk::IURI> empty = emptyURI();
    notify([&](IFilesFoldersTreeCtrlListener* l) { l->onFolderSelected(empty.get()); });
    m_selectionTimer->Stop();
    m_selectionTimer->StartOnce(400);
    // Further changes before the timer fires find the cursor already busy, so one begin is matched
    // by the one end in onSelectionTimer or the destructor.
    if (!wxIsBusy()) {
        wxBeginBusyCursor(m_busyCursor);
        m_selectionBusy = true;
    }
}

void CFilesFoldersTreeCtrl::onSelectionTimer(wxTimerEvent&) {
    // Ended before announcing, so an exception there cannot leave the cursor busy.
    if (m_selectionBusy) {
        m_selectionBusy = false;
        wxEndBusyCursor();
    }
    try {
        const wxTreeItemId node = GetSelection();
        if (node.IsOk()) announce(node);
    } catch (...) {
        logCurrentException("CFilesFoldersTreeCtrl::onSelectionTimer");
    }
}

// Tells the listeners about the selected node in a fixed order: file system, folder, check states,
// path.
void CFilesFoldersTreeCtrl::announce(const wxTreeItemId& node) {
    CItemData* data = getData(node);
    if (!data) return;
    vesk::P<vesk::IURI> uri = data->getURI();
    if (uri) {
        vesk::IFileSystem* fs = getFileSystem(data->getFileSystemIndex());
        vesk::IIconFactory* factory = getIconFactory(data->getFileSystemIndex());
        notify([&](IFilesFoldersTreeCtrlListener* l) { l->onFileSystemSelected(fs, factory); });
        vesk::P<vesk::IURI> folder = toFolderURI(*uri);
        notify([&](IFilesFoldersTreeCtrlListener* l) { l->onFolderSelected(folder.get()); });
        // A ticked folder is listed again, so files that appeared since the tick count as ticked
        // too.
        if (data->getCheckState() == 1) snapshot(node);
        sendSelectionStates(node);
        std::vector<wxTreeItemId> chain;
        const wxTreeItemId root = GetRootItem();
        // Walks from the node up to, but not including, the hidden root. The array is then filled
        // in reverse, so the path starts with the outermost level.
        for (wxTreeItemId n = node; n.IsOk() && n != root; n = GetItemParent(n)) chain.push_back(n);
        vesk::P<vesk::IArray> path = vesk::createArray(10);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            CItemData* d = getData(*it);
            // A file system node has no URI, so its level in the path gets an empty one.
            vesk::P<vesk::IURI> levelURI = d && d->getURI() ? d->getURI() : emptyURI();
            vesk::P<vesk::IBase> item(vesk::adopt(new CQuickFileSystemNavigatorItem(
                vesk::String::fromStdString(GetItemText(*it).utf8_string()), fs, factory, levelURI.get())));
            path->add(item.get());
        }
        notify([&](IFilesFoldersTreeCtrlListener* l) { l->onPathChanged(path.get()); });
        return;
    }
    // A file system node has no folder to show, so its first child is selected instead, which
    // starts a new round through the timer. Without children the listeners get an empty folder.
    wxTreeItemIdValue cookie;
    const wxTreeItemId first = GetFirstChild(node, cookie);
    if (first.IsOk()) {
        SelectItem(first);
        return;
    }
    vesk::P<vesk::IURI> empty = emptyURI();
    notify([&](IFilesFoldersTreeCtrlListener* l) { l->onFolderSelected(empty.get()); });
}

void CFilesFoldersTreeCtrl::onExpanding(wxTreeEvent& event) {
    try {
        const wxTreeItemId node = event.GetItem();
        CItemData* data = getData(node);
        // Nodes are created with an expand button but no children; the children are listed here,
        // just before wx opens the node.
        if (data && !data->isPopulated()) populateDisabled(node);
    } catch (...) {
        logCurrentException("CFilesFoldersTreeCtrl::onExpanding");
    }
}

void CFilesFoldersTreeCtrl::onLeftDoubleClick(wxMouseEvent& event) {
    int flags = 0;
    const wxTreeItemId node = HitTest(event.GetPosition(), flags);
    if (!node.IsOk()) return;
    SelectItem(node);
    CItemData* data = getData(node);
    if (!data) return;
    // Folder URIs alone are opened, so a double click on a file system node does no more than
    // select it.
    if (endsWithSlash(data->getURI().get()) && !IsExpanded(node)) Expand(node);
    // Not passed on: a double click never collapses a node.
}

// Builds the menu for a point, or gives null when none should be shown; the caller owns the
// result. The menu stays without items when a folder already supported by the favourites is
// clicked elsewhere in the tree.
wxMenu* CFilesFoldersTreeCtrl::contextMenuAt(const wxPoint& point) {
    int flags = 0;
    const wxTreeItemId node = HitTest(point, flags);
    if (!node.IsOk()) return nullptr;
    // The menu commands work on the selection, so the clicked node must become selected first.
    SelectItem(node);
    CItemData* data = getData(node);
    vesk::P<vesk::IURI> uri = data ? data->getURI() : nullptr;
    bool show = true;
    // Every listener is asked, even after one said no.
    notify([&](IFilesFoldersTreeCtrlListener* l) {
        if (!l->canShowContextMenu(point.x, point.y, uri.get())) show = false;
    });
    if (!show || !m_favorites || !endsWithSlash(uri.get())) return nullptr;
    auto menu = std::make_unique<wxMenu>(wxString());
    if (!m_favorites->supportsURI(*uri)) {
        menu->Append(kAddFavoriteId, graphics::localizeWx("common.components.wx.CFilesFoldersTreeCtrl.AddToFavorites",
                                                          "Add to favorites"),
                     wxEmptyString, wxITEM_NORMAL);
    } else if (data->getFileSystemIndex() == m_favoritesIndex) {
        menu->Append(kRemoveFavoriteId,
                     graphics::localizeWx("common.components.wx.CFilesFoldersTreeCtrl.RemoveFromFavorites",
                                          "Remove from favorites"),
                     wxEmptyString, wxITEM_NORMAL);
    }
    return menu.release();
}

void CFilesFoldersTreeCtrl::onRightDown(wxMouseEvent& event) {
    try {
        // PopupMenu returns after the menu has closed, so the pointer keeps it alive long enough.
        std::unique_ptr<wxMenu> menu(contextMenuAt(event.GetPosition()));
        // GTK shows an empty menu as a stray sliver: no item, no menu.
        if (menu && menu->GetMenuItemCount() > 0) PopupMenu(menu.get(), event.GetPosition());
    } catch (...) {
        logCurrentException("CFilesFoldersTreeCtrl::onRightDown");
    }
}

// Stores the selected folder under the given name and shows it below the favourites. Returns false
// without a change when there is no name, no favourites node or no folder that can be read.
bool CFilesFoldersTreeCtrl::addSelectedAsFavorite(const wxString& name) {
    if (name.empty() || !m_favorites || m_favoritesIndex < 0 ||
        static_cast<size_t>(m_favoritesIndex) >= m_rootItems.size())
        return false;
    CItemData* data = getData(GetSelection());
    if (!data || !data->getURI()) return false;
    vesk::IFileSystem* fs = getFileSystem(data->getFileSystemIndex());
    if (!fs) return false;
    vesk::P<vesk::IFileObject> object = fs->getFileObject(*data->getURI());
    if (!object) return false;
    vesk::P<vesk::IURI> iconURI;
    // Locations on other file systems get that file system's icon. For "file" and "shellid" the
    // null leaves the choice to the favourites.
    if (!data->getURI()->isScheme("file") && !data->getURI()->isScheme("shellid")) iconURI = fs->getIconURI();
    vesk::P<vesk::IFileObject> favorite = m_favorites->addFavorite(
        object.get(), vesk::String::fromStdString(name.utf8_string()), iconURI.get(), nullptr);
    if (!favorite) return false;
    const wxTreeItemId parent = m_rootItems[static_cast<size_t>(m_favoritesIndex)];
    addChild(parent, favorite.get(), m_favoritesIndex, 0);
    SortChildren(parent);
    Expand(parent);
    return true;
}

void CFilesFoldersTreeCtrl::onAddFavoriteCommand(wxCommandEvent&) {
    try {
        CItemData* data = getData(GetSelection());
        if (!data || !data->getURI()) return;
        vesk::IFileSystem* fs = getFileSystem(data->getFileSystemIndex());
        vesk::P<vesk::IFileObject> object = fs ? fs->getFileObject(*data->getURI()) : nullptr;
        if (!object) return;
        const wxString answer = wxGetTextFromUser(
            toWx(vesk::localize(vesk::String("common.CFilesFoldersTreeCtrl.Name.Title"), vesk::String("Name:"))),
            toWx(vesk::localize(vesk::String("common.CFilesFoldersTreeCtrl.Name.Caption"),
                                vesk::String("Insert Folder Name"))),
            toWx(object->getName()), this, wxDefaultCoord, wxDefaultCoord, true);
        // wx returns an empty string on cancel, so cancelling and clearing the name both end here.
        if (answer.empty()) return;
        addSelectedAsFavorite(answer);
    } catch (...) {
        logCurrentException("CFilesFoldersTreeCtrl::onAddFavoriteCommand");
    }
}

// Removes the favourite from the store first, then its node.
void CFilesFoldersTreeCtrl::removeSelectedFavorite() {
    const wxTreeItemId node = GetSelection();
    CItemData* data = getData(node);
    if (!data || !data->getURI() || !m_favorites) return;
    // This reference keeps the URI usable after the node and its record are deleted.
    vesk::P<vesk::IURI> uri = data->getURI();
    m_favorites->removeFavorite(*uri);
    const size_t index = static_cast<size_t>(data->getFileSystemIndex());
    if (index >= m_rootItems.size()) return;
    const wxTreeItemId parent = m_rootItems[index];
    const vesk::String text = uri->toString();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
        if (CItemData* c = getData(child); c && c->getURI() && c->getURI()->toString() == text) {
            // Deleting a child makes the loop's cookie invalid, so the method returns at once.
            Delete(child);
            return;
        }
}

void CFilesFoldersTreeCtrl::onRemoveFavoriteCommand(wxCommandEvent&) {
    try {
        removeSelectedFavorite();
    } catch (...) {
        logCurrentException("CFilesFoldersTreeCtrl::onRemoveFavoriteCommand");
    }
}

// ---- Volumes ----

void CFilesFoldersTreeCtrl::onVolumeAdded() {
    // May run on a watcher's thread, where the tree must not be touched. QueueEvent is made for
    // that: it takes ownership of the event and the GUI thread rebuilds later.
    QueueEvent(new wxCommandEvent(EVT_FILES_FOLDERS_TREE_CTRL_VOLUME_ADDED, 0));
}

void CFilesFoldersTreeCtrl::onVolumeRemoved() {
    QueueEvent(new wxCommandEvent(EVT_FILES_FOLDERS_TREE_CTRL_VOLUME_REMOVED, 0));
}

// Builds the whole tree anew after a volume change and selects the same folder again if it is
// still there.
void CFilesFoldersTreeCtrl::rebuildKeepingSelection(bool removed) {
    vesk::P<vesk::IURI> remembered;
    if (CItemData* data = getData(GetSelection()); data && data->getURI()) {
        try {
            vesk::IFileSystem* fs = getFileSystem(data->getFileSystemIndex());
            // A folder on a removed volume gives no object or raises. In both cases nothing is
            // remembered and nothing is selected again.
            if (fs && fs->getFileObject(*data->getURI())) remembered = copyOf(data->getURI().get());
        } catch (...) {
            remembered.reset();
        }
    }
    {
        wxBusyCursor busy(wxHOURGLASS_CURSOR);
        // Hides the half-built tree. The catch below swallows everything so that Thaw is reached;
        // otherwise the control would stay frozen.
        Freeze();
        try {
            deleteAllNodes();
            rebuild();
            if (remembered) {
                const wxTreeItemId node = findItem(remembered.get());
                if (node.IsOk()) SelectItem(node);
            }
        } catch (...) {
            logCurrentException("CFilesFoldersTreeCtrl::rebuildKeepingSelection");
        }
        Thaw();
    }
    // Makes the listeners drop a file system that may have lost its volume. If a folder was
    // selected again, the timer announces it after this, and they get their file system back.
    if (removed) notify([](IFilesFoldersTreeCtrlListener* l) { l->onFileSystemSelected(nullptr, nullptr); });
}

void CFilesFoldersTreeCtrl::onVolumeAddedEvent(wxCommandEvent&) { rebuildKeepingSelection(false); }

void CFilesFoldersTreeCtrl::onVolumeRemovedEvent(wxCommandEvent&) { rebuildKeepingSelection(true); }

// ---- Notices from the list and the path bar ----

void CFilesFoldersTreeCtrl::onFolderOpened(vesk::IURI* uri) {
    // The tree follows a folder opened in the file list. Selecting it sends the folder back to the
    // listeners in the usual way.
    const wxTreeItemId node = findItem(uri);
    if (node.IsOk()) SelectItem(node);
}

void CFilesFoldersTreeCtrl::onFolderCreated(vesk::IURI* uri) {
    if (!uri) return;
    vesk::P<vesk::IURI> parentURI = uri->getParentURI();
    const wxTreeItemId parent = findItem(parentURI.get());
    CItemData* data = getData(parent);
    // An unlisted parent needs no new node, as it will find the folder when it is listed.
    if (!data || !data->isPopulated()) return;
    vesk::IFileSystem* fs = getFileSystem(data->getFileSystemIndex());
    vesk::P<vesk::IFileObject> object = fs ? fs->getFileObject(*uri) : nullptr;
    if (!object) return;
    // Counts direct children alone, so a parent with three children gives the new node number 3,
    // after the existing 0 to 2.
    const wxTreeItemId node =
        addChild(parent, object.get(), data->getFileSystemIndex(), static_cast<int>(GetChildrenCount(parent, false)));
    auto* fresh = new CItemData(data->getFileSystemIndex(), toFolderURI(*uri));
    // Left unpopulated so that a later expand or search lists the folder.
    fresh->setPopulated(false);
    fresh->setSortByName(false);
    SetItemData(node, fresh);
}

void CFilesFoldersTreeCtrl::onItemRenamed(vesk::IURI* oldURI, vesk::IURI* newURI) {
    if (!oldURI || !newURI) return;
    vesk::P<vesk::IURI> parentURI = oldURI->getParentURI();
    CItemData* data = getData(findItem(parentURI.get()));
    // The rename handler looks for the node under its old URI. That node exists only if the parent
    // was listed before the rename; otherwise a later listing finds the new name by itself.
    if (!data || !data->isPopulated()) return;
    // Queued, so the tree changes after the caller has finished its own work on the rename.
    QueueEvent(new CRenameItemCommandEvent(oldURI, newURI));
}

void CFilesFoldersTreeCtrl::onRenameEvent(wxEvent& raw) {
    try {
        auto& event = static_cast<CRenameItemCommandEvent&>(raw);
        vesk::P<vesk::IURI> oldURI = event.getOldURI();
        vesk::P<vesk::IURI> newURI = event.getNewURI();
        const wxTreeItemId node = findItem(oldURI.get());
        CItemData* data = getData(node);
        if (!data) return;
        // The child nodes carry URIs with the old path, so they are removed and listed again under
        // the new one.
        DeleteChildren(node);
        data->setPopulated(false);
        vesk::P<vesk::IURI> folder = toFolderURI(*newURI);
        data->setURI(folder.get());
        vesk::IFileSystem* fs = getFileSystem(data->getFileSystemIndex());
        // Without a file object the node keeps its old text, while its URI is already the new one.
        if (vesk::P<vesk::IFileObject> object = fs ? fs->getFileObject(*newURI) : nullptr) {
            data->setName(object->getName());
            SetItemText(node, shownName(object->getName()));
        }
        populateDisabled(node);
        Expand(node);
        const wxTreeItemId parent = GetItemParent(node);
        // The parent records ticked children by URI text, so the old entry is exchanged for the
        // new; otherwise the renamed folder would count as unticked there.
        if (data->getCheckState() != 0)
            if (CItemData* p = getData(parent)) {
                p->removeSelectedChild(oldURI.get());
                p->addSelectedChild(folder.get());
            }
    } catch (...) {
        logCurrentException("CFilesFoldersTreeCtrl::onRenameEvent");
    }
}

// The file system and icon factory are not needed, because findItem works out the file system from
// the URI.
void CFilesFoldersTreeCtrl::navigateTo(vesk::IFileSystem*, vesk::IIconFactory*, vesk::IURI* uri) {
    const wxTreeItemId node = findItem(uri);
    if (node.IsOk()) SelectItem(node);
}

}  // namespace common::components::wx
