// alignRect on a page of 1,000 elements whose free forms hold 10,000 outline points, beside
// std::min_element over the same candidate coordinates (one plain scan of them).
#include <benchmark/benchmark.h>
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/Shape.h"
#include "graphics/SimpleElements.h"
#include "graphics/components/Drag.h"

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

void AlignRect(benchmark::State& state) {
    auto infos = crowdedPage();
    DragResults results;
    double dx = 0, dy = 0;
    double shift = 0;
    for (auto _ : state) {
        shift = shift > 50 ? 0 : shift + 0.37;
        benchmark::DoNotOptimize(infos->alignRect(0xF0C3, CRectD(1001 + shift, 777, 60, 40), 4, dx, dy, results));
    }
    state.counters["candidates"] = infos->getCandidateCount();
}
BENCHMARK(AlignRect)->Unit(benchmark::kMicrosecond);

void MinElement(benchmark::State& state) {
    auto infos = crowdedPage();
    std::vector<double> coordinates;
    for (int i = 0; i < infos->getCandidateCount(); ++i) {
        const auto c = infos->getCandidate(i);
        coordinates.push_back(isXKind(c->type) ? c->point.x : c->point.y);
    }
    double shift = 0;
    for (auto _ : state) {
        shift = shift > 50 ? 0 : shift + 0.37;
        const double p = 1001 + shift;
        benchmark::DoNotOptimize(*std::min_element(coordinates.begin(), coordinates.end(), [p](double a, double b) {
            return std::fabs(a - p) < std::fabs(b - p);
        }));
    }
    state.counters["candidates"] = double(coordinates.size());
}
BENCHMARK(MinElement)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    wxInitializer init(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
