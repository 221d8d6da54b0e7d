/*
 * Turns vector documents into bitmaps for scrolling credits and for page sequences that fade in
 * and out. A rolling frame is a background copy over which the tiling draws the slice of the
 * document due at the given time. The tiling renders missing grid cells through the same document
 * renderer that page frames use, and keeps some of them for later frames. Page frames pick a page
 * from the time, render it and cap its alpha. The frame functions return raw pointers that the
 * caller must delete.
 */
#include "graphics/BitmapTiling.h"

#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>

#include "graphics/EffectDC.h"
#include "vesk/Exception.h"

namespace graphics {

namespace {

// Tile rectangles are the cache key. The tolerance of 0.001 units keeps rounding in the doubles
// from making a cached tile look new.
bool sameRect(const CRectD& a, const CRectD& b) {
    return std::fabs(a.x - b.x) < 0.001 && std::fabs(a.y - b.y) < 0.001 && std::fabs(a.width - b.width) < 0.001 &&
           std::fabs(a.height - b.height) < 0.001;
}

// Strict comparisons: rectangles that merely share an edge do not overlap, so a tile just touching
// the view is neither rendered nor drawn.
bool overlaps(const CRectD& a, const CRectD& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Sizes below 1 become 1 so that the image is valid. InitAlpha makes pixels opaque, hence the
// explicit fill with 0.
wxBitmap transparent(int width, int height) {
    wxImage image(std::max(width, 1), std::max(height, 1), true);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size_t(image.GetWidth()) * size_t(image.GetHeight()), (unsigned char)0);
    return wxBitmap(image, 32);
}

}  // namespace

CGraphicBitmapTiling::CGraphicBitmapTiling(const vesk::P<CGraphicContainer>& document, const wxSize& tilePixels,
                                           const CPointD& tileUnits, int keepCount)
    : m_document(document), m_tilePixels(tilePixels), m_keep(keepCount), m_tileUnits(tileUnits) {}

CGraphicBitmapTiling::~CGraphicBitmapTiling() = default;

// The grid starts at 0,0 and has no cells at negative coordinates. New tiles go to the back of
// m_tiles, and trimming from the front waits until drawing is done, so a view may use more tiles
// than m_keep. With m_keep 0 each draw renders its tiles afresh.
void CGraphicBitmapTiling::draw(wxDC& dc, const CRectD& view) {
    const double tw = m_tileUnits.x, th = m_tileUnits.y;
    if (!(tw > 0) || !(th > 0) || m_tilePixels.x <= 0 || m_tilePixels.y <= 0) return;
    if (view.x + view.width >= 0) {
        for (int c = 0; view.x + view.width >= c * tw; ++c) {
            for (int r = 0; view.y + view.height >= r * th; ++r) {
                const CRectD rect(c * tw, r * th, tw, th);
                if (!overlaps(rect, view)) continue;
                const bool cached = std::any_of(m_tiles.begin(), m_tiles.end(),
                                                [&](const CTile& tile) { return sameRect(tile.rect, rect); });
                if (cached) continue;
                // Tiles kept from earlier draws count towards the limit as well.
                if (m_tiles.size() >= kMaxTiles)
                    throw vesk::CError(vesk::String("Cache size exceeded for CGraphicBitmapTiling"));
                auto bitmap = std::make_unique<wxBitmap>(transparent(m_tilePixels.x, m_tilePixels.y));
                renderDocumentToBitmap(*bitmap, m_document, m_tilePixels.x, m_tilePixels.y, rect);
                m_tiles.push_back(CTile{std::move(bitmap), rect});
                ++m_rendered;
            }
        }
    }
    // Pixels per unit, taken from the width and used for both axes: 200 pixels over 100 units
    // gives 2, so a tile at y 100 in a view starting at y 50 lands at pixel 100.
    const double s = m_tilePixels.x / tw;
    for (const CTile& tile : m_tiles)
        if (overlaps(tile.rect, view))
            dc.DrawBitmap(*tile.bitmap, int(s * (tile.rect.x - view.x)), int(s * (tile.rect.y - view.y)), false);
    while (m_tiles.size() > size_t(std::max(m_keep, 0))) m_tiles.erase(m_tiles.begin());
}

void renderDocumentToBitmap(wxBitmap& bitmap, const vesk::P<CGraphicContainer>& document, double width, double height,
                            const CRectD& source) {
    if (!document || !bitmap.IsOk() || !(source.width > 0) || !(source.height > 0)) return;
    // The smaller ratio wins, so the whole source fits: 1920 x 1080 for a 960 x 1080 source gives
    // min(2, 1) = 1.
    const double scale = std::min(width / source.width, height / source.height);
    CMatrixStack stack;
    stack.push(CMatrixD::scaling(scale, scale));
    stack.push(CMatrixD::translation(-source.x, -source.y));
    CEffectDC dc(bitmap);
    dc.SetLogicalFunction(wxOR);
    CPaintContext context(&dc, nullptr);
    context.targetRect = context.updateRect = CRectD(0, 0, width, height);
    context.paintMode = 0;
    context.offscreen = 0;
    context.matrix = stack.current;
    document->paintIntersecting(context, source);
}

wxBitmap* makeFrameBitmap(int width, int height, const wxBitmap* background) {
    auto* frame = new wxBitmap(transparent(width, height));
    if (background && background->IsOk()) {
        wxMemoryDC dc(*frame);
        dc.DrawBitmap(*background, 0, 0, true);
    }
    return frame;
}

wxBitmap* renderRollingFrame(CGraphicBitmapTiling* tiling, int width, int height, double duration,
                             const wxBitmap* background, const CRectD& content, const CPointD& viewSize, double time) {
    const double progress = duration > 0 ? time / duration : 0;
    // The view starts one view height above the content and ends just below it. With content from
    // 0 to 3000 and a view 1000 high, its top runs from -1000 through 1000 at half time to 3000.
    const CRectD view(content.x, content.y - viewSize.y + (content.height + viewSize.y) * progress, viewSize.x, viewSize.y);
    wxBitmap* frame = makeFrameBitmap(width, height, background);
    if (tiling) {
        wxMemoryDC dc(*frame);
        tiling->draw(dc, view);
    }
    return frame;
}

// A quarter sine wave rises at the start and falls at the end. Its peak of 270 exceeds 255, so
// full opacity comes at about 79% of the fade; halfway through it the value is 190.
unsigned char fadeAlpha(double time, double total, double fade, unsigned char maxAlpha) {
    const double half = 3.14159265358979323846 / 2;
    if (time <= fade) return (unsigned char)std::min(270 * std::sin(half * time / fade), double(maxAlpha));
    if (total - time <= fade) return (unsigned char)std::min(270 * std::sin(half * (total - time) / fade), double(maxAlpha));
    return maxAlpha;
}

// Caps alpha instead of scaling it: with limit 100, 255 becomes 100 but 60 stays 60.
wxBitmap* limitAlpha(const wxBitmap& bitmap, unsigned char limit) {
    wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha()) image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    for (size_t k = 0, n = size_t(image.GetWidth()) * size_t(image.GetHeight()); k < n; ++k)
        alpha[k] = std::min(alpha[k], limit);
    return new wxBitmap(image, -1);
}

wxBitmap* renderPageFrame(const std::vector<vesk::P<CGraphicContainer>>& pages, const wxBitmap* background,
                          const wxString& backgroundType, double duration, int width, int height, double time,
                          int maxAlpha) {
    const size_t n = pages.size();
    // Without pages or length no page is due (the page count would never be reached).
    if (n == 0 || !(duration > 0) || !std::isfinite(time) || width <= 0 || height <= 0) return nullptr;
    const double pageDuration = duration / double(n);
    const double fade = pageDuration / 5 * 0.5;
    double t = time;
    size_t i = 0;
    if (t > pageDuration) {
        const double whole = std::floor(t / pageDuration);
        // Bounded by n before the conversion, since a huge time would not fit size_t. Three pages
        // in 30 give 10 per page: time 25 shows page index 2 at t 5, time 30 steps back to index 2
        // at t 10, and time 31 yields null.
        i = size_t(std::min(whole, double(n)));
        t -= double(i) * pageDuration;
        // Exactly on a page's end still shows that page.
        if (t <= 0 && i > 0) {
            --i;
            t += pageDuration;
        }
    }
    if (i >= n) return nullptr;
    wxBitmap rendered = transparent(width, height);
    // The first page's box serves the whole sequence, so pages share one scale and origin.
    const CRectD source = pages[0]->hasContentBox() ? pages[0]->getContentBox() : pages[0]->getBoundingBox();
    renderDocumentToBitmap(rendered, pages[i], width, height, source);
    const unsigned char limit = (unsigned char)std::clamp(maxAlpha, 0, 255);
    // Over a background the page fades up to 255 and maxAlpha has no effect; the transparent type
    // ignores the background and caps at maxAlpha.
    if (backgroundType != "bt_transparent") {
        wxBitmap* frame = makeFrameBitmap(width, height, background);
        std::unique_ptr<wxBitmap> faded(limitAlpha(rendered, fadeAlpha(t, pageDuration, fade, 255)));
        {
            wxMemoryDC dc(*frame);
            dc.DrawBitmap(*faded, 0, 0, true);
        }
        return frame;
    }
    return limitAlpha(rendered, fadeAlpha(t, pageDuration, fade, limit));
}

}  // namespace graphics
