// The wizard's Finish for 300 pictures of 4 MB: the folder of copies beside the project and the project
// file, beside "cp" of the same files into an empty folder. "ratio" is cp's time per round over ours.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/xrc/xmlres.h>

#include "common/dialog/wx/Wizard.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"
#include "med/media/NewProjectWizardItem.h"
#include "med/wizards/NewProjectWizardPreviewPage.h"
#include "med/wizards/NewProjectWizardResult.h"
#include "vesk_bench_ratio.h"

namespace fs = std::filesystem;

namespace {

// main fills these globals before the benchmarks start, because the round functions take no
// arguments.
fs::path g_folder;
std::vector<fs::path> g_pictures;
med::CNewProjectWizard::CPreviewPage* g_page = nullptr;

// Each round starts from an empty output folder; removing the last round's copies is part of both rows.
fs::path freshOutput() {
    const fs::path out = g_folder / "out";
    fs::remove_all(out);
    fs::create_directories(out);
    return out;
}

// Writes the whole project into an emptied folder. A failure aborts the program, so that a round
// which wrote too little cannot pass as a fast one.
void finishRound() {
    const fs::path out = freshOutput();
    if (!g_page->writeProject(wxFileName(wxString::FromUTF8((out / "Bench.flmprj").string())))) {
        std::fprintf(stderr, "the project was not written\n");
        std::abort();
    }
}

void cpRound() {
    const fs::path out = freshOutput();
    // The quotes surround the folders but not the pattern, so the shell still expands *.jpg.
    const std::string cmd = "cp '" + (g_folder / "pictures").string() + "'/*.jpg '" + out.string() + "'/";
    if (std::system(cmd.c_str()) != 0) std::abort();
}

void BM_Cp(benchmark::State& state) { benchratio::runPeer(state, "finish", cpRound); }
void BM_FinishVsCp(benchmark::State& state) { benchratio::runOurs(state, "finish", finishRound, cpRound); }

}  // namespace

BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FinishVsCp)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    char pattern[] = "/tmp/bench_wizard_finish.XXXXXX";
    // HOME and TMPDIR are pointed at this folder before wx and the application start, so whatever
    // they look up through these variables lands here and goes with the final cleanup.
    g_folder = mkdtemp(pattern);
    ::setenv("HOME", g_folder.c_str(), 1);
    ::setenv("TMPDIR", g_folder.c_str(), 1);
    fs::create_directories(g_folder / "pictures");
    // 4 MiB per picture, so 300 pictures take 1200 MiB, and a round's copies need as much again in
    // the temporary folder.
    std::vector<char> bytes(4 << 20);
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(7);
    for (auto& b : bytes) b = char(random());
    for (int i = 0; i < 300; ++i) {
        const fs::path file = g_folder / "pictures" / ("p" + std::to_string(i) + ".jpg");
        // The index goes into the first two bytes, low byte first, so no two files are equal:
        // picture 299 starts with 0x2B, 0x01. The content is not a real JPEG.
        bytes[0] = char(i);
        bytes[1] = char(i >> 8);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the next one begins.
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        g_pictures.push_back(file);
    }
    // With a count of 1 wx sees only the program's name, and the benchmark flags stay for
    // benchmark::Initialize.
    int wxArgc = 1;
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(wxArgc, argv)) return 1;
    wxTheApp->OnInit();
    wxInitAllImageHandlers();
    auto app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BENCH_PROGRAM_DIR));
    vesk::getGlobal<med::CDivadAvidavApp>() = app;
    // The handlers have to be registered before XRC can build controls from the file loaded next.
    wxXmlResource::Get()->InitAllHandlers();
    if (!wxXmlResource::Get()->Load(wxString(MED_BENCH_PROGRAM_DIR) + "/skins/default/med.xrc")) return 1;
    vesk::getGlobal<med::CSkinManager>() = vesk::create<med::CSkinManager>(
        wxFileName::DirName(wxString(MED_BENCH_PROGRAM_DIR) + "/skins/default"), wxFileName());
    auto* wizard = new common::dialog::wx::CWizard();
    wizard->create(nullptr, wxID_ANY, "bench");
    auto result = vesk::create<med::CNewProjectWizardResult>();
    result->setSlideshowMode(1);
    result->setPictureDuration(4);
    result->setTransitionDuration(1);
    std::vector<vesk::P<med::CNewProjectWizardItem>> items;
    for (const auto& file : g_pictures)
        items.push_back(vesk::create<med::CNewProjectWizardItem>(nullptr, wxFileName(wxString::FromUTF8(file.string())), false));
    result->setPictureItems(items);
    // One page serves all rounds: it is built here, outside the measurement, from the finished
    // result, and finishRound only calls writeProject on it.
    g_page = new med::CNewProjectWizard::CPreviewPage(wizard, result);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Taken down in reverse: the wizard first, then the skin manager, then the application, and
    // the files at the end.
    wizard->Destroy();
    vesk::getGlobal<med::CSkinManager>() = nullptr;
    vesk::getGlobal<med::CDivadAvidavApp>() = nullptr;
    fs::remove_all(g_folder);
    return 0;
}
