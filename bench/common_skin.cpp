// A dialog of 100 controls (buttons, checks, choices, text fields, sliders, gauges, labels) built,
// shown and painted, with and without the skin. Needs a display: xvfb-run -a build/bin/bench_common_skin
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <chrono>

#include "common/skin/SkinTraverser.h"

namespace {

void settle() {
    for (int i = 0; i < 3; ++i) wxYield();
}

wxDialog* buildDialog() {
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "bench");
    auto* sizer = new wxGridSizer(10);
    for (int i = 0; i < 100; ++i) {
        wxWindow* w = nullptr;
        switch (i % 7) {
            case 0: w = new wxButton(dialog, wxID_ANY, "Button"); break;
            case 1: w = new wxCheckBox(dialog, wxID_ANY, "Check"); break;
            case 2: w = new wxChoice(dialog, wxID_ANY); break;
            case 3: w = new wxTextCtrl(dialog, wxID_ANY, "text"); break;
            case 4: w = new wxSlider(dialog, wxID_ANY, 5, 0, 10); break;
            case 5: w = new wxGauge(dialog, wxID_ANY, 100); break;
            default: w = new wxStaticText(dialog, wxID_ANY, "Label"); break;
        }
        sizer->Add(w);
    }
    dialog->SetSizerAndFit(sizer);
    return dialog;
}

void run(benchmark::State& state, bool skinned, bool shown = true) {
    vesk::P<common::skin::CBaseSkinProvider> provider;
    std::unique_ptr<common::skin::CBaseSkinTraverser> traverser;
    if (skinned) {
        provider = vesk::create<common::skin::CBaseSkinProvider>(
            *vesk::uriFromPath(vesk::String::fromStdString(COMMON_SKIN_DIR "/")));
        traverser = std::make_unique<common::skin::CBaseSkinTraverser>(
            std::make_shared<common::skin::CBaseSkinMessageOverride>(), provider.get());
    }
    for (auto _ : state) {
        wxDialog* dialog = buildDialog();
        if (traverser) traverser->skinWindow(dialog);
        if (shown) {
            dialog->Show();
            dialog->Update();
            settle();
        }
        dialog->Destroy();
        settle();
    }
}

// Ours: the skinned dialog built, shown and painted; "ratio" is the unskinned dialog's time over it, as
// in the other benches (above 1 would mean ours is faster). Both dialogs in turn in every round, so a
// change of the machine's load hits both alike.
void BM_DialogRatio(benchmark::State& state) {
    auto provider = vesk::create<common::skin::CBaseSkinProvider>(
        *vesk::uriFromPath(vesk::String::fromStdString(COMMON_SKIN_DIR "/")));
    common::skin::CBaseSkinTraverser traverser(std::make_shared<common::skin::CBaseSkinMessageOverride>(),
                                               provider.get());
    double times[2] = {0, 0};
    auto once = [&](bool skinned) {
        const auto start = std::chrono::steady_clock::now();
        wxDialog* dialog = buildDialog();
        if (skinned) traverser.skinWindow(dialog);
        dialog->Show();
        dialog->Update();
        settle();
        dialog->Destroy();
        settle();
        times[skinned] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    once(true);  // the style sheet is loaded once per skin
    times[1] = 0;
    for (auto _ : state) {
        once(false);
        once(true);
    }
    state.counters["ratio"] = times[1] > 0 ? times[0] / times[1] : 0;
    state.counters["skinned_ms"] = 1000 * times[1] / double(state.iterations());
    state.counters["unskinned_ms"] = 1000 * times[0] / double(state.iterations());
}

// The peer alone: the dialog built, shown and painted without the skin.
void BM_DialogUnskinned(benchmark::State& state) { run(state, false); }
// Ours alone: the same dialog built, skinned, shown and painted.
void BM_DialogSkinned(benchmark::State& state) { run(state, true); }
// Where the time goes: building without showing, unskinned.
void BM_DialogUnshownUnskinned(benchmark::State& state) { run(state, false, false); }
// Where the time goes: building and skinning without showing.
void BM_DialogUnshownSkinned(benchmark::State& state) { run(state, true, false); }
BENCHMARK(BM_DialogUnskinned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogUnshownUnskinned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogUnshownSkinned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogSkinned)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogRatio)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    char name[] = "bench_common_skin";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
