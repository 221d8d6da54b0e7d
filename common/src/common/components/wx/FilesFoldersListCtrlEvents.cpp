#include "common/components/wx/FilesFoldersListCtrlEvents.h"

namespace common::components::wx {

const wxEventType EVT_FILES_FOLDERS_LIST_CTRL_ADD = wxNewEventType();
// A type of its own like the others: 0 is no allocated wx event type.
const wxEventType EVT_FILES_FOLDERS_LIST_CTRL_ERROR = wxNewEventType();

CFilesFoldersListCtrlAddEvent::CFilesFoldersListCtrlAddEvent(bool finished, uint64_t generation)
    : wxEvent(-1, EVT_FILES_FOLDERS_LIST_CTRL_ADD), m_finished(finished), m_generation(generation) {}

wxEvent* CFilesFoldersListCtrlAddEvent::Clone() const {
    auto* copy = new CFilesFoldersListCtrlAddEvent(m_finished, m_generation);
    copy->m_items = m_items;
    return copy;
}

}  // namespace common::components::wx
