// The wizard's list of chosen pictures: numbered tiles made lazily from the thumbnails, fitted into the
// tile with their proportions, renumbered on removal, and the hint on an empty list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "../../../vesk/test/pump_support.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"
#include "med/dialogs/ElementList.h"
#include "med/media/NewProjectWizardItemResolver.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
// Drives the list control through the calls a list view would make, and checks tiles, numbers and
// painting by reading back pixels and counts. The fixture builds a frame, a panel and the list on
// a global skin manager. Tests add items with or without a plain green thumbnail and call tile()
// to have a row's picture made. Most of them check isTileReady() around that call, since a tile is
// made on request and dropped when its row changes. One test puts a resolver with a made-up
// decoder behind the list, so thumbnails arrive as events.
fs::path g_root;
const wxString kProgram = MED_BIN_DIR;

using med::CElementList;
using med::CNewProjectWizardItem;

// The default size is zero, which leaves the item without a thumbnail. Otherwise the thumbnail is
// handed over in the event a resolver would send, so no picture file is needed.
vesk::P<CNewProjectWizardItem> item(const char* name, const wxSize& thumbnail = wxSize()) {
    auto result = vesk::create<CNewProjectWizardItem>(nullptr, wxFileName("/pictures", name), false);
    if (thumbnail.x > 0) {
        wxImage image(thumbnail);
        // Green 160 and red 20 differ from the list's background of 10, 20, 30, so one channel
        // tells picture from ground.
        image.SetRGB(wxRect(thumbnail), 20, 160, 30);
        result->takeThumbnail(med::CNewProjectWizardItemResolverCommandEvent(result, image, wxDateTime::Now()));
    }
    return result;
}

class ElementList : public ::testing::Test {
protected:
    // The skin file index is reset before the manager is made and again after it is gone, so no
    // test works with the index of another.
    void SetUp() override {
        med::CSkinManager::resetSkinFileIndex();
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName(kProgram + "/skins/default"), wxFileName()));
        frame = new wxFrame(nullptr, wxID_ANY, "elements", wxDefaultPosition, wxSize(500, 400));
        list = new Painted(new wxPanel(frame), &target);
        list->SetSize(0, 0, 400, 300);
        list->SetBackgroundColour(wxColour(10, 20, 30));
    }
    void TearDown() override {
        // Destroy() only marks a frame for deletion; the pump lets it happen, and with it the
        // panel and list. The skin goes after that, so the windows never outlive it.
        frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
        skin.reset();
        med::CSkinManager::resetSkinFileIndex();
    }
    // Asking for the image index is what makes the tile, so this call changes the list. Several
    // tests call it only for that effect.
    wxImage tile(int row) { return list->getImageList()->GetBitmap(list->OnGetItemImage(row)).ConvertToImage(); }
    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    wxEvtHandler target;
    wxFrame* frame = nullptr;
    // The using-declaration makes paintOver public, so tests can paint into a bitmap.
    struct Painted : CElementList {
        Painted(wxWindow* parent, wxEvtHandler* target) : CElementList(parent, wxID_ANY, target) {}
        using CElementList::paintOver;
    };
    Painted* list = nullptr;
};

// Sizes are cut, not rounded. 300x400 at height 86 is 64.5 wide, giving 64. 200x100 at height 86
// would be 172 wide, more than 129, so the width decides and the height is 64. 1x1000 would come
// to less than one pixel wide and is kept at 1.
TEST(ElementListFit, KeepsTheProportionsInsideTheTile) {
    const struct {
        wxSize picture, fitted;
    } cases[] = {
        {{300, 400}, {64, 86}},   // portrait: the tile's height
        {{400, 300}, {114, 86}},  // landscape too tall for the width: the height
        {{200, 100}, {129, 64}},  // wide: the tile's width
        {{100, 100}, {86, 86}},
        {{1, 1000}, {1, 86}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CElementList::fitIntoTile(c.picture, wxSize(129, 86)), c.fitted) << c.picture.x << "x" << c.picture.y;
}

TEST(ElementListOrient, TurnsAndMirrorsByTheCode) {
    // The image starts black with one red corner at the top left, so the place where red turns up
    // shows the turn. A quarter clockwise makes it 2x3 with that corner at the top right.
    wxImage image(3, 2);
    image.SetRGB(0, 0, 255, 0, 0);
    EXPECT_EQ(CElementList::orient(image, 1).GetSize(), wxSize(2, 3));
    EXPECT_EQ(CElementList::orient(image, 1).GetRed(1, 0), 255) << "a quarter clockwise";
    EXPECT_EQ(CElementList::orient(image, 3).GetRed(0, 2), 255) << "a quarter counter-clockwise";
    EXPECT_EQ(CElementList::orient(image, 2).GetRed(0, 1), 255) << "top to bottom";
    EXPECT_EQ(CElementList::orient(image, 0).GetRed(0, 0), 255);
}

TEST_F(ElementList, APortraitThumbnailIsCentredInItsTile) {
    // Fixes the scale, since the 64 columns expected below hold only for a tile 86 pixels high.
    med::test::ScopedDpi dpi(96);
    list->addItem(item("portrait.jpg", wxSize(300, 400)), false);
    EXPECT_EQ(list->OnGetItemText(0), "portrait");
    // Reading the text has not made the tile; only the request for the image does.
    EXPECT_FALSE(list->isTileReady(0));
    const wxImage image = tile(0);
    EXPECT_TRUE(list->isTileReady(0));
    ASSERT_EQ(image.GetSize(), list->getTileSize());
    const int w = image.GetWidth(), h = image.GetHeight();
    // For a tile 129 wide this is 32: columns 42 and 86 then lie in the picture, 29 and 99 beside
    // it.
    const int left = (w - 64) / 2;
    // The picture spans 64 columns in the middle; the background shows either side of it.
    EXPECT_EQ(image.GetGreen(left + 10, h / 2), 160);
    EXPECT_EQ(image.GetGreen(left + 54, h / 2), 160);
    EXPECT_EQ(image.GetRed(left - 3, h / 2), 10);
    EXPECT_EQ(image.GetRed(left + 64 + 3, h / 2), 10);
}

TEST_F(ElementList, RemovingTheSecondOfThreeRenumbersTheThird) {
    auto first = item("a.jpg", wxSize(40, 30)), second = item("b.jpg", wxSize(40, 30)),
         third = item("c.jpg", wxSize(40, 30));
    for (const auto& i : {first, second, third}) list->addItem(i, false);
    EXPECT_EQ(third->getNumber(), 3);
    // Every tile is made first, so one that is not ready after the removal was dropped by it.
    for (int row = 0; row < 3; ++row) tile(row);
    list->removeItemAt(1);
    EXPECT_EQ(list->getCount(), 2);
    EXPECT_EQ(list->getItemCount(), 2);
    // The image list shrinks with the rows, as each row has its own entry in it.
    EXPECT_EQ(list->getImageList()->GetImageCount(), 2);
    EXPECT_EQ(third->getNumber(), 2);
    EXPECT_EQ(list->getItem(1).get(), third.get());
    EXPECT_TRUE(list->isTileReady(0));
    EXPECT_FALSE(list->isTileReady(1)) << "the third's tile is made again";
    // A row past the end or below zero answers null instead of reaching outside the list.
    EXPECT_EQ(list->getItem(2), nullptr);
    EXPECT_EQ(list->getItem(-1), nullptr);
}

TEST_F(ElementList, ARowWithoutThumbnailKeepsItsPlaceholder) {
    list->addItem(item("waiting.jpg"), false);
    const wxImage before = tile(0);
    EXPECT_FALSE(list->isTileReady(0));
    EXPECT_EQ(before.GetSize(), list->getTileSize());
    // A null item is ignored and takes no row.
    list->addItem(nullptr, false);
    EXPECT_EQ(list->getCount(), 1);
}

TEST_F(ElementList, RebuildNumbersEveryItemAndSwapExchangesTwo) {
    auto a = item("a.jpg", wxSize(40, 30)), b = item("b.jpg", wxSize(40, 30)), c = item("c.jpg");
    list->addItem(a, true);
    list->addItem(b, true);
    // With a and b waiting, c goes in front: the order is c, a, b, and rebuild numbers them 1, 2,
    // 3.
    list->insertItemAt(0, c);
    EXPECT_EQ(list->getItemCount(), 0) << "deferred items wait for rebuild";
    list->rebuild();
    EXPECT_EQ(list->getItemCount(), 3);
    EXPECT_EQ(list->getImageList()->GetImageCount(), 3);
    EXPECT_EQ(c->getNumber(), 1);
    EXPECT_EQ(b->getNumber(), 3);
    // Makes the tile of a, so the last check can show that the swap dropped it.
    tile(1);
    // Row 1 holds a and row 2 holds b; afterwards the order is c, b, a.
    list->swapWith(1, b.get());
    EXPECT_EQ(list->getItem(1).get(), b.get());
    EXPECT_EQ(b->getNumber(), 2);
    EXPECT_EQ(a->getNumber(), 3);
    EXPECT_FALSE(list->isTileReady(1));
}

// The page's part: thumbnails from the resolver go into their items and the rows are made again.
class CThumbnailPage : public wxEvtHandler {
public:
    bool ProcessEvent(wxEvent& event) override {
        if (auto* thumb = dynamic_cast<med::CNewProjectWizardItemResolverCommandEvent*>(&event)) {
            // The item must hold its thumbnail before the row is invalidated, because the row's
            // next request makes the tile from it.
            thumb->getItem()->takeThumbnail(*thumb);
            if (list) list->invalidateItem(thumb->getItem().get());
            ++delivered;
            return true;
        }
        return wxEvtHandler::ProcessEvent(event);
    }
    CElementList* list = nullptr;
    int delivered = 0;
};

TEST_F(ElementList, ARowAsksTheResolverUntilItsThumbnailArrives) {
    CThumbnailPage page;
    page.list = list;
    med::SWizardThumbnailSource source;
    // Returns a plain yellow picture for whatever name it is given, so the file need not exist.
    source.decode = [](const wxFileName&, double, int, double) {
        wxImage image(80, 60);
        image.SetRGB(wxRect(0, 0, 80, 60), 250, 250, 0);
        return std::make_pair(image, wxDateTime::Now());
    };
    source.startDelayMs = 0;
    auto resolver = vesk::create<med::CNewProjectWizardItemResolver>(&page, source);
    list->setResolver(resolver.get());
    auto waiting = item("later.jpg");
    list->addItem(waiting, false);
    // This request is what sets the resolver to work; until it answers, the row shows the
    // placeholder.
    EXPECT_EQ(list->OnGetItemImage(0), 0);
    EXPECT_FALSE(list->isTileReady(0)) << "the placeholder stays";
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return page.delivered > 0; }, 10000, true));
    ASSERT_NE(waiting->getThumbnail(), nullptr);
    const wxImage made = tile(0);
    EXPECT_TRUE(list->isTileReady(0));
    const wxSize size = list->getTileSize();
    EXPECT_EQ(made.GetRed(size.x / 2, size.y / 2), 250) << "the tile shows the delivered thumbnail";
    // Stopped while the page still exists, as the resolver sends its events there.
    resolver->stop();
}

TEST_F(ElementList, PressesReachTheOwnerPage) {
    int presses = 0;
    target.Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++presses; });
    target.Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent&) { ++presses; });
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    list->GetEventHandler()->ProcessEvent(down);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    list->GetEventHandler()->ProcessEvent(key);
    // The presses may reach the owner directly or through the event queue; the pump covers both.
    vesk::test::pumpEvents([&] { return presses == 2; }, 2000, false);
    EXPECT_EQ(presses, 2);
}

TEST_F(ElementList, AnEmptyListShowsTheHint) {
    const auto paint = [&] {
        wxBitmap shot(list->GetClientSize(), 24);
        wxMemoryDC dc(shot);
        dc.SetBackground(wxBrush(wxColour(10, 20, 30)));
        dc.Clear();
        list->paintOver(dc);
        // The bitmap is released from the device context before its pixels are read.
        dc.SelectObject(wxNullBitmap);
        return shot.ConvertToImage();
    };
    // Whether anything but the background lies in the rectangle.
    const auto drawn = [](const wxImage& image, const wxRect& r) {
        for (int y = r.y; y < r.GetBottom(); ++y)
            for (int x = r.x; x < r.GetRight(); ++x)
                if (image.GetRed(x, y) != 10 || image.GetGreen(x, y) != 20 || image.GetBlue(x, y) != 30) return true;
        return false;
    };
    const wxSize size = list->GetClientSize();
    const wxImage empty = paint();
    // A band 12 pixels high across the whole width, so the test depends on the hint's height and
    // not on its text.
    EXPECT_TRUE(drawn(empty, wxRect(0, size.y / 2 - 6, size.x, 12))) << "the hint in the middle";
    EXPECT_FALSE(drawn(empty, wxRect(0, 0, size.x, size.y / 4))) << "and nothing above it";
    list->addItem(item("a.jpg"), false);
    EXPECT_FALSE(drawn(paint(), wxRect(wxPoint(0, 0), size))) << "no hint once the list holds items";
}

// The hint reads on the list's ground, light or dark: its ink is the colour farthest from the ground.
TEST_F(ElementList, TheHintStandsOutOnALightAndADarkList) {
    for (const wxColour& ground : {wxColour(10, 20, 30), wxColour(0x3A, 0x3E, 0x44), wxColour(240, 240, 240)}) {
        SCOPED_TRACE(ground.GetAsString().utf8_string());
        list->SetBackgroundColour(ground);
        wxBitmap shot(list->GetClientSize(), 24);
        wxMemoryDC dc(shot);
        dc.SetBackground(wxBrush(ground));
        dc.Clear();
        list->paintOver(dc);
        dc.SelectObject(wxNullBitmap);
        const wxImage image = shot.ConvertToImage();
        // The largest sum of the three channel differences over all pixels. On the ground 58, 62,
        // 68 white ink reaches 577 but black only 188, so the limit of 450 fails the wrong choice.
        int farthest = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                farthest = std::max(farthest, std::abs(image.GetRed(x, y) - ground.Red()) +
                                                  std::abs(image.GetGreen(x, y) - ground.Green()) +
                                                  std::abs(image.GetBlue(x, y) - ground.Blue()));
        EXPECT_GT(farthest, 3 * 150) << "the hint's ink stands far from the ground";
    }
}

}  // namespace

// The image handlers must be registered before the tests load the program's skin.
int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_elementlist_test", g_root);
}
