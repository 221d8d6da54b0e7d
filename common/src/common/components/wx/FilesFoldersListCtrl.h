// The right-hand pane of the program's file browser: one folder's entries, listed by a worker in batches.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "vesk/HashTable.h"

#include "common/components/wx/FilesFoldersCtrlListener.h"
#include "common/components/wx/FilesFoldersListCtrlEvents.h"
#include "common/components/wx/FilesFoldersListCtrlThread.h"

namespace common::components::wx {

class CFilesFoldersListCtrl : public wxListCtrl,
                              public IFilesFoldersTreeCtrlListener,
                              public IFilesFoldersListCtrlThreadListener {
public:
    // A fetch's failure on its way to the GUI thread.
    class CErrorInThread : public wxCommandEvent {
    public:
        CErrorInThread(const vesk::P<vesk::CException>& error, uint64_t generation);
        wxEvent* Clone() const override { return new CErrorInThread(error, generation); }

        vesk::P<vesk::CException> error;
        uint64_t generation;
    };

    // The record behind every row.
    class CItemData : public vesk::CObject {
    public:
        static vesk::P<CItemData> create(const vesk::String& name, const vesk::IURI* uri, int64_t modificationTime,
                                         int64_t size, int imageIndex, bool isFolder, const vesk::String& typeName);

        vesk::P<vesk::IURI> getURI() const { return m_uri; }
        void setURI(const vesk::IURI* uri);
        vesk::String getName() const { return m_name; }
        // The name's place in the natural order ignoring case, made once for the sorts.
        const std::string& getSortKey() const { return m_sortKey; }
        vesk::String getTypeName() const { return m_typeName; }
        int64_t getSize() const { return m_size; }
        int64_t getModificationTime() const { return m_modificationTime; }
        bool isFolder() const { return m_isFolder; }
        int getImageIndex() const { return m_imageIndex; }
        void setImageIndex(int index) { m_imageIndex = index; }
        int getCheckState() const { return m_checkState; }
        void setCheckState(int state) { m_checkState = state; }

    private:
        CItemData(const vesk::String& name, const vesk::IURI* uri, int64_t modificationTime, int64_t size,
                  int imageIndex, bool isFolder, const vesk::String& typeName);

        vesk::P<vesk::IURI> m_uri;
        int m_imageIndex;
        int m_checkState = 0;
        bool m_isFolder;
        int64_t m_modificationTime;
        int64_t m_size;
        vesk::String m_typeName;
        vesk::String m_name;
        std::string m_sortKey;
    };

    // The file object view of a fetched entry that the filters are offered.
    class CSimpleFileObject : public vesk::CObject, public virtual vesk::IFileObject {
    public:
        explicit CSimpleFileObject(const vesk::P<CFilesFoldersListCtrlThreadItem>& item) : m_item(item) {}
        bool isContainer() override { return false; }
        bool isFile() override { return !m_item->isFolder; }
        bool isFolder() override { return m_item->isFolder; }
        bool isBrowsable() override { return false; }
        bool isExpandable() override { return false; }
        vesk::String getName() override { return m_item->name; }
        int64_t getSize() override { return m_item->size; }
        int64_t getAccessTime() override { return m_item->modificationTime; }
        int64_t getModificationTime() override { return m_item->modificationTime; }
        int64_t getCreationTime() override { return m_item->modificationTime; }
        void setCreationTime(int64_t) override {}
        int32_t getAttributes() override { return 0; }
        void setAttributes(int32_t) override {}
        vesk::P<vesk::IURI> getURI() override { return m_item->uri; }
        vesk::P<vesk::IURI> getIconURI(bool open) override {
            return open ? m_item->openIconURI : m_item->closedIconURI;
        }
        vesk::String getTypeDescription() override { return m_item->typeName; }

    private:
        vesk::P<CFilesFoldersListCtrlThreadItem> m_item;
    };

    CFilesFoldersListCtrl(wxWindow* parent, wxWindowID id, const vesk::P<vesk::IBase>& context,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = 0);
    ~CFilesFoldersListCtrl() override;

    void setFileSystem(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory);
    // An empty or null URI clears the list.
    void showFolder(const vesk::IURI* uri);
    void reload();
    void refresh();
    void goUp();
    // A file shows its folder, once listed, with the file's row selected; true when a row matched.
    bool selectURI(const vesk::IURI* uri);
    // Plain mode: the selected rows' URIs; check-box mode: the ticked ones. Holds IURI.
    virtual vesk::P<vesk::IArray> getSelectedURIs();
    void selectAll();
    void setCheckBoxes(bool on);
    bool hasCheckBoxes() const { return m_checkBoxes; }
    void addListener(IFilesFoldersListCtrlListener* listener);
    void removeListener(IFilesFoldersListCtrlListener* listener);
    void addFilter(IFilesFoldersFilter* filter);
    void removeFilter(IFilesFoldersFilter* filter);
    void sortByColumn(int column);
    int getSortColumn() const { return m_sortColumn; }
    bool isSortAscending() const { return m_sortAscending; }

    // Icons and check boxes.
    int getImageIndex(const vesk::IURI* iconURI, int defaultIndex, int offset, const vesk::IURI* rowURI);
    wxBitmap makeRowBitmap(const wxBitmap& icon, bool roomForBox, int boxFlags, int colourIndex);
    int getFolderImageIndex();
    void toggleCheck(long row);
    wxImageList* getRowImageList() const { return m_imageList; }

    // New folder and rename.
    bool isEditingLabel() const { return m_creatingFolder || m_renaming; }
    void newFolder(const wxString& name);
    void renameSelected();
    bool createFolder(const vesk::IURI* uri);
    bool renameItem(const vesk::IURI* entry, const vesk::IURI* target);
    wxTextCtrl* getEditControl() const { return m_editControl; }
    // Tests only: runs just before an entry is moved to its new name.
    static std::function<void(const vesk::IURI& target)>& beforeMoveHook();
    // Stops the running fetch and joins its worker; raises vesk::CError when it did not end.
    void waitForFetcher();
    vesk::P<vesk::IURI> getCurrentFolder() const { return m_currentFolder; }
    vesk::IFileSystem* getFileSystem() const { return m_fileSystem.get(); }
    // The record of a row, or null.
    CItemData* getRowData(long row) const;

    // IFilesFoldersTreeCtrlListener
    void onFileSystemSelected(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory) override {
        setFileSystem(fileSystem, iconFactory);
    }
    void onFolderSelected(vesk::IURI* uri) override { showFolder(uri); }
    void onSelectionStatesChanged(vesk::IArray* states) override;
    void onPathChanged(vesk::IArray*) override {}
    bool canShowContextMenu(int, int, vesk::IURI*) override { return true; }

    // IFilesFoldersListCtrlThreadListener: called on the fetcher's worker.
    void onFileFetched(const vesk::P<CFilesFoldersListCtrlThreadItem>& item) override;
    void onFetchEnded() override;
    void onFetchFinished() override;
    void onFetchError(const vesk::CException& error) override;

private:
    void startFetch(const vesk::IURI* folder);
    void clearRows();
    void postPending(bool finished);
    void addRow(const CFilesFoldersListCtrlThreadItem& item);
    void sortRows();
    void onAddEvent(wxEvent& event);
    void onErrorEvent(wxEvent& event);
    void endBusy(uint64_t generation);
    // Lets the running fetch end and takes in its rows.
    void finishFetch();
    void activateRow(long row, bool* folderOpened);
    long rowOfData(const CItemData* data) const;
    std::vector<long> selectedRows() const;
    void setRowImage(long row, const CItemData& data);
    int addIconImages(const wxBitmap& icon, bool noBox);
    wxBitmap loadRowIcon(vesk::IIconFactory* factory, const vesk::IURI& uri);
    void notifyItemCheckChanged(int state, vesk::IURI* uri);
    void showError(const char* captionKey, const char* caption, const char* messageKey, const char* message);
    void endEdit(bool cancel);
    // Runs a handler's work; what it raises is logged, never let into wx.
    void guarded(const std::function<void()>& work);
    void finishEndLabelEdit(long row, bool cancelled, const wxString& text);

    void onLeftDown(wxMouseEvent& event);
    void onRightDown(wxMouseEvent& event);
    void onLeftDoubleClick(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onItemSelected(wxListEvent& event);
    void onColumnClick(wxListEvent& event);
    void onBeginLabelEdit(wxListEvent& event);
    void onEndLabelEdit(wxListEvent& event);
    void onEditKeyDown(wxKeyEvent& event);
    void onNewFolderMenu(wxCommandEvent& event);
    void onRenameMenu(wxCommandEvent& event);

    vesk::P<vesk::IURI> m_currentFolder;
    vesk::P<vesk::IFileSystem> m_fileSystem;
    vesk::P<vesk::IIconFactory> m_iconFactory;
    vesk::P<vesk::IBase> m_context;
    std::vector<vesk::P<CItemData>> m_rowData;

    std::mutex m_fetcherLock;
    vesk::P<CFilesFoldersListCtrlThread> m_fetcher;
    FetchedItems m_pendingItems;  // the worker's alone
    // Events of a stopped fetch carry an older number and are dropped.
    std::atomic<uint64_t> m_generation{1};
    bool m_busy = false;
    wxImageList* m_imageList = nullptr;
    vesk::P<vesk::TSimpleHashTable<vesk::String, int>> m_iconIndexCache{
        vesk::adopt(new vesk::TSimpleHashTable<vesk::String, int>())};
    // Keyed on the URI's exact text: "a.jpg" and "A.jpg" are two files.
    vesk::P<vesk::TSimpleHashTable<vesk::String, int>> m_checkStates{
        vesk::adopt(new vesk::TSimpleHashTable<vesk::String, int>())};
    int m_imageSide = 16;
    bool m_checkBoxes = false;
    std::vector<IFilesFoldersListCtrlListener*> m_listeners;
    std::vector<IFilesFoldersFilter*> m_filters;
    wxCursor* m_busyCursor = nullptr;
    wxString m_defaultFolderName;
    wxString m_pendingFolderName;
    bool m_programEdit = false;
    bool m_creatingFolder = false;
    bool m_renaming = false;
    bool m_enterPressed = false;
    wxTextCtrl* m_editControl = nullptr;
    long m_editRow = -1;
    uint64_t m_endedGeneration = 0;
    bool m_startingFetch = false;
    int m_sortColumn = 0;
    bool m_sortAscending = true;
};

}  // namespace common::components::wx
