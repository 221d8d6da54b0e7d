// The photo reader fitting a 6000 x 4000 JPEG into 1920 x 1080 and 256 x 256 beside TurboJPEG's scaled
// decode (the smallest scale not below the box) and libswscale's bilinear scaling to the same size; and
// a 300-frame 640 x 480 GIF composed by the GIF animation beside gdk-pixbuf stepping the same frames.
// "ratio" is the peer's time over ours (above 1: ours is faster).
// Needs a display and ffmpeg: xvfb-run -a build/bin/bench_graphics_photoreader
#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <turbojpeg.h>
#include <wx/app.h>
#include <wx/init.h>
extern "C" {
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "freeimage/FreeImageReader.h"
#include "graphics/AnimationImage.h"
#include "vesk_bench_ratio.h"

namespace {

// Compares two pairs: the photo reader with TurboJPEG plus libswscale at two box sizes, and the
// GIF animation with gdk-pixbuf. Each side is a plain round function that opens its file anew, so
// reading it counts on both sides. The peer rounds run in their own benchmarks and again next to
// ours, through benchratio. main generates the photo and the GIF in a temporary folder first, and
// the rounds find them through g_folder.
std::string g_folder;
std::string photoPath() { return g_folder + "/photo24mp.jpg"; }
std::string gifPath() { return g_folder + "/frames300.gif"; }

// Reads the raw bytes unformatted, so whitespace bytes are kept. A file that cannot be opened
// gives an empty vector.
std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void readerRound(int boxW, int boxH) {
    const std::string path = photoPath();
    // Widens the path byte by byte, which is right for ASCII alone; the folder made in main and
    // the file name are both ASCII.
    auto reader = vesk::getGlobal<freeimage::IFreeImageFactory>()->createFileReader(std::u16string(path.begin(), path.end()));
    reader->setTargetSize(boxW, boxH, true);
    reader->load();
    // Sized for the whole box, though the fitted picture can be smaller: 6000 x 4000 in 1920 x
    // 1080 becomes 1620 x 1080.
    std::vector<uint8_t> pixels(size_t(boxW) * boxH * 4);
    reader->copyPixels(pixels.data(), boxW * 4);
    reader->unload();
    benchmark::DoNotOptimize(pixels.data());
}

// The peer: the file read, decoded at the smallest TurboJPEG scale not below the fitted size, then
// scaled bilinearly to it.
void turboRound(int boxW, int boxH) {
    const std::vector<unsigned char> jpeg = fileBytes(photoPath());
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, sub = 0, space = 0;
    tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &w, &h, &sub, &space);
    // The smaller ratio keeps the whole picture in the box: 0.27 for 1920 x 1080, and about 0.0427
    // for 256 x 256, which gives 256 x 171.
    const double scale = std::min(double(boxW) / w, double(boxH) / h);
    const int fw = int(std::lround(w * scale)), fh = int(std::lround(h * scale));
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    // Starting at 1/1 rules out enlarging factors and is the fallback if no smaller one fits.
    tjscalingfactor best{1, 1};
    for (int i = 0; i < count; ++i) {
        const int sw = TJSCALED(w, factors[i]), sh = TJSCALED(h, factors[i]);
        // Keeps the smallest size that still covers the target. For 1620 x 1080, 1/4 gives 1500 x
        // 1000 and is too small, so 3/8 with 2250 x 1500 wins; for 256 x 171 it is 1/8 with 750 x
        // 500.
        if (sw >= fw && sh >= fh && sw <= TJSCALED(w, best)) best = factors[i];
    }
    const int dw = TJSCALED(w, best), dh = TJSCALED(h, best);
    std::vector<uint8_t> decoded(size_t(dw) * dh * 4);
    tjDecompress2(tj, jpeg.data(), jpeg.size(), decoded.data(), dw, dw * 4, dh, TJPF_BGRA, 0);
    tjDestroy(tj);
    SwsContext* sws = sws_getContext(dw, dh, AV_PIX_FMT_BGRA, fw, fh, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(size_t(fw) * fh * 4);
    const uint8_t* src[1] = {decoded.data()};
    const int srcStride[1] = {dw * 4};
    uint8_t* dst[1] = {out.data()};
    const int dstStride[1] = {fw * 4};
    // One call covers all dh rows. BGRA is packed, so there is one plane and one stride on each
    // side.
    sws_scale(sws, src, srcStride, 0, dh, dst, dstStride);
    sws_freeContext(sws);
    benchmark::DoNotOptimize(out.data());
}

void BM_TurboJpegSwscale(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    benchratio::runPeer(state, benchratio::key("photo", w), [&] { turboRound(w, h); });
}

void BM_PhotoReader(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    // The key is built from the width alone, 1920 or 256, and equals the one the peer's benchmark
    // uses. Two boxes of equal width would share a key.
    benchratio::runOurs(state, benchratio::key("photo", w), [&] { readerRound(w, h); }, [&] { turboRound(w, h); });
}

void gifRound() {
    const std::vector<unsigned char> bytes = fileBytes(gifPath());
    auto gif = vesk::create<graphics::animation::CGIFAnimation>();
    // Aborts instead of reporting, since a time for a failed load or a different number of frames
    // would mean nothing.
    if (!gif->loadGifData(bytes.data(), bytes.size()) || gif->getFrameCount() != 300) std::abort();
}

// The pixbuf animation's own interface still counts time in GTimeVal.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void pixbufRound() {
    GdkPixbufAnimation* animation = gdk_pixbuf_animation_new_from_file(gifPath().c_str(), nullptr);
    if (!animation) std::abort();
    // A made-up clock that starts at zero and is moved on by each frame's delay, so the loop steps
    // through the frames without waiting.
    GTimeVal time{0, 0};
    GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &time);
    for (int i = 0; i < 300; ++i) {
        // The pixbuf belongs to the iterator and is not released here.
        benchmark::DoNotOptimize(gdk_pixbuf_get_pixels(gdk_pixbuf_animation_iter_get_pixbuf(iter)));
        const int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
        // Milliseconds to microseconds: a 40 ms frame adds 40,000. gdk-pixbuf reports -1 for a
        // frame shown forever, and 40 ms then stands in so that the clock still moves.
        g_time_val_add(&time, (delay > 0 ? delay : 40) * 1000);
        gdk_pixbuf_animation_iter_advance(iter, &time);
    }
    g_object_unref(iter);
    g_object_unref(animation);
}
G_GNUC_END_IGNORE_DEPRECATIONS

void BM_GdkPixbufGif(benchmark::State& state) { benchratio::runPeer(state, "gif", pixbufRound); }

void BM_GifAnimation(benchmark::State& state) { benchratio::runOurs(state, "gif", gifRound, pixbufRound); }

}  // namespace

// The arguments are the box's width and height; both photo benchmarks need the same list to have
// matching keys.
BENCHMARK(BM_TurboJpegSwscale)->Args({1920, 1080})->Args({256, 256})->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PhotoReader)->Args({1920, 1080})->Args({256, 256})->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_GdkPixbufGif)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_GifAnimation)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv) {
    char pattern[] = "/tmp/bench_graphics_photoreader.XXXXXX";
    g_folder = mkdtemp(pattern);
    const std::string photo = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=6000x4000:rate=1 -frames:v 1 -q:v 3 " +
                              photoPath();
    // The 300 frames here must agree with the check in gifRound and the loop in pixbufRound.
    const std::string gif = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=640x480:rate=25 -frames:v 300 " + gifPath();
    // Both files must exist before any round runs, so a failed ffmpeg call ends the program with
    // 1.
    if (std::system(photo.c_str()) != 0 || std::system(gif.c_str()) != 0) return 1;
    int wxArgc = 1;
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, argv)) return 1;
    wxTheApp->OnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::system(("rm -rf " + g_folder).c_str());
    return 0;
}
