// The renderer's 1080p25 show (MED_BENCH_FRAMES frames, 2975 by default: a blue slide over a tone) to
// H.264 veryfast with AAC in an MP4: under the shown status dialog (its listener, progress and preview
// pictures, the sibling file renamed at the end), bare in process (the same builder and show, no
// listener), and ffmpeg's x264 floor making the same picture itself. Rows run once each; repeat with
// --benchmark_repetitions=3. "ratio" is the bare run's time over the dialog's (0.95 or more meets the
// goal of at most 1.05 times), "floor_ratio" the floor's over ours.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/production/EncodeStatusDialog.h"
#include "med/production/MoviediscEncodeProcess.h"
#include "mge/GraphBuilder.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "vesk/URI.h"

namespace {

namespace fs = std::filesystem;

// Scratch folder of the whole run. main() sets it before anything calls show() or
// makeProduction(), as both build their paths from it.
fs::path g_root;
// Seconds of the latest floor and bare encodes, handed on to later rows for their ratios; 0 means
// that row has not run, and the counters that need it are left out.
double g_bare = 0, g_floor = 0;

// Unset, non-numeric, zero and negative values all fall back to 2975, since atoi gives 0 for text
// it can't read.
int frames() {
    const char* text = std::getenv("MED_BENCH_FRAMES");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 2975;
}

// Show length at 25 frames a second: 2975 frames give 119 s, MED_BENCH_FRAMES=250 gives 10 s.
double seconds() { return frames() / 25.0; }

vesk::P<vesk::IURI> fileUri(const fs::path& path) {
    return vesk::create<vesk::CURI>(med::fromWx(med::toWx(vesk::String::fromStdString("file://" + path.string()))));
}

// Built once, on the first call, which also has ffmpeg write tone.wav. A failure is kept as an
// empty string and not tried again; main() tests for it, so this work is done before any row
// starts.
const std::string& show() {
    static const std::string text = [] {
        const std::string tone = (g_root / "tone.wav").string();
        const std::string length = std::to_string(seconds());
        const std::string command =
            "ffmpeg -v error -nostdin -y -f lavfi -i 'sine=f=440:r=48000:d=" + length + "' -ac 2 '" + tone + "'";
        if (std::system(command.c_str()) != 0) return std::string();
        // Both tracks and the tone use the same length text, "119.000000" by default, so picture
        // and sound end together.
        return "<infile><videotracklist id=\"v\" duration=\"" + length + "\"><track start=\"0\" duration=\"" + length +
               "\" index=\"0\" enabled=\"1\"><filter src=\"blankfilter/filter_blank.filter\"><string name=\"color\" "
               "value=\"#3366cc\"/></filter></track></videotracklist><audiotracklist id=\"a\" duration=\"" + length +
               "\"><track start=\"0\" duration=\"" + length + "\" index=\"0\" enabled=\"1\"><audio duration=\"" + length +
               "\" starttime=\"0\" volumefactor=\"1\" fade-in=\"0\" fade-out=\"0\" src=\"file://" + tone +
               "\"/></track></audiotracklist></infile>";
    }();
    return text;
}

struct SProduction {
    fs::path target, sibling;
    vesk::P<mge::IGraphBuilder> builder;
    vesk::P<mge::IEncoder> encoder;
};

// As the file production makes it: H.264 and AAC into a sibling of the target.
SProduction makeProduction(const char* name, med::CEncodeStatusDialog* dialog) {
    SProduction p;
    const fs::path folder = g_root / name;
    fs::create_directories(folder);
    p.target = folder / "movie.mp4";
    p.sibling = folder / ".movie.tvl_0000cafe.mp4";
    // One engine serves every row and repetition; it is static because the factory gets only a
    // plain pointer to it.
    static vesk::P<moviedisc::handler::CMovieDiscHandler> engine(
        vesk::adopt(new moviedisc::handler::CMovieDiscHandler()));
    auto factory = vesk::create<mge::moviedisc_kmf2::CGraphBuilderFactory>(nullptr, engine.get());
    // With a dialog the encoder writes the sibling, which run() later turns into the target; the
    // bare run has no such step and writes the target directly. The empty last part of the folder
    // path adds a trailing slash.
    p.builder = factory->createElementaryStreamGraphBuilder(false, fileUri(dialog ? p.sibling : p.target),
                                                            vesk::String("264"), vesk::String("m4a"),
                                                            fileUri(folder / ""), false, false);
    mge::VideoEncoderInfo video;
    video.width = 1920;
    video.height = 1080;
    // Bit rate, B-frames and key frame distance must match -b:v 8000k, -bf 2 and -g 12 in
    // X264Floor, or floor_ratio compares different work.
    video.bitrate = 8000000;
    video.vbvbufsize = 1835008;
    video.numofbframes = 2;
    video.gopsize = 12;
    // The pointer stays good after this function returns because show() hands out a static string.
    video.infile = show().c_str();
    video.baseuri = "file:///";
    if (dialog)
        video.listener = vesk::adopt<moviedisc::kmfstatus::IProcessListener>(
            new med::CMoviediscEncodeProcess(dialog, false, seconds()));
    mge::AudioEncoderInfo audio;
    audio.bitrate = 192000;
    audio.samplerate = 48000;
    audio.channelcount = 2;
    audio.infile = show().c_str();
    audio.baseuri = "file:///";
    p.encoder = p.builder->createEncoder({video}, {audio}, nullptr);
    return p;
}

// Only differences between two calls mean anything; the steady clock does not jump when the system
// time is set.
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void X264Floor(benchmark::State& state) {
    const std::string length = std::to_string(seconds());
    const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i color=c=0x3366cc:s=1920x1080:r=25:d=" + length +
                                " -f lavfi -i sine=f=440:r=48000:d=" + length +
                                " -c:v libx264 -preset veryfast -b:v 8000k -bf 2 -g 12 -pix_fmt yuv420p -c:a aac "
                                "-b:a 192k '" + (g_root / "floor.mp4").string() + "'";
    for (auto _ : state) {
        const double start = now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("ffmpeg failed");
        g_floor = now() - start;
    }
}

// The clock covers encode() alone. Building the production falls inside the benchmark loop, so the
// row's printed time is a little longer than g_bare, which the ratios use.
void Bare(benchmark::State& state) {
    for (auto _ : state) {
        auto p = makeProduction("bare", nullptr);
        if (!p.encoder) {
            state.SkipWithError("no encoder");
            break;
        }
        const double start = now();
        if (!p.encoder->encode(nullptr)) state.SkipWithError("encode failed");
        g_bare = now() - start;
        p.builder->removeTemporaryFolders();
    }
    if (g_floor > 0 && g_bare > 0) state.counters["floor_ratio"] = g_floor / g_bare;
}

void UnderTheDialog(benchmark::State& state) {
    for (auto _ : state) {
        auto* dialog = new med::CEncodeStatusDialog(nullptr);
        std::vector<wxString> errors;
        // Error texts are collected here, and a single one fails the row below even if run()
        // returns true.
        dialog->setErrorPresenter([&](const wxString& text) { errors.push_back(text); });
        dialog->setCloseStateHook([dialog] { dialog->abort(); });
        dialog->Show();
        // Lets the window's first events through before the clock starts.
        med::dispatchPendingGuiEvents();
        auto p = makeProduction("dialog", dialog);
        if (!p.encoder) {
            state.SkipWithError("no encoder");
            dialog->Destroy();
            break;
        }
        const double start = now();
        // Timed as a whole, so the step from sibling to target counts against the dialog too.
        const bool made = dialog->run(p.builder.get(), p.encoder.get(), fileUri(p.target), 1 << 20, false, false, "",
                                      "", "", fileUri(p.sibling));
        const double took = now() - start;
        if (!made || !errors.empty() || !fs::exists(p.target)) state.SkipWithError("production failed");
        dialog->Destroy();
        med::dispatchPendingGuiEvents();
        // With 20 s bare and 21 s here the ratio is 0.952, just within the goal.
        if (g_bare > 0) state.counters["ratio"] = g_bare / took;
        if (g_floor > 0) state.counters["floor_ratio"] = g_floor / took;
    }
}

// Rows run in the order registered, and the later ones read g_floor and g_bare, so keep this
// order. Real time is used because ffmpeg works in a child process, whose CPU time the row would
// not show.
BENCHMARK(X264Floor)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(Bare)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(UnderTheDialog)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // literal.
    char pattern[] = "/tmp/bench_produce_dialog.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    g_root = pattern;
    // A home of its own for the application's settings and folders.
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        // Each variable gets a folder of its own name, such as HOME under g_root. This must come
        // before wxWidgets and the application start, so that they see the new values.
        // XDG_RUNTIME_DIR has to be accessible to its owner only, hence the permissions.
        const fs::path folder = g_root / variable;
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
        setenv(variable, folder.c_str(), 1);
    }
    // wxWidgets sees only the program name; the benchmark flags stay in argc and argv for
    // benchmark::Initialize.
    int wxArgc = 1;
    char* wxArgv[2] = {argv[0], nullptr};
    // Set before wxEntryStart, which would otherwise create an application object itself.
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    wxLog::EnableLogging(false);
    // The folder of the binary itself, whatever the working directory.
    const fs::path programFolder = fs::canonical("/proc/self/exe").parent_path();
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(wxString::FromUTF8(programFolder.string())));
    vesk::getGlobal<med::CDivadAvidavApp>() = app;
    app->getSettings().language = "en-us";
    if (!app->onInit() || show().empty()) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    vesk::getGlobal<med::CDivadAvidavApp>() = nullptr;
    // With an error code remove_all does not throw, so a failed clean-up can't spoil a finished
    // run.
    std::error_code ignored;
    fs::remove_all(g_root, ignored);
    return 0;
}
