// The file dialog's preview of a 9 MiB JPEG, the way its worker loads it (file to memory stream, decode,
// pixels), beside TurboJPEG reading the same file and decoding it with tjDecompress2 to BGRA in a new
// buffer each round.
// Needs a display and ffmpeg: xvfb-run -a build/bin/bench_common_preview
#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <wx/app.h>
#include <wx/init.h>

#include <sys/stat.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/components/wx/PreviewLoaderThread.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/JpegLoader.h"
#include "vesk/win32/FileSystem.h"

namespace {

std::string g_folder;

// The CPU time of the whole process, workers included: on a loaded machine the wall time of a round
// is mostly waiting for a core.
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void countProcessTime(benchmark::State& state, double start) {
    state.counters["process_ms"] = (processSeconds() - start) * 1000.0 / double(state.iterations());
}
std::string photoPath() { return g_folder + "/photo.jpg"; }

class CKeepListener : public common::components::wx::IPreviewLoaderThreadListener {
public:
    void onPreviewLoaded(const vesk::P<common::components::wx::CPreviewPicture>& p) override { picture = p; }
    vesk::P<vesk::IInStream> openPreviewStream(vesk::IFileObject*) override { return nullptr; }
    vesk::P<common::components::wx::CPreviewPicture> picture;
};

void BM_PreviewLoader(benchmark::State& state) {
    CKeepListener listener;
    vesk::P<common::components::wx::CPreviewLoaderThread> loader(
        vesk::adopt(new common::components::wx::CPreviewLoaderThread(&listener, 300)));
    vesk::P<vesk::IFileSystem> fileSystem(vesk::adopt(new vesk::win32::CFileSystem()));
    vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(photoPath()));
    const double start = processSeconds();
    for (auto _ : state) {
        listener.picture = nullptr;
        loader->requestPreview(uri.get(), fileSystem.get(), false);
        // Started at once rather than by the timer's tick.
        loader->startPendingPreview();
        loader->waitForWorker();
        if (!listener.picture) state.SkipWithError("no preview");
    }
    countProcessTime(state, start);
    loader->cancel();
    loader->waitForWorker();
}

void BM_TurboJpeg(benchmark::State& state) {
    tjhandle handle = tjInitDecompress();
    const double start = processSeconds();
    for (auto _ : state) {
        FILE* file = std::fopen(photoPath().c_str(), "rb");
        struct stat info {};
        fstat(fileno(file), &info);
        std::vector<unsigned char> bytes(size_t(info.st_size));
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) state.SkipWithError("short read");
        std::fclose(file);
        int width = 0, height = 0, subsampling = 0, colourspace = 0;
        tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling, &colourspace);
        // A new picture each round, as each preview is: a buffer kept across rounds would spare the peer
        // the first touch of its pages that every preview pays.
        std::unique_ptr<unsigned char[]> pixels(new unsigned char[size_t(width) * size_t(height) * 4]);
        if (tjDecompress2(handle, bytes.data(), bytes.size(), pixels.get(), width, 0, height, TJPF_BGRA, 0) != 0)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.get());
    }
    countProcessTime(state, start);
    tjDestroy(handle);
}

}  // namespace

// Real time: the loader decodes on its worker, so the main thread's CPU time would never reach the minimum.
BENCHMARK(BM_PreviewLoader)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_TurboJpeg)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

int main(int argc, char** argv) {
    char pattern[] = "/tmp/bench_common_preview.XXXXXX";
    g_folder = mkdtemp(pattern);
    const std::string make = "ffmpeg -loglevel error -y -f lavfi -i 'testsrc2=size=3300x2500:rate=1,noise=alls=80:allf=t' "
                             "-frames:v 1 -q:v 1 -qmin 1 " + photoPath();
    if (std::system(make.c_str()) != 0) return 1;
    struct stat info {};
    stat(photoPath().c_str(), &info);
    std::printf("JPEG of %.2f MiB\n", double(info.st_size) / 1048576.0);
    if (info.st_size >= common::components::wx::CPreviewLoaderThread::kMaxFileSize) return 1;
    int wxArgc = 1;
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, argv)) return 1;
    wxTheApp->OnInit();
    vesk::getGlobal<vesk::gui::IImageManager>()->addLoader(vesk::create<vesk::gui::format::jpg::CJPGLoader>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::system(("rm -rf " + g_folder).c_str());
    return 0;
}
