// The scrolling credits editor page: templates go above or below the content, whose top stays at y = 0,
// an invisible extent element lets the page scroll past the band, the page edits a copy of the credits'
// page, the band shows the background or the movie at the scroll position, and the credits wizard makes
// and edits scrolling credits through it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/tglbtn.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/sstream.h>
#include <wx/textctrl.h>
#include <wx/xml/xml.h>

#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"
#include "med/wizards/CreditsWizardEditFadingPage.h"
#include "med/wizards/CreditsWizardEditModulesList.h"
#include "med/wizards/CreditsWizardEditScrollingPage.h"
#include "med/wizards/CreditsWizardSelectPages.h"
#include "med/services/DivadAvidavApp.h"
#include "med/controls/EditorButtons.h"
#include "med/services/SkinManager.h"
#include "med_test_support.h"
#include "credits_test_support.h"
#include "modal_test_support.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;
using ScrollingPage = med::CCreditsWizard::CEditScrollingPage;
using graphics::CRectD;

namespace {

using med::test::xmlOf;
using med::test::click;
using med::test::toggle;

// Handed to runInPrivateHome in main. The test without templates builds its bare program folder
// below it, so it can only be used once main has got that far.
fs::path g_root;
// One application serves every suite in this program: the first SetUpTestSuite creates it and
// later ones find it set. The test without templates replaces the global handle for a moment and
// puts this one back.
vesk::P<med::CDivadAvidavApp> g_app;
// Filled by CLogRecorder, emptied before each test and turned into failures after it, so an
// unexpected warning fails the test during which it was logged.
std::vector<std::string> g_problems;

// A logged wx error would open wx's log box at the next idle time and wait for a click no test gives.
class CLogRecorder : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        // wx numbers its log levels from the most severe upwards, so "<=" keeps fatal errors,
        // errors and warnings. Messages of lesser weight are dropped, and since the base class is
        // not called, nothing reaches wx's own output.
        if (level <= wxLOG_Warning) g_problems.push_back("wx log: " + message.utf8_string());
    }
};

// Queued events are handed out by the application, which the pump leaves to the loop it runs in.
bool waitFor(const std::function<bool()>& done) {
    return vesk::test::pumpEvents(
        [&] {
            // Queued events are delivered before the condition is asked, so done() already sees
            // what they changed. Without this a condition that depends on a queued event would
            // never come true here.
            if (wxTheApp) wxTheApp->ProcessPendingEvents();
            return done();
        },
        30000, true);
}

// Stands in for the movie and writes down every time it is asked for, so tests can check both
// which moment was wanted and how often a picture was fetched.
class CFakeMovie : public med::ICreditsWizardImagePreviewListener {
public:
    // The movie times in the band tests rest on this length: credits of 12 seconds placed at the
    // end start at 60 - 12 = 48.
    double getMovieLength() override { return 60; }
    wxBitmap* getMoviePicture(double seconds) override {
        asked.push_back(seconds);
        wxImage image(64, 36);
        // Plain green, which differs from the magenta the band tests clear to and from the
        // credits' background colour, so one pixel tells which of them was painted.
        image.SetRGB(wxRect(0, 0, 64, 36), 0, 200, 0);
        // A new bitmap for each call. The fake keeps no pointer to it, so releasing it is up to
        // the caller.
        return new wxBitmap(image);
    }
    std::vector<double> asked;
};

// Makes a red picture element 80 units wide starting at x = 10, which leaves 10 units free on
// either side of a page 100 units wide. Only its vertical place and height vary.
vesk::P<graphics::CGraphicImage> box(double y, double height) {
    wxImage image(8, 8);
    image.SetRGB(wxRect(0, 0, 8, 8), 200, 40, 40);
    return vesk::create<graphics::CGraphicImage>(wxBitmap(image), CRectD(10, y, 80, height));
}

// Builds credits of type 0, the scrolling kind, on a coloured background. The default duration has
// a fraction so that tests can see it cut to whole seconds: 42.9 shows as 42.
vesk::P<med::CCreditsWizardResult> scrollingCredits(int elements, double duration = 42.9) {
    auto result = med::createCreditsWizardResult();
    result->setType(0);
    result->setDuration(duration);
    result->setColourBackground(wxColour(10, 20, 30));
    auto page = vesk::create<graphics::CGraphicDocument>();
    // The boxes start at y = 10 and not at 0, so a test can tell that loading moved the content
    // up. Two boxes cover 10 to 20 and 30 to 40, and six end at 120.
    for (int i = 0; i < elements; ++i) page->addElement(box(10 + 20 * i, 10));
    // With no elements the credits hold no page at all, which is a different case from holding an
    // empty page.
    if (elements > 0) result->addDocument(page);
    return result;
}

// Handles the event at once, before returning. A command event that the target does not handle
// rises through its parents, which is how one sent to the editor reaches the page.
void sendMenu(wxWindow* target, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
}

// The page's own elements: everything but the extent element.
struct Content {
    int count = 0;
    double top = 0, bottom = 0;
};
// Measures the vertical reach of the page's elements in document units. Boxes at 10 to 20 and 30
// to 40 give count 2, top 10 and bottom 40. A page holding only the extent element gives zeros
// throughout.
Content contentOf(const ScrollingPage& page) {
    Content c;
    auto document = page.getEditor()->getDocument();
    for (int i = 0; i < document->getCount(); ++i) {
        auto element = document->getElement(i);
        // The extent element is told apart by identity. This works on the edited document only;
        // for stored copies the tests count elements by type with dummiesIn.
        if (element.get() == page.getExtentElement().get()) continue;
        const CRectD r = element->getBoundingRect();
        // The first element sets the range outright. Starting from the zeros of the struct would
        // pull the top to 0 for content lying wholly below it and hide a missing move.
        c.top = c.count ? std::min(c.top, r.y) : r.y;
        c.bottom = c.count ? std::max(c.bottom, r.y + r.height) : r.y + r.height;
        ++c.count;
    }
    return c;
}

// Counts the elements of the type GT_DUMMY in a container. A stored page is a copy, so an extent
// element that slipped into it would have another address and could only be noticed by its type.
int dummiesIn(const graphics::CGraphicContainer& document) {
    int n = 0;
    for (int i = 0; i < document.getCount(); ++i) n += document.getElement(i)->getType() == graphics::GT_DUMMY;
    return n;
}

class AppTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // googletest calls this for each suite derived from the fixture, so the guard keeps later
        // suites from creating a second application.
        if (g_app) return;
        med::test::failOnWxAssertions();
        // Installed before the application exists, so that a message logged during its start
        // cannot open a log box either. Such messages do not fail a test, because SetUp empties
        // the list afterwards.
        wxLog::SetActiveTarget(new CLogRecorder);
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        // Set before onInit, since the tests compare button labels with their English texts.
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
    }
    void SetUp() override {
        g_problems.clear();
        // The application outlives each test, so its aspect mode is set anew every time and no
        // test depends on what ran before it.
        g_app->setAspectMode(1);
    }
    void TearDown() override {
        for (const auto& text : g_problems) ADD_FAILURE() << text;
    }
};

class ScrollingPageTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_wizard = new med::CDivadAvidavWizard();
        m_wizard->create(nullptr, wxID_ANY, "Credits");
        // The page is a child of the wizard and is destroyed with it, so the fixture keeps plain
        // pointers and deletes neither.
        m_page = new ScrollingPage(m_wizard, &m_movie);
        // Replaces the popup, which would wait for the user. Each call adds one list with the id
        // and label of every entry, in menu order, so the size of m_menus is the number of menus
        // opened.
        m_page->setMenuPresenter([this](wxMenu& menu, const wxPoint&) {
            m_menus.emplace_back();
            for (size_t i = 0; i < menu.GetMenuItemCount(); ++i) {
                const wxMenuItem* item = menu.FindItemByPosition(i);
                m_menus.back().emplace_back(item->GetId(), item->GetItemLabelText());
            }
        });
    }
    void TearDown() override {
        m_wizard->Destroy();
        // Destroying a top-level window is put off until the event loop is idle. Pumping here ends
        // it while the fixture still lives, because the page holds a pointer to m_movie and a
        // presenter that captures the fixture.
        vesk::test::pumpUntilQuiet(true);
        // The base comes last, so problems logged while the wizard is taken down still count
        // against this test.
        AppTest::TearDown();
    }
    // The page in its shown wizard, so the view has its real size.
    void show() {
        m_wizard->Show();
        ASSERT_TRUE(m_wizard->showPage(m_page, true));
        m_wizard->GetSizer()->Fit(m_wizard);
        // The window system may apply the shown size later, so this waits until the editor is on
        // screen and higher than 200 pixels. Tests that compute with the view's scale or height
        // need this before they read either.
        ASSERT_TRUE(waitFor([&] {
            m_wizard->Update();
            return m_page->getEditor()->IsShownOnScreen() && m_page->getEditor()->GetClientSize().y > 200;
        }));
    }
    med::CCreditsWizardEditModulesList& templates() { return *m_page->getTemplatesList(); }
    // A template whose own top is at y = 0, so gaps show as they are.
    // Where a template's elements reach (top, bottom) once its boxes took their texts, as an inserted copy.
    std::pair<double, double> grownExtent(int index) {
        // Works on a clone, because growing the texts changes the element boxes and the list's own
        // module must keep its layout for later insertions.
        auto module = templates().getModule(index)->clone();
        m_page->getEditor()->growTexts(*module, CRectD(0, 0, 100, 56.25));
        // The start values lie outside every real coordinate, so the first element replaces both.
        // A template without elements would return them unchanged, with the top above the bottom.
        double top = 1e300, bottom = -1e300;
        for (int i = 0; i < module->getCount(); ++i) {
            const CRectD box = module->getElement(i)->getBoundingRect();
            top = std::min(top, box.y);
            bottom = std::max(bottom, box.y + box.height);
        }
        return {top, bottom};
    }

    // Returns the index of the first template whose content box starts at y = 0, or -1 if none
    // does. For such a template the bottom edge equals the height, which keeps the sums in the
    // layout test simple.
    int flushTemplate() {
        for (int i = 0; i < templates().getModuleCount(); ++i)
            if (std::abs(templates().getModule(i)->getContentBox().y) < 1e-9) return i;
        return -1;
    }

    med::CDivadAvidavWizard* m_wizard = nullptr;
    ScrollingPage* m_page = nullptr;
    CFakeMovie m_movie;
    std::vector<std::vector<std::pair<int, wxString>>> m_menus;
};

TEST_F(ScrollingPageTest, TemplatesGoAboveOrBelowTheContentWhoseTopStaysAtZero) {
    ASSERT_GE(templates().getModuleCount(), 2) << "the shipped scrolling templates";
    const int flush = flushTemplate();
    ASSERT_GE(flush, 0) << "a shipped template starting at its top edge";
    // The shipped templates' texts are taller than their boxes: inserted, they take the room they need.
    const double flushHeight = grownExtent(flush).second;
    ASSERT_GT(flushHeight, templates().getModule(flush)->getContentBox().height);
    // Not flush: its content box starts below y = 0, and the layout moves it up all the same.
    const int first = flush == 0 ? 1 : 0;
    const struct {
        const char* name;
        bool atTop;
    } empties[] = {{"top of an empty page", true}, {"bottom of an empty page", false}};
    for (const auto& row : empties) {
        SCOPED_TRACE(row.name);
        m_page->loadFromResult(scrollingCredits(0).get());
        ASSERT_EQ(contentOf(*m_page).count, 0);
        m_page->insertTemplate(first, row.atTop);
        const Content c = contentOf(*m_page);
        EXPECT_EQ(c.count, templates().getModule(first)->getCount());
        EXPECT_NEAR(c.top, 0, 1e-9);
        // Only the height of the grown template remains after the move to the top: one that
        // reaches from 5 to 45 ends up at 0 to 40. Both ends must give the same result on an empty
        // page.
        EXPECT_NEAR(c.bottom, grownExtent(first).second - grownExtent(first).first, 1e-9);
    }

    // On top of existing content: the old content now starts 5 units below the new template.
    const Content before = contentOf(*m_page);
    m_page->insertTemplate(flush, true);
    Content after = contentOf(*m_page);
    EXPECT_EQ(after.count, before.count + templates().getModule(flush)->getCount());
    EXPECT_NEAR(after.top, 0, 1e-9);
    // New template, gap, then old content: a flush template of 40 above content of 30 units ends
    // at 40 + 5 + 30 = 75. Adding the same template at the bottom afterwards gives 75 + 40 = 115.
    EXPECT_NEAR(after.bottom, flushHeight + 5 + (before.bottom - before.top), 1e-9) << "a gap of 5 above the old top";
    // At the bottom: no gap.
    m_page->insertTemplate(flush, false);
    const Content last = contentOf(*m_page);
    EXPECT_NEAR(last.bottom, after.bottom + flushHeight, 1e-9);
    EXPECT_NEAR(m_page->contentBottom(), last.bottom, 1e-9);

    // The templates are copies: the list's own modules never move.
    EXPECT_NEAR(templates().getModule(flush)->getContentBox().y, 0, 1e-9);
    // The extent element reaches as far above the content as below it.
    const auto extent = m_page->getExtentElement();
    const CRectD e = extent->getBoundingRect();
    // With content from 0 to 115 and an extent starting at -70, the extent must end at 185, so
    // that 70 units remain on either side. The upper reach is -e.y because the content's top is 0.
    EXPECT_NEAR(e.y + e.height - last.bottom, -e.y, 1e-6);
    EXPECT_EQ(m_page->getEditor()->getDocument()->indexOf(extent) >= 0, true);
}

TEST_F(ScrollingPageTest, TheExtentLetsTheContentScrollFromBelowTheBandToAboveIt) {
    // The page is shown before the credits are loaded, because how far the extent must reach
    // depends on the view's real height and scale.
    show();
    m_page->loadFromResult(scrollingCredits(6).get());
    auto* view = m_page->getEditor();
    const Content c = contentOf(*m_page);
    ASSERT_NEAR(c.top, 0, 1e-9) << "the page's content moved to the top";
    const CRectD extent = m_page->getExtentElement()->getBoundingRect();
    EXPECT_GT(-extent.y, 56.25) << "the extent reaches more than a band above the content";
    const double scale = view->getTransform().getScaleY();
    ASSERT_GT(scale, 0);
    const double band = 56.25 * scale;
    const double height = view->getDrawingRect(true).height;
    // Scrolled to either end of the extent, the band's edge meets the content's edge (a few pixels apart).
    const struct {
        const char* name;
        double viewTop;
        double bandEdgePixel;
        double contentEdge;
    } ends[] = {{"top", extent.y, (height - band) / 2 + band, c.top},
                {"bottom", extent.y + extent.height - height / scale, (height - band) / 2, c.bottom}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        CRectD area = view->getViewArea(false);
        // Shifts the area by the distance between the wanted top and the top now visible, instead
        // of assigning the top directly, since the view area and the visible rectangle need not
        // start at the same place.
        area.y += end.viewTop - view->getVisibleDocumentRect().y;
        view->setViewArea(area);
        const double pixel = view->getDrawingRect(true).y + end.bandEdgePixel;
        const double y = view->screenToDocument(graphics::CPointD(0, pixel)).y;
        // The tolerance is 12 pixels, divided by the scale because the compared values are
        // document units.
        EXPECT_NEAR(y, end.contentEdge, 12 / scale);
    }
}

TEST_F(ScrollingPageTest, ThePageEditsACopyAndStoresItWithoutTheExtent) {
    auto item = scrollingCredits(2);
    // The whole item as text, so that any change to it shows up, not just one to the elements this
    // test looks at.
    const std::string before = xmlOf(*item);
    m_page->loadFromResult(item.get());
    auto document = m_page->getEditor()->getDocument();
    EXPECT_NE(document.get(), item->getDocument(0).get());
    EXPECT_EQ(m_page->getDurationField()->GetValue(), "42");
    EXPECT_EQ(contentOf(*m_page).count, 2);
    EXPECT_NEAR(contentOf(*m_page).top, 0, 1e-9);
    EXPECT_GE(document->indexOf(m_page->getExtentElement()), 0);
    ASSERT_TRUE(m_page->getResultCopy());
    EXPECT_NE(m_page->getResultCopy().get(), item.get());

    // Added straight to the edited document. It is the third element the stored page must contain,
    // and the item itself must not see it.
    document->addElement(box(40, 5));
    EXPECT_EQ(xmlOf(*item), before) << "cancelling keeps the item's page byte-identical";

    auto stored = med::createCreditsWizardResult();
    // The result starts with a page of its own, so the test can tell replacing from appending.
    stored->addDocument(vesk::create<graphics::CGraphicDocument>());
    m_page->getDurationField()->ChangeValue("20,5");
    // The second round stores into a result that already holds the first round's page. The count
    // must stay at one page of three elements, and the first store must have left the edited
    // document whole.
    for (int round = 0; round < 2; ++round) {
        m_page->storeToResult(stored.get());
        ASSERT_EQ(stored->getDocumentCount(), 1) << "the one page replaces what the result held";
        EXPECT_EQ(stored->getDocument(0)->getCount(), 3);
        EXPECT_EQ(dummiesIn(*stored->getDocument(0)), 0) << "the extent element is never stored";
        EXPECT_NE(stored->getDocument(0).get(), document.get());
        EXPECT_DOUBLE_EQ(stored->getDuration(), 20);
    }
    EXPECT_GE(document->indexOf(m_page->getExtentElement()), 0) << "the page keeps its extent";

    // The field reads as the fading page's does; a duration that is no number loads as 30.
    const struct {
        const char* text;
        double seconds;
    } fields[] = {{"12,7", 12}, {"nan", 30}, {"-5", 30}, {"1e400", 30}, {"abc", 30}};
    for (const auto& field : fields) {
        m_page->getDurationField()->ChangeValue(field.text);
        EXPECT_DOUBLE_EQ(m_page->readDuration(), field.seconds) << field.text;
    }
    auto odd = scrollingCredits(1, std::nan(""));
    m_page->loadFromResult(odd.get());
    EXPECT_EQ(m_page->getDurationField()->GetValue(), "30");
    // Loads the first item again to have a known document, field text and copy, against which the
    // ignored fading credits are compared.
    m_page->loadFromResult(item.get());
    document = m_page->getEditor()->getDocument();
    m_page->getDurationField()->ChangeValue("20,5");

    // Fading credits change nothing here, not even the background copy.
    const auto copy = m_page->getResultCopy();
    auto fading = scrollingCredits(1, 7);
    // Type 1 marks the credits as fading. The page must then neither load from them nor store to
    // them, since in the wizard another page is responsible for that type.
    fading->setType(1);
    m_page->loadFromResult(fading.get());
    EXPECT_EQ(m_page->getEditor()->getDocument().get(), document.get());
    EXPECT_EQ(m_page->getDurationField()->GetValue(), "20,5");
    EXPECT_EQ(m_page->getResultCopy().get(), copy.get());
    auto fadingStore = med::createCreditsWizardResult();
    fadingStore->setType(1);
    m_page->storeToResult(fadingStore.get());
    EXPECT_EQ(fadingStore->getDocumentCount(), 0);

    // Credits without a page start on an empty one, not on the page of the credits edited before.
    m_page->loadFromResult(scrollingCredits(0).get());
    EXPECT_EQ(contentOf(*m_page).count, 0);
    EXPECT_EQ(m_page->getEditor()->getDocument()->getCount(), 1) << "the extent element alone";
}

// Scrolling credits of two pages (files written elsewhere hold them): the page edits the first and writes
// the second back after it, through the wizard's store and load on every page change.
TEST_F(ScrollingPageTest, TheSecondPageOfScrollingCreditsIsKept) {
    auto item = scrollingCredits(2);
    auto second = vesk::create<graphics::CGraphicDocument>();
    // The second page's boxes lie at 15, 35 and 55. They would show a move to the top, which
    // belongs to the edited first page only.
    for (int i = 0; i < 3; ++i) second->addElement(box(15 + 20 * i, 8));
    item->addDocument(second);
    m_page->loadFromResult(item.get());
    m_page->getEditor()->getDocument()->addElement(box(70, 5));
    // Goes through store, load and store once more, as changing pages in the wizard does. A second
    // page that survived just the first store would be missing from the last result.
    auto carried = med::createCreditsWizardResult();
    m_page->storeToResult(carried.get());
    m_page->loadFromResult(carried.get());
    auto stored = med::createCreditsWizardResult();
    m_page->storeToResult(stored.get());
    ASSERT_EQ(stored->getDocumentCount(), 2);
    // Two loaded boxes and the added one. Both pages now have three elements, so the positions
    // checked below are what tells the second from the first.
    EXPECT_EQ(stored->getDocument(0)->getCount(), 3);
    EXPECT_EQ(dummiesIn(*stored->getDocument(1)), 0);
    ASSERT_EQ(stored->getDocument(1)->getCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(stored->getDocument(1)->getElement(i)->getBoundingRect().y, 15 + 20 * i, 1e-9) << i;
    EXPECT_NE(stored->getDocument(1).get(), second.get()) << "the item's own page stays untouched";
    // Credits of one page load without the pages of those before.
    m_page->loadFromResult(scrollingCredits(1).get());
    auto single = med::createCreditsWizardResult();
    m_page->storeToResult(single.get());
    EXPECT_EQ(single->getDocumentCount(), 1);
}

TEST_F(ScrollingPageTest, StoringTurnsTheScrollBarThePlaybackWay) {
    EXPECT_EQ(m_page->getHelpId(), "med_CCreditsWizard_CEditScrollingPage");
    EXPECT_GE(m_page->GetMinSize().x, 1000);
    EXPECT_GE(m_page->GetMinSize().y, 790);
    const struct {
        int type, direction;
        bool inverted;
    } rows[] = {{0, 1, true}, {0, 0, false}, {1, 1, true}, {1, 0, false}};
    for (const auto& row : rows) {
        auto result = med::createCreditsWizardResult();
        result->setType(row.type);
        row.direction ? result->setTopToBottom() : result->setBottomToTop();
        // The direction is read from the result that is being stored to. In the wizard the
        // background page has put it there shortly before, as it stores ahead of this page.
        m_page->storeToResult(result.get());
        EXPECT_EQ(m_page->getEditor()->isVerticalScrollInverted(), row.inverted)
            << "type " << row.type << ", direction " << row.direction;
    }
}

TEST_F(ScrollingPageTest, TheTemplateButtonsAndTheListInsertTemplates) {
    auto top = m_page->getTopButton(), bottom = m_page->getBottomButton();
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->getCommandId(), 6587);
    EXPECT_EQ(bottom->getCommandId(), 6588);
    EXPECT_EQ(top->getButtonLabel(), "Add template on top");
    EXPECT_EQ(bottom->getButtonLabel(), "Add template on bottom");
    EXPECT_EQ(top->getAnchors(), 20) << "centred at the top edge";
    EXPECT_EQ(bottom->getAnchors(), 24) << "centred at the bottom edge";
    EXPECT_EQ(top->getActiveAlpha(), 255);
    // The button keeps 4 units from its edge. A button 30 high has its centre at 15 + 4 = 19 below
    // the top edge, and the other one at -19, measured from the bottom edge.
    EXPECT_NEAR(top->getCenter().y, top->getSize().y / 2 + 4, 1e-9);
    EXPECT_NEAR(bottom->getCenter().y, -bottom->getSize().y / 2 - 4, 1e-9);
    std::set<int> ids;
    for (int i = 0; i < m_page->getScreenControls()->getCount(); ++i)
        ids.insert(m_page->getScreenControls()->getControl(i)->getCommandId());
    EXPECT_EQ(ids, (std::set<int>{6205, 6206, 6207, 6587, 6588})) << "with the new-element buttons";

    const int count = templates().getModuleCount();
    ASSERT_GE(count, 2);
    top->onClick(nullptr);
    bottom->onClick(nullptr);
    ASSERT_EQ(m_menus.size(), 2u);
    for (int menu = 0; menu < 2; ++menu) {
        ASSERT_EQ(int(m_menus[menu].size()), count);
        for (int i = 0; i < count; ++i) {
            // An entry's id is the menu's first id plus the template's index, so 6589 + 2 adds the
            // third template on top and 6690 + 2 adds it at the bottom.
            EXPECT_EQ(m_menus[menu][i].first, (menu == 0 ? 6589 : 6690) + i);
            EXPECT_EQ(m_menus[menu][i].second, templates().GetItemText(i));
        }
    }

    // A menu entry inserts its template; the popup's events come from the editor and rise to the page. An
    // activated list item goes to the bottom.
    const auto& modules = templates();
    sendMenu(m_page->getEditor(), 6690 + 1);
    EXPECT_EQ(contentOf(*m_page).count, modules.getModule(1)->getCount());
    sendMenu(m_page->getEditor(), 6589 + 0);
    EXPECT_EQ(contentOf(*m_page).count, modules.getModule(1)->getCount() + modules.getModule(0)->getCount());
    const double bottomBefore = contentOf(*m_page).bottom;
    // The event carries the list's id as well as the list itself, because wx finds handlers for
    // such events by id. The index names the template.
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, ScrollingPage::kTemplatesList);
    activated.SetIndex(1);
    activated.SetEventObject(m_page->getTemplatesList());
    m_page->getTemplatesList()->GetEventHandler()->ProcessEvent(activated);
    // Adds the template's lower edge and not its height, so free space above its first box counts:
    // one reaching from 5 to 45 moves the bottom on by 45.
    EXPECT_NEAR(contentOf(*m_page).bottom, bottomBefore + grownExtent(1).second, 1e-9);
    // Entries past the list do nothing.
    const int total = contentOf(*m_page).count;
    // 6589 + 100 = 6689 is the last id before those of the bottom menu begin, so it stands for
    // template 100 of the top menu, which the list does not have.
    sendMenu(m_page, 6589 + 100);
    EXPECT_EQ(contentOf(*m_page).count, total);
}

TEST_F(ScrollingPageTest, DeletingEverythingLeavesTheExtentAlone) {
    show();
    m_page->insertTemplate(0, false);
    auto* editor = m_page->getEditor();
    const auto extent = m_page->getExtentElement();
    editor->selectAll();
    editor->deleteSelection();
    auto document = editor->getDocument();
    EXPECT_EQ(contentOf(*m_page).count, 0);
    ASSERT_EQ(document->getCount(), 1);
    EXPECT_EQ(document->getElement(0).get(), extent.get()) << "select all and delete keep the scroll range";
    const CRectD left = extent->getBoundingRect();
    m_page->layoutScrollPage(false, false);
    EXPECT_NEAR(extent->getBoundingRect().y, left.y, 1e-9) << "nothing to move to the top";
    // Without content the extent lies evenly around y = 0: starting at -103 it is 206 high.
    EXPECT_NEAR(extent->getBoundingRect().height, -2 * left.y, 1e-6);

    // An element the user adds is laid out with the page.
    auto added = vesk::create<graphics::components::COperationNewElement>(document, "Add");
    added->addElement(box(30, 10));
    ASSERT_TRUE(editor->executeOperation(added));
    EXPECT_EQ(contentOf(*m_page).count, 1);
    EXPECT_NEAR(contentOf(*m_page).top, 0, 1e-9);
    // The box was added at y = 30 and is moved to 0. Its 10 units of height come on top of the
    // equal reach above and below: -103 gives 206 + 10 = 216.
    EXPECT_NEAR(extent->getBoundingRect().height, -2 * extent->getBoundingRect().y + 10, 1e-6);
}

// The view as the user sees it: the band's background behind the page, the veils above, and a click on an
// on-canvas button opens its menu.
TEST_F(ScrollingPageTest, TheShownPagePaintsTheBandAndItsButtonsOpenTheMenus) {
    show();
    m_page->loadFromResult(scrollingCredits(1).get());
    auto* view = m_page->getEditor();
    const wxSize size = view->GetClientSize();
    wxBitmap target(size.x, size.y, 24);
    {
        // The DC lives in its own block because the bitmap must be released from it before its
        // pixels are read.
        wxMemoryDC dc(target);
        view->paint(dc);
    }
    const wxImage image = target.ConvertToImage();
    const wxColour veil = vesk::getGlobal<med::CSkinManager>()->getColour(0);
    EXPECT_EQ(wxColour(image.GetRed(size.x / 2, 2), image.GetGreen(size.x / 2, 2), image.GetBlue(size.x / 2, 2)), veil)
        << "the top veil";
    // The band's middle row, right of the page's element: the credits' colour.
    const double band = 56.25 * view->getTransform().getScaleY();
    // A point 4 pixels inside the band's left edge, where the box does not reach because it starts
    // 10 units in. The band stands 8 pixels left of the centred place: for a view of 1000 pixels
    // at scale 4 this is (1000 - 400) / 2 - 8 + 4 = 296.
    const int x = int((size.x - 100 * view->getTransform().getScaleX()) / 2 - 8) + 4;
    const int y = int((size.y - band) / 2 + band / 2);
    EXPECT_EQ(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), wxColour(10, 20, 30))
        << "the colour background behind the band";

    for (const auto& button : {m_page->getTopButton(), m_page->getBottomButton()}) {
        // The button's place is asked from the view, since its own centre is given relative to an
        // edge. Half its size is added to aim at the middle.
        const graphics::CPointD at = view->getScreenControlPosition(button.get());
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.m_x = int(at.x + button->getSize().x / 2);
        press.m_y = int(at.y + button->getSize().y / 2);
        press.m_leftDown = true;
        press.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(press);
        // A click takes press and release at the same point. Both go to the view, which has to
        // find the button under the pointer by itself.
        wxMouseEvent release(wxEVT_LEFT_UP);
        release.m_x = press.m_x;
        release.m_y = press.m_y;
        release.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(release);
    }
    ASSERT_EQ(m_menus.size(), 2u) << "each button opened its menu once";
    EXPECT_EQ(m_menus[0].front().first, 6589);
    EXPECT_EQ(m_menus[1].front().first, 6690);
}

// The band's picture, painted behind the page through a context of 4 pixels a unit and 600 pixels height.
class BandTest : public ScrollingPageTest {
protected:
    // With these sizes the band is 400 by 225 pixels and covers the rows from 187.5 to 412.5,
    // which the pixel checks below rely on.
    static constexpr double kScale = 4, kWidth = 800, kHeight = 600, kP = 56.25;
    // The context whose band bottom lies at document y yB.
    graphics::CPaintContext contextFor(wxDC& dc, double yB) {
        graphics::CPaintContext context(&dc, nullptr);
        context.targetRect = CRectD(0, 0, kWidth, kHeight);
        const double bandTop = (kHeight - kP * kScale) / 2;
        // Scales first, then shifts. For yB = 50 the shift is 187.5 - 4 * (50 - 56.25) = 212.5, so
        // document y 50 lands at 200 + 212.5 = 412.5, the band's bottom row.
        context.matrix = graphics::CMatrixD::product(graphics::CMatrixD::scaling(kScale, kScale),
                                                     graphics::CMatrixD::translation(0, bandTop - kScale * (yB - kP)));
        return context;
    }
    wxImage paint(int identifier, double yB) {
        wxBitmap target(int(kWidth), int(kHeight), 24);
        {
            wxMemoryDC dc(target);
            // Magenta marks the pixels nothing was painted on. Neither the fake movie nor the
            // credits' colour contains it.
            dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
            dc.Clear();
            // The identifier chooses the layer: the tests use -1 for the picture behind the page
            // and 1 for the veils above it.
            m_page->paintLayer(identifier, nullptr, contextFor(dc, yB));
        }
        return target.ConvertToImage();
    }
    void scroll() {
        // Sends the notice of a scroll without moving the view, so a test sees just the page's
        // reaction to it.
        graphics::components::CNotifyEvent scrolled;
        m_page->getEditor()->getScrolledHub()->dispatch(scrolled);
    }
};

TEST_F(BandTest, TransparentCreditsShowTheMovieAtTheScrollPosition) {
    const struct {
        int position;
        double yB;
        double t;
    } rows[] = {{1, 0, 48}, {1, 50, 54}, {1, 100, 60}, {1, 300, 60}, {0, 0, 0}, {0, 50, 6}, {2, 50, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "position " << row.position << ", yB " << row.yB);
        auto credits = scrollingCredits(1, 12);
        credits->setTransparentBackground();
        credits->setPosition(row.position);
        m_page->loadFromResult(credits.get());
        // The page's scroll span (extent less two bands) is 100 units.
        m_page->getExtentElement()->setSize(100, 100 + 2 * kP);
        m_movie.asked.clear();
        const wxImage image = paint(-1, row.yB);
        ASSERT_EQ(m_movie.asked.size(), 1u);
        EXPECT_NEAR(m_movie.asked[0], row.t, 1e-9);
        // The movie fills the band, which stands 8 pixels left of the middle.
        const int x = int((kWidth - 100 * kScale) / 2 - 8), y = int((kHeight - kP * kScale) / 2);
        EXPECT_EQ(image.GetGreen(x + 5, y + 5), 200);
        EXPECT_EQ(image.GetRed(x - 3, y + 5), 255) << "nothing left of the band";
        // The picture is kept until something changes.
        paint(-1, row.yB);
        EXPECT_EQ(m_movie.asked.size(), 1u);
    }
}

TEST_F(BandTest, ScrollingFetchesTheMovieOnlyAfterTheLastScroll) {
    auto credits = scrollingCredits(1, 12);
    credits->setTransparentBackground();
    credits->setPosition(1);
    m_page->loadFromResult(credits.get());
    // Painting once puts a picture in place, so the test can see that scrolling throws it away.
    paint(-1, 0);
    ASSERT_TRUE(m_page->getBackgroundBitmap());
    m_movie.asked.clear();
    scroll();
    // The second scroll arrives while the timer of the first is running. There must still be one
    // running one-shot timer and no picture.
    scroll();
    EXPECT_TRUE(m_page->isScrolling());
    EXPECT_FALSE(m_page->getBackgroundBitmap());
    EXPECT_TRUE(m_page->getBackgroundTimer().IsRunning());
    EXPECT_TRUE(m_page->getBackgroundTimer().IsOneShot());
    paint(-1, 10);
    EXPECT_TRUE(m_movie.asked.empty()) << "no movie picture while the user scrolls";
    // Waits for the timer to run out. The paint after it fetches the picture, and the one after
    // that reuses it, so two paints make one request.
    ASSERT_TRUE(waitFor([&] { return !m_page->isScrolling(); }));
    paint(-1, 10);
    paint(-1, 10);
    EXPECT_EQ(m_movie.asked.size(), 1u);

    // Other backgrounds do not care about scrolling.
    m_page->loadFromResult(scrollingCredits(1).get());
    // With a colour background there is no movie picture to hold back, so a scroll must not start
    // the waiting state.
    scroll();
    EXPECT_FALSE(m_page->isScrolling());
    m_movie.asked.clear();
    const wxImage image = paint(-1, 0);
    EXPECT_TRUE(m_movie.asked.empty());
    const int x = int((kWidth - 100 * kScale) / 2 - 8), y = int((kHeight - kP * kScale) / 2);
    EXPECT_EQ(image.GetRed(x + 5, y + 5), 10);
    EXPECT_EQ(image.GetGreen(x + 5, y + 5), 20);
    EXPECT_EQ(image.GetBlue(x + 5, y + 5), 30);
}

// Before the user picks a file the picture background has none: the band stays empty, and nothing opens
// wx's log box (which waits modally at the next idle time; TearDown fails on any logged error).
TEST_F(BandTest, APictureBackgroundWithoutAFileLeavesTheBandEmptyWithoutALoggedError) {
    for (const char* file : {"", "/nonexistent/picture.png"}) {
        auto credits = scrollingCredits(1);
        credits->setImageBackground(wxFileName(file));
        m_page->loadFromResult(credits.get());
        const wxImage image = paint(-1, 0);
        EXPECT_FALSE(m_page->getBackgroundBitmap()) << file;
        // The pixel at 400, 300 is the middle of the band, so its magenta shows that nothing was
        // painted there.
        EXPECT_EQ(image.GetRed(int(kWidth / 2), int(kHeight / 2)), 255) << file;
    }
    EXPECT_TRUE(g_problems.empty());
}

TEST_F(BandTest, TheVeilsAreOpaqueAtTheirOuterRowsAndTheBandStaysClear) {
    vesk::P<med::CSkinManager> skin = vesk::getGlobal<med::CSkinManager>();
    const wxColour veil = skin->getColour(0);
    const med::SMargins m0 = skin->getMetric(0), m1 = skin->getMetric(1);
    // If the veil had the clear colour, painted and unpainted rows would look alike and the checks
    // below would prove nothing.
    ASSERT_NE(veil, wxColour(255, 0, 255));
    const wxImage image = paint(1, 0);
    auto is = [&](int x, int y, const wxColour& c) {
        return image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() && image.GetBlue(x, y) == c.Blue();
    };
    const int frameTop = int((kHeight - kP * kScale) / 2 - m1.top);
    const int bandEnd = int((kHeight - kP * kScale) / 2 + kP * kScale + m1.bottom - m0.bottom);
    // Makes sure that the rows up to 29, which must be fully opaque, lie well away from the edge
    // where the veil has already thinned out.
    ASSERT_GT(frameTop, 60);
    for (int y : {0, 15, 29}) EXPECT_TRUE(is(400, y, veil)) << "top row " << y;
    EXPECT_FALSE(is(400, frameTop - 1, veil)) << "the top veil thins out towards the band";
    // The bottom veil reaches one row past the view.
    for (int y : {int(kHeight) - 1, int(kHeight) - 29}) EXPECT_TRUE(is(400, y, veil)) << "bottom row " << y;
    EXPECT_FALSE(is(400, bandEnd + 2, veil)) << "the bottom veil starts thin next to the band";
    EXPECT_TRUE(is(int(kWidth / 2), int(kHeight / 2), wxColour(255, 0, 255))) << "the band itself is clear";
}

TEST_F(AppTest, WithoutTemplatesTheButtonsShowNoMenu) {
    // A program folder whose skin has no templates file.
    const fs::path folder = g_root / "bare";
    for (const char* sub : {"skins/default", "skins/graphics", "skins/wxpreview", "skins/common", "animations",
                            "profile", "filter", "lang", "themes"})
        fs::create_directories(folder / sub);
    // The skin comes from the program as always; only the templates file is missing.
    ASSERT_TRUE(vesk::getGlobal<med::CSkinManager>());
    vesk::P<med::CDivadAvidavApp> bare;
    try {
        bare = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(folder.string()));
    } catch (const med::CError& error) {
        FAIL() << (error.getString() ? error.getString() : "no text");
    }
    // The page is built while the global handle names the bare application, so that it finds no
    // templates. The handle must be put back before the test can end, as later tests share it.
    vesk::getGlobal<med::CDivadAvidavApp>() = bare;
    auto* wizard = new med::CDivadAvidavWizard();
    wizard->create(nullptr, wxID_ANY, "Credits");
    ScrollingPage* page = nullptr;
    try {
        page = new ScrollingPage(wizard, nullptr);
    } catch (const med::CError& error) {
        // Records a failure without leaving the test, so that the line below still restores the
        // global application.
        ADD_FAILURE() << (error.getString() ? error.getString() : "no text");
    }
    vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
    if (!page) {
        wizard->Destroy();
        return;
    }
    int menus = 0;
    page->setMenuPresenter([&](wxMenu&, const wxPoint&) { ++menus; });
    EXPECT_EQ(page->getTemplatesList()->getModuleCount(), 0);
    page->getTopButton()->onClick(nullptr);
    page->getBottomButton()->onClick(nullptr);
    page->showTemplateMenu(ScrollingPage::kTopMenu, wxPoint(0, 0));
    EXPECT_EQ(menus, 0);
    // Index 0 is already past the end of the empty list, so nothing may be inserted.
    page->insertTemplate(0, true);
    EXPECT_EQ(page->getEditor()->getDocument()->getCount(), 1) << "the extent element alone";
    wizard->Destroy();
    // The presenter refers to a local variable of this test, so the wizard has to be gone before
    // the test returns.
    vesk::test::pumpUntilQuiet(true);
}

class ScrollingWizardTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        m_wizard = new med::CCreditsWizard(nullptr, &m_movie);
        // Messages of the background page are swallowed, because a message box would wait for a
        // click and stop the test.
        m_wizard->getBackgroundPage()->setMessagePresenter([](const wxString&, const wxString&) {});
    }
    void TearDown() override {
        m_wizard->Destroy();
        vesk::test::pumpUntilQuiet(true);
        AppTest::TearDown();
    }
    // Returned as a plain window, so it can be compared with pages of different classes.
    wxWindow* current() { return m_wizard->GetCurrentPage(); }
    void next() { click(m_wizard->getNextButton()); }

    CFakeMovie m_movie;
    med::CCreditsWizard* m_wizard = nullptr;
};

TEST_F(ScrollingWizardTest, NewScrollingCreditsAreMadeThroughTheirPages) {
    const auto& pages = m_wizard->getCreditsPages();
    ASSERT_EQ(pages.size(), 5u);
    // The cast to void* gives the address of the complete object. Pointers to one page through
    // different base classes may differ, and this makes them comparable. The order matters because
    // a later page reads what the earlier ones have stored.
    const std::vector<void*> order = {
        dynamic_cast<void*>(m_wizard->getPositionPage()), dynamic_cast<void*>(m_wizard->getTypePage()),
        dynamic_cast<void*>(m_wizard->getBackgroundPage()), dynamic_cast<void*>(m_wizard->getScrollingPage()),
        dynamic_cast<void*>(m_wizard->getFadingPage())};
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(dynamic_cast<void*>(pages[i]), order[i]) << "pages store in the order position, type, background, "
                                                              "scrolling, fading";

    auto result = med::createCreditsWizardResult();
    // Starts as fading, so the scrolling type at the end must come from the choice made on the
    // type page.
    result->setType(1);
    int elements = 0;
    // runNew below does not return until the wizard closes, so the steps are handed over
    // beforehand and run while it is open.
    med::test::WhileModal steps(m_wizard, [&] {
        toggle(m_wizard->getPositionPage()->getEndButton());
        next();
        ASSERT_EQ(current(), m_wizard->getTypePage());
        // The background page takes the loaded choice through queued events, as a user's pause allows.
        auto& background = *m_wizard->getBackgroundPage();
        ASSERT_TRUE(waitFor([&] { return background.getRadio(3)->GetValue(); })) << "transparent by default";
        toggle(m_wizard->getTypePage()->getScrollingButton());
        next();
        ASSERT_EQ(current(), m_wizard->getBackgroundPage());
        ASSERT_TRUE(waitFor([&] { return background.getRadio(3)->GetValue(); }));
        // SetValue sends no event, so the direction is not taken until the page is stored on the
        // way to the next one. The other button is cleared explicitly to leave a single choice.
        background.getScrollRadio(1)->SetValue(true);
        background.getScrollRadio(0)->SetValue(false);
        next();
        ASSERT_EQ(current(), m_wizard->getScrollingPage());
        auto* scrolling = m_wizard->getScrollingPage();
        EXPECT_TRUE(scrolling->getEditor()->isVerticalScrollInverted()) << "top to bottom, stored on the way";
        scrolling->insertTemplate(0, false);
        scrolling->insertTemplate(1, true);
        // Counted while the wizard is open, to be compared with the stored page afterwards. The
        // extent element is not included.
        elements = contentOf(*scrolling).count;
        scrolling->getDurationField()->ChangeValue("25");
        next();  // the last page: Finish
    });
    ASSERT_TRUE(m_wizard->runNew(nullptr, nullptr, result.get()));
    EXPECT_EQ(result->getType(), 0);
    EXPECT_EQ(result->getPosition(), 1);
    EXPECT_EQ(result->getBackground(), 3);
    EXPECT_EQ(result->getDirection(), 1);
    EXPECT_DOUBLE_EQ(result->getDuration(), 25);
    ASSERT_EQ(result->getDocumentCount(), 1);
    EXPECT_GT(elements, 0);
    EXPECT_EQ(result->getDocument(0)->getCount(), elements);
    EXPECT_EQ(dummiesIn(*result->getDocument(0)), 0);
    EXPECT_NE(result->getDocument(0).get(), m_wizard->getScrollingPage()->getEditor()->getDocument().get());
}

TEST_F(ScrollingWizardTest, EditingScrollingCreditsStartsOnTheirEditor) {
    auto item = scrollingCredits(2);
    const std::string before = xmlOf(*item);
    med::test::WhileModal cancel(m_wizard, [&] {
        ASSERT_EQ(current(), m_wizard->getScrollingPage());
        EXPECT_FALSE(m_wizard->getBackButton()->IsShown());
        EXPECT_EQ(m_wizard->getNextButton()->GetLabel(), "Ok");
        // The duration field and its two labels are found by their window names. They are hidden
        // when existing credits are edited.
        for (const char* name : {"m_staticText156", "DurationTextField", "m_staticText157"})
            EXPECT_FALSE(wxWindow::FindWindowByName(name, m_wizard->getScrollingPage())->IsShown()) << name;
        m_wizard->getScrollingPage()->insertTemplate(0, true);
        // The edit made just before must vanish with the wizard: the item stays as it was, and the
        // second run has to start from its two elements again.
        click(m_wizard->getCancelButton());
    });
    EXPECT_FALSE(m_wizard->runWizard(nullptr, item, item.get(), true));
    EXPECT_EQ(xmlOf(*item), before) << "Cancel leaves the item's page byte-identical";

    int elements = 0;
    // The same wizard is used a second time, which shows that each run loads the item afresh and
    // does not go on with the page left over from the cancelled one.
    med::test::WhileModal ok(m_wizard, [&] {
        auto* scrolling = m_wizard->getScrollingPage();
        EXPECT_EQ(contentOf(*scrolling).count, 2) << "the item's page, without the cancelled edit";
        scrolling->insertTemplate(0, false);
        elements = contentOf(*scrolling).count;
        next();
    });
    ASSERT_TRUE(m_wizard->runWizard(nullptr, item, item.get(), true));
    ASSERT_EQ(item->getDocumentCount(), 1);
    EXPECT_EQ(item->getDocument(0)->getCount(), elements);
    EXPECT_EQ(dummiesIn(*item->getDocument(0)), 0);
    // The item was made with 42.9 seconds. Loading puts 42 into the field, and Ok stores the field
    // although it is not shown.
    EXPECT_DOUBLE_EQ(item->getDuration(), 42) << "the hidden field keeps the loaded whole seconds";
    EXPECT_EQ(item->getColor(), wxColour(10, 20, 30)) << "the background the item had";
}

}  // namespace

int main(int argc, char** argv) {
    vesk::test::CPrivateDisplay display;
    // The variable must be set before wx connects to a display. If no private display can be
    // started, the one from the environment stays in use. The object lives until main returns,
    // after the tests.
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med-creditsscrolling", g_root);
}
