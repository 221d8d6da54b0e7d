// A cross-fade step of two full-HD frames, beside pixman compositing the new frame OVER the old one
// through a constant mask (what a hardware-free blend costs at best).
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/init.h>

#include <vector>

#include "graphics/components/FadeTransition.h"

namespace {

// Times one step of the fade controller and one pixman composite, both on 1920 x 1080 frames, and
// reports pixels per second. Each keeps its preparation out of the time: the fade gets new images
// whenever it has finished, and pixman's target is restored before each composite, which blends in
// place.
constexpr int kW = 1920, kH = 1080;

// Fills the RGB bytes with a pattern that wraps at 256. Seeds 1 and 90 make every byte of the two
// frames differ by 89 modulo 256, so the fade has work in every channel.
wxImage frame(unsigned char seed) {
    wxImage image(kW, kH);
    unsigned char* d = image.GetData();
    for (size_t i = 0; i < size_t(kW) * kH * 3; ++i) d[i] = (unsigned char)(i * 7 + seed);
    return image;
}

void FadeStep(benchmark::State& state) {
    const wxBitmap oldFrame(frame(1), 24), newFrame(frame(90), 24);
    graphics::components::CFadeTransitionController fade;
    fade.setImages(new wxBitmap(oldFrame), new wxBitmap(newFrame));
    for (auto _ : state) {
        // Without new images, later iterations would time steps of a fade that is already over.
        if (fade.isFinished()) {
            state.PauseTiming();
            fade.setImages(new wxBitmap(oldFrame), new wxBitmap(newFrame));
            state.ResumeTiming();
        }
        fade.step();
        benchmark::DoNotOptimize(fade.getFrame()->GetData());
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(FadeStep)->Unit(benchmark::kMillisecond);

void PixmanOverWithMask(benchmark::State& state) {
    std::vector<uint32_t> src(size_t(kW) * kH), dst(size_t(kW) * kH), back(size_t(kW) * kH);
    for (size_t i = 0; i < src.size(); ++i) {
        // Opaque alpha over the low 24 bits of the product: i = 1 gives 0xFF3779B1 here and
        // 0xFF009E37 in back.
        src[i] = 0xFF000000u | uint32_t(i * 2654435761u & 0xFFFFFF);
        back[i] = 0xFF000000u | uint32_t(i * 40503u & 0xFFFFFF);
    }
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, src.data(), kW * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, dst.data(), kW * 4);
    // 0x4CCC of 0xFFFF is about 0.3, so the result is about 30% new frame and 70% old.
    pixman_color_t grey = {0, 0, 0, 0x4CCC};
    pixman_image_t* mask = pixman_image_create_solid_fill(&grey);
    for (auto _ : state) {
        state.PauseTiming();
        // The sizes match, so the copy reuses dst's storage and the pointer held by d stays valid.
        dst = back;
        state.ResumeTiming();
        pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dst.data());
    }
    pixman_image_unref(mask);
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetItemsProcessed(state.iterations() * kW * kH);
}
BENCHMARK(PixmanOverWithMask)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxInitializer init(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
