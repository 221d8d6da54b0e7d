// Nine-slice and tiled bitmap drawing into a wx DC or a wx graphics context.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/graphics.h>

#include "graphics/Geometry.h"
#include "vesk/Object.h"

namespace graphics {

class CImagePainter : public vesk::CObject {
public:
    // Quality of piece rescaling: 0 normal, 1 high.
    explicit CImagePainter(int quality) : m_quality(quality) {}

    // The opacity does not change the drawing.
    virtual void paint(const CRectD& dest, const wxBitmap& bitmap, const CScaleMargins& margins, double opacity);
    virtual void tile(const CRectD& dest, const wxBitmap& bitmap);
    // Margins as (x left, y top, width right, height bottom).
    virtual void paintNine(const wxRect& dest, const wxBitmap& bitmap, const wxRect& margins);
    virtual void tileRect(const wxRect& dest, const wxBitmap& bitmap);
    // The piece unscaled: drawScaled into its own size.
    virtual void drawAt(const wxPoint& at, const wxBitmap& bitmap, const wxRect* source, bool useMask);
    virtual void drawScaled(const wxRect& dest, const wxBitmap& bitmap, const wxRect* source, bool useMask) = 0;
    virtual void drawEdge(const wxRect& dest, const wxBitmap& bitmap, const wxRect* source, bool useMask) {
        drawScaled(dest, bitmap, source, useMask);
    }

protected:
    wxImageResizeQuality resizeQuality() const { return m_quality == 1 ? wxIMAGE_QUALITY_HIGH : wxIMAGE_QUALITY_NORMAL; }
    int m_quality;
};

class CImagePainterDC : public CImagePainter {
public:
    CImagePainterDC(wxDC* dc, int quality) : CImagePainter(quality), m_dc(dc) {}
    // Always draws with the bitmap's mask.
    void drawScaled(const wxRect& dest, const wxBitmap& bitmap, const wxRect* source, bool useMask) override;

private:
    wxDC* m_dc;
};

class CImagePainterContext : public CImagePainter {
public:
    explicit CImagePainterContext(wxGraphicsContext* gc) : CImagePainter(0), m_gc(gc) {}
    // Without a context nothing is drawn.
    void paint(const CRectD& dest, const wxBitmap& bitmap, const CScaleMargins& margins, double opacity) override;
    void tile(const CRectD& dest, const wxBitmap& bitmap) override;
    void drawScaled(const wxRect& dest, const wxBitmap& bitmap, const wxRect* source, bool useMask) override;

private:
    wxGraphicsContext* m_gc;
};

}  // namespace graphics
