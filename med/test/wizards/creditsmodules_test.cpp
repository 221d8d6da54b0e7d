// The credits templates file: which modules are listed and in what order, their text lines and picture
// frames, where the bounds place them in 16:9 and 4:3 pages, and the files and values that are refused.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/richtext/richtextbuffer.h>

#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"
#include "med/services/DivadAvidavApp.h"
#include "med/wizards/CreditsWizardEditModulesList.h"
#include "med/wizards/CreditsWizardEditModulesListParser.h"
#include "med_test_support.h"

using namespace med;
namespace fs = std::filesystem;

namespace {

// Every path the tests write to is built below this one. It is an empty path until main hands it
// to runInPrivateHome, so nothing may use it during static initialization: an empty root would
// turn "program" into a relative path.
fs::path g_root;

// Gives every test its own application object in the global slot and puts the previous one back
// afterwards. The files on disk are not renewed: all tests share the folder under g_root, so what
// a test writes to the default skin stays there until it is removed.
class CreditsModulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path program = g_root / "program";
        // create_directories accepts folders that already exist, so running this again before each
        // test does no harm. The folders are there before the application is built on that
        // directory.
        for (const char* folder : {"skins/default", "animations", "profile", "filter", "lang", "themes",
                                   "skins/graphics", "skins/wxpreview"})
            fs::create_directories(program / folder);
        m_app = vesk::create<CDivadAvidavApp>(wxFileName::DirName(wxString::FromUTF8(program.c_str())));
        m_app->setLogManager(m_log);
        // getGlobal returns a reference that can be assigned to, so the old pointer has to be read
        // out before the next line overwrites it; TearDown would otherwise have nothing to
        // restore.
        m_saved = vesk::getGlobal<CDivadAvidavApp>();
        vesk::getGlobal<CDivadAvidavApp>() = m_app;
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so m_log gives up its recorder before m_app
        // gives up the application. Detaching here means the application no longer has a log
        // manager by then.
        m_app->setLogManager(nullptr);
        vesk::getGlobal<CDivadAvidavApp>() = m_saved;
    }

    // Wraps the given elements in the skin and creditsmodules levels and writes them to a new
    // numbered file, so two calls in one test never share a file. The counter restarts at 0 with
    // each fixture object: the first call of a later test writes modules-1.xml again and truncates
    // the old one. The temporary stream closes at the end of its statement, so the file is
    // complete before its name is returned.
    wxFileName file(const std::string& modules) {
        const fs::path path = g_root / ("modules-" + std::to_string(++m_count) + ".xml");
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin><creditsmodules>" << modules
                            << "</creditsmodules></skin>\n";
        return wxFileName(wxString::FromUTF8(path.c_str()));
    }
    std::vector<std::string> names(const CCreditsWizardEditModulesListParser& parser) {
        std::vector<std::string> out;
        for (int i = 0; i < parser.getCount(); ++i) out.push_back(parser.getName(i).utf8_string());
        return out;
    }

    vesk::P<CDivadAvidavApp> m_app, m_saved;
    // Created with the fixture object, which GoogleTest makes anew for each test, so an entry
    // count covers one test only.
    vesk::P<test::CRecordingLog> m_log = vesk::create<test::CRecordingLog>();
    int m_count = 0;
};

// Nine elements, most of them differing from a good module in one point. For type 0 only m.a and
// m.h remain: the others lack a textid, have an empty text, spell the type in capitals, hold an
// unreadable bound or are not called module. For type 1 m.b and m.g remain.
const char* const kMixed =
    "<module type=\"ct_scrolling\" textid=\"m.a\" text=\"Alpha\"><text text=\"x\" textid=\"t.x\"/></module>"
    "<module type=\"ct_fading\" textid=\"m.b\" text=\"Beta\"><image/></module>"
    "<module type=\"ct_scrolling\" text=\"No id\"><image/></module>"
    "<module type=\"ct_scrolling\" textid=\"m.c\" text=\"\"><image/></module>"
    "<module type=\"CT_SCROLLING\" textid=\"m.d\" text=\"Case\"><image/></module>"
    "<module type=\"ct_scrolling\" textid=\"m.e\" text=\"Bad\"><image><bounds x=\"abc\"/></image></module>"
    "<other type=\"ct_scrolling\" textid=\"m.f\" text=\"Other\"/>"
    "<module type=\"ct_fading\" textid=\"m.g\" text=\"Gamma\"><image/></module>"
    "<module type=\"ct_scrolling\" textid=\"m.h\" text=\"Eta\"><image/><shape/></module>";

TEST_F(CreditsModulesTest, ListsOnlyTheModulesOfItsTypeWithANameInFileOrder) {
    const wxFileName modules = file(kMixed);
    // The second argument picks the type: 0 takes ct_scrolling and 1 takes ct_fading. The
    // comparison is case-sensitive, which is why "Case" with CT_SCROLLING appears in neither list.
    CCreditsWizardEditModulesListParser scrolling(modules, 0);
    EXPECT_EQ(names(scrolling), (std::vector<std::string>{"Alpha", "Eta"}));
    CCreditsWizardEditModulesListParser fading(modules, 1);
    EXPECT_EQ(names(fading), (std::vector<std::string>{"Beta", "Gamma"}));
    // Other child elements of a module make nothing.
    EXPECT_EQ(scrolling.getDocument(1)->getCount(), 1);
    // The module with a bounds value that is no number is skipped and logged.
    ASSERT_EQ(m_log->entries.size(), 1u);
    // Two parsers have read the file by now, yet there is one entry. The fading parser therefore
    // does not report m.e, which is of the other type, and modules dropped for a missing id, an
    // empty text or an unknown type are dropped without a log line.
    EXPECT_NE(m_log->entries[0].Find("m.e"), wxNOT_FOUND);
    EXPECT_TRUE(m_log->entries[0].StartsWith("error"));
}

TEST_F(CreditsModulesTest, MissingOrEmptyFilesGiveNoModules) {
    // A file that does not exist must give a parser with a count of 0, not an exception; callers
    // can loop over getCount without asking first whether the file is there.
    EXPECT_EQ(CCreditsWizardEditModulesListParser(wxFileName((g_root / "none.xml").string()), 0).getCount(), 0);
    const fs::path broken = g_root / "broken.xml", bare = g_root / "bare.xml";
    // Ends in the middle of a tag, so this is not well-formed XML and the whole file is lost, not
    // just its last module.
    std::ofstream(broken) << "<skin><creditsmodules><module";
    // Well-formed, and the module itself has a type, an id and a text. It is still not listed
    // because it sits directly under skin: modules count only inside creditsmodules.
    std::ofstream(bare) << "<skin><module type=\"ct_scrolling\" textid=\"a\" text=\"A\"/></skin>";
    EXPECT_EQ(CCreditsWizardEditModulesListParser(wxFileName(broken.string()), 0).getCount(), 0);
    EXPECT_EQ(CCreditsWizardEditModulesListParser(wxFileName(bare.string()), 0).getCount(), 0);
}

TEST_F(CreditsModulesTest, BoundsAreFractionsOfThePage) {
    const wxFileName modules = file(
        "<module type=\"ct_scrolling\" textid=\"m\" text=\"M\">"
        "<text textid=\"l\" text=\"Line\"><bounds x=\"0.1\" y=\"0.2\" width=\"0.8\" height=\"0.1\"/></text>"
        "<image><bounds x=\"0.5\"/></image><image/></module>");
    // The page is 100 units wide in both modes and 56.25 (16:9) or 75 (4:3) high. So y="0.2"
    // becomes 0.2 x 56.25 = 11.25 or 0.2 x 75 = 15, and height="0.1" becomes 5.625 or 7.5. The x
    // values are the same in both modes: 0.1 gives 10 and 0.8 gives 80.
    const struct {
        int mode;
        double y, height, defaultHeight;
    } cases[] = {{1, 11.25, 5.625, 56.25}, {2, 15, 7.5, 75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode is set before the parser is built, and each case builds a new parser, so the
        // positions cannot stem from the other page shape.
        m_app->setAspectMode(c.mode);
        CCreditsWizardEditModulesListParser parser(modules, 0);
        ASSERT_EQ(parser.getCount(), 1);
        auto page = parser.getDocument(0);
        ASSERT_EQ(page->getCount(), 3);
        auto line = page->getElement(0);
        EXPECT_DOUBLE_EQ(line->getPosition().x, 10);
        EXPECT_DOUBLE_EQ(line->getPosition().y, c.y);
        EXPECT_DOUBLE_EQ(line->getSize().x, 80);
        EXPECT_DOUBLE_EQ(line->getSize().y, c.height);
        // Missing values take 0, 0, 1, 1 of the page; no bounds at all give 1 x 1 at the origin.
        auto frame = page->getElement(1);
        // With x="0.5" and the default width of 1 the frame runs from 50 to 150, past the page's
        // right edge. Bounds are converted as they stand, without clamping to the page.
        EXPECT_DOUBLE_EQ(frame->getPosition().x, 50);
        EXPECT_DOUBLE_EQ(frame->getPosition().y, 0);
        EXPECT_DOUBLE_EQ(frame->getSize().x, 100);
        EXPECT_DOUBLE_EQ(frame->getSize().y, c.defaultHeight);
        // An image without a bounds element is 1 x 1 in page units, while one with an empty bounds
        // element would take the defaults as fractions and fill the page. The two must not be
        // merged into one case.
        auto bare = page->getElement(2);
        EXPECT_DOUBLE_EQ(bare->getPosition().x, 0);
        EXPECT_DOUBLE_EQ(bare->getSize().x, 1);
        EXPECT_DOUBLE_EQ(bare->getSize().y, 1);
    }
}

TEST_F(CreditsModulesTest, TextLinesAndPictureFrames) {
    const wxFileName modules = file(
        "<module type=\"ct_fading\" textid=\"m\" text=\"M\">"
        "<text textid=\"l.1\" text=\"Directed by\" size=\"14\" align=\"center\" weight=\"bold\" style=\"italic\" "
        "color=\"#FF8000\"/>"
        "<text textid=\"l.2\" text=\"\" align=\"right\"/>"
        "<text text=\"no id\" align=\"middle\" weight=\"heavy\"/>"
        "<image src=\"x.png\" width=\"3\"/></module>");
    CCreditsWizardEditModulesListParser parser(modules, 1);
    ASSERT_EQ(parser.getCount(), 1);
    auto page = parser.getDocument(0);
    ASSERT_EQ(page->getCount(), 4);
    // One row for each text line. The second has an empty text and the third has no textid; both
    // show "Edit me" in place of their text. Absent values give size 20, normal weight, upright
    // and black, and unknown words such as "middle" and "heavy" are treated like absent ones.
    const struct {
        const char* text;
        wxTextAttrAlignment align;
        int size;
        bool bold, italic;
        wxColour colour;
    } lines[] = {{"Directed by", wxTEXT_ALIGNMENT_CENTRE, 14, true, true, wxColour(255, 128, 0)},
                 {"Edit me", wxTEXT_ALIGNMENT_RIGHT, 20, false, false, *wxBLACK},
                 {"Edit me", wxTEXT_ALIGNMENT_LEFT, 20, false, false, *wxBLACK}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* text = vesk::dynamicCast<graphics::CGraphicText>(page->getElement(i));
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->getRichTextBuffer(), nullptr);
        // Trim cuts white space at the right end, so a trailing line break in the plain text does
        // not spoil the comparison.
        EXPECT_EQ(text->getPlainText().Trim().utf8_string(), lines[i].text);
        wxRichTextParagraph* paragraph = text->getRichTextBuffer()->GetParagraphAtLine(0);
        ASSERT_NE(paragraph, nullptr);
        EXPECT_EQ(paragraph->GetAttributes().GetAlignment(), lines[i].align);
        // Alignment belongs to the paragraph and was read from it above; font and colour belong to
        // the characters, so they are read from the style at position 0, the first letter.
        wxRichTextAttr style;
        text->getRichTextBuffer()->GetStyle(0, style);
        EXPECT_EQ(style.GetFontSize(), lines[i].size);
        EXPECT_EQ(style.GetFontWeight() == wxFONTWEIGHT_BOLD, lines[i].bold);
        EXPECT_EQ(style.GetFontStyle() == wxFONTSTYLE_ITALIC, lines[i].italic);
        EXPECT_EQ(style.GetTextColour(), lines[i].colour);
    }
    // The image element of the template names a picture, but the result is an empty frame: src and
    // the width attribute are not used, and only a bounds child could have given it a size.
    auto* frame = vesk::dynamicCast<graphics::CGraphicImage>(page->getElement(3));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isEmpty());
    // Callers share the module's document.
    EXPECT_EQ(parser.getDocument(0).get(), page.get());
}

TEST_F(CreditsModulesTest, TheShippedTemplatesOfferBothTypes) {
    // Reads the real file from the build's output folder, so an edit to the shipped templates that
    // breaks a rule below fails here. The empty log at the end shows that no module was dropped
    // for an unreadable value.
    const wxFileName shipped(MED_BIN_DIR "/skins/default/creditsmodules.xml");
    ASSERT_TRUE(shipped.FileExists());
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        CCreditsWizardEditModulesListParser parser(shipped, type);
        EXPECT_GE(parser.getCount(), 4);
        bool frames = false;
        // Collected over all modules of one type and started afresh for the next. Three different
        // values are expected, so left, centred and right lines must each occur somewhere in a
        // type, though not in every module.
        std::set<int> alignments;
        for (int i = 0; i < parser.getCount(); ++i) {
            EXPECT_FALSE(parser.getName(i).empty());
            auto page = parser.getDocument(i);
            EXPECT_GT(page->getCount(), 0);
            for (int e = 0; e < page->getCount(); ++e) {
                if (vesk::dynamicCast<graphics::CGraphicImage>(page->getElement(e))) frames = true;
                if (auto* text = vesk::dynamicCast<graphics::CGraphicText>(page->getElement(e)))
                    alignments.insert(text->getRichTextBuffer()->GetParagraphAtLine(0)->GetAttributes().GetAlignment());
                // Every element lies inside a page of 100 x 56.25.
                EXPECT_GE(page->getElement(e)->getPosition().x, 0);
                // A position and a size computed from fractions can add up to a hair more than the
                // edge in floating point; the 1e-9 lets a box that ends exactly at the edge pass.
                EXPECT_LE(page->getElement(e)->getPosition().x + page->getElement(e)->getSize().x, 100 + 1e-9);
                EXPECT_LE(page->getElement(e)->getPosition().y + page->getElement(e)->getSize().y, 56.25 + 1e-9);
            }
        }
        EXPECT_TRUE(frames);
        EXPECT_EQ(alignments.size(), 3u);
    }
    EXPECT_TRUE(m_log->entries.empty());
}

// The list reads the default skin's file of the application it runs in.
TEST_F(CreditsModulesTest, TheListShowsItsTypesModulesWithFramesAsGreyBoxes) {
    // Pins the resolution so that the pixel sizes below do not depend on the screen the test runs
    // on.
    test::ScopedDpi dpi(96);
    // Has to be written before a list is created, as the list is given no file name. The added
    // module has an empty bounds element, so its frame covers the page, unlike the 1 x 1 frames of
    // Beta and Gamma.
    std::ofstream(g_root / "program/skins/default/creditsmodules.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin><creditsmodules>" << kMixed
        << "<module type=\"ct_fading\" textid=\"m.z\" text=\"Frame\"><image><bounds/></image></module>"
        << "</creditsmodules></skin>\n";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "modules");
    const struct {
        // Thumbnails are 128 pixels wide in both modes: 128 x 9 / 16 = 72 and 128 x 3 / 4 = 96.
        int mode, height;
    } shapes[] = {{1, 72}, {2, 96}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.mode);
        m_app->setAspectMode(shape.mode);
        auto* fading = new CCreditsWizardEditModulesList(frame, 6584, 1);
        ASSERT_EQ(fading->GetItemCount(), 3);
        EXPECT_EQ(fading->OnGetItemText(0, 0), "Beta");
        EXPECT_EQ(fading->OnGetItemText(1, 0), "Gamma");
        EXPECT_EQ(fading->OnGetItemText(2, 0), "Frame");
        // The image index equals the row, so thumbnails have to be added in the order of the
        // modules.
        EXPECT_EQ(fading->OnGetItemImage(2), 2);
        ASSERT_EQ(fading->getThumbnails()->GetImageCount(), 3);
        int w = 0, h = 0;
        fading->getThumbnails()->GetSize(0, w, h);
        EXPECT_EQ(w, 128);
        EXPECT_EQ(h, shape.height);
        // Callers get the list's own document and copy it before they change it.
        EXPECT_EQ(fading->getModule(1).get(), fading->getModule(1).get());
        EXPECT_NE(fading->getModule(1).get(), fading->getModule(2).get());
        EXPECT_TRUE(dynamic_cast<graphics::CGraphicImage*>(fading->getModule(2)->getElement(0).get())->isEmpty())
            << "the thumbnail's placeholder stays in its copy";

        // A frame over the whole page shows grey inside its one-pixel border; the border is the gradient.
        const wxImage thumb = fading->getThumbnails()->GetBitmap(2).ConvertToImage();
        // The sample lies at half the width and a third of the height, for example at (64, 24) in
        // a 128 x 72 thumbnail, well inside the frame. The tolerance of 3 allows for rounding when
        // the box is drawn.
        const wxColour centre(thumb.GetRed(w / 2, h / 3), thumb.GetGreen(w / 2, h / 3), thumb.GetBlue(w / 2, h / 3));
        EXPECT_NEAR(centre.Red(), 190, 3);
        EXPECT_NEAR(centre.Green(), 190, 3);
        EXPECT_NEAR(centre.Blue(), 190, 3);
        EXPECT_EQ(wxColour(thumb.GetRed(0, 0), thumb.GetGreen(0, 0), thumb.GetBlue(0, 0)), wxColour(120, 143, 155));
        // GetAlpha may be called only on an image that has an alpha channel, hence the test for it
        // first.
        EXPECT_TRUE(!thumb.HasAlpha() || thumb.GetAlpha(w / 2, h / 3) == 255);

        auto* scrolling = new CCreditsWizardEditModulesList(frame, 6583, 0);
        EXPECT_EQ(scrolling->GetItemCount(), 2);
        EXPECT_EQ(scrolling->OnGetItemText(1, 0), "Eta");
        fading->Destroy();
        scrolling->Destroy();
    }
    // The folder is shared by all tests, so the file must go again. Its absence also serves the
    // next check: a list without a file comes up with no rows.
    fs::remove(g_root / "program/skins/default/creditsmodules.xml");
    auto* empty = new CCreditsWizardEditModulesList(frame, 6584, 1);
    EXPECT_EQ(empty->GetItemCount(), 0);
    frame->Destroy();
}

// A thumbnail shows the whole page as the module fills it once applied: a line at the page's foot, in a
// box lower than its letters, is seen; and each name stands right under its own thumbnail.
TEST_F(CreditsModulesTest, ThumbnailsShowTheWholePageWithTheirNamesUnderThem) {
    test::ScopedDpi dpi(96);
    m_app->setAspectMode(1);
    // The box starts at 0.86 x 56.25 = 48.375 and is only 0.02 x 56.25 = 1.125 units high, about
    // one and a half pixels in a thumbnail of 72 rows. Letters of size 40 reach far out of it, so
    // a drawing clipped to the box would show next to nothing.
    std::ofstream(g_root / "program/skins/default/creditsmodules.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin><creditsmodules>"
        << "<module type=\"ct_fading\" textid=\"m.a\" text=\"Foot\"><text size=\"40\" weight=\"bold\" "
           "color=\"#FFFFFF\" align=\"center\" textid=\"t.a\" text=\"WWW\">"
           "<bounds x=\"0.1\" y=\"0.86\" width=\"0.8\" height=\"0.02\"/></text></module>"
        << "<module type=\"ct_fading\" textid=\"m.b\" text=\"Second name\"><image/></module>"
        << "<module type=\"ct_fading\" textid=\"m.c\" text=\"Third\"><image/></module>"
        << "</creditsmodules></skin>\n";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "modules", wxPoint(0, 0), wxSize(220, 700));
    auto* list = new CCreditsWizardEditModulesList(frame, 6584, 1);
    // Sets the size by hand so that the list is laid out for the frame's client area before cells
    // are measured.
    list->SetSize(frame->GetClientSize());
    frame->Show();
    ASSERT_EQ(list->GetItemCount(), 3);

    // White letters in the thumbnail's lowest fifth, brighter than the gradient they lie on.
    const wxImage thumb = list->getThumbnails()->GetBitmap(0).ConvertToImage();
    // The scan starts at row 72 x 4 / 5 = 57, and the box at about row 62. A pixel counts only if
    // all three channels exceed 220, which keeps the gradient out.
    int white = 0;
    for (int y = thumb.GetHeight() * 4 / 5; y < thumb.GetHeight(); ++y)
        for (int x = 0; x < thumb.GetWidth(); ++x)
            if (thumb.GetRed(x, y) > 220 && thumb.GetGreen(x, y) > 220 && thumb.GetBlue(x, y) > 220) ++white;
    EXPECT_GT(white, 10) << "the line at the page's foot";

    // wxGTK's list draws a name at the foot of its cell and the thumbnail at the top: a cell no taller
    // than the thumbnail and one line keeps the name right under it, away from the next thumbnail.
    int thumbWidth = 0, thumbHeight = 0;
    list->getThumbnails()->GetSize(0, thumbWidth, thumbHeight);
    wxClientDC dc(list);
    dc.SetFont(list->GetFont());
    // The height is measured in the list's own font, so the limits below follow the desktop's font
    // settings.
    const int line = dc.GetTextExtent("Second name").GetHeight();
    for (long i = 0; i < list->GetItemCount(); ++i) {
        SCOPED_TRACE(i);
        wxRect cell;
        ASSERT_TRUE(list->GetItemRect(i, cell, wxLIST_RECT_BOUNDS));
        // With a thumbnail of 72 and a text line of, say, 18 pixels, a cell may be 90 to 114 high.
        // Less could not hold both; more than 24 pixels of slack would pull the name away from its
        // thumbnail.
        EXPECT_LE(cell.height, thumbHeight + line + 24);
        EXPECT_GE(cell.height, thumbHeight + line);
    }
    frame->Destroy();
    fs::remove(g_root / "program/skins/default/creditsmodules.xml");
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_creditsmodules_test", g_root); }
