// Expanding a folder of 5,000 sub-folders in the folder tree (listing, icons, natural sort) beside GIO's
// g_file_enumerate_children of the same folder with icons and content types. Run under xvfb-run.
#include <benchmark/benchmark.h>
#include <gio/gio.h>

#include <filesystem>
#include <string>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "common/components/wx/FilesFoldersTreeCtrl.h"
#include "vesk/win32/FileSystem.h"

namespace {

// Makes a temporary folder whose "big" folder holds 5,000 sub-folders, then times two ways of
// listing it: the tree control expanding that item, and GIO enumerating the same path. folder()
// creates the data on its first call, and the static object removes it again after main returns.
// CRootFileSystem hands that folder to the tree as a root, so the path down is root item, volume,
// "big". Both benchmarks compare their result with 5000, so that number has to change together
// with the loop that creates the sub-folders.
struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/common_tree_bench.XXXXXX";
        path = ::mkdtemp(pattern);
        for (int i = 0; i < 5000; ++i) std::filesystem::create_directories(path + "/big/Photos " + std::to_string(i));
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

const Folder& folder() {
    static const Folder f;
    return f;
}

// The system's file system with the bench folder as its one volume.
class CRootFileSystem : public vesk::win32::CFileSystem {
public:
    vesk::P<vesk::IConstEnum> getRootURIs() override {
        vesk::P<vesk::IConstArray> roots = vesk::createConstArray();
        vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(folder().path + "/"));
        roots->add(uri.get());
        return roots->getConstEnum();
    }
    // The one volume is fixed for the whole run, so there is no change to tell a listener about.
    void addVolumeListener(vesk::IFileSystemVolumeListener*) override {}
    void removeVolumeListener(vesk::IFileSystemVolumeListener*) override {}
};

void TreeExpand(benchmark::State& state) {
    // Creates the 5,000 folders now, before the timed loop.
    folder();
    wxFrame frame(nullptr, wxID_ANY, "bench");
    vesk::P<vesk::IFileSystem> fs(vesk::adopt(new CRootFileSystem()));
    for (auto _ : state) {
        state.PauseTiming();
        auto* tree = new common::components::wx::CFilesFoldersTreeCtrl(&frame, wxID_ANY, nullptr);
        tree->addFileSystem("Computer", fs.get(), vesk::getGlobal<vesk::IIconFactory>().get(), false);
        wxTreeItemIdValue cookie;
        const wxTreeItemId volume = tree->GetFirstChild(tree->GetRootItem(), cookie);
        // "big" is the volume's one child, so the first child is the right item. It must already
        // be in the tree here, before Expand.
        const wxTreeItemId big = tree->GetFirstChild(volume, cookie);
        // Frozen, wx leaves measuring the 5,000 labels to the next paint: listing, icons and sorting alone.
        if (state.range(0)) tree->Freeze();
        state.ResumeTiming();
        tree->Expand(big);
        // false counts direct children alone. SkipWithError does not leave the loop body, so the
        // tree is still deleted below.
        if (tree->GetChildrenCount(big, false) != 5000) state.SkipWithError("wrong count");
        state.PauseTiming();
        delete tree;
        state.ResumeTiming();
    }
}

void GioEnumerateWithIcons(benchmark::State& state) {
    GFile* dir = g_file_new_for_path((folder().path + "/big").c_str());
    for (auto _ : state) {
        GFileEnumerator* e = g_file_enumerate_children(
            dir, "standard::name,standard::display-name,standard::type,standard::icon,standard::content-type",
            G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
        int64_t count = 0;
        // The enumerator returns null at the end and also on an error; the count check below
        // catches a listing cut short.
        while (GFileInfo* info = g_file_enumerator_next_file(e, nullptr, nullptr)) {
            if (g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY) {
                benchmark::DoNotOptimize(g_file_info_get_display_name(info));
                benchmark::DoNotOptimize(g_file_info_get_icon(info));
                benchmark::DoNotOptimize(g_file_info_get_content_type(info));
                ++count;
            }
            // The name, icon and content type read above belong to info, so it is released after
            // their last use.
            g_object_unref(info);
        }
        g_object_unref(e);
        if (count != 5000) state.SkipWithError("wrong count");
    }
    g_object_unref(dir);
}

BENCHMARK(GioEnumerateWithIcons)->Unit(benchmark::kMillisecond);
// Arg 0 expands a live tree, Arg 1 a frozen one.
BENCHMARK(TreeExpand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp());
    // wx gets its own argument list, so benchmark flags stay out of its sight.
    int wxArgc = 1;
    char name[] = "bench_common_tree";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
