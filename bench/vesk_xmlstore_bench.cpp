// A settings file of 10,000 values through the XML value store and a 5 MB XML document through the XML
// document, each loaded from and saved to a file. Each should take under 50 ms of one core: the counter
// "budget" is 50 ms over the CPU time of one round, so above 1 means within it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

#include "vesk/URI.h"
#include "vesk/ValueStore.h"
#include "vesk/XmlDocument.h"
#include "vesk/XmlValueStore.h"

using namespace vesk;

namespace {

// Measures loading and saving of XML settings and of a large XML document, with real files in a
// temporary folder. The input files are generated on first use and kept for later calls, so their
// creation stays outside the timed loops. Every benchmark passes one round of work to runBudgeted,
// which turns the CPU time into the "budget" counter. The settings save works on the same file
// that the settings load reads, but changes just one value of the first group.
constexpr int kGroups = 100;
constexpr int kValuesPerGroup = 100;

// A folder of its own, removed at exit.
char g_folder[] = "/tmp/vesk_xmlstore_bench_XXXXXX";

const std::string& folder() {
    static const std::string path = [] {
        // mkdtemp writes the final name into g_folder itself. The array is global so that the exit
        // handler, which cannot capture anything, can still reach it.
        if (!mkdtemp(g_folder)) std::abort();
        std::atexit([] { std::filesystem::remove_all(g_folder); });
        return std::string(g_folder);
    }();
    return path;
}

P<IURI> fileUri(const char* name) { return uriFromPath(String::fromStdString(folder() + "/" + name)); }

void writeText(const char* name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the function returns.
    std::ofstream(folder() + "/" + name, std::ios::binary) << text;
}

// The store's own file form: one element per group, one attribute per value.
const P<IURI>& storeFile() {
    static const P<IURI> uri = [] {
        std::string s = "\xEF\xBB\xBF<valuestore>\n";
        for (int g = 0; g < kGroups; ++g) {
            s += "\t<group" + std::to_string(g);
            // Values are numbered across groups: value99 of group99 holds "Setting 9999".
            for (int v = 0; v < kValuesPerGroup; ++v)
                s += " value" + std::to_string(v) + "=\"Setting " + std::to_string(g * kValuesPerGroup + v) + "\"";
            s += " />\n";
        }
        s += "</valuestore>\n";
        writeText("settings.xml", s);
        return fileUri("settings.xml");
    }();
    return uri;
}

const P<IURI>& documentFile() {
    static const P<IURI> uri = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<project>\n";
        // Stops after the first slide that brings the text to 5,000,000 bytes, so the document
        // ends on a whole element. The escaped ampersand in each title gives the parser an entity
        // to resolve.
        for (int i = 0; s.size() < 5000000; ++i)
            s += "\t<slide id=\"" + std::to_string(i) + "\" duration=\"4.5\" title=\"Slide &amp; " + std::to_string(i) +
                 "\">\n\t\t<image file=\"/home/user/Pictures/IMG_" + std::to_string(i) +
                 ".jpg\" />\n\t\t<text>Caption " + std::to_string(i) + "</text>\n\t</slide>\n";
        writeText("project.xml", s + "</project>\n");
        return fileUri("project.xml");
    }();
    return uri;
}

double cpuSeconds() {
    timespec t;
    // CPU time of the whole process with all its threads; time spent waiting for the disk does not
    // count.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class F>
void runBudgeted(benchmark::State& state, F round) {
    const double start = cpuSeconds();
    for (auto _ : state) round();
    const double perRound = (cpuSeconds() - start) / double(state.iterations());
    // A round of 25 ms gives 0.050 / 0.025 = 2, one of 100 ms gives 0.5. The test avoids a
    // division by zero when the clock shows no progress.
    state.counters["budget"] = perRound > 0 ? 0.050 / perRound : 0;
}

void BM_XmlValueStore_Load10000(benchmark::State& state) {
    const P<IURI>& uri = storeFile();
    runBudgeted(state, [&] {
        // Opened anew in each round, so every round reads the file again.
        P<IValueStore> store(adopt(new CXmlValueStore(*uri, kValueStoreRead)));
        P<IValueStore> group = store->getSubStore(String(u"group99"), kValueStoreRead);
        // Asks for the last value of the last group, so the round cannot be satisfied by the start
        // of the file.
        benchmark::DoNotOptimize(group->getString(String(u"value99"), String()));
    });
}

void BM_XmlValueStore_Save10000(benchmark::State& state) {
    P<IValueStore> store(adopt(new CXmlValueStore(*storeFile(), kValueStoreReadWrite)));
    P<IValueStore> group = store->getSubStore(String(u"group0"), kValueStoreReadWrite);
    // The counter gives each round a new number, so every call is a real change to the value.
    int round = 0;
    // Each change writes the whole file.
    runBudgeted(state, [&] { group->setInt(String(u"value0"), ++round); });
}

void BM_XmlDocument_Load5MB(benchmark::State& state) {
    const P<IURI>& uri = documentFile();
    runBudgeted(state, [&] {
        P<CXmlDocument> doc = create<CXmlDocument>(String(u"utf-8"), String(u"1.0"));
        doc->load(*uri);
        benchmark::DoNotOptimize(doc->getRootElement());
    });
}

void BM_XmlDocument_Save5MB(benchmark::State& state) {
    P<CXmlDocument> doc = create<CXmlDocument>(String(u"utf-8"), String(u"1.0"));
    // Loaded once before the timing, so the rounds measure saving alone.
    doc->load(*documentFile());
    // Saves go to a second file, which leaves project.xml unchanged as the input of the load
    // benchmark.
    const P<IURI> copy = fileUri("copy.xml");
    runBudgeted(state, [&] { doc->save(*copy); });
}

}  // namespace

BENCHMARK(BM_XmlValueStore_Load10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlValueStore_Save10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDocument_Load5MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlDocument_Save5MB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
