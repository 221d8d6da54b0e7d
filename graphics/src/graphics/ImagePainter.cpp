/*
 * Draws a bitmap into a rectangle, either as nine pieces set off by margins or as repeated tiles.
 * The public calls cut the work into pieces, and each piece ends in the virtual drawScaled, which
 * the DC and the graphics context versions implement in their own way. The DC version rescales a
 * piece itself before drawing it, while the context version leaves the scaling to the context. The
 * context version also wraps a whole call in a saved state, because the drawing modes it sets must
 * not reach the caller's later drawing.
 */
#include "graphics/ImagePainter.h"

#include <algorithm>

namespace graphics {

namespace {

// The piece of the bitmap a source rectangle names, clipped to the bitmap.
wxBitmap pieceOf(const wxBitmap& bitmap, const wxRect* source) {
    // A null source means the whole bitmap. A source that misses the bitmap gives an invalid
    // bitmap, which the callers test with IsOk before drawing.
    if (!source) return bitmap;
    const wxRect clipped = source->Intersect(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
    if (clipped.width <= 0 || clipped.height <= 0) return wxBitmap();
    return bitmap.GetSubBitmap(clipped);
}

}  // namespace

void CImagePainter::paint(const CRectD& dest, const wxBitmap& bitmap, const CScaleMargins& margins, double) {
    // The wxRect only carries the four margins: its width and height fields hold the right and
    // bottom margins, not a size. Fractions are cut off.
    paintNine(dest.toWxRect(), bitmap, wxRect(int(margins.left), int(margins.top), int(margins.right), int(margins.bottom)));
}

void CImagePainter::tile(const CRectD& dest, const wxBitmap& bitmap) { tileRect(dest.toWxRect(), bitmap); }

void CImagePainter::paintNine(const wxRect& dest, const wxBitmap& bitmap, const wxRect& margins) {
    if (!bitmap.IsOk() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0) return;
    const int Dx = dest.x, Dy = dest.y, Dw = dest.width, Dh = dest.height;
    int L = margins.x, T = margins.y, R = margins.width, M = margins.height;
    wxBitmap B = bitmap;
    int bw = B.GetWidth(), bh = B.GetHeight();
    const bool zero = L == 0 && T == 0 && R == 0 && M == 0;
    // Without margins there is nothing to slice: the bitmap is copied when the sizes match and
    // stretched as one piece otherwise.
    if (Dw == bw && Dh == bh && zero) return drawAt(wxPoint(Dx, Dy), B, nullptr, true);
    if (zero) return drawScaled(dest, B, nullptr, true);
    // When the box is smaller than the bitmap on either side, the bitmap is shrunk first and the
    // margins with it. For a 200 x 100 bitmap in a 300 x 50 box the aspect is 2 and h1 is 50, so
    // the bitmap becomes 100 x 50 and a left margin of 20 becomes 10.
    if (Dw < bw || Dh < bh) {
        const double aspect = double(bw) / double(bh);
        const int w1 = std::min(bw, Dw), h1 = std::min(bh, Dh);
        const wxSize size = aspect > 1 ? wxSize(int(aspect * h1), h1) : wxSize(w1, int(w1 / aspect));
        if (size.x <= 0 || size.y <= 0) return;
        const wxImage scaled = B.ConvertToImage().Scale(size.x, size.y, resizeQuality());
        const double sx = double(size.x) / bw, sy = double(size.y) / bh;
        L = int(L * sx);
        R = int(R * sx);
        T = int(T * sy);
        M = int(M * sy);
        B = wxBitmap(scaled);
        bw = B.GetWidth();
        bh = B.GetHeight();
    }
    // Size of the middle piece. It is zero or negative when the margins use up the bitmap, and the
    // tests below then leave out the strips that depend on it.
    const int cw = bw - L - R, ch = bh - T - M;
    auto corner = [&](int sx, int sy, int w, int h, int x, int y) {
        if (w <= 0 || h <= 0) return;
        const wxRect source(sx, sy, w, h);
        drawAt(wxPoint(x, y), B, &source, false);
    };
    // Corners keep their pixel size. The side strips stretch only in height, the top and bottom
    // strips only in width, and the centre in both.
    corner(0, 0, L, T, Dx, Dy);
    corner(L + cw, 0, R, T, Dx + Dw - R, Dy);
    corner(L + cw, T + ch, R, M, Dx + Dw - R, Dy + Dh - M);
    corner(0, T + ch, L, M, Dx, Dy + Dh - M);
    const int innerH = Dh - T - M, innerW = Dw - L - R;
    if (L > 0 && ch > 0 && innerH > 0) {
        const wxRect source(0, T, L, ch);
        drawScaled(wxRect(Dx, Dy + T, L, innerH), B, &source, false);
    }
    if (R > 0 && ch > 0 && innerH > 0) {
        const wxRect source(L + cw, T, R, ch);
        drawScaled(wxRect(Dx + Dw - R, Dy + T, R, innerH), B, &source, false);
    }
    if (cw > 0 && T > 0 && innerW > 0) {
        const wxRect source(L, 0, cw, T);
        drawEdge(wxRect(Dx + L, Dy, innerW, T), B, &source, false);
    }
    if (cw > 0 && M > 0 && innerW > 0) {
        const wxRect source(L, T + ch, cw, M);
        drawEdge(wxRect(Dx + L, Dy + Dh - M, innerW, M), B, &source, false);
    }
    if (cw > 0 && ch > 0 && innerW > 0 && innerH > 0) {
        const wxRect source(L, T, cw, ch);
        drawScaled(wxRect(Dx + L, Dy + T, innerW, innerH), B, &source, false);
    }
}

void CImagePainter::tileRect(const wxRect& dest, const wxBitmap& bitmap) {
    if (dest.width <= 0 || dest.height <= 0 || !bitmap.IsOk()) return;
    const int bw = bitmap.GetWidth(), bh = bitmap.GetHeight();
    // A bitmap without pixels would never advance the loops.
    if (bw <= 0 || bh <= 0) return;
    for (int y = dest.y; y < dest.y + dest.height; y += bh)
        for (int x = dest.x; x < dest.x + dest.width; x += bw) {
            // The last column and row are cut to the space left: a 40 pixel tile in a width of 100
            // is drawn at 0, 40 and 80, the last time only 20 pixels wide.
            const wxRect source(0, 0, std::min(bw, dest.x + dest.width - x), std::min(bh, dest.y + dest.height - y));
            drawAt(wxPoint(x, y), bitmap, &source, false);
        }
}

void CImagePainter::drawAt(const wxPoint& at, const wxBitmap& bitmap, const wxRect* source, bool useMask) {
    const wxBitmap piece = pieceOf(bitmap, source);
    if (!piece.IsOk()) return;
    // The target has the piece's own size, so the drawScaled versions draw it without scaling.
    drawScaled(wxRect(at.x, at.y, piece.GetWidth(), piece.GetHeight()), piece, nullptr, useMask);
}

void CImagePainterDC::drawScaled(const wxRect& dest, const wxBitmap& bitmap, const wxRect* source, bool) {
    if (!m_dc || dest.width <= 0 || dest.height <= 0) return;
    const wxBitmap piece = pieceOf(bitmap, source);
    if (!piece.IsOk()) return;
    // An exact fit skips the conversion to an image and back.
    if (piece.GetWidth() == dest.width && piece.GetHeight() == dest.height) {
        m_dc->DrawBitmap(piece, dest.x, dest.y, true);
        return;
    }
    const wxImage scaled = piece.ConvertToImage().Scale(dest.width, dest.height, resizeQuality());
    m_dc->DrawBitmap(wxBitmap(scaled), dest.x, dest.y, true);
}

void CImagePainterContext::paint(const CRectD& dest, const wxBitmap& bitmap, const CScaleMargins& margins,
                                 double opacity) {
    if (!m_gc) return;
    m_gc->PushState();
    m_gc->SetAntialiasMode(wxANTIALIAS_NONE);
    // Smooth scaling is used only for a picture drawn whole. Nine separate pieces are drawn
    // without interpolation, which would blend pixels at the edges where they meet.
    m_gc->SetInterpolationQuality(margins.isZero() ? wxINTERPOLATION_BEST : wxINTERPOLATION_NONE);
    CImagePainter::paint(dest, bitmap, margins, opacity);
    m_gc->PopState();
}

void CImagePainterContext::tile(const CRectD& dest, const wxBitmap& bitmap) {
    if (!m_gc) return;
    m_gc->PushState();
    m_gc->SetAntialiasMode(wxANTIALIAS_NONE);
    m_gc->SetInterpolationQuality(wxINTERPOLATION_NONE);
    CImagePainter::tile(dest, bitmap);
    m_gc->PopState();
}

void CImagePainterContext::drawScaled(const wxRect& dest, const wxBitmap& bitmap, const wxRect* source, bool) {
    if (!m_gc || dest.width <= 0 || dest.height <= 0) return;
    const wxBitmap piece = pieceOf(bitmap, source);
    if (!piece.IsOk()) return;
    // The context scales the piece with the interpolation set in paint or tile, so the painter's
    // resize quality plays no part here.
    m_gc->DrawBitmap(piece, dest.x, dest.y, dest.width, dest.height);
}

}  // namespace graphics
