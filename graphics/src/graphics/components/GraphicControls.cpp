/*
 * Places, hit-tests and paints the controls that lie over a graphic. A cached control draws its
 * face once into an image, gives it its alpha and then reuses the bitmap; setters that alter the
 * look drop that bitmap, and the next paint renders it again. A flag change that shows can start a
 * fade: the old face is saved before the change, the new one is rendered after it, and each paint
 * advances the transition by one step. Buttons supply the face and send their clicks to the owner
 * window, and the containers look controls up by index or by point.
 */
#include "graphics/components/GraphicControls.h"

#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

#include <algorithm>

#include "graphics/EffectDC.h"
#include "graphics/Helpers.h"
#include "graphics/components/FadeTransition.h"
#include "vesk/Exception.h"
#include "vesk/gui/WindowSystem.h"

namespace graphics::components {

bool CGraphicControl::hitTest(double x, double y, const CPaintContext& context) {
    CMatrixD inverse;
    // The point is taken back into the control's own coordinates, where its bounds are a plain
    // rectangle. A matrix without an inverse, such as one with scale 0, counts as a miss.
    if (!CMatrixD::invert(context.matrix, inverse)) return false;
    const CPointD p = CMatrixD::transformPoint(inverse, CPointD(x, y));
    return getBoundingRect().containsXY(p.x, p.y);
}

CGraphicHotspot::CGraphicHotspot(const CRectD& rect) {
    setSize(rect.width, rect.height);
    setCenter(rect.x + rect.width / 2, rect.y + rect.height / 2);
    setFlags(0x92);
}

bool CGraphicScreenControl::hitTest(double x, double y, const CPaintContext& context) {
    return getScreenRect(context).containsXY(x, y);
}

// Without anchor bits the centre is an offset from the left top corner of the update rectangle.
// Bits 0x2 and 0x8 measure it from the right and bottom edges, so a negative offset lies inside:
// width 800, centre -50 and size 40 give x = 800 - 50 - 20 = 730.
CRectD CGraphicScreenControl::getScreenRect(const CPaintContext& context) const {
    const CPointD c = getCenter();
    const CPointD s = getSize();
    const CRectD& d = context.updateRect;
    CRectD r = CRectD::fromCenter(c, s);
    r.x = (m_anchors & 0x2) ? d.x + d.width + c.x - s.x / 2 : r.x + d.x;
    r.y = (m_anchors & 0x8) ? d.y + d.height + c.y - s.y / 2 : r.y + d.y;
    // The centring bits are tested last and so win over the edge bits. Here the centre is an
    // offset from the middle: width 800, size 40 and centre 0 give x = 380.
    if (m_anchors & 0x10) r.x = d.x + d.width / 2 - s.x / 2 + c.x;
    if (m_anchors & 0x20) r.y = d.y + d.height / 2 - s.y / 2 + c.y;
    return r;
}

// ---- cached screen controls ----

CGraphicCachedScreenControl::CGraphicCachedScreenControl() = default;
CGraphicCachedScreenControl::~CGraphicCachedScreenControl() = default;

void CGraphicCachedScreenControl::setActiveAlpha(int alpha) {
    m_activeAlpha = alpha;
    // The alpha is baked into the cached bitmap, so a new value shows only after rendering again.
    dropCache();
}

void CGraphicCachedScreenControl::setCenter(double x, double y) {
    CGraphicScreenControl::setCenter(x, y);
    dropCache();
}

void CGraphicCachedScreenControl::setSize(double width, double height) {
    CGraphicScreenControl::setSize(width, height);
    dropCache();
}

void CGraphicCachedScreenControl::setAnchors(int anchors) {
    CGraphicScreenControl::setAnchors(anchors);
    dropCache();
}

bool CGraphicCachedScreenControl::renderFace() {
    m_cache.reset();
    const CPointD size = getSize();
    const int w = int(size.x), h = int(size.y);
    if (w <= 0 || h <= 0) return false;
    wxImage target(w, h);
    if (hasOwnAlpha()) {
        target.InitAlpha();
        // A face with its own alpha starts fully transparent, so pixels that paintFace leaves
        // alone stay see-through.
        std::fill_n(target.GetAlpha(), size_t(w) * h, (unsigned char)0);
    }
    {
        // The inner block ends the DC before target is read: a graphics context made on a wxImage
        // writes its pixels back to that image when it is destroyed.
        CEffectDC dc(wxGraphicsContext::Create(target));
        CPaintContext context(&dc, nullptr);
        context.matrix = CMatrixD::identity();
        context.targetRect = context.updateRect = CRectD(0, 0, w, h);
        paintFace(context);
    }
    m_cache = std::make_unique<wxBitmap>(makeImage(wxBitmap(target, 32)), 32);
    return true;
}

wxImage CGraphicCachedScreenControl::makeImage(const wxBitmap& bitmap) {
    wxImage image = bitmap.ConvertToImage();
    const bool own = hasOwnAlpha() && image.HasAlpha();
    if (!image.HasAlpha()) image.InitAlpha();
    // Without flag 0x10 the control is drawn at a fixed alpha of 150. For a face with its own
    // alpha this is an upper limit: 255 becomes 150, while 40 stays 40. Other faces get the value
    // on every pixel.
    const unsigned char a = (unsigned char)std::clamp((getFlags() & 0x10) ? m_activeAlpha : 150, 0, 255);
    unsigned char* alpha = image.GetAlpha();
    const size_t n = size_t(image.GetWidth()) * image.GetHeight();
    for (size_t i = 0; i < n; ++i) alpha[i] = own ? std::min(alpha[i], a) : a;
    return image;
}

// Has to run before the state changes, because a missing cache is rendered here to capture the old
// look. feedFade must follow once the new state is set; until then the controller has no pictures
// from this control.
void CGraphicCachedScreenControl::startFade(const vesk::P<CTransitionController>& controller) {
    if (!m_cache) renderFace();
    m_fadeFrom.reset(m_cache ? new wxBitmap(*m_cache) : nullptr);
    dropCache();
    m_fade = controller ? controller : vesk::adopt<CTransitionController>(new CFadeTransitionController());
}

void CGraphicCachedScreenControl::feedFade() {
    if (!m_fade) return;
    renderFace();
    if (!m_fadeFrom || !m_cache) {
        // Nothing to fade between: the new face shows at once.
        m_fade = nullptr;
        m_fadeFrom.reset();
        return;
    }
    // Both bitmaps are handed over as raw pointers: the saved face is released and the new one is
    // a fresh copy, so m_cache remains for painting after the fade.
    m_fade->setImages(m_fadeFrom.release(), new wxBitmap(*m_cache));
}

void CGraphicCachedScreenControl::setFlags(int flags) {
    const int old = getFlags();
    // The XOR leaves the bits that differ, so a fade starts only if 0x10 or 0x4 changes: 0x10 to
    // 0x14 gives 0x4 and fades, while switching 0x1 does not.
    const bool fading = ((old ^ flags) & 0x14) != 0 && m_fadeOnChange;
    if (fading) startFade(nullptr);
    CGraphicScreenControl::setFlags(flags);
    // Needed without a fade as well, since the cached face still shows the old flags.
    dropCache();
    if (fading) feedFade();
}

void CGraphicCachedScreenControl::paint(const CPaintContext& context) {
    wxDC* dc = context.dc;
    if (!dc) return;
    const CRectD r = getScreenRect(context);
    if (getSize().x <= 0 || getSize().y <= 0) return;
    const int x = int(r.x), y = int(r.y);
    // A fade that is not running is dropped, and the control goes back to drawing its cached face.
    if (!m_fade || !m_fade->isRunning()) {
        m_fade = nullptr;
        if (!m_cache && !renderFace()) return;
        dc->DrawBitmap(*m_cache, x, y, true);
        return;
    }
    m_fade->step();
    // paintFrame draws at 0, 0, so the device origin is moved to the control for that call and
    // then put back for whatever is drawn next.
    const wxPoint origin = dc->GetDeviceOrigin();
    dc->SetDeviceOrigin(origin.x + x, origin.y + y);
    m_fade->paintFrame(*dc);
    dc->SetDeviceOrigin(origin.x, origin.y);
    // A reference into the context, through which the control asks for its next redraw. A negative
    // delay is left as it is.
    int& delay = redrawDelay(context);
    if (m_fade->isFinished()) {
        m_fade = nullptr;
        // The fade is gone now, so one more redraw is requested to draw the cached face in place
        // of the last frame.
        if (delay >= 0) delay = 10;
    } else if (delay >= 0) {
        delay = m_fade->getInterval();
    }
}

// ---- screen buttons ----

namespace {
struct ButtonType {
    wxColour first, second;
    int kind;
    double hoverFactor;
};
const ButtonType kButtonTypes[] = {
    {{110, 114, 116}, {65, 68, 71}, 2, 1.5},
    {{41, 112, 181}, {12, 93, 173}, 2, 1.5},
    {{239, 27, 16}, {206, 24, 14}, 2, 1.5},
    {{38, 38, 38}, {38, 38, 38}, 0, 1.9},
};

// Channels stop at 255 and do not wrap: with factor 1.5, 112 becomes 168 and 181 becomes 255. The
// alpha of the colour is not carried over.
wxColour brighten(const wxColour& c, double factor) {
    auto ch = [factor](unsigned char v) { return (unsigned char)std::min(255, int(v * factor)); };
    return wxColour(ch(c.Red()), ch(c.Green()), ch(c.Blue()));
}

CPointD labelExtent(wxDC& dc, const wxString& text) {
    if (text.empty()) return {0, 0};
    wxCoord w = 0, h = 0;
    dc.GetMultiLineTextExtent(text, &w, &h);
    return {double(w), double(h)};
}

// 7 becomes 8, and 8 stays 8.
int roundUpEven(int v) { return v + (v & 1); }
}  // namespace

CGraphicScreenButton::CGraphicScreenButton(wxWindow* owner, int commandId, int type)
    : m_owner(owner),
      m_font(*wxNORMAL_FONT),
      m_pen(wxColour(160, 160, 160), 1, wxPENSTYLE_SOLID),
      m_textColour(*wxWHITE),
      m_type(type) {
    m_commandId = commandId;
    // A type outside the table takes the colours of entry 0 but keeps the member's initial hover
    // factor.
    if (type >= 0 && type < 4) {
        const ButtonType& t = kButtonTypes[type];
        m_fill = CColourFill(t.first, t.second, t.kind);
        m_hoverFactor = t.hoverFactor;
    } else {
        m_fill = CColourFill(kButtonTypes[0].first, kButtonTypes[0].second, kButtonTypes[0].kind);
    }
    // The qualified calls pass by the cached class's overrides, so construction neither drops a
    // cache nor starts a fade. A size of -1 makes paint return early until fitToContent or setSize
    // gives a real one.
    CGraphicScreenControl::setSize(-1, -1);
    CGraphicScreenControl::setFlags(getFlags() | 0x1 | 0x10 | 0x40);
}

void CGraphicScreenButton::onClick(wxObject* source) {
    if (!m_owner) return;
    wxCommandEvent event(wxEVT_BUTTON, m_commandId);
    event.SetEventObject(source);
    event.SetExtraLong(long(wxEVT_LEFT_UP));
    // Going through GetEventHandler lets handlers pushed onto the window see the click first.
    // ProcessEvent is synchronous, so the owner's handler has run when this returns.
    m_owner->GetEventHandler()->ProcessEvent(event);
}

void CGraphicScreenButton::setFill(const CColourFill& fill, double hoverFactor) {
    m_fill = fill;
    m_hoverFactor = hoverFactor;
    dropCache();
}
void CGraphicScreenButton::setImage(const wxBitmap& bitmap) {
    // An invalid bitmap removes the image, so the drawing code needs to test only for null.
    m_image.reset(bitmap.IsOk() ? new wxBitmap(bitmap) : nullptr);
    dropCache();
}
void CGraphicScreenButton::setSecondImage(const wxBitmap& bitmap) {
    m_secondImage.reset(bitmap.IsOk() ? new wxBitmap(bitmap) : nullptr);
    dropCache();
}
void CGraphicScreenButton::setLayout(int layout) {
    m_layout = layout;
    dropCache();
}
void CGraphicScreenButton::setTextColour(const wxColour& colour) {
    m_textColour = colour;
    dropCache();
}
void CGraphicScreenButton::setLabel(const wxString& text) {
    m_buttonLabel = text;
    dropCache();
}
void CGraphicScreenButton::setPen(const wxPen& pen) {
    m_pen = pen;
    dropCache();
}
void CGraphicScreenButton::setButtonFont(const wxFont& font) {
    m_font = font;
    dropCache();
}

// Rounds the corners by clearing three pixels at each. In an image 40 wide the right top corner
// clears (39, 0), (38, 0) and (39, 1). Images under two pixels either way are left alone, because
// those neighbours would fall outside.
wxImage CGraphicScreenButton::makeImage(const wxBitmap& bitmap) {
    wxImage image = CGraphicCachedScreenControl::makeImage(bitmap);
    const int w = image.GetWidth(), h = image.GetHeight();
    unsigned char* alpha = image.GetAlpha();
    if (!alpha || w < 2 || h < 2) return image;
    auto clear = [&](int x, int y) { alpha[size_t(y) * w + x] = 0; };
    const int corners[4][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    for (const auto& c : corners) {
        const int dx = c[0] == 0 ? 1 : -1, dy = c[1] == 0 ? 1 : -1;
        clear(c[0], c[1]);
        clear(c[0] + dx, c[1]);
        clear(c[0], c[1] + dy);
    }
    return image;
}

// Adds up label and images along the layout direction and takes the largest across it. With
// dpiScale at 1, a 51 x 15 label and a 16 x 16 image side by side give 51 + 16 + 4 = 71, rounded
// to 72, plus 8 = 80 wide, and 16 + 4 = 20 high. The gap rules must match those in paintFace, or
// the content will not fit.
CPointD CGraphicScreenButton::measure(wxDC& dc) {
    dc.SetFont(m_font);
    const CPointD label = labelExtent(dc, m_buttonLabel);
    const bool hasLabel = !m_buttonLabel.empty();
    double w = label.x, h = label.y;
    auto add = [&](const wxBitmap* image, bool gap) {
        if (!image) return;
        if (m_layout == 0) {
            w += image->GetWidth() + (gap ? 4 : 0);
            h = std::max(h, double(image->GetHeight()));
        } else {
            h += image->GetHeight() + (gap ? 4 : 0);
            w = std::max(w, double(image->GetWidth()));
        }
    };
    add(m_image.get(), hasLabel);
    // The second image needs a gap if anything stands before it, be it the label or the first
    // image.
    add(m_secondImage.get(), hasLabel || m_image);
    const int height = std::max(vesk::gui::dpiScale(20), roundUpEven(int(h)) + vesk::gui::dpiScale(4));
    const int width = roundUpEven(int(w)) + vesk::gui::dpiScale(8);
    return {double(width), double(height)};
}

void CGraphicScreenButton::fitToContent(wxWindow* window, int width, int height) {
    wxClientDC dc(window);
    CPointD size = measure(dc);
    // A positive argument replaces the measured value; zero or less keeps it, for each direction
    // on its own.
    if (width > 0) size.x = width;
    if (height > 0) size.y = height;
    setSize(size.x, size.y);
}

// Draws with the left top corner at 0, 0, as the target is the control's own image and not the
// window.
void CGraphicScreenButton::paintFace(const CPaintContext& context) {
    wxDC& dc = *context.dc;
    const CPointD size = getSize();
    const CRectD r(0, 0, size.x, size.y);
    const bool active = (getFlags() & 0x10) != 0;
    if (active) {
        // Flag 0x4 brightens the fill by the hover factor, but only while 0x10 is set; an inactive
        // button is grey either way.
        if (getFlags() & 0x4) {
            CColourFill lit(brighten(m_fill.colour1, m_hoverFactor), brighten(m_fill.colour2, m_hoverFactor), m_fill.kind);
            fillColourFill(lit, dc, r);
        } else {
            fillColourFill(m_fill, dc, r);
        }
    } else {
        dc.GradientFillLinear(r.toWxRect(), wxColour(100, 100, 100), wxColour(190, 190, 190), wxDOWN);
    }
    if (m_type != 3) {
        dc.SetPen(m_pen);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRoundedRectangle(r.toWxRect(), 3);
    }
    dc.SetFont(m_font);
    dc.SetTextForeground(active ? m_textColour : wxColour(200, 200, 200));
    const CPointD label = labelExtent(dc, m_buttonLabel);
    const bool hasLabel = !m_buttonLabel.empty();
    auto drawLabel = [&](int x, int y) {
        if (!hasLabel) return;
        wxCoord lineW = 0, lineH = 0;
        int ly = y;
        // Keeps empty tokens, so "A\n\nB" gives three lines. The default mode would skip the blank
        // one and draw B too high.
        wxStringTokenizer lines(m_buttonLabel, "\n", wxTOKEN_RET_EMPTY_ALL);
        while (lines.HasMoreTokens()) {
            const wxString line = lines.GetNextToken();
            // An empty line has no extent of its own, so the height of a "W" is used to move on.
            dc.GetTextExtent(line.empty() ? wxString("W") : line, &lineW, &lineH);
            if (!line.empty()) dc.DrawText(line, x, ly);
            ly += lineH;
        }
    };
    const wxBitmap* first = m_image.get();
    const wxBitmap* second = m_secondImage.get();
    if (m_layout == 0) {
        // Returns a grey copy for an inactive button; the stored bitmap keeps its colours for when
        // the button is active again.
        auto shown = [&](const wxBitmap* b) {
            if (active) return *b;
            return wxBitmap(b->ConvertToImage().ConvertToGreyscale(0.299, 0.587, 0.114), 32);
        };
        // The whole row is centred as one block. In a width of 100, a 16 wide image and a 50 wide
        // label make 16 + 4 + 50 = 70, so the image starts at 15 and the label at 35.
        double total = label.x + (first ? first->GetWidth() + (hasLabel ? 4 : 0) : 0) +
                       (second ? second->GetWidth() + ((hasLabel || first) ? 4 : 0) : 0);
        int x = int(r.width / 2 - total / 2);
        if (first) {
            dc.DrawBitmap(shown(first), x, int(r.height / 2 - first->GetHeight() / 2), true);
            x += first->GetWidth() + 4;
        }
        if (hasLabel) {
            drawLabel(x, int(r.height / 2 - label.y / 2));
            x += int(label.x) + 4;
        }
        if (second) dc.DrawBitmap(shown(second), x, int(r.height / 2 - second->GetHeight() / 2), true);
    } else {
        double total = label.y + (first ? first->GetHeight() + (hasLabel ? 4 : 0) : 0) +
                       (second ? second->GetHeight() + ((hasLabel || first) ? 4 : 0) : 0);
        int y = int(r.height / 2 - total / 2);
        if (first) {
            dc.DrawBitmap(*first, int(r.width / 2 - first->GetWidth() / 2), y, true);
            y += first->GetHeight() + 4;
        }
        if (hasLabel) {
            // Adding 0.5 rounds where the cast would cut: width 80 and label 50 + 1 give 40 - 25.5
            // + 0.5 = 15, not 14.
            drawLabel(int(r.width / 2 - label.x / 2 + 0.5), y);
            y += int(label.y) + 4;
        }
        if (second) dc.DrawBitmap(*second, int(r.width / 2 - second->GetWidth() / 2), y, true);
    }
}

// ---- containers ----

vesk::P<CGraphicControl> CGraphicControls::getControl(int i) const {
    vesk::P<CGraphicElement> element = getElement(i);
    vesk::P<CGraphicControl> control;
    control = dynamic_cast<CGraphicControl*>(element.get());
    // A null element comes back as a null control; only an existing element of another type raises
    // the cast error.
    if (element && !control) vesk::throwCastError(element.get(), typeid(CGraphicControl));
    return control;
}

vesk::P<CGraphicScreenControl> CGraphicScreenControls::getScreenControl(int i) const {
    vesk::P<CGraphicElement> element = getElement(i);
    vesk::P<CGraphicScreenControl> control;
    control = dynamic_cast<CGraphicScreenControl*>(element.get());
    if (element && !control) vesk::throwCastError(element.get(), typeid(CGraphicScreenControl));
    return control;
}

vesk::P<CGraphicControl> CGraphicControls::hitTest(double x, double y, const CPaintContext& context, int mask) const {
    // Runs from the last element to the first, so where two controls overlap the later one in the
    // list gets the hit.
    for (int i = getCount() - 1; i >= 0; --i) {
        vesk::P<CGraphicElement> element = getElement(i);
        auto* control = dynamic_cast<CGraphicControl*>(element.get());
        // One shared bit between flags and mask is enough, and a mask of 0 matches nothing.
        // Elements that are not controls are skipped here, while getControl raises an error for
        // them.
        if (!control || !control->isVisible() || !(control->getFlags() & mask)) continue;
        if (control->hitTest(x, y, context)) {
            vesk::P<CGraphicControl> hit;
            hit = control;
            return hit;
        }
    }
    return {};
}

}  // namespace graphics::components
