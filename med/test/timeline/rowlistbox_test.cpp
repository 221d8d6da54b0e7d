// The timeline's row list box on a real screen: the time axis, its scroll bar and wrapped lines, the
// scroll animation, freezing, and the mouse and keyboard through wxUIActionSimulator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"
#include "common/skin/SkinCss.h"
#include "graphics/components/CustomWxScrollBar.h"
#include "med/services/SkinManager.h"
#include "med/controls/DynamicRowListBox.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
fs::path g_root;
using med::CDynamicRowListBox;
using Item = med::CDynamicRowListBoxRowItem;
using ItemP = vesk::P<Item>;

// A row whose lines are one second long, so that many lines show one time.
class CShortLineRow : public med::CDynamicRowListBoxRowImpl {
public:
    void getLineRange(double lineFrom, double, double& from, double& to) override {
        from = lineFrom;
        to = lineFrom + 1;
    }
};

class CRecorder : public med::IDynamicRowListBoxDragListener,
                  public med::IDynamicRowListBoxResizeListener,
                  public med::IDynamicRowItemChangeListener,
                  public med::IDynamicRowListBoxSelectTimeListener {
public:
    void onDragStart(CDynamicRowListBox*, int row, int index) override { events.push_back(fmt("dragstart", row, index)); }
    void onDragMove(CDynamicRowListBox*, int, int) override { ++moves; }
    void onDragEnd(CDynamicRowListBox*, int row, int index, int x) override {
        events.push_back(fmt("dragend", row, index));
        endX = x;
    }
    void onResizeStart(CDynamicRowListBox*, int row, int index) override { events.push_back(fmt("resizestart", row, index)); }
    void getResizeLimits(CDynamicRowListBox*, int, int, double& minimum, double& maximum) override {
        EXPECT_EQ(minimum, -1);
        EXPECT_EQ(maximum, -1);
        minimum = minDuration;
        maximum = maxDuration;
    }
    void onResizeEnd(CDynamicRowListBox*, int row, int index, int x) override {
        events.push_back(fmt("resizeend", row, index));
        endX = x;
    }
    void onItemSelected(CDynamicRowListBox*, Item* item) override { selected.push_back(item); }
    void onItemRemoved(CDynamicRowListBox*, Item* item) override { removed.push_back(item); }
    void onSelectTime(CDynamicRowListBox*, double time, int reason) override { times.emplace_back(time, reason); }

    static std::string fmt(const char* what, int row, int index) {
        return std::string(what) + " " + std::to_string(row) + " " + std::to_string(index);
    }

    std::vector<std::string> events;
    int moves = 0;
    int endX = -1;
    std::vector<Item*> selected;
    std::vector<Item*> removed;
    std::vector<std::pair<double, int>> times;
    double minDuration = -1;
    double maxDuration = -1;
};

class RowListBox : public ::testing::Test {
protected:
    void SetUp() override {
        // Presses in the same place stay single presses, not double clicks.
        g_object_set(gtk_settings_get_default(), "gtk-double-click-time", 1, nullptr);
        fs::create_directories(g_root / "skin");
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName((g_root / "skin").string()), wxFileName()));
        frame = new wxFrame(nullptr, wxID_ANY, "timeline", wxPoint(0, 0), wxDefaultSize);
        box = new CDynamicRowListBox(frame, wxID_ANY);
        frame->SetClientSize(800, 200);
        frame->Show();
        vesk::test::pumpEvents([&] { return frame->IsShownOnScreen(); }, 5000, true);
        settle();
        box->Bind(wxEVT_MOTION, [&](wxMouseEvent& e) { ++motions, e.Skip(); });
        box->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) { ++downs, e.Skip(); });
        box->Bind(wxEVT_LEFT_UP, [&](wxMouseEvent& e) { ++ups, e.Skip(); });
        box->Bind(wxEVT_RIGHT_DOWN, [&](wxMouseEvent& e) { ++rights, e.Skip(); });
        box->setDragListener(&recorder);
        box->setResizeListener(&recorder);
        box->setItemChangeListener(&recorder);
        box->setSelectTimeListener(&recorder);
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
        skin.reset();
    }

    // The thread stops within half a pixel of its target.
    bool reaches(double target) {
        return vesk::test::pumpEvents(
            [&] { return std::fabs(box->getSmoothScrolling().current.load() - target) < 0.5; }, 5000, true);
    }
    void settle() { vesk::test::pumpEvents([] { return false; }, 30, true); }
    void resize(int width, int height) {
        frame->SetClientSize(width, height);
        vesk::test::pumpEvents([&] { return box->GetClientSize() == wxSize(width, height); }, 3000, true);
        settle();
    }

    vesk::P<med::CDynamicRowListBoxRowImpl> addRow(int height = 50) {
        auto row = vesk::create<med::CDynamicRowListBoxRowImpl>();
        row->setHeight(height);
        box->addRow(row);
        return row;
    }
    ItemP addItem(med::CDynamicRowListBoxRowImpl& row, double from, double to) {
        auto item = vesk::create<Item>(&row, from, to);
        row.addItem(item);
        return item;
    }

    // Pointer actions at window pixels, each waiting until the window saw it.
    wxPoint screen(int x, int y) { return box->ClientToScreen(wxPoint(x, y)); }
    void move(int x, int y) {
        const int before = motions;
        simulator.MouseMove(screen(x, y));
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return motions > before; }, 3000, true)) << x << "," << y;
    }
    void down() {
        const int before = downs;
        simulator.MouseDown();
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return downs > before; }, 3000, true));
    }
    void up() {
        const int before = ups;
        simulator.MouseUp();
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return ups > before; }, 3000, true));
    }
    void click(int x, int y, int modifier = 0) {
        move(x + 1, y);
        move(x, y);
        if (modifier) simulator.KeyDown(modifier);
        settle();
        down();
        up();
        if (modifier) simulator.KeyUp(modifier);
        settle();
    }

    // A pointer or key event as the window gets it, straight from the queue: each carries its own place,
    // whatever the moves before it said.
    void send(wxEventType type, int x, int y, bool leftDown) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetLeftDown(leftDown);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }
    void key(int code) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = code;
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }

    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    med::test::ScopedDpi dpi{96};
    wxFrame* frame = nullptr;
    CDynamicRowListBox* box = nullptr;
    CRecorder recorder;
    wxUIActionSimulator simulator;
    int motions = 0, downs = 0, ups = 0, rights = 0;
};

TEST_F(RowListBox, ScrollBarFollowsTheEndOfTheTimeline) {
    auto row = addRow();
    addItem(*row, 0, 100);
    box->setZoom(10);
    auto* bar = box->getScrollBar();
    ASSERT_NE(bar, nullptr);
    auto* skinned = dynamic_cast<graphics::components::CCustomWxScrollBarSkinned*>(bar);
    EXPECT_TRUE(!skinned || !skinned->getSkinProvider());
    EXPECT_FALSE(bar->IsVertical());
    for (int width : {800, 1009}) {
        resize(width, 200);
        box->updateLayout();
        EXPECT_TRUE(bar->IsEnabled()) << width;
        EXPECT_EQ(bar->GetRange(), 1030) << width;
        EXPECT_EQ(bar->GetSize().GetHeight(), 18);
    }
    box->getSmoothScrolling().target = 300;
    ASSERT_TRUE(reaches(300));
    resize(1200, 200);
    box->updateLayout();
    EXPECT_FALSE(bar->IsEnabled());
    EXPECT_EQ(box->getSmoothScrolling().current.load(), 0);
    EXPECT_EQ(box->getSmoothScrolling().target.load(), 0);
}

TEST_F(RowListBox, TimeZeroSitsFiveFromTheLeftOnEveryLine) {
    auto row = addRow();
    for (int i = 0; i < 30; ++i) addItem(*row, i * 4, i * 4 + 3);
    box->setZoom(10);
    auto points = box->timePositions(0);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].x, 5);
    EXPECT_DOUBLE_EQ(box->timeAtPoint(5, 10), 0);

    box->setWrapMode(true);
    EXPECT_TRUE(box->getScrollBar()->IsVertical());
    const int lines = box->countLines();
    ASSERT_GT(lines, 1);
    ASSERT_EQ(int(box->getLines().size()), lines);
    for (int i = 0; i < lines; ++i) {
        const double from = box->getLines()[size_t(i)].first;
        bool onThisLine = false;
        for (auto& p : box->timePositions(from))
            if (p.y == i * 50.0) onThisLine = onThisLine || p.x == 5;
        EXPECT_TRUE(onThisLine) << "line " << i;
        EXPECT_NEAR(box->timeAtPoint(5, i * 50 + 10), from, 1e-9);
    }
    // Lines end between items, never inside one.
    for (auto& line : box->getLines())
        for (int i = 0; i < row->getItemCount(); ++i) {
            auto item = row->getItem(i);
            EXPECT_FALSE(item->getFrom() < line.second && line.second < item->getTo()) << line.second;
        }
    EXPECT_EQ(box->getScrollBar()->GetSize().GetWidth(), 18);
}

TEST_F(RowListBox, WrappedLinesAndTimePositions) {
    box->setWrapMode(true);
    EXPECT_EQ(box->countLines(), 0);  // nothing on the timeline
    auto row = vesk::create<CShortLineRow>();
    box->addRow(row);
    addItem(*row, 0, 30);
    box->setZoom(10);
    ASSERT_EQ(box->countLines(), 30);
    // Half the window (400 px) is 40 s: every line shows 10 s, yet only the first two count.
    EXPECT_EQ(box->timePositions(10).size(), 2u);

    addRow();
    box->setWrapMode(false);
    box->setZoom(1);
    box->setWrapMode(true);
    // Lines of one second at 1 px/s: half a window is 400 s, so every line shows 5 s again.
    EXPECT_EQ(box->timePositions(5).size(), 2u);
    EXPECT_EQ(box->timePositions(2000).size(), 0u);
}

namespace {

// The edge zone under a pointer that the test places.
class CZoneBox : public CDynamicRowListBox {
public:
    using CDynamicRowListBox::CDynamicRowListBox;
    int zoneAt(int x, int y) {
        m_mousePosition = wxPoint(x, y);
        return edgeZone();
    }
};

}  // namespace

// Wrapped, the bottom zone scrolls down while lines lie below the window, however short the timeline is
// across: 10 lines of 50 px in a window 200 high.
TEST_F(RowListBox, WrappedEdgeZonesFollowTheLinesBelowAndAbove) {
    auto* zoned = new CZoneBox(frame, wxID_ANY, wxPoint(0, 0), wxSize(800, 200));
    box->Hide();
    zoned->setWrapMode(true);
    auto row = vesk::create<CShortLineRow>();
    row->setHeight(50);
    zoned->addRow(row);
    addItem(*row, 0, 10);
    zoned->setZoom(10);
    zoned->SetSize(800, 200);
    zoned->handleSize();
    ASSERT_EQ(zoned->countLines(), 10);
    ASSERT_LT(zoned->getEndX(), 200) << "the timeline is shorter across than the lines are high";
    const struct {
        int y, current, zone;
    } cases[] = {{195, 0, 2}, {195, 250, 2}, {195, 300, 0}, {100, 0, 0}, {5, 0, 0}, {5, 100, -2}};
    for (const auto& c : cases) {
        zoned->getSmoothScrolling().target.store(c.current);
        zoned->getSmoothScrolling().current.store(c.current);
        EXPECT_EQ(zoned->zoneAt(400, c.y), c.zone) << "pointer at y " << c.y << ", scrolled " << c.current;
    }
}

namespace {

// Wheel steps over a list the pointer is in.
class CWheelBox : public CDynamicRowListBox {
public:
    using CDynamicRowListBox::CDynamicRowListBox;
    void wheel(int rotation) {
        m_mouseInside = true;
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        onMouseWheel(event);
    }
};

}  // namespace

// Wrapped, the view always begins at a line, so its rows stay in their order under its ruler: a wheel step is
// a line, the furthest down is the line that brings the end into view, and a zoom keeps the view on a line.
// Lines of 80 px in a window 200 high: ten lines of a second each, or a show of 200 s that takes three
// lines at 10 px/s and one at 1 px/s.
TEST_F(RowListBox, WrappedTheWheelMovesByWholeLines) {
    const struct {
        const char* what;
        bool tenLines;
        std::vector<int> steps;  // wheel rotations
        double zoom;             // afterwards
        int expected;
    } cases[] = {
        {"one step down", true, {-120}, 10, 80},
        {"six down and eight up", true, {-120, -120, -120, -120, -120, -120, 120, 120, 120, 120, 120, 120, 120, 120},
         10, 0},
        {"three down", true, {-120, -120, -120}, 10, 240},
        {"twenty down", true, std::vector<int>(20, -120), 10, 640},
        {"three down over three lines", false, {-120, -120, -120}, 10, 80},
        {"three down, then zoomed out to one line", false, {-120, -120, -120}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* wrapped = new CWheelBox(frame, wxID_ANY, wxPoint(0, 0), wxSize(800, 200));
        box->Hide();
        wrapped->setWrapMode(true);
        vesk::P<med::CDynamicRowListBoxRowImpl> row =
            c.tenLines ? vesk::create<CShortLineRow>() : vesk::create<med::CDynamicRowListBoxRowImpl>();
        row->setHeight(80);
        wrapped->addRow(row);
        if (c.tenLines)
            addItem(*row, 0, 10);
        else
            for (int i = 0; i < 100; ++i) addItem(*row, i * 2, i * 2 + 1.5);
        wrapped->setZoom(10);
        wrapped->SetSize(800, 200);
        wrapped->handleSize();
        ASSERT_EQ(wrapped->countLines(), c.tenLines ? 10 : 3);
        for (int rotation : c.steps) wrapped->wheel(rotation);
        wrapped->setZoom(c.zoom);
        const int content = wrapped->countLines() * 80;
        EXPECT_EQ(wrapped->getSmoothScrolling().target.load(), c.expected);
        if (content > 200) {
            EXPECT_EQ(wrapped->getScrollBar()->GetThumbPosition(), std::min(c.expected, content - 200));
        }
        wrapped->Destroy();
    }
}

TEST_F(RowListBox, NearALineBorderTwoPoints) {
    auto row = addRow();
    for (int i = 0; i < 100; ++i) addItem(*row, i * 2, i * 2 + 1.5);
    box->setZoom(10);
    box->setWrapMode(true);
    ASSERT_GE(box->countLines(), 3);
    const auto line1 = box->getLines()[1];
    auto near = box->timePositions(line1.first + 0.1);
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0].y, 0);
    EXPECT_EQ(near[1].y, 50);
    // In the middle of line 1, more than half a window from both borders: one point.
    const double middle = (line1.first + line1.second) / 2;
    auto far = box->timePositions(middle);
    if (line1.second - line1.first > 80) {
        EXPECT_EQ(far.size(), 1u);
    }
}

TEST_F(RowListBox, SameZoomDoesNothingAnotherZoomReportsTheScroll) {
    auto row = addRow();
    addItem(*row, 0, 200);
    box->setZoom(10);
    int changed = 0;
    box->Bind(wxEVT_SCROLL_CHANGED, [&](wxScrollEvent& e) { ++changed, e.Skip(); });
    box->getScrollBar()->SetThumbPosition(600);
    box->getSmoothScrolling().target = 600;
    ASSERT_TRUE(reaches(600));
    box->setZoom(10);
    settle();
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(box->getScrollBar()->GetRange(), 2030);
    box->setZoom(2);
    vesk::test::pumpEvents([&] { return changed > 0; }, 2000, true);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(box->getScrollBar()->IsEnabled(), false);
}

TEST(SmoothScrolling, StepsStartFastAndEndFine) {
    bool reached = false;
    EXPECT_DOUBLE_EQ(CDynamicRowListBox::CSmoothScrolling::nextPosition(0, 640, false, reached), 101);
    EXPECT_FALSE(reached);
    // Steps shrink toward the target, end at single pixels and land on it exactly.
    double c = 0, last = 1000;
    int steps = 0, singles = 0;
    while (true) {
        const double next = CDynamicRowListBox::CSmoothScrolling::nextPosition(c, 640, false, reached);
        if (reached) break;
        EXPECT_LE(next - c, last + 1e-9);
        last = next - c;
        singles += last >= 1 && last < 1.01;
        c = next;
        ASSERT_LT(++steps, 1000);
    }
    EXPECT_EQ(c, 640);
    EXPECT_GT(singles, 0);
    CDynamicRowListBox::CSmoothScrolling::nextPosition(0, 0.4, false, reached);
    EXPECT_TRUE(reached);
    EXPECT_DOUBLE_EQ(CDynamicRowListBox::CSmoothScrolling::nextPosition(10, 640, true, reached), 11);
    EXPECT_DOUBLE_EQ(CDynamicRowListBox::CSmoothScrolling::nextPosition(10, 0, true, reached), 9);
    EXPECT_DOUBLE_EQ(CDynamicRowListBox::CSmoothScrolling::nextPosition(10, 9.3, true, reached), 9.3);
}

TEST_F(RowListBox, NestedFreezesShowTheFirstSnapshot) {
    auto row = addRow();
    addItem(*row, 0, 10);
    box->setZoom(10);
    box->freeze();
    const wxBitmap* first = box->getSnapshot();
    ASSERT_NE(first, nullptr);
    const wxImage before = first->ConvertToImage();
    addItem(*row, 20, 30);
    box->freeze();
    EXPECT_EQ(box->getSnapshot(), first);
    int x = 0, y = 0, index = 0;
    EXPECT_EQ(box->itemAtPoint(50, 25, x, y, index), nullptr);  // frozen: no hits
    box->thaw();
    EXPECT_TRUE(box->isFrozen());
    EXPECT_EQ(box->getSnapshot(), first);
    box->thaw();
    EXPECT_FALSE(box->isFrozen());
    EXPECT_EQ(box->getSnapshot(), nullptr);
    EXPECT_NE(box->itemAtPoint(50, 25, x, y, index), nullptr);
    // The first snapshot held the green item at x 5..105 and nothing at 205..305.
    EXPECT_EQ(before.GetGreen(50, 25), 255);
    EXPECT_NE(before.GetGreen(250, 25), 255);
}

TEST_F(RowListBox, ScrollToTime) {
    auto row = addRow();
    addItem(*row, 0, 100);
    box->setZoom(10);
    box->scrollToTime(-1);
    EXPECT_EQ(box->getSmoothScrolling().target.load(), 0);
    box->scrollToTime(500);  // beyond the end: the end is shown
    EXPECT_EQ(box->getSmoothScrolling().target.load(), 1000 - 800 + 5);
    box->scrollToTime(50);
    EXPECT_EQ(box->getSmoothScrolling().target.load(), 500 - 400 + 5);
}

// ---- the mouse and the keyboard ----

TEST_F(RowListBox, DragStartsBeyondFivePixels) {
    auto row = addRow();
    auto a = addItem(*row, 10, 14);  // x 105..145
    box->setZoom(10);
    struct Case {
        int dx, dy;
        bool drags;
    };
    for (Case c : {Case{5, 0, false}, Case{6, 0, true}, Case{0, 5, false}, Case{0, 6, true}}) {
        recorder.events.clear();
        move(121, 20);
        move(120, 20);
        down();
        move(120 + c.dx, 20 + c.dy);
        EXPECT_EQ(box->isDragging(), c.drags) << c.dx << "," << c.dy;
        up();
        EXPECT_FALSE(box->isDragging());
        if (c.drags)
            EXPECT_EQ(recorder.events, (std::vector<std::string>{"dragstart 0 0", "dragend 0 0"}));
        else
            EXPECT_TRUE(recorder.events.empty());
    }
}

TEST_F(RowListBox, SelectionRulesOfClicks) {
    auto row = addRow();
    auto a = addItem(*row, 0, 4);    // x 5..45
    auto b = addItem(*row, 5, 9);    // x 55..95
    auto c = addItem(*row, 10, 14);  // x 105..145
    auto d = addItem(*row, 15, 19);  // x 155..195
    box->setZoom(10);

    // A plain press on one of three keeps three while down and one after the release.
    box->setSelection({a, b, c});
    move(76, 25);
    move(75, 25);
    down();
    EXPECT_EQ(box->getSelection().size(), 3u);
    up();
    ASSERT_EQ(box->getSelection().size(), 1u);
    EXPECT_EQ(box->getSelection()[0], b);

    // A plain press on an item outside the selection chooses it alone, so that a drag moves only it.
    box->setSelection({a, c});
    move(176, 25);
    move(175, 25);
    down();
    EXPECT_EQ(box->getSelection(), (std::vector<ItemP>{d}));
    up();

    // Ctrl takes a selected item out.
    box->setSelection({a, b, c});
    click(75, 25, WXK_CONTROL);
    EXPECT_EQ(box->getSelection(), (std::vector<ItemP>{a, c}));

    // Shift takes the anchor's range, without what cannot be selected.
    b->setSelectable(false);
    click(25, 25);
    EXPECT_EQ(box->getSelection(), (std::vector<ItemP>{a}));
    recorder.selected.clear();
    click(175, 25, WXK_SHIFT);
    EXPECT_EQ(box->getSelection(), (std::vector<ItemP>{a, c, d}));
    EXPECT_EQ(recorder.selected, (std::vector<Item*>{a.get(), c.get(), d.get()}));

    // A click in another row clears the selection first.
    auto other = addRow();
    auto e = addItem(*other, 0, 4);
    box->setSelection({a, c});
    click(25, 75, WXK_CONTROL);
    EXPECT_EQ(box->getSelection(), (std::vector<ItemP>{e}));

    // Empty space: the selection goes and the time is reported, reason 1 for the left button.
    recorder.times.clear();
    click(605, 25);
    EXPECT_TRUE(box->getSelection().empty());
    ASSERT_EQ(recorder.times.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder.times[0].first, 60);
    EXPECT_EQ(recorder.times[0].second, 1);
}

// A press on empty space held and moved scrubs: every move reports the time under the pointer, the release
// ends it, and a drag that starts on an item reports none.
TEST_F(RowListBox, APressOnEmptySpaceScrubsUntilTheRelease) {
    auto row = addRow();
    auto a = addItem(*row, 0, 4);  // x 5..45
    box->setZoom(10);
    recorder.times.clear();
    move(206, 25);
    move(205, 25);
    down();
    move(305, 25);
    move(405, 25);
    up();
    move(505, 25);
    std::vector<double> times;
    for (const auto& [t, reason] : recorder.times) {
        times.push_back(t);
        EXPECT_EQ(reason, 1);
    }
    EXPECT_EQ(times, (std::vector<double>{20, 30, 40}));

    recorder.times.clear();
    move(26, 25);
    move(25, 25);
    down();
    move(125, 25);
    up();
    EXPECT_TRUE(recorder.times.empty());
}

// A busy machine hands the window the moves late or not at all: the release's own place ends the gesture.
TEST_F(RowListBox, TheReleaseEndsAGestureWhereTheButtonIsLetGo) {
    auto row = addRow();
    box->setZoom(10);
    struct Case {
        const char* what;
        int hover, press;        // the last move seen before the press, and the press
        std::vector<int> moves;  // seen with the button held
        int release;
        std::vector<std::string> events;
        int endX;
        double from;
    };
    const std::vector<std::string> dragged{"dragstart 0 0", "dragend 0 0"}, resized{"resizestart 0 0", "resizeend 0 0"};
    for (const Case& c : {Case{"drag", 120, 120, {140}, 300, dragged, 295, 10},
                          Case{"drag, no move seen", 120, 120, {}, 300, dragged, 295, 10},
                          Case{"drag, released at the last move", 120, 120, {140}, 140, dragged, 135, 10},
                          Case{"click", 120, 120, {}, 124, {}, -1, 10},
                          Case{"left edge", 108, 108, {100}, 60, resized, 55, 5.5},
                          Case{"left edge, no move seen", 108, 108, {}, 60, resized, 55, 5.5},
                          Case{"left edge, released at the last move", 108, 108, {100}, 100, resized, 95, 9.5},
                          Case{"left edge, the move onto it not seen", 125, 108, {100}, 60, resized, 55, 5.5}}) {
        SCOPED_TRACE(c.what);
        auto item = addItem(*row, 10, 14);  // x 105..145
        item->setResizable(true);
        recorder.events.clear();
        recorder.endX = -1;
        send(wxEVT_MOTION, c.hover, 25, false);
        send(wxEVT_LEFT_DOWN, c.press, 25, true);
        for (int x : c.moves) send(wxEVT_MOTION, x, 25, true);
        send(wxEVT_LEFT_UP, c.release, 25, false);
        EXPECT_FALSE(box->isDragging());
        EXPECT_FALSE(box->isResizing());
        EXPECT_FALSE(box->HasCapture());
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(recorder.endX, c.endX);
        EXPECT_DOUBLE_EQ(item->getFrom(), c.from);
        EXPECT_DOUBLE_EQ(item->getTo(), 14);
        row->removeItem(item.get());
    }

    // A scrub reports the time where the button is let go too.
    recorder.times.clear();
    send(wxEVT_MOTION, 205, 25, false);
    send(wxEVT_LEFT_DOWN, 205, 25, true);
    send(wxEVT_MOTION, 305, 25, true);
    send(wxEVT_LEFT_UP, 405, 25, false);
    std::vector<double> times;
    for (const auto& [t, reason] : recorder.times) times.push_back(t);
    EXPECT_EQ(times, (std::vector<double>{20, 30, 40}));
}

// Escape ends a drag or a resize with the items where they were and no listener told of an end; the button
// still held starts nothing more, and the next press works as ever.
TEST_F(RowListBox, EscapeEndsADragOrAResizeWithNothingChanged) {
    auto row = addRow();
    auto a = addItem(*row, 0, 4);    // x 5..45
    auto b = addItem(*row, 10, 14);  // x 105..145
    box->setZoom(10);
    struct Case {
        const char* what;
        bool resizable, moveSeen;
        int press, move;
        std::vector<std::string> started;
    };
    for (const Case& c : {Case{"drag", false, true, 120, 160, {"dragstart 0 1"}},
                          Case{"left edge", true, true, 108, 60, {"resizestart 0 1"}},
                          Case{"drag, its moves not come yet", false, false, 120, 160, {}},
                          Case{"left edge, its moves not come yet", true, false, 108, 60, {}}}) {
        SCOPED_TRACE(c.what);
        b->setResizable(c.resizable);
        box->setSelection({b});
        recorder.events.clear();
        send(wxEVT_MOTION, c.press, 25, false);
        send(wxEVT_LEFT_DOWN, c.press, 25, true);
        if (c.moveSeen) {
            send(wxEVT_MOTION, c.move, 25, true);
            ASSERT_TRUE(box->isDragging() || box->isResizing());
        }
        key(WXK_ESCAPE);
        EXPECT_FALSE(box->isDragging());
        EXPECT_FALSE(box->isResizing());
        EXPECT_FALSE(box->HasCapture());
        EXPECT_DOUBLE_EQ(b->getFrom(), 10);
        EXPECT_DOUBLE_EQ(b->getTo(), 14);
        // Moved on and let go with the button held since: nothing starts, nothing ends.
        send(wxEVT_MOTION, c.move - 20, 25, true);
        send(wxEVT_MOTION, c.press, 25, true);
        send(wxEVT_MOTION, c.move, 25, true);
        EXPECT_FALSE(box->isDragging());
        EXPECT_FALSE(box->isResizing());
        send(wxEVT_LEFT_UP, c.move, 25, false);
        EXPECT_EQ(recorder.events, c.started);
        EXPECT_DOUBLE_EQ(b->getFrom(), 10);
        EXPECT_DOUBLE_EQ(b->getTo(), 14);
        EXPECT_EQ(box->getSelection(), (std::vector<ItemP>{b}));
    }
    // Escape with no gesture running is left to the window.
    bool passedOn = false;
    frame->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& e) { passedOn = e.GetKeyCode() == WXK_ESCAPE; });
    key(WXK_ESCAPE);
    EXPECT_TRUE(passedOn);
    // The next press drags again.
    b->setResizable(false);
    send(wxEVT_MOTION, 120, 25, false);
    send(wxEVT_LEFT_DOWN, 120, 25, true);
    send(wxEVT_MOTION, 160, 25, true);
    EXPECT_TRUE(box->isDragging());
    send(wxEVT_LEFT_UP, 160, 25, false);
    EXPECT_EQ(recorder.events.back(), "dragend 0 1");
    (void)a;
}

// The key typed on the keyboard while the button is held, through the display: the window's own key events
// stop while it holds the pointer.
TEST_F(RowListBox, EscapeTypedWhileTheButtonIsHeldEndsTheDrag) {
    auto row = addRow();
    auto item = addItem(*row, 10, 14);  // x 105..145
    box->setZoom(10);
    move(121, 25);
    move(120, 25);
    down();
    move(160, 25);
    ASSERT_TRUE(box->isDragging());
    simulator.Char(WXK_ESCAPE);
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return !box->isDragging(); }, 3000, true));
    move(200, 25);
    up();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"dragstart 0 0"}));
    EXPECT_DOUBLE_EQ(item->getFrom(), 10);
}

// A press still held on the list (a dialog opened on it takes the release) keeps nobody else's Escape.
TEST_F(RowListBox, EscapeTypedIntoAnotherWindowStaysThere) {
    auto row = addRow();
    addItem(*row, 10, 14);  // x 105..145
    box->setZoom(10);
    send(wxEVT_MOTION, 120, 25, false);
    send(wxEVT_LEFT_DOWN, 120, 25, true);
    auto* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(0, 400), wxSize(300, 200));
    auto* field = new wxTextCtrl(other, wxID_ANY);
    other->Show();
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return other->IsShownOnScreen(); }, 5000, true));
    other->Raise();
    field->SetFocus();
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return other->IsActive(); }, 3000, true));
    bool escaped = false;
    other->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& e) { escaped = escaped || e.GetKeyCode() == WXK_ESCAPE; });
    simulator.Char(WXK_ESCAPE);
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return escaped; }, 3000, true));
    send(wxEVT_LEFT_UP, 120, 25, false);
    other->Destroy();
}

TEST_F(RowListBox, RightClicks) {
    auto row = addRow();
    auto a = addItem(*row, 0, 4);
    auto b = addItem(*row, 5, 9);
    box->setZoom(10);
    box->setSelection({a});
    move(76, 25);
    move(75, 25);
    int before = rights;
    simulator.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return rights > before; }, 3000, true));
    settle();
    EXPECT_EQ(box->getSelection(), (std::vector<ItemP>{b}));
    EXPECT_EQ(box->getContextItem(), b.get());

    recorder.times.clear();
    move(505, 25);
    before = rights;
    simulator.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return rights > before; }, 3000, true));
    settle();
    EXPECT_TRUE(box->getSelection().empty());
    ASSERT_EQ(recorder.times.size(), 1u);
    EXPECT_DOUBLE_EQ(recorder.times[0].first, 50);
    EXPECT_EQ(recorder.times[0].second, 2);
    EXPECT_EQ(box->getContextItem(), nullptr);
}

// What lies under the pointer is forgotten when it leaves: the time line's name box does not stay behind.
TEST_F(RowListBox, TheHoveredItemGoesWhenThePointerLeaves) {
    auto row = addRow();
    addItem(*row, 0, 4);
    auto b = addItem(*row, 5, 9);
    box->setZoom(10);
    int leaves = 0;
    box->Bind(wxEVT_LEAVE_WINDOW, [&](wxMouseEvent& e) { ++leaves, e.Skip(); });
    move(76, 25);
    move(75, 25);
    EXPECT_EQ(box->getHoveredItem(), b.get());
    simulator.MouseMove(screen(900, 25));
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return leaves > 0; }, 3000, true)) << "the pointer leaving the list";
    EXPECT_EQ(box->getHoveredItem(), nullptr);
}

// The keys follow the pointer into the list only within the active window: taken from another window of
// the program (a modal wizard over the main window), they would raise the list's window over it.
TEST_F(RowListBox, TheEnteringPointerTakesTheKeysOnlyInTheActiveWindow) {
    int enters = 0;
    box->Bind(wxEVT_ENTER_WINDOW, [&](wxMouseEvent& e) { ++enters, e.Skip(); });
    auto* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(0, 400), wxSize(300, 200));
    auto* field = new wxTextCtrl(other, wxID_ANY);
    other->Show();
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return other->IsShownOnScreen(); }, 5000, true));
    struct SCase {
        wxTopLevelWindow* active;
        bool listTakesTheKeys;
    };
    for (const SCase& c : {SCase{other, false}, SCase{frame, true}}) {
        c.active->Raise();
        (c.active == other ? static_cast<wxWindow*>(field) : frame)->SetFocus();
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return c.active->IsActive(); }, 3000, true)) << c.listTakesTheKeys;
        simulator.MouseMove(screen(900, 25));
        settle();
        const int before = enters;
        simulator.MouseMove(screen(100, 25));
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return enters > before; }, 3000, true)) << c.listTakesTheKeys;
        settle();
        EXPECT_EQ(wxWindow::FindFocus() == box, c.listTakesTheKeys);
        EXPECT_EQ(other->IsActive(), !c.listTakesTheKeys);
    }
    other->Destroy();
}

TEST_F(RowListBox, LeftEdgeResizeKeepsWithinLimits) {
    auto row = addRow();
    addItem(*row, 30, 40);  // the timeline's end lies beyond the item
    box->setZoom(10);
    struct Case {
        double maxDuration;
        int toX;
        double from;
    };
    for (Case c : {Case{-1, 300, 13}, Case{-1, 1, 0}, Case{-1, 60, 5.5}, Case{2, 10, 12}, Case{2, 300, 13}}) {
        auto item = addItem(*row, 10, 14);  // x 105..145
        item->setResizable(true);
        row->sortItems();
        recorder.maxDuration = c.maxDuration;
        recorder.events.clear();
        move(110, 25);
        move(108, 25);
        down();
        move(c.toX, 25);
        EXPECT_TRUE(box->isResizing());
        EXPECT_DOUBLE_EQ(item->getFrom(), c.from) << c.maxDuration << " " << c.toX;
        EXPECT_DOUBLE_EQ(item->getTo(), 14);
        up();
        EXPECT_FALSE(box->isResizing());
        EXPECT_EQ(recorder.events, (std::vector<std::string>{"resizestart 0 0", "resizeend 0 0"}));
        row->removeItem(item.get());
        box->Refresh();
        settle();
    }
}

TEST_F(RowListBox, RightEdgeStopsAtTheEndOfTheTimeline) {
    auto row = addRow();
    auto item = addItem(*row, 10, 14);  // the last item: the end is 14
    item->setResizable(true);
    box->setZoom(10);
    move(140, 25);
    move(142, 25);
    down();
    move(400, 25);
    EXPECT_TRUE(box->isResizing());
    EXPECT_DOUBLE_EQ(item->getTo(), 14);
    move(120, 25);
    EXPECT_DOUBLE_EQ(item->getTo(), 11.5);
    move(60, 25);
    EXPECT_DOUBLE_EQ(item->getTo(), 11);  // never shorter than a second
    up();
}

TEST_F(RowListBox, DeleteRemovesLastSelectedFirst) {
    auto row = addRow();
    auto a = addItem(*row, 0, 4);
    auto b = addItem(*row, 5, 9);
    auto c = addItem(*row, 10, 14);
    box->setZoom(10);
    move(300, 25);
    box->SetFocus();
    settle();
    // Nothing selected: nothing goes.
    simulator.Char(WXK_DELETE);
    settle();
    EXPECT_EQ(row->getItemCount(), 3);
    box->setSelection({b, a, c});
    simulator.Char(WXK_DELETE);
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return recorder.removed.size() == 3; }, 3000, true));
    EXPECT_EQ(recorder.removed, (std::vector<Item*>{c.get(), a.get(), b.get()}));
    EXPECT_EQ(row->getItemCount(), 0);
    EXPECT_TRUE(box->getSelection().empty());
    EXPECT_FALSE(box->isFrozen());
}

TEST_F(RowListBox, CtrlASelectsEverythingWithoutNotices) {
    auto row = addRow();
    auto a = addItem(*row, 0, 4);
    auto b = addItem(*row, 5, 9);
    auto other = addRow();
    auto c = addItem(*other, 0, 4);
    box->setZoom(10);
    move(300, 25);
    box->SetFocus();
    settle();
    simulator.Char('a', wxMOD_CONTROL);
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return box->getSelection().size() == 3; }, 3000, true));
    EXPECT_EQ(box->getSelection(), (std::vector<ItemP>{a, b, c}));
    EXPECT_TRUE(recorder.selected.empty());
}

TEST_F(RowListBox, TheContextMenusDeleteCommand) {
    auto row = addRow();
    auto a = addItem(*row, 0, 4);
    auto b = addItem(*row, 5, 9);
    auto c = addItem(*row, 10, 14);
    box->setZoom(10);
    // On an item of the selection the command deletes the selection.
    box->setSelection({a, b});
    move(76, 25);
    move(75, 25);
    const int before = rights;
    simulator.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return rights > before; }, 3000, true));
    ASSERT_EQ(box->getContextItem(), b.get());
    wxCommandEvent command(wxEVT_MENU, 1);
    box->ProcessWindowEvent(command);
    EXPECT_EQ(row->getItemCount(), 1);
    // One notice per removed item, and the one the command gives for its item.
    EXPECT_EQ(recorder.removed, (std::vector<Item*>{b.get(), a.get(), b.get()}));
    EXPECT_EQ(box->getContextItem(), nullptr);
    // Without a context item the command does nothing.
    recorder.removed.clear();
    box->ProcessWindowEvent(command);
    EXPECT_TRUE(recorder.removed.empty());
    EXPECT_EQ(row->getItemCount(), 1);
}

TEST_F(RowListBox, TheWheelMovesTheThumbByFifty) {
    auto row = addRow();
    addItem(*row, 0, 100);
    box->setZoom(10);
    auto wheel = [&](int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        box->onMouseWheel(event);
    };
    move(300, 25);
    for (int rotation : {-120, -120, 120}) wheel(rotation);
    EXPECT_EQ(box->getScrollBar()->GetThumbPosition(), 50);
    EXPECT_EQ(box->getSmoothScrolling().target.load(), 50);
    for (int i = 0; i < 3; ++i) wheel(120);
    EXPECT_EQ(box->getScrollBar()->GetThumbPosition(), 0);
}

TEST_F(RowListBox, ElevenDraggedItemsShowTenImages) {
    auto row = addRow();
    std::vector<ItemP> items;
    for (int i = 0; i < 11; ++i) items.push_back(addItem(*row, i * 3, i * 3 + 2));
    box->setZoom(10);
    box->setSelection(items);
    move(16, 25);
    move(15, 25);
    down();
    move(40, 25);
    ASSERT_TRUE(box->isDragging());
    EXPECT_EQ(box->getDraggedItems().size(), 11u);
    box->Refresh();
    box->Update();
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return box->getDragImageCount() == 10; }, 3000, true));
    up();
    EXPECT_EQ(box->getDragImageCount(), 0u);
    // No drag happened after the release: the release narrows a plain click only.
    EXPECT_EQ(box->getSelection().size(), 11u);
}

TEST_F(RowListBox, ADropNearTheEdgeKeepsTheView) {
    auto row = addRow();
    auto a = addItem(*row, 1, 5);  // x 15..55
    addItem(*row, 5, 300);         // the timeline reaches far beyond the window
    box->setZoom(10);
    move(31, 25);
    move(30, 25);
    down();
    move(60, 25);
    ASSERT_TRUE(box->isDragging());
    move(795, 25);  // in the right edge zone: the view creeps a pixel per tick
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return box->getSmoothScrolling().current.load() >= 20; }, 5000, true));
    EXPECT_TRUE(box->getSmoothScrolling().fine.load());
    up();
    const int target = box->getSmoothScrolling().target.load();
    EXPECT_EQ(target, int(box->getSmoothScrolling().current.load()));
    EXPECT_FALSE(box->getSmoothScrolling().fine.load());
    vesk::test::pumpEvents([] { return false; }, 100, true);
    EXPECT_LT(std::fabs(box->getSmoothScrolling().current.load() - target), 1.0);
    EXPECT_EQ(recorder.events.back(), "dragend 0 0");
}

TEST_F(RowListBox, SkinnedBarTakesTheProvidersThickness) {
    class CFakeProvider : public vesk::CObject, public virtual vesk::gui::IBaseSkinProvider {
    public:
        uint32_t getColour(int) override { return 0x00336699; }
        vesk::gui::SkinImageInfo getImage(int) override { return {}; }
        int getSize(int id) override { return id == 0 ? 24 : 0; }
        vesk::gui::SkinFontInfo getFont(int) override { return {}; }
    };
    vesk::getGlobal<med::CSkinManager>()->setSkinProvider(vesk::create<CFakeProvider>());
    auto row = addRow();
    addItem(*row, 0, 200);
    box->setWrapMode(true);
    auto* skinned = dynamic_cast<graphics::components::CCustomWxScrollBarSkinned*>(box->getScrollBar());
    ASSERT_NE(skinned, nullptr);
    EXPECT_TRUE(skinned->IsVertical());
    EXPECT_EQ(skinned->GetSize().GetWidth(), 24);
    // The native bar wears the skin's style sheet.
    const std::string styleClass = common::skin::skinStyleClass(skinned->getSkinProvider());
    EXPECT_TRUE(gtk_style_context_has_class(gtk_widget_get_style_context(static_cast<GtkWidget*>(skinned->GetHandle())),
                                            styleClass.c_str()));
}

TEST_F(RowListBox, DestroyedWhileItScrolls) {
    auto row = addRow();
    addItem(*row, 0, 1000);
    box->setZoom(10);
    for (int i = 0; i < 5; ++i) {
        box->getSmoothScrolling().target = 9000;
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return box->getSmoothScrolling().current.load() > 100; }, 3000, true));
        box->Destroy();  // with repaints queued and the thread between steps
        box = new CDynamicRowListBox(frame, wxID_ANY);
        row = addRow();
        addItem(*row, 0, 1000);
        box->setZoom(10);
        frame->SendSizeEvent();
        settle();
    }
}

TEST(ScrollBarHelpers, RescaleImageToFit) {
    struct Case {
        int w, h, boxW, boxH, outW, outH;
    };
    for (Case c : {Case{200, 100, 100, 100, 100, 50}, Case{100, 200, 100, 100, 50, 100},
                   Case{30, 10, 100, 20, 60, 20}, Case{10, 10, 7, 9, 7, 7}}) {
        wxImage image(c.w, c.h);
        graphics::rescaleImageToFit(image, wxSize(c.boxW, c.boxH));
        EXPECT_EQ(image.GetSize(), wxSize(c.outW, c.outH)) << c.w << "x" << c.h;
    }
}

}  // namespace

// The tests drive the pointer: each run gets an X server of its own, so that parallel tests never steal
// each other's clicks.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("GDK_BACKEND", "x11", 1);
    vesk::test::CPrivateDisplay display;
    vesk::test::usePrivateDisplay(display);
    return med::test::runInPrivateHome(argc, argv, "med_rowlistbox_test", g_root);
}
