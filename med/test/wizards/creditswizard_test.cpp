// The credits wizard: its first three pages carry their choices through a credits result, the wizard
// pre-fills the following pages from the movie's credits at the chosen position, edits start on the
// type's editor page, Cancel leaves the item alone, an unusable picture keeps the background page, and
// that page previews sample credits on the chosen background.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/radiobut.h>
#include <wx/sstream.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include "graphics/ImageElement.h"
#include "graphics/components/View.h"
#include "med/wizards/CreditsWizardEditFadingPage.h"
#include "med/wizards/CreditsWizardEditScrollingPage.h"
#include "med/wizards/CreditsWizardEditPagesList.h"
#include "med/wizards/CreditsWizardSelectPages.h"
#include "med/services/DivadAvidavApp.h"
#include "med/controls/EditorButtons.h"
#include "med_test_support.h"
#include "credits_test_support.h"
#include "modal_test_support.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace {

using med::test::xmlOf;
using med::test::click;
using med::test::toggle;

using Wizard = med::CCreditsWizard;
// Passed to runInPrivateHome in main and an empty path until then. The preview test writes its own
// picture under it, so nothing is put beside the skin files.
std::filesystem::path g_root;
// One application serves every test of the suite. SetUpTestSuite fills it, and it is not released
// before the program ends.
vesk::P<med::CDivadAvidavApp> g_app;

// Queued events are handed out by the application, which the pump leaves to the loop it runs in.
bool waitFor(const std::function<bool()>& done) {
    // The predicate hands out pending events before it looks at the condition, so a condition that
    // waits for a queued event can turn true in the same round.
    return vesk::test::pumpEvents(
        [&] {
            if (wxTheApp) wxTheApp->ProcessPendingEvents();
            return done();
        },
        30000, true);
}

// The wizard gets a pointer to this listener. Each picture request returns a newly allocated
// bitmap that the class keeps no pointer to and never deletes.
class CFakeMovie : public med::ICreditsWizardImagePreviewListener {
public:
    double getMovieLength() override { return 60; }
    wxBitmap* getMoviePicture(double) override { return new wxBitmap(64, 36, 24); }
};

// The 16 by 9 image is laid over a box 100 wide and 100 * 9 / 16 = 56.25 high, so it is scaled
// without distortion.
vesk::P<graphics::CGraphicDocument> colourPage(const wxColour& colour) {
    wxImage image(16, 9);
    image.SetRGB(wxRect(0, 0, 16, 9), colour.Red(), colour.Green(), colour.Blue());
    auto page = vesk::create<graphics::CGraphicDocument>();
    page->addElement(vesk::create<graphics::CGraphicImage>(wxBitmap(image), graphics::CRectD(0, 0, 100, 56.25)));
    return page;
}

// Makes credits of type 1 (fading) at position 0 (beginning) or 1 (end). The colours repeat after
// three pages: a fourth page, i = 3, would be red again because 3 % 3 is 0. The colour background
// and the switched-off fade are values the tests look for later, to see that they came from here.
vesk::P<med::CCreditsWizardResult> fadingCredits(int pages, int position) {
    auto result = med::createCreditsWizardResult();
    result->setType(1);
    result->setPosition(position);
    result->setDuration(12);
    result->setColourBackground(wxColour(10, 20, 30));
    result->setFadeInOut(false);
    const wxColour colours[] = {*wxRED, *wxGREEN, *wxBLUE};
    for (int i = 0; i < pages; ++i) result->addDocument(colourPage(colours[i % 3]));
    return result;
}

// Each test gets a wizard of its own, while the application is shared. A test may therefore leave
// its wizard in any state, but application settings it changes stay for the next one.
class CreditsWizardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // GoogleTest calls this again for each round of a repeated run; the check keeps the
        // application that is already there.
        if (g_app) return;
        // Both hooks are installed before the application is made, so that an assertion or a
        // logged error during its start is caught as well.
        med::test::failOnWxAssertions();
        med::test::failOnWxLogErrors();
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        // The language is set before onInit because tests compare English texts, such as the tile
        // names and the message about the background image.
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
    }
    void SetUp() override {
        // Set again for each test, before the wizard is built, because the application and its
        // aspect mode outlive a single test.
        g_app->setAspectMode(1);
        m_wizard = new Wizard(nullptr, &m_movie);
        // Messages are collected instead of shown. A real box would wait for an answer in the
        // middle of the scripted steps, and the picture test counts the entries.
        m_wizard->getBackgroundPage()->setMessagePresenter(
            [this](const wxString& message, const wxString&) { m_messages.push_back(message); });
        // Any question of the fading page is answered with No at once, so no box interrupts the
        // steps.
        m_wizard->getFadingPage()->setQuestionPresenter([](const wxString&, const wxString&) { return wxID_NO; });
    }
    void TearDown() override {
        // A top-level window is deleted only once events are processed. The pump lets that happen
        // while m_movie and m_messages, which the wizard refers to, still exist.
        m_wizard->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
    Wizard::CSelectBackgroundPage& background() { return *m_wizard->getBackgroundPage(); }
    // The queued radio events of a load select the buttons once the loop runs.
    void settle(int kind, int direction) {
        // Waits until exactly one of the four background buttons and exactly one of the two scroll
        // buttons is on. For kind 1 and direction 0 that is off, on, off, off and then on, off. A
        // timeout is recorded as a failure, but the test goes on.
        EXPECT_TRUE(waitFor([&] {
            for (int i = 0; i < 4; ++i)
                if (background().getRadio(i)->GetValue() != (i == kind)) return false;
            return background().getScrollRadio(direction)->GetValue() &&
                   !background().getScrollRadio(1 - direction)->GetValue();
        })) << "kind " << kind << ", direction " << direction;
    }
    wxWindow* current() { return m_wizard->GetCurrentPage(); }
    // Goes through the real button, so that a page can refuse to be left. On the last page the
    // same click finishes the wizard, or confirms the edit.
    void next() { click(m_wizard->getNextButton()); }
    void back() { click(m_wizard->getBackButton()); }

    // Declared in the fixture because the wizard holds its address for as long as it lives.
    CFakeMovie m_movie;
    // Owned through wx: TearDown calls Destroy, and the pointer must never be deleted directly.
    Wizard* m_wizard = nullptr;
    std::vector<wxString> m_messages;
};

// Each row: a result the three pages load, then store into a fresh result.
struct RoundTrip {
    const char* name;
    // The numbers are those the result returns. Type: 0 scrolling, 1 fading. Position: 0
    // beginning, 1 end. Background: 0 picture, 1 colour, 2 gradient, 3 transparent. Direction: 1
    // top to bottom, 0 bottom to top.
    int type, position, background, direction;
    bool fade;
};

TEST_F(CreditsWizardTest, TheFirstThreePagesStoreWhatTheyLoaded) {
    const wxString picture = wxFileName(wxString(MED_BIN_DIR) + "/skins/default/gradient.png").GetFullPath();
    const RoundTrip rows[] = {
        {"scrolling, start, colour, top to bottom", 0, 0, 1, 1, true},
        {"fading, end, gradient, no fade", 1, 1, 2, 0, false},
        {"scrolling, end, picture", 0, 1, 0, 0, true},
        {"fading, start, transparent", 1, 0, 3, 1, false},
    };
    // All rows run through the same wizard, so each load must also replace whatever the row before
    // left on the pages.
    for (const RoundTrip& row : rows) {
        SCOPED_TRACE(row.name);
        auto loaded = med::createCreditsWizardResult();
        loaded->setType(row.type);
        loaded->setPosition(row.position);
        loaded->setFadeInOut(row.fade);
        row.direction ? loaded->setTopToBottom() : loaded->setBottomToTop();
        const wxColour colour(200, 100, 50);
        switch (row.background) {
            case 0: loaded->setImageBackground(wxFileName(picture)); break;
            case 1: loaded->setColourBackground(colour); break;
            case 2: loaded->setGradientBackground(colour, wxFileName(picture)); break;
            default: loaded->setTransparentBackground(); break;
        }
        // Every page loads, the editors included, although only the first three are stored and
        // checked below.
        for (auto* page : m_wizard->getCreditsPages()) page->loadFromResult(loaded.get());
        if (row.background == 0) { EXPECT_EQ(background().getImageField()->GetValue(), picture); }
        // Storing must wait for this. Before the queued radio events have run, the buttons may
        // still show the choice of the row before.
        settle(row.background, row.direction);
        EXPECT_EQ(background().getScrollRadio(0)->IsShown(), row.type == 0) << "fading credits do not scroll";

        auto stored = med::createCreditsWizardResult();
        // A fresh result already has type 0, so a page that stored nothing would pass for the
        // scrolling rows. Starting from 7, which no row uses, shows that the type was really
        // written.
        stored->setType(7);
        m_wizard->getPositionPage()->storeToResult(stored.get());
        m_wizard->getTypePage()->storeToResult(stored.get());
        background().storeToResult(stored.get());
        EXPECT_EQ(stored->getType(), row.type);
        EXPECT_EQ(stored->getPosition(), row.position);
        EXPECT_EQ(stored->getBackground(), row.background);
        EXPECT_EQ(stored->getDirection(), row.direction);
        EXPECT_EQ(stored->getFadeInOut(), row.fade);
        // Only the colour and gradient backgrounds carry a colour, and only the picture and
        // gradient ones carry a file, so each value is compared just for the kinds that were given
        // it.
        if (row.background == 1 || row.background == 2) { EXPECT_EQ(stored->getColor(), colour); }
        if (row.background == 0 || row.background == 2) { EXPECT_EQ(stored->getImageUri().GetFullPath(), picture); }
    }
}

// Finish and every page change store and load the pages in this order.
TEST_F(CreditsWizardTest, PagesStoreInTheOrderPositionTypeBackgroundScrollingFading) {
    std::vector<wxWindow*> expected = {m_wizard->getPositionPage(), m_wizard->getTypePage(),
                                       m_wizard->getBackgroundPage()};
    // The scrolling page may be null. It is then left out of the expected order instead of
    // standing there as a null entry.
    if (m_wizard->getScrollingPage()) expected.push_back(m_wizard->getScrollingPage());
    expected.push_back(m_wizard->getFadingPage());
    std::vector<wxWindow*> order;
    // The pages come as pointers to another base class. The cast turns them into the window
    // pointers the expected list holds; a page that is no window would give null and fail the
    // comparison.
    for (auto* page : m_wizard->getCreditsPages()) order.push_back(dynamic_cast<wxWindow*>(page));
    EXPECT_EQ(order, expected);
}

TEST_F(CreditsWizardTest, ChoiceButtonsStayExclusiveAndATimeStampLeavesThePosition) {
    auto& type = *m_wizard->getTypePage();
    toggle(type.getFadingButton());
    // The second click is the point here: an ordinary toggle button would go off again and leave
    // neither type chosen.
    toggle(type.getFadingButton());
    EXPECT_TRUE(type.getFadingButton()->GetValue()) << "clicking the pressed button keeps it pressed";
    EXPECT_FALSE(type.getScrollingButton()->GetValue());
    toggle(type.getScrollingButton());
    EXPECT_TRUE(type.getScrollingButton()->GetValue());
    EXPECT_FALSE(type.getFadingButton()->GetValue());

    auto& position = *m_wizard->getPositionPage();
    toggle(position.getEndButton());
    EXPECT_TRUE(position.isEndPosition());
    auto stamp = med::createCreditsWizardResult();
    // Position 2 is neither beginning nor end. Loading it must leave the buttons as the click
    // before set them, with End pressed.
    stamp->setPosition(2);
    position.loadFromResult(stamp.get());
    EXPECT_TRUE(position.getEndButton()->GetValue());
    EXPECT_FALSE(position.getStartButton()->GetValue());
    toggle(position.getStartButton());
    EXPECT_FALSE(position.isEndPosition());

    // Both scroll buttons off store bottom to top.
    background().getScrollRadio(0)->SetValue(false);
    background().getScrollRadio(1)->SetValue(false);
    auto stored = med::createCreditsWizardResult();
    // Set to 1 first, so that the 0 expected below can only come from the page's store.
    stored->setTopToBottom();
    background().storeToResult(stored.get());
    EXPECT_EQ(stored->getDirection(), 0);
}

TEST_F(CreditsWizardTest, ThePictureOnlyChoicesAreNamedByTheLabelsBesideThem) {
    auto& type = *m_wizard->getTypePage();
    auto& position = *m_wizard->getPositionPage();
    const std::pair<common::components::wx::CBitmapToggleButton*, const char*> tiles[] = {
        {type.getScrollingButton(), "Scrolling page"},
        {type.getFadingButton(), "Fading pages"},
        {position.getStartButton(), "Beginning"},
        {position.getEndButton(), "End"}};
    for (const auto& [tile, name] : tiles) {
        // Stops at a missing tile, because the next two lines would dereference the null pointer.
        ASSERT_TRUE(tile) << name;
        EXPECT_EQ(tile->GetToolTipText(), name);
        EXPECT_EQ(tile->accessibleName(), name);
    }
}

TEST_F(CreditsWizardTest, NewEndCreditsShowTheMoviesEndCreditsAndFinishStoresThem) {
    // The two results differ in page count, one against three, so the count on the editor page
    // tells which of them the wizard took.
    auto start = fadingCredits(1, 0);
    auto end = fadingCredits(3, 1);
    auto result = med::createCreditsWizardResult();
    bool finished = false;
    // runNew does not return until the wizard closes, so the steps have to be handed over before
    // it is called. A failing ASSERT inside leaves only this lambda, not the test.
    med::test::WhileModal steps(m_wizard, [&] {
        ASSERT_EQ(current(), m_wizard->getPositionPage());
        // The choice of position decides which credits fill the later pages, so it has to be made
        // before the first Next.
        toggle(m_wizard->getPositionPage()->getEndButton());
        next();
        ASSERT_EQ(current(), m_wizard->getTypePage());
        EXPECT_TRUE(m_wizard->getTypePage()->getFadingButton()->GetValue()) << "the end credits are fading";
        next();
        ASSERT_EQ(current(), m_wizard->getBackgroundPage());
        settle(1, 0);  // the end credits' colour background
        EXPECT_FALSE(background().getFadeCheckBox()->GetValue());
        next();
        ASSERT_EQ(current(), m_wizard->getFadingPage());
        EXPECT_EQ(m_wizard->getFadingPage()->getPagesList()->getPageCount(), 3);
        next();  // the last page: Finish
    });
    finished = m_wizard->runNew(start, end, result.get());
    ASSERT_TRUE(finished);
    EXPECT_EQ(result->getPosition(), 1);
    EXPECT_EQ(result->getType(), 1);
    EXPECT_EQ(result->getBackground(), 1);
    EXPECT_EQ(result->getColor(), wxColour(10, 20, 30));
    EXPECT_EQ(result->getDocumentCount(), 3);
    // Compares addresses, not contents: the stored document must be another object than the one in
    // the movie's end credits, so that later edits of one leave the other alone.
    EXPECT_EQ(end->getDocument(0).get() == result->getDocument(0).get(), false) << "the new credits own copies";
}

// Only end credits are given, and they are fading. The scrolling type after choosing the beginning
// shows that the wizard does not fall back on the credits of the other position.
TEST_F(CreditsWizardTest, APositionWithoutCreditsGivesTheDefaultsOfThatPosition) {
    auto result = med::createCreditsWizardResult();
    med::test::WhileModal steps(m_wizard, [&] {
        toggle(m_wizard->getPositionPage()->getStartButton());
        next();
        ASSERT_EQ(current(), m_wizard->getTypePage());
        EXPECT_TRUE(m_wizard->getTypePage()->getScrollingButton()->GetValue());
        click(m_wizard->getCancelButton());
    });
    EXPECT_FALSE(m_wizard->runNew(nullptr, fadingCredits(1, 1), result.get()));
    EXPECT_EQ(result->getType(), 0) << "a cancelled wizard writes nothing";
}

TEST_F(CreditsWizardTest, EditingFadingCreditsStartsOnTheirEditorAndCancelKeepsTheItem) {
    auto item = fadingCredits(2, 1);
    // The item is both the source and the target of the edit, so an unchanged copy of its XML is
    // needed to tell whether anything was written to it.
    const std::string before = xmlOf(*item);
    med::test::WhileModal steps(m_wizard, [&] {
        ASSERT_EQ(current(), m_wizard->getFadingPage());
        // An edit opens directly on the editor, so there is no page to go back to, and Next serves
        // as Ok.
        EXPECT_FALSE(m_wizard->getBackButton()->IsShown());
        EXPECT_EQ(m_wizard->getNextButton()->GetLabel(), "Ok");
        for (const char* name : {"m_staticText156", "DurationTextField", "m_staticText157"})
            EXPECT_FALSE(wxWindow::FindWindowByName(name, m_wizard->getFadingPage())->IsShown()) << name;
        auto* fading = m_wizard->getFadingPage();
        // Two kinds of change are made before Cancel: a new element on an existing page and a
        // whole new page. Either would appear in the XML if the wizard edited the item's own
        // documents.
        fading->getCurrentPage()->addElement(vesk::create<graphics::CGraphicImage>());
        fading->addNewPage();
        click(m_wizard->getCancelButton());
    });
    EXPECT_FALSE(m_wizard->runWizard(nullptr, item, item.get(), true));
    EXPECT_EQ(xmlOf(*item), before);
}

// The wizard's buttons are drawn, so wx's own dialog finds no Cancel button for Escape.
TEST_F(CreditsWizardTest, EscapeClosesTheEditorAsCancelDoes) {
    auto item = fadingCredits(2, 1);
    const std::string before = xmlOf(*item);
    med::test::WhileModal steps(m_wizard, [&] {
        // Gives Escape something to discard; without a change the XML comparison would prove
        // nothing.
        m_wizard->getFadingPage()->addNewPage();
        // The key event goes straight to the wizard, with the editor page named as its source, as
        // if the key had been pressed there.
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(m_wizard->getFadingPage());
        m_wizard->GetEventHandler()->ProcessEvent(escape);
    });
    EXPECT_FALSE(m_wizard->runWizard(nullptr, item, item.get(), true));
    EXPECT_EQ(xmlOf(*item), before);
}

TEST_F(CreditsWizardTest, EditModeOkStoresAndAnUnknownTypeShowsNothing) {
    // First, while the wizard was never shown: after a run, a late map event of the closed window may
    // still mark it shown.
    auto odd = fadingCredits(1, 0);
    // There is no editor for type 5, so runWizard has to return false without opening. No steps
    // are prepared here; a wizard that did open would have nobody to close it.
    odd->setType(5);
    const std::string before = xmlOf(*odd);
    EXPECT_FALSE(m_wizard->runWizard(nullptr, nullptr, odd.get(), true));
    EXPECT_FALSE(m_wizard->IsShown());
    EXPECT_EQ(xmlOf(*odd), before);

    auto item = fadingCredits(2, 1);
    med::test::WhileModal steps(m_wizard, [&] {
        m_wizard->getFadingPage()->addNewPage();
        next();
    });
    ASSERT_TRUE(m_wizard->runWizard(nullptr, item, item.get(), true));
    // The item had two pages and the steps added one, so Ok must leave three.
    EXPECT_EQ(item->getDocumentCount(), 3);
    EXPECT_EQ(item->getColor(), wxColour(10, 20, 30)) << "the background the item had";
}

// Neither position has credits, so the background page starts from the defaults: transparent and
// bottom to top.
TEST_F(CreditsWizardTest, APictureBackgroundWithoutAFileKeepsThePageBothWays) {
    auto result = med::createCreditsWizardResult();
    med::test::WhileModal steps(m_wizard, [&] {
        next();
        toggle(m_wizard->getTypePage()->getFadingButton());
        next();
        ASSERT_EQ(current(), m_wizard->getBackgroundPage());
        // Waits for the load's queued radio events first, since one that came late could undo the
        // picture choice made next.
        settle(3, 0);
        // Sends the page the event that a click on the picture button raises.
        wxCommandEvent pick(wxEVT_RADIOBUTTON, background().getRadio(0)->GetId());
        pick.SetEventObject(background().getRadio(0));
        background().GetEventHandler()->ProcessEvent(pick);
        // ChangeValue raises no text event, so the page has to read the field itself when it is
        // about to be left.
        background().getImageField()->ChangeValue("");
        next();
        EXPECT_EQ(current(), m_wizard->getBackgroundPage());
        back();
        EXPECT_EQ(current(), m_wizard->getBackgroundPage());
        // One message comes from the refused Next and one from the refused Back. The test stops on
        // another count, because the next line reads the first entry.
        ASSERT_EQ(m_messages.size(), 2u);
        EXPECT_EQ(m_messages[0], "Please select a valid background image.");
        background().getImageField()->ChangeValue(
            wxFileName(wxString(MED_BIN_DIR) + "/skins/default/gradient.png").GetFullPath());
        next();
        EXPECT_EQ(current(), m_wizard->getFadingPage());
        click(m_wizard->getCancelButton());
    });
    EXPECT_FALSE(m_wizard->runNew(nullptr, nullptr, result.get()));
}

// The preview's pixels once its fade is over.
wxImage previewPixels(graphics::components::CView* view) {
    // A running fade would mix the old and the new picture, and the colours measured would depend
    // on timing.
    view->stopTransition();
    const wxSize size = view->GetClientSize();
    wxBitmap target(size.x, size.y, 24);
    {
        // The inner block ends the life of the drawing context, which frees the bitmap before it
        // is converted to an image.
        wxMemoryDC dc(target);
        view->paint(dc);
    }
    return target.ConvertToImage();
}

// Each channel may differ by at most 7: for a red of 200, 207 passes and 208 does not. The point
// must lie inside the image.
bool near(const wxImage& image, int x, int y, const wxColour& colour) {
    return std::abs(image.GetRed(x, y) - colour.Red()) < 8 && std::abs(image.GetGreen(x, y) - colour.Green()) < 8 &&
           std::abs(image.GetBlue(x, y) - colour.Blue()) < 8;
}

// Counts a pixel only if all three channels exceed 240, so glyph edges blended with the background
// are left out: 250, 250, 200 does not count.
int whitePixels(const wxImage& image, const wxRect& area) {
    int count = 0;
    for (int y = area.y; y < area.GetBottom(); ++y)
        for (int x = area.x; x < area.GetRight(); ++x)
            if (image.GetRed(x, y) > 240 && image.GetGreen(x, y) > 240 && image.GetBlue(x, y) > 240) ++count;
    return count;
}

// The background page's preview: the sample text in white on the chosen background, a picture read once
// per path, and a picture that has gone since gives the bare canvas, never the dropped bitmap.
TEST_F(CreditsWizardTest, TheBackgroundPreviewShowsTheSampleTextOnTheChosenBackground) {
    graphics::components::CView* view = background().getPreviewView();
    ASSERT_NE(view, nullptr);
    // The points and areas probed below are pixels of a 320 by 180 view, and have to be changed
    // together with this size.
    view->SetSize(wxSize(320, 180));
    const wxString picture = wxFileName(wxString(g_root.string()), "credits-background.png").GetFullPath();
    {
        wxImage green(64, 36);
        // The test makes its own picture because it deletes the file later on.
        green.SetRGB(wxRect(0, 0, 64, 36), 20, 180, 40);
        ASSERT_TRUE(green.SaveFile(picture, wxBITMAP_TYPE_PNG));
    }
    // The sample lines stand at the top of their box, in the upper half.
    const wxRect kText(60, 10, 200, 70);
    // Loads a fresh result into the same page each time, so what the page remembers carries over
    // from call to call, and the later checks depend on that. It handles kinds 0, 1 and 3; the
    // gradient has no branch here.
    auto show = [&](int kind, const wxString& file) {
        auto result = med::createCreditsWizardResult();
        if (kind == 0) result->setImageBackground(wxFileName(file));
        if (kind == 1) result->setColourBackground(wxColour(200, 30, 40));
        if (kind == 3) result->setTransparentBackground();
        background().loadFromResult(result.get());
        settle(kind, 0);
        return previewPixels(view);
    };

    const wxImage colour = show(1, wxString());
    // The page fills the view but for the view's own margin.
    EXPECT_TRUE(near(colour, 20, 20, wxColour(200, 30, 40)));
    EXPECT_TRUE(near(colour, 300, 160, wxColour(200, 30, 40)));
    EXPECT_GT(whitePixels(colour, kText), 100) << "the sample lines";
    // No white may appear in the top ten rows or from row 100 down, so the text stays in its own
    // area and the white counted above is really the sample lines.
    EXPECT_EQ(whitePixels(colour, wxRect(0, 0, 320, 10)), 0);
    EXPECT_EQ(whitePixels(colour, wxRect(0, 100, 320, 80)), 0);

    // Kept as the reference picture of the bare canvas, which the missing file is compared with at
    // the end.
    const wxImage bare = show(3, wxString());
    EXPECT_FALSE(near(bare, 20, 20, wxColour(200, 30, 40))) << "transparent credits show the canvas";
    EXPECT_GT(whitePixels(bare, kText), 100);

    const wxImage green = show(0, picture);
    EXPECT_TRUE(near(green, 20, 20, wxColour(20, 180, 40)));
    EXPECT_TRUE(near(green, 160, 120, wxColour(20, 180, 40)));
    // IsSameAs is true only if both bitmaps share the same data. A second read of the file would
    // give equal pixels but other data, and fail.
    const wxBitmap once = background().getBackgroundBitmap(16.0 / 9.0);
    EXPECT_TRUE(once.IsSameAs(background().getBackgroundBitmap(16.0 / 9.0))) << "read once per path";
    // Another fade starts from what the preview showed.
    show(1, wxString());
    // show has stopped the transition before, so one that is running or pending now must come from
    // this refresh.
    background().refreshPreview();
    EXPECT_TRUE(view->isTransitionRunning() || view->isTransitionPending());

    ASSERT_TRUE(wxRemoveFile(picture));
    // The path is new as well as missing. With the old path the remembered bitmap could still be
    // used, and the failed load would not be tested.
    const wxImage gone = show(0, picture + ".old");
    for (const wxPoint& at : {wxPoint(20, 20), wxPoint(160, 120), wxPoint(300, 160)})
        EXPECT_TRUE(near(gone, at.x, at.y, wxColour(bare.GetRed(at.x, at.y), bare.GetGreen(at.x, at.y),
                                                    bare.GetBlue(at.x, at.y))))
            << at.x << "," << at.y;
    // The failed load must also replace the remembered green bitmap, so the page returns an
    // invalid one.
    EXPECT_FALSE(background().getBackgroundBitmap(16.0 / 9.0).IsOk());
    EXPECT_GT(whitePixels(gone, kText), 100);
}

}  // namespace

int main(int argc, char** argv) {
    // Lives until main returns, so the display outlasts all windows of the tests. If it does not
    // start, DISPLAY keeps the value it had.
    vesk::test::CPrivateDisplay display;
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    // Without the PNG handler the preview test could neither save its picture nor load it.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med-creditswizard", g_root);
}
