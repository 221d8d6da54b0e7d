// Twenty 6000 x 4000 JPEGs made 256 pixels wide by the wizard's thumbnail decode (the photo reader at a
// reduced scale), beside ImageMagick ("convert -thumbnail 256x256", one process a file) and
// vipsthumbnail ("-s 256", one process for all). "ratio" is the peer's time over ours (above 1: ours is
// faster). Needs a display: xvfb-run -a build/bin/bench_wizard_thumbs
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "med/media/NewProjectWizardItem.h"
#include "med/media/NewProjectWizardItemResolver.h"
#include "vesk_bench_ratio.h"

namespace {

constexpr int kPictures = 20;
std::string g_folder;
std::vector<std::string> g_files;

void oursRound() {
    static const med::SWizardThumbnailSource source = med::makeApplicationWizardThumbnailSource();
    for (const std::string& file : g_files) {
        auto [image, when] = source.decode(wxFileName(file), 0.0, source.width, source.aspect);
        benchmark::DoNotOptimize(image.GetData());
    }
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

void imageMagickRound() {
    for (size_t i = 0; i < g_files.size(); ++i)
        run("convert '" + g_files[i] + "' -thumbnail 256x256 '" + g_folder + "/im" + std::to_string(i) + ".jpg'");
}

void vipsRound() {
    std::string command = "vipsthumbnail -s 256 -o '" + g_folder + "/vips_%s.jpg'";
    for (const std::string& file : g_files) command += " '" + file + "'";
    run(command);
}

void BM_ImageMagick(benchmark::State& state) { benchratio::runPeer(state, "imagemagick", imageMagickRound); }
void BM_WizardThumbsVsImageMagick(benchmark::State& state) {
    benchratio::runOurs(state, "imagemagick", oursRound, imageMagickRound);
}
void BM_Vipsthumbnail(benchmark::State& state) { benchratio::runPeer(state, "vips", vipsRound); }
void BM_WizardThumbsVsVipsthumbnail(benchmark::State& state) {
    benchratio::runOurs(state, "vips", oursRound, vipsRound);
}

}  // namespace

BENCHMARK(BM_ImageMagick)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WizardThumbsVsImageMagick)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WizardThumbsVsVipsthumbnail)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    char pattern[] = "/tmp/bench_wizard_thumbs.XXXXXX";
    g_folder = mkdtemp(pattern);
    // Twenty different frames of the test pattern, at a photo's quality.
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=6000x4000:rate=1 -frames:v " +
                             std::to_string(kPictures) + " -q:v 3 '" + g_folder + "/photo%02d.jpg'";
    if (std::system(make.c_str()) != 0) return 1;
    for (int i = 1; i <= kPictures; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/photo%02d.jpg", i);
        g_files.push_back(g_folder + name);
    }
    int wxArgc = 1;
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, argv)) return 1;
    wxTheApp->OnInit();
    wxInitAllImageHandlers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::system(("rm -rf '" + g_folder + "'").c_str());
    return 0;
}
