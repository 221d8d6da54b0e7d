// The editor's modal frame run for real: buttons, the close box and Escape end (or do not end) the
// nested loop; the XRC handler builds it; the event forwarder passes events on once.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <gtk/gtk.h>
#include <vector>

#include "graphics/components/EventForwarder.h"
#include "graphics/components/ModalFrame.h"
#include "graphics_test_support.h"
#include "pump_support.h"

using namespace graphics::components;

namespace {

// Runs modal frames in real nested event loops and checks what ends them and with which result;
// the XRC handler, the app's help calls and the event forwarder are tested beside them. runWith
// queues an action, then enters ShowModal, so the action runs inside the loop and reaches the
// frame through CTestFrame's synthetic clicks and keys. The frame counts what it was asked to do,
// and the test reads those counts after the loop has returned. A frame outlives its run, so the
// test deletes it or closes it afterwards. CTarget needs no loop: its handler calls back into the
// forwarder that is just calling it.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_modalframe_test"));

// Lies outside the range of wx's stock ids, so a click on it cannot be mistaken for OK, Apply or
// Cancel.
constexpr int kOther = 7001;

class CTestFrame : public CModalFrame {
public:
    // Creates only the buttons asked for, so a case can leave out Cancel and see what Escape does
    // without it. The frame owns the buttons and, after SetSizer, the sizer too.
    explicit CTestFrame(const std::vector<int>& buttons)
        : CModalFrame(nullptr, wxID_ANY, "Modal", wxPoint(50, 50), wxSize(300, 120)) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (int id : buttons) row->Add(new wxButton(this, id, wxString::Format("b%d", id)));
        SetSizer(row);
        Layout();
        // Bound for this one id, so the count rises only if the modal frame lets an id it does not
        // handle itself through to its subclass.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++otherClicks; }, kOther);
    }
    // Answers with the flag alone and does not ask the base class, so a case decides whether
    // validation succeeds.
    bool Validate() override {
        ++validations;
        return valid;
    }
    // Cannot fail, so in these tests only validation can keep OK from ending the run. The count
    // stays at 0 when validation fails, which shows that the transfer comes after it.
    bool TransferDataFromWindow() override {
        ++transfers;
        return true;
    }
    // Handles the click before it returns, without the event queue. It goes straight to the
    // frame's handler, so the button itself is not consulted; the button is only named as the
    // event's source, or null if the frame has none with this id.
    void click(int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(FindWindow(id));
        GetEventHandler()->ProcessEvent(event);
    }
    // Sends the key as the char hook that wx offers to a window ahead of normal key handling. The
    // result tells whether the frame consumed it: false means that Escape was passed on.
    bool escape() {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(this);
        return GetEventHandler()->ProcessEvent(key);
    }
    int validations = 0;
    int transfers = 0;
    int otherClicks = 0;
    bool valid = true;
};

// Runs the frame modally; the action runs inside the loop, then, if the loop still runs, it is
// ended with 99 so that a frame left open shows as result 99.
int runWith(CTestFrame* frame, const std::function<void()>& action, bool* stillModal = nullptr) {
    // Must be queued before ShowModal, which does not return until the run is over. The queued
    // call is then handled by the nested loop.
    frame->CallAfter([frame, action, stillModal] {
        action();
        // A run that the action has already ended is left alone, so ShowModal returns the action's
        // own result. Without the 99 a frame that rightly stays open would block the test for
        // good.
        const bool modal = frame->isModal() && frame->IsShown();
        if (stillModal) *stillModal = modal;
        if (modal) frame->EndModal(99);
    });
    return frame->ShowModal();
}

TEST(ModalFrame, ButtonsCloseBoxAndEscape) {
    struct Case {
        const char* what;
        std::vector<int> buttons;
        bool valid;
        std::function<void(CTestFrame*)> act;
        // The code expected from ShowModal; 99 means that the action left the loop running. Apply,
        // for example, transfers once and stays open, so its case expects 99 with 1 transfer.
        int result;
        int transfers;
    };
    const Case cases[] = {
        {"OK accepts after validation and transfer", {wxID_OK, wxID_CANCEL}, true, [](CTestFrame* f) { f->click(wxID_OK); },
         wxID_OK, 1},
        {"OK with failing validation stays", {wxID_OK, wxID_CANCEL}, false,
         [](CTestFrame* f) { f->click(wxID_OK); }, 99, 0},
        {"Apply transfers and stays", {wxID_OK, wxID_APPLY}, true, [](CTestFrame* f) { f->click(wxID_APPLY); }, 99, 1},
        {"Cancel ends with 5101", {wxID_OK, wxID_CANCEL}, true, [](CTestFrame* f) { f->click(wxID_CANCEL); },
         wxID_CANCEL, 0},
        {"the close box ends with -1", {wxID_OK}, true, [](CTestFrame* f) { f->Close(); }, -1, 0},
        {"Escape clicks Cancel", {wxID_OK, wxID_CANCEL}, true, [](CTestFrame* f) { EXPECT_TRUE(f->escape()); },
         wxID_CANCEL, 0},
        {"Escape without Cancel passes on", {wxID_OK}, true, [](CTestFrame* f) { EXPECT_FALSE(f->escape()); }, 99, 0},
        {"a disabled Cancel is no Cancel", {wxID_OK, wxID_CANCEL}, true,
         [](CTestFrame* f) {
             // The button is still there and can be found by its id, so the frame has to look at
             // its enabled state and not just at its presence.
             f->FindWindow(wxID_CANCEL)->Disable();
             EXPECT_FALSE(f->escape());
         },
         99, 0},
        {"EndModal gives its code", {wxID_OK}, true, [](CTestFrame* f) { f->EndModal(42); }, 42, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new frame for each case, so that the counters start at 0 and no modal state is carried
        // over.
        auto* frame = new CTestFrame(c.buttons);
        frame->valid = c.valid;
        // The lambda may capture by reference, because runWith returns only after the action has
        // run.
        EXPECT_EQ(runWith(frame, [&] { c.act(frame); }), c.result);
        EXPECT_EQ(frame->transfers, c.transfers);
        // The frame survives its run, hidden and not scheduled for deletion.
        EXPECT_FALSE(frame->IsShown());
        EXPECT_FALSE(frame->isModal());
        // wx deletes the windows in this list by itself later; a frame listed here would be
        // deleted a second time by the delete below.
        EXPECT_FALSE(wxPendingDelete.Member(frame));
        delete frame;
    }
}

TEST(ModalFrame, OtherIdsReachTheSubclassAndASecondRunHasItsOwnResult) {
    auto* frame = new CTestFrame({wxID_OK, kOther});
    EXPECT_EQ(runWith(frame, [&] { frame->click(kOther); }), 99);
    EXPECT_EQ(frame->otherClicks, 1);
    // Kept only to compare addresses: the second run must have modal data of its own, so that the
    // 99 of the first cannot show up as its result.
    CDialogModalData* first = frame->getModalData();
    EXPECT_EQ(runWith(frame, [&] { frame->click(wxID_OK); }), wxID_OK);
    EXPECT_NE(frame->getModalData(), first);
    // Not modal: closing destroys as usual.
    frame->Show();
    // Outside a run Close leads to Destroy, which puts the frame in wx's list for later deletion.
    // The test therefore does not delete it but lets the event loop run.
    frame->Close();
    EXPECT_TRUE(wxPendingDelete.Member(frame));
    vesk::test::pumpEvents([] { return false; }, 20, true);
}

TEST(ModalFrame, TheOtherWindowsAreDisabledForTheRunAndTheFocusGoesBack) {
    auto* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(400, 50), wxSize(200, 100));
    auto* field = new wxButton(other, wxID_ANY, "field");
    other->Show();
    vesk::test::pumpEvents([] { return false; }, 30, true);
    field->SetFocus();
    auto* frame = new CTestFrame({wxID_OK});
    bool disabledDuring = false;
    EXPECT_EQ(runWith(frame, [&] {
        // Has to be read inside the run, since the other window is enabled again by the time
        // ShowModal returns.
        disabledDuring = !other->IsEnabled();
        frame->click(wxID_OK);
    }), wxID_OK);
    EXPECT_TRUE(disabledDuring);
    EXPECT_TRUE(other->IsEnabled());
    delete frame;
    other->Destroy();
    vesk::test::pumpEvents([] { return false; }, 20, true);
}

// The window manager is told that the frame is modal while it runs: it then keeps the frame in front of
// the window it belongs to, also of a modal dialog that the user clicks.
TEST(ModalFrame, TheWindowManagerKnowsTheRunIsModal) {
    auto* frame = new CTestFrame({wxID_OK});
    auto modalHint = [frame] {
        // The GDK window exists only once the widget is realized; a null one counts as having no
        // hint.
        GdkWindow* window = gtk_widget_get_window(static_cast<GtkWidget*>(frame->GetHandle()));
        return window && gdk_window_get_modal_hint(window);
    };
    bool during = false;
    EXPECT_EQ(runWith(frame, [&] {
        during = modalHint();
        frame->click(wxID_OK);
    }), wxID_OK);
    EXPECT_TRUE(during);
    EXPECT_FALSE(modalHint()) << "the hint goes with the run";
    delete frame;
}

TEST(ModalFrame, TheXrcHandlerBuildsModalFrames) {
    // XRC complaints go to the test's output, not to a message box.
    wxLogStderr toStderr;
    wxLog* previous = wxLog::SetActiveTarget(&toStderr);
    // The resource object is global and keeps its handlers, so a repeated run of this test in one
    // process must not add them again.
    static bool added = false;
    if (!added) {
        wxXmlResource::Get()->InitAllHandlers();
        // InsertHandler puts the handler in front of the stock ones, so it is asked first about a
        // wxFrame object. The frame named "other" has no subclass attribute and must still come
        // out as a plain wxFrame.
        wxXmlResource::Get()->InsertHandler(new CModalFrameXmlHandler());
        added = true;
    }
    const char xrc[] = R"(<?xml version="1.0"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="plain" subclass="CModalFrame"><title>Plain</title></object>
  <object class="wxFrame" name="styled" subclass="CModalFrame"><title>Styled</title>
    <style>wxCAPTION|wxRESIZE_BORDER</style><size>200,100</size></object>
  <object class="wxFrame" name="other"><title>Other</title></object>
</resource>)";
    // The length leaves out the string's closing zero byte, which is not part of the XML.
    wxMemoryInputStream stream(xrc, sizeof xrc - 1);
    // Allocated on the heap because LoadDocument takes ownership of the document.
    auto* doc = new wxXmlDocument(stream);
    ASSERT_TRUE(doc->IsOk());
    ASSERT_TRUE(wxXmlResource::Get()->LoadDocument(doc, "modal.xrc"));

    wxFrame* plain = wxXmlResource::Get()->LoadFrame(nullptr, "plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(dynamic_cast<CModalFrame*>(plain), nullptr);
    // Without a style element the default style applies, with all bits of this mask set. A style
    // element replaces that default instead of adding to it, so the 0x1800 bits are clear in the
    // styled frame.
    EXPECT_EQ(plain->GetWindowStyleFlag() & 0x20001800, 0x20001800);
    EXPECT_EQ(plain->GetTitle(), "Plain");
    wxFrame* styled = wxXmlResource::Get()->LoadFrame(nullptr, "styled");
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->GetWindowStyleFlag() & 0x1800, 0);
    EXPECT_EQ(styled->GetClientSize(), wxSize(200, 100));
    wxFrame* other = wxXmlResource::Get()->LoadFrame(nullptr, "other");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(dynamic_cast<CModalFrame*>(other), nullptr);
    for (wxFrame* f : {plain, styled, other}) f->Destroy();
    wxLog::SetActiveTarget(previous);
    vesk::test::pumpEvents([] { return false; }, 20, true);
}

TEST(ModalFrame, TheAppPassesHelpOnlyWithAProvider) {
    // Records the topics that arrive. The test holds its own reference, so the list can still be
    // read after the app has dropped the provider.
    struct CHelp : vesk::CObject, virtual IHelpProvider {
        void showHelp(const wxString& topic) override { topics.push_back(topic); }
        std::vector<wxString> topics;
    };
    auto app = vesk::create<CApp>();
    EXPECT_FALSE(app->hasHelpProvider());
    app->showHelp("nothing");
    auto help = vesk::create<CHelp>();
    app->setHelpProvider(vesk::P<IHelpProvider>(help));
    EXPECT_TRUE(app->hasHelpProvider());
    app->showHelp("graphics_move_resize");
    app->setHelpProvider(nullptr);
    EXPECT_FALSE(app->hasHelpProvider());
    app->showHelp("after");
    // Exactly one topic: the calls made before a provider was set and after it was removed did
    // nothing.
    EXPECT_EQ(help->topics, std::vector<wxString>{"graphics_move_resize"});
}

// ---- the forwarder ----

class CTarget : public wxEvtHandler {
public:
    CTarget() {
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            ++menus;
            // The same event coming back while it is forwarded is refused, by id and by type.
            if (forwarder) {
                // Runs while the outer forward call is still on the stack. The four answers are
                // collected in order: the event itself, another of its type, another with its id,
                // and one that shares neither.
                inner.push_back(forwarder->forward(e, this));
                wxCommandEvent sameType(wxEVT_MENU, 6000);
                inner.push_back(forwarder->forward(sameType, this));
                wxKeyEvent sameId(wxEVT_KEY_DOWN);
                sameId.SetId(e.GetId());
                inner.push_back(forwarder->forward(sameId, this));
                // For the menu event 5201 this is a key event with id 5202. Neither its type nor
                // its id is being forwarded, so it passes, and the key handler counts it within
                // the same outer call.
                wxKeyEvent fresh(wxEVT_KEY_DOWN);
                fresh.SetId(e.GetId() + 1);
                inner.push_back(forwarder->forward(fresh, this));
            }
        });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent&) { ++keys; });
    }
    // wx makes paint events itself only; the test's stand-in is caught before any handler.
    bool TryBefore(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_PAINT) return wxEvtHandler::TryBefore(event);
        ++paints;
        return true;
    }
    // Not owned. While it is null the menu handler only counts, without trying to forward anything
    // again.
    CEventForwarder* forwarder = nullptr;
    std::vector<bool> inner;
    int menus = 0, keys = 0, paints = 0;
};

TEST(EventForwarder, ForwardsChosenTypesOnceAndNeverIdZero) {
    CEventForwarder forwarder;
    CTarget target;
    wxCommandEvent menu(wxEVT_MENU, 5201);
    EXPECT_FALSE(forwarder.forward(menu, nullptr));

    target.forwarder = &forwarder;
    EXPECT_TRUE(forwarder.forward(menu, &target));
    EXPECT_EQ(target.inner, (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(target.menus, 1);
    EXPECT_EQ(target.keys, 1);
    target.forwarder = nullptr;
    EXPECT_TRUE(forwarder.forward(menu, &target)) << "accepted again once the first forwarding returned";

    // Carries the id 3, so a refusal is due to its type and not to the rule about id 0.
    struct CPaint : wxEvent {
        CPaint() : wxEvent(3, wxEVT_PAINT) {}
        wxEvent* Clone() const override { return new CPaint(*this); }
    } paint;
    EXPECT_FALSE(forwarder.forward(paint, &target));
    EXPECT_EQ(target.paints, 0);
    // The third argument lets through a type that is otherwise refused. It does not lift the rule
    // for id 0, as the last calls show.
    EXPECT_TRUE(forwarder.forward(paint, &target, true));
    EXPECT_EQ(target.paints, 1);

    wxCommandEvent zero(wxEVT_MENU, 0);
    EXPECT_FALSE(forwarder.forward(zero, &target));
    EXPECT_FALSE(forwarder.forward(zero, &target, true));
    // The two accepted menu events; the calls with a null target or with id 0 never reached the
    // handler.
    EXPECT_EQ(target.menus, 2);
}

}  // namespace
