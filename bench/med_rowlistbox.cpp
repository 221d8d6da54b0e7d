// One paint of the timeline's row list box into a memory DC, unwrapped and wrapped, beside the same
// rectangles, frames and shade bands drawn straight with Cairo on an image surface of the same size.
// "ratio" is Cairo's time over the list box's: 0.5 or more meets the goal (at most twice Cairo's time).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <stdlib.h>

#include <filesystem>

#include "med/services/SkinManager.h"
#include "med/controls/DynamicRowListBox.h"
#include "med_test_support.h"
#include "vesk_bench_ratio.h"

namespace {

// One line of five 80-pixel rows is 400 pixels high, exactly the bitmap's height. The 1000 items
// span about 30,000 pixels at this zoom, so an unwrapped paint shows only the beginning.
constexpr int kWidth = 1920, kHeight = 400, kRows = 5, kItems = 1000, kRowHeight = 80;
constexpr double kZoom = 10;  // 20-pixel items with 10-pixel gaps

struct SBench {
    wxFrame* frame = nullptr;
    med::CDynamicRowListBox* box = nullptr;
};

// One frame and box serve both benchmarks. The box is a child window of the frame, so destroying
// the frame destroys it too.
SBench& bench() {
    static SBench b;
    return b;
}

void setUp() {
    auto& b = bench();
    b.frame = new wxFrame(nullptr, wxID_ANY, "bench");
    b.box = new med::CDynamicRowListBox(b.frame, wxID_ANY);
    b.frame->SetClientSize(kWidth, kHeight);
    b.box->SetSize(0, 0, kWidth, kHeight);
    for (int r = 0; r < kRows; ++r) {
        auto row = vesk::create<med::CDynamicRowListBoxRowImpl>();
        row->setHeight(kRowHeight);
        // Item i covers the times 3i to 3i + 2, the same formula that cairoPaint uses. Change both
        // together, or the two sides draw different pictures.
        for (int i = 0; i < kItems; ++i) row->addItem(vesk::create<med::CDynamicRowListBoxRowItem>(row.get(), i * 3.0, i * 3.0 + 2.0));
        b.box->addRow(row);
    }
    b.box->setZoom(kZoom);
}

// Cairo's part: the same work as a paint, without wx in between.
void cairoPaint(cairo_t* cr, bool wrapped, const std::vector<std::pair<double, double>>& lines) {
    const double lineHeight = kRows * kRowHeight;
    auto band = [&](double y) {
        cairo_set_source_rgba(cr, 0, 0, 0, 70 / 255.0);
        cairo_rectangle(cr, 0, y, kWidth, lineHeight);
        cairo_fill(cr);
    };
    // The half-pixel shift puts the one-pixel frame on whole pixels: for a 20-pixel item at x the
    // path runs from x + 0.5 to x + 19.5 and the stroke covers x to x + 19. The fill keeps the
    // path so that the stroke can use it again.
    auto item = [&](double x, double y, double w) {
        cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, kRowHeight - 1);
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    // All items are handed to Cairo and the clip drops those outside. Unwrapped, item 63 ends at 5
    // + 1890 + 20 = 1915 and item 64 starts at 1925, so 64 items per row are visible.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, kWidth, kHeight);
    cairo_clip(cr);
    if (!wrapped) {
        band(0);
        for (int r = 0; r < kRows; ++r)
            for (int i = 0; i < kItems; ++i) item(5 + kZoom * i * 3.0, r * kRowHeight, 2.0 * kZoom);
    } else {
        for (size_t l = 0; l < lines.size(); ++l) {
            band(l * lineHeight);
            for (int r = 0; r < kRows; ++r)
                for (int i = 0; i < kItems; ++i) {
                    const double from = i * 3.0;
                    // An item that crosses a line's end is drawn on both lines. With a break at
                    // 190, item 63 (189 to 191) also appears on the next line at x = 5 + 10 * (189
                    // - 190) = -5.
                    if (from + 2.0 < lines[l].first || from > lines[l].second) continue;
                    item(5 + kZoom * (from - lines[l].first), l * lineHeight + r * kRowHeight, 2.0 * kZoom);
                }
        }
    }
    cairo_restore(cr);
}

// The box is shared, so each benchmark sets its own wrap mode and works out the lines again before
// painting. The lines are copied once and Cairo draws from that copy, which keeps the layout
// outside the measured paints.
void run(benchmark::State& state, bool wrapped) {
    auto& b = bench();
    b.box->setWrapMode(wrapped);
    b.box->countLines();
    b.box->computeLines(-1, -1);
    const auto lines = b.box->getLines();
    wxBitmap target(kWidth, kHeight, 24);
    wxMemoryDC dc(target);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    benchratio::runOurs(
        state, wrapped ? "wrapped" : "unwrapped", [&] { b.box->paintContent(dc); },
        [&] {
            cairoPaint(cr, wrapped, lines);
            // Flushing makes Cairo complete any pending drawing within its own measured part.
            cairo_surface_flush(surface);
        });
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    dc.SelectObject(wxNullBitmap);
}

void BM_RowListBoxUnwrapped(benchmark::State& state) { run(state, false); }
void BM_RowListBoxWrapped(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_RowListBoxUnwrapped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowListBoxWrapped)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp());
    // wx gets an argument list of its own holding just a name, so the benchmark flags in argv are
    // left for benchmark::Initialize.
    int wxArgc = 1;
    char name[] = "bench_rowlistbox";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    wxInitAllImageHandlers();
    char pattern[] = "/tmp/bench_rowlistbox.XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::filesystem::path folder(pattern);
    // The skin folder is the empty temporary one. The skin manager and the fixed 96 dpi are in
    // place before setUp creates the box.
    med::test::ScopedGlobal<med::CSkinManager> skin(
        vesk::create<med::CSkinManager>(wxFileName::DirName(folder.string()), wxFileName()));
    med::test::ScopedDpi dpi(96);
    setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Destroying a top-level window only queues it for deletion; the idle pass below deletes it
    // while wx is still running.
    bench().frame->Destroy();
    wxTheApp->ProcessIdle();
    std::filesystem::remove_all(folder);
    wxEntryCleanup();
    return 0;
}
