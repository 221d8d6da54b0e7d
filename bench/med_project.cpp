// A project of 1,000 pictures, 999 transitions and 10 music items: loaded into the test time line and
// saved again, beside a bare expat parse (no handlers) and wxXmlDocument::Load of the same text. The
// counter "ratio" is the peer's time over ours (wxXmlDocument::Load for the load, for the save as well),
// "cpu_ratio" the same by the process's CPU time; goals: load under 0.5 s and within 4x
// wxXmlDocument::Load (ratio at least 0.25), save under 0.5 s.
// The load does what the main window does: the time line frozen around the reader, the settings applied
// after it. Each round gets a fresh time line (not timed), and the peer runs in the same round, so that
// both see the same load of a shared machine; run with --benchmark_repetitions=5 for medians.
#include <benchmark/benchmark.h>

#include <expat.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "med/project/ProjectXml.h"
#include "project_world.h"

namespace {

med::test::ProjectWorld& world() {
    static med::test::ProjectWorld w("bench_project_world");
    return w;
}

const std::string& projectText() {
    static const std::string text = [] {
        // The world first: the time line takes its skin from it.
        auto& plugins = world().app->getPluginManager();
        med::test::LoadedProject p;
        const char* pictures[] = {"beach.jpg", "dunes.jpg", "harbour.jpg", "sky.jpg"};
        for (int i = 0; i < 1000; ++i) {
            if (i > 0) p.trackList.addTransitionItem(plugins->getTransition(i % 3), 1.5);
            p.trackList.addPictureItem(world().mediaFile(pictures[i % 4]), 5, -1, true);
        }
        for (int i = 0; i < 10; ++i)
            p.trackList.addMusicRowItem(vesk::create<med::CMusicItem>(world().mediaFile("song2.mp3"), i * 200.001, 1),
                                        i * 200.001, 200);
        return p.save();
    }();
    return text;
}

void bareExpat() {
    XML_Parser parser = XML_ParserCreate(nullptr);
    const std::string& text = projectText();
    if (XML_Parse(parser, text.data(), int(text.size()), XML_TRUE) != XML_STATUS_OK) std::abort();
    XML_ParserFree(parser);
}

void wxLoad() {
    const std::string& text = projectText();
    wxMemoryInputStream stream(text.data(), text.size());
    wxXmlDocument document;
    if (!document.Load(stream, "UTF-8")) std::abort();
}

// Wall and process CPU seconds since the start.
class CStopwatch {
public:
    CStopwatch() : m_wall(std::chrono::steady_clock::now()), m_cpu(cpuNow()) {}
    double wall() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count(); }
    double cpu() const { return cpuNow() - m_cpu; }

private:
    static double cpuNow() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu;
};

// The main window's load: frozen time line, the reader, thawed, the project's settings applied.
void loadLikeTheWindow(med::test::LoadedProject& p) {
    p.reader = med::createSettingsReader(p.slideshow, p.music, p.trackList.list, false, p.textEffect,
                                         world().projectFile());
    p.reader->setXmlBytes(projectText());
    p.trackList.list->freeze();
    const bool loaded = p.reader->load();
    p.trackList.list->thaw();
    if (!loaded) std::abort();
    med::applyProjectSettings(*p.reader, *p.slideshow, *p.music);
}

// Closed frames go at idle time; without it every round's time line would stay.
void dropClosedWindows() {
    if (wxTheApp) wxTheApp->ProcessIdle();
}

void loadProject() {
    med::test::LoadedProject p;
    loadLikeTheWindow(p);
    p.trackList.snapshot();
    if (p.trackList.row.size() != 1999) std::abort();
}

std::unique_ptr<med::test::LoadedProject>& loaded() {
    static std::unique_ptr<med::test::LoadedProject> p = [] {
        auto project = std::make_unique<med::test::LoadedProject>();
        if (!project->load(projectText(), world().projectFile())) std::abort();
        return project;
    }();
    return p;
}

void saveProject() {
    const std::string text = loaded()->save();
    benchmark::DoNotOptimize(text.data());
}

void BM_ExpatBareParse(benchmark::State& state) {
    state.SetBytesProcessed(0);
    for (auto _ : state) bareExpat();
    state.counters["bytes"] = double(projectText().size());
}

void BM_WxXmlDocumentLoad(benchmark::State& state) {
    for (auto _ : state) wxLoad();
}

// Ours and the peer by turns in each round; only ours is the round's time.
template <class Prepare, class Ours>
void runByTurns(benchmark::State& state, Prepare prepare, Ours ours) {
    double wall = 0, cpu = 0, peerWall = 0, peerCpu = 0;
    for (auto _ : state) {
        auto prepared = prepare();
        const CStopwatch watch;
        ours(*prepared);
        const double roundWall = watch.wall();
        wall += roundWall;
        cpu += watch.cpu();
        const CStopwatch peerWatch;
        wxLoad();
        peerWall += peerWatch.wall();
        peerCpu += peerWatch.cpu();
        prepared.reset();
        dropClosedWindows();
        state.SetIterationTime(roundWall);
    }
    state.counters["ratio"] = wall > 0 ? peerWall / wall : 0;
    state.counters["cpu_ratio"] = cpu > 0 ? peerCpu / cpu : 0;
    state.counters["cpu_ms"] = 1000 * cpu / double(state.iterations());
    state.counters["peer_ms"] = 1000 * peerWall / double(state.iterations());
}

void BM_ProjectLoad(benchmark::State& state) {
    runByTurns(
        state, [] { return std::make_unique<med::test::LoadedProject>(); },
        [](med::test::LoadedProject& p) {
            loadLikeTheWindow(p);
            benchmark::DoNotOptimize(p.trackList.list);
        });
}

void BM_ProjectSave(benchmark::State& state) {
    struct SNothing {};
    runByTurns(
        state, [] { return std::make_unique<SNothing>(); }, [](SNothing&) { saveProject(); });
}

}  // namespace

// A project whose one text node holds megabytes in lines of 76 characters, as base64 comes: the tree
// built by the reader's own loader, whose time grows with the size alone, beside wxXmlDocument::Load,
// which adds each line to the whole text so far (quadratic: 45 s for 5 MB, so only the 1 MB peer runs).
std::string largeTextProject(int megabytes) {
    std::string text = "<divadavidav slideshow=\"true\" version=\"3\"><title name=\"T\"/><notes>";
    const std::string line = std::string(76, 'Q') + "\n";
    while (text.size() < size_t(megabytes) << 20) text += line;
    return text + "</notes></divadavidav>";
}

void BM_LargeTextTree(benchmark::State& state) {
    const std::string text = largeTextProject(int(state.range(0)));
    for (auto _ : state) {
        wxXmlDocument document;
        if (!med::projectxml::loadXmlDocument(text.data(), text.size(), 256, document)) std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_LargeTextWxXmlDocumentLoad(benchmark::State& state) {
    const std::string text = largeTextProject(int(state.range(0)));
    for (auto _ : state) {
        wxMemoryInputStream stream(text.data(), text.size());
        wxXmlDocument document;
        if (!document.Load(stream, "UTF-8")) std::abort();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK(BM_LargeTextTree)->Arg(1)->Arg(5)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTextWxXmlDocumentLoad)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpatBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WxXmlDocumentLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectLoad)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSave)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // A home of its own for the application context's folders.
    char home[] = "/tmp/bench_project.XXXXXX";
    if (!mkdtemp(home)) return 1;
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const std::string folder = std::string(home) + "/" + variable;
        std::filesystem::create_directories(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        setenv(variable, folder.c_str(), 1);
    }
    int wxArgc = 1;
    char* wxArgv[2] = {argv[0], nullptr};
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    wxLog::EnableLogging(false);
    // The world (its sample clip comes from ffmpeg) and the text are made before any round is timed; one
    // load as the tests do it checks the text.
    projectText();
    loadProject();
    loaded();
    dropClosedWindows();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    loaded().reset();
    std::filesystem::remove_all(home);
    return 0;
}
