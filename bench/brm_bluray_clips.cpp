// Four 1080p PAL clips of a 30-s show (coloured stills with fades) for a Blu-ray disc:
//  - FourClipsInOneRun: the clip encoder with all four infiles (its graphs run side by side);
//  - FourClipsOneAfterAnother: the same encoder once per infile; "ratio" is in-one-run over this;
//  - FfmpegPerClip: the engine's renderer hands the same frames to ffmpeg (mpeg2video 22 Mbit/s, two
//    B-frames, GOP 24, pcm_bluray, m2ts mode), one clip; EncoderPerClip is our encoder on one clip.
// Run by hand: build/bin/bench_brm_bluray_clips
#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <tinyxml.h>

#include "brm/discmenuxml/DiscMenu.h"
#include "brm/filesystem/bluray/VideoEncoder.h"
#include "core/Movie.h"
#include "core/Render.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/System.h"

namespace fs = std::filesystem;
namespace dm = brm::discmenuxml;
namespace core = quillmere::core;

namespace {

// Times Blu-ray clip encoding in two pairs of rows that use the same show. showText builds the
// XML, content wraps it into a disc project and encodeAll feeds that to the encoder, while the
// ffmpeg row parses the same text and pipes rendered frames out. In each pair the first row leaves
// its mean seconds in a global and the second divides its own mean by it, so the order of
// registration at the end matters. encodeAll turns the encoder's exceptions into false, which the
// rows report as an error.
constexpr double kSeconds = 30;
constexpr int kFrames = 30 * 24;

// The show's sound: 30 s of a quiet tone, made once.
const std::string& toneFile() {
    // The lambda runs on the first call and its result is kept, also when ffmpeg fails: later
    // calls then return the same empty string without trying again.
    static const std::string path = [] {
        const std::string file = (fs::temp_directory_path() / "bench_brm_bluray_tone.wav").string();
        const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i 'sine=f=440:r=48000:d=30' -ac 2 '" + file + "'";
        return std::system(command.c_str()) == 0 ? file : std::string();
    }();
    return path;
}

std::string showText() {
    std::string text = "<infile><videotracklist id=\"v\" duration=\"30\">";
    const char* colors[] = {"#3366cc", "#cc6633", "#33cc66", "#996633", "#6633cc"};
    // Five stills of 6 s fill the 30 s: the last starts at 4 * 6 = 24. Each is a pair of tracks
    // over the same span, the colour at index 0 and its fade at index 1.
    for (int i = 0; i < 5; ++i) {
        const std::string start = std::to_string(i * 6);
        text += "<track start=\"" + start + "\" duration=\"6\" index=\"0\" enabled=\"1\">"
                "<filter src=\"blankfilter/filter_blank.filter\"><string name=\"color\" value=\"" + colors[i] +
                "\"/></filter></track><track start=\"" + start + "\" duration=\"6\" index=\"1\" enabled=\"1\">"
                "<filter src=\"fadefilter/filter_fade.filter\"><boolean name=\"fadein\" value=\"true\"/></filter></track>";
    }
    return text + "</videotracklist><audiotracklist id=\"a\" duration=\"30\"><track start=\"0\" duration=\"30\" "
                  "index=\"0\" enabled=\"1\"><audio duration=\"30\" starttime=\"0\" volumefactor=\"1\" fade-in=\"0\" "
                  "fade-out=\"0\" src=\"file://" + toneFile() + "\"/></track></audiotracklist></infile>";
}

vesk::P<dm::CContent> content(int clips) {
    std::string infiles;
    for (int i = 0; i < clips; ++i) {
        std::string show = showText();
        // Swaps the plain opening tag, exactly 8 characters, for one with an id, so showText must
        // keep starting with that tag without attributes. The outer infile around it carries the
        // same id, such as clip0.
        show.replace(0, 8, "<infile id=\"clip" + std::to_string(i) + "\">");
        infiles += "<infile type=\"movie\" subtype=\"movie\" id=\"clip" + std::to_string(i) + "\">" + show +
                   "<chapters><chapter time=\"0\"/></chapters></infile>";
    }
    const std::string text = "<content><display-settings format=\"bluray\" aspect=\"169\" displayformat=\"pal\" "
                             "width=\"1920\" height=\"1080\" /><infiles>" + infiles +
                             "</infiles><menu><pages /></menu></content>";
    TiXmlDocument document;
    moviedisc::infilexml::xml::parseText(text, document);
    vesk::P<dm::CContent> c = vesk::create<dm::CContent>();
    c->read(document.FirstChildElement());
    return c;
}

fs::path freshFolder(const char* name) {
    fs::path folder = fs::temp_directory_path() / (std::string("bench_brm_bluray_") + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Success means that encode raised nothing and left two entries per infile in the map: 2 for one
// clip, 8 for four. The folder is not emptied between calls.
bool encodeAll(const vesk::P<dm::CContent>& c, const fs::path& folder) {
    auto encoder = vesk::create<brm::filesystem::bluray::CVideoEncoder>(true, c->getDisplaySettings(), 25000000000ull,
                                                                       c->getInfiles(), nullptr, nullptr, nullptr, nullptr);
    std::map<std::string, std::string> files;
    auto uri = vesk::getGlobal<vesk::ISystem>()->uriFromPath(vesk::String::fromStdString(folder.string() + "/"));
    try {
        encoder->encode(uri.get(), nullptr, nullptr, nullptr, &files);
    } catch (...) {
        return false;
    }
    return files.size() == size_t(c->getInfiles()->getCount()) * 2;
}

// Stays 0 when the row that fills it is filtered out or fails, and the row that reads it then
// reports no ratio.
double g_oneAfterAnother = 0;

void FourClipsOneAfterAnother(benchmark::State& state) {
    const fs::path folder = freshFolder("sequential");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Four separate encoder runs, each with its own content holding the single infile clip0;
        // building the content is timed here as it is in the one-run row.
        for (int i = 0; i < 4; ++i)
            if (!encodeAll(content(1), folder)) return state.SkipWithError("the encoder failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_oneAfterAnother = seconds / double(state.iterations());
    fs::remove_all(folder);
}

void FourClipsInOneRun(benchmark::State& state) {
    const fs::path folder = freshFolder("parallel");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!encodeAll(content(4), folder)) return state.SkipWithError("the encoder failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Below 1 means the single run is faster: 60 s against 100 s gives 0.6.
    if (g_oneAfterAnother > 0) state.counters["ratio"] = seconds / double(state.iterations()) / g_oneAfterAnother;
    fs::remove_all(folder);
}

double g_ffmpegClip = 0;

void FfmpegPerClip(benchmark::State& state) {
    const fs::path folder = freshFolder("ffmpeg");
    core::RenderSettings settings;
    settings.width = 1920;
    settings.height = 1080;
    void* library = dlopen(QUILLMERE_LIBRARY, RTLD_NOW);
    Dl_info info{};
    // Finds the filter folder from where the loaded library lies: /a/lib/x.so gives /a/filter.
    // Without the library or the symbol the settings keep their default folders.
    if (library && dladdr(dlsym(library, "MovieDisc_encode"), &info) && info.dli_fname)
        settings.resourceFolders = {fs::path(info.dli_fname).parent_path().parent_path() / "filter"};
    const std::string command = "ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s 1920x1080 -r 24 -i - -f lavfi -t 30 "
                                "-i anullsrc=r=48000:cl=stereo -map 0:v -map 1:a -c:v mpeg2video -b:v 22M -bf 2 -g 24 "
                                "-c:a pcm_bluray -f mpegts -mpegts_m2ts_mode 1 '" + (folder / "clip.m2ts").string() + "'";
    // Raw video has no header, so this size and the renderer's stride of 1920 * 4 = 7680 bytes
    // must agree with the -s and -pix_fmt given to ffmpeg: 8,294,400 bytes a frame.
    std::string frame(size_t(1920) * 1080 * 4, '\0');
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        core::Renderer renderer(core::parseMovie(showText()), settings);
        FILE* pipe = popen(command.c_str(), "w");
        if (!pipe) return state.SkipWithError("no ffmpeg");
        for (int n = 0; n < kFrames; ++n) {
            renderer.renderFrame(n / 24.0, reinterpret_cast<uint8_t*>(frame.data()), 1920 * 4);
            fwrite(frame.data(), 1, frame.size(), pipe);
        }
        // pclose waits for ffmpeg to end, so the clock is read after it; otherwise the encoding
        // still pending behind the pipe would go uncounted.
        if (pclose(pipe) != 0) return state.SkipWithError("ffmpeg failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_ffmpegClip = seconds / double(state.iterations());
    fs::remove_all(folder);
}

void EncoderPerClip(benchmark::State& state) {
    const fs::path folder = freshFolder("one");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!encodeAll(content(1), folder)) return state.SkipWithError("the encoder failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (g_ffmpegClip > 0) state.counters["ratio"] = seconds / double(state.iterations()) / g_ffmpegClip;
    fs::remove_all(folder);
}

}  // namespace

// Rows run in this order, each ratio after its base. The fixed iteration count makes one call per
// row, and wall time also counts work done outside the main thread, such as ffmpeg's process.
BENCHMARK(FfmpegPerClip)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(EncoderPerClip)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(FourClipsOneAfterAnother)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(FourClipsInOneRun)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_MAIN();
