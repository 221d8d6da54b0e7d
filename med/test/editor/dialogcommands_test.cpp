// The window's commands that open an editing dialog, run on the real window with real items: each
// dialog is shown modally and answered through its own buttons, and the test reads what reached the
// time line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <set>
#include <typeinfo>
#include <vector>

#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include "wxutil/NumericTextCtrl.h"
#include "graphics/TextElement.h"
#include "graphics/SkinManager.h"
#include "med/services/DivadAvidavApp.h"
#include "med/dialogs/EditEmptyItemDialog.h"
#include "med/dialogs/EditGraphicElementDialog.h"
#include "med/dialogs/EditTitleDialog.h"
#include "med/effects/EffectDialog.h"
#include "med/effects/KenBurnsDialog.h"
#include "med/project/KenBurnsParams.h"
#include "med/controls/MoviediscStatusFrame.h"
#include "med/project/ProjectParts.h"
#include "med/dialogs/PicturePropertiesDialog.h"
#include "med/services/PluginItem.h"
#include "med/effects/SelectTransitionsDialog.h"
#include "med/dialogs/SettingsDialog.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/SlideshowTrackListBox.h"
#include "med/controls/TimelineItems.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/timeline/TrackListBoxVideoItemResolver.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"
#include "app_test_support.h"
#include "med_test_support.h"
#include "modal_test_support.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;
using med::CSlideshowDivadAvidavFrame;

namespace {

fs::path g_root;

// Answers every editing dialog the window opens: inside the dialog's modal loop the test's step runs,
// then OK or Cancel is pressed on the dialog itself. Records which dialogs came, in order.
class CDialogAnswers : public wxModalDialogHook {
public:
    CDialogAnswers() { Register(); }
    ~CDialogAnswers() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        shown.push_back(kindOf(dialog));
        m_scripts.push_back(std::make_unique<med::test::WhileModal>(dialog, [this, dialog] {
            if (step) step(dialog);
            if (dialog->IsModal()) answerOn(dialog);
        }));
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

    static std::string kindOf(wxDialog* dialog) {
        if (dynamic_cast<med::CKenBurnsDialog*>(dialog)) return "kenburns";
        if (dynamic_cast<med::CPicturePropertiesDialog*>(dialog)) return "picture";
        if (dynamic_cast<med::CEditGraphicElementDialog*>(dialog)) return "element";
        if (dynamic_cast<med::CEditEmptyItemDialog*>(dialog)) return "blank";
        if (dynamic_cast<med::CSelectSingleTransitionsDialog*>(dialog)) return "transition";
        if (dynamic_cast<med::CEffectDialog*>(dialog)) return "effect";
        if (dynamic_cast<med::CSettingsDialog*>(dialog)) return "settings";
        if (dynamic_cast<med::CEditTitleDialog*>(dialog)) return "title";
        return "other";
    }

    std::function<void(wxDialog*)> step;
    bool ok = true;
    std::vector<std::string> shown;

private:
    void answerOn(wxDialog* dialog) {
        const std::vector<const char*> names =
            ok ? std::vector<const char*>{"OkButton"} : std::vector<const char*>{"CancelButton", "AbortButton"};
        for (const char* name : names)
            if (wxWindow::FindWindowByName(name, dialog)) {
                med::test::press(dialog, name);
                return;
            }
        dialog->EndModal(ok ? wxID_OK : wxID_CANCEL);
    }
    std::vector<std::unique_ptr<med::test::WhileModal>> m_scripts;
};

class DialogCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_app = med::test::startProgramApplication();
        ASSERT_TRUE(s_app);
        for (const char* name : {"a.jpg", "b.jpg"}) {
            wxImage image(320, 240);
            image.SetRGB(wxRect(0, 0, 320, 240), 40, 90, 160);
            image.SaveFile(wxString::FromUTF8((g_root / name).string()), wxBITMAP_TYPE_JPEG);
        }
    }
    void SetUp() override {
        med::test::failOnWxAssertions();
        frame = new med::CSlideshowEditorFrame(nullptr);
        frame->SetSize(1200, 800);
        frame->Show();
        vesk::test::pumpEvents([] { return false; }, 20, true);
        frame->getAutosaveTimer()->Stop();
        list = frame->getTrackList();
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
        wxSetDefaultAssertHandler();
    }
    static wxFileName picture(const char* name) { return wxFileName(wxString::FromUTF8((g_root / name).string())); }
    void command(int id, wxEventType type = wxEVT_MENU) {
        wxCommandEvent event(type, id);
        frame->ProcessWindowEvent(event);
    }
    // The library's OK on a picture whose thumbnail is still to come: the worker waits a little before its
    // first picture, so that the close finds it pending; the picture asks as its first drawing asks.
    vesk::P<med::CTrackListBoxVideoItemResolver> acceptWithAThumbnailToCome() {
        const vesk::P<med::CTrackListBoxVideoItemResolver> resolver = list->getResolver();
        resolver->setStartDelayMs(1500);
        list->addPicture(picture("a.jpg"), 4, -1, true)->requestThumbnail();
        command(XRCID("DivadAvidavLibFooterPanel_OkButton"), wxEVT_BUTTON);
        return resolver;
    }

    static inline vesk::P<med::CDivadAvidavApp> s_app;
    med::CSlideshowEditorFrame* frame = nullptr;
    med::CTrackListBox* list = nullptr;
};

void typeDuration(wxDialog* dialog, const char* text) {
    auto* duration =
        dynamic_cast<common::components::wx::CNumericTextCtrl*>(wxWindow::FindWindowByName("DurationCtrl", dialog));
    ASSERT_NE(duration, nullptr);
    duration->ChangeValue(text);
}

// The picture at the canvas time: its movement and its properties.
TEST_F(DialogCommands, ThePictureAtTheCanvasTimeIsEditedThroughItsDialogs) {
    frame->getSlideDuration()->setPictureDuration(5);
    const auto first = list->addPicture(picture("a.jpg"), 5, -1, true);
    list->addBlank(vesk::create<med::CEmptyItemData>(), 5, -1);
    ASSERT_TRUE(first);
    frame->reapplyDurations();
    struct Case {
        const char* name;
        int id;
        double at;  // canvas time; below 0 inside the blank slide
        bool ok;
        const char* typed;  // the picture dialog's duration, or null
        std::vector<std::string> shown;
        bool modified;
        int kenBurnsKind;  // of the picture afterwards; -1 none
        double duration;
        bool autoResizable;
    };
    const Case cases[] = {
        {"no picture at the time: nothing opens", CSlideshowDivadAvidavFrame::kKenBurnsId, -1, true, nullptr, {},
         false, -1, 5, true},
        {"Ken Burns cancelled", CSlideshowDivadAvidavFrame::kKenBurnsId, 1, false, nullptr, {"kenburns"}, false, -1, 5,
         true},
        {"Ken Burns confirmed is a custom movement", CSlideshowDivadAvidavFrame::kKenBurnsId, 1, true, nullptr,
         {"kenburns"}, true, med::kbet_custom, 5, true},
        {"properties cancelled", CSlideshowDivadAvidavFrame::kPicturePropertiesId, 1, false, "2", {"picture"}, false,
         med::kbet_custom, 5, true},
        {"properties unchanged keep the picture's own timing", CSlideshowDivadAvidavFrame::kPicturePropertiesId, 1,
         true, nullptr, {"picture"}, true, med::kbet_custom, 5, true},
        {"a new duration ends automatic timing", CSlideshowDivadAvidavFrame::kPicturePropertiesId, 1, true, "2.5",
         {"picture"}, true, med::kbet_custom, 2.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = list->getPictureRow()->getItem(0);
        auto* shownPicture = dynamic_cast<med::CTrackListBoxPictureItem*>(item.get());
        ASSERT_TRUE(shownPicture);
        // Below 0: inside the blank slide at the end.
        frame->showCanvasAt(c.at < 0 ? list->getEndTime() - 0.5 : c.at, true);
        // The canvas fills in the settings' movement for what it shows; the case decides what it starts with.
        if (c.kenBurnsKind < 0) shownPicture->setKenBurnsParams(nullptr);
        const bool modifiedBefore = frame->isModified();
        CDialogAnswers answers;
        answers.ok = c.ok;
        if (c.typed) answers.step = [&c](wxDialog* d) { typeDuration(d, c.typed); };
        command(c.id);
        EXPECT_EQ(answers.shown, c.shown);
        EXPECT_EQ(frame->isModified(), modifiedBefore || c.modified);
        auto* kb = dynamic_cast<med::CKenBurnsParams*>(shownPicture->getKenBurnsParams().get());
        // No movement and the "none" kind the canvas fills in are the same to the writer.
        EXPECT_EQ(kb && kb->getType() != med::kbet_none ? kb->getType() : -1, c.kenBurnsKind);
        EXPECT_NEAR(shownPicture->getTo() - shownPicture->getFrom(), c.duration, 1e-6);
        EXPECT_EQ(shownPicture->isAutoResizable(), c.autoResizable);
    }
    // The confirmed properties left the whole picture visible.
    auto* edited = dynamic_cast<med::CTrackListBoxPictureItem*>(list->getPictureRow()->getItem(0).get());
    auto* crop = dynamic_cast<med::CPictureCropParams*>(edited->getCropParams().get());
    ASSERT_TRUE(crop);
    EXPECT_DOUBLE_EQ(crop->getClipWidth(), 1.0);
}

// Edit on the selection opens the dialog of the first selected item's kind.
TEST_F(DialogCommands, EditOpensTheDialogOfTheSelectedItemsKind) {
    const auto first = list->addPicture(picture("a.jpg"), 5, -1, true);
    const auto transition = list->addTransition(s_app->getPluginManager()->getSpecialItem(2), 1);
    list->addPicture(picture("b.jpg"), 5, -1, true);
    auto data = vesk::create<med::CEmptyItemData>();
    data->setColour(*wxRED);
    const auto blank = list->addBlank(data, 3, -1);
    const auto subtitle = list->addSubtitleElements({vesk::create<graphics::CGraphicText>()}, 1, 4, false);
    const auto music = list->addMusic(vesk::create<med::CMusicItem>(wxFileName("/media/10.mp3"), 0.0, 1.0), 0, 5);
    ASSERT_TRUE(first && transition && blank && subtitle && music);
    auto* subtitleItem = dynamic_cast<med::CTrackListBoxSubtitleItem*>(subtitle.get());
    ASSERT_TRUE(subtitleItem);
    const vesk::P<med::CPluginItem> before = transition->getPlugin();
    using Items = std::vector<med::CDynamicRowListBox::ItemP>;
    struct Case {
        const char* name;
        Items selection;
        bool ok;
        std::function<void(wxDialog*)> step;
        std::vector<std::string> shown;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"nothing selected", {}, true, nullptr, {}, [] {}},
        {"a music item has no dialog", {music}, true, nullptr, {}, [] {}},
        {"a subtitle's duration and fade", {subtitle}, true,
         [](wxDialog* d) {
             auto* dialog = static_cast<med::CEditGraphicElementDialog*>(d);
             dialog->setDuration(2.5);
             dialog->setFade(1);
         },
         {"element"},
         [&] {
             EXPECT_NEAR(subtitleItem->getTo(), 1 + 2.5, 1e-6);
             EXPECT_NEAR(subtitleItem->getFadeDuration(), 1, 1e-9);
         }},
        {"a cancelled subtitle dialog changes nothing", {subtitle}, false,
         [](wxDialog* d) { static_cast<med::CEditGraphicElementDialog*>(d)->setDuration(1); }, {"element"},
         [&] { EXPECT_NEAR(subtitleItem->getTo(), 3.5, 1e-6); }},
        {"a cancelled transition choice keeps it as chosen by the user", {transition}, false, nullptr, {"transition"},
         [&] {
             EXPECT_EQ(transition->getPlugin().get(), before.get());
             EXPECT_TRUE(transition->isManual());
         }},
        {"a blank slide keeps its colour through OK", {blank}, true, nullptr, {"blank"},
         [&] {
             ASSERT_TRUE(blank->getItemData());
             EXPECT_EQ(blank->getItemData()->getColour(), *wxRED);
         }},
        {"the first of several selected items decides", {first, music}, false, nullptr, {"picture"}, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->setSelection(c.selection);
        CDialogAnswers answers;
        answers.ok = c.ok;
        answers.step = c.step;
        EXPECT_TRUE(frame->editSelectedItem());
        EXPECT_EQ(answers.shown, c.shown);
        c.check();
    }
    // The Edit button runs the same command.
    list->setSelection({subtitle});
    CDialogAnswers answers;
    answers.ok = false;
    command(XRCID("EditMovieButton"), wxEVT_BUTTON);
    EXPECT_EQ(answers.shown, (std::vector<std::string>{"element"}));
}

// Blank slides from the button, after the selection, and from the track list's context menu.
TEST_F(DialogCommands, BlankSlidesComeFromTheBlankItemDialog) {
    const auto first = list->addPicture(picture("a.jpg"), 4, -1, true);
    list->addPicture(picture("b.jpg"), 4, -1, true);
    frame->reapplyDurations();
    auto blanks = [&] {
        std::vector<double> starts;
        for (int i = 0; i < list->getPictureRow()->getItemCount(); ++i)
            if (auto* b = dynamic_cast<med::CTrackListBoxBlankItem*>(list->getPictureRow()->getItem(i).get()))
                starts.push_back(b->getFrom());
        return starts;
    };
    CDialogAnswers answers;
    answers.ok = false;
    command(XRCID("EmptyItemButton"), wxEVT_BUTTON);
    EXPECT_TRUE(blanks().empty());
    EXPECT_FALSE(frame->isModified());

    answers.ok = true;
    list->setSelection({first});
    command(XRCID("EmptyItemButton"), wxEVT_BUTTON);
    ASSERT_EQ(blanks().size(), 1u);
    EXPECT_TRUE(frame->isModified());
    // Laid out again: the blank slide comes right after the first picture, before the second.
    auto* second = list->getPictureRow()->getItem(list->getPictureRow()->getItemCount() - 1).get();
    EXPECT_LT(blanks()[0], second->getFrom());
    EXPECT_GE(blanks()[0], first->getFrom());
    EXPECT_EQ(answers.shown, (std::vector<std::string>{"blank", "blank"}));

    // The track list's context menu: a blank slide after the slide at the pointer, and Edit on the selection.
    auto menu = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        list->GetEventHandler()->ProcessEvent(event);
    };
    const size_t before = blanks().size();
    menu(med::kMenuAddBlankId);
    EXPECT_EQ(blanks().size(), before + 1);
    list->setSelection({first});
    answers.ok = false;
    menu(med::kMenuEditId);
    EXPECT_EQ(answers.shown, (std::vector<std::string>{"blank", "blank", "blank", "picture"}));
}

// A blank slide put after a chosen slide comes with a transition of its own: every slide keeps the
// transition after it, and the last one is still there.
TEST_F(DialogCommands, ABlankSlideLeavesEverySlideItsTransition) {
    const auto first = list->addPicture(picture("a.jpg"), 4, -1, true);
    const auto second = list->addPicture(picture("b.jpg"), 4, -1, true);
    const auto third = list->addPicture(picture("a.jpg"), 4, -1, true);
    frame->reapplyDurations();
    const auto& row = list->getPictureRow();
    auto after = [&](const med::CDynamicRowListBox::ItemP& slide) {
        const int i = row->indexOfItem(slide.get());
        return i + 1 < row->getItemCount() ? row->getItem(i + 1) : nullptr;
    };
    const auto firstTransition = after(first), secondTransition = after(second);
    ASSERT_TRUE(firstTransition && secondTransition);
    CDialogAnswers answers;
    answers.ok = true;
    list->setSelection({first});
    command(XRCID("EmptyItemButton"), wxEVT_BUTTON);
    ASSERT_EQ(row->getItemCount(), 7);
    auto blank = row->getItem(2);
    ASSERT_TRUE(dynamic_cast<med::CTrackListBoxBlankItem*>(blank.get()));
    EXPECT_EQ(after(first), firstTransition);
    EXPECT_EQ(after(second), secondTransition);
    ASSERT_TRUE(after(blank));
    EXPECT_TRUE(dynamic_cast<med::CTrackListBoxVideoTransitionItem*>(after(blank).get()));
    EXPECT_EQ(row->getItem(4), second);
    EXPECT_EQ(after(third), nullptr);
}

// The effect dialog makes the captions again, and lends the program's custom colours while it is open.
TEST_F(DialogCommands, TheCaptionEffectDialogMakesTheCaptionsAndSharesTheCustomColours) {
    list->addPicture(picture("a.jpg"), 4, -1, true);
    list->addPicture(picture("b.jpg"), 4, -1, true);
    auto captions = [&] { return list->getSubtitleRow()->getItemCount(); };
    s_app->setCustomColour(3, wxColour(200, 10, 10));
    wxColour lent;
    CDialogAnswers answers;
    answers.step = [&](wxDialog* d) {
        auto skins = vesk::getGlobal<graphics::CSkinManager>();
        wxColourData data = skins->getColourData();
        lent = data.GetCustomColour(3);
        // A colour the user made in a colour dialog meanwhile comes back to the program.
        data.SetCustomColour(5, wxColour(1, 2, 3));
        skins->setColourData(data);
        for (const char* name : {"ShowTextEffectCheckBox", "DateCheckBox"}) {
            auto* box = med::test::named<wxCheckBox>(d, name);
            ASSERT_NE(box, nullptr) << name;
            box->SetValue(true);
            wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
            click.SetEventObject(box);
            box->GetEventHandler()->ProcessEvent(click);
        }
    };
    EXPECT_TRUE(frame->editCaptionEffect());
    EXPECT_EQ(lent, wxColour(200, 10, 10));
    EXPECT_EQ(s_app->getCustomColour(5), wxColour(1, 2, 3));
    EXPECT_EQ(captions(), 2);
    EXPECT_TRUE(frame->isModified());

    // Captions switched off: all of them go.
    answers.step = [](wxDialog* d) {
        auto* box = med::test::named<wxCheckBox>(d, "ShowTextEffectCheckBox");
        ASSERT_NE(box, nullptr);
        box->SetValue(false);
        wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
        click.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(click);
    };
    command(XRCID("EffectButton"), wxEVT_BUTTON);
    EXPECT_EQ(captions(), 0);
    EXPECT_EQ(answers.shown, (std::vector<std::string>{"effect", "effect"}));
}

// The title is asked only while it is the default one; the library's OK needs it.
TEST_F(DialogCommands, TheTitleIsAskedWhileItIsTheDefault) {
    const auto& settings = frame->getSlideDuration();
    CDialogAnswers answers;
    settings->setTitleIsDefault(false);
    EXPECT_TRUE(frame->editTitle());
    EXPECT_TRUE(answers.shown.empty());

    settings->setTitleIsDefault(true);
    settings->setTitle("Holiday");
    answers.ok = false;
    EXPECT_FALSE(frame->editTitle());
    EXPECT_EQ(settings->title(), "Holiday");

    answers.ok = true;
    wxString label;
    answers.step = [&](wxDialog* d) {
        auto* dialog = static_cast<med::CEditTitleDialog*>(d);
        label = dialog->GetTitle();
        dialog->getTitleEdit()->SetValue("Summer 2026");
    };
    EXPECT_TRUE(frame->editTitle());
    EXPECT_EQ(settings->title(), "Summer 2026");
    EXPECT_EQ(label, "Edit slideshow title");

    // The library's OK: nothing without items; with them the title is asked and the window goes.
    answers.step = nullptr;
    answers.shown.clear();
    command(XRCID("DivadAvidavLibFooterPanel_OkButton"), wxEVT_BUTTON);
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_TRUE(frame->IsShown());
    list->addPicture(picture("a.jpg"), 4, -1, true);
    command(XRCID("DivadAvidavLibFooterPanel_OkButton"), wxEVT_BUTTON);
    EXPECT_EQ(answers.shown, (std::vector<std::string>{"title"}));
    EXPECT_FALSE(frame->IsShown());
}

// Watches, while the window closes, the status window it shows; presses its Abort when asked to.
class CStatusWatch : public wxTimer {
public:
    explicit CStatusWatch(bool abort) : m_abort(abort) { Start(20); }
    void Notify() override {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* status = dynamic_cast<med::CMoviediscStatusFrame*>(window);
            if (!status || !status->IsShown()) continue;
            titles.insert(status->GetTitle().utf8_string());
            lines.insert(status->getSecondStatusLabel()->GetLabel().utf8_string());
            if (m_abort && status->getAbortButton()->IsEnabled()) {
                wxCommandEvent press(wxEVT_BUTTON, status->getAbortButton()->GetId());
                press.SetEventObject(status->getAbortButton());
                status->getAbortButton()->ProcessWindowEvent(press);
            }
        }
    }
    std::set<std::string> titles, lines;

private:
    bool m_abort;
};

// After the library's OK the window goes only once the thumbnails still to come are made; Abort keeps it.
TEST_F(DialogCommands, ClosingAfterTheLibrarysOkFinishesTheThumbnailsFirst) {
    CDialogAnswers answers;
    const vesk::P<med::CTrackListBoxVideoItemResolver> resolver = acceptWithAThumbnailToCome();
    ASSERT_FALSE(frame->IsShown());
    ASSERT_GT(resolver->getPendingCount(), 0);
    {
        CStatusWatch watch(true);
        EXPECT_FALSE(frame->Close()) << "Abort keeps the window";
        EXPECT_EQ(watch.titles, (std::set<std::string>{"Finishing task"}));
        EXPECT_TRUE(frame->IsEnabled());
        EXPECT_GT(resolver->getPendingCount(), 0) << "the thumbnails are still to come, not dropped";
    }
    CStatusWatch watch(false);
    EXPECT_TRUE(frame->Close());
    frame = nullptr;
    EXPECT_EQ(resolver->getPendingCount(), 0);
    EXPECT_EQ(watch.titles, (std::set<std::string>{"Finishing task"}));
    // The file being made is named; until the worker takes it, there is no name yet.
    watch.lines.erase("");  // before the first round
    ASSERT_FALSE(watch.lines.empty());
    for (const std::string& line : watch.lines) EXPECT_EQ(line.rfind("Checking ", 0), 0u) << line;
    EXPECT_TRUE(watch.lines.count("Checking ") || watch.lines.count("Checking a.jpg"));
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<med::CMoviediscStatusFrame*>(window)) {
            EXPECT_TRUE(wxPendingDelete.Member(window)) << "the status goes";
        }
}

// The program's own road: the library's OK ends the main loop without a close; what the program does when
// its loop has ended makes the close and its wait, and an abort there gives the window back for another loop.
TEST_F(DialogCommands, TheEndOfTheMainLoopAfterTheLibrarysOkWaitsForTheThumbnails) {
    CDialogAnswers answers;
    EXPECT_FALSE(frame->closeAfterMainLoop()) << "without the library's OK the end of the loop closes nothing";
    EXPECT_FALSE(wxPendingDelete.Member(frame));
    const vesk::P<med::CTrackListBoxVideoItemResolver> resolver = acceptWithAThumbnailToCome();
    ASSERT_FALSE(frame->IsShown());
    ASSERT_GT(resolver->getPendingCount(), 0);
    {
        CStatusWatch watch(true);
        EXPECT_TRUE(frame->closeAfterMainLoop()) << "Abort: the loop runs again";
        EXPECT_EQ(watch.titles, (std::set<std::string>{"Finishing task"}));
        EXPECT_TRUE(frame->IsShown());
        EXPECT_TRUE(frame->IsEnabled());
        EXPECT_FALSE(wxPendingDelete.Member(frame));
    }
    CStatusWatch watch(false);
    EXPECT_FALSE(frame->closeAfterMainLoop());
    EXPECT_EQ(watch.titles, (std::set<std::string>{"Finishing task"}));
    EXPECT_EQ(resolver->getPendingCount(), 0);
    EXPECT_TRUE(wxPendingDelete.Member(frame)) << "the window goes";
    EXPECT_FALSE(frame->closeAfterMainLoop()) << "once";
    frame = nullptr;
}

TEST_F(DialogCommands, ClosingAfterTheLibrarysOkWithoutThumbnailsToComeShowsNoStatus) {
    CDialogAnswers answers;
    list->addPicture(picture("a.jpg"), 4, -1, true);
    const vesk::P<med::CTrackListBoxVideoItemResolver> resolver = list->getResolver();
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return resolver->getPendingCount() == 0; }, 5000, true))
        << "the thumbnail of a.jpg";
    command(XRCID("DivadAvidavLibFooterPanel_OkButton"), wxEVT_BUTTON);
    // A status window made and destroyed would stay listed until the next idle time.
    auto statusWindows = [] {
        int n = 0;
        for (wxWindow* window : wxTopLevelWindows) n += dynamic_cast<med::CMoviediscStatusFrame*>(window) != nullptr;
        return n;
    };
    const int before = statusWindows();
    CStatusWatch watch(false);
    EXPECT_TRUE(frame->Close());
    frame = nullptr;
    EXPECT_EQ(statusWindows(), before);
    EXPECT_TRUE(watch.titles.empty());
}

// The settings command restarts autosave with the interval it leaves; the transition commands open the
// single transition dialog for the transition at the time cursor.
TEST_F(DialogCommands, SettingsAndTransitionChoiceFromTheMenus) {
    CDialogAnswers answers;
    answers.ok = false;
    command(CSlideshowDivadAvidavFrame::kCommonSettingsId);
    EXPECT_FALSE(frame->getAutosaveTimer()->IsRunning());
    answers.ok = true;
    command(CSlideshowDivadAvidavFrame::kCommonSettingsId);
    EXPECT_EQ(answers.shown, (std::vector<std::string>{"settings", "settings"}));
    const int minutes = s_app->getSettings().autosaveInterval;
    EXPECT_EQ(frame->getAutosaveTimer()->IsRunning(), minutes >= 1);
    if (minutes >= 1) { EXPECT_EQ(frame->getAutosaveTimer()->GetInterval(), minutes * 60000); }

    list->addPicture(picture("a.jpg"), 5, -1, true);
    const auto transition = list->addTransition(s_app->getPluginManager()->getSpecialItem(2), 2);
    list->addPicture(picture("b.jpg"), 5, -1, true);
    answers.shown.clear();
    // No transition at the cursor: nothing opens.
    list->setMarker(1, 1);
    command(CSlideshowDivadAvidavFrame::kChooseTransitionMenuId);
    EXPECT_TRUE(answers.shown.empty());
    list->setMarker(1, transition->getFrom() + 0.5);
    answers.ok = false;
    command(CSlideshowDivadAvidavFrame::kChooseTransitionMenuId);
    EXPECT_NEAR(frame->getCanvas()->getPosition(), transition->getFrom() + 0.5, 1e-9) << "the canvas shows it";
    command(CSlideshowDivadAvidavFrame::kChooseTransitionButtonId, wxEVT_BUTTON);
    EXPECT_EQ(answers.shown, (std::vector<std::string>{"transition", "transition"}));
    EXPECT_TRUE(transition->isManual());
}

}  // namespace

int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_dialogcommands_test", g_root);
}
