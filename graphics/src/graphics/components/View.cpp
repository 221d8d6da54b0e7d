/*
 * Shows a document of graphic elements, with layers below and above it, in a window that zooms,
 * scrolls, draws rulers and texts and plays transitions. Painting, hit tests, scroll bars and
 * rulers share the transform built by updateTransform, so a change of size, zoom or view area has
 * to rebuild it before the scroll bars are updated. An empty view area stands for the document's
 * whole content box. A paint collects the bounds of what it drew, and changed bounds update the
 * scroll bars. Pointer events become a hit element for the onElement hooks, and shortcuts become
 * posted menu commands.
 */
#include "graphics/components/View.h"

#include <cairo.h>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

#include "graphics/EffectDC.h"
#include "graphics/Helpers.h"
#include "graphics/ImagePainter.h"
#include "graphics/SimpleElements.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/components/CustomWxScrollBar.h"
#include "vesk/Exception.h"
#include "vesk/gui/WindowSystem.h"

namespace graphics::components {

CRulerParam::CRulerParam()
    : size(vesk::gui::dpiScale(20)), highlight(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION)) {}

// Creates no window, timers or scroll bars; Create has to follow, which runs init.
CView::CView() = default;

// wxWANTS_CHARS lets the view receive keys such as Tab and the arrows, which wxWidgets may
// otherwise use to move between controls.
CView::CView(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
             vesk::P<vesk::gui::IBaseSkinProvider> scrollBarSkin, long style)
    : wxWindow(parent, id, position, size, style | wxWANTS_CHARS | wxTAB_TRAVERSAL, "panel"),
      m_scrollBarSkin(std::move(scrollBarSkin)) {
    init();
}

bool CView::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size) {
    if (!wxWindow::Create(parent, id, position, size, wxWANTS_CHARS, "panel")) return false;
    m_scrollBarMode = 0;
    init();
    return true;
}

// A view that was default-constructed and not created has no timers, hence the null tests here and
// in stopTransition.
CView::~CView() {
    stopTransition();
    if (m_animationTimer) m_animationTimer->Stop();
}

// Shared by the constructor and Create, and to be run once the window exists, as it makes child
// windows and binds events.
void CView::init() {
    m_menuIconModifier = vesk::create<CNoModifingMenuBarIconModifier>();
    m_infoTextColour = *wxBLACK;
    m_paintedBounds = m_fixedDrawingRect = m_highlightRange = CRectD();
    m_lastPointer = CPointD(0, 0);
    m_overlayTexts = true;
    m_featureFlags = 0;
    m_alignment = 0;
    m_scrollBarMode = 0;
    m_zoom = 1.0;
    m_animationTimer = std::make_unique<CTimer>(this, kAnimationTimer);
    m_transitionTimer = std::make_unique<CTimer>(this, kTransitionTimer);
    m_canvasStyle = CColourFill(wxColour(218, 235, 253), wxColour(173, 206, 237), 0);
    m_sizeChangedHub = vesk::create<CCustomEventHub>();
    m_scrolledHub = vesk::create<CCustomEventHub>();
    m_rulerParam = vesk::create<CRulerParam>();
    if (vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>(); skins && skins->hasSkinProvider()) {
        // A skin without these colours keeps the plain rulers rather than failing the view.
        try {
            // Both colours are read before either is set, so a skin that lacks one of them leaves
            // the rulers wholly plain, not half coloured.
            const wxColour background = skins->getSkinColour(2), text = skins->getSkinColour(0);
            m_rulerParam->setBackgroundColour(background);
            m_rulerParam->highlight = text;
            m_rulerParam->setTextColour(text);
        } catch (const std::exception& e) {
            wxLogDebug("view: the skin has no ruler colours (%s)", e.what());
        }
    }

    // Three kinds of bar are tried in order: skinned by the given provider, skinned by the global
    // skin's scrollbar.xml, and the plain wxWidgets bar. m_verticalBar and m_horizontalBar point
    // to whichever was made, and code that needs only size, visibility or enabling goes through
    // them.
    if (m_scrollBarSkin) {
        m_customVerticalBar = new CCustomWxScrollBarSkinned(this, kVerticalBar, true, m_scrollBarSkin);
        m_customHorizontalBar = new CCustomWxScrollBarSkinned(this, kHorizontalBar, false, m_scrollBarSkin);
    } else {
        vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>();
        if (skins && skins->getSkinFile("scrollbar.xml").FileExists()) {
            try {
                m_customVerticalBar = new CCustomWxScrollBar(this, kVerticalBar, true);
                m_customHorizontalBar = new CCustomWxScrollBar(this, kHorizontalBar, false);
            } catch (const vesk::CError& error) {
                wxLogWarning("%s", wxString::FromUTF8(error.getText().toStdString()));
                // If the second constructor throws, the first bar already exists and is removed,
                // so that both bars become plain ones and not a mixed pair.
                if (m_customVerticalBar) m_customVerticalBar->Destroy();
                m_customVerticalBar = m_customHorizontalBar = nullptr;
            }
        }
    }
    if (m_customVerticalBar) {
        m_verticalBar = m_customVerticalBar;
        m_horizontalBar = m_customHorizontalBar;
    } else {
        m_wxVerticalBar = new wxScrollBar(this, kVerticalBar, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
        m_wxHorizontalBar = new wxScrollBar(this, kHorizontalBar, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
        m_verticalBar = m_wxVerticalBar;
        m_horizontalBar = m_wxHorizontalBar;
    }
    if (m_customVerticalBar) {
        // A bar is as thick as its arrow is wide, but at least 1 before scaling. The length of
        // three thicknesses is provisional: layoutScrollBars keeps the thickness and sets the
        // length.
        const int thickness = vesk::gui::dpiScale(std::max(1, m_customVerticalBar->getArrowSize().GetWidth()));
        m_customVerticalBar->SetSize(thickness, thickness * 3);
        m_customHorizontalBar->SetSize(thickness * 3, thickness);
    }
    for (wxWindow* bar : {m_verticalBar, m_horizontalBar}) {
        bar->Hide();
        bar->Disable();
    }
    layoutScrollBars();

    // The whole window is painted in onPaint, so wxWidgets is told not to erase the background
    // beforehand, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_verticalScrollInverted = false;
    m_wheelZoom = true;

    Bind(wxEVT_PAINT, &CView::onPaint, this);
    Bind(wxEVT_SIZE, &CView::onSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent& e) { e.Skip(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { onTransitionTick(); }, kTransitionTimer);
    // Each tick only asks for a repaint; paint then restarts or stops this timer by the delay the
    // drawing reports.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Refresh(false); }, kAnimationTimer);
    Bind(wxEVT_MOTION, &CView::onMotion, this);
    Bind(wxEVT_LEFT_DOWN, &CView::onButtonDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CView::onButtonDown, this);
    Bind(wxEVT_LEFT_UP, &CView::onButtonUp, this);
    Bind(wxEVT_RIGHT_UP, &CView::onButtonUp, this);
    Bind(wxEVT_LEFT_DCLICK, &CView::onLeftDClick, this);
    Bind(wxEVT_MIDDLE_DCLICK, &CView::onMiddleDClick, this);
    Bind(wxEVT_LEAVE_WINDOW, &CView::onLeaveWindow, this);
    Bind(wxEVT_MOUSEWHEEL, &CView::onMouseEvent, this);
    Bind(wxEVT_KEY_DOWN, &CView::onKeyDown, this);
    // The bars are child windows and their scroll events travel up to this one; onScroll tells
    // them apart by id.
    for (auto type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                      wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE,
                      wxEVT_SCROLL_CHANGED})
        Bind(type, &CView::onScroll, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { setZoom(m_zoom * 2); }, kZoomIn);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { zoomAll(); }, kZoomAll);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { setZoom(m_zoom * 0.5); }, kZoomOut);
}

// ---- document and layers ----

void CView::setDocument(const vesk::P<CGraphicContainer>& document) {
    m_document = document;
    m_paintedBounds = CRectD();
    // The emptied area makes getViewArea fall back to the content box, so a new document is shown
    // from its own box and not at the old scroll position. The zoom factor is kept.
    m_viewArea = CRectD();
    Refresh(false);
}

void CView::clear() {
    m_document = nullptr;
    m_documentMask = nullptr;
    m_layers.clear();
    Refresh(false);
}

void CView::removeAllLayers() {
    m_layers.clear();
    Refresh(false);
}

void CView::setDocumentMask(const vesk::P<CGraphicContainer>& mask) {
    m_documentMask = mask;
    Refresh(false);
}

void CView::setMaskRect(const CRectD& rect) {
    vesk::P<CGraphicContainer> mask(vesk::adopt(new CGraphicDocumentMask()));
    mask->addElement(vesk::adopt<CGraphicElement>(new CGraphicRectangle(rect, *wxWHITE_PEN, *wxWHITE_BRUSH)));
    setDocumentMask(mask);
}

// Takes over another view's document split at one element: with elements A, B, C and B given, A
// goes to a layer below, C to a layer above, and B itself is left out. An element that isn't in
// the document puts all of them below.
void CView::copyContextFrom(CView* other, CGraphicElement* element) {
    if (!other) return;
    setCanvasStyle(other->getCanvasStyle());
    if (other->m_rulerParam && m_rulerParam) m_rulerParam->mode = other->m_rulerParam->mode;
    for (const ViewLayer& layer : other->m_layers) {
        // Only document layers off level 0 are taken over; layers of controls and painters stay
        // with the other view. Adding or subtracting 10 keeps the sign, and the sign decides on
        // which side of the document a layer is painted.
        if (!layer.maskedDocument || layer.level == 0) continue;
        addDocumentLayer(layer.level < 0 ? layer.level - 10 : layer.level + 10, layer.maskedDocument, layer.mask, layer.blink);
    }
    if (other->m_document) {
        vesk::P<CGraphicContainer> below(vesk::adopt(new CGraphicDocument())),
            above(vesk::adopt(new CGraphicDocument()));
        const CRectD box = other->m_document->getContentBox();
        below->setContentBox(box);
        above->setContentBox(box);
        bool after = false;
        for (int i = 0; i < other->m_document->getCount(); ++i) {
            vesk::P<CGraphicElement> e = other->m_document->getElement(i);
            if (e.get() == element) {
                after = true;
                continue;
            }
            (after ? above : below)->addElement(e);
        }
        addDocumentLayer(-1, below, other->m_documentMask, false);
        addDocumentLayer(1, above, other->m_documentMask, false);
    }
    setDocumentMask(other->m_documentMask);
}

void CView::setCanvasStyle(const CColourFill& fill) {
    m_canvasStyle = fill;
    // paintCanvas reuses a drawn canvas as long as its size fits, so a new style has to drop it.
    m_canvasBitmap.reset();
    Refresh(false);
}

// Returns the layer's index in m_layers, as the other add methods do; it holds until removeLayer
// takes out an earlier one or the layers are cleared. Level only selects the side: up to 0 is
// painted before the document, above 0 after it, and layers on one side follow the order of
// adding.
int CView::addControlsLayer(int level, const vesk::P<CGraphicControls>& controls, bool hideWhileDragging) {
    ViewLayer layer;
    layer.level = level;
    layer.object = controls;
    layer.controls = controls;
    layer.hideWhileDragging = hideWhileDragging;
    m_layers.push_back(layer);
    return int(m_layers.size()) - 1;
}

int CView::addDocumentLayer(int level, const vesk::P<CGraphicContainer>& document,
                            const vesk::P<CGraphicContainer>& mask, bool blink) {
    ViewLayer layer;
    layer.level = level;
    layer.object = document;
    layer.maskedDocument = document;
    layer.mask = mask;
    layer.blink = blink;
    m_layers.push_back(layer);
    return int(m_layers.size()) - 1;
}

int CView::addPainterLayer(int level, const vesk::P<IPainter>& painter) {
    ViewLayer layer;
    layer.level = level;
    layer.object = painter;
    layer.painter = painter;
    m_layers.push_back(layer);
    return int(m_layers.size()) - 1;
}

int CView::addEditDocumentLayer(int level, const vesk::P<CGraphicScreenControls>& controls, bool hideWhileDragging) {
    ViewLayer layer;
    layer.level = level;
    layer.object = controls;
    layer.screenControls = controls;
    layer.hideWhileDragging = hideWhileDragging;
    m_layers.push_back(layer);
    return int(m_layers.size()) - 1;
}

// Finds the layer by the object it was added with and removes the first match only; an unknown
// object changes nothing. Unlike removeAllLayers it asks for no repaint.
void CView::removeLayer(vesk::IBase* object) {
    auto it = std::find_if(m_layers.begin(), m_layers.end(), [object](const ViewLayer& l) { return l.object.get() == object; });
    if (it != m_layers.end()) m_layers.erase(it);
}

// ---- geometry ----

CRectD CView::getClientArea() {
    // The window without border line and rulers. A client size of 400 by 300 with a border and
    // rulers 20 thick gives 1, 1, 398, 298 and then 22, 22, 377, 277; the extra pixel beside the
    // ruler is for its edge line.
    const wxSize s = GetClientSize();
    CRectD r(0, 0, s.GetWidth(), s.GetHeight());
    if ((GetWindowStyle() & wxBORDER_MASK) != wxBORDER_NONE) r = CRectD(r.x + 1, r.y + 1, r.width - 2, r.height - 2);
    if (m_rulersVisible && m_rulerParam) {
        const int d = m_rulerParam->size + 1;
        r = CRectD(r.x + d, r.y + d, r.width - d, r.height - d);
    }
    return r;
}

// The area left for the document. A fixed rectangle with both sides nonzero replaces the whole
// calculation; otherwise shown bars and, if asked for, the four borders are taken off the client
// area.
CRectD CView::getDrawingRect(bool withBorder) {
    if (m_fixedDrawingRect.width != 0 && m_fixedDrawingRect.height != 0) return m_fixedDrawingRect;
    CRectD r = getClientArea();
    if (barShown(m_verticalBar)) r.width -= m_verticalBar->GetSize().GetWidth();
    if (barShown(m_horizontalBar)) r.height -= m_horizontalBar->GetSize().GetHeight();
    if (withBorder) {
        r.x += m_borderLeft;
        r.y += m_borderTop;
        r.width -= m_borderLeft + m_borderRight;
        r.height -= m_borderTop + m_borderBottom;
    }
    return r;
}

// The part of the document to show, in document units. Zooming narrows it around its centre: an
// area of 0, 0, 200, 100 at zoom 2 becomes 50, 25, 100, 50. With neither a document nor an area
// set it is empty.
CRectD CView::getViewArea(bool zoomed) {
    CRectD a;
    if (m_viewArea.width > 0.001) a = m_viewArea;
    else if (m_document) a = m_document->getContentBox();
    if (zoomed) {
        const CPointD c = a.getCenter();
        a = CRectD::fromCenter(c.x, c.y, a.width / m_zoom, a.height / m_zoom);
    }
    return a;
}

void CView::setViewArea(const CRectD& rect) {
    m_viewArea = rect;
    Refresh(false);
    // The transform comes before the scroll bars, which read the visible part from it.
    updateTransform();
    updateScrollBars();
}

// Keeps the zoom between 0.5 and 3. With an anchor, the document point under that pixel stays
// there; an anchor that isn't positive in both coordinates means none.
void CView::setZoom(double zoom, const CPointD& anchor) {
    const double old = m_zoom;
    m_zoom = std::max(0.5, std::min(zoom, 3.0));
    Refresh(false);
    if (anchor.x > 0 && anchor.y > 0 && old != m_zoom) {
        // screenToDocument still uses the transform of the old zoom here, so the same pixel is
        // mapped before and after the change. If it meant document x 40 and now means 45, the area
        // moves by -5 and 40 is under the pointer again.
        const CPointD before = screenToDocument(anchor);
        updateTransform();
        const CPointD after = screenToDocument(anchor);
        CRectD a = getViewArea(false);
        a.x += before.x - after.x;
        a.y += before.y - after.y;
        m_viewArea = a;
        Refresh(false);
    }
    updateTransform();
    updateScrollBars();
}

// Zoom 1 together with an empty area shows the content box again and discards any scrolling.
void CView::zoomAll() {
    setZoom(1.0);
    m_viewArea = CRectD();
    Refresh(false);
    updateTransform();
    updateScrollBars();
}

void CView::setAlignment(int alignment) {
    m_alignment = alignment;
    updateTransform();
    Refresh(true);
}

void CView::setMargins(const ViewMargins& margins) { m_margins = margins; }

// Maps document to window as offset + scale * (point - area origin): with offset 30, scale 2 and
// an area starting at 10, document x 15 lands at 40. Without a document the former transform stays
// in force.
void CView::updateTransform() {
    if (!m_document) return;
    const int mode = m_rulerParam ? m_rulerParam->mode : 0;
    CRectD r = getDrawingRect(true);
    // In mode 0 the zoom is contained in the narrowed area; in mode 1 it is the scale itself, so
    // the area must come unnarrowed or the zoom would count twice.
    const CRectD a = getViewArea(mode == 0);
    const ViewMargins& m = m_margins;
    if (!(std::abs(m.top) < 0.001 && std::abs(m.left) < 0.001 && std::abs(m.right) < 0.001 && std::abs(m.bottom) < 0.001)) {
        r.x += m.left;
        r.y += m.top;
        r.width -= m.right + m.left;
        r.height -= m.bottom + m.top;
    }
    // Texts that don't overlay the drawing get room of their own: 22 pixels at the bottom for the
    // caption band, and a text line plus 2 at the top for an info text in placement 1.
    if (!m_overlayTexts) {
        if (m_captionVisible && !m_captionText.empty()) r.height -= 22;
        if (!m_infoText.empty() && m_infoTextPlacement == 1) {
            wxClientDC dc(this);
            dc.SetFont(GetFont());
            const int h = dc.GetTextExtent(m_infoText).GetHeight() + 2;
            r.y += h;
            r.height -= h;
        }
    }
    double s = 1;
    // The smaller ratio fits both directions, less 2 pixels. A rectangle of 402 by 302 and an area
    // of 200 by 100 give the smaller of 2 and 3, so 2. Modes other than 0 and 1 draw at scale 1.
    if (mode == 0) {
        // An empty area has no scale to fit: it shows at scale 1.
        if (a.width > 0 && a.height > 0) s = std::min((r.width - 2) / a.width, (r.height - 2) / a.height);
    } else if (mode == 1) {
        s = m_zoom;
    }
    CPointD offset;
    // The offset is in pixels and uses the scaled size of the area: 1 and 2 start top left, 3 is
    // top right, 4 is left and centred vertically, and the rest is centred both ways.
    switch (m_alignment) {
    case 1:
    case 2: offset = CPointD(r.x, r.y); break;
    case 3: offset = CPointD(r.x + r.width - s * a.width, r.y); break;
    case 4: offset = CPointD(r.x, r.y + r.height / 2 - s * a.height / 2); break;
    default: offset = CPointD(r.x + r.width / 2 - s * a.width / 2, r.y + r.height / 2 - s * a.height / 2); break;
    }
    m_transform.reset();
    // The order matters: the area's origin is moved to zero before scaling, and the offset in
    // pixels is added after it.
    m_transform.push(CMatrixD::translation(offset.x, offset.y));
    m_transform.push(CMatrixD::scaling(s, s));
    m_transform.push(CMatrixD::translation(-a.x, -a.y));
}

CPointD CView::screenToDocument(const CPointD& point) {
    CMatrixD inverse;
    // A transform that can't be inverted returns the pixel unchanged, and callers get no sign of
    // it.
    if (!CMatrixD::invert(m_transform.current, inverse)) return point;
    return CMatrixD::transformPoint(inverse, point);
}

CPointD CView::documentToScreen(const CPointD& point) {
    // Unlike screenToDocument this one rebuilds the transform first; setZoom relies on the other
    // one not doing so.
    updateTransform();
    return CMatrixD::transformPoint(m_transform.current, point);
}

CRectD CView::getVisibleDocumentRect() {
    const CRectD d = getDrawingRect(true);
    return CRectD::fromCorners(screenToDocument(d.getPosition()), screenToDocument(d.getBottomRight()));
}

// Moves the view area just far enough to bring the rectangle in, without changing its size. A view
// of 0 to 100 and a rectangle of 120 to 150 move it by 50. If both corners are visible nothing
// happens, not even a repaint.
void CView::scrollIntoView(const CRectD& rect) {
    const CRectD v = getVisibleDocumentRect();
    if (v.containsXY(rect.x, rect.y) && v.containsXY(rect.x + rect.width, rect.y + rect.height)) return;
    CRectD a = getViewArea(false);
    if (v.x > rect.x) a.x -= v.x - rect.x;
    if (rect.x + rect.width > v.x + v.width) a.x += (rect.x + rect.width) - (v.x + v.width);
    if (v.y > rect.y) a.y -= v.y - rect.y;
    if (rect.y + rect.height > v.y + v.height) a.y += (rect.y + rect.height) - (v.y + v.height);
    m_viewArea = a;
    Refresh(false);
    updateTransform();
    updateScrollBars();
}

CPointD CView::getScreenControlPosition(CGraphicScreenControl* control) {
    wxClientDC dc(this);
    CPaintContext context(&dc, nullptr);
    const wxSize s = GetClientSize();
    context.targetRect = CRectD(0, 0, s.GetWidth(), s.GetHeight());
    context.updateRect = getDrawingRect(true);
    preparePaintContext(context);
    return control ? control->getScreenRect(context).getPosition() : CPointD();
}

void CView::preparePaintContext(CPaintContext& context) {
    context.matrix = m_transform.current;
    context.unitMode = m_rulerParam ? m_rulerParam->mode : 0;
    context.scale = m_zoom;
}

// ---- texts and rulers ----

void CView::setCaptionText(const wxString& text) {
    // The caption is kept as a finished bitmap that paintCaption checks by size alone, so new text
    // has to discard it.
    if (text != m_captionText) m_captionBitmap.reset();
    m_captionText = text;
    Refresh(false);
}
void CView::setCaptionVisible(bool visible) {
    m_captionVisible = visible;
    Refresh(false);
}
void CView::setInfoText(const wxString& text) {
    m_infoText = text;
    Refresh(false);
}
void CView::setInfoTextColour(const wxColour& colour) {
    m_infoTextColour = colour;
    Refresh(false);
}
void CView::setInfoTextPlacement(int placement) {
    m_infoTextPlacement = placement;
    Refresh(false);
}
void CView::setOverlayTexts(bool on) {
    m_overlayTexts = on;
    Refresh(false);
}
void CView::setRulersVisible(bool visible) {
    m_rulersVisible = visible;
    // The rulers take space from the client area in which the bars lie, so the bars move with
    // them.
    layoutScrollBars();
    Refresh(false);
}
void CView::setRulerParam(const vesk::P<CRulerParam>& param) {
    m_rulerParam = param;
    Refresh(false);
}
void CView::setHighlightRange(const CRectD& range) {
    m_highlightRange = range;
    Refresh(false);
}

// ---- scroll bars ----

void CView::setScrollBarMode(int mode) {
    // Mode 0 shows no bars, 1 the horizontal, 2 the vertical and 3 both. Bars that the new mode
    // drops are hidden here, because updateScrollBars returns at once in mode 0.
    if (mode == m_scrollBarMode) return;
    m_scrollBarMode = mode;
    if (barShown(m_verticalBar) && mode != 2 && mode != 3) m_verticalBar->Hide();
    if (barShown(m_horizontalBar) && mode != 1 && mode != 3) m_horizontalBar->Hide();
    layoutScrollBars();
    updateScrollBars();
}

void CView::layoutScrollBars() {
    if (m_scrollBarMode == 0 || !m_verticalBar || !m_horizontalBar) return;
    const CRectD c = getClientArea();
    // With both bars each gives up the corner where they meet: a client area of 400 by 300 with
    // bars 17 thick gets a vertical bar of 283 and a horizontal one of 383. The length stays at
    // least 1 in a tiny window.
    const int vw = m_verticalBar->GetSize().GetWidth(), hh = m_horizontalBar->GetSize().GetHeight();
    if (m_scrollBarMode == 2 || m_scrollBarMode == 3)
        m_verticalBar->SetSize(int(c.x + c.width) - vw, int(c.y), vw,
                               std::max(1, int(c.height) - (m_scrollBarMode == 3 ? hh : 0)));
    if (m_scrollBarMode == 1 || m_scrollBarMode == 3)
        m_horizontalBar->SetSize(int(c.x), int(c.y + c.height) - hh,
                                 std::max(1, int(c.width) - (m_scrollBarMode == 3 ? vw : 0)), hh);
}

namespace {
void setBar(CCustomWxScrollBarBase* custom, wxScrollBar* plain, int position, int thumb, int range) {
    if (custom) {
        custom->SetScrollbar(position, thumb, range, thumb, true);
        custom->Refresh();
    } else if (plain) {
        plain->SetScrollbar(position, thumb, range, thumb, true);
    }
}
}  // namespace

// Bars count in document units cut to integers. The range covers both what was painted and what is
// visible, so the position stays within it even when the view has moved past the drawing. Painted
// y 0 to 200 with 20 to 120 visible gives range 200, thumb 100 and position 20.
void CView::updateScrollBars() {
    if (m_scrollBarMode == 0 || !m_verticalBar || !m_horizontalBar) return;
    const bool vertical = m_scrollBarMode == 2 || m_scrollBarMode == 3;
    const bool horizontal = m_scrollBarMode == 1 || m_scrollBarMode == 3;
    m_verticalBar->Show(vertical);
    m_horizontalBar->Show(horizontal);
    if (!m_document) {
        m_verticalBar->Disable();
        m_horizontalBar->Disable();
        m_scrollOrigin = CPointD(0, 0);
        return;
    }
    const CRectD v = getVisibleDocumentRect();
    CRectD u = getPaintedBounds();
    u.unite(v);
    // onScroll adds this origin back to turn a bar position into a document coordinate.
    m_scrollOrigin = u.getPosition();
    m_verticalBar->Enable(std::abs(v.height - u.height) > 1);
    m_horizontalBar->Enable(std::abs(v.width - u.width) > 1);
    // An origin of exactly 0 is set too: a page from (0, 0) scrolls as well as any other.
    if (vertical && m_verticalBar->IsEnabled()) {
        int position = int(v.y - u.y);
        // The inverted bar counts from the far end: range 200, thumb 100 and position 20 give 200
        // - 100 - 20 = 80, and onScroll turns 80 back into 20 with the same sum.
        if (m_verticalScrollInverted) position = int(u.height) - int(v.height) - position;
        setBar(m_customVerticalBar, m_wxVerticalBar, position, int(v.height), int(u.height));
    }
    if (horizontal && m_horizontalBar->IsEnabled())
        setBar(m_customHorizontalBar, m_wxHorizontalBar, int(v.x - u.x), int(v.width), int(u.width));
}

// The first argument selects the value: 0 the range, 1 the position, 2 the thumb size. The custom
// bar is asked first, and without any bar the result is 0.
int CView::barValue(int which, bool vertical) {
    CCustomWxScrollBarBase* custom = vertical ? m_customVerticalBar : m_customHorizontalBar;
    wxScrollBar* plain = vertical ? m_wxVerticalBar : m_wxHorizontalBar;
    if (custom) return which == 0 ? custom->GetRange() : which == 1 ? custom->GetThumbPosition() : custom->GetThumbSize();
    if (plain) return which == 0 ? plain->GetRange() : which == 1 ? plain->GetThumbPosition() : plain->GetThumbSize();
    return 0;
}
int CView::getHorizontalScrollRange() { return barValue(0, false); }
int CView::getVerticalScrollRange() { return barValue(0, true); }
int CView::getHorizontalScrollPosition() { return barValue(1, false); }
int CView::getVerticalScrollPosition() { return barValue(1, true); }
int CView::getHorizontalThumbSize() { return barValue(2, false); }
int CView::getVerticalThumbSize() { return barValue(2, true); }
void CView::setHorizontalScrollPosition(int position) {
    if (m_customHorizontalBar) m_customHorizontalBar->SetThumbPosition(position);
    else if (m_wxHorizontalBar) m_wxHorizontalBar->SetThumbPosition(position);
}
void CView::setVerticalScrollPosition(int position) {
    if (m_customVerticalBar) m_customVerticalBar->SetThumbPosition(position);
    else if (m_wxVerticalBar) m_wxVerticalBar->SetThumbPosition(position);
}

void CView::onScroll(wxScrollEvent& event) {
    // The bar gives a new visible position, but what is stored is the view area, which can differ
    // from the visible part in size and place; so only the distance moved is carried over.
    CRectD a = getViewArea(false);
    const CRectD v = getVisibleDocumentRect();
    CRectD moved = v;
    if (event.GetId() == kHorizontalBar) {
        moved.x = getHorizontalScrollPosition() + m_scrollOrigin.x;
    } else if (event.GetId() == kVerticalBar) {
        moved.y = m_verticalScrollInverted
                      ? m_scrollOrigin.y + getVerticalScrollRange() - getVerticalThumbSize() - getVerticalScrollPosition()
                      : getVerticalScrollPosition() + m_scrollOrigin.y;
    }
    a.x += moved.x - v.x;
    a.y += moved.y - v.y;
    const CRectD& old = m_viewArea;
    if (std::abs(a.x - old.x) >= 0.001 || std::abs(a.y - old.y) >= 0.001 || std::abs(a.width - old.width) >= 0.001 ||
        std::abs(a.height - old.height) >= 0.001) {
        m_viewArea = a;
        Refresh(false);
        updateTransform();
    }
    if (m_scrolledHub) {
        CNotifyEvent notify;
        m_scrolledHub->dispatch(notify);
    }
}

void CView::onSize(wxSizeEvent&) {
    // The order counts: updateScrollBars reads the visible part through the new transform, and
    // listeners are told last, when the view has its new state.
    updateTransform();
    layoutScrollBars();
    updateScrollBars();
    Refresh(true);
    if (m_sizeChangedHub) {
        CNotifyEvent notify;
        m_sizeChangedHub->dispatch(notify);
    }
}

// ---- painting ----

void CView::onPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    paint(dc);
}

namespace {

// The buffer's own surface painted onto the target's Cairo context, as Blit with wxCOPY would, but
// without converting the whole frame to a new picture first. False when either has no Cairo side.
bool copyToTarget(const wxBitmap& buffer, wxDC& target, int w, int h) {
    wxGraphicsContext* gc = target.GetGraphicsContext();
    auto* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    if (!cr) return false;
    cairo_t* source = buffer.CairoCreate();
    if (!source) return false;
    cairo_save(cr);
    // SOURCE replaces the target's pixels, alpha included, where the default operator would blend;
    // save and restore keep the setting from reaching later drawing.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, cairo_get_target(source), 0, 0);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_destroy(source);
    return true;
}

}  // namespace

void CView::paint(wxDC& target) {
    const wxSize size = GetClientSize();
    const int w = size.GetWidth(), h = size.GetHeight();
    if (w <= 0 || h <= 0) return;
    const auto paintFrame = [&](CEffectDC& dc) {
        CPaintContext context(&dc, nullptr);
        context.targetRect = CRectD(0, 0, w, h);
        context.updateRect = getDrawingRect(true);
        preparePaintContext(context);
        paintCanvas(dc, w, h);
        if (m_document) {
            // thirdRect starts as the content box and grows with the painted layers; after
            // paintContent it holds the painted bounds.
            context.thirdRect = m_document->getContentBox();
            updateTransform();
            // preparePaintContext copied the matrix before this update, so it has to be copied
            // again.
            context.matrix = m_transform.current;
            paintContent(context);
            const CRectD old = m_paintedBounds;
            const CRectD now = context.thirdRect;
            setPaintedBounds(now);
            if (std::abs(old.x - now.x) >= 0.001 || std::abs(old.y - now.y) >= 0.001 ||
                std::abs(old.width - now.width) >= 0.001 || std::abs(old.height - now.height) >= 0.001)
                updateScrollBars();
        }
        paintDecorations(context);
        if (m_captionVisible && !m_captionText.empty()) paintCaption(context);
        if (m_rulersVisible) paintRulers(context);
        if (!m_infoText.empty()) paintInfoText(context);
        const bool framed = (GetWindowStyle() & wxBORDER_MASK) != wxBORDER_NONE;
        if (framed) {
            dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION)));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(0, 0, w, h);
        }
        // With both bars shown the corner between them belongs to neither, so it is filled here in
        // the button colour.
        if (barShown(m_verticalBar) && barShown(m_horizontalBar)) {
            const int vw = m_verticalBar->GetSize().GetWidth(), hh = m_horizontalBar->GetSize().GetHeight();
            const int inset = framed ? 1 : 0;
            const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
            dc.SetPen(wxPen(face));
            dc.SetBrush(wxBrush(face));
            dc.DrawRectangle(w - inset - vw, h - inset - hh, vw, hh);
        }
        return context.counter;
    };
    int delay = 0;
    // A memory DC takes the drawing straight: copying a buffer over would cost a full frame more at
    // every step of a drag. A window gets it through a buffer (text drawn straight onto the window
    // would be antialiased by the screen's settings, not as in every other picture of the page).
    if (auto* memory = dynamic_cast<wxMemoryDC*>(&target)) {
        CEffectDC dc(*memory);
        delay = paintFrame(dc);
    } else {
        // One buffer for every paint of a size.
        if (!m_paintBuffer || m_paintBuffer->GetWidth() != w || m_paintBuffer->GetHeight() != h)
            m_paintBuffer = std::make_unique<wxBitmap>(w, h, 32);
        wxBitmap& buffer = *m_paintBuffer;
        {
            // The inner block ends the memory DC before the buffer is read, as a bitmap must not
            // stay selected in one DC while another uses it.
            wxMemoryDC memory(buffer);
            CEffectDC dc(memory);
            delay = paintFrame(dc);
        }
        if (!copyToTarget(buffer, target, w, h)) {
            wxMemoryDC source(buffer);
            target.Blit(0, 0, w, h, &source, 0, 0, wxCOPY);
        }
    }
    // The delay is what the drawing left in context.counter: above 0 it asks for another frame
    // after that many milliseconds. A timer already running at that interval is left alone, since
    // restarting it would put its tick off at each paint.
    if (delay > 0) {
        if (!m_animationTimer->IsRunning() || m_animationTimer->GetInterval() != delay) m_animationTimer->Start(delay);
    } else if (m_animationTimer->IsRunning()) {
        m_animationTimer->Stop();
    }
}

void CView::paintCanvas(wxDC& dc, int w, int h) {
    if (!m_canvasStyle.enabled) {
        const wxColour back = GetBackgroundColour();
        dc.SetBrush(wxBrush(back));
        dc.SetPen(wxPen(back));
        dc.DrawRectangle(0, 0, w, h);
        return;
    }
    switch (m_canvasStyle.kind) {
    case 0:
        dc.GradientFillLinear(wxRect(0, 0, w, h), m_canvasStyle.colour1, m_canvasStyle.colour2, wxDOWN);
        return;
    case 1:
    case 3: {
        if (!m_canvasBitmap || m_canvasBitmap->GetWidth() != w || m_canvasBitmap->GetHeight() != h) {
            m_canvasBitmap = std::make_unique<wxBitmap>(w, h, 24);
            wxMemoryDC memory(*m_canvasBitmap);
            if (m_canvasStyle.kind == 1) {
                fillColourFill(m_canvasStyle, memory, CRectD(0, 0, w, h));
            } else if (m_canvasStyle.bitmap.IsOk()) {
                CImagePainterDC painter(&memory, 0);
                painter.paint(CRectD(0, 0, w, h), m_canvasStyle.bitmap, CScaleMargins(), 1.0);
            }
        }
        dc.DrawBitmap(*m_canvasBitmap, 0, 0);
        return;
    }
    default:
        return;
    }
}

void CView::paintContent(CPaintContext& context) {
    vesk::P<CTransitionController> controller;
    {
        // The lock is held while a running transition paints its frame, so that the controller
        // isn't swapped meanwhile. The document isn't painted then, and the bounds stored at the
        // start stand in for it, which keeps the scroll bars still.
        wxCriticalSectionLocker lock(m_transitionLock);
        controller = m_transitionController;
        if (controller && controller->isRunning()) {
            controller->paintFrame(*context.dc);
            context.thirdRect = m_transitionBounds;
            return;
        }
    }
    paintLayersBelow(context);
    paintDocument(context, nullptr);
    paintLayersAbove(context);
    paintOverlay(context);
    if (!controller) return;
    // A pending transition starts from what was just painted.
    std::unique_ptr<wxBitmap> oldLook(renderToBitmap(context, m_document, false));
    std::unique_ptr<wxBitmap> newLook(renderToBitmap(context, m_nextDocument ? m_nextDocument : m_document, false));
    m_transitionBounds = context.thirdRect;
    wxCriticalSectionLocker lock(m_transitionLock);
    // The pictures were made without the lock, so the controller may have been stopped or replaced
    // since; then both bitmaps are freed by their unique_ptr and nothing starts.
    if (m_transitionController != controller) return;
    // release gives up the ownership of both bitmaps to the controller. The timer below gets at
    // least 1 millisecond, even for an interval of 0.
    controller->setImages(oldLook.release(), newLook.release());
    controller->step();
    m_transitionTimer->Start(std::max(1, controller->getInterval()));
}

// The document is painted as an unregistered layer of level 0, so masking and the growth of the
// bounds work as for real layers. A null document stands for the current one.
void CView::paintDocument(CPaintContext& context, const vesk::P<CGraphicContainer>& document) {
    ViewLayer layer;
    layer.maskedDocument = document ? document : m_document;
    layer.mask = m_documentMask;
    layer.level = 0;
    if (layer.maskedDocument) paintLayer(context, layer);
}

void CView::paintLayersBelow(CPaintContext& context) {
    for (auto& layer : m_layers)
        if (layer.visible && layer.level <= 0) paintLayer(context, layer);
}

void CView::paintLayersAbove(CPaintContext& context) {
    for (auto& layer : m_layers)
        if (layer.visible && layer.level > 0) paintLayer(context, layer);
}

void CView::paintLayer(CPaintContext& context, ViewLayer& layer) {
    if (layer.painter) {
        layer.painter->paint(this, context);
        return;
    }
    CGraphicContainer* container = layer.maskedDocument ? layer.maskedDocument.get()
                                   : layer.screenControls ? layer.screenControls.get()
                                                          : layer.controls.get();
    if (!container) return;
    if (layer.maskedDocument && layer.mask && !layer.mask->isEmpty())
        container->paintMasked(context, layer.mask);
    else
        container->paint(context);
    // Screen controls are placed in the window, not in the document, so they must not widen the
    // bounds the scroll bars use.
    if (layer.maskedDocument || (layer.controls && !layer.screenControls)) {
        const CRectD box = container->getBoundingBox();
        // One side above 0 is enough, so a purely horizontal or vertical line counts too.
        if (box.width > 0 || box.height > 0) context.thirdRect.unite(box);
    }
}

void CView::paintOverlay(CPaintContext& context) {
    if (m_overlayPainter) m_overlayPainter->paint(this, context);
}

// Paints the canvas, the layers and the given document into a new bitmap, which the caller owns.
// The bounds gathered on the copied context are handed back, so calling this changes thirdRect of
// the caller's context.
wxBitmap* CView::renderToBitmap(CPaintContext& context, const vesk::P<CGraphicContainer>& document, bool alpha) {
    const int w = std::max(1, int(context.targetRect.width)), h = std::max(1, int(context.targetRect.height));
    auto* bitmap = new wxBitmap(w, h, 32);
    if (alpha) bitmap->UseAlpha();
    wxMemoryDC memory(*bitmap);
    CEffectDC dc(memory);
    CPaintContext copy = context.forDC(&dc, context.userData);
    paintCanvas(dc, w, h);
    paintLayersBelow(copy);
    paintDocument(copy, document);
    paintLayersAbove(copy);
    paintOverlay(copy);
    context.thirdRect = copy.thirdRect;
    return bitmap;
}

// Splits a caption into runs of equal weight. Abfont[bold]cd gives Ab in the starting weight and
// cd in bold, while an img tag is dropped from the text with its content. Keywords ignore case, an
// unknown one leaves the weight as it is, and a tag without a closing bracket stays as plain text.
std::vector<std::pair<int, wxString>> CView::parseCaption(const wxString& text, int weight) {
    std::vector<std::pair<int, wxString>> runs;
    wxString run;
    size_t i = 0;
    while (i < text.length()) {
        const bool img = text.compare(i, 4, "img[") == 0;
        const bool font = text.compare(i, 5, "font[") == 0;
        if (img || font) {
            const size_t open = i + (img ? 4 : 5);
            const size_t close = text.find(']', open);
            if (close != wxString::npos) {
                if (!run.empty()) runs.emplace_back(weight, run);
                run.clear();
                if (font) {
                    const wxString keyword = text.substr(open, close - open).Upper();
                    if (keyword == "BOLD") weight = wxFONTWEIGHT_BOLD;
                    else if (keyword == "NORMAL") weight = wxFONTWEIGHT_NORMAL;
                    else if (keyword == "LIGHT") weight = wxFONTWEIGHT_LIGHT;
                }
                i = close + 1;
                continue;
            }
        }
        run += text[i];
        ++i;
    }
    if (!run.empty()) runs.emplace_back(weight, run);
    return runs;
}

void CView::paintCaption(CPaintContext& context) {
    wxDC& dc = *context.dc;
    CRectD c = getClientArea();
    if (barShown(m_verticalBar)) c.width -= m_verticalBar->GetSize().GetWidth();
    if (barShown(m_horizontalBar)) c.height -= m_horizontalBar->GetSize().GetHeight();
    wxRect band(int(c.x), int(c.y + c.height - 21), int(c.width + 1), 22);
    // The band sits at the bottom and jumps to the top when the pointer comes within 10 pixels of
    // it. In a client area 300 high it starts at 279, so a pointer between 269 and 311 sends it
    // up.
    const int pointerY = pointerInClient(*this).y;
    if (pointerY > band.y - 10 && pointerY < band.y + 22 + 10) band.y = int(c.y);
    if (band.width <= 0) return;
    if (!m_captionBitmap || m_captionBitmap->GetSize() != band.GetSize()) {
        wxBitmap face(band.width, band.height, 24);
        {
            wxMemoryDC memory(face);
            memory.SetPen(*wxRED_PEN);
            memory.SetBrush(*wxRED_BRUSH);
            memory.DrawRectangle(0, 0, band.width, band.height);
            wxFont font = GetFont();
            memory.SetFont(font);
            memory.SetTextForeground(wxColour(255, 255, 255));
            int x = 2;
            for (const auto& [weight, text] : parseCaption(m_captionText, font.GetWeight())) {
                font.SetWeight(wxFontWeight(weight));
                memory.SetFont(font);
                const wxSize extent = memory.GetTextExtent(text);
                memory.DrawText(text, x, 11 - extent.GetHeight() / 2 - 1);
                x += extent.GetWidth();
            }
        }
        // Text and band are drawn opaque first, then the whole picture gets one alpha of 150 out
        // of 255, so the drawing shows through evenly.
        wxImage image = face.ConvertToImage();
        image.InitAlpha();
        std::fill_n(image.GetAlpha(), size_t(band.width) * band.height, (unsigned char)150);
        m_captionBitmap = std::make_unique<wxBitmap>(image, 32);
    }
    dc.DrawBitmap(*m_captionBitmap, band.x, band.y, true);
}

void CView::paintInfoText(CPaintContext& context) {
    wxDC& dc = *context.dc;
    dc.SetFont(GetFont());
    dc.SetTextForeground(m_infoTextColour);
    const wxSize extent = dc.GetTextExtent(m_infoText);
    if (m_infoTextPlacement == 0) {
        const CPointD centre = context.targetRect.getCenter();
        dc.DrawText(m_infoText, int(centre.x) - extent.GetWidth() / 2, int(centre.y - extent.GetHeight() * 0.5));
    } else if (m_infoTextPlacement == 1) {
        const CRectD d = getDrawingRect(true);
        dc.DrawText(m_infoText, int(d.x), int(d.y));
    }
}

// A label set on the parameter wins over those that follow from the mode; modes other than 0 and 1
// have none.
wxString CView::getRulerUnitLabel() const {
    if (!m_rulerParam) return wxString();
    if (!m_rulerParam->unitLabel.empty()) return m_rulerParam->unitLabel;
    if (m_rulerParam->mode == 1) return localizeWx("graphics.CView.UnitPixels", "Pixel");
    if (m_rulerParam->mode == 0) return getUnitText(true);
    return wxString();
}

void CView::paintRulers(CPaintContext& context) {
    if (!m_rulerParam) return;
    wxDC& dc = *context.dc;
    const CRulerParam& p = *m_rulerParam;
    const wxSize s = GetClientSize();
    CRectD r(0, 0, s.GetWidth(), s.GetHeight());
    if ((GetWindowStyle() & wxBORDER_MASK) != wxBORDER_NONE) r = CRectD(1, 1, r.width - 2, r.height - 2);
    const int size = p.size;
    dc.SetFont(GetFont());
    dc.SetTextForeground(p.textColour);
    const wxString unit = getRulerUnitLabel();
    const wxSize unitExtent = dc.GetTextExtent(unit);
    const CMatrixD& t = m_transform.current;
    dc.SetPen(wxPen(p.background));
    dc.SetBrush(wxBrush(p.background));
    dc.DrawRectangle(int(r.x), int(r.y), size, int(r.height));
    dc.DrawRectangle(int(r.x), int(r.y), int(r.width), size);
    dc.SetPen(wxPen(p.highlight));
    dc.SetBrush(wxBrush(p.highlight));
    // The highlight lies over the ruler's background but under its ticks and labels, hence its
    // place here. The range's height marks the left ruler and its width the top one, each
    // independent of the other.
    if (m_highlightRange.height > 0) {
        const CRectD hr = CMatrixD::transformRect(t, m_highlightRange);
        dc.DrawRectangle(int(r.x), int(hr.y), size, int(hr.height));
    }
    if (m_highlightRange.width > 0) {
        const CRectD hr = CMatrixD::transformRect(t, m_highlightRange);
        dc.DrawRectangle(int(hr.x), int(r.y), int(hr.width), size);
    }
    if (p.showLabels) {
        dc.DrawRotatedText(unit, int(r.x), int(r.y + r.height - 4), 90);
        dc.DrawText(unit, int(r.x + r.width - unitExtent.GetWidth() - 4), int(r.y));
    }
    dc.SetPen(wxPen(p.textColour));
    dc.DrawLine(int(r.x) + size, int(r.y) + size, int(r.x + r.width), int(r.y) + size);
    dc.DrawLine(int(r.x) + size, int(r.y) + size, int(r.x) + size, int(r.y + r.height));
    if (!m_document || !p.showTicks) return;
    const CRectD box = m_document->getContentBox();
    const CRectD d = getDrawingRect(true);
    const int topBottom = int(r.y) + size, leftRight = int(r.x) + size;
    // The content box's edges are marked whatever the tick spacing.
    const CRectD edges = CMatrixD::transformRect(t, box);
    dc.DrawLine(int(edges.x), topBottom - 6, int(edges.x), topBottom);
    dc.DrawLine(int(edges.x + edges.width), topBottom - 6, int(edges.x + edges.width), topBottom);
    if (edges.y > topBottom) dc.DrawLine(leftRight - 6, int(edges.y), leftRight, int(edges.y));
    if (edges.x > leftRight)
        dc.DrawLine(leftRight - 6, int(edges.y + edges.height), leftRight, int(edges.y + edges.height));
    auto label = [&](double position) {
        if (!p.unitLabel.empty() || p.mode == 1) return wxString::Format("%1.0f", position * p.labelScale);
        return formatLength(position * p.labelScale, false, 1, 0);
    };
    // Ticks on multiples of 5, the first at the multiple of 10 at or before the near edge.
    for (double v = std::floor(box.x / 10) * 10; v <= box.x + box.width; v += 5) {
        const int x = int(CMatrixD::transformPoint(t, CPointD(v, box.y)).x);
        // Ticks outside the drawing area or under the left ruler are skipped, though the loop runs
        // over the whole content box.
        if (x < d.x || x > d.x + d.width || x <= leftRight) continue;
        // abs is needed for negative coordinates: fmod(-5, 10) is -5 and would pass the test for a
        // multiple of 10.
        const bool ten = std::fmod(std::abs(v), 10) < 1e-9;
        dc.DrawLine(x, topBottom - (ten ? 6 : 3), x, topBottom);
        if (p.showLabels && std::fmod(std::abs(v), 50) < 1e-9) {
            const wxString text = label(v);
            const int tw = dc.GetTextExtent(text).GetWidth();
            // A label that would run into the unit text at the end of the ruler is left out; its
            // tick stays.
            if (x + tw / 2 <= r.x + r.width - unitExtent.GetWidth() - 8) dc.DrawText(text, x - tw / 2, int(r.y));
        }
    }
    for (double v = std::floor(box.y / 10) * 10; v <= box.y + box.height; v += 5) {
        const int y = int(CMatrixD::transformPoint(t, CPointD(box.x, v)).y);
        if (y < d.y || y > d.y + d.height || y <= topBottom) continue;
        const bool ten = std::fmod(std::abs(v), 10) < 1e-9;
        dc.DrawLine(leftRight - (ten ? 6 : 3), y, leftRight, y);
        if (p.showLabels && std::fmod(std::abs(v), 50) < 1e-9) {
            const wxString text = label(v);
            const int tw = dc.GetTextExtent(text).GetWidth();
            // Text turned by 90 degrees runs upwards from its start, so it begins half its width
            // below the tick to be centred on it.
            if (y + tw / 2 <= r.y + r.height - unitExtent.GetWidth() - 8) dc.DrawRotatedText(text, int(r.x), y + tw / 2, 90);
        }
    }
}

// ---- hit test and pointer ----

vesk::P<CGraphicElement> CView::hitTest(double x, double y, const CPaintContext& context, int mask) {
    auto ask = [&](ViewLayer& layer) -> vesk::P<CGraphicElement> {
        if (layer.screenControls) return layer.screenControls->hitTest(x, y, context, mask);
        if (layer.controls) return layer.controls->hitTest(x, y, context, mask);
        if (layer.maskedDocument) {
            const CPointD p = screenToDocument(CPointD(x, y));
            return layer.maskedDocument->elementAt(p.x, p.y, context, mask);
        }
        return {};
    };
    // Layers from level 0 up are asked first, the last added before the others, then the document,
    // then the layers of negative level. The first hit ends the search, and invisible layers are
    // passed over.
    for (int i = int(m_layers.size()) - 1; i >= 0; --i)
        if (m_layers[size_t(i)].visible && m_layers[size_t(i)].level >= 0)
            if (auto hit = ask(m_layers[size_t(i)])) return hit;
    if (m_document) {
        const CPointD p = screenToDocument(CPointD(x, y));
        if (auto hit = m_document->elementAt(p.x, p.y, context, mask)) return hit;
    }
    for (auto& layer : m_layers)
        if (layer.visible && layer.level < 0)
            if (auto hit = ask(layer)) return hit;
    return {};
}

void CView::onMotion(wxMouseEvent& event) {
    wxClientDC dc(this);
    CPaintContext context(&dc, nullptr);
    const wxSize s = GetClientSize();
    context.targetRect = CRectD(0, 0, s.GetWidth(), s.GetHeight());
    context.updateRect = getDrawingRect(true);
    preparePaintContext(context);
    const CPointD at(event.GetX(), event.GetY());
    vesk::P<CGraphicElement> hit = hitTest(at.x, at.y, context, 0x11);
    bool changed = false;
    // Backwards, because erase moves the later entries down. A control keeps its hover flag as
    // long as its own test still finds the pointer, even if another one was hit, so several can be
    // hovered at once.
    for (int i = int(m_hoveredControls.size()) - 1; i >= 0; --i) {
        CGraphicControl* control = m_hoveredControls[size_t(i)].get();
        // A document control's own test maps the pixel to the document point, so one test serves both kinds.
        if (control == hit.get() || control->hitTest(at.x, at.y, context)) continue;
        control->setFlags(control->getFlags() & ~0x4);
        m_hoveredControls.erase(m_hoveredControls.begin() + i);
        changed = true;
    }
    // The flag 0x4 marks a hovered control and guards against listing it twice, so
    // onControlEntered is called once per entry.
    if (auto* control = dynamic_cast<CGraphicControl*>(hit.get()); control && !(control->getFlags() & 0x4)) {
        control->setFlags(control->getFlags() | 0x4);
        vesk::P<CGraphicControl> kept;
        kept = control;
        m_hoveredControls.push_back(kept);
        onControlEntered(event, control);
        changed = true;
    }
    onElementMotion(event, hit.get());
    updateCursor(hit.get());
    m_lastPointer = at;
    if (changed) Refresh(false);
    event.Skip();
}

void CView::updateCursor(CGraphicElement* hit) {
    const int id = hit ? hit->getCursor() : -1;
    vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>();
    wxCursor* cursor = (id >= 0 && skins) ? skins->getCursor(id) : nullptr;
    SetCursor(cursor ? *cursor : wxCursor(wxCURSOR_ARROW));
}

vesk::P<CGraphicElement> CView::hitTestAtPointer(const wxMouseEvent& event) {
    wxClientDC dc(this);
    CPaintContext context(&dc, nullptr);
    context.updateRect = getDrawingRect(true);
    preparePaintContext(context);
    return hitTest(event.GetX(), event.GetY(), context, 0x11);
}

void CView::onButtonDown(wxMouseEvent& event) {
    // Skip comes first so that the default handling, such as taking the focus, goes on whether or
    // not a document is set.
    event.Skip();
    if (!m_document) return;
    auto hit = hitTestAtPointer(event);
    onElementButtonDown(event, hit.get());
}

void CView::onButtonUp(wxMouseEvent& event) {
    event.Skip();
    if (!m_document) return;
    auto hit = hitTestAtPointer(event);
    onElementButtonUp(event, hit.get());
}

void CView::onLeftDClick(wxMouseEvent& event) {
    event.Skip();
    if (!m_document) return;
    auto hit = hitTestAtPointer(event);
    onElementDClick(event, hit.get());
}

void CView::onMiddleDClick(wxMouseEvent&) {
    if (!m_rulerParam || m_rulerParam->mode != 1) zoomAll();
}

void CView::onLeaveWindow(wxMouseEvent& event) {
    bool changed = !m_hoveredControls.empty();
    for (auto& control : m_hoveredControls) control->setFlags(control->getFlags() & ~0x4);
    m_hoveredControls.clear();
    if (m_lastPointer.x > 0 || m_lastPointer.y > 0) m_lastPointer = CPointD(0, 0);
    SetCursor(wxCursor(wxCURSOR_ARROW));
    if (changed) Refresh(false);
    event.Skip();
}

void CView::onMouseEvent(wxMouseEvent& event) {
    if (event.GetEventType() != wxEVT_MOUSEWHEEL) {
        event.Skip();
        return;
    }
    // Only Ctrl with the wheel zooms, at the pointer, and not in ruler mode 1. A wheel event isn't
    // skipped in either case, so it ends here.
    if (m_wheelZoom && event.ControlDown() && (!m_rulerParam || m_rulerParam->mode != 1)) {
        const CPointD at(event.GetX(), event.GetY());
        if (event.GetWheelRotation() > 0) zoomOutAt(at);
        else zoomInAt(at);
    }
}

// ---- keys and commands ----

void CView::addAccelerators(std::vector<AcceleratorEntry>& entries) {
    // Ruler mode 1 has no zoom commands: shortcuts, menu items and tools leave them out by the
    // same test.
    if (m_rulerParam && m_rulerParam->mode == 1) return;
    entries.push_back({wxMOD_NONE, WXK_F8, kZoomAll});
    entries.push_back({wxMOD_CONTROL, 'U', kZoomIn});
    entries.push_back({wxMOD_CONTROL, 'J', kZoomOut});
}

wxString CView::getCommandLabel(int id, const wxString& accelerator) {
    wxString label;
    switch (id) {
    case kZoomIn: label = localizeWx("graphics.CView.ZoomPlus", "Zoom In"); break;
    case kZoomOut: label = localizeWx("graphics.CView.ZoomMinus", "Zoom Out"); break;
    case kZoomAll: label = localizeWx("graphics.CView.ZoomSelection", "Zoom all Objects"); break;
    default: break;
    }
    if (!accelerator.empty()) label += "\t" + accelerator;
    return label;
}

namespace {
struct ZoomCommand {
    int id;
    const char* accelerator;
    const char* icon;
};
const ZoomCommand kZoomCommands[] = {
    {CView::kZoomAll, "F8", "16x16_Zoom_All.png"},
    {CView::kZoomIn, "Ctrl+U", "16x16_Zoom_Plus.png"},
    {CView::kZoomOut, "Ctrl+J", "16x16_Zoom_Minus.png"},
};
}  // namespace

int CView::appendViewMenuItems(wxMenu* menu) {
    const int size = vesk::gui::dpiScale(16);
    if (!menu || (m_rulerParam && m_rulerParam->mode == 1)) return size;
    vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>();
    for (const auto& c : kZoomCommands) {
        auto* item = new wxMenuItem(menu, c.id, getCommandLabel(c.id, c.accelerator));
        wxBitmap* icon = skins ? skins->getScaledBitmap(c.icon, size, size, 0) : nullptr;
        // The bitmap goes on the item before Append, as wxWidgets requires on some platforms; the
        // menu owns the item from then on.
        if (icon && icon->IsOk()) item->SetBitmap(m_menuIconModifier ? m_menuIconModifier->modify(*icon) : *icon);
        menu->Append(item);
    }
    return size;
}

void CView::appendViewTools(wxToolBar* toolBar) {
    if (!toolBar || (m_rulerParam && m_rulerParam->mode == 1)) return;
    vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>();
    for (const auto& c : kZoomCommands) {
        wxBitmap* icon = skins ? skins->getBitmap(c.icon, true) : nullptr;
        const wxString label = getCommandLabel(c.id, wxString());
        toolBar->AddTool(c.id, label, icon && icon->IsOk() ? *icon : wxBitmap(16, 16), label);
    }
}

void CView::onKeyDown(wxKeyEvent& event) {
    // The list is built anew for each key, so a change of ruler mode counts at once.
    std::vector<AcceleratorEntry> entries;
    addAccelerators(entries);
    const int held = event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_SHIFT);
    const int code = event.GetKeyCode();
    bool shortcut = false;
    for (const auto& e : entries) {
        // Exactly the entry's modifiers: Alt+U is not Ctrl+U, and a bare key is not a shortcut with one.
        if (held != (e.modifiers & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_SHIFT))) continue;
        // Letters match in either case; the limits keep special keys above 127 out of tolower, and
        // those have to match exactly.
        const bool match = e.key == code || (e.key < 128 && code < 128 && code >= 0 && std::tolower(e.key) == std::tolower(code));
        if (!match) continue;
        shortcut = true;
        wxCommandEvent command(wxEVT_MENU, e.commandId);
        command.SetEventObject(this);
        // Posted, not handled at once: the command runs after this key event is done.
        wxPostEvent(this, command);
    }
    // A key that is no shortcut here is left to whoever offered it (the main window's track list).
    if (!shortcut) event.Skip();
}

// ---- transitions ----

void CView::startTransition(const vesk::P<CGraphicContainer>& nextDocument,
                            const vesk::P<CTransitionController>& controller) {
    // Only prepares the change: the next paint makes both pictures and starts the timer, and
    // finishTransition installs the next document. Without a document shown, neither argument is
    // used.
    if (!m_document) return;
    stopTransition();
    {
        wxCriticalSectionLocker lock(m_transitionLock);
        m_transitionController = controller;
    }
    m_nextDocument = nextDocument;
    Refresh(false);
}

// First half of a transition in two calls: this keeps the present look as a snapshot, and
// runTransition later plays from it to whatever the view shows by then.
void CView::beginTransition(const vesk::P<CTransitionController>& controller) {
    stopTransition();
    wxClientDC dc(this);
    CPaintContext context(&dc, nullptr);
    const wxSize s = GetClientSize();
    context.targetRect = CRectD(0, 0, s.GetWidth(), s.GetHeight());
    context.updateRect = getDrawingRect(true);
    updateTransform();
    preparePaintContext(context);
    {
        wxCriticalSectionLocker lock(m_transitionLock);
        m_transitionController = controller;
    }
    m_transitionSnapshot.reset(renderToBitmap(context, m_document, false));
    m_transitionBounds = context.thirdRect;
}

void CView::runTransition() {
    vesk::P<CTransitionController> controller;
    {
        wxCriticalSectionLocker lock(m_transitionLock);
        controller = m_transitionController;
    }
    // Needs a beginTransition first; the snapshot is given away below, so a second call finds none
    // and returns.
    if (!controller || !m_transitionSnapshot) return;
    wxClientDC dc(this);
    CPaintContext context(&dc, nullptr);
    const wxSize s = GetClientSize();
    context.targetRect = CRectD(0, 0, s.GetWidth(), s.GetHeight());
    context.updateRect = getDrawingRect(true);
    updateTransform();
    preparePaintContext(context);
    wxBitmap* now = renderToBitmap(context, m_document, false);
    // Taken after the rendering, so no layer painter runs under the lock.
    wxCriticalSectionLocker lock(m_transitionLock);
    controller->setImages(m_transitionSnapshot.release(), now);
    controller->step();
    m_transitionTimer->Start(std::max(1, controller->getInterval()));
}

// Dropping the controller ends the transition for paintContent, which then paints the document
// again. m_nextDocument isn't touched, so finishTransition can call this and still install it.
void CView::stopTransition() {
    wxCriticalSectionLocker lock(m_transitionLock);
    m_transitionController = nullptr;
    if (m_transitionTimer) m_transitionTimer->Stop();
}

bool CView::isTransitionPending() {
    wxCriticalSectionLocker lock(m_transitionLock);
    return m_transitionController && !m_transitionController->isRunning();
}

bool CView::isTransitionRunning() {
    wxCriticalSectionLocker lock(m_transitionLock);
    return m_transitionController && m_transitionController->isRunning();
}

void CView::onTransitionTick() {
    // The end is only noted under the lock; finishTransition changes the document and the bars, so
    // it runs after the lock is released.
    bool finished = false;
    {
        wxCriticalSectionLocker lock(m_transitionLock);
        if (!m_transitionController) return;
        if (m_transitionController->isFinished()) finished = true;
        else m_transitionController->step();
    }
    if (finished) finishTransition();
    Refresh(false);
}

void CView::finishTransition() {
    stopTransition();
    if (!m_nextDocument) return;
    // setDocument empties the view area, so it is saved and put back to keep the view where it
    // was.
    const CRectD area = m_viewArea;
    setDocument(m_nextDocument);
    m_nextDocument = nullptr;
    m_viewArea = area;
    Refresh(false);
    updateTransform();
    updateScrollBars();
}

}  // namespace graphics::components
