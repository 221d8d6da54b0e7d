// The music manager on the program's layout: what an empty or short list allows, the loop count's
// check, slide durations fitted to the music around opaque and see-through credits, the preview of a
// removed row, what OK and Cancel leave in the caller's objects, the movie flavour's music switch,
// moving and shuffling rows, adding files through the worker, and the minutes text.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "med/services/DivadAvidavApp.h"
#include "med/dialogs/SelectMusicDialog.h"
#include "med/timeline/TrackListBox.h"
#include "med/media/KMFVideoManager.h"
#include "med_test_support.h"
#include "modal_test_support.h"
#include "tracklist_test_support.h"
#include "vesk/URI.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace {

namespace fs = std::filesystem;
using med::CDivadavidavSelectMusicDialog;
using med::CMusicItem;
using med::CMusicManager;
using med::CSelectMusicDialog;
using med::CSlideDuration;
using med::CSlideshowSelectMusicDialog;

fs::path g_root;
vesk::P<med::CDivadAvidavApp> g_app;
// Seconds by full path, read by the duration source that SetUpTestSuite installs. A path that is
// missing here measures 0, which is how a test makes a file unreadable. Entries stay from test to
// test, and a later song() of the same name overwrites the value.
std::map<wxString, double> g_durations;

using med::test::named;
using med::test::press;
using med::test::WhileModal;

// Runs the update handlers at once instead of waiting for idle time, so the answer fits the last
// action. A name that is not found counts as disabled, and a window inside a disabled parent is
// disabled too.
bool enabled(wxWindow* dialog, const char* name) {
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxWindow* window = wxWindow::FindWindowByName(name, dialog);
    return window && window->IsEnabled();
}

// SetValue alone sends no event, so the click's event is built and sent by hand. Without it the
// dialog's handlers would not learn of the change.
void check(wxWindow* dialog, const char* name, bool on) {
    auto* box = named<wxCheckBox>(dialog, name);
    ASSERT_NE(box, nullptr) << name;
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(on);
    box->GetEventHandler()->ProcessEvent(event);
}

// Registers the length under the same full path that the duration source looks up. No file is
// created, so tests that add files through the dialog write them first and may call this just for
// the length.
vesk::P<CMusicItem> song(const char* name, double seconds) {
    const wxString path = wxString::FromUTF8((g_root / name).string());
    g_durations[path] = seconds;
    return vesk::create<CMusicItem>(wxFileName(path), 0.0, 1.0);
}

// Rows follow the order of the braces, so row numbers in the tests can be read straight from the
// call.
vesk::P<CMusicManager> manager(std::initializer_list<std::pair<const char*, double>> songs) {
    auto music = vesk::create<CMusicManager>();
    for (const auto& [name, seconds] : songs) music->addItem(song(name, seconds));
    return music;
}

// The first column holds the file name without its extension. With one-letter files, the joined
// titles of a list read as a short word such as "bcad".
wxString rowTitle(CSelectMusicDialog& dialog, long row) { return dialog.getTrackList()->GetItemText(row, 0); }

// The rows' titles, first to last, as one text.
wxString rowOrder(CSelectMusicDialog& dialog) {
    wxString text;
    for (long row = 0; row < dialog.getTrackList()->GetItemCount(); ++row) text += rowTitle(dialog, row);
    return text;
}

// Clears the old selection first, so rows that the dialog chose itself, such as the last one on
// opening, do not get moved or removed along with the given ones.
void selectRows(CSelectMusicDialog& dialog, std::initializer_list<long> rows) {
    wxListCtrl* list = dialog.getTrackList();
    for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (long row : rows) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

// A plain click (no Ctrl or Shift) on row, as the list's row window gets it.
void clickRow(CSelectMusicDialog& dialog, long row) {
    wxListCtrl* list = dialog.getTrackList();
    vesk::test::pumpUntilQuiet(true);  // the list ignores clicks until it has laid out its rows again
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(row, rect));
    // The rectangle is relative to the list, but the click goes to the child window that draws the
    // rows. Going through screen coordinates accounts for the header's height.
    const wxPoint screen = list->ClientToScreen(rect.GetPosition() + wxPoint(20, rect.GetHeight() / 2));
    wxWindow* rows = nullptr;  // the tallest child: the header is the other
    for (wxWindow* child : list->GetChildren())
        if (!rows || child->GetSize().GetHeight() > rows->GetSize().GetHeight()) rows = child;
    ASSERT_NE(rows, nullptr);
    const wxPoint at = rows->ScreenToClient(screen);
    // Press and release are both sent, since a click is complete only with the release.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(rows);
        rows->GetEventHandler()->ProcessEvent(event);
    }
}

wxString selectedTitles(CSelectMusicDialog& dialog) {
    wxString text;
    for (long row = 0; row < dialog.getTrackList()->GetItemCount(); ++row)
        if (dialog.getTrackList()->GetItemState(row, wxLIST_STATE_SELECTED)) text += rowTitle(dialog, row);
    return text;
}

class MusicDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (g_app) return;
        med::test::failOnWxAssertions();
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
        // Replaces the real analysis of music files, so lengths are exact and no real audio is
        // needed. The name "boom" throws to play a failing analysis, while an unknown path returns
        // 0.
        CMusicItem::setDurationSource([](const wxFileName& file) {
            if (file.GetName() == "boom") throw std::runtime_error("unreadable");
            auto found = g_durations.find(file.GetFullPath());
            return found == g_durations.end() ? 0.0 : found->second;
        });
    }
    // The application is shared, and the movie flavour stores its switch there when it is
    // destroyed. Setting it again keeps one test's choice out of the next.
    void SetUp() override { g_app->setMusicEnabled(true); }
    // Destroy puts off the deletion of a top-level window, and pumping the events carries it out.
    // It has to happen here, while the members that the dialogs' callbacks use through this still
    // exist.
    void TearDown() override {
        for (wxDialog* dialog : m_dialogs) dialog->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
    template <class Dialog>
    Dialog& make() {
        // Built on the heap because TearDown ends it with Destroy. A test that deletes its dialog
        // itself must take it out of m_dialogs first.
        auto* dialog = new Dialog(nullptr);
        dialog->setMessagePresenter([this](const wxString& message, const wxString& caption, long) {
            m_messages.push_back(caption + ": " + message);
            return m_answer;
        });
        // The preview is reduced to one flag, so nothing is heard. The first callback returns true
        // while nothing plays, the next two set and clear the flag, and the last one also notes
        // which file was asked for.
        dialog->setPreviewOps({[this] { return !m_playing; }, [this] { m_playing = true; }, [this] { m_playing = false; },
                               [this](const vesk::P<vesk::IURI>& file, const wxString&, double) {
                                   m_playing = true;
                                   m_played = file ? file->toString().toStdString() : "";
                               }});
        m_dialogs.push_back(dialog);
        return *dialog;
    }
    // Runs the slideshow dialog over the objects; the action ends it.
    bool runSlideshow(CSlideshowSelectMusicDialog& dialog, const vesk::P<CMusicManager>& music,
                      const vesk::P<CSlideDuration>& settings, int slides, std::function<void()> action,
                      const vesk::P<med::CTrackListBoxCreditsItem>& start = nullptr) {
        // The script has to exist before the edit call, which blocks in the modal loop. The action
        // must close the dialog with OK or Cancel, or the call does not return. The result is true
        // after OK.
        WhileModal script(&dialog, std::move(action));
        return dialog.editSlideshowMusic(music, settings, slides, start, nullptr);
    }

    std::vector<wxDialog*> m_dialogs;
    std::vector<wxString> m_messages;
    // Read at the moment a question is asked, so a test may change it while the dialog is open.
    int m_answer = wxID_YES;
    bool m_playing = false;
    // Address of the last previewed file, empty if the dialog passed none.
    std::string m_played;
};

TEST_F(MusicDialogTest, AnEmptyListAllowsOnlyAdding) {
    auto& dialog = make<CSlideshowSelectMusicDialog>();
    auto music = manager({});
    // The checks run inside the action because the dialog gets its list from the edit call and not
    // from its constructor.
    runSlideshow(dialog, music, vesk::create<CSlideDuration>(), 5, [&] {
        for (const char* name : {"RemoveMusicButton", "RandomButton", "MoveUpMusicButton", "MoveDownMusicButton",
                                 "FadeInOut", "Crossfade", "CheckBoxAutoLength"})
            EXPECT_FALSE(enabled(&dialog, name)) << name;
        EXPECT_TRUE(enabled(&dialog, "AddMusicButton"));
        press(&dialog, "CancelButton");
    });
}

TEST_F(MusicDialogTest, TheLoopCountMustLieBetweenOneAndFiveHundred) {
    struct Case {
        const char* text;
        int counted;
        bool accepted;
    };
    // 1 and 500 are the accepted ends, 0 and 501 the nearest values outside them. Numbers out of
    // range are reported as typed and not clamped, while text that is no number counts as 1 and so
    // passes.
    for (const Case& c : {Case{"x", 1, true}, Case{"1", 1, true}, Case{"500", 500, true}, Case{"0", 0, false},
                          Case{"501", 501, false}}) {
        m_messages.clear();
        auto& dialog = make<CSlideshowSelectMusicDialog>();
        bool stayedOpen = false;
        const bool ok = runSlideshow(dialog, manager({{"a.mp3", 60}}), vesk::create<CSlideDuration>(), 5, [&] {
            named<wxTextCtrl>(&dialog, "MusicLoopEdit")->SetValue(c.text);
            EXPECT_EQ(dialog.getLoopCount(), c.counted) << c.text;
            press(&dialog, "OKButton");
            // Whether OK was refused can be seen only while the loop still runs. A refused dialog
            // then needs Cancel, or the edit call would go on waiting.
            stayedOpen = dialog.IsModal();
            if (stayedOpen) press(&dialog, "CancelButton");
        });
        EXPECT_EQ(ok, c.accepted) << c.text;
        EXPECT_EQ(stayedOpen, !c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_TRUE(m_messages.empty()) << c.text;
        } else {
            ASSERT_EQ(m_messages.size(), 1u) << c.text;
            EXPECT_TRUE(m_messages[0].StartsWith("Error: The following errors were found:\n\n"));
            EXPECT_TRUE(m_messages[0].Contains("must be between 1 and 500.")) << m_messages[0];
        }
    }
}

TEST_F(MusicDialogTest, ALoopCountThatIsNoNumberCountsOnceForTheLabels) {
    auto& dialog = make<CSlideshowSelectMusicDialog>();
    auto settings = vesk::create<CSlideDuration>();
    settings->setAutoLength(true);
    // With a proportion of 0 the slides get all of the music, which keeps the sums simple.
    settings->setTransitionProportion(0);
    runSlideshow(dialog, manager({{"a.mp3", 100}}), settings, 5, [&] {
        named<wxTextCtrl>(&dialog, "MusicLoopEdit")->SetValue("3");
        // Three loops of 100 s give 300 s, and 300 / 5 slides = 60 s. With "x" the count falls
        // back to 1, so 100 / 5 = 20 s.
        EXPECT_DOUBLE_EQ(dialog.getPictureTime(), 60);
        named<wxTextCtrl>(&dialog, "MusicLoopEdit")->SetValue("x");
        EXPECT_DOUBLE_EQ(dialog.getPictureTime(), 20);
        EXPECT_EQ(named<wxStaticText>(&dialog, "PictureLengthValueLabel")->GetLabel(), "Slides (00:20 min)");
        press(&dialog, "CancelButton");
    });
}

TEST_F(MusicDialogTest, WithOneRowLeftCrossfadeIsOffAndDisabled) {
    auto& dialog = make<CSlideshowSelectMusicDialog>();
    auto music = manager({{"a.mp3", 60}, {"b.mp3", 30}});
    // Set on the manager beforehand, so the box must start checked and the removal has something
    // to switch off.
    music->setCrossfade(true);
    runSlideshow(dialog, music, vesk::create<CSlideDuration>(), 5, [&] {
        EXPECT_TRUE(enabled(&dialog, "Crossfade"));
        EXPECT_TRUE(named<wxCheckBox>(&dialog, "Crossfade")->IsChecked());
        selectRows(dialog, {0});
        press(&dialog, "RemoveMusicButton");
        // Crossfading needs two pieces, so the removal must clear the box as well as disable it.
        // Otherwise a setting that the user can no longer reach would remain.
        EXPECT_FALSE(enabled(&dialog, "Crossfade"));
        EXPECT_FALSE(named<wxCheckBox>(&dialog, "Crossfade")->IsChecked());
        EXPECT_DOUBLE_EQ(dialog.getTotalMusicDuration(), 30);
        EXPECT_TRUE(dialog.isChanged());
        press(&dialog, "CancelButton");
    });
}

TEST_F(MusicDialogTest, OpaqueStartCreditsShortenEverySlideAndTransitionSeeThroughOnesDoNot) {
    // The credits items belong to a track list, which needs a parent window. The frame is
    // destroyed at the end of the test and takes the list with it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "timeline", wxDefaultPosition, wxSize(900, 400));
    // Supplies no pictures or clips, so the list works without image or video files.
    class CNoThumbnails : public med::IThumbnailSource {
    public:
        SPicture loadPicture(const wxFileName&, double, int, double) override { return {}; }
        vesk::P<med::IKMFVideo> openClip(const wxFileName&) override { return nullptr; }
        double aspectRatio() override { return 16.0 / 9.0; }
    };
    class CList : public med::CTrackListBox {
    public:
        using CTrackListBox::CTrackListBox;
        void writeTracklist(med::ITracklistWriter*) override {}
    };
    auto* list = new CList(frame, nullptr, std::make_shared<CNoThumbnails>());
    // Adds credits with the given background to the list and returns them under their own type, as
    // the dialog's edit call expects. The item stays in the list.
    auto creditsOf = [&](int background) {
        auto item = list->addCredits(med::test::creditsPages(0, background), 10);
        return vesk::P<med::CTrackListBoxCreditsItem>::share(dynamic_cast<med::CTrackListBoxCreditsItem*>(item.get()));
    };
    // Results by run: index 0 without credits, 1 with opaque ones, 2 with see-through ones.
    std::vector<double> picture, transition;
    for (int background : {-1, 1, 3}) {
        auto& dialog = make<CSlideshowSelectMusicDialog>();
        auto settings = vesk::create<CSlideDuration>();
        settings->setAutoLength(true);
        settings->setTransitionProportion(0.5);
        auto credits = background < 0 ? nullptr : creditsOf(background);
        // Gives the credits the span from 0 to 10 s, the 10 in the expected 10 / 9 below.
        if (credits) {
            credits->setTo(10);
            credits->setFrom(0);
        }
        runSlideshow(dialog, manager({{"a.mp3", 200}}), settings, 5, [&] {
            picture.push_back(dialog.getPictureTime());
            transition.push_back(dialog.getTransitionTime());
            press(&dialog, "CancelButton");
        }, credits);
    }
    ASSERT_EQ(picture.size(), 3u);
    // Half of 200 s over 5 slides is 20 s, the other half over the 4 transitions between them is
    // 25 s.
    EXPECT_DOUBLE_EQ(picture[0], 20);
    EXPECT_DOUBLE_EQ(transition[0], 25);
    // Opaque credits take 10 s of the music, shared evenly by 5 slides and 4 transitions: 10 / 9 s
    // less for each of the nine. The total checks out, as 5 × 18.89 + 4 × 23.89 is about 190 s. A
    // tolerance is used because 10 / 9 has no exact binary value.
    EXPECT_NEAR(picture[0] - picture[1], 10.0 / 9, 1e-9);
    EXPECT_NEAR(transition[0] - transition[1], 10.0 / 9, 1e-9);
    // See-through credits run over the slides, so they cost no time and the values equal those
    // without credits.
    EXPECT_DOUBLE_EQ(picture[2], picture[0]);
    EXPECT_DOUBLE_EQ(transition[2], transition[0]);
    frame->Destroy();
}

TEST_F(MusicDialogTest, RemovingThePlayingRowStopsThePreviewAndAnotherRowDoesNot) {
    auto& dialog = make<CSlideshowSelectMusicDialog>();
    runSlideshow(dialog, manager({{"a.mp3", 60}, {"b.mp3", 30}, {"c.mp3", 20}}), vesk::create<CSlideDuration>(), 5, [&] {
        dialog.playRow(1);
        ASSERT_TRUE(m_playing);
        EXPECT_NE(m_played.find("b.mp3"), std::string::npos) << m_played;
        // The last row is removed first, so the playing one keeps its number 1 for the second
        // removal.
        selectRows(dialog, {2});
        press(&dialog, "RemoveMusicButton");
        EXPECT_TRUE(m_playing);
        selectRows(dialog, {1});
        press(&dialog, "RemoveMusicButton");
        EXPECT_FALSE(m_playing);
        EXPECT_EQ(dialog.getTrackList()->GetItemCount(), 1);
        press(&dialog, "CancelButton");
    });
}

TEST_F(MusicDialogTest, CancelLeavesTheManagerAndTheSlideSettingsAlone) {
    // Run with five slides and again with none, where there is nothing to share the music between.
    // Cancel must leave the settings alone in both cases.
    for (int slides : {5, 0}) {
        auto& dialog = make<CSlideshowSelectMusicDialog>();
        auto music = manager({{"a.mp3", 60}, {"b.mp3", 30}});
        auto settings = vesk::create<CSlideDuration>();
        settings->setAutoLength(true);
        settings->setTransitionProportion(0.25);
        settings->setMusicRepetitionCount(2);
        const bool ok = runSlideshow(dialog, music, settings, slides, [&] {
            // Each control is moved away from the value that the manager or settings hold, so a
            // write that slipped through would show below. Crossfade is checked while there are
            // still two rows, since the removal would disable it.
            for (const char* name : {"NoMusicStartCreditsCheckBox", "NoMusicEndCreditsCheckBox", "Crossfade"})
                check(&dialog, name, true);
            check(&dialog, "FadeInOut", false);
            check(&dialog, "CheckBoxAutoLength", false);
            named<wxTextCtrl>(&dialog, "MusicLoopEdit")->SetValue("7");
            selectRows(dialog, {0});
            press(&dialog, "RemoveMusicButton");
            press(&dialog, "CancelButton");
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(music->getCount(), 2) << slides;
        // The boxes say "no music" while the manager stores "allowed", so a checked box would have
        // turned these to false.
        EXPECT_TRUE(music->getMusicAllowedOnStartCredits());
        EXPECT_TRUE(music->getMusicAllowedOnEndCredits());
        EXPECT_TRUE(music->getMusicFadeInOut());
        EXPECT_FALSE(music->getCrossfade());
        EXPECT_TRUE(settings->autoLength()) << slides;
        EXPECT_EQ(settings->musicRepetitionCount(), 2);
        EXPECT_DOUBLE_EQ(settings->transitionProportion(), 0.25);
    }
}

TEST_F(MusicDialogTest, OkWritesTheListTheFlagsAndTheSlideSettings) {
    auto& dialog = make<CSlideshowSelectMusicDialog>();
    auto music = manager({{"a.mp3", 60}, {"b.mp3", 30}, {"c.mp3", 20}});
    auto settings = vesk::create<CSlideDuration>();
    // A proportion the slider cannot hold exactly comes back as it was while the slider is left alone.
    settings->setTransitionProportion(0.255);
    // The answer starts as No for the first OK and is switched to Yes inside the action for the
    // second.
    m_answer = wxID_NO;
    const bool ok = runSlideshow(dialog, music, settings, 5, [&] {
        check(&dialog, "NoMusicEndCreditsCheckBox", true);
        check(&dialog, "Crossfade", true);
        check(&dialog, "CheckBoxAutoLength", true);
        named<wxTextCtrl>(&dialog, "MusicLoopEdit")->SetValue("3");
        // Moving the last row up turns a, b, c into a, c, b, and removing the first then leaves c,
        // b. Two rows remain, so crossfade stays available and is written as true.
        selectRows(dialog, {2});
        press(&dialog, "MoveUpMusicButton");
        selectRows(dialog, {0});
        press(&dialog, "RemoveMusicButton");
        // A removal asks first; No keeps the dialog as it is.
        press(&dialog, "OKButton");
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(m_messages[0].StartsWith("Changes detected: ")) << m_messages[0];
        EXPECT_EQ(dialog.getTrackList()->GetItemCount(), 2);
        m_answer = wxID_YES;
        press(&dialog, "OKButton");
    });
    ASSERT_TRUE(ok);
    ASSERT_EQ(music->getCount(), 2);
    EXPECT_EQ(music->getItem(0)->getFileName().GetFullName(), "c.mp3");
    EXPECT_EQ(music->getItem(1)->getFileName().GetFullName(), "b.mp3");
    EXPECT_TRUE(music->getMusicAllowedOnStartCredits());
    EXPECT_FALSE(music->getMusicAllowedOnEndCredits());
    EXPECT_TRUE(music->getCrossfade());
    EXPECT_TRUE(settings->autoLength());
    EXPECT_EQ(settings->musicRepetitionCount(), 3);
    // The slider holds whole percents, so reading it back would give 0.25 or 0.26. The exact 0.255
    // survives only because the slider was not moved.
    EXPECT_DOUBLE_EQ(settings->transitionProportion(), 0.255);
}

TEST_F(MusicDialogTest, TheProportionSliderSharesTheMusicBetweenSlidesAndTransitions) {
    auto& dialog = make<CSlideshowSelectMusicDialog>();
    auto settings = vesk::create<CSlideDuration>();
    settings->setAutoLength(true);
    settings->setTransitionProportion(0.5);
    const bool ok = runSlideshow(dialog, manager({{"a.mp3", 100}}), settings, 5, [&] {
        auto* slider = named<wxSlider>(&dialog, "ProportionSlider");
        EXPECT_EQ(slider->GetValue(), 50);
        EXPECT_TRUE(enabled(&dialog, "PanelProportion"));
        // Setting the slider sends no event, so the one that a drag would send follows by hand.
        slider->SetValue(20);
        wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
        moved.SetEventObject(slider);
        moved.SetInt(20);
        slider->GetEventHandler()->ProcessEvent(moved);
        // At 20 percent the transitions get 20 of the 100 s, so 20 / 4 = 5 s each, and the slides
        // get 80 / 5 = 16 s each.
        EXPECT_DOUBLE_EQ(dialog.getPictureTime(), 16);
        EXPECT_DOUBLE_EQ(dialog.getTransitionTime(), 5);
        EXPECT_EQ(named<wxStaticText>(&dialog, "TransitionLengthValueLabel")->GetLabel(), "Transitions (00:05 min)");
        check(&dialog, "CheckBoxAutoLength", false);
        EXPECT_FALSE(enabled(&dialog, "PanelProportion"));
        press(&dialog, "OKButton");
    });
    ASSERT_TRUE(ok);
    // Switching the automatic length off disables the slider's panel, but the proportion chosen
    // before is still written on OK.
    EXPECT_DOUBLE_EQ(settings->transitionProportion(), 0.2);
    EXPECT_FALSE(settings->autoLength());
}

TEST_F(MusicDialogTest, SelectedRowsMoveAsABlockAndStopAtTheEnds) {
    auto& dialog = make<CSlideshowSelectMusicDialog>();
    runSlideshow(dialog, manager({{"a.mp3", 1}, {"b.mp3", 2}, {"c.mp3", 3}, {"d.mp3", 4}}),
                 vesk::create<CSlideDuration>(), 5, [&] {
        auto order = [&] { return rowOrder(dialog); };
        // The selection goes along with the moved rows, so the repeated calls below act on b and c
        // without selecting them again.
        selectRows(dialog, {1, 2});
        dialog.moveSelectedRows(-1);
        EXPECT_EQ(order(), "bcad");
        // The block already touches the top, so nothing moves. The rows must not swap places
        // within the block either.
        dialog.moveSelectedRows(-1);
        EXPECT_EQ(order(), "bcad");
        EXPECT_FALSE(enabled(&dialog, "MoveUpMusicButton"));
        // Two steps down take bcad through abcd to adbc, where the block touches the bottom.
        dialog.moveSelectedRows(1);
        dialog.moveSelectedRows(1);
        EXPECT_EQ(order(), "adbc");
        EXPECT_FALSE(enabled(&dialog, "MoveDownMusicButton"));
        EXPECT_TRUE(enabled(&dialog, "MoveUpMusicButton"));
        EXPECT_DOUBLE_EQ(dialog.getTotalMusicDuration(), 10);
        // A new order alone does not count as a change, unlike a removal.
        EXPECT_FALSE(dialog.isChanged());
        press(&dialog, "CancelButton");
    });
}

// The row chosen on opening and a row just moved give way to the row the user clicks: Remove then takes
// only that one.
TEST_F(MusicDialogTest, AClickedRowIsTheOnlyOneChosen) {
    auto& dialog = make<CSlideshowSelectMusicDialog>();
    auto music = manager({{"a.mp3", 1}, {"b.mp3", 2}, {"c.mp3", 3}});
    const bool ok = runSlideshow(dialog, music, vesk::create<CSlideDuration>(), 5, [&] {
        // The dialog opens with its last row selected. A click that added to the selection would
        // show up as "bc".
        EXPECT_EQ(selectedTitles(dialog), "c");
        clickRow(dialog, 1);
        EXPECT_EQ(selectedTitles(dialog), "b");
        // The moved row b is still selected at the top. If the next click kept it, Remove would
        // take b as well as c.
        dialog.moveSelectedRows(-1);
        EXPECT_EQ(rowOrder(dialog), "bac");
        clickRow(dialog, 2);
        EXPECT_EQ(selectedTitles(dialog), "c");
        press(&dialog, "RemoveMusicButton");
        EXPECT_EQ(rowOrder(dialog), "ba");
        // The removal makes OK ask first, and the default answer Yes lets the dialog close.
        press(&dialog, "OKButton");
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(music->getCount(), 2);
}

// Each row after the first goes before one already placed, drawing from the application's generator once
// per row: the first row draws nothing, always ends last, and every order of the others comes.
TEST_F(MusicDialogTest, ShufflingPutsEachRowBeforeOneAlreadyPlaced) {
    auto& dialog = make<CSlideshowSelectMusicDialog>();
    std::set<wxString> orders;  // the moves seen
    runSlideshow(dialog, manager({{"A.mp3", 1}, {"B.mp3", 2}, {"C.mp3", 3}, {"D.mp3", 4}}),
                 vesk::create<CSlideDuration>(), 5, [&] {
        auto order = [&] { return rowOrder(dialog); };
        // The orders and the generator's next number after three draws, one shuffle after the other.
        const struct {
            uint32_t seed;
            const char* order;
            uint32_t next;
        } pinned[] = {{1, "DBCA", 4005303368u}, {2, "BCAD", 4000937544u}, {42, "CDAB", 787846414u}};
        // The list is not put back between the seeds: ABCD becomes DBCA, that becomes BCAD, and
        // that becomes CDAB. The row that was first ends last in each of them.
        for (const auto& shuffle : pinned) {
            SCOPED_TRACE(shuffle.seed);
            g_app->getRandomGenerator()->seed(shuffle.seed);
            dialog.shuffleRows();
            EXPECT_EQ(order(), shuffle.order);
            EXPECT_EQ(g_app->getRandomGenerator()->nextUInt32(), shuffle.next);
        }
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            SCOPED_TRACE(seed);
            const wxString before = order();
            g_app->getRandomGenerator()->seed(seed);
            // A second generator with the same seed repeats the draws outside the dialog, so the
            // expected order is worked out independently of the dialog's code.
            vesk::CMersenneTwisterRandomNumberGenerator replay(seed);
            wxString expected = before.Left(1);
            // At step i the text holds i titles, so the remainder lies between 0 and i - 1 and the
            // insertion point is never the end. The second row draws too, although its remainder
            // by 1 can only be 0; leaving that draw out would shift the later ones.
            for (size_t i = 1; i < before.length(); ++i)
                expected.insert(replay.nextUInt32() % expected.length(), 1, before[i]);
            dialog.shuffleRows();
            ASSERT_EQ(order(), expected);
            EXPECT_EQ(order().Last(), before[0]) << "the first row ends last";
            // Where each row went, as the places of the rows before.
            wxString moves;
            // The starting order differs from one shuffle to the next, so titles cannot be
            // compared across seeds. Places can: ABCD turned into DBCA is recorded as "3120".
            for (size_t j = 0; j < before.length(); ++j) moves << before.Find(order()[j]);
            orders.insert(moves);
        }
        EXPECT_DOUBLE_EQ(dialog.getTotalMusicDuration(), 10);
        EXPECT_FALSE(dialog.isChanged());
        press(&dialog, "CancelButton");
    });
    // The first row is fixed at the end, and the other three can stand in 3 × 2 × 1 = 6 orders.
    EXPECT_EQ(orders.size(), 6u) << "every order of the rows before the last";
}

TEST_F(MusicDialogTest, TheMovieFlavourWithoutMusicStartsSwitchedOffAndOkEmptiesTheList) {
    {
        // SetUp has switched music on in the application, so the unchecked box must come from the
        // empty manager.
        auto& dialog = make<CDivadavidavSelectMusicDialog>();
        auto music = manager({});
        WhileModal script(&dialog, [&] {
            EXPECT_FALSE(named<wxCheckBox>(&dialog, "EnableMusicCheckBox")->IsChecked());
            EXPECT_FALSE(enabled(&dialog, "AddMusicButton"));
            EXPECT_FALSE(enabled(&dialog, "TrackList"));
            press(&dialog, "OKButton");
        });
        EXPECT_TRUE(dialog.editMovieMusic(music));
        EXPECT_EQ(music->getCount(), 0);
    }
    auto& dialog = make<CDivadavidavSelectMusicDialog>();
    auto music = manager({{"a.mp3", 60}});
    WhileModal script(&dialog, [&] {
        EXPECT_TRUE(named<wxCheckBox>(&dialog, "EnableMusicCheckBox")->IsChecked());
        EXPECT_TRUE(enabled(&dialog, "AddMusicButton"));
        // No event is sent, so the row is still listed when OK is pressed. OK has to look at the
        // box itself and empty the manager.
        named<wxCheckBox>(&dialog, "EnableMusicCheckBox")->SetValue(false);
        press(&dialog, "OKButton");
    });
    EXPECT_TRUE(dialog.editMovieMusic(music));
    EXPECT_EQ(music->getCount(), 0);
    // The switch is kept for the next time when the dialog goes.
    m_dialogs.pop_back();
    // Deleted directly, so that the destructor has run before the next line reads the switch. The
    // pointer has left m_dialogs, which keeps TearDown from destroying the dialog a second time.
    delete &dialog;
    EXPECT_FALSE(g_app->getMusicEnabled());
}

TEST_F(MusicDialogTest, AddedFilesBecomeRowsAndTheUnreadableOnesAreNamed) {
    auto& dialog = make<CSlideshowSelectMusicDialog>();
    // All three files exist on disk, but "broken.mp3" gets no length below, so it measures 0 and
    // is treated as unreadable.
    for (const char* name : {"one.mp3", "broken.mp3", "three.mp3"}) std::ofstream(g_root / name) << "x";
    song("one.mp3", 40);
    song("three.mp3", 20);
    runSlideshow(dialog, manager({{"a.mp3", 60}}), vesk::create<CSlideDuration>(), 5, [&] {
        vesk::P<vesk::IArray> uris = vesk::createArray(3);
        for (const char* name : {"one.mp3", "broken.mp3", "three.mp3"})
            uris->add(vesk::uriFromPath(vesk::String::fromStdString((g_root / name).string())).get());
        // Returns once the worker is done, as the rows are checked right after it. The dialog must
        // then be enabled again.
        dialog.addMusicFiles(uris);
        EXPECT_TRUE(dialog.IsEnabled());
        ASSERT_EQ(dialog.getTrackList()->GetItemCount(), 3);
        EXPECT_EQ(rowTitle(dialog, 1), "one");
        EXPECT_EQ(rowTitle(dialog, 2), "three");
        // The last added row is selected, not the one that was chosen on opening.
        EXPECT_EQ(dialog.getTrackList()->GetItemState(2, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
        // 60 s from the first row plus 40 and 20 from the two readable files.
        EXPECT_DOUBLE_EQ(dialog.getTotalMusicDuration(), 120);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(m_messages[0].StartsWith("Error while opening: Following files couldn't be opened."));
        EXPECT_TRUE(m_messages[0].EndsWith("\n\nbroken.mp3\n")) << m_messages[0];
        press(&dialog, "CancelButton");
    });
}

TEST_F(MusicDialogTest, AFileWhoseAnalysisFailsIsNamedAndTheRestAreStillAdded) {
    auto& dialog = make<CSlideshowSelectMusicDialog>();
    // The failing file comes first, so the second row can appear only if the work goes on after
    // the exception.
    for (const char* name : {"boom.mp3", "after.mp3"}) std::ofstream(g_root / name) << "x";
    song("after.mp3", 25);
    runSlideshow(dialog, manager({}), vesk::create<CSlideDuration>(), 5, [&] {
        vesk::P<vesk::IArray> uris = vesk::createArray(2);
        for (const char* name : {"boom.mp3", "after.mp3"})
            uris->add(vesk::uriFromPath(vesk::String::fromStdString((g_root / name).string())).get());
        dialog.addMusicFiles(uris);
        ASSERT_EQ(dialog.getTrackList()->GetItemCount(), 1);
        EXPECT_EQ(rowTitle(dialog, 0), "after");
        ASSERT_EQ(m_messages.size(), 1u);
        // A thrown error ends in the same list of names as a length of 0, and the good file is not
        // in it.
        EXPECT_TRUE(m_messages[0].EndsWith("\n\nboom.mp3\n")) << m_messages[0];
        press(&dialog, "CancelButton");
    });
}

TEST_F(MusicDialogTest, DroppedMusicFilesAreAddedWithoutCountingAsAChange) {
    auto& dialog = make<CSlideshowSelectMusicDialog>();
    std::ofstream(g_root / "dropped.mp3") << "x";
    std::ofstream(g_root / "notes.txt") << "x";
    song("dropped.mp3", 30);
    runSlideshow(dialog, manager({}), vesk::create<CSlideDuration>(), 5, [&] {
        // The event owns the array and deletes it.
        auto* files = new wxString[2]{wxString::FromUTF8((g_root / "dropped.mp3").string()),
                                      wxString::FromUTF8((g_root / "notes.txt").string())};
        // Sent straight to the dialog in place of a real drag. The text file must be left out, so
        // one row is expected from two files.
        wxDropFilesEvent drop(wxEVT_DROP_FILES, 2, files);
        dialog.GetEventHandler()->ProcessEvent(drop);
        ASSERT_EQ(dialog.getTrackList()->GetItemCount(), 1);
        EXPECT_EQ(rowTitle(dialog, 0), "dropped");
        EXPECT_FALSE(dialog.isChanged());
        // The list was empty before, so the first row must also bring these controls back.
        EXPECT_TRUE(enabled(&dialog, "FadeInOut"));
        EXPECT_TRUE(enabled(&dialog, "CheckBoxAutoLength"));
        press(&dialog, "CancelButton");
    });
}

TEST(MinutesSeconds, WholeMinutesAndSecondsWithTwoDigits) {
    // Fractions are cut and not rounded: 75.9 s gives 01:15 and 59.99 s stays below a minute.
    // There are no hours, so 6000 s is 100 minutes and the minutes grow to three digits.
    for (const auto& [seconds, text] : std::vector<std::pair<double, const char*>>{
             {0, "00:00"}, {75.9, "01:15"}, {59.99, "00:59"}, {600, "10:00"}, {6000, "100:00"}})
        EXPECT_EQ(med::formatMinutesSeconds(seconds), text) << seconds;
}

}  // namespace

int main(int argc, char** argv) {
    vesk::test::CPrivateDisplay display;
    // Done before any window is made. Without a private display the tests run on the one that
    // DISPLAY already names.
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med-selectmusic", g_root);
}
