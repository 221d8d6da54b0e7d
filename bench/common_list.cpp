// The file list's fetcher walking a folder of 10,000 files (every field of its work items) beside GIO's
// g_file_enumerate_children asked for the same attributes on the same folder.
#include <benchmark/benchmark.h>
#include <gio/gio.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "common/components/wx/FilesFoldersListCtrlThread.h"
#include "vesk/win32/FileSystem.h"

namespace {

// Times two listings of one shared folder of small files. The fetcher reports to a listener whose
// promise the benchmark waits on, while the GIO row pulls the entries one by one in its own loop.
// Both count what they got and mark the row as failed when the count differs from the number of
// files made.
constexpr int kFiles = 10000;

struct Folder {
    std::string path;
    Folder() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/common_list_bench.XXXXXX";
        path = ::mkdtemp(pattern);
        for (int i = 0; i < kFiles; ++i) std::ofstream(path + "/IMG_" + std::to_string(i) + ".jpg") << "jpeg";
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

const Folder& folder() {
    // Made on the first call and removed at program exit. Both rows call folder() before their
    // loop, which keeps the making of the files out of the times.
    static const Folder f;
    return f;
}

using common::components::wx::CFilesFoldersListCtrlThread;
using common::components::wx::CFilesFoldersListCtrlThreadItem;

class CCounter : public common::components::wx::IFilesFoldersListCtrlThreadListener {
public:
    int count = 0;
    std::promise<void> done;
    void onFileFetched(const vesk::P<CFilesFoldersListCtrlThreadItem>& item) override {
        benchmark::DoNotOptimize(item.get());
        ++count;
    }
    // A promise can be set once; a second call on the same counter would throw, so every round
    // makes a new CCounter.
    void onFetchEnded() override { done.set_value(); }
    void onFetchFinished() override {}
    void onFetchError(const vesk::CException&) override {}
};

void Fetcher(benchmark::State& state) {
    folder();
    vesk::P<vesk::IFileSystem> fs(vesk::adopt(new vesk::win32::CFileSystem()));
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(folder().path + "/"));
    for (auto _ : state) {
        CCounter counter;
        std::future<void> ended = counter.done.get_future();
        vesk::P<CFilesFoldersListCtrlThread> fetcher(
            vesk::adopt(new CFilesFoldersListCtrlThread(&counter, fs, uri.get())));
        // Both waits come before the counter goes out of scope, since the fetcher was given its
        // address.
        ended.wait();
        fetcher->waitUntilDone();
        if (counter.count != kFiles) state.SkipWithError("wrong count");
    }
}

void GioEnumerate(benchmark::State& state) {
    folder();
    GFile* dir = g_file_new_for_path(folder().path.c_str());
    for (auto _ : state) {
        GFileEnumerator* e = g_file_enumerate_children(
            dir,
            "standard::name,standard::display-name,standard::type,standard::size,time::modified,standard::icon,"
            "standard::content-type",
            G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
        int count = 0;
        while (GFileInfo* info = g_file_enumerator_next_file(e, nullptr, nullptr)) {
            // The child, its URI and the info are owned here and released each turn; the display
            // name and icon belong to the info and must not be freed.
            GFile* child = g_file_enumerator_get_child(e, info);
            char* childURI = g_file_get_uri(child);
            benchmark::DoNotOptimize(childURI);
            benchmark::DoNotOptimize(g_file_info_get_display_name(info));
            benchmark::DoNotOptimize(g_file_info_get_size(info));
            benchmark::DoNotOptimize(g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_TIME_MODIFIED));
            benchmark::DoNotOptimize(g_file_info_get_icon(info));
            char* description = g_content_type_get_description(g_file_info_get_content_type(info));
            benchmark::DoNotOptimize(description);
            g_free(description);
            g_free(childURI);
            g_object_unref(child);
            g_object_unref(info);
            ++count;
        }
        g_object_unref(e);
        if (count != kFiles) state.SkipWithError("wrong count");
    }
    g_object_unref(dir);
}

BENCHMARK(GioEnumerate)->Unit(benchmark::kMillisecond);
BENCHMARK(Fetcher)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
