// A drag step of the graphic editor: the controller steps, the handles follow, and the window is
// painted from the cached page with the dragged elements as one floating picture. Beside it, cairo
// paints the same two surfaces (the page and the floating picture) onto a full-HD target, which is
// the least any such step costs.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "graphics/Shape.h"
#include "graphics/components/DragControllers.h"
#include "graphics/components/Editor.h"
#include "vesk_bench_ratio.h"

using namespace graphics;
using namespace graphics::components;

namespace {

constexpr int kW = 1920, kH = 1080;
const char* const kKey = "drag step";

struct Page {
    wxFrame* frame = nullptr;
    CEditor* editor = nullptr;
    vesk::P<CGraphicContainer> doc;
    vesk::P<CDragController> drag;
    wxPoint from;
    CRectD floating;
};

Page& page() {
    static Page p;
    return p;
}

void setUp() {
    Page& p = page();
    p.doc = vesk::create<CGraphicDocument>();
    p.doc->setContentBox(CRectD(0, 0, kW, kH));
    std::vector<vesk::P<CGraphicElement>> chosen;
    for (int i = 0; i < 500; ++i) {
        const double x = (i % 25) * 76.0 + 4, y = (i / 25) * 53.0 + 4;
        wxBrush brush(wxColour((i * 37) % 256, (i * 91) % 256, (i * 53) % 256));
        auto box = vesk::create<CGraphicShape>(CRectD(x, y, 60, 40), *wxBLACK_PEN, brush);
        box->setFlags(0x31);
        p.doc->addElement(box);
        // A block of 8 x 5 elements is dragged.
        if (i % 25 < 8 && i / 25 < 5) chosen.push_back(box);
    }
    p.frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(kW + 40, kH + 80));
    p.editor = new CEditor(p.frame, wxID_ANY, wxPoint(0, 0), wxSize(kW, kH), nullptr, wxBORDER_NONE);
    p.editor->setDocument(p.doc);
    p.editor->setZoom(1);
    p.frame->Show();
    p.editor->updateTransform();
    p.editor->setSelection(chosen, true);
    p.floating = CMatrixD::transformRect(p.editor->getTransform(), p.editor->getSelectionRect());
    const CPointD c = p.editor->documentToScreen(p.editor->getSelectionRect().getCenter());
    p.from = wxPoint(int(c.x), int(c.y));
    p.drag = vesk::create<CDragMoveController>(p.editor->getHandle(4), p.editor->makeDragInfos(), p.from.x, p.from.y,
                                               p.editor->getTransform());
    p.editor->beginDrag(p.drag);
}

// Cairo's two surfaces (the page and the floating picture) onto a full-HD target: the least a drag step costs.
struct CairoStep {
    cairo_surface_t* back = nullptr;
    cairo_surface_t* floating = nullptr;
    cairo_surface_t* out = nullptr;
    CRectD f;
    int i = 0;

    explicit CairoStep(const CRectD& floatingRect) : f(floatingRect) {
        back = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
        floating = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(f.width) + 1, int(f.height) + 1);
        out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
        for (cairo_surface_t* s : {back, floating}) {
            cairo_t* cr = cairo_create(s);
            cairo_set_source_rgba(cr, 0.4, 0.6, 0.8, 0.78);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
    }
    ~CairoStep() {
        cairo_surface_destroy(out);
        cairo_surface_destroy(floating);
        cairo_surface_destroy(back);
    }
    CairoStep(const CairoStep&) = delete;
    CairoStep& operator=(const CairoStep&) = delete;

    void operator()() {
        ++i;
        cairo_t* cr = cairo_create(out);
        cairo_set_source_surface(cr, back, 0, 0);
        cairo_paint(cr);
        cairo_set_source_surface(cr, floating, f.x + 200 + i % 50, f.y + 100 + i % 30);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(out);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(out));
    }
};

// Ours: one drag step (controller, handles, paint from the cached page); "ratio" is cairo's two-surface
// step over it, timed in the same row.
void EditorDragStep(benchmark::State& state) {
    Page& p = page();
    wxBitmap target(kW, kH, 24);
    wxMemoryDC dc(target);
    p.editor->paint(dc);  // the first paint caches the page and the floating picture
    CairoStep cairo(p.floating);
    int i = 0;
    benchratio::runOurs(
        state, kKey,
        [&] {
            ++i;
            p.drag->step(p.from.x + 200 + i % 50, p.from.y + 100 + i % 30, p.editor->getTransform());
            p.editor->updateHandlePositions();
            p.editor->paint(dc);
            benchmark::DoNotOptimize(target.GetWidth());
        },
        [&] { cairo(); });
}

// The peer alone: cairo painting the page and the floating picture onto a full-HD target.
void CairoTwoSurfaces(benchmark::State& state) {
    CairoStep cairo(page().floating);
    benchratio::runPeer(state, kKey, [&] { cairo(); });
}

}  // namespace

BENCHMARK(CairoTwoSurfaces)->Unit(benchmark::kMillisecond);
BENCHMARK(EditorDragStep)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp());
    int wxArgc = 1;
    char name[] = "bench_graphics_editordrag";
    char* wxArgv[] = {name, nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) return 1;
    wxTheApp->OnInit();
    wxInitAllImageHandlers();
    setUp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    page().editor->endDrag(true);
    page().frame->Destroy();
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
    return 0;
}
