// The rotate buttons' reload of a 6000 x 4000 JPEG turned a quarter and shown 800 wide
// (loadCroppedBitmap), beside ImageMagick's convert -rotate 90 -resize 800x of the same file.
// Needs a display, ffmpeg and ImageMagick: xvfb-run -a build/bin/bench_picture_rotate
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "graphics/PhotoLoading.h"

namespace {

// Set by main before the benchmarks run; photoPath() builds on it at each call.
std::string g_folder;
std::string photoPath() { return g_folder + "/photo24mp.jpg"; }

void BM_ReloadTurned(benchmark::State& state) {
    const wxFileName file(photoPath());
    // acos(0) is pi / 2, a quarter turn in radians.
    const double quarter = std::acos(0.0);
    for (auto _ : state) {
        const freeimage::LoadedPhoto photo = freeimage::loadCroppedBitmap(file, quarter, 800, 16.0 / 9, 0, 0, 1, 1);
        if (!photo.first || !photo.first->IsOk()) state.SkipWithError("not loaded");
        // The caller owns the bitmap and frees it in each round; deleting null after a failed load
        // does nothing.
        delete photo.first;
    }
}

void BM_ImageMagickConvert(benchmark::State& state) {
    // Without convert the shell would fail quickly and give a meaningless time, so the row is
    // reported as an error.
    if (std::system("command -v convert > /dev/null") != 0) {
        state.SkipWithError("ImageMagick is not installed");
        return;
    }
    // Only the width is given: the turned 4000 x 6000 picture becomes 800 x 1200.
    const std::string command = "convert " + photoPath() + " -rotate 90 -resize 800x " + g_folder + "/turned.png";
    for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}

}  // namespace

// Wall time is needed for a fair comparison, since convert works in a child process whose CPU time
// is not counted for this one.
BENCHMARK(BM_ReloadTurned)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_ImageMagickConvert)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

int main(int argc, char** argv) {
    char pattern[] = "/tmp/bench_picture_rotate.XXXXXX";
    g_folder = mkdtemp(pattern);
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=6000x4000:rate=1 -frames:v 1 -q:v 3 " +
                             photoPath();
    if (std::system(make.c_str()) != 0) return 1;
    int wxArgc = 1;
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, argv)) return 1;
    // wxEntry would call OnInit itself; with wxEntryStart it has to be called by hand.
    wxTheApp->OnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::system(("rm -rf " + g_folder).c_str());
    return 0;
}
