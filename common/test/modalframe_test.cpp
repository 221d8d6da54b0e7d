// A frame shown modally: OK, Apply, Cancel and Escape as in dialogs, hiding, the other windows disabled
// for the run, fresh modal data per run, and the focus given back only to a window that still exists.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "wxutil/ModalFrame.h"
#include "dialog_test_support.h"
#include "skin_test_support.h"
#include "../../vesk/test/pump_support.h"

using common::modalframe::wx::CModalFrame;
using common::test::CScript;

namespace {

// Not one of wx's stock ids, so this button ends a run only where a case makes it the escape id.
constexpr int kOtherButton = 7001;

// A frame with one row of buttons that counts the calls for validation and data transfer. The
// counts show whether an input went the way of OK and Apply or that of Cancel.
class CTestFrame : public CModalFrame {
public:
    // The frame is placed from x = 100 to 500, clear of the other windows in these tests, which
    // start at x = 600, so that they do not cover its buttons.
    CTestFrame(std::initializer_list<int> buttons) : CModalFrame(nullptr, wxID_ANY, "Modal", wxPoint(100, 100), wxSize(400, 200)) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (int id : buttons) {
            auto* button = new wxButton(this, id, wxString::Format("b%d", id));
            row->Add(button, 0, wxALL, 5);
        }
        SetSizer(row);
        Layout();
    }
    // Answers with the valid field alone, so a test can make OK fail without building controls
    // with bad input.
    bool Validate() override {
        ++validations;
        return valid;
    }
    // Counted apart from the validations, since a failed validation must not lead to a transfer.
    bool TransferDataFromWindow() override {
        ++transfers;
        return true;
    }
    // Null if the frame has no window with this id, or if that window is not a button.
    wxButton* button(int id) { return wxDynamicCast(FindWindow(id), wxButton); }
    int validations = 0;
    int transfers = 0;
    bool valid = true;
};

// The script steps ask this first and return false while it does not hold, so no click goes to a
// frame that is not yet on screen.
bool running(CModalFrame* frame) { return frame->isModalShowing() && frame->IsShownOnScreen(); }

// Lets idle time pass, in which windows queued for deletion are deleted. The condition is never
// true, so it does not end the pumping early.
void pumpIdle() { vesk::test::pumpEvents([] { return false; }, 60, true); }

// Each case gets a frame of its own, plays its inputs while showModal() blocks, and then compares
// the result and the counts. The frame is closed through its buttons or Escape, so it must also
// delete itself.
TEST(ModalFrame, ButtonsAndEscapeEndTheRun) {
    enum class Input { Escape, ClickOk, ClickCancel, ClickOther, ClickApplyThenOk, EscapeThenOk };
    struct Case {
        const char* what;
        std::initializer_list<int> buttons;
        // As the cases below expect: wxID_ANY lets Escape press Cancel, or OK if there is no
        // Cancel; wxID_NONE gives Escape no button; another id makes that button the one that ends
        // the run with wxID_CANCEL.
        int escapeId;
        Input input;
        int result;
        // Also the number of transfers expected, as each validation here succeeds and is followed
        // by one transfer.
        int validations;
    };
    const Case cases[] = {
        {"Escape with the escape id any and no Cancel clicks OK", {wxID_OK}, wxID_ANY, Input::Escape, wxID_OK, 1},
        {"Escape with the escape id any clicks Cancel first", {wxID_OK, wxID_CANCEL}, wxID_ANY, Input::Escape, wxID_CANCEL, 0},
        {"Escape clicks the Cancel button by default", {wxID_OK, wxID_CANCEL}, wxID_CANCEL, Input::Escape, wxID_CANCEL, 0},
        {"Escape with the escape id none passes on; Cancel is then a plain button", {wxID_OK, wxID_CANCEL}, wxID_NONE,
         Input::EscapeThenOk, wxID_OK, 1},
        {"OK validates and ends with OK", {wxID_OK, wxID_CANCEL}, wxID_CANCEL, Input::ClickOk, wxID_OK, 1},
        {"the escape-id button ends with Cancel", {wxID_OK, kOtherButton}, kOtherButton, Input::ClickOther, wxID_CANCEL, 0},
        {"Cancel under the escape id any ends with Cancel", {wxID_OK, wxID_CANCEL}, wxID_ANY, Input::ClickCancel, wxID_CANCEL, 0},
        {"Apply validates and stays", {wxID_OK, wxID_APPLY}, wxID_CANCEL, Input::ClickApplyThenOk, wxID_OK, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* frame = new CTestFrame(c.buttons);
        // Becomes null when the frame is deleted, which a plain pointer could not show.
        wxWeakRef<CTestFrame> alive(frame);
        frame->setEscapeId(c.escapeId);
        std::vector<CScript::Step> steps;
        int validationsAfterApply = -1;
        bool stayedAfterApply = false, stayedAfterEscape = false;
        // The step runs later, when clickOn() has returned, so the id is captured by value. The
        // frame is captured by reference and stays in scope until the run is over.
        auto clickOn = [&](int id) {
            return [&, id] {
                if (!running(frame)) return false;
                common::test::click(frame->button(id));
                return true;
            };
        };
        auto escape = [&] {
            if (!running(frame)) return false;
            // The key goes to the window with the focus, so a button of this frame is given it
            // first.
            frame->button(*c.buttons.begin())->SetFocus();
            common::test::pressKey(WXK_ESCAPE);
            return true;
        };
        switch (c.input) {
            case Input::Escape: steps.push_back(escape); break;
            case Input::ClickOk: steps.push_back(clickOn(wxID_OK)); break;
            case Input::ClickCancel: steps.push_back(clickOn(wxID_CANCEL)); break;
            case Input::ClickOther: steps.push_back(clickOn(kOtherButton)); break;
            case Input::ClickApplyThenOk:
                steps.push_back(clickOn(wxID_APPLY));
                // A step of its own after the click, so that the state is read once the click has
                // been handled. Apply has then validated once; the OK that follows makes it 2.
                steps.push_back([&] {
                    validationsAfterApply = frame->validations;
                    stayedAfterApply = running(frame);
                    return true;
                });
                steps.push_back(clickOn(wxID_OK));
                break;
            // With the escape id none, neither Escape nor Cancel may end the run. The third step
            // records that the frame is still running, and only OK ends it.
            case Input::EscapeThenOk:
                steps.push_back(escape);
                steps.push_back(clickOn(wxID_CANCEL));
                steps.push_back([&] {
                    stayedAfterEscape = running(frame);
                    return true;
                });
                steps.push_back(clickOn(wxID_OK));
                break;
        }
        // Made before showModal(), which does not return until the run ends. The second argument
        // ends a stuck run with -99, which no case expects, so it shows up as a wrong result.
        CScript script(steps, [&] { frame->endModal(-99); });
        const int result = frame->showModal();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(frame->validations, c.validations);
        EXPECT_EQ(frame->transfers, c.validations);
        if (c.input == Input::ClickApplyThenOk) {
            EXPECT_EQ(validationsAfterApply, 1);
            EXPECT_TRUE(stayedAfterApply);
        }
        if (c.input == Input::EscapeThenOk) { EXPECT_TRUE(stayedAfterEscape); }
        // Closed by the standard handler: deleted at the first idle time after the run, not before.
        EXPECT_TRUE(alive);
        pumpIdle();
        EXPECT_FALSE(alive);
    }
}

// OK with failing validation must leave the frame running and transfer nothing. Cancel must then
// still end the run.
TEST(ModalFrame, FailedValidationKeepsTheFrameOpen) {
    auto* frame = new CTestFrame({wxID_OK, wxID_CANCEL});
    frame->valid = false;
    bool stayed = false;
    CScript script({[&] {
                        if (!running(frame)) return false;
                        common::test::click(frame->button(wxID_OK));
                        return true;
                    },
                    [&] {
                        stayed = running(frame);
                        // From here on validation would succeed, so the zero transfers checked
                        // below also show that Cancel does not transfer.
                        frame->valid = true;
                        return true;
                    },
                    [&] {
                        common::test::click(frame->button(wxID_CANCEL));
                        return true;
                    }},
                   [&] { frame->endModal(-99); });
    EXPECT_EQ(frame->showModal(), wxID_CANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(frame->transfers, 0);
    pumpIdle();
}

// One frame goes through two runs: the first ends by hiding, the second by endModal().
TEST(ModalFrame, HidingEndsTheRunAndOthersAreDisabledMeanwhile) {
    auto* other = new wxFrame(nullptr, wxID_ANY, "Other", wxPoint(600, 100), wxSize(200, 100));
    other->Show();
    // On the stack, so it must not be closed by the standard button handler, which deletes the
    // frame at idle time. Show(false) and endModal() leave it alive for the second run.
    CTestFrame frame({wxID_OK});
    bool otherDisabled = false;
    common::modalframe::wx::CDialogModalData* firstData = nullptr;
    vesk::P<common::modalframe::wx::CDialogModalData> keptFirst;
    CScript first({[&] {
                       if (!running(&frame)) return false;
                       // Read during the run, since the other window is enabled again when
                       // showModal() returns.
                       otherDisabled = !other->IsEnabled();
                       firstData = frame.getModalData();
                       // This reference keeps the first run's data alive. Its address therefore
                       // cannot be reused for the second run, and comparing the pointers there is
                       // meaningful.
                       keptFirst = vesk::P<common::modalframe::wx::CDialogModalData>::share(firstData);
                       frame.Show(false);
                       return true;
                   }},
                  [&] { frame.endModal(-99); });
    // Hiding sets no result of its own; -1 is what such a run returns.
    EXPECT_EQ(frame.showModal(), -1);
    EXPECT_TRUE(otherDisabled);
    EXPECT_TRUE(other->IsEnabled());
    EXPECT_FALSE(frame.isModalShowing());

    CScript second({[&] {
                        if (!running(&frame)) return false;
                        EXPECT_NE(frame.getModalData(), firstData);
                        EXPECT_FALSE(other->IsEnabled());
                        frame.endModal(4242);
                        return true;
                    }},
                   [&] { frame.endModal(-99); });
    EXPECT_EQ(frame.showModal(), 4242);
    // The first run's data still says done with -1: the second run and its 4242 must not have
    // written to it.
    EXPECT_TRUE(keptFirst->done);
    EXPECT_EQ(keptFirst->resultCode, -1);
    EXPECT_TRUE(other->IsEnabled());
    other->Destroy();
    pumpIdle();
}

// Consumes Escape before anyone sees it; counts what it is told afterwards.
class CEscapeEater : public vesk::CObject, public virtual common::modalframe::wx::IModalMessageFilter {
public:
    // The cast gives null for events that are not key events, and these pass on. Returning true
    // consumes the event; eaten grows by 1 for Escape and by 0 otherwise.
    bool preProcessMessage(wxEvent& event) override {
        auto* key = dynamic_cast<wxKeyEvent*>(&event);
        const bool escape = key && key->GetKeyCode() == WXK_ESCAPE;
        eaten += escape;
        return escape;
    }
    void postProcessMessage(wxEvent&) override { ++told; }
    int eaten = 0;
    int told = 0;
};

class CFilteredFrame : public CTestFrame {
public:
    CFilteredFrame() : CTestFrame({wxID_OK, wxID_CANCEL}) {}
    // The modal data belongs to one run and does not exist before showModal(), so this is where
    // the filter can be put in: the data is there and the loop has not started.
    void runModalLoop() override {
        getModalData()->firstFilter = filter;
        CModalFrame::runModalLoop();
    }
    vesk::P<CEscapeEater> filter = vesk::create<CEscapeEater>();
};

// This frame has a Cancel button, so an Escape that got through would end the run with
// wxID_CANCEL. That the run goes on and ends with wxID_OK shows that the filter held the key back.
TEST(ModalFrame, AFilterOfTheRunMayConsumeEvents) {
    auto* frame = new CFilteredFrame();
    bool stayed = false;
    CScript script({[&] {
                        if (!running(frame)) return false;
                        frame->button(wxID_OK)->SetFocus();
                        common::test::pressKey(WXK_ESCAPE);
                        return true;
                    },
                    [&] {
                        stayed = running(frame);
                        common::test::click(frame->button(wxID_OK));
                        return true;
                    }},
                   [&] { frame->endModal(-99); });
    EXPECT_EQ(frame->showModal(), wxID_OK);
    EXPECT_TRUE(stayed);
    // One key press can arrive as several key events, such as key down and char, so the exact
    // count is left open.
    EXPECT_GE(frame->filter->eaten, 1);
    EXPECT_GT(frame->filter->told, 0);
    // The filter belongs to that run only; the closed frame goes at the next idle time.
    vesk::P<CEscapeEater> filter = frame->filter;
    // Read through the test's own reference, because the frame and its member are gone once the
    // events below have been pumped.
    const int told = filter->told;
    vesk::test::pumpEvents([] { return false; }, 100, true);
    EXPECT_EQ(filter->told, told);
}

// Without a run there is no modal data to store a result in, and the call must not create any.
TEST(ModalFrame, EndModalWithoutARunIsIgnored) {
    CTestFrame frame({wxID_OK});
    frame.endModal(wxID_OK);
    EXPECT_EQ(frame.getModalData(), nullptr);
}

// The text field focused before the run must have the focus again after it. In the second pass
// that field is deleted during the run, and showModal() must still return normally.
TEST(ModalFrame, FocusGoesBackOnlyToAWindowThatStillExists) {
    for (bool destroyFocused : {false, true}) {
        SCOPED_TRACE(destroyFocused ? "focused window destroyed during the run" : "focused window kept");
        auto* owner = new wxFrame(nullptr, wxID_ANY, "Owner", wxPoint(600, 300), wxSize(300, 120));
        auto* panel = new wxPanel(owner);
        auto* first = new wxTextCtrl(panel, wxID_ANY, "first", wxPoint(5, 5));
        auto* second = new wxTextCtrl(panel, wxID_ANY, "second", wxPoint(5, 50));
        owner->Show();
        owner->Raise();
        // Focus can settle only in a window that is on screen, so the owner has to appear first.
        vesk::test::pumpEvents([&] { return owner->IsShownOnScreen(); }, 2000, true);
        first->SetFocus();
        vesk::test::pumpEvents([&] { return wxWindow::FindFocus() == static_cast<wxWindow*>(first); }, 2000, true);
        // The display may not have given the focus to the field. The check of its return is then
        // skipped, as there was no focus to give back.
        const bool focusKnown = wxWindow::FindFocus() == static_cast<wxWindow*>(first);
        wxWeakRef<wxTextCtrl> firstRef(first);
        auto* frame = new CTestFrame({wxID_OK});
        CScript script({[&] {
                            if (!running(frame)) return false;
                            // Deleted at once and not queued, so a plain pointer to it kept from
                            // before the run would now dangle.
                            if (destroyFocused) delete first;
                            // Moves the focus away, so that finding it in the first field later
                            // means it was given back.
                            second->SetFocus();
                            frame->endModal(wxID_OK);
                            return true;
                        }},
                       [&] { frame->endModal(-99); });
        EXPECT_EQ(frame->showModal(), wxID_OK);
        EXPECT_EQ(bool(firstRef), !destroyFocused);
        if (!destroyFocused && focusKnown) {
            vesk::test::pumpEvents([&] { return wxWindow::FindFocus() == static_cast<wxWindow*>(first); }, 1000, true);
            EXPECT_EQ(wxWindow::FindFocus(), static_cast<wxWindow*>(first));
        }
            // The run was ended by endModal() and not by the standard handler, so the frame does
            // not delete itself and is destroyed here.
            frame->Destroy();
        owner->Destroy();
        pumpIdle();
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Selected before RUN_ALL_TESTS() sets the environments up, and kept until main() returns, so
    // the windows and the simulated input of all the tests use this display.
    vesk::test::CPrivateDisplay display;
    common::test::usePrivateDisplay(display);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("modalframe_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    return RUN_ALL_TESTS();
}
