/*
 * Draws the editor's guide lines, wraps adding and removing them as undoable operations, and runs
 * the ruler interaction that creates them. Each step moves a preview line to the pointer, snaps it
 * through the drag infos and remembers an existing guide line if the snap landed on one. A button
 * press turns that state into an operation: removal of the hovered line, or addition of a copy of
 * the preview. Painting and the pointer hint read the same state, so they reflect the latest step.
 */
#include "graphics/components/GuideLines.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "graphics/WxText.h"
#include "wxutil/Utils.h"

namespace graphics::components {

// Only the coordinate across the line matters: a vertical line is placed by p.x and ignores p.y, a
// horizontal one the reverse.
void CGuideLine::paintLine(const CPaintContext& context, int state, bool vertical) const {
    wxDC* dc = context.dc;
    if (!dc) return;
    wxPen knob, line;
    wxBrush brush;
    switch (state) {
    case 0:
        knob = wxPen(wxColour(128, 128, 128), 1, wxPENSTYLE_SOLID);
        line = wxPen(wxColour(128, 128, 128), 1, wxPENSTYLE_DOT);
        brush = wxBrush(wxColour(180, 180, 180));
        break;
    case 1:
        // Solid and 2 wide, so a line about to be removed stands out from the dotted red preview
        // of state 2.
        knob = line = wxPen(wxRED_PEN->GetColour(), 2, wxPENSTYLE_SOLID);
        brush = wxBrush(wxColour(150, 0, 0));
        break;
    case 2:
        knob = wxPen(wxRED_PEN->GetColour(), 1, wxPENSTYLE_SOLID);
        line = wxPen(wxRED_PEN->GetColour(), 1, wxPENSTYLE_DOT);
        brush = wxBrush(wxColour(150, 0, 0));
        break;
    default:
        knob = line = wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID);
        brush = *wxBLACK_BRUSH;
        break;
    }
    const CPointD p = CMatrixD::transformPoint(context.matrix, m_point);
    const CRectD& a = context.targetRect;
    // If scaling leaves 7 and 5 unchanged, the knob reaches from 2 to 12 pixels off the edge and
    // the line starts just beyond it at 13.
    const int k = wxutil::scaleByDPI(7), r = wxutil::scaleByDPI(5);
    dc->SetPen(knob);
    dc->SetBrush(brush);
    if (vertical) {
        dc->DrawCircle(truncToInt(p.x), truncToInt(a.y) + k, r);
        // The pen changes only after the circle, because the knob's outline is solid even where
        // the line is dotted.
        dc->SetPen(line);
        dc->DrawLine(truncToInt(p.x), truncToInt(a.y + 13), truncToInt(p.x), truncToInt(a.height));
    } else {
        dc->DrawCircle(truncToInt(a.x) + k, truncToInt(p.y), r);
        dc->SetPen(line);
        dc->DrawLine(truncToInt(a.x + 13), truncToInt(p.y), truncToInt(a.width), truncToInt(p.y));
    }
}

vesk::P<CGuideLine> CGuideLineHorizontal::clone() const {
    auto copy = vesk::create<CGuideLineHorizontal>();
    copy->setPoint(getPoint());
    return copy;
}

vesk::P<CGuideLine> CGuideLineVertical::clone() const {
    auto copy = vesk::create<CGuideLineVertical>();
    copy->setPoint(getPoint());
    return copy;
}

vesk::P<CGuideLine> createGuideLine(int orientation) {
    if (orientation == 0) return vesk::create<CGuideLineVertical>();
    if (orientation == 1) return vesk::create<CGuideLineHorizontal>();
    return nullptr;
}

bool COperationAddGuideline::execute() {
    // A missing editor does not count as a failure: nothing is added and the result is still true.
    if (m_editor) m_editor->addGuideLine(m_line);
    return true;
}

void COperationAddGuideline::undo() {
    if (m_editor) m_editor->removeGuideLine(m_line.get());
}

bool COperationRemoveGuideline::execute() {
    // The line is found by identity, not by position, so two lines at the same point are not
    // confused.
    if (m_editor) m_editor->removeGuideLine(m_line.get());
    return true;
}

void COperationRemoveGuideline::undo() {
    if (m_editor) m_editor->addGuideLine(m_line);
}

CGuideLineDragController::CGuideLineDragController(const vesk::P<CGraphicBase>& starter,
                                                   const vesk::P<CDragInfos>& dragInfos, int x, int y,
                                                   const CMatrixD& view, int orientation)
    : CDragController(starter, dragInfos, x, y, view), m_orientation(orientation) {
    m_preview = createGuideLine(orientation);
    // An unknown orientation falls back to a line of the vertical ruler, so m_preview is never
    // null and the other methods use it unchecked.
    if (!m_preview) m_preview = createGuideLine(0);
    m_preview->setPoint(m_startPoint);
    if (m_dragInfos) m_dragInfos->setIncludeSelected(true);
    m_snapshotMode = 2;
}

bool CGuideLineDragController::step(int x, int y, const CMatrixD& view) {
    CPointD p = toDocument(view, x, y);
    // A line moves along one axis only. Orientation 0 is a horizontal line, so just the targets
    // that fix y are of interest.
    const int mask = m_orientation == 0 ? (kGuideLineY | kElementCentreY | kElementEdgeY)
                                        : (kGuideLineX | kElementCentreX | kElementEdgeX);
    // The factor is 1 when 96 scales to 96 and 1.5 when it scales to 144, so the snap distance
    // grows with the display scaling.
    const double threshold = snapThreshold(view) * wxutil::scaleByDPI(96) / 96.0;
    // Cleared on each step, otherwise a line would stay marked for removal after the pointer had
    // left it.
    m_hovered = nullptr;
    double dx = 0, dy = 0;
    // Snapping works on rectangles, so the pointer goes in as one of zero size, whose edges and
    // centre coincide.
    const bool found =
        m_dragInfos && m_dragInfos->alignRect(mask, CRectD(p.x, p.y, 0, 0), threshold, dx, dy, m_results);
    // Without drag infos alignRect is not called, so results of an earlier step would otherwise
    // stay and be painted.
    if (!m_dragInfos) m_results.clear();
    if (!found) {
        m_preview->setPoint(p);
        return true;
    }
    p.x += dx;
    p.y += dy;
    m_preview->setPoint(p);
    for (const auto& r : m_results)
        if (r->guideLine) {
            // The first result that carries a guide line wins, and the preview takes over that
            // line's exact point.
            m_hovered = r->guideLine;
            m_preview->setPoint(m_hovered->getPoint());
            break;
        }
    return true;
}

vesk::P<COperation> CGuideLineDragController::onButtonDown(int, int, bool& end) {
    // The controller stays active after a click, so several lines can be added or removed in a
    // row.
    end = false;
    if (m_hovered) {
        vesk::P<COperation> op(vesk::adopt(new COperationRemoveGuideline(
            localizeWx("graphics.CGuideLineDragController.RemoveGuideLine", "Remove Guideline"), m_hovered)));
        // The operation already holds its own reference. Clearing this one stops paint from
        // drawing the removed line before the next step.
        m_hovered = nullptr;
        return op;
    }
    // A copy is handed over because the preview goes on following the pointer and would drag the
    // placed line along.
    return vesk::adopt<COperation>(new COperationAddGuideline(
        localizeWx("graphics.CGuideLineDragController.AddGuideLine", "Add Guideline"), m_preview->clone()));
}

wxString CGuideLineDragController::getPointerHint() {
    if (m_hovered)
        return localizeWx("graphics.CGuideLineDragController.ClickToRemoveGuideLine", "Click to remove selected guideline");
    return localizeWx("graphics.CGuideLineDragController.ClickToAddGuideLine", "Click to add guideline");
}

void CGuideLineDragController::paint(const CPaintContext& context) {
    if (m_dragInfos)
        for (int i = 0; i < m_dragInfos->getGuideLineCount(); ++i) {
            const auto line = m_dragInfos->getGuideLine(i);
            // The hovered line is left out here because it is painted below in its removal style.
            if (line->getOrientation() == m_orientation && line != m_hovered && line != m_preview) line->paint(context, 2);
        }
    if (m_hovered) m_hovered->paint(context, 1);
    else m_preview->paint(context, 2);
    paintResultElements(context, m_results);
}

}  // namespace graphics::components
