// 200 JPEGs of 4000 x 3000 pixels through the timeline's thumbnail worker (the program's own picture
// source with no preview cache; every round names the photos anew through hard links, so no cache of
// the program's knows them and every round decodes them all), beside vipsthumbnail ("--size 256", one
// process for all files). "ratio" is the peer's time over ours: at or above 0.8 the worker keeps up;
// "photos_per_s" is ours. Needs a display, ffmpeg and vipsthumbnail: xvfb-run -a build/bin/bench_thumbnails
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/init.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxVideoItemResolver.h"
#include "vesk_bench_ratio.h"

namespace {

constexpr int kPictures = 200;
std::string g_folder;
std::vector<std::string> g_files;

// Counts the delivered thumbnails and lets them go: nothing here draws them.
class CDeliveries : public wxEvtHandler {
public:
    void QueueEvent(wxEvent* event) override {
        if (event->GetId() == med::kThumbnailsDeliveredId) ++delivered;
        delete event;
    }
    std::atomic<int> delivered{0};
};

// The photos under names no round used before; the last round's names go.
std::vector<std::string> freshNames() {
    static int round = 0;
    static std::vector<std::string> previous;
    for (const std::string& name : previous) ::unlink(name.c_str());
    previous.clear();
    ++round;
    for (size_t i = 0; i < g_files.size(); ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/round%04d_%03zu.jpg", round, i);
        const std::string path = g_folder + name;
        if (::link(g_files[i].c_str(), path.c_str()) != 0) std::fprintf(stderr, "cannot link %s\n", path.c_str());
        previous.push_back(path);
    }
    return previous;
}

void oursRound() {
    const std::vector<std::string> files = freshNames();
    CDeliveries target;
    auto resolver = vesk::create<med::CTrackListBoxVideoItemResolver>(&target, med::makeApplicationThumbnailSource());
    resolver->setStartDelayMs(0);
    std::vector<vesk::P<med::CTrackListBoxPictureItem>> items;
    for (const std::string& file : files)
        items.push_back(vesk::create<med::CTrackListBoxPictureItem>(nullptr, nullptr, wxFileName(file), 0, 5, false));
    resolver->requestStop();
    for (auto& item : items) resolver->request(item.get(), {0.0});
    resolver->startThread();
    resolver->waitForWorker();
    if (target.delivered != kPictures) std::fprintf(stderr, "only %d thumbnails\n", target.delivered.load());
    resolver->shutdown();
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

void vipsRound() {
    std::string command = "vipsthumbnail --size 256 -o '" + g_folder + "/vips_%s.jpg'";
    for (const std::string& file : freshNames()) command += " '" + file + "'";
    run(command);
}

void BM_Vipsthumbnail(benchmark::State& state) { benchratio::runPeer(state, "vips", vipsRound); }
void BM_ThumbnailWorkerVsVipsthumbnail(benchmark::State& state) {
    benchratio::runOurs(state, "vips", oursRound, vipsRound);
    state.counters["photos_per_s"] =
        benchmark::Counter(double(kPictures) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Vipsthumbnail)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ThumbnailWorkerVsVipsthumbnail)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char** argv) {
    char pattern[] = "/tmp/bench_thumbnails.XXXXXX";
    g_folder = mkdtemp(pattern);
    // Twenty different frames of the test pattern at a photo's quality, each laid down ten times.
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=4000x3000:rate=1 -frames:v 20"
                             " -q:v 3 '" + g_folder + "/frame%02d.jpg'";
    if (std::system(make.c_str()) != 0) return 1;
    for (int i = 0; i < kPictures; ++i) {
        char frame[64], photo[64];
        std::snprintf(frame, sizeof frame, "/frame%02d.jpg", i % 20 + 1);
        std::snprintf(photo, sizeof photo, "/photo%03d.jpg", i);
        run("cp '" + g_folder + frame + "' '" + g_folder + photo + "'");
        g_files.push_back(g_folder + photo);
    }
    int wxArgc = 1;
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, argv)) return 1;
    wxTheApp->OnInit();
    wxInitAllImageHandlers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    run("rm -rf '" + g_folder + "'");
    return 0;
}
