/*
 * Paints the editor's slides, strips and labels into bitmaps, and does the geometry behind Ken
 * Burns movements and preview sizes. The functions that return a bitmap pointer allocate a new
 * bitmap and hand it to the caller. Colours, fonts and plates come from the global skin manager,
 * which also keeps prepared pictures between calls, while thread-local caches hold the last
 * picture's pixels and measured text extents. A slide frame is built from the bottom up:
 * background, shadow bands, then the picture or its Ken Burns view. Ken Burns values pass through
 * the quillmere conversions between stored triples and rectangles, so those two directions must
 * stay inverse to each other.
 */
#include "med/timeline/RenderingHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/window.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/project/KenBurnsParams.h"
#include "med/project/ProjectParts.h"
#include "graphics/PhotoLoading.h"
#include "med/services/SkinManager.h"
#include "quillmere/KenBurns.h"

namespace med {

namespace {

// The working width of backgrounds and slide frames. Heights follow from it by the aspect ratio,
// so a ratio of 1.5 gives 2000 x 1333.
constexpr int kBackgroundWidth = 2000;

// Blends a colour over the image's pixels where the mask image (drawn in white on black) is lit.
void blendMask(wxImage& target, const wxImage& mask, const wxColour& colour, int opacity) {
    // Only the area both images share is blended, so a mask of another size cannot lead outside
    // either buffer.
    const int w = std::min(target.GetWidth(), mask.GetWidth()), h = std::min(target.GetHeight(), mask.GetHeight());
    unsigned char* dst = target.GetData();
    const unsigned char* m = mask.GetData();
    const int tw = target.GetWidth(), mw = mask.GetWidth();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The mask is white on black, so its red channel alone gives the strength. At opacity
            // 60 a full 255 becomes 153, and white over a value of 100 gives (100 * 102 + 255 *
            // 153) / 255 = 193.
            const int a = m[(size_t(y) * mw + x) * 3] * opacity / 100;
            if (!a) continue;
            unsigned char* p = dst + (size_t(y) * tw + x) * 3;
            p[0] = (unsigned char)((p[0] * (255 - a) + colour.Red() * a) / 255);
            p[1] = (unsigned char)((p[1] * (255 - a) + colour.Green() * a) / 255);
            p[2] = (unsigned char)((p[2] * (255 - a) + colour.Blue() * a) / 255);
        }
}

// Draws a white outline on black for blendMask to read as strength. The DC has its own block so
// that the bitmap is released from it before the conversion to an image.
wxImage roundedFrameMask(int width, int height, int penWidth, int inset) {
    wxBitmap bitmap(width, height, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(*wxWHITE, penWidth));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRoundedRectangle(inset, inset, width - 2 * inset, height - 2 * inset, 5);
    }
    return bitmap.ConvertToImage();
}

}  // namespace

double projectAspectRatio() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    return app ? app->getAspectRatioValue() : 4.0 / 3.0;
}

wxBitmap* renderBackgroundBitmap(int kind, double aspect, const wxString& picturePath, const wxColour& colour) {
    // Written as a negation so that a ratio that is not a number is refused along with zero and
    // negative ones.
    if (!(aspect > 0)) return nullptr;
    const int height = std::max(1, int(kBackgroundWidth / aspect));
    if (kind == 0) {
        // A missing or unreadable picture gives no background, not wx's error box.
        if (picturePath.empty() || !wxFileName::FileExists(picturePath)) return nullptr;
        wxImage picture;
        {
            // Silences wx's log only while the file loads; messages come through again once the
            // block ends.
            wxLogNull quiet;
            if (!picture.LoadFile(picturePath) || !picture.IsOk()) return nullptr;
        }
        // The scale comes from the width alone, so the picture always spans the frame and only its
        // height can differ from it.
        const double scale = double(kBackgroundWidth) / picture.GetWidth();
        picture.Rescale(kBackgroundWidth, std::max(1, int(picture.GetHeight() * scale)), wxIMAGE_QUALITY_HIGH);
        wxImage out(kBackgroundWidth, height);
        // The offset is negative for a picture taller than the frame, which cuts it equally at top
        // and bottom: 4000 x 3000 at ratio 2 becomes 2000 x 1500 on a height of 1000, pasted at
        // -250. A shorter picture leaves black bands, because the image starts out cleared.
        out.Paste(picture, 0, (height - picture.GetHeight()) / 2);
        return new wxBitmap(out);
    }
    if (kind == 1) {
        // Not cleared first, since the next step fills every pixel.
        wxImage out(kBackgroundWidth, height, false);
        out.SetRGB(wxRect(0, 0, kBackgroundWidth, height), colour.Red(), colour.Green(), colour.Blue());
        return new wxBitmap(out);
    }
    if (kind == 2) {
        // Raises the skin manager's error when the skin lacks the file.
        auto tinted = vesk::getGlobal<CSkinManager>()->getTintedBitmap("gradient.png", colour);
        wxImage image = tinted->getBitmap().ConvertToImage();
        // Stretched to the frame in both directions without keeping its proportions, unlike the
        // picture of kind 0.
        image.Rescale(kBackgroundWidth, height, wxIMAGE_QUALITY_HIGH);
        return new wxBitmap(image);
    }
    return nullptr;
}

// Works in two passes: the label is first composed and measured on a throwaway DC, then drawn into
// a coverage picture from which colour and alpha of the result are worked out pixel by pixel.
wxBitmap* renderDurationLabel(double duration, int, const wxString& text, int maximumWidth, bool outlined) {
    auto& skin = vesk::getGlobal<CSkinManager>();
    const wxFont font = skin->getFont(11);
    const wxColour textColour = skin->getColour(45), outline = skin->getColour(46);
    wxString label = wxString::Format("%2.1fs", duration);
    // A memory DC needs a bitmap selected before it can measure text; one pixel is enough.
    wxBitmap probe(1, 1, 24);
    wxMemoryDC measure(probe);
    measure.SetFont(font);
    if (!text.empty()) {
        // Keeps back the width of two ellipses and 16 pixels. With a maximum of 200 and dots 9
        // wide, 166 pixels remain for the line.
        const int room = maximumWidth - 2 * measure.GetTextExtent("...").x - 16;
        wxString line;
        bool more = false;
        for (size_t i = 0; i < text.size(); ++i) {
            // The whole line is measured with the next character added, not character by
            // character, so kerning counts. A line break ends the line too, as the label has just
            // one.
            if (measure.GetTextExtent(line + text[i]).x > room || text[i] == '\n') {
                more = true;
                break;
            }
            line += text[i];
        }
        if (more && !line.empty()) line = line.substr(0, line.size() - 1) + "...";
        // When not even the first character fits, the line is empty and the label stays the bare
        // duration, without a dangling dash.
        if (!line.empty()) label += " - " + line;
    }
    const wxSize extent = measure.GetTextExtent(label);
    measure.SelectObject(wxNullBitmap);
    const int pad = outlined ? 2 : 0;
    wxImage image(extent.x + 2 * pad, extent.y + 2 * pad);
    image.InitAlpha();
    memset(image.GetAlpha(), 0, size_t(image.GetWidth()) * image.GetHeight());
    // The text drawn white on black gives its coverage; the outline is the coverage grown by one pixel.
    wxBitmap coverage(image.GetWidth(), image.GetHeight(), 24);
    {
        wxMemoryDC dc(coverage);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        dc.SetFont(font);
        dc.SetTextForeground(*wxWHITE);
        // The text starts at the padding, so that the outline has room on all sides and is not cut
        // at the bitmap's edge.
        dc.DrawText(label, pad, pad);
    }
    const wxImage cover = coverage.ConvertToImage();
    const int w = image.GetWidth(), h = image.GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Takes the strongest coverage among the pixel and its eight neighbours; without an
            // outline it stays the pixel's own.
            int c = cover.GetRed(x, y), grown = c;
            if (outlined)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < w && ny < h) grown = std::max(grown, int(cover.GetRed(nx, ny)));
                    }
            // A pixel belongs to the text when its coverage is at least half the strongest nearby.
            // With 255 next to it, 200 takes the text colour and 60 the outline colour. Without an
            // outline both values are equal, so each covered pixel takes the text colour.
            const wxColour& colour = c >= grown / 2 && c > 0 ? textColour : outline;
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            // With an outline the grown coverage is the alpha, so the text's soft edges lie on a
            // solid outline and not on whatever is behind the label.
            image.SetAlpha(x, y, (unsigned char)(outlined ? grown : c));
        }
    return new wxBitmap(image);
}

// Builds the strip in layers whose order matters: picture copies with their seams, the two frame
// lines, the label, and last the transparent corners, which cut through everything below. Without
// a usable picture the strip is black.
wxBitmap* renderItemStrip(const wxBitmap* picture, int width, int height, double duration) {
    width = std::max(1, width);
    height = std::max(1, height);
    wxImage strip(width, height);
    if (picture && picture->IsOk() && picture->GetHeight() > 0) {
        wxImage source = picture->ConvertToImage();
        // The width one copy would have at the strip's height. A 400 x 300 picture on a 500 x 90
        // strip fits at 120, so four copies go in, each widened to 125.
        const int fittedWidth = std::max(1, int(double(source.GetWidth()) * height / source.GetHeight()));
        const int copies = std::max(1, width / fittedWidth);
        // Each copy is widened so that the copies together fill the width.
        for (int k = 0; k < copies; ++k) {
            // Both edges come from the same formula, so each copy starts exactly where the one
            // before ends. A width of 100 with three copies gives the edges 0, 33, 66 and 100,
            // with no gap from rounding.
            const int x0 = k * width / copies, x1 = (k + 1) * width / copies;
            wxImage copy = source.Scale(std::max(1, x1 - x0), height, wxIMAGE_QUALITY_NORMAL);
            strip.Paste(copy, x0, 0);
            if (k > 0)
                for (int y = 0; y < height; ++y) {
                    // Draws the seam between two copies at 90 percent: a dark column on the end of
                    // the left copy and a light one on the start of the right. A value of 100
                    // becomes 10 and 239.
                    const auto blend = [&](int x, int v) {
                        if (x < 0 || x >= width) return;
                        const int a = 90 * 255 / 100;
                        strip.SetRGB(x, y, (unsigned char)((strip.GetRed(x, y) * (255 - a) + v * a) / 255),
                                     (unsigned char)((strip.GetGreen(x, y) * (255 - a) + v * a) / 255),
                                     (unsigned char)((strip.GetBlue(x, y) * (255 - a) + v * a) / 255));
                    };
                    blend(x0 - 1, 0);
                    blend(x0, 255);
                }
        }
    }
    // The wide white line goes first and the thin black one on top of it; the other way round the
    // white could cover the black.
    blendMask(strip, roundedFrameMask(width, height, 3, 1), *wxWHITE, 60);
    blendMask(strip, roundedFrameMask(width, height, 1, 2), *wxBLACK, 60);
    // With no text given, the maximum width of 0 is never looked at.
    std::unique_ptr<wxBitmap> label(renderDurationLabel(duration, 0, wxString(), 0, true));
    wxBitmap out(strip);
    // The label needs 4 pixels free on either side; on a narrower strip it is left out rather than
    // cut.
    if (label && width >= label->GetWidth() + 8) {
        wxMemoryDC dc(out);
        dc.DrawBitmap(*label, 4, 4, true);
    }
    // Round the corners: what lies outside a radius-5 corner becomes transparent.
    wxImage rounded = out.ConvertToImage();
    // A picture with its own transparency brings an alpha channel along.
    if (!rounded.HasAlpha()) rounded.InitAlpha();
    const int r = 5;
    for (int cy = 0; cy < std::min(r, height); ++cy)
        for (int cx = 0; cx < std::min(r, width); ++cx) {
            // Distance from the pixel's centre to the centre of the corner's circle. At (0, 0) it
            // is 4.5 both ways, 40.5 squared, more than 25, so the pixel is cleared; at (1, 1) it
            // is 24.5 and the pixel stays. One corner is worked out and mirrored to the other
            // three.
            const double dx = r - cx - 0.5, dy = r - cy - 0.5;
            if (dx * dx + dy * dy <= double(r * r)) continue;
            rounded.SetAlpha(cx, cy, 0);
            rounded.SetAlpha(width - 1 - cx, cy, 0);
            rounded.SetAlpha(cx, height - 1 - cy, 0);
            rounded.SetAlpha(width - 1 - cx, height - 1 - cy, 0);
        }
    return new wxBitmap(rounded);
}

wxSize numberLabelExtent(wxDC& dc, const wxString& text, const wxFont& font) {
    // Each measure lays the text out again; a timeline's few number texts repeat on every paint.
    struct SCache {
        wxFont font;
        wxSize ppi;
        std::map<wxString, wxSize> extents;
    };
    // One cache per thread, so no lock is needed. It serves a single font and resolution at a
    // time, and a change of either empties it, because the stored extents would no longer hold.
    static thread_local SCache cache;
    const wxSize ppi = dc.GetPPI();
    if (!cache.font.IsOk() || !(cache.font == font) || cache.ppi != ppi) {
        cache.font = font;
        cache.ppi = ppi;
        cache.extents.clear();
    }
    if (auto found = cache.extents.find(text); found != cache.extents.end()) return found->second;
    // Bounds the memory by starting over; texts still in use are simply measured again.
    if (cache.extents.size() >= 4096) cache.extents.clear();
    const wxFont previous = dc.GetFont();
    dc.SetFont(font);
    const wxSize extent = dc.GetTextExtent(text);
    // Puts the caller's font back, so a miss leaves the DC as a hit does. A DC that had no valid
    // font keeps the new one.
    if (previous.IsOk()) dc.SetFont(previous);
    cache.extents.emplace(text, extent);
    return extent;
}

// Leaves the font and text colour set on the DC. The plate is drawn before the text, which would
// otherwise be hidden, and when there is none the text stands alone.
void drawNumberLabel(wxDC& dc, const wxString& text, const wxFont& font, const wxColour& colour, const wxPoint& point) {
    const wxSize extent = numberLabelExtent(dc, text, font);
    dc.SetFont(font);
    dc.SetTextForeground(colour);
    const int pad = scaleForDpi(4);
    if (auto plate = vesk::getGlobal<CSkinManager>()->getNumberedBitmap(extent))
        if (plate->getBitmap().IsOk()) dc.DrawBitmap(plate->getBitmap(), point.x - pad, point.y, true);
    // A graphics DC measures the text again for its bounding box on every DrawText; the timeline
    // never reads that box.
    if (wxGraphicsContext* gc = dc.GetGraphicsContext(); gc && dc.GetBackgroundMode() == wxBRUSHSTYLE_TRANSPARENT) {
        // This way is only for a transparent text background, since the context's DrawText paints
        // none; an opaque one is left to the DC below.
        gc->SetFont(font, colour);
        gc->DrawText(text, point.x, point.y);
        return;
    }
    dc.DrawText(text, point);
}

wxColour averageColour(const wxImage& image) {
    // Also keeps the divisions below from dividing by zero.
    if (!image.IsOk() || image.GetWidth() * image.GetHeight() == 0) return *wxBLACK;
    const size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
    const unsigned char* p = image.GetData();
    // 64 bits wide, because a 32-bit sum of full values would overflow at about 16.8 million
    // pixels.
    uint64_t r = 0, g = 0, b = 0;
    for (size_t i = 0; i < count; ++i, p += 3) r += p[0], g += p[1], b += p[2];
    return wxColour((unsigned char)std::min<uint64_t>(255, r / count), (unsigned char)std::min<uint64_t>(255, g / count),
                    (unsigned char)std::min<uint64_t>(255, b / count));
}

}  // namespace med

namespace med {

// Prepares the rotated and cropped picture once, through the skin manager's cache, then places it
// for the given time. A picture that cannot be loaded gives a fully transparent frame, never null,
// and even the background is left out then.
wxBitmap* renderPictureFrameOf(const wxFileName& file, double rotation, const CKenBurnsParams* kenBurns,
                               const double* crop, double aspect, double t, bool withBackground,
                               const wxColour& backgroundColour, bool withShadow, bool solidBackground) {
    const double a = aspect > 0 ? aspect : 16.0 / 9.0;
    const int W = kBackgroundWidth, H = std::max(1, int(kBackgroundWidth / a));
    // Without a crop the fractions describe the whole picture.
    const double c[4] = {crop ? crop[0] : 0, crop ? crop[1] : 0, crop ? crop[2] : 1, crop ? crop[3] : 1};
    const wxString path = file.GetFullPath();
    // The key holds everything that shapes the prepared picture. Ken Burns values, time,
    // background and shadow are applied afterwards and stay out of it, so moving through a slide
    // finds the same entry. A new argument to the loading call belongs in here too.
    const wxString key = crop ? wxString::Format("%s-%2.4f-%d-%2.4f-%2.4f-%2.4f-%2.4f-%2.4f", path, rotation, W, a, c[0],
                                                 c[1], c[2], c[3])
                              : wxString::Format("%s-%2.4f-%d-%2.4f", path, rotation, W, a);
    const auto& skin = vesk::getGlobal<CSkinManager>();
    wxBitmap picture;
    if (skin)
        if (vesk::P<CSkinManagerBitmap> cached = skin->getCachedImage(key)) picture = cached->getBitmap();
    if (!picture.IsOk()) {
        freeimage::LoadedPhoto loaded = freeimage::loadCroppedBitmap(file, rotation, W, a, c[0], c[1], c[2], c[3]);
        // Takes ownership of the loaded bitmap. Only a good one is cached, so a failed file is
        // tried again on the next call.
        std::unique_ptr<wxBitmap> owned(loaded.first);
        if (owned && owned->IsOk()) {
            picture = *owned;
            if (skin) skin->cacheImage(key, picture);
        }
    }
    wxImage frame(W, H, true);
    frame.InitAlpha();
    std::fill_n(frame.GetAlpha(), size_t(W) * size_t(H), (unsigned char)0);
    if (!picture.IsOk()) return new wxBitmap(frame, 32);

    // The last prepared picture as pixels: moving through one slide converts it once.
    static thread_local wxString lastKey;
    static thread_local wxImage lastSource;
    // Compared by key and not by bitmap, so the pixels are reused as long as the same prepared
    // picture is asked for on this thread.
    if (lastKey != key || !lastSource.IsOk()) {
        lastSource = picture.ConvertToImage();
        lastKey = key;
    }
    const wxImage& source = lastSource;
    const int pw = source.GetWidth(), ph = source.GetHeight();
    // Where the picture lies in the frame: centred, or as the Ken Burns view shows it.
    double left = (W - pw) / 2, top = (H - ph) / 2, right = left + pw, bottom = top + ph;
    wxImage view;
    if (kenBurns) {
        // Position and zoom run in a straight line between the stored values, with t from 0 at the
        // start to 1 at the end.
        const double x = kenBurns->getStartX() + (kenBurns->getEndX() - kenBurns->getStartX()) * t;
        const double y = kenBurns->getStartY() + (kenBurns->getEndY() - kenBurns->getStartY()) * t;
        const double z = kenBurns->getStartZ() + (kenBurns->getEndZ() - kenBurns->getStartZ()) * t;
        const auto valid = quillmere::kenburns::validViewOf(W, H, x, y, z);
        wxRect2DDouble r(valid.left, valid.top, valid.width, valid.height);
        // Moves the view from frame to picture coordinates. With a picture 1500 wide in a frame of
        // 2000, a view starting at 100 starts at -150 in the picture, 150 columns before its left
        // edge.
        r.m_x -= (W - pw) / 2;
        r.m_y -= (H - ph) / 2;
        const int rw = std::max(1, int(r.m_width)), rh = std::max(1, int(r.m_height));
        // The view cut out of the picture; what lies outside the picture is transparent.
        view = wxImage(rw, rh, true);
        view.InitAlpha();
        unsigned char* alpha = view.GetAlpha();
        const int ox = int(std::floor(r.m_x)), oy = int(std::floor(r.m_y));
        std::fill_n(alpha, size_t(rw) * size_t(rh), (unsigned char)0);
        // Row by row: the part of each row that lies on the picture is copied, the rest stays clear.
        const int x0 = std::max(0, -ox), x1 = std::min(rw, pw - ox);
        const unsigned char* from = source.GetData();
        unsigned char* to = view.GetData();
        for (int yy = std::max(0, -oy); yy < std::min(rh, ph - oy) && x0 < x1; ++yy) {
            const size_t sy = size_t(yy + oy);
            std::memcpy(to + (size_t(yy) * size_t(rw) + size_t(x0)) * 3, from + (sy * size_t(pw) + size_t(x0 + ox)) * 3,
                        size_t(x1 - x0) * 3);
            std::fill_n(alpha + size_t(yy) * size_t(rw) + size_t(x0), size_t(x1 - x0), (unsigned char)255);
        }
        view.Rescale(W, H, wxIMAGE_QUALITY_NORMAL);
        // Where the picture's edges land once the view is scaled to the frame, needed for the
        // shadow. The view above is doubled to 2000, so the left edge lies at 300 and the right
        // one at 3300, outside the frame.
        left = -ox * double(W) / rw, right = (pw - ox) * double(W) / rw;
        top = -oy * double(H) / rh, bottom = (ph - oy) * double(H) / rh;
        // Nothing under the view: it is the frame.
        if (!withBackground) return new wxBitmap(view, 32);
    }
    wxBitmap result(frame, 32);
    {
        wxMemoryDC dc(result);
        if (withBackground) {
            std::unique_ptr<wxBitmap> background(
                renderBackgroundBitmap(solidBackground ? 1 : 2, a, wxString(), backgroundColour));
            if (background && background->IsOk()) {
                wxImage scaled = background->ConvertToImage();
                scaled.Rescale(W, H, wxIMAGE_QUALITY_NORMAL);
                dc.DrawBitmap(wxBitmap(scaled), 0, 0, false);
            }
        }
        // Drawn before the picture, so that it lies over the background alone.
        if (withShadow && withBackground) {
            // A band deepening towards the picture along the edges it shares with the background: 0 at its
            // outer edge, 162 next to the picture; above and below a picture as wide as the frame.
            const bool rows = pw >= W;
            // The band's length is the picture's extent along that edge, limited to the frame.
            const int from = int(std::floor(std::max(0.0, rows ? left : top)));
            const int to = int(std::ceil(std::min(double(rows ? W : H), rows ? right : bottom)));
            const int before = int(std::lround(rows ? top : left)), after = int(std::lround(rows ? bottom : right));
            for (int k = 0; k < 10 && to > from; ++k) {
                const unsigned char depth = (unsigned char)(18 * k);
                wxImage band(rows ? to - from : 1, rows ? 1 : to - from);
                band.SetRGB(wxRect(0, 0, band.GetWidth(), band.GetHeight()), 0, 0, 0);
                band.InitAlpha();
                std::fill_n(band.GetAlpha(), size_t(band.GetWidth()) * size_t(band.GetHeight()), depth);
                const wxBitmap b(band, 32);
                if (rows) {
                    // The lines close in on the picture from both sides. With its edge at 200 they
                    // go from 190 to 199, and the last and darkest touches the picture without
                    // covering it.
                    dc.DrawBitmap(b, from, before - 10 + k, true);
                    dc.DrawBitmap(b, from, after + 9 - k, true);
                } else {
                    dc.DrawBitmap(b, before - 10 + k, from, true);
                    dc.DrawBitmap(b, after + 9 - k, from, true);
                }
            }
        }
        if (kenBurns) dc.DrawBitmap(wxBitmap(view, 32), 0, 0, true);
        else dc.DrawBitmap(picture, (W - pw) / 2, (H - ph) / 2, true);
    }
    return new wxBitmap(result);
}

void drawCounterLabel(wxDC& dc, const wxString& text, const wxFont& font, const wxColour& colour, int corner) {
    if (corner < 0 || corner > 3) return;
    dc.SetFont(font);
    dc.SetTextForeground(colour);
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(text, &tw, &th);
    const int inset = scaleForDpi(4);
    const wxSize area = dc.GetSize();
    // Ten units wider than the text, of which four lie between the text and the frame's edge. At
    // 96 DPI a text 20 wide in the right corner of a 200 wide DC has its plate at 170 and starts
    // at 176. The height is at least 1 so that the plate can be scaled.
    wxSize plate(tw + scaleForDpi(10), std::max(th, 1));
    if (const auto& skin = vesk::getGlobal<CSkinManager>()) {
        if (vesk::P<CSkinManagerBitmap> background = skin->loadBitmap("timeline_counter_bg.png")) {
            wxImage image = background->getBitmap().ConvertToImage();
            if (image.IsOk()) {
                image.Rescale(plate.x, plate.y, wxIMAGE_QUALITY_HIGH);
                const int x = (corner == 1 || corner == 3) ? area.x - plate.x : 0;
                const int y = corner >= 2 ? area.y - plate.y : 0;
                dc.DrawBitmap(wxBitmap(image, 32), x, y, true);
            }
        }
    }
    // Worked out apart from the plate, so the text appears in its corner even when the skin has no
    // picture for it.
    const int tx = (corner == 1 || corner == 3) ? area.x - inset - tw : inset;
    const int ty = corner >= 2 ? area.y - th : 0;
    dc.DrawText(text, tx, ty);
}

wxSize computePreviewSizeForWidth(int clientWidth, bool highResolution, double aspect) {
    int w = 400;
    if (highResolution && clientWidth > 0) {
        // The width is taken back to unscaled units and raised by a tenth before a step is chosen:
        // 500 becomes 550 and gives 640, while 740 becomes 814 and gives 1024.
        const int b = int(unscaleSizeForDpi(wxSize(clientWidth, 0)).x * 1.1);
        if (400 >= b) w = 400;
        else if (b <= 640) w = 640;
        else if (b <= 800) w = 800;
        else w = 1024;
    }
    const double a = aspect > 0 ? aspect : 16.0 / 9.0;
    int h = int(w / a);
    // Rounded down to even before the DPI scaling: 400 wide at 16:9 ends at 224.
    h -= h % 2;
    // Scaling 96 yields the DPI itself. At 144 the area of 400 x 224 becomes 600 x 336.
    const int dpi = scaleForDpi(96);
    return wxSize(int(int64_t(w) * dpi / 96), int(int64_t(h) * dpi / 96));
}

// Without a window the width counts as 0 and high resolution as off, which gives the 400 wide
// preview.
wxSize computePreviewSize(wxWindow* window, double aspect) {
    bool highResolution = false;
    if (window) {
        const auto& app = vesk::getGlobal<CDivadAvidavApp>();
        highResolution = app && app->getSettings().highResPreview;
    }
    return computePreviewSizeForWidth(window ? window->GetClientSize().x : 0, highResolution, aspect);
}

wxBitmap* splitDiagonally(const wxBitmap& first, const wxBitmap& second) {
    const wxImage a = first.ConvertToImage();
    wxImage b = second.ConvertToImage();
    const int W = a.GetWidth(), H = a.GetHeight();
    if (W <= 0 || H <= 0) return new wxBitmap(std::max(W, 1), std::max(H, 1), 24);
    // The second still is stretched to the first one's size, so both can be read at the same
    // coordinates.
    if (b.GetWidth() != W || b.GetHeight() != H) b.Rescale(W, H, wxIMAGE_QUALITY_NORMAL);
    wxImage joined(W, H, false);
    joined.InitAlpha();
    unsigned char* alpha = joined.GetAlpha();
    for (int i = 0; i < H; ++i) {
        // The column where the diagonal crosses this row: for 400 x 200, row 100 crosses at 200.
        // The product is 64 bits wide so that it cannot overflow.
        const int x0 = int(int64_t(W) * i / H);
        for (int x = 0; x < W; ++x) {
            const wxImage& from = x >= x0 ? b : a;
            joined.SetRGB(x, i, from.GetRed(x, i), from.GetGreen(x, i), from.GetBlue(x, i));
            const int d = x - x0;
            unsigned char value = 255;
            // The seam is twelve columns wide and symmetric about the crossing: six black ones in
            // the middle, then two at 90 and one at 180 on each side.
            if (d >= -3 && d <= 2) value = 0;
            else if (d == -5 || d == -4 || d == 3 || d == 4) value = 90;
            else if (d == -6 || d == 5) value = 180;
            alpha[size_t(i) * size_t(W) + size_t(x)] = value;
        }
    }
    // Over black: the seam is the black showing through.
    wxImage result(W, H, true);
    const unsigned char* rgb = joined.GetData();
    unsigned char* out = result.GetData();
    // Adding 127 rounds to the nearest value instead of down: 200 at alpha 90 gives 71, not 70.
    for (size_t k = 0, n = size_t(W) * size_t(H); k < n; ++k)
        for (int c = 0; c < 3; ++c) out[3 * k + c] = (unsigned char)((rgb[3 * k + c] * alpha[k] + 127) / 255);
    return new wxBitmap(result, 24);
}

KenBurnsTriple kenBurnsParamsFromRect(double W, double H, const wxRect2DDouble& rect) {
    const auto values = quillmere::kenburns::valuesOf(W, H, {rect.m_x, rect.m_y, rect.m_width, rect.m_height});
    KenBurnsTriple t;
    t.x = values.x, t.y = values.y, t.z = values.z;
    return t;
}

wxRect2DDouble kenBurnsRectFromParams(double W, double H, double x, double y, double z) {
    const auto view = quillmere::kenburns::viewOf(W, H, x, y, z);
    return wxRect2DDouble(view.left, view.top, view.width, view.height);
}

wxRect2DDouble kenBurnsFrameOnCanvas(double W, double H, double x, double y, double z) {
    if (!(W > 0) || !(H > 0)) return wxRect2DDouble(0, 0, std::max(0.0, W), std::max(0.0, H));
    // Values that are not finite would pass through the comparisons below and end up in the
    // rectangle.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return wxRect2DDouble(0, 0, W, H);
    const wxRect2DDouble r = kenBurnsRectFromParams(W, H, x, y, z);
    // z of 0.55 or more leaves no frame at all: it keeps one pixel.
    const double w = std::clamp(r.m_width, 1.0, W), h = w * H / W;
    // The centre is taken from the unclamped rectangle, so limiting the size does not shift the
    // frame.
    const double cx = r.m_x + r.m_width / 2, cy = r.m_y + r.m_height / 2;
    double left = cx - w / 2, top = cy - h / 2;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    // The frame is no larger than the canvas, so pushing it back from one edge cannot carry it
    // over the other. On a canvas 800 wide, a frame of 400 centred at 700 moves from 500 to 400.
    if (left + w > W) left = W - w;
    if (top + h > H) top = H - h;
    return wxRect2DDouble(left, top, w, h);
}

void fitKenBurnsIntoPicture(double u, int pw, int ph, KenBurnsTriple& start, KenBurnsTriple& end) {
    if (!(u > 0) || !std::isfinite(u) || pw <= 0 || ph <= 0) return;
    // The view is u x 1; the picture fitted into it and centred. A picture scaled to whole pixels keeps the
    // view's shape.
    double a = double(pw) / ph;
    // Within one percent the shapes count as equal: 2000 x 1130 in a 16:9 view differs by about
    // 0.4 percent.
    if (std::fabs(a / u - 1) < 0.01) a = u;
    const double picW = a < u ? a : u, picH = a < u ? 1 : u / a;
    // The size of the largest view-shaped part of the picture, as a fraction of the view. A square
    // picture in a view of ratio 2 covers 1 x 1 and holds a part of 1 x 0.5, so s is 0.5.
    const double s = std::min(a, u) / std::max(a, u);
    for (KenBurnsTriple* t : {&start, &end}) {
        if (!std::isfinite(t->x) || !std::isfinite(t->y) || !std::isfinite(t->z)) continue;
        // Offsets from the centre shrink by s, and so does the width, which is the fraction 1 - z
        // / 0.55 of the view. With s at 0.5 a z of 0 becomes 0.275, half the view's width.
        const auto frame = quillmere::kenburns::viewOf(u, 1, s * t->x, s * t->y, 0.55 * (1 - s * (1 - t->z / 0.55)));
        // No larger than the covered part, then moved inside the picture at that size.
        const double w = std::min(frame.width, s * u), h = w / u;
        double left = frame.left + (frame.width - w) / 2, top = frame.top + (frame.height - h) / 2;
        // Holds the frame between the picture's edges. The size limit above makes sure it fits, so
        // the lower bound never passes the upper one.
        left = std::max((u - picW) / 2, std::min(left, (u + picW) / 2 - w));
        top = std::max((1 - picH) / 2, std::min(top, (1 + picH) / 2 - h));
        const auto values = quillmere::kenburns::valuesOf(u, 1, {left, top, w, h});
        t->x = values.x, t->y = values.y, t->z = values.z;
    }
}

void computeKenBurnsRectangles(int W, int H, int pw, int ph, int kind, KenBurnsTriple& start, KenBurnsTriple& end) {
    // Both are reset first, so an unknown kind or an empty frame leaves zeros and not the caller's
    // old values.
    start = end = KenBurnsTriple();
    if (W <= 0 || H <= 0) return;
    if (kind == 3) {
        vesk::P<CKenBurnsRandomParams> random = vesk::create<CKenBurnsRandomParams>();
        random->getRandomValues(start.x, start.y, start.z, end.x, end.y, end.z);
        return;
    }
    if (kind != 1 && kind != 2) return;
    const double u = double(W) / H;
    wxRect2DDouble first, last;
    // A picture as high as the frame has its borders at the sides and the view travels from top to
    // bottom; otherwise it fills the width and the view travels from left to right.
    if (ph == H) {
        // Kind 1 takes the picture's width and so shows no border; kind 2 adds half of the border.
        // For 1200 in a 1600 x 900 frame, kind 1 gives 1200 x 675 at x 200, moving from y 0 to
        // 225, and kind 2 a width of 1400 at x 100.
        const double width = kind == 1 ? pw : pw + (W - pw) / 2;
        const double height = width / u;
        const double x = kind == 1 ? (W - pw) / 2 : (W - pw) / 4;
        first = wxRect2DDouble(x, 0, width, height);
        last = wxRect2DDouble(x, H - height, width, height);
    } else {
        const double height = kind == 1 ? ph : ph + (H - ph) / 2;
        const double width = u * height;
        const double y = kind == 1 ? (H - ph) / 2 : (H - ph) / 4;
        first = wxRect2DDouble(0, y, width, height);
        last = wxRect2DDouble(W - width, y, width, height);
    }
    start = kenBurnsParamsFromRect(W, H, first);
    end = kenBurnsParamsFromRect(W, H, last);
}

}  // namespace med
