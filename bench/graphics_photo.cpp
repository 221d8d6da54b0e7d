// loadCroppedBitmap of a 6000 x 4000 JPEG to 1920 x 1080 beside FreeImage alone loading, cropping and
// rescaling it (FreeImage_Rescale), with vipsthumbnail of the same file for reference.
// Needs a display and ffmpeg: xvfb-run -a build/bin/bench_graphics_photo
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <cstdlib>
#include <string>

#include "graphics/PhotoLoading.h"
// After wx: FreeImage's header defines names wx's headers test for.
#include <FreeImage.h>

namespace {

// Brings one generated 6000 x 4000 JPEG down to 1920 x 1080 in three ways: FreeImage calls,
// loadCroppedBitmap, and the vipsthumbnail program. main makes a temporary folder and the photo in
// it before any benchmark runs, and the benchmarks find both through g_folder. The first two share
// the crop constants, while vipsthumbnail does its own centred crop.
std::string g_folder;
std::string photoPath() { return g_folder + "/photo6000.jpg"; }

// The crop of 16:9 out of 3:2, centred.
constexpr double kCropY = 0.078125, kCropH = 0.84375;

void BM_FreeImageAlone(benchmark::State& state) {
    const std::string path = photoPath();
    for (auto _ : state) {
        FIBITMAP* dib = FreeImage_Load(FIF_JPEG, path.c_str(), 0);
        FIBITMAP* wide = FreeImage_ConvertTo32Bits(dib);
        const int w = int(FreeImage_GetWidth(wide)), h = int(FreeImage_GetHeight(wide));
        // Rows 312 to 3687 of 4000, the lower edge excluded: 3375 rows, which is 16:9 for a width
        // of 6000. Both sides then shrink by 3.125.
        FIBITMAP* crop = FreeImage_Copy(wide, 0, int(kCropY * h), w, int((kCropY + kCropH) * h));
        FIBITMAP* scaled = FreeImage_Rescale(crop, 1920, 1080, FILTER_BOX);
        benchmark::DoNotOptimize(FreeImage_GetBits(scaled));
        // Each step above returned a new bitmap, so all four are released.
        FreeImage_Unload(scaled);
        FreeImage_Unload(crop);
        FreeImage_Unload(wide);
        FreeImage_Unload(dib);
    }
}

void BM_LoadCroppedBitmap(benchmark::State& state) {
    const wxFileName file(photoPath());
    for (auto _ : state) {
        // The same crop as above, given as fractions: full width from 0, height kCropH from
        // kCropY.
        const freeimage::LoadedPhoto photo = freeimage::loadCroppedBitmap(file, 0, 1920, 16.0 / 9, 0, kCropY, 1, kCropH);
        if (!photo.first || photo.first->GetWidth() != 1920) state.SkipWithError("not 1920 wide");
        // The bitmap is the caller's to delete, also after the error above, which does not leave
        // the loop body.
        delete photo.first;
    }
}

void BM_Vipsthumbnail(benchmark::State& state) {
    const std::string command = "vipsthumbnail " + photoPath() + " --size 1920x1080 --smartcrop centre -o " + g_folder +
                                "/thumb.jpg > /dev/null 2>&1";
    // Looked up once before the loop, because the loop does not check the exit status.
    if (std::system("command -v vipsthumbnail > /dev/null") != 0) {
        state.SkipWithError("vipsthumbnail is not installed");
        return;
    }
    // The work runs in a child process, so real time is the figure to read; it includes process
    // start and writing thumb.jpg.
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}

}  // namespace

BENCHMARK(BM_FreeImageAlone)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_LoadCroppedBitmap)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->MinTime(3);

int main(int argc, char** argv) {
    char pattern[] = "/tmp/bench_graphics_photo.XXXXXX";
    g_folder = mkdtemp(pattern);
    // testsrc2 is a picture generated by ffmpeg, so no input file is needed.
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=6000x4000:rate=1 -frames:v 1 -q:v 3 " +
                             photoPath();
    if (std::system(make.c_str()) != 0) return 1;
    // A count of 1 shows wx the program name alone; the benchmark flags stay for Initialize below.
    int wxArgc = 1;
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, argv)) return 1;
    wxTheApp->OnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::system(("rm -rf " + g_folder).c_str());
    return 0;
}
