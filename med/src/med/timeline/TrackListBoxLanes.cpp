/*
 * Lays out and draws the strips that rows stack in lanes. A row passes the times of its items to
 * assignLanes, stores the lanes it gets back and hands the highest one to applyHeight. When an
 * item is drawn or hit, laneRect turns its mapped rectangle and lane into pixels, and resizeEdgeAt
 * tests the ends of that rectangle. renderStrip builds the strip's bitmap in a wxImage, first the
 * background through CImageOrPainter, then the label through composeOver, so that alpha survives.
 */
#include "med/timeline/TrackListBoxLanes.h"

#include <wx/brush.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <algorithm>
#include <memory>

#include "graphics/ImagePainter.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/controls/DynamicRowListBox.h"

namespace med::lanes {

namespace {

// Pixels from an end that still count as that end, the limit included.
constexpr int kEdgeZone = 8;
constexpr int kHiddenLane = 4;

// Paints into an image the way an OR blit onto a cleared 32-bit bitmap would: colour and alpha of the
// pieces land as they are, which a wx DC on GTK cannot do for the alpha channel.
class CImageOrPainter : public graphics::CImagePainter {
public:
    // The target must already have an alpha channel and must outlive the painter, which keeps only
    // a reference.
    explicit CImageOrPainter(wxImage& target) : CImagePainter(0), m_target(target) {}

    void drawScaled(const wxRect& dest, const wxBitmap& bitmap, const wxRect* source, bool) override {
        if (dest.width <= 0 || dest.height <= 0 || !bitmap.IsOk()) return;
        wxImage piece = bitmap.ConvertToImage();
        if (source) {
            // Only the part of the source inside the bitmap is used, and that part is then
            // stretched over the whole destination.
            const wxRect inside = source->Intersect(wxRect(0, 0, piece.GetWidth(), piece.GetHeight()));
            if (inside.IsEmpty()) return;
            piece = piece.GetSubImage(inside);
        }
        if (piece.GetWidth() != dest.width || piece.GetHeight() != dest.height)
            piece = piece.Scale(dest.width, dest.height, resizeQuality());
        // Straight over the buffers: the image's pixel getters check and index at every call.
        const unsigned char* from = piece.GetData();
        const unsigned char* fromAlpha = piece.HasAlpha() ? piece.GetAlpha() : nullptr;
        const int pw = piece.GetWidth();
        const int w = m_target.GetWidth(), h = m_target.GetHeight();
        unsigned char* rgb = m_target.GetData();
        unsigned char* a = m_target.GetAlpha();
        const int x0 = std::max(0, dest.x), x1 = std::min(w, dest.x + dest.width);
        for (int y = std::max(0, dest.y); y < std::min(h, dest.y + dest.height); ++y) {
            // With a positive dest.x the first row wraps below zero here; adding x, which is at
            // least dest.x, brings the index back into the piece.
            const size_t source = size_t(y - dest.y) * pw - dest.x;
            for (int x = x0; x < x1; ++x) {
                unsigned char* p = rgb + 3 * (size_t(y) * w + x);
                const unsigned char* q = from + 3 * (source + x);
                p[0] |= q[0];
                p[1] |= q[1];
                p[2] |= q[2];
                // A piece without alpha counts as opaque. On the zeroed image of renderStrip the
                // OR simply copies the piece.
                a[size_t(y) * w + x] |= fromAlpha ? fromAlpha[source + x] : 255;
            }
        }
    }

private:
    wxImage& m_target;
};

// Blends the layer by its own alpha and clips it to the target, which must have an alpha channel.
// Adding 127 rounds to the nearest value: colour 200 at alpha 128 over 100 gives (25600 + 12700 +
// 127) / 255 = 150.
void composeOver(wxImage& target, const wxImage& layer, int left, int top) {
    const int w = target.GetWidth(), h = target.GetHeight(), lw = layer.GetWidth();
    const unsigned char* from = layer.GetData();
    const unsigned char* fromAlpha = layer.HasAlpha() ? layer.GetAlpha() : nullptr;
    unsigned char* rgb = target.GetData();
    unsigned char* alpha = target.GetAlpha();
    for (int y = std::max(0, top); y < std::min(h, top + layer.GetHeight()); ++y)
        for (int x = std::max(0, left); x < std::min(w, left + lw); ++x) {
            const size_t l = size_t(y - top) * lw + size_t(x - left), t = size_t(y) * w + x;
            const int la = fromAlpha ? fromAlpha[l] : 255;
            if (la == 0) continue;
            for (int c = 0; c < 3; ++c)
                rgb[3 * t + c] = (unsigned char)((from[3 * l + c] * la + rgb[3 * t + c] * (255 - la) + 127) / 255);
            alpha[t] = (unsigned char)(la + (alpha[t] * (255 - la) + 127) / 255);
        }
}

}  // namespace

int laneHeight() { return scaleForDpi(18); }

wxRect laneRect(const graphics::CRectD& mapped, int lane) {
    int width = int(mapped.width);
    if (width <= 2) width = 3;
    return wxRect(int(mapped.x), int(mapped.y) + lane * laneHeight(), width, laneHeight());
}

// The rectangle is a copy, so cutting off the part left of zero stays local. With x -30, width 100
// and a clip starting at 0, it becomes x 0, width 70, and the right end is still found at 70.
int resizeEdgeAt(wxRect rect, int x, int y, const SRowDrawContext& context) {
    if (rect.x < 0) {
        rect.width = rect.width + rect.x - context.clipRect.x;
        rect.x = 0;
    }
    if (y < rect.y || y > rect.y + rect.height) return 0;
    const int fromRight = rect.x + rect.width - x;
    // Tested before the left end, so a strip only 3 pixels wide can be dragged by its right end
    // alone.
    if (fromRight >= 0 && fromRight <= kEdgeZone) return 1;
    const int fromLeft = x - rect.x;
    if (fromLeft >= 0 && fromLeft <= kEdgeZone) return -1;
    return 0;
}

// The caller owns the returned bitmap; a width or height of zero or less gives null.
wxBitmap* renderStrip(const wxBitmap& background, int width, int height, double duration, const wxString& text) {
    if (width <= 0 || height <= 0) return nullptr;
    wxImage image(width, height, true);
    image.InitAlpha();
    // InitAlpha leaves the image opaque, and an OR onto 255 could never make a pixel transparent
    // again.
    std::fill_n(image.GetAlpha(), size_t(width) * height, 0);
    CImageOrPainter painter(image);
    painter.paint(graphics::CRectD(0, 0, width, height), background, graphics::CScaleMargins::fromInts(8, 8, 8, 8),
                  1.0);
    std::unique_ptr<wxBitmap> label(renderDurationLabel(duration, 0, text, width - 8, false));
    if (label && label->IsOk()) {
        const int labelWidth = label->GetWidth();
        // An x equal to the width puts the label wholly outside, where composeOver draws nothing.
        // A 40 pixel label on a 45 pixel strip is dropped this way, while a 60 pixel label on a 50
        // pixel strip is drawn at 4 and cut at the right.
        int x = 4;
        // A label that does not fit a short strip is left out, unless it is long anyway.
        if (labelWidth <= 49 && width < labelWidth + 8) x = width;
        composeOver(image, label->ConvertToImage(), x, (height - label->GetHeight()) / 2);
    }
    return new wxBitmap(image, 32);
}

void drawSelectionFrame(wxDC& dc, const wxRect& rect) {
    if (rect.width < 1) return;
    const auto& skin = vesk::getGlobal<CSkinManager>();
    dc.SetPen(wxPen(skin ? skin->getColour(17) : *wxBLACK, 2, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(rect, 1);
}

// Spans 0 to 5, 5 to 8 and 6 to 9 get lanes 0, 1 and 0: the second touches the first at 5, the
// third is clear of it. The result is 1, and an empty list gives 0.
int assignLanes(std::vector<SSpan>& spans) {
    // A span not placed yet holds this lane too, so lanes 0 to 3 are tested only against spans
    // placed earlier in the order.
    for (auto& span : spans) span.lane = kHiddenLane;
    auto overlap = [](const SSpan& i, const SSpan& j) {
        const double m = i.from, o = i.to, l = j.from, h = j.to;
        return (l >= m && l <= o) || (h >= m && h <= o) || (l <= m && h >= m) || (l <= o && h >= o);
    };
    int maxLane = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].hidden) continue;
        int g = 0;
        for (;; ++g) {
            maxLane = std::max(maxLane, g);
            bool taken = false;
            for (size_t j = 0; j < spans.size() && !taken; ++j)
                taken = j != i && spans[j].lane == g && overlap(spans[i], spans[j]);
            if (!taken) break;
        }
        spans[i].lane = g;
    }
    return maxLane;
}

void drawAll(CDynamicRowListBoxRowImpl& row, wxDC& dc, const SRowDrawContext& context) {
    SRowDrawContext everything = context;
    everything.visibleFrom = 0;
    everything.visibleTo = 0;
    // The qualified name bypasses the virtual call. A row whose own draw leads here would
    // otherwise call itself without end.
    row.CDynamicRowListBoxRowImpl::draw(dc, everything);
}

// Lanes count from 0, so a highest lane of 2 gives three lane heights. A row outside a list box
// only gets its height.
void applyHeight(CDynamicRowListBoxRowImpl& row, int maxLane) {
    row.setHeight(maxLane * laneHeight() + laneHeight());
    if (CDynamicRowListBox* box = row.getListBox()) box->Refresh(true);
}

}  // namespace med::lanes
