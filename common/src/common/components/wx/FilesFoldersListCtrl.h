// The right-hand pane of the program's file browser: one folder's entries, listed by a worker in batches.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <wx/listctrl.h>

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
    };

    CFilesFoldersListCtrl(wxWindow* parent, wxWindowID id, const vesk::P<vesk::IBase>& context,
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = 0);
    ~CFilesFoldersListCtrl() override;

    void setFileSystem(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory);
    // An empty or null URI clears the list.
    void showFolder(const vesk::IURI* uri);
    void reload();
    // Stops the running fetch and joins its worker; raises vesk::CError when it did not end.
    void waitForFetcher();
    vesk::P<vesk::IURI> getCurrentFolder() const { return m_currentFolder; }
    // The record of a row, or null.
    CItemData* getRowData(long row) const;

    // IFilesFoldersTreeCtrlListener
    void onFileSystemSelected(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory) override {
        setFileSystem(fileSystem, iconFactory);
    }
    void onFolderSelected(vesk::IURI* uri) override { showFolder(uri); }
    void onSelectionStatesChanged(vesk::IArray*) override {}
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
    bool m_startingFetch = false;
    int m_sortColumn = 0;
    bool m_sortAscending = true;
};

}  // namespace common::components::wx
