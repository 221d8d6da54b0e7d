// Durations of 40 music files through the music worker (local copy check, music item, the media
// layer's duration) beside one ffprobe run per file. "ratio" is ffprobe's time per round over ours.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "med/services/DivadAvidavApp.h"
#include "med/media/MusicAddThread.h"
#include "vesk/Array.h"
#include "vesk/Pathes.h"
#include "vesk_bench_ratio.h"

namespace {

// Makes 40 short songs with ffmpeg in a temporary folder, then times reading their durations in
// process against starting ffprobe for each. main fills g_files and g_frame before the benchmarks
// run, and both rounds only read them. A round in which a file fails aborts the program, because
// skipped work would distort the ratio.
std::string g_folder;
std::vector<std::string> g_files;
wxFrame* g_frame = nullptr;

void oursRound() {
    auto uris = vesk::createArray();
    for (const auto& file : g_files) uris->add(vesk::pathToURI(vesk::String::fromStdString(file)).get());
    auto* status = new med::CMoviediscStatusFrame(g_frame, "filemusicopenanimation.anm");
    std::vector<vesk::P<med::CMusicItem>> items;
    std::vector<wxFileName> failed;
    med::CMusicAddThread::analyse(status, uris, items, failed);
    status->Destroy();
    // Compares counts only: a file that yields no item makes items shorter than g_files, whatever
    // failed holds.
    if (items.size() != g_files.size()) {
        std::fprintf(stderr, "only %zu of %zu files were read\n", items.size(), g_files.size());
        std::abort();
    }
    benchmark::DoNotOptimize(items);
}

void ffprobeRound() {
    for (const auto& file : g_files) {
        // The single quotes suffice because main builds these paths itself, with no quote in them.
        // The cost of a shell and a process per file is part of the measured time.
        const std::string cmd = "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file + "' >/dev/null";
        if (std::system(cmd.c_str()) != 0) std::abort();
    }
}

void BM_Ffprobe(benchmark::State& state) { benchratio::runPeer(state, "durations", ffprobeRound); }
void BM_MusicWorkerVsFfprobe(benchmark::State& state) {
    benchratio::runOurs(state, "durations", oursRound, ffprobeRound);
}

}  // namespace

// Fixes the count at five iterations instead of letting the library pick one from the running
// time.
BENCHMARK(BM_Ffprobe)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MusicWorkerVsFfprobe)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/bench_music_analysis.XXXXXX";
    g_folder = mkdtemp(pattern);
    const struct {
        const char* extension;
        const char* codec;
    } kinds[] = {{"mp3", "-c:a libmp3lame -b:a 192k"},
                 {"mp3", "-c:a libmp3lame -q:a 4 -write_xing 0"},
                 {"wav", "-c:a pcm_s16le"},
                 {"wma", "-c:a wmav2 -b:a 128k"}};
    int index = 0;
    // index runs on across the kinds while i restarts, which keeps the two mp3 kinds from
    // overwriting each other. For the second kind at i = 3 the file is song13.mp3, a 280 Hz tone
    // of 23 s.
    for (const auto& kind : kinds)
        for (int i = 0; i < 10; ++i, ++index) {
            const std::string file = g_folder + "/song" + std::to_string(index) + "." + kind.extension;
            const std::string make = "ffmpeg -loglevel error -nostdin -y -f lavfi -i sine=f=" + std::to_string(220 + 20 * i) +
                                     ":d=" + std::to_string(20 + i) + " " + kind.codec + " '" + file + "'";
            if (std::system(make.c_str()) != 0) return 1;
            g_files.push_back(file);
        }
    int wxArgc = 1;
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, argv)) return 1;
    wxTheApp->OnInit();
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BENCH_PROGRAM_DIR));
    vesk::getGlobal<med::CDivadAvidavApp>() = app;
    g_frame = new wxFrame(nullptr, wxID_ANY, "bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_frame->Destroy();
    vesk::getGlobal<med::CDivadAvidavApp>() = nullptr;
    std::system(("rm -rf '" + g_folder + "'").c_str());
    return 0;
}
