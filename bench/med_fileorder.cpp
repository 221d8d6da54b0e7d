// 1,000 small JPEGs with EXIF dates (every tenth without one) sorted by the date each was taken, as the
// file order dialog reads and sorts them, beside one "exiv2 -g Exif.Photo.DateTimeOriginal" run over the
// same files. "ratio" is exiv2's time over ours (above 1: ours is faster).
// Needs exiv2: build/bin/bench_file_order
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "graphics/ImageCreationDate.h"
#include "vesk_bench_ratio.h"

namespace {

namespace fs = std::filesystem;

std::string g_folder;
std::vector<std::string> g_files;

// The JPEG's bytes with an APP1 block holding DateTimeOriginal, when a date is given.
std::string withDate(const std::string& jpeg, const std::string& date) {
    if (date.empty()) return jpeg;
    std::string tiff("II*\0\x08\0\0\0", 8);
    auto u16 = [&](uint16_t v) { tiff += char(v & 0xff), tiff += char(v >> 8); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) tiff += char((v >> (8 * i)) & 0xff);
    };
    // IFD0 points to the Exif directory, which holds the date.
    u16(1), u16(0x8769), u16(4), u32(1), u32(26), u32(0);
    u16(1), u16(0x9003), u16(2), u32(20), u32(44), u32(0);
    tiff += date + '\0';
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const size_t length = body.size() + 2;
    std::string out = jpeg;
    out.insert(2, std::string("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + body);
    return out;
}

void makeFiles() {
    char pattern[] = "/tmp/bench_file_order.XXXXXX";
    g_folder = ::mkdtemp(pattern);
    wxImage image(64, 48);
    image.SetRGB(wxRect(0, 0, 64, 48), 90, 120, 150);
    const std::string temp = g_folder + "/plain.jpg";
    image.SaveFile(temp, wxBITMAP_TYPE_JPEG);
    std::ifstream in(temp, std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(temp);
    for (int i = 0; i < 1000; ++i) {
        char date[32];
        std::snprintf(date, sizeof date, "20%02d:%02d:%02d %02d:%02d:%02d", i % 24, i % 12 + 1, i % 28 + 1, i % 24,
                      i % 60, (i * 7) % 60);
        const std::string file = g_folder + "/img" + std::to_string(i) + ".jpg";
        std::ofstream(file, std::ios::binary) << withDate(jpeg, i % 10 == 9 ? std::string() : std::string(date));
        g_files.push_back(file);
    }
}

void oursRound() {
    std::vector<std::pair<wxDateTime, std::string>> dated;
    dated.reserve(g_files.size());
    for (const std::string& file : g_files) dated.emplace_back(graphics::getImageCreationDate(wxFileName(file)), file);
    std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        if (a.first.IsValid() && b.first.IsValid()) return a.first.IsEarlierThan(b.first);
        return a.first.IsValid() && !b.first.IsValid();
    });
    benchmark::DoNotOptimize(dated.data());
}

void exivRound() {
    // exiv2 takes every file on one command line, as one run.
    const int status = std::system(("cd " + g_folder + " && exiv2 -q -g Exif.Photo.DateTimeOriginal img*.jpg > /dev/null 2>&1").c_str());
    benchmark::DoNotOptimize(status);
}

void BM_Exiv2DateTimeOriginal(benchmark::State& state) { benchratio::runPeer(state, "dates", exivRound); }
void BM_SortByPictureDate(benchmark::State& state) { benchratio::runOurs(state, "dates", oursRound, exivRound); }

BENCHMARK(BM_Exiv2DateTimeOriginal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByPictureDate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    wxInitAllImageHandlers();
    makeFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    fs::remove_all(g_folder);
    return 0;
}
