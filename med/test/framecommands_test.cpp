// What the track list's selection allows in the real window (frame steps, Edit, Delete), and the
// click on the empty track list that asks for files at the end of the time line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/xrc/xmlres.h>

#include "med/DivadAvidavApp.h"
#include "med/PluginItem.h"
#include "med/SlideshowDivadAvidavFrame.h"
#include "med/TimelineItems.h"
#include "med/TrackListBoxItems.h"
#include "med/TrackListBoxPictureItem.h"
#include "med_test_support.h"
#include "standin/AdjustSlideDurationDialog.h"
#include "standin/SlideshowSelectMusicDialog.h"
#include "med/TrackListBoxVideoTransitionItem.h"
#include "../../vesk/test/pump_support.h"

namespace fs = std::filesystem;
using med::CSlideshowDivadAvidavFrame;

namespace {

// Handed to runInPrivateHome by main; the tests below do not read it.
fs::path g_root;

// Writes down where the window was asked to add files instead of opening the file dialog.
class CRecordingFrame : public med::CSlideshowEditorFrame {
public:
    using CSlideshowEditorFrame::CSlideshowEditorFrame;
    // Does not call the base class, so a request leaves a time in asked and adds nothing to the
    // track list.
    void addFilesAt(double time) override { asked.push_back(time); }
    std::vector<double> asked;
};

class FrameCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        // Set before onInit, so that code looking up the global application during start-up finds
        // this one.
        vesk::getGlobal<med::CDivadAvidavApp>() = s_app;
        s_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        s_app->getSettings().language = "en-us";
        // Works on the global resource object and comes before onInit. The result is ignored,
        // because unloading a file that is not loaded merely answers false.
        wxXmlResource::Get()->Unload(wxString::FromUTF8((fs::path(MED_BIN_DIR) / "skins/default/med.xrc").string()));
        ASSERT_TRUE(s_app->onInit());
    }
    void SetUp() override {
        frame = new CRecordingFrame(nullptr);
        // Size, display and event pumping come before the tests because some of them need a
        // finished layout, such as the click in the middle of the track list.
        frame->SetSize(1200, 800);
        frame->Show();
        vesk::test::pumpEvents([] { return false; }, 20, true);
        // Keeps an autosave from running in the middle of a test.
        frame->getAutosaveTimer()->Stop();
        list = frame->getTrackList();
    }
    void TearDown() override {
        // Destroy() defers the deletion of a top-level window; the pumping afterwards lets it take
        // place before the next test makes its own.
        frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }
    // Whether the named control of the window is enabled once the window has updated its controls.
    bool enabled(const char* name) {
        // Sends the update events now instead of waiting for idle time, so the control's state
        // matches the selection just made.
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxWindow* control = wxWindow::FindWindowById(XRCID(name), frame);
        EXPECT_TRUE(control) << name;
        return control && control->IsEnabled();
    }

    // One application for the whole suite, while SetUp makes a new window for each test.
    static inline vesk::P<med::CDivadAvidavApp> s_app;
    CRecordingFrame* frame = nullptr;
    med::CTrackListBox* list = nullptr;
};

TEST_F(FrameCommands, TheSelectionDecidesWhatMayBeEditedDeletedAndStepped) {
    // The media paths are names only; the test creates no such files.
    const auto first = list->addPicture(wxFileName("/media/a.jpg"), 5, -1, false);
    const auto transition = list->addTransition(s_app->getPluginManager()->getSpecialItem(2), 1);
    const auto second = list->addPicture(wxFileName("/media/b.jpg"), 5, -1, false);
    const auto blank = list->addBlank(vesk::create<med::CEmptyItemData>(), 3, -1);
    const auto music = list->addMusic(vesk::create<med::CMusicItem>(wxFileName("/media/10.mp3"), 0.0, 1.0), 0, 5);
    ASSERT_TRUE(transition && blank && music);
    using Items = std::vector<med::CDynamicRowListBox::ItemP>;
    // The table as a rule: editing needs exactly one item, which may be a picture, a transition or
    // a blank but not music. Deleting needs at least one item that is not a transition, so a
    // transition alone stays but a transition with a picture passes.
    const struct {
        const char* name;
        Items selection;
        bool edit, remove;
    } cases[] = {
        {"nothing", {}, false, false},
        {"one picture", {first}, true, true},
        {"two pictures", {first, second}, false, true},
        {"a transition", {transition}, true, false},
        {"a picture and a transition", {transition, first}, false, true},
        {"a blank item", {blank}, true, true},
        {"a music item", {music}, false, true},
    };
    for (const auto& c : cases) {
        // The buttons depend on the list's own selection, while the static functions take the
        // items as an argument. Setting both from the same row shows that they agree.
        list->setSelection(c.selection);
        EXPECT_EQ(CSlideshowDivadAvidavFrame::canEditSelection(c.selection), c.edit) << c.name;
        EXPECT_EQ(CSlideshowDivadAvidavFrame::canDeleteSelection(c.selection), c.remove) << c.name;
        // None of these selections allows stepping through frames.
        EXPECT_FALSE(CSlideshowDivadAvidavFrame::canStepFrames(c.selection)) << c.name;
        EXPECT_EQ(enabled("EditMovieButton"), c.edit) << c.name;
        EXPECT_EQ(enabled("MovieDeleteButton"), c.remove) << c.name;
    }
}

TEST_F(FrameCommands, AClickOnTheEmptyTrackListAsksForFilesAtTheEnd) {
    // The same press is sent twice, first to an empty list and then to a filled one, so the list's
    // content is the one difference.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(list->GetClientSize().x / 2, list->GetClientSize().y / 2));
    press.SetEventObject(list);
    list->ProcessWindowEvent(press);
    // The time -1 asks for the end of the time line instead of a position on it.
    EXPECT_EQ(frame->asked, (std::vector<double>{-1}));
    // With items the click selects instead.
    list->addPicture(wxFileName("/media/a.jpg"), 5, -1, false);
    list->ProcessWindowEvent(press);
    // Still the one request from before, so the second press asked for nothing.
    EXPECT_EQ(frame->asked.size(), 1u);
}

TEST_F(FrameCommands, TheAddButtonAddsAtTheCursorOfAFilledTimeline) {
    auto click = [&] {
        wxCommandEvent event(wxEVT_BUTTON, XRCID("MovieAddButton"));
        frame->ProcessWindowEvent(event);
    };
    // The marker stands at 12 while the time line is empty; the first click must ignore it and ask
    // for -1.
    list->setMarker(1, 12);
    click();
    list->addPicture(wxFileName("/media/a.jpg"), 20, -1, true);
    click();
    list->setMarker(1, -1);
    click();
    // Click by click: the empty time line gives -1, the marker at 12 within a picture of 20 s
    // gives 12, and the marker set to -1 gives -1 again.
    EXPECT_EQ(frame->asked, (std::vector<double>{-1, 12, -1}));
}

TEST_F(FrameCommands, TheTransitionMenuChangesTheTransitionAtTheCursor) {
    auto plugins = s_app->getPluginManager();
    ASSERT_GE(plugins->getTransitionCount(), 1);
    list->addPicture(wxFileName("/media/a.jpg"), 5, -1, true);
    const auto transition = list->addTransition(plugins->getSpecialItem(2), 2);
    list->addPicture(wxFileName("/media/b.jpg"), 5, -1, true);
    // A menu id is the first id plus the transition's index in the catalogue.
    auto choose = [&](int index) {
        wxCommandEvent event(wxEVT_MENU, CSlideshowDivadAvidavFrame::kTransitionMenuFirstId + index);
        frame->ProcessWindowEvent(event);
    };
    // Outside the catalogue, or with the cursor on no transition: nothing changes.
    list->setMarker(1, transition->getFrom() + 1);
    // The count is one past the last valid index, so this choice has to be ignored although the
    // cursor stands on a transition.
    choose(plugins->getTransitionCount());
    // One second in lies on the first picture, so even a valid index finds no transition to
    // change.
    list->setMarker(1, 1);
    choose(plugins->getTransitionCount() - 1);
    EXPECT_EQ(transition->getPlugin().get(), plugins->getSpecialItem(2).get());
    EXPECT_FALSE(transition->isManual());
    EXPECT_FALSE(frame->isModified());
    // One second after its start is inside the transition, which was added with a length of 2.
    list->setMarker(1, transition->getFrom() + 1);
    choose(plugins->getTransitionCount() - 1);
    EXPECT_EQ(transition->getPlugin().get(), plugins->getTransition(plugins->getTransitionCount() - 1).get());
    // A choice from the menu marks the transition as manual, which the ignored choices above did
    // not.
    EXPECT_TRUE(transition->isManual());
    EXPECT_TRUE(frame->isModified());
}

TEST_F(FrameCommands, KeysOfTheWindow) {
    const auto picture = list->addPicture(wxFileName("/media/a.jpg"), 5, -1, true);
    const auto kept = list->addPicture(wxFileName("/media/b.jpg"), 5, -1, true);
    // Passes the key straight to the window's handler. The answer true means that the handler
    // skipped the event and left the key to others; false means that it used the key up.
    auto press = [&](int key) {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.SetEventObject(frame);
        frame->onCharHook(event);
        return event.GetSkipped();
    };
    // Delete removes the selection and marks the project.
    list->setSelection({picture});
    EXPECT_FALSE(press(WXK_DELETE));
    // One of the two pictures is left; the test goes on with the one called kept.
    EXPECT_EQ(list->countPictures(), 1);
    EXPECT_TRUE(frame->isModified());
    // An arrow turns the picture on the canvas.
    frame->showCanvasAt(kept->getFrom() + 1, true);
    // The remaining picture must be alone on the canvas, so the front item is the one the arrow
    // key turns.
    ASSERT_EQ(frame->getCanvas()->getItems().size(), 1u);
    auto* shown = dynamic_cast<med::CTrackListBoxPictureItem*>(frame->getCanvas()->getItems().front().get());
    ASSERT_TRUE(shown);
    EXPECT_FALSE(press(WXK_LEFT));
    // acos(0) is pi/2, so one press of the left arrow turns the picture by a quarter turn.
    EXPECT_NEAR(shown->getRotation(), std::acos(0.0), 1e-9);
    // Up has no use in the slideshow window, and a letter the track list leaves goes on.
    EXPECT_TRUE(press(WXK_UP));
    EXPECT_TRUE(press('q'));
}

// Answers the music dialog as the user would: the music list changed as the test says, then OK or Cancel.
class CMusicDialogHook : public wxModalDialogHook {
public:
    CMusicDialogHook() { Register(); }
    ~CMusicDialogHook() override { Unregister(); }
    // The returned answer takes the place of the dialog's own loop, so nothing is shown. A dialog
    // of another kind is answered with OK and leaves the fields alone.
    int Enter(wxDialog* dialog) override {
        auto* music = dynamic_cast<med::standin::CSlideshowSelectMusicDialog*>(dialog);
        if (!music) return wxID_OK;
        pictures = music->getPictureCount();
        // Runs before the answer is given, so the music list is changed even when the test answers
        // Cancel.
        if (edit) edit(*music->getMusic());
        return answer;
    }
    void Exit(wxDialog*) override {}
    std::function<void(med::CMusicManager&)> edit;
    int answer = wxID_OK;
    // Stays -1 until a music dialog has come up, so a count of 2 also proves that it did.
    int pictures = -1;
};

TEST_F(FrameCommands, TheMusicCommandDerivesTheDurationsFromTheMusic) {
    // Reads the length from the file's name, so "20.mp3" lasts 20 s and no sound file is needed.
    med::CMusicItem::setDurationSource([](const wxFileName& file) {
        double seconds = 0;
        file.GetName().ToCDouble(&seconds);
        return seconds;
    });
    auto* slideshow = static_cast<med::CSlideshowEditorFrame*>(frame);
    const auto& settings = slideshow->getSlideDuration();
    settings->setTransitionProportion(0.5);
    list->addPicture(wxFileName("/media/a.jpg"), 3, -1, true);
    list->addPicture(wxFileName("/media/b.jpg"), 3, -1, true);
    CMusicDialogHook hook;

    // Cancelled: nothing changes.
    settings->setAutoLength(true);
    hook.answer = wxID_CANCEL;
    hook.edit = [](med::CMusicManager& music) { music.addMusicItem(vesk::create<med::CMusicItem>(wxFileName("/m/20.mp3"), 0.0, 1.0)); };
    EXPECT_FALSE(slideshow->onMusicButton());
    EXPECT_FALSE(frame->isModified());
    // The hook's edit added its item although the dialog was cancelled. Clearing the list lets the
    // next run start from no music, so that the total is 20 s and not 40.
    frame->getMusicManager()->clear();

    // 20 s of music over two pictures at proportion 0.5: pictures of 5 s, transitions of 10 s.
    hook.answer = wxID_OK;
    // The edit function is still the one from the cancelled run, so this run adds one piece of 20
    // s.
    EXPECT_TRUE(slideshow->onMusicButton());
    EXPECT_EQ(hook.pictures, 2);
    EXPECT_TRUE(frame->isModified());
    // Half of the 20 s goes to transitions. Two pictures have one transition between them, which
    // gets 10 s, and the pictures share the other 10 s: 5 + 10 + 5 = 20.
    EXPECT_NEAR(settings->pictureDuration(), 5, 1e-9);
    EXPECT_NEAR(settings->transitionDuration(), 10, 1e-9);
    EXPECT_TRUE(settings->autoLength());
    const auto first = list->getPictureRow()->getItem(0);
    // Checks that the derived length reached the item on the time line and not just the settings.
    EXPECT_NEAR(first->getTo() - first->getFrom(), 5, 1e-6);
    EXPECT_EQ(list->getMusicRow()->getItemCount(), 1);

    // All music removed: automatic length goes off.
    hook.edit = [](med::CMusicManager& music) { music.clear(); };
    EXPECT_TRUE(slideshow->onMusicButton());
    EXPECT_FALSE(settings->autoLength());
    EXPECT_EQ(list->getMusicRow()->getItemCount(), 0);
    // The source belongs to the class and would outlive this test, so it is taken back for the
    // tests that follow.
    med::CMusicItem::setDurationSource(nullptr);
}

// Answers the duration dialog with the test's changes to the settings.
class CDurationDialogHook : public wxModalDialogHook {
public:
    CDurationDialogHook() { Register(); }
    ~CDurationDialogHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        auto* durations = dynamic_cast<med::standin::CAdjustSlideDurationDialog*>(dialog);
        if (!durations) return wxID_OK;
        // Noted before the edit and whatever the answer, so a cancelled dialog leaves an entry
        // too.
        musicTotals.push_back(durations->getMusicTotal());
        if (edit) edit(*durations->getSettings());
        return answer;
    }
    void Exit(wxDialog*) override {}
    std::function<void(med::CSlideDuration&)> edit;
    int answer = wxID_OK;
    std::vector<double> musicTotals;
};

TEST_F(FrameCommands, TheDurationDialogsLayTheTimelineOutAgain) {
    auto* slideshow = static_cast<med::CSlideshowEditorFrame*>(frame);
    const auto& settings = slideshow->getSlideDuration();
    auto plugins = s_app->getPluginManager();
    settings->setSelectedTransition(plugins->getSpecialItem(2));
    settings->setPictureDuration(4);
    settings->setTransitionDuration(1);
    list->addPicture(wxFileName("/media/a.jpg"), 4, -1, false);
    list->addPicture(wxFileName("/media/b.jpg"), 4, -1, false);
    // Lays the two pictures out with the settings above, which puts the default transition between
    // them; the count of 1 below confirms it.
    frame->reapplyDurations();
    // Counts by type, adding 1 for a picture row item that is a video transition and 0 for any
    // other.
    auto transitions = [&] {
        int n = 0;
        for (int i = 0; i < list->getPictureRow()->getItemCount(); ++i)
            n += dynamic_cast<med::CTrackListBoxVideoTransitionItem*>(list->getPictureRow()->getItem(i).get()) != nullptr;
        return n;
    };
    auto firstLength = [&] {
        const auto item = list->getPictureRow()->getItem(0);
        return item->getTo() - item->getFrom();
    };
    ASSERT_EQ(transitions(), 1);
    CDurationDialogHook hook;

    hook.answer = wxID_CANCEL;
    hook.edit = [](med::CSlideDuration& s) { s.setPictureDuration(2); };
    // With false the dialog for the slides' durations opens, with true the one for the
    // transitions.
    EXPECT_FALSE(slideshow->adjustDurations(false));
    EXPECT_FALSE(frame->isModified());
    // The edit wrote 2 into the settings before the cancel was answered, so the test puts 4 back.
    // The next run then has a real change to apply.
    settings->setPictureDuration(4);

    // Pictures of 2 s; the music total goes to the dialog.
    hook.answer = wxID_OK;
    EXPECT_TRUE(slideshow->adjustDurations(false));
    EXPECT_TRUE(frame->isModified());
    EXPECT_NEAR(firstLength(), 2, 1e-6);

    // The transitions' dialog gets no music total; without music automatic length goes off. Without a
    // default transition the old ones go and the layout puts random ones between the slides.
    settings->setAutoLength(true);
    // With pictures of 2 s and a transition of 1 s, the transition runs from 2 to 3, so 2.5 is its
    // middle. Holding on to the old one lets the comparison below tell whether the layout made a
    // new transition.
    const auto old = list->getTransitionAt(2.5);
    hook.edit = [](med::CSlideDuration& s) { s.setSelectedTransition(nullptr); };
    EXPECT_TRUE(slideshow->adjustDurations(true));
    EXPECT_FALSE(settings->autoLength());
    // The count alone would not show the change, since there is one transition before and after;
    // the pointer comparison that follows does.
    EXPECT_EQ(transitions(), 1);
    EXPECT_NE(list->getTransitionAt(2.5).get(), old.get());
    EXPECT_NEAR(firstLength(), 2, 1e-6);
    // One entry per dialog: 0 for the cancelled one, 0 for the accepted one, as there is no music,
    // and -1 for the transitions' dialog, which gets no total.
    EXPECT_EQ(hook.musicTotals, (std::vector<double>{0, 0, -1}));
}

}  // namespace

int main(int argc, char** argv) {
    // Registers the image formats before the tests build windows, since wxImage can load a format
    // only once its handler is there.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_framecommands_test", g_root);
}
