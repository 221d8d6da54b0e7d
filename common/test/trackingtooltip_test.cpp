// The tracking tooltip: shown beside the pointer once it has a text, one move per new position.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "common/components/wx/TrackingToolTip.h"
#include "wxutil/Utils.h"
#include "wxutil_test_support.h"

using namespace common::components::wx;

namespace {

// Builds an event of the given type with x and y as client coordinates. The tests hand it straight
// to onMouseMessage, so no real pointer has to move.
wxMouseEvent mouse(wxEventType type, int x, int y) {
    wxMouseEvent e(type);
    e.m_x = x;
    e.m_y = y;
    return e;
}

TEST(TrackingToolTip, FollowsThePointerWithAText) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tip", wxPoint(50, 60), wxSize(300, 200));
    frame->Show();
    auto tip = vesk::create<CTrackingToolTip>(frame);
    tip->onMouseMessage(mouse(wxEVT_MOTION, 5, 5));
    // Motion alone starts nothing while the tooltip has no text.
    EXPECT_FALSE(tip->isTracking());
    EXPECT_FALSE(tip->getPopup()->IsShown());
    tip->setText("Clip 1");
    tip->setText("Clip 1");
    // Setting an equal text again is not an update, so two calls count as one.
    EXPECT_EQ(tip->getTextUpdates(), 1);
    tip->onMouseMessage(mouse(wxEVT_MOTION, 40, 50));
    // Taken as a baseline, so the check holds however many moves came before; the repeated
    // position must add none.
    const int moves = tip->getPositionUpdates();
    tip->onMouseMessage(mouse(wxEVT_MOTION, 40, 50));
    EXPECT_EQ(tip->getPositionUpdates(), moves);
    EXPECT_TRUE(tip->isTracking());
    EXPECT_TRUE(tip->getPopup()->IsShown());
    const wxPoint pointer = frame->ClientToScreen(wxPoint(40, 50));
    // The popup sits to the right of and above the pointer: 10 and 20 units, scaled to the
    // display's DPI.
    EXPECT_EQ(tip->getPopup()->GetPosition(),
              wxPoint(pointer.x + wxutil::scaleByDPI(10), pointer.y - wxutil::scaleByDPI(20)));
    tip->setText("");
    EXPECT_FALSE(tip->isTracking());
    EXPECT_FALSE(tip->getPopup()->IsShown());
    tip->setText("Clip 2");
    tip->onMouseMessage(mouse(wxEVT_MOTION, 41, 50));
    EXPECT_TRUE(tip->isTracking());
    tip->onMouseMessage(mouse(wxEVT_LEAVE_WINDOW, 0, 0));
    EXPECT_FALSE(tip->getPopup()->IsShown());
    tip = nullptr;
    frame->Destroy();
}

TEST(TrackingToolTip, TakesTheSizeOfEachText) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tip", wxPoint(50, 60), wxSize(300, 200));
    frame->Show();
    auto tip = vesk::create<CTrackingToolTip>(frame);
    // Sets a text, checks that the popup's client area is at least as wide as that text, and
    // returns the client width for comparison.
    const auto shownFor = [&](const wxString& text) {
        tip->setText(text);
        const int width = tip->getPopup()->GetTextExtent(text).x;
        EXPECT_GE(tip->getPopup()->GetClientSize().x, width) << text;
        return tip->getPopup()->GetClientSize().x;
    };
    const int short_ = shownFor("Zoom in");
    const int long_ = shownFor("Pan from bottom to top, slowly");
    EXPECT_GT(long_, short_);
    // Going back to the short text must shrink the popup; it may not keep the widest size so far.
    EXPECT_LT(shownFor("Zoom in"), long_);
    tip = nullptr;
    frame->Destroy();
}

}  // namespace

WXUTIL_TEST_MAIN("trackingtooltip_test")
