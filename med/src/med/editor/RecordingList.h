// The editor's list of narration recordings: a virtual list of the manager's items as they were at the
// last refresh.
#pragma once

#include <vector>

#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "med/media/RecordingManager.h"

namespace med {

class CRecordingList : public wxListView {
public:
    CRecordingList(wxWindow* parent, wxWindowID id, const vesk::P<CRecordingManager>& manager);
    ~CRecordingList() override;

    // Takes the manager's items anew; the editor calls it whenever the recordings change.
    void refresh();
    int getSnapshotCount() const { return int(m_snapshot.size()); }

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;

private:
    vesk::P<CRecordingManager> m_manager;
    std::vector<vesk::P<CMusicItem>> m_snapshot;
    wxImageList* m_images = nullptr;
};

}  // namespace med
