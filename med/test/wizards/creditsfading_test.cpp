// The fading credits editor page: it edits copies of the credits' pages, shows another page when the
// shown one is deleted, asks the movie for the picture behind each page, reads its duration field and
// applies templates, asking first once the user changed the page.
#include <gtest/gtest.h>

#include <set>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/xml/xml.h>
#include <wx/sstream.h>

#include "graphics/ImageElement.h"
#include "graphics/components/ElementOperations.h"
#include "med/wizards/CreditsWizardEditFadingPage.h"
#include "med/wizards/CreditsWizardEditModulesList.h"
#include "med/wizards/CreditsWizardEditPagesList.h"
#include "med/controls/EditorPainter.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med_test_support.h"
#include "credits_test_support.h"
#include "modal_test_support.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;
using FadingPage = med::CCreditsWizard::CEditFadingPage;

namespace {

using med::test::xmlOf;

// Filled through runInPrivateHome, to which main hands it.
fs::path g_root;
// Built by the first suite setup and kept for the whole process, so settings a test changes on it
// carry over to the next one unless SetUp sets them again.
vesk::P<med::CDivadAvidavApp> g_app;
// Global because the wx assert handler is a plain function without captures. SetUp empties the
// list and TearDown turns what it holds into test failures.
std::vector<std::string> g_asserts;

// The condition is never true, so the time given is what ends the wait.
void pump(int ms = 20) { vesk::test::pumpEvents([] { return false; }, ms, true); }

// Stands in for the movie: it is a fixed 60 seconds long and writes down, in order, the times at
// which a picture was asked for.
class CFakeMovie : public med::ICreditsWizardImagePreviewListener {
public:
    double getMovieLength() override { return 60; }
    // The fake keeps no pointer to the bitmap it creates, so freeing it is left to the caller.
    wxBitmap* getMoviePicture(double seconds) override {
        asked.push_back(seconds);
        return new wxBitmap(64, 36, 24);
    }
    std::vector<double> asked;
};

// Builds a page with one image stretched over 100 x 56.25 units, which is a width of 100 in 16:9.
// The 16 x 9 pixel source has the same shape.
vesk::P<graphics::CGraphicDocument> colourPage(const wxColour& colour) {
    wxImage image(16, 9);
    image.SetRGB(wxRect(0, 0, 16, 9), colour.Red(), colour.Green(), colour.Blue());
    auto page = vesk::create<graphics::CGraphicDocument>();
    page->addElement(vesk::create<graphics::CGraphicImage>(wxBitmap(image), graphics::CRectD(0, 0, 100, 56.25)));
    return page;
}

// Makes fading credits (type 1) with a transparent background. With the default 12 seconds, three
// pages get 4 seconds apiece. The colours repeat after four pages, and zero pages gives a result
// without documents.
vesk::P<med::CCreditsWizardResult> fadingResult(int pages, int position = 1, double duration = 12) {
    auto result = med::createCreditsWizardResult();
    result->setType(1);
    result->setPosition(position);
    result->setDuration(duration);
    result->setTransparentBackground();
    const wxColour colours[] = {*wxRED, *wxGREEN, *wxBLUE, *wxCYAN};
    for (int i = 0; i < pages; ++i) result->addDocument(colourPage(colours[i % 4]));
    return result;
}

// Gives a test its own wizard, editor page and fake movie on top of the shared application.
// Questions are answered from m_answer, and wx assertions raised while the test runs make it fail
// in TearDown.
class FadingPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The suite setup can run again in one process, for example with gtest's repeat option,
        // and must not start a second application.
        if (g_app) return;
        // Assertions are collected here instead of opening wx's own dialog, which would stop an
        // unattended run.
        wxSetAssertHandler([](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
            g_asserts.push_back((file + ":" + std::to_string(line) + " " + cond + " " + msg).utf8_string());
        });
        med::test::failOnWxLogErrors();
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        // The global is set before onInit, so start-up code that looks up the application finds
        // this one. The language comes before it as well, because tests compare English texts such
        // as "Overwrite elements" and "Page 3".
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(vesk::create<med::test::CRecordingLog>());
        g_app->getSettings().language = "en-us";
        ASSERT_TRUE(g_app->onInit());
    }
    void SetUp() override {
        // Leftovers from earlier tests or from start-up would otherwise be charged to this test.
        g_asserts.clear();
        g_app->setAspectMode(1);
        m_wizard = new med::CDivadAvidavWizard();
        m_wizard->create(nullptr, wxID_ANY, "Credits");
        // The page is a child window of the wizard and goes with it, so nothing deletes it
        // separately. It is handed the address of m_movie, which therefore has to outlive the
        // wizard.
        m_page = new FadingPage(m_wizard, &m_movie);
        // Replaces the message box, which would wait for a click. The caption is recorded so that
        // a test can check both that a question came and which one.
        m_page->setQuestionPresenter([this](const wxString&, const wxString& caption) {
            m_questions.push_back(caption);
            return m_answer;
        });
    }
    void TearDown() override {
        for (const auto& text : g_asserts) ADD_FAILURE() << "wx assertion: " << text;
        // wx puts off deleting a top-level window until the event loop is idle. The pump after it
        // lets that happen while m_movie and the other members still exist.
        m_wizard->Destroy();
        pump(10);
    }
    med::CCreditsWizardEditPagesList& pages() { return *m_page->getPagesList(); }
    // The old selection is cleared row by row first, so that exactly one row is selected
    // afterwards. onPageSelected is then called directly, which spares the test from waiting for
    // the list's own event.
    void select(int index) {
        for (long i = pages().GetFirstSelected(); i >= 0; i = pages().GetNextSelected(i)) pages().Select(i, false);
        pages().Select(index);
        m_page->onPageSelected();
    }
    // What the editor's change notification does after an edit by the user.
    void userEdits() {
        graphics::components::CNotifyEvent changed;
        m_page->getEditor()->getModifiedHub()->dispatch(changed);
    }

    med::CDivadAvidavWizard* m_wizard = nullptr;
    FadingPage* m_page = nullptr;
    CFakeMovie m_movie;
    std::vector<wxString> m_questions;
    // No is the starting answer, so a test that wants a changed page overwritten has to say so.
    int m_answer = wxID_NO;
};

// Compares page pointers to prove that loading and storing both copy, and the item's XML to prove
// that edits do not reach it.
TEST_F(FadingPageTest, ItEditsCopiesSoCancelLeavesTheCreditsAsTheyWere) {
    auto item = fadingResult(2);
    // Taken before loading, so a change made by loadFromResult itself would show up too.
    const std::string before = xmlOf(*item);
    m_page->loadFromResult(item.get());
    ASSERT_EQ(pages().getPageCount(), 2);
    EXPECT_EQ(m_page->getDurationField()->GetValue(), "12");
    for (int i = 0; i < 2; ++i) EXPECT_NE(pages().getPage(i).get(), item->getDocument(i).get());
    ASSERT_TRUE(m_page->getCurrentPage());
    EXPECT_EQ(m_page->getCurrentPage().get(), pages().getPage(0).get());
    EXPECT_EQ(m_page->getEditor()->getDocument().get(), pages().getPage(0).get());

    // An edit and a new page reach only the copies.
    m_page->getCurrentPage()->addElement(vesk::create<graphics::CGraphicImage>());
    m_page->addNewPage();
    EXPECT_EQ(xmlOf(*item), before) << "cancelling keeps the item's pages byte-identical";

    auto stored = med::createCreditsWizardResult();
    stored->setType(1);
    // ChangeValue sends no text event, so the 20 can get into the result only if storeToResult
    // reads the field.
    m_page->getDurationField()->ChangeValue("20");
    m_page->storeToResult(stored.get());
    // Two loaded pages and the added one make three. The first holds its colour image and the
    // image added above, hence two elements.
    ASSERT_EQ(stored->getDocumentCount(), 3);
    EXPECT_EQ(stored->getDocument(0)->getCount(), 2);
    EXPECT_DOUBLE_EQ(stored->getDuration(), 20);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(stored->getDocument(i).get(), pages().getPage(i).get()) << "the result shares no page with the editor";
        EXPECT_DOUBLE_EQ(stored->getDocument(i)->getContentBox().height, 56.25);
    }

    // Scrolling credits keep the page list; a fading result without pages gets one empty page.
    auto scrolling = med::createCreditsWizardResult();
    m_page->loadFromResult(scrolling.get());
    EXPECT_EQ(pages().getPageCount(), 3);
    auto empty = fadingResult(0);
    m_page->loadFromResult(empty.get());
    ASSERT_EQ(pages().getPageCount(), 1);
    EXPECT_EQ(pages().getPage(0)->getCount(), 0);
    EXPECT_EQ(m_page->getCurrentPage().get(), pages().getPage(0).get());
}

TEST_F(FadingPageTest, DeletingTheShownPageShowsTheSelectedOneOrANewPage) {
    auto item = fadingResult(3);
    m_page->loadFromResult(item.get());
    // These handles keep the pages alive after the list drops them, which lets the test compare
    // pointers later and put the third page back.
    const auto first = pages().getPage(0), second = pages().getPage(1), third = pages().getPage(2);

    // Deleting a page that is not shown leaves the shown one in the editor.
    select(1);
    // Selecting the page that is already shown a second time must leave it shown.
    m_page->onPageSelected();
    ASSERT_EQ(m_page->getCurrentPage().get(), second.get());
    // The selection moves without onPageSelected, so the third row is selected while the editor
    // still shows the second page. Deletion goes by the selection, not by what is shown.
    pages().Select(1, false);
    pages().Select(2);
    m_page->deleteSelectedPage();
    EXPECT_EQ(m_page->getCurrentPage().get(), second.get());
    ASSERT_EQ(pages().getPageCount(), 2);
    // Appending restores the order first, second, third that the steps below start from.
    pages().addPage(third);

    struct SStep {
        int shown;
        const vesk::P<graphics::CGraphicDocument>* next;
        int selected;
    };
    // Shown page 2 of 3 gives the former third page; the last of two gives the first.
    const SStep steps[] = {{1, &third, 1}, {1, &first, 0}};
    for (const auto& step : steps) {
        select(step.shown);
        m_page->deleteSelectedPage();
        EXPECT_EQ(m_page->getCurrentPage().get(), step.next->get());
        EXPECT_EQ(m_page->getEditor()->getDocument().get(), step.next->get());
        EXPECT_EQ(pages().GetFirstSelected(), step.selected);
    }
    // The last page gives a new empty one, which is stored.
    select(0);
    m_page->deleteSelectedPage();
    ASSERT_EQ(pages().getPageCount(), 1);
    EXPECT_NE(m_page->getCurrentPage().get(), first.get());
    EXPECT_EQ(m_page->getCurrentPage().get(), pages().getPage(0).get());
    EXPECT_EQ(m_page->getCurrentPage()->getCount(), 0);
    // Starts without documents, so the one counted below must come from storeToResult.
    auto stored = fadingResult(0);
    m_page->storeToResult(stored.get());
    EXPECT_EQ(stored->getDocumentCount(), 1);
}

// The pages share the duration evenly: 12 seconds over 3 pages is 4 each. At position 1 the
// credits end with the 60 second movie and start at 60 - 12 = 48, then 52 and 56. At position 0
// they start at 0, 4 and 8. Position 2 asks for second 0 each time.
TEST_F(FadingPageTest, TransparentCreditsShowTheMovieWhereEachPageStarts) {
    const struct {
        int position;
        std::vector<double> starts;
    } cases[] = {{1, {48, 52, 56}}, {0, {0, 4, 8}}, {2, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        auto item = fadingResult(3, c.position, 12);
        m_page->loadFromResult(item.get());
        // Loading already shows the first page, so what it asked for is dropped before counting.
        m_movie.asked.clear();
        for (int i = 0; i < 3; ++i) {
            select(i);
            // The first page is still shown from loading, and selecting it again is not expected
            // to ask the movie. Showing it explicitly gives the one request the list of starts has
            // for it.
            if (i == 0) m_page->showPage(pages().getPage(0));
        }
        EXPECT_EQ(m_movie.asked, c.starts);
        // One element means that the new picture replaced the former one instead of being laid
        // over it.
        ASSERT_TRUE(m_page->getBackgroundDocument()->getCount() == 1);
    }
    // A colour background is the application's, never the movie.
    auto coloured = fadingResult(2);
    // Overrides the transparent background that fadingResult sets.
    coloured->setColourBackground(*wxRED);
    m_page->loadFromResult(coloured.get());
    m_movie.asked.clear();
    select(1);
    EXPECT_TRUE(m_movie.asked.empty());
    auto* image = dynamic_cast<graphics::CGraphicImage*>(m_page->getBackgroundDocument()->getElement(0).get());
    ASSERT_TRUE(image && image->getBitmap());
    // The fake movie's pictures are 64 pixels wide, so this width also shows that the picture came
    // from elsewhere.
    EXPECT_EQ(image->getBitmap()->GetWidth(), 2000);
}

// A fraction is cut off after a comma or a dot, so 12.7 gives 12, not 13. Zero counts as readable
// and stays 0. Negative numbers, nan, inf and 1e400, which is too large for a double, fall back to
// 30 like plain letters and an empty field.
TEST_F(FadingPageTest, TheDurationFieldReadsWholeSecondsAndThirtyForTheUnreadable) {
    const struct {
        const char* text;
        double seconds;
    } cases[] = {{"12,7", 12}, {"12.7", 12}, {"0", 0}, {"abc", 30}, {"", 30}, {"nan", 30},
                 {"inf", 30}, {"1e400", 30}, {"-5", 30}, {"45", 45}};
    for (const auto& c : cases) {
        m_page->getDurationField()->ChangeValue(c.text);
        EXPECT_DOUBLE_EQ(m_page->readDuration(), c.seconds) << c.text;
        EXPECT_EQ(m_page->getDurationField()->GetValue(), c.text) << "the field keeps what was typed";
    }
}

// Whether a question comes depends on the page's modified mark, not on whether it has content: the
// loaded page holds an image, yet the first template replaces it unasked.
TEST_F(FadingPageTest, TemplatesReplaceAnUnchangedPageAndAskOnceItWasEdited) {
    auto* templates = m_page->getTemplatesList();
    ASSERT_GE(templates->getModuleCount(), 2) << "the shipped fading templates";
    auto item = fadingResult(2);
    m_page->loadFromResult(item.get());
    templates->Select(0);
    m_page->onTemplateActivated();
    EXPECT_TRUE(m_questions.empty());
    EXPECT_EQ(m_page->getCurrentPage()->getCount(), templates->getModule(0)->getCount());
    EXPECT_NE(m_page->getCurrentPage()->getElement(0).get(), templates->getModule(0)->getElement(0).get())
        << "the page holds a copy of the template";

    userEdits();
    EXPECT_TRUE(pages().isPageModified(0));
    // The first row is deselected so that the second template is the sole one selected when
    // activated.
    templates->Select(0, false);
    templates->Select(1);
    m_answer = wxID_NO;
    m_page->onTemplateActivated();
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_questions[0], "Overwrite elements");
    // Still the first template's count, although the second one is selected.
    EXPECT_EQ(m_page->getCurrentPage()->getCount(), templates->getModule(0)->getCount());
    EXPECT_TRUE(pages().isPageModified(0)) << "No keeps the page and its mark";

    // The selection is untouched since the refusal, so the same template is offered again and a
    // second question has to come.
    m_answer = wxID_YES;
    m_page->onTemplateActivated();
    EXPECT_EQ(m_questions.size(), 2u);
    EXPECT_EQ(m_page->getCurrentPage()->getCount(), templates->getModule(1)->getCount());
    // Applying a template clears the mark, so the page counts as unchanged again.
    EXPECT_FALSE(pages().isPageModified(0));
}

// The shipped templates' boxes are shorter than their texts; a typed text outgrows its box too.
TEST_F(FadingPageTest, TextsTakeTheRoomTheyNeedAndNeverOverlap) {
    auto* templates = m_page->getTemplatesList();
    auto item = fadingResult(1);
    m_page->loadFromResult(item.get());
    // Collects the texts afresh on each call, because applying a template replaces the page's
    // elements and older pointers would no longer do.
    const auto texts = [&] {
        std::vector<graphics::CGraphicText*> found;
        for (int i = 0; i < m_page->getCurrentPage()->getCount(); ++i)
            if (auto* t = dynamic_cast<graphics::CGraphicText*>(m_page->getCurrentPage()->getElement(i).get()))
                found.push_back(t);
        return found;
    };
    // A failed ASSERT in here leaves just this lambda, not the test.
    const auto expectRoomAndNoOverlap = [&](const char* when) {
        const auto all = texts();
        ASSERT_GE(all.size(), 2u) << when;
        for (size_t i = 0; i < all.size(); ++i) {
            const graphics::CRectD box = all[i]->getBoundingRect();
            // The text is measured wrapped to the width of its box, and the height that needs must
            // fit in the box.
            EXPECT_LE(all[i]->measureText(0, 1, box.width).y, box.height) << when << ": text " << i;
            for (size_t k = i + 1; k < all.size(); ++k) {
                const graphics::CRectD other = all[k]->getBoundingRect();
                // Two boxes are apart if one lies wholly above, below, left or right of the other.
                // The tiny tolerance lets touching boxes pass despite rounding, such as one ending
                // at 20 and the next starting there.
                EXPECT_TRUE(box.y + box.height <= other.y + 1e-9 || other.y + other.height <= box.y + 1e-9 ||
                            box.x + box.width <= other.x + 1e-9 || other.x + other.width <= box.x + 1e-9)
                    << when << ": texts " << i << " and " << k;
            }
        }
    };
    for (int row = 0; row < templates->getModuleCount(); ++row) {
        bool shortBox = false;
        for (int i = 0; i < templates->getModule(row)->getCount(); ++i)
            if (auto* t = dynamic_cast<graphics::CGraphicText*>(templates->getModule(row)->getElement(i).get()))
                shortBox = shortBox || t->measureText(0, 1, t->getSize().x).y > t->getSize().y;
        // The first template with too short a box is enough, and the test returns after it.
        // Templates whose texts all fit would prove nothing.
        if (!shortBox) continue;
        templates->Select(row);
        // Set in case the page should ask before it is overwritten.
        m_answer = wxID_YES;
        m_page->onTemplateActivated();
        expectRoomAndNoOverlap("a template with a box shorter than its text");
        // Three lines typed into the first text: its box grows and what lies below moves down.
        graphics::CGraphicText* first = texts()[0];
        // The text is set on the element directly, without an operation. The box is adjusted in
        // answer to the change notification that userEdits sends.
        first->setText("Kamera, Schnitt und Ton: Anna Berg und Jonas Berg aus Hamburg", false);
        userEdits();
        expectRoomAndNoOverlap("a long text typed");
        return;
    }
    // Reached when no template qualified, so the test cannot pass without having checked anything.
    FAIL() << "no shipped template has a box shorter than its text";
}

// A text the user edits grows in the same step as the edit: one Ctrl+Z takes back the text, its grown box and
// what moved down below it, and Ctrl+Y brings them again. A box the user makes smaller keeps his size.
TEST_F(FadingPageTest, GrownBoxesGoWithTheirEditAndABoxTheUserSizedKeepsItsSize) {
    using namespace graphics::components;
    auto item = fadingResult(1);
    // The boxes are 8 units high around y = 9 and y = 19, so they span 5 to 13 and 15 to 23. With
    // a gap of 2 units, four typed lines have to push the second box down.
    for (auto [y, words] : {std::pair<double, const char*>{5, "Titles"}, {15, "Thanks"}}) {
        auto text = vesk::create<graphics::CGraphicText>();
        text->setText(words, false);
        text->setSize(60, 8);
        text->setCenter(50, y + 4);
        item->getDocument(0)->addElement(text);
    }
    m_page->loadFromResult(item.get());
    CEditor* editor = m_page->getEditor();
    const vesk::P<graphics::CGraphicContainer> page = editor->getDocument();
    // The page edits copies, so the elements added above are not the ones shown. They are looked
    // up by their words while those are still unchanged, and the handles stay valid when the text
    // changes.
    auto shown = [&](const wxString& words) {
        for (int i = 0; i < page->getCount(); ++i)
            if (auto* t = dynamic_cast<graphics::CGraphicText*>(page->getElement(i).get()); t && t->getPlainText() == words)
                return page->getElement(i);
        return vesk::P<graphics::CGraphicElement>();
    };
    const vesk::P<graphics::CGraphicElement> titles = shown("Titles"), thanks = shown("Thanks");
    ASSERT_TRUE(titles && thanks);
    // Measured after loading, because these are the boxes that undo has to bring back.
    const graphics::CRectD titlesBox = titles->getBoundingRect(), thanksBox = thanks->getBoundingRect();

    // Four lines typed into the first text, as the Text Editor hands them over.
    graphics::CGraphicText typed;
    typed.setText("Camera: Anna Berg\nSound: Jonas Berg\nLight: Ida Hahn\nEdit: Ole Lund", false);
    // The stack element is one undo step, run through the editor like a user's edit. The
    // adjustment that follows on userEdits has to join it, or the single undo below would take
    // back the boxes and leave the text.
    auto edit = vesk::create<COperationStackElement>(page, "Change Text");
    auto buffer = vesk::create<COperationSetRichTextBuffer>(page, wxString());
    buffer->setBuffer(typed.getRichTextBuffer());
    buffer->addElement(titles);
    edit->add(buffer, false);
    ASSERT_TRUE(editor->executeOperation(edit));
    userEdits();
    const graphics::CRectD grown = titles->getBoundingRect(), moved = thanks->getBoundingRect();
    EXPECT_GT(grown.height, titlesBox.height);
    EXPECT_GT(moved.y, thanksBox.y);
    ASSERT_TRUE(editor->undo());
    // Undo and redo send the change notification as well. It must not grow the boxes again or add
    // a step, since either would spoil the redo or the exact comparisons.
    userEdits();
    EXPECT_EQ(titles->getBoundingRect(), titlesBox) << "Ctrl+Z";
    EXPECT_EQ(thanks->getBoundingRect(), thanksBox) << "Ctrl+Z";
    ASSERT_TRUE(editor->redo());
    userEdits();
    EXPECT_EQ(titles->getBoundingRect(), grown) << "Ctrl+Y";
    EXPECT_EQ(thanks->getBoundingRect(), moved) << "Ctrl+Y";

    // The second box dragged smaller than its line, as the resize handle does it.
    auto resize = vesk::create<COperationStackElement>(page, "Resize");
    auto smaller = vesk::create<COperationResize>(page, wxString(), 0);
    smaller->addElement(thanks);
    const graphics::CPointD full = thanks->getSize();
    // A delta of minus half the height leaves half of it, so a box 8 units high would become 4.
    smaller->setDelta(graphics::CPointD(0, -full.y / 2));
    resize->add(smaller, false);
    ASSERT_TRUE(editor->executeOperation(resize));
    // The same notification that made the first box grow must now leave this one alone, even
    // though its text no longer fits.
    userEdits();
    EXPECT_NEAR(thanks->getSize().y, full.y / 2, 1e-6) << "the box the user made smaller keeps its size";
}

TEST_F(FadingPageTest, EditsWithinOneTickRenderTheThumbnailOnce) {
    auto item = fadingResult(1);
    m_page->loadFromResult(item.get());
    // Read after loading, which may have rendered thumbnails of its own.
    const int before = m_page->getThumbnailRenders();
    userEdits();
    userEdits();
    // The timer handler is called directly, so the test does not depend on real time. The first
    // call renders for both edits together, and the second finds nothing changed and renders
    // nothing.
    m_page->onThumbnailTimer();
    EXPECT_EQ(m_page->getThumbnailRenders(), before + 1);
    m_page->onThumbnailTimer();
    EXPECT_EQ(m_page->getThumbnailRenders(), before + 1);
}

// At two pixels a unit the page covers (50, 40) to (250, 152.5). Widened by 10 pixels, the frame
// reaches from (40, 30) to (260, 162.5). The first two points checked lie just inside its corners
// and the last two just outside.
TEST_F(FadingPageTest, TheFrameOfTheVisiblePictureLiesAroundThePage) {
    wxBitmap target(300, 200, 24);
    wxMemoryDC dc(target);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    graphics::CPaintContext context(&dc, nullptr);
    // The page (100 x 56.25 units) at (50, 40), two pixels a unit; the skin widens the frame by 10 pixels.
    context.matrix = graphics::CMatrixD::product(graphics::CMatrixD::scaling(2, 2),
                                                 graphics::CMatrixD::translation(50, 40));
    m_page->paintLayer(1, nullptr, context);
    // wx wants a bitmap released from its device context before it is read.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = target.ConvertToImage();
    // The canvas was cleared to white, so white here means that nothing was painted at that point.
    auto white = [&](int x, int y) {
        return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
    };
    EXPECT_FALSE(white(42, 32)) << "the frame's top left corner";
    EXPECT_FALSE(white(257, 160)) << "the frame's bottom right corner";
    EXPECT_TRUE(white(35, 25));
    EXPECT_TRUE(white(265, 168));
}

// Records which layers a view asked it to draw.
class CLayerLog : public med::IEditorPainterListener {
public:
    void paintLayer(int identifier, graphics::components::IView*, const graphics::CPaintContext&) override {
        seen.insert(identifier);
    }
    // A set, because a view may repaint many times. Two entries mean that both painters have
    // called, however often.
    std::set<int> seen;
};

// Both painters share one listener, so the identifier is what tells them apart.
TEST_F(FadingPageTest, TwoPaintersOfOneViewCallTheirListenerWithTheirIdentifiers) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "painters", wxDefaultPosition, wxSize(320, 240));
    auto* view = new graphics::components::CView(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 200));
    view->setDocument(colourPage(*wxBLUE));
    CLayerLog log;
    view->addPainterLayer(1, vesk::create<med::CEditorPainter>(&log, 1));
    view->addPainterLayer(-1, vesk::create<med::CEditorPainter>(&log, -1));
    frame->Show();
    // A window paints only once it is on screen, so the refresh is repeated on each round until
    // both layers have been seen.
    EXPECT_TRUE(vesk::test::pumpEvents(
        [&] {
            view->Refresh();
            view->Update();
            return log.seen.size() == 2;
        },
        30000, true));
    EXPECT_EQ(log.seen, (std::set<int>{1, -1}));
    frame->Destroy();
}

// The lists and the editor paint in the shown wizard without a wx assertion (checked in TearDown).
TEST_F(FadingPageTest, ThePageShowsInItsWizardWithItsListsPainted) {
    auto item = fadingResult(3);
    m_page->loadFromResult(item.get());
    m_wizard->Show();
    ASSERT_TRUE(m_wizard->showPage(m_page, true));
    m_wizard->GetSizer()->Fit(m_wizard);
    // Waits until both lists are really on screen, since painting a hidden list would check
    // nothing.
    EXPECT_TRUE(vesk::test::pumpEvents(
        [&] {
            m_wizard->Update();
            return m_page->getPagesList()->IsShownOnScreen() && m_page->getTemplatesList()->IsShownOnScreen();
        },
        30000, true));
    for (wxWindow* list : {static_cast<wxWindow*>(m_page->getPagesList()), static_cast<wxWindow*>(m_page->getTemplatesList())}) {
        // Refresh marks the list dirty and Update paints it at once, so an assertion raised by
        // painting is recorded before TearDown looks.
        list->Refresh();
        list->Update();
    }
    EXPECT_EQ(m_page->getPagesList()->GetItemCount(), 3);
    // Rows count from 0 and their labels from 1.
    EXPECT_EQ(m_page->getPagesList()->GetItemText(2), "Page 3");
    EXPECT_EQ(m_page->getTemplatesList()->GetItemCount(), m_page->getTemplatesList()->getModuleCount());
    EXPECT_EQ(m_page->getEditor()->getDocument().get(), pages().getPage(0).get());
}

// Fills each new element as its dialog would.
class CFillingListener : public graphics::components::IEditorListener {
public:
    // Answers at once, so no dialog opens and waits for input. It marks the element as handled and
    // returns an operation, as a confirmed dialog would, and notes the element's type in the order
    // of the calls.
    vesk::P<graphics::components::COperation> onEditElement(graphics::CGraphicElement* element,
                                                             bool& handled) override {
        handled = true;
        kinds.push_back(element->getType());
        return vesk::create<graphics::components::COperationSetModified>(nullptr, "", true);
    }
    std::vector<int> kinds;
};

// The three new-element buttons stand on the canvas in a band the page leaves free; a real click on each
// adds its kind of element to the shown page at the editor's default place and selects it.
TEST_F(FadingPageTest, TheCanvasButtonsAddATextAnImageAndAShapeToTheShownPage) {
    auto item = fadingResult(1);
    m_page->loadFromResult(item.get());
    m_wizard->Show();
    ASSERT_TRUE(m_wizard->showPage(m_page, true));
    m_wizard->GetSizer()->Fit(m_wizard);
    graphics::components::CEditor* editor = m_page->getEditor();
    // The clicks need real screen positions, so the test first waits for the editor to be shown
    // and laid out wider than 300 pixels.
    ASSERT_TRUE(vesk::test::pumpEvents(
        [&] {
            m_wizard->Update();
            return editor->IsShownOnScreen() && editor->GetClientSize().x > 300;
        },
        30000, true));
    CFillingListener filler;
    editor->setListener(&filler);
    graphics::components::CGraphicScreenControls* controls = m_page->getScreenControls();
    ASSERT_EQ(controls->getCount(), 3);
    const auto page = m_page->getCurrentPage();
    // The page starts with its colour image, so this is 1 and the clicks bring the count to 2, 3
    // and 4.
    const size_t before = page->getCount();
    // Even a point 10 units left of the page must lie beyond the band of 100 pixels, scaled for
    // the display. One pixel is allowed for rounding.
    EXPECT_GE(editor->documentToScreen(graphics::CPointD(-10, 0)).x, med::scaleForDpi(100) - 1)
        << "the view area starts right of the buttons' band";

    wxUIActionSimulator simulator;
    const int kinds[] = {graphics::GT_TEXT, graphics::GT_IMAGE, graphics::GT_SHAPE};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* button = controls->getScreenControl(i).get();
        const graphics::CPointD at = editor->getScreenControlPosition(button);
        EXPECT_LT(at.x + button->getSize().x, med::scaleForDpi(100)) << "inside the band";
        // Ten pixels in from the button's top left corner, turned into screen coordinates because
        // the simulator moves the real pointer.
        const wxPoint target = editor->ClientToScreen(wxPoint(int(at.x) + 10, int(at.y) + 10));
        simulator.MouseMove(target);
        // The pointer moves asynchronously, and a click sent too early would land at its old
        // place.
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return wxGetMousePosition() == target; }, 10000, true));
        simulator.MouseClick();
        // With one element before, the first round waits for more than 1 and the second for more
        // than 2, so an earlier click cannot satisfy a later wait.
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return page->getCount() > int(before) + i; }, 30000, true));
        // New elements go to the end of the page, so the last one is the one just added.
        const auto added = page->getElement(int(page->getCount()) - 1);
        EXPECT_EQ(added->getType(), kinds[i]);
        EXPECT_EQ(editor->getSelection(), (std::vector<vesk::P<graphics::CGraphicElement>>{added}));
        const graphics::CPointD centre = added->getCenter();
        // 100 divided by 16/9 is 56.25, the height of the page.
        EXPECT_TRUE(centre.x > 0 && centre.x < 100 && centre.y > 0 && centre.y < 100 / (16.0 / 9.0))
            << "on the page";
    }
    EXPECT_EQ(filler.kinds, (std::vector<int>{graphics::GT_TEXT, graphics::GT_IMAGE, graphics::GT_SHAPE}));
    // The listener is a local object, so the editor must let go of it before the test returns.
    editor->setListener(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Windows and simulated clicks go to a display of their own instead of the user's desktop.
    // DISPLAY has to be set before wx connects to it, and the object has to live until the tests
    // are over. If it cannot start, the existing DISPLAY is used.
    vesk::test::CPrivateDisplay display;
    if (display.start()) ::setenv("DISPLAY", display.name().c_str(), 1);
    // Registers the handlers that wx needs to read and write image files such as PNG.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med-creditsfading", g_root);
}
