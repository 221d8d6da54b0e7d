// A 1920 x 1080 title of five rich texts and three pictures: renderDocumentToBitmap (colour pass,
// mask pass, alpha merge) beside one pass of the same drawing in plain Cairo and Pango, and beside the
// same two passes and merge in plain Cairo and Pango.
// Needs a display: xvfb-run -a build/bin/bench_graphics_render
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <pango/pangocairo.h>
#include <wx/app.h>
#include <wx/init.h>

#include "graphics/GraphicContainer.h"
#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"
#include "vesk_bench_ratio.h"

namespace {

// title() and drawTitle() both index this array, so the document and the plain Cairo drawing show
// the same strings. Their loops count to a literal 5, so a change in length has to be made in
// both.
const char* const kLines[5] = {"Summer at the sea", "Frameloom presents", "A film by the family",
                               "Music: Evening Waves", "The End"};

// Red rises with x and green with y, while blue is fixed per picture: seeds 0, 1 and 2 give 0, 80
// and 160. Column 240 of 480 gets red 240 * 255 / 480 = 127. The byte cast holds for seeds up to
// 3.
wxImage pictureImage(int w, int h, int seed) {
    wxImage image(w, h);
    // SetAlpha() needs an alpha channel to write into, and a new wxImage has none.
    image.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            image.SetRGB(x, y, (unsigned char)(x * 255 / w), (unsigned char)(y * 255 / h), (unsigned char)(seed * 80));
            // Alpha runs in diagonal bands from 128 to 255, so no pixel is fully transparent and
            // the pictures have to be blended. At (100, 50) it is 128 + 150 % 128 = 150.
            image.SetAlpha(x, y, (unsigned char)(128 + (x + y) % 128));
        }
    return image;
}

vesk::P<graphics::CGraphicDocument> title() {
    auto doc = vesk::create<graphics::CGraphicDocument>();
    for (int i = 0; i < 5; ++i) {
        auto text = vesk::create<graphics::CGraphicText>();
        text->setCenter(960, 120 + i * 200);
        text->setSize(1400, 160);
        text->createRichTextBuffer(nullptr);
        wxRichTextAttr attr;
        attr.SetFontFaceName("Liberation Sans");
        attr.SetFontSize(48);
        attr.SetFontWeight(i % 2 ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        // Must agree with the colour in drawTitle(), which divides the same terms by 255. With i
        // up to 4 green stays between 80 and 200 and blue between 0 and 160.
        attr.SetTextColour(wxColour(255, 200 - i * 30, 40 * i));
        text->getRichTextBuffer()->SetBasicStyle(attr);
        text->getRichTextBuffer()->AddParagraph(kLines[i]);
        doc->addElement(text);
    }
    // The pictures start at x = 60, 680 and 1300, and the last ends at 1860, inside the 1920 wide
    // page. Each 480 x 320 image is given a 560 x 360 box.
    for (int i = 0; i < 3; ++i)
        doc->addElement(vesk::create<graphics::CGraphicImage>(wxBitmap(pictureImage(480, 320, i), 32),
                                                              graphics::CRectD(60 + i * 620, 700, 560, 360)));
    return doc;
}

// The pictures in colour, or as their coverage: white as opaque as the picture.
std::vector<cairo_surface_t*> pictureSurfaces(bool cover = false) {
    // The caller owns the returned surfaces and has to destroy each one.
    std::vector<cairo_surface_t*> pictures;
    for (int i = 0; i < 3; ++i) {
        const wxImage image = pictureImage(480, 320, i);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 480, 320);
        unsigned char* p = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 480; ++x) {
                // Cairo's ARGB32 holds colour already multiplied by alpha, in one native 32-bit
                // word. Red 127 at alpha 150 is stored as 127 * 150 / 255 = 74. White at that
                // alpha is 150 in all four bytes, hence the plain copies of a for cover.
                const unsigned a = image.GetAlpha(x, y);
                uint32_t* px = reinterpret_cast<uint32_t*>(p + y * stride) + x;
                *px = cover ? a << 24 | a << 16 | a << 8 | a
                            : a << 24 | (image.GetRed(x, y) * a / 255) << 16 | (image.GetGreen(x, y) * a / 255) << 8 |
                                  (image.GetBlue(x, y) * a / 255);
            }
        // The pixels were written past Cairo, which must be told before it uses the surface as a
        // source.
        cairo_surface_mark_dirty(s);
        pictures.push_back(s);
    }
    return pictures;
}

// The title in plain Cairo and Pango: in colour, or as its coverage (white where it covers).
void drawTitle(cairo_t* cr, const std::vector<cairo_surface_t*>& pictures, bool cover) {
    for (int i = 0; i < 5; ++i) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        PangoFontDescription* font = pango_font_description_from_string(i % 2 ? "Liberation Sans Bold 48" : "Liberation Sans 48");
        pango_layout_set_font_description(layout, font);
        // Pango measures layout widths in its own units, PANGO_SCALE to a pixel, so this wraps at
        // 1400 pixels.
        pango_layout_set_width(layout, 1400 * PANGO_SCALE);
        pango_layout_set_text(layout, kLines[i], -1);
        if (cover) cairo_set_source_rgb(cr, 1, 1, 1);
        else cairo_set_source_rgb(cr, 1, (200 - i * 30) / 255.0, 40 * i / 255.0);
        // The corner of the box title() describes by its centre: 960 - 1400 / 2 = 260 and 120 -
        // 160 / 2 = 40.
        cairo_move_to(cr, 260, 40 + i * 200);
        pango_cairo_show_layout(cr, layout);
        pango_font_description_free(font);
        g_object_unref(layout);
    }
    for (int i = 0; i < 3; ++i) {
        // Without save and restore, the translation and scale of one picture would add to those of
        // the next.
        cairo_save(cr);
        cairo_translate(cr, 60 + i * 620, 700);
        // Scaling follows the translation so that the offsets above stay in page pixels. Set under
        // this scale, the source fills 480 * 560 / 480 = 560 pixels across.
        cairo_scale(cr, 560.0 / 480, 360.0 / 320);
        cairo_set_source_surface(cr, pictures[size_t(i)], 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
}

// One pass: the title drawn once in colour.
void plainOnePass(const std::vector<cairo_surface_t*>& pictures) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
    cairo_t* cr = cairo_create(surface);
    drawTitle(cr, pictures, false);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
}

// The renderer's work in plain Cairo: a colour pass and a coverage pass on two surfaces kept from round
// to round and cleared after use, merged into a new RGBA picture whose alpha is the coverage.
void plainTwoPassesMerged(const std::vector<cairo_surface_t*>& pictures, const std::vector<cairo_surface_t*>& covers) {
    // Created on the first call and shared by later ones, so only that call pays for the
    // allocation. drawTitle() blends over what is there, so both surfaces must be all zero on
    // entry: Cairo clears new ones, and the merge loop clears them after each use.
    static cairo_surface_t* const passes[2] = {cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080),
                                               cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080)};
    for (int pass = 0; pass < 2; ++pass) {
        cairo_t* cr = cairo_create(passes[pass]);
        drawTitle(cr, pass == 1 ? covers : pictures, pass == 1);
        cairo_destroy(cr);
        cairo_surface_flush(passes[pass]);
    }
    // malloc leaves the memory unset, which is fine because the loop writes all 1920 x 1080
    // pixels.
    auto* out = static_cast<uint32_t*>(std::malloc(size_t(1920) * 1080 * 4));
    const int stride = cairo_image_surface_get_stride(passes[0]);
    for (int y = 0; y < 1080; ++y) {
        auto* colour = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(passes[0]) + y * stride);
        auto* cover = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(passes[1]) + y * stride);
        uint32_t* to = out + size_t(y) * 1920;
        for (int x = 0; x < 1920; ++x) {
            const uint32_t p = colour[x];
            // Swaps red and blue and takes alpha from the coverage pass, dropping the colour
            // pass's own. In coverage all channels are equal, so its red byte, shifted up by 8,
            // serves as alpha. Colour 0x96324A28 with cover 0x96969696 gives 0x96284A32, which
            // lies in little-endian memory as R, G, B, A.
            to[x] = ((p >> 16) & 0xff) | (p & 0xff00) | ((p & 0xff) << 16) | ((cover[x] << 8) & 0xff000000u);
        }
        std::memset(colour, 0, 1920 * 4);
        std::memset(cover, 0, 1920 * 4);
    }
    for (cairo_surface_t* s : passes) cairo_surface_mark_dirty(s);
    benchmark::DoNotOptimize(out);
    std::free(out);
}

// "ratio" is one plain pass over ours; "same_work_ratio" the plain colour and coverage passes merged.
void BM_RenderDocument(benchmark::State& state) {
    auto doc = title();
    const std::vector<cairo_surface_t*> pictures = pictureSurfaces(), covers = pictureSurfaces(true);
    // The bitmap is freed at the end of each round, so its release is part of the measured time.
    const auto ours = [&] {
        std::unique_ptr<wxBitmap> bitmap(graphics::CGraphicContainer::renderDocumentToBitmap(
            1920, 1080, graphics::CRectD(0, 0, 1918, 1078), doc, nullptr, false, {1, 1}, 2));
        benchmark::DoNotOptimize(bitmap.get());
    };
    benchratio::runOurs(state, "title", ours, [&] { plainOnePass(pictures); });
    std::vector<double> oursTimes, sameWork;
    // The two sides take turns, so a slow spell of the machine tends to hit both, and the medians
    // drop single outliers. A ratio above 1 means ours is faster: 30 ms plain over 20 ms ours
    // gives 1.5.
    for (int i = 0; i < 15; ++i) {
        oursTimes.push_back(benchratio::roundSeconds(ours));
        sameWork.push_back(benchratio::roundSeconds([&] { plainTwoPassesMerged(pictures, covers); }));
    }
    state.counters["same_work_ratio"] = benchratio::median(sameWork) / benchratio::median(oursTimes);
    for (cairo_surface_t* s : pictures) cairo_surface_destroy(s);
    for (cairo_surface_t* s : covers) cairo_surface_destroy(s);
}

void BM_PlainCairoPango(benchmark::State& state) {
    const std::vector<cairo_surface_t*> pictures = pictureSurfaces();
    for (auto _ : state) plainOnePass(pictures);
    for (cairo_surface_t* s : pictures) cairo_surface_destroy(s);
}

// Pictures and covers are made before the loop and stay out of the timing. The two pass surfaces
// are the ones BM_RenderDocument uses when both run in one process.
void BM_PlainCairoPangoTwoPassesMerged(benchmark::State& state) {
    const std::vector<cairo_surface_t*> pictures = pictureSurfaces(), covers = pictureSurfaces(true);
    for (auto _ : state) plainTwoPassesMerged(pictures, covers);
    for (cairo_surface_t* s : pictures) cairo_surface_destroy(s);
    for (cairo_surface_t* s : covers) cairo_surface_destroy(s);
}

}  // namespace

BENCHMARK(BM_RenderDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCairoPango)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCairoPangoTwoPassesMerged)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The instance has to be set before wxEntryStart(), which would otherwise create an
    // application object itself. OnInit() is called by hand because wxEntryStart() does not call
    // it and no wxEntry() is used here.
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) return 1;
    wxTheApp->OnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    wxEntryCleanup();
    return 0;
}
