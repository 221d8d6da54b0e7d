// The wizard's settings page: the pace from the energy, what is stored on leaving, the transition and
// Ken Burns choices and the debounced preview (its player replaced by a counter).
#include <gtest/gtest.h>

#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../../vesk/test/pump_support.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"
#include "med/controls/EditorControls.h"
#include "med/effects/SelectTransitionsDialog.h"
#include "med/controls/DivadAvidavWizard.h"
#include "med/wizards/SettingsPage.h"
#include "med_test_support.h"

namespace fs = std::filesystem;

namespace {

// Nothing else here assigns this path; main hands it to runInPrivateHome. Paths that use it are
// therefore built inside the fixture's methods, not in static initialisers, which would run before
// main.
fs::path g_root;
// One application serves every test of the fixture. It is made once and kept, so whatever a test
// changes in it, such as the filter of the plugin catalogue, is still there for the next test.
vesk::P<med::CDivadAvidavApp> g_app;
using Page = med::CNewProjectWizard::CSettingsPage;

// Mode 1 has no length to fill, so the count is -1 and the durations fall evenly with the energy:
// the picture from 6 to 1 s, the transition from 2.5 to 0.5 s. In the other modes the count
// pictures and the count - 1 transitions between them fill the total: 15 * 2.68 + 14 * 1.4142857 =
// 60, or 2 * 28.5 + 3 = 60. Without transitions 30 * 2 = 60.
TEST(SettingsPageDurations, FromTheModeTheLengthAndTheEnergy) {
    struct Case {
        int mode;
        double total;
        int energy;
        bool transitions;
        int count;
        double picture, transition;
    } cases[] = {
        {1, 0, 0, true, -1, 6, 2.5},
        {1, 0, 50, true, -1, 3.5, 1.5},
        {1, 0, 100, true, -1, 1, 0.5},
        {3, 60, 50, true, 15, 2.68, 1.4142857},
        {3, 60, 50, false, 30, 2, 0},
        {3, 60, 0, true, 2, 28.5, 3},
        {2, 30, 100, false, 30, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.total << " " << c.energy << " " << c.transitions);
        const Page::Durations d = Page::computeDurations(c.mode, c.total, c.energy, c.transitions);
        EXPECT_EQ(d.count, c.count);
        // The table rounds to seven decimals (9.9 / 7 is written 1.4142857), so an exact
        // comparison would fail.
        EXPECT_NEAR(d.picture, c.picture, 1e-6);
        EXPECT_NEAR(d.transition, c.transition, 1e-6);
    }
}

// Stands in for the real page in the fixture: the timer, the choices and the description building
// are the page's own, and just the two calls that would start and stop a player are replaced.
class CCountingPage : public Page {
public:
    using Page::Page;
    int plays = 0;
    std::vector<wxString> videos;

protected:
    void playPreview(const wxString& video, const wxString&) override {
        ++plays;
        videos.push_back(video);
    }
    void stopPreview() override {}
};

class SettingsPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The application outlives the suite's set-up, so a repeated run of the suite in one
        // process reuses it instead of initialising a second one.
        if (g_app) return;
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        // The global is set before onInit, so code that looks the application up during
        // initialisation finds this one. The log and the language are also in place by then; the
        // tests compare English labels.
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
        // The skin is made from the application on first use; tests that hide the application need it made.
        ASSERT_TRUE(vesk::getGlobal<med::CSkinManager>());
        // The transition rows and the pool come from this catalogue, so it has to be loaded before
        // SetUp builds a page.
        if (g_app->getPluginManager() && !g_app->getPluginManager()->isLoaded()) g_app->getPluginManager()->load();
    }
    void SetUp() override {
        // The length of a song is read from its file name: "30.mp3" lasts 30 s. No audio file has
        // to exist, and ToCDouble expects a decimal point whatever the locale. The source is
        // static, so TearDown has to take it back.
        med::CMusicItem::setDurationSource([](const wxFileName& file) {
            double seconds = 0;
            file.GetName().ToCDouble(&seconds);
            return seconds;
        });
        wizard = new med::CDivadAvidavWizard();
        wizard->create(nullptr, wxID_ANY, "wizard");
        result = vesk::create<med::CNewProjectWizardResult>();
        page = new CCountingPage(wizard, result);
    }
    void TearDown() override {
        wizard->Destroy();
        // Destroy can leave the deletion of a window to the event loop, so the events are pumped
        // before the next test starts. The duration source is reset after that, so anything still
        // handled here can use it.
        vesk::test::pumpUntilQuiet(true);
        med::CMusicItem::setDurationSource(nullptr);
    }
    // Delivers the timer's tick at once instead of waiting for the interval. The timer is stopped
    // first, or its real tick could start a second preview. The assertion inside ends just this
    // helper, not the calling test.
    void fireTimer() {
        ASSERT_TRUE(page->getPreviewTimer()->IsRunning());
        page->getPreviewTimer()->Stop();
        wxTimerEvent tick(*page->getPreviewTimer());
        page->GetEventHandler()->ProcessEvent(tick);
    }
    // The choice lists plain random first, then the rows for categories, then one row for each
    // single transition, and no transition last.
    int noneRow() const { return int(page->getTransitionChoice()->GetCount()) - 1; }
    // The file is only named, not created; its name carries the length for the duration source.
    vesk::P<med::CMusicItem> song(const std::string& seconds) {
        return vesk::create<med::CMusicItem>(wxFileName((g_root / (seconds + ".mp3")).string()), 0.0, 1.0);
    }

    // Built with the fixture, before SetUp makes the windows, and gone after TearDown, so the
    // pixel distances in the tests are measured at one fixed resolution.
    med::test::ScopedDpi dpi{96};
    med::CDivadAvidavWizard* wizard = nullptr;
    vesk::P<med::CNewProjectWizardResult> result;
    CCountingPage* page = nullptr;
};

// The rectangle of a window in the page's coordinates.
wxRect onPage(wxWindow* window, wxWindow* page) {
    wxRect rect = window->GetRect();
    for (wxWindow* parent = window->GetParent(); parent && parent != page; parent = parent->GetParent())
        rect.Offset(parent->GetPosition());
    return rect;
}

TEST_F(SettingsPage, TheSliderAndTheDropListsHaveTheirLabels) {
    // The page is not shown by a running wizard here, so it gets a size and a layout by hand; the
    // rectangles below mean nothing before that.
    page->SetSize(wxSize(640, 460));
    page->Layout();
    auto label = [&](const char* name) { return dynamic_cast<wxStaticText*>(page->FindWindow(name)); };
    const struct {
        const char* name;
        const char* text;
    } texts[] = {{"EnergyLabelLow", "Calm"},      {"EnergyLabelNormal", "Normal"}, {"EnergyLabelHigh", "Lively"},
                 {"TransitionLabel", "Transition"}, {"KenBurnsLabel", "Ken Burns"}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        wxStaticText* text = label(t.name);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetLabel(), t.text);
        EXPECT_TRUE(text->IsShown());
        // Wide enough for its text.
        EXPECT_GE(text->GetSize().x, text->GetTextExtent(text->GetLabel()).x);
    }
    // The paces lie under the slider, from its left end to its right end.
    const wxRect slider = onPage(page->getEnergySlider(), page);
    const wxRect low = onPage(label("EnergyLabelLow"), page), normal = onPage(label("EnergyLabelNormal"), page),
                 high = onPage(label("EnergyLabelHigh"), page);
    for (const wxRect& pace : {low, normal, high}) {
        EXPECT_GE(pace.GetTop(), slider.GetBottom());
        EXPECT_LT(pace.GetTop(), slider.GetBottom() + 20);
        EXPECT_GE(pace.GetLeft(), slider.GetLeft() - 10);
        EXPECT_LE(pace.GetRight(), slider.GetRight() + 10);
    }
    // GetRight is the last column inside the rectangle. The + 1 lets neighbours share one column:
    // a right edge of 100 passes with a left edge of 100 and fails with 99.
    EXPECT_LT(low.GetRight(), normal.GetLeft() + 1);
    EXPECT_LT(normal.GetRight(), high.GetLeft() + 1);
    // Each drop list follows its label on one row, and both fit the page.
    for (const auto& [name, list] : {std::pair{"TransitionLabel", static_cast<wxWindow*>(page->getTransitionChoice())},
                                     std::pair{"KenBurnsLabel", static_cast<wxWindow*>(page->getKenBurnsChoice())}}) {
        SCOPED_TRACE(name);
        const wxRect text = onPage(label(name), page), box = onPage(list, page);
        EXPECT_LE(text.GetRight(), box.GetLeft());
        EXPECT_LT(box.GetLeft() - text.GetRight(), 20);
        // The label and the list may differ in height, so a row means that their vertical ranges
        // overlap, not that their tops are equal.
        EXPECT_TRUE(text.GetTop() < box.GetBottom() && box.GetTop() < text.GetBottom());
        EXPECT_LE(box.GetRight(), page->GetClientSize().x);
    }
}

// SetValue on a slider sends no event, so the handler is called after each step. Every change may
// only arm the timer again; the preview starts at the tick, once for the four changes.
TEST_F(SettingsPage, ManyChangesStartOnePreview) {
    result->setSlideshowMode(3);
    page->onShown(true);
    for (int v : {10, 20, 30, 40}) {
        page->getEnergySlider()->SetValue(v);
        page->onEnergyChanged();
    }
    EXPECT_EQ(page->plays, 0);
    fireTimer();
    EXPECT_EQ(page->plays, 1);
    EXPECT_FALSE(page->getPreviewTimer()->IsRunning());
    // Kind 2 is the combined preview of pictures, movement and transition; a single transition
    // gives kind 0.
    EXPECT_EQ(page->getPreviewKind(), 2);
}

// Length choice 2 yields 60 s here. With no transition to fit in, energy 50 gives 60 / 2 = 30
// pictures, as in the table of durations, and the stored transition lasts 0 s.
TEST_F(SettingsPage, NoneLeavesThePreviewStoppedAndTheRandomButtonOff) {
    result->setSlideshowMode(3);
    result->setFixedLengthChoice(2);
    page->getEnergySlider()->SetValue(50);
    page->getTransitionChoice()->SetSelection(noneRow());
    page->onTransitionChoice();
    EXPECT_FALSE(page->getPreviewTimer()->IsRunning());
    EXPECT_FALSE(page->getRandomTransitionsButton()->IsEnabled());
    EXPECT_EQ(page->getRecommendedPicValue(), 30);
    EXPECT_DOUBLE_EQ(page->getPictureDuration(), 2);
    EXPECT_TRUE(page->canLeave(true));
    EXPECT_EQ(result->getTransitionMode(), 0);
    EXPECT_EQ(result->getRecommendedPictureCount(), 30);
    EXPECT_DOUBLE_EQ(result->getTransitionDuration(), 0);

    // Going back to random has to undo both effects of the last row: the button works again and a
    // preview is waiting.
    page->getTransitionChoice()->SetSelection(0);
    page->onTransitionChoice();
    EXPECT_TRUE(page->getRandomTransitionsButton()->IsEnabled());
    EXPECT_TRUE(page->getPreviewTimer()->IsRunning());
}

TEST_F(SettingsPage, ACategoryRowMakesThePoolThatCategorysOfferedTransitions) {
    const auto plugins = g_app->getPluginManager();
    ASSERT_TRUE(plugins);
    wxString category;
    for (int i = 0; i < plugins->getCategoryCount() && category.empty(); ++i) category = plugins->getCategoryName(i);
    if (category.empty()) GTEST_SKIP() << "the catalogue has no named category";
    int row = -1;
    for (unsigned i = 0; i < page->getTransitionChoice()->GetCount(); ++i)
        if (page->getTransitionChoice()->GetString(i) == "Random from: " + category) row = int(i);
    // Row 0 is the plain random row and -1 means no match, so a category has to be found further
    // down.
    ASSERT_GT(row, 0);
    page->getTransitionChoice()->SetSelection(row);
    page->onTransitionChoice();
    ASSERT_FALSE(page->getTransitionPool().empty());
    for (const auto& transition : page->getTransitionPool()) {
        EXPECT_EQ(transition->getCategoryText(), category);
        EXPECT_TRUE(transition->getUseOnly() == 0 || transition->getUseOnly() == 2);
    }
    // The catalogue shows everything again afterwards.
    plugins->showAllItems();
    // The count is taken from the unfiltered catalogue. Choosing row 0 makes the page gather its
    // pool again, and a filter left behind by that would lower the count.
    const int all = plugins->getTransitionCount();
    page->getTransitionChoice()->SetSelection(0);
    page->onTransitionChoice();
    EXPECT_EQ(plugins->getTransitionCount(), all);
    EXPECT_TRUE(page->canLeave(true));
    EXPECT_EQ(result->getTransitionMode(), 1);
}

TEST_F(SettingsPage, BackStoresOnlyTheMusicForwardEverything) {
    result->setSlideshowMode(1);
    result->setMusicItems({song("30"), song("20")});
    page->onShown(true);
    EXPECT_EQ(page->getRows().getCount(), 2);
    page->getRows().selectOnly(0);
    page->getRows().deleteSelected();
    // A level the slider did not supply serves as a marker: if going back stored the energy too,
    // -7 would be overwritten. The music is stored in either direction, so just the song of 20 s
    // is left.
    result->setEnergyLevel(-7);
    EXPECT_TRUE(page->canLeave(false));
    ASSERT_EQ(result->getMusicItems().size(), 1u);
    EXPECT_EQ(result->getMusicItems()[0]->getDisplayName(), "20");
    EXPECT_DOUBLE_EQ(result->getEnergyLevel(), -7);

    page->getEnergySlider()->SetValue(100);
    page->onEnergyChanged();
    EXPECT_TRUE(page->canLeave(true));
    EXPECT_DOUBLE_EQ(result->getEnergyLevel(), 100);
    EXPECT_DOUBLE_EQ(result->getPictureDuration(), 1);
    EXPECT_DOUBLE_EQ(result->getTransitionDuration(), 0.5);
    EXPECT_EQ(result->getRecommendedPictureCount(), -1);
    EXPECT_EQ(result->getKenBurnsMode(), 1);
    EXPECT_EQ(result->getFixedTransition(), nullptr);
}

TEST_F(SettingsPage, ASingleTransitionPreviewsItAlone) {
    // The single transitions stand between the category rows and the last row, one for each entry
    // of the pool. With 10 rows and 4 transitions the first is row 10 - 1 - 4 = 5. This holds
    // while the pool is still the full one a new page starts with.
    const int first = int(page->getTransitionChoice()->GetCount()) - 1 - int(page->getTransitionPool().size());
    if (page->getTransitionPool().empty()) GTEST_SKIP() << "the catalogue offers no transition";
    page->getTransitionChoice()->SetSelection(first);
    page->onTransitionChoice();
    EXPECT_EQ(page->getPreviewKind(), 0);
    EXPECT_FALSE(page->getRandomTransitionsButton()->IsEnabled());
    fireTimer();
    EXPECT_EQ(page->plays, 1);
    EXPECT_TRUE(page->canLeave(true));
    EXPECT_EQ(result->getTransitionMode(), 2);
    EXPECT_EQ(result->getFixedTransition(), page->getTransitionPool()[0]);
}

// The track and filter lines of a description, the program folder written as "BIN".
std::string outline(const wxString& xml) {
    std::string out;
    wxString text = xml;
    text.Replace(MED_BIN_DIR, "BIN");
    for (const wxString& line : wxSplit(text, '\n')) {
        const wxString trimmed = line.Strip(wxString::both);
        if (trimmed.StartsWith("<track ") || trimmed.StartsWith("<filter ") || trimmed.Contains("name=\"first\""))
            out += trimmed.utf8_string() + "\n";
        if (trimmed.StartsWith("</videotracklist")) break;
    }
    return out;
}

// Mode 3 with length choice 2 and energy 50 is the 60 s row of the durations table. The numbers
// are written with six digits, so 2.68 - 1.4142857 appears as 1.26571. The expected text also
// relies on the blinds transition being first in the pool.
TEST_F(SettingsPage, TheCombinedPreviewOverlapsThePicturesByTheTransition) {
    if (page->getTransitionPool().empty() || page->getKenBurnsChoice()->GetCount() < 2) GTEST_SKIP() << "no effects";
    result->setSlideshowMode(3);
    result->setFixedLengthChoice(2);
    const int first = int(page->getTransitionChoice()->GetCount()) - 1 - int(page->getTransitionPool().size());
    page->getTransitionChoice()->SetSelection(first);
    page->onTransitionChoice();
    page->getKenBurnsChoice()->SetSelection(1);
    page->onKenBurnsChoice();
    page->getEnergySlider()->SetValue(50);
    page->onEnergyChanged();
    ASSERT_EQ(page->getPreviewKind(), 2);
    // D = 2.68 s, d = 1.4142857 s: the second picture and the transition start at D - d.
    wxString video, audio;
    ASSERT_TRUE(page->buildPreviewTracklists(2, video, audio));
    EXPECT_EQ(outline(video),
              "<track duration=\"2.68\" start=\"0\" index=\"-100000\" enabled=\"1\">\n"
              "<filter duration=\"2.68\" src=\"kenburns/transition_kenburns.m3danim\">\n"
              "<uri name=\"first\" value=\"file://BIN/skins/default/preview_transition_first_image.jpg\" />\n"
              "<track duration=\"2.68\" start=\"1.26571\" index=\"-99999\" enabled=\"1\">\n"
              "<filter duration=\"2.68\" src=\"kenburns/transition_kenburns.m3danim\">\n"
              "<uri name=\"first\" value=\"file://BIN/skins/default/preview_transition_second_image.jpg\" />\n"
              "<track duration=\"1.41429\" start=\"1.26571\" index=\"0\" enabled=\"1\">\n"
              "<filter duration=\"1.41429\" src=\"blinds/transition_blinds.m3danim\">\n");
}

TEST_F(SettingsPage, TheRandomTransitionsButtonReplacesThePoolAndSelectsRandom) {
    struct CHook : wxModalDialogHook {
        CHook() { Register(); }
        ~CHook() override { Unregister(); }
        // Any return value other than wxID_NONE keeps the dialog from opening and becomes the
        // result of ShowModal, so the button's handler goes on as if OK had been pressed.
        int Enter(wxDialog* dialog) override {
            auto* chooser = dynamic_cast<med::CSelectRandomTransitionsDialog*>(dialog);
            if (!chooser) return wxID_OK;
            wxCommandEvent none(wxEVT_MENU, med::CSelectRandomTransitionsDialog::kUncheckAllId);
            chooser->GetEventHandler()->ProcessEvent(none);
            chooser->getCheckList()->Check(1, true);
            // Check changes the box without sending an event, so the chooser is told of the change
            // separately.
            chooser->setItemChecked(1, true);
            picked = chooser->getPlugins().at(1);
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}
        vesk::P<med::CPluginItem> picked;
    } hook;
    // The hook picks the entry at index 1, so at least two transitions are needed.
    if (page->getTransitionPool().size() < 2) GTEST_SKIP() << "too few transitions";
    // Starts away from row 0, so that the selection found there at the end was made by the button.
    page->getTransitionChoice()->SetSelection(1);
    page->onTransitionChoice();
    wxCommandEvent click(wxEVT_BUTTON, Page::kRandomTransitionsId);
    click.SetEventObject(page->getRandomTransitionsButton());
    page->getRandomTransitionsButton()->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(hook.picked);
    EXPECT_EQ(page->getTransitionChoice()->GetSelection(), 0);
    ASSERT_TRUE(page->canLeave(true));
    EXPECT_EQ(result->getTransitionMode(), 1);
}

// The page reads its choices while it is constructed, so the application is hidden just for that
// time. What remains is one Ken Burns row and two transition rows, random and none. The second
// page belongs to the same wizard and goes with it.
TEST_F(SettingsPage, WithoutEffectsTheCombinedPreviewMovesNothing) {
    CCountingPage* bare = nullptr;
    {
        // No catalogue and no templates while the choices are filled.
        med::test::ScopedGlobal<med::CDivadAvidavApp> noApplication(nullptr);
        bare = new CCountingPage(wizard, result);
    }
    EXPECT_EQ(bare->getKenBurnsChoice()->GetCount(), 1u);
    EXPECT_EQ(bare->getTransitionChoice()->GetCount(), 2u);
    wxString video, audio;
    ASSERT_TRUE(bare->buildPreviewTracklists(2, video, audio));
    EXPECT_EQ(video.Find("kenburns"), wxNOT_FOUND);
    // In the combined description the transition's track has index 0 and the pictures have large
    // negative ones, so the quoted text matches the transition alone.
    EXPECT_EQ(video.Find("index=\"0\""), wxNOT_FOUND) << "no transition track";
}

}  // namespace

int main(int argc, char** argv) {
    // The image handlers have to be registered before the application loads its skin pictures.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_settingspage_test", g_root);
}
