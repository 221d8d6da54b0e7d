// alignRect on a page of 1,000 elements whose free forms hold 10,000 outline points, beside the same
// search written with the standard library: for each of the rectangle's three points and each axis, the
// window of sorted candidate coordinates within the best offset (std::lower_bound), the mask applied and
// the nearest candidates listed, checked to find the same snaps.
#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <tuple>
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

// The same search written plainly: per axis all candidates' coordinates with their places, sorted once
// per gesture as ours are; a query takes, for each of the rectangle's three points, the window within
// the best offset so far (std::lower_bound), skips what the mask leaves out and keeps the nearest with
// every candidate as near (the snapped elements the step paints), as plain records.
struct SortedCandidates {
    struct Snap {
        CPointD candidate, projected;
        int type;
        const CDragInfo* info;
    };
    std::vector<std::pair<double, int>> xs, ys;
    std::vector<vesk::P<CDragInfo>> all;
    mutable std::vector<Snap> snapsX, snapsY;

    explicit SortedCandidates(CDragInfos& infos) {
        for (int i = 0; i < infos.getCandidateCount(); ++i) {
            all.push_back(infos.getCandidate(i));
            const CDragInfo& c = *all.back();
            (isXKind(c.type) ? xs : ys).emplace_back(isXKind(c.type) ? c.point.x : c.point.y, i);
        }
        std::sort(xs.begin(), xs.end());
        std::sort(ys.begin(), ys.end());
    }

    // Offsets within 1e-4 of each other are the same snap, as in alignRect.
    void nearest(const std::vector<std::pair<double, int>>& sorted, bool x, const CPointD& p, double& best,
                 std::vector<Snap>& snaps) const {
        constexpr double same = 0.0001;
        const double at = x ? p.x : p.y, reach = std::fabs(best) + 2 * same;
        for (auto it = std::lower_bound(sorted.begin(), sorted.end(), std::pair<double, int>(at - reach, -1));
             it != sorted.end() && it->first <= at + reach; ++it) {
            const CDragInfo& c = *all[size_t(it->second)];
            if (!(c.type & kMask)) continue;
            const double d = it->first - at;
            const bool tie = std::fabs(d - best) < same;
            if (!(std::fabs(d) < std::fabs(best) || tie)) continue;
            if (!tie) snaps.clear();
            best = d;
            snaps.push_back({c.point, x ? CPointD(c.point.x, p.y) : CPointD(p.x, c.point.y), c.type, &c});
        }
    }

    // The offsets and the count of snapped candidates.
    std::tuple<double, double, size_t> align(const CRectD& rect) const {
        double dx = kThreshold, dy = kThreshold;
        snapsX.clear();
        snapsY.clear();
        for (int i = 0; i < 3; ++i) {
            const CPointD p = rect.getPoint(i);
            nearest(xs, true, p, dx, snapsX);
            nearest(ys, false, p, dy, snapsY);
        }
        return {snapsX.empty() ? 0 : dx, snapsY.empty() ? 0 : dy, snapsX.size() + snapsY.size()};
    }

    // The same, listing the snaps as alignRect must hand them out: a result object each.
    size_t alignWithResults(const CRectD& rect, DragResults& results) const {
        align(rect);
        results.clear();
        results.reserve(snapsX.size() + snapsY.size());
        for (const auto* snaps : {&snapsX, &snapsY})
            for (const Snap& snap : *snaps) {
                auto r = vesk::create<CDragResult>();
                r->candidatePoint = snap.candidate;
                r->projectedPoint = snap.projected;
                r->type = snap.type;
                r->element = snap.info->element;
                r->guideLine = snap.info->guideLine;
                results.push_back(r);
            }
        return results.size();
    }
};

// Ours: one snap query of a move step (three points, both axes, the snapped candidates listed); "ratio"
// is the plain search finding the same snaps over the same sorted coordinates, timed in the same row;
// "same_work_ratio" the plain search handing out a result object per snap as alignRect does.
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
        const auto [px, py, count] = peer.align(rect);
        if (std::fabs(px - dx) > 1e-9 || std::fabs(py - dy) > 1e-9 || count != results.size())
            return state.SkipWithError("the peer snaps elsewhere than alignRect");
        snapped += dx != 0 || dy != 0;
    }
    benchratio::runOurs(
        state, kKey,
        [&] { benchmark::DoNotOptimize(infos->alignRect(kMask, stepRect(shift), kThreshold, dx, dy, results)); },
        [&] { benchmark::DoNotOptimize(peer.align(stepRect(peerShift))); });
    state.counters["candidates"] = infos->getCandidateCount();
    state.counters["checked_snaps"] = snapped;
    // The plain search handing out result objects as alignRect does, over the same steps.
    std::vector<double> oursTimes, sameWork;
    DragResults peerResults;
    size_t listed = 0;
    for (int i = 0; i < 200; ++i) {
        oursTimes.push_back(benchratio::roundSeconds(
            [&] { benchmark::DoNotOptimize(infos->alignRect(kMask, stepRect(shift), kThreshold, dx, dy, results)); }));
        sameWork.push_back(
            benchratio::roundSeconds([&] { listed += peer.alignWithResults(stepRect(peerShift), peerResults); }));
    }
    state.counters["results_per_step"] = double(listed) / 200;
    state.counters["same_work_ratio"] = benchratio::median(sameWork) / benchratio::median(oursTimes);
}
BENCHMARK(AlignRect)->Unit(benchmark::kMicrosecond);

// The peer alone: the same query as std::lower_bound windows over the sorted coordinates.
void SortedWindows(benchmark::State& state) {
    auto infos = crowdedPage();
    const SortedCandidates peer(*infos);
    double shift = 0;
    benchratio::runPeer(state, kKey, [&] { benchmark::DoNotOptimize(peer.align(stepRect(shift))); });
    state.counters["candidates"] = double(peer.all.size());
}
BENCHMARK(SortedWindows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    wxInitializer init(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
