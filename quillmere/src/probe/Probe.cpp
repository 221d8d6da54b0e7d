// quillmere-probe: renders frames of an infile to PNG files, or nowhere with --null.
#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Movie.h"
#include "core/Render.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: quillmere-probe INFILE [--size WxH] [--fps NUM/DEN] [--par NUM/DEN] [--frames N]\n"
                 "                       [--first K] [--resources FOLDER]... [--out FOLDER] [--null]\n");
    return 2;
}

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    quillmere::core::RenderSettings settings;
    int fpsNum = 25, fpsDen = 1;
    long frames = -1, first = 0;
    std::string outFolder = ".";
    bool null = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--null") null = true;
        else if (a == "--size" && hasValue) { if (!pair(argv[++i], 'x', settings.width, settings.height)) return usage(); }
        else if (a == "--fps" && hasValue) { if (!pair(argv[++i], '/', fpsNum, fpsDen)) return usage(); }
        else if (a == "--par" && hasValue) { if (!pair(argv[++i], '/', settings.parNum, settings.parDen)) return usage(); }
        else if (a == "--frames" && hasValue) frames = std::atol(argv[++i]);
        else if (a == "--first" && hasValue) first = std::atol(argv[++i]);
        else if (a == "--resources" && hasValue) settings.resourceFolders.push_back(argv[++i]);
        else if (a == "--out" && hasValue) outFolder = argv[++i];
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
        const long total = long(renderer.getDuration() * fpsNum / fpsDen + 1e-9);
        const long last = frames < 0 ? total : std::min(total, first + frames);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, settings.width, settings.height);
        const auto begin = std::chrono::steady_clock::now();
        for (long k = first; k < last; ++k) {
            cairo_surface_flush(surface);
            renderer.renderFrame(double(k) * fpsDen / fpsNum, cairo_image_surface_get_data(surface),
                                 cairo_image_surface_get_stride(surface));
            cairo_surface_mark_dirty(surface);
            if (null) continue;
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%05ld.png", k);
            if (cairo_surface_write_to_png(surface, (outFolder + name).c_str()) != CAIRO_STATUS_SUCCESS) {
                std::fprintf(stderr, "quillmere-probe: cannot write %s%s\n", outFolder.c_str(), name);
                cairo_surface_destroy(surface);
                return 1;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::fprintf(stderr, "%ld frames in %.3f s\n", last > first ? last - first : 0, seconds);
        cairo_surface_destroy(surface);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quillmere-probe: %s\n", e.what());
        return 1;
    }
    return 0;
}
