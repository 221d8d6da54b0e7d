// The events that carry a fetch's entries and errors from the fetcher's worker to the file list.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/event.h>

#include "common/components/wx/FilesFoldersListCtrlThread.h"

namespace common::components::wx {

// Both types come from wxNewEventType when the program starts.
extern const wxEventType EVT_FILES_FOLDERS_LIST_CTRL_ADD;
extern const wxEventType EVT_FILES_FOLDERS_LIST_CTRL_ERROR;

using FetchedItems = std::vector<vesk::P<CFilesFoldersListCtrlThreadItem>>;

// One batch of fetched entries, in the order the worker fetched them.
class CFilesFoldersListCtrlAddEvent : public wxEvent {
public:
    // generation names the fetch that posted the batch, so the list can drop batches of a stopped fetch.
    explicit CFilesFoldersListCtrlAddEvent(bool finished = false, uint64_t generation = 0);

    wxEvent* Clone() const override;

    void setItems(const FetchedItems& items) { m_items = items; }
    FetchedItems getItems() const { return m_items; }
    // True only on the last batch of a fetch.
    bool isFinished() const { return m_finished; }
    uint64_t getGeneration() const { return m_generation; }

private:
    FetchedItems m_items;
    bool m_finished;
    uint64_t m_generation;
};

}  // namespace common::components::wx
