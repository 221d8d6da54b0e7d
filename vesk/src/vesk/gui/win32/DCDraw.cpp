/*
 * Draws points, lines, rectangles, ellipses, text, images and icons into a 32-bit BGRA image in
 * memory and, for a device context, copies the finished pixels out through wxWidgets. Caller
 * coordinates plus the origin give device coordinates, in which the clip stack is kept;
 * subtracting the surface position gives pixels of the image. Shapes and text take one of two
 * paths, chosen by canDrawDirect: Cairo draws on the image between beginDirect and endDirect, or
 * the pixels are blended by hand with the current opacity. Images and icons go through blending. A
 * constructor must call init before any drawing, since it creates the Cairo objects and the first
 * clip entry.
 */
#include "vesk/gui/win32/DCDraw.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/gui/DrawHelpers.h"
#include "vesk/win32/IconFactory.h"

namespace vesk::gui::win32 {

// Always leaves by throwing, so callers such as checkedBytes need no code path for a failed size.
// The type name replaces the %TYPE% mark after localizing, which means a translated text has to
// keep that mark.
void raiseCreateGdiObjectError(const char* type) {
    String text = localize("vesk.gui.win32.ErrorCreateGDIObject", "Error creating a GDI object of type '%TYPE%'.");
    throw CError(text->replaceAll(String(u"%TYPE%").get(), String::fromStdString(type).get()));
}

// ---- bitmap

namespace {
// 2^28 pixels at 4 bytes each make 2^30 bytes, which still fits a 32-bit size_t.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

// Turns a size into a byte count or throws. A 16384 x 16384 bitmap is exactly 268435456 pixels and
// passes; 20000 x 20000 is 400000000 and is refused. Zero width or height is allowed and gives 0.
size_t checkedBytes(const CSize& size) {
    if (size.width < 0 || size.height < 0) raiseCreateGdiObjectError("DIBSection");
    // Both sides are widened before multiplying, since the product of two int32 values could
    // overflow before the limit is tested.
    const int64_t pixels = int64_t(size.width) * int64_t(size.height);
    if (pixels > kMaxPixels) raiseCreateGdiObjectError("DIBSection");
    return size_t(pixels) * 4;
}

[[noreturn]] void notImplemented() { throw CException(u"Not implemented", u"CException"); }
}  // namespace

CWin32Bitmap::CWin32Bitmap(const CSize& size) {
    const size_t bytes = checkedBytes(size);
    // calloc may return null for a zero size, which the next check would take for a failure, so an
    // empty bitmap still gets 4 bytes. The memory starts zeroed and is released with std::free in
    // the destructor.
    m_bits = static_cast<uint8_t*>(std::calloc(bytes > 0 ? bytes : 4, 1));
    if (!m_bits) raiseCreateGdiObjectError("DIBSection");
}

CWin32Bitmap::~CWin32Bitmap() { std::free(m_bits); }

// The image interface of the bitmap is not served here: these methods throw. Pixels are reached
// through the CRGBAImage that makeBitmapImage lays over the same memory.
CImageSize CWin32Bitmap::getSize() const { notImplemented(); }
bool CWin32Bitmap::isOpaque() const { notImplemented(); }
P<IPixelFormat> CWin32Bitmap::getPixelFormat() const { notImplemented(); }
P<IImageScan> CWin32Bitmap::tryGetScan(const IPixelFormat&, const CRect*, bool, const P<IImageScanConverterManager>&) {
    notImplemented();
}
P<IImageScan> CWin32Bitmap::getScan(const IPixelFormat&, const CRect*, bool, const P<IImageScanConverterManager>&) {
    notImplemented();
}
void CWin32Bitmap::setAttachment(const P<IBase>&) { notImplemented(); }
P<IBase> CWin32Bitmap::getAttachment() const { notImplemented(); }
void CWin32Bitmap::setSecondAttachment(const P<IBase>&) { notImplemented(); }
P<IBase> CWin32Bitmap::getSecondAttachment() const { notImplemented(); }

namespace {
// An image over a new bitmap's memory; the image keeps the bitmap alive.
P<CRGBAImage> makeBitmapImage(const CSize& size, P<CWin32Bitmap>& bitmap) {
    bitmap = create<CWin32Bitmap>(size);
    auto image = create<CRGBAImage>(bitmap->getHBITMAP(), CImageSize{size.width, size.height}, formatBGRA32(),
                                    size.width * 4, false);
    // Without this reference the bitmap could free its memory while the image still points into
    // it.
    image->setAttachment(bitmap);
    return image;
}

// Colours hold red in the low byte, the reverse of the byte order in the image: 0x112233 gives r =
// 0x33, g = 0x22, b = 0x11. Code that writes pixels therefore puts b first.
inline void colourBytes(uint32_t colour, uint32_t& r, uint32_t& g, uint32_t& b) {
    r = colour & 0xFF;
    g = (colour >> 8) & 0xFF;
    b = (colour >> 16) & 0xFF;
}
}  // namespace

// ---- state

class CDCDrawBase::CState : public CObject, public virtual CDCDrawBase::IDCDrawBaseState {
public:
    // A snapshot for saveState. The clip stack is taken by value, so later clip and unclip calls
    // on the draw object leave the saved one as it was.
    CState(uint32_t colour, double factor, double opacity, const P<IFont>& font, CPoint origin,
           std::vector<CRect> clips)
        : m_colour(colour), m_factor(factor), m_opacity(opacity), m_font(font), m_origin(origin),
          m_clips(std::move(clips)) {}
    uint32_t getStateColour() const override { return m_colour; }
    double getStateOpacityFactor() const override { return m_factor; }
    double getStateOpacity() const override { return m_opacity; }
    P<IFont> getStateFont() const override { return m_font; }
    CPoint getStateOrigin() const override { return m_origin; }
    const std::vector<CRect>& getStateClipStack() const override { return m_clips; }

private:
    uint32_t m_colour;
    double m_factor;
    double m_opacity;
    P<IFont> m_font;
    CPoint m_origin;
    std::vector<CRect> m_clips;
};

// ---- base

CDCDrawBase::CDCDrawBase() = default;

CDCDrawBase::~CDCDrawBase() {
    // The context goes before the surface it draws on. The image member is released after this
    // body has run, so the pixel memory outlives the Cairo surface built over it.
    if (m_cairo) cairo_destroy(m_cairo);
    if (m_surface) cairo_surface_destroy(m_surface);
}

// Binds the object to its image and resets the drawing state. x and y say where the image's top
// left pixel lies in device space: 0, 0 for a DIB, the corner of the box for a device context.
void CDCDrawBase::init(const P<CRGBAImage>& surface, int32_t x, int32_t y, const CRect& clipBox) {
    m_image = surface;
    m_surfaceX = x;
    m_surfaceY = y;
    const CImageSize size = surface->getSize();
    // Cairo works on the image's own memory, with no copy between them, which is why m_image has
    // to stay alive as long as m_surface. RGB24 has 4 bytes per pixel and ignores the fourth, so
    // this path suits opaque images.
    m_surface = cairo_image_surface_create_for_data(surface->getFirstRow(), CAIRO_FORMAT_RGB24, size.width,
                                                    size.height, surface->getStride());
    m_cairo = cairo_create(m_surface);
    m_clip = clipBox;
    // The first entry is the outer limit. unclip never removes it and setClip never replaces it,
    // so back() is valid at any time after init.
    m_clipStack.assign(1, clipBox);
    m_colour = 0;
    m_opacityFactor = m_opacity = m_effective = 1;
    m_opacityByte = 255;
}

void CDCDrawBase::setColour(uint32_t colour) { m_colour = colour & 0xFFFFFF; }

// Must run after a change to either m_opacity or m_opacityFactor. The byte is cut, not rounded,
// and steers the drawing methods: 0 means draw nothing, 255 allows direct drawing. An effective
// 0.5 gives 127, 0.999 gives 254 and still blends, and 0.003 gives 0 and draws nothing.
void CDCDrawBase::applyOpacity() {
    m_effective = m_opacity * m_opacityFactor;
    m_opacityByte = int32_t(m_effective * 255);
}

void CDCDrawBase::setOpacity(double opacity) {
    // NaN is caught first because clamp would let it through, and converting it to int32_t in
    // applyOpacity would be undefined.
    m_opacity = std::isnan(opacity) ? 0 : std::clamp(opacity, 0.0, 1.0);
    applyOpacity();
}

// Factors pile up apart from the plain opacity, so setOpacity does not undo them: two calls with
// 0.5 leave 0.25, and setOpacity(0.8) then gives 0.2. The way back to an earlier factor is
// restoreState.
void CDCDrawBase::multiplyOpacity(double factor) {
    const double value = m_opacityFactor * factor;
    m_opacityFactor = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
    applyOpacity();
}

void CDCDrawBase::setFont(IFont* font) {
    if (font) castTo<IWin32Font>(font);
    m_font = font;
}

void CDCDrawBase::translate(int32_t dx, int32_t dy) {
    m_originX += dx;
    m_originY += dy;
}

// Sets the current clip alone; the callers keep m_clipStack in step, with its last entry equal to
// m_clip.
void CDCDrawBase::applyClip(const CRect& deviceRect) { m_clip = deviceRect; }

void CDCDrawBase::clip(const CRect& rect) {
    // Stored in device coordinates and already cut by the clip before it, so a later translate
    // does not move it and the top entry alone is enough to test against.
    const CRect next = toDevice(rect).getIntersection(m_clip);
    m_clipStack.push_back(next);
    applyClip(next);
}

void CDCDrawBase::unclip() {
    // A surplus call is ignored, which keeps the clip from init in place.
    if (m_clipStack.size() < 2) return;
    m_clipStack.pop_back();
    applyClip(m_clipStack.back());
}

// Replaces the innermost clip instead of narrowing it, so the new one may be larger than the old
// but never exceeds the entry below. With just the base entry present it pushes a new one, which
// then needs its own unclip.
void CDCDrawBase::setClip(const CRect& rect) {
    if (m_clipStack.size() < 2) return clip(rect);
    m_clipStack.back() = toDevice(rect).getIntersection(m_clipStack[m_clipStack.size() - 2]);
    applyClip(m_clipStack.back());
}

CRect CDCDrawBase::getClipRect() const {
    const CRect& top = m_clipStack.back();
    // Given in the caller's coordinates: with an origin of 10, 0 a device clip starting at x = 30
    // is reported at x = 20.
    return CRect{top.x - m_originX, top.y - m_originY, top.width, top.height};
}

P<IDrawState> CDCDrawBase::saveState() {
    // The whole clip stack is saved, not just its top, so clips left open between save and restore
    // are undone too.
    return create<CState>(m_colour, m_opacityFactor, m_opacity, m_font, CPoint{m_originX, m_originY}, m_clipStack);
}

// Accepts states that offer IDCDrawBaseState and ignores others, leaving the object unchanged.
void CDCDrawBase::restoreState(IDrawState* state) {
    auto* saved = castTo<IDCDrawBaseState>(state);
    if (!saved) return;
    setColour(saved->getStateColour());
    // Set directly rather than multiplied back: a factor of 0 could not be divided out.
    m_opacityFactor = saved->getStateOpacityFactor();
    // Has to follow the factor, because setOpacity recomputes the effective value from both.
    setOpacity(saved->getStateOpacity());
    setFont(saved->getStateFont().get());
    const CPoint origin = saved->getStateOrigin();
    // Moves by the difference, since translate adds to the origin; the result is the saved origin.
    translate(origin.x - m_originX, origin.y - m_originY);
    m_clipStack = saved->getStateClipStack();
    // Keeps the rule that the stack is never empty, on which getClipRect and applyClip rely.
    if (m_clipStack.empty()) m_clipStack.push_back(m_clip);
    applyClip(m_clipStack.back());
}

CSize CDCDrawBase::measureText(const String& text) { return measureTextExtent(text, m_font.get()); }

// Direct drawing puts down the plain colour and knows no opacity, so anything below full has to be
// blended. Subclasses can add conditions of their own.
bool CDCDrawBase::canDrawDirect(const CRect&) { return m_opacityByte == 255; }

// A hook for subclasses, called with device coordinates once Cairo has finished; the base has
// nothing to repair.
void CDCDrawBase::afterDirectDraw(const CRect&) {}

// Cuts a device rectangle to the clip and the image and returns it in image pixels. With a 40 x 20
// surface at 100, 50 and a clip of the same area, the device rectangle 90, 60, 30, 5 becomes 0,
// 10, 20, 5. If nothing is left both sides are zero, so callers need to test the width alone. The
// hand-written pixel loops depend on this to stay inside the buffer.
CRect CDCDrawBase::visibleSurfaceRect(const CRect& deviceRect) const {
    const CImageSize size = m_image->getSize();
    const CRect surface{m_surfaceX, m_surfaceY, size.width, size.height};
    CRect r = deviceRect.getIntersection(m_clip).getIntersection(surface);
    if (r.width <= 0 || r.height <= 0) return CRect{};
    return CRect{r.x - m_surfaceX, r.y - m_surfaceY, r.width, r.height};
}

// Prepares Cairo for one drawing operation and must be paired with endDirect, which takes back the
// saved state. Antialiasing is off so that shapes cover whole pixels.
void CDCDrawBase::beginDirect() {
    cairo_save(m_cairo);
    cairo_reset_clip(m_cairo);
    // The clip is set before the translation because it is in surface pixels; after
    // cairo_translate the same numbers would be shifted by the origin. From then on callers pass
    // their own coordinates unchanged.
    const CRect clipRect{m_clip.x - m_surfaceX, m_clip.y - m_surfaceY, m_clip.width, m_clip.height};
    cairo_rectangle(m_cairo, clipRect.x, clipRect.y, std::max(0, clipRect.width), std::max(0, clipRect.height));
    cairo_clip(m_cairo);
    cairo_translate(m_cairo, m_originX - m_surfaceX, m_originY - m_surfaceY);
    uint32_t r, g, b;
    colourBytes(m_colour, r, g, b);
    cairo_set_source_rgb(m_cairo, r / 255.0, g / 255.0, b / 255.0);
    cairo_set_antialias(m_cairo, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(m_cairo, CAIRO_OPERATOR_OVER);
}

void CDCDrawBase::endDirect() {
    cairo_restore(m_cairo);
    // Cairo may hold back drawing; flushing makes the pixels valid for the code that reads and
    // writes the memory directly, such as afterDirectDraw, blending and the copy to the device.
    cairo_surface_flush(m_surface);
}

// Mixes the current colour into one pixel, or does nothing when it is clipped away. Red at opacity
// 0.5 over a red byte of 100 gives 127.5 + 50, cut to 177.
void CDCDrawBase::blendPixel(int32_t x, int32_t y) {
    const CRect r = visibleSurfaceRect(CRect{x + m_originX, y + m_originY, 1, 1});
    if (r.width <= 0) return;
    uint8_t* p = m_image->getFirstRow() + intptr_t(r.y) * m_image->getStride() + intptr_t(r.x) * 4;
    uint32_t cr, cg, cb;
    colourBytes(m_colour, cr, cg, cb);
    const double a = m_effective, rest = 1 - a;
    p[0] = uint8_t(cb * a + p[0] * rest);
    p[1] = uint8_t(cg * a + p[1] * rest);
    p[2] = uint8_t(cr * a + p[2] * rest);
}

// Steps one pixel at a time along the longer axis and includes both ends. From 0, 0 to 4, 2 there
// are n = 4 steps with sy = 0.5, so y takes the values 0, 1, 1, 2, 2. Clipping happens per pixel
// in blendPixel.
void CDCDrawBase::softwareLine(const CPoint& from, const CPoint& to) {
    const int32_t dx = to.x - from.x, dy = to.y - from.y;
    const int32_t n = std::max(std::abs(dx), std::abs(dy));
    // A line of one point would otherwise divide by zero below.
    if (n == 0) return blendPixel(from.x, from.y);
    const double sx = double(dx) / n, sy = double(dy) / n;
    double x = from.x, y = from.y;
    for (int32_t i = 0; i <= n; ++i, x += sx, y += sy) blendPixel(int32_t(x + 0.5), int32_t(y + 0.5));
}

void CDCDrawBase::softwareFill(const CRect& rect) {
    const CRect r = visibleSurfaceRect(toDevice(rect));
    if (r.width <= 0) return;
    uint32_t cr, cg, cb;
    colourBytes(m_colour, cr, cg, cb);
    const double a = m_effective, rest = 1 - a;
    // The colour's share is the same for the whole area, so it is worked out once outside the
    // loops.
    const double fb = cb * a, fg = cg * a, fr = cr * a;
    for (int32_t y = 0; y < r.height; ++y) {
        uint8_t* p = m_image->getFirstRow() + intptr_t(r.y + y) * m_image->getStride() + intptr_t(r.x) * 4;
        for (int32_t x = 0; x < r.width; ++x, p += 4) {
            p[0] = uint8_t(fb + p[0] * rest);
            p[1] = uint8_t(fg + p[1] * rest);
            p[2] = uint8_t(fr + p[2] * rest);
        }
    }
}

void CDCDrawBase::drawPoint(const CPoint& point) {
    if (m_opacityByte == 0) return;
    const CRect device{point.x + m_originX, point.y + m_originY, 1, 1};
    if (canDrawDirect(device)) {
        beginDirect();
        cairo_rectangle(m_cairo, point.x, point.y, 1, 1);
        cairo_fill(m_cairo);
        endDirect();
        afterDirectDraw(device);
    } else {
        blendPixel(point.x, point.y);
    }
}

void CDCDrawBase::drawLine(const CPoint& from, const CPoint& to) {
    if (m_opacityByte == 0) return;
    // Both ends belong to the line, hence the + 1: from x = 3 to x = 7 is 5 pixels wide. The same
    // holds for lines drawn backwards, thanks to min and abs.
    const CRect bounds{std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x) + 1,
                       std::abs(to.y - from.y) + 1};
    const CRect device = toDevice(bounds);
    if (!canDrawDirect(device)) return softwareLine(from, to);
    beginDirect();
    if (from.x == to.x || from.y == to.y) {
        // Straight lines are whole pixel rows or columns, both ends included.
        cairo_rectangle(m_cairo, bounds.x, bounds.y, bounds.width, bounds.height);
        cairo_fill(m_cairo);
    } else {
        cairo_set_line_width(m_cairo, 1);
        // Half a pixel moves the path from pixel corners to pixel centres, so the stroke runs
        // through the pixels meant.
        cairo_move_to(m_cairo, from.x + 0.5, from.y + 0.5);
        cairo_line_to(m_cairo, to.x + 0.5, to.y + 0.5);
        cairo_stroke(m_cairo);
        // The stroke stops at the centre of the last pixel, which may leave that pixel unpainted;
        // filling it makes the far end count as it does for straight lines.
        cairo_rectangle(m_cairo, to.x, to.y, 1, 1);
        cairo_fill(m_cairo);
    }
    endDirect();
    afterDirectDraw(device);
}

void CDCDrawBase::drawRect(const CRect& rect) {
    if (m_opacityByte == 0 || rect.width <= 0 || rect.height <= 0) return;
    const CRect device = toDevice(rect);
    if (canDrawDirect(device)) {
        beginDirect();
        cairo_rectangle(m_cairo, rect.x, rect.y, rect.width, 1);
        // The four edges share no pixel. A height of 1 is just the top row, 2 adds the bottom row,
        // and from 3 on the sides fill the rows between; a width of 1 needs one side.
        if (rect.height > 1) cairo_rectangle(m_cairo, rect.x, rect.y + rect.height - 1, rect.width, 1);
        if (rect.height > 2) {
            cairo_rectangle(m_cairo, rect.x, rect.y + 1, 1, rect.height - 2);
            if (rect.width > 1) cairo_rectangle(m_cairo, rect.x + rect.width - 1, rect.y + 1, 1, rect.height - 2);
        }
        cairo_fill(m_cairo);
        endDirect();
        afterDirectDraw(device);
        return;
    }
    // Same split as above. Here overlap would show, because a corner blended twice at half opacity
    // would be darker or lighter than the rest of the outline.
    const int32_t right = rect.x + rect.width - 1, bottom = rect.y + rect.height - 1;
    softwareLine(CPoint{rect.x, rect.y}, CPoint{right, rect.y});
    if (rect.height > 1) softwareLine(CPoint{rect.x, bottom}, CPoint{right, bottom});
    if (rect.height > 2) {
        softwareLine(CPoint{rect.x, rect.y + 1}, CPoint{rect.x, bottom - 1});
        if (rect.width > 1) softwareLine(CPoint{right, rect.y + 1}, CPoint{right, bottom - 1});
    }
}

void CDCDrawBase::fillRect(const CRect& rect) {
    if (m_opacityByte == 0 || rect.width <= 0 || rect.height <= 0) return;
    const CRect device = toDevice(rect);
    if (!canDrawDirect(device)) return softwareFill(rect);
    beginDirect();
    cairo_rectangle(m_cairo, rect.x, rect.y, rect.width, rect.height);
    cairo_fill(m_cairo);
    endDirect();
    afterDirectDraw(device);
}

// Shared by the direct and the masked path: it draws with whatever source and transformation the
// context holds. The caller sets these up and cleans up if it throws.
void CDCDrawBase::drawShape(cairo_t* cr, Shape shape, const CRect& rect, int32_t penWidth, const String& text) {
    if (shape == Shape::Text) {
        PangoLayout* layout = pango_cairo_create_layout(cr);
        P<IFont> font = m_font;
        const PangoFontDescription* description = nullptr;
        // Made once, on the first text drawn by any object, and then reused when no font has been
        // set.
        static P<CFont> fallback = CFont::createDefaultGuiFont();
        if (!font) font = fallback;
        description = castTo<IWin32Font>(font.get())->getHFONT();
        pango_layout_set_font_description(layout, description);
        const std::string utf8 = text.isNull() ? std::string() : text.toStdString();
        // Pango wants the length in UTF-8 bytes, not characters.
        pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
        if (font->getStyle() & (IFont::kUnderline | IFont::kStrikeOut)) {
            PangoAttrList* attributes = pango_attr_list_new();
            if (font->getStyle() & IFont::kUnderline)
                pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (font->getStyle() & IFont::kStrikeOut)
                pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
            pango_layout_set_attributes(layout, attributes);
            // The layout keeps its own reference to the list, and the list owns the attributes
            // inserted, so dropping ours here frees nothing still in use.
            pango_attr_list_unref(attributes);
        }
        cairo_move_to(cr, rect.x, rect.y);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        return;
    }
    // A stroke spreads half its width to each side of the path, so the outline is drawn further
    // in. A width of 10 with a pen of 2 gives an inset of 1 and a radius of 4; the outer edge then
    // lies at 5, right on the rectangle. Pens thinner than 1 count as 1.
    const double inset = shape == Shape::EllipseOutline ? std::max(1, penWidth) / 2.0 : 0.0;
    const double w = rect.width - 2 * inset, h = rect.height - 2 * inset;
    if (w <= 0 || h <= 0) return;
    // The ellipse is a unit circle stretched by the scale. The restore comes before the stroke,
    // because the path survives it while the scale does not; stroking under the scale would
    // stretch the pen as well.
    cairo_save(cr);
    cairo_translate(cr, rect.x + inset + w / 2, rect.y + inset + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    if (shape == Shape::EllipseFill) {
        cairo_fill(cr);
    } else {
        cairo_set_line_width(cr, std::max(1, penWidth));
        cairo_stroke(cr);
    }
}

// Draws a shape with opacity in two steps: Cairo renders its coverage into a mask of the visible
// part, then covered pixels are blended into the image in the current colour. Blending the
// finished shape once keeps overlapping parts from being mixed in twice.
void CDCDrawBase::maskedPrimitive(Shape shape, const CRect& rect, int32_t penWidth, const String& text) {
    const CRect visible = visibleSurfaceRect(toDevice(rect));
    if (visible.width <= 0) return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, visible.width, visible.height);
    cairo_t* cr = cairo_create(mask);
    // Shifts the caller's coordinates so that the top left visible pixel becomes 0, 0 of the mask.
    cairo_translate(cr, m_originX - m_surfaceX - visible.x, m_originY - m_surfaceY - visible.y);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_antialias(cr, shape == Shape::Text ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    try {
        drawShape(cr, shape, rect, penWidth, text);
    } catch (...) {
        cairo_destroy(cr);
        cairo_surface_destroy(mask);
        // The Cairo objects have no owner that would release them, so they are destroyed by hand
        // before the exception goes on.
        throw;
    }
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    const uint8_t* coverage = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    uint32_t cr8, cg8, cb8;
    colourBytes(m_colour, cr8, cg8, cb8);
    // In memory order this is B, G, R and A on a little-endian machine, matching the image; alpha
    // is added per pixel below.
    const uint32_t colour = cb8 | (cg8 << 8) | (cr8 << 16);
    const bool opaque = m_image->isOpaque();
    std::vector<uint32_t> row(size_t(visible.width));
    for (int32_t y = 0; y < visible.height; ++y) {
        const uint8_t* c = coverage + intptr_t(y) * stride;
        auto* target = reinterpret_cast<uint32_t*>(m_image->getFirstRow() + intptr_t(visible.y + y) * m_image->getStride()) +
                       visible.x;
        for (int32_t x = 0; x < visible.width;) {
            if (c[x] == 0) {
                ++x;
                continue;
            }
            // A run of covered pixels: shapes count as fully covered, text keeps its smoothed edges.
            int32_t end = x;
            // Gathers neighbouring covered pixels so that blendRow is called once per run:
            // coverage 0, 200, 90, 0 makes one call for two pixels starting at x = 1. The row
            // buffer is as wide as the visible part, the longest run possible.
            while (end < visible.width && c[end] != 0) {
                const uint32_t alpha = shape == Shape::Text ? c[end] : 255;
                row[size_t(end - x)] = colour | (alpha << 24);
                ++end;
            }
            // The opacity goes in here, on top of the alpha in the row, so a text edge with half
            // coverage at opacity 0.5 counts about a quarter.
            blendRow(target + x, row.data(), end - x, m_effective, opaque, false);
            x = end;
        }
    }
    cairo_surface_destroy(mask);
}

void CDCDrawBase::drawEllipse(const CRect& rect, int32_t penWidth) {
    if (m_opacityByte == 0 || rect.width <= 0 || rect.height <= 0) return;
    const CRect device = toDevice(rect);
    if (!canDrawDirect(device)) return maskedPrimitive(Shape::EllipseOutline, rect, penWidth, String());
    beginDirect();
    drawShape(m_cairo, Shape::EllipseOutline, rect, penWidth, String());
    endDirect();
    afterDirectDraw(device);
}

void CDCDrawBase::fillEllipse(const CRect& rect) {
    if (m_opacityByte == 0 || rect.width <= 0 || rect.height <= 0) return;
    const CRect device = toDevice(rect);
    if (!canDrawDirect(device)) return maskedPrimitive(Shape::EllipseFill, rect, 1, String());
    beginDirect();
    drawShape(m_cairo, Shape::EllipseFill, rect, 1, String());
    endDirect();
    afterDirectDraw(device);
}

void CDCDrawBase::drawText(const CPoint& point, const String& text) {
    if (m_opacityByte == 0 || text.isNull() || text.isEmpty()) return;
    const CSize size = measureText(text);
    // The measured size decides both the area of the mask and the area reported to
    // afterDirectDraw.
    const CRect rect{point.x, point.y, size.width, size.height};
    const CRect device = toDevice(rect);
    if (!canDrawDirect(device)) return maskedPrimitive(Shape::Text, rect, 0, text);
    beginDirect();
    // beginDirect has just switched smoothing off, so this has to follow it; endDirect brings the
    // old setting back.
    cairo_set_antialias(m_cairo, CAIRO_ANTIALIAS_DEFAULT);
    try {
        drawShape(m_cairo, Shape::Text, rect, 0, text);
    } catch (...) {
        // Keeps cairo_save and cairo_restore in balance when text drawing throws; otherwise the
        // clip and translation would leak into later calls.
        endDirect();
        throw;
    }
    endDirect();
    afterDirectDraw(device);
}

void CDCDrawBase::drawTextAligned(const CRect& rect, const String& text, double hAlign, double vAlign,
                                  bool clipToRect) {
    const CSize size = measureText(text);
    // Alignment is a share of the free space: 0 is left or top, 0.5 centred, 1 right or bottom.
    // Text 40 wide in a rectangle of 100 at 0.5 starts 30 further in. Text wider than the
    // rectangle makes the space negative, so 60 in 40 starts 10 to the left.
    const int32_t x = rect.x + int32_t(double(rect.width - size.width) * hAlign);
    const int32_t y = rect.y + int32_t(double(rect.height - size.height) * vAlign);
    if (!clipToRect) return drawText(CPoint{x, y}, text);
    clip(rect);
    try {
        drawText(CPoint{x, y}, text);
    } catch (...) {
        // The clip pushed above must come off on the error path too, or it would stay in force for
        // later drawing.
        unclip();
        throw;
    }
    unclip();
}

CSize CDCDrawBase::measureTextBlock(const String& text, int32_t, int32_t width, double lineSpacing,
                                    int32_t* lineCount) {
    CTextTools tools(P<IDraw>::share(this));
    int32_t widest = 0, total = 0;
    const int32_t lines = tools.measureLines(text, nullptr, width, &widest, lineSpacing, &total);
    // With no wrapping width, the reported width is 0 and only the height and line count carry
    // information.
    if (width <= 0) widest = 0;
    if (lineCount) *lineCount = lines;
    return CSize{widest, total};
}

void CDCDrawBase::drawTextBlock(const CRect& rect, const String& text, double hAlign, double vAlign, int32_t,
                                int32_t option2, double lineSpacing) {
    if (m_opacityByte == 0) return;
    // The text tools draw through this object's own text operations, so opacity and clip apply.
    CTextTools tools(P<IDraw>::share(this));
    tools.drawText(this, rect, text, nullptr, lineSpacing, hAlign, vAlign, option2 != 0);
}

namespace {
// The source rectangle cut to the image; the destination point moves by as much as the source's origin.
bool clipSource(IImage* image, const CRect* source, CRect& out, CPoint& point) {
    // A null source means the whole image. For a 10 x 10 image, a source of -5, 0, 20, 10 is cut
    // to 0, 0, 10, 10 and the point moves 5 to the right, so the pixels kept land where they would
    // have been. When nothing is left, out and point stay untouched.
    const CImageSize size = image->getSize();
    CRect wanted = source ? *source : CRect{0, 0, size.width, size.height};
    CRect cut = wanted.getIntersection(CRect{0, 0, size.width, size.height});
    if (cut.width <= 0 || cut.height <= 0) return false;
    point.x += cut.x - wanted.x;
    point.y += cut.y - wanted.y;
    out = cut;
    return true;
}
}  // namespace

// The scan must begin at the top left pixel of the visible part, as rows are read from its first
// column on. drawImage makes sure of this by passing a destination that is already cut.
void CDCDrawBase::blendImageRows(const P<IImageScan>& scan, const CRect& deviceDest, int32_t sourceX,
                                 bool sourceOpaque) {
    const CRect visible = visibleSurfaceRect(deviceDest);
    if (visible.width <= 0) return;
    (void)sourceX;
    uint8_t* target = m_image->getFirstRow() + intptr_t(visible.y) * m_image->getStride() + intptr_t(visible.x) * 4;
    blendScanRows(target, m_image->getStride(), scan.get(), 0, visible.width, visible.height, m_effective,
                  m_image->isOpaque(), sourceOpaque);
}

void CDCDrawBase::drawImage(const CPoint& point, IImage* image, const CRect* source) {
    if (m_opacityByte == 0 || !image) return;
    CRect src;
    CPoint at = point;
    if (!clipSource(image, source, src, at)) return;
    const CRect device{at.x + m_originX, at.y + m_originY, src.width, src.height};
    const CRect visible = visibleSurfaceRect(device);
    if (visible.width <= 0) return;
    // The source rows of the visible part only.
    const int32_t cutX = visible.x + m_surfaceX - device.x, cutY = visible.y + m_surfaceY - device.y;
    const CRect part{src.x + cutX, src.y + cutY, visible.width, visible.height};
    P<IImageScan> scan = image->getScan(formatBGRA32(), &part);
    blendImageRows(scan, CRect{device.x + cutX, device.y + cutY, visible.width, visible.height}, 0, image->isOpaque());
    // The empty area means there is no alpha to repair: Cairo took no part in this drawing.
    afterDirectDraw(CRect{});
}

void CDCDrawBase::drawImageScaled(const CRect& rect, IImage* image, const CRect* source) {
    if (m_opacityByte == 0 || !image || rect.width <= 0 || rect.height <= 0) return;
    CRect src;
    CPoint at{rect.x, rect.y};
    if (!clipSource(image, source, src, at)) return;
    // Equal sizes need no scaling, so the plain copy is used, which also reads just the visible
    // part.
    if (src.width == rect.width && src.height == rect.height) return drawImage(CPoint{rect.x, rect.y}, image, &src);
    const CRect device = toDevice(rect);
    const CRect visible = visibleSurfaceRect(device);
    if (visible.width <= 0) return;
    auto scan = create<CScalingImageScan>(image->getScan(formatBGRA32(), &src), CImageSize{rect.width, rect.height});
    // Row and column of the scaled image at which the visible part begins: a rectangle 3 rows
    // above the surface gives firstRow = 3.
    const int32_t firstRow = visible.y + m_surfaceY - device.y;
    const int32_t firstColumn = visible.x + m_surfaceX - device.x;
    // The scan moves forward one row at a time, so rows above the visible part are fetched and
    // dropped. Starting at firstRow would draw the top of the image in the wrong place. If the
    // scan runs out early, the remaining rows stay as they were.
    for (int32_t row = 0; row < firstRow + visible.height; ++row) {
        if (!scan->nextRow()) return;
        if (row < firstRow) continue;
        auto* target = reinterpret_cast<uint32_t*>(m_image->getFirstRow() +
                                                   intptr_t(visible.y + row - firstRow) * m_image->getStride()) +
                       visible.x;
        const auto* from = reinterpret_cast<const uint32_t*>(scan->getRow(0)) + firstColumn;
        blendRow(target, from, visible.width, m_effective, m_image->isOpaque(), image->isOpaque());
    }
}

void CDCDrawBase::drawIcon(const CPoint& point, IIcon* icon) {
    if (m_opacityByte == 0 || !icon) return;
    auto* native = castTo<vesk::win32::IWin32Icon>(icon);
    vesk::win32::IconPixels pixels;
    if (!vesk::win32::getIconPixels(native->getHandle(), pixels) || pixels.width <= 0 || pixels.height <= 0) return;
    auto image = create<CRGBAImage>(pixels.bgra.data(), CImageSize{pixels.width, pixels.height}, formatBGRA32(),
                                    pixels.width * 4, false);
    // Comes before drawing because drawImage passes the image's opaque flag on to the blending.
    image->updateOpaque();
    drawImage(point, image.get(), nullptr);
}

// ---- DIB

CDIBDraw::CDIBDraw(const CSize& size) : m_size(size) {
    P<CRGBAImage> image = makeSurface(size, m_bitmap);
    // The surface lies at 0, 0, so for this class device coordinates and image pixels are the
    // same; afterDirectDraw depends on that.
    init(image, 0, 0, CRect{0, 0, size.width, size.height});
}

// Gives back an image filled with opaque black and, through bitmap, the memory behind it.
P<CRGBAImage> CDIBDraw::makeSurface(const CSize& size, P<CWin32Bitmap>& bitmap) {
    P<CRGBAImage> image = makeBitmapImage(size, bitmap);
    image->fill(0, 1.0);
    image->setOpaque(true);
    return image;
}

// On a surface with transparency Cairo's RGB24 view would lose the alpha, and afterDirectDraw
// would make the whole touched area opaque. Such surfaces are blended even at full opacity.
bool CDIBDraw::canDrawDirect(const CRect& deviceRect) {
    return CDCDrawBase::canDrawDirect(deviceRect) && surfaceImage()->isOpaque();
}

void CDIBDraw::afterDirectDraw(const CRect& deviceRect) {
    // Cairo writes the fourth byte as it likes; an opaque surface keeps alpha 255 everywhere.
    const CRect r = deviceRect.getIntersection(CRect{0, 0, m_size.width, m_size.height});
    const P<CRGBAImage>& image = surfaceImage();
    for (int32_t y = 0; y < r.height; ++y) {
        // The + 3 goes to the alpha byte of the first pixel; each step of 4 stays on alpha. The
        // area may reach beyond the clip, which does no harm as alpha there is already 255.
        uint8_t* p = image->getFirstRow() + intptr_t(r.y + y) * image->getStride() + intptr_t(r.x) * 4 + 3;
        for (int32_t x = 0; x < r.width; ++x, p += 4) *p = 0xFF;
    }
}

P<CDIBDraw> createTransparentImageDraw(const CSize& size) {
    auto draw = create<CDIBDraw>(size);
    draw->getImage()->fill(0, 0.0);
    // Clearing the flag is what sends later drawing down the blending path, through canDrawDirect.
    draw->getImage()->setOpaque(false);
    return draw;
}

// Copies any image into a new bitmap by drawing it at full opacity on a fully transparent surface.
// A null image gives null.
P<CWin32Bitmap> createBitmapFromImage(IImage* image) {
    if (!image) return nullptr;
    const CImageSize size = image->getSize();
    P<CDIBDraw> draw = createTransparentImageDraw(CSize{size.width, size.height});
    draw->drawImage(CPoint{0, 0}, image, nullptr);
    // The bitmap outlives the temporary surface through this reference.
    return draw->getBitmap();
}

// ---- double buffer

CDoubleBuffer::CDoubleBuffer(const CSize& size) : CDIBDraw(size) {
    // The untouched state that detach returns to, so it has to be taken before the first attach.
    m_initial = saveState();
    getImage()->setOpaque(true);
}

// Makes the buffer stand in for the target's clip area: it takes over font, colour and opacity,
// and callers go on using the target's coordinates. With a target clip of 30, 40, 200, 100, the
// point 30, 40 lands on buffer pixel 0, 0 and copyTo puts it back at 30, 40.
void CDoubleBuffer::attach(IDraw* target, const CSize& size) {
    // Drops the clip and origin of an earlier target, which the calls below would otherwise add
    // to.
    detach();
    if (!target) return;
    CRect r = target->getClipRect();
    // An empty target clip falls back to the whole size passed in.
    if (r.width < 1 || r.height < 1) r = CRect{0, 0, size.width, size.height};
    // Has to come before translate: clip adds the origin, which is still 0 here, so the area
    // starts at the buffer's top left.
    clip(CRect{0, 0, r.width, r.height});
    translate(-r.x, -r.y);
    setFont(target->getFont().get());
    setColour(target->getColour());
    setOpacity(target->getOpacity());
    m_target = r;
}

// Also leaves the buffer opaque black, so nothing from the last target shows up in the next.
void CDoubleBuffer::detach() {
    restoreState(m_initial.get());
    m_target = CRect{};
    getImage()->fill(0, 1.0);
    getImage()->setOpaque(true);
}

void CDoubleBuffer::copyTo(IDraw* target) {
    if (!target) return;
    flush();
    // Just the attached area is copied, not the whole buffer. After detach it is empty, and a
    // target based on CDCDrawBase then draws nothing.
    const CRect source{0, 0, m_target.width, m_target.height};
    target->drawImage(CPoint{m_target.x, m_target.y}, getImage().get(), &source);
}

// ---- device context

CDCDraw::CDCDraw(wxDC* dc, const CRect& clipBox, uint32_t background) : m_dc(dc), m_box(clipBox) {
    // checkedBytes throws on negative sizes, so an inverted box becomes an empty one, for which
    // flush does nothing.
    if (m_box.width < 0) m_box.width = 0;
    if (m_box.height < 0) m_box.height = 0;
    P<CWin32Bitmap> bitmap;
    P<CRGBAImage> image = makeBitmapImage(CSize{m_box.width, m_box.height}, bitmap);
    // The surface starts from the background colour, not from what the device shows. As flush
    // copies the whole box, places never drawn on appear in this colour.
    image->fill(background, 1.0);
    image->setOpaque(true);
    init(image, m_box.x, m_box.y, m_box);
}

CDCDraw::~CDCDraw() {
    try {
        // Drawing reaches the device here at the latest. An exception must not leave a destructor,
        // since that would end the program.
        flush();
    } catch (...) {
        // A failed last copy loses one paint, never the program.
    }
}

// Copies the full box each time and keeps the surface, so it can be called repeatedly while
// drawing goes on. Without a device or with an empty box it returns at once.
void CDCDraw::flush() {
    if (!m_dc || m_box.width <= 0 || m_box.height <= 0) return;
    const P<CRGBAImage>& image = surfaceImage();
    // The false skips clearing the new image, as the loops below write each of its pixels.
    wxImage picture(m_box.width, m_box.height, false);
    unsigned char* rgb = picture.GetData();
    for (int32_t y = 0; y < m_box.height; ++y) {
        const uint8_t* p = image->getFirstRow() + intptr_t(y) * image->getStride();
        for (int32_t x = 0; x < m_box.width; ++x, p += 4, rgb += 3) {
            // The surface holds B, G, R, A and wxImage wants R, G, B, so the ends swap and alpha
            // is dropped.
            rgb[0] = p[2];
            rgb[1] = p[1];
            rgb[2] = p[0];
        }
    }
    m_dc->DrawBitmap(wxBitmap(picture), m_box.x, m_box.y, false);
}

}  // namespace vesk::gui::win32
