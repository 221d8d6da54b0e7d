// alignRect on a page of 1,000 elements whose free forms hold 10,000 outline points, beside the same
// search written with the standard library: for each of the rectangle's three points and each axis, the
// window of sorted candidate coordinates within the threshold (std::lower_bound) and the nearest in it.
#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "graphics/Shape.h"
#include "graphics/SimpleElements.h"
#include "graphics/components/Drag.h"
#include "vesk_bench_ratio.h"

namespace {

using namespace graphics;
using namespace graphics::components;

class CBenchForm : public CFreeForm {
public:
    explicit CBenchForm(const vesk::P<CGraphicDocument>& points) : CFreeForm("bench", points) {}
    wxString getDisplayName() const override { return "bench"; }
    vesk::P<CFreeForm> clone() const override { return vesk::create<CBenchForm>(getDocument()); }
};

vesk::P<CDragInfos> crowdedPage() {
    auto doc = vesk::create<CGraphicDocument>();
    doc->setContentBox(CRectD(0, 0, 4000, 3000));
    for (int i = 0; i < 1000; ++i) {
        auto shape = vesk::create<CGraphicShape>(CRectD((i % 40) * 97.0, (i / 40) * 113.0, 60, 40), *wxBLACK_PEN,
                                                 *wxWHITE_BRUSH);
        if (i % 10 == 0) {  // 100 free forms of 100 points each
            auto points = vesk::create<CGraphicDocument>();
            for (int k = 0; k < 100; ++k) {
                const double a = k * 0.0628;
                points->addElement(CGraphicPoint::create(CPointD(std::cos(a) * 30, std::sin(a) * 20)));
            }
            shape->setShapeType(CGraphicShape::FREE_FORM);
            shape->setFreeForm(new CBenchForm(points));
        }
        doc->addElement(shape);
    }
    auto infos = createDragInfos();
    infos->setDocument(doc);
    infos->getCandidateCount();  // built once per gesture; the steps only scan
    return infos;
}

constexpr int kMask = 0xF0C3;
constexpr double kThreshold = 4;
const char* const kKey = "snap step";

CRectD stepRect(double& shift) {
    shift = shift > 50 ? 0 : shift + 0.37;
    return CRectD(1001 + shift, 777, 60, 40);
}

// The peer's candidates: the coordinates the mask lets through, sorted once per gesture as ours are.
struct SortedCandidates {
    std::vector<double> xs, ys;

    explicit SortedCandidates(CDragInfos& infos) {
        for (int i = 0; i < infos.getCandidateCount(); ++i) {
            const auto c = infos.getCandidate(i);
            if (!(c->type & kMask)) continue;
            if (isXKind(c->type))
                xs.push_back(c->point.x);
            else
                ys.push_back(c->point.y);
        }
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
    }

    // The offset to the nearest coordinate within the threshold of at, or the threshold itself.
    static double nearest(const std::vector<double>& sorted, double at) {
        double best = kThreshold;
        for (auto it = std::lower_bound(sorted.begin(), sorted.end(), at - kThreshold);
             it != sorted.end() && *it <= at + kThreshold; ++it)
            if (std::fabs(*it - at) < std::fabs(best)) best = *it - at;
        return best;
    }

    std::pair<double, double> align(const CRectD& rect) const {
        double dx = kThreshold, dy = kThreshold;
        for (int i = 0; i < 3; ++i) {
            const CPointD p = rect.getPoint(i);
            const double x = nearest(xs, p.x), y = nearest(ys, p.y);
            if (std::fabs(x) < std::fabs(dx)) dx = x;
            if (std::fabs(y) < std::fabs(dy)) dy = y;
        }
        return {std::fabs(dx) < kThreshold ? dx : 0, std::fabs(dy) < kThreshold ? dy : 0};
    }
};

// Ours: one snap query of a move step (three points, both axes); "ratio" is the standard-library window
// search over the same sorted coordinates, timed in the same row.
void AlignRect(benchmark::State& state) {
    auto infos = crowdedPage();
    const SortedCandidates peer(*infos);
    DragResults results;
    double dx = 0, dy = 0;
    double shift = 0, peerShift = 0;
    // Both must find the same snap, or the row compares nothing.
    int snapped = 0;
    for (double check = 0; check < 50; check += 0.37) {
        const CRectD rect(1001 + check, 777, 60, 40);
        infos->alignRect(kMask, rect, kThreshold, dx, dy, results);
        const auto [px, py] = peer.align(rect);
        if (std::fabs(px - dx) > 1e-9 || std::fabs(py - dy) > 1e-9)
            return state.SkipWithError("the peer snaps elsewhere than alignRect");
        snapped += dx != 0 || dy != 0;
    }
    benchratio::runOurs(
        state, kKey,
        [&] { benchmark::DoNotOptimize(infos->alignRect(kMask, stepRect(shift), kThreshold, dx, dy, results)); },
        [&] { benchmark::DoNotOptimize(peer.align(stepRect(peerShift))); });
    state.counters["candidates"] = infos->getCandidateCount();
    state.counters["checked_snaps"] = snapped;
}
BENCHMARK(AlignRect)->Unit(benchmark::kMicrosecond);

// The peer alone: the same query as std::lower_bound windows over the sorted coordinates.
void SortedWindows(benchmark::State& state) {
    auto infos = crowdedPage();
    const SortedCandidates peer(*infos);
    double shift = 0;
    benchratio::runPeer(state, kKey, [&] { benchmark::DoNotOptimize(peer.align(stepRect(shift))); });
    state.counters["candidates"] = double(peer.xs.size() + peer.ys.size());
}
BENCHMARK(SortedWindows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    wxInitializer init(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
