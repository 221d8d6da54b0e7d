// The window's credits commands on the real window with the real credits wizard: new credits made through
// the wizard's pages, an item edited in place (Cancel leaves the project as it was), see-through credits
// bounded by the pictures under them, the movie picture the wizard shows, and the keys and the wheel the
// window hands to the track list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/sstream.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "graphics/ImageElement.h"
#include "graphics/components/CustomWxScrollBar.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ElementOperations.h"
#include "med/wizards/CreditsWizard.h"
#include "med/wizards/CreditsWizardEditFadingPage.h"
#include "med/wizards/CreditsWizardEditPagesList.h"
#include "med/project/CreditsWizardResult.h"
#include "med/wizards/CreditsWizardSelectPages.h"
#include "med/services/DivadAvidavApp.h"
#include "med/controls/EditorButtons.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/SlideshowTrackListBox.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"
#include "app_test_support.h"
#include "med_test_support.h"
#include "credits_test_support.h"
#include "modal_test_support.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;

namespace {

using med::test::xmlOf;
using med::test::click;
using med::test::toggle;

// Directory for the test picture and the songs; empty until main passes it to runInPrivateHome.
fs::path g_root;

// Runs the event loop until the condition holds and returns false if the limit passes first.
// Queued events are handled before each look. The condition is called many times, which the wheel
// test uses to send its event again.
bool waitFor(const std::function<bool()>& done) {
    return vesk::test::pumpEvents(
        [&] {
            if (wxTheApp) wxTheApp->ProcessPendingEvents();
            return done();
        },
        30000, true);
}

// A page filled with one colour. The small bitmap is stretched over a box 100 wide and 56.25 high,
// and since 100 * 9 / 16 = 56.25 the 16:9 shape is kept.
vesk::P<graphics::CGraphicDocument> colourPage(const wxColour& colour) {
    wxImage image(16, 9);
    image.SetRGB(wxRect(0, 0, 16, 9), colour.Red(), colour.Green(), colour.Blue());
    auto page = vesk::create<graphics::CGraphicDocument>();
    page->addElement(vesk::create<graphics::CGraphicImage>(wxBitmap(image), graphics::CRectD(0, 0, 100, 56.25)));
    return page;
}

// Ready-made credits that need no wizard. In these tests position 0 is the start, 1 the end and 2
// a time stamp among the slides. The pages alternate, green first, and the duration is that of the
// whole credits.
vesk::P<med::CCreditsWizardResult> fadingCredits(int pages, int position, double duration) {
    auto result = med::createCreditsWizardResult();
    result->setType(1);
    result->setPosition(position);
    result->setDuration(duration);
    result->setColourBackground(wxColour(10, 20, 30));
    result->setFadeInOut(false);
    for (int i = 0; i < pages; ++i) result->addDocument(colourPage(i % 2 ? *wxRED : *wxGREEN));
    return result;
}

// One message box as the hook saw it, kept so that a test can check how many came and what they
// said.
struct Box {
    wxString message, caption;
    long style;
};

class CreditsCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_app = med::test::startProgramApplication();
        ASSERT_TRUE(s_app);
        // One flat colour, so that the middle pixel of any picture made from it can be compared
        // with 40, 90, 160.
        wxImage image(320, 180);
        image.SetRGB(wxRect(0, 0, 320, 180), 40, 90, 160);
        image.SaveFile(wxString::FromUTF8((g_root / "a.jpg").string()), wxBITMAP_TYPE_JPEG);
    }
    void SetUp() override {
        // Turns failed wxWidgets assertions into test failures; TearDown puts the default handler
        // back.
        med::test::failOnWxAssertions();
        s_app->setAspectMode(1);
        frame = new med::CSlideshowEditorFrame(nullptr);
        frame->SetSize(1200, 800);
        frame->Show();
        vesk::test::pumpEvents([] { return false; }, 20, true);
        frame->getAutosaveTimer()->Stop();
        list = frame->getTrackList();
        // Message boxes are noted and answered with OK instead of being opened, as an open one
        // would wait for a user. The hook holds this fixture, so it has to be removed before the
        // fixture goes.
        med::setMessageBoxHook([this](wxWindow*, const wxString& message, const wxString& caption, long style) {
            boxes.push_back({message, caption, style});
            return wxID_OK;
        });
    }
    void TearDown() override {
        // The hooks go first, because they refer to the fixture and the window may still call them
        // while it closes. The assertion handler is restored last, so that an assertion during the
        // window's deletion still fails the test.
        med::CSlideshowDivadAvidavFrame::setCreditsWizardHook(nullptr);
        med::setMessageBoxHook(nullptr);
        frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
        wxSetDefaultAssertHandler();
    }
    // One picture of the given length (no transition with a single slide).
    void pictureOf(double seconds) {
        // The length goes both to the window's setting and to the new item, so that
        // reapplyDurations finds the two in agreement. The picture is added to what is there;
        // tests with several cases clear the list first.
        frame->getSlideDuration()->setPictureDuration(seconds);
        list->addPicture(wxFileName(wxString::FromUTF8((g_root / "a.jpg").string())), seconds, -1, true);
        frame->reapplyDurations();
    }
    // The wizard's steps run inside its modal loop; the steps end it.
    void whileWizard(std::function<void(med::CCreditsWizard&)> steps) {
        // The hook is called with the wizard before its modal loop starts, so it only prepares the
        // steps. It keeps its own copy of them, since it outlives this call and stays set until
        // the next one or TearDown.
        med::CSlideshowDivadAvidavFrame::setCreditsWizardHook([this, steps](med::CCreditsWizard& wizard) {
            // Questions are answered with No and the background page's messages are dropped, so
            // that no second dialog opens over the wizard.
            wizard.getFadingPage()->setQuestionPresenter([](const wxString&, const wxString&) { return wxID_NO; });
            wizard.getBackgroundPage()->setMessagePresenter([](const wxString&, const wxString&) {});
            // Held in a member because the steps run later, inside the modal loop, when the hook
            // has already returned. The steps have to close the wizard with Finish or Cancel.
            m_script = std::make_unique<med::test::WhileModal>(&wizard, [&wizard, steps] { steps(wizard); });
        });
    }
    // New credits through the wizard's pages: the place, fading credits, the background kind (3: see
    // through) and the duration typed on the editor page, then Finish.
    void newCredits(int position, int background, const char* duration, bool finish = true) {
        // The values are captured by copy, as the steps run from the hook and not from here.
        whileWizard([position, background, duration, finish](med::CCreditsWizard& wizard) {
            auto* place = wizard.getPositionPage();
            toggle(position == 0 ? place->getStartButton() : place->getEndButton());
            click(wizard.getNextButton());
            // The page is checked after each step, because a page can refuse to be left and the
            // next click would then hit the wrong one.
            ASSERT_EQ(wizard.GetCurrentPage(), wizard.getTypePage());
            toggle(wizard.getTypePage()->getFadingButton());
            click(wizard.getNextButton());
            ASSERT_EQ(wizard.GetCurrentPage(), wizard.getBackgroundPage());
            // The page's own radio events of its load come queued: they go first.
            wxTheApp->ProcessPendingEvents();
            wxRadioButton* radio = wizard.getBackgroundPage()->getRadio(background);
            radio->SetValue(true);
            // Setting a radio button from code sends no event, so the page is told by hand, with
            // the button as the source as for a real choice.
            wxCommandEvent pick(wxEVT_RADIOBUTTON, radio->GetId());
            pick.SetEventObject(radio);
            wizard.getBackgroundPage()->GetEventHandler()->ProcessEvent(pick);
            click(wizard.getNextButton());
            ASSERT_EQ(wizard.GetCurrentPage(), wizard.getFadingPage());
            // ChangeValue sends no text event either; the typed length has to be picked up when
            // the page is left.
            wizard.getFadingPage()->getDurationField()->ChangeValue(duration);
            // On this last page the Next button finishes the wizard.
            click(finish ? wizard.getNextButton() : wizard.getCancelButton());
        });
        wxCommandEvent press(wxEVT_BUTTON, XRCID("CreditsButton"));
        // Returns only when the wizard has closed, so callers can check the time line right after
        // newCredits.
        frame->ProcessWindowEvent(press);
    }
    // The credits on the picture row, in the order of the row. The pointers are not owned and an
    // edit may replace an item, so the list is fetched anew after each change.
    std::vector<med::CTrackListBoxCreditsItem*> creditsItems() {
        std::vector<med::CTrackListBoxCreditsItem*> found;
        for (int i = 0; i < list->getPictureRow()->getItemCount(); ++i)
            if (auto* credits = dynamic_cast<med::CTrackListBoxCreditsItem*>(list->getPictureRow()->getItem(i).get()))
                found.push_back(credits);
        return found;
    }

    static inline vesk::P<med::CDivadAvidavApp> s_app;
    med::CSlideshowEditorFrame* frame = nullptr;
    med::CTrackListBox* list = nullptr;
    std::vector<Box> boxes;
    // The steps for the latest wizard; each new wizard replaces them.
    std::unique_ptr<med::test::WhileModal> m_script;
};

TEST_F(CreditsCommands, NewCreditsComeFromTheWizardAndTakeThePlaceOfTheOldOnes) {
    // Ten seconds of picture and credits of 7 s behind it give the item from 10 to 17 checked
    // below.
    pictureOf(10);
    newCredits(1, 1, "7");
    auto items = creditsItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->getCreditsResult()->getPosition(), 1);
    EXPECT_EQ(items[0]->getCreditsResult()->getType(), 1);
    EXPECT_NEAR(items[0]->getTo() - items[0]->getFrom(), 7, 1e-6);
    EXPECT_NEAR(items[0]->getFrom(), 10, 1e-6) << "end credits follow the pictures";
    EXPECT_NEAR(list->getEndTime(), 17, 1e-6);
    EXPECT_TRUE(frame->isModified());
    EXPECT_EQ(frame->getCreditsWizard(), nullptr) << "the wizard is gone with the command";
    EXPECT_TRUE(boxes.empty());

    // New end credits replace the old ones; start credits stand beside them.
    newCredits(1, 1, "4");
    // The end is 17 again for another reason: 3 s of start credits, 10 s of picture and 4 s of new
    // end credits. Had the old 7 s stayed, it would be later.
    newCredits(0, 1, "3");
    items = creditsItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(list->getCreditsItemsByPosition(1).size(), 1u);
    ASSERT_EQ(list->getCreditsItemsByPosition(0).size(), 1u);
    EXPECT_NEAR(list->getCreditsItemsByPosition(1).front()->getDuration(), 4, 1e-6);
    EXPECT_NEAR(list->getEndTime(), 17, 1e-6);
    EXPECT_EQ(list->getCreditsRow()->getItemCount(), 2) << "each credits item keeps its twin on the credits row";
}

// The wizard is filled in up to its last page before Cancel, so everything it gathered has to be
// thrown away. The picture itself was added through the list and does not set the modified flag.
TEST_F(CreditsCommands, ACancelledWizardLeavesTheProjectAlone) {
    pictureOf(10);
    newCredits(1, 1, "7", false);
    EXPECT_TRUE(creditsItems().empty());
    EXPECT_FALSE(frame->isModified());
    EXPECT_NEAR(list->getEndTime(), 10, 1e-6);
}

// See-through credits lie over the pictures; the room is cut to whole seconds.
TEST_F(CreditsCommands, SeeThroughCreditsFitThePicturesUnderThem) {
    struct Case {
        const char* name;
        double pictures;
        bool oldEndCredits;  // colour credits of 3 s already at the end
        const char* duration;
        int boxes;
        const char* boxText;  // part of the box's message
        int added;            // credits items afterwards
        double length;        // of the end credits afterwards
        int background;
    };
    // The room is the whole seconds of the pictures: 25.7 s give 25, and 0.5 s give 0. A length
    // above the room is cut with a message, one within it is kept. With no room, a typed 5 turns
    // into ordinary credits on black, while 0 adds nothing and leaves the old 3 s.
    const Case cases[] = {
        {"40 s on 25.7 s become 25 s", 25.7, false, "40", 1, "maximal possible length of 25 seconds", 1, 25, 3},
        {"shorter ones stay as they are", 25.7, false, "12", 0, "", 1, 12, 3},
        {"no room and no length: nothing added, the old credits stay", 0.5, true, "0", 1, "can't be added", 1, 3, 1},
        {"no room: a black background of their own", 0.5, false, "5", 0, "", 1, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One window serves all cases, so the items and the noted boxes of the case before are
        // cleared.
        list->clearAll();
        boxes.clear();
        pictureOf(c.pictures);
        // Added directly to the list, so that setting up the case brings up no wizard and no
        // message.
        if (c.oldEndCredits) list->addCredits(fadingCredits(1, 1, 3), 3);
        newCredits(1, 3, c.duration);
        ASSERT_EQ(int(boxes.size()), c.boxes);
        // The text is looked at only when a box is expected, as there is no first box otherwise.
        if (c.boxes) { EXPECT_NE(boxes[0].message.Find(c.boxText), wxNOT_FOUND) << boxes[0].message; }
        const auto items = creditsItems();
        ASSERT_EQ(int(items.size()), c.added);
        // Each case ends with one credits item, either the new one or the old one that stayed.
        const auto result = items[0]->getCreditsResult();
        EXPECT_NEAR(items[0]->getTo() - items[0]->getFrom(), c.length, 1e-6);
        EXPECT_EQ(result->getBackground(), c.background);
        // The black is checked only for newly made credits; the old ones keep the colour
        // fadingCredits gave them.
        if (c.background == 1 && !c.oldEndCredits) { EXPECT_EQ(result->getColor(), *wxBLACK); }
    }
}

// A song the show's end cut grows with the show when closing credits make it longer, as far as the song lasts
// and music may play on the credits.
TEST_F(CreditsCommands, SongsCutByTheEndGrowOverNewClosingCredits) {
    // The length of a song is taken from its file name, so 240.mp3 lasts 240 s and no real music
    // is needed.
    med::CMusicItem::setDurationSource([](const wxFileName& file) {
        double seconds = 0;
        file.GetName().ToCDouble(&seconds);
        return seconds;
    });
    // The show grows from 10 s to 40 s by credits of 30 s. A song of 240 s then ends at 40, one of
    // 25 s at its own 25, and one that may not play on the credits stays at 10.
    const struct {
        const char* name;
        const char* song;
        bool onCredits;
        double end;
    } cases[] = {
        {"a long song plays on to the show's new end", "240.mp3", true, 40},
        {"a shorter one to its own end", "25.mp3", true, 25},
        {"none on credits that take no music", "240.mp3", false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list->clearAll();
        pictureOf(10);
        auto music = frame->getMusicManager();
        // The music manager keeps its songs from case to case, so it is emptied before the one
        // song is added.
        music->clear();
        music->setMusicAllowedOnEndCredits(c.onCredits);
        std::ofstream(g_root / c.song) << "x";
        music->addMusicItem(vesk::create<med::CMusicItem>(wxFileName(wxString::FromUTF8((g_root / c.song).string())), 0.0, 1.0));
        list->distributeMusic(*music, 1);
        ASSERT_EQ(list->getMusicRow()->getItemCount(), 1);
        // The song has to be cut by the show's end first; one that had already played out would
        // show nothing about growing.
        ASSERT_NEAR(list->getMusicRow()->getItem(0)->getTo(), 10, 1e-6);
        newCredits(1, 1, "30");
        EXPECT_NEAR(list->getEndTime(), 40, 1e-6);
        ASSERT_EQ(list->getMusicRow()->getItemCount(), 1);
        EXPECT_NEAR(list->getMusicRow()->getItem(0)->getFrom(), 0, 1e-6);
        EXPECT_NEAR(list->getMusicRow()->getItem(0)->getTo(), c.end, 1e-6);
    }
    // The source is shared by all music items of the program, so it is taken out again for the
    // tests that follow.
    med::CMusicItem::setDurationSource(nullptr);
}

TEST_F(CreditsCommands, AnEditedItemIsReplacedAndCancelKeepsIt) {
    pictureOf(10);
    list->addCredits(fadingCredits(2, 1, 6), 6);
    frame->reapplyDurations();
    auto original = creditsItems();
    ASSERT_EQ(original.size(), 1u);
    // The whole content as text, so that a change anywhere in the credits shows in the comparison
    // after Cancel.
    const std::string before = xmlOf(*original[0]->getCreditsResult());

    // Cancel, from either of the two items of the credits.
    for (bool twin : {false, true}) {
        SCOPED_TRACE(twin ? "the twin on the credits row" : "the credits item");
        // Credits stand on two rows, the item among the pictures and its twin on the credits row.
        // Editing has to work from either and reach the same credits.
        med::CDynamicRowListBox::ItemP chosen =
            twin ? med::CDynamicRowListBox::ItemP(original[0]->getSubtitleTwin())
                 : list->getCreditsItemsByPosition(1).front();
        list->setSelection({chosen});
        bool shown = false;
        // The flag is captured by reference, which works because the wizard closes before
        // editSelectedItem returns.
        whileWizard([&shown](med::CCreditsWizard& wizard) {
            shown = wizard.GetCurrentPage() == wizard.getFadingPage();
            // A page is added before Cancel, so the test fails if the wizard works on the item's
            // own credits and not on a copy.
            wizard.getFadingPage()->addNewPage();
            click(wizard.getCancelButton());
        });
        // True means that the item was one the command can edit, even though the user cancelled.
        EXPECT_TRUE(frame->editSelectedItem());
        EXPECT_TRUE(shown) << "editing starts on the fading credits' editor";
        ASSERT_EQ(creditsItems().size(), 1u);
        // Compared by pointer: after Cancel the very same item stands on the row.
        EXPECT_EQ(creditsItems()[0], original[0]);
        EXPECT_EQ(xmlOf(*original[0]->getCreditsResult()), before);
        EXPECT_FALSE(frame->isModified());
    }

    // Ok: the edited copy takes the item's place.
    list->setSelection({list->getCreditsItemsByPosition(1).front()});
    whileWizard([](med::CCreditsWizard& wizard) {
        wizard.getFadingPage()->addNewPage();
        click(wizard.getNextButton());
    });
    EXPECT_TRUE(frame->editSelectedItem());
    // Fetched anew, since the edited credits come as a new item and the pointer kept in original
    // no longer counts.
    const auto edited = creditsItems();
    ASSERT_EQ(edited.size(), 1u);
    // The two pages the credits were made with and the one added in the wizard. The page added
    // before Cancel is not among them.
    EXPECT_EQ(edited[0]->getCreditsResult()->getDocumentCount(), 3);
    EXPECT_EQ(edited[0]->getCreditsResult()->getPosition(), 1);
    EXPECT_NEAR(edited[0]->getFrom(), 10, 1e-6);
    EXPECT_NEAR(edited[0]->getTo() - edited[0]->getFrom(), 6, 1e-6);
    EXPECT_TRUE(frame->isModified());

    // An item without credits is left to the caller.
    auto lone = vesk::create<med::CTrackListBoxSubtitleCreditsItem>(list, list->getCreditsRow().get(), 0, 1);
    // This twin has no credits behind it, so there is nothing to edit and the false tells the
    // caller that the item is still to be handled.
    EXPECT_FALSE(frame->editCreditsItem(lone.get()));
}

// Credits at a time stamp stand among the slides: an edit changes their pages, not their place or item.
TEST_F(CreditsCommands, EditedCreditsAtATimeStampKeepTheirPlaceAmongTheSlides) {
    // Builds a slide from 0 to 4, credits from 4 to 9 and a second slide. reapplyDurations then
    // puts a transition on either side of the credits.
    pictureOf(4);
    const auto first = list->getPictureRow()->getItem(0);
    auto added = list->addCredits(fadingCredits(2, 2, 5), 5);
    auto* credits = dynamic_cast<med::CTrackListBoxCreditsItem*>(added.get());
    ASSERT_NE(credits, nullptr);
    first->setFrom(0);
    first->setTo(4);
    credits->setFrom(4);
    credits->setTo(9);
    list->addPicture(wxFileName(wxString::FromUTF8((g_root / "a.jpg").string())), 4, -1, true);
    frame->reapplyDurations();
    auto order = [this] {
        // Spells the row in order of time with one letter for each item: C for credits, T for a
        // transition and P for the rest. The items are sorted by start because the row's own order
        // need not be that of time.
        std::vector<std::pair<double, std::string>> items;
        for (int i = 0; i < list->getPictureRow()->getItemCount(); ++i) {
            auto item = list->getPictureRow()->getItem(i);
            const char* kind = dynamic_cast<med::CTrackListBoxCreditsItem*>(item.get())            ? "C"
                               : dynamic_cast<med::CTrackListBoxVideoTransitionItem*>(item.get()) ? "T"
                                                                                                  : "P";
            items.push_back({item->getFrom(), kind});
        }
        std::sort(items.begin(), items.end());
        std::string kinds;
        for (const auto& [from, kind] : items) kinds += kind;
        return kinds;
    };
    ASSERT_EQ(order(), "PTCTP");
    // Read after reapplyDurations, which may have moved the credits to make room for the
    // transitions.
    const double from = credits->getFrom(), to = credits->getTo();
    ASSERT_NEAR(to - from, 5, 1e-6);
    // The transition after the credits lasts 2 s, not the slideshow's 1.5 s; the slide after it follows.
    auto spans = [this] {
        std::vector<std::pair<double, double>> all;
        for (int i = 0; i < list->getPictureRow()->getItemCount(); ++i) {
            auto item = list->getPictureRow()->getItem(i);
            all.push_back({item->getFrom(), item->getTo()});
        }
        std::sort(all.begin(), all.end());
        return all;
    };
    // Makes the transition after the credits half a second longer and moves what follows by as
    // much. With credits ending at 9, a transition from 9 to 10.5 would end at 11 and a slide
    // starting at 10.5 would start at 11. Items that start before the credits' end stay.
    for (int i = 0; i < list->getPictureRow()->getItemCount(); ++i) {
        auto item = list->getPictureRow()->getItem(i);
        if (item->getFrom() < to - 1e-6) continue;
        const bool transition = dynamic_cast<med::CTrackListBoxVideoTransitionItem*>(item.get());
        if (!transition) item->setFrom(item->getFrom() + 0.5);
        item->setTo(item->getTo() + 0.5);
    }
    // These times differ from what the slideshow's own setting would give, so an edit that laid
    // out the row again would be noticed.
    const auto before = spans();

    // The count goes on through both rounds, from 2 to 3 and then to 4, as each round edits the
    // result of the one before.
    int pages = 2;
    for (bool twin : {false, true}) {
        SCOPED_TRACE(twin ? "the twin on the credits row" : "the credits item");
        list->setSelection({twin ? med::CDynamicRowListBox::ItemP(credits->getSubtitleTwin()) : added});
        whileWizard([](med::CCreditsWizard& wizard) {
            wizard.getFadingPage()->addNewPage();
            click(wizard.getNextButton());
        });
        EXPECT_TRUE(frame->editSelectedItem());
        ++pages;
        const auto items = creditsItems();
        ASSERT_EQ(items.size(), 1u);
        // Unlike credits at the end, which are replaced by an edited copy, these keep their item
        // and take over only the new content.
        EXPECT_EQ(items[0], credits) << "the item stays, with its twin";
        // The link has to hold in both directions, or the second round, which starts from the
        // twin, would not find the credits.
        EXPECT_EQ(credits->getSubtitleTwin()->getLinkedCredits(), credits);
        EXPECT_EQ(list->getCreditsRow()->getItemCount(), 1);
        EXPECT_EQ(credits->getCreditsResult()->getDocumentCount(), pages);
        EXPECT_EQ(credits->getCreditsResult()->getPosition(), 2);
        EXPECT_TRUE(credits->isDraggable());
        EXPECT_NEAR(credits->getFrom(), from, 1e-6);
        EXPECT_NEAR(credits->getTo(), to, 1e-6);
        EXPECT_EQ(order(), "PTCTP");
        EXPECT_EQ(spans(), before) << "the neighbouring transition keeps its 2 s";
        EXPECT_TRUE(frame->isModified());
    }
}

// The wizard's picture of the movie is the window's picture at that time.
TEST_F(CreditsCommands, TheWizardShowsTheMoviePictureBehindSeeThroughCredits) {
    EXPECT_EQ(frame->getMoviePicture(1), nullptr) << "an empty time line has no picture";
    pictureOf(10);
    EXPECT_NEAR(frame->getMovieLength(), 10, 1e-6);
    // The bitmap is handed over to the caller, so the pointer takes it and deletes it.
    std::unique_ptr<wxBitmap> picture(frame->getMoviePicture(2));
    ASSERT_TRUE(picture && picture->IsOk());
    const wxImage image = picture->ConvertToImage();
    const wxColour middle(image.GetRed(image.GetWidth() / 2, image.GetHeight() / 2),
                          image.GetGreen(image.GetWidth() / 2, image.GetHeight() / 2),
                          image.GetBlue(image.GetWidth() / 2, image.GetHeight() / 2));
    // The allowance of 12 takes up what JPEG and the scaling of the picture change.
    EXPECT_NEAR(middle.Red(), 40, 12);
    EXPECT_NEAR(middle.Green(), 90, 12);
    EXPECT_NEAR(middle.Blue(), 160, 12);

    auto credits = fadingCredits(1, 0, 4);
    // See-through credits at the start lie over the first seconds of the picture, so the slide is
    // what has to be seen behind them.
    credits->setTransparentBackground();
    list->addCredits(credits, 4);
    list->setSelection({list->getCreditsItemsByPosition(0).front()});
    wxColour behind;
    whileWizard([&behind](med::CCreditsWizard& wizard) {
        // The layer the editor page draws behind the credits. Its first element has to be an image
        // with the movie's picture. A failed check here ends the steps but not the test.
        auto layer = wizard.getFadingPage()->getBackgroundDocument();
        ASSERT_TRUE(layer && layer->getCount() > 0);
        auto* shown = dynamic_cast<graphics::CGraphicImage*>(layer->getElement(0).get());
        ASSERT_TRUE(shown && shown->getBitmap() && shown->getBitmap()->IsOk());
        const wxImage seen = shown->getBitmap()->ConvertToImage();
        behind = wxColour(seen.GetRed(seen.GetWidth() / 2, seen.GetHeight() / 2),
                          seen.GetGreen(seen.GetWidth() / 2, seen.GetHeight() / 2),
                          seen.GetBlue(seen.GetWidth() / 2, seen.GetHeight() / 2));
        click(wizard.getCancelButton());
    });
    // The wizard opens and closes inside this call, so the colour is set when it returns.
    frame->editSelectedItem();
    EXPECT_NEAR(behind.Blue(), 160, 12) << "the slide, not a blank";
    EXPECT_NEAR(behind.Red(), 40, 12);
}

// Keys that reach the window go to the track list; the wheel only while the pointer is over the list.
TEST_F(CreditsCommands, KeysAndTheWheelGoOnToTheTrackList) {
    // Four pictures of 5 s make a time line much longer than the 4 s shown below.
    for (int i = 0; i < 4; ++i)
        list->addPicture(wxFileName(wxString::FromUTF8((g_root / "a.jpg").string())), 5, -1, true);
    frame->reapplyDurations();
    // A key the canvas editor has no shortcut for goes on to the track list; its shortcuts stay the editor's.
    std::vector<int> reached;
    // Notes each key the list receives and passes it on, so that the list's own handling still
    // takes place.
    list->Bind(wxEVT_KEY_DOWN, [&reached](wxKeyEvent& event) {
        reached.push_back(event.GetKeyCode());
        event.Skip();
    });
    // The event is sent to the window with the window as its source, as for a key that no child
    // has taken.
    auto press = [&](int code, bool control) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.SetId(frame->GetId());
        key.m_keyCode = code;
        key.m_controlDown = control;
        key.SetEventObject(frame);
        frame->ProcessWindowEvent(key);
    };
    press('K', false);
    press('Z', true);
    // K reaches the list, while Ctrl+Z is a shortcut of the canvas editor and stops there.
    EXPECT_EQ(reached, std::vector<int>{'K'});

    // A long time line scrolls.
    frame->setVisibleSpan(4);
    // Gives the list time to lay itself out for the new span, which is when the scroll bar becomes
    // usable.
    vesk::test::pumpEvents([] { return false; }, 20, true);
    auto* bar = list->getScrollBar();
    ASSERT_TRUE(bar && bar->IsEnabled());
    // Starts from the beginning, so that any move of the bar to the right shows as a position
    // above 0.
    bar->SetThumbPosition(0);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // One notch of the wheel, as the rotation equals one delta; the minus sign scrolls forward.
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wxUIActionSimulator pointer;
    // The same event goes to the window both times and only the real pointer's place differs. The
    // pointer moves with a delay, so the event is sent after the system reports it inside.
    auto wheelOver = [&](wxWindow* over) {
        const wxRect area = over->GetScreenRect();
        pointer.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2);
        EXPECT_TRUE(waitFor([&] { return area.Contains(wxGetMousePosition()); }));
        wheel.SetEventObject(frame);
        frame->ProcessWindowEvent(wheel);
    };
    // The canvas comes first, while the bar is still at 0 and the list has not yet had the
    // pointer.
    wheelOver(frame->getCanvas());
    EXPECT_EQ(bar->GetThumbPosition(), 0) << "the pointer is not over the list";
    wheelOver(list);
    // The list learns of the pointer from its enter event.
    EXPECT_TRUE(waitFor([&] {
        // The enter event may come after the first wheel event, which then has no effect, so the
        // wheel is sent again on each look until the bar has moved.
        if (bar->GetThumbPosition() > 0) return true;
        frame->ProcessWindowEvent(wheel);
        return false;
    }));
}

// The canvas's own overlay: a fixed picture rectangle stands for the canvas's page.
class CFixedView : public graphics::components::IView {
public:
    // The page leaves a margin of 10 on every side of the 220 x 120 area, so the test can also see
    // whether anything is drawn outside the picture.
    CFixedView() : m_page(vesk::create<graphics::CGraphicDocument>()) {
        m_page->setContentBox(graphics::CRectD(10, 10, 200, 100));
    }
    vesk::P<graphics::CGraphicContainer> getDocument() override { return m_page; }
    // Ignored, so that the page stays the one the expected colours are worked out from.
    void setDocument(const vesk::P<graphics::CGraphicContainer>&) override {}
    graphics::CRectD getDrawingRect(bool) override { return graphics::CRectD(0, 0, 220, 120); }
    graphics::CRectD getClientArea() override { return graphics::CRectD(0, 0, 220, 120); }

private:
    vesk::P<graphics::CGraphicDocument> m_page;
};

TEST_F(CreditsCommands, TheSafeZonesLieOverThePictureWhileTheTimeLineHoldsItems) {
    CFixedView view;
    // Draws only the overlay on a white bitmap, so every pixel that is not white comes from it.
    auto paint = [&] {
        wxBitmap bitmap(220, 120, 24);
        {
            // The inner block ends the drawing context before the bitmap is read, as a bitmap
            // still selected into one may not show what was drawn.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            graphics::CPaintContext context(&dc, nullptr);
            // With the identity matrix one unit of the page is one pixel, so the test points can
            // be given directly.
            context.matrix = graphics::CMatrixD::identity();
            frame->paintCanvasOverlay(&view, context);
        }
        return bitmap.ConvertToImage();
    };
    auto colourAt = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    struct Case {
        const char* name;
        bool setting, items;
    };
    // The zones need both the setting and items on the time line; the second and third case each
    // take one of them away.
    const Case cases[] = {{"on with items", true, true}, {"off", false, true}, {"on, empty time line", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->clearAll();
        if (c.items) pictureOf(5);
        s_app->getSettings().displaySafeZone = c.setting;
        const wxImage image = paint();
        const bool shown = c.setting && c.items;
        // The outer band (10 % of the picture) is red over white, the inner (the next 10 %) yellow.
        const wxColour outer = colourAt(image, 12, 60), inner = colourAt(image, 25, 60);
        // Each band takes half of its share on either side. On a picture of 200 x 100 starting at
        // 10, the outer band covers x 10 to 20 and y 10 to 15, the inner one x 20 to 30 and y 15
        // to 20. The points at 12 and 25 across, and 12 and 17 down, lie inside them.
        const wxColour top = colourAt(image, 110, 12), innerTop = colourAt(image, 110, 17);
        for (const wxColour& red : {outer, top}) {
            // Red over white leaves the red channel at 255, drawn or not, so only the fall of
            // green and blue shows that the band is there.
            EXPECT_EQ(red.Red(), 255);
            EXPECT_EQ(red.Green() < 200, shown);
            EXPECT_EQ(red.Blue() < 200, shown);
        }
        for (const wxColour& yellow : {inner, innerTop}) {
            // Yellow leaves green at 255 as well, which tells it from the red band; only blue
            // falls.
            EXPECT_EQ(yellow.Green(), 255);
            EXPECT_EQ(yellow.Blue() < 200, shown);
        }
        EXPECT_EQ(colourAt(image, 110, 60), *wxWHITE) << "the title area stays clear";
        EXPECT_EQ(colourAt(image, 5, 5), *wxWHITE) << "nothing outside the picture";
    }
    // The application outlives the test, so the setting is put back for the tests that follow.
    s_app->getSettings().displaySafeZone = false;
}

// The Edit, Insert, Element and View menus are the canvas editor's; their commands reach it through the window.
TEST_F(CreditsCommands, TheCanvasEditorsMenusWorkFromTheWindow) {
    using graphics::components::CEditor;
    // The bar is built anew so that the menus looked for below come from the canvas editor as it
    // is now.
    frame->rebuildMenuBar();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);
    for (const char* title : {"&Edit", "&Insert", "&Element", "&View"}) {
        // The titles include the mark of the access key; FindMenu compares them without it.
        const int index = bar->FindMenu(title);
        ASSERT_NE(index, wxNOT_FOUND) << title;
        EXPECT_GT(bar->GetMenu(size_t(index))->GetMenuItemCount(), 0u) << title;
    }
    ASSERT_TRUE(bar->FindItem(CEditor::kUndo));
    ASSERT_TRUE(bar->FindItem(CEditor::kRedo));

    pictureOf(20);
    // The new element needs a shown time, since its item on the subtitle row starts there.
    frame->showCanvasAt(2, true);
    CEditor* editor = frame->getCanvas()->getEditor();
    // The canvas takes edits once the window has seen that the time line holds items.
    ASSERT_TRUE(waitFor([&] { return !editor->isReadOnly(); }));
    auto text = vesk::create<graphics::CGraphicImage>(wxBitmap(8, 8, 24), graphics::CRectD(10, 10, 20, 20));
    // The element is added through an operation given to the editor, so no dialog opens and the
    // step still lands in the undo history.
    auto add = vesk::create<graphics::components::COperationNewElement>(editor->getDocument(), "New Element");
    add->addElement(text);
    ASSERT_TRUE(editor->executeOperation(add));
    // The window has to answer the editor's operation with an item of its own, or undo from the
    // menu would have nothing to take back on the row.
    ASSERT_EQ(list->getSubtitleRow()->getItemCount(), 1);
    // Asks as a menu does before it opens. A command counts as enabled only if some handler
    // answered and said yes; one that nobody answers counts as disabled.
    auto enabled = [&](int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        return update.GetSetEnabled() && update.GetEnabled();
    };
    EXPECT_TRUE(enabled(CEditor::kUndo));
    // Nothing has been undone yet, so there is nothing to redo; the undo below changes that.
    EXPECT_FALSE(enabled(CEditor::kRedo));
    auto menu = [&](int id) {
        wxCommandEvent chosen(wxEVT_MENU, id);
        chosen.SetEventObject(frame);
        frame->ProcessWindowEvent(chosen);
    };
    // The event goes to the window and has to find its way to the editor. The row is checked and
    // not only the canvas, as the item must go along with the element.
    menu(CEditor::kUndo);
    EXPECT_EQ(list->getSubtitleRow()->getItemCount(), 0) << "undone from the Edit menu";
    EXPECT_TRUE(enabled(CEditor::kRedo));
    menu(CEditor::kRedo);
    EXPECT_EQ(list->getSubtitleRow()->getItemCount(), 1) << "redone from the Edit menu";
    // The window's own commands still reach its handlers.
    const int before = frame->getZoomIndex();
    menu(med::CSlideshowDivadAvidavFrame::kZoomOutId);
    // One step out raises the index by one, and the minimum covers a window that already stands at
    // the last step.
    EXPECT_EQ(frame->getZoomIndex(), std::min(int(frame->getZoomSteps().size()) - 1, before + 1));
}

}  // namespace

int main(int argc, char** argv) {
    // Lives until main returns, so the display is there for as long as the tests run.
    vesk::test::CPrivateDisplay display;
    // Set before the toolkit connects to a display. If the private one does not start, the
    // variable is left alone and the tests use the display they were given.
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    // Needed to write the test picture and for the program to read it back.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_creditscommands_test", g_root);
}
