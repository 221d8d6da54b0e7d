// Centring a window on another before it is shown, as dialogs shown many times do at each showing.
#include <gtest/gtest.h>

#include <chrono>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "wxutil/Utils.h"
#include "wxutil_test_support.h"

namespace {

// Derives from wxDialog to reach its protected table of dynamic event handlers, which the test
// counts.
class CCountedDialog : public wxDialog {
public:
    using wxDialog::wxDialog;
    // The handlers bound to it and not unbound since.
    size_t boundHandlers() const {
        size_t count = 0;
        // The table pointer may still be null when nothing has been bound, and its slots can be
        // null too; neither adds to the count.
        if (m_dynamicEvents)
            for (const wxDynamicEventTableEntry* entry : *m_dynamicEvents) count += entry != nullptr;
        return count;
    }
};

// Runs the event loop for the given time, so that showing, moving and deleting windows can take
// effect. The short sleep keeps it from spinning.
void settle(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

}  // namespace

TEST(Placement, ADialogCentredAtEveryShowingStaysCentredWithOneSetOfHandlers) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "frame", wxPoint(50, 60), wxSize(700, 500));
    frame->Show();
    settle(100);
    auto* dialog = new CCountedDialog(frame, wxID_ANY, "dialog", wxDefaultPosition, wxSize(240, 120));
    wxutil::placeCentredOn(dialog, frame);
    // The count after the first placement is the baseline; handlers added anew at each placement
    // would push later counts above it.
    const size_t once = dialog->boundHandlers();
    EXPECT_GT(once, 0u);
    for (int showing = 0; showing < 6; ++showing) {
        SCOPED_TRACE(showing);
        dialog->Show();
        settle(60);
        // Centre is top left corner plus half the size; two pixels of difference are tolerated.
        const wxPoint dialogCentre = dialog->GetScreenRect().GetPosition() + dialog->GetSize() / 2;
        const wxRect around = wxutil::frameRectOf(frame);
        const wxPoint frameCentre = around.GetPosition() + around.GetSize() / 2;
        EXPECT_LE(std::abs(dialogCentre.x - frameCentre.x), 2);
        EXPECT_LE(std::abs(dialogCentre.y - frameCentre.y), 2);
        dialog->Hide();
        wxutil::placeCentredOn(dialog, frame);
        EXPECT_EQ(dialog->boundHandlers(), once);
    }
    // Destroy defers the deletion of a top-level window, so the loop runs once more afterwards.
    dialog->Destroy();
    frame->Destroy();
    settle(20);
}

WXUTIL_TEST_MAIN("wxutil_placement_test")
