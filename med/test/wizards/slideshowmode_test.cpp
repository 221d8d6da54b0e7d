// The wizard's slideshow-mode page from the program's layouts: what each mode stores on Next, the music
// rows keeping the order of the stored songs, and the lengths the fixed mode accepts.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../../../vesk/test/pump_support.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/MessageDialog.h"
#include "med/controls/EditorButtons.h"
#include "med/controls/DivadAvidavWizard.h"
#include "med/wizards/SelectSlideshowPage.h"
#include "med_test_support.h"

namespace fs = std::filesystem;

namespace {

// Given to runInPrivateHome in main before the tests run; song() and the test of dropped files
// build their paths below it.
fs::path g_root;
vesk::P<med::CDivadAvidavApp> g_app;

// Answers modal dialogs with OK while it lives and keeps what they said, so a test does not block
// on a message. It has to exist before the call that may open one. A dialog of another kind adds a
// caption but no text, so the two lists can differ in length.
class CBoxHook : public wxModalDialogHook {
public:
    CBoxHook() { Register(); }
    ~CBoxHook() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        captions.push_back(dialog->GetTitle().utf8_string());
        // The program's own message box keeps its text in a label, while the toolkit's box returns
        // it directly, so both kinds are tried.
        if (auto* box = dynamic_cast<common::skin::CSkinnedMessageDialog*>(dialog))
            texts.push_back(box->getMessageLabel()->GetLabel().utf8_string());
        else if (auto* plain = dynamic_cast<wxMessageDialogBase*>(dialog))
            texts.push_back(plain->GetMessage().utf8_string());
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> captions, texts;
};

// A song whose length is its file name: song("40") lasts 40 s through the duration source set in
// SetUp. The file itself is not created.
vesk::P<med::CMusicItem> song(const std::string& seconds) {
    return vesk::create<med::CMusicItem>(wxFileName((g_root / (seconds + ".mp3")).string()), 0.0, 1.0);
}

class SlideshowModePage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (g_app) return;
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        // The global and the language are set before onInit, because the pages look the
        // application up and the tests compare English texts.
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
    }
    void SetUp() override {
        med::CMusicItem::setDurationSource([](const wxFileName& file) {
            double seconds = 0;
            file.GetName().ToCDouble(&seconds);
            return seconds;
        });
        wizard = new med::CDivadAvidavWizard();
        wizard->create(nullptr, wxID_ANY, "wizard");
        result = vesk::create<med::CNewProjectWizardResult>();
        page = new med::CNewProjectWizard::CSelectSlideshowPage(wizard, result);
    }
    void TearDown() override {
        wizard->Destroy();
        // The windows may be deleted only when events run, so they are pumped away before the
        // static duration source is reset.
        vesk::test::pumpUntilQuiet(true);
        med::CMusicItem::setDurationSource(nullptr);
    }
    std::vector<std::string> storedSongs() const {
        std::vector<std::string> names;
        for (const auto& item : result->getMusicItems()) names.push_back(item->getDisplayName().utf8_string());
        return names;
    }
    // Changes the state of one row and leaves the others as they are, unlike selectOnly; together
    // they build a selection of several rows.
    void select(int row, bool on = true) {
        page->getMusicLengthPanel()->getRows().getList()->SetItemState(row, on ? wxLIST_STATE_SELECTED : 0,
                                                                      wxLIST_STATE_SELECTED);
    }
    // Sends the button's event straight to its handler, so no mouse or visible window is needed. A
    // missing name ends this helper with a failure, but the calling test goes on.
    void click(const char* name) {
        wxWindow* button = wxWindow::FindWindowByName(name, page->getMusicLengthPanel());
        ASSERT_TRUE(button) << name;
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    med::test::ScopedDpi dpi{96};
    med::CDivadAvidavWizard* wizard = nullptr;
    vesk::P<med::CNewProjectWizardResult> result;
    med::CNewProjectWizard::CSelectSlideshowPage* page = nullptr;
};

// The page counts its modes from 0 and the result from 1: button 0, pressed at the start, is
// stored as mode 1. A result that no page has written to holds 0.
TEST_F(SlideshowModePage, NextAtOnceStoresTheFreeMode) {
    EXPECT_TRUE(page->getFreePanel()->IsShown());
    EXPECT_TRUE(page->canLeave(true));
    EXPECT_EQ(result->getSlideshowMode(), 1);
}

TEST_F(SlideshowModePage, TheModeButtonsAreSkinnedTogglesOfWhichOneIsPressed) {
    for (int i = 0; i < 3; ++i) {
        auto* toggle = dynamic_cast<med::CLabeledBitmapToggleButton*>(page->getModeButton(i));
        ASSERT_TRUE(toggle) << i;
        EXPECT_EQ(toggle->GetValue(), i == 0) << i;
        EXPECT_EQ(toggle->GetMinSize(), wxSize(200, 200));
        EXPECT_EQ(toggle->keptIcons().count(0), 1u) << i;
    }
    const std::pair<const char*, const char*> buttons[] = {
        {"AddMusic", "Add"}, {"DeleteMusic", "Delete"}, {"MoveUp", "Move Up"}, {"MoveDown", "Move Down"}};
    for (const auto& [name, tip] : buttons) {
        auto* button = dynamic_cast<med::CDivadAvidavBitmapButton*>(wxWindow::FindWindowByName(name, page->getMusicLengthPanel()));
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->GetToolTipText(), tip);
        EXPECT_EQ(button->GetMinSize(), wxSize(30, 30)) << name;
    }
    // Choosing a mode has to release the button pressed before, so exactly one of the three is
    // down.
    page->selectMode(1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<med::CLabeledBitmapToggleButton*>(page->getModeButton(i))->GetValue(), i == 1) << i;
}

TEST_F(SlideshowModePage, EachModeTileIsNamedBelowItsPictureAndForAssistiveTools) {
    std::set<wxString> names;
    for (int i = 0; i < 3; ++i) {
        auto* toggle = dynamic_cast<med::CLabeledBitmapToggleButton*>(page->getModeButton(i));
        ASSERT_TRUE(toggle) << i;
        const wxString label = toggle->GetLabel();
        EXPECT_FALSE(label.empty()) << i;
        names.insert(label);
        EXPECT_FALSE(toggle->GetToolTipText().empty()) << i;
        EXPECT_EQ(toggle->accessibleName(), label) << i;
        // The name is drawn under the picture: the strip there holds more than the face's two shades.
        const wxSize size = toggle->GetMinSize();
        wxBitmap canvas(size);
        {
            // The device context ends with this block, which releases the bitmap; it should not be
            // read while still selected into a context.
            wxMemoryDC dc(canvas);
            toggle->drawState(dc, size);
        }
        const wxImage drawn = canvas.ConvertToImage();
        std::set<unsigned long> colours;
        // Rows 162 to 195 of the 200 pixel tile are the strip for the name, with 20 pixels left
        // out on each side so that the border adds no colours. Each pixel is packed into one
        // number, so the set counts distinct colours; the smoothed edges of letters bring many.
        for (int y = 162; y < 196; ++y)
            for (int x = 20; x < size.x - 20; ++x)
                colours.insert((drawn.GetRed(x, y) << 16) | (drawn.GetGreen(x, y) << 8) | drawn.GetBlue(x, y));
        EXPECT_GT(colours.size(), 8u) << "a label under tile " << i;
    }
    // The set drops duplicates, so three entries mean three different names.
    EXPECT_EQ(names.size(), 3u);
}

// The second call must not act as a toggle that releases the button and leaves no panel shown.
TEST_F(SlideshowModePage, ClickingTheShownModeAgainChangesNothing) {
    page->selectMode(2);
    page->selectMode(2);
    EXPECT_TRUE(page->getTimeLengthPanel()->IsShown());
    EXPECT_FALSE(page->getFreePanel()->IsShown());
    EXPECT_FALSE(page->getMusicLengthPanel()->IsShown());
}

TEST_F(SlideshowModePage, SongsAreStoredInRowOrderAfterMovesAndDeletes) {
    page->selectMode(1);
    auto& rows = page->getMusicLengthPanel()->getRows();
    rows.append(song("40"));
    rows.append(song("25"));
    rows.append(song("12"));
    EXPECT_TRUE(page->canLeave(true));
    EXPECT_EQ(result->getSlideshowMode(), 2);
    EXPECT_EQ(storedSongs(), (std::vector<std::string>{"40", "25", "12"}));

    // The second moves up; the first row stays where it is on a further Move Up.
    rows.selectOnly(1);
    click("MoveUp");
    // The selection has to follow the moved song to row 0, where a further move does nothing. If
    // it stayed on row 1, this click would swap the two songs back to 40, 25, 12.
    click("MoveUp");
    ASSERT_TRUE(page->canLeave(true));
    EXPECT_EQ(storedSongs(), (std::vector<std::string>{"25", "40", "12"}));
    rows.selectOnly(2);
    // The counterpart at the other end: the last row has nowhere to go, so the order stays.
    click("MoveDown");
    ASSERT_TRUE(page->canLeave(true));
    EXPECT_EQ(storedSongs(), (std::vector<std::string>{"25", "40", "12"}));

    // Deleting rows removes exactly the songs they show.
    rows.selectOnly(0);
    // Rows 0 and 2 are chosen with a gap between them. Removing row 0 first shifts the other to
    // row 1, so deletion by stale indexes would take the wrong song. The list's text and the
    // stored song are both checked, as they could drift apart.
    select(2);
    click("DeleteMusic");
    ASSERT_EQ(rows.getCount(), 1);
    EXPECT_EQ(rows.getList()->GetItemText(0), "40");
    EXPECT_EQ(rows.getRowCopy(0)->getDisplayName(), "40");
    EXPECT_EQ(rows.getList()->GetItemText(0, 1), "00:40");
    ASSERT_TRUE(page->canLeave(true));
    EXPECT_EQ(storedSongs(), std::vector<std::string>{"40"});
}

// A refusal must leave the result untouched, so its mode is still 0 and not 2. Going back is
// allowed without songs, or the user would be caught on the page.
TEST_F(SlideshowModePage, TheMusicModeWithoutMusicIsRefused) {
    CBoxHook boxes;
    page->selectMode(1);
    EXPECT_FALSE(page->canLeave(true));
    EXPECT_EQ(boxes.captions, std::vector<std::string>{"Track missing"});
    EXPECT_EQ(result->getSlideshowMode(), 0);
    EXPECT_TRUE(page->canLeave(false));
}

// The argument tells the direction: true on arriving forwards, which leaves the rows empty, and
// false on coming back, which fills them from the result.
TEST_F(SlideshowModePage, GoingBackReloadsTheMusicTheResultHolds) {
    result->setMusicItems({song("7"), song("9")});
    page->onShown(true);
    EXPECT_EQ(page->getMusicLengthPanel()->getRows().getCount(), 0);
    page->onShown(false);
    EXPECT_EQ(page->getMusicLengthPanel()->getRows().getCount(), 2);
    EXPECT_EQ(page->getMusicLengthPanel()->getRows().getList()->GetItemText(1), "9");
}

TEST_F(SlideshowModePage, FixedLengthsAsPresetOrTyped) {
    page->selectMode(2);
    auto* panel = page->getTimeLengthPanel();
    EXPECT_FALSE(panel->getLengthText()->IsEnabled());
    EXPECT_TRUE(page->canLeave(true));
    EXPECT_EQ(result->getSlideshowMode(), 3);
    EXPECT_EQ(result->getFixedLengthChoice(), 0);

    panel->getPresetButtons()[6]->SetValue(true);
    EXPECT_TRUE(page->canLeave(true));
    EXPECT_EQ(result->getFixedLengthChoice(), 6);

    panel->getManualButton()->SetValue(true);
    // Setting a radio button from code sends no event, so it is sent by hand; the page enables the
    // length field and the unit in its handler.
    wxCommandEvent chosen(wxEVT_RADIOBUTTON, panel->getManualButton()->GetId());
    chosen.SetEventObject(panel->getManualButton());
    panel->getManualButton()->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_TRUE(panel->getLengthText()->IsEnabled());
    EXPECT_TRUE(panel->getUnitChoice()->IsEnabled());

    // Unit 0 is seconds and unit 1 minutes: 2.5 minutes are 150 s. The upper limit of 86400 s is
    // itself accepted, also as 1440 minutes, while 1441 minutes are 86460 s and refused. Spaces
    // around the number do not matter. Zero, negative, overflowing and empty input is refused, and
    // so is "nan", which a number parser may accept.
    struct Case {
        const char* text;
        int unit;
        bool accepted;
        double seconds;
    } cases[] = {
        {"2.5", 1, true, 150}, {"45", 0, true, 45}, {" 86400 ", 0, true, 86400}, {"1440", 1, true, 86400},
        {"abc", 0, false, 0},  {"0", 0, false, 0},  {"-5", 0, false, 0},         {"nan", 0, false, 0},
        {"1e400", 0, false, 0}, {"86401", 0, false, 0}, {"1441", 1, false, 0},   {"", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new hook for each case, so the boxes counted below belong to this text alone.
        CBoxHook boxes;
        // A marker that no accepted text can produce; it shows that a refused length is not
        // stored.
        result->setCustomLength(-1);
        panel->getLengthText()->ChangeValue(c.text);
        panel->getUnitChoice()->SetSelection(c.unit);
        EXPECT_EQ(page->canLeave(true), c.accepted);
        EXPECT_EQ(result->getSlideshowMode(), 3);
        // Choice 8 stands for the typed length, beside the presets. It is expected for refused
        // text as well, since just the length itself is held back.
        EXPECT_EQ(result->getFixedLengthChoice(), 8);
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(result->getCustomLength(), c.seconds);
            EXPECT_TRUE(boxes.captions.empty());
        } else {
            EXPECT_DOUBLE_EQ(result->getCustomLength(), -1);
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_EQ(boxes.texts[0], "Please enter a numeric value for the desired length.");
        }
    }
}

// Just the folder is created; the files are mere names, so the choice rests on the extension and
// not on the content. Case does not matter (B.WAV is kept) and the last extension counts
// (f.mp3.txt is not).
TEST(DroppedMusic, OnlyAudioFilesAreKeptFoldersAreNotSearched) {
    fs::create_directories(g_root / "album");
    struct Case {
        std::string name;
        bool kept;
    } cases[] = {{"a.mp3", true},     {"B.WAV", true},       {"c.wma", true},       {"d.tvlaudio", true},
                 {"g.ogg", true},     {"e.jpg", false},      {"f.mp3.txt", false},  {"noextension", false},
                 {"album", false}};
    wxArrayString paths;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        paths.Add(wxString::FromUTF8((g_root / c.name).string()));
        if (c.kept) expected.push_back(c.name);
    }
    const auto kept = med::droppedMusicFiles(paths);
    std::vector<std::string> names;
    for (int32_t i = 0; i < kept->getCount(); ++i)
        names.push_back(dynamic_cast<vesk::IURI*>(kept->get(i))->getFileName().toStdString());
    // Comparing whole lists also checks that the dropped order is kept.
    EXPECT_EQ(names, expected);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the tests, since the skin's pictures are decoded through these handlers.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_slideshowmode_test", g_root);
}
