// Credits on the timeline: the pair of items the track list makes for one set of credits, how they move,
// resize and leave together, what they write and how they draw.
#include <gtest/gtest.h>

#include <tinyxml.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../../vesk/test/pump_support.h"
#include "graphics/TextElement.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"
#include "med/timeline/TrackListBox.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/project/TracklistWriter.h"
#include "med/project/CreditsWizardResult.h"
#include "med/media/KMFVideoManager.h"
#include "med_test_support.h"
#include "tracklist_test_support.h"

namespace fs = std::filesystem;

// GoogleTest finds this overload by argument-dependent lookup, so it has to sit in the global
// namespace beside wxColour and not in the unnamed namespace below. The casts to int matter
// because an unsigned char would be streamed as a character instead of a number.
void PrintTo(const wxColour& c, std::ostream* os) {
    *os << "rgb(" << int(c.Red()) << "," << int(c.Green()) << "," << int(c.Blue()) << ")";
}

namespace {

using med::CTrackListBoxCreditsItem;
using med::CTrackListBoxSubtitleCreditsItem;

// Set through main, which passes it to runInPrivateHome. The tests build their skin and program
// folders beneath it.
fs::path g_root;

// Where the credits sit: the first argument of creditsPages. The background kinds on the next line
// are the second argument.
constexpr int kBegin = 0, kEnd = 1, kTimeStamp = 2;
constexpr int kPicture = 0, kColour = 1, kGradient = 2, kTransparent = 3;

// Gives an empty picture and no clip for each request, so no thumbnail content can get into the
// pixels the drawing tests compare.
class CNoThumbnails : public med::IThumbnailSource {
public:
    SPicture loadPicture(const wxFileName&, double, int, double) override { return {}; }
    vesk::P<med::IKMFVideo> openClip(const wxFileName&) override { return nullptr; }
    double aspectRatio() override { return 4.0 / 3.0; }
};

class CTestTrackList : public med::CTrackListBox {
public:
    using CTrackListBox::CTrackListBox;
    void writeTracklist(med::ITracklistWriter*) override {}
};

// A text-typed element that is no text element, as a damaged page could hold.
class CNotAText : public graphics::CGraphicElement {
public:
    vesk::P<graphics::CGraphicElement> clone() const override { return vesk::create<CNotAText>(); }
    // Claims the text type without deriving from CGraphicText. Code that picks an element by
    // getType and then casts it runs into the CCastError that the drawing error test expects.
    int getType() const override { return graphics::GT_TEXT; }
};

// x = 10 + scale × seconds.
med::SRowDrawContext contextAt(double scale) {
    // Scaling and translation do not commute: swapped, they would scale the 10 px offset as well.
    // At scale 20 an item from 2 to 6 s spans x 50 to 130.
    med::SRowDrawContext ctx;
    ctx.matrix = graphics::CMatrixD::product(graphics::CMatrixD::scaling(scale, 1),
                                             graphics::CMatrixD::translation(10, 0));
    ctx.clipRect = wxRect(0, 0, 2000, 200);
    // Together with the 2000 px clip this range is wider than any item drawn in these tests, the
    // last of which ends at 11 s, so clipping cannot be the reason for a missing pixel.
    ctx.visibleFrom = 0;
    ctx.visibleTo = 1000;
    return ctx;
}

wxColour pixel(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// Paints on a pure blue ground, which the tests read as "nothing was drawn here". With selection
// set, the item's own drawing is left out, so a frame colour found in the image can come from
// drawSelection alone.
wxImage drawItem(med::CDynamicRowListBoxRowItem& item, const med::SRowDrawContext& ctx, bool selection = false) {
    wxBitmap bitmap(800, 80, 24);
    {
        // The inner block ends the life of the memory DC before ConvertToImage. A bitmap has to be
        // released from its DC before its pixels are read.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(0, 0, 255)));
        dc.Clear();
        if (selection)
            item.drawSelection(dc, ctx);
        else
            item.draw(dc, ctx);
    }
    return bitmap.ConvertToImage();
}

// Looks for label text. The limit of 220 lets antialiased glyphs count, yet rejects the blue
// ground, the 200, 40, 40 background and a tinted face, whose channels reach 199 at most. wxRect's
// right and bottom are the last column and row inside the box, and the loops stop just before
// them.
bool hasLightPixel(const wxImage& image, const wxRect& box) {
    for (int y = box.y; y < box.GetBottom(); ++y)
        for (int x = box.x; x < box.GetRight(); ++x)
            if (image.GetRed(x, y) > 220 && image.GetGreen(x, y) > 220 && image.GetBlue(x, y) > 220) return true;
    return false;
}

bool onlyColour(const wxImage& image, const wxColour& colour) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (pixel(image, x, y) != colour) return false;
    return true;
}

// The skin's grey face (200) tinted with a palette colour.
wxColour tintedFace(int palette) {
    // The arithmetic runs in int and the shift divides by 256, rounding down: 255 becomes 51000 >>
    // 8 = 199, and 62 becomes 12400 >> 8 = 48. The strip's pixels are compared for equality, so
    // the rounding has to match exactly.
    const wxColour c = vesk::getGlobal<med::CSkinManager>()->getColour(palette);
    return {(unsigned char)((c.Red() * 200) >> 8), (unsigned char)((c.Green() * 200) >> 8),
            (unsigned char)((c.Blue() * 200) >> 8)};
}

// Lets the item write itself into a scratch element and gathers the result by name. The map sorts
// its keys, so comparing two items this way ignores the order in which they wrote their
// attributes.
std::map<std::string, std::string> attributes(med::CDynamicRowListBoxRowItem& item) {
    TiXmlElement element("item");
    item.writeXml(element);
    std::map<std::string, std::string> out;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) out[a->Name()] = a->Value();
    return out;
}

// Elements go in by vector order. That order counts, because the partner's label depends on which
// text-typed element comes first on the page.
vesk::P<graphics::CGraphicDocument> page(std::vector<vesk::P<graphics::CGraphicElement>> elements) {
    auto document = vesk::create<graphics::CGraphicDocument>();
    for (auto& element : elements) document->addElement(element);
    return document;
}

vesk::P<graphics::CGraphicText> text(const wxString& content) {
    auto element = vesk::create<graphics::CGraphicText>();
    element->setText(content, false);
    return element;
}

class Credits : public ::testing::Test {
protected:
    // Order matters: the skin files are written before the skin manager is made for their folder,
    // and the test's skin and app are the globals before the track list is built.
    void SetUp() override {
        med::test::writeTrackListSkin(g_root / "skin");
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName((g_root / "skin").string()), wxFileName()));
        const fs::path program = g_root / "program";
        for (const char* folder : {"skins/default", "animations", "profile", "filter", "lang", "themes",
                                   "skins/graphics", "skins/wxpreview"})
            fs::create_directories(program / folder);
        app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(wxString::FromUTF8(program.c_str())));
        // The recording log receives what the app logs, which is what drawErrors counts
        // afterwards.
        app->setLogManager(log);
        // getGlobal returns a reference, so the previous app must be kept here before the next
        // line overwrites it; TearDown puts it back.
        savedApp = vesk::getGlobal<med::CDivadAvidavApp>();
        vesk::getGlobal<med::CDivadAvidavApp>() = app;
        frame = new wxFrame(nullptr, wxID_ANY, "timeline", wxDefaultPosition, wxSize(900, 400));
        list = new CTestTrackList(frame, nullptr, std::make_shared<CNoThumbnails>());
        list->SetSize(0, 0, 800, 300);
    }
    // Destroying a frame is deferred until the event loop gets to it, hence the pumping. The
    // windows go first, while the test's app and log are still installed; then the log is detached
    // and the earlier app returns.
    void TearDown() override {
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
        app->setLogManager(nullptr);
        vesk::getGlobal<med::CDivadAvidavApp>() = savedApp;
    }
    // The pair the track list makes, moved to [from, to].
    std::pair<vesk::P<CTrackListBoxCreditsItem>, vesk::P<CTrackListBoxSubtitleCreditsItem>> pair(
        const vesk::P<med::CCreditsWizardResult>& pages, double from, double to) {
        // ASSERT cannot be used in a function that returns a value, so a failed cast is recorded
        // with EXPECT and an empty pair comes back. Callers check credits before they touch either
        // item.
        auto item = list->addCredits(pages, to - from);
        auto credits = vesk::P<CTrackListBoxCreditsItem>::share(dynamic_cast<CTrackListBoxCreditsItem*>(item.get()));
        EXPECT_TRUE(credits);
        if (!credits) return {};
        // The end is set before the start. For an item at 0 to 7 s and a target of 10 to 17 s,
        // this passes through 0 to 17; the other order would put the start beyond the end for a
        // moment.
        credits->setTo(to);
        credits->setFrom(from);
        return {credits, credits->getSubtitleTwin()};
    }
    // Counts by a piece of the message text, so rewording the items' drawing error would make each
    // count here zero.
    int drawErrors() const {
        int n = 0;
        for (auto& entry : log->entries) n += entry.Contains("not drawn") ? 1 : 0;
        return n;
    }

    // Declared before the other members and therefore destroyed last: the skin stays installed
    // until the app, the log and the items' windows are gone.
    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    med::test::ScopedDpi dpi{96};
    vesk::P<med::CDivadAvidavApp> app, savedApp;
    vesk::P<med::test::CRecordingLog> log = vesk::create<med::test::CRecordingLog>();
    // Raw pointers, since wxWidgets owns windows: the track list is a child of the frame and goes
    // when TearDown destroys it.
    wxFrame* frame = nullptr;
    CTestTrackList* list = nullptr;
};

// ---- the pair

TEST_F(Credits, FactoryMakesALinkedPairOnItsRows) {
    // One call has to fill two rows: the credits item on the picture row and its partner on the
    // credits row. They point at each other and hand out the same pages, so a change made through
    // either can reach one shared duration.
    auto pages = med::test::creditsPages(kBegin, kColour);
    auto item = list->addCredits(pages, 7);
    auto* credits = dynamic_cast<CTrackListBoxCreditsItem*>(item.get());
    ASSERT_TRUE(credits);
    ASSERT_EQ(list->getCreditsRow()->getItemCount(), 1);
    auto* partner = dynamic_cast<CTrackListBoxSubtitleCreditsItem*>(list->getCreditsRow()->getItem(0).get());
    ASSERT_TRUE(partner);
    EXPECT_EQ(credits->getSubtitleTwin().get(), partner);
    EXPECT_EQ(partner->getLinkedCredits(), credits);
    EXPECT_EQ(credits->getCreditsResult(), pages);
    EXPECT_EQ(partner->getCreditsResult(), pages);
    EXPECT_EQ(list->getPictureRow()->getItem(0).get(), credits);
    EXPECT_EQ(credits->getLayer(), -100) << "below every other item for hit tests";
    EXPECT_FALSE(credits->isAutoResizable());
    EXPECT_FALSE(partner->isAutoResizable());
    EXPECT_FALSE(partner->isDraggable());
    EXPECT_FALSE(credits->canAssign(partner));
}

struct SFlagsCase {
    int position, background;
    bool draggable, resizable;
    int partnerEdge;  // -1 left, 1 right: the edge the partner offers
};

// The table's pattern: credits can be dragged when placed at a time stamp, and resized on the
// picture row unless transparent. The partner offers its right edge, except for transparent
// credits at the end, where it offers the left one.
TEST_F(Credits, FlagsFollowPositionAndBackground) {
    const SFlagsCase cases[] = {
        {kBegin, kColour, false, true, 1},      {kTimeStamp, kColour, true, true, 1},
        {kEnd, kPicture, false, true, 1},       {kEnd, kGradient, false, true, 1},
        {kBegin, kTransparent, false, false, 1}, {kEnd, kTransparent, false, false, -1},
        {kTimeStamp, kTransparent, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position << ", background " << c.background);
        auto [credits, partner] = pair(med::test::creditsPages(c.position, c.background), 0, 10);
        ASSERT_TRUE(credits);
        EXPECT_EQ(credits->isDraggable(), c.draggable);
        EXPECT_EQ(credits->isResizable(), c.resizable);
        EXPECT_EQ(credits->getResizeEdges(), 2);
        // The partner spans x 10 .. 110 at 10 px a second; its grips sit mid-row.
        const auto ctx = contextAt(10).forItem(*partner);
        // Both probes lie 2 px inside an end of the partner: 12 next to 10 and 108 next to 110.
        // One of them must answer with its edge and the other with 0.
        EXPECT_EQ(partner->hitTestResizeEdge(12, 7, 8, ctx), c.partnerEdge == -1 ? -1 : 0);
        EXPECT_EQ(partner->hitTestResizeEdge(108, 7, 8, ctx), c.partnerEdge == 1 ? 1 : 0);
        EXPECT_TRUE(partner->isResizable());
        // Empties the rows so that the next case does not share them with this pair.
        list->clearAll();
    }
}

TEST_F(Credits, APartnerWithoutCreditsCannotBeResized) {
    CTrackListBoxSubtitleCreditsItem lone(list, list->getCreditsRow().get(), 0, 10);
    // The hit test reports the right edge even though isResizable says no, so a caller has to ask
    // both. The missing credits give a null result and an empty text, not an exception.
    EXPECT_EQ(lone.hitTestResizeEdge(108, 7, 8, contextAt(10).forItem(lone)), 1) << "the base test still answers";
    EXPECT_FALSE(lone.isResizable());
    EXPECT_FALSE(lone.getCreditsResult());
    EXPECT_EQ(lone.getCreditsText(), "");
}

TEST_F(Credits, EitherItemMovesBothAndTheDurationFollows) {
    auto pages = med::test::creditsPages(kTimeStamp, kColour);
    auto [credits, partner] = pair(pages, 10, 17);
    ASSERT_TRUE(credits);
    // Dragging the partner to 40 s.
    partner->setFrom(40);
    partner->setTo(47);
    EXPECT_DOUBLE_EQ(credits->getFrom(), 40);
    EXPECT_DOUBLE_EQ(credits->getTo(), 47);
    EXPECT_DOUBLE_EQ(pages->getDuration(), 7);
    // Resizing the credits item on the picture row.
    credits->setTo(52);
    EXPECT_DOUBLE_EQ(partner->getTo(), 52);
    EXPECT_DOUBLE_EQ(pages->getDuration(), 12);
    credits->setFrom(45);
    EXPECT_DOUBLE_EQ(partner->getFrom(), 45);
    EXPECT_DOUBLE_EQ(pages->getDuration(), 7);
}

TEST_F(Credits, RemovingEitherItemTakesThePartnerAlong) {
    {
        // The returned pair keeps both items alive after they leave their rows, which is what
        // allows the link to be inspected afterwards.
        auto [credits, partner] = pair(med::test::creditsPages(kBegin, kColour), 0, 5);
        ASSERT_TRUE(credits);
        list->removeItem(credits.get());
        EXPECT_EQ(list->getPictureRow()->getItemCount(), 0);
        EXPECT_EQ(list->getCreditsRow()->getItemCount(), 0);
        EXPECT_EQ(partner->getLinkedCredits(), nullptr);
    }
    {
        auto [credits, partner] = pair(med::test::creditsPages(kEnd, kColour), 0, 5);
        ASSERT_TRUE(credits);
        list->removeItem(partner.get());
        EXPECT_EQ(list->getPictureRow()->getItemCount(), 0);
        EXPECT_EQ(list->getCreditsRow()->getItemCount(), 0);
        EXPECT_TRUE(credits->isRemoving());
        EXPECT_EQ(partner->getLinkedCredits(), nullptr) << "no pointer to credits that may be gone";
    }
    {
        // Through the selection, as the Delete key does.
        auto [credits, partner] = pair(med::test::creditsPages(kTimeStamp, kColour), 0, 5);
        ASSERT_TRUE(credits);
        list->selectAll();
        list->deleteSelection();
        EXPECT_EQ(list->getPictureRow()->getItemCount(), 0);
        EXPECT_EQ(list->getCreditsRow()->getItemCount(), 0);
    }
}

TEST_F(Credits, OnlyTheCreditsItemWritesItsType) {
    auto [credits, partner] = pair(med::test::creditsPages(kBegin, kColour), 0, 5);
    ASSERT_TRUE(credits);
    auto mine = attributes(*credits);
    EXPECT_EQ(mine["type"], "CTrackListBoxCreditsItem");
    EXPECT_EQ(mine["autoresizable"], "false");
    auto theirs = attributes(*partner);
    // Checked with count, because operator[] would insert an empty "type" and spoil the comparison
    // of the two maps at the end.
    EXPECT_EQ(theirs.count("type"), 0u);
    EXPECT_EQ(theirs["autoresizable"], "false");
    EXPECT_EQ(mine["layer"], "-100");
    mine.erase("type");
    mine.erase("layer");
    theirs.erase("layer");
    EXPECT_EQ(mine, theirs) << "otherwise the common attributes alike";
}

// ---- the partner's text

TEST_F(Credits, PartnerTextIsTheFirstLineOfTheFirstPage) {
    // The label comes from the first page alone: with an empty first page the text on the second
    // is not used. Within a page the first text wins, and its line break turns into a blank.
    struct SCase {
        const char* name;
        std::vector<std::vector<vesk::P<graphics::CGraphicElement>>> pages;
        wxString expected;
    };
    const SCase cases[] = {
        {"no pages", {}, ""},
        {"a page without text", {std::vector<vesk::P<graphics::CGraphicElement>>{}}, ""},
        {"line breaks become blanks", {{text("Cast\nand crew"), text("Second")}}, "Cast and crew"},
        {"only the first page counts", {{}, {text("Later")}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pages = med::test::creditsPages(kBegin, kColour);
        for (auto& elements : c.pages) pages->addDocument(page(elements));
        auto [credits, partner] = pair(pages, 0, 5);
        ASSERT_TRUE(credits);
        EXPECT_EQ(partner->getCreditsText(), c.expected);
        list->clearAll();
    }
}

// ---- drawing

TEST_F(Credits, CreditsDrawTheirBackgroundAtTwoZoomsRenderingItOnce) {
    auto pages = med::test::creditsPages(kBegin, kColour);
    pages->setColourBackground(wxColour(200, 40, 40));
    auto [credits, partner] = pair(pages, 2, 6);
    ASSERT_TRUE(credits);
    for (double scale : {20.0, 40.0}) {
        SCOPED_TRACE(scale);
        auto ctx = contextAt(scale).forItem(*credits);
        const wxImage image = drawItem(*credits, ctx);
        // Item edges for 2 to 6 s: x 50 and 130 at scale 20, x 90 and 250 at scale 40. The probes
        // sit 3 px outside each edge and in the middle.
        const int x0 = 10 + int(scale * 2), x1 = 10 + int(scale * 6);
        EXPECT_EQ(pixel(image, (x0 + x1) / 2, 40), wxColour(200, 40, 40)) << "the single colour";
        EXPECT_EQ(pixel(image, x0 - 3, 40), wxColour(0, 0, 255)) << "nothing before the item";
        EXPECT_EQ(pixel(image, x1 + 3, 40), wxColour(0, 0, 255)) << "nothing after it";
        EXPECT_TRUE(hasLightPixel(image, wxRect(x0 + 4, 4, 30, 14))) << "the duration label at (4, 4)";
    }
    EXPECT_EQ(credits->backgroundRenderCount(), 1) << "a new zoom rebuilds only the strip";
    // The selection: the rounded frame of palette colour 17.
    auto ctx = contextAt(20).forItem(*credits);
    ctx.selectedItems = {credits.get()};
    const wxImage selected = drawItem(*credits, ctx, true);
    const wxColour frameColour = vesk::getGlobal<med::CSkinManager>()->getColour(17);
    EXPECT_TRUE(pixel(selected, 70, 0) == frameColour || pixel(selected, 70, 1) == frameColour);
    EXPECT_EQ(drawErrors(), 0);
}

TEST_F(Credits, TransparentCreditsShowOnlyOnTheCreditsRow) {
    auto [credits, partner] = pair(med::test::creditsPages(kEnd, kTransparent), 0, 10);
    ASSERT_TRUE(credits);
    auto ctx = contextAt(20).forItem(*credits);
    // Being selected and hovered would normally add a frame and handles, so both are set to show
    // that transparent credits suppress these too.
    ctx.selectedItems = {credits.get()};
    ctx.hoveredItem = credits.get();
    EXPECT_TRUE(onlyColour(drawItem(*credits, ctx), wxColour(0, 0, 255)));
    EXPECT_TRUE(onlyColour(drawItem(*credits, ctx, true), wxColour(0, 0, 255)));
    const wxImage strip = drawItem(*partner, contextAt(20).forItem(*partner));
    // The partner ends at x = 210, so x = 200 lies clear of the label at its left end, and y = 9
    // is the middle of the 18 px lane.
    EXPECT_EQ(pixel(strip, 200, 9), tintedFace(23));
}

TEST_F(Credits, PartnerDrawsATintedStripWithItsLabelInTheTopLane) {
    auto pages = med::test::creditsPages(kBegin, kColour);
    pages->addDocument(page({text("The End")}));
    auto [credits, partner] = pair(pages, 1, 11);
    ASSERT_TRUE(credits);
    for (double scale : {20.0, 40.0}) {
        SCOPED_TRACE(scale);
        const wxImage image = drawItem(*partner, contextAt(scale).forItem(*partner));
        const int x0 = 10 + int(scale), x1 = 10 + int(scale * 11);
        // For 1 to 11 s the right edge is at x 230 or 450. Sampling 12 px inside it avoids the
        // label, while row 25 lies below the lane and must keep the ground colour.
        EXPECT_EQ(pixel(image, x1 - 12, 9), tintedFace(23)) << "skin face tinted with colour 23";
        EXPECT_EQ(pixel(image, x1 - 12, 25), wxColour(0, 0, 255)) << "only the top 18 pixels";
        EXPECT_TRUE(hasLightPixel(image, wxRect(x0 + 4, 1, 60, 16))) << "the label";
    }
    auto ctx = contextAt(20).forItem(*partner);
    ctx.selectedItems = {partner.get()};
    const wxImage selected = drawItem(*partner, ctx, true);
    const wxColour frameColour = vesk::getGlobal<med::CSkinManager>()->getColour(17);
    EXPECT_TRUE(pixel(selected, 100, 0) == frameColour || pixel(selected, 100, 1) == frameColour);
}

TEST_F(Credits, DrawingErrorsAreLoggedOnceAndDrawNothing) {
    // A page whose first text-typed element is no text.
    auto pages = med::test::creditsPages(kBegin, kColour);
    pages->addDocument(page({vesk::create<CNotAText>(), text("after")}));
    auto [credits, partner] = pair(pages, 0, 10);
    ASSERT_TRUE(credits);
    // Asking for the text directly lets the cast error out, whereas draw has to catch it, log it
    // and leave the ground untouched. The second draw must not log again.
    EXPECT_THROW(partner->getCreditsText(), vesk::CCastError);
    const auto ctx = contextAt(20).forItem(*partner);
    wxImage image;
    EXPECT_NO_THROW(image = drawItem(*partner, ctx));
    EXPECT_NO_THROW(drawItem(*partner, ctx));
    EXPECT_TRUE(onlyColour(image, wxColour(0, 0, 255)));
    EXPECT_EQ(drawErrors(), 1);

    // A picture background whose skin gradient is missing: no strip without a skin either.
    const fs::path empty = g_root / "noskin";
    fs::create_directories(empty);
    // Replaces the fixture's skin manager until the end of the test, when its destructor puts the
    // earlier one back.
    med::test::ScopedGlobal<med::CSkinManager> bare(
        vesk::create<med::CSkinManager>(wxFileName::DirName(empty.string()), wxFileName()));
    auto gradient = med::test::creditsPages(kBegin, kGradient);
    auto [other, otherPartner] = pair(gradient, 0, 10);
    ASSERT_TRUE(other);
    EXPECT_NO_THROW(drawItem(*other, contextAt(20).forItem(*other)));
    EXPECT_NO_THROW(image = drawItem(*otherPartner, contextAt(20).forItem(*otherPartner)));
    EXPECT_TRUE(onlyColour(image, wxColour(0, 0, 255))) << "no skin face, no strip";
    EXPECT_NO_THROW(drawItem(*other, contextAt(40).forItem(*other)));
    EXPECT_NO_THROW(drawItem(*otherPartner, contextAt(40).forItem(*otherPartner)));
    // One entry from the damaged page plus one each for the two items without a skin. Drawing
    // those two again at another zoom adds nothing.
    EXPECT_EQ(drawErrors(), 3) << "once for each item";
}

}  // namespace

// Image formats have to be registered before the tests load the skin's pictures.
int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_tracklist_credits_test", g_root);
}
