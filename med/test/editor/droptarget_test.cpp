// Reordering a list by dragging inside it: the drop target knows only the list's own format, hands
// every move and the drop to the list's owner in the list's coordinates, and refuses other drags.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"
#include "med/controls/DropTarget.h"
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
    wxDragResult onDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override {
        moves.push_back(wxPoint(x, y));
        return suggested == wxDragMove ? wxDragMove : wxDragCopy;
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
    for (const wxPoint& p : path) EXPECT_EQ(target->OnDragOver(p.x, p.y, wxDragMove), wxDragMove);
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

// ---- real drags, moved by xdotool on a display of our own

std::string g_display;

std::string run(const std::string& command) { return vesk::test::runOnDisplay(g_display, command + " 2>&1"); }
std::string xy(const wxPoint& p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// A panel that starts a drag of the given data when pressed; the moves and the release come from an
// xdotool run in the background, since the drag loop holds the GUI thread.
class CDragSource : public wxPanel {
public:
    CDragSource(wxWindow* parent, std::function<wxDataObject*()> data) : wxPanel(parent, wxID_ANY), m_data(data) {
        SetBackgroundColour(*wxBLUE);
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
            if (started) return;
            started = true;
            // Detached: the drag loop must run while the moves arrive.
            const std::string detached = "DISPLAY=" + g_display + " sh -c '" + moves + "' >/dev/null 2>&1 &";
            if (std::system(detached.c_str()) != 0) ADD_FAILURE() << "cannot start xdotool";
            std::unique_ptr<wxDataObject> data(m_data());
            wxDropSource source(*data, this);
            result = source.DoDragDrop(wxDrag_AllowMove);
            finished = true;
        });
    }
    std::string moves;
    bool started = false, finished = false;
    wxDragResult result = wxDragError;

private:
    std::function<wxDataObject*()> m_data;
};

struct SDragWindow {
    explicit SDragWindow(std::function<wxDataObject*()> data) {
        frame = new wxFrame(nullptr, wxID_ANY, "drag", wxPoint(0, 0), wxSize(420, 240));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        source = new CDragSource(frame, data);
        list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_ICON);
        sizer->Add(source, 1, wxEXPAND);
        sizer->Add(list, 1, wxEXPAND);
        frame->SetSizer(sizer);
        list->SetDropTarget(new med::CwxDropTarget(&destination));
        frame->Show();
        vesk::test::pumpEvents([&] { return frame->IsShownOnScreen(); }, 5000, true);
        vesk::test::pumpEvents([] { return false; }, 200, true);
    }
    ~SDragWindow() {
        frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 50, true);
    }
    wxPoint onList(int x, int y) const { return list->ClientToScreen(wxPoint(x, y)); }
    // Press on the source; the background run moves over the list in steps and releases there.
    void drag() {
        source->moves = "sleep 0.3; xdotool mousemove " + xy(onList(30, 30)) + " sleep 0.2 mousemove " +
                        xy(onList(50, 40)) + " sleep 0.2 mousemove " + xy(onList(60, 50)) + " sleep 0.3 mouseup 1";
        // A drag nobody ends would hold the test: Escape then.
        struct CWatchdog : public wxTimer {
            void Notify() override { run("xdotool key Escape mouseup 1"); }
        } watchdog;
        watchdog.StartOnce(8000);
        run("xdotool mousemove " + xy(source->ClientToScreen(wxPoint(40, 40))) + " mousedown 1");
        vesk::test::pumpEvents([&] { return source->finished; }, 10000, true);
        watchdog.Stop();
        vesk::test::pumpEvents([] { return false; }, 100, true);
    }
    wxFrame* frame;
    CDragSource* source;
    wxListCtrl* list;
    CDestination destination;
};

TEST(RealDrag, InsideTheListReachesEveryMoveAndOneDropInListCoordinates) {
    if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    SDragWindow window([] { return new med::CwxDropTarget::CListviewDragDropDataObject(); });
    window.drag();
    ASSERT_TRUE(window.source->finished);
    ASSERT_FALSE(window.destination.moves.empty());
    ASSERT_EQ(window.destination.drops.size(), 1u);
    EXPECT_EQ(window.destination.drops[0], wxPoint(60, 50));
    EXPECT_EQ(window.destination.moves.back(), wxPoint(60, 50));
    // The toolkit suggests copying; either way the drag ended in a drop.
    EXPECT_TRUE(window.source->result == wxDragCopy || window.source->result == wxDragMove) << window.source->result;
}

TEST(RealDrag, FilesFromOutsideAreRefused) {
    if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    SDragWindow window([] {
        auto* files = new wxFileDataObject();
        files->AddFile("/tmp/picture.jpg");
        return files;
    });
    window.drag();
    ASSERT_TRUE(window.source->finished);
    EXPECT_TRUE(window.destination.moves.empty());
    EXPECT_TRUE(window.destination.drops.empty());
    EXPECT_NE(window.source->result, wxDragMove);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("GDK_BACKEND", "x11", 1);
    vesk::test::CPrivateDisplay display;
    vesk::test::usePrivateDisplay(display);
    const char* shown = getenv("DISPLAY");
    g_display = shown ? shown : "";
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("med_droptarget_test"));
    return RUN_ALL_TESTS();
}
