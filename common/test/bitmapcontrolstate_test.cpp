// Per-state looks of the bitmap buttons: the state chosen from the control's condition, inheritance
// along the parent chain, measured sizes forgotten, badge placement and bitmap ownership.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "common/components/wx/BitmapControlState.h"
#include "common/components/wx/Gauge.h"
#include "wxutil_test_support.h"

using namespace common::components::wx;

namespace {

// The state tables of the push button (5 states) and the toggle button (10).
class Owner : public IBitmapControlBase {
public:
    explicit Owner(bool toggle) : m_toggle(toggle) {}
    int getStateCount() override { return m_toggle ? 10 : 5; }
    int getCurrentState() override { return 0; }
    int getParentState(int s) override { return m_toggle ? bitmapToggleButtonParent(s) : (s == 0 ? -1 : 0); }
    bool isBaseState(int s) override { return s == 0 || (m_toggle && s == 5); }

private:
    bool m_toggle;
};

TEST(BitmapControlState, CurrentStateFromTheCondition) {
    struct {
        bool checked, pressed, enabled, hover, focus;
        int button, toggle;
    } cases[] = {{false, false, true, false, false, 0, 0}, {false, false, true, true, true, 1, 1},
                 {false, false, true, false, true, 2, 2}, {false, true, false, true, true, 3, 3},
                 {false, false, false, true, true, 4, 4}, {true, false, true, false, false, 0, 5},
                 {true, false, true, true, false, 1, 6}, {true, false, true, false, true, 2, 7},
                 {true, true, true, false, false, 3, 8}, {true, false, false, true, false, 4, 9}};
    for (auto& c : cases) {
        EXPECT_EQ(bitmapButtonState(c.pressed, c.enabled, c.hover, c.focus), c.button);
        EXPECT_EQ(bitmapToggleButtonState(c.checked, c.pressed, c.enabled, c.hover, c.focus), c.toggle);
    }
    std::vector<int> chain;
    for (int s = 6; s >= 0; s = bitmapToggleButtonParent(s)) chain.push_back(s);
    EXPECT_EQ(chain, (std::vector<int>{6, 5, 0}));
    chain.clear();
    for (int s = 9; s >= 0; s = bitmapToggleButtonParent(s)) chain.push_back(s);
    EXPECT_EQ(chain, (std::vector<int>{9, 4, 0}));
}

TEST(BitmapControlState, InheritanceAlongTheChain) {
    Owner owner(true);
    auto manager = vesk::create<CBitmapControlStateManager>(&owner);
    auto* normal = new wxBitmap(10, 10);
    auto* hover = new wxBitmap(12, 12);
    auto base = manager->getState(0, true);
    base->setBitmap(normal, true, wxPoint(1, 1), wxPoint(1, 1));
    base->setText("Play");
    base->setFont(*wxSMALL_FONT);
    base->setTextMargins(wxPoint(4, 4), wxPoint(4, 4));
    base->setBackgroundMode(0);
    manager->getState(5, true)->setTextColour(*wxRED);
    auto checkedHover = manager->getState(6, true);
    checkedHover->setBitmap(hover, true, wxPoint(0, 0), wxPoint(0, 0));
    checkedHover->setTextMargins(wxPoint(-1, 5), wxPoint(-1, -1));

    auto merged = manager->getEffectiveState(6);
    EXPECT_EQ(merged->getBitmap(), hover);
    EXPECT_EQ(merged->getText(), "Play");
    EXPECT_TRUE(merged->getFont() == *wxSMALL_FONT);
    EXPECT_EQ(merged->getTextColour(), *wxRED);
    EXPECT_EQ(merged->getTextMarginBefore(false), wxPoint(4, 5));
    EXPECT_EQ(merged->getBackgroundMode(), 0);
    // Checked and disabled goes through the disabled state, not the checked one.
    manager->getState(4, true)->setTextColour(*wxLIGHT_GREY);
    EXPECT_EQ(manager->getEffectiveState(9)->getTextColour(), *wxLIGHT_GREY);
    EXPECT_EQ(manager->getEffectiveState(9)->getBitmap(), normal);
}

TEST(BitmapControlState, StateCountAndMeasuredSizes) {
    Owner owner(false);
    auto manager = vesk::create<CBitmapControlStateManager>(&owner);
    EXPECT_FALSE(manager->getState(2, false));
    EXPECT_EQ(manager->storedCount(), 5);
    EXPECT_FALSE(manager->getState(7, true));
    EXPECT_EQ(manager->storedCount(), 5);
    for (int i = 0; i < 5; ++i) manager->getState(i, true)->setCachedSize(10, 10);
    manager->invalidateState(3);
    EXPECT_EQ(manager->getState(3, false)->getCachedSize(), wxSize(0, 0));
    EXPECT_EQ(manager->getState(1, false)->getCachedSize(), wxSize(10, 10));
    manager->invalidateState(0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(manager->getState(i, false)->getCachedSize(), wxSize(0, 0)) << i;
}

TEST(BitmapControlState, BadgePlacementAndOwnership) {
    auto state = vesk::create<CBitmapControlState>();
    state->setBadge(new wxBitmap(16, 16), true, *wxWHITE, *wxNORMAL_FONT, wxPoint(2, 3), 0x600);
    EXPECT_EQ(state->getBadgePosition(wxRect(0, 0, 100, 40), 16, 16), wxPoint(82, 21));
    state->setBadge(new wxBitmap(8, 8), true, *wxWHITE, *wxNORMAL_FONT, wxPoint(2, 3), 0);
    EXPECT_EQ(state->getBadgePosition(wxRect(5, 5, 100, 40), 8, 8), wxPoint(7, 8));
    // A clone shares the bitmaps without owning them: the original's deletion alone frees them.
    auto copy = CBitmapControlState::clone(*state);
    EXPECT_EQ(copy->getBadge(), state->getBadge());
    copy = nullptr;
    state->setIcon(new wxBitmap(4, 4), true, 0x200 | 0x1);
    EXPECT_EQ(state->getIconAlignment(), 0x201);
    EXPECT_EQ(CBitmapControlState::clone(*state)->getIconAlignment(), 0x200);
    state->setIcon(nullptr, true, 0x200);
    EXPECT_EQ(state->getIconAlignment(), 0);
}

TEST(QualityMeter, GaugeValueIsHeldAtTheRange) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "gauge");
    auto* gauge = new wxGauge(frame, wxID_ANY, 50);
    EXPECT_EQ(getGaugeRange(*gauge), 50);
    setGaugeValue(*gauge, 80);
    EXPECT_EQ(gauge->GetValue(), 50);
    setGaugeValue(*gauge, 20);
    EXPECT_EQ(gauge->GetValue(), 20);
    frame->Destroy();
}

}  // namespace

WXUTIL_TEST_MAIN("bitmapcontrolstate_test")
