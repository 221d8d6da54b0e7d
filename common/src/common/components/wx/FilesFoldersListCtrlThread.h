// The worker that lists one folder for the file browser's file list, off the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "vesk/Exception.h"
#include "vesk/FileSystem.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace common::components::wx {

// What the worker copied of one entry; read-only once handed over, so threads may share it.
class CFilesFoldersListCtrlThreadItem : public vesk::CObject {
public:
    static vesk::P<CFilesFoldersListCtrlThreadItem> create();

    vesk::String name;
    vesk::P<vesk::IURI> uri;
    vesk::P<vesk::IURI> openIconURI;
    vesk::P<vesk::IURI> closedIconURI;
    int64_t size = 0;               // -1 for a folder
    int64_t modificationTime = 0;   // 0 for a folder
    bool isFolder = false;
    vesk::String typeName;
};

// All calls come on the worker's thread; onFetchEnded is always the last.
class IFilesFoldersListCtrlThreadListener {
public:
    virtual ~IFilesFoldersListCtrlThreadListener() = default;
    virtual void onFileFetched(const vesk::P<CFilesFoldersListCtrlThreadItem>& item) = 0;
    virtual void onFetchEnded() = 0;
    virtual void onFetchFinished() = 0;
    virtual void onFetchError(const vesk::CException& error) = 0;
};

class CFilesFoldersListCtrlThread : public vesk::CObject {
public:
    static constexpr const char* kUnknownError = "unknown error in file fetcher thread";

    // Starts the worker at once. The listener is not counted: stop the fetch before it goes.
    CFilesFoldersListCtrlThread(IFilesFoldersListCtrlThreadListener* listener,
                                const vesk::P<vesk::IFileSystem>& fileSystem, const vesk::IURI* folderURI);
    ~CFilesFoldersListCtrlThread() override;

    CFilesFoldersListCtrlThread(const CFilesFoldersListCtrlThread&) = delete;
    CFilesFoldersListCtrlThread& operator=(const CFilesFoldersListCtrlThread&) = delete;

    void cancel();
    // Raises std::system_error when the join fails or is asked from the worker itself.
    void cancelAndWait();
    // Lets the walk run to its end and joins the worker.
    void waitUntilDone();
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    void run();
    // Walks the folder; false when it stopped on a cancel (no finished call then).
    bool walk(IFilesFoldersListCtrlThreadListener* listener);

    std::atomic<bool> m_cancelled{false};
    IFilesFoldersListCtrlThreadListener* m_listener;
    vesk::P<vesk::IURI> m_folderURI;
    vesk::P<vesk::IFileSystem> m_fileSystem;
    std::thread m_thread;
};

}  // namespace common::components::wx
