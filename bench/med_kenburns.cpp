// One repaint of the Ken Burns editor's canvas: both frames with labels and outlines, the darkened
// bands around the selected one and the arrow, through the effect DC and its graphics context, beside
// the same shapes drawn on a plain wxGCDC. Needs a display: xvfb-run -a build/bin/bench_kenburns
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

#include "graphics/EffectDC.h"
#include "med/effects/KenBurnsDialog.h"

namespace {

using graphics::CRectD;

// Times two ways of painting the same scene onto a grey 600 x 338 bitmap. Each benchmark makes its
// bitmap and memory DC once, then builds a new drawing DC in every iteration, so setting up and
// tearing down the graphics context counts as part of a repaint. plainFrame serves only the plain
// side, and its band sizes repeat the canvas size as literals, so a change to kCanvas must be made
// there and in target() too.
const CRectD kCanvas(0, 0, 600, 338), kStart(30, 20, 490, 276), kEnd(200, 90, 300, 169);

wxBitmap target() {
    wxImage image(600, 338);
    image.SetRGB(wxRect(0, 0, 600, 338), 90, 90, 90);
    return wxBitmap(image, 24);
}

void BM_EffectDCFrames(benchmark::State& state) {
    wxBitmap bitmap = target();
    wxMemoryDC memory(bitmap);
    auto arrow = vesk::create<graphics::CGraphicArrow>();
    arrow->setPen(wxPen(wxColour(0, 255, 0), 2));
    arrow->setBrush(wxBrush(wxColour(0, 255, 0)));
    med::SKenBurnsFrames frames{kCanvas, kStart, kEnd, 2, "Start", "End"};
    for (auto _ : state) {
        graphics::TEffectDC<wxGCDC, wxMemoryDC&> dc(memory);
        graphics::CPaintContext context(&dc, nullptr);
        context.matrix = graphics::CMatrixD::identity();
        med::paintKenBurnsFrames(context, frames, *arrow);
    }
}

void plainFrame(wxGCDC& dc, const CRectD& r, const wxColour& colour, const wxString& label, bool selected) {
    dc.SetTextForeground(*wxWHITE);
    const wxSize text = dc.GetTextExtent(label);
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(wxPen(colour, 1));
    dc.DrawRectangle(int(r.x), int(r.y), text.x + 8, text.y);
    dc.DrawText(label, int(r.x) + 4, int(r.y));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(int(r.x), int(r.y), int(r.width), int(r.height));
    if (!selected) return;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    gc->SetBrush(wxBrush(wxColour(0, 0, 0, 140)));
    gc->SetPen(*wxTRANSPARENT_PEN);
    const double fr = r.x + r.width, fb = r.y + r.height;
    // The four bands meet without overlapping, so no pixel is darkened twice. For kEnd they are
    // 600 x 90 above, 600 x 79 from y 259, 200 x 169 at the left and 100 x 169 from x 500.
    gc->DrawRectangle(0, 0, 600, r.y);
    gc->DrawRectangle(0, fb, 600, 338 - fb);
    gc->DrawRectangle(0, r.y, r.x, r.height);
    gc->DrawRectangle(fr, r.y, 600 - fr, r.height);
}

void BM_PlainGCDCFrames(benchmark::State& state) {
    wxBitmap bitmap = target();
    wxMemoryDC memory(bitmap);
    for (auto _ : state) {
        wxGCDC dc(memory);
        plainFrame(dc, kStart, *wxGREEN, "Start", false);
        plainFrame(dc, kEnd, *wxRED, "End", true);
        // The arrow joins the frames' centres: 30 + 490 / 2 = 275 and 20 + 276 / 2 = 158 for the
        // start, 350 and 174.5, cut to 174, for the end. These are literals, so they must follow
        // any change to kStart or kEnd.
        const wxPoint s(275, 158), e(350, 174);
        // Pen and brush are set anew because the selected frame left a transparent pen and the
        // band brush on the graphics context.
        dc.SetPen(wxPen(wxColour(0, 255, 0), 2));
        dc.SetBrush(wxBrush(wxColour(0, 255, 0)));
        dc.DrawLine(s, e);
        const wxPoint head[3] = {e, wxPoint(e.x - 9, e.y - 7), wxPoint(e.x - 6, e.y + 8)};
        dc.DrawPolygon(3, head);
    }
}

}  // namespace

BENCHMARK(BM_EffectDCFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainGCDCFrames)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) return 1;
    wxTheApp->OnInit();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    wxEntryCleanup();
}
