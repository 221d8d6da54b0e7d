// Timeline item kinds: the common and blank items, the video item base and the thumbnail resolver with
// its worker, driven through a thumbnail source of the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <tinyxml.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../../vesk/test/pump_support.h"
#include "graphics/PhotoLoading.h"
#include "wxutil/EditorError.h"
#include "med/media/KMFVideoManager.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/MovieDiscHandler.h"
#include "med/services/SkinManager.h"
#include "med/timeline/TrackListBox.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/project/CreditsWizardResult.h"
#include "med/controls/MovieDetailEditorCutDisplayItem.h"
#include "med/timeline/TimelineCasts.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"
#include "med/project/ProjectParts.h"
#include "med/effects/MusicEffects.h"
#include "med/project/TracklistWriter.h"
#include "wxutil/Utils.h"
#include "med/project/KenBurnsParams.h"
#include "med/timeline/TrackListBoxVideoItemResolver.h"
#include "med_test_support.h"
#include "tracklist_test_support.h"

namespace fs = std::filesystem;

namespace {

using med::CTrackListBoxVideoItem;
using Kind = CTrackListBoxVideoItem::ThumbnailKind;

// Filled in through main by runInPrivateHome; skins, effect folders and pictures are created
// beneath it.
fs::path g_root;

// A video item whose kind the test chooses. It spans 0 to 10 s, belongs to no row, and its file
// need not exist, since the fake source decides by name alone what to deliver.
class CTestItem : public CTrackListBoxVideoItem {
public:
    CTestItem(med::CTrackListBox* list, Kind kind, const wxString& name)
        : CTrackListBoxVideoItem(list, nullptr, wxFileName("/media/" + name), 0, 10), m_kind(kind) {}
    Kind getThumbnailKind() const override { return m_kind; }
    // Replaces the base reaction with a count, so a test can see whether an item was reported and
    // how often.
    void setMissing() override { ++missing; }
    // Atomic, so the count holds whichever thread reports the item as missing.
    std::atomic<int> missing{0};

private:
    Kind m_kind;
};

// Frames 100 × 50; one time can hold the worker until the test lets it go.
class CFakeVideo : public vesk::CObject, public virtual med::IKMFVideo {
public:
    // The meeting point of test thread and worker. Each access goes through lock, and changed
    // signals both directions: the worker announcing that it reached the gate, and the test
    // letting it go.
    struct SShared {
        std::mutex lock;
        std::condition_variable changed;
        // Requested times start at 0, so -1 stands for no gate, and likewise for no failure in
        // throwAt. Both are compared for exact equality, which works because the tests ask for
        // whole seconds.
        double gateTime = -1;
        bool reached = false;
        bool released = false;
        double throwAt = -1;
        std::vector<double> asked;
        int closes = 0;
    };
    // Keeps a reference to the source's shared state, so the source has to outlive each video it
    // opens. The frame is a new wxImage and therefore black, a colour the film strip test relies
    // on.
    explicit CFakeVideo(SShared& shared) : m_shared(shared), m_frame(100, 50) {}
    void open() override {}
    void close() override {
        std::lock_guard lock(m_shared.lock);
        ++m_shared.closes;
    }
    void seek(double) override {}
    // The time is recorded before the failure or the gate is considered, so asked also lists
    // frames that threw or were dropped later. Waiting releases the lock, which lets the test read
    // and change the shared state meanwhile. Once released is set it stays set, and a later
    // arrival passes the gate at once. The returned pointer is good as long as the video lives.
    const wxImage* getBitmap(double time) override {
        std::unique_lock lock(m_shared.lock);
        m_shared.asked.push_back(time);
        if (time == m_shared.throwAt) throw med::CError(med::CError::kKmfError, "frame failed");
        if (time == m_shared.gateTime) {
            m_shared.reached = true;
            m_shared.changed.notify_all();
            m_shared.changed.wait(lock, [&] { return m_shared.released; });
        }
        return &m_frame;
    }
    const std::vector<med::CVideoBitmapEntry>* getBitmapRange(double, double, IBitmapRangeListener*) override {
        return nullptr;
    }
    vesk::P<med::CMovieDiscHandlerDisplaySystemInfo> getDisplayInfo() override { return nullptr; }

private:
    SShared& m_shared;
    wxImage m_frame;
};

class CFakeSource : public med::IThumbnailSource {
public:
    // The start of the file name picks the outcome: "broken" throws, "empty" gives a picture
    // without an image, and any other name gives a plain red one with a date. The height follows
    // from the aspect: 256 px wide at 4:3 makes 192 px.
    SPicture loadPicture(const wxFileName& file, double, int width, double aspect) override {
        if (file.GetName().StartsWith("broken")) throw med::CError(med::CError::kFreeImage, "unreadable");
        if (file.GetName().StartsWith("empty")) return {};
        wxImage image(width, int(width / aspect));
        image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), 200, 30, 30);
        return {image, wxDateTime(1, wxDateTime::Feb, 2020)};
    }
    // Covers the ways of opening a clip: "badclip" throws, "noclip" returns null, and any other
    // name gives a video. All the videos share one state, so asked and closes add up over several
    // clips.
    vesk::P<med::IKMFVideo> openClip(const wxFileName& file) override {
        if (file.GetName().StartsWith("badclip")) throw med::CError(med::CError::kKmfError, "cannot open");
        if (file.GetName().StartsWith("noclip")) return nullptr;
        return vesk::create<CFakeVideo>(shared);
    }
    double aspectRatio() override { return 4.0 / 3.0; }
    CFakeVideo::SShared shared;
};

class CFinishedCounter : public wxEvtHandler {
public:
    // Swallows each event by returning true and counts those that announce the end of a worker
    // run. A test can thus tell one run over several requests from several runs.
    bool ProcessEvent(wxEvent& event) override {
        if (event.GetId() == med::kThumbnailWorkerFinishedId) ++finished;
        return true;
    }
    int finished = 0;
};

// The track list leaves writing to its slideshow flavour.
class CTestTrackList : public med::CTrackListBox {
public:
    using CTrackListBox::CTrackListBox;
    void writeTracklist(med::ITracklistWriter*) override {}
};

// Surrounds each test with its own skin, track list and resolver, fed by the fake source. The
// worker runs on a real thread, so tests steer it with requestStop, the gate and finish, not with
// guesses about timing.
class TrackListItems : public ::testing::Test {
protected:
    void SetUp() override {
        med::test::writeTrackListSkin(g_root / "skin");
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName((g_root / "skin").string()), wxFileName()));
        source = std::make_shared<CFakeSource>();
        frame = new wxFrame(nullptr, wxID_ANY, "timeline");
        list = new CTestTrackList(frame, nullptr, source);
        resolver = list->getResolver();
        // Without a start delay a request is taken up at once, and the tests need not sit out the
        // pause.
        resolver->setStartDelayMs(0);
        // The handler receives the worker's finish events, which is how counter comes to count
        // runs.
        resolver->setFrameHandler(&counter);
    }
    // The gate opens first, or a worker still held there would go on waiting while the list is
    // torn down. The handler is taken off next, because counter dies with the fixture. The
    // resolver reference is dropped before the frame goes, and pumping completes the deferred
    // destruction.
    void TearDown() override {
        release();
        resolver->setFrameHandler(nullptr);
        resolver = nullptr;
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
    vesk::P<CTestItem> item(Kind kind, const wxString& name) { return vesk::create<CTestItem>(list, kind, name); }
    // Lets the worker end its run and the posted results reach the items.
    void finish() {
        // Waiting comes before pumping: results arrive as posted events, and a worker still
        // running could post more after the pump had stopped.
        resolver->waitForWorker();
        vesk::test::pumpUntilQuiet(true);
    }
    void waitAtGate() {
        // Returns once the worker is stuck in getBitmap at the gated time, with the frames before
        // it already done. The limit of 20 s turns a worker that never arrives into a failure
        // instead of a hang.
        std::unique_lock lock(source->shared.lock);
        ASSERT_TRUE(source->shared.changed.wait_for(lock, std::chrono::seconds(20),
                                                    [&] { return source->shared.reached; }));
    }
    void release() {
        // Setting the flag under the lock keeps the worker from missing the signal between its
        // check and its sleep. The flag is not reset, so the gate stays open for the rest of the
        // test.
        std::lock_guard lock(source->shared.lock);
        source->shared.released = true;
        source->shared.changed.notify_all();
    }
    void gate(double time) {
        // Has to be set before the request, since the worker may start on it immediately.
        std::lock_guard lock(source->shared.lock);
        source->shared.gateTime = time;
    }
    std::vector<double> asked() {
        // Returns a copy made under the lock, so the test can compare it while the worker appends
        // further times.
        std::lock_guard lock(source->shared.lock);
        return source->shared.asked;
    }
    // Probes a fixed set of times in rising order. The result therefore says nothing about the
    // order of arrival, and a thumbnail at a time outside the set, such as 4 s, would go
    // unnoticed.
    std::vector<double> times(CTestItem& it) {
        std::vector<double> found;
        for (double t : {0.0, 1.0, 2.0, 3.0, 5.0, 6.0, 9.0})
            if (it.findThumbnail(t)) found.push_back(t);
        return found;
    }

    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    med::test::ScopedDpi dpi{96};
    std::shared_ptr<CFakeSource> source;
    wxFrame* frame = nullptr;
    med::CTrackListBox* list = nullptr;
    vesk::P<med::CTrackListBoxVideoItemResolver> resolver;
    CFinishedCounter counter;
};

// Keeps the order in which the attributes were written, which the tests check along with the
// names.
std::vector<std::string> attributeNames(const TiXmlElement& element) {
    std::vector<std::string> names;
    for (auto* a = element.FirstAttribute(); a; a = a->Next()) names.push_back(a->Name());
    return names;
}

// x = x offset + scale × seconds. The default offset of 10 puts an item of 10 s at scale 20 on x
// 10 to 210.
med::SRowDrawContext contextAt(double scale, int x = 10, int y = 0) {
    med::SRowDrawContext ctx;
    ctx.matrix = graphics::CMatrixD::product(graphics::CMatrixD::scaling(scale, 1),
                                             graphics::CMatrixD::translation(x, y));
    ctx.clipRect = wxRect(0, 0, 2000, 200);
    ctx.visibleFrom = 0;
    ctx.visibleTo = 1000;
    return ctx;
}

// Paints the item and then its selection on black, so a colour value of 0 means untouched. The
// inner block frees the bitmap from the DC before it is read.
wxImage drawn(med::CDynamicRowListBoxRowItem& item, const med::SRowDrawContext& ctx, int width = 400) {
    wxBitmap bitmap(width, 100, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        item.draw(dc, ctx);
        item.drawSelection(dc, ctx);
    }
    return bitmap.ConvertToImage();
}

// ---- common and blank items

TEST_F(TrackListItems, BlankItemWritesTheCommonAttributesAndItsType) {
    med::CDynamicRowListBoxRowImpl row;
    auto blank = vesk::create<med::CTrackListBoxBlankItem>(list, &row, vesk::create<med::CEmptyItemData>(), 2, 7);
    TiXmlElement element("item");
    blank->writeXml(element);
    // The order is part of the check: the common attributes come first and the item's own type
    // follows them.
    const std::vector<std::string> expected = {"from",      "to",        "layer",         "selectable", "visible",
                                               "resizable", "draggable", "autoresizable", "type"};
    EXPECT_EQ(attributeNames(element), expected);
    EXPECT_STREQ(element.Attribute("autoresizable"), "true");
    EXPECT_STREQ(element.Attribute("type"), "CTrackListBoxBlankItem");
    EXPECT_STREQ(element.Attribute("resizable"), "true");
    EXPECT_EQ(blank->getResizeEdges(), 2);
    // Even an item of its own kind, here the item itself, is refused as a source for pasting.
    EXPECT_FALSE(blank->canAssign(blank.get()));
    blank->setAutoResizable(false);
    TiXmlElement again("item");
    blank->writeXml(again);
    EXPECT_STREQ(again.Attribute("autoresizable"), "false");
}

TEST_F(TrackListItems, BlankItemOnlyOffersItsRightEdge) {
    med::CDynamicRowListBoxRowImpl row;
    row.setHeight(60);
    auto blank = vesk::create<med::CTrackListBoxBlankItem>(list, &row, vesk::create<med::CEmptyItemData>(), 0, 10);
    const auto ctx = contextAt(20);  // 200 px from x = 10
    // x = 12 lies 2 px inside the left end and x = 207 lies 3 px inside the right end at 210. Both
    // are equally reachable, but the right one alone may answer.
    EXPECT_EQ(blank->hitTestResizeEdge(12, 30, 10, ctx), 0);
    EXPECT_EQ(blank->hitTestResizeEdge(207, 30, 10, ctx), 1);
}

TEST_F(TrackListItems, AOnePixelZoomRebuildsTheStripFromTheKeptSlide) {
    med::CDynamicRowListBoxRowImpl row;
    row.setHeight(60);
    auto data = vesk::create<med::CEmptyItemData>();
    data->setColour(wxColour(0, 0, 255));
    auto blank = vesk::create<med::CTrackListBoxBlankItem>(list, &row, data, 0, 10);
    const wxImage first = drawn(*blank, contextAt(20));
    // The count tells a freshly rendered slide from one that is merely scaled into a new strip.
    EXPECT_EQ(blank->backgroundRenderCount(), 1);
    // Inside the frame the slide's blue shows; right of the item the background stays.
    EXPECT_EQ(first.GetBlue(100, 40), 255);
    EXPECT_EQ(first.GetRed(100, 40), 0);
    EXPECT_EQ(first.GetBlue(215, 40), 0);
    // At 20.1 px a second the item ends at x = 211 instead of 210, so column 210 turns from ground
    // into slide. The count must stay at 1, which shows that the kept slide was reused.
    const wxImage wider = drawn(*blank, contextAt(20.1));  // 201 px
    EXPECT_EQ(blank->backgroundRenderCount(), 1);
    // A limit instead of an exact 255 leaves room for blending at the item's edge.
    EXPECT_GT(wider.GetBlue(210, 40), 200);
    EXPECT_EQ(first.GetBlue(210, 40), 0);
    data = vesk::create<med::CEmptyItemData>();
    // New data makes the kept slide stale, so the next drawing has to render again and the count
    // goes to 2.
    blank->setItemData(data);
    drawn(*blank, contextAt(20));
    EXPECT_EQ(blank->backgroundRenderCount(), 2);
}

TEST_F(TrackListItems, TheSlideNumberSitsLeftOfTheRightEdgeByItsDigits) {
    med::CDynamicRowListBoxRowImpl row;
    row.setHeight(60);
    auto data = vesk::create<med::CEmptyItemData>();
    data->setColour(wxColour(0, 0, 128));
    auto blank = vesk::create<med::CTrackListBoxBlankItem>(list, &row, data, 0, 10);
    // The picture without a number is the reference: each pixel that differs from it later belongs
    // to the digits.
    const wxImage none = drawn(*blank, contextAt(20));
    blank->setNumber(0);
    EXPECT_TRUE(drawn(*blank, contextAt(20)).IsOk());
    const double pointSize = vesk::getGlobal<med::CSkinManager>()->getFont(12).GetPointSize();
    for (int number : {7, 10}) {
        blank->setNumber(number);
        const wxImage numbered = drawn(*blank, contextAt(20));
        const int n = number < 10 ? 1 : 2;
        // The number starts left of the right edge at 210 by its digits' width less a correction.
        // At 12 points one digit gives 210 - 11.5, cut to 198, and two digits give 210 - 21 = 189.
        const int start = int(210 - (n * pointSize - n * (n - 0.5)));
        int leftmost = 10000, top = 10000;
        // Finds the left and top limits of the digits by comparing with the reference. The start
        // value of 10000 doubles as the sign that nothing was drawn, which the assertion after the
        // loop catches.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 400; ++x)
                if (numbered.GetRed(x, y) != none.GetRed(x, y) || numbered.GetGreen(x, y) != none.GetGreen(x, y) ||
                    numbered.GetBlue(x, y) != none.GetBlue(x, y))
                    leftmost = std::min(leftmost, x), top = std::min(top, y);
        ASSERT_LT(leftmost, 10000) << number;
        EXPECT_GE(leftmost, start) << number;
        // Glyphs have some blank space at their left side, so the first coloured pixel may come up
        // to 4 px after the computed start.
        EXPECT_LE(leftmost, start + 4) << number;
        EXPECT_GE(top, 36) << number;  // 0.6 of the row height
    }
    if (pointSize == 12) { EXPECT_EQ(int(210 - (2 * 12 - 2 * 1.5)), 189); }
}

TEST_F(TrackListItems, AGradientWithoutItsSkinFileDrawsNothingAndKeepsPainting) {
    med::CDynamicRowListBoxRowImpl row;
    row.setHeight(60);
    auto data = vesk::create<med::CEmptyItemData>();
    data->setType(1);
    auto blank = vesk::create<med::CTrackListBoxBlankItem>(list, &row, data, 0, 10);
    auto ctx = contextAt(20);
    wxImage image;
    // The failure to load the gradient must stay inside the item, or one bad slide would stop the
    // painting of the whole list. Nothing was rendered, so the count stays at 0, and a second
    // paint must be just as quiet.
    EXPECT_NO_THROW(image = drawn(*blank, ctx));
    EXPECT_EQ(image.GetRed(100, 40), 0);
    EXPECT_EQ(blank->backgroundRenderCount(), 0);
    EXPECT_NO_THROW(drawn(*blank, ctx));
}

TEST_F(TrackListItems, SelectionFrameAndHandlesOfTheHoveredBlankItem) {
    med::CDynamicRowListBoxRowImpl row;
    row.setHeight(60);
    auto blank = vesk::create<med::CTrackListBoxBlankItem>(list, &row, vesk::create<med::CEmptyItemData>(), 0, 10);
    auto ctx = contextAt(20);
    // Handles belong to the hovered item, so without this line the check for the right handle
    // would have nothing to find.
    ctx.hoveredItem = blank.get();
    ctx.mousePosition = wxPoint(100, 30);
    wxBitmap bitmap(400, 100, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        blank->drawSelection(dc, ctx);
    }
    const wxImage image = bitmap.ConvertToImage();
    const wxColour pen = vesk::getGlobal<med::CSkinManager>()->getColour(17);
    EXPECT_EQ(pen, wxColour(62, 191, 247));
    EXPECT_EQ(wxColour(image.GetRed(100, 0), image.GetGreen(100, 0), image.GetBlue(100, 0)), pen);
    // The right handle only, filled with colour 15; the left end has none.
    const wxColour handle = vesk::getGlobal<med::CSkinManager>()->getColour(15);
    // The item spans x 10 to 210. x = 205 and x = 15 both lie 5 px inside an end, yet the handle
    // colour may appear at the right one alone.
    EXPECT_EQ(wxColour(image.GetRed(205, 30), image.GetGreen(205, 30), image.GetBlue(205, 30)), handle);
    EXPECT_NE(wxColour(image.GetRed(15, 30), image.GetGreen(15, 30), image.GetBlue(15, 30)), handle);
}

// ---- video item base

TEST_F(TrackListItems, ThumbnailsAreFoundWithinATenthOfASecondFirstArrivalFirst) {
    auto clip = item(Kind::None, "clip.mp4");
    med::CTrackListBoxItemResolverCommandEvent first(clip), second(clip);
    // Neither image is given a colour; the tests tell them apart by their widths of 4 and 6.
    wxImage red(4, 4), blue(6, 6);
    first.addThumbnail(2.0, red);
    first.addThumbnail(1.9, red);
    second.addThumbnail(2.0, blue);
    clip->setThumbnails(first);
    clip->setThumbnails(second);
    EXPECT_EQ(clip->getThumbnailCount(), 3u);
    ASSERT_TRUE(clip->findThumbnail(2.05));
    // Both thumbnails at 2.0 lie within a tenth of a second of 2.05; the one of width 4 arrived
    // first and wins. The time 1.75 is 0.15 away from the nearest, 1.9, and finds nothing.
    EXPECT_EQ(clip->findThumbnail(2.05)->GetWidth(), 4);
    EXPECT_EQ(clip->findThumbnail(1.75), nullptr);
    med::CTrackListBoxItemResolverCommandEvent empty(clip);
    // An event without thumbnails neither adds nor removes anything, so the duplicates at 2.0 and
    // the one at 1.9 still make three.
    clip->setThumbnails(empty);
    EXPECT_EQ(clip->getThumbnailCount(), 3u);
    clip->clearThumbnails();
    EXPECT_EQ(clip->getThumbnailCount(), 0u);
}

TEST_F(TrackListItems, VideoItemsWriteTheirFileAsUtf8AndTheirRotation) {
    auto picture = vesk::create<CTestItem>(list, Kind::Picture, wxString::FromUTF8("Straße.jpg"));
    picture->setRotation(90);
    TiXmlElement element("item");
    picture->writeXml(element);
    // The literal is split after \x9f because a hex escape takes in as many hex digits as follow,
    // and the e of "e.jpg" is one.
    EXPECT_STREQ(element.Attribute("filename"), "/media/Stra\xc3\x9f" "e.jpg");
    EXPECT_STREQ(element.Attribute("rotation"), "90");
    EXPECT_EQ(attributeNames(element).back(), "rotation");
}

// ---- resolver

TEST_F(TrackListItems, ASecondRequestBeforeTheWorkerReplacesTheTimes) {
    auto clip = item(Kind::Clip, "clip.mp4");
    // Holds the worker back so that both requests meet in the queue.
    resolver->requestStop();
    resolver->request(clip.get(), {1});
    // Asking again for the same item replaces its times and adds no second entry. The pending
    // count goes by frames, not items, and is therefore 2.
    resolver->request(clip.get(), {2, 3});
    EXPECT_EQ(resolver->queuedItems().size(), 1u);
    EXPECT_EQ(resolver->getPendingCount(), 2);
    EXPECT_FALSE(resolver->isWorkerRunning());
    resolver->startThread();
    finish();
    EXPECT_EQ(times(*clip), (std::vector<double>{2, 3}));
    EXPECT_EQ(asked(), (std::vector<double>{2, 3}));
    EXPECT_EQ(counter.finished, 1);
    EXPECT_EQ(resolver->getPendingCount(), 0);
    // An empty queue starts nothing.
    resolver->startThread();
    EXPECT_FALSE(resolver->isWorkerRunning());
    finish();
    EXPECT_EQ(counter.finished, 1);
}

TEST_F(TrackListItems, RemoveDropsOnlyTheFirstRequest) {
    auto a = item(Kind::Clip, "a.mp4"), b = item(Kind::Clip, "b.mp4");
    resolver->requestStop();
    resolver->request(a.get(), {0});
    resolver->request(b.get(), {0});
    // The request for b is second in the queue and stays there. Once prioritize has moved it to
    // the front, the same call takes it out.
    resolver->remove(b.get());
    EXPECT_EQ(resolver->queuedItems(), (std::vector<CTrackListBoxVideoItem*>{a.get(), b.get()}));
    resolver->prioritize(b.get());
    EXPECT_EQ(resolver->queuedItems(), (std::vector<CTrackListBoxVideoItem*>{b.get(), a.get()}));
    resolver->remove(b.get());
    EXPECT_EQ(resolver->queuedItems(), (std::vector<CTrackListBoxVideoItem*>{a.get()}));
    resolver->clear();
    EXPECT_TRUE(resolver->queuedItems().empty());
}

TEST_F(TrackListItems, RenewingDuringWorkDropsTheOldResults) {
    auto clip = item(Kind::Clip, "clip.mp4");
    // Holds the worker on the second frame, so the new request is certain to arrive while the old
    // one is in progress.
    gate(1);
    resolver->request(clip.get(), {0, 1, 2});
    waitAtGate();
    resolver->request(clip.get(), {5, 6});
    // New times minus what was delivered for the request so far (the frame at 0).
    EXPECT_EQ(resolver->getPendingCount(), 1);
    release();
    finish();
    // The frame at 0 was delivered before the renewal and stays. The one at 1 was still being read
    // and is dropped, and 2 is no longer wanted. A single finish event shows that the same run
    // went on with the new times.
    EXPECT_EQ(times(*clip), (std::vector<double>{0, 5, 6}));
    EXPECT_EQ(counter.finished, 1);
    EXPECT_TRUE(resolver->queuedItems().empty());
}

TEST_F(TrackListItems, RemovingTheClipBeingWorkedOnStopsAfterTheCurrentFrame) {
    auto clip = item(Kind::Clip, "clip.mp4"), next = item(Kind::Clip, "next.mp4");
    gate(1);
    resolver->request(clip.get(), {0, 1, 2, 3});
    resolver->request(next.get(), {9});
    waitAtGate();
    EXPECT_EQ(resolver->getCurrentFileName(), "clip.mp4");
    // Clearing the thumbnails also withdraws the clip's request from the resolver, even though the
    // worker is inside a call for it.
    clip->clearThumbnails();
    release();
    finish();
    // The frame at 1 was already asked for, while 2 and 3 are skipped and the worker goes on to
    // the next clip. The frame at 0 was finished before the removal and reaches the clip when
    // finish pumps the events.
    EXPECT_EQ(asked(), (std::vector<double>{0, 1, 9}));
    EXPECT_EQ(times(*clip), (std::vector<double>{0}));
    EXPECT_EQ(times(*next), (std::vector<double>{9}));
    EXPECT_EQ(counter.finished, 1);
    EXPECT_EQ(resolver->getCurrentFileName(), "");
    // Both videos are closed, the abandoned one included, so stopping midway must not leave a clip
    // open.
    EXPECT_EQ(source->shared.closes, 2);
}

TEST_F(TrackListItems, AFailingClipLeavesTheResolverIdleAndTheNextRequestWorks) {
    // A source that throws, and one that opens nothing.
    int runs = 0;
    // A thrown error and a null video have to end alike: no thumbnails, an empty queue, and a
    // finish event that still arrives. Without that event a listener would wait for a run that is
    // already over.
    for (const char* name : {"badclip.mp4", "noclip.mp4"}) {
        SCOPED_TRACE(name);
        auto bad = item(Kind::Clip, name);
        resolver->request(bad.get(), {0, 1});
        finish();
        EXPECT_EQ(bad->getThumbnailCount(), 0u);
        EXPECT_FALSE(resolver->isWorkerRunning());
        EXPECT_EQ(counter.finished, ++runs);
        EXPECT_TRUE(resolver->queuedItems().empty());
    }

    {
        std::lock_guard lock(source->shared.lock);
        // Written under the lock because the worker reads it in getBitmap.
        source->shared.throwAt = 1;
    }
    auto good = item(Kind::Clip, "good.mp4");
    resolver->request(good.get(), {0, 1, 2});
    finish();
    // Frames before the failure stay; the request ends with it.
    EXPECT_EQ(times(*good), (std::vector<double>{0}));
    // Two runs from the loop and one for this clip, which ends at the failing frame without trying
    // the time 2.
    EXPECT_EQ(counter.finished, 3);
    EXPECT_EQ(resolver->getPendingCount(), 0);
}

TEST_F(TrackListItems, AClipThatGivesNoFrameIsMarkedMissingAndOneThatGaveSomeIsNot) {
    struct SCase {
        const char* name;
        double throwAt;
        int missing;
    } cases[] = {{"badclip.mp4", -1, 1}, {"first.mp4", 0, 1}, {"second.mp4", 1, 0}, {"whole.mp4", -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(source->shared.lock);
            source->shared.throwAt = c.throwAt;
        }
        auto clip = item(Kind::Clip, c.name);
        resolver->request(clip.get(), {0, 1, 2});
        finish();
        EXPECT_EQ(clip->missing, c.missing);
        EXPECT_FALSE(resolver->isWorkerRunning());
        EXPECT_EQ(resolver->getPendingCount(), 0);
    }
}

TEST_F(TrackListItems, PicturesThatFailAreMarkedMissing) {
    auto fine = item(Kind::Picture, "fine.jpg"), broken = item(Kind::Picture, "broken.jpg"),
         empty = item(Kind::Picture, "empty.jpg");
    // Collects the three requests before the worker starts, so they share one run and one finish
    // event.
    resolver->requestStop();
    resolver->request(fine.get(), {0});
    resolver->request(broken.get(), {0});
    resolver->request(empty.get(), {0});
    resolver->startThread();
    finish();
    ASSERT_TRUE(fine->findThumbnail(0));
    // The resolver asks for pictures 256 px wide, and the fake source delivers the width it is
    // asked for.
    EXPECT_EQ(fine->findThumbnail(0)->GetWidth(), 256);
    EXPECT_EQ(fine->missing, 0);
    // A picture that throws still gets its square, transparent black.
    EXPECT_EQ(broken->missing, 1);
    ASSERT_TRUE(broken->findThumbnail(0));
    const wxImage square = broken->findThumbnail(0)->ConvertToImage();
    EXPECT_EQ(square.GetSize(), wxSize(256, 256));
    ASSERT_TRUE(square.HasAlpha());
    EXPECT_EQ(square.GetAlpha(128, 128), 0);
    EXPECT_EQ(square.GetRed(128, 128), 0);
    // One that reads as nothing gets no thumbnail.
    EXPECT_EQ(empty->missing, 1);
    EXPECT_EQ(empty->getThumbnailCount(), 0u);
    EXPECT_EQ(counter.finished, 1);
}

TEST_F(TrackListItems, ClipFramesAreCentredInFiftyPixelSquares) {
    auto clip = item(Kind::Clip, "clip.mp4");
    resolver->request(clip.get(), {0});
    finish();
    ASSERT_TRUE(clip->findThumbnail(0));
    // The fake frame is 100 by 50, so a plain copy of it would fail here; the worker has to fit it
    // into the square.
    EXPECT_EQ(clip->findThumbnail(0)->GetSize(), wxSize(50, 50));
}

TEST_F(TrackListItems, RandomRequestsRemovesAndClearsLeaveNothingBehind) {
    // A fixed seed and a plain remainder give the same sequence of actions on each run and
    // platform. How the worker's thread interleaves with them still varies.
    std::mt19937 random(46);
    std::vector<vesk::P<CTestItem>> items;
    for (int i = 0; i < 8; ++i)
        items.push_back(item(i % 2 ? Kind::Clip : Kind::Picture, wxString::Format("item%d.%s", i, i % 2 ? "mp4" : "jpg")));
    for (int round = 0; round < 1000; ++round) {
        auto& it = items[random() % items.size()];
        switch (random() % 4) {
        case 0:
        case 1:
            // The first time is 0 to 2 and the second 3 to 5, so the pair is distinct and rising.
            resolver->request(it.get(), {double(random() % 3), double(random() % 3 + 3)});
            break;
        case 2:
            it->clearThumbnails();
            break;
        default:
            // Clearing is kept rare, about one round in 32, so that the queue has time to fill up
            // between two clears.
            if (random() % 8 == 0) resolver->clear();
            break;
        }
        // Lets the posted results reach the items now and then in the middle of the requests, not
        // just at the end.
        if (round % 100 == 0) vesk::test::pumpEvents([] { return false; }, 1, true);
    }
    finish();
    EXPECT_FALSE(resolver->isWorkerRunning());
    EXPECT_TRUE(resolver->queuedItems().empty());
    EXPECT_EQ(resolver->getPendingCount(), 0);
    EXPECT_GE(counter.finished, 1);
}

// ---- pictures

TEST_F(TrackListItems, APictureLabelHasItsDateOnASecondLineWhenTheDateIsValid) {
    auto picture = vesk::create<med::CTrackListBoxPictureItem>(list, nullptr, wxFileName("/photos/beach.jpg"), 0, 5,
                                                               false);
    EXPECT_EQ(picture->getLabel(), "beach");
    EXPECT_EQ(picture->getResizeEdges(), 2);
    EXPECT_TRUE(picture->isResizable());
    // A delivery without a date leaves the label on one line. The average colour of an evenly
    // filled image is that colour itself, so it can be checked exactly.
    med::CTrackListBoxItemResolverCommandEvent undated(picture);
    wxImage grey(40, 30);
    grey.SetRGB(wxRect(0, 0, 40, 30), 10, 20, 30);
    undated.addThumbnail(0, grey);
    picture->setThumbnails(undated);
    EXPECT_EQ(picture->getLabel(), "beach");
    EXPECT_EQ(picture->getAverageColour(), wxColour(10, 20, 30));
    EXPECT_EQ(picture->getThumbnailSize(), wxSize(40, 30));
    // Carries a date and no thumbnail: the date has to be taken over even when no picture comes
    // with it.
    med::CTrackListBoxItemResolverCommandEvent dated(picture);
    const wxDateTime date(24, wxDateTime::Dec, 2019, 18, 30);
    dated.setDate(date);
    picture->setThumbnails(dated);
    EXPECT_EQ(picture->getLabel(), "beach\n" + date.Format());
    EXPECT_EQ(picture->getImageDate(), date);
    TiXmlElement element("item");
    picture->writeXml(element);
    EXPECT_STREQ(element.Attribute("type"), "CTrackListBoxPictureItem");
}

TEST_F(TrackListItems, PastingAPictureTakesOnlyItsDurationAndFlag) {
    auto target = vesk::create<med::CTrackListBoxPictureItem>(list, nullptr, wxFileName("/p/a.jpg"), 20, 28, false);
    auto source = vesk::create<med::CTrackListBoxPictureItem>(list, nullptr, wxFileName("/p/b.jpg"), 0, 12, false);
    auto movement = vesk::create<med::CKenBurnsParams>();
    target->setKenBurnsParams(movement);
    source->setAutoResizable(false);
    ASSERT_TRUE(target->canAssign(source.get()));
    // The source's length of 12 s is laid from the target's own start: 20 + 12 = 32. File and
    // movement stay those of the target.
    target->assign(source.get());
    EXPECT_DOUBLE_EQ(target->getFrom(), 20);
    EXPECT_DOUBLE_EQ(target->getTo(), 32);
    EXPECT_FALSE(target->isAutoResizable());
    EXPECT_EQ(target->getFileName().GetFullName(), "a.jpg");
    EXPECT_EQ(target->getKenBurnsParams().get(), movement.get());

    med::CDynamicRowListBoxRowImpl row;
    auto blank = vesk::create<med::CTrackListBoxBlankItem>(list, &row, vesk::create<med::CEmptyItemData>(), 0, 3);
    EXPECT_FALSE(target->canAssign(blank.get()));
    auto lost = vesk::create<med::CTrackListBoxPictureMissingItem>(list, nullptr, wxFileName("/p/gone.jpg"), 0, 4, false);
    // A missing picture still counts as a picture for pasting, while the blank item above does
    // not.
    EXPECT_TRUE(target->canAssign(lost.get()));
}

TEST_F(TrackListItems, AMissingPictureShowsThePlaceholderAndNamesTheLostFile) {
    {
        wxImage placeholder(8, 8);
        ASSERT_TRUE(placeholder.SaveFile((g_root / "skin" / "PictureDummy.png").string(), wxBITMAP_TYPE_PNG));
    }
    // The skin manager was made in SetUp, before the placeholder was written. Resetting the index
    // lets the new file be found.
    med::CSkinManager::resetSkinFileIndex();
    auto lost = vesk::create<med::CTrackListBoxPictureMissingItem>(list, nullptr, wxFileName("/p/gone.jpg"), 0, 4, false);
    EXPECT_EQ(lost->getLabel(), "Image not found.");
    // The item now works with the placeholder as its file and keeps the lost path apart, so
    // getMissingFile is the place to ask which picture is gone.
    EXPECT_EQ(lost->getFileName().GetFullName(), "PictureDummy.png");
    EXPECT_EQ(lost->getMissingFile().GetFullPath(), "/p/gone.jpg");
    // What the resolver delivers here belongs to the placeholder. Its thumbnail is used, but its
    // date says nothing about the lost picture and is ignored.
    med::CTrackListBoxItemResolverCommandEvent delivered(lost);
    delivered.setDate(wxDateTime(1, wxDateTime::Jan, 2021));
    delivered.addThumbnail(0, wxImage(8, 8));
    lost->setThumbnails(delivered);
    EXPECT_EQ(lost->getLabel(), "Image not found.");
    EXPECT_FALSE(lost->getImageDate().IsValid());
    EXPECT_TRUE(lost->findThumbnail(0));
}

TEST_F(TrackListItems, AnUnreadablePictureIsReportedAndLeavesTheRow) {
    auto row = vesk::create<med::CDynamicRowListBoxRowImpl>();
    // The row has to belong to the list here, since the test expects the unreadable picture to
    // leave it.
    list->addRow(row);
    auto broken = vesk::create<med::CTrackListBoxPictureItem>(list, row.get(), wxFileName("/p/broken.jpg"), 0, 4, false);
    auto fine = vesk::create<med::CTrackListBoxPictureItem>(list, row.get(), wxFileName("/p/fine.jpg"), 4, 8, false);
    row->addItem(broken);
    row->addItem(fine);
    broken->requestThumbnail();
    fine->requestThumbnail();
    finish();
    // The broken picture is marked and removed, and its neighbour stays. The test's own reference
    // keeps the removed item alive for the check.
    EXPECT_TRUE(broken->isMissing());
    ASSERT_EQ(row->getItemCount(), 1);
    EXPECT_EQ(row->getItem(0).get(), fine.get());
    // Taking the names also empties the resolver's list, so one failure is not reported twice. The
    // second call therefore returns nothing.
    const wxArrayString failed = resolver->takeFailedFileNames();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], "broken.jpg");
    EXPECT_TRUE(resolver->takeFailedFileNames().empty());
    // The delivered photo fills the strip.
    ASSERT_TRUE(fine->findThumbnail(0));
    row->setHeight(60);
    const wxImage image = drawn(*fine, contextAt(20));
    // 200 and 30 are the red and green values of the fake source's picture, so this pixel shows
    // the delivered photo.
    EXPECT_EQ(image.GetRed(30, 40), 200);
    EXPECT_EQ(image.GetGreen(30, 40), 30);
}

TEST_F(TrackListItems, AMissingPictureIsCoveredInRedAndABadSkinOnlyStopsItsOwnPaint) {
    med::CDynamicRowListBoxRowImpl row;
    row.setHeight(60);
    auto picture = vesk::create<med::CTrackListBoxPictureItem>(list, &row, wxFileName("/p/a.jpg"), 0, 10, false);
    // Marked directly, without the resolver, so the red cover depends on this state alone.
    picture->setMissing();
    const wxImage red = drawn(*picture, contextAt(20));
    EXPECT_EQ(wxColour(red.GetRed(100, 30), red.GetGreen(100, 30), red.GetBlue(100, 30)), *wxRED);
    // No counter plate in this skin: the numbered picture draws nothing and the call returns.
    auto numbered = vesk::create<med::CTrackListBoxPictureItem>(list, &row, wxFileName("/p/b.jpg"), 0, 10, false);
    numbered->setNumber(3);
    EXPECT_NO_THROW(drawn(*numbered, contextAt(20)));
    EXPECT_NO_THROW(drawn(*numbered, contextAt(20)));
    // Handles whatever is still queued while the row and the pictures on it exist.
    vesk::test::pumpUntilQuiet(true);
}

TEST_F(TrackListItems, AShortPictureKeepsAReachableHandle) {
    med::CDynamicRowListBoxRowImpl row;
    row.setHeight(60);
    auto picture = vesk::create<med::CTrackListBoxPictureItem>(list, &row, wxFileName("/p/a.jpg"), 0, 1.2, false);
    // The item's true end is at x = 22. The pixel checked at x = 25 lies beyond it, so a handle
    // placed by the true width would not reach it.
    auto ctx = contextAt(10);  // 12 px wide
    ctx.hoveredItem = picture.get();
    wxBitmap bitmap(100, 100, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        picture->drawSelection(dc, ctx);
    }
    const wxImage image = bitmap.ConvertToImage();
    const wxColour handle = vesk::getGlobal<med::CSkinManager>()->getColour(15);
    // Taken as 20 px wide: the right handle spans x 20..29.
    EXPECT_EQ(wxColour(image.GetRed(25, 30), image.GetGreen(25, 30), image.GetBlue(25, 30)), handle);
}

// ---- clips

vesk::P<med::CTrackListBoxVideoClipItem> makeClip(med::CTrackListBox* list, med::IDynamicRowListBoxRow* row,
                                                  double from, double to, const wxString& aspectXml = "") {
    // With the default empty text the information holds the size of 640 by 360 but no aspect,
    // which is how the label comes to say unknown.
    auto info = vesk::create<med::CMovieDiscHandlerMovieInfo>(aspectXml, 640, 360);
    return vesk::create<med::CTrackListBoxVideoClipItem>(list, row, wxFileName("/v/holiday.mp4"), from, to, nullptr,
                                                         info);
}

TEST_F(TrackListItems, ClipTimesSkipTheCutAreas) {
    auto clip = makeClip(list, nullptr, 0, 20);
    clip->setStart(10);
    // Cuts are given in source time, and each one at or before the reached point pushes the result
    // on by its length. Clip time 3 is 13 in the source, past the cut at 12, hence 16. Clip time 8
    // is 18, then 21, which passes the second cut and gives 22.
    clip->setCuts({{12, 15}, {20, 21}});
    const double cases[][2] = {{1, 11}, {3, 16}, {8, 22}, {0, 10}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(clip->sourceTimeOf(c[0]), c[1]) << c[0];
    // The marks are in clip time: 12 - 10 = 2 for the first cut, and 20 - 10 less the 3 s already
    // cut out = 7 for the second.
    EXPECT_EQ(clip->cutMarkTimes(), (std::vector<double>{2, 7}));
}

TEST_F(TrackListItems, ClipStripsLayTheirCellsOutByWidth) {
    struct Case {
        int width, height, text;
        std::vector<int> cells;
        int textX;
        bool narrow;
    };
    // The cell is 90 px at a height of 100, and the text starts 4 px after the first cell's end at
    // 100. A text of 150 px ends at 254, which fits into 500 px but not into 200, so the latter is
    // narrow. At 1000 px the cells repeat every 333 px.
    const Case cases[] = {
        {500, 100, 150, {10}, 104, false},
        {200, 100, 150, {10}, 104, true},
        {1000, 100, 150, {10, 343, 676}, 104, false},
    };
    for (const auto& c : cases) {
        const auto layout = med::CTrackListBoxVideoClipItem::layoutStrip(c.width, c.height, c.text);
        EXPECT_EQ(layout.cell, 90) << c.width;
        EXPECT_EQ(layout.cellX, c.cells) << c.width;
        EXPECT_EQ(layout.textX, c.textX) << c.width;
        EXPECT_EQ(layout.narrow, c.narrow) << c.width;
    }
    // Many more than 20 cells would fit into this width. The limit keeps a strongly zoomed clip
    // from asking for a flood of frames.
    EXPECT_EQ(med::CTrackListBoxVideoClipItem::layoutStrip(100000, 100, 150).cellX.size(), 20u);
}

TEST_F(TrackListItems, AClipDescribesItselfAndSaysUnknownWithoutAnAspect) {
    auto clip = makeClip(list, nullptr, 0, 20);
    EXPECT_EQ(clip->getInfoText(), "Filename: holiday.mp4\nVideosize: 640x360\nAspectratio: unknown");
    EXPECT_EQ(clip->getInfoTextShort(), "holiday.mp4\n640x360\nunknown");
    EXPECT_EQ(clip->getLabel(), clip->getInfoText());
    TiXmlElement element("item");
    clip->writeXml(element);
    EXPECT_STREQ(element.Attribute("type"), "CTrackListBoxVideoClipItem");
    // A clip refuses to be pasted onto, even from itself.
    EXPECT_FALSE(clip->canAssign(clip.get()));
    // Without any information the clip still stands.
    auto bare = vesk::create<med::CTrackListBoxVideoClipItem>(list, nullptr, wxFileName("/v/x.mp4"), 0, 5, nullptr,
                                                              nullptr);
    EXPECT_EQ(bare->getInfoTextShort(), "x.mp4\n0x0\nunknown");
}

TEST_F(TrackListItems, AClipDrawsAFilmStripWithCutMarksAndAsksForItsFramesOnce) {
    med::CDynamicRowListBoxRowImpl row;
    row.setHeight(100);
    auto clip = makeClip(list, &row, 0, 40);
    clip->setStart(10);
    clip->setCuts({{12, 15}, {20, 21}});
    // Keeps the requests in the queue, so that the pending count shows what painting asked for.
    resolver->requestStop();
    auto ctx = contextAt(10);  // 400 px from x = 10
    wxBitmap bitmap(500, 100, 24);
    // Each call makes its own DC, whose end releases the bitmap before it is converted.
    const auto paint = [&] {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        clip->draw(dc, ctx);
    };
    paint();
    wxImage image = bitmap.ConvertToImage();
    const auto colour = [&](int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); };
    // x = 15 lies between the strip's start at 10 and the first cell at 20, so it shows the bare
    // grey of the strip.
    EXPECT_EQ(colour(10 + 5, 2), wxColour(80, 80, 80));
    // The first cell's frame at x = 10, y = 5 of the strip, 90 px on a side.
    EXPECT_EQ(colour(10 + 10, 50), *wxBLACK);
    EXPECT_EQ(colour(10 + 10 + 89, 50), *wxBLACK);
    EXPECT_EQ(colour(10 + 50, 5), *wxBLACK);
    EXPECT_EQ(colour(10 + 50, 94), *wxBLACK);
    // Dotted red marks at 2 s and 7 s.
    for (int x : {10 + 20, 10 + 70}) {
        int red = 0;
        // Cairo blends the dots a little with the grey beneath.
        for (int y = 0; y < 100; ++y) red += colour(x, y).Red() > 200 && colour(x, y).Green() < 40;
        // The line is dotted, so only part of the 100 rows can be red; more than 10 are enough to
        // tell it from stray pixels.
        EXPECT_GT(red, 10) << x << " " << colour(x, 1).GetAsString(wxC2S_HTML_SYNTAX) << " "
                           << colour(x, 2).GetAsString(wxC2S_HTML_SYNTAX);
    }
    // The width of the clip's label is not known here. A text 1 px wide takes its place, so the
    // number of cells serves only as an upper limit.
    const auto layout = med::CTrackListBoxVideoClipItem::layoutStrip(400, 100, 1);
    EXPECT_GE(resolver->getPendingCount(), 1);
    EXPECT_LE(resolver->getPendingCount(), int(layout.cellX.size()));
    EXPECT_FALSE(clip->areThumbnailsDirty());
    const int asked = resolver->getPendingCount();
    // Dropping the cached strip forces a real repaint. The frames were already asked for and are
    // no longer dirty, so the pending count must not grow.
    clip->clearCachedBitmap();
    paint();
    EXPECT_EQ(resolver->getPendingCount(), asked);
    // Delivered frames show in their cells.
    resolver->startThread();
    finish();
    EXPECT_GE(clip->getThumbnailCount(), 1u);
    paint();
    image = bitmap.ConvertToImage();
    EXPECT_EQ(colour(10 + 10 + 45, 50), *wxBLACK);  // the fake frame is black
    // Without its thumbnails the clip counts as dirty again, so its frames are open to a new
    // request.
    clip->clearThumbnails();
    EXPECT_TRUE(clip->areThumbnailsDirty());
}

TEST_F(TrackListItems, AClipThatCannotBeReadIsDrawnAsAnErrorItemNamingItsFile) {
    med::CDynamicRowListBoxRowImpl row;
    row.setHeight(100);
    auto info = vesk::create<med::CMovieDiscHandlerMovieInfo>("", 640, 360);
    auto clip = vesk::create<med::CTrackListBoxVideoClipItem>(list, &row, wxFileName("/v/badclip.mp4"), 0, 40, nullptr,
                                                              info);
    const auto ctx = contextAt(10);
    const auto paint = [&] { return drawn(*clip, ctx, 500); };
    const auto colour = [](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    // The first paint shows an ordinary grey strip, because nobody has tried to open the clip yet.
    // That same paint makes the request whose failure turns the item into an error item.
    EXPECT_EQ(colour(paint(), 10 + 5, 2), wxColour(80, 80, 80));
    // Its frames were asked for once; the source cannot open the clip.
    finish();
    // Marking the clip has to drop its cached strip as well, or the next paint would still show
    // the grey one.
    ASSERT_TRUE(clip->isUnreadable());
    const wxImage image = paint();
    EXPECT_EQ(colour(image, 10 + 5, 2), *wxRED);
    EXPECT_EQ(colour(image, 10 + 300, 2), *wxRED);
    int text = 0;
    // Pure red has a green value of 0, so a green above 200 can only come from the light text.
    for (int y = 0; y < 100; ++y)
        for (int x = 10; x < 410; ++x) text += image.GetGreen(x, y) > 200;
    EXPECT_GT(text, 20) << "the reason and the file's name";
    EXPECT_EQ(clip->getLabel(), "Missing or unreadable:\nbadclip.mp4");
    EXPECT_EQ(resolver->getPendingCount(), 0) << "an error item asks for no frames";
    EXPECT_FALSE(clip->areThumbnailsDirty());
}

// ---- transitions
// ---- transitions

TEST_F(TrackListItems, ATransitionTakesTheLengthEffectAndFlagsOfAnother) {
    auto target = vesk::create<med::CTrackListBoxVideoTransitionItem>(list, nullptr, 10, 12);
    auto source = vesk::create<med::CTrackListBoxVideoTransitionItem>(list, nullptr, 0, 2.5);
    auto effect = vesk::create<med::CAnimationItem>();
    source->setPlugin(effect);
    source->setManual(true);
    source->setAutoResizable(false);
    EXPECT_EQ(target->getLayer(), -10);
    EXPECT_FALSE(target->isDraggable());
    EXPECT_EQ(target->getResizeEdges(), 2);
    ASSERT_TRUE(target->canAssign(source.get()));
    // The length of 2.5 s is laid from the target's start: 10 + 2.5 = 12.5. The effect is shared
    // with the source, not copied, as the comparison of the pointers shows.
    target->assign(source.get());
    EXPECT_DOUBLE_EQ(target->getFrom(), 10);
    EXPECT_DOUBLE_EQ(target->getTo(), 12.5);
    EXPECT_EQ(target->getPlugin().get(), effect.get());
    EXPECT_TRUE(target->isManual());
    EXPECT_FALSE(target->isAutoResizable());

    auto picture = vesk::create<med::CTrackListBoxPictureItem>(list, nullptr, wxFileName("/p/a.jpg"), 0, 7, false);
    EXPECT_FALSE(target->canAssign(picture.get()));
    // Assigning an unsuitable item directly has no effect. If the picture's 7 s were taken over,
    // the end would be 17.
    target->assign(picture.get());
    EXPECT_DOUBLE_EQ(target->getTo(), 12.5);
    TiXmlElement element("item");
    target->writeXml(element);
    EXPECT_STREQ(element.Attribute("type"), "CTrackListBoxVideoTransitionItem");
}

TEST_F(TrackListItems, ATransitionShowsItsDurationOnlyWithAnEffectAndRoom) {
    med::CDynamicRowListBoxRowImpl row;
    row.setHeight(60);
    auto transition = vesk::create<med::CTrackListBoxVideoTransitionItem>(list, &row, 0, 2);
    // Counts coloured pixels where the duration would stand, 4 px in from the item's start at x =
    // 10 and 4 px down. Blue is left out of the comparison.
    const auto changedNearLabel = [&](const wxImage& image) {
        int changed = 0;
        for (int y = 4; y < 20; ++y)
            for (int x = 14; x < 40; ++x) changed += image.GetRed(x, y) != 0 || image.GetGreen(x, y) != 0;
        return changed;
    };
    med::SRowDrawContext ctx = contextAt(40);  // 80 px from x = 10
    EXPECT_EQ(changedNearLabel(drawn(*transition, ctx)), 0);
    transition->setPlugin(vesk::create<med::CAnimationItem>());
    wxBitmap bitmap(400, 100, 24);
    const auto paint = [&](const med::SRowDrawContext& c) {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        transition->draw(dc, c);
        // The DC is still alive at the return, so the bitmap is taken out of it by hand before the
        // conversion.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    EXPECT_GT(changedNearLabel(paint(ctx)), 0);
    // Drops the strip made for the wider zoom, so the next paint has to decide afresh whether the
    // label fits.
    transition->clearCachedBitmap();
    EXPECT_EQ(changedNearLabel(paint(contextAt(5))), 0);  // 10 px: no room for the label
}

TEST_F(TrackListItems, AShortTransitionShowsItsHandleTwentyPixelsFromItsStart) {
    med::CDynamicRowListBoxRowImpl row;
    row.setHeight(60);
    auto transition = vesk::create<med::CTrackListBoxVideoTransitionItem>(list, &row, 0, 1.2);
    auto ctx = contextAt(100);  // 120 px wide
    ctx.hoveredItem = transition.get();
    wxBitmap bitmap(400, 100, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        transition->drawSelection(dc, ctx);
    }
    const wxImage image = bitmap.ConvertToImage();
    const wxColour handle = vesk::getGlobal<med::CSkinManager>()->getColour(15);
    // The item's true end is at x = 130, but the handle colour is expected at x = 25 and must not
    // appear at x = 125. The 1.2 s of length and not the 120 px on screen set this case apart.
    EXPECT_EQ(wxColour(image.GetRed(25, 30), image.GetGreen(25, 30), image.GetBlue(25, 30)), handle);
    EXPECT_NE(wxColour(image.GetRed(125, 30), image.GetGreen(125, 30), image.GetBlue(125, 30)), handle);
}

// ---- music list

class CMusicWriter : public vesk::CObject, public virtual med::ITracklistWriter {
public:
    void addVideo(const wxFileName&, const med::Cuts&, double, double, double, double, bool,
                  const vesk::P<med::IExtraParams>&) override {}
    void addPicture(const wxFileName&, double, double, double, double, const wxColour&, bool, bool, bool,
                    const vesk::P<med::IExtraParams>&, const vesk::P<med::IExtraParams>&) override {}
    void addTransition(const vesk::P<med::CPluginItem>&, double, double, bool, bool, int) override {}
    // Keeps one line for each song: name, start, length and volume. %g drops trailing zeros, so a
    // song reads "short.mp3 0 10.5 1". The writer's other add methods do nothing, as the music
    // list test compares songs and flags alone.
    void addMusic(const wxFileName& file, double from, double duration, double volume) override {
        entries.push_back(wxString::Format("%s %g %g %g", file.GetFullName(), from, duration, volume));
    }
    void addSubtitle(int, const vesk::P<graphics::CGraphicDocument>&, double, double, double, int) override {}
    void addCredits(const vesk::P<med::CCreditsWizardResult>&, double, double, bool) override {}
    void addEmptyItem(const vesk::P<med::CEmptyItemData>&, double, double, double, bool) override {}
    void addMusicEffect(const wxFileName&, double, double, bool, const wxString&, const wxString&) override {}
    void addRecording(const wxFileName&, double, double, bool, double) override {}
    void addMusicItem(const wxFileName&, double, double, bool, double) override {}
    void clearVideoTracks(bool) override {}
    void clearAudioTracks(bool) override {}
    double getDuration() override { return 0; }
    wxString getXml() override { return wxString(); }
    wxString getInfileXml() override { return wxString(); }
    void setStreams(const vesk::P<vesk::IBase>&, const vesk::P<vesk::IBase>&) override {}
    // Stores the four flags in the order of the arguments, so the test can compare them as one
    // list.
    void setFlags(bool a, bool b, bool c, bool d) override { flags = {a, b, c, d}; }
    wxXmlNode* finishInfileXml() override { return nullptr; }
    std::vector<wxString> entries;
    std::vector<bool> flags;
};

class MusicList : public ::testing::Test {
protected:
    void SetUp() override {
        // Replaces the reading of real files: a song named "long" lasts 20.25 s and any other 10.5
        // s. These values are exact in binary, so their sums are too.
        med::CMusicItem::setDurationSource([](const wxFileName& f) { return f.GetName() == "long" ? 20.25 : 10.5; });
        // Returns 3.7, which lies above the upper limit of 2, so a factor that went through the
        // analysis shows up as 2. The count tells whether it ran at all.
        med::CMusicItem::setVolumeAnalysis([this](const wxFileName&) {
            ++analyses;
            return 3.7;
        });
    }
    // The sources are static and outlast the test, and the analysis refers to this fixture. Left
    // in place, it would be called after the fixture is gone.
    void TearDown() override {
        med::CMusicItem::setDurationSource(nullptr);
        med::CMusicItem::setVolumeAnalysis(nullptr);
    }
    int analyses = 0;
};

TEST_F(MusicList, APoorAudioDecoderSetsTheApplicationsFlag) {
    // The fixture does not create an app, so the test relies on the one that already exists and
    // stops here if there is none.
    const auto& app = vesk::getGlobal<med::CDivadAvidavApp>();
    ASSERT_TRUE(app);
    // Builds the XML a media probe would give, with a length of 12.5 s and the two values the
    // decision depends on.
    auto info = [](const char* decoder, const char* dmo) {
        return vesk::create<med::CMovieDiscHandlerMovieInfo>(
            wxString::Format("<media-info><audio duration=\"12.5\"/><decodeinfo-audio decoder=\"%s\"><metadata>"
                             "<bool key=\"dmoused\" value=\"%s\"/></metadata></decodeinfo-audio></media-info>",
                             decoder, dmo),
            0, 0);
    };
    const struct {
        const char* decoder;
        const char* dmo;
        bool poor;
    } cases[] = {{"customds.decoder", "0", false}, {"other.decoder", "1", false}, {"customds.decoder", "1", true}};
    // Neither the decoder's name nor the dmoused value is enough alone; the flag goes up when both
    // match. It is cleared before each case, or an earlier one could leave it set.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.decoder) + " " + c.dmo);
        app->setPoorAudioDecoder(false);
        EXPECT_DOUBLE_EQ(med::musicDurationOf(info(c.decoder, c.dmo)), 12.5);
        EXPECT_EQ(app->hasPoorAudioDecoder(), c.poor);
    }
    // Without information: no length, and the flag stays as it was.
    app->setPoorAudioDecoder(false);
    EXPECT_DOUBLE_EQ(med::musicDurationOf(nullptr), 0);
    EXPECT_FALSE(app->hasPoorAudioDecoder());
}

TEST_F(MusicList, OnlyFactorsOutsideZeroToTwoAreAnalysedAndCutToTwo) {
    // Each row holds the factor given, the factor expected and the number of analyses. The limits
    // 0 and 2 themselves are valid and pass unchanged; 2.5 and -1 lead to an analysis, whose 3.7
    // is cut to 2.
    const double cases[][3] = {{2, 2, 0}, {0, 0, 0}, {1.5, 1.5, 0}, {2.5, 2, 1}, {-1, 2, 1}};
    for (const auto& c : cases) {
        analyses = 0;
        // Off the GUI thread, as the threads that add songs make them: the item has its factor at once.
        vesk::P<med::CMusicItem> item;
        // The join makes sure that the item is complete before the checks read it.
        std::thread([&] { item = vesk::create<med::CMusicItem>(wxFileName("/m/song.mp3"), 0, c[0]); }).join();
        EXPECT_DOUBLE_EQ(item->getVolumeFactor(), c[1]) << c[0];
        EXPECT_FALSE(item->isVolumePending());
        EXPECT_EQ(analyses, int(c[2])) << c[0];
    }
    auto item = vesk::create<med::CMusicItem>(wxFileName("/m/song.mp3"), 7, 1);
    EXPECT_EQ(item->getDisplayName(), "song");
    EXPECT_EQ(item->getLocation(), wxutil::pathToURI("/m/song.mp3"));
    EXPECT_TRUE(item->hasDuration());
    // The copy keeps the position and the location, and has a length of its own to report.
    auto copy = item->clone();
    EXPECT_EQ(copy->getLocation(), item->getLocation());
    EXPECT_DOUBLE_EQ(copy->getFromPosition(), 7);
    EXPECT_DOUBLE_EQ(copy->getDuration(), 10.5);
}

// A recording or a project's song made on the GUI thread is analysed on a worker, and the GUI thread hands
// the item its factor; an analysis that fails leaves the factor unknown, as the file had it.
TEST_F(MusicList, AnAnalysisAskedOnTheGuiThreadRunsOnAWorker) {
    const struct {
        double analysed, factor;
    } cases[] = {{0.8, 0.8}, {3.7, 2}, {0, -1}, {-1, -1}};
    // A result of 0 is treated like -1: the analysis gave nothing usable and the factor stays at
    // -1. 0.8 is taken as it is and 3.7 is cut to 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.analysed);
        std::mutex lock;
        std::condition_variable release;
        bool go = false;
        std::thread::id ranOn;
        // Holds the analysis until go is set, so the state in between can be examined. It refers
        // to locals of the loop body, so each case has to see its analysis finish before it ends.
        med::CMusicItem::setVolumeAnalysis([&](const wxFileName&) {
            std::unique_lock<std::mutex> held(lock);
            ranOn = std::this_thread::get_id();
            release.wait(held, [&] { return go; });
            return c.analysed;
        });
        auto item = vesk::create<med::CMusicItem>(wxFileName("/m/narration.wav"), 0, -1);
        // The constructor came back while the analysis still waits.
        EXPECT_TRUE(item->isVolumePending());
        EXPECT_DOUBLE_EQ(item->getVolumeFactor(), -1);
        {
            // The flag changes under the lock, so the worker cannot check it, miss the signal and
            // then sleep on.
            std::lock_guard<std::mutex> held(lock);
            go = true;
        }
        release.notify_all();
        // The factor is handed over through an event on the GUI thread, so waiting alone would not
        // help; the loop has to process events. 2000 rounds of 5 ms limit it to about 10 s.
        for (int i = 0; i < 2000 && item->isVolumePending(); ++i) {
            wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(item->isVolumePending());
        EXPECT_NE(ranOn, std::this_thread::get_id());
        EXPECT_DOUBLE_EQ(item->getVolumeFactor(), c.factor);
    }
}

TEST_F(MusicList, RemovingOneOfTwoEqualEntriesKeepsTheEarlierAndTotalsAdd) {
    auto list = vesk::create<med::CMusicManager>();
    auto shortSong = vesk::create<med::CMusicItem>(wxFileName("/m/short.mp3"), 0, 1);
    auto longSong = vesk::create<med::CMusicItem>(wxFileName("/m/long.mp3"), 10.5, 0.5);
    list->addItem(shortSong);
    list->addItem(longSong);
    // The same object goes in twice, so the list has to tell the two entries apart by position.
    // The total is 10.5 + 20.25 + 10.5 = 41.25.
    list->addItem(shortSong);
    EXPECT_DOUBLE_EQ(list->getTotalDuration(), 41.25);
    // The later of the two equal entries goes, which leaves the short song ahead of the long one.
    // The total falls by 10.5 to 30.75.
    EXPECT_TRUE(list->removeItem(shortSong.get()));
    ASSERT_EQ(list->getCount(), 2);
    EXPECT_EQ(list->getItem(0).get(), shortSong.get());
    EXPECT_EQ(list->getItem(1).get(), longSong.get());
    // An index at the count or below zero gives null instead of failing, and removing null reports
    // false.
    EXPECT_EQ(list->getItem(2), nullptr);
    EXPECT_EQ(list->getItem(-1), nullptr);
    EXPECT_FALSE(list->removeItem(nullptr));
    EXPECT_DOUBLE_EQ(list->getTotalDuration(), 30.75);

    CMusicWriter writer;
    list->writeTo(writer);
    EXPECT_EQ(writer.entries, (std::vector<wxString>{"short.mp3 0 10.5 1", "long.mp3 10.5 20.25 0.5"}));
    EXPECT_EQ(writer.flags, (std::vector<bool>{true, true, true, false}));
    list->clear();
    EXPECT_DOUBLE_EQ(list->getTotalDuration(), 0);
}

// ---- sound effects

TEST_F(TrackListItems, SoundEffectsReadTheirDescriptorsAndShowByCategory) {
    // Each descriptor shows one rule: a complete one, one without a category, one with an unknown
    // category, one that is cut off, and one in a subfolder with another root name. All five must
    // be loaded.
    const fs::path folder = g_root / "musiceffects";
    fs::create_directories(folder / "more");
    const auto write = [&](const fs::path& path, const std::string& text) { std::ofstream(path) << text; };
    write(folder / "a_gong.xml",
          R"(<effect><name textid="med.effects.gong" text="Gong"/><file src="gong.wav"/><category type="memct_film"/></effect>)");
    write(folder / "b_bell.xml", R"(<effect><name text="Bell"/><file src="bell.wav"/></effect>)");
    write(folder / "c_space.xml", R"(<effect><name text="Space"/><category type="memct_space"/></effect>)");
    write(folder / "d_broken.xml", "<effect><name text=");
    write(folder / "more" / "e_door.xml", R"(<e><name text="Door"/><category type="memct_home"/></e>)");
    int asked = 0;
    // Counts the questions about lengths. Only the gong gets a usable answer; the others get the
    // -1 that means no information.
    med::CMusicEffect::setDurationSource([&](const wxFileName& file) {
        ++asked;
        return file.GetName() == "gong" ? 1.5 : -1.0;
    });
    auto manager = vesk::create<med::CMusicEffectManager>(wxFileName::DirName(folder.string()));
    manager->load();
    const auto& effects = manager->getEffects();
    ASSERT_EQ(effects.size(), 5u);
    std::map<wxString, vesk::P<med::CMusicEffect>> byName;
    for (const auto& e : effects) byName[e->getDescriptor().GetName()] = e;
    // The category follows from the type text: memct_film gives 3 and memct_home gives 7. A
    // missing or unknown type falls back to 0. The broken file still yields an effect, with empty
    // text and no sound file.
    EXPECT_EQ(byName["a_gong"]->getCategory(), 3);
    EXPECT_EQ(byName["a_gong"]->getSoundFile().GetFullPath(), (folder / "gong.wav").string());
    EXPECT_EQ(byName["a_gong"]->getTextId(), "med.effects.gong");
    EXPECT_EQ(byName["b_bell"]->getCategory(), 0);
    EXPECT_EQ(byName["c_space"]->getCategory(), 0);
    EXPECT_EQ(byName["d_broken"]->getDisplayText(), "");
    EXPECT_FALSE(byName["d_broken"]->getSoundFile().HasName());
    EXPECT_DOUBLE_EQ(byName["d_broken"]->getDuration(), -1);
    EXPECT_EQ(byName["e_door"]->getCategory(), 7);
    // Loading asks for no length, and neither does the broken effect's getDuration, since it has
    // no sound file to measure.
    EXPECT_EQ(asked, 0);
    EXPECT_DOUBLE_EQ(byName["a_gong"]->getDuration(), 1.5);
    EXPECT_DOUBLE_EQ(byName["a_gong"]->getDuration(), 1.5);
    // A found length is remembered, so the second question is answered without the source. For the
    // bell both calls go through and bring the count to 3.
    EXPECT_EQ(asked, 1);
    // A file without information is asked again.
    byName["b_bell"]->getDuration();
    byName["b_bell"]->getDuration();
    EXPECT_EQ(asked, 3);
    // The source refers to the local counter, so it has to be removed before the test returns.
    med::CMusicEffect::setDurationSource(nullptr);

    // The frame owns the list control and destroys it in TearDown.
    auto* shown = new med::CMusicEffectList(frame, wxID_ANY, manager);
    // Category 0 shows all the effects, including those with a category of their own; 3 and 7
    // leave one each.
    shown->fill(0);
    EXPECT_EQ(shown->getShownCount(), 5);
    EXPECT_EQ(shown->GetItemCount(), 5);
    shown->fill(3);
    ASSERT_EQ(shown->GetItemCount(), 1);
    EXPECT_EQ(shown->getItem(0).get(), byName["a_gong"].get());
    shown->fill(7);
    EXPECT_EQ(shown->GetItemCount(), 1);
    EXPECT_EQ(shown->GetColumnCount(), 1);
}

// What ffprobe reads as the file's length; negative when it reads none.
double probedSeconds(const wxFileName& file) {
    // The options make ffprobe print the bare number of seconds, and its messages are thrown away.
    // The quotes keep a path with blanks together.
    const std::string command = "ffprobe -v error -show_entries format=duration -of csv=p=0 \"" +
                                file.GetFullPath().utf8_string() + "\" 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[64] = {};
    const bool read = fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    // Text that is not a number becomes 0 through atof. The caller requires a length above 0, so
    // this case fails there just as -1 does.
    return read ? std::atof(line) : -1;
}

TEST_F(TrackListItems, ShippedSoundEffectsAreCompleteAndTheirLengthsMatchFfprobe) {
    // ffprobe serves as an independent measure of the lengths; without it the comparison would
    // have nothing to compare with.
    if (std::system("ffprobe -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffprobe is not installed";
    auto manager = vesk::create<med::CMusicEffectManager>(wxFileName::DirName(MED_BIN_DIR "/musiceffects"));
    manager->load();
    std::map<wxString, vesk::P<med::CMusicEffect>> byId;
    for (const auto& e : manager->getEffects()) byId[e->getTextId()] = e;
    // Keyed by text id, so two effects with the same id would collapse into one and be caught by
    // the count.
    ASSERT_EQ(byId.size(), 2u);
    ASSERT_TRUE(byId.count("med.musiceffects.clapperboard") && byId.count("med.musiceffects.chime"));
    EXPECT_EQ(byId["med.musiceffects.clapperboard"]->getCategory(), 3) << "memct_film";
    EXPECT_EQ(byId["med.musiceffects.chime"]->getCategory(), 0) << "no category";
    for (const auto& [id, effect] : byId) {
        SCOPED_TRACE(id.utf8_string());
        EXPECT_FALSE(effect->getText().empty());
        ASSERT_TRUE(effect->getSoundFile().FileExists());
        const double probed = probedSeconds(effect->getSoundFile());
        ASSERT_GT(probed, 0);
        // Two readers may count the last audio frames a little differently, hence the tolerance of
        // 0.02 s.
        EXPECT_NEAR(effect->getDuration(), probed, 0.02);
    }
}

// The program's picture source fits the whole photo into the thumbnail frame as the full-size load and
// rescale does (turned, small ones grown, PNG flattened), and gives nothing for a file it cannot read.
TEST_F(TrackListItems, TheProgramsPictureSourceFitsThePhotoIntoTheFrame) {
    const auto programSource = med::makeApplicationThumbnailSource();
    struct {
        const char* name;
        wxSize size;
        wxBitmapType type;
        double rotation, aspect;
        wxSize expected;
    } const cases[] = {
        {"wide.jpg", {1200, 800}, wxBITMAP_TYPE_JPEG, 0, 16.0 / 9.0, {216, 144}},
        {"turned.jpg", {400, 800}, wxBITMAP_TYPE_JPEG, M_PI / 2, 4.0 / 3.0, {256, 128}},
        {"tall.png", {400, 800}, wxBITMAP_TYPE_PNG, 0, 4.0 / 3.0, {96, 192}},
        {"small.jpg", {100, 50}, wxBITMAP_TYPE_JPEG, 0, 16.0 / 9.0, {256, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = g_root / c.name;
        wxImage red(c.size.x, c.size.y);
        red.SetRGB(wxRect(c.size), 220, 30, 30);
        ASSERT_TRUE(red.SaveFile(file.string(), c.type));
        const auto picture = programSource->loadPicture(wxFileName(file.string()), c.rotation, 256, c.aspect);
        ASSERT_TRUE(picture.image.IsOk());
        EXPECT_EQ(picture.image.GetSize(), c.expected);
        // Loads the same photo at full size with the crop from 0, 0 to 1, 1, which is the whole
        // picture. The two paths may round differently, so 1 px of difference is allowed.
        const auto full = freeimage::loadCroppedImage(wxFileName(file.string()), c.rotation, 256, c.aspect, 0, 0, 1, 1);
        ASSERT_TRUE(full.first.IsOk());
        EXPECT_NEAR(picture.image.GetWidth(), full.first.GetWidth(), 1);
        EXPECT_NEAR(picture.image.GetHeight(), full.first.GetHeight(), 1);
        const int x = picture.image.GetWidth() / 2, y = picture.image.GetHeight() / 2;
        // JPEG does not keep colours exactly, so the centre may be off by up to 8.
        EXPECT_NEAR(picture.image.GetRed(x, y), 220, 8);
        EXPECT_NEAR(picture.image.GetBlue(x, y), 30, 8);
    }
    // The temporary stream is closed at the end of the statement, so the empty file is on disk
    // before it is read.
    std::ofstream(g_root / "nothing.jpg") << "";
    EXPECT_FALSE(programSource->loadPicture(wxFileName((g_root / "nothing.jpg").string()), 0, 256, 4.0 / 3.0)
                     .image.IsOk());
}

}  // namespace

int main(int argc, char** argv) {
    // Registers the image formats first, because the tests both save and load PNG and JPEG files.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_tracklist_items_test", g_root);
}

// ---- casts to the item classes

namespace {

// Stands in front of items: refuses, hands on to a delegate, or lists further candidates.
class CItemFront : public vesk::CObject {
public:
    // Keeps plain pointers without owning anything. The objects behind them are held by the test's
    // own references and have to outlive the front.
    CItemFront(bool allow, vesk::IBase* delegate, std::vector<vesk::IBase*> candidates)
        : m_allow(allow), m_delegate(delegate), m_candidates(std::move(candidates)) {}
    bool getCastInfo(const std::type_info&, vesk::IBase** delegate, vesk::CCastCandidate** candidates) override {
        if (m_delegate) *delegate = m_delegate;
        // Each candidate is put in front of the list built so far, so walking the vector backwards
        // leaves the list in the vector's order. For clip, toPicture, credits the head is the
        // clip.
        for (auto it = m_candidates.rbegin(); it != m_candidates.rend(); ++it)
            *candidates = new vesk::CCastCandidate{*it, *candidates};
        // Delegate and candidates are filled in even when the answer is no, so the refusing case
        // shows that the refusal outweighs both.
        return m_allow;
    }

private:
    bool m_allow;
    vesk::IBase* m_delegate;
    std::vector<vesk::IBase*> m_candidates;
};

}  // namespace

TEST_F(TrackListItems, CastsFindTheItemOnTheObjectItsDelegateOrItsCandidates) {
    auto blank = vesk::create<med::CTrackListBoxBlankItem>(list, nullptr, vesk::create<med::CEmptyItemData>(), 0, 3);
    auto credits = vesk::create<med::CTrackListBoxCreditsItem>(list, nullptr, nullptr,
                                                               vesk::create<med::CCreditsWizardResult>(), 0, 5);
    auto picture = vesk::create<med::CTrackListBoxPictureItem>(list, nullptr, wxFileName("/p/a.jpg"), 0, 4, false);
    auto clip = vesk::create<med::CTrackListBoxVideoClipItem>(list, nullptr, wxFileName("/c/a.mp4"), 0, 6, nullptr,
                                                              nullptr);
    auto cut = vesk::create<med::CMovieDetailEditorCutDisplayItem>(nullptr, 2, 5);
    // The position in this array is the number the expectations use. The lambda below returns one
    // slot for each class, so a row such as -1, -1, 2, -1, -1 means that only the picture was
    // found.
    vesk::IBase* items[] = {blank.get(), credits.get(), picture.get(), clip.get(), cut.get()};
    // Which of the five items each cast finds, in the order blank, credits, picture, clip, cut; -1 none.
    auto found = [&](vesk::IBase* object, bool follow) {
        auto index = [&](vesk::IBase* hit) {
            for (int i = 0; i < 5; ++i)
                if (items[i] == hit) return i;
            // Keeps a wrong hit apart from no hit: 99 stands for an object that is none of the
            // five, -1 for null.
            return hit ? 99 : -1;
        };
        return std::vector<int>{index(vesk::dynamicCast<med::CTrackListBoxBlankItem>(object, follow)),
                                index(vesk::dynamicCast<med::CTrackListBoxCreditsItem>(object, follow)),
                                index(vesk::dynamicCast<med::CTrackListBoxPictureItem>(object, follow)),
                                index(vesk::dynamicCast<med::CTrackListBoxVideoClipItem>(object, follow)),
                                index(vesk::dynamicCast<med::CMovieDetailEditorCutDisplayItem>(object, follow))};
    };
    using V = std::vector<int>;
    // Each item must answer to its own class and to none of the other four, which guards against
    // casts that mix up related item classes.
    for (int i = 0; i < 5; ++i) {
        V alone(5, -1);
        alone[i] = i;
        EXPECT_EQ(found(items[i], true), alone) << "each item is only its own class: " << i;
    }
    // A null object is a valid argument and finds nothing.
    EXPECT_EQ(found(nullptr, true), V(5, -1));

    auto refusing = vesk::create<CItemFront>(false, picture.get(), std::vector<vesk::IBase*>{blank.get()});
    // Has a picture as its delegate and a blank item as its candidate, so the result shows which
    // way the cast went: slot 2 when the delegate is followed, slot 0 when it is not.
    auto toPicture = vesk::create<CItemFront>(true, picture.get(), std::vector<vesk::IBase*>{blank.get()});
    // The blank item is not listed here itself. It is reached through the candidates of toPicture,
    // one level further down.
    auto listing = vesk::create<CItemFront>(true, nullptr,
                                            std::vector<vesk::IBase*>{clip.get(), toPicture.get(), credits.get()});
    auto twoClips = vesk::create<CItemFront>(true, nullptr, std::vector<vesk::IBase*>{clip.get(), clip.get()});
    auto cutFirst = vesk::create<CItemFront>(true, nullptr, std::vector<vesk::IBase*>{cut.get(), blank.get()});
    struct Case {
        const char* label;
        vesk::IBase* object;
        bool follow;
        V expected;
    };
    const Case cases[] = {
        {"a refused cast gives nothing", refusing.get(), true, V(5, -1)},
        {"the delegate answers alone", toPicture.get(), true, V{-1, -1, 2, -1, -1}},
        {"not followed, the candidates answer", toPicture.get(), false, V{0, -1, -1, -1, -1}},
        // A candidate is cast without following its own delegate: the picture behind it stays hidden.
        {"candidates in list order", listing.get(), true, V{0, 1, -1, 3, -1}},
        {"the first fitting candidate wins", twoClips.get(), true, V{-1, -1, -1, 3, -1}},
        {"a cut row among the candidates", cutFirst.get(), true, V{0, -1, -1, -1, 4}},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.object, c.follow), c.expected) << c.label;
}
