// A project of 1,000 pictures, 999 transitions and 10 music items: loaded into the test time line and
// saved again, beside a bare expat parse (no handlers) and wxXmlDocument::Load of the same text. The
// counter "ratio" is the peer's time over ours (wxXmlDocument::Load for the load, for the save as well);
// goals: load under 0.5 s and within 4x wxXmlDocument::Load (ratio at least 0.25), save under 0.5 s.
#include <benchmark/benchmark.h>

#include <expat.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "project_world.h"
#include "vesk_bench_ratio.h"

namespace {

med::test::ProjectWorld& world() {
    static med::test::ProjectWorld w("bench_project_world");
    return w;
}

const std::string& projectText() {
    static const std::string text = [] {
        med::test::LoadedProject p;
        auto& plugins = world().app->getPluginManager();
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

void loadProject() {
    med::test::LoadedProject p;
    if (!p.load(projectText(), world().projectFile()) || p.trackList.row.size() != 1999) std::abort();
    benchmark::DoNotOptimize(p.trackList.row.data());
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

void BM_WxXmlDocumentLoad(benchmark::State& state) { benchratio::runPeer(state, "load", wxLoad); }

void BM_ProjectLoad(benchmark::State& state) { benchratio::runOurs(state, "load", loadProject, wxLoad); }

void BM_ProjectSave(benchmark::State& state) { benchratio::runOurs(state, "load", saveProject, wxLoad); }

}  // namespace

BENCHMARK(BM_ExpatBareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WxXmlDocumentLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond);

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    loaded().reset();
    std::filesystem::remove_all(home);
    return 0;
}
