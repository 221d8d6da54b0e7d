// Rendering documents into bitmaps: a region at a uniform scale, a cache of tiles over tall documents
// (rolling credits) and the frames of rolling credits and page sequences.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>

#include <memory>
#include <vector>

#include "graphics/GraphicContainer.h"

namespace graphics {

class CGraphicBitmapTiling {
public:
    // More tiles than this in one draw raise.
    static constexpr size_t kMaxTiles = 40;

    CGraphicBitmapTiling(const vesk::P<CGraphicContainer>& document, const wxSize& tilePixels, const CPointD& tileUnits,
                         int keepCount);
    ~CGraphicBitmapTiling();
    CGraphicBitmapTiling(const CGraphicBitmapTiling&) = delete;
    CGraphicBitmapTiling& operator=(const CGraphicBitmapTiling&) = delete;

    // Renders the missing tiles of the view, draws the visible ones, keeps the newest keepCount.
    void draw(wxDC& dc, const CRectD& view);
    int getTileCount() const { return int(m_tiles.size()); }
    // Tiles rendered since the tiling was made.
    int getRenderedCount() const { return m_rendered; }
    CRectD getTileRect(int index) const { return m_tiles[size_t(index)].rect; }

private:
    struct CTile {
        std::unique_ptr<wxBitmap> bitmap;
        CRectD rect;
    };

    std::vector<CTile> m_tiles;
    vesk::P<CGraphicContainer> m_document;
    wxSize m_tilePixels;
    int m_keep;
    CPointD m_tileUnits;
    int m_rendered = 0;
};

// The source part of the document at the largest scale that fits width x height; the rest of the
// bitmap is left as it was.
void renderDocumentToBitmap(wxBitmap& bitmap, const vesk::P<CGraphicContainer>& document, double width, double height,
                            const CRectD& source);
// New bitmaps the caller owns.
wxBitmap* makeFrameBitmap(int width, int height, const wxBitmap* background);
wxBitmap* renderRollingFrame(CGraphicBitmapTiling* tiling, int width, int height, double duration,
                             const wxBitmap* background, const CRectD& content, const CPointD& viewSize, double time);
// Null past the last page, and without pages or length.
wxBitmap* renderPageFrame(const std::vector<vesk::P<CGraphicContainer>>& pages, const wxBitmap* background,
                          const wxString& backgroundType, double duration, int width, int height, double time,
                          int maxAlpha);
unsigned char fadeAlpha(double time, double total, double fade, unsigned char maxAlpha);
wxBitmap* limitAlpha(const wxBitmap& bitmap, unsigned char limit);

}  // namespace graphics
