/*
 * Draws a picture element and keeps derived bitmaps so that repeated paints stay cheap. paint()
 * maps the element through the context's matrix, picks the bitmap itself or a variant made at the
 * drawn size, and usually passes it to drawRotated(), which lets drawScaled() try first. The
 * caches build on one another: variants, then their converted graphics bitmaps, then copies scaled
 * to device pixels. Setters that change what those bitmaps show must drop them, or the next paint
 * shows the old picture.
 */
#include "graphics/ImageElement.h"

#include <cairo.h>

#include "graphics/EffectDC.h"
#include "graphics/ImagePainter.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/Xml.h"

namespace graphics {

namespace {

// Both limits are needed: 32768 x 4096 is exactly 2^27 pixels and passes, while 32768 x 32768
// keeps to the side limit but has eight times too many pixels.
constexpr int kMaxVariantSide = 32768;
constexpr int64_t kMaxVariantPixels = int64_t(1) << 27;

// A rectangle with positive width and height (a mirroring matrix turns them negative).
CRectD positive(const CRectD& r) {
    // The same area is kept and only the corner moves: x 10 with width -4 becomes x 6 with width
    // 4.
    CRectD p = r;
    if (p.width < 0) p = CRectD(p.x + p.width, p.y, -p.width, p.height);
    if (p.height < 0) p = CRectD(p.x, p.y + p.height, p.width, -p.height);
    return p;
}

}  // namespace

CGraphicImage::CGraphicImage() : m_variants(vesk::create<TResourceBuffer<wxBitmap, bool>>()) {
    setStyleBit10(true);
    setStyleBit20(true);
}

CGraphicImage::CGraphicImage(const wxBitmap& bitmap, const CRectD& rect) : CGraphicImage() {
    if (bitmap.IsOk()) m_bitmap = std::make_unique<wxBitmap>(bitmap);
    setSize(rect.width, rect.height);
    setCenter(rect.getCenter().x, rect.getCenter().y);
}

void CGraphicImage::dropVariants() {
    m_variants->clear();
    m_drawnOf = wxNullBitmap;
    m_drawn[0] = m_drawn[1] = wxNullGraphicsBitmap;
    m_scaled[0] = m_scaled[1] = CScaledPicture();
    dropPixelMask();
}

// An invalid bitmap leaves the element empty. The file name stays as it was; clear() resets both.
void CGraphicImage::setBitmap(const wxBitmap& bitmap) {
    m_bitmap = bitmap.IsOk() ? std::make_unique<wxBitmap>(bitmap) : nullptr;
    dropVariants();
}

void CGraphicImage::setScaleMargins(const CScaleMargins& margins) {
    m_margins = margins;
    // The other caches can stay: a variant made afresh is a different bitmap, which drawRotated()
    // notices through m_drawnOf and then renews what it derived.
    m_variants->clear();
}

void CGraphicImage::fitSizeToBitmap() {
    if (!m_bitmap || m_bitmap->GetWidth() <= 0 || m_bitmap->GetHeight() <= 0) return;
    // The smaller ratio keeps the picture inside the present size with its proportions: a 400 x
    // 200 bitmap in a 100 x 100 element gives 0.25 and a new size of 100 x 50.
    const double f = std::min(getSize().x / m_bitmap->GetWidth(), getSize().y / m_bitmap->GetHeight());
    setSize(m_bitmap->GetWidth() * f, m_bitmap->GetHeight() * f);
}

void CGraphicImage::setRotation(double degrees) {
    CGraphicElement::setRotation(degrees);
    dropVariants();
}

void CGraphicImage::setFlag(int index, bool value) {
    CGraphicElement::setFlag(index, value);
    dropVariants();
}

void CGraphicImage::setColoured(bool on) {
    CGraphicElement::setColoured(on);
    dropVariants();
}

wxString CGraphicImage::getHint() const {
    if (!getHintText().empty() || !isStyleBit20Set()) return getHintText();
    if (!m_bitmap) return localizeWx("graphics.CGraphicImage.DoubleClickToLoadImage", "Double click to load an image");
    return wxString();
}

void CGraphicImage::clear() {
    m_bitmap.reset();
    m_fileName.Clear();
    dropVariants();
}

void CGraphicImage::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    const auto* image = dynamic_cast<const CGraphicImage*>(&other);
    // Another kind of element hands over only what the base class copies.
    if (!image) return;
    if (image->m_bitmap) setBitmap(*image->m_bitmap);
    m_fileName = image->m_fileName;
    setScaleMargins(image->m_margins);
    m_noScale = image->m_noScale;
}

vesk::P<CGraphicElement> CGraphicImage::clone() const {
    auto copy = vesk::create<CGraphicImage>();
    copy->assignFrom(*this);
    return copy;
}

void CGraphicImage::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicElement::writeXml(node, store);
    xml::writeScaleMargins(node, "scale-margins", m_margins);
    if (m_noScale) xml::writeBool(node, "noscale", true);
    if (m_fileName.IsOk()) xml::writeString(node, "filename", m_fileName.GetFullPath());
    if (m_bitmap && store) {
        // The store's lossless setting is switched off for this bitmap only and put back
        // afterwards, so later users of the store find it unchanged.
        const bool png = store->isLossless();
        store->setLossless(false);
        store->storeBitmap(node, "attachment-bitmap", *m_bitmap, m_fileName);
        store->setLossless(png);
    }
}

void CGraphicImage::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicElement::readXml(node, store);
    xml::readScaleMargins(node, "scale-margins", &m_margins);
    xml::readBool(node, "noscale", &m_noScale);
    wxString file;
    if (xml::readString(node, "filename", &file) && !file.empty()) m_fileName = wxFileName(file);
    // The element takes ownership of the loaded bitmap. The file name is read first because its
    // address goes to the store here. Without a store the present bitmap stays.
    if (store) m_bitmap.reset(store->loadBitmap(node, "attachment-bitmap", &m_fileName));
    dropVariants();
}

// Returns the picture at exactly width x height, made on first use. Each pair of userData and flag
// has one slot, so a new size replaces the old one, and the returned reference holds only until
// the slot is remade or dropped. The caller must have checked that there is a bitmap and that the
// size is positive and within the limits.
const wxBitmap& CGraphicImage::variant(const CPaintContext& context, int width, int height) {
    std::unique_ptr<wxBitmap>& slot = (*m_variants)[{context.userData, context.flag}];
    if (slot && slot->GetWidth() == width && slot->GetHeight() == height) return *slot;
    wxImage image;
    if (m_margins.isZero()) {
        image = m_bitmap->ConvertToImage();
    } else {
        wxImage clear(width, height);
        clear.InitAlpha();
        // InitAlpha() alone makes the image opaque; zero alpha lets whatever the painter leaves
        // uncovered stay transparent.
        std::fill_n(clear.GetAlpha(), size_t(width) * size_t(height), 0);
        wxBitmap canvas(clear, 32);
        {
            // The painter and the DC end with this block, before the canvas is read back as an
            // image.
            TEffectDC<wxGCDC, wxBitmap&> dc(canvas);
            CImagePainterDC painter(&dc, 0);
            const double s = context.scale;
            // The canvas has the drawn size, so the margins are scaled to match: a margin of 5 at
            // scale 2 is passed as 10.
            CScaleMargins scaled(m_margins.left * s, m_margins.top * s, m_margins.right * s, m_margins.bottom * s);
            painter.paint(CRectD(0, 0, width, height), *m_bitmap, scaled, 1.0);
        }
        image = canvas.ConvertToImage();
    }
    // With margins the canvas already has the wanted size; this step serves the plain conversion,
    // which still has the bitmap's own size.
    if (image.GetWidth() != width || image.GetHeight() != height) image.Rescale(width, height, wxIMAGE_QUALITY_NORMAL);
    // The weights add up to 1, so white stays white; pure red 255 becomes about 76.
    if (!isColoured()) image = image.ConvertToGreyscale(0.299, 0.587, 0.114);
    slot = std::make_unique<wxBitmap>(image);
    return *slot;
}

// Turns and mirrors about the middle of centre, and places the bitmap in target. Both rectangles
// are in the coordinates of the DC, after the element's matrix.
void CGraphicImage::drawRotated(const CPaintContext& context, const wxBitmap& bitmap, const CRectD& centre,
                                const CRectD& target) {
    CEffectScope scope(context.dc);
    CEffectDC* dc = scope.get();
    if (!dc) return;
    dc->setFontCaching(true);
    wxGraphicsContext* gc = context.extra ? static_cast<wxGraphicsContext*>(context.extra) : dc->GetGraphicsContext();
    if (!gc) return;
    const wxGraphicsMatrix saved = gc->GetTransform();
    const CPointD c = centre.getCenter();
    // Each call acts on points before the ones above it, so read upwards: the centre moves to the
    // origin, then come mirroring, rotation and the move back. With centre (50, 50) and only flag
    // 1 set, (60, 50) becomes (10, 0), then (-10, 0), then (40, 50).
    gc->Translate(c.x, c.y);
    if (std::fabs(getRotation()) > 0.001) gc->Rotate(getRotation() * kDegToRad);
    gc->Scale(getFlag(1) ? -1 : 1, getFlag(0) ? -1 : 1);
    gc->Translate(-c.x, -c.y);
    // The context would convert the bitmap at every draw: the conversion is kept for the next paint.
    // Bitmaps drawn straight into the context skip the DC's mask conversion: they are covered here.
    if (!m_drawnOf.IsSameAs(bitmap)) {
        // Holding the bitmap here keeps its shared data alive, so a later bitmap cannot be
        // mistaken for it by the comparison above.
        m_drawnOf = bitmap;
        m_drawn[0] = m_drawn[1] = wxNullGraphicsBitmap;
        m_scaled[0] = m_scaled[1] = CScaledPicture();
    }
    // The mask pass needs the alpha drawn as grey instead of the colours, so the two passes keep
    // separate bitmaps.
    const int pass = dc->isMaskMode() ? 1 : 0;
    wxGraphicsBitmap& drawn = m_drawn[pass];
    // A graphics bitmap can be used only with the renderer that made it, so a change of renderer
    // also calls for a new conversion.
    if (drawn.IsNull() || drawn.GetRenderer() != gc->GetRenderer())
        drawn = pass ? gc->CreateBitmapFromImage(alphaAsGrey(bitmap.ConvertToImage())) : gc->CreateBitmap(bitmap);
    if (!drawScaled(gc, pass, drawn, target)) gc->DrawBitmap(drawn, target.x, target.y, target.width, target.height);
    // Needed on both drawing paths, since drawScaled() leaves the identity matrix behind when it
    // succeeds.
    gc->SetTransform(saved);
}

// A picture that lands unrotated on whole device pixels is scaled once and then only copied: Cairo
// samples it the same way at that size, so the pixels do not change.
bool CGraphicImage::drawScaled(wxGraphicsContext* gc, int pass, const wxGraphicsBitmap& drawn, const CRectD& target) {
    // False means nothing was drawn and the transform is untouched, so the caller draws the bitmap
    // itself.
    wxDouble a, b, c, d, tx, ty;
    gc->GetTransform().Get(&a, &b, &c, &d, &tx, &ty);
    // The target in device pixels. With a = 2 and tx = 10, x 5 and width 50 become 20 and 100,
    // both whole; with tx = 10.5 the left edge would be 20.5 and the copy is refused.
    const double x = a * target.x + tx, y = d * target.y + ty, w = a * target.width, h = d * target.height;
    const auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
    if (b != 0 || c != 0 || !(a > 0) || !(d > 0) || !whole(x) || !whole(y) || !whole(w) || !whole(h)) return false;
    const wxSize size(int(std::lround(w)), int(std::lround(h)));
    // 2^23 pixels, such as 4096 x 2048, take 32 MiB at four bytes each. The product is formed in
    // 64 bits so that it cannot overflow.
    constexpr int64_t kMaxScaledPixels = int64_t(1) << 23;
    if (size.x <= 0 || size.y <= 0 || int64_t(size.x) * size.y > kMaxScaledPixels) return false;
    CScaledPicture& scaled = m_scaled[pass];
    const int quality = gc->GetInterpolationQuality();
    if (scaled.bitmap.IsNull() || scaled.size != size || scaled.quality != quality ||
        scaled.bitmap.GetRenderer() != gc->GetRenderer()) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.x, size.y);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            // Cairo returns a surface object even on failure, and it has to be released as well.
            cairo_surface_destroy(surface);
            return false;
        }
        cairo_t* cr = cairo_create(surface);
        {
            // The scaler uses the quality of the real context, and is destroyed before the surface
            // is flushed and handed on.
            std::unique_ptr<wxGraphicsContext> scaler(gc->GetRenderer()->CreateContextFromNativeContext(cr));
            scaler->SetInterpolationQuality(wxInterpolationQuality(quality));
            scaler->DrawBitmap(drawn, 0, 0, size.x, size.y);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        // The bitmap takes the surface over.
        scaled.bitmap = gc->GetRenderer()->CreateBitmapFromNativeBitmap(surface);
        scaled.size = size;
        scaled.quality = quality;
    }
    // x, y and the size already include the transform, so the copy is drawn under the identity
    // matrix; otherwise it would be applied twice.
    gc->SetTransform(gc->CreateMatrix());
    gc->DrawBitmap(scaled.bitmap, std::round(x), std::round(y), size.x, size.y);
    return true;
}

// The picture comes first, then, in paint modes 1 and 2 only, the outline, placeholder and margin
// guide over it.
void CGraphicImage::paint(const CPaintContext& context) {
    if (!context.dc) return;
    wxDC& dc = *context.dc;
    const CNinePointFrame frame = CMatrixD::transformFrame(context.matrix, getRotatedFrame());
    const CRectD B = frame.getBounds();
    // R is the mapped rectangle without the element's rotation, which drawRotated() adds; B bounds
    // the rotated frame and serves the outline aids and the turning centre.
    const CRectD R = positive(CMatrixD::transformRect(context.matrix, CRectD::fromCenter(getCenter(), getSize())));
    // Truncation can give 0: a width of 0.8 yields W = 0, and no variant is made.
    const int W = truncToInt(R.width), H = truncToInt(R.height);
    // A variant is a picture of the drawn size: one beyond any real target (a damaged file) is not made.
    const bool variantFits = W > 0 && H > 0 && W <= kMaxVariantSide && H <= kMaxVariantSide &&
                             int64_t(W) * H <= kMaxVariantPixels;
    if (m_bitmap && m_bitmap->IsOk() && m_bitmap->GetWidth() > 0 && m_bitmap->GetHeight() > 0) {
        // Without margins, a coloured bitmap enlarged in both directions is drawn directly, such
        // as 400 x 300 shown at 800 x 600. Shown at 200 x 150 or 800 x 200, it goes through a
        // variant of that size.
        const bool noMargins = m_margins.isZero();
        if (m_noScale && noMargins && context.unitMode == 1) {
            dc.DrawBitmap(*m_bitmap, truncToInt(B.x), truncToInt(B.y), true);
        } else if (noMargins) {
            // A grey picture always comes from a variant: the bitmap itself is in colour.
            if (isColoured() && R.width > m_bitmap->GetWidth() && R.height > m_bitmap->GetHeight())
                drawRotated(context, *m_bitmap, B, R);
            else if (variantFits)
                drawRotated(context, variant(context, W, H), B, R);
        } else if (variantFits) {
            const wxBitmap& drawn = variant(context, W, H);
            if (getRotation() != 0) drawRotated(context, drawn, R, R);
            else dc.DrawBitmap(drawn, truncToInt(R.x), truncToInt(R.y), true);
        }
    }
    if (context.paintMode != 1 && context.paintMode != 2) return;
    auto manager = vesk::getGlobal<CSkinManager>();
    CPolygonD outline;
    outline.fromFrame(frame);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // With style bit 04 the outline appears only if bit 10 is set and the element is empty;
    // without it, whenever there is no bitmap.
    if (isStyleBit04Set()) {
        if (isStyleBit10Set() && isEmpty()) {
            dc.SetPen(wxPen(manager->getFrameColour(1), 1));
            dc.DrawLines(outline.getCount(), outline.wxPoints);
        }
    } else {
        dc.SetPen(wxPen(manager->getFrameColour(0), 1));
        if (!m_bitmap) dc.DrawLines(outline.getCount(), outline.wxPoints);
    }
    if (!m_bitmap) {
        drawPlaceholder(dc, localizeWx("graphics.Image.ClickMe", "Click me!"), B, isStyleBit04Set(),
                        manager->getBitmap("22x22_ClickImage.png", true));
        return;
    }
    if (context.paintMode == 2 && !m_margins.isZero()) {
        dc.SetPen(wxPen(manager->getFrameColour(0), 1, wxPENSTYLE_DOT));
        // The margins are taken off the bounds: 200 wide with 20 left and 30 right gives a dotted
        // box 150 wide, starting 20 in.
        dc.DrawRectangle(CRectD(B.x + m_margins.left, B.y + m_margins.top, B.width - m_margins.left - m_margins.right,
                                B.height - m_margins.top - m_margins.bottom)
                             .toWxRect());
    }
}

}  // namespace graphics
