// The disc engine authors a 119-s show (coloured stills with fades) as a PAL DVD; the peer row encodes the
// same rendered frames with ffmpeg's -target pal-dvd and authors them with dvdauthor. Both rows write
// into a fresh folder; the peer's frames are rendered before its timing starts.
#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Movie.h"
#include "core/Render.h"
#include "quillmere/MovieDisc.h"

namespace fs = std::filesystem;

namespace core = quillmere::core;

namespace {

// Compares two ways from one show text to a PAL DVD folder. The engine row hands the text to
// functions looked up by name in the shared library; the peer row parses it, renders its frames to
// a raw file and then runs two command-line tools in every round. The rows share no state, so
// either can run alone, and the comparison is made by reading their two times.
constexpr double kSeconds = 119;

std::string showText() {
    std::string text = "<infile><videotracklist id=\"v\" duration=\"119\">";
    const char* colors[] = {"#3366cc", "#cc6633", "#33cc66", "#996633", "#6633cc", "#cccc33", "#cc3366"};
    // 17 stills of 7 s make 119 s, the last from 112 on; the seven colours repeat, so still 7 has
    // the colour of still 0.
    for (int i = 0; i < 17; ++i) {
        std::string start = std::to_string(i * 7), duration = "7";
        text += "<track start=\"" + start + "\" duration=\"" + duration + "\" index=\"0\" enabled=\"1\">"
                "<filter src=\"blankfilter/filter_blank.filter\"><string name=\"color\" value=\"" + colors[i % 7] +
                "\"/></filter></track><track start=\"" + start + "\" duration=\"" + duration +
                "\" index=\"1\" enabled=\"1\"><filter src=\"fadefilter/filter_fade.filter\">"
                "<boolean name=\"fadein\" value=\"true\"/></filter></track>";
    }
    return text + "</videotracklist></infile>";
}

// The clip id must equal the name given to registerInfile, here show; the chapters at 0 and 60 s
// match those in the peer's dvdauthor XML.
const char* kJob =
    "<moviedisc><display-system format=\"dvd\" aspect-ratio=\"16:9\" norm=\"pal\" /><clips><clip id=\"show\">"
    "<chapters><chapter timestamp=\"0\"/><chapter timestamp=\"60\"/></chapters></clip></clips>"
    "<playlists><playlist id=\"main\"><play clip=\"show\" menu-entry=\"true\" /></playlist></playlists>"
    "<default-play playlist=\"main\" /><label>dvd</label></moviedisc>";

fs::path freshFolder(const char* name) {
    fs::path folder = fs::temp_directory_path() / (std::string("bench_brm_dvd_") + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void engineDvd(benchmark::State& state) {
    void* library = dlopen(QUILLMERE_LIBRARY, RTLD_NOW);
    if (!library) return state.SkipWithError("no disc engine");
    auto createContext = reinterpret_cast<MovieDisc_createContext_t>(dlsym(library, "MovieDisc_createContext"));
    auto encode = reinterpret_cast<MovieDisc_encode_t>(dlsym(library, "MovieDisc_encode"));
    moviedisc::IContext* context = createContext(0, 0);
    const std::string show = showText();
    context->registerInfile("show", show.c_str());
    for (auto _ : state) {
        // Emptying the folder falls inside the timed loop, as the peer's removal of its dvd folder
        // does.
        fs::path folder = freshFolder("engine");
        // A failure is reported without returning, which ends the loop and still lets the context
        // be released below.
        if (!encode(kJob, "file:///C:/", folder.c_str(), nullptr, nullptr, nullptr, nullptr, 1ull << 33, nullptr,
                    nullptr, context))
            state.SkipWithError("the engine failed");
    }
    context->release();
    fs::remove_all(fs::temp_directory_path() / "bench_brm_dvd_engine");
}

void ffmpegDvd(benchmark::State& state) {
    fs::path folder = freshFolder("ffmpeg");
    {
        core::RenderSettings settings;
        settings.width = 720;
        settings.height = 576;
        void* library = dlopen(QUILLMERE_LIBRARY, RTLD_NOW);
        Dl_info info{};
        if (library && dladdr(dlsym(library, "MovieDisc_encode"), &info) && info.dli_fname)
            settings.resourceFolders = {fs::path(info.dli_fname).parent_path().parent_path() / "filter"};
        core::Renderer renderer(core::parseMovie(showText()), settings);
        // The enclosing block ends the stream's life before the loop, so the file is closed when
        // ffmpeg opens it. It takes 119 * 25 = 2975 frames of 1,658,880 bytes, about 4.9 GB in the
        // temporary folder.
        std::ofstream raw(folder / "frames.bgra", std::ios::binary);
        std::string frame(720 * 576 * 4, '\0');
        for (int n = 0; n < int(kSeconds * 25); ++n) {
            renderer.renderFrame(n / 25.0, reinterpret_cast<uint8_t*>(frame.data()), 720 * 4);
            raw.write(frame.data(), std::streamsize(frame.size()));
        }
    }
    // The temporary stream closes at the end of this statement, so dvd.xml is closed before
    // dvdauthor reads it.
    std::ofstream(folder / "dvd.xml") << "<dvdauthor dest=\"" << (folder / "dvd").string()
                                      << "\"><vmgm><fpc>jump title 1;</fpc></vmgm><titleset><titles>"
                                         "<video format=\"pal\" aspect=\"16:9\" widescreen=\"nopanscan\"/><pgc>"
                                         "<vob file=\""
                                      << (folder / "show.mpg").string()
                                      << "\" chapters=\"0,60\"/></pgc></titles></titleset></dvdauthor>";
    // -t stands after both inputs and so limits the output; the silent source has no end of its
    // own. -y lets each round overwrite show.mpg.
    const std::string encode = "ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s 720x576 -r 25 -i " +
                               (folder / "frames.bgra").string() +
                               " -f lavfi -i anullsrc=r=48000:cl=stereo -t 119 -target pal-dvd -aspect 16:9 " +
                               (folder / "show.mpg").string();
    const std::string author = "VIDEO_FORMAT=PAL dvdauthor -x " + (folder / "dvd.xml").string() + " > /dev/null 2>&1";
    for (auto _ : state) {
        // dvdauthor adds titles to a disc structure it finds at dest, so the old one goes first
        // and each round authors the same single title.
        fs::remove_all(folder / "dvd");
        if (std::system(encode.c_str()) != 0 || std::system(author.c_str()) != 0) state.SkipWithError("ffmpeg or dvdauthor failed");
    }
    fs::remove_all(folder);
}

}  // namespace

BENCHMARK(ffmpegDvd)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(engineDvd)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_MAIN();
