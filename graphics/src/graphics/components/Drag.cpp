#include "graphics/components/Drag.h"

#include <gdk/gdk.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

#include "graphics/Shape.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/components/GuideLines.h"
#include "vesk/LogManager.h"

namespace graphics::components {

namespace {

constexpr double kSame = 0.0001;

class CSystemKeyState : public vesk::CObject, public virtual IKeyState {
public:
    bool isKeyDown(int key) override { return wxGetKeyState(wxKeyCode(key)); }
    // wxGetKeyState makes two round trips per key; the pointer's state holds all modifiers at once.
    int getModifiers() override {
        GdkDisplay* display = gdk_display_get_default();
        GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) return IKeyState::getModifiers();
        GdkModifierType mask = GdkModifierType(0);
        gdk_device_get_state(pointer, gdk_screen_get_root_window(gdk_display_get_default_screen(display)), nullptr,
                             &mask);
        return ((mask & GDK_MOD1_MASK) ? wxMOD_ALT : 0) | ((mask & GDK_CONTROL_MASK) ? wxMOD_CONTROL : 0) |
               ((mask & GDK_SHIFT_MASK) ? wxMOD_SHIFT : 0);
    }
};

}  // namespace

vesk::P<IKeyState> getSystemKeyState() {
    static const vesk::P<IKeyState> keys(vesk::create<CSystemKeyState>());
    return keys;
}

void CDragResult::paint(const CPaintContext& context) const {
    if (!context.dc || !(type & (kElementEdgeX | kElementEdgeY | kControlEdgeX | kControlEdgeY | kContentEdgeX | kContentEdgeY)))
        return;
    const CPointD a = CMatrixD::transformPoint(context.matrix, candidatePoint);
    const CPointD b = CMatrixD::transformPoint(context.matrix, projectedPoint);
    context.dc->SetPen(*wxRED_PEN);
    context.dc->DrawLine(truncToInt(a.x), truncToInt(a.y), truncToInt(b.x), truncToInt(b.y));
}

// ---- drag infos

void CDragInfos::clearDraggedElements() { m_dragged.clear(); }

void CDragInfos::addDraggedElement(const vesk::P<CGraphicBase>& element) {
    if (!element) return;
    const CRectD box = element->getBoundingRect();
    if (m_dragged.empty()) {
        m_boundingRect = box;
        m_commonRotation = element->getRotation();
    } else {
        m_boundingRect.unite(box);
        if (std::fabs(element->getRotation() - m_commonRotation) >= kSame) m_commonRotation = 0;
    }
    m_dragged.push_back(element);
    m_candidatesValid = false;
}

void CDragInfos::addGuideLine(const vesk::P<CGuideLine>& line) {
    if (!line) return;
    m_guideLines.push_back(line);
    m_candidatesValid = false;
}

void CDragInfos::removeGuideLine(CGuideLine* line) {
    for (auto it = m_guideLines.begin(); it != m_guideLines.end(); ++it)
        if (it->get() == line) {
            m_guideLines.erase(it);
            m_candidatesValid = false;
            return;
        }
}

void CDragInfos::addCandidate(const CPointD& point, int type, const vesk::P<CGraphicBase>& element) {
    auto candidate = vesk::create<CDragInfo>();
    candidate->point = point;
    candidate->type = type;
    candidate->element = element;
    m_candidates.push_back(candidate);
}

void CDragInfos::rebuildCandidates() {
    if (!m_document) return;
    m_candidatesValid = true;
    m_candidates.clear();
    if (m_document->hasContentBox()) {
        const CRectD box = m_document->getContentBox();
        addCandidate(box.getCenter(), kContentCentreX, nullptr);
        addCandidate(box.getCenter(), kContentCentreY, nullptr);
        for (const CPointD& corner : {box.getPosition(), box.getBottomRight()}) {
            addCandidate(corner, kContentEdgeX, nullptr);
            addCandidate(corner, kContentEdgeY, nullptr);
        }
    }
    for (int i = 0; i < m_document->getCount(); ++i) {
        const vesk::P<CGraphicElement> e = m_document->getElement(i);
        if (!e || (e->isStyleBit02Set() && !m_includeSelected)) continue;
        const CNinePointFrame frame = e->getBoundingFrame();
        for (int corner : {0, 2}) {
            addCandidate(frame.getPoint(corner), kElementEdgeX, e);
            addCandidate(frame.getPoint(corner), kElementEdgeY, e);
        }
        const CPointD centre = e->getBoundingRect().getCenter();
        addCandidate(centre, kElementCentreX, e);
        addCandidate(centre, kElementCentreY, e);
        if (e->getType() == GT_SHAPE)
            if (const auto* shape = dynamic_cast<const CGraphicShape*>(e.get()))
                for (const CPointD& p : shape->getFreeFormPoints()) {
                    addCandidate(p, kElementEdgeX, e);
                    addCandidate(p, kElementEdgeY, e);
                }
    }
    if (m_targetControls) {
        for (int i = 0; i < m_targetControls->getCount(); ++i) {
            const vesk::P<CGraphicElement> entry = m_targetControls->getElement(i);
            // A stray entry must not end the gesture with an exception inside a mouse handler.
            if (!dynamic_cast<CGraphicControl*>(entry.get())) {
                if (const auto& log = vesk::getGlobal<vesk::ILogManager>())
                    log->warning("graphics", "drag candidates: a page control entry is no control; skipped");
                continue;
            }
            const CPointD centre = entry->getBoundingRect().getCenter();
            addCandidate(centre, kControlCentreX, nullptr);
            addCandidate(centre, kControlCentreY, nullptr);
            const CNinePointFrame frame = entry->getBoundingFrame();
            for (int corner : {0, 2}) {
                addCandidate(frame.getPoint(corner), kControlEdgeX, nullptr);
                addCandidate(frame.getPoint(corner), kControlEdgeY, nullptr);
            }
        }
    }
    for (const auto& line : m_guideLines) {
        auto candidate = vesk::create<CDragInfo>();
        candidate->point = line->getPoint();
        candidate->type = line->getOrientation() == 1 ? kGuideLineX : kGuideLineY;
        candidate->guideLine = line;
        m_candidates.push_back(candidate);
    }
    m_byX.clear();
    m_byY.clear();
    for (size_t i = 0; i < m_candidates.size(); ++i) {
        const CDragInfo& c = *m_candidates[i];
        const bool x = isXKind(c.type);
        const double at = x ? c.point.x : c.point.y;
        if (!std::isnan(at)) (x ? m_byX : m_byY).push_back({at, int(i), c.type});  // NaN never snaps
    }
    std::sort(m_byX.begin(), m_byX.end());
    std::sort(m_byY.begin(), m_byY.end());
}

int CDragInfos::getCandidateCount() {
    if (!m_candidatesValid) rebuildCandidates();
    return int(m_candidates.size());
}

vesk::P<CDragInfo> CDragInfos::getCandidate(int i) {
    if (!m_candidatesValid) rebuildCandidates();
    return m_candidates.at(size_t(i));
}

bool CDragInfos::hasCandidateOfType(int mask) {
    if (!m_candidatesValid) rebuildCandidates();
    for (const auto& c : m_candidates)
        if (c->type & mask) return true;
    return false;
}

// The nearest offset wins; an offset equal to the best so far joins it, a strictly nearer one
// replaces them, so the candidates' order decides between equal distances on opposite sides.
inline bool CDragInfos::consider(const Sorted& c, bool x, double at, double across, Axis& axis) {
    const double d = c.at - at;
    const bool same = std::fabs(d - axis.best) < kSame;
    if (!(std::fabs(d) < std::fabs(axis.best) || same)) return false;
    if (!same) axis.snaps.clear();
    axis.best = d;
    axis.correction = d;
    axis.snaps.push_back({c.index, x ? CPointD(c.at, across) : CPointD(across, c.at)});
    return true;
}

// One axis of a point. Only the candidates within the best offset and those joined to them by a chain
// of offsets closer together than kSame (each may join the one before) can snap: that window, a little
// wider against rounding, is a range of the sorted coordinates. Within it, with m the smallest distance
// of a candidate of the mask, the range R of offsets within m + 2 kSame either side, widened by such
// chains and to 2 kSame beyond the largest distance it holds until nothing more joins, decides the
// outcome. A candidate outside R is taken only when the best so far lies more than kSame beyond every
// distance in R, so the first candidate of R met after it replaces it as it would replace that best;
// after a taken candidate of R, none outside is nearer or equal. So R alone is visited, in list order
// as a full pass meets its candidates.
bool CDragInfos::searchAxis(int mask, const std::vector<Sorted>& sorted, bool x, const CPointD& p, Axis& axis) {
    const double at = x ? p.x : p.y, across = x ? p.y : p.x;
    if (std::isnan(axis.best) || std::isnan(at) || sorted.empty()) return false;
    const double reach = std::fabs(axis.best) + 2 * kSame;
    size_t lo = 0, hi = sorted.size();
    if (reach < HUGE_VAL) {
        const auto less = [](const Sorted& e, double v) { return e.at < v; };
        lo = size_t(std::lower_bound(sorted.begin(), sorted.end(), at - reach, less) - sorted.begin());
        hi = lo;
        while (hi < sorted.size() && sorted[hi].at <= at + reach) ++hi;
        for (double edge = at - reach; lo > 0 && edge - sorted[lo - 1].at < 2 * kSame;) edge = sorted[--lo].at;
        for (double edge = at + reach; hi < sorted.size() && sorted[hi].at - edge < 2 * kSame;)
            edge = sorted[hi++].at;
    }
    double nearest = HUGE_VAL;
    for (size_t i = lo; i < hi; ++i)
        if (sorted[i].type & mask) nearest = std::min(nearest, std::fabs(sorted[i].at - at));
    if (!(nearest < HUGE_VAL)) return false;
    double bound = nearest + 2 * kSame;
    const auto less = [at](const Sorted& e, double v) { return e.at - at < v; };
    size_t rlo = size_t(std::lower_bound(sorted.begin() + long(lo), sorted.begin() + long(hi), -bound, less) -
                        sorted.begin());
    size_t rhi = rlo;
    for (;;) {
        while (rhi < hi && sorted[rhi].at - at <= bound) ++rhi;
        while (rlo > lo && sorted[rlo - 1].at - at >= -bound) --rlo;
        while (rlo > lo && sorted[rlo].at - sorted[rlo - 1].at < 2 * kSame) --rlo;
        while (rhi < hi && sorted[rhi].at - sorted[rhi - 1].at < 2 * kSame) ++rhi;
        const double widest = std::max(std::fabs(sorted[rlo].at - at), std::fabs(sorted[rhi - 1].at - at));
        if (!(widest + 2 * kSame > bound)) break;
        bound = widest + 2 * kSame;
    }
    // Equal coordinates keep their list order, so R is mostly in list order already.
    bool inOrder = true;
    int last = -1;
    for (size_t i = rlo; i < rhi; ++i) {
        if (!(sorted[i].type & mask)) continue;
        inOrder = inOrder && sorted[i].index > last;
        last = sorted[i].index;
    }
    bool found = false;
    if (inOrder) {
        for (size_t i = rlo; i < rhi; ++i)
            if (sorted[i].type & mask) found = consider(sorted[i], x, at, across, axis) || found;
        return found;
    }
    m_near.clear();
    for (size_t i = rlo; i < rhi; ++i)
        if (sorted[i].type & mask) m_near.push_back(int(i));
    std::sort(m_near.begin(), m_near.end(),
              [&sorted](int a, int b) { return sorted[size_t(a)].index < sorted[size_t(b)].index; });
    for (int i : m_near) found = consider(sorted[size_t(i)], x, at, across, axis) || found;
    return found;
}

bool CDragInfos::search(int mask, const CPointD& p, Axis& ax, Axis& ay) {
    // The axes keep apart: each meets its own candidates.
    const bool foundX = searchAxis(mask, m_byX, true, p, ax);
    const bool foundY = searchAxis(mask, m_byY, false, p, ay);
    return foundX || foundY;
}

bool CDragInfos::align(int mask, const CPointD* points, int count, double threshold, double& dx, double& dy,
                       DragResults& results) {
    // The results of the step before that no one else holds are filled again instead of made anew:
    // a step of a crowded page lists a few dozen.
    m_spare.clear();
    for (auto& r : results)
        if (r && r->getRefCount() == 1) m_spare.push_back(std::move(r));
    results.clear();
    dx = dy = 0;
    if (!m_candidatesValid) rebuildCandidates();
    Axis& ax = m_axisX;
    Axis& ay = m_axisY;
    ax.snaps.clear();
    ay.snaps.clear();
    ax.best = ay.best = threshold;
    ax.correction = ay.correction = 0;
    bool found = false;
    for (int i = 0; i < count; ++i) found = search(mask, points[i], ax, ay) || found;
    dx = ax.correction;
    dy = ay.correction;
    results.reserve(ax.snaps.size() + ay.snaps.size());
    for (const Axis* axis : {&ax, &ay})
        for (const Snap& snap : axis->snaps) {
            const CDragInfo& c = *m_candidates[size_t(snap.candidate)];
            vesk::P<CDragResult> r;
            if (m_spare.empty()) {
                r = vesk::create<CDragResult>();
            } else {
                r = std::move(m_spare.back());
                m_spare.pop_back();
            }
            r->candidatePoint = c.point;
            r->projectedPoint = snap.projected;
            r->type = c.type;
            r->element = c.element;
            r->guideLine = c.guideLine;
            results.push_back(std::move(r));
        }
    m_spare.clear();
    return found;
}

bool CDragInfos::alignPoint(int mask, const CPointD& point, double threshold, double& dx, double& dy,
                            DragResults& results) {
    return align(mask, &point, 1, threshold, dx, dy, results);
}

bool CDragInfos::alignRect(int mask, const CRectD& rect, double threshold, double& dx, double& dy,
                           DragResults& results) {
    const CPointD points[3] = {rect.getPoint(0), rect.getPoint(1), rect.getPoint(2)};
    return align(mask, points, 3, threshold, dx, dy, results);
}

vesk::P<CDragInfos> createDragInfos() { return vesk::create<CDragInfos>(); }

// ---- controller base

CDragController::CDragController(const vesk::P<CGraphicBase>& starter, const vesk::P<CDragInfos>& dragInfos, int x,
                                 int y, const CMatrixD& view)
    : m_starter(starter), m_startPoint(toDocument(view, x, y)), m_dragInfos(dragInfos), m_keys(getSystemKeyState()) {}

CPointD CDragController::toDocument(const CMatrixD& view, int x, int y) {
    return CMatrixD::transformPoint(CMatrixD::inverse(view), CPointD(x, y));
}

void CDragController::paintResultElements(const CPaintContext& context, const DragResults& results) {
    if (!context.dc) return;
    for (const auto& r : results) {
        if (!r->element || r->element->hasTag("background")) continue;
        const CRectD box = CMatrixD::transformRect(context.matrix, r->element->getBoundingRect());
        context.dc->SetPen(wxPen(wxColour(255, 0, 0), 3, wxPENSTYLE_SOLID));
        context.dc->SetBrush(*wxTRANSPARENT_BRUSH);
        const wxRect px = box.toOuterPixels();
        context.dc->DrawRectangle(px);
    }
}

wxString replaceKeyPlaceholders(const wxString& text) {
    wxString out = text;
    const auto& skins = vesk::getGlobal<CSkinManager>();
    auto key = [&skins](const char* name) {
        return skins ? skins->getImageKey(name) : wxString::Format("img[%s]", name);
    };
    out.Replace("%ALTKEY%", key("KEY_ALT"));
    out.Replace("%CONTROLKEY%", key("KEY_CONTROL"));
    out.Replace("%SHIFTKEY%", key("KEY_SHIFT"));
    return out;
}

}  // namespace graphics::components
