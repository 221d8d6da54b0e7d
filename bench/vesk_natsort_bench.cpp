// Sorting 10,000 file names in natural order: CNumericBasedStringComparer against glibc's strverscmp.
#include <benchmark/benchmark.h>

#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "vesk/NumericComparer.h"
#include "vesk/String.h"

namespace {

constexpr int kNames = 10000;

// Names as a photo folder holds them: camera counters, numbered clips, dates, a few plain words.
const std::vector<std::string>& names() {
    static const std::vector<std::string> list = [] {
        std::mt19937 random(20240611);
        const char* stems[] = {"IMG_", "DSC", "Clip ", "holiday-", "scan", "Track ", "P", "video_2023-"};
        const char* extensions[] = {".jpg", ".JPG", ".png", ".mp4", ".mov", ".mp3"};
        std::vector<std::string> out;
        out.reserve(kNames);
        for (int i = 0; i < kNames; ++i) {
            std::string name = stems[random() % 8];
            name += std::to_string(random() % 100000);
            if (random() % 3 == 0) name += " (" + std::to_string(random() % 20) + ")";
            if (random() % 4 == 0) name += "_part" + std::to_string(random() % 12);
            name += extensions[random() % 6];
            out.push_back(name);
        }
        return out;
    }();
    return list;
}

void sortWithComparer(benchmark::State& state, vesk::IStringComparer* comparer) {
    std::vector<vesk::String> source;
    for (const std::string& n : names()) source.push_back(vesk::String::fromStdString(n));
    for (auto _ : state) {
        std::vector<vesk::String> work = source;
        std::sort(work.begin(), work.end(),
                  [&](const vesk::String& a, const vesk::String& b) { return comparer->compare(a, b) < 0; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNames);
}

void BM_NaturalSort_VeskCaseSensitive(benchmark::State& state) {
    vesk::CNumericBasedStringComparer comparer(false);
    sortWithComparer(state, &comparer);
}

void BM_NaturalSort_VeskIgnoreCase(benchmark::State& state) {
    sortWithComparer(state, vesk::CNumericBasedStringComparer::getInstance());
}

void BM_NaturalSort_Strverscmp(benchmark::State& state) {
    std::vector<const char*> source;
    for (const std::string& n : names()) source.push_back(n.c_str());
    for (auto _ : state) {
        std::vector<const char*> work = source;
        std::sort(work.begin(), work.end(), [](const char* a, const char* b) { return strverscmp(a, b) < 0; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNames);
}

}  // namespace

BENCHMARK(BM_NaturalSort_VeskCaseSensitive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaturalSort_VeskIgnoreCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaturalSort_Strverscmp)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
