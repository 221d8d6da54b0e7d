/*
 * Turns pointer movement into moving, resizing, rotating or rubber-band selecting, with one
 * controller class per gesture. The move, resize and rotate controllers record the start state in
 * begin(), and their step() computes the elements afresh from it and the current pointer, so
 * rounding does not build up during a drag. Move and resize get their snap corrections from
 * CDragInfos, while rotation snaps to fixed angles itself. revert() restores the recorded state
 * and createOperation() expresses the gesture as differences from it; resize and rotate read the
 * elements while doing so and need them back at the start by then.
 */
#include "graphics/components/DragControllers.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/pen.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

#include "graphics/WxText.h"

namespace graphics::components {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives an empty pointer when the object is not a CGraphicElement. Callers test for that, because
// dragged objects are plain CGraphicBase and the operations take elements only.
vesk::P<CGraphicElement> asElement(const vesk::P<CGraphicBase>& base) {
    return vesk::P<CGraphicElement>::share(dynamic_cast<CGraphicElement*>(base.get()));
}

// Clockwise on the screen for positive degrees.
CPointD rotateAbout(const CPointD& p, const CPointD& centre, double degrees) {
    const double a = degrees * CGraphicBase::kDegToRad, c = std::cos(a), s = std::sin(a);
    const double x = p.x - centre.x, y = p.y - centre.y;
    return {centre.x + x * c - y * s, centre.y + x * s + y * c};
}

// Does nothing without infos or a document. Every call needs its endUpdate(), so a step must not
// return between the two.
void beginUpdate(const vesk::P<CDragInfos>& infos) {
    if (infos && infos->getDocument()) infos->getDocument()->beginUpdate();
}

void endUpdate(const vesk::P<CDragInfos>& infos) {
    if (infos && infos->getDocument()) infos->getDocument()->endUpdate();
}

}  // namespace

// ---- move

CDragMoveController::CDragMoveController(const vesk::P<CGraphicBase>& starter, const vesk::P<CDragInfos>& dragInfos,
                                         int x, int y, const CMatrixD& view)
    : CDragController(starter, dragInfos, x, y, view) {
    // One operation serves the whole gesture: each step only replaces its offset, and
    // createOperation() hands out this same object.
    m_moveOperation = vesk::create<COperationMove>(dragInfos->getDocument(),
                                                   localizeWx("graphics.CDragMoveController.Move", "Move"));
    for (int i = 0; i < dragInfos->getDraggedCount(); ++i)
        if (const auto e = asElement(dragInfos->getDraggedElement(i))) m_moveOperation->addElement(e);
}

// The start rectangle is what gets snapped and bounded, the start centres are what gets moved. The
// centres are stored in the order of the dragged elements, and later loops match the two by index.
void CDragMoveController::begin() {
    m_startRect = m_dragInfos->getBoundingRect();
    m_startCentres.clear();
    for (int i = 0; i < m_dragInfos->getDraggedCount(); ++i)
        m_startCentres.push_back(m_dragInfos->getDraggedElement(i)->getCenter());
}

// The size check makes this a no-op if begin() has not run. The offset in m_moveOperation is left
// alone, so createOperation() still works after a revert.
void CDragMoveController::revert() {
    for (int i = 0; i < m_dragInfos->getDraggedCount() && size_t(i) < m_startCentres.size(); ++i)
        m_dragInfos->getDraggedElement(i)->setCenter(m_startCentres[size_t(i)].x, m_startCentres[size_t(i)].y);
}

bool CDragMoveController::step(int x, int y, const CMatrixD& view) {
    const CKeySnapshot keys(*this);
    beginUpdate(m_dragInfos);
    CPointD p = toDocument(view, x, y);
    CRectD moved = m_startRect;
    moved.offset(p.x - m_startPoint.x, p.y - m_startPoint.y);
    // Less than 4 device pixels since the previous step counts as slow. Modifier snapping works
    // only then, so a quick drag passes over object edges and centres without catching on them.
    const bool slow = std::hypot(x - m_lastMouse.x, y - m_lastMouse.y) < 4;
    m_lastMouse = CPointD(x, y);
    const double threshold = snapThreshold(view);
    int mask = 0;
    // The masks combine the DragKind groups: 0xCC30 is guide lines plus control and content
    // centres, 0xCF30 adds the element centres for Shift, and 0xF0C3 is guide lines plus all
    // edges. Control wins over Alt. In a fast step, or without either key, only guide lines can
    // attract, if there are any.
    if (controlDown() && slow) mask = shiftDown() ? 0xCF30 : 0xCC30;
    else if (altDown() && slow) mask = 0xF0C3;
    else if (m_dragInfos->hasCandidateOfType(kMaskGuideLines)) mask = kMaskGuideLines;
    m_lastMask = mask;
    if (mask) {
        double dx = 0, dy = 0;
        // The rectangle is tested but the correction goes to the pointer position, so the offset
        // below already contains the snap.
        if (m_dragInfos->alignRect(mask, moved, threshold, dx, dy, m_results)) {
            p.x += dx;
            p.y += dy;
        }
    } else {
        // Without this the feedback lines of an earlier step would still be painted.
        m_results.clear();
    }
    CPointD offset = CPointD::minus(p, m_startPoint);
    // The bounds are applied after snapping and so override it. Right and bottom are checked last:
    // a selection larger than the bounds ends up flush with those two edges and sticks out at the
    // left and top.
    if (m_hasBounds) {
        CRectD r = m_startRect;
        r.offset(offset.x, offset.y);
        if (r.x < m_bounds.x) r.x = m_bounds.x;
        if (r.y < m_bounds.y) r.y = m_bounds.y;
        if (r.x + r.width > m_bounds.x + m_bounds.width) r.x = m_bounds.x + m_bounds.width - r.width;
        if (r.y + r.height > m_bounds.y + m_bounds.height) r.y = m_bounds.y + m_bounds.height - r.height;
        // The rectangle keeps its size, so the shift of its centre is exactly the bounded offset.
        offset = CPointD::minus(r.getCenter(), m_startRect.getCenter());
    }
    m_moveOperation->setOffset(offset);
    // The offset is read back from the operation, so what is on screen and what createOperation()
    // returns use the same value.
    for (int i = 0; i < m_dragInfos->getDraggedCount() && size_t(i) < m_startCentres.size(); ++i) {
        const CPointD c = CPointD::plus(m_startCentres[size_t(i)], m_moveOperation->getOffset());
        m_dragInfos->getDraggedElement(i)->setCenter(c.x, c.y);
    }
    endUpdate(m_dragInfos);
    return true;
}

vesk::P<COperation> CDragMoveController::createOperation() {
    // A press without real movement, at most 0.01 on both axes, yields no operation.
    const CPointD o = m_moveOperation->getOffset();
    if (std::fabs(o.x) > 0.01 || std::fabs(o.y) > 0.01) return m_moveOperation;
    return nullptr;
}

void CDragMoveController::paint(const CPaintContext& context) {
    const CKeySnapshot keys(*this);
    wxDC* dc = context.dc;
    if (!dc) return;
    for (const auto& r : m_results) r->paint(context);
    paintResultElements(context, m_results);
    // From here on the possible alignment lines are drawn, and only while Control is down. They
    // span the content box, converted to device coordinates by the context's matrix.
    if (!controlDown() || !m_dragInfos->getDocument()) return;
    const bool shift = shiftDown();
    const CRectD box = CMatrixD::transformRect(context.matrix, m_dragInfos->getDocument()->getContentBox());
    const wxPen red(wxColour(255, 0, 0), 1, wxPENSTYLE_DOT), grey(wxColour(200, 200, 200), 1, wxPENSTYLE_DOT);
    for (int i = 0; i < m_dragInfos->getCandidateCount(); ++i) {
        const auto c = m_dragInfos->getCandidate(i);
        const CPointD p = CMatrixD::transformPoint(context.matrix, c->point);
        const bool centreX = c->type == kControlCentreX || c->type == kContentCentreX;
        const bool centreY = c->type == kControlCentreY || c->type == kContentCentreY;
        // Element centres appear only with Shift, matching the mask that step() uses for the same
        // keys. They are grey, control and content centres red.
        const bool vertical = centreX || (shift && c->type == kElementCentreX);
        const bool horizontal = centreY || (shift && c->type == kElementCentreY);
        if (!vertical && !horizontal) continue;
        dc->SetPen(centreX || centreY ? red : grey);
        if (vertical) dc->DrawLine(truncToInt(p.x), truncToInt(box.y), truncToInt(p.x), truncToInt(box.y + box.height));
        else dc->DrawLine(truncToInt(box.x), truncToInt(p.y), truncToInt(box.x + box.width), truncToInt(p.y));
    }
}

// A key is offered only if it would have something to align to and is not already down. The Shift
// text needs Control, since Shift has no effect on a move without it.
wxString CDragMoveController::getModifierHint() {
    const CKeySnapshot keys(*this);
    wxString text;
    const bool alt = altDown(), control = controlDown();
    if (!alt && !control) {
        if (m_dragInfos->hasCandidateOfType(kMaskAllEdges))
            text += localizeWx("graphics.CDragMoveController.ArrangetoObjects", "%ALTKEY% Align to objects") + " ";
        if (m_dragInfos->hasCandidateOfType(kMaskCentres))
            text += localizeWx("graphics.CDragMoveController.ArrangetoCenter", "%CONTROLKEY% Align to centers");
    }
    if (control && !shiftDown() && m_dragInfos->hasCandidateOfType(kMaskElementCentres)) {
        if (!text.empty()) text += " ";
        text += localizeWx("graphics.CDragMoveController.ArrangeToElementCenters", "%SHIFTKEY% Also align to object centers");
    }
    return replaceKeyPlaceholders(text);
}

// ---- rubber band

CDragSelectController::CDragSelectController(IEditor* editor, const vesk::P<CGraphicBase>& starter,
                                             const vesk::P<CDragInfos>& dragInfos, int x, int y, const CMatrixD& view)
    : CDragController(starter, dragInfos, x, y, view), m_editor(editor) {
    // Kept so that elements selected before the gesture stay selected whatever the band covers.
    if (editor) m_initialSelection = editor->getSelection();
}

bool CDragSelectController::step(int x, int y, const CMatrixD& view) {
    const auto document = m_dragInfos ? m_dragInfos->getDocument() : nullptr;
    if (!document) return false;
    document->beginUpdate();
    const CPointD p = toDocument(view, x, y);
    // Taking the minimum and the absolute difference gives a valid rectangle for every drag
    // direction: from (50, 50) to (20, 80) the band is at (20, 50) and 30 by 30.
    m_band = CRectD(std::min(m_startPoint.x, p.x), std::min(m_startPoint.y, p.y), std::fabs(p.x - m_startPoint.x),
                    std::fabs(p.y - m_startPoint.y));
    // The selection is rebuilt at each step rather than extended. An element that the band no
    // longer covers therefore drops out again, unless it was in the initial selection. The search
    // below avoids adding an element twice.
    std::vector<vesk::P<CGraphicElement>> selection =
        document->elementsInRect(m_band.x, m_band.y, m_band.width, m_band.height, 0x1011);
    for (const auto& e : m_initialSelection)
        if (std::find(selection.begin(), selection.end(), e) == selection.end()) selection.push_back(e);
    if (m_editor) m_editor->setSelection(selection, true);
    document->endUpdate();
    return true;
}

void CDragSelectController::paint(const CPaintContext& context) {
    wxDC* dc = context.dc;
    if (!dc) return;
    const CRectD r = CMatrixD::transformRect(context.matrix, m_band);
    // Besides hiding a tiny band, this keeps the image below at least 4 by 4 pixels; a wxImage
    // needs a positive width and height.
    if (r.width < 6 || r.height < 6) return;
    const int w = truncToInt(r.width) - 2, h = truncToInt(r.height) - 2;
    const wxColour blue(39, 153, 255);
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), blue.Red(), blue.Green(), blue.Blue());
    // The alpha channel has to exist before GetAlpha() can return a buffer to fill. A value of 50
    // out of 255 makes the fill about one fifth opaque.
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size_t(w) * size_t(h), (unsigned char)50);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    dc->SetPen(wxPen(blue, 1, wxPENSTYLE_SOLID));
    dc->DrawRectangle(truncToInt(r.x), truncToInt(r.y), truncToInt(r.width), truncToInt(r.height));
    // One pixel in from the frame, and two pixels smaller each way, so the tint does not cover the
    // outline.
    dc->DrawBitmap(wxBitmap(image, 32), truncToInt(r.x) + 1, truncToInt(r.y) + 1, false);
}

// ---- resize

CDragResizeController::CDragResizeController(const vesk::P<CGraphicBase>& starter,
                                             const vesk::P<CDragInfos>& dragInfos, int x, int y, const CMatrixD& view,
                                             int kind)
    : CDragController(starter, dragInfos, x, y, view), m_kind(kind) {}

// The three lists run parallel to the dragged elements and are filled together, which is why later
// loops check the length of just one of them.
void CDragResizeController::begin() {
    m_startRect = m_dragInfos->getBoundingRect();
    m_startCentres.clear();
    m_startPositions.clear();
    m_startBoundingSizes.clear();
    for (int i = 0; i < m_dragInfos->getDraggedCount(); ++i) {
        const auto e = m_dragInfos->getDraggedElement(i);
        m_startCentres.push_back(e->getCenter());
        m_startPositions.push_back(e->getPosition());
        m_startBoundingSizes.push_back(e->getBoundingSize());
    }
}

void CDragResizeController::revert() {
    for (int i = 0; i < m_dragInfos->getDraggedCount() && size_t(i) < m_startCentres.size(); ++i) {
        const auto e = m_dragInfos->getDraggedElement(i);
        e->setCenter(m_startCentres[size_t(i)].x, m_startCentres[size_t(i)].y);
        e->setBoundingSize(m_startBoundingSizes[size_t(i)].x, m_startBoundingSizes[size_t(i)].y);
    }
}

// Kinds 5 and 7 move a vertical edge and so look for X candidates only, 6 and 8 the same for Y;
// the corners use both. Guide lines are not in these masks.
static int resizeMask(int kind) {
    if (kind == 5 || kind == 7) return kMaskEdgesX;
    if (kind == 6 || kind == 8) return kMaskEdgesY;
    return kMaskAllEdges;
}

bool CDragResizeController::step(int x, int y, const CMatrixD& view) {
    const CKeySnapshot keys(*this);
    beginUpdate(m_dragInfos);
    const double W = m_startRect.width, H = m_startRect.height;
    CPointD p = toDocument(view, x, y);
    const CPointD s = m_startPoint;
    const double threshold = snapThreshold(view);
    double dx = 0, dy = 0;
    // Alt replaces guide-line snapping here instead of adding to it: while it is held, only edges
    // are considered.
    if (m_modifiersEnabled && altDown()) {
        if (m_dragInfos->alignPoint(resizeMask(m_kind), p, threshold, dx, dy, m_results)) p = CPointD(p.x + dx, p.y + dy);
    } else if (m_dragInfos->hasCandidateOfType(kMaskGuideLines)) {
        if (m_dragInfos->alignPoint(kMaskGuideLines, p, threshold, dx, dy, m_results)) p = CPointD(p.x + dx, p.y + dy);
    } else {
        m_results.clear();
    }
    // An edge handle moves along one axis. Resetting the other after the snap also discards any
    // correction the snap made there.
    if (m_kind == 5 || m_kind == 7) p.y = s.y;
    if (m_kind == 6 || m_kind == 8) p.x = s.x;

    const CPointD tl0 = m_startRect.getPosition(), br0 = m_startRect.getBottomRight();
    // tl and br are the corners of the new frame, and the handle moves one, the other or a part of
    // each. d points outwards from the dragged side, with 0 on an axis that the handle does not
    // change.
    CPointD tl = tl0, br = br0, d;
    switch (m_kind) {
    case 0: tl = p; d = {-1, -1}; break;
    case 1: br.x = p.x; tl.y = p.y; d = {1, -1}; break;
    case 2: br = p; d = {1, 1}; break;
    case 3: tl.x = p.x; br.y = p.y; d = {-1, 1}; break;
    case 5: tl.x = p.x; d = {-1, 0}; break;
    case 6: tl.y = p.y; d = {0, -1}; break;
    case 7: br.x = p.x; d = {1, 0}; break;
    case 8: br.y = p.y; d = {0, 1}; break;
    default: break;
    }
    // A selection without width or height has no scale to follow.
    const bool scalable = W > 0 && H > 0;
    // Corner handles keep the proportions by using the smaller of the two factors. A 200 by 100
    // frame pulled to 300 by 120 has factors 1.5 and 1.2 and becomes 240 by 120. The corner
    // opposite the handle stays at its start position.
    if (m_kind >= 0 && m_kind <= 3 && scalable) {
        const double f = std::min((br.x - tl.x) / W, (br.y - tl.y) / H);
        const double fw = f * W, fh = f * H;
        tl = tl0;
        br = br0;
        switch (m_kind) {
        case 0: tl = CPointD(br0.x - fw, br0.y - fh); break;
        case 1: br.x = tl0.x + fw; tl.y = br0.y - fh; break;
        case 2: br = CPointD(tl0.x + fw, tl0.y + fh); break;
        case 3: tl.x = br0.x - fw; br.y = tl0.y + fh; break;
        }
    }
    if (m_hasBounds) {
        tl.x = std::max(tl.x, m_bounds.x);
        tl.y = std::max(tl.y, m_bounds.y);
        br.x = std::min(br.x, m_bounds.x + m_bounds.width);
        br.y = std::min(br.y, m_bounds.y + m_bounds.height);
    }
    CRectD r = CRectD::fromCorners(tl, br);
    // With Control the frame keeps its new size but is centred where the selection started.
    if (m_modifiersEnabled && controlDown()) r.setCenter(m_startRect.getCenter().x, m_startRect.getCenter().y);
    // Both ratios below divide by W and H, hence the test for scalable. A frame of 5 or less in
    // either direction changes nothing, so the elements and the recorded final values both stay as
    // the last accepted step left them.
    if (scalable && r.width > 5 && r.height > 5) {
        CPointD c = r.getCenter(), size = r.getSize();
        const CPointD ratio(size.x / W, size.y / H);
        const size_t n = std::min(size_t(m_dragInfos->getDraggedCount()), m_startBoundingSizes.size());
        // First pass: ask each element for its scaled size and see what it really takes. Where one
        // stays larger than wanted, the frame grows by the excess and its centre shifts by half of
        // that towards the dragged side. Dragging the right edge with 40 wanted and 50 obtained
        // adds 10 to the width and 5 to the centre, so the left edge does not move.
        for (size_t i = 0; i < n; ++i) {
            const auto e = m_dragInfos->getDraggedElement(int(i));
            const CPointD wanted = CPointD::scale(m_startBoundingSizes[i], ratio);
            e->setBoundingSize(wanted.x, wanted.y);
            const CPointD got = e->getBoundingSize();
            if (got.x > wanted.x) {
                size.x += got.x - wanted.x;
                c.x += (got.x - wanted.x) * d.x / 2;
            }
            if (got.y > wanted.y) {
                size.y += got.y - wanted.y;
                c.y += (got.y - wanted.y) * d.y / 2;
            }
        }
        m_finalCentres.clear();
        m_finalSizes.clear();
        const CRectD placed = CRectD::fromCenter(c, size);
        const CPointD scale(size.x / W, size.y / H);
        // Second pass, with the frame now corrected: sizes and the distances from the frame's
        // top-left corner are scaled by the same factors, so the arrangement of the elements is
        // kept. What the elements report afterwards, not what was requested, is recorded for
        // createOperation().
        for (size_t i = 0; i < n; ++i) {
            const auto e = m_dragInfos->getDraggedElement(int(i));
            const CPointD bs = CPointD::scale(m_startBoundingSizes[i], scale);
            e->setBoundingSize(bs.x, bs.y);
            const CPointD rel = CPointD::scale(CPointD::minus(m_startPositions[i], tl0), scale);
            e->setPosition(placed.x + rel.x, placed.y + rel.y);
            m_finalCentres.push_back(e->getCenter());
            m_finalSizes.push_back(e->getSize());
        }
    }
    endUpdate(m_dragInfos);
    return true;
}

vesk::P<COperation> CDragResizeController::createOperation() {
    // Empty when no step got as far as resizing anything.
    if (m_finalCentres.empty()) return nullptr;
    auto stack = vesk::create<COperationStackElement>(
        m_dragInfos->getDocument(), localizeWx("graphics.CDragResizeController.Resize", "Resize"));
    for (size_t i = 0; i < m_finalCentres.size() && int(i) < m_dragInfos->getDraggedCount(); ++i) {
        const auto e = asElement(m_dragInfos->getDraggedElement(int(i)));
        if (!e) continue;
        auto move = vesk::create<COperationMove>(m_dragInfos->getDocument(), wxString());
        move->addElement(e);
        // Elements can move and grow by different amounts, so each one gets its own move and
        // resize in the stack.
        move->setOffset(CPointD::minus(m_finalCentres[i], m_startCentres[i]));
        stack->add(move, false);
        auto resize = vesk::create<COperationResize>(m_dragInfos->getDocument(), wxString(), 0);
        resize->addElement(e);
        // Measured against the element's present size. Called before revert(), this difference
        // would be zero, as the element would still have its final size.
        resize->setDelta(CPointD::minus(m_finalSizes[i], e->getSize()));
        stack->add(resize, false);
    }
    return stack;
}

int CDragResizeController::getCursor() {
    switch (m_kind) {
    case 0: case 2: return 20;
    case 1: case 3: return 18;
    case 4: return 6;
    case 5: case 7: return 21;
    case 6: case 8: return 19;
    default: return -1;
    }
}

void CDragResizeController::paint(const CPaintContext& context) {
    for (const auto& r : m_results) r->paint(context);
    paintResultElements(context, m_results);
}

wxString CDragResizeController::getModifierHint() {
    const CKeySnapshot keys(*this);
    if (!m_modifiersEnabled) return wxString();
    wxString text;
    // Uses the same mask as step(), so a side handle does not offer Alt for edges that it could
    // not snap to.
    if (!altDown() && m_dragInfos->hasCandidateOfType(resizeMask(m_kind)))
        text += localizeWx("graphics.CDragResizeController.ArrangeToObjects", "%ALTKEY% Align to objects") + " ";
    if (!controlDown())
        text += localizeWx("graphics.CDragResizeController.ResizeToCenter", "%CONTROLKEY% Pin down at center") + " ";
    return replaceKeyPlaceholders(text);
}

// ---- rotate

CDragRotateController::CDragRotateController(const vesk::P<CGraphicBase>& starter,
                                             const vesk::P<CDragInfos>& dragInfos, int x, int y, const CMatrixD& view)
    : CDragController(starter, dragInfos, x, y, view),
      m_startRotation(dragInfos->getCommonRotation()),
      m_radius(CPointD::minus(dragInfos->getBoundingRect().getCenter(), m_startPoint).length()) {}

void CDragRotateController::begin() {
    m_startRotations.clear();
    m_startCentres.clear();
    for (int i = 0; i < m_dragInfos->getDraggedCount(); ++i) {
        const auto e = m_dragInfos->getDraggedElement(i);
        m_startRotations.push_back(e->getRotation());
        m_startCentres.push_back(e->getCenter());
    }
}

void CDragRotateController::revert() {
    for (int i = 0; i < m_dragInfos->getDraggedCount() && size_t(i) < m_startCentres.size(); ++i) {
        const auto e = m_dragInfos->getDraggedElement(i);
        e->setRotation(m_startRotations[size_t(i)]);
        e->setCenter(m_startCentres[size_t(i)].x, m_startCentres[size_t(i)].y);
    }
}

// The direction from the selection's centre to the pointer is taken as the new rotation itself;
// the elements turn by its difference from the common start rotation. The centre comes from the
// rectangle stored in CDragInfos, which this step does not change, so the pivot stays put while
// the elements turn.
bool CDragRotateController::step(int x, int y, const CMatrixD& view) {
    const CKeySnapshot keys(*this);
    const CPointD p = toDocument(view, x, y);
    const CPointD C = m_dragInfos->getBoundingRect().getCenter();
    const CPointD v = CPointD::minus(p, C);
    const double length = v.length();
    // On the centre the angle is undefined: the previous one stays.
    if (!(length > 1e-12)) return false;
    int stepDegrees = 0;
    // With several keys down the finest step wins: Alt, then Control, then Shift.
    if (altDown()) stepDegrees = 15;
    else if (controlDown()) stepDegrees = 45;
    else if (shiftDown()) stepDegrees = 90;
    // -1 means no snap in this step; paint() reads both values, the step in radians and the angle
    // in degrees.
    m_snappedAngle = -1;
    m_snapStep = -1;
    if (stepDegrees) m_snapStep = stepDegrees * CGraphicBase::kDegToRad;
    // The clamp keeps a rounding error from pushing the quotient past 1, where acos gives NaN.
    // acos covers only the half turn from 0 to 180 degrees, so the sign comes from y. A pointer
    // straight above the centre gives 90, then -90, then 270 degrees.
    double a = std::acos(std::clamp(v.x / length, -1.0, 1.0));
    if (p.y < C.y) a = -a;
    while (a < 0) a += 2 * kPi;
    m_currentAngle = a * 180 / kPi;
    while (m_currentAngle >= 360) m_currentAngle -= 360;
    double delta = m_currentAngle - m_startRotation;
    if (stepDegrees) {
        // q counts the whole steps below the angle and r is the rest. Within 5 degrees of a
        // multiple the angle jumps onto it, otherwise it stays free. With a step of 45, 47 leaves
        // r = 2 and goes back to 45, 43 leaves r = 43 and goes on to 45, and 30 is kept.
        const int q = int(m_currentAngle) / stepDegrees;
        const double A = double(stepDegrees * q), r = m_currentAngle - A;
        if (r < 5) {
            m_currentAngle = m_snappedAngle = A;
        } else if (r > stepDegrees - 5) {
            m_currentAngle = m_snappedAngle = double(stepDegrees * (q + 1));
        }
        // Taken before the wrap below. With a step of 15, 358 snaps to 360, and the elements turn
        // on by 2 degrees instead of going back almost a whole turn.
        delta = m_currentAngle - m_startRotation;
        while (m_currentAngle >= 360) m_currentAngle -= 360;
    }
    for (int i = 0; i < m_dragInfos->getDraggedCount() && size_t(i) < m_startCentres.size(); ++i) {
        const auto e = m_dragInfos->getDraggedElement(i);
        e->setRotation(m_startRotations[size_t(i)] + delta);
        // Turning an element about its own centre is not enough in a group; its centre also has to
        // travel round the common pivot.
        const CPointD c = rotateAbout(m_startCentres[size_t(i)], C, delta);
        e->setCenter(c.x, c.y);
    }
    return true;
}

bool CDragRotateController::layoutControls() {
    if (!m_starter) return true;
    const CPointD C = m_dragInfos->getBoundingRect().getCenter();
    // The handle follows the angle, snapped or not, and not the pointer's distance. Until a step
    // has set an angle, the start rotation is used.
    const double t = (m_currentAngle > -1 ? m_currentAngle : m_startRotation) * CGraphicBase::kDegToRad;
    m_starter->setCenter(C.x + m_radius * std::cos(t), C.y + m_radius * std::sin(t));
    return true;
}

vesk::P<COperation> CDragRotateController::createOperation() {
    if (m_currentAngle < 0) return nullptr;
    const double delta = m_currentAngle - m_startRotation;
    const CPointD C = m_dragInfos->getBoundingRect().getCenter();
    const auto document = m_dragInfos->getDocument();
    const wxString name = localizeWx("graphics.CDragRotateController.Rotate", "Rotate");
    auto stack = vesk::create<COperationStackElement>(document, name);
    for (int i = 0; i < m_dragInfos->getDraggedCount(); ++i)
        if (const auto e = asElement(m_dragInfos->getDraggedElement(i))) stack->addElement(e);
    // The rotate operation applies one delta for all and takes no elements here; they were added
    // to the stack. The moves that follow hold their own element, because each offset is
    // different.
    stack->add(vesk::create<COperationRotate>(document, name, delta), true);
    for (int i = 0; i < m_dragInfos->getDraggedCount(); ++i) {
        const auto e = asElement(m_dragInfos->getDraggedElement(i));
        if (!e) continue;
        auto move = vesk::create<COperationMove>(document, wxString());
        move->addElement(e);
        // Assumes the element is at its start centre. With the pivot at (0, 0) and a delta of 90,
        // a centre at (10, 0) goes to (0, 10), an offset of (-10, 10).
        move->setOffset(CPointD::minus(rotateAbout(e->getCenter(), C, delta), e->getCenter()));
        stack->add(move, false);
    }
    return stack;
}

void CDragRotateController::paint(const CPaintContext& context) {
    wxDC* dc = context.dc;
    if (!dc) return;
    const CRectD r0 = CMatrixD::transformRect(context.matrix, m_dragInfos->getBoundingRect());
    // Half the diagonal of a square on the shorter side, in device pixels. A box of 100 by 60
    // gives about 42, so its marks are drawn without labels, which need more than 50.
    const double rd = std::min(std::fabs(r0.width), std::fabs(r0.height)) * std::sqrt(2.0) / 2;
    const CPointD cd = r0.getCenter().floor();
    const CPointD h =
        m_starter ? CMatrixD::transformPoint(context.matrix, m_starter->getCenter()).floor() : cd;
    if (m_snappedAngle > -1) dc->SetPen(wxPen(wxColour(255, 0, 0), 3, wxPENSTYLE_SOLID));
    else dc->SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION), 1, wxPENSTYLE_SOLID));
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    dc->DrawLine(truncToInt(cd.x), truncToInt(cd.y), truncToInt(h.x), truncToInt(h.y));
    if (!(m_snapStep > 0)) return;
    double e = m_currentAngle * CGraphicBase::kDegToRad;
    while (e > 2 * kPi) e -= 2 * kPi;
    const int k = int(e / m_snapStep);
    // The step went through radians, so it is rounded to get the exact whole number of degrees
    // back.
    const int stepDegrees = int(std::lround(m_snapStep / CGraphicBase::kDegToRad));
    dc->SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Arial"));
    dc->SetTextForeground(wxColour(255, 0, 0));
    CPointD lastLabel(0, 0);
    // Marks four neighbouring multiples of the step, from two below the one at or under the
    // current angle to one above it.
    for (int i = k - 2; i < k + 2; ++i) {
        const double t = i * m_snapStep;
        const CPointD dir(std::cos(t), std::sin(t));
        dc->SetPen(wxPen(wxColour(255, 0, 0), 2, wxPENSTYLE_SOLID));
        const CPointD a = CPointD::plus(cd, dir.multiply(0.2 * rd)), b = CPointD::plus(cd, dir.multiply(0.4 * rd));
        dc->DrawLine(truncToInt(a.x), truncToInt(a.y), truncToInt(b.x), truncToInt(b.y));
        if (rd <= 50) continue;
        const CPointD l = CPointD::plus(cd, dir.multiply(0.55 * rd));
        // The conversion truncates, so a product that comes out just under 45 reads 44; the loop
        // below counts up to the next multiple and restores 45.
        int degrees = int(t / CGraphicBase::kDegToRad) % 360;
        if (degrees < 0) degrees += 360;
        while (stepDegrees > 0 && degrees % stepDegrees != 0) ++degrees;
        // A label within 20 pixels of the last one drawn is left out to keep the numbers from
        // overlapping.
        if (CPointD::minus(l, lastLabel).length() <= 20) continue;
        dc->DrawText(wxString::Format("%d", degrees), truncToInt(l.x), truncToInt(l.y));
        lastLabel = l;
    }
}

wxString CDragRotateController::getModifierHint() {
    const CKeySnapshot keys(*this);
    // One modifier is enough to choose a step, so the hint disappears as soon as any of the three
    // is down.
    if (altDown() || controlDown() || shiftDown()) return wxString();
    return replaceKeyPlaceholders(
        localizeWx("graphics.CDragRotateController.SnapTo15Degrees", "%ALTKEY% Snap to 15 degree") + " " +
        localizeWx("graphics.CDragRotateController.SnapTo45Degrees", "%CONTROLKEY% Snap to 45 degree") + " " +
        localizeWx("graphics.CDragRotateController.SnapTo90Degrees", "%SHIFTKEY% Snap to 90 degree") + " ");
}

}  // namespace graphics::components
