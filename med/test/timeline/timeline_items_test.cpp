// Timeline items and rows: line ranges, hit tests with layers and edges, painting order, the item
// attributes and the blank slide's data.
#include <gtest/gtest.h>

#include <tinyxml.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "med/controls/TimelineItems.h"
#include "med_test_support.h"
#include "vesk/Exception.h"

namespace {

using med::CDynamicRowListBoxRowImpl;
using med::CDynamicRowListBoxRowItem;
using med::SRowDrawContext;

// Counts the calls of the removal hook, which lets RowEditing tell the row operations that call
// onRemoved from those that do not.
class CCountingItem : public CDynamicRowListBoxRowItem {
public:
    using CDynamicRowListBoxRowItem::CDynamicRowListBoxRowItem;
    int removed = 0;
    void onRemoved() override { ++removed; }
};

// The item is handed back typed as the base class. Every item made here is a CCountingItem, which
// is what makes the static_casts in RowEditing valid.
vesk::P<CDynamicRowListBoxRowItem> add(CDynamicRowListBoxRowImpl& row, double from, double to, int layer = 0) {
    auto item = vesk::create<CCountingItem>(&row, from, to);
    item->setLayer(layer);
    row.addItem(item);
    return item;
}

// x: 10 pixels a second from x = 20; y: rows start at 5.
SRowDrawContext context(double scale = 10) {
    SRowDrawContext ctx;
    // Scaling applies first, then the shift, so 3 s lands at x = 3 * 10 + 20 = 50. In the other
    // order the 20 would be scaled as well, and every pixel position in the tests below would be
    // off.
    ctx.matrix = graphics::CMatrixD::product(graphics::CMatrixD::scaling(scale, 1),
                                             graphics::CMatrixD::translation(20, 5));
    ctx.clipRect = wxRect(0, 0, 400, 100);
    // The visible span is in seconds like the items, not in pixels. It is wide enough that no item
    // is ruled out by it unless a test narrows it.
    ctx.visibleFrom = 0;
    ctx.visibleTo = 1000;
    return ctx;
}

TEST(TimelineRows, LineRangesCoverWholeItemsAndSplitLongOnes) {
    CDynamicRowListBoxRowImpl row;
    add(row, 0, 3);
    add(row, 3, 7);
    add(row, 7, 12);
    double from = 0, to = 0;
    // The item 7..12 crosses the line's end at 10 but is shorter than the line, so it is left
    // whole for a later line and this one closes at 7.
    row.getLineRange(0, 10, from, to);
    EXPECT_DOUBLE_EQ(from, 0);
    EXPECT_DOUBLE_EQ(to, 7);

    CDynamicRowListBoxRowImpl longRow;
    add(longRow, 0, 25);
    // Each entry holds the line's start and end, then the expected from and to. An item of 25 s
    // cannot fit a 10 s line, so it is cut at the line ends, and the last line stops at 25 where
    // the item does.
    const double lines[][4] = {{0, 10, 0, 10}, {10, 20, 10, 20}, {20, 30, 20, 25}};
    for (const auto& line : lines) {
        longRow.getLineRange(line[0], line[1], from, to);
        EXPECT_DOUBLE_EQ(from, line[2]) << line[0];
        EXPECT_DOUBLE_EQ(to, line[3]) << line[0];
    }

    CDynamicRowListBoxRowImpl empty;
    // With no items the line comes back as it was asked for.
    empty.getLineRange(4, 9, from, to);
    EXPECT_DOUBLE_EQ(from, 4);
    EXPECT_DOUBLE_EQ(to, 9);
    EXPECT_DOUBLE_EQ(empty.getEndTime(), 0);
    // The 7 is a marker: a miss must leave the index as the caller set it, so callers have to look
    // at the returned item first.
    int ox = 7, oy = 7, index = 7;
    EXPECT_FALSE(empty.hitTest(context(), 30, 20, ox, oy, index));
    EXPECT_EQ(index, 7);
}

// The end and line range as a walk over every item in order gives them.
double walkedEnd(CDynamicRowListBoxRowImpl& row) {
    // Starting from 0 makes 0 the result for an empty row and for one whose items are all hidden.
    double end = 0;
    for (int i = 0; i < row.getItemCount(); ++i)
        if (row.getItem(i)->isVisible()) end = std::max(end, row.getItem(i)->getTo());
    return end;
}

// Plain reference version of getLineRange. Hidden items count here, unlike in walkedEnd, so hiding
// an item may move the end of the row but not its line ranges.
std::pair<double, double> walkedLineRange(CDynamicRowListBoxRowImpl& row, double lineFrom, double lineTo) {
    // The range starts inside out so that the first fitting item sets both ends through min and
    // max. If nothing fits it is still inside out, which the check at the end turns into the whole
    // line.
    double from = lineTo, to = lineFrom;
    for (int i = 0; i < row.getItemCount(); ++i) {
        auto item = row.getItem(i);
        const double f = item->getFrom(), t = item->getTo();
        if (item->getDuration() > lineTo - lineFrom && ((f <= lineTo && lineTo <= t) || (lineFrom <= t && t <= lineTo))) {
            from = lineFrom;
            to = std::min(lineTo, t);
        }
        if (f >= lineFrom && t <= lineTo) {
            from = std::min(from, f);
            to = std::max(to, t);
        }
    }
    if (from >= to) return {lineFrom, lineTo};
    return {from, to};
}

// Every line of the time line at a few widths, and the end, as the walk gives them.
void expectAsWalked(CDynamicRowListBoxRowImpl& row, const std::string& step) {
    // Compared exactly, not within a tolerance: the row must arrive at the same doubles as the
    // walk.
    EXPECT_EQ(row.getEndTime(), walkedEnd(row)) << step;
    // As the row is first built, 0.5 is shorter than any item and 40 longer than any, so both the
    // cutting and the fitting branch are used. Lines overlap by half and run from before 0 to past
    // the end.
    for (double width : {0.5, 2.0, 4.5, 10.0, 40.0})
        for (double start = -3; start < walkedEnd(row) + 5; start += width / 2) {
            double from = 0, to = 0;
            row.getLineRange(start, start + width, from, to);
            const auto walked = walkedLineRange(row, start, start + width);
            EXPECT_EQ(from, walked.first) << step << ", line " << start << " + " << width;
            EXPECT_EQ(to, walked.second) << step << ", line " << start << " + " << width;
        }
    double from = 0, to = 0;
    // The length is -6 here, so even short items count as longer than the line. An item 0..3
    // covers the end at 2 and gives 8 and 2 back.
    row.getLineRange(8, 2, from, to);
    const auto backwards = walkedLineRange(row, 8, 2);
    EXPECT_EQ(from, backwards.first) << step << ", a line that ends before it starts";
    EXPECT_EQ(to, backwards.second) << step << ", a line that ends before it starts";
}

TEST(TimelineRows, EndAndLineRangesFollowEveryChangeOfTheItemsAndTheirSpans) {
    CDynamicRowListBoxRowImpl row;
    // Keeps the items alive and reachable after they leave the row. Its indexes follow the order
    // of creation and do not change when the row is sorted or rearranged.
    std::vector<vesk::P<CDynamicRowListBoxRowItem>> items;
    // Pictures with transitions over their joins and a long clip: the picture row of a slideshow.
    for (int i = 0; i < 12; ++i) {
        items.push_back(add(row, i * 3.0, i * 3.0 + 3));
        // For i = 1 the picture is 3..6 and the transition 5.5..6.5, so neighbours overlap and an
        // item can end after the start of the next.
        if (i % 3 == 1) items.push_back(add(row, i * 3.0 + 2.5, i * 3.0 + 3.5));
    }
    items.push_back(add(row, 36, 55));
    expectAsWalked(row, "built");

    // The steps build on each other and must run in this order. For example, items[3] is replaced
    // in one step, and a later one stretches it to 500 to show that an item outside the row no
    // longer affects it.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"the last item ends later", [&] { items.back()->setTo(70); }},
        {"the last item ends earlier", [&] { items.back()->setTo(40); }},
        {"the last item is hidden", [&] { items.back()->setVisible(false); }},
        {"it is shown again", [&] { items.back()->setVisible(true); }},
        {"an item added after the end", [&] { items.push_back(add(row, 80, 81)); }},
        {"an item starts before its predecessor", [&] { items[4]->setFrom(1); }},
        {"the items sorted", [&] { row.sortItems(); }},
        {"an item ends before it starts", [&] { items[2]->setTo(items[2]->getFrom() - 2); }},
        {"it ends after it again", [&] { items[2]->setTo(items[2]->getFrom() + 2); }},
        {"the last item removed", [&] { row.removeItemAt(row.getItemCount() - 1); }},
        {"an item moved to the front", [&] { row.moveItemToFront(items[7].get()); }},
        {"it moves to the back", [&] { row.moveItemToBack(items[7].get()); }},
        {"an item replaced by a longer one",
         [&] { row.replaceItem(items[3].get(), vesk::create<CCountingItem>(&row, 9, 95)); }},
        {"an item removed by itself", [&] { row.removeItem(row.getItem(row.getItemCount() - 1).get()); }},
        {"an item not in the row changes", [&] { items[3]->setTo(500); }},
        {"all items gone", [&] { row.clearItems(); }},
        {"one item again", [&] { add(row, 2, 4); }},
    };
    for (const auto& [name, change] : steps) {
        change();
        // Checked after every single change, so a value left over from before it fails under that
        // step's name.
        expectAsWalked(row, name);
    }
}

TEST(TimelineRows, TheHighestLayerWinsThenTheLaterItem) {
    // Both orders of adding are tried, so the layer has to decide and not the position in the row.
    for (bool layerFirst : {true, false}) {
        CDynamicRowListBoxRowImpl row;
        vesk::P<CDynamicRowListBoxRowItem> low, high;
        if (layerFirst) {
            high = add(row, 0, 5, 1);
            low = add(row, 2, 6, 0);
        } else {
            low = add(row, 2, 6, 0);
            high = add(row, 0, 5, 1);
        }
        int ox = 0, oy = 0, index = -1;
        // 3 s is inside both: x = 20 + 30.
        EXPECT_EQ(row.hitTest(context(), 50, 20, ox, oy, index).get(), high.get()) << layerFirst;
        EXPECT_EQ(index, layerFirst ? 0 : 1);
        // The offset runs from the mouse to the item's top left corner, hence negative: -30 and
        // -15.
        EXPECT_EQ(ox, 20 - 50);
        EXPECT_EQ(oy, 5 - 20);
    }
    CDynamicRowListBoxRowImpl row;
    add(row, 0, 5);
    auto later = add(row, 2, 6);
    int ox = 0, oy = 0, index = -1;
    // On equal layers the item added later wins, as 3 s lies in both 0..5 and 2..6.
    EXPECT_EQ(row.hitTest(context(), 50, 20, ox, oy, index).get(), later.get());
    // The border is not inside: the item spans x 20..70 and y 5..55.
    CDynamicRowListBoxRowImpl single;
    auto item = add(single, 0, 5);
    EXPECT_FALSE(item->hitTest(20, 20, context().forItem(*item)));
    EXPECT_FALSE(item->hitTest(40, 5, context().forItem(*item)));
    EXPECT_TRUE(item->hitTest(21, 6, context().forItem(*item)));
    // Outside the visible span nothing is hit.
    SRowDrawContext later5 = context();
    // x = 40 is 2 s and inside the item, but the item ends at 5, before the visible span starts.
    later5.visibleFrom = 5.5;
    EXPECT_FALSE(item->hitTest(40, 20, later5.forItem(*item)));
    item->setVisible(false);
    EXPECT_FALSE(item->hitTest(40, 20, context().forItem(*item)));
    EXPECT_DOUBLE_EQ(single.getEndTime(), 0);
}

TEST(TimelineRows, ResizeEdges) {
    CDynamicRowListBoxRowImpl row;
    // At 5 pixels a second: 1.2 s is 6 pixels wide but counts as 20; 3 s is 15 pixels and offers none.
    auto shortItem = add(row, 0, 1.2);
    auto narrow = add(row, 10, 13);
    auto wide = add(row, 20, 40);
    const SRowDrawContext ctx = context(5);
    // The edges respond only in a band around the middle of the height; 24 and 36 below lie just
    // outside it.
    const int middle = 5 + 25;  // top = 5 + (50 - 10) / 2 = 25, up to 35
    EXPECT_EQ(shortItem->hitTestResizeEdge(22, middle, 10, ctx.forItem(*shortItem)), -1);
    // x = 35 is past the drawn end at 26 but within the 20 pixels the item counts as, 20..40.
    EXPECT_EQ(shortItem->hitTestResizeEdge(35, middle, 10, ctx.forItem(*shortItem)), 1);
    // The item spans x 70..85, so 71 is right at its left edge and still gives 0.
    EXPECT_EQ(narrow->hitTestResizeEdge(71, middle, 10, ctx.forItem(*narrow)), 0);
    const SRowDrawContext w = ctx.forItem(*wide);  // x 120..220
    EXPECT_EQ(wide->hitTestResizeEdge(125, middle, 10, w), -1);
    EXPECT_EQ(wide->hitTestResizeEdge(215, middle, 10, w), 1);
    EXPECT_EQ(wide->hitTestResizeEdge(170, middle, 10, w), 0);
    EXPECT_EQ(wide->hitTestResizeEdge(125, 24, 10, w), 0);
    EXPECT_EQ(wide->hitTestResizeEdge(125, 36, 10, w), 0);
    // With this value the left edge stops responding while the right one still does.
    wide->setResizeEdges(2);
    EXPECT_EQ(wide->hitTestResizeEdge(125, middle, 10, w), 0);
    EXPECT_EQ(wide->hitTestResizeEdge(215, middle, 10, w), 1);
}

TEST(TimelineRows, SelectionFramesArePaintedAboveEveryItem) {
    CDynamicRowListBoxRowImpl row;
    row.setHeight(20);
    auto first = add(row, 0, 10);
    auto second = add(row, 5, 15);
    wxBitmap bitmap(300, 40, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    // A new bitmap has no defined content, so the white expected beside the items has to be
    // painted first.
    dc.Clear();
    SRowDrawContext ctx = context(10);
    ctx.selectedItems.push_back(first.get());
    row.draw(dc, ctx);
    // The bitmap must be released from the DC before it is converted.
    dc.SelectObject(wxNullBitmap);
    wxImage image = bitmap.ConvertToImage();
    auto colour = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    // The first item's right frame line (x = 20 + 100 - 1) runs over the second item.
    EXPECT_EQ(colour(119, 15), *wxRED);
    EXPECT_EQ(colour(150, 15), wxColour(0, 255, 0));
    EXPECT_EQ(colour(10, 15), *wxWHITE);
}

TEST(TimelineRows, RowEditing) {
    CDynamicRowListBoxRowImpl row;
    auto a = add(row, 4, 5), b = add(row, 0, 1), c = add(row, 2, 3);
    row.sortItems();
    EXPECT_EQ(row.getItem(0).get(), b.get());
    EXPECT_EQ(row.getItem(2).get(), a.get());
    auto stranger = vesk::create<CCountingItem>(&row, 0, 1);
    // An item that is not in the row also gives 0, so the result alone does not tell it from the
    // first item.
    EXPECT_EQ(row.indexOfItem(stranger.get()), 0);
    row.moveItemToBack(b.get());
    EXPECT_EQ(row.getItem(0).get(), c.get());
    EXPECT_EQ(row.getItem(2).get(), b.get());
    row.moveItemToFront(a.get());
    EXPECT_EQ(row.getItem(0).get(), a.get());
    EXPECT_EQ(row.getItem(1).get(), c.get());
    // Replacing an item that is not in the row changes nothing: the count stays 3 and a is still
    // first, as the next removal shows.
    row.replaceItem(stranger.get(), b);
    EXPECT_EQ(row.getItemCount(), 3);
    row.removeItemAt(0);
    EXPECT_EQ(static_cast<CCountingItem*>(a.get())->removed, 1);
    // Removing by pointer does not call onRemoved, whereas removing by index does.
    row.removeItem(c.get());
    EXPECT_EQ(static_cast<CCountingItem*>(c.get())->removed, 0);
    EXPECT_EQ(row.getItemCount(), 1);
    EXPECT_DOUBLE_EQ(row.getEndTime(), 1);
    // Reaches just the items still in the row: b is marked, while a, removed earlier, is not.
    row.detachItems();
    EXPECT_TRUE(b->isDetached());
    EXPECT_FALSE(a->isDetached());
    try {
        b->assign(a.get());
        ADD_FAILURE();
    } catch (const vesk::CError& error) {
        EXPECT_EQ(error.getText().toStdString(), "Base class for the row items are not assignable!");
        EXPECT_EQ(error.getType().toStdString(), "CDynamicRowListBoxRowItem not assignable");
    }
    EXPECT_FALSE(b->canAssign(a.get()));
}

TEST(TimelineItems, WriteTheSevenAttributesInOrder) {
    CDynamicRowListBoxRowImpl row;
    CDynamicRowListBoxRowItem item(&row, 1.5, 4.25);
    TiXmlElement element("item");
    item.writeXml(element);
    std::vector<std::string> written;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
        written.push_back(std::string(a->Name()) + "=" + a->Value());
    EXPECT_EQ(written, (std::vector<std::string>{"from=1.5", "to=4.25", "layer=0", "selectable=true",
                                                 "visible=true", "resizable=false", "draggable=true"}));
    // Writing again to the same element replaces the value. Times keep six significant digits, so
    // 123.4567 becomes 123.457.
    item.setFrom(123.4567);
    item.writeXml(element);
    EXPECT_STREQ(element.Attribute("from"), "123.457");
}

TEST(BlankSlides, KindKeywords) {
    auto data = vesk::create<med::CEmptyItemData>();
    EXPECT_EQ(data->getColour(), *wxWHITE);
    EXPECT_EQ(data->getType(), 0);
    EXPECT_EQ(med::CEmptyItemData::typeFromString("bt_gradient"), 1);
    // Keywords are case sensitive and an unknown one falls back to 0, so a result of 0 does not
    // prove the word was known. In the other direction an unknown number gives an empty string.
    EXPECT_EQ(med::CEmptyItemData::typeFromString("bt_Gradient"), 0);
    EXPECT_EQ(med::CEmptyItemData::typeFromString("bt_singlecolor"), 0);
    EXPECT_EQ(med::CEmptyItemData::typeToString(0), "bt_singlecolor");
    EXPECT_EQ(med::CEmptyItemData::typeToString(1), "bt_gradient");
    EXPECT_EQ(med::CEmptyItemData::typeToString(2), "");
}

}  // namespace

MED_TEST_MAIN("med_timeline_items_test")
