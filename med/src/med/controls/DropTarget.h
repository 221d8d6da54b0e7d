// Reordering a list by dragging inside it: the drop target takes only the list's own drag format and
// hands the moves and the drop to the list's owner.
#pragma once

#include <cstdint>

#include <wx/dataobj.h>
#include <wx/dnd.h>

namespace med {

class IDropItemsDestination {
public:
    virtual ~IDropItemsDestination() = default;
    // The dropped payload; the drop target never calls it.
    virtual wxDragResult onDropData(wxCoord x, wxCoord y, const void* data, size_t size) = 0;
    // The drop happened at (x, y), client coordinates of the list.
    virtual wxDragResult onData(wxCoord x, wxCoord y, wxDragResult suggested) = 0;
    // The pointer moves over the list during a drag; answers the effect to show.
    virtual wxDragResult onDragOver(wxCoord x, wxCoord y, wxDragResult suggested) = 0;
};

class CwxDropTarget : public wxDropTarget {
public:
    static constexpr const char* kFormatName = "tervalon.frlm4.listviewdragobject";
    static constexpr int32_t kMarker = 5;

    // The list's drag source offers this format with the 4-byte marker 5; the items themselves are
    // known to the list's owner.
    class CListviewDragDropDataObject : public wxCustomDataObject {
    public:
        CListviewDragDropDataObject();
        ~CListviewDragDropDataObject() override;
    };

    // destination is not owned and must outlive the drop target.
    explicit CwxDropTarget(IDropItemsDestination* destination);

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    bool OnDrop(wxCoord x, wxCoord y) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override;

private:
    IDropItemsDestination* m_destination;
};

}  // namespace med
