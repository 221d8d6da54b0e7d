// The editor's pointer and key handling (presses, gestures, guide lines from the rulers, tooltips,
// cursors, auto-scroll at the margins) and its painting while a gesture runs.
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>

#include "graphics/AnimationImage.h"
#include "graphics/EffectDC.h"
#include "graphics/Helpers.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/components/DragControllers.h"
#include "graphics/components/Editor.h"
#include "graphics/components/GuideLines.h"

namespace graphics::components {

namespace {

// The left and top edges belong to the rectangle, the right and bottom edges do not. With x 0 and
// width 10, the point 0 is inside and 10 is outside, and a rectangle of zero size contains no
// point.
bool inside(const CRectD& r, double x, double y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// The order follows the side numbers of the margins: 0 left, 1 top, 2 right, 3 bottom.
// isMarginSideActive and autoScrollStep count the same way, so an entry moved here would put the
// wrong arrow at a margin.
const char* const kArrowNames[] = {"arrows_left.png", "arrows_top.png", "arrows_right.png", "arrows_bottom.png"};

}  // namespace

void CEditor::bindPointerEvents() {
    bindMenuCommands();
    // Once the capture is lost the release may go to another window, so the gesture is ended here
    // instead of waiting for onButtonUp.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { endDrag(true); });
    // A handler that does not call Skip ends the processing of its event, so key releases and
    // characters go no further than these two empty ones.
    Bind(wxEVT_KEY_UP, [](wxKeyEvent&) {});
    Bind(wxEVT_CHAR, [](wxKeyEvent&) {});
    // Each tick asks for the present pointer position, since a pointer resting on a margin arrow
    // sends no motion events while scrolling has to go on.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { autoScrollStep(pointerInClient(*this)); },
         kAutoScrollTimer);
}

void CEditor::popupContextMenu(wxMenu* menu, const wxPoint& p) { PopupMenu(menu, p); }

// The selection rectangle is in document coordinates and the point in window pixels, so the
// rectangle goes through the view transform before the test.
bool CEditor::isPointInSelection(int x, int y) {
    if (m_selection.empty()) return false;
    return inside(CMatrixD::transformRect(getTransform(), getSelectionRect()), x, y);
}

// ---- element hooks ----

void CEditor::onElementButtonDown(wxMouseEvent& event, CGraphicElement* hit) {
    const wxPoint p = event.GetPosition();
    CGraphicElement* element = hit;
    auto* control = dynamic_cast<CGraphicControl*>(hit);
    const auto doc = getDocument();
    const auto shared = element ? vesk::P<CGraphicElement>::share(element) : vesk::P<CGraphicElement>();
    // The hit can also be a handle or another control that is not part of the document. Only an
    // element found in the document may enter the selection.
    const bool inDocument = element && doc && doc->indexOf(shared) >= 0;
    SetFocus();
    // The menu belongs to a right press on an element with flag 0x20 while no gesture runs. This
    // branch returns, so such a press never reaches the click and selection code below.
    if (event.RightDown() && !m_dragController && element && (element->getFlags() & 0x20)) {
        auto* menu = new wxMenu();
        // In an editable document a right press first makes the pressed element, with its group,
        // the whole selection, so the menu built next refers to what lies under the pointer.
        if ((element->getFlags() & 0x10) && !element->isStyleBit02Set() && hasFeature(0x800000) && inDocument &&
            !m_readOnly) {
            clearSelection(false);
            addToSelectionWithGroup(shared, true);
            // The owner hears of a selection a right press made, as of a left one's.
            notifySelectionChanged();
            Refresh(false);
        }
        if (hasFeature(0x400000)) buildContextMenu(menu, p.x, p.y, true);
        // With nothing selected, a control that has flag 0x80, a command id and a label offers its
        // own entry. The entry's id is 5199 for every such control, so m_hoveredControl records
        // which one it stands for.
        if (control && m_selection.empty() && (control->getFlags() & 0x80)) {
            const int id = control->getCommandId();
            if (id >= 0 && !control->getLabel().empty()) {
                menu->Append(5199, control->getLabel());
                m_hoveredControl = vesk::P<CGraphicControl>::share(control);
            }
        }
        // PopupMenu handles events until the menu closes, so another press can arrive in the
        // meantime. m_inClick keeps that press from opening a second menu, and a menu without
        // entries is not shown at all.
        if (menu->GetMenuItemCount() > 0 && !m_inClick) {
            m_inClick = true;
            if (const auto& skins = vesk::getGlobal<CSkinManager>()) skins->skinMenu(this, menu);
            m_shownContextMenu = menu;
            popupContextMenu(menu, p);
            // The pointer is cleared before the menu is deleted, so it never refers to a destroyed
            // menu.
            m_shownContextMenu = nullptr;
            m_inClick = false;
        }
        // PopupMenu does not take ownership, so the menu is deleted here whether it was shown or
        // not.
        delete menu;
        return;
    }
    if (hit) {
        // This comes before the read-only test, so controls with flag 0x40 also react to a press
        // when the document cannot be edited. The owner is told only of command ids from 0
        // upwards.
        if (control && (control->getFlags() & 0x40)) {
            control->onClick(this);
            const int id = control->getCommandId();
            if (id >= 0) notifyControlActivated(vesk::P<CGraphicControl>::share(control), id);
            updateCursor(control);
        }
        if (m_readOnly) return;
        // A handle may decline by returning no controller, and then no gesture begins.
        if (control && (control->getFlags() & 0x8) && !m_dragController)
            if (auto* handle = dynamic_cast<CGraphicHandle*>(control))
                if (auto controller = handle->createDragController(makeDragInfos(), p.x, p.y, getTransform()))
                    beginDrag(controller);
        // A plain press replaces the selection, a press with Control adds to it, and a press with
        // Shift leaves it as it is. Handles are not in the document, so pressing one does not
        // change the selection.
        if (element && hasFeature(0x800000) && (element->getFlags() & 0x10) && inDocument &&
            !element->isStyleBit02Set() && !m_keyState->isKeyDown(WXK_SHIFT)) {
            if (!m_keyState->isKeyDown(WXK_CONTROL)) clearSelection(true);
            addToSelectionWithGroup(shared, true);
            notifySelectionChanged();
            Refresh(false);
        }
        return;
    }
    // A press on empty space clears the selection only outside its rectangle. A press in a gap
    // between selected elements keeps it, so that the motion that follows can still move them all.
    if (!m_selection.empty() && hasFeature(0x800000) && !isPointInSelection(p.x, p.y)) {
        clearSelection(true);
        notifySelectionChanged();
    }
}

void CEditor::onElementDClick(wxMouseEvent&, CGraphicElement* hit) {
    // The first press of the double click chose the element and laid the selection's move handle over it:
    // the second press finds that handle, which stands for the chosen element.
    if (hit && hit == m_handles[4].get() && m_selection.size() == 1) hit = m_selection.front().get();
    // Both bits are required: flags of 0x30 open the editor, 0x10 or 0x20 alone do not.
    if (hit && (hit->getFlags() & 0x10) && (hit->getFlags() & 0x20)) editElement();
}

void CEditor::onElementMotion(wxMouseEvent& event, CGraphicElement* hit) {
    const wxPoint p = event.GetPosition();
    // A gesture starts with the first motion under a held left button, not with the press. A
    // filled selection is moved, and the flags of its first element decide for all of it. An empty
    // one starts a selecting drag. A selection whose first element lacks 0x10 starts neither.
    if (!m_dragController && event.LeftIsDown() && !m_selection.empty() && !m_readOnly &&
        (m_selection.front()->getFlags() & 0x10))
        beginDrag(vesk::create<CDragMoveController>(m_handles[4], makeDragInfos(), p.x, p.y, getTransform()));
    if (!m_dragController && event.LeftIsDown() && m_selection.empty() && !m_readOnly)
        beginDrag(vesk::create<CDragSelectController>(this, m_handles[4], makeDragInfos(), p.x, p.y, getTransform()));

    wxString text;
    auto* control = dynamic_cast<CGraphicControl*>(hit);
    // The hint of a running gesture comes first, then that of the element under the pointer, then
    // the extent of the page content. If none applies the text stays empty, which removes the
    // former tip.
    if (m_dragController) {
        text = m_dragController->getPointerHint();
    } else if (hasFeature(0x8000) || control) {
        const auto doc = getDocument();
        const auto ruler = getRulerParam();
        if (hit) {
            text = hit->getHint();
        } else if (doc && (!ruler || ruler->mode == 0)) {
            const CRectD box = doc->getContentBox();
            text = localizeWx("graphics.CEditor.Size", "Content: %XPOS% , %YPOS% %WIDTH% x %HEIGHT%");
            text.Replace("%XPOS%", formatLength(box.x, true, 1, 2));
            text.Replace("%YPOS%", formatLength(box.y, true, 1, 2));
            text.Replace("%WIDTH%", formatLength(box.width, true, 1, 2));
            text.Replace("%HEIGHT%", formatLength(box.height, true, 1, 2));
        }
    }
    // The tip is touched only when its text changes, ignoring case, so that ordinary motion does
    // not restart it. wxToolTip::Enable is one switch for the whole program: it is off while the
    // text is exchanged and goes on again for a text that is not empty.
    if (GetToolTipText().CmpNoCase(text) != 0) {
        wxToolTip::Enable(false);
        SetToolTip(text);
        wxToolTip::SetDelay(1000);
        if (!text.empty()) wxToolTip::Enable(true);
    }
}

void CEditor::updateCursor(CGraphicElement* hit) {
    if (!m_dragController) {
        CView::updateCursor(hit);
        return;
    }
    // During a gesture the controller chooses the cursor by its number in the skin. A negative
    // number, a missing skin manager or an unknown cursor gives the plain arrow.
    const int n = m_dragController->getCursor();
    const auto& skins = vesk::getGlobal<CSkinManager>();
    wxCursor* cursor = n >= 0 && skins ? skins->getCursor(n) : nullptr;
    SetCursor(cursor ? *cursor : wxCursor(wxCURSOR_ARROW));
}

// ---- window events ----

void CEditor::onMotion(wxMouseEvent& event) {
    // This is null both when no gesture runs and when the running one is of another kind.
    auto* guide = dynamic_cast<CGuideLineDragController*>(m_dragController.get());
    const int x = event.GetX(), y = event.GetY();
    const int size = getRulerSize();
    // The corner where the two rulers meet belongs to neither. With a ruler size of 20, (5, 50) is
    // over the left ruler, (50, 5) over the top one and (5, 5) over none. Negative coordinates, as
    // a captured pointer can give, do not count.
    const bool overRuler = areRulersVisible() && x >= 0 && y >= 0 &&
                           ((y > size && x < size) || (x > size && y < size));
    if (overRuler) {
        // The left ruler gives 0 and the top ruler 1. Passing from one ruler to the other
        // therefore starts a new controller with the other orientation.
        const int orientation = x >= size ? 1 : 0;
        if (!guide || guide->getOrientation() != orientation)
            beginDrag(vesk::create<CGuideLineDragController>(nullptr, makeDragInfos(), x, y, getTransform(),
                                                             orientation));
        updateDragFeedback();
    } else {
        // The gesture takes its last step before it may be ended, so the controller knows the
        // point where the pointer left the ruler. Only a guide line gesture ends here, other
        // gestures go on.
        if (m_dragController) updateDragFeedback();
        if (guide) endDrag(false);
    }
    CView::onMotion(event);
}

void CEditor::onButtonDown(wxMouseEvent& event) {
    if (!m_dragController) {
        CView::onButtonDown(event);
        return;
    }
    // While a gesture runs, a press goes to its controller and not to the elements. The local
    // reference keeps the controller alive until the handler returns, even if ending the gesture
    // releases the member.
    const vesk::P<CDragController> controller = m_dragController;
    bool end = false;
    const auto operation = controller->onButtonDown(event.GetX(), event.GetY(), end);
    if (end) endDrag(true);
    if (operation) executeOperation(operation);
}

void CEditor::onButtonUp(wxMouseEvent& event) {
    if (m_dragController) endDrag(false);
    CView::onButtonUp(event);
}

void CEditor::onLeaveWindow(wxMouseEvent& event) {
    // The controller decides whether leaving the window ends its gesture, so a drag can go on
    // outside.
    CView::onLeaveWindow(event);
    if (!m_dragController) return;
    bool end = false;
    m_dragController->onLeaveWindow(end);
    if (end) endDrag(true);
}

// Keys do not reach the view during a gesture. The feedback is renewed instead, so that pressing a
// modifier changes the hint in the caption even when the pointer stands still.
void CEditor::onKeyDown(wxKeyEvent& event) {
    if (m_dragController) updateDragFeedback();
    else CView::onKeyDown(event);
}

void CEditor::updateDragFeedback() {
    if (!m_dragController) return;
    const vesk::P<CDragController> controller = m_dragController;
    const wxPoint p = pointerInClient(*this);
    // The controller steps only when the pointer has moved since its last step, and only a step
    // that reports a change is painted. The painting is done at once on a client DC instead of
    // waiting for a paint event.
    if (p != controller->getLastPointer() && controller->step(p.x, p.y, getTransform())) {
        updateHandlePositions();
        wxClientDC dc(this);
        if (dc.IsOk()) paint(dc);
    }
    setCaptionText(controller->getModifierHint());
}

// ---- auto-scroll ----

bool CEditor::isMarginSideActive(int side) {
    // Sides 0 and 2 depend on the horizontal bar, 1 and 3 on the vertical one. A hidden or
    // disabled bar means that there is nothing to scroll in that direction.
    wxWindow* bar = side == 0 || side == 2 ? getHorizontalBar() : getVerticalBar();
    if (!bar || !bar->IsShown() || !bar->IsEnabled()) return false;
    switch (side) {
    case 0: return getHorizontalScrollPosition() > 10;
    case 1: return getVerticalScrollPosition() > 10;
    // The last 10 units before either end do not count. With a range of 1000 and a thumb of 200,
    // the right side is active up to position 789, since 790 + 200 is no longer below 990.
    case 2: return getHorizontalScrollPosition() + getHorizontalThumbSize() < getHorizontalScrollRange() - 10;
    case 3: return getVerticalScrollPosition() + getVerticalThumbSize() < getVerticalScrollRange() - 10;
    default: return false;
    }
}

void CEditor::autoScrollStep(const wxPoint& pointer) {
    if (!hasFeature(0x100000)) return;
    for (int side = 0; side < 4; ++side) {
        double& speed = m_autoScroll[side];
        // A side that cannot scroll, or that the pointer has left, loses its speed, so the next
        // visit starts slowly again.
        if (!isMarginSideActive(side) || !inside(getMarginArrowRect(side), pointer.x, pointer.y)) {
            speed = 0;
            continue;
        }
        // The speed grows by 0.5 with each tick and reaches its limit of 5 at the tenth.
        speed = std::min(speed + 0.5, 5.0);
        const bool horizontal = side == 0 || side == 2;
        const double sign = side < 2 ? -1 : 1;
        // The new position is cut to a whole number: from 100 at speed 2.5 it becomes 97 to the
        // left and 102 to the right.
        if (horizontal) setHorizontalScrollPosition(int(getHorizontalScrollPosition() + sign * speed));
        else setVerticalScrollPosition(int(getVerticalScrollPosition() + sign * speed));
        // The scroll handler is called directly with a thumb event, so the view follows as if the
        // user had dragged the bar.
        wxScrollEvent scroll(wxEVT_SCROLL_THUMBTRACK, horizontal ? kHorizontalBar : kVerticalBar);
        onScroll(scroll);
        // The transform has to be renewed before the feedback, because the controller's step works
        // with getTransform().
        updateTransform();
        updateDragFeedback();
        // The cached page shows the old scroll position. Without it, the next paintContent takes a
        // new snapshot.
        m_dragBackground.reset();
        m_dragBackgroundConverted = wxGraphicsBitmap();
        m_dragViewRect = CRectD();
    }
}

// ---- painting ----

void CEditor::paint(wxDC& dc) {
    CView::paint(dc);
    wxTimer* timer = getAnimationTimer();
    const auto doc = getDocument();
    // A running timer needs no search. Otherwise one playing element is enough to start it, so an
    // animation begins to run after the first paint that finds it playing.
    if (!timer || timer->IsRunning() || !doc) return;
    for (int i = 0; i < doc->getCount(); ++i)
        if (auto* player = vesk::dynamicCast<animation::IAnimationElement>(doc->getElement(i).get());
            player && player->isAnimationPlaying()) {
            timer->Start(10);
            return;
        }
}

void CEditor::dropDragPictures() {
    m_dragBackground.reset();
    m_dragImage.reset();
    m_dragDocument = nullptr;
    m_dragPictureValid = false;
    m_dragBackgroundConverted = wxGraphicsBitmap();
    m_dragImageConverted = wxGraphicsBitmap();
}

void CEditor::paintCanvas(wxDC& dc, int width, int height) {
    // The cached page of a running drag covers the canvas.
    if (m_dragController && m_dragController->usesSnapshot() && m_dragBackground) return;
    CView::paintCanvas(dc, width, height);
}

// Makes the two pictures of a snapshot gesture: the page as it stays behind, and on request the
// dragged elements as a translucent image. paintContent then only has to combine them at each
// step.
void CEditor::prepareDragPicture(CPaintContext& context) {
    dropDragPictures();
    if (!m_dragController) return;
    // A bitmap needs at least one pixel in each direction, also when the window has no area yet.
    const int w = std::max(1, int(context.targetRect.width)), h = std::max(1, int(context.targetRect.height));
    m_dragBackground = std::make_unique<wxBitmap>(w, h, 24);
    const auto infos = m_dragController->getDragInfos();
    // In mode 2 the dragged elements stay visible in the page picture. m_dragDocument then stays
    // null, so neither a drag image nor a separate layer is painted.
    const bool hide = m_dragController->getSnapshotMode() != 2;
    std::vector<vesk::P<CGraphicBase>> dragged;
    for (int i = 0; infos && i < infos->getDraggedCount(); ++i) dragged.push_back(infos->getDraggedElement(i));
    if (hide) {
        m_dragDocument = vesk::create<CGraphicDocument>();
        m_dragDocument->beginUpdate();
        for (const auto& base : dragged)
            if (auto* e = dynamic_cast<CGraphicElement*>(base.get())) {
                // The temporary document refers to the same elements, not to copies, so its
                // bounding box follows them as they move.
                m_dragDocument->addElement(vesk::P<CGraphicElement>::share(e));
                e->setVisible(false);
            }
        m_dragDocument->endUpdate();
    }
    {
        // The DCs live in a block of their own, because a bitmap must be released by its memory DC
        // before it is drawn elsewhere.
        wxMemoryDC memory(*m_dragBackground);
        CEffectDC dc(memory);
        CPaintContext c = context.forDC(&dc, context.userData);
        // The rectangle starts empty so that it collects only what this painting adds.
        // paintContent unites it with its own context later.
        c.thirdRect = CRectD();
        // The base version is named on purpose: m_dragBackground is already set, so the override
        // would return at once and leave the canvas unpainted.
        CView::paintCanvas(dc, w, h);
        paintLayersBelow(c);
        paintDocument(c, nullptr);
        m_dragViewRect = c.thirdRect;
    }
    if (hide) {
        // The elements must be visible again before the drag image is made, since m_dragDocument
        // paints these same objects.
        m_dragDocument->beginUpdate();
        for (const auto& base : dragged) base->setVisible(true);
        m_dragDocument->endUpdate();
    }
    if (m_dragController->paintsDraggedAsImage() && m_dragDocument && m_dragDocument->getCount() > 0) {
        const CRectD box = CMatrixD::transformRect(context.matrix, m_dragDocument->getBoundingBox());
        // The extra pixel makes room for a fraction: a width of 40.3 gives 41 pixels.
        const int iw = int(box.width) + 1, ih = int(box.height) + 1;
        // The shift brings the corner of the box to the origin of the bitmap. With the box at
        // (120, 80), a point shown at (125, 90) lands at (5, 10).
        const CMatrixD shifted = CMatrixD::product(context.matrix, CMatrixD::translation(-box.x, -box.y));
        // A 24-bit bitmap holds no transparency, so the elements are drawn twice, once in colour
        // and once in mask mode, and the second picture supplies the alpha values.
        auto render = [&](bool mask) {
            wxBitmap bitmap(iw, ih, 24);
            {
                wxMemoryDC memory(bitmap);
                memory.SetBackground(*wxBLACK_BRUSH);
                memory.Clear();
                CEffectDC dc(memory);
                dc.setMaskMode(mask);
                CPaintContext c = context.forDC(&dc, context.userData);
                c.matrix = shifted;
                c.targetRect = CRectD(0, 0, iw, ih);
                c.updateRect = c.targetRect;
                c.offscreen = 1;
                m_dragDocument->paint(c);
            }
            return bitmap.ConvertToImage();
        };
        wxImage picture = render(false);
        const wxImage mask = render(true);
        picture.InitAlpha();
        // The alpha is capped at 200 of 255, so the page shines through even where an element is
        // opaque. Mask values of 255, 120 and 0 become 200, 120 and 0.
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x) picture.SetAlpha(x, y, std::min<int>(200, mask.GetRed(x, y)));
        m_dragImage = std::make_unique<wxBitmap>(picture);
    }
    m_dragPictureValid = true;
}

void CEditor::paintContent(CPaintContext& context) {
    if (!m_dragController || !m_dragController->usesSnapshot()) {
        CView::paintContent(context);
        paintGuideLines(context);
        return;
    }
    const vesk::P<CDragController> controller = m_dragController;
    // The snapshot is taken at the first paint of the gesture and serves until it is dropped, by
    // dropDragPictures or by auto-scrolling.
    if (!m_dragBackground) prepareDragPicture(context);
    if (m_dragBackground) {
        wxGraphicsContext* gc = context.dc->GetGraphicsContext();
        // The converted form is kept beside the bitmap, so the conversion happens once per
        // snapshot. Without a graphics context, or if the conversion fails, the DC draws the plain
        // bitmap.
        if (gc && m_dragBackgroundConverted.IsNull()) m_dragBackgroundConverted = gc->CreateBitmap(*m_dragBackground);
        if (gc && !m_dragBackgroundConverted.IsNull())
            gc->DrawBitmap(m_dragBackgroundConverted, 0, 0, m_dragBackground->GetWidth(), m_dragBackground->GetHeight());
        else
            context.dc->DrawBitmap(*m_dragBackground, 0, 0);
    }
    context.thirdRect.unite(m_dragViewRect);
    // A controller that paints over the rulers has to wait for paintRulers, which would otherwise
    // cover its drawing.
    if (!controller->paintsOverRulers()) controller->paint(context);
    if (m_dragImage && m_dragDocument) {
        const CRectD box = CMatrixD::transformRect(context.matrix, m_dragDocument->getBoundingBox());
        // Rounding down also holds left of and above the origin: -3.4 becomes -4, where a plain
        // cast would give -3 and shift the picture by a pixel.
        const int x = int(std::floor(box.x)), y = int(std::floor(box.y));
        // The DC would convert the picture at every step; a mask-mode DC changes it, so it converts.
        const auto* effect = dynamic_cast<const IEffectDC*>(context.dc);
        wxGraphicsContext* gc = context.dc->GetGraphicsContext();
        if (gc && !(effect && effect->isMaskMode())) {
            // A graphics bitmap can be drawn only by the renderer that made it, so a context with
            // another renderer needs a new conversion.
            if (m_dragImageConverted.IsNull() || m_dragImageConverted.GetRenderer() != gc->GetRenderer())
                m_dragImageConverted = gc->CreateBitmap(*m_dragImage);
            gc->DrawBitmap(m_dragImageConverted, x, y, m_dragImage->GetWidth(), m_dragImage->GetHeight());
        } else {
            context.dc->DrawBitmap(*m_dragImage, x, y, true);
        }
    } else if (m_dragDocument) {
        // Without an image the dragged elements are painted themselves, as a layer of their own
        // over the cached page.
        ViewLayer layer;
        layer.level = 0;
        layer.maskedDocument = m_dragDocument;
        paintLayer(context, layer);
    }
    if (hasFeature(0x100000) && controller->showsMarginArrows()) paintMarginArrows(context);
}

void CEditor::paintLayersAbove(CPaintContext& context) {
    for (auto& layer : getLayers()) {
        if (!layer.visible || layer.level <= 0) continue;
        // The controller paints just before the layer with the handles, so the handles stay on top
        // of its drawing.
        if (m_dragController && m_handleContainer && layer.controls == m_handleContainer) m_dragController->paint(context);
        paintLayer(context, layer);
    }
}

void CEditor::paintRulers(CPaintContext& context) {
    CView::paintRulers(context);
    if (m_dragController && m_dragController->paintsOverRulers()) m_dragController->paint(context);
}

void CEditor::paintDecorations(CPaintContext& context) { paintControlLabels(context); }

void CEditor::preparePaintContext(CPaintContext& context) {
    // The base call comes first, so that the editor's paint mode is the one that remains.
    CView::preparePaintContext(context);
    context.paintMode = m_paintMode;
}

void CEditor::paintMarginArrows(CPaintContext& context) {
    const auto& skins = vesk::getGlobal<CSkinManager>();
    if (!skins || !context.dc) return;
    for (int side = 0; side < 4; ++side) {
        // The same test and the same rectangle drive autoScrollStep, so an arrow appears only
        // where the view can scroll.
        if (!isMarginSideActive(side)) continue;
        wxBitmap* arrow = skins->getBitmap(kArrowNames[side], true);
        if (!arrow || !arrow->IsOk()) continue;
        const CRectD r = getMarginArrowRect(side);
        context.dc->DrawBitmap(*arrow, int(r.x), int(r.y), true);
    }
}

void CEditor::paintControlLabels(CPaintContext& context) {
    if (!m_pageControls || m_pageControls->getCount() == 0 || !context.dc) return;
    wxDC& dc = *context.dc;
    dc.SetFont(m_labelFont);
    dc.SetTextForeground(m_labelColour);
    for (int i = 0; i < m_pageControls->getCount(); ++i) {
        const auto control = m_pageControls->getElement(i);
        if (control->hasTag("background")) continue;
        auto* labelled = dynamic_cast<CGraphicControl*>(control.get());
        // An element that is not a control has no label and shows its name instead.
        const wxString label = labelled ? labelled->getLabel() : control->getName();
        if (label.empty()) continue;
        const CRectD r = CMatrixD::transformRect(context.matrix, control->getBoundingRect());
        const wxSize extent = dc.GetTextExtent(label);
        const int tw = extent.GetWidth(), th = extent.GetHeight();
        const int left = int(r.x), bottom = int(r.y + r.height), width = int(r.width), height = int(r.height);
        // The label is written level above the lower edge if it fits with a margin, otherwise
        // turned by 90 degrees to read upwards, otherwise not at all. A label of 50 x 12 in a box
        // of 80 x 30 at the origin starts at (15, 16). In a box of 20 x 70 it is turned and starts
        // at (4, 68).
        if (width > tw + 4 && height > th + 4)
            dc.DrawText(label, left + width / 2 - tw / 2, bottom - th - 2);
        else if (height > tw + 4 && width > th)
            dc.DrawRotatedText(label, left + width / 2 - th / 2, bottom - 2, 90);
    }
}

void CEditor::paintGuideLines(CPaintContext& context) {
    for (const auto& line : m_guideLines) line->paint(context, 0);
}

void CEditor::startTransition(const vesk::P<CGraphicContainer>& nextDocument,
                              const vesk::P<CTransitionController>& controller) {
    // The selection and its handles belong to the outgoing document, so they are cleared before
    // the view starts to change to the next one.
    clearSelection(true);
    updateSelectionHandles();
    updateHandlePositions();
    CView::startTransition(nextDocument, controller);
}

}  // namespace graphics::components
