// The editor's timeline: factories and queries, editing (drop, resize, snapping, removal), maintenance,
// subtitle anchors and the caption effect, the slideshow layout with its menu and writer, and painting,
// on an X server of its own.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/spinctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"
#include "graphics/TextElement.h"
#include "graphics/components/CustomWxScrollBar.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/project/KenBurnsParams.h"
#include "med/services/Managers.h"
#include "med/services/MovieDiscHandler.h"
#include "med/timeline/MoveCommonItemDialog.h"
#include "med/services/PluginItem.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/services/SkinManager.h"
#include "med/timeline/SlideshowTrackListBox.h"
#include "med/timeline/SubtitlePosition.h"
#include "med/controls/TextCtrlDouble.h"
#include "med/timeline/TrackListBox.h"
#include "med/timeline/TrackListBoxButtons.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/timeline/TrackListBoxVideoItemResolver.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxTimelineRow.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"
#include "med/timeline/TracklistBoxCopyPaste.h"
#include "med/project/TracklistWriter.h"
#include "med/media/RecordingManager.h"
#include "med_test_support.h"
#include "tracklist_test_support.h"

namespace fs = std::filesystem;
using Subtitle = med::CTrackListBoxSubtitleItem;
// Which of the music row's three kinds a test item is.
enum class Kind { Music, Effect, Recording };

namespace {

// Every scratch file of the tests lies under this folder: the skin, the photo of the caption test,
// the transition descriptors. The path is empty until main hands it to runInPrivateHome, so it may
// be used inside a test or a helper called by one, but not by anything built during static
// initialisation.
fs::path g_root;

// Lets the lists ask for thumbnails without touching the disk, which is why the tests can name
// photos such as /pictures/slide.jpg that exist nowhere. One instance is shared by both lists of a
// fixture.
class CNoPictures : public med::IThumbnailSource {
public:
    SPicture loadPicture(const wxFileName&, double, int width, double) override {
        // The picture gets the width asked for and three quarters of it as height, each held to at
        // least one pixel: 256 gives 256 by 192, while a width of 1 would give a height of 0, and
        // wxImage is not valid without an area.
        return {wxImage(std::max(1, width), std::max(1, width * 3 / 4)), wxDateTime()};
    }
    // No clip can be opened here, so a test that needs a clip's length or size hands the item a
    // media description itself.
    vesk::P<med::IKMFVideo> openClip(const wxFileName&) override { return nullptr; }
    double aspectRatio() override { return 4.0 / 3.0; }
};

// The list's gesture state, set the way a drag or a resize leaves it.
template <class Base>
class CProbe : public Base {
public:
    using Base::Base;
    // A whole drag in one call: the state a drag would have built up, then its end, with no mouse
    // events between. The pointer must be placed before endDrag, since the place of the drop is
    // read from it.
    void drop(const std::vector<med::CDynamicRowListBox::ItemP>& items, int row, double t) {
        hold(items, row, t);
        this->endDrag(false);
    }
    // A drag under way, the button still held over t.
    void hold(const std::vector<med::CDynamicRowListBox::ItemP>& items, int row, double t) {
        // The dragged items and the selection are set to the same list, and the first one counts
        // as the item grabbed. The list must not be empty, because front() of an empty vector is
        // undefined; emptyDrag exists for that case.
        this->m_dragItems = items;
        this->m_selection = items;
        this->m_drag.rowIndex = row;
        this->m_drag.item = items.front();
        this->m_drag.offset = wxPoint(0, 0);
        this->m_dragging = true;
        // wxWidgets asserts when a window that already holds the mouse captures it again, so a
        // second hold without a release in between has to skip the call.
        if (!this->HasCapture()) this->CaptureMouse();
        pointAt(t, row);
    }
    // The button let go, as the list box's handler does it.
    void release() {
        // Each ending is guarded by its own flag. After clearAll or cancelGesture has ended the
        // gesture, this therefore does nothing, and two tests below rely on that to let the button
        // go late.
        if (this->m_dragging) this->endDrag(false);
        if (this->m_resizing) this->endResize(false);
    }
    // Sets the resize state directly and runs one update, as if the pointer had been moved to t in
    // a single step. The resize stays open afterwards: several calls can follow each other, and
    // the caller ends it with finishResize, endResize or cancelGesture. It does not pass through
    // beginResize, so a test that wants to cancel calls beginResizeOf first.
    void resize(const med::CDynamicRowListBox::ItemP& item, int row, bool left, double t) {
        this->m_resize.item = item;
        this->m_resize.rowIndex = row;
        this->m_resizing = true;
        this->m_resizeLeftEdge = left;
        pointAt(t, row);
        this->updateResize();
    }
    void finishResize() { this->endResize(false); }
    // A resize begun as the pointer begins it, from the grip on the item's edge.
    void beginResizeOf(const med::CDynamicRowListBox::ItemP& item, int row, bool left) {
        // Only the hover state and the edge are filled in here; turning them into a resize is left
        // to beginResize, so that whatever it notes at the start of a gesture is noted in the
        // tests as well.
        this->m_hover.item = item;
        this->m_hover.rowIndex = row;
        this->m_resizeLeftEdge = left;
        this->beginResize();
    }
    void pointAt(double t, int row) {
        const auto points = this->timePositions(t);
        const int y = this->rowsHeightAbove(row) + 2;
        // The time is turned into a pixel and rounded, so an edge set by the pointer is exact only
        // to about half a pixel. That is why tests compare such edges with a tolerance like 0.05
        // s, and edges set by a limit or a snap with 1e-9. The point lies 2 pixels below the top
        // of the row.
        this->m_mousePosition = wxPoint(int(std::lround(points.at(0).x)), y);
    }
    void select(const std::vector<med::CDynamicRowListBox::ItemP>& items) { this->m_selection = items; }
    // A drag that picked nothing up: the pointer is captured and the edge timer runs.
    void emptyDrag(int row) {
        this->m_dragItems.clear();
        this->m_drag.rowIndex = row;
        this->m_dragging = true;
        if (!this->HasCapture()) this->CaptureMouse();
        this->m_autoScrollTimer.Start(50);
    }
    bool timerRunning() const { return this->m_autoScrollTimer.IsRunning(); }
    wxPoint mouse() const { return this->m_mousePosition; }
    // Puts the pointer inside the list over no item at all, so a painting test sees the time
    // cursor without an item being hovered.
    void pointerAt(const wxPoint& point) {
        this->m_mouseInside = true;
        this->m_mousePosition = point;
        this->m_hover = {};
    }
    void hover(const med::CDynamicRowListBox::ItemP& item) { this->m_hover.item = item; }
};

class CPlainTrackList : public med::CTrackListBox {
public:
    using CTrackListBox::CTrackListBox;
    // Writes nothing. The tests of what is written go through the slideshow list.
    void writeTracklist(med::ITracklistWriter*) override {}
};

using CPlainProbe = CProbe<CPlainTrackList>;
using CSlideshowProbe = CProbe<med::CSlideshowTrackListBox>;

// Notes the calls a list makes to its writer instead of producing a project, so a test can compare
// kinds, order and times. The getters answer with empty values. addMusic is not noted: songs show
// up as "music" through addMusicItem, recordings and effects under kinds of their own.
class CRecordingWriter : public vesk::CObject, public virtual med::ITracklistWriter {
public:
    struct SCall {
        std::string kind;
        wxString file;
        // What the four numbers hold depends on the kind. For a video they are start, start in the
        // file, length and number of cuts; for a picture and a blank, duration, start and length;
        // for a subtitle, start, length, use and order; for credits, start, length and 1 when no
        // music plays. Numbers a kind does not use stay 0.
        double a = 0, b = 0, c = 0, d = 0;
    };
    void addVideo(const wxFileName& file, const Cuts& cuts, double start, double sourceStart, double duration, double,
                  bool, const vesk::P<med::IExtraParams>&) override {
        calls.push_back({"video", file.GetFullName(), start, sourceStart, duration, double(cuts.size())});
        // Only the number of cuts fits into the call's record, so the cuts themselves are kept
        // here. A later clip overwrites them: they belong to the last video written.
        videoCuts = cuts;
    }
    Cuts videoCuts;
    void addPicture(const wxFileName& file, double duration, double start, double length, double, const wxColour&,
                    bool, bool, bool, const vesk::P<med::IExtraParams>& kb, const vesk::P<med::IExtraParams>&) override {
        calls.push_back({"picture", file.GetFullName(), duration, start, length});
        // Pushed for each picture, null included, so that the entry at an index belongs to the
        // picture call with the same index among of("picture").
        kenBurns.push_back(kb);
    }
    std::vector<vesk::P<med::IExtraParams>> kenBurns;
    void addTransition(const vesk::P<med::CPluginItem>&, double start, double duration, bool, bool, int) override {
        calls.push_back({"transition", {}, start, duration});
    }
    void addMusic(const wxFileName&, double, double, double) override {}
    void addSubtitle(int use, const vesk::P<graphics::CGraphicDocument>&, double from, double duration, double,
                     int order) override {
        calls.push_back({"subtitle", {}, from, duration, double(use), double(order)});
    }
    void addCredits(const vesk::P<med::CCreditsWizardResult>&, double start, double duration, bool noMusic) override {
        calls.push_back({"credits", {}, start, duration, noMusic ? 1.0 : 0.0});
    }
    void addEmptyItem(const vesk::P<med::CEmptyItemData>&, double duration, double start, double length,
                      bool) override {
        calls.push_back({"blank", {}, duration, start, length});
    }
    void addMusicEffect(const wxFileName& file, double from, double duration, bool, const wxString&,
                        const wxString&) override {
        calls.push_back({"effect", file.GetFullName(), from, duration});
    }
    void addRecording(const wxFileName& file, double from, double duration, bool, double factor) override {
        calls.push_back({"recording", file.GetFullName(), from, duration, factor});
    }
    void addMusicItem(const wxFileName& file, double from, double duration, bool, double factor) override {
        calls.push_back({"music", file.GetFullName(), from, duration, factor});
    }
    void clearVideoTracks(bool) override {}
    void clearAudioTracks(bool) override {}
    double getDuration() override { return 0; }
    wxString getXml() override { return {}; }
    wxString getInfileXml() override { return {}; }
    void setStreams(const vesk::P<vesk::IBase>&, const vesk::P<vesk::IBase>&) override {}
    void setFlags(bool, bool, bool, bool) override {}
    wxXmlNode* finishInfileXml() override { return nullptr; }
    std::vector<SCall> calls;
    // Returns copies in the order of the calls, so an index into the result is the position among
    // the calls of that kind, not among all calls.
    std::vector<SCall> of(const std::string& kind) const {
        std::vector<SCall> found;
        for (auto& c : calls)
            if (c.kind == kind) found.push_back(c);
        return found;
    }
};

class CMenuListener : public med::ITracklistBoxMenuListener {
public:
    void onAddAtTime(double time) override { added.push_back(time); }
    void onAddBlankAtTime(double time) override { blanks.push_back(time); }
    void onEdit() override { ++edits; }
    std::vector<double> added, blanks;
    int edits = 0;
};

// Gives each test two lists in one frame: plain, the base list, on which edits can be checked
// without the slideshow's own layout, and show, the slideshow list. The helpers put items at exact
// times, mostly by writing the times after adding, so a test starts from a row it fully knows.
// Both lists share the listener and the thumbnail source.
class TrackList : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the skin's files have to be on disk before the manager is created on
        // their folder, and that manager has to be the global one before the lists are built and
        // painted.
        med::test::writeTrackListSkin(g_root / "skin");
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName((g_root / "skin").string()), wxFileName()));
        // Music files are as long as their names say.
        med::CMusicItem::setDurationSource([](const wxFileName& file) {
            // The name without its extension is read as a number of seconds: "/m/60.mp3" lasts 60
            // s. ToCDouble leaves the variable alone when the name is no number, so "/r/take.wav"
            // lasts 1000 s.
            double seconds = 1000;
            file.GetName().ToCDouble(&seconds);
            return seconds;
        });
        app = vesk::getGlobal<med::CDivadAvidavApp>();
        // The app object is global and outlives a test, so what an earlier test may have switched
        // on is switched back here. The fixed seed makes the random choice of transitions the same
        // in each run.
        app->setMissingPicturesIgnored(false);
        app->getRandomGenerator()->seed(7);
        settings = vesk::create<med::CSlideDuration>();
        music = vesk::create<med::CMusicManager>();
        frame = new wxFrame(nullptr, wxID_ANY, "timeline", wxDefaultPosition, wxSize(900, 400));
        // wxWidgets deletes a window's children with it, so the frame owns both lists and the
        // plain pointers need no delete.
        plain = new CPlainProbe(frame, &menu, source);
        plain->SetSize(0, 0, 800, 300);
        show = new CSlideshowProbe(frame, &menu, settings, music, source);
        show->SetSize(0, 0, 800, 300);
        frame->Show();
        // The frame is shown and its events are worked off first, because the tests use client
        // sizes and pixel positions that are settled only after the windows exist and have been
        // laid out.
        vesk::test::pumpUntilQuiet(true);
    }
    void TearDown() override {
        // Destroy only schedules a top-level window for deletion at idle time; pumping the events
        // makes it happen here. The lists are thus gone before the duration source is taken away
        // and before the fixture's skin, thumbnail source and listener are destroyed.
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
        med::CMusicItem::setDurationSource(nullptr);
    }
    // The row numbers are looked up by the row object, so the tests hold no fixed index and stay
    // right if the order of the rows changes.
    int pictureRow(med::CTrackListBox* list) { return list->rowIndexOf(list->getPictureRow().get()); }
    int musicRow(med::CTrackListBox* list) { return list->rowIndexOf(list->getMusicRow().get()); }
    static std::pair<double, double> span(const med::CDynamicRowListBox::ItemP& item) {
        return {item->getFrom(), item->getTo()};
    }
    // The picture is appended first and its times are then overwritten. This allows rows with
    // gaps, overlaps or items out of order, which the layout tests need as a starting point. The
    // row is not sorted again here, so a test that adds items out of time order calls sortItems or
    // a layout.
    vesk::P<med::CTrackListBoxPictureItem> picture(med::CTrackListBox* list, double from, double to,
                                                   const wxString& name = "slide.jpg") {
        auto item = list->addPicture(wxFileName("/pictures/" + name), to - from, -1, true);
        item->setFrom(from);
        item->setTo(to);
        return item;
    }
    vesk::P<med::CTrackListBoxVideoTransitionItem> transition(med::CTrackListBox* list, double from, double to) {
        auto item = list->addTransition(nullptr, to - from);
        item->setFrom(from);
        item->setTo(to);
        return item;
    }
    // The position is 0 for opening and 1 for closing credits. The background is 1 for opaque
    // credits, which take time of their own, and 3 for transparent ones, which lie over the
    // pictures.
    med::CDynamicRowListBox::ItemP credits(med::CTrackListBox* list, int position, int background, double from,
                                           double to) {
        auto item = list->addCredits(med::test::creditsPages(position, background), to - from);
        item->setFrom(from);
        item->setTo(to);
        return item;
    }
    vesk::P<med::CTrackListBoxSubtitleItem> subtitle(med::CTrackListBox* list, double from, double to) {
        // Built directly and not through addSubtitle, which cuts a subtitle off at the end of the
        // pictures. A test can so place one past the end, as the trimming test does with 55 to 70
        // s in a show of 60 s.
        auto item = vesk::create<med::CTrackListBoxSubtitleItem>(
            list, list->getSubtitleRow().get(), vesk::create<graphics::CGraphicDocument>(), from, to, false);
        list->insertSubtitle(item);
        return item;
    }
    vesk::P<med::CTrackListBoxMusicItem> musicItem(med::CTrackListBox* list, Kind kind, const wxString& file,
                                                   double from, double to, double sourceLength = 1000) {
        // The entry's own level is 0.5, which differs from both levels the recording test expects,
        // 0.25 and 1, so a level taken from the wrong place would show. How long the sound lasts
        // follows from the file's name, see SetUp.
        auto entry = vesk::create<med::CMusicItem>(wxFileName(file), 0, 0.5);
        (void)sourceLength;
        auto* row = list->getMusicRow().get();
        vesk::P<med::CTrackListBoxMusicItem> item;
        if (kind == Kind::Recording)
            item = vesk::create<med::CTrackListBoxRecordingItem>(list, entry, row, from, to);
        else if (kind == Kind::Effect)
            item = vesk::create<med::CTrackListBoxMusicEffectItem>(list, entry, row, from, to, "", "");
        else
            item = vesk::create<med::CTrackListBoxMusicItem>(list, entry, row, from, to);
        // Added to the row itself; the slideshow's music list does not learn of the entry. The
        // test that deletes a song therefore adds the entry to that list by hand.
        list->getMusicRow()->addItem(item);
        return item;
    }

    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    // Pins the resolution, so that sizes in pixels which the tests name, like the lane height of
    // 18, do not depend on the display they run on.
    med::test::ScopedDpi dpi{96};
    std::shared_ptr<CNoPictures> source = std::make_shared<CNoPictures>();
    vesk::P<med::CDivadAvidavApp> app;
    vesk::P<med::CSlideDuration> settings;
    vesk::P<med::CMusicManager> music;
    // Both lists are given its address, so it has to live until TearDown has destroyed the frame.
    CMenuListener menu;
    wxFrame* frame = nullptr;
    CPlainProbe* plain = nullptr;
    CSlideshowProbe* show = nullptr;
};

// ---- factories and queries

TEST_F(TrackList, FactoriesPlaceItems) {
    // A time of -1 means append: 10 s go to 0..10 and the next 5 s to 10..15. Appended pictures do
    // not count as inserted, and neither does one placed at 0.
    auto first = plain->addPicture(wxFileName("/p/a.jpg"), 10, -1, false);
    auto second = plain->addPicture(wxFileName("/p/b.jpg"), 5, -1, false);
    EXPECT_EQ(span(first), std::make_pair(0.0, 10.0));
    EXPECT_EQ(span(second), std::make_pair(10.0, 15.0));
    EXPECT_FALSE(first->isInserted());
    EXPECT_FALSE(second->isInserted());
    auto inside = plain->addPicture(wxFileName("/p/c.jpg"), 2, 4, false);
    EXPECT_EQ(inside->getFrom(), 4);
    EXPECT_TRUE(inside->isInserted());
    EXPECT_FALSE(plain->addPicture(wxFileName("/p/d.jpg"), 2, 0, false)->isInserted());
    // A blank asked for at 3 starts a millisecond later, whereas the picture above started exactly
    // at the time given.
    auto blank = plain->addBlank(vesk::create<med::CEmptyItemData>(), 2, 3);
    EXPECT_DOUBLE_EQ(blank->getFrom(), 3.001);
    EXPECT_TRUE(plain->hasContent());
    // A marker that was never set reads -1, which leaves 0 free as a real time.
    EXPECT_EQ(plain->getMarker(3), -1);
    // The four photos are counted, the blank is not.
    EXPECT_EQ(plain->countPictures(), 4);
}

TEST_F(TrackList, SubtitleEndsAtTheTimeline) {
    picture(plain, 0, 60);
    // Asked for 20 s from 50, it would reach 70; the pictures end at 60, so 10 s are left. The
    // single text is wrapped in a document of its own with one element.
    auto item = plain->addSubtitle(vesk::create<graphics::CGraphicText>(), 50, 20, false);
    ASSERT_TRUE(item);
    EXPECT_EQ(span(item), std::make_pair(50.0, 60.0));
    ASSERT_TRUE(dynamic_cast<med::CTrackListBoxSubtitleItem*>(item.get())->getDocument());
    EXPECT_EQ(dynamic_cast<med::CTrackListBoxSubtitleItem*>(item.get())->getDocument()->getCount(), 1);
}

TEST_F(TrackList, PictureTimeLeavesOutOpaqueCredits) {
    picture(plain, 5, 40);
    credits(plain, 0, 1, 0, 5);
    credits(plain, 1, 1, 40, 45);
    // The row runs from 0 to 45, of which the opening and the closing credits take 5 s each: 45 -
    // 10 = 35.
    EXPECT_DOUBLE_EQ(plain->getPictureTime(), 35);
    // Transparent credits lie over the pictures and take no time of their own.
    credits(plain, 0, 3, 0, 8);
    EXPECT_DOUBLE_EQ(plain->getPictureTime(), 35);
}

TEST_F(TrackList, QueriesByTimeAndFile) {
    auto a = picture(plain, 0, 5, "IMG.jpg");
    transition(plain, 5, 6);
    auto b = picture(plain, 6, 11, "other.jpg");
    EXPECT_EQ(plain->findVideoItemsByFile("/pictures/IMG.jpg").size(), 1u);
    // File names are compared with their case, so IMG.jpg and img.jpg are two files.
    EXPECT_TRUE(plain->findVideoItemsByFile("/pictures/img.jpg").empty());
    EXPECT_EQ(plain->getVideoItemsAt(3).size(), 1u);
    EXPECT_TRUE(plain->getTransitionAt(5.5));
    // During a transition the slideshow reports both slides.
    auto sa = picture(show, 0, 5);
    transition(show, 5, 6);
    auto sb = picture(show, 6, 11);
    const auto both = show->getVideoItemsAt(5.5);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0], sa);
    EXPECT_EQ(both[1], sb);
    (void)a;
    (void)b;
}

// Files added at a time go right after the slide there; a transition counts for the slide before it.
TEST_F(TrackList, InsertPositionIsAfterTheSlideAtTheTime) {
    picture(plain, 0, 5);
    transition(plain, 5, 6);
    picture(plain, 6, 11);
    // The position is the end of the slide found. At 5 and 5.5 the first slide still counts, so
    // the answer is 5 and not 6, the end of the transition; at 6 the second slide has begun and
    // its end 11 is the answer. Past the row's end the answer is -1, which addPicture takes as
    // append.
    const struct {
        double at, position;
    } cases[] = {{0, 5}, {2.5, 5}, {5, 5}, {5.5, 5}, {6, 11}, {11, 11}, {12, -1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(plain->getInsertPosition(c.at), c.position) << c.at;
}

TEST_F(TrackList, CreditsComeAsAPair) {
    // Credits are two items with one span: the credits in the picture row, which addCredits
    // returns, and a partner in the credits row. Deleting either must not leave the other behind;
    // here the partner is the one removed.
    auto item = plain->addCredits(med::test::creditsPages(0, 1), 7);
    ASSERT_TRUE(item);
    EXPECT_EQ(span(item), std::make_pair(0.0, 7.0));
    ASSERT_EQ(plain->getCreditsRow()->getItemCount(), 1);
    auto partner = plain->getCreditsRow()->getItem(0);
    EXPECT_EQ(span(partner), std::make_pair(0.0, 7.0));
    // Removing the partner takes its credits along.
    plain->removeItem(partner.get());
    EXPECT_EQ(plain->getPictureRow()->getItemCount(), 0);
    EXPECT_EQ(plain->getCreditsRow()->getItemCount(), 0);
    // The local pointer keeps the credits item alive after both rows have let it go, so its state
    // can still be asked.
    EXPECT_TRUE(dynamic_cast<med::CTrackListBoxCreditsItem*>(item.get())->isRemoving());
}

// A project of thousands of photos decodes only the pictures on screen: scrolling asks for the others as
// they show, and a movie's description asks for all that are left.
TEST_F(TrackList, PicturesAskForTheirThumbnailsWhenFirstDrawn) {
    // The pictures are kept here too, so that the test can ask those for their thumbnails that are
    // far outside the view.
    std::vector<vesk::P<med::CTrackListBoxPictureItem>> pictures;
    for (int i = 0; i < 1000; ++i)
        pictures.push_back(picture(plain, i * 5.0, i * 5.0 + 5, wxString::Format("p%03d.jpg", i)));
    const auto resolver = plain->getResolver();
    EXPECT_TRUE(resolver->queuedItems().empty()) << "thumbnails were asked for before anything was drawn";
    // Drawing is what asks for the thumbnails, so the list is painted first. The worker is then
    // waited for, and the second pumping delivers its results to the items, as those come back
    // through the event loop; without it the counts could still be 0.
    auto drawAndFinish = [&] {
        plain->Refresh();
        plain->Update();
        vesk::test::pumpUntilQuiet(true);
        resolver->waitForWorker();
        vesk::test::pumpUntilQuiet(true);
    };
    // Straight there, as a drag of the bar goes: the animation would draw every picture on its way.
    auto jumpTo = [&](double t) {
        plain->scrollToTime(t);
        // The current position is set to the target at once, which skips the animation.
        plain->getSmoothScrolling().current.store(plain->getSmoothScrolling().target.load());
    };
    jumpTo(0);
    drawAndFinish();

    EXPECT_GT(pictures.front()->getThumbnailCount(), 0u);
    EXPECT_EQ(pictures.back()->getThumbnailCount(), 0u);
    jumpTo(pictures.back()->getFrom() + 1);
    drawAndFinish();
    EXPECT_GT(pictures.back()->getThumbnailCount(), 0u);
    // The picture in the middle was passed over by the jump and never drawn, so it must not have
    // been loaded.
    EXPECT_EQ(pictures[500]->getThumbnailCount(), 0u);

    // Counts what is asked for now. Had each of the two views shown a single picture, 998 would be
    // left; the views show more, hence the smaller number. The second call finds nothing waiting,
    // so no thumbnail is asked for twice.
    const int left = plain->requestWaitingThumbnails();
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 998);
    EXPECT_EQ(plain->requestWaitingThumbnails(), 0);
    resolver->waitForWorker();
    vesk::test::pumpUntilQuiet(true);
    for (const auto& item : pictures) EXPECT_GT(item->getThumbnailCount(), 0u) << item->getFileName().GetFullName();
}

TEST_F(TrackList, MissingNoticeRemovesOnlyAPictureStillInItsRow) {
    auto a = picture(plain, 0, 5, "gone.jpg");
    auto b = picture(plain, 5, 10, "kept.jpg");
    // The picture is taken out of its row before its notice is handled, as when the user deletes
    // it while the worker still tries the file. The late notice must not remove the other picture
    // in its place.
    plain->getPictureRow()->removeItem(a.get());
    med::CPictureMissingEvent late(a);
    // These notices carry no event type of their own and are told apart by their id.
    late.SetEventType(wxEVT_NULL);
    late.SetId(med::kPictureMissingId);
    plain->ProcessEvent(late);
    ASSERT_EQ(plain->getPictureRow()->getItemCount(), 1);
    EXPECT_EQ(plain->getPictureRow()->getItem(0), b);
    med::CPictureMissingEvent notice(b);
    notice.SetEventType(wxEVT_NULL);
    notice.SetId(med::kPictureMissingId);
    plain->ProcessEvent(notice);
    EXPECT_EQ(plain->getPictureRow()->getItemCount(), 0);
    // The window is told, so that it names the files.
    int told = 0;
    // Bound only after both notices were handled, and still told twice: the message to the window
    // is queued and arrives with the pumping, not during ProcessEvent.
    plain->GetParent()->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++told; }, med::kPicturesDroppedId);
    vesk::test::pumpUntilQuiet(true);
    EXPECT_EQ(told, 2);
    // Both names are listed, also that of the picture which had already left the row when its
    // notice came.
    const wxArrayString names = plain->getResolver()->takeFailedFileNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "gone.jpg");
    EXPECT_EQ(names[1], "kept.jpg");
}

// A photo of the opened project whose file turns out unreadable stays as a dummy with its time, turn and
// name, and nothing counts as removed; one just added leaves the time line.
TEST_F(TrackList, AnUnreadablePhotoOfTheProjectStaysAsADummy) {
    // An added photo leaves one item and its bare name among the failed files. A photo of the
    // project leaves both items, and its full path goes into the second list, the one of files
    // kept as dummies.
    const struct Case {
        bool fromProject;
        int left;
        const char* named;
        const char* kept;
    } cases[] = {{false, 1, "added.jpg", ""}, {true, 2, "", "/pictures/added.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromProject);
        plain->clearAll();
        auto first = picture(plain, 0, 5, "first.jpg");
        auto failed = picture(plain, 5, 9, "added.jpg");
        failed->setFromProject(c.fromProject);
        failed->setRotation(90);
        // All items are selected before the notice, so that the exchange of the picture for its
        // dummy also has to reach the selection.
        plain->selectAll();
        med::CPictureMissingEvent notice(failed);
        notice.SetEventType(wxEVT_NULL);
        notice.SetId(med::kPictureMissingId);
        plain->ProcessEvent(notice);
        ASSERT_EQ(plain->getPictureRow()->getItemCount(), c.left);
        EXPECT_EQ(plain->getPictureRow()->getItem(0), first);
        // Taking the names empties the lists: the second round expects no dropped name although
        // the first one had left added.jpg there.
        const wxArrayString named = plain->getResolver()->takeFailedFileNames();
        const wxArrayString kept = plain->getResolver()->takeFailedFileNames(true);
        EXPECT_EQ(wxJoin(named, ';'), c.named);
        EXPECT_EQ(wxJoin(kept, ';'), c.kept);
        EXPECT_EQ(plain->wasItemRemoved(), !c.fromProject);
        if (!c.fromProject) continue;
        auto* dummy = dynamic_cast<med::CTrackListBoxPictureMissingItem*>(plain->getPictureRow()->getItem(1).get());
        ASSERT_TRUE(dummy);
        EXPECT_EQ(dummy->getMissingFile().GetFullPath(), "/pictures/added.jpg");
        EXPECT_EQ(span(plain->getPictureRow()->getItem(1)), std::make_pair(5.0, 9.0));
        EXPECT_EQ(dummy->getRotation(), 90);
        // The selection holds the dummy, not the picture that went.
        const auto selection = plain->getSelection();
        ASSERT_EQ(selection.size(), 2u);
        EXPECT_EQ(selection[1].get(), dummy);
    }
    // Messages to the window are queued while the notices are handled, so they are worked off
    // while the window still exists.
    vesk::test::pumpUntilQuiet(true);
}

TEST_F(TrackList, CopyAndPaste) {
    auto a = picture(plain, 0, 5);
    auto b = picture(plain, 5, 8);
    auto t = transition(plain, 8, 9);
    auto blank = plain->addBlank(vesk::create<med::CEmptyItemData>(), 2, 10);
    const auto& buffer = plain->getCopyBuffer();
    EXPECT_FALSE(buffer->canPaste(b.get()));
    // The buffer refers to the copied item and not to a snapshot of it: the length is changed to 9
    // s after the copying, and the paste turns the 3 s of b into 9 s.
    plain->copyItem(a);
    a->setTo(9);
    EXPECT_TRUE(buffer->canPaste(b.get()));
    plain->pasteOnto(b);
    EXPECT_DOUBLE_EQ(b->getDuration(), 9);
    // An item takes a paste only of its own sort: a picture's settings do not go onto a blank, nor
    // a transition's onto a picture.
    EXPECT_FALSE(buffer->canPaste(blank.get()));
    plain->copyItem(t);
    EXPECT_FALSE(buffer->canPaste(a.get()));
}

// ---- editing

TEST_F(TrackList, DropOnThePictureRow) {
    // The plain list leaves one second between slides when it closes the row up after a drop:
    // 0..5, 6..11, 12..17. A drop far past the end at 30 does not leave a hole but makes the slide
    // the last.
    const int row = pictureRow(plain);
    auto a = picture(plain, 0, 5, "a");
    auto b = picture(plain, 5, 10, "b");
    auto c = picture(plain, 10, 15, "c");
    plain->drop({c}, row, 0);
    EXPECT_EQ(plain->getPictureRow()->getItem(0), c);
    EXPECT_EQ(span(c), std::make_pair(0.0, 5.0));
    EXPECT_EQ(span(a), std::make_pair(6.0, 11.0));
    EXPECT_EQ(span(b), std::make_pair(12.0, 17.0));
    plain->drop({c}, row, 30);
    EXPECT_EQ(plain->getPictureRow()->getItem(2), c);
    EXPECT_EQ(span(c), std::make_pair(12.0, 17.0));
}

// Five slides 0..4, each 4 s with a 1-s transition after it but the last; their names by item.
std::map<const void*, std::string> fiveSlides(med::CTrackListBox* list,
                                              std::vector<med::CDynamicRowListBox::ItemP>& slides) {
    std::map<const void*, std::string> names;
    for (int i = 0; i < 5; ++i) {
        // Slide i starts at 5i and lasts 4 s, with its transition in the fifth second, so the row
        // ends at 24. Auto-resizing is switched off, else a layout would give the items its own
        // lengths and the times used below would no longer hold.
        auto slide = list->addPicture(wxFileName(wxString::Format("/pictures/%d.jpg", i)), 4, -1, true);
        slide->setFrom(i * 5.0);
        slide->setTo(i * 5.0 + 4);
        slide->setAutoResizable(false);
        slides.push_back(slide);
        names[slide.get()] = std::to_string(i);
        if (i < 4) {
            auto t = list->addTransition(nullptr, 1);
            t->setFrom(i * 5.0 + 4);
            t->setTo(i * 5.0 + 5);
            t->setAutoResizable(false);
            names[t.get()] = "t" + std::to_string(i);
        }
    }
    // The times are written after the items were added, so the row has to be put in time order
    // before anything walks through it by index.
    list->getPictureRow()->sortItems();
    return names;
}

// An emptied time line given the five slides, laid out with their transitions.
template <class List>
std::vector<med::CDynamicRowListBox::ItemP> laidOutFiveSlides(List* list) {
    // Starts from an empty list, so a test can call it once for each case. The layout at the end
    // gives the slides their numbers, which a move by number needs.
    list->clearAll();
    std::vector<med::CDynamicRowListBox::ItemP> slides;
    fiveSlides(list, slides);
    list->relayoutStored(false, true);
    return slides;
}

// A drop at a time, or for -n a move to number n as the context menu's Move... makes it.
template <class List>
void dropOrMove(List* list, const std::vector<med::CDynamicRowListBox::ItemP>& moved, int row, double at) {
    // A time of 0 is a drop at the very front. Negative values name a slide number: -4 moves to
    // number 4.
    if (at >= 0) {
        list->drop(moved, row, at);
        return;
    }
    // The move by number works on the selection and takes no items of its own.
    list->select(moved);
    list->moveSelectionToNumber(int(-at));
}

// The picture row by name: slides by number, transitions by the number of the slide they followed.
std::string pictureRowNames(med::CTrackListBox* list, std::map<const void*, std::string>& names) {
    std::string order;
    for (int i = 0; i < list->getPictureRow()->getItemCount(); ++i)
        order += (order.empty() ? "" : " ") + names[list->getPictureRow()->getItem(i).get()];
    return order;
}

// A slide dropped or moved by number goes with the transition after it (the last slide with the one its move
// leaves at the end): every slide it leaves or joins keeps its own.
TEST_F(TrackList, AMovedSlideTakesItsTransitionAlong) {
    // The times refer to the slides as made: slide 3 covers 15 to 19, so 15.5 is in its first half
    // and the drop goes before it; 40 is past the end at 24. In "0 t0 4 t3 1 t1 2 t2 3" slide 4
    // had no transition after it; taking it away leaves t3 at the end of the row, and that one
    // goes along with it.
    const struct {
        const char* what;
        std::vector<int> moved;
        double at;    // the time of a drop, or -n for a move to number n
        const char* expected;
    } cases[] = {
        {"the fourth dropped at the front", {3}, 0, "3 t3 0 t0 1 t1 2 t2 4"},
        {"the second dropped before the fourth", {1}, 15.5, "0 t0 2 t2 1 t1 3 t3 4"},
        {"the last dropped between the first two", {4}, 5.5, "0 t0 4 t3 1 t1 2 t2 3"},
        {"the first dropped at the end", {0}, 40, "1 t1 2 t2 3 t3 4 t0 0"},
        {"the second and third dropped at the front", {1, 2}, 0, "1 t1 2 t2 0 t0 3 t3 4"},
        {"the last two dropped at the front", {3, 4}, 0, "3 t3 4 t2 0 t0 1 t1 2"},
        {"the second and the last dropped before the fourth", {1, 4}, 15.5, "0 t0 2 t2 1 t1 4 t3 3"},
        {"the fourth moved to number 1", {3}, -1, "3 t3 0 t0 1 t1 2 t2 4"},
        {"the first moved to number 3", {0}, -3, "1 t1 2 t2 0 t0 3 t3 4"},
        {"the last moved to number 2", {4}, -2, "0 t0 4 t3 1 t1 2 t2 3"},
    };
    const int row = pictureRow(show);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        show->clearAll();
        std::vector<med::CDynamicRowListBox::ItemP> slides;
        auto names = fiveSlides(show, slides);
        std::vector<med::CDynamicRowListBox::ItemP> moved;
        for (int i : c.moved) moved.push_back(slides[size_t(i)]);
        if (c.at >= 0) {
            show->drop(moved, row, c.at);
        } else {
            // The slides have no numbers yet, because this test builds them without a layout. A
            // drop goes by times and can do without.
            show->relayoutStored(false, true);
            show->select(moved);
            show->moveSelectionToNumber(int(-c.at));
        }
        EXPECT_EQ(pictureRowNames(show, names), c.expected);
    }
}

// A caption lies on its slide wherever the slide goes, by a drop or by number, and keeps its length.
TEST_F(TrackList, ACaptionStaysOnItsSlideWhenSlidesMove) {
    const struct {
        const char* what;
        std::vector<int> moved;
        double at;  // the time of a drop, or -n for a move to number n
    } cases[] = {
        {"the captioned slide moved to number 4", {1}, -4},
        {"the captioned slide moved to number 1", {1}, -1},
        {"the captioned slide and the one before it moved to number 4", {0, 1}, -4},
        {"the last two moved to number 1", {3, 4}, -1},
        {"the captioned slide dropped at the end", {1}, 40},
        {"the last two dropped at the front", {3, 4}, 0},
    };
    const int row = pictureRow(show);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto slides = laidOutFiveSlides(show);
        const auto& captioned = slides[1];
        // Slide 1 covers 5 to 9, so the caption lies at 5.5 to 7.5. The checks measure from the
        // slide's start, wherever that has gone, and so hold for a move in either direction.
        auto caption = subtitle(show, captioned->getFrom() + 0.5, captioned->getFrom() + 2.5);
        std::vector<med::CDynamicRowListBox::ItemP> moved;
        for (int i : c.moved) moved.push_back(slides[size_t(i)]);
        dropOrMove(show, moved, row, c.at);
        EXPECT_NEAR(caption->getFrom() - captioned->getFrom(), 0.5, 1e-6) << "slide at " << captioned->getFrom();
        EXPECT_NEAR(caption->getDuration(), 2.0, 1e-6);
    }
}

// A caption that starts where a slide ends lies on the transition after it: it goes with that transition, not
// with the slide's end, which lies past the show's end when the slide becomes the last.
TEST_F(TrackList, ACaptionOnATransitionStaysOnIt) {
    const struct {
        const char* what;
        int under;  // the slide whose transition the caption covers
        int moved;
        double at;  // the time of a drop, or -n for a move to number n
    } cases[] = {
        {"the first dropped at the end", 0, 0, 40},
        {"the first moved to number 5", 0, 0, -5},
        {"the last dropped at the front, leaving the fourth last", 3, 4, 0},
        {"another slide dropped at the end", 0, 1, 40},
    };
    const int row = pictureRow(show);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto slides = laidOutFiveSlides(show);
        // Slides and transitions alternate, so the transition after slide n has the index 2n + 1:
        // 1 for the first slide, 7 for the fourth. The item is fetched before the move, as its
        // index changes with it.
        const auto after = show->getPictureRow()->getItem(2 * c.under + 1);
        // The caption has to begin exactly where the slide ends, since that shared time is the
        // doubtful case: it could belong to the slide's end or to the transition's start.
        ASSERT_NEAR(after->getFrom(), slides[size_t(c.under)]->getTo(), 1e-9);
        auto caption = subtitle(show, after->getFrom(), after->getTo());
        dropOrMove(show, {slides[size_t(c.moved)]}, row, c.at);
        EXPECT_NEAR(caption->getFrom(), after->getFrom(), 1e-6);
        EXPECT_NEAR(caption->getDuration(), 1.0, 1e-6);
        // A transition always has a slide after it, so a caption that stays on one ends before the
        // show does.
        EXPECT_LT(caption->getTo(), show->getPictureRow()->getEndTime());
    }
}

// A caption that reaches a little into the transition after its slide ends with the show, not past it, when
// that slide becomes the last and no transition follows it any more.
TEST_F(TrackList, ACaptionIntoTheNextTransitionEndsWithTheShowWhenItsSlideIsLast) {
    const struct {
        const char* what;
        int captioned;
        std::vector<int> moved;
        double at;  // the time of a drop, -n for a move to number n, or 0 with deleted slides
        bool deleted;
    } cases[] = {
        {"dropped at the end", 1, {1}, 40, false},
        {"moved to number 5", 1, {1}, -5, false},
        {"the slide after the fourth deleted", 3, {4}, 0, true},
        {"the slides after the second deleted", 1, {2, 3, 4}, 0, true},
    };
    const int row = pictureRow(show);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto slides = laidOutFiveSlides(show);
        const auto& captioned = slides[size_t(c.captioned)];
        // For slide 1, from 5 to 9, the caption runs from 5.5 to 9.25 and so covers a quarter of a
        // second of the transition. When that slide becomes the last, nothing follows it, and the
        // quarter second has to go while the start keeps its distance of 0.5 s.
        auto caption = subtitle(show, captioned->getFrom() + 0.5, captioned->getTo() + 0.25);
        std::vector<med::CDynamicRowListBox::ItemP> moved;
        for (int i : c.moved) moved.push_back(slides[size_t(i)]);
        if (c.deleted) {
            show->select(moved);
            show->deleteSelection();
        } else {
            dropOrMove(show, moved, row, c.at);
        }
        // Makes sure the case has done what it is for: were the slide not the last one, the check
        // of the caption's end would prove little.
        ASSERT_NEAR(captioned->getTo(), show->getPictureRow()->getEndTime(), 1e-9) << "the slide is the last";
        EXPECT_NEAR(caption->getFrom() - captioned->getFrom(), 0.5, 1e-6);
        EXPECT_LE(caption->getTo(), show->getPictureRow()->getEndTime() + 1e-9);
    }
}

// A caption just over the transition after a slide keeps its length when a photo is added after that slide
// (or another): it does not stretch over the new one to the start of the slide that followed.
TEST_F(TrackList, ACaptionOnATransitionKeepsItsLengthWhenPhotosAreAdded) {
    for (int after : {0, 2}) {
        SCOPED_TRACE(after);
        const auto slides = laidOutFiveSlides(show);
        const auto transition = show->getPictureRow()->getItem(1);
        // The caption covers 4 to 5, the transition after the first slide. Its end is at the same
        // time the start of the second slide; were it tied to that slide, adding a photo between
        // the two would stretch it over the photo.
        auto caption = subtitle(show, transition->getFrom(), transition->getTo());
        // One second into the slide gives the slide's end as the position: 4 for the first, 14 for
        // the third.
        const double at = show->getInsertPosition(slides[size_t(after)]->getFrom() + 1);
        show->addPicture(wxFileName("/pictures/new.jpg"), 4, at, false);
        show->relayoutStored(false, false);
        EXPECT_NEAR(caption->getFrom(), slides[0]->getTo(), 1e-6);
        EXPECT_NEAR(caption->getDuration(), 1, 1e-6);
    }
}

// A caption over several slides keeps its start and its length when photos are added inside it: the slides
// after the new ones move on under it, it does not stretch over the photos. Added after it, it stays too.
TEST_F(TrackList, ACaptionOverSeveralSlidesKeepsItsLengthWhenPhotosAreAddedInside) {
    const struct {
        const char* what;
        int after;  // the slide the photos are added after
        int count;
    } cases[] = {
        {"one photo after the first slide", 0, 1},
        {"two photos after the third slide", 2, 2},
        {"one photo after the fourth slide, past the caption's end", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto slides = laidOutFiveSlides(show);
        // From 1 s into the first slide to 1 s into the fourth: 15 s.
        auto caption = subtitle(show, slides[0]->getFrom() + 1, slides[3]->getFrom() + 1);
        const double at = show->getInsertPosition(slides[size_t(c.after)]->getFrom() + 1);
        // The photos are added one behind the other, each at the end of the one before: after the
        // third slide at 14 and at 18. The layout afterwards moves the later slides out of their
        // way.
        for (int i = 0; i < c.count; ++i)
            show->addPicture(wxFileName(wxString::Format("/pictures/new%d.jpg", i)), 4, at + i * 4, false);
        show->relayoutStored(false, false);
        EXPECT_NEAR(caption->getFrom(), slides[0]->getFrom() + 1, 1e-6);
        EXPECT_NEAR(caption->getDuration(), 15, 1e-6);
    }
}

// A caption over opening or closing credits stays over them while the slides are rearranged or deleted.
TEST_F(TrackList, ACaptionOverCreditsStaysOnThem) {
    const struct {
        const char* what;
        bool closing;  // over the closing credits, else the opening ones
        int moved;
        double at;  // the time of a drop, -n for a move to number n, or 0 with delete
        bool remove;
    } cases[] = {
        {"opening: the last dropped at the front", false, 4, 0, false},
        {"opening: the first moved to number 3", false, 0, -3, false},
        {"opening: the first deleted", false, 0, 0, true},
        {"closing: the first deleted", true, 0, 0, true},
        {"closing: the last dropped at the front", true, 4, 0, false},
    };
    const int row = pictureRow(show);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        show->clearAll();
        std::vector<med::CDynamicRowListBox::ItemP> slides;
        fiveSlides(show, slides);
        auto opening = show->addCredits(med::test::creditsPages(0, 1), 3);
        auto closing = show->addCredits(med::test::creditsPages(1, 1), 4);
        show->relayoutStored(false, true);
        const auto& over = c.closing ? closing : opening;
        // Closing credits have to start behind the slides, not at 0. Opening credits do start at
        // 0, and for them the added 1 lets the check pass.
        ASSERT_GT(over->getFrom() + (c.closing ? 0 : 1), 0);
        // One second into the credits and 1.5 s long, so the caption ends at 2.5 s and fits within
        // the opening credits of 3 s as well as the closing ones of 4 s.
        auto caption = subtitle(show, over->getFrom() + 1, over->getFrom() + 2.5);
        // Deleting and moving by number act on the selection; the drop sets it again itself.
        show->select({slides[size_t(c.moved)]});
        if (c.remove) show->deleteSelection();
        else if (c.at >= 0) show->drop({slides[size_t(c.moved)]}, row, c.at);
        else show->moveSelectionToNumber(int(-c.at));
        EXPECT_NEAR(caption->getFrom() - over->getFrom(), 1, 1e-6) << "credits at " << over->getFrom();
        EXPECT_NEAR(caption->getDuration(), 1.5, 1e-6);
    }
}

// A theme's layer lies over all the slides, from the first one's start to the last one's end, whatever slide
// comes first or last, and leaves the credits their own look.
TEST_F(TrackList, AThemeLayerLiesOverAllTheSlidesWhateverMoves) {
    const struct {
        const char* what;
        int moved;
        double at;  // the time of a drop, -n for a move to number n, or 0 with another change below
        bool append, credits;
    } cases[] = {
        {"the last dropped at the front", 4, 0, false, false},
        {"the first dropped at the end", 0, 40, false, false},
        {"the fourth moved to number 1", 3, -1, false, false},
        {"the first moved to number 5", 0, -5, false, false},
        {"a photo appended", -1, 0, true, false},
        {"opening and closing credits added", -1, 0, false, true},
    };
    const int row = pictureRow(show);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto slides = laidOutFiveSlides(show);
        auto theme = subtitle(show, 0, show->getPictureRow()->getEndTime());
        // The special use 1 marks a theme's layer; the captions made by buildCaption carry 2.
        theme->setSpecialUse(1);
        if (c.moved >= 0) dropOrMove(show, {slides[size_t(c.moved)]}, row, c.at);
        if (c.append) show->addPicture(wxFileName("/pictures/new.jpg"), 4, -1, false);
        if (c.credits) {
            show->addCredits(med::test::creditsPages(0, 1), 3);
            show->addCredits(med::test::creditsPages(1, 1), 4);
        }
        if (c.append || c.credits) show->relayoutStored(false, false);
        // Finds the span of the slides by hand, leaving out the credits, which lie in the same
        // row. The layer has to match this span whichever item is first or last after the change.
        double first = 1e9, last = 0;
        for (int i = 0; i < show->getPictureRow()->getItemCount(); ++i)
            if (auto item = show->getPictureRow()->getItem(i);
                !dynamic_cast<med::CTrackListBoxCreditsItem*>(item.get())) {
                first = std::min(first, item->getFrom());
                last = std::max(last, item->getTo());
            }
        EXPECT_NEAR(theme->getFrom(), first, 1e-6);
        EXPECT_NEAR(theme->getTo(), last, 1e-6);
        // The closing credits of 4 s lie behind the last slide, so the show's end is more than 3 s
        // past it. This shows that the layer really stops before them and not that they are
        // absent.
        if (c.credits) { EXPECT_GT(show->getPictureRow()->getEndTime(), last + 3); }
    }
}

TEST_F(TrackList, MovesAndResizesOnTheLaneRowsLayTheLanesOutAgain) {
    picture(plain, 0, 60);
    auto a = subtitle(plain, 0, 6);
    auto b = subtitle(plain, 20, 30);
    EXPECT_EQ(b->getLane(), 0);
    // Moved to 5, the subtitle covers 5 to 15 and meets the one at 0 to 6, so it needs a second
    // lane and the row doubles from 18 to 36. Its left edge drawn to 12 ends the overlap, and lane
    // and height go back.
    plain->drop({b}, plain->getSubtitleRowIndex(), 5);
    EXPECT_EQ(b->getLane(), 1) << b->getFrom();
    EXPECT_EQ(plain->getSubtitleRow()->getHeight(), 36);
    plain->resize(b, plain->getSubtitleRowIndex(), true, 12);
    plain->finishResize();
    EXPECT_EQ(b->getLane(), 0) << b->getFrom();
    EXPECT_EQ(plain->getSubtitleRow()->getHeight(), 18);

    auto song = musicItem(plain, Kind::Music, "/m/100.mp3", 0, 10);
    auto gull = musicItem(plain, Kind::Effect, "/fx/100.wav", 30, 34);
    // From 30 to 5 the effect comes to lie over the song at 0 to 10 and takes the second lane, as
    // the subtitles do.
    plain->drop({gull}, musicRow(plain), 5);
    EXPECT_EQ(gull->getLane(), 1) << gull->getFrom();
    EXPECT_EQ(plain->getMusicRow()->getHeight(), 36);
    EXPECT_DOUBLE_EQ(gull->getMusic()->getFromPosition(), gull->getFrom()) << "the entry moves with the item";
}

TEST_F(TrackList, DropOnTheSubtitleRowStaysInTheShow) {
    picture(plain, 0, 60);
    auto s = subtitle(plain, 10, 15);
    // Dropped at 58, its 5 s would end at 63. It is moved back and not cut, so it lies at 55 to
    // 60.
    plain->drop({s}, plain->getSubtitleRowIndex(), 58);
    EXPECT_EQ(span(s), std::make_pair(55.0, 60.0));
    auto early = subtitle(plain, 2, 4);
    auto late = subtitle(plain, 20, 30);
    // The later subtitle comes to lie at the pointer, a shift of 19 s to the left. The same shift
    // would put the earlier one at -17; it is held at 0 and keeps its 2 s.
    plain->drop({early, late}, plain->getSubtitleRowIndex(), 1);
    EXPECT_EQ(span(late), std::make_pair(1.0, 11.0));
    EXPECT_EQ(span(early), std::make_pair(0.0, 2.0));
}

TEST_F(TrackList, ResizeLimitsAndRipple) {
    const int row = pictureRow(plain);
    auto a = picture(plain, 0, 5);
    auto b = picture(plain, 5, 10);
    auto c = picture(plain, 10, 15);
    // Stretching the first slide by 2 s moves each slide after it by 2 s, lengths kept. The
    // tolerance allows for the pointer's rounding to whole pixels.
    plain->resize(a, row, false, 7);
    plain->endResize(false);
    EXPECT_NEAR(a->getTo(), 7, 0.05);
    EXPECT_NEAR(b->getFrom(), 7, 0.05);
    EXPECT_NEAR(b->getTo(), 12, 0.05);
    EXPECT_NEAR(c->getFrom(), 12, 0.05);
    EXPECT_NEAR(c->getTo(), 17, 0.05);
    // The pointer asks for 40 s, but a picture stops at 30 s. The credits below may last 300 s, so
    // those starting at 60 stop at 360. Limits are met exactly and not to the pixel.
    plain->resize(a, row, false, 40);
    plain->endResize(false);
    EXPECT_NEAR(a->getTo(), 30, 1e-9);
    auto closing = credits(plain, 1, 1, 60, 65);
    plain->resize(closing, row, false, 500);
    plain->endResize(false);
    EXPECT_NEAR(closing->getTo(), 360, 1e-9);
    // The left edge is drawn to 0.2 s before the right one; the slide keeps a length of 1 s.
    plain->resize(c, row, true, c->getTo() - 0.2);
    plain->endResize(false);
    EXPECT_NEAR(c->getDuration(), 1, 1e-9);
}

// Escape ends a drag or a resize of the show with every row as it was: the slides after a stretched one, the
// captions on them and the songs.
TEST_F(TrackList, ACancelledGestureLeavesTheShowAsItWas) {
    const int row = pictureRow(show);
    // Collects every item of every row with its address and times, so the comparison also notices
    // an item that was replaced, moved to another place in its row or added.
    auto spans = [this] {
        std::vector<std::tuple<const void*, double, double>> all;
        for (int r = 0; r < show->getRowCount(); ++r)
            for (int i = 0; i < show->getRow(r)->getItemCount(); ++i) {
                const auto item = show->getRow(r)->getItem(i);
                all.emplace_back(item.get(), item->getFrom(), item->getTo());
            }
        return all;
    };
    const struct {
        const char* what;
        int slide;
        bool resize, left;
        double by;  // from the edge held, or the time of the drag
    } cases[] = {
        {"the second slide stretched", 1, true, false, 3},
        {"the second slide shortened", 1, true, false, -3},
        {"the last slide shortened from its left edge", 4, true, true, 2},
        {"the fourth slide dragged to the front", 3, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto slides = laidOutFiveSlides(show);
        subtitle(show, slides[1]->getFrom() + 0.5, slides[1]->getFrom() + 2.5);
        subtitle(show, slides[2]->getFrom(), slides[3]->getTo());
        musicItem(show, Kind::Music, "/music/1000.mp3", 0, show->getPictureRow()->getEndTime());
        const auto before = spans();
        const auto& item = slides[size_t(c.slide)];
        if (c.resize) {
            // The gesture is begun properly first, so that the state to go back to has been noted;
            // resize alone would only set the edge. For the second slide the edge then goes from 9
            // to 12.
            show->beginResizeOf(item, row, c.left);
            show->resize(item, row, c.left, (c.left ? item->getFrom() : item->getTo()) + c.by);
            // A resize that changed nothing would make the check after the cancelling pass for no
            // reason.
            ASSERT_NE(spans(), before) << "the resize moved something";
        } else {
            show->hold({item}, row, c.by);
        }
        EXPECT_TRUE(show->cancelGesture());
        EXPECT_FALSE(show->isDragging());
        EXPECT_FALSE(show->isResizing());
        EXPECT_FALSE(show->HasCapture());
        EXPECT_EQ(spans(), before);
        // The user still holds the button when pressing Escape. Letting it go must find no gesture
        // left, or it would carry out the cancelled one after all.
        show->release();
        EXPECT_EQ(spans(), before) << "let go after Escape";
        EXPECT_FALSE(show->cancelGesture()) << "nothing left to cancel";
    }
}

TEST_F(TrackList, DeletingAPictureTakesOnlyItsTransition) {
    auto a = picture(plain, 0, 5);
    auto t = transition(plain, 5, 6);
    auto b = picture(plain, 6, 11);
    auto closing = credits(plain, 1, 1, 11, 16);
    // The first slide goes with the transition at 5 to 6; the second slide and the closing credits
    // stay. Deleting the last slide must leave the credits too.
    plain->select({a});
    plain->deleteSelection();
    ASSERT_EQ(plain->getPictureRow()->getItemCount(), 2);
    EXPECT_EQ(plain->getPictureRow()->getItem(0), b);
    plain->select({b});
    plain->deleteSelection();
    ASSERT_EQ(plain->getPictureRow()->getItemCount(), 1);
    EXPECT_EQ(plain->getPictureRow()->getItem(0), closing);
    EXPECT_FALSE(plain->hasContent() && plain->countPictures() > 0);
    // A transition alone is never deleted.
    auto c = picture(plain, 0, 5);
    auto t2 = transition(plain, 5, 6);
    // With only the transition selected nothing goes: slide, transition and closing credits make
    // the three items expected.
    plain->select({t2});
    plain->deleteSelection();
    EXPECT_EQ(plain->getPictureRow()->getItemCount(), 3);
    (void)t;
    (void)c;
}

// Whatever kind of slide goes, it takes its own transition: those of the slides after it stay theirs.
TEST_F(TrackList, DeletingASlideOfAnyKindKeepsTheOtherSlidesTransitions) {
    using Make = std::function<med::CDynamicRowListBox::ItemP(med::CTrackListBox*)>;
    // Each maker adds a slide of its kind to the list it is given. The times it uses do not
    // matter, since the test writes 5 and 9 over them.
    const struct {
        const char* kind;
        Make make;
    } cases[] = {
        {"picture", [this](med::CTrackListBox* list) { return picture(list, 0, 4, "middle.jpg"); }},
        {"blank", [](med::CTrackListBox* list) { return list->addBlank(vesk::create<med::CEmptyItemData>(), 4, -1); }},
        {"clip",
         [](med::CTrackListBox* list) {
             auto clip = vesk::create<med::CTrackListBoxVideoClipItem>(
                 list, list->getPictureRow().get(), wxFileName("/v/holiday.mp4"), 0, 4, nullptr,
                 vesk::create<med::CMovieDiscHandlerMovieInfo>("", 640, 360));
             list->getPictureRow()->addItem(clip);
             return med::CDynamicRowListBox::ItemP(clip);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        show->clearAll();
        // first, its transition, the slide of that kind, its transition, third, its transition, last
        auto first = picture(show, 0, 4, "first.jpg");
        auto t1 = transition(show, 4, 5);
        auto middle = c.make(show);
        middle->setFrom(5);
        middle->setTo(9);
        auto t2 = transition(show, 9, 10);
        auto third = picture(show, 10, 14, "third.jpg");
        auto t3 = transition(show, 14, 15);
        auto last = picture(show, 15, 19, "last.jpg");
        // The items got their times after they were added, and which transition belongs to which
        // slide follows from the order in the row.
        show->getPictureRow()->sortItems();
        show->select({middle});
        show->deleteSelection();
        const auto& row = show->getPictureRow();
        // Seven items less the slide and the transition after it. Were the transition before it
        // taken instead, t2 would be in the row in place of t1.
        ASSERT_EQ(row->getItemCount(), 5);
        const std::vector<med::CDynamicRowListBox::ItemP> order = {row->getItem(0), row->getItem(1), row->getItem(2),
                                                                   row->getItem(3), row->getItem(4)};
        EXPECT_EQ(order, (std::vector<med::CDynamicRowListBox::ItemP>{first, t1, third, t3, last}));
        (void)t2;
    }
}

TEST_F(TrackList, SnappingWithModifierKeys) {
    if (std::system("xdotool version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    const int row = pictureRow(plain);
    auto a = picture(plain, 0, 5);
    subtitle(plain, 8, 9);
    // The edit marker is the target for Shift, the subtitle's start at 8 the one for Alt.
    plain->setMarker(1, 6.5);
    std::system("xdotool keydown Alt_L");
    // The key press reaches the program through the X server as an event, so the events have to be
    // worked off before the resize asks which keys are down.
    vesk::test::pumpUntilQuiet(true);
    // With Alt held and the pointer at 7 the edge goes on to 8, the next item boundary after the
    // pointer.
    plain->resize(a, row, false, 7);
    std::system("xdotool keyup Alt_L");
    EXPECT_NEAR(a->getTo(), 8, 1e-9) << "the right edge jumps to the subtitle start after the pointer";
    std::system("xdotool keydown Shift_L");
    vesk::test::pumpUntilQuiet(true);
    // With Shift held the edge goes to the marker at 6.5 although the pointer is at 12, far beyond
    // it.
    plain->resize(a, row, false, 12);
    std::system("xdotool keyup Shift_L");
    EXPECT_NEAR(a->getTo(), 6.5, 1e-9) << "the edge jumps to the edit marker";
    plain->endResize(true);
}

// Real pointer gestures on the private X server.
class PointerGestures : public TrackList {
protected:
    void SetUp() override {
        // The base comes first, before the test may be skipped: TearDown runs for a skipped test
        // too and destroys the frame made there.
        TrackList::SetUp();
        if (std::system("xdotool version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
        // Both lists cover the same area of the frame. The slideshow list has to go, or the
        // pointer would hit it and not the plain one.
        show->Hide();
        // 25 pixels for a second: a distance of 3 pixels from an edge is 0.12 s.
        plain->setZoom(25);
        plain->SetFocus();
        vesk::test::pumpEvents([&] { return plain->IsShownOnScreen(); }, 5000, true);
    }
    wxPoint screenAt(double t, int row, int dx = 0) {
        const auto p = plain->timePositions(t).at(0);
        // Mid-height of the row, where the resize grips are.
        return plain->ClientToScreen(
            wxPoint(int(p.x) + dx, plain->rowsHeightAbove(row) + plain->getRow(row)->getHeight() / 2));
    }
    // An ASSERT in a helper leaves only the helper. A failed command is reported as a failure, but
    // the test itself goes on with its next step.
    void run(const std::string& command) { ASSERT_EQ(std::system(("xdotool " + command).c_str()), 0) << command; }
    void moveTo(const wxPoint& p) {
        run("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
        // The condition is never true, so this works off events for the full 150 ms, which gives
        // the pointer's motion time to arrive through the X server and be handled before the next
        // step.
        vesk::test::pumpEvents([] { return false; }, 150, true);
    }
};

TEST_F(PointerGestures, DragASlideToTheFront) {
    const int row = pictureRow(plain);
    picture(plain, 0, 5, "a");
    picture(plain, 5, 10, "b");
    auto c = picture(plain, 10, 15, "c");
    plain->Refresh();
    moveTo(screenAt(12.5, row));
    run("mousedown 1");
    vesk::test::pumpEvents([] { return false; }, 150, true);
    // The pointer goes in several steps, as a hand moves it, so the list sees motion with the
    // button down before it is let go at 0.1, within the first slide.
    for (double t : {11.0, 8.0, 4.0, 1.0, 0.1}) moveTo(screenAt(t, row));
    run("mouseup 1");
    // The button's release arrives as an event, so the end of the drag is waited for, for at most
    // 5 s.
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return !plain->isDragging(); }, 5000, true));
    ASSERT_EQ(plain->getPictureRow()->getItemCount(), 3);
    EXPECT_EQ(plain->getPictureRow()->getItem(0), c)
        << "the dragged slide goes first";
}

TEST_F(PointerGestures, StretchASlideWithItsRightEdge) {
    const int row = pictureRow(plain);
    auto a = picture(plain, 0, 5, "a");
    auto b = picture(plain, 5, 10, "b");
    plain->Refresh();
    moveTo(screenAt(2.5, row));
    // First onto the slide, then to 3 pixels inside its right edge, where the grip is. Pressing in
    // the middle of the slide would start a drag instead of a resize.
    moveTo(screenAt(5, row, -3));
    run("mousedown 1");
    vesk::test::pumpEvents([] { return false; }, 150, true);
    for (double t : {5.5, 6.5, 7.0}) moveTo(screenAt(t, row));
    run("mouseup 1");
    EXPECT_TRUE(vesk::test::pumpEvents([&] { return !plain->isResizing(); }, 5000, true));
    EXPECT_NEAR(a->getTo(), 7, 0.1);
    EXPECT_NEAR(b->getFrom(), a->getTo(), 1e-9) << "the next slide follows the stretched one";
    EXPECT_NEAR(b->getDuration(), 5, 1e-9);
}

// The name box beside the pointer goes when the pointer leaves its item for the zoom buttons over the list,
// and when a wheel step moves the view from under it.
TEST_F(PointerGestures, TheNameBoxGoesWhenThePointerLeavesItsItem) {
    const int row = pictureRow(plain);
    // At 25 pixels for a second, 300 s are 7500 pixels in a list 800 wide. The view can therefore
    // be scrolled, which the wheel case needs.
    auto a = picture(plain, 0, 300, "a");
    plain->handleSize();
    plain->Refresh();
    const struct {
        const char* what;
        bool wheel;
    } cases[] = {{"onto the zoom buttons", false}, {"a wheel step", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        moveTo(screenAt(2, row));
        moveTo(screenAt(3, row));
        ASSERT_EQ(plain->getHoveredItem(), a.get());
        if (c.wheel) {
            ASSERT_TRUE(plain->getScrollBar()->IsEnabled());
            // X11 reports a wheel step down as a click of button 5.
            run("click 5");
        } else {
            const wxRect button = plain->getZoomButtons()->getButtons().at(0)->getRect();
            moveTo(plain->ClientToScreen(button.GetPosition() + wxPoint(button.width / 2, button.height / 2)));
        }
        EXPECT_TRUE(vesk::test::pumpEvents([&] { return plain->getHoveredItem() == nullptr; }, 3000, true));
    }
}

// A clip is made shorter or longer by its right edge like a slide, but never past the pictures its file has
// left from its start, cuts left out; a clip of unknown length by as much as the pointer says.
TEST_F(PointerGestures, AClipsRightEdgeSetsItsLengthWithinItsFile) {
    const int row = pictureRow(plain);
    // The second case shows the limit: the file lasts 10 s, the clip starts at 1 and 1 s is cut
    // out, so 10 - 1 - 1 = 8 s are left although the pointer asks for 12. In the third the
    // description names no length, so the 7 s of the pointer hold. All lengths count from the
    // clip's start at 2.
    const struct {
        const char* name;
        const char* info;
        double start;
        med::Cuts cuts;
        double length, pointer, expected;
    } cases[] = {
        {"shortened", "<media-info><video width=\"64\" height=\"48\" duration=\"60\"/></media-info>", 0, {}, 40, 35, 35},
        {"stretched to its file's end", "<media-info><video width=\"64\" height=\"48\" duration=\"10\"/></media-info>",
         1, {{3, 4}}, 4, 12, 8},
        {"of unknown length", "<media-info/>", 0, {}, 4, 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plain->clearAll();
        picture(plain, 0, 2, "a");
        auto clip = vesk::create<med::CTrackListBoxVideoClipItem>(plain, plain->getPictureRow().get(),
                                                                  wxFileName("/v/walk.mp4"), 2, 2 + c.length, nullptr,
                                                                  vesk::create<med::CMovieDiscHandlerMovieInfo>(c.info, 64, 48));
        clip->setStart(c.start);
        clip->setCuts(c.cuts);
        plain->getPictureRow()->addItem(clip);
        auto after = picture(plain, 2 + c.length, 4 + c.length, "b");
        // Fits the clip, the slides around it and 10 s more into 600 pixels, so both the start and
        // the end of the gesture are on screen: about 11 pixels for a second with the clip of 40
        // s, 33 with those of 4 s.
        plain->setZoom(600.0 / (4 + c.length + 10));
        plain->Refresh();
        moveTo(screenAt(2 + c.length / 2, row));
        moveTo(screenAt(2 + c.length, row, -3));
        run("mousedown 1");
        vesk::test::pumpEvents([] { return false; }, 150, true);
        // Goes from the old end to the new one in three steps. In the first case the length asked
        // for is 38.5, then 36.5, then 35.
        for (double f : {0.3, 0.7, 1.0}) moveTo(screenAt(2 + c.length + (c.pointer - c.length) * f, row));
        run("mouseup 1");
        EXPECT_TRUE(vesk::test::pumpEvents([&] { return !plain->isResizing() && !plain->isDragging(); }, 5000, true));
        EXPECT_NEAR(clip->getFrom(), 2, 1e-9) << "the clip stays where it was";
        EXPECT_NEAR(clip->getDuration(), c.expected, 0.15);
        EXPECT_NEAR(after->getFrom(), clip->getTo(), 1e-9) << "the next slide follows the clip's end";
    }
}

TEST_F(TrackList, MoveSelectionToNumber) {
    std::vector<med::CDynamicRowListBox::ItemP> slides;
    for (int i = 0; i < 4; ++i) {
        auto p = picture(plain, i * 5, i * 5 + 5);
        // No layout runs in this test, so the numbers a move looks for are given by hand.
        p->setNumber(i + 1);
        slides.push_back(p);
    }
    plain->select({slides[3]});
    // The last slide takes the start of the slide with number 2, which is 5. That slide is set
    // half a second later, to 5.5, so that sorting by start puts it behind the one moved in.
    plain->moveSelectionToNumber(2);
    EXPECT_DOUBLE_EQ(slides[3]->getFrom(), 5);
    EXPECT_DOUBLE_EQ(slides[1]->getFrom(), 5.5);
    // The slide made room for keeps its length: a user's own duration is not lost to a move.
    EXPECT_DOUBLE_EQ(slides[1]->getDuration(), 5);
    EXPECT_DOUBLE_EQ(slides[3]->getDuration(), 5);
    // Backwards, the slide at the target gives way by starting earlier, its length kept too.
    plain->select({slides[0]});
    // No layout has come between, so number 3 still belongs to the slide at 10. The moved slide
    // starts there, and the slide that held the place goes to 9.5 to sort before it.
    plain->moveSelectionToNumber(3);
    EXPECT_DOUBLE_EQ(slides[0]->getFrom(), 10);
    EXPECT_DOUBLE_EQ(slides[2]->getFrom(), 9.5);
    EXPECT_DOUBLE_EQ(slides[2]->getDuration(), 5);
    EXPECT_DOUBLE_EQ(slides[0]->getDuration(), 5);
}

// ---- maintenance

TEST_F(TrackList, TrimmingSubtitlesAndMusic) {
    picture(plain, 0, 60);
    auto s1 = subtitle(plain, 55, 70);
    auto s2 = subtitle(plain, 60, 65);
    auto s3 = subtitle(plain, 10, 20);
    // A subtitle over the end is cut to it, and one that starts at the end has nothing left and
    // goes, so two of the three remain.
    plain->trimSubtitles(60);
    EXPECT_EQ(span(s1), std::make_pair(55.0, 60.0));
    EXPECT_EQ(span(s3), std::make_pair(10.0, 20.0));
    EXPECT_EQ(plain->getSubtitleRow()->getItemCount(), 2);
    (void)s2;
    auto r1 = musicItem(plain, Kind::Recording, "/r/a.wav", 50, 70);
    auto r2 = musicItem(plain, Kind::Recording, "/r/b.wav", 5, 75);
    auto m = musicItem(plain, Kind::Music, "/m/song.mp3", 50, 70);
    // A recording keeps its length and is moved forward: 20 s go from 50..70 to 40..60. One of 70
    // s does not fit into 60 s even so; it starts at 0 and is cut. A song keeps its start and
    // loses its end.
    plain->trimMusic(60);
    EXPECT_EQ(span(r1), std::make_pair(40.0, 60.0));
    EXPECT_EQ(span(r2), std::make_pair(0.0, 60.0));
    EXPECT_EQ(span(m), std::make_pair(50.0, 60.0));
}

TEST_F(TrackList, TransparentCreditsStayWithinThePictures) {
    picture(plain, 0, 40);
    auto closing = credits(plain, 1, 3, 30, 80);
    auto opaque = credits(plain, 1, 1, 40, 100);
    // The transparent closing credits last 50 s over 40 s of pictures. They lose 10 s at the front
    // and keep their end at 80. The opaque ones take time of their own and are left alone.
    plain->limitTransparentCredits();
    EXPECT_EQ(span(closing), std::make_pair(40.0, 80.0));
    EXPECT_EQ(span(opaque), std::make_pair(40.0, 100.0));
}

TEST_F(TrackList, MusicDistribution) {
    picture(plain, 0, 120);
    auto list = vesk::create<med::CMusicManager>();
    for (const char* name : {"/m/100.mp3", "/m/50.mp3"})
        list->addItem(vesk::create<med::CMusicItem>(wxFileName(name), 0, 1.0));
    list->setCrossfade(true);
    // With cross-fades the second song starts at 100 - 2 + 0.01 = 98.01, two seconds before the
    // first one ends. Its 50 s would reach 148.01, so it is cut at 120, where the show ends.
    plain->distributeMusic(*list, 1);
    ASSERT_EQ(plain->getMusicRow()->getItemCount(), 2);
    EXPECT_EQ(span(plain->getMusicRow()->getItem(0)), std::make_pair(0.0, 100.0));
    EXPECT_NEAR(plain->getMusicRow()->getItem(1)->getFrom(), 98.01, 1e-9);
    EXPECT_NEAR(plain->getMusicRow()->getItem(1)->getTo(), 120, 1e-9);
    list->setCrossfade(false);
    // Laying the music out again replaces the songs of the last time: there are two again, not
    // four. Without cross-fades the second starts a hundredth of a second after the first.
    plain->distributeMusic(*list, 1);
    ASSERT_EQ(plain->getMusicRow()->getItemCount(), 2);
    EXPECT_NEAR(plain->getMusicRow()->getItem(1)->getFrom(), 100.01, 1e-9);
    // With no music on 10 s of opening credits the first song waits for them.
    credits(plain, 0, 1, 0, 10);
    list->setMusicOnStartCredits(false);
    plain->distributeMusic(*list, 1);
    EXPECT_NEAR(plain->getMusicRow()->getItem(0)->getFrom(), 10, 1e-9);
}

// Songs count as laid out only while each lies and lasts as the layout puts it; a project read back gives
// each song an entry of its own and six decimals.
TEST_F(TrackList, SongsStillAsTheLayoutMadeThem) {
    // Songs of 60 and 50 s in a show of 100 s: without cross-fades they lie at 0 to 60 and at
    // 60.01 to 100, the second one cut by the end.
    picture(plain, 0, 100);
    for (const char* name : {"/m/60.mp3", "/m/50.mp3"})
        music->addItem(vesk::create<med::CMusicItem>(wxFileName(name), 0, 1.0));
    auto songAt = [&](int index) { return plain->getMusicRow()->getItem(index); };
    struct Case {
        const char* name;
        bool crossfade;
        std::function<void()> edit;
        bool distributed;
    };
    const std::vector<Case> cases = {
        {"as laid out", false, [] {}, true},
        {"as laid out with cross-fades", true, [] {}, true},
        {"read back",
         true,
         [&] {
             // Does what saving and loading do to the songs: the times are rounded to a millionth
             // of a second and every song gets a new entry for the same file. Neither may count as
             // a change by hand, whereas the shift by 0.001 in a case below must.
             std::vector<std::pair<double, double>> places;
             for (int i = 0; i < plain->getMusicRow()->getItemCount(); ++i)
                 places.emplace_back(std::round(songAt(i)->getFrom() * 1e6) / 1e6,
                                     std::round(songAt(i)->getDuration() * 1e6) / 1e6);
             plain->getMusicRow()->clearItems();
             for (int i = 0; i < int(places.size()); ++i)
                 plain->addMusic(vesk::create<med::CMusicItem>(music->getItem(i)->getFileName(), 0, 1.0),
                                 places[size_t(i)].first, places[size_t(i)].second);
         },
         true},
        {"an effect and a recording beside them",
         false,
         [&] {
             musicItem(plain, Kind::Effect, "/e/bell.wav", 10, 12);
             musicItem(plain, Kind::Recording, "/r/take.wav", 30, 40);
         },
         true},
        {"song 2 moved a little", false, [&] { songAt(1)->setFrom(songAt(1)->getFrom() + 0.001); }, false},
        {"song 1 trimmed", false, [&] { songAt(0)->setTo(59); }, false},
        {"song 2 deleted", false, [&] { plain->getMusicRow()->removeItemAt(1); }, false},
        {"song 2 for song 1",
         false,
         [&] {
             // A song in the place of the other one with exactly its times. The times alone would
             // pass, so the file has to be compared as well.
             const double from = songAt(1)->getFrom(), to = songAt(1)->getTo();
             plain->getMusicRow()->removeItemAt(1);
             plain->addMusic(music->getItem(0), from, to - from);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is emptied so that effects and recordings left by an earlier case do not stay.
        plain->getMusicRow()->clearItems();
        music->setCrossfade(c.crossfade);
        plain->distributeMusic(*music, 1);
        ASSERT_EQ(plain->getMusicRow()->getItemCount(), 2);
        c.edit();
        const auto state = plain->musicState(*music, 1);
        EXPECT_EQ(state.distributed, c.distributed);
        EXPECT_DOUBLE_EQ(state.end, 100);
    }
}

// Songs placed by hand keep their places when the pictures' end moves: a shorter end cuts them as trimMusic
// does, and before closing credits that no music may play on they stop where the credits now begin; a later
// end gives back what an end took, up to the song's own length, and before such credits, up to them.
TEST_F(TrackList, HandPlacedSongsFollowOnlyTheEnd) {
    auto slide = picture(plain, 0, 100);
    credits(plain, 1, 1, 100, 120);
    music->setMusicOnEndCredits(false);
    for (const char* name : {"/m/60.mp3", "/m/50.mp3"})
        music->addItem(vesk::create<med::CMusicItem>(wxFileName(name), 0, 1.0));
    // Moves the end of the slide and the closing credits behind it together, as an edit of the
    // pictures would; the credits always follow directly and last 20 s.
    auto end = [&](double pictures) {
        slide->setTo(pictures);
        auto closing = plain->getCreditsItemsByPosition(1).front();
        closing->setFrom(pictures);
        closing->setTo(pictures + 20);
    };
    struct Case {
        const char* name;
        double pictures;
        std::vector<std::pair<double, double>> expected;
    };
    // In "later" song 2 grows from 100 to 110, where the credits now begin, and the moved song
    // from 120 to 130, the new end of the show. At 200 both reach their own lengths: 60.01 + 50 =
    // 110.01 and 90 + 60 = 150. Song 1 was trimmed away from any end and stays at 30.
    const std::vector<Case> cases = {
        // Song 1 trimmed by hand to [0, 30]; song 2 cut by the credits at [60.01, 100]; a song of 60 s
        // moved to [90, 120] under the credits; a recording at [95, 115].
        {"later", 110, {{0, 30}, {60.01, 110}, {90, 130}, {95, 115}}},
        {"later than the songs' lengths", 200, {{0, 30}, {60.01, 110.01}, {90, 150}, {95, 115}}},
        {"the same", 100, {{0, 30}, {60.01, 100}, {90, 120}, {95, 115}}},
        {"earlier", 80, {{0, 30}, {60.01, 80}, {80, 100}, {90, 100}}},
        {"earlier, the credits within song 2", 78, {{0, 30}, {60.01, 78}, {78, 98}, {90, 98}}},
        {"before song 2", 40, {{0, 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with the pictures ending at 100 again, since the one before has moved
        // the end.
        end(100);
        plain->getMusicRow()->clearItems();
        plain->distributeMusic(*music, 1);
        ASSERT_EQ(plain->getMusicRow()->getItemCount(), 2);
        plain->getMusicRow()->getItem(0)->setTo(30);
        plain->addMusic(music->getItem(0), 90, 30);
        musicItem(plain, Kind::Recording, "/r/take.wav", 95, 115);
        // Taken before the end moves: only the old end tells which songs were stopped by it and
        // which were trimmed by hand. keepMusicPlaces gets this state after the move.
        const auto before = plain->musicState(*music, 1);
        ASSERT_FALSE(before.distributed);
        end(c.pictures);
        // At 80 the show ends at 100. The recording keeps its 20 s and goes from 95..115 to
        // 80..100, while the moved song is cut to 90..100. At 40 the show ends at 60, and
        // everything that starts after that, song 2 at 60.01 included, is removed.
        plain->keepMusicPlaces(before, *music);
        std::vector<std::pair<double, double>> spans;
        for (int i = 0; i < plain->getMusicRow()->getItemCount(); ++i)
            spans.push_back(span(plain->getMusicRow()->getItem(i)));
        // The row's order may differ from that of the starts after recordings were moved, and the
        // expected spans are listed by start.
        std::sort(spans.begin(), spans.end());
        ASSERT_EQ(spans.size(), c.expected.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_NEAR(spans[i].first, c.expected[i].first, 1e-9) << i;
            EXPECT_NEAR(spans[i].second, c.expected[i].second, 1e-9) << i;
        }
    }
}

TEST_F(TrackList, RecordingsOfAFileByExactName) {
    musicItem(plain, Kind::Recording, "/x/Rec1.wav", 0, 5);
    musicItem(plain, Kind::Recording, "/y/Rec1.wav", 5, 8);
    auto other = musicItem(plain, Kind::Recording, "/x/rec1.wav", 8, 9);
    // The folder is not compared: the two files named Rec1.wav in other folders go. The case is,
    // so rec1.wav stays.
    plain->removeRecordingsOfFile(wxFileName("/z/Rec1.wav"));
    ASSERT_EQ(plain->getMusicRow()->getItemCount(), 1);
    EXPECT_EQ(plain->getMusicRow()->getItem(0), other);
    // Recordings belong into a folder beside the project file that has the project's name without
    // its extension.
    plain->relocateRecordings(wxFileName("/projects/show.flmprj"));
    EXPECT_EQ(other->getFile().GetFullPath(), "/projects/show/rec1.wav");
}

TEST_F(TrackList, CaptionOfAPicture) {
    const fs::path file = g_root / "IMG_0001.JPG";
    std::ofstream(file) << "x";
    auto item = plain->addPicture(wxFileName(file.string()), 5, -1, true);
    // A second picture, so that a caption over the whole show would be told from one over its own
    // picture.
    picture(plain, 5, 10);
    med::CTextEffect effect;
    effect.setShown(true);
    effect.setDate(true);
    effect.setFileName(true);
    // The semicolon separates two paragraphs, and each placeholder is replaced by its value; the
    // second paragraph therefore holds the file's name, without its extension.
    effect.setText("%DATE%;%FILENAME%");
    auto caption = plain->buildCaption(effect, *item, false);
    ASSERT_TRUE(caption);
    auto* subtitle = dynamic_cast<med::CTrackListBoxSubtitleItem*>(caption.get());
    EXPECT_EQ(subtitle->getSpecialUse(), 2);
    EXPECT_EQ(subtitle->getFadeDuration(), 0.5);
    // The caption belongs to its picture and not to the user: it is neither shown in the row nor
    // can it be dragged or resized there.
    EXPECT_FALSE(caption->isVisible() || caption->isDraggable() || caption->isResizable());
    EXPECT_EQ(span(caption), std::make_pair(0.0, 5.0));
    auto element = vesk::dynamicCast<graphics::CGraphicText>(subtitle->getDocument()->getElement(0).get());
    ASSERT_TRUE(element);
    EXPECT_TRUE(element->hasTag("med.TrackListBox.AddTextEffect"));
    wxRichTextBuffer* buffer = element->getRichTextBuffer();
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->GetChildCount(), 2u);
    auto* second = dynamic_cast<wxRichTextParagraph*>(buffer->GetChild(1));
    ASSERT_TRUE(second);
    // No position was set, so the default 8 applies, the bottom right, and the text is aligned to
    // the right.
    EXPECT_EQ(second->GetAttributes().GetAlignment(), wxTEXT_ALIGNMENT_RIGHT);
    EXPECT_EQ(second->GetTextForRange(second->GetRange()).Trim(), "IMG_0001");
    EXPECT_NEAR(element->getPosition().x + element->getSize().x, 158, 1e-9) << "right edge 2 px inside the area";
    // Switched off, the refresh only removes the captions.
    effect.setShown(false);
    plain->refreshCaptions(frame, effect);
    EXPECT_EQ(plain->getSubtitleRow()->getItemCount(), 0);
}

// ---- caption effect and anchors

TEST(CaptionEffect, DefaultsNamesAndReset) {
    med::CTextEffect effect;
    EXPECT_FALSE(effect.isShown());
    EXPECT_EQ(effect.getPosition(), 8);
    EXPECT_EQ(effect.getColour(), *wxBLACK);
    EXPECT_EQ(effect.getFont().GetPointSize(), 12);
    effect.setPosition(3);
    effect.setShown(true);
    effect.setDate(true);
    effect.reset();
    // A reset switches the caption and its parts off but leaves the position that was chosen.
    EXPECT_EQ(effect.getPosition(), 3);
    EXPECT_FALSE(effect.isShown() || effect.isDate());
    // Positions run from 0 at the top left over 4 in the centre to 8 at the bottom right. Names
    // are compared with their case, and an unknown or empty name gives 8; a number outside the
    // range, such as 9 or -1, is named like 8.
    EXPECT_EQ(med::CTextEffect::positionFromName("tp_center"), 4);
    EXPECT_EQ(med::CTextEffect::positionFromName("TP_CENTER"), 8);
    EXPECT_EQ(med::CTextEffect::positionFromName(""), 8);
    EXPECT_EQ(med::CTextEffect::positionToName(9), "tp_bottomRight");
    EXPECT_EQ(med::CTextEffect::positionToName(-1), "tp_bottomRight");
    EXPECT_EQ(med::CTextEffect::positionToName(0), "tp_topLeft");
    med::registerTextCtrlDouble();
    EXPECT_TRUE(wxClassInfo::FindClass("CTextCtrlDouble"));
    EXPECT_TRUE(wxClassInfo::FindClass("CTextCtrlDouble")->IsKindOf(wxClassInfo::FindClass("CNumericTextCtrl")));
}

TEST(SubtitleAnchors, FollowTheirItems) {
    auto a = vesk::create<med::CDynamicRowListBoxRowItem>(nullptr, 10, 14);
    auto b = vesk::create<med::CDynamicRowListBoxRowItem>(nullptr, 20, 30);
    auto s = vesk::create<Subtitle>(nullptr, nullptr, nullptr, 12, 25, false);
    // The subtitle's start lies halfway into a, which runs from 10 to 14, and its end halfway into
    // b, from 20 to 30. These ratios are kept and not the times: with a grown to 18 the start
    // becomes 10 + 0.5 * 8 = 14.
    med::CSubtitlePosition unchanged(100, s, a, b);
    unchanged.apply(false);
    EXPECT_EQ(s->getFrom(), 12);
    EXPECT_EQ(s->getTo(), 25);
    a->setTo(18);  // grown from 4 to 8 s
    unchanged.apply(false);
    EXPECT_DOUBLE_EQ(s->getFrom(), 14);
    // Made anew with the subtitle at 14 to 25 and the end at 60. After a has moved to 50..58 its
    // middle is 54; with its 11 s the subtitle would reach 65, but it has to stop at 60.
    med::CSubtitlePosition kept(60, s, a, b);
    a->setFrom(50);
    a->setTo(58);
    kept.apply(true);
    EXPECT_DOUBLE_EQ(s->getTo(), 60);
    // A zero-length anchor puts the subtitle at its start.
    auto empty = vesk::create<med::CDynamicRowListBoxRowItem>(nullptr, 5, 5);
    // Without a length the ratio would be 0 divided by 0, which is not a number and would spoil
    // every time computed from it.
    auto t = vesk::create<Subtitle>(nullptr, nullptr, nullptr, 5, 5, false);
    med::CSubtitlePosition flat(100, t, empty, empty);
    EXPECT_EQ(flat.getStartRatio(), 0);
    EXPECT_EQ(flat.getEndRatio(), 0);
    auto before = vesk::create<med::CDynamicRowListBoxRowItem>(nullptr, 0, 0.5);
    // The subtitle starts at -2, before the show; applying the position must not put it back
    // there.
    auto u = vesk::create<Subtitle>(nullptr, nullptr, nullptr, -2, 3, false);
    med::CSubtitlePosition clamp(100, u, before, before, 5, 0);
    clamp.apply(false);
    EXPECT_GE(u->getFrom(), 0);
}

// ---- slideshow layout

TEST_F(TrackList, LayoutSlidesAndTransitions) {
    auto s1 = picture(show, 0, 4), s2 = picture(show, 4, 8), s3 = picture(show, 8, 12);
    // The slides are 4 s long but may be resized by the layout, so they get the 5 s asked for, and
    // a transition of 1 s is made between each two: 0..5, 5..6, 6..11, 11..12, 12..17.
    show->relayout(nullptr, 5, 1, false, true, false);
    const auto& row = show->getPictureRow();
    ASSERT_EQ(row->getItemCount(), 5);
    EXPECT_EQ(span(s1), std::make_pair(0.0, 5.0));
    EXPECT_EQ(span(row->getItem(1)), std::make_pair(5.0, 6.0));
    EXPECT_EQ(span(s2), std::make_pair(6.0, 11.0));
    EXPECT_EQ(span(row->getItem(3)), std::make_pair(11.0, 12.0));
    EXPECT_EQ(span(s3), std::make_pair(12.0, 17.0));
    EXPECT_EQ(s1->getNumber(), 1);
    EXPECT_EQ(s2->getNumber(), 2);
    EXPECT_EQ(s3->getNumber(), 3);
    // A slide with a length of its own keeps it: 6 to 10, and all that follows moves a second
    // forward.
    s2->setAutoResizable(false);
    s2->setTo(s2->getFrom() + 4);
    show->relayout(nullptr, 5, 1, false, true, false);
    EXPECT_EQ(span(s2), std::make_pair(6.0, 10.0));
    EXPECT_EQ(span(row->getItem(3)), std::make_pair(10.0, 11.0));
    EXPECT_EQ(span(s3), std::make_pair(11.0, 16.0));
}

TEST_F(TrackList, LayoutDropsSurplusTransitionsAndCredits) {
    auto s1 = picture(show, 0, 4), s2 = picture(show, 10, 14);
    // Two slides have room for one transition and three are there, so two have to go, those at the
    // latest times first.
    transition(show, 4, 5);
    transition(show, 5, 6);
    auto latest = transition(show, 20, 21);
    show->relayout(nullptr, 5, 1, false, true, false);
    EXPECT_EQ(show->getPictureRow()->getItemCount(), 3);
    // indexOfItem answers 0 for an item that is not in the row. As 0 is also the first position,
    // the next check makes sure that another item lies there.
    EXPECT_EQ(show->getPictureRow()->indexOfItem(latest.get()), 0) << "the latest transition goes";
    EXPECT_NE(show->getPictureRow()->getItem(0), latest);
    // Transparent opening credits after opaque ones keep their length.
    auto opaque = credits(show, 0, 1, 0, 5);
    auto transparent = credits(show, 0, 3, 0, 3);
    show->relayout(nullptr, 5, 1, false, true, false);
    EXPECT_EQ(span(opaque), std::make_pair(0.0, 5.0));
    // The transparent credits follow the opaque ones at 5 and keep their 3 s. The first slide
    // starts at 5 too, beneath them.
    EXPECT_EQ(span(transparent), std::make_pair(5.0, 8.0));
    EXPECT_EQ(s1->getFrom(), 5);
    // No slides: every transition goes.
    show->clearAll();
    transition(show, 0, 1);
    show->relayout(nullptr, 5, 1, false, true, false);
    EXPECT_EQ(show->getPictureRow()->getItemCount(), 0);
    (void)s2;
}

// The items of a cleared list (a project loaded over it, an undo) are no longer selected or held: a drag
// after it would put them back beside the new ones.
TEST_F(TrackList, ClearingForgetsTheSelectionAndTheContextItem) {
    auto slide = picture(show, 0, 4);
    show->setSelection({slide});
    show->setContextItem(slide);
    show->clearAll();
    EXPECT_TRUE(show->getSelection().empty());
    EXPECT_EQ(show->getContextItem(), nullptr);
}

// A transition descriptor with the given text id, loaded from a file of the test's own.
vesk::P<med::CPluginItem> effect(const std::string& id) {
    // The id is part of the file's name, so descriptors with different ids do not overwrite each
    // other. Calling it twice with one id writes the same file again and gives two separate items.
    const fs::path file = g_root / ("transition_" + id + ".xml");
    std::ofstream(file) << "<transitionfile><name textid=\"" << id << "\" text=\"" << id
                        << "\"/><sequence src=\"fx.seq\"/><params hide=\"false\"/></transitionfile>";
    auto item = vesk::create<med::CAnimationItem>();
    EXPECT_TRUE(item->load(file.string()));
    return item;
}

TEST_F(TrackList, AllowedEffectsReplaceForeignOnes) {
    auto x = effect("X");
    auto y = effect("Y");
    auto z = effect("Z");
    // Only X and Y are allowed. The transition with Z gets one of them, which one is left to
    // chance; the one with Y is allowed already and keeps it; the third has Z as well but was
    // chosen by hand, which protects it.
    settings->setRandomTransitions({x, y});
    picture(show, 0, 4);
    picture(show, 4, 8);
    picture(show, 8, 12);
    picture(show, 12, 16);
    auto foreign = transition(show, 4, 5);
    foreign->setPlugin(z);
    auto own = transition(show, 8, 9);
    own->setPlugin(y);
    auto manual = transition(show, 12, 13);
    manual->setPlugin(z);
    manual->setManual(true);
    show->relayout(nullptr, 5, 1, false, true, false);
    EXPECT_TRUE(foreign->getPlugin() == x || foreign->getPlugin() == y);
    EXPECT_EQ(own->getPlugin(), y);
    EXPECT_EQ(manual->getPlugin(), z);
    // A transition without an effect does not fail the layout.
    own->setPlugin(nullptr);
    settings->setRandomTransitions({});
    show->relayout(nullptr, 5, 1, false, true, false);
    EXPECT_EQ(own->getPlugin(), nullptr);
    settings->setRandomTransitions({x});
    show->relayout(nullptr, 5, 1, false, true, false);
    EXPECT_EQ(own->getPlugin(), x);
}

// Without allowed effects a random transition comes from the catalogue's transitions, never from its
// filters (the credits filter is listed among them).
TEST_F(TrackList, ARandomTransitionIsNeverAFilter) {
    const auto& catalogue = app->getPluginManager();
    ASSERT_TRUE(catalogue);
    catalogue->load();
    catalogue->showAllItems();
    // First makes sure the catalogue holds a filter at all, else the draws below could never hit
    // one and the test would show nothing.
    bool listsAFilter = false;
    for (int i = 0; i < catalogue->getTransitionCount(); ++i)
        listsAFilter = listsAFilter || dynamic_cast<med::CFilterItem*>(catalogue->getTransition(i).get());
    ASSERT_TRUE(listsAFilter) << "the shipped catalogue lists the credits filter";
    // The choice is random, so one draw says little; with 200 a filter among the candidates would
    // very likely turn up.
    for (int i = 0; i < 200; ++i) {
        auto item = plain->addRandomTransition(0, {});
        ASSERT_TRUE(item->getPlugin()) << i;
        EXPECT_TRUE(dynamic_cast<med::CAnimationItem*>(item->getPlugin().get())) << i << " "
                                                                                 << item->getPlugin()->getTextId();
    }
}

TEST_F(TrackList, ContextMenuOfAMusicItem) {
    auto song = musicItem(show, Kind::Music, "/m/a.mp3", 0, 10);
    wxMenu menu;
    bool shown = false;
    show->fillContextMenu(song.get(), menu, shown);
    EXPECT_TRUE(shown);
    std::vector<int> ids;
    // Separators are listed as 0, so the comparison covers the grouping as well as the order. The
    // id 1 is Delete.
    for (auto* item : menu.GetMenuItems()) ids.push_back(item->IsSeparator() ? 0 : item->GetId());
    EXPECT_EQ(ids, (std::vector<int>{med::kMenuAddId, med::kMenuAddBlankId, 0, 1}));
    auto t = transition(show, 0, 1);
    wxMenu transitionMenu;
    show->fillContextMenu(t.get(), transitionMenu, shown);
    for (auto* item : transitionMenu.GetMenuItems()) EXPECT_NE(item->GetId(), 1) << "a transition has no Delete";
}

TEST_F(TrackList, RemovingASongTakesItOffTheMusicList) {
    auto song = musicItem(show, Kind::Music, "/m/60.mp3", 0, 10);
    // The song in the row and the entry in the slideshow's music list are the same object.
    // Removing the item has to take the entry out too, or the next distribution of the music would
    // bring the song back.
    music->addItem(song->getMusic());
    show->select({song});
    show->removeItemAt(musicRow(show), 0);
    EXPECT_EQ(music->getCount(), 0);
    EXPECT_EQ(show->getMusicRow()->getItemCount(), 0);
    EXPECT_TRUE(show->wasItemRemoved());
}

TEST_F(TrackList, MoveActsOnlyOnOk) {
    std::vector<vesk::P<med::CTrackListBoxPictureItem>> slides;
    for (int i = 0; i < 3; ++i) slides.push_back(picture(show, i * 4, i * 4 + 4, wxString::Format("s%d", i)));
    show->relayout(nullptr, 4, 1, false, true, false);
    show->select({slides[2]});
    int shownCount = 0;
    // Takes the place of the dialog: it is given the number of slides and answers with the number
    // chosen, or with -1 for Cancel. The first runner notes the count to show that it was asked at
    // all.
    show->setMoveDialogRunner([&](wxWindow*, int count) {
        shownCount = count;
        return -1;
    });
    show->onMove();
    EXPECT_EQ(shownCount, 3);
    EXPECT_EQ(slides[2]->getNumber(), 3);
    show->setMoveDialogRunner([](wxWindow*, int) { return 1; });
    show->onMove();
    EXPECT_EQ(slides[2]->getNumber(), 1);
}

// Undo and redo read the project anew while the button may still be held: the drag ends with the items it
// held, and their release puts none of them into the new time line.
TEST_F(TrackList, EmptyingTheTimelineEndsADragOrResize) {
    const int row = pictureRow(show);
    for (bool resize : {false, true}) {
        SCOPED_TRACE(resize ? "resize" : "drag");
        show->clearAll();
        std::vector<med::CDynamicRowListBox::ItemP> old;
        fiveSlides(show, old);
        show->relayoutStored(false, true);
        // Both gestures are left open on the second slide: the resize has drawn its end from 9 to
        // 12, the drag has the pointer at 40.
        if (resize) {
            show->resize(old[1], row, false, old[1]->getTo() + 3);
        } else {
            show->hold({old[1]}, row, 40);
        }
        // The list is emptied and filled again in the middle of the gesture; the button is let go
        // only after that.
        show->clearAll();
        std::vector<med::CDynamicRowListBox::ItemP> fresh;
        fiveSlides(show, fresh);
        show->relayoutStored(false, true);
        show->release();
        EXPECT_FALSE(show->isDragging());
        EXPECT_FALSE(show->HasCapture());
        // Five slides and four transitions; a dragged item put back would make it more.
        ASSERT_EQ(show->getPictureRow()->getItemCount(), 9);
        for (int i = 0; i < 9; ++i) {
            const auto item = show->getPictureRow()->getItem(i);
            // The old slides are still held by the vector, so a new item cannot have got the
            // address of an old one and the comparison of pointers is sound.
            EXPECT_TRUE(std::none_of(old.begin(), old.end(), [&](const auto& o) { return o == item; })) << i;
        }
        // The new second slide keeps its 4 s: the stretching of its predecessor by 3 s has not
        // been carried over to it.
        EXPECT_NEAR(fresh[1]->getDuration(), 4, 1e-9);
    }
}

TEST_F(TrackList, AnEmptyDragStillEnds) {
    picture(show, 0, 4);
    // With no item in hand the end of the drag has nothing to place, yet it still has to give the
    // mouse back and stop the timer, or the list would go on scrolling.
    show->emptyDrag(pictureRow(show));
    show->endDrag(false);
    EXPECT_FALSE(show->isDragging());
    EXPECT_FALSE(show->HasCapture());
    EXPECT_FALSE(show->timerRunning());
}

TEST_F(TrackList, TheMoveDialogMovesNothingOnCancel) {
    const fs::path layout = fs::path(MED_BIN_DIR) / "skins/default/med.xrc";
    if (!fs::exists(layout)) GTEST_SKIP() << "the program's layouts are not built";
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->Load(layout.string()));
    std::vector<vesk::P<med::CTrackListBoxPictureItem>> slides;
    for (int i = 0; i < 3; ++i) slides.push_back(picture(show, i * 4, i * 4 + 4, wxString::Format("s%d", i)));
    show->relayout(nullptr, 4, 1, false, true, false);
    show->select({slides[2]});
    // The dialog is answered from the loop it runs: first Cancel, then OK on the first position.
    for (const char* button : {"CancelButton", "OkButton"}) {
        // Queued before onMove is called, because that call returns only when the dialog is
        // closed. The dialog's own event loop runs the queued function, which finds the dialog
        // among the open windows.
        wxTheApp->CallAfter([button] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* dialog = dynamic_cast<med::CMoveCommonItemDialog*>(window)) {
                    // The position is filled in for Cancel as well, so that a slide which stays at
                    // 3 shows the button was heeded and not that no number was given.
                    dialog->getIndexEdit()->SetValue("1");
                    wxButton* pressed = XRCCTRL(*dialog, button, wxButton);
                    wxCommandEvent click(wxEVT_BUTTON, pressed->GetId());
                    click.SetEventObject(pressed);
                    pressed->GetEventHandler()->ProcessEvent(click);
                }
        });
        show->onMove();
        if (std::string(button) == "CancelButton") { EXPECT_EQ(slides[2]->getNumber(), 3); }
    }
    EXPECT_EQ(slides[2]->getNumber(), 1);
    // The resource object is shared by the whole program, so the layouts are taken out of it again
    // for the tests that follow.
    wxXmlResource::Get()->Unload(layout.string());
}

// ---- writer

TEST_F(TrackList, WriterSpansAndMissingPictures) {
    picture(show, 0, 4, "A.jpg");
    picture(show, 4, 8, "B.jpg");
    picture(show, 8, 12, "C.jpg");
    show->relayout(nullptr, 5, 1, false, true, false);
    CRecordingWriter writer;
    show->writeTracklist(&writer);
    const auto pictures = writer.of("picture");
    ASSERT_EQ(pictures.size(), 3u);
    // A picture is written together with the transitions on both sides. The slides lie at 0..5,
    // 6..11 and 12..17, the transitions between them; the second picture thus runs from 5 to 12,
    // which is 7 s, and the outer ones have one transition each and get 6 s.
    EXPECT_EQ(std::make_pair(pictures[0].b, pictures[0].c), std::make_pair(0.0, 6.0));
    EXPECT_EQ(std::make_pair(pictures[1].b, pictures[1].c), std::make_pair(5.0, 7.0));
    EXPECT_EQ(std::make_pair(pictures[2].b, pictures[2].c), std::make_pair(11.0, 6.0));

    show->clearAll();
    auto missing = show->addMissingPicture(wxFileName("/gone/lost.jpg"), 4, -1, true);
    picture(show, 4, 8, "B.jpg");
    show->relayout(nullptr, 4, 1, false, true, false);
    // The dummy stands for the file that was not found and remembers its name, which is written to
    // the project, so that saving does not lose the reference.
    const auto named = vesk::dynamicCast<med::CTrackListBoxPictureMissingItem>(missing.get())->getMissingFile();
    CRecordingWriter kept;
    show->writeTracklist(&kept);
    ASSERT_EQ(kept.of("picture").size(), 2u);
    EXPECT_EQ(kept.of("picture")[0].file, named.GetFullName());
    // With missing pictures ignored the dummy is left out altogether. The setting is in the global
    // app and is put back at the end of the test.
    app->setMissingPicturesIgnored(true);
    CRecordingWriter ignoring;
    show->writeTracklist(&ignoring);
    ASSERT_EQ(ignoring.of("picture").size(), 1u);
    EXPECT_EQ(ignoring.of("picture")[0].file, "B.jpg");
    app->setMissingPicturesIgnored(false);
}

// A picture without its own movement gets one of the settings' kind, computed for a 256-pixel frame of
// the project's shape and its thumbnail; the item itself keeps none.
TEST_F(TrackList, WriterGivesAPictureWithoutMovementTheSettingsKindWithItsRectangles) {
    auto tall = picture(show, 0, 5, "tall.jpg");
    auto own = picture(show, 5, 10, "own.jpg");
    // The thumbnail is handed over in the same event the worker would send. Its 96 by 144 pixels
    // are a tall picture in a wide frame, so a zoom without border has to move up or down.
    med::CTrackListBoxItemResolverCommandEvent thumbnail(tall);
    thumbnail.addThumbnail(0, wxImage(96, 144));
    tall->setThumbnails(thumbnail);
    auto custom = vesk::create<med::CKenBurnsParams>(med::kbet_custom);
    custom->setStart(0.1, 0.2, 0.3);
    own->setKenBurnsParams(custom);
    settings->setKenBurnsKind(med::kbet_zoomnoborder);
    CRecordingWriter writer;
    show->writeTracklist(&writer);
    ASSERT_EQ(writer.kenBurns.size(), 2u);
    auto made = vesk::dynamicCast<med::CKenBurnsParams>(writer.kenBurns[0]);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getType(), med::kbet_zoomnoborder);
    EXPECT_FALSE(tall->getKenBurnsParams()) << "the item keeps none";
    const int width = med::scaleForDpi(256);
    med::KenBurnsTriple start, end;
    // The expected values come from the same function the program uses, so the test checks which
    // sizes go into it: a frame 256 pixels wide, its height from the project's aspect ratio, and
    // the size of the thumbnail.
    med::computeKenBurnsRectangles(width, int(width / app->getAspectRatioValue()), 96, 144, 1, start, end);
    // Were start and end the same, the comparisons below would hold for many wrong results too.
    EXPECT_NE(start.y, end.y) << "a zoom without border moves";
    EXPECT_DOUBLE_EQ(made->getStartY(), start.y);
    EXPECT_DOUBLE_EQ(made->getEndY(), end.y);
    EXPECT_DOUBLE_EQ(made->getStartZ(), start.z);
    EXPECT_DOUBLE_EQ(made->getEndX(), end.x);
    EXPECT_EQ(writer.kenBurns[1].get(), custom.get()) << "its own movement is handed on as it is";
}

// A clip left out of the writer's calls would be gone from the saved project.
TEST_F(TrackList, WriterKeepsClipsWithTheirCutsInTimeOrder) {
    picture(show, 0, 4, "A.jpg");
    auto clip = vesk::create<med::CTrackListBoxVideoClipItem>(show, show->getPictureRow().get(),
                                                              wxFileName("/clips/walk.mp4"), 5, 17);
    clip->setStart(0.5);
    // The two cuts, one of 1 s and one of 1.5 s, must come through as they are; the length written
    // is the clip's place on the time line, 17 - 5 = 12, not shortened by them once more.
    clip->setCuts({{1, 2}, {5, 6.5}});
    show->getPictureRow()->addItem(clip);
    picture(show, 18, 22, "B.jpg");
    CRecordingWriter writer;
    show->writeTracklist(&writer);
    // No layout was run, so there are no transitions, and the three calls are the picture, the
    // clip and the picture in time order.
    ASSERT_EQ(writer.calls.size(), 3u);
    EXPECT_EQ(writer.calls[1].kind, "video");
    EXPECT_EQ(writer.calls[1].file, "walk.mp4");
    EXPECT_DOUBLE_EQ(writer.calls[1].a, 5) << "its place on the time line";
    EXPECT_DOUBLE_EQ(writer.calls[1].b, 0.5) << "its start in the file";
    EXPECT_DOUBLE_EQ(writer.calls[1].c, 12);
    EXPECT_EQ(writer.videoCuts, (med::Cuts{{1, 2}, {5, 6.5}}));
    EXPECT_EQ(writer.calls[2].kind, "picture");
}

TEST_F(TrackList, WriterRecordingsAndCredits) {
    picture(show, 0, 10);
    auto known = vesk::create<med::CMusicItem>(wxFileName("/rec/known.wav"), 0, 0.25);
    // The recording manager belongs to the global app, so its list is emptied before and after the
    // test. Only one of the two recordings is made known to it.
    app->getRecordingManager()->clearList();
    app->getRecordingManager()->addRecording(known);
    musicItem(show, Kind::Recording, "/rec/known.wav", 1, 3);
    musicItem(show, Kind::Recording, "/rec/unknown.wav", 4, 6);
    credits(show, 0, 1, 0, 2);
    music->setMusicOnStartCredits(false);
    CRecordingWriter writer;
    show->writeTracklist(&writer);
    const auto recordings = writer.of("recording");
    ASSERT_EQ(recordings.size(), 2u);
    // The level comes from the manager's entry with the same file, 0.25, and not from the item's
    // own entry, which has 0.5. For a recording the manager does not know it is 1.
    EXPECT_DOUBLE_EQ(recordings[0].c, 0.25);
    EXPECT_DOUBLE_EQ(recordings[1].c, 1.0) << "an unknown recording plays at its own level";
    ASSERT_EQ(writer.of("credits").size(), 1u);
    // The 1 is the flag for no music, which follows from the setting for the opening credits.
    EXPECT_EQ(writer.of("credits")[0].c, 1.0);
    app->getRecordingManager()->clearList();
}

// ---- painting

wxColour pixel(const wxBitmap& bitmap, int x, int y) {
    // Converts the whole bitmap for one pixel. That is good enough for single checks; the ruler
    // tests, which look at many pixels, convert once and read the image themselves.
    wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Paints the list off screen by its own drawing routine, so the tests need not read the screen and
// do not depend on what covers the window.
wxBitmap paint(med::CTrackListBox* list) {
    const wxSize size = list->GetClientSize();
    wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
    wxMemoryDC dc(bitmap);
    list->paintContent(dc);
    // The bitmap has to be taken out of the memory DC before it is used elsewhere; wxWidgets does
    // not allow it to be read or selected into another DC while it is still in this one.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

TEST_F(TrackList, MarkersAtZero) {
    picture(plain, 0, 10);
    plain->setZoom(25);
    const auto at0 = plain->timePositions(0).at(0);
    // 60 pixels below the top of the ruler's position, to hit the marker's line and not a label.
    const int y = int(at0.y) + 60;
    const wxColour play = vesk::getGlobal<med::CSkinManager>()->getColour(5);
    const wxColour edit = vesk::getGlobal<med::CSkinManager>()->getColour(6);
    // The play marker is not drawn at 0, its place of rest, while the edit marker is drawn there.
    // The play marker at 2 has to be seen again.
    plain->setMarker(0, 0);
    plain->setMarker(2, 0);
    EXPECT_NE(pixel(paint(plain), int(at0.x), y), play);
    plain->setMarker(1, 0);
    EXPECT_EQ(pixel(paint(plain), int(at0.x), y), edit);
    plain->setMarker(0, 2);
    const auto at2 = plain->timePositions(2).at(0);
    EXPECT_EQ(pixel(paint(plain), int(at2.x), y), play);
}

TEST_F(TrackList, RulerLabelsEveryFifthSecond) {
    picture(plain, 0, 30);
    plain->setZoom(25);
    const wxBitmap bitmap = paint(plain);
    const wxImage image = bitmap.ConvertToImage();
    const wxColour text = vesk::getGlobal<med::CSkinManager>()->getColour(26);
    // Counts the pixels in exactly the text's colour in a box 13 pixels wide and 14 high around
    // the time. At 25 pixels for a second the box is about half a second wide, so at 2.5 it does
    // not reach the labels at 0 and 5.
    auto inked = [&](double t) {
        const int cx = int(plain->timePositions(t).at(0).x);
        int n = 0;
        for (int x = cx - 6; x <= cx + 6; ++x)
            for (int y = 4; y < 18; ++y)
                if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == text) ++n;
        return n;
    };
    EXPECT_GT(inked(5), 0);
    EXPECT_GT(inked(10), 0);
    EXPECT_EQ(inked(2.5), 0);
    EXPECT_EQ(inked(7.5), 0);
}

// Zoomed in so far that the window shows two seconds, every second is labelled: else the view would show no
// time at all.
TEST_F(TrackList, RulerLabelsEverySecondWhenTheViewShowsLessThanFive) {
    picture(plain, 0, 30);
    // With 2 or 4 s in view the full seconds are labelled and the halves are not; with 40 s in
    // view only every fifth second is, so 2 has no label and 5 has one.
    const struct {
        double secondsShown;
        double t;
        bool labelled;
    } cases[] = {{2, 1, true}, {2, 1.5, false}, {4, 2, true}, {40, 2, false}, {40, 5, true}};
    const wxColour text = vesk::getGlobal<med::CSkinManager>()->getColour(26);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.secondsShown << " s shown, at " << c.t);
        // The zoom is in pixels for a second, so the width divided by the seconds wanted makes the
        // view show just that many.
        plain->setZoom(plain->GetClientSize().GetWidth() / c.secondsShown);
        const wxImage image = paint(plain).ConvertToImage();
        const int cx = int(plain->timePositions(c.t).at(0).x);
        int n = 0;
        for (int x = cx - 6; x <= cx + 6; ++x)
            for (int y = 4; y < 18; ++y)
                if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == text) ++n;
        EXPECT_EQ(n > 0, c.labelled);
    }
}

TEST_F(TrackList, SnapHintBarOnlyForSubtitles) {
    picture(plain, 0, 10);
    const wxSize size = plain->GetClientSize();
    const int bar = plain->getScrollBar()->GetSize().GetHeight();
    // Right of the texts and left of the zoom buttons.
    auto barPixel = [&] { return pixel(paint(plain), size.GetWidth() - 60, size.GetHeight() - bar - 3); };
    // The colour without any hint, against which the later ones are compared; its exact value
    // depends on the skin.
    const wxColour plainBottom = barPixel();
    plain->emptyDrag(musicRow(plain));
    EXPECT_EQ(barPixel(), plainBottom) << "no hint while music is dragged";
    plain->endDrag(true);
    plain->emptyDrag(plain->getSubtitleRowIndex());
    const wxColour hinted = barPixel();
    plain->endDrag(true);
    // The channels are compared and not an exact colour, since the bar may be blended with what
    // lies beneath it.
    EXPECT_GT(hinted.Red(), hinted.Green() + 60) << "the red snap hint bar";
    // A hint text set from outside shows the bar without any drag, in the colour given; an empty
    // text takes it away.
    plain->setHintText("Hint");
    plain->setHintColour(wxColour(0, 0, 255));
    const wxColour blue = barPixel();
    EXPECT_GT(blue.Blue(), blue.Red() + 60);
    plain->setHintText("");
    EXPECT_EQ(barPixel(), plainBottom);
}

TEST_F(TrackList, TimeCursorLabelTurnsAtTheLeftEdge) {
    picture(plain, 0, 60);
    plain->setZoom(25);
    // The label's colour and width are read from the skin's own picture, so the test does not
    // repeat values that are written elsewhere.
    wxImage back(wxString((g_root / "skin" / "timeline_marking_select.png").string()));
    ASSERT_TRUE(back.IsOk());
    const wxColour face(back.GetRed(0, 0), back.GetGreen(0, 0), back.GetBlue(0, 0));
    const int w = back.GetWidth();
    // Near the left edge the label stands right of the line, elsewhere left of it.
    plain->pointerAt(wxPoint(10, 5));
    const wxBitmap nearEdge = paint(plain);
    // At x = 10 there is no room for the label on the left, so it covers 10 to 10 + w. At x = 300
    // it lies on the left of the line, and the mirrored point on the right must not have its
    // colour.
    EXPECT_EQ(pixel(nearEdge, 10 + w - 2, 3 + back.GetHeight() - 2), face);
    plain->pointerAt(wxPoint(300, 5));
    const wxBitmap inside = paint(plain);
    EXPECT_EQ(pixel(inside, 300 - w + 1, 3 + back.GetHeight() - 2), face);
    EXPECT_NE(pixel(inside, 300 + w - 2, 3 + back.GetHeight() - 2), face);
}

TEST_F(TrackList, LabelBoxTexts) {
    auto document = vesk::create<graphics::CGraphicDocument>();
    document->addElement(vesk::create<graphics::CGraphicText>());
    auto shortOne = vesk::create<Subtitle>(nullptr, nullptr, document, 0, 2, false);
    shortOne->setLabel("Hello");
    // On a subtitle as short as 2 s the label adds the length; at 3 s the text stands alone.
    EXPECT_EQ(med::CTrackListBox::labelBoxText(shortOne.get()), "Hello (2.0s)");
    auto longOne = vesk::create<Subtitle>(nullptr, nullptr, document, 0, 3, false);
    longOne->setLabel("Hello");
    EXPECT_EQ(med::CTrackListBox::labelBoxText(longOne.get()), "Hello");
    // A picture and a song whose names hold a byte that is not UTF-8 show a replacement character there.
    const wxString kept = med::fileNameText("caf\xE9");
    EXPECT_EQ(med::CTrackListBox::labelBoxText(picture(plain, 0, 5, kept + ".jpg").get()),
              wxString::FromUTF8("caf\xEF\xBF\xBD"));
    EXPECT_EQ(musicItem(plain, Kind::Music, "/music/" + kept + ".mp3", 0, 5)->getDisplayName(),
              wxString::FromUTF8("caf\xEF\xBF\xBD"));
}

TEST_F(TrackList, ZoomButtonsLayoutAndClick) {
    med::CTrackListBoxButtonControls controls(nullptr);
    wxBitmap face(24, 24);
    controls.addButton(vesk::create<med::CTrackListBoxButton>(frame, med::kZoomInId, face, face));
    controls.addButton(vesk::create<med::CTrackListBoxButton>(frame, med::kZoomOutId, face, face));
    controls.layout(wxSize(500, 200));
    // The buttons are set into the lower right corner and go on to the left: 500 - 24 = 476, then
    // 476 - 24 = 452, both at 200 - 24 = 176.
    EXPECT_EQ(controls.getButtons()[0]->getRect().GetPosition(), wxPoint(476, 176));
    EXPECT_EQ(controls.getButtons()[1]->getRect().GetPosition(), wxPoint(452, 176));
    // The button covers 476 to 500, so the point at 500 is its far border, which counts as inside.
    // A miss afterwards has to clear the hovered button.
    EXPECT_TRUE(controls.updateHover(wxPoint(500, 200))) << "the border line still hits";
    EXPECT_FALSE(controls.updateHover(wxPoint(10, 10)));
    EXPECT_EQ(controls.getHovered(), nullptr);
}

// ---- one transition for all slides

// Counts the picture row's laid-out notices that reach the window it is pushed on.
class CLaidOutCounter : public wxEvtHandler {
public:
    bool ProcessEvent(wxEvent& event) override {
        // The notice has no event type of its own and is known by its id. It is counted and then
        // passed on, so the window behind still handles it as usual.
        if (event.GetEventType() == wxEVT_NULL && event.GetId() == med::kPictureRowLaidOutId) ++count;
        return wxEvtHandler::ProcessEvent(event);
    }
    int count = 0;
};

std::vector<std::pair<double, double>> transitionSpans(med::CTrackListBox* list) {
    std::vector<std::pair<double, double>> spans;
    const auto& row = list->getPictureRow();
    for (int i = 0; i < row->getItemCount(); ++i)
        if (dynamic_cast<med::CTrackListBoxVideoTransitionItem*>(row->getItem(i).get()))
            spans.emplace_back(row->getItem(i)->getFrom(), row->getItem(i)->getTo());
    // Sorted by time, so that the comparison does not depend on the order in the row.
    std::sort(spans.begin(), spans.end());
    return spans;
}

TEST_F(TrackList, OneTransitionForAllSlides) {
    using Spans = std::vector<std::pair<double, double>>;
    // For lengths of 5, 4 and 6 s and a transition of 1 s the slides overlap by that second: 0..5,
    // 4..8, 7..13, with the transitions at 4..5 and 7..8. A last slide of 1.5 s is too short to
    // take part in one, so the two slides merely meet at 5.
    struct Case {
        std::vector<double> lengths;
        double t;
        Spans slides, transitions;
    } cases[] = {
        {{5, 4, 6}, 1, {{0, 5}, {4, 8}, {7, 13}}, {{4, 5}, {7, 8}}},
        {{5, 1.5}, 1, {{0, 5}, {5, 6.5}}, {}},
        {{3}, 1, {{0, 3}}, {}},
        // The last slide carries one transition only: 2 s is enough after a middle slide of 4 s.
        {{4, 4, 2}, 1, {{0, 4}, {3, 7}, {6, 8}}, {{3, 4}, {6, 7}}},
    };
    auto x = effect("X");
    for (const Case& c : cases) {
        show->clearAll();
        // Out of order and apart, with stale transitions between them.
        std::vector<vesk::P<med::CTrackListBoxPictureItem>> slides(c.lengths.size());
        // Counts down with an unsigned index: the test comes before the decrement, so the loop
        // ends after 0 without running below it. The slides are thus added last to first, at 41,
        // 21 and 1.
        for (size_t i = c.lengths.size(); i-- > 0;)
            slides[i] = picture(show, 20.0 * double(i) + 1, 20.0 * double(i) + 1 + c.lengths[i]);
        transition(show, 50, 52);
        transition(show, 70, 71);
        CLaidOutCounter counter;
        // The counter lives on the stack and has to be popped before its block ends; wxWidgets
        // asserts when a handler is destroyed while it is still in a window's chain.
        // PopEventHandler does not delete it by default.
        frame->PushEventHandler(&counter);
        show->applyTransitionToAll(x, c.t);
        vesk::test::pumpEvents([&] { return counter.count > 0; }, 50, true);
        frame->PopEventHandler();
        // One change of all the slides is to give one notice, however many items it moves and
        // makes.
        EXPECT_EQ(counter.count, 1);
        Spans got;
        for (auto& slide : slides) got.push_back(span(slide));
        EXPECT_EQ(got, c.slides) << c.lengths.size() << " slides";
        EXPECT_EQ(transitionSpans(show), c.transitions) << c.lengths.size() << " slides";
        const auto& row = show->getPictureRow();
        for (int i = 0; i < row->getItemCount(); ++i)
            if (auto* made = dynamic_cast<med::CTrackListBoxVideoTransitionItem*>(row->getItem(i).get())) {
                EXPECT_EQ(made->getLayer(), 1000);
                EXPECT_EQ(made->getPlugin(), x);
            }
        // The effect and its length also become the list's stored defaults, which later layouts
        // use.
        EXPECT_EQ(show->getDefaultTransition(), x);
        EXPECT_DOUBLE_EQ(show->getTransitionDuration(), c.t);
    }
}

TEST_F(TrackList, WithoutAnEffectTheSlidesMeetAndARelayoutStillWorks) {
    auto s1 = picture(show, 10, 15), s2 = picture(show, 0, 4), s3 = picture(show, 30, 36);
    // The slides are put in the order of their starts, 0, 10 and 30, and closed up. Without an
    // effect the transitions between them have no length: 4 to 4 and 9 to 9.
    show->applyTransitionToAll(nullptr, 2);
    EXPECT_EQ(span(s2), std::make_pair(0.0, 4.0));
    EXPECT_EQ(span(s1), std::make_pair(4.0, 9.0));
    EXPECT_EQ(span(s3), std::make_pair(9.0, 15.0));
    EXPECT_EQ(transitionSpans(show), (std::vector<std::pair<double, double>>{{4, 4}, {9, 9}}));
    EXPECT_EQ(show->getDefaultTransition(), nullptr);
    // The stored defaults lay the row out again: three slides, two transitions of the stored length.
    show->relayoutStored(false, true);
    const auto& row = show->getPictureRow();
    EXPECT_EQ(row->getItemCount(), 5);
    EXPECT_EQ(transitionSpans(show).size(), 2u);
    // Items that start at the same time are allowed, but none may start before its predecessor;
    // transitions without a length are where the order could go wrong.
    for (int i = 0; i + 1 < row->getItemCount(); ++i)
        EXPECT_LE(row->getItem(i)->getFrom(), row->getItem(i + 1)->getFrom()) << i;
    EXPECT_EQ(s2->getNumber(), 1);
    EXPECT_EQ(s1->getNumber(), 2);
    EXPECT_EQ(s3->getNumber(), 3);
}

// Subtitles that follow their slides through a new layout take lanes for where they lie now: two that
// met when the slides touched part when a transition comes between them, and the other way round.
TEST_F(TrackList, SubtitlesFollowingTheirSlidesTakeTheirLanesAgain) {
    struct Case {
        double transitionBefore, transitionAfter;
        int laneOfSecond, rowHeight;
    };
    // Without a transition the slides are 0..4 and 4..8, and so are the subtitles. Sharing the
    // time 4 is enough to count as meeting, so the second takes lane 1 and the row is 36 high.
    // With a second between them the second one starts at 5, and one lane of 18 is enough.
    for (const Case& c : {Case{0, 1, 0, 18}, Case{1, 0, 1, 36}}) {
        SCOPED_TRACE(testing::Message() << c.transitionBefore << " -> " << c.transitionAfter);
        show->clearAll();
        auto s1 = picture(show, 0, 4), s2 = picture(show, 4, 8);
        show->relayout(nullptr, 4, c.transitionBefore, false, true, false);
        auto a = subtitle(show, s1->getFrom(), s1->getTo());
        auto b = subtitle(show, s2->getFrom(), s2->getTo());
        ASSERT_EQ(b->getLane(), c.transitionBefore == 0 ? 1 : 0);
        show->relayout(nullptr, 4, c.transitionAfter, false, false, false);
        EXPECT_EQ(span(a), span(s1));
        EXPECT_EQ(span(b), span(s2));
        EXPECT_EQ(a->getLane(), 0);
        EXPECT_EQ(b->getLane(), c.laneOfSecond);
        EXPECT_EQ(show->getSubtitleRow()->getHeight(), c.rowHeight);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The skin's pictures are PNG files, which wxImage can read only after the handlers are there.
    wxInitAllImageHandlers();
    // GTK chooses its backend when it starts, so this has to be set before wxWidgets is
    // initialised. The private server speaks X11, and so do the xdotool commands, which would not
    // reach a Wayland window.
    setenv("GDK_BACKEND", "x11", 1);
    // Stays alive until main returns, so the server is there for the whole run.
    vesk::test::CPrivateDisplay display;
    bool listing = false;
    // Listing the tests, as a build does to find them, opens no window, so no server is started
    // for it.
    for (int i = 1; i < argc; ++i) listing = listing || std::string(argv[i]).find("gtest_list_tests") != std::string::npos;
    if (!listing) {
        if (display.start()) {
            // Set in the environment and not passed along, since the commands started with system,
            // xdotool among them, need the same display.
            setenv("DISPLAY", display.name().c_str(), 1);
            // The authority file belongs to the user's own server; it is left out for the private
            // one.
            unsetenv("XAUTHORITY");
        } else {
            // Without a private server the tests still run, on the display already set in the
            // environment, where their windows and pointer gestures become visible.
            fprintf(stderr, "cannot start a private Xvfb; using the display given\n");
        }
    }
    return med::test::runInPrivateHome(argc, argv, "med_tracklist_test", g_root);
}
