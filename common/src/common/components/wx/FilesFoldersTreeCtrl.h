// The left pane of the program's file browser: the folders of one or more file systems, favourites and
// volumes, loaded one level at a time, with optional check marks for choosing whole folders.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include <wx/cursor.h>
#include <wx/imaglist.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include "common/components/wx/FilesFoldersCtrlListener.h"
#include "common/components/wx/QuickFileSystemNavigatorWindow.h"
#include "vesk/Favourites.h"
#include "vesk/HashTable.h"
#include "vesk/ValueStore.h"
#include "vesk/gui/SkinProvider.h"

namespace common::components::wx {

// All three come from wxNewEventType when the program starts.
extern const wxEventType EVT_FILES_FOLDERS_TREE_CTRL_VOLUME_ADDED;
extern const wxEventType EVT_FILES_FOLDERS_TREE_CTRL_VOLUME_REMOVED;
extern const wxEventType EVT_FILES_FOLDERS_TREE_CTRL_RENAME;

// The same URI with its path ending in "/".
vesk::P<vesk::IURI> toFolderURI(const vesk::IURI& uri);
// The URI of an existing file or folder the user typed, as a URI or a path; null otherwise. Never raises.
vesk::P<vesk::IURI> resolveLocation(const vesk::String& text);

class CFilesFoldersTreeCtrl : public wxTreeCtrl,
                              public IFilesFoldersListCtrlListener,
                              public IQuickFileSystemNavigatorPanelListener {
public:
    // The record of every node.
    class CItemData : public wxTreeItemData {
    public:
        // Keeps a reference to the URI, not a copy.
        CItemData(int fileSystemIndex, const vesk::P<vesk::IURI>& uri);

        int getFileSystemIndex() const { return m_fileSystemIndex; }
        vesk::P<vesk::IURI> getURI() const { return m_uri; }
        // Keeps a private copy.
        void setURI(const vesk::IURI* uri);
        bool isPopulated() const { return m_populated; }
        void setPopulated(bool populated) { m_populated = populated; }
        vesk::String getName() const { return m_name; }
        void setName(const vesk::String& name);
        // The name's place in the natural order ignoring case, made once for the sorts.
        const std::string& getSortKey() const { return m_sortKey; }
        bool isSortByName() const { return m_sortByName; }
        void setSortByName(bool sortByName) { m_sortByName = sortByName; }
        int getOrder() const { return m_order; }
        void setOrder(int order) { m_order = order; }
        bool isMerged() const { return m_merged; }
        void setMerged(bool merged) { m_merged = merged; }
        int getCheckState() const { return m_checkState; }
        void setCheckState(int state) { m_checkState = state; }

        // A private copy, unless an entry of the same text is there already.
        void addSelectedChild(const vesk::IURI* uri);
        void removeSelectedChild(const vesk::IURI* uri);
        void clearSelectedChildren() { m_selectedChildren->clear(); }
        int getSelectedChildCount() const { return m_selectedChildren->getCount(); }
        vesk::IURI* getSelectedChild(int index) const;
        bool hasSelectedChild(const vesk::String& text) const;

    private:
        int m_fileSystemIndex;
        vesk::P<vesk::IURI> m_uri;
        vesk::P<vesk::IArray> m_selectedChildren;
        bool m_populated = false;
        vesk::String m_name;
        std::string m_sortKey;
        bool m_sortByName = true;
        int m_order = -1;
        bool m_merged = false;
        int m_checkState = 0;
        bool m_unused = false;
    };

    // Posted by the tree to itself so that a renamed folder is reloaded after the list's notice returned.
    class CRenameItemCommandEvent : public wxEvent {
    public:
        CRenameItemCommandEvent(const vesk::IURI* oldURI, const vesk::IURI* newURI);
        wxEvent* Clone() const override { return new CRenameItemCommandEvent(m_oldURI.get(), m_newURI.get()); }

        vesk::P<vesk::IURI> getOldURI() const { return m_oldURI; }
        vesk::P<vesk::IURI> getNewURI() const { return m_newURI; }

    private:
        vesk::P<vesk::IURI> m_oldURI;
        vesk::P<vesk::IURI> m_newURI;
    };

    // Hands a file system's volume notices to the tree from whatever thread they come on. The tree
    // detaches it before it unregisters it, so a late notice finds no tree and is dropped.
    class CFileSystemVolumeListenerBridge : public vesk::CObject, public virtual vesk::IFileSystemVolumeListener {
    public:
        explicit CFileSystemVolumeListenerBridge(CFilesFoldersTreeCtrl* tree) : m_tree(tree) {}

        void volumeAdded(vesk::IFileSystem* fileSystem, vesk::IFileSystemVolume* volume) override;
        void volumeRemoved(vesk::IFileSystem* fileSystem, vesk::IFileSystemVolume* volume) override;
        void detach();

    private:
        std::mutex m_lock;
        CFilesFoldersTreeCtrl* m_tree;
    };

    CFilesFoldersTreeCtrl(wxWindow* parent, wxWindowID id, vesk::gui::IBaseSkinProvider* skinProvider,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = wxTR_HAS_BUTTONS, const wxValidator& validator = wxDefaultValidator,
                          const wxString& name = "treeCtrl");
    ~CFilesFoldersTreeCtrl() override;

    void addListener(IFilesFoldersTreeCtrlListener* listener);
    void removeListener(IFilesFoldersTreeCtrlListener* listener);

    void setCheckBoxes(bool on);
    bool hasCheckBoxes() const { return m_checkBoxes; }
    // Takes effect at the next rebuild.
    void setShowFileSystemRoots(bool on) { m_showFileSystemRoots = on; }

    void addFileSystem(const vesk::String& name, vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory,
                       bool first);
    // Raises vesk::CError when the file system was added with another icon factory. Does not rebuild.
    void removeFileSystem(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory);
    void removeAllFileSystems();
    void setFavorites(const vesk::String& name, vesk::IValueStore* store);
    void removeFavorites();

    bool selectURI(const vesk::IURI* uri);
    bool expandURI(const vesk::IURI* uri);
    void selectFirstFileSystem();
    // The selected folder; null when it is virtual, unless allowVirtual.
    vesk::P<vesk::IURI> getSelectedURI(bool allowVirtual);
    // Ticked folders whole and ticked files one by one.
    vesk::P<vesk::IArray> getCheckedURIs();
    void setCheckedURIs(vesk::IArray* uris);

    // The node of a URI, loading levels on the way; never a node of the favourites.
    wxTreeItemId findItem(const vesk::IURI* uri);
    CItemData* getData(const wxTreeItemId& node) const;

    int getFileSystemCount() const { return m_fileSystems->getCount(); }
    vesk::String getFileSystemName(int index) const;
    vesk::IFileSystem* getFileSystem(int index) const;
    vesk::IIconFactory* getIconFactory(int index) const;
    const std::vector<wxTreeItemId>& getRootItems() const { return m_rootItems; }
    int getFavoritesIndex() const { return m_favoritesIndex; }
    vesk::CFavoritesFileSystem* getFavorites() const { return m_favorites.get(); }
    // The favourites menu of the node under a point (selecting it), or null when none shows.
    wxMenu* contextMenuAt(const wxPoint& point);
    // Adds the selected node as a favourite of that name; false when nothing was added.
    bool addSelectedAsFavorite(const wxString& name);
    void removeSelectedFavorite();

    int OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2) override;

    // From any thread: only post.
    virtual void onVolumeAdded();
    virtual void onVolumeRemoved();

    // IFilesFoldersListCtrlListener
    void onFolderOpened(vesk::IURI* uri) override;
    void onItemCheckChanged(int state, vesk::IURI* uri) override;
    void onFolderCreated(vesk::IURI* uri) override;
    void onItemRenamed(vesk::IURI* oldURI, vesk::IURI* newURI) override;
    void onFileOpened(vesk::IURI*) override {}
    bool canShowContextMenu(int, int, vesk::IArray*) override { return true; }

    // IQuickFileSystemNavigatorPanelListener
    void navigateTo(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory, vesk::IURI* uri) override;
    void onEditPath() override {}

protected:
    virtual void onRightDown(wxMouseEvent& event);
    virtual void onLeftDoubleClick(wxMouseEvent& event);
    virtual void onVolumeAddedEvent(wxCommandEvent& event);
    virtual void onVolumeRemovedEvent(wxCommandEvent& event);

private:
    void rebuild();
    void deleteAllNodes();
    void populate(const wxTreeItemId& node);
    void addVolumes(const wxTreeItemId& parent, int fileSystemIndex, int& number);
    wxTreeItemId addChild(const wxTreeItemId& parent, vesk::IFileObject* object, int fileSystemIndex, int number);
    int getIconImageIndex(int fileSystemIndex, const vesk::IURI* iconURI, int defaultIndex);
    int addIconImage(vesk::IIconFactory* factory, const vesk::IURI& iconURI);
    wxTreeItemId searchNode(const wxTreeItemId& node, const vesk::IURI& target);
    void populateDisabled(const wxTreeItemId& node);
    bool isSingleMode() const;
    void announce(const wxTreeItemId& node);
    void rebuildKeepingSelection(bool removed);

    // Check marks.
    bool isRealFolder(const vesk::IURI* uri);
    void updateCheckImage(const wxTreeItemId& node);
    void snapshot(const wxTreeItemId& node);
    void spreadDown(const wxTreeItemId& node);
    void clearBelow(const wxTreeItemId& node, bool self);
    void recompute(const wxTreeItemId& node);
    bool isFullySelected(const wxTreeItemId& node);
    void sendSelectionStates(const wxTreeItemId& node);
    void collectChecked(const wxTreeItemId& node, vesk::IArray* out);
    void tickURI(const vesk::IURI* uri);

    void onExpanding(wxTreeEvent& event);
    void onStateImageClick(wxTreeEvent& event);
    void onSelectionChanged(wxTreeEvent& event);
    void onSelectionTimer(wxTimerEvent& event);
    void onAddFavoriteCommand(wxCommandEvent& event);
    void onRemoveFavoriteCommand(wxCommandEvent& event);
    void onRenameEvent(wxEvent& event);

    template <class Call>
    void notify(Call call) {
        const std::vector<IFilesFoldersTreeCtrlListener*> copy = m_listeners;
        for (IFilesFoldersTreeCtrlListener* listener : copy) call(listener);
    }

    vesk::P<vesk::gui::IBaseSkinProvider> m_skinProvider;
    std::vector<vesk::String> m_fileSystemNames;
    vesk::P<vesk::IArray> m_fileSystems;
    vesk::P<vesk::IArray> m_iconFactories;
    std::vector<wxTreeItemId> m_rootItems;
    int m_favoritesIndex = -1;
    vesk::P<vesk::CFavoritesFileSystem> m_favorites;
    vesk::P<CFileSystemVolumeListenerBridge> m_volumeBridge;
    std::vector<IFilesFoldersTreeCtrlListener*> m_listeners;
    bool m_checkBoxes = false;
    bool m_showFileSystemRoots = false;
    wxImageList* m_imageList = nullptr;
    wxImageList* m_stateImageList = nullptr;
    vesk::P<vesk::TSimpleHashTable<vesk::String, int>> m_iconIndexCache;
    int m_defaultOpenImage = -1;
    int m_defaultClosedImage = -1;
    wxCursor* m_busyCursor = nullptr;
    wxTimer* m_selectionTimer = nullptr;
    // The selection's busy cursor is ours to end, no one else's.
    bool m_selectionBusy = false;
    int m_imageSide = 16;

    wxDECLARE_CLASS(CFilesFoldersTreeCtrl);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace common::components::wx
