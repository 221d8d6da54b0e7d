// Menu pages turned into movie descriptions: still layers, movie layers, black frames and merges.
#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <string>
#include <vector>

#include "graphics/ImageElement.h"
#include "graphics/Shape.h"
#include "graphics/WxText.h"
#include "graphics_test_support.h"
#include "moviedisc/menu/InfileCreator.h"

using namespace graphics;
namespace mi = ::moviedisc::infilexml;

namespace {

// Builds small pages of stills and movies, runs CInfileCreator::create on them and checks the
// tracks that come out or what the factory was handed. Factory stands between page and creator:
// its sortElement decides which layer an element joins, its fillMovieElement supplies a movie's
// tracks, and it records the callbacks for the tests. sources() then flattens the video tracklist
// into filter paths and element names, so an expected result reads from the bottom item up. The
// environment registered here belongs to the test framework, which sets it up before the first
// test runs.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("moviedisc_menu_test"));

// A movie element of a menu page.
class CMovieImage : public CGraphicImage, public virtual graphics::moviedisc::IElement {};

// At 20, 40 and 60 these 10-wide squares do not overlap, and each covers just a small part of the
// page.
vesk::P<CGraphicElement> still(double cx) {
    auto s = vesk::create<CGraphicShape>();
    s->setCenter(cx, 10);
    s->setSize(10, 10);
    s->setBrush(*wxRED_BRUSH);
    return s;
}

// Centre 45 and height 90 span the content box of page() from top to bottom, so the width decides
// how much is covered: movie(80, 160) runs from x 0 to 160 and fills the page.
vesk::P<CGraphicElement> movie(double cx, double w) {
    auto m = vesk::create<CMovieImage>();
    m->setCenter(cx, 45);
    m->setSize(w, 90);
    return m;
}

// Movie elements get a layer each, stills share one; a separator puts the next still into a new layer.
struct Factory : vesk::CObject, graphics::moviedisc::IInfileFactory {
    // Matched by address, so a test must put the very object here that it also puts on the page;
    // an equal still made separately would not count.
    std::vector<vesk::P<CGraphicElement>> separators;
    std::vector<std::string> calls;
    std::vector<CMatrixD> placements;
    // Bare pointers for comparing with a known store or with null; the factory does not keep the
    // stores alive.
    std::vector<IResourceOutputStore*> stores;
    bool movieFillsFrame = false;
    bool movieWithoutTracks = false;

    // A separator opens a new still layer even where one exists. The early return keeps it from
    // being added a second time below.
    void sortElement(graphics::moviedisc::IInfileCreator*, CGraphicLayers* layers, const vesk::P<CGraphicElement>& e,
                     const CRectD&) override {
        calls.push_back("sort");
        for (const auto& s : separators)
            if (s.get() == e.get()) {
                layers->addLayer(0)->addElement(e);
                return;
            }
        const bool isMovie = dynamic_cast<graphics::moviedisc::IElement*>(e.get()) != nullptr;
        layers->layerFor(isMovie ? 1 : 0)->addElement(e);
    }
    // The call and the placement are recorded before the early return, so a test can still examine
    // the placement of a movie that yields no tracks.
    void fillMovieElement(graphics::moviedisc::IInfileCreator*, CGraphicDocument*, mi::CEffect* effect,
                          const vesk::P<CGraphicElement>& e, const CMatrixStack& placement, double duration,
                          const CPointD& target) override {
        calls.push_back("fill");
        placements.push_back(placement.current);
        if (movieWithoutTracks) return;
        auto track = vesk::create<mi::CTrack>(0, 0.0, duration);
        auto video = vesk::create<mi::CVideo>(0.0, duration, vesk::String());
        video->setInfileId(vesk::String(u"movie"));
        track->setItem(video);
        if (!movieFillsFrame) {
            // Half the width and height at an offset leave part of the frame uncovered. Without
            // these calls the track keeps its default rectangle, which the creator takes as
            // filling the frame.
            track->setX(0.25), track->setY(0.1), track->setWidth(0.5), track->setHeight(0.5);
        }
        effect->addTrack(track);
    }
    void authoringFilterMade(mi::CAuthoringFilter*, IResourceOutputStore* store) override {
        calls.push_back("authoring");
        stores.push_back(store);
    }
};

// Track indexes must match their positions, counted from 0 without gaps. A filter is listed by its
// source path, anything else by its element name, so a CVideo shows up as "video".
std::vector<std::string> sources(const vesk::P<mi::CInfile>& infile) {
    std::vector<std::string> out;
    auto list = infile->getVideoTracklist();
    for (int32_t i = 0; i < list->getTrackCount(); ++i) {
        EXPECT_EQ(list->getTrack(i)->getIndex(), i);
        auto item = list->getTrack(i)->getItem();
        if (auto* filter = dynamic_cast<mi::CFilter*>(item.get())) out.push_back(filter->getSource().toStdString());
        else out.push_back(item->getElementName().toStdString());
    }
    return out;
}

// Gives null when no parameter has the name, and also when the one found is not a T, since the
// dynamic_cast then fails.
template <class T>
vesk::P<T> parameter(mi::CFilter* filter, const char* name) {
    for (const auto& p : filter->getParameters())
        if (p->getName().toStdString() == name) return vesk::P<T>::share(dynamic_cast<T*>(p.get()));
    return nullptr;
}

const std::string kAuthoring = "authoringfilter/filter_authoring.filter";
const std::string kMerge = "mergefilter/filter_merge.filter";
const std::string kBlack = "blackframefilter/filter_blackframe.filter";

vesk::P<CGraphicDocument> page(std::initializer_list<vesk::P<CGraphicElement>> elements) {
    auto doc = vesk::create<CGraphicDocument>();
    doc->setContentBox(CRectD(0, 0, 160, 90));
    for (const auto& e : elements) doc->addElement(e);
    return doc;
}

}  // namespace

// The stills at 20 and 40 share the first layer; the one at 60 is the separator and gets a second,
// so three elements give two authoring filters.
TEST(InfileCreator, StillLayersBecomeAuthoringFiltersCarryingThePage) {
    auto second = still(60);
    auto factory = vesk::create<Factory>();
    factory->separators = {second};
    auto doc = page({still(20), still(40), second});
    auto creator = vesk::create<graphics::moviedisc::CInfileCreator>(doc, factory);
    auto infile = creator->create(10, CPointD(720, 576));
    EXPECT_EQ(infile->getVideoTracklist()->getListId().toStdString(), "video");
    EXPECT_DOUBLE_EQ(infile->getVideoTracklist()->getDuration(), 10);
    EXPECT_EQ(infile->getAudioTracklist()->getListId().toStdString(), "audio");
    ASSERT_EQ(infile->getAudioTracklist()->getTrackCount(), 1);
    EXPECT_NE(dynamic_cast<mi::CSilentAudio*>(infile->getAudioTracklist()->getTrack(0)->getItem().get()), nullptr);
    EXPECT_DOUBLE_EQ(infile->getAudioTracklist()->getTrack(0)->getDuration(), 10);
    EXPECT_EQ(sources(infile), (std::vector<std::string>{kAuthoring, kAuthoring}));
    // The whole page is sorted before the first filter is made; the two phases do not alternate.
    EXPECT_EQ(factory->calls, (std::vector<std::string>{"sort", "sort", "sort", "authoring", "authoring"}));
    // Without a store of its own the creator's store refers to files by name.
    ASSERT_EQ(factory->stores.size(), 2u);
    EXPECT_NE(factory->stores[0], nullptr);
    auto* first = dynamic_cast<mi::CFilter*>(infile->getVideoTracklist()->getTrack(0)->getItem().get());
    auto* next = dynamic_cast<mi::CFilter*>(infile->getVideoTracklist()->getTrack(1)->getItem().get());
    // The bottom layer has nothing beneath it and is marked as having no alpha; the layer above
    // must keep its transparency for the first to show through.
    EXPECT_TRUE(parameter<mi::CBoolean>(first, "noalpha")->getValue());
    EXPECT_FALSE(parameter<mi::CBoolean>(next, "noalpha")->getValue());
    EXPECT_EQ(parameter<mi::CString>(first, "skinpath")->getValue().toStdString(), "");
    // The page data is the layer as a graphic document with the page's content box.
    std::vector<unsigned char> bytes;
    // The parameter holds an XML document as base64 text. The stream reads the bytes in place, so
    // the vector has to outlive it, and the ASSERTs end the test before GetRoot() is used on a
    // document that did not load.
    const std::string data = parameter<mi::CPassThrough>(first, "plugindata")->getValue().toStdString();
    ASSERT_TRUE(decodeBase64(data.data(), data.size(), bytes));
    wxXmlDocument xml;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    ASSERT_TRUE(xml.Load(in));
    EXPECT_EQ(xml.GetRoot()->GetName(), "graphicdocument");
    auto reread = vesk::create<CGraphicDocument>();
    auto store = vesk::create<CBase64Resources>();
    reread->readXml(xml.GetRoot(), store.get());
    // The data holds the layer's own elements, the stills at 20 and 40, and not the separator at
    // 60.
    EXPECT_EQ(reread->getCount(), 2);
    EXPECT_TRUE(reread->hasContentBox());
    EXPECT_DOUBLE_EQ(reread->getContentBox().width, 160);
}

// A merge joins the video just added with what lies below it. For two movies, black frame and
// video are merged into one picture; the next video is then again the second item, so a second
// merge follows.
TEST(InfileCreator, MovieLayersAreMergedOnceTwoItemsAreStacked) {
    struct Case {
        const char* name;
        std::vector<bool> movies;  // the page's elements in order: movie or still
        std::vector<std::string> expected;
    };
    const std::string video = "video";
    // In the last case the still's authoring filter follows the video directly, with no merge
    // before or after it.
    const std::vector<Case> cases = {
        {"two movies", {true, true}, {kBlack, video, kMerge, video, kMerge}},
        {"still then two movies", {false, true, true}, {kAuthoring, video, kMerge, video, kMerge}},
        {"one movie over a still", {false, true}, {kAuthoring, video, kMerge}},
        {"a movie then a still", {true, false}, {kBlack, video, kAuthoring}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = page({});
        // Movies are 80 wide and centred at 40, 80 or 120 by their place in the list, so they stay
        // inside the 160-wide page: the third covers x 80 to 160.
        for (size_t i = 0; i < c.movies.size(); ++i) doc->addElement(c.movies[i] ? movie(40 + 40 * i, 80) : still(20));
        auto factory = vesk::create<Factory>();
        auto creator = vesk::create<graphics::moviedisc::CInfileCreator>(doc, factory);
        EXPECT_EQ(sources(creator->create(10, CPointD(720, 576))), c.expected);
    }
}

// The element covers the whole page in both rounds, so the difference comes from the rectangle of
// the track the factory adds and not from the element's size.
TEST(InfileCreator, AFullFrameMovieNeedsNoBlackFrame) {
    for (const bool fills : {true, false}) {
        auto factory = vesk::create<Factory>();
        factory->movieFillsFrame = fills;
        auto creator = vesk::create<graphics::moviedisc::CInfileCreator>(page({movie(80, 160)}), factory);
        const auto made = sources(creator->create(5, CPointD(720, 576)));
        // Under the black frame the movie is the second item: a closing merge lays it over the frame.
        const std::vector<std::string> expected =
            fills ? std::vector<std::string>{"video"} : std::vector<std::string>{kBlack, "video", kMerge};
        EXPECT_EQ(made, expected);
    }
    // A movie without tracks always gets the black frame.
    auto factory = vesk::create<Factory>();
    factory->movieWithoutTracks = true;
    auto creator = vesk::create<graphics::moviedisc::CInfileCreator>(page({movie(80, 160)}), factory);
    EXPECT_EQ(sources(creator->create(5, CPointD(720, 576))), std::vector<std::string>{kBlack});
    // The placement scales the content box onto the target: 720 / 160 and 576 / 90.
    ASSERT_EQ(factory->placements.size(), 1u);
    // The factors 4.5 and 6.4 differ, so the page is stretched to the target and does not keep its
    // proportions. Mapping the far corner checks both at once: 160 * 4.5 = 720 and 90 * 6.4 = 576.
    const CPointD corner = CMatrixD::transformPoint(factory->placements[0], CPointD(160, 90));
    EXPECT_NEAR(corner.x, 720, 1e-9);
    EXPECT_NEAR(corner.y, 576, 1e-9);
}

// The creator skips the element without asking the factory to fill it, and the layer leaves no
// black frame behind either.
TEST(InfileCreator, AMovieLayerWithoutAMovieElementAddsNothing) {
    // A plain picture sorted into a movie layer.
    struct PlainInMovieLayer : Factory {
        void sortElement(graphics::moviedisc::IInfileCreator*, CGraphicLayers* layers, const vesk::P<CGraphicElement>& e,
                         const CRectD&) override {
            layers->addLayer(1)->addElement(e);
        }
    };
    auto factory = vesk::create<PlainInMovieLayer>();
    auto creator = vesk::create<graphics::moviedisc::CInfileCreator>(page({still(20)}), factory);
    EXPECT_TRUE(sources(creator->create(5, CPointD(720, 576))).empty());
    EXPECT_TRUE(factory->placements.empty());
}

// The store has to be set before create(), which passes it to authoringFilterMade. Getting the
// same pointer back shows that the creator uses the given store itself and neither wraps it nor
// makes its own.
TEST(InfileCreator, AGivenResourceStoreReceivesThePage) {
    auto factory = vesk::create<Factory>();
    auto creator = vesk::create<graphics::moviedisc::CInfileCreator>(page({still(20)}), factory);
    auto store = vesk::create<CBase64Resources>();
    creator->setResourceStore(store);
    creator->create(5, CPointD(720, 576));
    ASSERT_EQ(factory->stores.size(), 1u);
    EXPECT_EQ(factory->stores[0], static_cast<IResourceOutputStore*>(store.get()));
}
