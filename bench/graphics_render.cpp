// A 1920 x 1080 title of five rich texts and three pictures: renderDocumentToBitmap (colour pass,
// mask pass, alpha merge) beside one pass of the same drawing in plain Cairo and Pango.
// Needs a display: xvfb-run -a build/bin/bench_graphics_render
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <wx/app.h>
#include <wx/init.h>

#include "graphics/GraphicContainer.h"
#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"

namespace {

const char* const kLines[5] = {"Summer at the sea", "Frameloom presents", "A film by the family",
                               "Music: Evening Waves", "The End"};

wxImage pictureImage(int w, int h, int seed) {
    wxImage image(w, h);
    image.InitAlpha();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            image.SetRGB(x, y, (unsigned char)(x * 255 / w), (unsigned char)(y * 255 / h), (unsigned char)(seed * 80));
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
        attr.SetTextColour(wxColour(255, 200 - i * 30, 40 * i));
        text->getRichTextBuffer()->SetBasicStyle(attr);
        text->getRichTextBuffer()->AddParagraph(kLines[i]);
        doc->addElement(text);
    }
    for (int i = 0; i < 3; ++i)
        doc->addElement(vesk::create<graphics::CGraphicImage>(wxBitmap(pictureImage(480, 320, i), 32),
                                                              graphics::CRectD(60 + i * 620, 700, 560, 360)));
    return doc;
}

void BM_RenderDocument(benchmark::State& state) {
    auto doc = title();
    for (auto _ : state) {
        std::unique_ptr<wxBitmap> bitmap(graphics::CGraphicContainer::renderDocumentToBitmap(
            1920, 1080, graphics::CRectD(0, 0, 1918, 1078), doc, nullptr, false, {1, 1}, 2));
        benchmark::DoNotOptimize(bitmap.get());
    }
}

void BM_PlainCairoPango(benchmark::State& state) {
    std::vector<cairo_surface_t*> pictures;
    for (int i = 0; i < 3; ++i) {
        const wxImage image = pictureImage(480, 320, i);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 480, 320);
        unsigned char* p = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < 320; ++y)
            for (int x = 0; x < 480; ++x) {
                const unsigned a = image.GetAlpha(x, y);
                uint32_t* px = reinterpret_cast<uint32_t*>(p + y * stride) + x;
                *px = a << 24 | (image.GetRed(x, y) * a / 255) << 16 | (image.GetGreen(x, y) * a / 255) << 8 |
                      (image.GetBlue(x, y) * a / 255);
            }
        cairo_surface_mark_dirty(s);
        pictures.push_back(s);
    }
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
        cairo_t* cr = cairo_create(surface);
        for (int i = 0; i < 5; ++i) {
            PangoLayout* layout = pango_cairo_create_layout(cr);
            PangoFontDescription* font = pango_font_description_from_string(i % 2 ? "Liberation Sans Bold 48" : "Liberation Sans 48");
            pango_layout_set_font_description(layout, font);
            pango_layout_set_width(layout, 1400 * PANGO_SCALE);
            pango_layout_set_text(layout, kLines[i], -1);
            cairo_set_source_rgb(cr, 1, (200 - i * 30) / 255.0, 40 * i / 255.0);
            cairo_move_to(cr, 260, 40 + i * 200);
            pango_cairo_show_layout(cr, layout);
            pango_font_description_free(font);
            g_object_unref(layout);
        }
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 60 + i * 620, 700);
            cairo_scale(cr, 560.0 / 480, 360.0 / 320);
            cairo_set_source_surface(cr, pictures[i], 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_surface_destroy(surface);
    }
    for (cairo_surface_t* s : pictures) cairo_surface_destroy(s);
}

}  // namespace

BENCHMARK(BM_RenderDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCairoPango)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) return 1;
    wxTheApp->OnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    wxEntryCleanup();
    return 0;
}
