// renderPictureFrame of a cached 24-megapixel photo half way through a Ken Burns zoom, beside
// libswscale's bilinear scaling of the same crop to the frame and a Cairo OVER composite. Run on a display
// (xvfb-run): the frames are wx bitmaps.
#include <benchmark/benchmark.h>
#include <cairo.h>
extern "C" {
#include <libswscale/swscale.h>
}

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "med/services/SkinManager.h"
#include "med/project/KenBurnsParams.h"
#include "med/timeline/RenderingHelpers.h"

namespace {

// 2000 x 1125 is exactly 16:9, the ratio handed to renderPictureFrameOf, and the rival row sizes
// its buffers by it.
const int kW = 2000, kH = 1125;
std::string g_photo;

void RenderPictureFrame(benchmark::State& state) {
    med::CKenBurnsParams kenBurns;
    // At progress 0.5 the two ends average to x (0.2 - 0.2) / 2 = 0, y (0.1 - 0.1) / 2 = 0 and z
    // (0.1 + 0.3) / 2 = 0.2, the view that SwscaleAndCairo crops by hand.
    kenBurns.setStart(0.2, 0.1, 0.1);
    kenBurns.setEnd(-0.2, -0.1, 0.3);
    const wxFileName file(g_photo);
    // One frame is drawn and thrown away before the timed loop, so that decoding the JPEG is not
    // counted in it. The caller owns the returned bitmap.
    delete med::renderPictureFrameOf(file, 0, &kenBurns, nullptr, 16.0 / 9.0, 0.5, false, *wxBLACK, false, true);
    for (auto _ : state) {
        std::unique_ptr<wxBitmap> frame(
            med::renderPictureFrameOf(file, 0, &kenBurns, nullptr, 16.0 / 9.0, 0.5, false, *wxBLACK, false, true));
        benchmark::DoNotOptimize(frame.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RenderPictureFrame)->Unit(benchmark::kMillisecond);

// The same view (z 0.2 at the centre: 1636 x 920 of the 2000 x 1125 picture) scaled and composited.
void SwscaleAndCairo(benchmark::State& state) {
    const int cw = 1636, ch = 920;
    // Bytes of 128 make the picture half transparent and valid as premultiplied colour, so the
    // OVER composite has to blend.
    std::vector<unsigned char> picture(size_t(kW) * kH * 4, 128), frame(size_t(kW) * kH * 4, 0),
        scaled(size_t(kW) * kH * 4);
    // The context is made once outside the loop, which keeps the filter setup out of the timing.
    SwsContext* sws = sws_getContext(cw, ch, AV_PIX_FMT_BGRA, kW, kH, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        // The crop starts at row 102, column 182: (102 * 2000 + 182) * 4 = 816,728 bytes in. The
        // margins centre it, as 182 + 1636 + 182 = 2000.
        const uint8_t* src[1] = {picture.data() + (size_t(102) * kW + 182) * 4};
        // The stride stays that of the whole picture, 8000 bytes, although a crop row uses only
        // 6544 of them.
        const int srcStride[1] = {kW * 4};
        uint8_t* dst[1] = {scaled.data()};
        const int dstStride[1] = {kW * 4};
        sws_scale(sws, src, srcStride, 0, ch, dst, dstStride);
        // Cairo wraps both buffers without copying, so the vectors must outlive the surfaces. OVER
        // is the default operator of cairo_paint.
        cairo_surface_t* s = cairo_image_surface_create_for_data(scaled.data(), CAIRO_FORMAT_ARGB32, kW, kH, kW * 4);
        cairo_surface_t* d = cairo_image_surface_create_for_data(frame.data(), CAIRO_FORMAT_ARGB32, kW, kH, kW * 4);
        cairo_t* cr = cairo_create(d);
        cairo_set_source_surface(cr, s, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
        cairo_surface_destroy(d);
        benchmark::DoNotOptimize(frame.data());
    }
    sws_freeContext(sws);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SwscaleAndCairo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // wx gets the program name alone and so never sees the benchmark flags.
    int wxArgc = 1;
    char* wxArgv[2] = {argv[0], nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "needs a display: run under xvfb-run\n");
        return 1;
    }
    wxInitAllImageHandlers();
    // A 24-megapixel photo, cached once by the first frame.
    char folder[] = "/tmp/bench_pictureframe.XXXXXX";
    if (!mkdtemp(folder)) return 1;
    g_photo = std::string(folder) + "/photo.jpg";
    wxImage photo(6000, 4000);
    unsigned char* rgb = photo.GetData();
    for (size_t k = 0; k < size_t(6000) * 4000 * 3; ++k) rgb[k] = (unsigned char)(k * 7 % 251);
    photo.SaveFile(g_photo, wxBITMAP_TYPE_JPEG);
    vesk::getGlobal<med::CSkinManager>() = vesk::create<med::CSkinManager>(wxFileName::DirName(folder), wxFileName());
    benchmark::RunSpecifiedBenchmarks();
    // The photo goes first, because std::remove deletes a folder only when it is empty.
    std::remove(g_photo.c_str());
    std::remove(folder);
    wxEntryCleanup();
    return 0;
}
