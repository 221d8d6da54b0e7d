// quillmere-probe: renders frames of an infile to PNG files and its sound to a WAV file, or
// nowhere with --null, or the frames alone as raw BGRA rows into one file (or "-", the standard output)
// with --raw, for an encoder to read.
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Audio.h"
#include "core/Movie.h"
#include "core/Render.h"

namespace {

// Both the number of surfaces and the limit on frames being rendered. The two must be equal, since
// a frame's surface is picked by its number modulo this value.
constexpr int kFramesInFlight = 4;

int usage() {
    std::fprintf(stderr,
                 "usage: quillmere-probe INFILE [--size WxH] [--fps NUM/DEN] [--par NUM/DEN] [--frames N]\n"
                 "                       [--first K] [--resources FOLDER]... [--out FOLDER] [--rate HZ] [--null]\n"
                 "                       [--raw FILE]\n");
    // Bad arguments exit with 2, failures while running with 1.
    return 2;
}

// The whole text has to match: "720x576" with 'x' gives 720 and 576, while "25/0" and "25/1a" are
// refused. Both numbers must be 1 to 100000, which keeps zero out of the later divisions, and a
// and b stay untouched on failure.
bool pair(const char* text, char sep, int& a, int& b) {
    char* end = nullptr;
    const long x = std::strtol(text, &end, 10);
    if (!end || *end != sep) return false;
    char* end2 = nullptr;
    const long y = std::strtol(end + 1, &end2, 10);
    if (!end2 || *end2 || x <= 0 || y <= 0 || x > 100000 || y > 100000) return false;
    a = int(x), b = int(y);
    return true;
}

// WAV fields are little-endian, so the bytes are shifted out one by one, whatever the byte order
// of the machine.
void put32(std::ofstream& out, uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(b, 4);
}

void put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {char(v), char(v >> 8)};
    out.write(b, 2);
}

// The sound of seconds [from, to) as a 16-bit stereo WAV file.
bool writeWav(const std::string& path, quillmere::core::AudioMixer& mixer, double from, double to) {
    const int rate = mixer.getSampleRate();
    // Seconds become sample frames, rounded to the nearest: 0.5 s at 48000 Hz is frame 24000. The
    // end is limited to what the mixer holds, and a span that lies past it gives a file with no
    // samples.
    const int64_t first = std::llround(std::max(0.0, from) * rate);
    const int64_t last = std::min(mixer.getFrameCount(), int64_t(std::llround(std::max(0.0, to) * rate)));
    const int64_t frames = std::max<int64_t>(0, last - first);
    // A stereo 16-bit frame takes 4 bytes and the size fields are 32 bits wide. The limit leaves
    // room for the 36 added below, and checking before the file is opened leaves any existing one
    // alone.
    if (frames * 4 > 0xFFFFFF00LL) return false;
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    const uint32_t bytes = uint32_t(frames * 4);
    out.write("RIFF", 4);
    // The RIFF size counts all bytes after this field: 36 of remaining header plus the samples.
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes: PCM, two channels, sample rate, bytes per second, bytes per
    // frame, bits per sample.
    put32(out, 16);
    put16(out, 1);
    put16(out, 2);
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate) * 4);
    put16(out, 4);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    std::vector<int16_t> block(size_t(8192) * 2);
    for (int64_t f = first; f < last; f += 8192) {
        // The last block may be shorter: 20000 frames are mixed as 8192, 8192 and 3616.
        const int n = int(std::min<int64_t>(8192, last - f));
        mixer.mix(f, n, block.data());
        for (int i = 0; i < n * 2; ++i) put16(out, uint16_t(block[size_t(i)]));
    }
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    quillmere::core::RenderSettings settings;
    int fpsNum = 25, fpsDen = 1;
    long frames = -1, first = 0;
    int rate = 48000;
    std::string outFolder = ".";
    bool null = false;
    std::string rawPath;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that lacks its value matches none of the branches that need one and ends in
        // usage().
        const bool hasValue = i + 1 < argc;
        if (a == "--null") null = true;
        else if (a == "--size" && hasValue) { if (!pair(argv[++i], 'x', settings.width, settings.height)) return usage(); }
        else if (a == "--fps" && hasValue) { if (!pair(argv[++i], '/', fpsNum, fpsDen)) return usage(); }
        else if (a == "--par" && hasValue) { if (!pair(argv[++i], '/', settings.parNum, settings.parDen)) return usage(); }
        else if (a == "--frames" && hasValue) frames = std::atol(argv[++i]);
        else if (a == "--first" && hasValue) first = std::atol(argv[++i]);
        else if (a == "--resources" && hasValue) settings.resourceFolders.push_back(argv[++i]);
        else if (a == "--out" && hasValue) outFolder = argv[++i];
        else if (a == "--raw" && hasValue) rawPath = argv[++i];
        else if (a == "--rate" && hasValue) { rate = std::atoi(argv[++i]); if (rate < 8000 || rate > 192000) return usage(); }
        else return usage();
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "quillmere-probe: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << file.rdbuf();
    try {
        quillmere::core::Renderer renderer(quillmere::core::parseMovie(text.str()), settings);
        // Rounds down to whole frames: 10 s at 30000/1001 is 299.7, so 299. The small addition
        // saves a frame when the product lands just below a whole number.
        const long total = long(renderer.getDuration() * fpsNum / fpsDen + 1e-9);
        // One past the last frame to render. With 50 frames in total, --first 10 and --frames 100
        // stop at 50.
        const long last = frames < 0 ? total : std::min(total, first + frames);
        FILE* raw = rawPath.empty() ? nullptr : rawPath == "-" ? stdout : std::fopen(rawPath.c_str(), "wb");
        if (!rawPath.empty() && !raw) {
            std::fprintf(stderr, "quillmere-probe: cannot write %s\n", rawPath.c_str());
            return 1;
        }
        // Several frames render at once, as the program's own data source renders them: a lone frame's bands
        // wait for the slowest worker, and under load that leaves the other cores idle.
        std::vector<std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>> surfaces;
        for (int i = 0; i < kFramesInFlight; ++i)
            surfaces.emplace_back(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, settings.width, settings.height),
                                  &cairo_surface_destroy);
        // Declared after the surfaces: leaving early waits for the frames still rendering into them.
        std::deque<std::pair<long, std::future<bool>>> ahead;
        // Frame k's surface, then its output in frame order; false after an error has been written.
        auto finish = [&](long k, std::future<bool>& done) {
            cairo_surface_t* surface = surfaces[size_t((k - first) % kFramesInFlight)].get();
            // get() waits for the frame and rethrows whatever its task threw, which the handler at
            // the end of main reports. A false result comes only from a failed PNG write, hence
            // the PNG name in the message.
            if (!done.get()) {
                char name[32];
                std::snprintf(name, sizeof name, "/frame_%05ld.png", k);
                std::fprintf(stderr, "quillmere-probe: cannot write %s%s\n", outFolder.c_str(), name);
                return false;
            }
            if (!raw) return true;
            const uint8_t* rows = cairo_image_surface_get_data(surface);
            // Rows are written one by one, because cairo's stride may be larger than the pixels of
            // a row and the padding must stay out of the raw stream.
            const size_t rowBytes = size_t(settings.width) * 4;
            for (int y = 0; y < settings.height; ++y)
                if (std::fwrite(rows + size_t(y) * cairo_image_surface_get_stride(surface), 1, rowBytes, raw) != rowBytes) {
                    std::fprintf(stderr, "quillmere-probe: cannot write frame %ld to %s\n", k, rawPath.c_str());
                    return false;
                }
            return true;
        };
        // Frames may still be rendering here; they do not use raw, which only finish writes to.
        // Their futures come from std::async, so destroying the queue waits for them.
        auto fail = [&] {
            if (raw && raw != stdout) std::fclose(raw);
            return 1;
        };
        const auto begin = std::chrono::steady_clock::now();
        for (long k = first; k < last; ++k) {
            // The oldest frame must be finished before the next one starts, since both use the
            // same surface: counted from first, frame 4 takes over slot 0 from frame 0.
            if (ahead.size() == size_t(kFramesInFlight)) {
                if (!finish(ahead.front().first, ahead.front().second)) return fail();
                ahead.pop_front();
            }
            cairo_surface_t* surface = surfaces[size_t((k - first) % kFramesInFlight)].get();
            // PNG files are separate, so each task writes its own in any order. Raw frames share
            // one stream and are left to finish, which runs in frame order.
            const bool png = !raw && !null;
            // The explicit policy starts the task at once on its own thread; a deferred one would
            // not run until get(). The tasks share one renderer, so renderFrame has to allow
            // simultaneous calls. The surface and k are copied because the loop moves on.
            ahead.emplace_back(k, std::async(std::launch::async, [&renderer, &outFolder, surface, k, png, fpsNum, fpsDen] {
                // Cairo requires a flush before its pixels are changed directly and mark_dirty
                // afterwards, before it reads them again for the PNG.
                cairo_surface_flush(surface);
                // The frame's time in seconds: at 30000/1001, frame 30 is at 1.001 s.
                renderer.renderFrame(double(k) * fpsDen / fpsNum, cairo_image_surface_get_data(surface),
                                     cairo_image_surface_get_stride(surface));
                cairo_surface_mark_dirty(surface);
                if (!png) return true;
                char name[32];
                std::snprintf(name, sizeof name, "/frame_%05ld.png", k);
                return cairo_surface_write_to_png(surface, (outFolder + name).c_str()) == CAIRO_STATUS_SUCCESS;
            }));
        }
        // Finishes the frames still queued, at most four, oldest first.
        for (; !ahead.empty(); ahead.pop_front())
            if (!finish(ahead.front().first, ahead.front().second)) return fail();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // Goes to the error stream, as the standard output may be carrying raw frames. The count
        // is 0 when first lies at or past the end.
        std::fprintf(stderr, "%ld frames in %.3f s\n", last > first ? last - first : 0, seconds);
        // Buffered rows may fail to reach the file only now, so the result of the flush or close
        // decides the exit code. A raw run ends here, without sound.
        if (raw) return (raw == stdout ? std::fflush(raw) : std::fclose(raw)) == 0 ? 0 : 1;
        // The text is parsed again because the first movie was handed to the renderer. With --null
        // the mixer is still built, so an exception from it still gives exit code 1.
        quillmere::core::AudioMixer mixer(quillmere::core::parseMovie(text.str()), rate);
        // The sound of the rendered span; without --frames the whole audio list.
        const double from = double(first) * fpsDen / fpsNum;
        const double to = frames < 0 ? mixer.getDuration() : double(last) * fpsDen / fpsNum;
        if (!null && !writeWav(outFolder + "/audio.wav", mixer, from, to)) {
            std::fprintf(stderr, "quillmere-probe: cannot write %s/audio.wav\n", outFolder.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillmere-probe: %s\n", e.what());
        return 1;
    }
    return 0;
}
