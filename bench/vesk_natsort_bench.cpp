// Sorting 10,000 file names in natural order: CNumericBasedStringComparer against glibc's strverscmp.
// The Comparer rows call compare() at every step of the sort (beside strverscmp on the plain names and on
// the same String objects); the Keys rows sort as the program's file
// lists do, by order() (a key per name, then the names moved into that order), and their "ratio" is
// strverscmp's sort of the same names over theirs, timed in the same row (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "vesk/NumericComparer.h"
#include "vesk/String.h"
#include "vesk_bench_ratio.h"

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

std::vector<vesk::String> sourceStrings() {
    std::vector<vesk::String> source;
    for (const std::string& n : names()) source.push_back(vesk::String::fromStdString(n));
    return source;
}

void strverscmpRound();

// The bytes of a name as compare() reads them: the zero-terminated copy the factory made.
const char* bytesOf(const vesk::String& s) {
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    vesk::peekUTF8(s.get(), bytes, length);
    return reinterpret_cast<const char*>(bytes);
}

// strverscmp doing compare()'s work: the same String objects sorted, each comparison reaching both
// names' bytes through their objects.
void strverscmpOnStringsRound(const std::vector<vesk::String>& source) {
    std::vector<vesk::String> work = source;
    std::sort(work.begin(), work.end(),
              [](const vesk::String& a, const vesk::String& b) { return strverscmp(bytesOf(a), bytesOf(b)) < 0; });
    benchmark::DoNotOptimize(work.data());
}

// "ratio" is strverscmp's sort of the plain names over ours; "same_work_ratio" is strverscmp sorting
// the same String objects (strverscmpOnStringsRound) over ours.
void sortWithComparer(benchmark::State& state, vesk::IStringComparer* comparer) {
    const std::vector<vesk::String> source = sourceStrings();
    const auto ours = [&] {
        std::vector<vesk::String> work = source;
        std::sort(work.begin(), work.end(),
                  [&](const vesk::String& a, const vesk::String& b) { return comparer->compare(a, b) < 0; });
        benchmark::DoNotOptimize(work.data());
    };
    benchratio::runOurs(state, "strverscmp", ours, strverscmpRound);
    const double ratio = state.counters["ratio"], peer = state.counters["peer_ms"];
    std::vector<double> oursTimes, sameWork;
    for (int i = 0; i < 5; ++i) {
        oursTimes.push_back(benchratio::roundSeconds(ours));
        sameWork.push_back(benchratio::roundSeconds([&] { strverscmpOnStringsRound(source); }));
    }
    state.counters["same_work_ratio"] = benchratio::median(sameWork) / benchratio::median(oursTimes);
    state.counters["same_work_ms"] = benchratio::median(sameWork) * 1000;
    state.counters["ratio"] = ratio;
    state.counters["peer_ms"] = peer;
    state.SetItemsProcessed(int64_t(state.iterations()) * kNames);
}

void strverscmpRound() {
    static const std::vector<const char*> source = [] {
        std::vector<const char*> out;
        for (const std::string& n : names()) out.push_back(n.c_str());
        return out;
    }();
    std::vector<const char*> work = source;
    std::sort(work.begin(), work.end(), [](const char* a, const char* b) { return strverscmp(a, b) < 0; });
    benchmark::DoNotOptimize(work.data());
}

void sortWithKeys(benchmark::State& state, bool ignoreCase) {
    const std::vector<vesk::String> source = sourceStrings();
    const vesk::CNumericBasedStringComparer comparer(ignoreCase);
    benchratio::runOurs(
        state, "strverscmp",
        [&] {
            std::vector<vesk::String> sorted;
            sorted.reserve(source.size());
            for (size_t i : comparer.order(source)) sorted.push_back(source[i]);
            benchmark::DoNotOptimize(sorted.data());
        },
        strverscmpRound);
    state.SetItemsProcessed(int64_t(state.iterations()) * kNames);
}

void BM_NaturalSort_VeskKeysCaseSensitive(benchmark::State& state) { sortWithKeys(state, false); }
void BM_NaturalSort_VeskKeysIgnoreCase(benchmark::State& state) { sortWithKeys(state, true); }

void BM_NaturalSort_VeskCaseSensitive(benchmark::State& state) {
    vesk::CNumericBasedStringComparer comparer(false);
    sortWithComparer(state, &comparer);
}

void BM_NaturalSort_VeskIgnoreCase(benchmark::State& state) {
    sortWithComparer(state, vesk::CNumericBasedStringComparer::getInstance());
}

void BM_NaturalSort_StrverscmpOnStrings(benchmark::State& state) {
    const std::vector<vesk::String> source = sourceStrings();
    for (auto _ : state) strverscmpOnStringsRound(source);
    state.SetItemsProcessed(int64_t(state.iterations()) * kNames);
}

void BM_NaturalSort_Strverscmp(benchmark::State& state) {
    for (auto _ : state) strverscmpRound();
    state.SetItemsProcessed(int64_t(state.iterations()) * kNames);
}

}  // namespace

BENCHMARK(BM_NaturalSort_VeskCaseSensitive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaturalSort_VeskIgnoreCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaturalSort_VeskKeysCaseSensitive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaturalSort_VeskKeysIgnoreCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaturalSort_Strverscmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaturalSort_StrverscmpOnStrings)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
