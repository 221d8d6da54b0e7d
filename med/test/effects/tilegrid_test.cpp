// The owner-drawn tile grid: tiles flow into columns of the spacing, the hit test and tile rectangles
// follow scrolling, clicks select and double clicks and Enter activate with the list control's events.
#include <gtest/gtest.h>

#include <set>

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include "../../../vesk/test/pump_support.h"
#include "med/controls/TileGrid.h"
#include "med_test_support.h"

namespace {

// The 50 x 40 tile size is the basis of the coordinates in these tests. OnGetItemText is const, so
// the set of rows it was asked for has to be mutable; only the painting test reads it.
class Grid : public med::CTileGrid {
public:
    explicit Grid(wxWindow* parent) : med::CTileGrid(parent, 77, wxSize(50, 40)) {}
    wxString OnGetItemText(long row) const override {
        asked.insert(row);
        return wxString::Format("t%ld", row);
    }
    mutable std::set<long> asked;
};

class TileGrid : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(300, 200));
        // A frame's only child fills it: the grid sits on a panel to keep its own size.
        grid = new Grid(new wxPanel(frame));
        grid->SetSize(0, 0, 170, 100);  // three columns, two and a half rows
        grid->setItemCount(20);
        // List events are command events and climb from the grid through the panel to the frame,
        // so binding here records them in the order they were sent.
        frame->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { events.push_back({"selected", e.GetIndex()}); });
        frame->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) { events.push_back({"deselected", e.GetIndex()}); });
        frame->Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent& e) { events.push_back({"drag", e.GetIndex()}); });
        frame->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { events.push_back({"activated", e.GetIndex()}); });
    }
    void TearDown() override {
        frame->Destroy();
        // wxWidgets deletes a top-level window later, from the event loop, so Destroy alone would
        // leave the frame for the next test to meet.
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }
    // Hands the event straight to the grid, so its effects can be checked as soon as this returns.
    // The left flag matters for motion: it tells the grid that the button is held during the move.
    void mouse(wxEventType type, const wxPoint& at, bool control = false, bool shift = false, bool left = false) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetControlDown(control);
        event.SetShiftDown(shift);
        event.SetLeftDown(left);
        event.SetEventObject(grid);
        grid->GetEventHandler()->ProcessEvent(event);
    }
    wxFrame* frame;
    Grid* grid;
    std::vector<std::pair<std::string, long>> events;
};

TEST_F(TileGrid, TilesFlowIntoColumnsAndTheHitTestFollowsScrolling) {
    EXPECT_EQ(grid->getColumnCount(), 3);
    EXPECT_EQ(grid->GetRowCount(), 7u);
    struct Case {
        wxPoint at;
        long row;
    };
    for (const Case& c : std::vector<Case>{{{0, 0}, 0}, {{49, 39}, 0}, {{50, 0}, 1}, {{149, 45}, 5}, {{155, 10}, -1},
                                           {{10, 80}, 6}, {{-1, 5}, -1}}) {
        SCOPED_TRACE(c.at.x * 1000 + c.at.y);
        EXPECT_EQ(grid->hitTest(c.at), c.row);
    }
    EXPECT_EQ(grid->getTileRect(4), wxRect(50, 40, 50, 40));
    // ScrollToRow counts lines, not tiles. The line that really ends up on top is read back rather
    // than assumed, and the expected tiles are computed from it.
    grid->ScrollToRow(5);
    const size_t first = grid->GetVisibleRowsBegin();
    ASSERT_GT(first, 0u);
    EXPECT_EQ(grid->hitTest(wxPoint(0, 0)), long(first) * 3);
    EXPECT_EQ(grid->getTileRect(long(first) * 3 + 1), wxRect(50, 0, 50, 40));
    // The last line holds two tiles: the third cell is nowhere.
    EXPECT_EQ(grid->hitTest(grid->getTileRect(19).GetPosition() + wxPoint(55, 5)), -1);
}

TEST_F(TileGrid, ClicksSelectAndDoubleClicksAndEnterActivate) {
    mouse(wxEVT_LEFT_DOWN, {60, 45});
    EXPECT_EQ(grid->getSelection(), 4);
    mouse(wxEVT_LEFT_DOWN, {60, 45});  // the same tile again sends nothing
    mouse(wxEVT_LEFT_DCLICK, {60, 45});
    wxKeyEvent right(wxEVT_KEY_DOWN);
    right.m_keyCode = WXK_RIGHT;
    grid->GetEventHandler()->ProcessEvent(right);
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    grid->GetEventHandler()->ProcessEvent(enter);
    mouse(wxEVT_LEFT_DOWN, {160, 5});  // no tile: the selection goes
    EXPECT_EQ(grid->getSelection(), -1);
    // Moving from tile 4 to 5 sends only "selected" for the new tile; "deselected" comes when the
    // selection becomes empty.
    EXPECT_EQ(events, (std::vector<std::pair<std::string, long>>{
                          {"selected", 4}, {"activated", 4}, {"selected", 5}, {"activated", 5}, {"deselected", 5}}));
    mouse(wxEVT_LEFT_DOWN, {160, 5});  // nothing was selected: nothing to tell
    EXPECT_EQ(events.size(), 5u);
}

TEST_F(TileGrid, SeveralRowsWhenAllowedByControlAndShiftAndAPlainClickPicksOneOfThem) {
    // Without the allowance a Control+click is a plain click.
    mouse(wxEVT_LEFT_DOWN, {10, 5});
    mouse(wxEVT_LEFT_DOWN, {60, 5}, true);
    EXPECT_EQ(grid->getSelectedRows(), std::vector<long>{1});
    grid->select(0, true);
    EXPECT_EQ(grid->getSelectedRows(), std::vector<long>{0});

    grid->setMultipleSelection(true);
    events.clear();
    mouse(wxEVT_LEFT_DOWN, {110, 5}, true);  // row 2 joins
    // The range runs from the row clicked last, 2, to the pressed row 3 and replaces what was
    // selected before.
    mouse(wxEVT_LEFT_DOWN, {10, 45}, false, true);  // rows 2 to 3
    EXPECT_EQ(grid->getSelectedRows(), (std::vector<long>{2, 3}));
    mouse(wxEVT_LEFT_DOWN, {10, 5}, true);
    mouse(wxEVT_LEFT_DOWN, {10, 5}, true);  // and leaves again
    EXPECT_EQ(grid->getSelectedRows(), (std::vector<long>{2, 3}));
    EXPECT_TRUE(grid->isSelected(3));
    EXPECT_FALSE(grid->isSelected(0));
    // A press on one of them keeps both until the button comes up without a drag.
    mouse(wxEVT_LEFT_DOWN, {110, 5});
    EXPECT_EQ(grid->getSelectedRows(), (std::vector<long>{2, 3}));
    // The release narrows the selection to the pressed row and sends the last "selected" in the
    // list below; the press itself sent nothing.
    mouse(wxEVT_LEFT_UP, {110, 5});
    EXPECT_EQ(grid->getSelectedRows(), std::vector<long>{2});
    EXPECT_EQ(grid->getSelection(), 2);
    EXPECT_EQ(events, (std::vector<std::pair<std::string, long>>{
                          {"selected", 2}, {"selected", 3}, {"selected", 0}, {"deselected", 0}, {"selected", 2}}));

    // With several rows allowed, select adds to the rows 2 already there, and taking 2 away leaves
    // 5.
    grid->select(5, true);
    grid->select(2, false);
    EXPECT_EQ(grid->getSelectedRows(), std::vector<long>{5});
    EXPECT_EQ(grid->getSelection(), 5);
    grid->select(19, true);
    // Row 19 no longer exists among ten, so it is dropped and the current row falls back to 5,
    // which is still selected.
    grid->setItemCount(10);
    EXPECT_EQ(grid->getSelectedRows(), std::vector<long>{5});
    EXPECT_EQ(grid->getSelection(), 5);
}

TEST_F(TileGrid, PressingATileAndMovingPastTheThresholdBeginsOneDrag) {
    grid->setMultipleSelection(true);
    grid->select(4, true);
    grid->select(5, true);
    // Forgets whatever the two select calls sent, so that the list holds only what the mouse
    // causes.
    events.clear();
    mouse(wxEVT_LEFT_DOWN, {60, 45});
    mouse(wxEVT_MOTION, {61, 45}, false, false, true);  // within the threshold
    EXPECT_TRUE(events.empty());
    mouse(wxEVT_MOTION, {90, 70}, false, false, true);
    // The button is still down and the pointer far from the press, yet a drag already begun must
    // not be announced again.
    mouse(wxEVT_MOTION, {120, 80}, false, false, true);
    mouse(wxEVT_LEFT_UP, {120, 80});
    EXPECT_EQ(events, (std::vector<std::pair<std::string, long>>{{"drag", 4}}));
    EXPECT_EQ(grid->getSelectedRows(), (std::vector<long>{4, 5})) << "a drag keeps the selection";
    // A press beside the tiles drags nothing.
    events.clear();
    mouse(wxEVT_LEFT_DOWN, {160, 5});
    mouse(wxEVT_MOTION, {10, 90}, false, false, true);
    // Pressing on empty space clears both rows but tells of it once, with the current row 5.
    EXPECT_EQ(events, (std::vector<std::pair<std::string, long>>{{"deselected", 5}}));
}

TEST_F(TileGrid, FewerRowsDropASelectionBeyondThem) {
    grid->setSelection(15);
    EXPECT_EQ(grid->getSelection(), 15);
    // A single selection beyond the new end becomes none; it is not moved to the last tile. Ten
    // tiles need four lines, the last holding one.
    grid->setItemCount(10);
    EXPECT_EQ(grid->getSelection(), -1);
    EXPECT_EQ(grid->GetRowCount(), 4u);
    grid->setSelection(12);
    EXPECT_EQ(grid->getSelection(), -1);
}

TEST_F(TileGrid, PaintingAsksOnlyForTheVisibleTiles) {
    frame->Show();
    grid->Refresh();
    grid->Update();
    vesk::test::pumpEvents([this] { return !grid->asked.empty(); }, 2000, false);
    // This has to come before the checks: rbegin of an empty set must not be dereferenced.
    if (grid->asked.empty()) GTEST_SKIP() << "the display sent no paint event";
    EXPECT_LE(*grid->asked.rbegin(), 8) << "three visible lines of three";
    EXPECT_EQ(grid->asked.size(), 9u);
}

}  // namespace

MED_TEST_MAIN("med_tilegrid_test")
