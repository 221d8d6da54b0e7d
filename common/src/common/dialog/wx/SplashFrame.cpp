/*
 * Paints a start-up bitmap and, on request, a computed plate on top, while a repeating timer
 * raises the opacity of the window. The caller is held inside run(), whose own event loop delivers
 * the timer ticks and paint events until the hold time is over. The plate is computed once per
 * process as RGBA bytes and turned into a bitmap at the first paint that needs it.
 */
#include "common/dialog/wx/SplashFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/rawbmp.h>

#include "vesk/Time.h"

namespace common::dialog::wx {

namespace {

// A rounded plate with a soft top highlight and a darker band, drawn once into RGBA bytes.
std::vector<unsigned char> makeOverlayPixels() {
    const int w = CSplashFrame::kOverlayWidth, h = CSplashFrame::kOverlayHeight;
    std::vector<unsigned char> pixels(size_t(w) * h * 4);
    const double radius = 12.0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The pixel centre is clamped to the rectangle inset by the radius, so the distance to
            // that point exceeds the radius near the corners alone. Pixel (0, 0) is 16.3 away and
            // gets coverage 0; pixel (0, 30) is 11.5 away and gets 1. The edge between them fades
            // over about one pixel.
            const double cx = std::clamp(double(x) + 0.5, radius, w - radius);
            const double cy = std::clamp(double(y) + 0.5, radius, h - radius);
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const double coverage = std::clamp(radius - d + 0.5, 0.0, 1.0);
            const double shade = 1.0 - 0.35 * double(y) / h;
            // With a height of 60 this is rows 28 to 32.
            const bool band = y > h / 2 - 3 && y < h / 2 + 3;
            unsigned char* p = &pixels[(size_t(y) * w + x) * 4];
            p[0] = (unsigned char)(band ? 40 : 60 * shade);
            p[1] = (unsigned char)(band ? 90 : 110 * shade);
            p[2] = (unsigned char)(band ? 160 : 190 * shade);
            p[3] = (unsigned char)(255 * coverage);
        }
    }
    return pixels;
}

}  // namespace

const unsigned char* CSplashFrame::overlayPixels() {
    static const std::vector<unsigned char> pixels = makeOverlayPixels();
    return pixels.data();
}

wxBEGIN_EVENT_TABLE(CSplashFrame, wxFrame)
    EVT_PAINT(CSplashFrame::onPaint)
    EVT_TIMER(CSplashFrame::kTimerId, CSplashFrame::onFadeTimer)
wxEND_EVENT_TABLE()

CSplashFrame::CSplashFrame(const wxBitmap& bitmap, wxWindow* parent) : m_bitmap(bitmap) {
    wxFrame::Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0x8002);
    if (m_bitmap.IsOk()) SetClientSize(m_bitmap.GetWidth(), m_bitmap.GetHeight());
    // The opacity is still 0 here, so the window starts out invisible where transparency is
    // supported.
    applyAlpha();
    m_timer = std::make_unique<wxTimer>(this, kTimerId);
    Layout();
}

CSplashFrame::~CSplashFrame() {
    // The timer sends its ticks to this frame, so it is stopped before the members go.
    if (m_timer) m_timer->Stop();
}

void CSplashFrame::applyAlpha() {
    // Without a compositor (Xvfb) the window cannot be transparent; the sequence still runs.
    if (CanSetTransparent()) SetTransparent(wxByte(m_alpha));
}

void CSplashFrame::run(bool showOverlay, int bottomMargin) {
    m_showOverlay = showOverlay;
    m_bottomMargin = bottomMargin;
    if (GetParent())
        CentreOnParent(wxBOTH);
    else
        CentreOnScreen(wxBOTH);
    Layout();
    // At 8 per tick the 32nd tick reaches 256 and is capped at 255, so the fade needs at least 640
    // ms, well inside the hold time.
    m_timer->Start(20, wxTIMER_CONTINUOUS);
    Show();
    vesk::P<vesk::ITimeManager> clock = vesk::getGlobal<vesk::ITimeManager>();
    const int64_t start = clock->getMilliseconds();
    wxEventLoop loop;
    // Makes the local loop the active one and restores the previous loop on return.
    wxEventLoopActivator active(&loop);
    // Each round waits at most 10 ms for an event instead of polling without rest.
    while (clock->getMilliseconds() - start < kHoldMs) loop.DispatchTimeout(10);
}

void CSplashFrame::onFadeTimer(wxTimerEvent&) {
    m_alpha += 8;
    if (m_alpha > 254) {
        m_timer->Stop();
        m_alpha = 255;
    }
    applyAlpha();
}

void CSplashFrame::draw(wxDC& dc) {
    if (m_bitmap.IsOk()) dc.DrawBitmap(m_bitmap, 0, 0, true);
    if (!m_showOverlay) return;
    if (!m_overlay) {
        wxImage image(kOverlayWidth, kOverlayHeight);
        image.InitAlpha();
        const unsigned char* pixels = overlayPixels();
        for (int y = 0; y < kOverlayHeight; ++y) {
            for (int x = 0; x < kOverlayWidth; ++x) {
                const unsigned char* p = pixels + (size_t(y) * kOverlayWidth + x) * 4;
                image.SetRGB(x, y, p[0], p[1], p[2]);
                // Opacity is capped at 175, so the splash shows through the plate, while the
                // corners keep their 0.
                image.SetAlpha(x, y, std::min<unsigned char>(p[3], 255 - 80));
            }
        }
        m_overlay = std::make_unique<wxBitmap>(image, 32);
    }
    const wxSize size = GetClientSize();
    // In a 500 x 300 client area with a margin of 20, the plate's top left corner lands at (298,
    // 220).
    dc.DrawBitmap(*m_overlay, size.x - 8 - kOverlayWidth, size.y - m_bottomMargin - kOverlayHeight, true);
}

void CSplashFrame::onPaint(wxPaintEvent&) {
    // A paint handler has to create this object even when nothing is drawn, or the area stays
    // invalid and is painted again.
    wxPaintDC dc(this);
    draw(dc);
}

}  // namespace common::dialog::wx
