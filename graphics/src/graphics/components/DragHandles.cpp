/*
 * Draws the selection handles, tests whether the mouse is on them and turns a press into the
 * matching gesture. Handle centres are kept in document coordinates and go through the paint
 * context's matrix before drawing or hit testing, while handle sizes are fixed in device units and
 * so do not grow with the zoom. The move/resize and rotate handles answer a press with a drag
 * controller that gets the handle itself as its starter. The animation handle makes no controller:
 * it acts on a click and toggles its player.
 */
#include "graphics/components/DragHandles.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/components/DragControllers.h"

namespace graphics::components {

// Clears bit 0x10 and adds the behaviour bits, leaving the other inherited flags alone. Flags of
// 0x11 with behaviour 0x08 become 0x09.
CGraphicHandle::CGraphicHandle(int behaviour) { setFlags((getFlags() & ~0x10) | behaviour); }

// Expects x and y in device coordinates, since only the centre is transformed. With the default
// hit size of 8, a centre landing on (100, 50) gives a square from (96, 46) to (104, 54), whatever
// the zoom.
bool CGraphicHandle::hitTest(double x, double y, const CPaintContext& context) {
    const CPointD c = CMatrixD::transformPoint(context.matrix, getCenter());
    const double half = hitSize() / 2;
    return CRectD(c.x - half, c.y - half, hitSize(), hitSize()).containsXY(x, y);
}

// Leaves the brush and pen selected in the dc, so callers run it right before drawing their shape.
// Style bit 04 switches the fill from white to red.
void CGraphicHandle::setHandlePenAndBrush(wxDC& dc) const {
    dc.SetBrush(isStyleBit04Set() ? *wxRED_BRUSH : wxBrush(wxColour(255, 255, 255)));
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION), 1, wxPENSTYLE_SOLID));
}

// ---- move and resize

int CGraphicHandleMoveResize::getCursor() const {
    // Opposite handles share a cursor, as they resize along the same line: corners 0 and 2,
    // corners 1 and 3, sides 5 and 7, sides 6 and 8.
    switch (m_kind) {
    case 0: case 2: return 20;
    case 1: case 3: return 18;
    case 4: return 6;
    case 5: case 7: return 21;
    case 6: case 8: return 19;
    default: return -1;
    }
}

wxString CGraphicHandleMoveResize::getHint() const {
    switch (m_kind) {
    case 0: return localizeWx("graphics.CGraphicBase.ResizeTopLeft", "Resize proportional from top left");
    case 1: return localizeWx("graphics.CGraphicBase.ResizeTopRight", "Resize proportional from top right");
    case 2: return localizeWx("graphics.CGraphicBase.ResizeBottomRight", "Resize proportional from bottom right");
    case 3: return localizeWx("graphics.CGraphicBase.ResizeBottomLeft", "Resize proportionally from bottom left");
    case 5: return localizeWx("graphics.CGraphicBase.ResizeLeft", "Resize from left");
    case 6: return localizeWx("graphics.CGraphicBase.ResizeTop", "Resize from top");
    case 7: return localizeWx("graphics.CGraphicBase.ResizeRight", "Resize from right");
    case 8: return localizeWx("graphics.CGraphicBase.ResizeBottom", "Resize from bottom");
    // Reached by the centre handle, kind 4, which therefore has an empty hint.
    default: return wxString();
    }
}

vesk::P<CDragController> CGraphicHandleMoveResize::createDragController(const vesk::P<CDragInfos>& dragInfos, int x,
                                                                        int y, const CMatrixD& view) {
    const auto self = vesk::P<CGraphicBase>::share(this);
    // Only the centre moves the selection; any other kind is passed on so that the resize
    // controller knows which corner or side is being pulled.
    if (m_kind == 4) return vesk::create<CDragMoveController>(self, dragInfos, x, y, view);
    return vesk::create<CDragResizeController>(self, dragInfos, x, y, view, m_kind);
}

void CGraphicHandleMoveResize::paint(const CPaintContext& context) {
    if (!context.dc) return;
    const CPointD c = CMatrixD::transformPoint(context.matrix, getCenter());
    setHandlePenAndBrush(*context.dc);
    // The square matches the default hit size: a centre at 100 is drawn from 96, 8 wide. Change
    // both together, or the visible handle and its sensitive area drift apart.
    context.dc->DrawRectangle(truncToInt(c.x - 4), truncToInt(c.y - 4), 8, 8);
}

// ---- rotate

wxString CGraphicHandleRotate::getHint() const { return localizeWx("graphics.CGraphicHandleRotate.Rotate", "Rotate"); }

vesk::P<CDragController> CGraphicHandleRotate::createDragController(const vesk::P<CDragInfos>& dragInfos, int x, int y,
                                                                    const CMatrixD& view) {
    return vesk::create<CDragRotateController>(vesk::P<CGraphicBase>::share(this), dragInfos, x, y, view);
}

void CGraphicHandleRotate::paint(const CPaintContext& context) {
    if (!context.dc) return;
    const CPointD c = CMatrixD::transformPoint(context.matrix, getCenter());
    setHandlePenAndBrush(*context.dc);
    // No line is drawn until setAnchor has been called. It comes before the circle so that the
    // filled knob covers the line's end.
    if (m_hasAnchor) {
        const CPointD a = CMatrixD::transformPoint(context.matrix, m_anchor);
        context.dc->DrawLine(truncToInt(a.x), truncToInt(a.y), truncToInt(c.x), truncToInt(c.y));
    }
    context.dc->DrawCircle(truncToInt(c.x), truncToInt(c.y), 4);
}

// ---- animation

wxString CGraphicHandleAnimation::getHint() const {
    // Without a player the hint falls through to "Play".
    if (m_player && m_player->isAnimationPlaying()) return localizeWx("graphics.CGraphicHandleAnimation.Stop", "Stop");
    return localizeWx("graphics.CGraphicHandleAnimation.Play", "Play");
}

void CGraphicHandleAnimation::onClick(wxObject* source) {
    // Visibility is tested here because hitTest does not look at it; a button hidden by layout
    // must not start or stop anything.
    if (!isVisible() || !m_player) return;
    if (m_player->isAnimationPlaying()) m_player->stopAnimation();
    else m_player->startAnimation();
    // The cast gives null for a null source or one that is not a window, and the toggle then
    // happens without a repaint.
    if (auto* window = dynamic_cast<wxWindow*>(source)) window->Refresh();
}

void CGraphicHandleAnimation::layout(const CPaintContext& context, const vesk::P<CDragInfos>& dragInfos) {
    if (!dragInfos) return;
    const CRectD box = dragInfos->getBoundingRect();
    setCenter(box.getCenter().x, box.getCenter().y);
    const CRectD device = CMatrixD::transformRect(context.matrix, box);
    // Both sides must exceed 60 device units, the button's own hit size, or it would cover the
    // whole element. A box of 200 by 100 shown at half size measures 100 by 50 and hides the
    // button; exactly 60 hides it too.
    setVisible(std::fabs(device.width) > 60 && std::fabs(device.height) > 60);
}

void CGraphicHandleAnimation::paint(const CPaintContext& context) {
    if (!context.dc || !m_player || !isVisible()) return;
    const bool playing = m_player->isAnimationPlaying();
    // Without this style flag a playing element shows no stop button. The handle stays visible in
    // state, though, so onClick still stops the animation.
    if (playing && !m_player->getStyleFlag4()) return;
    const bool hot = isStyleBit04Set();
    const char* name = playing ? (hot ? "stop_overlay_hover.png" : "stop_overlay_normal.png")
                               : (hot ? "play_overlay_hover.png" : "play_overlay_normal.png");
    const auto& skins = vesk::getGlobal<CSkinManager>();
    wxBitmap* bitmap = skins ? skins->getBitmap(name, true) : nullptr;
    if (!bitmap || !bitmap->IsOk()) return;
    const CPointD c = CMatrixD::transformPoint(context.matrix, getCenter());
    // Centres the bitmap by its own size; the clickable square stays 60 wide whatever the picture
    // measures.
    context.dc->DrawBitmap(*bitmap, truncToInt(c.x) - bitmap->GetWidth() / 2, truncToInt(c.y) - bitmap->GetHeight() / 2,
                           false);
}

}  // namespace graphics::components
