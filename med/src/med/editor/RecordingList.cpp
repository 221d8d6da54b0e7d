/*
 * Shows the recording manager's items as a virtual list that stores no row text itself: refresh()
 * copies the items into m_snapshot and sets the row count, and OnGetItemText answers from that
 * copy while the rows share the one icon built in the constructor.
 */
#include "med/editor/RecordingList.h"

#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"

namespace med {

CRecordingList::CRecordingList(wxWindow* parent, wxWindowID id, const vesk::P<CRecordingManager>& manager)
    : wxListView(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_LIST | wxLC_VIRTUAL | wxLC_ALIGN_TOP | wxVSCROLL),
      m_manager(manager) {
    SetBackgroundColour(wxNullColour);
    SetMinSize(wxSize(scaleForDpi(225), -1));
    const int side = scaleForDpi(16);
    m_images = new wxImageList(side, side);
    wxBitmap icon;
    try {
        if (const auto& skin = vesk::getGlobal<CSkinManager>()) {
            if (const auto bitmap = skin->getBitmap("16x16_sfx.png")) icon = bitmap->getBitmap();
            const wxFont font = skin->getFont(8);
            if (font.IsOk()) SetFont(font);
        }
    } catch (...) {
        // Without the skin the rows keep their names.
    }
    // Image 0 must exist, because OnGetItemImage names it for each row; without the skin's icon a
    // plain bitmap of the same size takes its place.
    if (!icon.IsOk()) icon = wxBitmap(side, side);
    if (icon.GetWidth() != side || icon.GetHeight() != side)
        icon = wxBitmap(icon.ConvertToImage().Rescale(side, side, wxIMAGE_QUALITY_HIGH));
    m_images->Add(icon);
    // SetImageList leaves the ownership of the images here, so the destructor detaches them from
    // the control and then deletes them.
    SetImageList(m_images, wxIMAGE_LIST_SMALL);
}

CRecordingList::~CRecordingList() {
    SetImageList(nullptr, wxIMAGE_LIST_SMALL);
    delete m_images;
}

void CRecordingList::refresh() {
    m_snapshot.clear();
    if (m_manager)
        for (int i = 0; i < m_manager->getCount(); ++i) m_snapshot.push_back(m_manager->getRecordingAt(i));
    SetItemCount(long(m_snapshot.size()));
    Refresh();
}

wxString CRecordingList::OnGetItemText(long item, long) const {
    if (item < 0 || size_t(item) >= m_snapshot.size()) return wxString();
    return m_snapshot[size_t(item)]->getDisplayName();
}

int CRecordingList::OnGetItemImage(long) const { return 0; }

}  // namespace med
