// The file collector's search of a tree of 5,000 folders with 50,000 files beside nftw walking the same
// tree with the same extension test. "ratio" is nftw's time over the collector's (above 1: faster).
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>

#include "common/dialog/wx/FileCollector.h"
#include "vesk_bench_ratio.h"

namespace {

namespace fs = std::filesystem;

// 50 top folders of 99 subfolders each (5,000 folders with the root), ten files in each: eight pictures,
// one text and one without extension.
class CTree {
public:
    CTree() {
        char pattern[] = "/tmp/bench-collector-XXXXXX";
        root = mkdtemp(pattern);
        int folders = 0;
        auto fill = [&](const std::string& folder) {
            ++folders;
            for (int i = 0; i < 8; ++i) std::ofstream(folder + "/IMG_" + std::to_string(i) + (i % 2 ? ".JPG" : ".jpg"));
            std::ofstream(folder + "/notes.txt");
            std::ofstream(folder + "/README");
        };
        fill(root);
        for (int top = 0; top < 50 && folders < 5000; ++top) {
            const std::string topFolder = root + "/album" + std::to_string(top);
            fs::create_directory(topFolder);
            fill(topFolder);
            for (int sub = 0; sub < 99 && folders < 5000; ++sub) {
                const std::string subFolder = topFolder + "/day" + std::to_string(sub);
                fs::create_directory(subFolder);
                fill(subFolder);
            }
        }
        files = folders * 10;
    }
    ~CTree() { fs::remove_all(root); }
    std::string root;
    int files = 0;
};

CTree& tree() {
    static CTree instance;
    return instance;
}

const std::vector<std::wstring> kExtensions = {L".jpg", L".png"};
size_t g_found = 0;

int visit(const char* path, const struct stat*, int type, struct FTW* ftw) {
    if (type == FTW_F && common::dialog::wx::CFileCollector::matchesExtension(wxString::FromUTF8(path + ftw->base),
                                                                               kExtensions))
        ++g_found;
    return 0;
}

size_t walkWithNftw() {
    g_found = 0;
    nftw(tree().root.c_str(), visit, 64, FTW_PHYS);
    return g_found;
}

size_t collect(const std::string& folder) {
    common::dialog::wx::CFileCollector collector(nullptr);
    vesk::P<vesk::IArray> uris = vesk::createArray(10);
    vesk::P<vesk::IURI> root = vesk::uriFromPath(vesk::String::fromStdString(folder + "/"));
    uris->add(root.get());
    wxArrayString extensions;
    extensions.Add(".jpg");
    extensions.Add(".png");
    vesk::P<vesk::IArray> result = vesk::createArray(10);
    collector.collect(uris, extensions, *result);
    return size_t(result->getCount());
}

void BM_Nftw(benchmark::State& state) {
    tree();
    benchratio::runPeer(state, "search", [] { benchmark::DoNotOptimize(walkWithNftw()); });
    state.counters["files"] = double(walkWithNftw());
}

void BM_Collector(benchmark::State& state) {
    tree();
    benchratio::runOurs(
        state, "search", [] { benchmark::DoNotOptimize(collect(tree().root)); }, [] { benchmark::DoNotOptimize(walkWithNftw()); });
    state.counters["files"] = double(collect(tree().root));
    wxTheApp->ProcessIdle();
}

// The fixed cost of one search: the dialog made, shown and destroyed, the worker started and ended.
void BM_CollectorEmptyFolder(benchmark::State& state) {
    char pattern[] = "/tmp/bench-collector-empty-XXXXXX";
    const std::string empty = mkdtemp(pattern);
    for (auto _ : state) benchmark::DoNotOptimize(collect(empty));
    wxTheApp->ProcessIdle();
    fs::remove_all(empty);
}

BENCHMARK(BM_Nftw)->Unit(benchmark::kMillisecond);
// The search runs on the worker: iterations are counted by wall time.
BENCHMARK(BM_Collector)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CollectorEmptyFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    char name[] = "bench_common_collector";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
