// Reordering a list by dragging inside it: the drop target knows only the list's own format, hands
// every move and the drop to the list's owner in the list's coordinates, and refuses other drags.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <wx/frame.h>
#include <wx/listctrl.h>

#include "../../vesk/test/pump_support.h"
#include "med/DropTarget.h"
#include "med_test_support.h"

namespace {

class CDestination : public med::IDropItemsDestination {
public:
    wxDragResult onDropData(wxCoord, wxCoord, const void*, size_t) override {
        ADD_FAILURE() << "never called";
        return wxDragNone;
    }
    wxDragResult onData(wxCoord x, wxCoord y, wxDragResult suggested) override {
        drops.push_back(wxPoint(x, y));
        return suggested == wxDragMove ? wxDragMove : wxDragNone;
    }
    wxDragResult onDragOver(wxCoord x, wxCoord y, wxDragResult) override {
        moves.push_back(wxPoint(x, y));
        return wxDragCopy;
    }
    std::vector<wxPoint> moves, drops;
};

// What the window system hands over at a drop: the list's marker, or nothing when the transfer fails.
class CDroppedTarget : public med::CwxDropTarget {
public:
    CDroppedTarget(med::IDropItemsDestination* destination, bool transfers)
        : CwxDropTarget(destination), m_transfers(transfers) {}
    bool GetData() override {
        if (!m_transfers) return false;
        const unsigned char marker[4] = {5, 0, 0, 0};
        auto* composite = static_cast<wxDataObjectComposite*>(GetDataObject());
        return composite->SetData(wxDataFormat(kFormatName), sizeof marker, marker);
    }

private:
    bool m_transfers;
};

struct SList {
    SList() {
        frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(300, 200));
        list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_ICON);
    }
    ~SList() {
        frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }
    wxFrame* frame;
    wxListCtrl* list;
};

TEST(DropTarget, OffersOnlyTheListFormatWithItsMarker) {
    CDestination destination;
    med::CwxDropTarget target(&destination);
    wxDataObject* data = target.GetDataObject();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->IsSupported(wxDataFormat("tervalon.frlm4.listviewdragobject"), wxDataObject::Set));
    // Files from the file manager, texts and pictures find no format to land in.
    for (const wxDataFormat& other : {wxDataFormat(wxDF_FILENAME), wxDataFormat(wxDF_TEXT),
                                      wxDataFormat(wxDF_UNICODETEXT), wxDataFormat(wxDF_BITMAP)})
        EXPECT_FALSE(data->IsSupported(other, wxDataObject::Set));
    EXPECT_EQ(data->GetFormatCount(wxDataObject::Set), 1u);

    med::CwxDropTarget::CListviewDragDropDataObject marker;
    ASSERT_EQ(marker.GetSize(), 4u);
    const unsigned char expected[4] = {5, 0, 0, 0};
    EXPECT_EQ(std::memcmp(marker.GetData(), expected, 4), 0);
    EXPECT_EQ(marker.GetFormat().GetId(), "tervalon.frlm4.listviewdragobject");
}

TEST(DropTarget, MovesAndTheDropReachTheOwnerInListCoordinates) {
    SList window;
    CDestination destination;
    auto* target = new CDroppedTarget(&destination, true);
    window.list->SetDropTarget(target);  // the list owns it now
    const wxPoint path[] = {{10, 12}, {40, 30}, {80, 64}};
    for (const wxPoint& p : path) EXPECT_EQ(target->OnDragOver(p.x, p.y, wxDragMove), wxDragCopy);
    EXPECT_TRUE(target->OnDrop(80, 64));
    EXPECT_EQ(target->OnData(80, 64, wxDragMove), wxDragMove);
    EXPECT_EQ(destination.moves, std::vector<wxPoint>(std::begin(path), std::end(path)));
    EXPECT_EQ(destination.drops, std::vector<wxPoint>{wxPoint(80, 64)});
}

TEST(DropTarget, AFailedTransferCancelsAndTellsNothing) {
    SList window;
    CDestination destination;
    auto* target = new CDroppedTarget(&destination, false);
    window.list->SetDropTarget(target);
    EXPECT_EQ(target->OnData(5, 5, wxDragMove), wxDragCancel);
    EXPECT_TRUE(destination.drops.empty());
}

}  // namespace

MED_TEST_MAIN("med_droptarget_test")
