// The fading editor's strip of page thumbnails: numbering after deletions, translated labels, thumbnail
// sizes per aspect ratio, thumbnails that follow their page, and the operations that change nothing.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "graphics/Geometry.h"
#include "graphics/ImageElement.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/wizards/CreditsWizardEditPagesList.h"
#include "med_test_support.h"
#include "vesk/Localize.h"

using namespace med;
namespace fs = std::filesystem;

namespace {

// Passed to runInPrivateHome by main, and the fixture builds its program folder below it, so it
// has to be set before the first test starts.
fs::path g_root;

// A page filled with one colour over its visible area.
vesk::P<graphics::CGraphicDocument> colourPage(const wxColour& colour) {
    // The picture is 16 x 8 and its frame 100 x 50, both 2 to 1, so it is not distorted. A 16:9
    // page is 56.25 high, which leaves a strip at the foot uncovered; the middle of the page, at
    // 28.125, is well inside the colour.
    wxImage image(16, 8);
    image.SetRGB(wxRect(0, 0, 16, 8), colour.Red(), colour.Green(), colour.Blue());
    auto page = vesk::create<graphics::CGraphicDocument>();
    page->addElement(vesk::create<graphics::CGraphicImage>(wxBitmap(image), graphics::CRectD(0, 0, 100, 50)));
    return page;
}

// Reads the one pixel in the middle, (64, 36) in a 128 x 72 thumbnail. The pages are of a single
// flat colour there, so callers can compare exactly.
wxColour centreOf(wxImageList* list, int index) {
    const wxImage image = list->GetBitmap(index).ConvertToImage();
    const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Each test gets its own application and skin manager as globals and a frame to hold its lists.
// The lists are made with new and belong to the frame, which deletes them with itself; tests do
// not free them unless they want one gone early.
class CreditsPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path program = g_root / "program";
        for (const char* folder : {"skins/default", "animations", "profile", "filter", "lang", "themes",
                                   "skins/graphics", "skins/wxpreview"})
            fs::create_directories(program / folder);
        m_app = vesk::create<CDivadAvidavApp>(wxFileName::DirName(wxString::FromUTF8(program.c_str())));
        m_savedApp = vesk::getGlobal<CDivadAvidavApp>();
        vesk::getGlobal<CDivadAvidavApp>() = m_app;
        m_frame = new wxFrame(nullptr, wxID_ANY, "pages");
    }
    void TearDown() override {
        m_frame->Destroy();
        vesk::getGlobal<CDivadAvidavApp>() = m_savedApp;
        // The localize function is global and stays set beyond the test that set it. Without this
        // reset, later tests could see "Seite" in place of "Page".
        vesk::setLocalizeFunction(nullptr);
    }

    vesk::P<CDivadAvidavApp> m_app, m_savedApp;
    test::ScopedDpi m_dpi{96};
    // Members are set up before SetUp runs, so the skin manager and the fixed resolution are in
    // place before the application and the first list are made.
    test::ScopedGlobal<CSkinManager> m_skin{vesk::create<CSkinManager>()};
    wxFrame* m_frame = nullptr;
};

TEST_F(CreditsPagesTest, DeletingRenumbersAndKeepsEachPagesThumbnail) {
    auto* list = new CCreditsWizardEditPagesList(m_frame, 6585);
    const wxColour colours[3] = {wxColour(255, 0, 0), wxColour(0, 255, 0), wxColour(0, 0, 255)};
    for (const auto& colour : colours) list->addPage(colourPage(colour));
    ASSERT_EQ(list->GetItemCount(), 3);
    ASSERT_EQ(list->getThumbnails()->GetImageCount(), 3);
    const auto third = list->getPage(2);
    // Only the third page is marked, so that the flag has to move with its page from index 2 to
    // index 1 when the middle page goes.
    list->setPageModified(2, true);
    EXPECT_EQ(centreOf(list->getThumbnails(), 2), colours[2]);

    // Nothing selected: nothing goes.
    list->deleteSelectedPage();
    EXPECT_EQ(list->getPageCount(), 3);

    // The middle page is the telling choice: removing the last one would not show whether the
    // page, its flag, its thumbnail and its label all move down together.
    list->Select(1);
    list->deleteSelectedPage();
    ASSERT_EQ(list->getPageCount(), 2);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->getThumbnails()->GetImageCount(), 2);
    // The local pointer keeps the document alive, so an equal address can only mean that the same
    // page has moved to index 1.
    EXPECT_EQ(list->getPage(1).get(), third.get());
    EXPECT_TRUE(list->isPageModified(1));
    EXPECT_FALSE(list->isPageModified(0));
    // Labels are numbered by the current index plus one and not stored with the page: what was
    // page 3 now reads "Page 2".
    EXPECT_EQ(list->OnGetItemText(1, 0), "Page 2");
    EXPECT_EQ(centreOf(list->getThumbnails(), 1), colours[2]);
    EXPECT_EQ(list->OnGetItemImage(1), 1);

    list->clearPages();
    EXPECT_EQ(list->getPageCount(), 0);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->getThumbnails()->GetImageCount(), 0);
    // With no pages left there can be no selection, and the call has to return without touching
    // the empty lists.
    list->deleteSelectedPage();
    EXPECT_EQ(list->getPageCount(), 0);
}

TEST_F(CreditsPagesTest, LabelsFollowTheTranslationWithEveryPlaceholder) {
    // Answers one key and passes the default text through for any other, so texts looked up
    // elsewhere stay as they are.
    vesk::setLocalizeFunction([](const vesk::String& key, const vesk::String& text) {
        return toWx(key) == "med.CCreditsWizardEditPagesList.pagename" ? fromWx("Seite %NUMBER% (%NUMBER%)") : text;
    });
    auto* list = new CCreditsWizardEditPagesList(m_frame, 6585);
    for (int i = 0; i < 3; ++i) list->addPage(colourPage(*wxWHITE));
    EXPECT_EQ(list->OnGetItemText(2, 0), "Seite 3 (3)");
    // The label depends on the index alone: 11 gives 12 although the list has three pages.
    EXPECT_EQ(CCreditsWizardEditPagesList::pageLabel(11), "Seite 12 (12)");
}

TEST_F(CreditsPagesTest, ThumbnailSizesFollowTheAspectRatio) {
    const struct {
        int mode, width, height;
    } cases[] = {{1, 128, 72}, {2, 128, 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Set before the list is made, and each mode gets a new list; the test says nothing about
        // a list that lives through a change of mode.
        m_app->setAspectMode(c.mode);
        auto* list = new CCreditsWizardEditPagesList(m_frame, wxID_ANY);
        list->addPage(vesk::create<graphics::CGraphicDocument>());
        int w = 0, h = 0;
        list->getThumbnails()->GetSize(0, w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // An empty page shows the gradient, fully opaque.
        const wxImage thumb = list->getThumbnails()->GetBitmap(0).ConvertToImage();
        ASSERT_EQ(thumb.GetWidth(), c.width);
        EXPECT_EQ(wxColour(thumb.GetRed(3, 0), thumb.GetGreen(3, 0), thumb.GetBlue(3, 0)),
                  vesk::getGlobal<CSkinManager>()->getColour(64));
        // An image without an alpha channel is opaque by itself, and asking it for an alpha value
        // is not allowed.
        if (thumb.HasAlpha()) { EXPECT_EQ(thumb.GetAlpha(3, 0), 255); }
        list->Destroy();
    }
}

TEST_F(CreditsPagesTest, ThumbnailsFollowOnlyTheirOwnPage) {
    auto* list = new CCreditsWizardEditPagesList(m_frame, 6585);
    auto page = colourPage(wxColour(255, 0, 0));
    list->addPage(page);
    // A copy is not the page: nothing changes.
    auto copy = page->clone();
    // The copy is emptied so that a match by anything other than identity would show: the
    // thumbnail would lose its red.
    copy->clear();
    list->updateThumbnail(copy);
    EXPECT_EQ(centreOf(list->getThumbnails(), 0), wxColour(255, 0, 0));
    page->clear();
    // The temporary page ends with this statement, but the element is shared and lives on in the
    // page it was added to. The page object itself stays the same one the list holds, which is how
    // updateThumbnail finds its row.
    page->addElement(colourPage(wxColour(0, 0, 255))->getElement(0));
    list->updateThumbnail(page);
    EXPECT_EQ(centreOf(list->getThumbnails(), 0), wxColour(0, 0, 255));
    // Updating replaces the image at the page's index; adding one instead would shift the images
    // against the rows.
    EXPECT_EQ(list->getThumbnails()->GetImageCount(), 1);
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_creditspages_test", g_root); }
