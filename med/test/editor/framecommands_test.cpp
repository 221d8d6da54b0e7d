// What the track list's selection allows in the real window (frame steps, Edit, Delete), and the
// click on the empty track list that asks for files at the end of the time line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "common/components/wx/BitmapButton.h"
#include "graphics/components/Editor.h"
#include "common/dialog/wx/AboutDialog.h"
#include "med/dialogs/AdjustSlideDurationDialog.h"
#include "med/services/MovieDiscHandler.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/PluginItem.h"
#include "med/dialogs/SelectMusicDialog.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/controls/TimelineItems.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TracklistBoxCopyPaste.h"
#include "med/project/CreditsWizardResult.h"
#include "graphics/TextElement.h"
#include "app_test_support.h"
#include "med_test_support.h"
#include "modal_test_support.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;
using med::CSlideshowDivadAvidavFrame;

namespace {

fs::path g_root;

// Writes down where the window was asked to add files instead of opening the file dialog.
class CRecordingFrame : public med::CSlideshowEditorFrame {
public:
    using CSlideshowEditorFrame::CSlideshowEditorFrame;
    void addFilesAt(double time) override { asked.push_back(time); }
    std::vector<double> asked;
};

class FrameCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_app = med::test::startProgramApplication();
        ASSERT_TRUE(s_app);
    }
    void SetUp() override {
        frame = new CRecordingFrame(nullptr);
        frame->SetSize(1200, 800);
        frame->Show();
        vesk::test::pumpEvents([] { return false; }, 20, true);
        frame->getAutosaveTimer()->Stop();
        list = frame->getTrackList();
    }
    void TearDown() override {
        frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }
    // Whether the named control of the window is enabled once the window has updated its controls.
    bool enabled(const char* name) {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxWindow* control = wxWindow::FindWindowById(XRCID(name), frame);
        EXPECT_TRUE(control) << name;
        return control && control->IsEnabled();
    }

    // A picture, a transition, a second picture of that length, a blank item and a song.
    struct SMixedItems {
        med::CDynamicRowListBox::ItemP first, transition, second, blank, music;
    };
    SMixedItems addMixedItems(double second) {
        SMixedItems items{list->addPicture(wxFileName("/media/a.jpg"), 5, -1, false),
                          list->addTransition(s_app->getPluginManager()->getSpecialItem(2), 1),
                          list->addPicture(wxFileName("/media/b.jpg"), second, -1, false),
                          list->addBlank(vesk::create<med::CEmptyItemData>(), 3, -1),
                          list->addMusic(vesk::create<med::CMusicItem>(wxFileName("/media/10.mp3"), 0.0, 1.0), 0, 5)};
        EXPECT_TRUE(items.transition && items.blank && items.music);
        return items;
    }

    static inline vesk::P<med::CDivadAvidavApp> s_app;
    CRecordingFrame* frame = nullptr;
    med::CTrackListBox* list = nullptr;
};

TEST_F(FrameCommands, TheSelectionDecidesWhatMayBeEditedDeletedAndStepped) {
    const auto [first, transition, second, blank, music] = addMixedItems(5);
    ASSERT_FALSE(HasFailure());
    auto pages = med::createCreditsWizardResult();
    pages->setType(1);
    pages->setPosition(1);
    pages->setDuration(3);
    pages->addDocument(vesk::create<graphics::CGraphicDocument>());
    const auto credits = list->addCredits(pages, 3);
    const auto caption = list->addSubtitle(vesk::create<graphics::CGraphicText>(), 1, 2, false);
    ASSERT_TRUE(credits && caption);
    using Items = std::vector<med::CDynamicRowListBox::ItemP>;
    const struct {
        const char* name;
        Items selection;
        bool edit, remove;
    } cases[] = {
        {"nothing", {}, false, false},
        {"one picture", {first}, true, true},
        // Edit opens the first selected item's editor.
        {"two pictures", {first, second}, true, true},
        {"a transition", {transition}, true, false},
        {"a transition, then a picture", {transition, first}, true, true},
        {"a music item, then a picture", {music, first}, false, true},
        {"a blank item", {blank}, true, true},
        {"a music item", {music}, false, true},
        {"credits", {credits}, true, true},
        {"a caption", {caption}, true, true},
    };
    for (const auto& c : cases) {
        list->setSelection(c.selection);
        EXPECT_EQ(CSlideshowDivadAvidavFrame::canEditSelection(c.selection), c.edit) << c.name;
        EXPECT_EQ(CSlideshowDivadAvidavFrame::canDeleteSelection(c.selection), c.remove) << c.name;
        EXPECT_FALSE(CSlideshowDivadAvidavFrame::canStepFrames(c.selection)) << c.name;
        EXPECT_EQ(enabled("EditMovieButton"), c.edit) << c.name;
        EXPECT_EQ(enabled("MovieDeleteButton"), c.remove) << c.name;
    }
}

// Cut, Copy, Paste and Delete of the Edit menu act on the time line's selection while nothing is chosen on
// the canvas: enabled when they can act there.
TEST_F(FrameCommands, TheEditMenuCutsCopiesPastesAndDeletesOnTheTimeline) {
    using graphics::components::CEditor;
    const auto [first, transition, second, blank, music] = addMixedItems(7);
    ASSERT_FALSE(HasFailure());
    auto enabledCommand = [&](int id) {
        wxUpdateUIEvent event(id);
        event.Enable(false);
        frame->ProcessWindowEvent(event);
        return event.GetEnabled();
    };
    using Items = std::vector<med::CDynamicRowListBox::ItemP>;
    const struct {
        const char* name;
        Items copied;
        Items selection;
        bool cut, copy, paste, remove;
    } cases[] = {
        {"nothing chosen", {}, {}, false, false, false, false},
        {"a picture, nothing copied", {}, {first}, true, true, false, true},
        {"a picture, a picture copied", {second}, {first}, true, true, true, true},
        {"two pictures, a picture copied", {second}, {first, second}, false, false, true, true},
        {"a transition, a picture copied", {second}, {transition}, false, true, false, false},
        {"a transition, a transition copied", {transition}, {transition}, false, true, true, false},
        {"a blank item, a picture copied", {second}, {blank}, false, false, false, true},
        {"a music item", {second}, {music}, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list->copyItem(c.copied.empty() ? nullptr : c.copied.front());
        list->setSelection(c.selection);
        EXPECT_EQ(enabledCommand(CEditor::kCut), c.cut);
        EXPECT_EQ(enabledCommand(CEditor::kCopy), c.copy);
        EXPECT_EQ(enabledCommand(CEditor::kPaste), c.paste);
        EXPECT_EQ(enabledCommand(CEditor::kDelete), c.remove);
    }
    // Copy, then Paste onto the first picture: it takes the second's 7 s, set by hand.
    dynamic_cast<med::CTrackListBoxCommonItem&>(*second).setAutoResizable(false);
    list->setSelection({second});
    wxCommandEvent copy(wxEVT_MENU, CEditor::kCopy);
    frame->ProcessWindowEvent(copy);
    list->setSelection({first});
    wxCommandEvent paste(wxEVT_MENU, CEditor::kPaste);
    frame->ProcessWindowEvent(paste);
    EXPECT_NEAR(first->getDuration(), 7, 1e-9);
    // Cut: the picture goes, and what it was is still pasted.
    list->setSelection({second});
    wxCommandEvent cut(wxEVT_MENU, CEditor::kCut);
    frame->ProcessWindowEvent(cut);
    EXPECT_EQ(list->countPictures(), 1);
    EXPECT_EQ(list->getCopyBuffer()->getItem().get(), second.get());
}

TEST_F(FrameCommands, AClickOnTheEmptyTrackListAsksForFilesAtTheEnd) {
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(list->GetClientSize().x / 2, list->GetClientSize().y / 2));
    press.SetEventObject(list);
    list->ProcessWindowEvent(press);
    EXPECT_EQ(frame->asked, (std::vector<double>{-1}));
    // With items the click selects instead.
    list->addPicture(wxFileName("/media/a.jpg"), 5, -1, false);
    list->ProcessWindowEvent(press);
    EXPECT_EQ(frame->asked.size(), 1u);
}

// The files go after the slide at the cursor, so that they land between it and the next.
TEST_F(FrameCommands, TheAddButtonAddsAfterTheSlideAtTheCursorOfAFilledTimeline) {
    auto click = [&] {
        wxCommandEvent event(wxEVT_BUTTON, XRCID("MovieAddButton"));
        frame->ProcessWindowEvent(event);
    };
    list->setMarker(1, 12);
    click();
    list->addPicture(wxFileName("/media/a.jpg"), 20, -1, true);
    click();
    list->setMarker(1, -1);
    click();
    EXPECT_EQ(frame->asked, (std::vector<double>{-1, 20, -1}));
}

TEST_F(FrameCommands, TheTransitionMenuChangesTheTransitionAtTheCursor) {
    auto plugins = s_app->getPluginManager();
    ASSERT_GE(plugins->getTransitionCount(), 1);
    list->addPicture(wxFileName("/media/a.jpg"), 5, -1, true);
    const auto transition = list->addTransition(plugins->getSpecialItem(2), 2);
    list->addPicture(wxFileName("/media/b.jpg"), 5, -1, true);
    auto choose = [&](int index) {
        wxCommandEvent event(wxEVT_MENU, CSlideshowDivadAvidavFrame::kTransitionMenuFirstId + index);
        frame->ProcessWindowEvent(event);
    };
    // Outside the catalogue, or with the cursor on no transition: nothing changes.
    list->setMarker(1, transition->getFrom() + 1);
    choose(plugins->getTransitionCount());
    list->setMarker(1, 1);
    choose(plugins->getTransitionCount() - 1);
    EXPECT_EQ(transition->getPlugin().get(), plugins->getSpecialItem(2).get());
    EXPECT_FALSE(transition->isManual());
    EXPECT_FALSE(frame->isModified());
    list->setMarker(1, transition->getFrom() + 1);
    choose(plugins->getTransitionCount() - 1);
    EXPECT_EQ(transition->getPlugin().get(), plugins->getTransition(plugins->getTransitionCount() - 1).get());
    EXPECT_TRUE(transition->isManual());
    EXPECT_TRUE(frame->isModified());
}

TEST_F(FrameCommands, KeysOfTheWindow) {
    const auto picture = list->addPicture(wxFileName("/media/a.jpg"), 5, -1, true);
    const auto kept = list->addPicture(wxFileName("/media/b.jpg"), 5, -1, true);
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
    EXPECT_EQ(list->countPictures(), 1);
    EXPECT_TRUE(frame->isModified());
    // An arrow turns the picture on the canvas.
    frame->showCanvasAt(kept->getFrom() + 1, true);
    ASSERT_EQ(frame->getCanvas()->getItems().size(), 1u);
    auto* shown = dynamic_cast<med::CTrackListBoxPictureItem*>(frame->getCanvas()->getItems().front().get());
    ASSERT_TRUE(shown);
    EXPECT_FALSE(press(WXK_LEFT));
    EXPECT_NEAR(shown->getRotation(), std::acos(0.0), 1e-9);
    // Up has no use in the slideshow window, and a letter the track list leaves goes on.
    EXPECT_TRUE(press(WXK_UP));
    EXPECT_TRUE(press('q'));
}

// A key as the window's key hook gets it from the control that has the focus; true when passed on.
bool pressIn(CSlideshowDivadAvidavFrame* frame, wxWindow* source, int key, int modifiers = wxMOD_NONE) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetControlDown(modifiers & wxMOD_CONTROL);
    event.SetShiftDown(modifiers & wxMOD_SHIFT);
    event.SetEventObject(source);
    frame->onCharHook(event);
    return event.GetSkipped();
}

TEST_F(FrameCommands, KeysTypedInADialogOrATextFieldStayThere) {
    const auto picture = list->addPicture(wxFileName("/media/a.jpg"), 5, -1, true);
    list->addPicture(wxFileName("/media/b.jpg"), 5, -1, true);
    // The caption's editor is a window of its own that the main window owns; the main window has text
    // fields of its own as well.
    auto* editor = new wxFrame(frame, wxID_ANY, "Caption");
    auto* caption = new wxTextCtrl(editor, wxID_ANY);
    auto* field = new wxTextCtrl(frame, wxID_ANY);
    // With a menu open its bar passes on the keys that the menu leaves.
    if (!frame->GetMenuBar()) frame->rebuildMenuBar();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);
    auto* play = wxDynamicCast(wxWindow::FindWindowById(XRCID("PlayPauseButton"), frame),
                               common::components::wx::CBitmapToggleButton);
    ASSERT_TRUE(play);
    list->setSelection({picture});
    for (wxWindow* source : {static_cast<wxWindow*>(caption), static_cast<wxWindow*>(field), static_cast<wxWindow*>(bar)}) {
        for (int key : {int(WXK_SPACE), int(WXK_DELETE), int(WXK_LEFT), int(WXK_RIGHT), int(WXK_HOME), int(WXK_END),
                        int(WXK_BACK), int('a')})
            EXPECT_TRUE(pressIn(frame, source, key)) << key;
        EXPECT_TRUE(pressIn(frame, source, 'Z', wxMOD_CONTROL));
        EXPECT_EQ(list->countPictures(), 2);
        EXPECT_EQ(list->getSelection().size(), 1u);
        EXPECT_FALSE(play->GetValue());
        EXPECT_FALSE(frame->isModified());
    }
    editor->Destroy();
    field->Destroy();
    // Delete in the focused track list is the window's Delete: the picture goes and the project is marked.
    wxKeyEvent remove(wxEVT_CHAR_HOOK);
    remove.m_keyCode = WXK_DELETE;
    remove.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(remove);
    EXPECT_EQ(list->countPictures(), 1);
    EXPECT_TRUE(frame->isModified());
}

TEST_F(FrameCommands, TheFileMenuHasTheUsualKeysAndCtrlQIsNoLongerFlip) {
    using graphics::components::CEditor;
    frame->rebuildMenuBar();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);
    const struct {
        int id;
        int flags, key;  // key 0: no key
    } entries[] = {
        {CSlideshowDivadAvidavFrame::kNewProjectId, wxACCEL_CTRL, 'N'},
        {CSlideshowDivadAvidavFrame::kLoadProjectId, wxACCEL_CTRL, 'O'},
        {CSlideshowDivadAvidavFrame::kSaveProjectId, wxACCEL_CTRL, 'S'},
        {CSlideshowDivadAvidavFrame::kSaveProjectAsId, wxACCEL_CTRL | wxACCEL_SHIFT, 'S'},
        {CSlideshowDivadAvidavFrame::kQuitId, wxACCEL_CTRL, 'Q'},
        {CEditor::kUndo, wxACCEL_CTRL, 'Z'},
        {CEditor::kRedo, wxACCEL_CTRL, 'Y'},
        {CEditor::kMirrorX, 0, 0},
    };
    for (const auto& e : entries) {
        wxMenuItem* item = bar->FindItem(e.id);
        ASSERT_TRUE(item) << e.id;
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        EXPECT_EQ(accel ? accel->GetKeyCode() : 0, e.key) << item->GetItemLabel();
        EXPECT_EQ(accel ? accel->GetFlags() : 0, e.flags) << item->GetItemLabel();
    }
    // The keys hold with the focus on the canvas, whose own Ctrl+Q would flip the selection.
    std::vector<int> commands;
    for (int id : {int(CSlideshowDivadAvidavFrame::kNewProjectId), int(CSlideshowDivadAvidavFrame::kLoadProjectId),
                   int(CSlideshowDivadAvidavFrame::kSaveProjectId), int(CSlideshowDivadAvidavFrame::kSaveProjectAsId),
                   int(CSlideshowDivadAvidavFrame::kQuitId)})
        frame->Bind(wxEVT_MENU, [&commands](wxCommandEvent& event) { commands.push_back(event.GetId()); }, id);
    wxWindow* canvas = frame->getCanvas()->getEditor();
    EXPECT_FALSE(pressIn(frame, canvas, 'N', wxMOD_CONTROL));
    EXPECT_FALSE(pressIn(frame, canvas, 'O', wxMOD_CONTROL));
    EXPECT_FALSE(pressIn(frame, canvas, 'S', wxMOD_CONTROL));
    EXPECT_FALSE(pressIn(frame, canvas, 'S', wxMOD_CONTROL | wxMOD_SHIFT));
    EXPECT_FALSE(pressIn(frame, canvas, 'Q', wxMOD_CONTROL));
    vesk::test::pumpEvents([&] { return commands.size() >= 5; }, 2000, true);
    EXPECT_EQ(commands, (std::vector<int>{CSlideshowDivadAvidavFrame::kNewProjectId, CSlideshowDivadAvidavFrame::kLoadProjectId,
                                          CSlideshowDivadAvidavFrame::kSaveProjectId, CSlideshowDivadAvidavFrame::kSaveProjectAsId,
                                          CSlideshowDivadAvidavFrame::kQuitId}));
}

// Clicks a check box of a dialog as the user would.
void tick(wxWindow* dialog, const char* name, bool on) {
    auto* box = med::test::named<wxCheckBox>(dialog, name);
    ASSERT_NE(box, nullptr) << name;
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(on);
    box->GetEventHandler()->ProcessEvent(event);
}

// Answers the music dialog as the user would: inside its modal loop the rows change as the test says,
// then OK (with yes to the question about changes) or Cancel.
TEST_F(FrameCommands, TheAboutBoxWrapsItsTextsIntoItsScrolledArea) {
    std::vector<std::string> tooWide;
    int textsSeen = 0, ticksShown = 0;
    bool found = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        common::dialog::wx::CAboutDialog* about = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* candidate = dynamic_cast<common::dialog::wx::CAboutDialog*>(top))
                if (candidate->IsModal() && candidate->IsShownOnScreen()) about = candidate;
        // A few rounds after it shows, as a user looks at it.
        if (!about || ++ticksShown < 8) return;
        poll.Stop();
        found = true;
        const int width = about->m_textWindow->GetClientSize().x;
        for (wxWindow* child : about->m_textWindow->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child)) {
                ++textsSeen;
                for (const wxString& line : wxSplit(text->GetLabel(), '\n'))
                    if (text->GetTextExtent(line).x > width || text->GetRect().GetRight() >= width)
                        tooWide.push_back(line.utf8_string());
            }
        about->EndModal(wxID_OK);
    });
    poll.Start(25);
    wxCommandEvent command(wxEVT_MENU, CSlideshowDivadAvidavFrame::kAboutId);
    frame->GetEventHandler()->ProcessEvent(command);
    poll.Stop();
    ASSERT_TRUE(found) << "the About box did not show";
    EXPECT_GE(textsSeen, 3);
    EXPECT_TRUE(tooWide.empty()) << tooWide.front();
}

class CMusicDialogHook : public wxModalDialogHook {
public:
    CMusicDialogHook() { Register(); }
    ~CMusicDialogHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        auto* music = dynamic_cast<med::CSlideshowSelectMusicDialog*>(dialog);
        if (!music) return wxID_OK;
        pictures = music->getSlideCount();
        music->setMessagePresenter([this](const wxString&, const wxString& caption, long) {
            questions.push_back(caption);
            return int(wxID_YES);
        });
        music->setPreviewOps({[] { return true; }, [] {}, [] {}, [](const vesk::P<vesk::IURI>&, const wxString&, double) {}});
        m_script = std::make_unique<med::test::WhileModal>(music, [this, music] {
            if (edit) edit(*music);
            med::test::press(music, answer == wxID_OK ? "OKButton" : "CancelButton");
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
    std::function<void(med::CSlideshowSelectMusicDialog&)> edit;
    int answer = wxID_OK;
    int pictures = -1;
    std::vector<wxString> questions;

private:
    std::unique_ptr<med::test::WhileModal> m_script;
};

// Adds a song through the dialog's adding worker; its length is the number in its name.
void addSong(med::CSlideshowSelectMusicDialog& dialog, const std::string& name) {
    const fs::path path = g_root / name;
    std::ofstream(path) << "x";
    vesk::P<vesk::IArray> uris = vesk::createArray(1);
    uris->add(vesk::uriFromPath(vesk::String::fromStdString(path.string())).get());
    dialog.addMusicFiles(uris);
}

TEST_F(FrameCommands, TheMusicCommandDerivesTheDurationsFromTheMusic) {
    med::CMusicItem::setDurationSource([](const wxFileName& file) {
        double seconds = 0;
        file.GetName().ToCDouble(&seconds);
        return seconds;
    });
    auto* slideshow = static_cast<med::CSlideshowEditorFrame*>(frame);
    const auto& settings = slideshow->getSlideDuration();
    settings->setTransitionProportion(0.5);
    // Real pictures: the dialog's modal loop lets the window drop pictures it cannot find.
    for (const char* name : {"a.jpg", "b.jpg"}) {
        const wxString path = wxString::FromUTF8((g_root / name).string());
        wxImage(32, 24).SaveFile(path, wxBITMAP_TYPE_JPEG);
        list->addPicture(wxFileName(path), 3, -1, true);
    }
    CMusicDialogHook hook;

    // Cancelled: nothing changes.
    settings->setAutoLength(true);
    hook.answer = wxID_CANCEL;
    hook.edit = [](med::CSlideshowSelectMusicDialog& dialog) {
        addSong(dialog, "20.mp3");
        tick(&dialog, "CheckBoxAutoLength", true);
    };
    EXPECT_FALSE(slideshow->onMusicButton());
    EXPECT_FALSE(frame->isModified());
    EXPECT_EQ(frame->getMusicManager()->getCount(), 0);
    frame->getMusicManager()->clear();

    // 20 s of music over two pictures at proportion 0.5: pictures of 5 s, transitions of 10 s.
    hook.answer = wxID_OK;
    EXPECT_TRUE(slideshow->onMusicButton());
    EXPECT_EQ(frame->getMusicManager()->getCount(), 1);
    EXPECT_EQ(hook.pictures, 2);
    EXPECT_TRUE(frame->isModified());
    EXPECT_NEAR(settings->pictureDuration(), 5, 1e-9);
    EXPECT_NEAR(settings->transitionDuration(), 10, 1e-9);
    EXPECT_TRUE(settings->autoLength());
    const auto first = list->getPictureRow()->getItem(0);
    EXPECT_NEAR(first->getTo() - first->getFrom(), 5, 1e-6);
    EXPECT_EQ(list->getMusicRow()->getItemCount(), 1);

    // All music removed: automatic length goes off.
    hook.edit = [](med::CSlideshowSelectMusicDialog& dialog) {
        wxListCtrl* rows = dialog.getTrackList();
        for (long i = 0; i < rows->GetItemCount(); ++i) rows->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        med::test::press(&dialog, "RemoveMusicButton");
    };
    hook.questions.clear();
    EXPECT_TRUE(slideshow->onMusicButton());
    EXPECT_EQ(hook.questions, (std::vector<wxString>{"Changes detected"}));
    EXPECT_EQ(frame->getMusicManager()->getCount(), 0);
    EXPECT_FALSE(settings->autoLength());
    EXPECT_EQ(list->getMusicRow()->getItemCount(), 0);
    med::CMusicItem::setDurationSource(nullptr);
}

// Answers the duration dialog as the user would, through its controls.
class CDurationDialogHook : public wxModalDialogHook {
public:
    CDurationDialogHook() { Register(); }
    ~CDurationDialogHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        auto* durations = dynamic_cast<med::CAdjustSlideDurationDialog*>(dialog);
        if (!durations) return wxID_OK;
        musicTotals.push_back(durations->getMusicLength());
        parented.push_back(durations->GetParent() != nullptr);
        if (auto* notebook = med::test::named<wxNotebook>(durations, "m_notebook1")) pages.push_back(notebook->GetSelection());
        if (edit) edit(*durations);
        return answer;
    }
    void Exit(wxDialog*) override {}
    std::function<void(med::CAdjustSlideDurationDialog&)> edit;
    int answer = wxID_OK;
    std::vector<double> musicTotals;
    std::vector<bool> parented;
    std::vector<int> pages;
};

// Moves the picture slider to the given tenths of a second as the user would.
void slidePictures(wxWindow* dialog, int tenths) {
    auto* slider = med::test::named<wxSlider>(dialog, "PictureLengthSlider");
    ASSERT_NE(slider, nullptr);
    slider->SetValue(tenths);
    wxCommandEvent event(wxEVT_SLIDER, slider->GetId());
    event.SetEventObject(slider);
    event.SetInt(tenths);
    slider->GetEventHandler()->ProcessEvent(event);
}

TEST_F(FrameCommands, TheDurationDialogsLayTheTimelineOutAgain) {
    auto* slideshow = static_cast<med::CSlideshowEditorFrame*>(frame);
    const auto& settings = slideshow->getSlideDuration();
    auto plugins = s_app->getPluginManager();
    // A transition the dialog lists, so that OK keeps it.
    vesk::P<med::CPluginItem> listed;
    for (int i = 0; i < plugins->getTransitionCount() && !listed; ++i)
        if (plugins->getTransition(i)->getUseOnly() == 0 || plugins->getTransition(i)->getUseOnly() == 2)
            listed = plugins->getTransition(i);
    ASSERT_TRUE(listed);
    settings->setSelectedTransition(listed);
    settings->setPictureDuration(4);
    settings->setTransitionDuration(1);
    list->addPicture(wxFileName("/media/a.jpg"), 4, -1, false);
    list->addPicture(wxFileName("/media/b.jpg"), 4, -1, false);
    frame->reapplyDurations();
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
    hook.edit = [](med::CAdjustSlideDurationDialog& dialog) { slidePictures(&dialog, 20); };
    EXPECT_FALSE(slideshow->adjustDurations(false));
    EXPECT_FALSE(frame->isModified());
    EXPECT_NEAR(settings->pictureDuration(), 4, 1e-9);
    settings->setPictureDuration(4);

    // Pictures of 2 s; the music total goes to the dialog, and the chosen transition stays.
    hook.answer = wxID_OK;
    EXPECT_TRUE(slideshow->adjustDurations(false));
    EXPECT_TRUE(frame->isModified());
    EXPECT_NEAR(firstLength(), 2, 1e-6);
    EXPECT_EQ(settings->selectedTransition().get(), listed.get());
    EXPECT_EQ(transitions(), 1);

    // The transitions' dialog gets no music total; without music automatic length goes off. Without a
    // default transition the old ones go and the layout puts random ones between the slides.
    settings->setAutoLength(true);
    const auto old = list->getTransitionAt(2.5);
    ASSERT_TRUE(old);
    hook.edit = [](med::CAdjustSlideDurationDialog& dialog) { tick(&dialog, "RandomTransitionCheckbox", true); };
    EXPECT_TRUE(slideshow->adjustDurations(true));
    EXPECT_FALSE(settings->selectedTransition());
    EXPECT_FALSE(settings->autoLength());
    EXPECT_EQ(transitions(), 1);
    EXPECT_NE(list->getTransitionAt(2.5).get(), old.get());
    EXPECT_NEAR(firstLength(), 2, 1e-6);
    EXPECT_EQ(hook.musicTotals, (std::vector<double>{0, 0, -1}));
    // Only the transitions' dialog lies over the window; both open on the durations page.
    EXPECT_EQ(hook.parented, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(hook.pages, (std::vector<int>{1, 1, 1}));
}

// Chooses the radio button as the user would.
void choose(wxWindow* dialog, const char* name) {
    auto* radio = med::test::named<wxRadioButton>(dialog, name);
    ASSERT_NE(radio, nullptr) << name;
    radio->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
    event.SetEventObject(radio);
    event.SetInt(1);
    radio->GetEventHandler()->ProcessEvent(event);
}

// A real picture in the test's folder: projects read back look for their pictures.
wxString writePicture(const std::string& name) {
    const wxString path = wxString::FromUTF8((g_root / name).string());
    wxImage(32, 24).SaveFile(path, wxBITMAP_TYPE_JPEG);
    return path;
}

// Adds one picture file as the file dialog hands it over, at the end of the time line.
void addPictureFile(CSlideshowDivadAvidavFrame* frame, const wxString& path) {
    vesk::P<vesk::IArray> files = vesk::createArray(1);
    files->add(vesk::uriFromPath(vesk::String::fromStdString(path.utf8_string())).get());
    wxArrayString pictures, videos, audio;
    med::CMovieDiscHandler::getSupportedExtensions(2, pictures);
    med::CMovieDiscHandler::getSupportedExtensions(0, audio);
    frame->addFiles(files, pictures, videos, audio, 5, -1);
}

double musicLength(med::CTrackListBox* list) {
    double length = 0;
    for (int i = 0; i < list->getMusicRow()->getItemCount(); ++i) length += list->getMusicRow()->getItem(i)->getDuration();
    return length;
}

// While it lives, a song lasts the number in its name and the program's message boxes are answered OK.
struct SongsAndBoxes {
    SongsAndBoxes() {
        med::CMusicItem::setDurationSource([](const wxFileName& file) {
            double seconds = 0;
            file.GetName().ToCDouble(&seconds);
            return seconds;
        });
        med::setMessageBoxHook([](wxWindow*, const wxString&, const wxString&, long) { return int(wxID_OK); });
    }
    ~SongsAndBoxes() {
        med::setMessageBoxHook(nullptr);
        med::CMusicItem::setDurationSource(nullptr);
    }
};

TEST_F(FrameCommands, WithAdaptToMusicTheMusicFollowsDeletedAndAddedPictures) {
    SongsAndBoxes songs;
    auto* slideshow = static_cast<med::CSlideshowEditorFrame*>(frame);
    const auto& settings = slideshow->getSlideDuration();
    settings->setTransitionProportion(0.5);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) list->addPicture(wxFileName(writePicture(name)), 3, -1, true);
    auto deleteButton = [&] {
        wxCommandEvent click(wxEVT_BUTTON, XRCID("MovieDeleteButton"));
        frame->ProcessWindowEvent(click);
    };
    CMusicDialogHook hook;
    hook.edit = [](med::CSlideshowSelectMusicDialog& dialog) {
        addSong(dialog, "17.mp3");
        tick(&dialog, "CheckBoxAutoLength", true);
    };
    ASSERT_TRUE(slideshow->onMusicButton());
    ASSERT_TRUE(settings->autoLength());
    EXPECT_NEAR(list->getEndTime(), 17, 1e-6);
    EXPECT_NEAR(musicLength(list), 17, 1e-6);

    // Adapted to the music: two pictures fill the 17 s, and so do four.
    list->setSelection({list->getPictureRow()->getItem(0)});
    deleteButton();
    EXPECT_EQ(list->countPictures(), 2);
    EXPECT_NEAR(list->getEndTime(), 17, 1e-6);
    EXPECT_NEAR(musicLength(list), 17, 1e-6);
    addPictureFile(frame, writePicture("d.jpg"));
    addPictureFile(frame, writePicture("e.jpg"));
    EXPECT_EQ(list->countPictures(), 4);
    EXPECT_NEAR(list->getEndTime(), 17, 1e-6);
    EXPECT_NEAR(musicLength(list), 17, 1e-6);

    // Without it the time line keeps its durations: the music is cut to it, and grows back with it.
    settings->setAutoLength(false);
    const double slide = list->getEndTime() / 4;
    for (int i = 0; i < 2; ++i) {
        list->setSelection({list->getPictureRow()->getItem(0)});
        deleteButton();
    }
    EXPECT_EQ(list->countPictures(), 2);
    EXPECT_NEAR(musicLength(list), list->getEndTime(), 1e-6);
    EXPECT_LT(list->getEndTime(), 17 - slide / 2);
    for (const char* name : {"f.jpg", "g.jpg", "h.jpg"}) addPictureFile(frame, writePicture(name));
    EXPECT_GT(list->getEndTime(), 17);
    EXPECT_NEAR(musicLength(list), 17, 1e-6);
}

// The context menu's Delete is the window's Delete: the music and the durations follow, and Edit > Undo
// brings the picture back.
TEST_F(FrameCommands, TheContextMenusDeleteGoesTheWindowsWay) {
    SongsAndBoxes songs;
    auto* slideshow = static_cast<med::CSlideshowEditorFrame*>(frame);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) list->addPicture(wxFileName(writePicture(name)), 3, -1, true);
    CMusicDialogHook hook;
    hook.edit = [](med::CSlideshowSelectMusicDialog& dialog) {
        addSong(dialog, "17.mp3");
        tick(&dialog, "CheckBoxAutoLength", true);
    };
    ASSERT_TRUE(slideshow->onMusicButton());
    frame->resetTimelineUndo();
    auto first = list->getPictureRow()->getItem(0);
    list->setSelection({first});
    list->setContextItem(first);
    wxCommandEvent command(wxEVT_MENU, 1);  // the menu's Delete
    command.SetEventObject(list);
    list->ProcessWindowEvent(command);
    EXPECT_EQ(list->countPictures(), 2);
    EXPECT_NEAR(list->getEndTime(), 17, 1e-6);
    EXPECT_NEAR(musicLength(list), 17, 1e-6);
    vesk::test::pumpEvents([] { return false; }, 50, true);
    ASSERT_TRUE(frame->canUndoTimeline());
    wxCommandEvent undo(wxEVT_MENU, graphics::components::CEditor::kUndo);
    frame->ProcessWindowEvent(undo);
    EXPECT_EQ(list->countPictures(), 3);
    EXPECT_NEAR(musicLength(list), 17, 1e-5);  // read back from the project's six decimals
}

using Spans = std::vector<std::pair<double, double>>;

// The music row's items (songs, effects, recordings) by their start.
Spans musicSpans(med::CTrackListBox* list) {
    Spans spans;
    for (int i = 0; i < list->getMusicRow()->getItemCount(); ++i)
        spans.emplace_back(list->getMusicRow()->getItem(i)->getFrom(), list->getMusicRow()->getItem(i)->getTo());
    std::sort(spans.begin(), spans.end());
    return spans;
}

void expectSpans(const Spans& actual, const Spans& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-5) << what << ", item " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-5) << what << ", item " << i;
    }
}

// Without automatic length, songs the layout placed are laid out again when slides come or go; songs the
// user moved or trimmed stay, cut at a shorter end and grown back to a later one; effects and recordings
// are never laid out. Each change is one step that Ctrl+Z and Ctrl+Y take back and bring again.
// A shown window, its autosave stopped and "Adapt to music length" off, holding four slides of the given length
// with the given transition length and no transition between them.
CRecordingFrame* windowWithFourSlides(double slide, double transition) {
    auto* window = new CRecordingFrame(nullptr);
    window->SetSize(1200, 800);
    window->Show();
    vesk::test::pumpEvents([] { return false; }, 20, true);
    window->getAutosaveTimer()->Stop();
    const auto& settings = window->getSlideDuration();
    settings->setAutoLength(false);
    settings->setPictureDuration(slide);
    settings->setTransitionDuration(transition);
    settings->setSelectedTransition(nullptr);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        window->getTrackList()->addPicture(wxFileName(writePicture(name)), slide, -1, true);
    window->reapplyDurations();
    return window;
}

// A slide the user lengthened by hand keeps its length when the durations follow the music or change for the
// items not changed by hand; asked to change all items, it takes the new length and follows the show's
// lengths from then on.
TEST_F(FrameCommands, LengthsSetByHandStayUnlessAllItemsAreChanged) {
    SongsAndBoxes songs;
    enum class Command { AdaptToMusic, TransitionSettings, PictureDuration };
    struct Case {
        const char* name;
        Command command;
        bool changeAll;
        double slide2;  // the hand-set slide's length after the command
        bool handSet;   // whether it is still marked as set by hand
        double end;
    };
    // Four 3 s slides and 1 s transitions; slide 2 lengthened by hand to 8 s: the show ends at 20 s.
    const std::vector<Case> cases = {
        // 30 s of music: 22 s for three slides and three transitions at proportion 0.5.
        {"adapted to 30 s of music", Command::AdaptToMusic, false, 8, true, 30},
        {"2 s slides for the items not changed by hand", Command::TransitionSettings, false, 8, true, 17},
        {"2 s slides for all items", Command::TransitionSettings, true, 2, false, 11},
        {"2 s slides for all items, from the picture duration button", Command::PictureDuration, true, 2, false, 11},
        {"2 s slides from the picture duration button", Command::PictureDuration, false, 8, true, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = windowWithFourSlides(3, 1);
        auto* slideshow = static_cast<med::CSlideshowEditorFrame*>(window);
        med::CTrackListBox* tracks = window->getTrackList();
        window->getSlideDuration()->setTransitionProportion(0.5);
        auto slide2 = vesk::dynamicCast<med::CTrackListBoxCommonItem>(tracks->getPictureRow()->getItem(2));
        ASSERT_TRUE(slide2);
        slide2->setTo(slide2->getFrom() + 8);
        slide2->setAutoResizable(false);
        window->reapplyDurations();
        ASSERT_NEAR(tracks->getEndTime(), 20, 1e-6);
        if (c.command == Command::AdaptToMusic) {
            CMusicDialogHook hook;
            hook.edit = [](med::CSlideshowSelectMusicDialog& dialog) {
                addSong(dialog, "30.mp3");
                tick(&dialog, "CheckBoxAutoLength", true);
            };
            ASSERT_TRUE(slideshow->onMusicButton());
        } else {
            CDurationDialogHook hook;
            hook.edit = [&c](med::CAdjustSlideDurationDialog& dialog) {
                slidePictures(&dialog, 20);
                if (c.changeAll) choose(&dialog, "ChangeAll");
            };
            ASSERT_TRUE(slideshow->adjustDurations(c.command == Command::TransitionSettings));
        }
        EXPECT_NEAR(slide2->getDuration(), c.slide2, 1e-6);
        EXPECT_EQ(!slide2->isAutoResizable(), c.handSet);
        EXPECT_NEAR(tracks->getEndTime(), c.end, 1e-6);
        window->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }
}

TEST_F(FrameCommands, HandPlacedSongsKeepTheirPlacesWhenSlidesComeOrGo) {
    SongsAndBoxes songs;
    enum class Change { DeleteLast, AddPhoto };
    struct Case {
        const char* name;
        // Applied to the laid-out row: song 1 (8 s) at [0, 8], song 2 (10 s) at [8.01, 15], cut by the end.
        std::function<void(med::CTrackListBox*)> byHand;
        Change change;
        Spans expected;
    };
    auto song = [](med::CTrackListBox* list, int n) {
        std::vector<vesk::P<med::CDynamicRowListBoxRowItem>> found;
        for (int i = 0; i < list->getMusicRow()->getItemCount(); ++i)
            if (dynamic_cast<med::CTrackListBoxMusicItem*>(list->getMusicRow()->getItem(i).get()) &&
                !dynamic_cast<med::CTrackListBoxMusicEffectItem*>(list->getMusicRow()->getItem(i).get()) &&
                !dynamic_cast<med::CTrackListBoxRecordingItem*>(list->getMusicRow()->getItem(i).get()))
                found.push_back(list->getMusicRow()->getItem(i));
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a->getFrom() < b->getFrom(); });
        return found.at(size_t(n - 1));
    };
    auto place = [&](int n, double from, double to) {
        return [&song, n, from, to](med::CTrackListBox* list) {
            auto item = song(list, n);
            item->setFrom(from);
            item->setTo(to);
        };
    };
    // The show of four 3 s slides and three 1 s transitions ends at 15 s; without its last slide at 11 s,
    // with a photo more at 19 s.
    const std::vector<Case> cases = {
        {"untouched, slide deleted: laid out again", nullptr, Change::DeleteLast, {{0, 8}, {8.01, 11}}},
        {"untouched, photo added: laid out again, song 2 whole", nullptr, Change::AddPhoto, {{0, 8}, {8.01, 18.01}}},
        {"song 1 trimmed by hand, slide deleted", place(1, 0, 4.58), Change::DeleteLast, {{0, 4.58}, {8.01, 11}}},
        {"song 1 trimmed by hand, photo added: song 2, cut by the end, grows back",
         place(1, 0, 4.58), Change::AddPhoto, {{0, 4.58}, {8.01, 18.01}}},
        {"song 2 moved by hand, photo added", place(2, 4.95, 8.99), Change::AddPhoto, {{0, 8}, {4.95, 8.99}}},
        {"song 1 moved to the end by hand, photo added: it grows back to its own length",
         place(1, 9, 15), Change::AddPhoto, {{8.01, 18.01}, {9, 17}}},
        {"song 2 moved past the new end, slide deleted: it goes", place(2, 12, 15), Change::DeleteLast, {{0, 8}}},
        {"song 1 trimmed, a recording and an effect, slide deleted: the recording moves, the effect is cut",
         [&](med::CTrackListBox* list) {
             place(1, 0, 5)(list);
             const wxFileName takes = s_app->getRecordingDir();
             wxFileName::Mkdir(takes.GetPath(), 0700, wxPATH_MKDIR_FULL);
             const wxFileName take(takes.GetPath(), "2.wav");
             std::ofstream(take.GetFullPath().utf8_string()) << "x";
             std::ofstream(g_root / "9.wav") << "x";
             list->addRecording(vesk::create<med::CMusicItem>(take, 0.0, 1.0), 10, 2);
             list->addMusicEffect(vesk::create<med::CMusicItem>(wxFileName((g_root / "9.wav").string()), 0.0, 1.0),
                                  8, 5, "effect", "Effect");
         },
         Change::DeleteLast, {{0, 5}, {8, 11}, {8.01, 11}, {9, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = windowWithFourSlides(3, 1);
        med::CTrackListBox* tracks = window->getTrackList();
        ASSERT_NEAR(tracks->getEndTime(), 15, 1e-6);
        for (const char* name : {"8.mp3", "10.mp3"}) {
            std::ofstream(g_root / name) << "x";
            window->getMusicManager()->addMusicItem(
                vesk::create<med::CMusicItem>(wxFileName((g_root / name).string()), 0.0, 1.0));
        }
        tracks->distributeMusic(*window->getMusicManager(), 1);
        expectSpans(musicSpans(tracks), {{0, 8}, {8.01, 15}}, "laid out");
        if (c.byHand) c.byHand(tracks);
        window->resetTimelineUndo();
        const Spans before = musicSpans(tracks);

        if (c.change == Change::DeleteLast) {
            tracks->setSelection({tracks->getPictureRow()->getItem(tracks->getPictureRow()->getItemCount() - 1)});
            wxCommandEvent click(wxEVT_BUTTON, XRCID("MovieDeleteButton"));
            window->ProcessWindowEvent(click);
            EXPECT_NEAR(tracks->getEndTime(), 11, 1e-6);
        } else {
            addPictureFile(window, writePicture("e.jpg"));
            EXPECT_NEAR(tracks->getEndTime(), 19, 1e-6);
        }
        expectSpans(musicSpans(tracks), c.expected, "after the change");
        vesk::test::pumpEvents([] { return false; }, 50, true);

        ASSERT_TRUE(window->canUndoTimeline());
        wxCommandEvent undo(wxEVT_MENU, graphics::components::CEditor::kUndo);
        window->ProcessWindowEvent(undo);
        expectSpans(musicSpans(window->getTrackList()), before, "after Ctrl+Z");
        wxCommandEvent redo(wxEVT_MENU, graphics::components::CEditor::kRedo);
        window->ProcessWindowEvent(redo);
        expectSpans(musicSpans(window->getTrackList()), c.expected, "after Ctrl+Y");
        window->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }
    fs::remove_all(s_app->getRecordingDir().GetPath().utf8_string());
}

// A project keeps the songs on the music row, every repetition of the list among them, and the list itself.
// Opened (over a count left from before), undone and redone, the list comes back once with its repetitions,
// songs put in twice on purpose still twice and songs the show has no room for still there; the Music dialog
// shows that list and the next layout lays out no more songs.
TEST_F(FrameCommands, ARepeatedMusicListComesBackOnceWithItsRepetitions) {
    SongsAndBoxes songs;
    struct Case {
        const char* name;
        std::vector<std::string> list;
        int repetitions;
        bool crossfade;
    };
    // Four 15 s slides without transitions: the show ends at 60 s.
    const std::vector<Case> cases = {
        {"once", {"8.mp3", "10.mp3"}, 1, false},
        {"twice", {"8.mp3", "10.mp3"}, 2, false},
        {"three times", {"8.mp3", "10.mp3"}, 3, false},
        {"twice, cross-faded", {"8.mp3", "10.mp3"}, 2, true},
        {"three times, the last cut by the end", {"20.mp3", "5.mp3"}, 3, false},
        {"a song twice on purpose, the list twice", {"4.mp3", "5.mp3", "4.mp3"}, 2, false},
        {"a song twice on purpose, cross-faded, once", {"6.mp3", "6.mp3"}, 1, true},
        {"a song twice on purpose, once", {"6.mp3", "6.mp3"}, 1, false},
        {"a list longer than the show", {"40.mp3", "30.mp3", "25.mp3", "12.mp3"}, 1, false},
        {"a list longer than the show, twice", {"40.mp3", "30.mp3"}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = windowWithFourSlides(15, 0);
        auto* slideshow = static_cast<med::CSlideshowEditorFrame*>(window);
        const auto& settings = window->getSlideDuration();
        const auto& music = window->getMusicManager();
        ASSERT_NEAR(window->getTrackList()->getEndTime(), 60, 1e-6);
        std::vector<wxString> files;
        for (const std::string& name : c.list) {
            std::ofstream(g_root / name) << "x";
            files.push_back(wxString::FromUTF8((g_root / name).string()));
            music->addMusicItem(vesk::create<med::CMusicItem>(wxFileName(files.back()), 0.0, 1.0));
        }
        music->setCrossfade(c.crossfade);
        settings->setMusicRepetitionCount(c.repetitions);
        window->getTrackList()->distributeMusic(*music, c.repetitions);
        const Spans laidOut = musicSpans(window->getTrackList());
        ASSERT_FALSE(laidOut.empty());

        auto listNow = [&] {
            std::vector<wxString> now;
            for (int i = 0; i < music->getCount(); ++i) now.push_back(music->getItem(i)->getFileName().GetFullPath());
            return now;
        };
        // The list, its count, what the Music dialog shows of them, and the row laid out once more.
        auto expectList = [&](const Spans& row, const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(listNow(), files);
            EXPECT_EQ(settings->musicRepetitionCount(), c.repetitions);
            expectSpans(musicSpans(window->getTrackList()), row, "the row");
            CMusicDialogHook hook;
            hook.answer = wxID_CANCEL;
            long shown = -1;
            wxString loops;
            hook.edit = [&](med::CSlideshowSelectMusicDialog& dialog) {
                shown = dialog.getTrackList()->GetItemCount();
                if (auto* edit = med::test::named<wxTextCtrl>(&dialog, "MusicLoopEdit")) loops = edit->GetValue();
            };
            EXPECT_FALSE(slideshow->onMusicButton());
            EXPECT_EQ(shown, long(c.list.size()));
            EXPECT_EQ(loops, wxString::Format("%d", c.repetitions));
            const Spans before = musicSpans(window->getTrackList());
            window->getTrackList()->distributeMusic(*music, settings->musicRepetitionCount());
            expectSpans(musicSpans(window->getTrackList()), before, "laid out again");
        };

        const wxFileName project(wxString::FromUTF8((g_root / "repeated.flmprj").string()));
        ASSERT_TRUE(window->saveProject(project, false));
        // A count left from the project before must not multiply the songs of this one.
        settings->setMusicRepetitionCount(c.repetitions + 4);
        window->openProjectFile(project, false, false);
        vesk::test::pumpEvents([] { return false; }, 50, true);
        expectList(laidOut, "opened");

        // One more photo lays the songs out to the new end.
        addPictureFile(window, writePicture("e.jpg"));
        vesk::test::pumpEvents([] { return false; }, 50, true);
        const Spans longer = musicSpans(window->getTrackList());
        ASSERT_TRUE(window->canUndoTimeline());
        wxCommandEvent undo(wxEVT_MENU, graphics::components::CEditor::kUndo);
        window->ProcessWindowEvent(undo);
        expectList(laidOut, "after Ctrl+Z");
        wxCommandEvent redo(wxEVT_MENU, graphics::components::CEditor::kRedo);
        window->ProcessWindowEvent(redo);
        expectList(longer, "after Ctrl+Y");

        // Saved again, the file holds the same songs as the first time.
        ASSERT_TRUE(window->saveProject(project, false));
        window->openProjectFile(project, false, false);
        vesk::test::pumpEvents([] { return false; }, 50, true);
        expectList(longer, "saved and opened again");
        window->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }
}

// The left button's press, moves and release on the list at client pixels, as the pointer gives them.
void dragOn(med::CTrackListBox* list, wxPoint from, wxPoint to) {
    auto send = [list](wxEventType type, wxPoint at, bool down) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetLeftDown(down);
        event.SetEventObject(list);
        list->ProcessWindowEvent(event);
    };
    send(wxEVT_MOTION, from, false);
    send(wxEVT_LEFT_DOWN, from, true);
    for (int i = 1; i <= 4; ++i)
        send(wxEVT_MOTION, wxPoint(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4), true);
    send(wxEVT_LEFT_UP, to, false);
}

// Where a press hits the item, at the share along it (0 its start, 1 its end), halfway up (where its
// resize grips are).
wxPoint pointOn(med::CTrackListBox* list, const vesk::P<med::CDynamicRowListBoxRowItem>& item, double along) {
    const int x = int(list->timePositions(item->getFrom() + along * item->getDuration()).front().x);
    int top = -1, bottom = -1;
    for (int y = 0; y < list->GetClientSize().GetHeight(); ++y) {
        int offsetX = 0, offsetY = 0, index = 0;
        if (list->itemAtPoint(x, y, offsetX, offsetY, index) != item.get()) continue;
        if (top < 0) top = y;
        bottom = y;
    }
    EXPECT_GE(top, 0) << "the item is not in sight";
    return wxPoint(x, (top + bottom) / 2);
}

// A drop marks the project and can be undone once it changed the time line; one that left every item
// where it was changes nothing. Either is one move of the dragged slide alone.
TEST_F(FrameCommands, ADropIsAnEditWhenItMovedSomething) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) list->addPicture(wxFileName(writePicture(name)), 4, -1, true);
    frame->reapplyDurations();
    frame->resetTimelineUndo();
    const auto row = list->getPictureRow();
    const auto first = row->getItem(0), second = row->getItem(2), third = row->getItem(4);
    auto idle = [] { vesk::test::pumpEvents([] { return false; }, 50, true); };
    auto slides = [&] {
        std::vector<med::CDynamicRowListBoxRowItem*> order;
        for (int i = 0; i < row->getItemCount(); ++i)
            if (dynamic_cast<med::CTrackListBoxPictureItem*>(row->getItem(i).get())) order.push_back(row->getItem(i).get());
        return order;
    };
    dragOn(list, pointOn(list, second, 0.3), pointOn(list, second, 0.7));
    idle();
    EXPECT_FALSE(frame->isModified());
    EXPECT_FALSE(frame->canUndoTimeline());
    // The third slide was chosen before: the press on the first starts a selection of its own.
    list->setSelection({third});
    dragOn(list, pointOn(list, first, 0.5), pointOn(list, third, 0.6));
    idle();
    // Dropped on the third, the first goes before it.
    EXPECT_EQ(slides(), (std::vector<med::CDynamicRowListBoxRowItem*>{second.get(), first.get(), third.get()}));
    EXPECT_TRUE(frame->isModified());
    EXPECT_TRUE(frame->canUndoTimeline());
}

TEST_F(FrameCommands, EveryTimelineEditIsUndoneAndRedone) {
    using graphics::components::CEditor;
    SongsAndBoxes songs;
    auto* slideshow = static_cast<med::CSlideshowEditorFrame*>(frame);
    auto plugins = s_app->getPluginManager();
    ASSERT_GE(plugins->getTransitionCount(), 1);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) list->addPicture(wxFileName(writePicture(name)), 4, -1, true);
    frame->reapplyDurations();
    frame->resetTimelineUndo();
    EXPECT_FALSE(frame->canUndoTimeline());
    auto project = [&] { return frame->buildProjectXml(false, s_app->getTextEffect()); };
    auto command = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->ProcessWindowEvent(event);
    };
    auto idle = [] { vesk::test::pumpEvents([] { return false; }, 50, true); };
    const struct {
        const char* name;
        std::function<void()> edit;
    } edits[] = {
        {"add", [&] { addPictureFile(frame, writePicture("d.jpg")); }},
        {"slide dragged", [&] {
             const auto row = list->getPictureRow();
             dragOn(list, pointOn(list, row->getItem(0), 0.5), pointOn(list, row->getItem(4), 0.6));
         }},
        {"slide resized", [&] {
             const auto slide = list->getPictureRow()->getItem(0);
             const wxPoint edge = pointOn(list, slide, 0.97);
             dragOn(list, edge, edge + wxPoint(60, 0));
         }},
        // The Edit menu's Copy and Paste, Ctrl+X and Ctrl+V on the time line: the target takes the length of
        // the slide copied (the one just made longer), also after that one was cut.
        {"copied and pasted through the Edit menu", [&] {
             list->setSelection({list->getPictureRow()->getItem(0)});
             command(CEditor::kCopy);
             list->setSelection({list->getPictureRow()->getItem(2)});
             command(CEditor::kPaste);
         }},
        {"cut with Ctrl+X", [&] {
             list->setSelection({list->getPictureRow()->getItem(0)});
             EXPECT_FALSE(pressIn(frame, list, 'X', wxMOD_CONTROL));
         }},
        {"pasted with Ctrl+V", [&] {
             const auto row = list->getPictureRow();
             list->setSelection({row->getItem(row->getItemCount() - 1)});
             EXPECT_FALSE(pressIn(frame, list, 'V', wxMOD_CONTROL));
         }},
        {"delete", [&] {
             list->setSelection({list->getPictureRow()->getItem(0)});
             frame->deleteTimelineSelection();
         }},
        {"picture turned with the arrow key", [&] {
             frame->showCanvasAt(list->getPictureRow()->getItem(0)->getFrom() + 0.5, true);
             ASSERT_TRUE(frame->handleArrowKey(WXK_LEFT));
         }},
        {"transition", [&] {
             const auto transition = list->getPictureRow()->getItem(1);
             list->setMarker(1, (transition->getFrom() + transition->getTo()) / 2);
             command(CSlideshowDivadAvidavFrame::kTransitionMenuFirstId + plugins->getTransitionCount() - 1);
         }},
        {"duration", [&] {
             CDurationDialogHook durations;
             durations.edit = [](med::CAdjustSlideDurationDialog& dialog) { slidePictures(&dialog, 70); };
             ASSERT_TRUE(slideshow->adjustDurations(false));
         }},
        {"music", [&] {
             CMusicDialogHook music;
             music.edit = [](med::CSlideshowSelectMusicDialog& dialog) { addSong(dialog, "9.mp3"); };
             ASSERT_TRUE(slideshow->onMusicButton());
         }},
        {"music dragged", [&] {
             const auto song = list->getMusicRow()->getItem(0);
             dragOn(list, pointOn(list, song, 0.5), pointOn(list, song, 0.5) + wxPoint(80, 0));
         }},
    };
    std::vector<wxString> states{project()};
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        e.edit();
        idle();
        const wxString after = project();
        ASSERT_NE(after, states.back());
        // Edit > Undo brings the project before the edit back, marked as changed; Ctrl+Y the edit again.
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(frame->canUndoTimeline());
        EXPECT_FALSE(frame->canRedoTimeline());
        command(CEditor::kUndo);
        EXPECT_EQ(project(), states.back());
        EXPECT_TRUE(frame->isModified());
        EXPECT_TRUE(frame->canRedoTimeline());
        EXPECT_FALSE(pressIn(frame, frame->getCanvas()->getEditor(), 'Y', wxMOD_CONTROL));
        vesk::test::pumpEvents([&] { return !frame->canRedoTimeline(); }, 3000, true);
        EXPECT_EQ(project(), after);
        states.push_back(after);
    }
    // All the way back with Ctrl+Z, and nothing further.
    for (size_t i = states.size() - 1; i > 0; --i) {
        EXPECT_FALSE(pressIn(frame, frame->getCanvas()->getEditor(), 'Z', wxMOD_CONTROL));
        idle();
        EXPECT_EQ(project(), states[i - 1]) << i;
    }
    EXPECT_FALSE(frame->canUndoTimeline());
    EXPECT_FALSE(frame->undoTimeline());
    // Pressed faster than a state is read back (the reading handles the keys that came meanwhile), each
    // Ctrl+Y and Ctrl+Z is still one step.
    for (size_t i = 1; i + 1 < states.size(); ++i) pressIn(frame, frame->getCanvas()->getEditor(), 'Y', wxMOD_CONTROL);
    idle();
    EXPECT_EQ(project(), states[states.size() - 2]);
    for (size_t i = 1; i + 1 < states.size(); ++i) pressIn(frame, frame->getCanvas()->getEditor(), 'Z', wxMOD_CONTROL);
    idle();
    EXPECT_EQ(project(), states[0]);
    // A save asked for while a state is read back (its menu event handled by the reading) waits for it: the
    // file holds the state undone to, never half a time line.
    const fs::path saved = g_root / "undone.flmprj";
    ASSERT_TRUE(frame->saveProject(wxFileName(wxString::FromUTF8(saved.string())), false));
    for (size_t i = 1; i + 1 < states.size(); ++i) pressIn(frame, frame->getCanvas()->getEditor(), 'Y', wxMOD_CONTROL);
    idle();
    frame->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, med::CSlideshowDivadAvidavFrame::kSaveProjectId));
    ASSERT_TRUE(frame->undoTimeline());
    idle();
    EXPECT_EQ(project(), states[states.size() - 3]);
    std::ifstream in(saved);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string undone = project().utf8_string();
    EXPECT_NE(text.find(undone.substr(undone.find("<tracks"))), std::string::npos) << text;
}

}  // namespace

int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_framecommands_test", g_root);
}
