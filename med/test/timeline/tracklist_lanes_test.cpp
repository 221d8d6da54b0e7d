// The subtitle and music rows: their items stacked in lanes, the strips they draw, their edges and what
// they write, through the track list's factories where the track list makes them.
#include <gtest/gtest.h>

#include <tinyxml.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../../../vesk/test/pump_support.h"
#include "graphics/TextElement.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"
#include "med/project/ProjectParts.h"
#include "med/timeline/TrackListBox.h"
#include "med/timeline/TrackListBoxMusicItem.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/timeline/TrackListBoxVideoItemResolver.h"
#include "med/project/TracklistWriter.h"
#include "med/media/KMFVideoManager.h"
#include "med_test_support.h"
#include "tracklist_test_support.h"
#include "vesk/Exception.h"

namespace fs = std::filesystem;

// GoogleTest finds this printer by argument-dependent lookup, so it sits in the global namespace
// beside wxColour and not in the unnamed one below. The int casts matter: an unsigned char would
// be streamed as a character, not as a number.
void PrintTo(const wxColour& c, std::ostream* os) {
    *os << "rgb(" << int(c.Red()) << "," << int(c.Green()) << "," << int(c.Blue()) << ")";
}

namespace {

using med::CTrackListBoxMusicItem;
using med::CTrackListBoxSubtitleItem;
using med::CTrackListBoxSubtitleRow;

// Passed to runInPrivateHome in main. The fixture and the missing-skin test build their skin
// directories below it, so read it from inside a test, not from a static initialiser.
fs::path g_root;

// Lets the track list be built with no video or picture files behind it: pictures come back empty,
// clips come back null and the aspect ratio is fixed at 4:3.
class CNoThumbnails : public med::IThumbnailSource {
public:
    SPicture loadPicture(const wxFileName&, double, int, double) override { return {}; }
    vesk::P<med::IKMFVideo> openClip(const wxFileName&) override { return nullptr; }
    double aspectRatio() override { return 4.0 / 3.0; }
};

class CTestTrackList : public med::CTrackListBox {
public:
    using CTrackListBox::CTrackListBox;
    // Left empty because these tests check what is stored item by item, through writeXml, and not
    // through the whole list.
    void writeTracklist(med::ITracklistWriter*) override {}
};

// x = 10 + scale × seconds.
med::SRowDrawContext contextAt(double scale) {
    // The scaling is the first factor so that the 10 px offset stays unscaled: at scale 20, second
    // 2 lands on 10 + 40 = 50. With the factors swapped the offset would be scaled too, and the
    // pixel positions worked out in the tests would be wrong.
    med::SRowDrawContext ctx;
    ctx.matrix = graphics::CMatrixD::product(graphics::CMatrixD::scaling(scale, 1),
                                             graphics::CMatrixD::translation(10, 0));
    ctx.clipRect = wxRect(0, 0, 2000, 200);
    // Wide enough to take in the spans used here, so visibility plays no part unless a test
    // narrows these two itself.
    ctx.visibleFrom = 0;
    ctx.visibleTo = 1000;
    return ctx;
}

wxColour pixel(const wxImage& image, int x, int y) {
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

// The skin's grey face (200) tinted with a palette colour, as the strips show it.
wxColour tintedFace(int palette) {
    // The arithmetic is whole-number and truncating, since the tests compare pixels for equality.
    // A channel of 255 gives 51000 >> 8 = 199, and 128 gives 100.
    const wxColour c = vesk::getGlobal<med::CSkinManager>()->getColour(palette);
    return {(unsigned char)((c.Red() * 200) >> 8), (unsigned char)((c.Green() * 200) >> 8),
            (unsigned char)((c.Blue() * 200) >> 8)};
}

vesk::P<graphics::CGraphicDocument> documentWith(const std::vector<vesk::P<graphics::CGraphicElement>>& elements) {
    auto document = vesk::create<graphics::CGraphicDocument>();
    for (auto& element : elements) document->addElement(element);
    return document;
}

vesk::P<graphics::CGraphicText> textElement(const wxString& text) {
    auto element = vesk::create<graphics::CGraphicText>();
    element->setText(text, false);
    return element;
}

// Builds the item directly, without the list's factory. Naming the row here does not put the item
// in it: the caller still has to add it, and only then is a lane chosen. A use of 1 gives the
// special strip colour, 2 makes a caption.
vesk::P<CTrackListBoxSubtitleItem> subtitle(med::IDynamicRowListBoxRow* row, double from, double to, int use = 0) {
    auto item = vesk::create<CTrackListBoxSubtitleItem>(nullptr, row, documentWith({}), from, to, false);
    item->setSpecialUse(use);
    return item;
}

// Writes the item into a bare element and returns the attribute names in stored order, so that
// tests can check positions as well as presence. The type string is left untouched when the item
// writes no such attribute.
std::vector<std::string> attributeNames(med::CDynamicRowListBoxRowItem& item, std::string* type = nullptr) {
    TiXmlElement element("item");
    item.writeXml(element);
    std::vector<std::string> names;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) names.push_back(a->Name());
    if (type && element.Attribute("type")) *type = element.Attribute("type");
    return names;
}

// Gives each test a skin, a frame and a track list of its own. The skin files must be written
// before the skin manager is created, and the manager must be registered before the list and its
// items look it up.
class Lanes : public ::testing::Test {
protected:
    void SetUp() override {
        med::test::writeTrackListSkin(g_root / "skin");
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName((g_root / "skin").string()), wxFileName()));
        // The sound files named in these tests need not exist. A fixed 1000 s stands for their
        // length, well above the longest stretch used, 60 s.
        med::CMusicItem::setDurationSource([](const wxFileName&) { return 1000.0; });
        frame = new wxFrame(nullptr, wxID_ANY, "timeline", wxDefaultPosition, wxSize(900, 400));
        list = new CTestTrackList(frame, nullptr, std::make_shared<CNoThumbnails>());
        list->SetSize(0, 0, 800, 300);
    }
    void TearDown() override {
        // wxWidgets deletes a destroyed top-level window later, from the event loop, so the pump
        // is needed for the frame and its child list to go within this test. The skin global is a
        // member and outlives that, as members are destroyed after TearDown.
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
        med::CMusicItem::setDurationSource(nullptr);
    }
    // The 0 and 1 are only starting values: the factories move the entry to the place they are
    // given, as the gull's start of 10 shows.
    vesk::P<med::CMusicItem> entry(const wxString& path) {
        return vesk::create<med::CMusicItem>(wxFileName(path), 0, 1);
    }

    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    // The expected sizes, such as the 18 px lane, hold at 96 DPI. As a member it is set before
    // SetUp runs, so the skin and the list are created under it.
    med::test::ScopedDpi dpi{96};
    wxFrame* frame = nullptr;
    CTestTrackList* list = nullptr;
};

// ---- lane layout

struct SLaneCase {
    const char* name;
    // From and to in seconds, in the order the items are added. The lanes below use the same
    // order.
    std::vector<std::pair<double, double>> spans;
    std::vector<int> captions;  // indices with special use 2
    std::vector<int> lanes;
    // 18 px for each lane in use, and never less than one lane. Captions do not count: one in lane
    // 4 beside a subtitle in lane 0 still gives 18, not 90.
    int height;
};

// In "lowest free lane" the span 3 to 4 returns to lane 1, because 1 to 2 has ended. The span 2 to
// 3.5 touches 1 to 2 and overlaps 3 to 4, so lane 1 is closed to it and it takes lane 2, which
// makes 3 × 18 = 54. In the stack of six, the last item finds lane 4 no longer held and takes it.
TEST(SubtitleRow, LanesByTable) {
    med::test::ScopedDpi dpi{96};
    const std::vector<SLaneCase> cases = {
        {"touching spans overlap", {{0, 5}, {5, 8}, {9, 12}}, {}, {0, 1, 0}, 36},
        {"empty row", {}, {}, {}, 18},
        {"one subtitle", {{3, 4}}, {}, {0}, 18},
        {"apart", {{0, 5}, {6, 8}}, {}, {0, 0}, 18},
        {"lowest free lane", {{0, 10}, {1, 2}, {3, 4}, {2, 3.5}}, {}, {0, 1, 1, 2}, 54},
        // Items not yet placed still hold lane 4, so the fifth of six stacked ones skips it.
        {"lane 4 held by later items", {{0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}, {0, 9}}, {}, {0, 1, 2, 3, 5, 4}, 108},
        {"a caption keeps lane 4 and takes none", {{0, 5}, {0, 5}}, {0}, {4, 0}, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = vesk::create<CTrackListBoxSubtitleRow>();
        EXPECT_EQ(row->getHeight(), 0) << "no height before the first layout";
        std::vector<vesk::P<CTrackListBoxSubtitleItem>> items;
        for (size_t i = 0; i < c.spans.size(); ++i) {
            const bool caption = std::find(c.captions.begin(), c.captions.end(), int(i)) != c.captions.end();
            items.push_back(subtitle(row.get(), c.spans[i].first, c.spans[i].second, caption ? 2 : 0));
            row->addItem(items.back());
        }
        // The empty case never calls addItem, so this is its first layout and takes its height
        // from 0 to 18. For the other rows it repeats the layout made while adding, which shows
        // that a second pass gives the same lanes.
        row->relayout();
        std::vector<int> lanes;
        for (int i = 0; i < row->getItemCount(); ++i) lanes.push_back(row->getSubtitle(i)->getLane());
        EXPECT_EQ(lanes, c.lanes);
        EXPECT_EQ(row->getHeight(), c.height);
    }
}

TEST_F(Lanes, RowsRelayoutOnEveryChangeAndRefuseOtherKinds) {
    auto& row = list->getSubtitleRow();
    auto a = subtitle(row.get(), 0, 5), b = subtitle(row.get(), 5, 8), c = subtitle(row.get(), 9, 12);
    list->insertSubtitle(a);
    list->insertSubtitle(b);
    list->insertSubtitle(c);
    // b starts at 5, exactly where a ends, and touching counts as overlap. c starts at 9, after
    // both, so two lanes are enough.
    EXPECT_EQ(b->getLane(), 1);
    EXPECT_EQ(row->getHeight(), 36);
    row->removeItem(a.get());
    // With a gone nothing touches b any more, so it drops to lane 0 and the row shrinks to one
    // lane.
    EXPECT_EQ(b->getLane(), 0);
    EXPECT_EQ(row->getHeight(), 18);
    row->removeItemAt(0);
    row->clearItems();
    EXPECT_EQ(row->getHeight(), 18);

    // Another kind on either row raises the cast error and leaves the lanes as they were.
    list->insertSubtitle(a);
    list->insertSubtitle(b);
    // Its span of 0 to 20 covers both a and b, so a layout that took it in would need a third
    // lane. The unchanged height of 36 shows that it was left out.
    auto stranger = vesk::create<med::CDynamicRowListBoxRowItem>(row.get(), 0, 20);
    EXPECT_THROW(row->addItem(stranger), vesk::CCastError);
    EXPECT_EQ(b->getLane(), 1);
    EXPECT_EQ(row->getHeight(), 36);
    // Position 2 comes after a and b and holds no subtitle. The typed accessor raises the cast
    // error there and does not return null; the music row's accessor below does the same at
    // position 0.
    EXPECT_THROW(row->getSubtitle(2), vesk::CCastError);
    auto& music = list->getMusicRow();
    EXPECT_THROW(music->addItem(vesk::create<med::CDynamicRowListBoxRowItem>(music.get(), 0, 1)), vesk::CCastError);
    EXPECT_THROW(music->getMusicItem(0), vesk::CCastError);
}

// ---- the music row through the track list's factories

TEST_F(Lanes, MusicAndSoundsShareTheMusicRow) {
    auto song = entry("/music/song.mp3");
    auto music = list->addMusic(song, 0, 60);
    // The key is one with no translation, so the display name must fall back to the default text
    // passed last.
    auto gull = list->addMusicEffect(entry("/fx/gull.wav"), 10, 2, "med.test.nosuchkey", "Seagull");
    auto& row = list->getMusicRow();
    ASSERT_EQ(row->getItemCount(), 2);
    auto* songItem = dynamic_cast<CTrackListBoxMusicItem*>(music.get());
    auto* gullItem = dynamic_cast<med::CTrackListBoxMusicEffectItem*>(gull.get());
    ASSERT_TRUE(songItem && gullItem);
    EXPECT_EQ(songItem->getLane(), 0);
    // The gull sounds from 10 to 12, inside the song's 0 to 60, so it needs a second lane.
    EXPECT_EQ(gullItem->getLane(), 1);
    EXPECT_EQ(row->getHeight(), 36);
    EXPECT_EQ(songItem->getDisplayName(), "song");
    EXPECT_EQ(gullItem->getDisplayName(), "Seagull") << "no translation: the English text";
    EXPECT_EQ(gullItem->getLabel(), "Seagull");
    EXPECT_EQ(gullItem->getTextId(), "med.test.nosuchkey");
    EXPECT_EQ(gullItem->getDefaultText(), "Seagull");
    EXPECT_DOUBLE_EQ(gullItem->getMusic()->getFromPosition(), 10);

    // Moving the music moves its entry's start with it.
    songItem->setFrom(25);
    EXPECT_DOUBLE_EQ(song->getFromPosition(), 25);
    EXPECT_DOUBLE_EQ(songItem->getInitialDuration(), 60);

    // The local pointer keeps the song's item alive after the row lets go of it, which is why
    // songItem can still be asked questions and written to XML further down.
    row->removeItem(music.get());
    EXPECT_EQ(gullItem->getLane(), 0);
    EXPECT_EQ(row->getHeight(), 18);

    auto take = list->addRecording(entry("/rec/Take 1.wav"), 20, 4);
    auto* recording = dynamic_cast<med::CTrackListBoxRecordingItem*>(take.get());
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->getDisplayName(), "Take 1");
    // A recording can be resized by its edges but, unlike music and sounds, is not marked for
    // automatic resizing.
    EXPECT_FALSE(recording->isAutoResizable());
    EXPECT_TRUE(songItem->isAutoResizable() && gullItem->isAutoResizable());
    EXPECT_TRUE(songItem->isResizable() && recording->isResizable());
    recording->setFile(wxFileName("/projects/Take 1.wav"));
    EXPECT_EQ(recording->getFile().GetFullPath(), "/projects/Take 1.wav");

    // All three kinds are stored under one name, after the base's attributes.
    for (med::CDynamicRowListBoxRowItem* item : {music.get(), gull.get(), take.get()}) {
        std::string type;
        const auto names = attributeNames(*item, &type);
        EXPECT_EQ(type, "CTrackListBoxMusicEffectItem");
        // Seven attributes from the base come first, at 0 to 6, followed by the item's own two.
        // The order is checked, so a new base attribute would shift these positions.
        ASSERT_EQ(names.size(), 9u);
        EXPECT_EQ(names[7], "autoresizable");
        EXPECT_EQ(names[8], "type");
    }
}

TEST_F(Lanes, SubtitlesFromTheFactoryTakeTheirTextAndWriteTheirKind) {
    // This item makes the pictures end at 30 s, which is what cuts the subtitle below: it asks for
    // 50 and must end at 30.
    list->getPictureRow()->addItem(vesk::create<med::CDynamicRowListBoxRowItem>(list->getPictureRow().get(), 0, 30));
    // The dummy comes first to show that the text is searched for and not simply taken from
    // element 0. The line break in the text must turn into a space.
    auto item = list->addSubtitleElements({vesk::create<graphics::CGraphicDummy>(), textElement("Hello\nsea"),
                                           textElement("second")},
                                          2, 50, true);
    auto* s = dynamic_cast<CTrackListBoxSubtitleItem*>(item.get());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getText(), "Hello sea") << "the first text element, on one line";
    EXPECT_EQ(s->getLabel(), "Hello sea");
    EXPECT_EQ(s->getTo(), 30) << "ends with the pictures";
    EXPECT_TRUE(s->getPlacement());
    EXPECT_EQ(s->getFadeDuration(), -1.0);
    EXPECT_EQ(s->getElementCount(), 3);
    EXPECT_TRUE(s->isResizable() && s->isDraggable() && s->isAutoResizable());
    EXPECT_EQ(s->getResizeEdges(), 3);
    std::string type;
    const auto names = attributeNames(*s, &type);
    EXPECT_EQ(type, "CTrackListBoxSubtitleItem");
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[7], "autoresizable");

    // A first "text" that is no text element is a cast error; text and label stay empty.
    class CFakeText : public graphics::CGraphicDummy {
    public:
        // Claims the text type without being a text element, so a search by type picks it and the
        // cast that follows fails.
        int getType() const override { return graphics::GT_TEXT; }
    };
    // This subtitle already has a real text ahead of the false one. The item built next has the
    // false one first, and that is the case under test.
    s->addElement(vesk::create<CFakeText>());
    auto odd = vesk::create<CTrackListBoxSubtitleItem>(nullptr, nullptr, documentWith({}), 0, 1, false);
    odd->addElement(vesk::create<CFakeText>());
    // A real text further on must not rescue the update: the search stops at the first element
    // that claims to be text.
    odd->addElement(textElement("late"));
    EXPECT_THROW(odd->updateText(), vesk::CCastError);
    EXPECT_EQ(odd->getText(), "");
    EXPECT_EQ(odd->getLabel(), "");
}

// ---- edges and hits

TEST_F(Lanes, EdgesAndHitsFollowTheLane) {
    auto row = vesk::create<CTrackListBoxSubtitleRow>();
    auto wide = subtitle(row.get(), 0, 10);
    auto narrow = subtitle(row.get(), 2, 2.4);  // 8 px at 20 px/s, lane 1
    row->addItem(wide);
    row->addItem(narrow);
    ASSERT_EQ(narrow->getLane(), 1);
    const auto base = contextAt(20);
    // Edge and hit tests take the context made for the one item, not the row's own.
    const auto ctx = base.forItem(*narrow);
    const wxRect r = narrow->laneRect(ctx);
    // 10 + 20 × 2 = 50 for the left side, 0.4 s × 20 = 8 for the width, and lane 1 starts at y 18.
    EXPECT_EQ(r, wxRect(50, 18, 8, 18));
    // The result is 1 for the right edge, -1 for the left and 0 for neither. The strip runs from x
    // 50 to 58 and the zones are 10 px wide, so on this item they overlap along its whole length.
    // 58 still counts, 59 and 49 do not.
    struct {
        int x, y, edge;
    } cases[] = {
        {55, 27, 1},   // 5 px from the right end: the right edge even on an 8-px item
        {50, 27, 1},   // both zones: the right one wins
        {58, 27, 1},
        {59, 27, 0},
        {49, 27, 0},
        {55, 17, 0},   // above the lane
        {55, 37, 0},   // below it
    };
    for (auto& c : cases) EXPECT_EQ(narrow->hitTestResizeEdge(c.x, c.y, 10, ctx), c.edge) << c.x << "," << c.y;
    const auto wideCtx = base.forItem(*wide);
    // The wide strip runs from 10 to 210, so 14 lies in the left zone, 205 in the right one and
    // 100 in neither.
    EXPECT_EQ(wide->hitTestResizeEdge(14, 9, 10, wideCtx), -1);
    EXPECT_EQ(wide->hitTestResizeEdge(205, 9, 10, wideCtx), 1);
    EXPECT_EQ(wide->hitTestResizeEdge(100, 9, 10, wideCtx), 0);
    // A strip starting left of the window keeps its right zone where it is.
    auto shifted = contextAt(20);
    // Here x = 20 × seconds - 100, so the strip runs from -100 to 100. Its right zone stays by
    // 100, while the left zone moves to where the strip becomes visible: x 3 answers -1 although
    // the true start is far outside.
    shifted.matrix = graphics::CMatrixD::product(graphics::CMatrixD::scaling(20, 1),
                                                 graphics::CMatrixD::translation(-100, 0));
    EXPECT_EQ(wide->hitTestResizeEdge(95, 9, 10, shifted.forItem(*wide)), 1);
    EXPECT_EQ(wide->hitTestResizeEdge(3, 9, 10, shifted.forItem(*wide)), -1);

    // Hits: inside the lane rectangle only, and only for the visible span.
    EXPECT_TRUE(narrow->hitTest(54, 27, ctx));
    EXPECT_FALSE(narrow->hitTest(54, 9, ctx));
    EXPECT_TRUE(wide->hitTest(54, 9, wideCtx));
    EXPECT_FALSE(wide->hitTest(54, 27, wideCtx));
    auto later = wideCtx;
    // The wide item ends at 10, before this span begins, so a point that hit it a moment ago must
    // now miss.
    later.visibleFrom = 11;
    later.visibleTo = 20;
    EXPECT_FALSE(wide->hitTest(54, 9, later));
    // One pixel wide still leaves a strip of three.
    auto tiny = subtitle(nullptr, 0, 0.05);
    // 0.05 s × 20 is 1 px, which the lane rectangle widens to 3.
    EXPECT_EQ(tiny->laneRect(contextAt(20).forItem(*tiny)).width, 3);
}

// ---- drawing

wxImage drawRow(med::CDynamicRowListBoxRowImpl& row, const med::SRowDrawContext& ctx) {
    // 80 px hold lanes 0 to 3 in full and the top 8 px of lane 4, where captions sit.
    wxBitmap bitmap(600, 80, 24);
    {
        // The inner block ends the memory DC before the bitmap is converted, because a bitmap
        // should not be read while it is still selected into a DC.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        row.draw(dc, ctx);
    }
    return bitmap.ConvertToImage();
}

// The label's light text somewhere in the box.
bool hasLightPixel(const wxImage& image, const wxRect& box) {
    // The threshold of 220 lies above the brightest tinted face, 255 × 200 >> 8 = 199, so a bare
    // strip cannot pass for text.
    for (int y = box.y; y < box.GetBottom(); ++y)
        for (int x = box.x; x < box.GetRight(); ++x)
            if (image.GetRed(x, y) > 220 && image.GetGreen(x, y) > 220 && image.GetBlue(x, y) > 220) return true;
    return false;
}

TEST_F(Lanes, SubtitleStripsAtTwoZooms) {
    // The ordinary subtitles fall in lane 0 and the special one in lane 1. The narrow one overlaps
    // the caption in time and still gets lane 0, since captions block only their own lane.
    auto row = vesk::create<CTrackListBoxSubtitleRow>();
    auto first = subtitle(row.get(), 1, 6);
    auto special = subtitle(row.get(), 2, 7, 1);  // lane 1
    auto caption = subtitle(row.get(), 8, 12, 2);
    auto narrow = subtitle(row.get(), 9, 9.5);  // 10 or 20 px: too short for its label
    for (auto& s : {first, special, caption, narrow}) row->addItem(s);
    ASSERT_EQ(special->getLane(), 1);
    // The items are kept between the two rounds, so the second also shows that strips prepared at
    // 20 px/s are made anew for 40.
    for (double scale : {20.0, 40.0}) {
        SCOPED_TRACE(scale);
        auto ctx = contextAt(scale);
        ctx.visibleFrom = 100;  // the row draws every item whatever the span
        ctx.visibleTo = 200;
        ctx.hoveredItem = first.get();
        const wxImage image = drawRow(*row, ctx);
        const int x0 = 10 + int(scale * 1), x1 = 10 + int(scale * 6);
        // Sampled 12 px in from the right end at mid-lane, away from the rounded corners and from
        // the label at the left. At scale 20 that is x 118 on a strip from 30 to 130.
        EXPECT_EQ(pixel(image, x1 - 12, 9), tintedFace(21)) << "ordinary subtitles: colour 21";
        EXPECT_EQ(pixel(image, 10 + int(scale * 7) - 12, 27), tintedFace(22)) << "special use 1: colour 22";
        EXPECT_EQ(pixel(image, 10 + int(scale * 7) - 1, 18 + 17), wxColour(0, 0, 0)) << "the face's clear corner";
        EXPECT_TRUE(hasLightPixel(image, wxRect(x0 + 4, 2, 20, 14))) << "duration label at x 4";
        // The hovered strip's frame in colour 17, no handles.
        const wxColour frame = vesk::getGlobal<med::CSkinManager>()->getColour(17);
        // Either of the top two pixel rows may carry the frame.
        EXPECT_TRUE(pixel(image, x0 + 30, 0) == frame || pixel(image, x0 + 30, 1) == frame);
        // The caption is not drawn.
        const int c0 = 10 + int(scale * 8);
        // 10 px into the caption's span lies before the narrow subtitle, which starts a full
        // second later, so nothing else can colour this point.
        EXPECT_EQ(pixel(image, c0 + 10, 9), wxColour(0, 0, 0));
        // Lane 4 starts at 72 and its middle, 81, is below the 80 px bitmap, so the condition is
        // false and y becomes 79, the last row.
        EXPECT_EQ(pixel(image, c0 + 10, 4 * 18 + 9 < 80 ? 4 * 18 + 5 : 79), wxColour(0, 0, 0));
        // Too short for its label: only the face.
        const int n0 = 10 + int(scale * 9);
        const int narrowWidth = int(scale * 0.5);
        EXPECT_FALSE(hasLightPixel(image, wxRect(n0 + 1, 1, narrowWidth - 2, 16)));
        EXPECT_EQ(pixel(image, n0 + narrowWidth / 2, 9), tintedFace(21));
        // Half a second gives 10 px at the first zoom and 20 px at the second.
        EXPECT_EQ(narrow->getStripBitmap()->GetWidth(), narrowWidth) << "the strip follows the zoom";
    }
    // Out of the clip rectangle nothing is prepared.
    narrow->clearCachedBitmap();
    auto clipped = contextAt(20);
    clipped.clipRect = wxRect(0, 0, 100, 80);
    drawRow(*row, clipped);
    EXPECT_EQ(narrow->getStripBitmap(), nullptr);
    narrow->setEditing(true);
    EXPECT_TRUE(narrow->isEditing());
}

// The song runs from 0 to 10, the gull from 2 to 6 and the recording from 4 to 12. All three
// overlap between 4 and 6, so they take lanes 0, 1 and 2, and the row is 54 px high.
TEST_F(Lanes, MusicStripsTakeTheirKindsColours) {
    list->addMusic(entry("/m/song.mp3"), 0, 10);
    list->addMusicEffect(entry("/fx/gull.wav"), 2, 4, "med.test.gull", "Gull");
    list->addRecording(entry("/rec/take.wav"), 4, 8);
    auto& row = list->getMusicRow();
    ASSERT_EQ(row->getHeight(), 54);
    for (double scale : {20.0, 40.0}) {
        SCOPED_TRACE(scale);
        auto ctx = contextAt(scale);
        // Item 2 is the recording. Its frame is looked for at second 8, the middle of its span, at
        // the top of lane 2.
        ctx.selectedItems = {row->getItem(2).get()};
        const wxImage image = drawRow(*row, ctx);
        EXPECT_EQ(pixel(image, 10 + int(scale * 10) - 12, 9), tintedFace(34));
        EXPECT_EQ(pixel(image, 10 + int(scale * 6) - 12, 18 + 9), tintedFace(35));
        EXPECT_EQ(pixel(image, 10 + int(scale * 12) - 12, 36 + 9), tintedFace(36));
        EXPECT_TRUE(hasLightPixel(image, wxRect(10 + 4, 2, 20, 14)));
        const wxColour frame = vesk::getGlobal<med::CSkinManager>()->getColour(17);
        const int mid = 10 + int(scale * 8);
        EXPECT_TRUE(pixel(image, mid, 36) == frame || pixel(image, mid, 37) == frame) << "selected: the frame";
    }
    // Resetting the editing marks drops the prepared strips.
    auto* song = dynamic_cast<CTrackListBoxMusicItem*>(row->getItem(0).get());
    ASSERT_TRUE(song->getStripBitmap());
    // The strip goes even though the item was not being edited: the call itself clears it, not a
    // change of state.
    song->setEditing(false);
    EXPECT_EQ(song->getStripBitmap(), nullptr);
    // Out of the clip rectangle nothing is prepared: the row draws all its items, and a long show has
    // many beyond the window.
    auto clipped = contextAt(20);
    // At 20 px/s the last item ends at 10 + 240 = 250, so nothing reaches the clip's left side at
    // 300.
    clipped.clipRect = wxRect(300, 0, 100, 80);
    drawRow(*row, clipped);
    for (int i = 0; i < 3; ++i) {
        // The cast must succeed for the sound and the recording too, as both are kinds of music
        // item.
        auto* item = dynamic_cast<CTrackListBoxMusicItem*>(row->getItem(i).get());
        ASSERT_TRUE(item);
        // The zoom loop prepared strips for these items, so each is cleared before the drawing
        // that must not bring it back.
        item->clearCachedBitmap();
        drawRow(*row, clipped);
        EXPECT_EQ(item->getStripBitmap(), nullptr) << i;
    }
}

TEST_F(Lanes, AMissingSkinFileDrawsNothingAndDoesNotThrow) {
    const fs::path empty = g_root / "noskin";
    // The directory exists but is empty, so it is the single skin files that cannot be found.
    fs::create_directories(empty);
    // Replaces the fixture's full skin for the rest of this test. The items below are created and
    // drawn with it in force.
    med::test::ScopedGlobal<med::CSkinManager> bare(
        vesk::create<med::CSkinManager>(wxFileName::DirName(empty.string()), wxFileName()));
    auto row = vesk::create<CTrackListBoxSubtitleRow>();
    auto s = subtitle(row.get(), 0, 5);
    row->addItem(s);
    // The row is only named as the item's owner. A subtitle row refuses music, so the item is
    // never added and is drawn directly below.
    auto music = vesk::create<CTrackListBoxMusicItem>(nullptr, entry("/m/a.mp3"), row.get(), 0, 5);
    wxImage image;
    EXPECT_NO_THROW(image = drawRow(*row, contextAt(20)));
    // x 50 is second 2, inside the subtitle's 0 to 5, so a strip would have coloured it.
    EXPECT_EQ(pixel(image, 50, 9), wxColour(0, 0, 0));
    wxBitmap bitmap(200, 40, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        EXPECT_NO_THROW(music->draw(dc, contextAt(20).forItem(*music)));
        // Drawn a second time on purpose, to cover an item whose first attempt already came away
        // with no strip.
        EXPECT_NO_THROW(music->draw(dc, contextAt(20).forItem(*music)));
    }
    EXPECT_EQ(pixel(bitmap.ConvertToImage(), 50, 9), wxColour(0, 0, 0));
}

}  // namespace

// wxImage knows only BMP until further handlers are registered, so this comes before the tests
// load skin pictures.
int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_tracklist_lanes_test", g_root);
}
