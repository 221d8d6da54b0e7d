// The preview panel under load:
//  - SwscaleBilinear / PreviewBilinear: one 1920x1080 BGRA frame into 1280x720; "ratio" on our row is
//    our time over libswscale's (the goal is at most 1.5);
//  - PanelPlaysShow: 30 s of the speed show in a panel whose picture area is 1280x720, the engine asked
//    for 1920x1080, sound on the null device; after the first second it reports the frames shown per
//    second, whether bilinear scaling stayed on, the frame drop and the seconds spent buffering.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/log.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "moviedisc/wx/preview/OverlayPreviewPanel.h"
#include "moviedisc/wx/preview/Scale.h"
#include "vesk/media/NullAudioOutDevice.h"
#include "vesk/win32/MessageWindow.h"

using namespace moviedisc::wx::preview;

namespace {

// Times the preview's image scaler against libswscale on one synthetic frame, then plays the show
// in a real window and reads the panel's own counters. The libswscale row leaves its seconds per
// iteration in a global that the next row divides by, so the order of registration matters. The
// panel row needs wxWidgets started and the skin folder set, which main does before running the
// benchmarks. No wx main loop runs, so that row pumps events itself.
constexpr int kSourceWidth = 1920, kSourceHeight = 1080, kTargetWidth = 1280, kTargetHeight = 720;
// Stays 0 when the libswscale row did not run, for example when filtered out; the "ratio" counter
// is then omitted. The library may call a benchmark several times with growing iteration counts,
// and the last call's value remains.
double g_swscaleSeconds = 0;

// Opaque gradients that wrap at 256, so neighbouring pixels differ. Pixel (40, 10) has red 280 &
// 255 = 24, green 30 and blue 50, which is 0xff181e32; in little-endian memory that is the byte
// order B, G, R, A.
std::vector<uint32_t> sourceFrame() {
    std::vector<uint32_t> pixels(size_t(kSourceWidth) * kSourceHeight);
    for (int y = 0; y < kSourceHeight; ++y)
        for (int x = 0; x < kSourceWidth; ++x)
            pixels[size_t(y) * kSourceWidth + x] = 0xff000000u | uint32_t((x * 7) & 255) << 16 |
                                                   uint32_t((y * 3) & 255) << 8 | uint32_t((x + y) & 255);
    return pixels;
}

void SwscaleBilinear(benchmark::State& state) {
    const std::vector<uint32_t> source = sourceFrame();
    std::vector<uint32_t> target(size_t(kTargetWidth) * kTargetHeight);
    // Made before the clock starts, so the scaler's setup is not part of the time per frame.
    SwsContext* context = sws_getContext(kSourceWidth, kSourceHeight, AV_PIX_FMT_BGRA, kTargetWidth, kTargetHeight,
                                         AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context) return state.SkipWithError("sws_getContext failed");
    const uint8_t* sourcePlanes[1] = {reinterpret_cast<const uint8_t*>(source.data())};
    const int sourceStrides[1] = {kSourceWidth * 4};
    uint8_t* targetPlanes[1] = {reinterpret_cast<uint8_t*>(target.data())};
    const int targetStrides[1] = {kTargetWidth * 4};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        sws_scale(context, sourcePlanes, sourceStrides, 0, kSourceHeight, targetPlanes, targetStrides);
        benchmark::DoNotOptimize(target.data());
    }
    g_swscaleSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    sws_freeContext(context);
}

void PreviewBilinear(benchmark::State& state) {
    const std::vector<uint32_t> source = sourceFrame();
    std::vector<uint32_t> target(size_t(kTargetWidth) * kTargetHeight);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Strides are in bytes although the pixels are uint32_t: 1920 * 4 = 7680 for the source,
        // 1280 * 4 = 5120 for the target.
        resampleImage(source.data(), kSourceWidth, kSourceHeight, kSourceWidth * 4, target.data(), 0, 0, kTargetWidth,
                      kTargetHeight, kTargetWidth * 4);
        benchmark::DoNotOptimize(target.data());
    }
    const double ours =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    if (g_swscaleSeconds > 0) state.counters["ratio"] = ours / g_swscaleSeconds;
}

class CNullSound : public vesk::CObject, public virtual vesk::media::ISystem {
public:
    void reinitialize() override {}
    vesk::P<vesk::IArray> getAudioInDevices() override { return vesk::createArray(1); }
    vesk::P<vesk::IArray> getAudioOutDevices() override { return vesk::createArray(1); }
    vesk::P<vesk::media::IAudioInDevice> getDefaultAudioInDevice() override { return nullptr; }
    vesk::P<vesk::media::IAudioOutDevice> getDefaultAudioOutDevice(bool) override {
        return vesk::adopt<vesk::media::IAudioOutDevice>(new vesk::media::CNullAudioOutDevice(44100, 2, 2));
    }
};

// The deadline is tested only between rounds, so a slow event handler can overrun it. The 2 ms
// sleep keeps the loop from occupying a core and limits 30 s to about 15,000 rounds. An empty
// callback is tested for first, since calling an empty std::function throws.
void pumpFor(double seconds, const std::function<void()>& each = {}) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        while (vesk::win32::dispatchPendingPlatformEvent()) {
        }
        if (wxTheApp) wxTheApp->ProcessIdle();
        if (each) each();
        wxMilliSleep(2);
    }
}

void PanelPlaysShow(benchmark::State& state) {
    const std::string folder = QUILLMERE_BENCH_FOLDER;
    std::filesystem::create_directories(folder);
    if (std::system(("python3 '" + std::string(QUILLMERE_BENCH_SHOW_SCRIPT) + "' '" + folder + "' > /dev/null").c_str()) != 0)
        return state.SkipWithError("the show script failed");
    std::ifstream in(folder + "/show.xml");
    std::stringstream text;
    text << in.rdbuf();
    const wxString show = wxString::FromUTF8(text.str());
    try {
        vesk::getGlobal<vesk::media::ISystem>() = vesk::adopt<vesk::media::ISystem>(new CNullSound());
    } catch (const std::exception&) {
    }
    for (auto _ : state) {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1296, 736));
        auto* panel = new CwxOverlayPreviewPanel(frame, wxID_ANY);
        panel->setBorder(8);
        // The size given to the constructor includes the window's decorations, so the client area
        // is set separately: 1296x736 less the border of 8 on each side leaves 1280x720.
        frame->SetClientSize(1296, 736);
        frame->Show();
        pumpFor(0.3);
        const std::string animations = "file://" + std::string(PREVIEW_PROGRAM_FOLDER) + "/animations";
        panel->playTracklistsFromStart(show, show, wxSize(1920, 1080), "", wxString::FromUTF8(animations), "", "");
        pumpFor(1.0);
        const int shownBefore = panel->getFramesShown();
        double buffering = 0;
        auto last = std::chrono::steady_clock::now();
        // Buffering is sampled: each round charges the whole time since the previous round if the
        // panel is buffering now. The clock moves on in either case, so time spent playing is not
        // charged later.
        pumpFor(30.0, [&] {
            const auto now = std::chrono::steady_clock::now();
            if (panel->isBuffering()) buffering += std::chrono::duration<double>(now - last).count();
            last = now;
        });
        // Only frames shown after the warm-up second count: 750 more frames over 30 s give 25.
        state.counters["fps"] = double(panel->getFramesShown() - shownBefore) / 30.0;
        state.counters["bilinear"] = panel->isBilinear() ? 1 : 0;
        state.counters["framedrop"] = panel->getFrameDrop();
        state.counters["buffering_s"] = buffering;
        state.counters["position"] = panel->getPosition();
        state.counters["area_w"] = panel->getInnerSize().x;
        state.counters["area_h"] = panel->getInnerSize().y;
        panel->stopAndReset(false);
        frame->Destroy();
        // Destroy only queues a top-level window for deletion; the idle processing in these rounds
        // carries it out.
        pumpFor(0.2);
    }
}

}  // namespace

BENCHMARK(SwscaleBilinear)->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewBilinear)->Unit(benchmark::kMillisecond);
// One iteration pumps for 31.5 s, much of it asleep, so wall time is reported instead of CPU time.
BENCHMARK(PanelPlaysShow)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp());
    // wxWidgets sees only the program name. Its default OnInit parses the command line and would
    // reject the benchmark flags, which stay in argv for the benchmark library.
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    // Messages go to stderr, so no log dialog can hold up an unattended run. SetActiveTarget hands
    // back the previous target, which the caller must delete.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    wxInitAllImageHandlers();
    vesk::getGlobal<CSkinManager>()->setSkinFolder(
        wxFileName::DirName(wxString(PREVIEW_PROGRAM_FOLDER) + "/skins/wxpreview"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
