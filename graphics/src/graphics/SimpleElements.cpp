/*
 * Draws, copies and stores the small graphic elements, from a bare point up to a mirrored document
 * and text bent round a circle, and sorts elements into layers. Painting takes geometry in element
 * units through the context's matrix, turns it into whole device pixels and draws it on the
 * context's DC; without a DC nothing is drawn. Cloning makes a default element and fills it
 * through assignFrom, so a member forgotten there is missing from the clone. Mirrors can contain
 * themselves, so their painting, cloning and writing share a per-thread list that stops the
 * recursion.
 */
#include "graphics/SimpleElements.h"

#include <wx/affinematrix2d.h>
#include <wx/settings.h>

#include <algorithm>

#include "graphics/EffectDC.h"
#include "graphics/Helpers.h"
#include "graphics/Placeholder.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/Xml.h"

namespace graphics {

namespace {

// Pictures made while painting: none beyond what any real target needs (a damaged file).
constexpr int kMaxSide = 32768;
// The limit is 134217728 pixels: 16384 x 8192 is just accepted, one row more is refused. At 3
// bytes per pixel an RGB wxImage of that size takes 384 MiB, and a mirror needs two.
constexpr int64_t kMaxPixels = int64_t(1) << 27;

// Sign and side tests come first, so a collapsed box ends here and the product is formed from
// sides of at most 32768. 32768 x 4096 passes; 32768 x 32768 keeps the side limit but has too many
// pixels.
bool pictureFits(int w, int h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && int64_t(w) * h <= kMaxPixels; }

// The box without its rotation: centre (50, 20) and size (60, 20) cover x 20 to 80 and y 10 to 30.
CRectD elementRect(const CGraphicElement& e) { return CRectD::fromCenter(e.getCenter(), e.getSize()); }

// Transforms first and rounds last. Rounding in element units would let the matrix magnify the
// error at high zoom.
wxRect deviceOuter(const CPaintContext& context, const CRectD& r) {
    return CMatrixD::transformRect(context.matrix, r).toOuterPixels();
}

// T must be the element's exact class. A subclass that does not override clone() would come back
// as its parent class, without its own members.
template <class T>
vesk::P<CGraphicElement> cloneOf(const T& self) {
    auto copy = vesk::create<T>();
    copy->assignFrom(self);
    return copy;
}

// The mirrors being painted, cloned or written on this thread, innermost last.
struct MirrorGuard {
    // Each thread has its own list, made at first use, so painting a mirror on one thread does not
    // make another thread skip it.
    static std::vector<const CGraphicMirror*>& active() {
        thread_local std::vector<const CGraphicMirror*> list;
        return list;
    }
    // Registers the mirror unless it is already listed. If A's document holds B and B's document
    // holds A, the list grows to A, B; the third guard finds A, adds nothing and leaves entered
    // false. Callers test entered before going into the document.
    explicit MirrorGuard(const CGraphicMirror* m) : mirror(m) {
        auto& list = active();
        entered = std::find(list.begin(), list.end(), m) == list.end();
        if (entered) list.push_back(m);
    }
    // Only a guard that pushed may pop. Guards are local variables and end in reverse order, so
    // the last entry is this guard's own; one kept beyond its scope would remove another mirror's
    // entry.
    ~MirrorGuard() {
        if (entered) active().pop_back();
    }
    const CGraphicMirror* mirror;
    bool entered = false;
};

}  // namespace

// ---- point

CGraphicPoint::CGraphicPoint() {
    removeStyleFlags(0x11);
    storeSize(CPointD(0, 0));
}

// The delegated constructor runs first, so flags and zero size are in place before the centre is
// stored.
CGraphicPoint::CGraphicPoint(const CPointD& centre) : CGraphicPoint() { storeCenter(centre); }

vesk::P<CGraphicPoint> CGraphicPoint::create(const CPointD& centre) { return vesk::create<CGraphicPoint>(centre); }

vesk::P<CGraphicElement> CGraphicPoint::clone() const { return cloneOf(*this); }

// ---- line

CGraphicLine::CGraphicLine() : m_pen(*wxBLACK_PEN) { removeStyleFlags(0x11); }

// Keeps box and end points in step: (10, 20) to (30, 60) gives centre (20, 40) and size 20 x 40.
// The points are stored as given, so start and end keep their roles. The notification comes last,
// when box and points agree.
void CGraphicLine::setPoints(const CPointD& start, const CPointD& end) {
    const CRectD r = CRectD::fromCorners(start, end);
    setCenter(r.getCenter().x, r.getCenter().y);
    setSize(r.width, r.height);
    m_start = start;
    m_end = end;
    notifyListeners();
}

// Maps the end points and lets setPoints derive the box again. paint reads only the points, so
// changing the box alone would not move the drawn line.
void CGraphicLine::transform(const CMatrixD& matrix) {
    setPoints(CMatrixD::transformPoint(matrix, m_start), CMatrixD::transformPoint(matrix, m_end));
}

void CGraphicLine::paint(const CPaintContext& context) {
    if (!context.dc) return;
    const CPointD a = CMatrixD::transformPoint(context.matrix, m_start);
    const CPointD b = CMatrixD::transformPoint(context.matrix, m_end);
    context.dc->SetPen(scaledPen(*context.dc, m_pen, m_penWidthMm));
    context.dc->DrawLine(truncToInt(a.x), truncToInt(a.y), truncToInt(b.x), truncToInt(b.y));
}

vesk::P<CGraphicElement> CGraphicLine::clone() const { return cloneOf(*this); }

void CGraphicLine::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    const auto* line = dynamic_cast<const CGraphicLine*>(&other);
    // Another kind of element hands over only its base part; this line then keeps its pen, width
    // and points.
    if (!line) return;
    m_pen = line->m_pen;
    // Goes through setPoints, so the box is rebuilt from the copied points and listeners are
    // notified.
    setPoints(line->m_start, line->m_end);
    m_penWidthMm = line->m_penWidthMm;
}

void CGraphicLine::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicElement::writeXml(node, store);
    xml::writePointD(node, "start", m_start);
    xml::writePointD(node, "end", m_end);
}

void CGraphicLine::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicElement::readXml(node, store);
    xml::readPointD(node, "start", &m_start);
    xml::readPointD(node, "end", &m_end);
}

// ---- circle

CGraphicCircle::CGraphicCircle() : m_pen(*wxBLACK_PEN), m_brush(*wxBLACK_BRUSH) { removeStyleFlags(0x11); }

void CGraphicCircle::paint(const CPaintContext& context) {
    if (!context.dc) return;
    const CRectD r = CMatrixD::transformRect(context.matrix, elementRect(*this));
    const CPointD c = r.getCenter();
    context.dc->SetPen(scaledPen(*context.dc, m_pen, m_penWidthMm));
    context.dc->SetBrush(m_brush);
    // Only the width sets the radius, just as in containsPoint; a box that is not square is still
    // drawn as a circle.
    context.dc->DrawCircle(truncToInt(c.x), truncToInt(c.y), truncToInt(r.width / 2));
}

// The comparison is strict: with centre (0, 0) and width 10, the point (3, 4) lies at distance 5
// and is outside. A circle of zero width therefore contains no point.
bool CGraphicCircle::containsPoint(double x, double y) const {
    const CPointD c = getCenter();
    return std::hypot(x - c.x, y - c.y) < getSize().x / 2;
}

vesk::P<CGraphicElement> CGraphicCircle::clone() const { return cloneOf(*this); }

void CGraphicCircle::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    const auto* circle = dynamic_cast<const CGraphicCircle*>(&other);
    if (!circle) return;
    m_pen = circle->m_pen;
    m_brush = circle->m_brush;
    m_penWidthMm = circle->m_penWidthMm;
}

// ---- rectangle

CGraphicRectangle::CGraphicRectangle() : m_pen(*wxBLACK_PEN), m_brush(*wxBLACK_BRUSH) { removeStyleFlags(0x11); }

// Stores the rectangle as size and centre: x 10, y 10, 40 wide and 20 high becomes 40 x 20 around
// (30, 20). Pen and brush replace the black defaults set by the delegated constructor.
CGraphicRectangle::CGraphicRectangle(const CRectD& rect, const wxPen& pen, const wxBrush& brush) : CGraphicRectangle() {
    setSize(rect.width, rect.height);
    setCenter(rect.getCenter().x, rect.getCenter().y);
    m_pen = pen;
    m_brush = brush;
}

void CGraphicRectangle::paint(const CPaintContext& context) {
    if (!context.dc) return;
    const wxRect r = deviceOuter(context, elementRect(*this));
    // The pen is used as set, without the scaling that line and circle get from scaledPen, so
    // zooming does not go into its width here.
    context.dc->SetPen(m_pen);
    context.dc->SetBrush(m_brush);
    context.dc->DrawRectangle(r);
}

vesk::P<CGraphicElement> CGraphicRectangle::clone() const { return cloneOf(*this); }

void CGraphicRectangle::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    const auto* rect = dynamic_cast<const CGraphicRectangle*>(&other);
    if (!rect) return;
    m_pen = rect->m_pen;
    m_brush = rect->m_brush;
}

// readXml looks for the same names, "brush" and "pen". Renaming one side alone would cut the link
// to files already saved.
void CGraphicRectangle::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicElement::writeXml(node, store);
    xml::writeBrush(node, "brush", m_brush);
    xml::writePen(node, "pen", m_pen);
}

void CGraphicRectangle::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicElement::readXml(node, store);
    xml::readBrush(node, "brush", &m_brush);
    xml::readPen(node, "pen", &m_pen);
}

// ---- dimension

CGraphicDimension::CGraphicDimension() : m_pen(*wxBLACK_PEN) { removeStyleFlags(0x11); }

// Each extent is one unit larger than the distance, so a level line still has a box with height:
// (0, 0) to (100, 0) gives centre (50, 0) and size 101 x 1.
void CGraphicDimension::setPoints(const CPointD& start, const CPointD& end) {
    setCenter((start.x + end.x) / 2, (start.y + end.y) / 2);
    setSize(end.x - start.x + 1, end.y - start.y + 1);
    m_start = start;
    m_end = end;
    notifyListeners();
}

void CGraphicDimension::transform(const CMatrixD& matrix) {
    setPoints(CMatrixD::transformPoint(matrix, m_start), CMatrixD::transformPoint(matrix, m_end));
}

void CGraphicDimension::paint(const CPaintContext& context) {
    if (!context.dc) return;
    wxDC& dc = *context.dc;
    const CPointD s = CMatrixD::transformPoint(context.matrix, m_start);
    const CPointD e = CMatrixD::transformPoint(context.matrix, m_end);
    dc.SetPen(m_pen);
    dc.DrawLine(truncToInt(s.x), truncToInt(s.y), truncToInt(e.x), truncToInt(e.y));
    const auto line = [&dc](double x1, double y1, double x2, double y2) {
        dc.DrawLine(truncToInt(x1), truncToInt(y1), truncToInt(x2), truncToInt(y2));
    };
    // The untransformed points decide, so the matrix cannot change the choice. A line with any
    // horizontal extent gets upright ticks, the others level ones. Ticks reach 3 element units
    // each way: at scale 2, an end at device (200, 50) gets a tick from y 44 to y 56.
    if (m_start.x != m_end.x) {
        const double t = 3 * context.matrix.getScaleX();
        line(s.x, s.y - t, s.x, s.y + t);
        line(e.x, e.y - t, e.x, e.y + t);
    } else {
        const double t = 3 * context.matrix.getScaleY();
        line(s.x - t, s.y, s.x + t, s.y);
        line(e.x - t, e.y, e.x + t, e.y);
    }
}

vesk::P<CGraphicElement> CGraphicDimension::clone() const { return cloneOf(*this); }

void CGraphicDimension::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    if (const auto* d = dynamic_cast<const CGraphicDimension*>(&other)) {
        m_pen = d->m_pen;
        m_start = d->m_start;
        m_end = d->m_end;
    }
}

// ---- paper

CGraphicPaper::CGraphicPaper() { removeStyleFlags(0x11); }

void CGraphicPaper::paint(const CPaintContext& context) {
    if (!context.dc) return;
    wxDC& dc = *context.dc;
    const wxRect r = deviceOuter(context, elementRect(*this));
    dc.SetPen(wxPen(wxColour(100, 100, 100), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(wxColour(240, 240, 240), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(r);
    dc.SetPen(*wxBLACK_PEN);
    // A one-pixel shadow just outside the sheet. DrawLine leaves out its end point, hence the + 1:
    // for a sheet at (0, 0) of 10 x 20 this line covers x 2 to 10 at y 20, and the next one y 1 to
    // 19 at x 10, so the corner is drawn once.
    dc.DrawLine(r.x + 2, r.y + r.height, r.x + r.width + 1, r.y + r.height);
    dc.DrawLine(r.x + r.width, r.y + 1, r.x + r.width, r.y + r.height);
}

vesk::P<CGraphicElement> CGraphicPaper::clone() const { return cloneOf(*this); }

// ---- label

CGraphicLabel::CGraphicLabel() : m_font(*wxNORMAL_FONT), m_colour(*wxBLACK) { addStyleFlags(0x30); }

void CGraphicLabel::paint(const CPaintContext& context) {
    if (!context.dc || m_text.empty()) return;
    wxDC& dc = *context.dc;
    const wxRect r = deviceOuter(context, getBoundingRect());
    // An invalid font is replaced for this painting only; m_font stays as it is.
    wxFont font = m_font.IsOk() ? m_font : *wxNORMAL_FONT;
    dc.SetFont(font);
    dc.SetTextForeground(m_colour);
    // A font far taller than the box cannot fit: the shrinking starts where it might (the same end,
    // without a step for every point of a size read from a damaged file).
    const int tallest = std::max(2 * r.height + 2, 5);
    // For a box 20 pixels high the start is at most 42 points, so a 500-point font saves 458
    // rounds of measuring.
    if (font.GetPointSize() > tallest) font.SetPointSize(tallest);
    dc.SetFont(font);
    wxCoord tw = 0, th = 0;
    dc.GetMultiLineTextExtent(m_text, &tw, &th);
    // One point less per round, measured again each time. The size is tested before the step, so
    // the smallest size tried is 4 and the loop ends there even if the text is still too large.
    while ((tw > r.width || th > r.height) && font.GetPointSize() >= 5) {
        font.SetPointSize(font.GetPointSize() - 1);
        dc.SetFont(font);
        dc.GetMultiLineTextExtent(m_text, &tw, &th);
    }
    // Fitting text is centred: in a box at x 10 and 100 wide, text 40 wide starts at 10 + 50 - 20
    // = 40. Text that does not fit starts at the top left corner, so its beginning stays in place
    // and the end runs over.
    if (tw <= r.width && th <= r.height)
        dc.DrawText(m_text, r.x + r.width / 2 - tw / 2, r.y + r.height / 2 - th / 2);
    else
        dc.DrawText(m_text, r.x, r.y);
}

vesk::P<CGraphicElement> CGraphicLabel::clone() const { return cloneOf(*this); }

void CGraphicLabel::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    if (const auto* l = dynamic_cast<const CGraphicLabel*>(&other)) {
        m_text = l->m_text;
        m_font = l->m_font;
        m_colour = l->m_colour;
    }
}

void CGraphicLabel::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicElement::writeXml(node, store);
    xml::writeString(node, "text", m_text);
    xml::writeFont(node, "font", m_font);
    xml::writeColour(node, "color", m_colour);
}

void CGraphicLabel::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicElement::readXml(node, store);
    xml::readString(node, "text", &m_text);
    xml::readFont(node, "font", &m_font);
    xml::readColour(node, "color", &m_colour);
}

// ---- state button

CGraphicStateButton::CGraphicStateButton() {
    storeSize(CPointD(60, 20));
    addStyleFlags(0x630);
}

void CGraphicStateButton::paint(const CPaintContext& context) {
    if (!context.dc) return;
    wxDC& dc = *context.dc;
    const wxRect r = deviceOuter(context, elementRect(*this));
    const int flags = getFlags();
    wxColour fill(200, 200, 200), ink(*wxBLACK);
    // In modes 1 and 2 the button keeps the neutral grey and black, whatever its flags say.
    // Otherwise the test for both bits must come first: flags 0x104 give blue, and after the
    // single tests that branch would never be reached.
    if (context.paintMode == 1 || context.paintMode == 2) {
    } else if ((flags & 0x100) && (flags & 0x4)) {
        fill = wxColour(0, 0, 255);
        ink = *wxWHITE;
    } else if (flags & 0x100) {
        fill = wxColour(0, 255, 0);
        ink = *wxWHITE;
    } else if (flags & 0x4) {
        fill = wxColour(255, 0, 0);
        ink = *wxWHITE;
    }
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(ink, 1, wxPENSTYLE_SOLID));
    dc.DrawRoundedRectangle(r, 5);
    if (m_label.empty()) return;
    dc.SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Arial"));
    dc.SetTextForeground(ink);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(m_label, &tw, &th);
    dc.DrawText(m_label, truncToInt(r.x + r.width / 2.0 - (tw / 2)), truncToInt(r.y + r.height / 2.0 - (th / 2)));
}

vesk::P<CGraphicElement> CGraphicStateButton::clone() const { return cloneOf(*this); }

void CGraphicStateButton::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    if (const auto* b = dynamic_cast<const CGraphicStateButton*>(&other)) {
        m_label = b->m_label;
        m_buttonHint = b->m_buttonHint;
    }
}

void CGraphicStateButton::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicElement::writeXml(node, store);
    xml::writeString(node, "label", m_label);
    xml::writeString(node, "hint", m_buttonHint);
}

void CGraphicStateButton::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicElement::readXml(node, store);
    xml::readString(node, "label", &m_label);
    xml::readString(node, "hint", &m_buttonHint);
}

// ---- mirror

CGraphicMirror::CGraphicMirror() { addStyleFlags(0x10); }

// Paints the document into an off-screen picture as large as the mirror, flips and fades it, and
// draws it at the mirror's place. The picture is left out without a document, inside the mirror's
// own painting, or when pictureFits refuses the size; the frame of modes 1 and 2 is drawn all the
// same.
void CGraphicMirror::paint(const CPaintContext& context) {
    if (!context.dc) return;
    wxDC& dc = *context.dc;
    // The bounds enclose the rotated frame in device pixels, so the picture is upright and large
    // enough for a turned mirror.
    const CRectD box = CMatrixD::transformFrame(context.matrix, getRotatedFrame()).getBounds();
    const int w = truncToInt(box.width), h = truncToInt(box.height);
    // Must live as long as the element loop below, since nested mirrors are painted from there.
    MirrorGuard guard(this);
    if (m_document && guard.entered && pictureFits(w, h)) {
        // Brings the strip directly above the box into the picture. With the box at y 300 and 100
        // high, the offset is -200: device y 200 becomes row 0 and y 300 the lower edge.
        const CMatrixD shift =
            CMatrixD::product(context.matrix, CMatrixD::translation(-box.x, -box.y + box.height));
        // Colours and coverage in two passes, as documents render with alpha.
        const auto pass = [&](wxImage& target, bool maskPass) {
            // wxWidgets copies the drawing back into the image when the graphics context is
            // destroyed, so each pass has a DC of its own and the images are read only after the
            // pass has returned.
            CEffectDC effect(wxGraphicsContext::Create(target));
            if (maskPass) effect.setMaskMode(true);
            CPaintContext inner = context.forDC(&effect, context.userData);
            inner.matrix = shift;
            for (int i = 0; i < m_document->getCount(); ++i) {
                const auto e = m_document->getElement(i);
                if (e->isVisible()) e->paint(inner);
            }
        };
        // A new wxImage is black, so pixels that no element touches stay 0 in cover and end up
        // fully transparent.
        wxImage picture(w, h), cover(w, h);
        pass(picture, false);
        pass(cover, true);
        // Mirror(false) swaps top and bottom, which puts the row nearest the mirror first. Both
        // images need the same flip, or coverage would be applied to the wrong rows.
        picture = picture.Mirror(false);
        cover = cover.Mirror(false);
        // Without this GetAlpha returns null. It follows the passes, so both draw into plain RGB
        // images.
        picture.InitAlpha();
        unsigned char* alpha = picture.GetAlpha();
        const unsigned char* red = cover.GetData();
        for (int y = 0; y < h; ++y) {
            // The upper bound for alpha falls from row to row: with h 50, row 0 allows 100, row 25
            // allows 50 and row 49 allows 2. Alpha runs to 255, so even the top row is at most
            // about 39 percent opaque.
            const int limit = std::max(0, truncToInt(100.0 - 100.0 / h * y));
            for (int x = 0; x < w; ++x) {
                const size_t k = size_t(y) * size_t(w) + size_t(x);
                // The smaller value wins: in row 0, a soft edge with coverage 30 keeps 30, while a
                // fully covered pixel is cut to 100.
                alpha[k] = (unsigned char)std::min<int>(red[3 * k], limit);
            }
        }
        // This case arises when a mirror lies in another mirror's document and the outer one is in
        // its mask pass.
        auto* effect = dynamic_cast<CEffectDC*>(&dc);
        if (effect && effect->isMaskMode() && effect->GetGraphicsContext()) {
            // A coverage pass takes the faded alpha as grey; the DC's own conversion would apply it twice.
            unsigned char* rgb = picture.GetData();
            // Has to run before ClearAlpha, which frees the memory that alpha points to.
            for (size_t k = 0, n = size_t(w) * size_t(h); k < n; ++k) rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = alpha[k];
            picture.ClearAlpha();
            effect->GetGraphicsContext()->DrawBitmap(wxBitmap(picture, 24), truncToInt(box.x), truncToInt(box.y), w, h);
        } else {
            dc.DrawBitmap(wxBitmap(picture, 32), truncToInt(box.x), truncToInt(box.y), true);
        }
    }
    // Drawn after the picture, so it lies on top, and it also marks a mirror that has no document
    // yet.
    if (context.paintMode == 1 || context.paintMode == 2) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(vesk::getGlobal<CSkinManager>()->getFrameColour(0), 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(box.toWxRect());
    }
}

// assignFrom first shares the document, then a copy replaces it, so editing the clone leaves the
// original alone. If the same mirror is reached again while its document is being copied, that
// inner clone keeps the shared pointer.
vesk::P<CGraphicElement> CGraphicMirror::clone() const {
    auto copy = vesk::create<CGraphicMirror>();
    copy->assignFrom(*this);
    MirrorGuard guard(this);
    if (m_document && guard.entered) {
        auto doc = vesk::create<CGraphicDocument>();
        doc->assign(*m_document);
        copy->m_document = doc;
    }
    return copy;
}

// Shares the document instead of copying it: afterwards both mirrors show the same object. Use
// clone() for an independent one.
void CGraphicMirror::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    if (const auto* m = dynamic_cast<const CGraphicMirror*>(&other)) m_document = m->m_document;
}

void CGraphicMirror::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicElement::writeXml(node, store);
    MirrorGuard guard(this);
    // The guard is tested before the child node is appended, so a nested occurrence leaves no
    // empty "graphic-document" behind.
    if (m_document && guard.entered) m_document->writeXml(xml::appendElement(node, "graphic-document"), store);
}

void CGraphicMirror::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicElement::readXml(node, store);
    if (wxXmlNode* child = xml::findChild(node, "graphic-document")) {
        // Reads into a new document, so one shared with another mirror is not overwritten. Without
        // the child node the current document stays.
        auto doc = vesk::create<CGraphicDocument>();
        doc->readXml(child, store);
        m_document = doc;
    }
}

// ---- text on a circle

CGraphicTextCircle::CGraphicTextCircle() = default;

void CGraphicTextCircle::paint(const CPaintContext& context) {
    if (!context.dc) return;
    // The circle needs a square, so the shorter side counts: a 60 x 40 element uses 40 x 40 around
    // the same centre.
    const double side = std::min(getSize().x, getSize().y);
    const CRectD D = CRectD::fromWxRect(deviceOuter(context, CRectD::fromCenter(getCenter(), CPointD(side, side))));
    wxRichTextBuffer* buffer = getRichTextBuffer();
    if (buffer) {
        CEffectScope scope(context.dc);
        // Without an effect DC the text is skipped, but the frame and placeholder below are still
        // drawn.
        if (CEffectDC* dc = scope.get()) {
            dc->setFontCaching(true);
            if (!isColoured()) dc->setGreyMode(true);
            // fx and fy are layout pixels per element unit. In unit mode 0 a unit is a millimetre:
            // 96 PPI gives 96 / 25.4, about 3.78, so a side of 50 is laid out about 189 pixels
            // wide. Other modes use the context's scale or 1.
            double fx = 1, fy = 1;
            if (context.unitMode == 0) {
                fx = dc->GetPPI().x / 25.4;
                fy = dc->GetPPI().y / 25.4;
            } else if (context.unitMode == 1) {
                fx = fy = context.scale;
            }
            const wxRect layout(0, 0, truncToInt(side * fx), truncToInt(side * fy));
            // Takes the layout factor out of the zoom again, so layout and zoom together give the
            // matrix's scale: with scale 2 and fx 4, the drawing is zoomed by 0.5.
            const double zx = context.matrix.getScaleX() / fx, zy = context.matrix.getScaleY() / fy;
            // Keeps zero, huge and NaN factors out of the transform; a zero fx, for example, makes
            // the quotient infinite or NaN.
            const auto zoomable = [](double z) { return std::fabs(z) > 1e-6 && std::fabs(z) < 1e6; };
            if (layout.width > 0 && layout.height > 0 && zoomable(zx) && zoomable(zy)) {
                wxAffineMatrix2D m = dc->GetTransformMatrix();
                const CPointD c = D.getCenter();
                // Moves the origin to the circle's centre before scaling, so flips and zoom work
                // around the centre and the circle can be placed at (0, 0).
                m.Translate(c.x, c.y);
                m.Scale((getFlag(1) ? -1 : 1) * zx, (getFlag(0) ? -1 : 1) * zy);
                dc->SetTransformMatrix(m);
                wxRichTextDrawingContext drawing(buffer);
                if (isLayoutDirty()) {
                    // The wide layout area keeps the text from wrapping at the circle's box. The
                    // result stays in the buffer and is reused until the layout is dirty again.
                    const wxRect big(0, 0, 10000, 10000);
                    buffer->Invalidate(wxRICHTEXT_ALL);
                    buffer->Layout(*dc, drawing, big, big, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
                    setLayoutClean();
                }
                // Circle mode must enclose the Draw call and be switched off afterwards, as later
                // text on this DC would otherwise be bent too.
                dc->beginTextCircle(true, m_circleType);
                dc->setCircleCentre(CPointD(0, 0));
                // Turns degrees into radians with a quarter turn taken off: rotation 0 gives
                // -pi/2, rotation 90 gives 0.
                dc->setCircleAngle((getRotation() - 90) * kDegToRad);
                dc->setCircleRadius(layout.width / 2);
                buffer->Draw(*dc, drawing, buffer->GetOwnRange(), wxRichTextSelection(), layout, 0, 0);
                dc->beginTextCircle(false, m_circleType);
                dc->SetUserScale(1, 1);
                if (dc->GetGraphicsContext()) dc->GetGraphicsContext()->Flush();
            }
        }
    }
    if (context.paintMode != 1 && context.paintMode != 2) return;
    wxDC& dc = *context.dc;
    auto manager = vesk::getGlobal<CSkinManager>();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // With the style bit set, the frame is drawn whether or not there is text; otherwise only an
    // empty element gets one, in the other colour.
    if (isStyleBit04Set()) {
        dc.SetPen(wxPen(manager->getFrameColour(1), 1));
        dc.DrawRectangle(D.toWxRect());
    } else if (isEmpty()) {
        dc.SetPen(wxPen(manager->getFrameColour(0), 1));
        dc.DrawRectangle(D.toWxRect());
    }
    if (isEmpty())
        drawPlaceholder(dc, localizeWx("graphics.GraphicTextCircle.ClickToEdit", "Double click to edit!"), D,
                        isStyleBit04Set(), manager->getBitmap("22x22_ClickText.png", true));
}

vesk::P<CGraphicElement> CGraphicTextCircle::clone() const { return cloneOf(*this); }

void CGraphicTextCircle::assignFrom(const CGraphicElement& other) {
    CGraphicText::assignFrom(other);
    if (const auto* t = dynamic_cast<const CGraphicTextCircle*>(&other)) m_circleType = t->m_circleType;
}

void CGraphicTextCircle::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicText::writeXml(node, store);
    xml::writeString(node, "circle-type", CircleTypeToXml(m_circleType));
}

void CGraphicTextCircle::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicText::readXml(node, store);
    wxString text;
    // A missing or empty entry leaves the current circle type unchanged.
    if (xml::readString(node, "circle-type", &text) && !text.empty()) m_circleType = CircleTypeFromXml(text);
}

// ---- layers

vesk::P<CGraphicLayer> CGraphicLayers::addLayer(int kind) {
    auto layer = vesk::create<CGraphicLayer>();
    layer->setKind(kind);
    m_layers.push_back(layer);
    return layer;
}

// Looks only at the last layer, which keeps the elements in sequence. Adding kinds 0, 0, 1, 1, 0
// gives four layers: two elements in the first, then one each. The caller must add its element
// before asking again, since an empty kind-1 layer is handed out once more.
vesk::P<CGraphicLayer> CGraphicLayers::layerFor(int kind) {
    const vesk::P<CGraphicLayer> last = getLastLayer();
    if (last && last->getKind() == kind && (kind != 1 || last->isEmpty())) return last;
    return addLayer(kind);
}

}  // namespace graphics
