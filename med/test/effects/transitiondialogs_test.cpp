// The two transition dialogs on the program's layouts and shipped catalogue: which transitions they
// offer, what OK and Cancel write, the no-transition and random boxes, lengths the user did not touch,
// one preview after several quick choices and the track lists it plays, and F1.
#include <gtest/gtest.h>

#include <filesystem>

#include <wx/checkbox.h>
#include <gtk/gtk.h>
#include <wx/colordlg.h>
#include <wx/modalhook.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/slider.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"
#include "med/dialogs/AdjustSlideDurationDialog.h"
#include "med/controls/EditorXmlHandlers.h"
#include "med/effects/DivadAvidavTransitionSettingsDialog.h"
#include "med/effects/KenBurnsDialog.h"
#include "med/effects/TransitionPreview.h"
#include "med/project/SlideDuration.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
fs::path g_root;
// The build's output directory stands in for the installed program: the skin, its XRC layouts and
// the application's own directory are all taken from here.
const wxString kProgram = MED_BIN_DIR;

// Runs the step on every tick until it says it is done.
class Script : public wxTimer {
public:
    // A modal dialog blocks its caller but keeps the event loop running, so a timer is the way to
    // act on the dialog from inside that loop.
    explicit Script(std::function<bool()> s) : m_step(std::move(s)) { Start(30); }
    void Notify() override {
        if (m_step()) Stop();
    }

private:
    std::function<bool()> m_step;
};

// The event goes directly to the button's handler, so it works without a pointer or focus. A
// failed ASSERT leaves just this helper, not the test that called it.
void click(wxWindow* parent, const char* name) {
    wxWindow* button = wxWindow::FindWindowByName(name, parent);
    ASSERT_NE(button, nullptr) << name;
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// SetValue sends no event in wxWidgets, so the event is made by hand. The box is changed first,
// because a handler may read either the box or the event's value and both must agree.
void check(wxWindow* parent, const char* name, bool value) {
    auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByName(name, parent));
    ASSERT_NE(box, nullptr) << name;
    box->SetValue(value);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(value);
    box->GetEventHandler()->ProcessEvent(event);
}

// As with the check box, SetSelection is silent and the dialog would not learn of the choice
// without the event.
void choose(wxListBox* list, int row) {
    list->SetSelection(row);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(row);
    list->GetEventHandler()->ProcessEvent(event);
}

std::vector<std::string> rows(wxListBox* list) {
    std::vector<std::string> names;
    for (unsigned i = 0; i < list->GetCount(); ++i) names.push_back(list->GetString(i).utf8_string());
    return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Every call of the writer as a line.
class CLoggingWriter : public vesk::CObject, public virtual med::IPreviewTracklistWriter {
public:
    void addVideo(const wxFileName&, const Cuts&, double, double, double, double, bool,
                  const vesk::P<med::IExtraParams>&) override { add("video"); }
    // Logs the bare file name, so the expected text doesn't depend on where the program lies. The
    // numbers follow the parameter order: duration, start, length, rotation.
    void addPicture(const wxFileName& file, double duration, double start, double length, double rotation,
                    const wxColour& colour, bool, bool, bool, const vesk::P<med::IExtraParams>&,
                    const vesk::P<med::IExtraParams>&) override {
        add(wxString::Format("picture %s %g %g %g %g %s", file.GetFullName(), duration, start, length, rotation,
                             colour.GetAsString(wxC2S_HTML_SYNTAX)));
    }
    // Here the start is written before the duration, the other way round than for pictures. A
    // missing transition is logged as "none" instead of being dereferenced.
    void addTransition(const vesk::P<med::CPluginItem>& t, double start, double duration, bool, bool, int) override {
        add(wxString::Format("transition %s %g %g", t ? t->getTextId() : wxString("none"), start, duration));
    }
    void addMusic(const wxFileName&, double, double, double) override { add("music"); }
    // These calls leave no line in the log, so a test comparing the text would not notice them.
    void addSubtitle(int, const vesk::P<graphics::CGraphicDocument>&, double, double, double, int) override {}
    void addCredits(const vesk::P<med::CCreditsWizardResult>&, double, double, bool) override {}
    void addEmptyItem(const vesk::P<med::CEmptyItemData>&, double, double, double, bool) override {}
    void addMusicEffect(const wxFileName&, double, double, bool, const wxString&, const wxString&) override {}
    void addRecording(const wxFileName&, double, double, bool, double) override {}
    void addMusicItem(const wxFileName&, double, double, bool, double) override {}
    void clearVideoTracks(bool) override {}
    void clearAudioTracks(bool) override {}
    double getDuration() override { return 0; }
    wxString getXml() override { return "xml"; }
    // Returns the log in place of the track list. The preview hands this text to the player, which
    // is how the tests get to see the calls that built it.
    wxString getInfileXml() override { return m_text; }
    void setStreams(const vesk::P<vesk::IBase>&, const vesk::P<vesk::IBase>&) override {}
    void setFlags(bool a, bool b, bool c, bool d) override { add(wxString::Format("flags %d%d%d%d", a, b, c, d)); }
    wxXmlNode* finishInfileXml() override { return nullptr; }
    void setFreeForm(bool clear) override { add(wxString::Format("freeform cleared %d", clear)); }
    void setGraphicNode(bool clear) override { add(wxString::Format("graphic cleared %d", clear)); }

private:
    void add(const wxString& line) { m_text += line + "\n"; }
    wxString m_text;
};

struct SHelpProbe : med::IAlternativeHelpHandler {
    std::vector<wxString> topics;
    void showHelp(const wxString& topic) override { topics.push_back(topic); }
};

class TransitionDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The XRC resource object is shared by the whole process, so the handlers and layouts are
        // set up by the first test and kept for the later ones. A failed load leaves the flag
        // false, and the ASSERT below then stops each test.
        static bool loaded = false;
        if (!loaded) {
            wxXmlResource::Get()->InitAllHandlers();
            med::addEditorControlsXmlHandler();
            loaded = wxXmlResource::Get()->Load(kProgram + "/skins/default/med.xrc");
        }
        ASSERT_TRUE(loaded);
        app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(kProgram));
        ASSERT_TRUE(app->getPluginManager()->load());
        app->setAlternativeHelpHandler(&help);
        // The previous application is kept so that TearDown can put it back; the dialogs find the
        // plugins and settings through this global.
        savedApp = vesk::getGlobal<med::CDivadAvidavApp>();
        vesk::getGlobal<med::CDivadAvidavApp>() = app;
        med::CSkinManager::resetSkinFileIndex();
        // Replaces the global skin manager for as long as the object lives. The skin file index is
        // reset before this and again after its removal, so that no lookup carries over from one
        // manager to the other.
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName(kProgram + "/skins/default"), wxFileName()));
        // Each call makes a new writer, so the video and the audio track list are logged
        // separately and neither contains the other's lines.
        med::CKenBurnsDialog::setPreviewWriterFactory([] { return vesk::create<CLoggingWriter>(); });
        // Nothing is played: the two track lists are stored for comparison. The lambda holds the
        // fixture's pointer, so TearDown has to remove it before the fixture is gone.
        med::setTransitionPreviewPlayer([this](const wxString& video, const wxString& audio) {
            played.emplace_back(video.utf8_string(), audio.utf8_string());
        });
        frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(300, 200));
        frame->Show();
    }
    // The windows are destroyed and the event loop is pumped while the skin manager and the
    // application are still in place; only then are those taken back. The help probe is a member
    // of the fixture, so the application must let go of its address too.
    void TearDown() override {
        med::CKenBurnsDialog::setPreviewWriterFactory(nullptr);
        med::setTransitionPreviewPlayer(nullptr);
        frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 30, true);
        skin.reset();
        med::CSkinManager::resetSkinFileIndex();
        app->setAlternativeHelpHandler(nullptr);
        vesk::getGlobal<med::CDivadAvidavApp>() = savedApp;
    }
    // Finds the first transition, in catalogue order, whose lower-cased text id contains the
    // argument. The argument must itself be lower case: "Crossfade" would never match. Without a
    // match the result is null.
    vesk::P<med::CPluginItem> transition(const wxString& textId) const {
        const auto& plugins = *app->getPluginManager();
        for (int i = 0; i < plugins.getTransitionCount(); ++i)
            if (plugins.getTransition(i)->getTextId().Lower().Contains(textId)) return plugins.getTransition(i);
        return nullptr;
    }
    // Runs the action once the dialog is modal; the action ends it.
    static void whenModal(wxDialog* dialog, std::function<void()>& action, Script*& script) {
        // The timer has to exist before the modal call, which does not return until the dialog
        // ends; ticks that come before the dialog is modal just try again. The action is captured
        // by reference, so the caller must keep it alive until the modal call is over. An action
        // that doesn't close the dialog would leave the test hanging.
        script = new Script([dialog, &action] {
            if (!dialog->IsModal()) return false;
            action();
            return true;
        });
    }

    vesk::P<med::CDivadAvidavApp> app, savedApp;
    SHelpProbe help;
    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    wxFrame* frame = nullptr;
    std::vector<std::pair<std::string, std::string>> played;
};

// ---- the project's transition

class TransitionSettings : public TransitionDialogs {
protected:
    // Runs the dialog on the record with the action played inside it, and returns true for OK and
    // false for Cancel. One dialog can be edited several times in a test, each time with a script
    // of its own, which is deleted once the modal loop has ended.
    bool edit(med::STransitionSettings& record, std::function<void()> action) {
        Script* script = nullptr;
        whenModal(dialog, action, script);
        const bool ok = dialog->editTransition(record);
        delete script;
        return ok;
    }
    void SetUp() override {
        TransitionDialogs::SetUp();
        // A failed ASSERT in the base returns only from the base's SetUp, so without this check a
        // dialog would be built with no application or skin behind it.
        if (HasFatalFailure()) return;
        dialog = new med::CDivadAvidavTransitionSettingsDialog(frame);
        list = dynamic_cast<wxListBox*>(wxWindow::FindWindowByName("TransitionListbox", dialog));
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override {
        // The dialog goes before the base takes away the globals it works with. The pointer is
        // null when SetUp stopped early.
        if (dialog) dialog->Destroy();
        TransitionDialogs::TearDown();
    }
    med::CDivadAvidavTransitionSettingsDialog* dialog = nullptr;
    wxListBox* list = nullptr;
};

// Each dialog's list is a subset of the catalogue. Crossfade appears in both dialogs, while Push
// and Checkerboard each appear in one; the slide duration test of the same name checks the
// opposite pair.
TEST_F(TransitionSettings, OffersOrdinaryAndOwnTransitionsOnly) {
    const auto names = rows(list);
    EXPECT_TRUE(contains(names, "Crossfade"));
    EXPECT_TRUE(contains(names, "Push")) << "use-only 1 belongs here";
    EXPECT_FALSE(contains(names, "Checkerboard")) << "use-only 2 does not";
}

TEST_F(TransitionSettings, AnUntouchedLengthStaysAndTheChoiceIsWritten) {
    med::STransitionSettings record{2.7, transition("crossfade")};
    ASSERT_TRUE(record.transition);
    EXPECT_TRUE(edit(record, [&] {
        EXPECT_FALSE(dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByName("NoTransitionCheckbox", dialog))->GetValue());
        EXPECT_EQ(list->GetStringSelection(), "Crossfade");
        auto* slider = dynamic_cast<wxSlider*>(wxWindow::FindWindowByName("DurationSlider", dialog));
        // The slider knows whole seconds, so 2.7 shows as 2. Since it isn't moved, OK must leave
        // 2.7 in the record rather than write the shown 2.
        EXPECT_EQ(slider->GetValue(), 2);
        click(dialog, "OkButton");
    }));
    EXPECT_DOUBLE_EQ(record.duration, 2.7);
    EXPECT_EQ(record.transition->getTextId(), transition("crossfade")->getTextId());

    // Moved, the slider's whole seconds are written; the no-transition box gives none.
    EXPECT_TRUE(edit(record, [&] {
        auto* slider = dynamic_cast<wxSlider*>(wxWindow::FindWindowByName("DurationSlider", dialog));
        slider->SetValue(4);
        // SetValue sends no event; this one tells the dialog that the user moved the slider, which
        // is what makes the 4 count on OK.
        wxScrollEvent moved(wxEVT_SCROLL_CHANGED, slider->GetId(), 4);
        moved.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(moved);
        EXPECT_EQ(wxWindow::FindWindowByName("CurDurationLabel", dialog)->GetLabel(), "4s");
        check(dialog, "NoTransitionCheckbox", true);
        click(dialog, "OkButton");
    }));
    // The length is written even though the no-transition box clears the transition.
    EXPECT_DOUBLE_EQ(record.duration, 4);
    EXPECT_FALSE(record.transition);

    // Cancel leaves the record.
    record = {3.5, transition("wipe")};
    EXPECT_FALSE(edit(record, [&] {
        check(dialog, "NoTransitionCheckbox", true);
        click(dialog, "CancelButton");
    }));
    EXPECT_DOUBLE_EQ(record.duration, 3.5);
    ASSERT_TRUE(record.transition);
    EXPECT_EQ(record.transition->getTextId(), transition("wipe")->getTextId());
}

TEST_F(TransitionSettings, TheNoTransitionNameOpensTickedAndUntickingSelectsTheFirstEntry) {
    // The record holds a real item here, not null, and the dialog must still treat it as no
    // transition.
    const auto none = app->getPluginManager()->getSpecialItem(1);
    ASSERT_TRUE(none);
    med::STransitionSettings record{2, none};
    edit(record, [&] {
        auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByName("NoTransitionCheckbox", dialog));
        EXPECT_TRUE(box->GetValue());
        // Sends the update events at once. They normally come in idle time, so the enabled state
        // could otherwise still be the old one.
        list->UpdateWindowUI();
        EXPECT_FALSE(list->IsEnabled());
        // Clears the selection first, so that row 0 below can only come from unticking the box.
        list->SetSelection(wxNOT_FOUND);
        check(dialog, "NoTransitionCheckbox", false);
        EXPECT_EQ(list->GetSelection(), 0);
        list->UpdateWindowUI();
        EXPECT_TRUE(list->IsEnabled());
        EXPECT_EQ(dialog->getCurrentTransition().get(), static_cast<med::CPluginItem*>(list->GetClientData(0)));
        click(dialog, "CancelButton");
    });
}

TEST_F(TransitionSettings, QuickChoicesStartOnePreviewOfTheLastWithTheSamplePictures) {
    med::STransitionSettings record{2, nullptr};
    edit(record, [&] {
        ASSERT_GE(list->GetCount(), 3u);
        // The event loop doesn't run between the three choices, so the restart timer can't fire
        // until the last one is made.
        for (int row : {0, 1, 2}) choose(list, row);
        const auto last = dialog->getCurrentTransition();
        // Waits until a preview has started and no restart is pending; stopping at the first
        // preview alone could miss a second one still to come.
        vesk::test::pumpEvents([&] { return dialog->getPreviewCount() > 0 && !dialog->getRestartTimer().IsRunning(); },
                               5000, true);
        EXPECT_EQ(dialog->getPreviewCount(), 1);
        ASSERT_EQ(played.size(), 1u);
        // The first picture runs from 0 to 4 and the second from 1 to 5, so they overlap from 1 to
        // 4: the transition starts at 1 and lasts 3. The record's own length of 2 has no part in
        // it.
        const std::string expectedVideo =
            "flags 1100\n"
            "picture preview_transition_first_image.jpg 4 0 4 0 #000000\n"
            "picture preview_transition_second_image.jpg 4 1 4 0 #000000\n"
            "transition " + last->getTextId().utf8_string() + " 1 3\n"
            "freeform cleared 1\n";
        EXPECT_EQ(played[0].first, expectedVideo);
        // The audio list is the video list with its last line exchanged: everything before
        // "freeform" is the same.
        EXPECT_EQ(played[0].second, expectedVideo.substr(0, expectedVideo.rfind("freeform")) + "graphic cleared 1\n");
        click(dialog, "CancelButton");
    });
}

TEST_F(TransitionSettings, F1OpensTheHelpTopic) {
    med::STransitionSettings record{2, nullptr};
    edit(record, [&] {
        dialog->Raise();
        dialog->SetFocus();
        // The simulator sends a real key press through the display to whatever window has the
        // focus, hence the Raise and SetFocus. It arrives later, so the dialog must stay open
        // until the topic is noted.
        wxUIActionSimulator keys;
        keys.Char(WXK_F1);
        vesk::test::pumpEvents([&] { return !help.topics.empty(); }, 3000, true);
        click(dialog, "CancelButton");
    });
    ASSERT_EQ(help.topics.size(), 1u);
    EXPECT_EQ(help.topics[0], "med_CDivadAvidavTransitionSettingsDialog");
}

// ---- the slides' durations, transitions and background

class SlideDuration : public TransitionDialogs {
protected:
    void SetUp() override {
        TransitionDialogs::SetUp();
        if (HasFatalFailure()) return;
        dialog = new med::CAdjustSlideDurationDialog(frame);
        list = dynamic_cast<wxListBox*>(wxWindow::FindWindowByName("TransitionListbox", dialog));
        ASSERT_NE(list, nullptr);
        settings = vesk::create<med::CSlideDuration>();
        // 12 s lies beyond the slider's end of 10 s, and the 1.26 s below lies between two of its
        // tenths, so both show what the dialog does with values it cannot display exactly.
        settings->setPictureDuration(12);
        settings->setTransitionDuration(1.26);
        settings->setSelectedTransition(transition("crossfade"));
        settings->setBackgroundOn(true);
        settings->setCastShadows(true);
        settings->setBackgroundColour(wxColour(10, 200, 30));
        settings->setAutomaticColour(false);
    }
    void TearDown() override {
        if (dialog) dialog->Destroy();
        TransitionDialogs::TearDown();
    }
    // Like edit for the other dialog, but works on the fixture's settings, so a second run in the
    // same test starts from what the first one wrote.
    bool run(std::function<void()> action) {
        Script* script = nullptr;
        whenModal(dialog, action, script);
        const bool ok = dialog->runModal(*settings, 1);
        delete script;
        return ok;
    }
    // This dialog's sliders count tenths of a second, so 45 means 4.5 s. They are driven by
    // wxEVT_SLIDER, where the other dialog's slider gets a scroll event.
    void slide(const char* name, int value) {
        auto* slider = dynamic_cast<wxSlider*>(wxWindow::FindWindowByName(name, dialog));
        ASSERT_NE(slider, nullptr);
        slider->SetValue(value);
        wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
        moved.SetEventObject(slider);
        moved.SetInt(value);
        slider->GetEventHandler()->ProcessEvent(moved);
    }
    med::CAdjustSlideDurationDialog* dialog = nullptr;
    wxListBox* list = nullptr;
    vesk::P<med::CSlideDuration> settings;
};

TEST_F(SlideDuration, OffersOrdinaryAndOwnTransitionsOnly) {
    const auto names = rows(list);
    EXPECT_TRUE(contains(names, "Crossfade"));
    EXPECT_TRUE(contains(names, "Checkerboard")) << "use-only 2 belongs here";
    EXPECT_FALSE(contains(names, "Push")) << "use-only 1 does not";
}

TEST_F(SlideDuration, TheShownValuesAreWrittenMovedOrNot) {
    EXPECT_TRUE(run([&] {
        EXPECT_EQ(wxWindow::FindWindowByName("PictureLengthStaticText", dialog)->GetLabel(), "10.0") << "the slider's end";
        EXPECT_EQ(wxWindow::FindWindowByName("TransitionLengthStaticText", dialog)->GetLabel(), "1.2");
        click(dialog, "OKButton");
    }));
    // Unlike the project's transition dialog, this one writes the shown values even when nothing
    // was moved. 1.26 is cut to 1.2, not rounded to 1.3.
    EXPECT_DOUBLE_EQ(settings->pictureDuration(), 10) << "12 s was shown as 10.0";
    EXPECT_DOUBLE_EQ(settings->transitionDuration(), 1.2) << "1.26 s was shown as 1.2";
    EXPECT_EQ(settings->selectedTransition()->getTextId(), transition("crossfade")->getTextId());
    EXPECT_TRUE(settings->castShadows());
    EXPECT_EQ(settings->backgroundColour(), wxColour(10, 200, 30));
    // OK also stores the lengths in the program's settings, besides the slides' own.
    EXPECT_DOUBLE_EQ(app->getSettings().singlePictureDuration, 10);
    EXPECT_DOUBLE_EQ(app->getSettings().singleTransitionDuration, 1.2);

    EXPECT_TRUE(run([&] {
        slide("PictureLengthSlider", 45);
        EXPECT_EQ(wxWindow::FindWindowByName("PictureLengthStaticText", dialog)->GetLabel(), "4.5");
        click(dialog, "OKButton");
    }));
    EXPECT_DOUBLE_EQ(settings->pictureDuration(), 4.5);
    EXPECT_DOUBLE_EQ(settings->transitionDuration(), 1.2);
    EXPECT_DOUBLE_EQ(app->getSettings().singlePictureDuration, 4.5);
}

// The fixture starts with shadows on and a green background, so black and no shadows can only come
// from OK with the box cleared.
TEST_F(SlideDuration, WithoutBackgroundOkWritesBlackAndNoShadows) {
    EXPECT_TRUE(run([&] {
        check(dialog, "CheckBoxBackground", false);
        click(dialog, "OKButton");
    }));
    EXPECT_FALSE(settings->backgroundOn());
    EXPECT_FALSE(settings->castShadows());
    EXPECT_EQ(settings->backgroundColour(), *wxBLACK);
}

TEST_F(SlideDuration, RandomTransitionsLockTheListAndClearingThemPreviewsTheFirstRow) {
    run([&] {
        check(dialog, "RandomTransitionCheckbox", true);
        list->UpdateWindowUI();
        EXPECT_FALSE(list->IsEnabled());
        wxWindow* randomSet = wxWindow::FindWindowByName("SelectRandomTransitionButton", dialog);
        randomSet->UpdateWindowUI();
        EXPECT_TRUE(randomSet->IsEnabled());
        EXPECT_FALSE(dialog->getPreviewTimer().IsRunning()) << "random stops the preview";
        list->SetSelection(wxNOT_FOUND);
        // Clearing the box must choose row 0 itself, as the line above removed any selection, and
        // start the preview timer again.
        check(dialog, "RandomTransitionCheckbox", false);
        EXPECT_EQ(list->GetSelection(), 0);
        list->UpdateWindowUI();
        EXPECT_TRUE(list->IsEnabled());
        EXPECT_EQ(dialog->getPreviewTransition().get(), static_cast<med::CPluginItem*>(list->GetClientData(0)));
        EXPECT_TRUE(dialog->getPreviewTimer().IsRunning());
        // Row 0 is selected in the list by now, yet with random ticked again OK must write no
        // transition.
        check(dialog, "RandomTransitionCheckbox", true);
        click(dialog, "OKButton");
    });
    EXPECT_FALSE(settings->selectedTransition()) << "random transitions: none chosen";
}

TEST_F(SlideDuration, TransitionsSwitchedOffShowNoLengthAndKeepTheStoredOne) {
    struct Case {
        const char* name;
        bool transitionsOn, locked;
        int slideTo;  // tenths; 0: the slider is left alone
        const char* shown;
        double stored;  // the length once transitions are on again
        double nextDefault;
    };
    // With transitions off, 1.26 survives untouched and a slider moved to 20 is stored as 2.0, but
    // the program's default stays 9 in both cases. With them on, 1.26 is written back as the shown
    // 1.2, and the default follows.
    const Case cases[] = {
        {"off and left alone", false, false, 0, "0.0", 1.26, 9},
        {"off and moved", false, false, 20, "0.0", 2.0, 9},
        {"on and locked items", true, true, 0, "1.2", 1.2, 1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts afresh, because the one before changed the stored length. The default
        // of 9 matches no length in the table, so it shows whether OK wrote one.
        settings->setTransitionDuration(1.26);
        settings->setTransitionsOn(c.transitionsOn);
        settings->setItemChoiceLocked(c.locked);
        app->getSettings().singleTransitionDuration = 9;
        wxString shown;
        bool applyEnabled = true;
        EXPECT_TRUE(run([&] {
            shown = wxWindow::FindWindowByName("TransitionLengthStaticText", dialog)->GetLabel();
            applyEnabled = wxWindow::FindWindowByName("ApplyToPanel", dialog)->IsEnabled();
            if (c.slideTo) slide("TransitionLengthSlider", c.slideTo);
            click(dialog, "OKButton");
        }));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(applyEnabled, !c.locked);
        EXPECT_EQ(settings->transitionsOn(), c.transitionsOn);
        // While transitions are off the getter answers 0; the stored length is visible again after
        // they are switched on below.
        if (!c.transitionsOn) { EXPECT_EQ(settings->transitionDuration(), 0.0); }
        settings->setTransitionsOn(true);
        EXPECT_DOUBLE_EQ(settings->transitionDuration(), c.stored);
        EXPECT_DOUBLE_EQ(app->getSettings().singleTransitionDuration, c.nextDefault);
    }
}

// Answers the colour dialog: notes the custom colours it was given, then chooses as the test says.
class CColourChoice : public wxModalDialogHook {
public:
    // The hook is registered for the lifetime of the object, so leaving the test's scope removes
    // it even when an ASSERT ends the test early.
    CColourChoice() { Register(); }
    ~CColourChoice() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        auto* colours = dynamic_cast<wxColourDialog*>(dialog);
        // wxID_NONE lets any other dialog open as usual. Any other return value becomes the result
        // of ShowModal, and the dialog is not shown.
        if (!colours) return wxID_NONE;
        ++opened;
        givenCustom = colours->GetColourData().GetCustomColour(2);
        if (!ok) return wxID_CANCEL;
        // wx reads the choice back from the native selection once the hook answered OK.
        colours->GetColourData().SetColour(wxColour(1, 2, 3));
        GtkWidget* native = colours->GetHandle();
        // GTK takes colour parts from 0 to 1, so the wanted 1, 2, 3 are divided by 255. Both kinds
        // of native colour dialog are served, and the older one is deprecated, hence the
        // suppressed warnings.
        const GdkRGBA chosen{1 / 255.0, 2 / 255.0, 3 / 255.0, 1.0};
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        if (native && GTK_IS_COLOR_SELECTION_DIALOG(native))
            gtk_color_selection_set_current_rgba(
                GTK_COLOR_SELECTION(gtk_color_selection_dialog_get_color_selection(GTK_COLOR_SELECTION_DIALOG(native))),
                &chosen);
        G_GNUC_END_IGNORE_DEPRECATIONS
        if (native && GTK_IS_COLOR_CHOOSER(native)) gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(native), &chosen);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    bool ok = true;
    int opened = 0;
    wxColour givenCustom;
};

TEST_F(SlideDuration, TheColourChooserSharesTheCustomColoursAndItsChoiceIsWritten) {
    app->setCustomColour(2, wxColour(200, 100, 50));
    CColourChoice chooser;
    // Cancelled: the settings' colour stays.
    chooser.ok = false;
    // Only the colour dialog is cancelled; the slide dialog itself ends with OK and so writes the
    // colour it still holds.
    EXPECT_TRUE(run([&] {
        check(dialog, "CheckBoxBackground", true);
        click(dialog, "SelectColorButton");
        click(dialog, "OKButton");
    }));
    EXPECT_EQ(settings->backgroundColour(), wxColour(10, 200, 30));
    EXPECT_EQ(chooser.givenCustom, wxColour(200, 100, 50));

    chooser.ok = true;
    wxColour swatch;
    EXPECT_TRUE(run([&] {
        click(dialog, "SelectColorButton");
        // Reads the colour while the dialog is still modal, to show that the choice is displayed
        // before OK writes it to the settings.
        swatch = dialog->getColour();
        click(dialog, "OKButton");
    }));
    EXPECT_EQ(chooser.opened, 2);
    EXPECT_EQ(swatch.GetAsString(wxC2S_CSS_SYNTAX), wxColour(1, 2, 3).GetAsString(wxC2S_CSS_SYNTAX));
    EXPECT_EQ(settings->backgroundColour(), wxColour(1, 2, 3));
    EXPECT_EQ(app->getCustomColour(2), wxColour(200, 100, 50)) << "the program's custom colours stay";
}

TEST_F(SlideDuration, CancelWritesNothingAndF1OpensTheHelpTopic) {
    // A reference to the program's live settings, so the checks at the end see anything the dialog
    // wrote there. The values are chosen to differ from the slides' own.
    auto& defaults = app->getSettings();
    defaults.lastKenBurns = true;
    defaults.lastFadeInOut = false;
    defaults.singlePictureDuration = 7.5;
    defaults.singleTransitionDuration = 0.5;
    defaults.lastRandomPlugins = wxArrayString();
    defaults.lastRandomPlugins.Add("kept");
    EXPECT_FALSE(run([&] {
        slide("PictureLengthSlider", 30);
        check(dialog, "CheckBoxBackground", false);
        dialog->Raise();
        dialog->SetFocus();
        wxUIActionSimulator keys;
        keys.Char(WXK_F1);
        vesk::test::pumpEvents([&] { return !help.topics.empty(); }, 3000, true);
        click(dialog, "CancelButton");
    }));
    ASSERT_EQ(help.topics.size(), 1u);
    EXPECT_EQ(help.topics[0], "med_CAdjustSlideDurationDialog");
    // Still 12: after Cancel neither the slider's 3.0 nor the 10 it would have been limited to
    // reaches the settings.
    EXPECT_DOUBLE_EQ(settings->pictureDuration(), 12);
    EXPECT_TRUE(settings->backgroundOn());
    EXPECT_TRUE(defaults.lastKenBurns);
    EXPECT_FALSE(defaults.lastFadeInOut);
    EXPECT_DOUBLE_EQ(defaults.singlePictureDuration, 7.5);
    EXPECT_DOUBLE_EQ(defaults.singleTransitionDuration, 0.5);
    ASSERT_EQ(defaults.lastRandomPlugins.size(), 1u);
    EXPECT_EQ(defaults.lastRandomPlugins[0], "kept");
}

}  // namespace

int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    // Xvfb speaks X11, so GTK must not pick a Wayland session instead. It reads this when it opens
    // the display, so it has to be set before the tests start wxWidgets.
    setenv("GDK_BACKEND", "x11", 1);
    vesk::test::CPrivateDisplay display;
    bool listing = false;
    // Listing the tests opens no window, so the display server is not started for it.
    for (int i = 1; i < argc; ++i) listing = listing || std::string(argv[i]).find("gtest_list_tests") != std::string::npos;
    if (!listing) {
        if (display.start()) {
            setenv("DISPLAY", display.name().c_str(), 1);
            // That file holds the keys of the surrounding session's display, not of the private
            // one.
            unsetenv("XAUTHORITY");
        } else {
            fprintf(stderr, "cannot start a private Xvfb; using the display given\n");
        }
    }
    // The display object is a local of main and so lasts until the tests have finished.
    return med::test::runInPrivateHome(argc, argv, "med_transitiondialogs_test", g_root);
}
