/*
 * Accepts drags in the list's own format and passes pointer and drop positions to an
 * IDropItemsDestination. wxWidgets calls OnDragOver during the drag, OnDrop on release and, if
 * that agrees, OnData. The payload is fetched but not handed on, so the destination must know
 * itself which items are being moved.
 */
#include "med/controls/DropTarget.h"

#include <vector>

namespace med {

CwxDropTarget::CListviewDragDropDataObject::CListviewDragDropDataObject()
    : wxCustomDataObject(wxDataFormat(kFormatName)) {
    // Little-endian on every platform the drag source runs on.
    const unsigned char marker[4] = {uint8_t(kMarker), uint8_t(kMarker >> 8), uint8_t(kMarker >> 16),
                                     uint8_t(kMarker >> 24)};
    SetData(sizeof marker, marker);
}

CwxDropTarget::CListviewDragDropDataObject::~CListviewDragDropDataObject() = default;

CwxDropTarget::CwxDropTarget(IDropItemsDestination* destination) : m_destination(destination) {
    auto* composite = new wxDataObjectComposite();
    composite->Add(new CListviewDragDropDataObject(), true);
    // wxDropTarget takes ownership of the composite, and the composite of the format object added
    // to it, so neither is deleted here.
    SetDataObject(composite);
}

wxDragResult CwxDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) {
    return m_destination->onDragOver(x, y, suggested);
}

bool CwxDropTarget::OnDrop(wxCoord x, wxCoord y) { return wxDropTarget::OnDrop(x, y); }

wxDragResult CwxDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult suggested) {
    // GetData copies the drag's bytes into the composite; GetReceivedFormat below means nothing
    // before it.
    if (!GetData()) return wxDragCancel;
    auto* composite = static_cast<wxDataObjectComposite*>(GetDataObject());
    const wxDataFormat format = composite->GetReceivedFormat();
    // Read, not interpreted: the marker only says the drag came from a list.
    std::vector<unsigned char> buffer(composite->GetDataSize(format));
    if (!buffer.empty()) composite->GetDataHere(format, buffer.data());
    return m_destination->onData(x, y, suggested);
}

}  // namespace med
