// One paint of 100 labelled bitmap buttons with nine-slice faces, icons and badges into a memory DC,
// beside 100 native GTK buttons of the same sizes and labels drawn by GTK onto a Cairo surface.
// "ratio" is the native time over ours: 0.67 or more meets the goal (at most 1.5 times GTK's time).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <vector>

#include "med/services/SkinManager.h"
#include "med/controls/EditorButtons.h"
#include "med_test_support.h"
#include "vesk_bench_ratio.h"

namespace {

// Builds both sets of buttons once on a shared frame, so that the timed rounds hold painting
// alone. main starts wxWidgets, installs the skin manager and a fixed DPI, then calls setUp, which
// fills the static SBench that the benchmark reads back through bench(). That order matters: setUp
// takes the skin manager from its global slot and creates windows, which need a started wxWidgets.
constexpr int kButtons = 100;
const wxSize kSize(140, 72);

struct SBench {
    wxFrame* frame = nullptr;
    std::vector<med::CLabeledBitmapButton*> ours;
    std::vector<wxButton*> native;
};

SBench& bench() {
    static SBench b;
    return b;
}

void setUp() {
    auto& b = bench();
    b.frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 900));
    auto skin = vesk::getGlobal<med::CSkinManager>();
    auto icon = skin->loadBitmap("64x64_button_bg_normal.png");
    for (int i = 0; i < kButtons; ++i) {
        const wxString label = wxString::Format("Button *%d*", i);
        auto* ours = new med::CLabeledBitmapButton(b.frame, wxID_ANY, label, wxPoint(0, 0), kSize);
        ours->setStateSkinIcon(0, icon, wxPoint(0, 4), 0x100);
        ours->setStateBadge(0, new wxBitmap(icon->getBitmap()), true);
        ours->setBadgeCount(i + 1);
        b.ours.push_back(ours);
        auto* native = new wxButton(b.frame, wxID_ANY, label, wxPoint(0, 0), kSize);
        b.native.push_back(native);
    }
    b.frame->Show();
    // Lets GTK work through the pending show and layout events, since gtk_widget_draw needs
    // widgets that already have their size allocated.
    for (int i = 0; i < 50; ++i) wxTheApp->Yield();
}

void BM_LabelledBitmapButtons(benchmark::State& state) {
    auto& b = bench();
    // One button's size is enough: nothing moves the origin between buttons, so each is painted
    // over the one before.
    wxBitmap target(kSize.x, kSize.y, 24);
    wxMemoryDC dc(target);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize.x, kSize.y);
    cairo_t* cr = cairo_create(surface);
    benchratio::runOurs(
        state, "buttons",
        [&] {
            for (auto* button : b.ours) button->drawState(dc, kSize);
        },
        [&] {
            for (auto* button : b.native) gtk_widget_draw(button->GetHandle(), cr);
            // Cairo may defer drawing; the flush keeps that work inside the native round.
            cairo_surface_flush(surface);
        });
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    dc.SelectObject(wxNullBitmap);
}
BENCHMARK(BM_LabelledBitmapButtons)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp());
    // wxWidgets gets an argument list of its own, so the benchmark options in argv go to
    // benchmark::Initialize alone.
    int wxArgc = 1;
    char name[] = "bench_editorbuttons";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    wxInitAllImageHandlers();
    med::CSkinManager::resetSkinFileIndex();
    med::test::ScopedGlobal<med::CSkinManager> skin(
        vesk::create<med::CSkinManager>(wxFileName::DirName(MED_SKIN_DIR), wxFileName()));
    med::test::ScopedDpi dpi(96);
    setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench().frame->Destroy();
    // Destroy only queues a top-level window for deletion; the idle pass deletes it, with its
    // child buttons, before wxEntryCleanup.
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
    return 0;
}
