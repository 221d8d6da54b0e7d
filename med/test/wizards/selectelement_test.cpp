// The wizard's pictures page: empty slots up to the recommended number and the Add button's count, the
// question for too many files, the leave check, rotation, shuffling and the recording without devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/modalhook.h>
#include <wx/notebook.h>
#include <wx/statbmp.h>

#include "../../../vesk/test/pump_support.h"
#include "med/services/DivadAvidavApp.h"
#include "med/wizards/NewProjectWizardSelectElementPage.h"
#include "med_test_support.h"
#include "vesk/Pathes.h"
#include "vesk/Random.h"
#include "vesk/URI.h"

namespace fs = std::filesystem;

namespace {

// The folder under which the tests create their pictures. It is handed to runInPrivateHome in
// main, which runs the tests.
fs::path g_root;
// One application serves all tests of the suite, and its random generator is shared with it, so a
// test that needs a certain sequence has to seed it first.
vesk::P<med::CDivadAvidavApp> g_app;

class CNoInputs : public vesk::CObject, public virtual vesk::media::ISystem {
public:
    void reinitialize() override {}
    // An empty array, not null: the system works but has no microphone. The default input device
    // is null to match.
    vesk::P<vesk::IArray> getAudioInDevices() override { return vesk::createArray(); }
    vesk::P<vesk::IArray> getAudioOutDevices() override { return nullptr; }
    vesk::P<vesk::media::IAudioInDevice> getDefaultAudioInDevice() override { return nullptr; }
    vesk::P<vesk::media::IAudioOutDevice> getDefaultAudioOutDevice(bool) override { return nullptr; }
};

// Answers the boxes the page does not ask through its own seam (the external-drive warning).
class CBoxHook : public wxModalDialogHook {
public:
    // The hook is active exactly as long as the object lives, so a local variable limits it to one
    // test.
    CBoxHook() { Register(); }
    ~CBoxHook() override { Unregister(); }
    // Any value other than wxID_NONE keeps wxWidgets from showing the dialog and becomes the
    // result of ShowModal. Without it a box would wait for a user and hang the test.
    int Enter(wxDialog* dialog) override {
        titles.push_back(dialog->GetTitle().utf8_string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> titles;
};

// The page with its questions answered by the test.
class CTestPage : public med::CNewProjectWizard::CSelectElementPage {
public:
    using CSelectElementPage::CSelectElementPage;
    struct SAsked {
        std::string message, caption;
    };
    std::vector<SAsked> asked;
    // Yes unless a test says otherwise, so that questions about going on do not stop the adding.
    int answer = wxID_YES;
    int drags = 0;
    // What the windows were while the adding was under way.
    bool wizardEnabled = true, statusEnabled = false, started = false;

protected:
    // Only counts, as a real drag would need a mouse. The drop position is what the test set with
    // setDropIndex before calling beginDrag.
    void runDrag() override { ++drags; }
    // Looks at the windows before the base class starts the thread, so the wizard has to be
    // disabled by then. The fields start with the opposite of the expected values, so a test
    // cannot pass on values that were not recorded.
    bool startAdding(CAddFilesThread* thread, med::CMoviediscStatusFrame* status) override {
        started = true;
        wizardEnabled = GetParent()->IsEnabled();
        statusEnabled = status->IsEnabled();
        return CSelectElementPage::startAdding(thread, status);
    }
    int askUser(const wxString& message, const wxString& caption, long) override {
        asked.push_back({message.utf8_string(), caption.utf8_string()});
        return answer;
    }
};

class SelectElement : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Keeps the application made earlier if the suite is set up again in the same process, for
        // instance when the tests are repeated.
        if (g_app) return;
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        // The tests compare English texts, so the language is fixed, and it must be set before
        // onInit for the application to start with it.
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
    }
    void SetUp() override {
        wizard = new common::dialog::wx::CWizard();
        wizard->create(nullptr, wxID_ANY, "wizard");
        result = vesk::create<med::CNewProjectWizardResult>();
        // In mode 3 the page fills up with empty slots to the recommended number. Mode 1, used in
        // one test below, has none.
        result->setSlideshowMode(3);
        page = new CTestPage(wizard, result);
    }
    void TearDown() override {
        // Deleted now, not at an idle time that may never come before the program exits.
        wizard->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Makes small files with picture names but no picture data, which is enough for adding them.
    // The number runs on between calls: files(3) and then files(2) give p0 to p4 in one test.
    std::vector<vesk::P<vesk::IURI>> files(int count, const char* prefix = "p") {
        std::vector<vesk::P<vesk::IURI>> out;
        fs::create_directories(g_root / "pictures");
        for (int i = 0; i < count; ++i) {
            const fs::path file = g_root / "pictures" / (prefix + std::to_string(next++) + ".jpg");
            std::ofstream(file) << "not decoded here";
            out.push_back(vesk::pathToURI(vesk::String::fromStdString(file.string())));
        }
        return out;
    }
    // Sums the flags, each counting as 0 or 1.
    int placeholders() const {
        int n = 0;
        for (const auto& item : page->getElementList()->getItems()) n += item->isPlaceholder();
        return n;
    }
    int badge() const { return page->getAddButton()->getBadgeCount(); }
    // The number has to be in the result before the page is shown, since showing it is what
    // creates the slots.
    void enterWith(int recommended) {
        result->setRecommendedPictureCount(recommended);
        page->onShown(true);
    }

    void expectPicturesAndOneBox(const std::vector<vesk::P<vesk::IURI>>& between, const std::string& caption,
                                 const std::vector<std::string>& texts);

    common::dialog::wx::CWizard* wizard = nullptr;
    vesk::P<med::CNewProjectWizardResult> result;
    CTestPage* page = nullptr;
    // Starts at 0 again in each test, because each has its own fixture object; that is why the
    // tests can expect p0.jpg by name.
    int next = 0;
};

TEST_F(SelectElement, SlotsAreFilledFirstAndTheBadgeCountsTheOpenOnes) {
    enterWith(5);
    EXPECT_EQ(page->getElementList()->getCount(), 5);
    EXPECT_EQ(placeholders(), 5);
    EXPECT_EQ(badge(), 5);
    // Three files take three of the five slots, so the length stays 5 while the open slots and the
    // badge fall to 2.
    page->addFiles(files(3));
    EXPECT_EQ(page->getElementList()->getCount(), 5);
    EXPECT_EQ(placeholders(), 2);
    EXPECT_EQ(badge(), 2);
    // The files have to land in the first slots and in the order given, with the open slots left
    // behind them.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(page->getElementList()->getItem(i)->isPlaceholder()) << i;
    EXPECT_EQ(page->getElementList()->getItem(0)->getFile().GetFullName(), "p0.jpg");
    page->addFiles(files(2));
    EXPECT_EQ(page->getElementList()->getCount(), 5);
    EXPECT_EQ(placeholders(), 0);
    EXPECT_EQ(badge(), 0);
    EXPECT_TRUE(page->asked.empty());
    // Entered again with fewer recommended: nothing real goes, no slot comes back.
    enterWith(3);
    EXPECT_EQ(page->getElementList()->getCount(), 5);
    // Numbers count from 1 while places count from 0, so the entry at place 0 has number 1.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(page->getElementList()->getItem(i)->getNumber(), i + 1);
}

TEST_F(SelectElement, MoreFilesThanRecommendedAskAndNoAddsNothing) {
    enterWith(5);
    page->answer = wxID_NO;
    // Seven files against five recommended. The answer No must leave all five slots open, not fill
    // them and drop the other two files.
    page->addFiles(files(7));
    ASSERT_EQ(page->asked.size(), 1u);
    EXPECT_NE(page->asked[0].message.find("i.e. 5. Proceed?"), std::string::npos) << page->asked[0].message;
    EXPECT_EQ(placeholders(), 5);
    EXPECT_EQ(page->getElementList()->getCount(), 5);
    page->answer = wxID_YES;
    // Five of the seven files take the slots and two are appended, which gives 7 entries and no
    // slot.
    page->addFiles(files(7));
    EXPECT_EQ(page->getElementList()->getCount(), 7);
    EXPECT_EQ(placeholders(), 0);
    EXPECT_EQ(badge(), 0);
}

TEST_F(SelectElement, LargeRecommendationsShowNoBadgeAndTheFreeModeNoSlots) {
    enterWith(1200);
    EXPECT_EQ(placeholders(), 1200);
    // All 1200 slots are there, but a number this large is not shown on the button.
    EXPECT_EQ(badge(), 0);

    // A second page in the same wizard with a result of its own, so the mode is different from the
    // start and the fixture's page is not disturbed.
    auto free = vesk::create<med::CNewProjectWizardResult>();
    free->setSlideshowMode(1);
    free->setRecommendedPictureCount(5);
    auto* freePage = new CTestPage(wizard, free);
    freePage->onShown(true);
    EXPECT_EQ(freePage->getElementList()->getCount(), 0);
    EXPECT_EQ(freePage->getAddButton()->getBadgeCount(), 0);
}

TEST_F(SelectElement, LeavingNeedsTwoPicturesAndHandsOverEveryEntry) {
    enterWith(5);
    page->addFiles(files(1));
    // The list has five entries, but four are slots. Only real pictures count towards the two that
    // are needed.
    EXPECT_FALSE(page->canLeave(true));
    ASSERT_EQ(page->asked.size(), 1u);
    EXPECT_EQ(page->asked[0].message, "Please add at least two pictures for your slideshow.");
    EXPECT_EQ(page->asked[0].caption, "Add Pictures");
    // A refused leave must not hand over half a choice.
    EXPECT_TRUE(result->getPictureItems().empty());
    EXPECT_TRUE(page->canLeave(false));
    // Going back is allowed with a single picture, and without another question.
    EXPECT_EQ(page->asked.size(), 1u);

    page->addFiles(files(1));
    ASSERT_TRUE(page->canLeave(true));
    // The slots are handed over too: two pictures and three placeholders. The preview page drops
    // the placeholders when it writes the project.
    ASSERT_EQ(result->getPictureItems().size(), 5u);
    EXPECT_FALSE(result->getPictureItems()[1]->isPlaceholder());
    EXPECT_TRUE(result->getPictureItems()[2]->isPlaceholder());
}

TEST_F(SelectElement, ThreeLeftTurnsFromZero) {
    page->onShown(true);
    page->addFiles(files(2));
    page->setCurrentItem(page->getElementList()->getItem(0));
    // Each left turn adds a quarter to the angle, which is kept within half a turn either way: the
    // third turn gives 270 degrees, held as -90. The quarters count the other way round, so one
    // left turn is 3 and three left turns are 1.
    const struct {
        double angle;
        int quarters;
    } expected[] = {{M_PI / 2, 3}, {M_PI, 2}, {-M_PI / 2, 1}};
    for (const auto& e : expected) {
        page->rotate(true);
        EXPECT_NEAR(page->getCurrentItem()->getRotation(), e.angle, 1e-12);
        EXPECT_EQ(page->getCurrentItem()->getQuarterTurns(), e.quarters);
    }
    // A right turn from -90 degrees gives -180, which must come out as plus 180, the same value
    // that two left turns gave.
    page->rotate(false);
    EXPECT_NEAR(page->getCurrentItem()->getRotation(), M_PI, 1e-12);
    EXPECT_EQ(page->getCurrentItem()->getQuarterTurns(), 2);
}

// The music manager's order: each entry after the first goes before one already placed, one number of the
// application's generator per entry after the first, so the first ends last and every order of the others comes.
TEST_F(SelectElement, ShufflingPutsEachEntryBeforeOneAlreadyPlaced) {
    page->onShown(true);
    page->addFiles(files(4, "s"));
    std::map<wxString, char> letters;  // each entry as one letter
    // The letters are tied to the file names once, before the first shuffle, so a letter means the
    // same picture throughout the test.
    for (int place = 0; place < 4; ++place) letters[page->getElementList()->getItem(place)->getFile().GetFullName()] = char('a' + place);
    // Reads the list as a string such as "abcd" and checks on the way that the numbers were
    // renewed to match the places.
    auto order = [&] {
        std::string names;
        for (int place = 0; place < 4; ++place) {
            const auto item = page->getElementList()->getItem(place);
            EXPECT_EQ(item->getNumber(), place + 1);
            names += letters[item->getFile().GetFullName()];
        }
        return names;
    };
    std::set<std::string> orders;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        // The list is not put back between the seeds, so each shuffle starts from the order the
        // last one left.
        const std::string before = order();
        // The application's generator and the replay start from the same seed, so the replay gives
        // the very numbers that the shuffle is going to draw.
        g_app->getRandomGenerator()->seed(seed);
        vesk::CMersenneTwisterRandomNumberGenerator replay(seed);
        std::string expected = before.substr(0, 1);
        // From "abcd" the string starts as "a". The entry b can only go to place 0, giving "ba"; a
        // draw that leaves 1 modulo 2 then puts c at place 1, giving "bca". The place is always
        // less than the length, so nothing gets behind a. The first number is drawn although it
        // leaves no choice, which keeps both generators in step.
        for (size_t i = 1; i < before.size(); ++i)
            expected.insert(replay.nextUInt32() % expected.size(), 1, before[i]);
        page->shuffle();
        ASSERT_EQ(order(), expected);
        EXPECT_EQ(order().back(), before.front()) << "the first entry ends last";
        // Writes each entry as its place before the shuffle, which makes results from different
        // starting orders comparable: "abcd" turned into "dbca" is "3120".
        std::string moves;
        for (const char entry : order()) moves += char('0' + before.find(entry));
        orders.insert(moves);
    }
    // The old first entry is fixed at the end, and the three others can stand in 3 * 2 * 1 = 6
    // orders.
    EXPECT_EQ(orders.size(), 6u) << "every order of the entries before the last";
}

TEST_F(SelectElement, RecordingWithoutAnInputDeviceSaysSo) {
    // Put in place before the page is shown and the button pressed, so the result does not depend
    // on the sound hardware of the machine.
    med::test::ScopedGlobal<vesk::media::ISystem> none(vesk::create<CNoInputs>());
    page->onShown(true);
    page->addFiles(files(2));
    page->setCurrentItem(page->getElementList()->getItem(0));
    auto* button = wxWindow::FindWindowByName("Recording", page);
    ASSERT_TRUE(button);
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(page->asked.size(), 1u);
    EXPECT_EQ(page->asked[0].message, "No audio device was found");
    EXPECT_EQ(page->asked[0].caption, "Not found");
    // The message is all that happens: the picture must not get a narration that was not recorded.
    EXPECT_FALSE(page->getCurrentItem()->getNarration());
}

// Files offered between two pictures: the pictures come, and one box with caption names what did not.
void SelectElement::expectPicturesAndOneBox(const std::vector<vesk::P<vesk::IURI>>& between,
                                            const std::string& caption, const std::vector<std::string>& texts) {
    // Covers boxes that do not come through askUser, so that none of them can block the test.
    CBoxHook boxes;
    page->onShown(true);
    // Builds the order p0, the files under test, p1. The picture after them shows that a bad file
    // does not end the adding.
    auto uris = files(1);
    uris.insert(uris.end(), between.begin(), between.end());
    for (const auto& uri : files(1)) uris.push_back(uri);
    page->addFiles(uris);
    ASSERT_EQ(page->getElementList()->getCount(), 2);
    EXPECT_EQ(page->getElementList()->getItem(0)->getFile().GetFullName(), "p0.jpg");
    EXPECT_EQ(page->getElementList()->getItem(1)->getFile().GetFullName(), "p1.jpg");
    // One question in all, however many files were left out, so the caller's texts are looked for
    // in a single message.
    ASSERT_EQ(page->asked.size(), 1u);
    EXPECT_EQ(page->asked[0].caption, caption);
    for (const auto& text : texts)
        EXPECT_NE(page->asked[0].message.find(text), std::string::npos) << page->asked[0].message;
}

TEST_F(SelectElement, AFileThatCannotBeUsedIsListedAndTheNextOneFollows) {
    // The name ends in .jpg, so it is not refused for its kind. The unknown scheme makes it fail
    // later, when it is to be opened.
    expectPicturesAndOneBox({vesk::create<vesk::CURI>(vesk::String("nosuch://nowhere/lost.jpg"))},
                            "Error while opening", {"Following files couldn't be opened.", "lost.jpg"});
}

TEST_F(SelectElement, AClipOrSongIsRefusedAtOnceByNameAndThePicturesCome) {
    std::vector<vesk::P<vesk::IURI>> others;
    fs::create_directories(g_root / "pictures");
    // All three get the same content, so it can only be the name that decides. The message lists
    // them in the order they were offered, one to a line.
    for (const char* name : {"holiday.mp4", "song.mp3", "photo.webp"}) {
        const fs::path file = g_root / "pictures" / name;
        std::ofstream(file) << "not a picture";
        others.push_back(vesk::pathToURI(vesk::String::fromStdString(file.string())));
    }
    // The box says what a slideshow takes, so that a WebP photo or a clip is not just "no picture".
    expectPicturesAndOneBox(others, "Files not added",
                            {"holiday.mp4\nsong.mp3\nphoto.webp", "pictures in these formats: BMP, ICO, JPG",
                             "PNG, TGA, TIF, TIFF, GIF, PSD.", "It takes no video clips"});
}

TEST_F(SelectElement, TheButtonsFollowTheSelectionAndTheSlots) {
    enterWith(4);
    page->addFiles(files(2));
    auto enabled = [&](const char* name) { return wxWindow::FindWindowByName(name, page)->IsEnabled(); };
    auto* list = page->getElementList();
    // The selection, the current entry and the state of the buttons are set one by one here, as
    // the calls on the list are made by the test and not by a click.
    list->select(1, true);
    page->setCurrentItem(list->getItem(1));
    page->updateControls(1);
    EXPECT_TRUE(enabled("MoveUp"));
    EXPECT_FALSE(enabled("MoveDown")) << "the next entry is a slot";
    EXPECT_TRUE(enabled("RandomElement"));
    EXPECT_TRUE(enabled("RotationLeft"));
    // Moves p1 from row 1 to row 0, and the selection goes with the entry instead of staying on
    // the row.
    page->moveSelectedItems(-1);
    EXPECT_EQ(list->getItem(0)->getFile().GetFullName(), "p1.jpg");
    EXPECT_EQ(list->getItem(1)->getFile().GetFullName(), "p0.jpg");
    EXPECT_TRUE(list->isSelected(0));
    EXPECT_FALSE(list->isSelected(1));
    page->deleteSelection();
    // Four entries less the deleted one. No new slot is added in its place.
    ASSERT_EQ(list->getCount(), 3);
    EXPECT_EQ(list->getItem(0)->getFile().GetFullName(), "p0.jpg");
    EXPECT_EQ(list->getItem(0)->getNumber(), 1);
    // The deleted entry was also the current one, so the page must let go of it.
    EXPECT_FALSE(page->getCurrentItem());
}

TEST_F(SelectElement, DraggedEntriesLandAboveTheSlotsAndStaySelectedAlone) {
    enterWith(5);
    page->addFiles(files(3));  // p0 p1 p2, two slots
    auto* list = page->getElementList();
    auto names = [&] {
        std::string out;
        for (const auto& item : list->getItems()) out += (item->isPlaceholder() ? std::string("-") : item->getFile().GetName().utf8_string()) + " ";
        return out;
    };
    // A drag that holds a slot does not start.
    list->select(2, true);
    list->select(3, true);
    // Row 2 is a picture and row 3 a slot. One slot among the selected entries is enough to refuse
    // the whole drag.
    page->beginDrag();
    EXPECT_EQ(page->drags, 0);
    EXPECT_EQ(names(), "p0 p1 p2 - - ");
    list->select(2, false);
    list->select(3, false);

    // Dropped on a slot: just above the first one.
    list->select(0, true);
    list->select(1, true);
    // Row 4 is the second slot, but pictures may not land between slots. The target is drawn back
    // to row 3, above the first slot, so p0 and p1 end up behind p2.
    page->setDropIndex(4);
    page->beginDrag();
    EXPECT_EQ(page->drags, 1);
    EXPECT_EQ(names(), "p2 p0 p1 - - ");
    std::vector<int> selected;
    for (long row : list->getSelectedRows()) selected.push_back(int(row));
    // The moved entries are now in rows 1 and 2 and stay selected there, while the rows they came
    // from are not.
    EXPECT_EQ(selected, (std::vector<int>{1, 2}));
    for (int i = 0; i < list->getCount(); ++i) EXPECT_EQ(list->getItem(i)->getNumber(), i + 1);

    // Released outside the list: the last tracked position (here the top) holds.
    list->select(1, false);
    // Only row 2, which is p1, is still selected, so the drag takes that one entry to the top.
    page->setDropIndex(0);
    page->beginDrag();
    EXPECT_EQ(names(), "p1 p2 p0 - - ");
}

TEST_F(SelectElement, TheDetailsViewNeedsOneSelectedEntryAndShowsIt) {
    page->onShown(true);
    fs::create_directories(g_root / "real");
    std::vector<vesk::P<vesk::IURI>> uris;
    for (const char* name : {"wide.png", "tall.png"}) {
        const fs::path file = g_root / "real" / name;
        // One picture is twice as wide as high and the other the reverse. Both are real PNG files,
        // since the details view has to decode them.
        wxImage(name[0] == 'w' ? 64 : 32, name[0] == 'w' ? 32 : 64).SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG);
        uris.push_back(vesk::pathToURI(vesk::String::fromStdString(file.string())));
    }
    page->addFiles(uris);
    auto* list = page->getElementList();
    auto* notebook = dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("ElementNote", page));
    auto* preview = dynamic_cast<wxStaticBitmap*>(wxWindow::FindWindowByName("DetailPicPreview", page));
    ASSERT_TRUE(notebook && preview);
    // A known size for the control, so the size of the bitmap made for it can be checked.
    preview->SetSize(160, 90);
    // The notebook's own events, as a click on the tab sends them.
    auto change = [&](wxEventType type) {
        wxBookCtrlEvent event(type, notebook->GetId(), 1, 0);
        event.SetEventObject(notebook);
        notebook->GetEventHandler()->ProcessEvent(event);
        return event.IsAllowed();
    };
    list->select(0, true);
    list->select(1, true);
    EXPECT_FALSE(change(wxEVT_NOTEBOOK_PAGE_CHANGING)) << "two selected entries keep the list view";
    list->select(1, false);
    page->setCurrentItem(list->getItem(0));
    EXPECT_TRUE(change(wxEVT_NOTEBOOK_PAGE_CHANGING));
    // ChangeSelection switches the tab without sending events, so the event that follows a change
    // is sent by hand in the next step.
    notebook->ChangeSelection(1);
    change(wxEVT_NOTEBOOK_PAGE_CHANGED);
    const wxBitmap shown = preview->GetBitmap();
    ASSERT_TRUE(shown.IsOk());
    // The bitmap has the size of the control, 160 by 90, and not the 2 to 1 shape of the picture.
    EXPECT_EQ(shown.GetSize(), wxSize(160, 90));
    auto* next = wxWindow::FindWindowByName("NextButton", page);
    wxCommandEvent click(wxEVT_BUTTON, next->GetId());
    click.SetEventObject(next);
    next->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(page->getCurrentItem()->getFile().GetFullName(), "tall.png");
    // The button moves the selection along with the current entry, so the list view shows the same
    // picture when the user returns to it.
    EXPECT_TRUE(list->isSelected(1));
    EXPECT_FALSE(list->isSelected(0));
}

TEST_F(SelectElement, WhileAddingOnlyTheStatusFrameTakesInput) {
    page->onShown(true);
    wizard->Show();
    page->addFiles(files(200));
    // Without this the flags below could still hold their starting values.
    ASSERT_TRUE(page->started);
    EXPECT_FALSE(page->wizardEnabled) << "Cancel could destroy the lists the thread fills";
    EXPECT_TRUE(page->statusEnabled);
    // addFiles returns only when the adding is over, so by now the wizard must take input again
    // and all 200 entries must be in the list.
    EXPECT_TRUE(wizard->IsEnabled());
    EXPECT_EQ(page->getElementList()->getCount(), 200);
}


// A press on the list as the mouse gives it, with or without Shift.
void pressOn(med::CElementList* list, int row, bool shift) {
    // The middle of the tile is used, clear of its borders and of the neighbouring tiles.
    const wxRect tile = list->getTileRect(row);
    // Down and up belong together: a press without its release could leave the list in the middle
    // of a click.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent press(type);
        press.SetPosition(tile.GetPosition() + wxPoint(tile.width / 2, tile.height / 2));
        press.SetShiftDown(shift);
        press.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(press);
    }
}

TEST_F(SelectElement, AShiftClickTakesTheRangeAndOnlyRangeCommandsStayOn) {
    page->onShown(true);
    page->addFiles(files(5));
    auto* list = page->getElementList();
    list->SetSize(700, 400);
    ASSERT_GE(list->getColumnCount(), 2);
    auto enabled = [&](const char* name) { return wxWindow::FindWindowByName(name, page)->IsEnabled(); };
    pressOn(list, 1, false);
    ASSERT_EQ(page->getCurrentItem(), list->getItem(1));
    EXPECT_TRUE(enabled("MoveUp"));
    // The range runs from the plain click on row 1 to the Shift click on row 3, both included.
    pressOn(list, 3, true);
    EXPECT_EQ(list->getSelectedRows(), (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(page->getCurrentItem(), list->getItem(1)) << "the range keeps the entry it began at";
    // The condition is never true, so this simply handles events for 50 milliseconds, time for the
    // buttons to be brought up to date.
    vesk::test::pumpEvents([] { return false; }, 50, false);
    for (const char* name : {"MoveUp", "MoveDown", "RotationLeft", "RotationRight", "RandomElement"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("DeleteElement"));
    EXPECT_TRUE(enabled("AddElement"));
    auto* remove = wxWindow::FindWindowByName("DeleteElement", page);
    wxCommandEvent click(wxEVT_BUTTON, remove->GetId());
    click.SetEventObject(remove);
    remove->GetEventHandler()->ProcessEvent(click);
    // Rows 1 to 3 go together, which leaves p0 and p4 of the five.
    ASSERT_EQ(list->getCount(), 2);
    EXPECT_EQ(list->getItem(0)->getFile().GetFullName(), "p0.jpg");
    EXPECT_EQ(list->getItem(1)->getFile().GetFullName(), "p4.jpg");
}

TEST_F(SelectElement, ADragNearTheEdgesScrollsAndElsewhereTracksTheEntryUnderIt) {
    page->onShown(true);
    page->addFiles(files(40));
    auto* list = page->getElementList();
    // Room for two columns and about two rows, so the 40 entries make 20 rows and the list has far
    // to scroll.
    list->SetSize(list->getTileSpacing().x * 2 + 40, list->getTileSpacing().y * 2 + 10);
    ASSERT_EQ(list->getColumnCount(), 2);
    const int height = list->GetClientSize().y;
    const wxRect second = list->getTileRect(1);
    const wxPoint inside = second.GetPosition() + wxPoint(second.width / 2, second.height / 2);
    // The probe for the middle case has to lie clear of both edges, or the list would scroll
    // instead of tracking the entry.
    ASSERT_GT(inside.y, 24);
    ASSERT_LE(inside.y, height - 25);
    // Where the list scrolls, the answer is a move whatever was suggested; where it does not, the
    // suggestion comes back unchanged. Row 100 lies beyond the 20 rows, so that case starts at the
    // end of the list.
    const struct {
        const char* what;
        size_t startRow;
        int y;
        int rowMove;  // of the first shown row; 0 with a tracked drop position
        wxDragResult suggested, answer;
    } cases[] = {
        {"near the top, scrolled", 3, 10, -1, wxDragCopy, wxDragMove},
        {"near the top, at the start", 0, 10, 0, wxDragMove, wxDragMove},
        {"near the bottom", 0, height - 5, 1, wxDragCopy, wxDragMove},
        {"near the bottom, at the end", 100, height - 5, 0, wxDragNone, wxDragNone},
        {"in the middle", 2, inside.y, 0, wxDragLink, wxDragLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list->ScrollToRow(c.startRow);
        // Read after the scrolling, as the list may stop before the row asked for.
        const size_t before = list->GetVisibleRowsBegin();
        // No entry has this index, so finding it unchanged afterwards proves that the call did not
        // set a drop position.
        page->setDropIndex(-7);
        EXPECT_EQ(page->onDragOver(inside.x, c.y, c.suggested), c.answer);
        EXPECT_EQ(int(list->GetVisibleRowsBegin()) - int(before), c.rowMove);
        if (c.y == inside.y)
            EXPECT_EQ(page->getDropIndex(), int(before) * 2 + 1) << "the entry under the pointer";
        else if (c.rowMove != 0) {
            // The two cases at the ends of the list, where nothing scrolls, check only the answer
            // and the unmoved row.
            EXPECT_EQ(page->getDropIndex(), -7) << "scrolling tracks no position";
        }
    }
}

TEST_F(SelectElement, DroppedFilesAddThePicturesAlsoInsideFoldersOnlyInTheListView) {
    const fs::path drop = g_root / "drop";
    fs::create_directories(drop / "holiday" / "deeper");
    // Covers capitals in the ending, a folder within a folder, and two files that are no pictures,
    // one at the top and one inside a folder.
    for (const char* name : {"top.jpg", "notes.txt", "holiday/a.JPG", "holiday/b.png", "holiday/song.mp3",
                             "holiday/deeper/c.jpeg"})
        std::ofstream(drop / name) << "not decoded here";
    page->onShown(true);
    auto dropFiles = [&](std::vector<std::string> names) {
        // The event takes over the array and frees it with delete[], so it is made with new[] and
        // not released here.
        wxString* paths = new wxString[names.size()];
        for (size_t i = 0; i < names.size(); ++i) paths[i] = wxString::FromUTF8((drop / names[i]).string());
        wxDropFilesEvent event(wxEVT_DROP_FILES, int(names.size()), paths);
        event.SetEventObject(page);
        page->GetEventHandler()->ProcessEvent(event);
    };
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& item : page->getElementList()->getItems()) out.push_back(item->getFile().GetFullName().utf8_string());
        // A folder may be read in any order, so the names are sorted before they are compared.
        std::sort(out.begin(), out.end());
        return out;
    };
    dropFiles({"notes.txt"});
    EXPECT_TRUE(names().empty());
    dropFiles({"top.jpg", "notes.txt", "holiday"});
    EXPECT_EQ(names(), (std::vector<std::string>{"a.JPG", "b.png", "c.jpeg", "top.jpg"}));

    // The details view takes no drops.
    auto* notebook = dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("ElementNote", page));
    // Tab 1 is the details view. The page learns of the change from the event below, since
    // ChangeSelection sends none.
    notebook->ChangeSelection(1);
    wxBookCtrlEvent changed(wxEVT_NOTEBOOK_PAGE_CHANGED, notebook->GetId(), 1, 0);
    changed.SetEventObject(notebook);
    notebook->GetEventHandler()->ProcessEvent(changed);
    dropFiles({"top.jpg"});
    EXPECT_EQ(names().size(), 4u);
}

TEST_F(SelectElement, TheDetailsPreviewShowsThePictureTurnedAndASmallBitmapWhenUnreadable) {
    page->onShown(true);
    fs::create_directories(g_root / "turned");
    // Left half red, right half blue.
    wxImage halves(64, 32);
    halves.SetRGB(wxRect(0, 0, 32, 32), 255, 0, 0);
    halves.SetRGB(wxRect(32, 0, 32, 32), 0, 0, 255);
    const fs::path good = g_root / "turned" / "halves.png", bad = g_root / "turned" / "broken.png";
    ASSERT_TRUE(halves.SaveFile(wxString::FromUTF8(good.string()), wxBITMAP_TYPE_PNG));
    // The name makes it acceptable for the list, as adding does not decode it. The failure shows
    // only when the preview tries to read it.
    std::ofstream(bad) << "no picture";
    page->addFiles({vesk::pathToURI(vesk::String::fromStdString(good.string())),
                    vesk::pathToURI(vesk::String::fromStdString(bad.string()))});
    auto* list = page->getElementList();
    auto* preview = dynamic_cast<wxStaticBitmap*>(wxWindow::FindWindowByName("DetailPicPreview", page));
    ASSERT_TRUE(preview);
    preview->SetSize(160, 90);
    auto colourAt = [&](int x, int y) {
        const wxImage shown = preview->GetBitmap().ConvertToImage();
        return wxColour(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y));
    };
    const wxColour background = list->GetBackgroundColour();
    // The 64 by 32 picture scaled to a width of 160 is 80 high, so all three probes hit its left
    // half. Turned by a quarter it is 45 wide and 90 high, from about x 57 to 102: the probes at x
    // 70 still hit it, the one at x 20 finds the background.
    const struct {
        int turnsLeft;
        // Probes: above and below the centre, and beside the picture.
        wxColour above, below, beside;
    } cases[] = {
        {0, *wxRED, *wxRED, *wxRED},       // wide: fills the width, left half red
        {1, *wxBLUE, *wxRED, background},  // a quarter to the left: the right half on top, narrow
        {2, *wxBLUE, *wxBLUE, *wxBLUE},    // upside down: blue on the left
    };
    page->setCurrentItem(list->getItem(0));
    // Kept outside the loop because the turns add up on the same entry; each case adds only the
    // turns still lacking.
    int turned = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.turnsLeft);
        for (; turned < c.turnsLeft; ++turned) page->rotate(true);
        // A new bitmap may lay the panel out again.
        preview->SetSize(160, 90);
        page->showItemPreview(list->getItem(0));
        ASSERT_EQ(preview->GetBitmap().GetSize(), wxSize(160, 90));
        auto near = [](const wxColour& a, const wxColour& b) {
            // Adds up the differences of the three channels. The limit allows for small changes
            // from scaling, while red and blue are 510 apart.
            return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) + std::abs(a.Blue() - b.Blue()) < 60;
        };
        EXPECT_TRUE(near(colourAt(70, 20), c.above)) << colourAt(70, 20).GetAsString().utf8_string();
        EXPECT_TRUE(near(colourAt(70, 70), c.below)) << colourAt(70, 70).GetAsString().utf8_string();
        EXPECT_TRUE(near(colourAt(20, 45), c.beside)) << colourAt(20, 45).GetAsString().utf8_string();
    }
    page->showItemPreview(list->getItem(1));
    EXPECT_EQ(preview->GetBitmap().GetSize(), wxSize(5, 5));
}

}  // namespace

// The image handlers come first, since the tests save PNG files and the details view has to read
// them.
int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_selectelement_test", g_root);
}
