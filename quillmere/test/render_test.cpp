// Frames of a small show checked against what the time and layer rules make of it.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Movie.h"
#include "core/Render.h"

using namespace quillmere::core;

namespace {

constexpr int kGridW = 1600, kGridH = 1200;

// A PNG of w x h drawn by paint in a folder of its own.
template <class Paint>
std::string writePicture(const char* name, int w, int h, Paint paint) {
    // One folder per picture, all under the program's scratch folder, which goes when the program ends.
    static const struct SScratch {
        std::string path;
        ~SScratch() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    } scratch{[] {
        std::string dir = (std::filesystem::temp_directory_path() / "quillmere_render_XXXXXX").string();
        return std::string(mkdtemp(dir.data()) ? dir : "");
    }()};
    static int pictures = 0;
    const std::string folder = scratch.path + "/" + std::to_string(++pictures);
    std::filesystem::create_directories(folder);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    paint(cr);
    cairo_destroy(cr);
    std::string file = folder + "/" + name;
    cairo_surface_write_to_png(s, file.c_str());
    cairo_surface_destroy(s);
    return file;
}

// A 1600x1200 light picture with dark vertical lines every 100 px (x = 100k .. 100k+1).
std::string gridPicture() {
    static std::string path = writePicture("grid.png", kGridW, kGridH, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0.5);
        for (int x = 100; x < kGridW; x += 100) cairo_rectangle(cr, x, 0, 2, kGridH);
        cairo_fill(cr);
    });
    return path;
}

std::string kenBurnsTrack() {
    return "<track start=\"0\" duration=\"6\" index=\"-100000\" enabled=\"1\"><filter duration=\"6\" "
           "src=\"kenburns/filter_kenburns.filter\"><uri name=\"first\" value=\"file://" +
           gridPicture() +
           "\"/><string name=\"color\" value=\"#202020\"/><float name=\"endz\" value=\"0.275\"/></filter></track>";
}
const char* kBlankTrack =
    "<track start=\"5\" duration=\"5\" index=\"-99999\" enabled=\"1\"><filter duration=\"5\" "
    "src=\"blankfilter/filter_blank.filter\"><string name=\"backgroundType\" value=\"bt_singlecolor\"/>"
    "<string name=\"color\" value=\"#3366cc\"/></filter></track>";
const char* kCrossfadeTrack =
    "<track start=\"5\" duration=\"1\" index=\"0\" enabled=\"1\"><filter duration=\"1\" "
    "src=\"crossfade/transition_crossfade.m3danim\"/></track>";
const char* kFadeTracks =
    "<track start=\"0\" duration=\"1\" index=\"10000000\" enabled=\"1\"><filter duration=\"1\" "
    "src=\"fadefilter/filter_fade.filter\"><boolean name=\"fadein\" value=\"true\"/></filter></track>"
    "<track start=\"9\" duration=\"1\" index=\"10000001\" enabled=\"1\"><filter duration=\"1\" "
    "src=\"fadefilter/filter_fade.filter\"><boolean name=\"fadein\" value=\"false\"/></filter></track>";

std::string movie(const std::string& tracks) {
    return "<infile><videotracklist id=\"v\" duration=\"10\">" + tracks +
           "</videotracklist><audiotracklist id=\"a\" duration=\"10\"/></infile>";
}

struct Frame {
    int w, h;
    std::vector<uint8_t> px;
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * w + x) * 4]; }
    double mean() const {
        double sum = 0;
        for (size_t i = 0; i < px.size(); i += 4) sum += (px[i] + px[i + 1] + px[i + 2]) / 3.0;
        return sum / (px.size() / 4);
    }
};

Frame render(const std::string& tracks, double t, int w = 1280, int h = 720, int parNum = 1, int parDen = 1) {
    RenderSettings settings;
    settings.width = w, settings.height = h, settings.parNum = parNum, settings.parDen = parDen;
    Renderer renderer(parseMovie(movie(tracks)), settings);
    Frame f{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    renderer.renderFrame(t, f.px.data(), w * 4);
    return f;
}

// Largest channel difference between a frame and a per-pixel expectation.
template <class F>
int worst(const Frame& f, F expected) {
    int worst = 0;
    for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x)
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(f.at(x, y)[c]) - expected(x, y, c)));
    return worst;
}

bool isBand(const uint8_t* p) { return std::abs(p[0] - 0x20) <= 1 && std::abs(p[1] - 0x20) <= 1 && std::abs(p[2] - 0x20) <= 1; }

const std::string kShow = kenBurnsTrack() + kBlankTrack + kCrossfadeTrack + kFadeTracks;

}  // namespace

TEST(RenderTest, FadesAtBothEnds) {
    EXPECT_LT(render(kShow, 0.0).mean(), 2.0);
    const Frame half = render(kShow, 0.5);
    const Frame plain = render(kenBurnsTrack(), 0.5);
    EXPECT_LE(worst(half, [&](int x, int y, int c) { return int(std::lround(plain.at(x, y)[c] * 0.5)); }), 1);
    const Frame end = render(kShow, 9.5);
    EXPECT_LE(worst(end, [](int, int, int c) { return int(std::lround(c == 0 ? 0xcc * 0.5 : c == 1 ? 0x66 * 0.5 : 0x33 * 0.5)); }), 1);
}

TEST(RenderTest, KenBurnsBandsAndView) {
    struct Case {
        const char* name;
        double t;
        int w, h, parNum, parDen;
        int bandColumns;  // output columns of background on each side
    };
    const Case cases[] = {
        {"z 0: 160-px bands", 0.0, 1280, 720, 1, 1, 160},
        {"2 s: 64-px bands", 2.0, 1280, 720, 1, 1, 64},
        {"3 s: the view is 0.75 W wide, no bands", 3.0, 1280, 720, 1, 1, 0},
        {"PAL 16:9 pixels at 2 s: 1280 columns become 720", 2.0, 720, 576, 64, 45, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without the fades, so the bands are visible at 0 s.
        const Frame f = render(kenBurnsTrack(), c.t, c.w, c.h, c.parNum, c.parDen);
        const int y = c.h / 2 + 3;
        if (c.bandColumns > 0) {
            EXPECT_TRUE(isBand(f.at(c.bandColumns - 2, y)));
            EXPECT_TRUE(isBand(f.at(c.w - c.bandColumns + 1, y)));
            EXPECT_FALSE(isBand(f.at(c.bandColumns + 1, y)));
            EXPECT_FALSE(isBand(f.at(c.w - c.bandColumns - 2, y)));
        } else {
            EXPECT_FALSE(isBand(f.at(0, y)));
            EXPECT_FALSE(isBand(f.at(c.w - 1, y)));
        }
    }
    // At 3 s the picture is scaled by 0.8 about the centre: the line at x = 700 lands at column 560.
    const Frame f = render(kenBurnsTrack(), 3.0);
    int darkest = 0;
    for (int x = 540; x < 580; ++x)
        if (f.at(x, 360)[1] < f.at(darkest ? darkest : 540, 360)[1]) darkest = x;
    EXPECT_NEAR(darkest, 560.8, 1.0);
}

// Columns one pixel wide, black and white in turn, 3840x2160: any area filter makes them an even grey.
std::string stripesPicture() {
    static std::string path = writePicture("stripes.png", 3840, 2160, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        for (int x = 1; x < 3840; x += 2) cairo_rectangle(cr, x, 0, 1, 2160);
        cairo_fill(cr);
    });
    return path;
}

// Scaled down three and six times, point-like taps would land on one colour or the other column by column.
TEST(RenderTest, AScaledDownPictureIsAveragedNotSampled) {
    const std::string track = "<track start=\"0\" duration=\"6\" index=\"-100000\" enabled=\"1\"><filter duration=\"6\" "
                              "src=\"kenburns/filter_kenburns.filter\"><uri name=\"first\" value=\"file://" +
                              stripesPicture() + "\"/></filter></track>";
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{640, 360}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const Frame f = render(track, 1.0, w, h);
        int farthest = 0;
        for (int y = h / 4; y < h * 3 / 4; y += 7)
            for (int x = 2; x < w - 2; ++x) farthest = std::max(farthest, std::abs(int(f.at(x, y)[1]) - 128));
        EXPECT_LE(farthest, 3);
    }
}

TEST(RenderTest, StaticBackgroundKeepsTheBandsOfTheFullView) {
    std::string track = kenBurnsTrack();
    track.insert(track.find("</filter>"), "<boolean name=\"usestaticbackground\" value=\"true\"/>");
    // At 3 s the zoomed picture fills the frame; the static bands of z = 0 (160 px) stay.
    for (const double t : {0.0, 3.0, 5.9}) {
        SCOPED_TRACE(t);
        const Frame f = render(track, t);
        EXPECT_TRUE(isBand(f.at(158, 363)));
        EXPECT_TRUE(isBand(f.at(1121, 363)));
        EXPECT_FALSE(isBand(f.at(161, 363)));
        EXPECT_FALSE(isBand(f.at(1118, 363)));
    }
    EXPECT_FALSE(isBand(render(kenBurnsTrack(), 3.0).at(158, 363)));
}

TEST(RenderTest, ThemeShowsItsMoviesInTurn) {
    const auto blank = [](const char* colour) {
        return "<infile><videotracklist id=\"v\" duration=\"1\"><track start=\"0\" duration=\"1\" index=\"0\">"
               "<filter duration=\"1\" src=\"blankfilter/filter_blank.filter\"><string name=\"color\" value=\"" +
               std::string(colour) + "\"/></filter></track></videotracklist></infile>";
    };
    RenderSettings settings;
    settings.width = 64, settings.height = 36;
    settings.infileTexts = [&](const std::string& id) {
        return std::vector<std::string>{id == "red" ? blank("#ff0000") : id == "green" ? blank("#00ff00") : ""};
    };
    Renderer renderer(parseMovie(movie("<track start=\"0\" duration=\"10\" index=\"1\"><theme duration=\"8\" "
                                       "src=\"simple.theme\"><movie infile-id=\"red\"/><movie infile-id=\"green\"/>"
                                       "<movie infile-id=\"missing\"/></theme></track>")),
                      settings);
    std::vector<uint8_t> px(64 * 36 * 4);
    // Three movies share 8 s: red to 2.67 s, then green; the missing one shows black; past 8 s it holds.
    const struct {
        double t;
        int r, g;
    } marks[] = {{0.5, 255, 0}, {2.5, 255, 0}, {3.0, 0, 255}, {5.0, 0, 255}, {6.0, 0, 0}, {9.0, 0, 0}};
    for (const auto& m : marks) {
        renderer.renderFrame(m.t, px.data(), 64 * 4);
        EXPECT_EQ(px[(18 * 64 + 32) * 4 + 2], m.r) << m.t;
        EXPECT_EQ(px[(18 * 64 + 32) * 4 + 1], m.g) << m.t;
    }
}

TEST(RenderTest, CrossfadeMixesOutgoingAndIncoming) {
    const Frame mixed = render(kShow, 5.5);
    const Frame a = render(kenBurnsTrack(), 5.5);
    const Frame b = render(kBlankTrack, 5.5);
    EXPECT_LE(worst(mixed, [&](int x, int y, int c) { return (a.at(x, y)[c] + b.at(x, y)[c] + 1) / 2; }), 1);
}

TEST(RenderTest, LayerRules) {
    // A later track of the same index lies on top; disabled and finished tracks add nothing.
    const std::string red =
        "<track start=\"0\" duration=\"10\" index=\"5\" enabled=\"1\"><filter src=\"b/filter_blank.filter\">"
        "<string name=\"color\" value=\"#ff0000\"/></filter></track>";
    const std::string green =
        "<track start=\"0\" duration=\"10\" index=\"5\" enabled=\"1\"><filter src=\"b/filter_blank.filter\">"
        "<string name=\"color\" value=\"#00ff00\"/></filter></track>";
    const std::string off =
        "<track start=\"0\" duration=\"10\" index=\"9\" enabled=\"0\"><filter src=\"b/filter_blackframe.filter\"/></track>";
    Frame f = render(red + green + off, 1.0, 64, 36);
    EXPECT_EQ(f.at(10, 10)[1], 255);
    EXPECT_EQ(f.at(10, 10)[2], 0);
    // A placed layer covers only its part of the frame; an alpha fade lets the layer below through.
    const std::string placed =
        "<track start=\"0\" duration=\"10\" x=\"0.5\" y=\"0\" width=\"0.5\" height=\"1\" index=\"6\" enabled=\"1\">"
        "<filter src=\"b/filter_blackframe.filter\"/></track>"
        "<track start=\"0\" duration=\"4\" index=\"7\" enabled=\"1\"><filter src=\"f/filter_fade.filter\">"
        "<boolean name=\"fadein\" value=\"false\"/><boolean name=\"alphafade\" value=\"true\"/></filter></track>";
    f = render(red + placed, 1.0, 64, 36);
    EXPECT_EQ(f.at(10, 10)[2], 255);                 // left: red
    EXPECT_NEAR(f.at(50, 10)[2], 255 * 0.25, 1.0);   // right: black at 75 % over red
    // Ends are exclusive: at t = start + duration the track is gone.
    f = render(red, 10.0, 64, 36);
    EXPECT_EQ(f.at(10, 10)[2], 0);
}

TEST(RenderTest, KeptAlphaLeavesUncoveredPixelsTransparent) {
    // A menu's highlights: two placed layers, one fading, on nothing.
    const std::string tracks =
        "<track start=\"0\" duration=\"10\" x=\"0.5\" y=\"0\" width=\"0.5\" height=\"1\" index=\"6\" enabled=\"1\">"
        "<filter src=\"b/filter_blank.filter\"><string name=\"color\" value=\"#ff8000\"/></filter></track>"
        "<track start=\"0\" duration=\"10\" x=\"0\" y=\"0\" width=\"0.25\" height=\"1\" index=\"7\" enabled=\"1\">"
        "<filter src=\"b/filter_blank.filter\"><string name=\"color\" value=\"#ffffff\"/></filter></track>";
    RenderSettings settings;
    settings.width = 64, settings.height = 36;
    settings.keepAlpha = true;
    Renderer renderer(parseMovie(movie(tracks)), settings);
    Frame f{64, 36, std::vector<uint8_t>(size_t(64) * 36 * 4, 7)};
    renderer.renderFrame(1.0, f.px.data(), 64 * 4);
    EXPECT_EQ(f.at(20, 10)[3], 0);   // between the layers: nothing
    EXPECT_EQ(f.at(20, 10)[2], 0);
    EXPECT_EQ(f.at(50, 10)[3], 255);
    EXPECT_EQ(f.at(50, 10)[2], 255);
    EXPECT_EQ(f.at(50, 10)[1], 128);
    EXPECT_EQ(f.at(5, 10)[0], 255);
    // Without it the same frame lies on black.
    EXPECT_EQ(render(tracks, 1.0, 64, 36).at(20, 10)[3], 255);
}

namespace {

// Frames whose rows must not depend on how they are rendered: a Ken Burns move, a crossfade, a fade and a
// placed layer on kept alpha.
struct SSameRowsCase {
    const char* name;
    std::string tracks;
    double t;
    bool keepAlpha;
};

std::vector<SSameRowsCase> sameRowsCases() {
    const std::string placed =
        "<track start=\"0\" duration=\"10\" x=\"0.5\" y=\"0\" width=\"0.5\" height=\"1\" index=\"6\" enabled=\"1\">"
        "<filter src=\"b/filter_blank.filter\"><string name=\"color\" value=\"#ff8000\"/></filter></track>";
    return {{"Ken Burns", kenBurnsTrack(), 3.0, false},
            {"crossfade", kShow, 5.5, false},
            {"fade", kShow, 0.5, false},
            {"placed, kept alpha", placed, 1.0, true}};
}

}  // namespace

// Bands draw their bottom layer into the frame's rows when the rows lie together, else into a buffer of
// their own: a wider stride gives the same rows and leaves the bytes past each row alone, for a Ken Burns
// picture, a crossfade, a fade and placed layers on nothing (kept alpha).
TEST(RenderTest, AWiderStrideGivesTheSameRows) {
    const int w = 320, h = 180, pad = 40;
    for (const auto& c : sameRowsCases()) {
        SCOPED_TRACE(c.name);
        RenderSettings settings;
        settings.width = w, settings.height = h, settings.keepAlpha = c.keepAlpha;
        Renderer renderer(parseMovie(movie(c.tracks)), settings);
        std::vector<uint8_t> tight(size_t(w) * h * 4, 7), wide(size_t(w * 4 + pad) * h, 7);
        renderer.renderFrame(c.t, tight.data(), w * 4);
        renderer.renderFrame(c.t, wide.data(), w * 4 + pad);
        int rowsDiffering = 0, padsTouched = 0;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = &wide[size_t(y) * (w * 4 + pad)];
            rowsDiffering += !std::equal(row, row + w * 4, &tight[size_t(y) * w * 4]);
            padsTouched += std::count(row + w * 4, row + w * 4 + pad, 7) != pad;
        }
        EXPECT_EQ(rowsDiffering, 0);
        EXPECT_EQ(padsTouched, 0);
    }
}

// The encoder's frames render each on one thread: the same bytes as bands spread over the workers.
TEST(RenderTest, AFrameOnTheCallersThreadEqualsItsBandsOnWorkers) {
    const int w = 320, h = 180;
    for (const auto& c : sameRowsCases()) {
        SCOPED_TRACE(c.name);
        RenderSettings settings;
        settings.width = w, settings.height = h, settings.keepAlpha = c.keepAlpha;
        Renderer spread(parseMovie(movie(c.tracks)), settings);
        settings.bandsOnWorkers = false;
        Renderer alone(parseMovie(movie(c.tracks)), settings);
        std::vector<uint8_t> a(size_t(w) * h * 4, 7), b(size_t(w) * h * 4, 9);
        spread.renderFrame(c.t, a.data(), w * 4);
        alone.renderFrame(c.t, b.data(), w * 4);
        EXPECT_TRUE(a == b);
    }
}

TEST(RenderTest, EffectFilesNameBuiltIns) {
    std::string dir = (std::filesystem::temp_directory_path() / "quillmere_effects_XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    std::filesystem::create_directories(std::string(dir) + "/odd");
    std::ofstream(std::string(dir) + "/odd/whatever.filter") << "<effect id=\"blank\"/>";
    RenderSettings settings;
    settings.resourceFolders = {dir};
    Renderer renderer(parseMovie(movie("")), settings);
    EXPECT_EQ(renderer.resolveEffectId("odd/whatever.filter"), "blank");
    EXPECT_EQ(renderer.resolveEffectId("mergefilter/filter_merge.filter"), "merge");
    EXPECT_EQ(renderer.resolveEffectId("../odd/whatever.filter"), "whatever");  // never leaves the folders
    std::filesystem::remove_all(dir);
    EXPECT_THROW(parseMovie("<notinfile/>"), std::runtime_error);
    EXPECT_THROW(parseMovie("<infile>"), std::runtime_error);
}

TEST(RenderTest, ShippedEffectFilesResolve) {
    RenderSettings settings;
    settings.resourceFolders = {std::string(QUILLMERE_DATA_DIR) + "/filter", std::string(QUILLMERE_DATA_DIR) + "/animations"};
    Renderer renderer(parseMovie(movie("")), settings);
    const std::pair<const char*, const char*> cases[] = {
        {"mergefilter/filter_merge.filter", "merge"},
        {"blackframefilter/filter_blackframe.filter", "blackframe"},
        {"authoringfilter/filter_authoring.filter", "authoring"},
        {"subtitlefilter/filter_subtitle.filter", "subtitle"},
        {"creditsfilter/filter_credits.filter", "credits"},
        {"subtitlefilefilter/filter_subtitlefilefilter.filter", "subtitlefile"},
        {"curtains/transition_curtains.m3danim", "curtains"},
    };
    for (const auto& [src, id] : cases) {
        EXPECT_TRUE(std::filesystem::exists(settings.resourceFolders[0] + "/" + src) ||
                    std::filesystem::exists(settings.resourceFolders[1] + "/" + src))
            << src;
        EXPECT_EQ(renderer.resolveEffectId(src), id) << src;
    }
}
