// Listing a 10,000-file folder: name, kind and attributes of every item through the shell folder cursor,
// beside GIO's enumeration of the same facts (name, display name, type, hidden flag, mode).
#include <benchmark/benchmark.h>
#include <gio/gio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "vesk/win32/ShellNamespace.h"

namespace {

// Times two ways of listing one temporary folder of 10,000 one-byte files. The folder is created
// by the first call of folder(), then shared by both benchmarks and removed when the static object
// is destroyed at exit. Each round opens a fresh listing, reads every item's facts and checks that
// 10,000 regular files were seen, so a short listing is reported as an error rather than as a fast
// time.
struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/vesk_shell_bench.XXXXXX";
        path = ::mkdtemp(pattern);
        for (int i = 0; i < 10000; ++i) {
            // Every fiftieth name gets a leading dot: i = 50 gives ".picture 50.jpg", i = 51
            // "picture 51.jpg", so 200 of the names are hidden.
            const std::string name = path + "/" + (i % 50 == 0 ? "." : "") + "picture " + std::to_string(i) + ".jpg";
            std::ofstream(name) << "x";
        }
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

const Folder& folder() {
    static const Folder f;
    return f;
}

void ShellFolderCursor(benchmark::State& state) {
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(folder().path + "/"));
    for (auto _ : state) {
        vesk::win32::CShellFolderCursor cursor(*uri);
        int64_t count = 0, hidden = 0;
        while (cursor.moveNext()) {
            benchmark::DoNotOptimize(cursor.getName());
            count += cursor.getKind() == 0;
            // Adds the masked flag bits, not one per item; the sum just keeps the attribute read
            // from being optimised away.
            hidden += cursor.getAttributes() & vesk::IFileObject::kHidden;
        }
        if (count != 10000) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(hidden);
    }
}

void GioEnumerateChildren(benchmark::State& state) {
    GFile* dir = g_file_new_for_path(folder().path.c_str());
    for (auto _ : state) {
        GFileEnumerator* e = g_file_enumerate_children(
            dir, "standard::name,standard::display-name,standard::type,standard::is-hidden,unix::mode",
            G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
        int64_t count = 0, hidden = 0;
        // Null ends the loop both at the end and on an error, and the count check below tells them
        // apart.
        while (GFileInfo* info = g_file_enumerator_next_file(e, nullptr, nullptr)) {
            benchmark::DoNotOptimize(g_file_info_get_display_name(info));
            count += g_file_info_get_file_type(info) == G_FILE_TYPE_REGULAR;
            hidden += g_file_info_get_is_hidden(info);
            g_object_unref(info);
        }
        g_object_unref(e);
        if (count != 10000) state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(hidden);
    }
    g_object_unref(dir);
}

BENCHMARK(ShellFolderCursor)->Unit(benchmark::kMillisecond);
BENCHMARK(GioEnumerateChildren)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
