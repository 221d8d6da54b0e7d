/*
 * Draws the preview's on-screen controls and turns mouse input into events. A control gets its
 * rectangle from getRect, which drawing and hit tests share, so both agree on where it lies.
 * Presses and drags are posted to m_handler as pending events and handled later, not inside the
 * mouse call. Hover changes record a tick count from which the next draws work out the fade.
 * CControlOverlay draws its controls in list order and offers input in reverse, so the topmost is
 * asked first.
 */
#include "moviedisc/wx/preview/Controls.h"

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

#include "moviedisc/wx/preview/Scale.h"
#include "vesk/win32/SystemInformation.h"

namespace moviedisc::wx::preview {

namespace {

int wholeSeconds(double seconds) { return int(std::trunc(seconds)); }

// The DC's user scale for the duration of a drawing.
class CScaledDC {
public:
    // Replaces the user scale rather than multiplying it; the destructor puts the old one back on
    // every way out. The DC must outlive this object.
    CScaledDC(wxDC& dc, double scale) : m_dc(dc) {
        dc.GetUserScale(&m_x, &m_y);
        dc.SetUserScale(scale, scale);
    }
    ~CScaledDC() { m_dc.SetUserScale(m_x, m_y); }

private:
    wxDC& m_dc;
    double m_x = 1, m_y = 1;
};

}  // namespace

// Fractions are cut, not rounded: 3725.9 gives 01:02:05.
wxString formatTimeHMS(double seconds) {
    const int s = wholeSeconds(seconds);
    return wxString::Format("%0.2d:%0.2d:%0.2d", s / 3600, (s / 60) % 60, s % 60);
}

// Minutes run on past 59, as there is no hour field: 65.25 gives 01:05.250 and 3725 gives
// 62:05.000.
wxString formatTimeMSms(double seconds) {
    const int s = wholeSeconds(seconds);
    return wxString::Format("%0.2d:%0.2d.%0.3d", s / 60, s % 60, int(std::trunc(seconds * 1000)) % 1000);
}

wxString formatTimeMS(double seconds) {
    const int s = wholeSeconds(seconds);
    return wxString::Format("%0.2d:%0.2d", s / 60, s % 60);
}

// Limits opacity without raising it: with a cap of 128, an alpha of 255 becomes 128 and 60 stays
// 60. The result is a new bitmap and the source keeps its pixels; an invalid bitmap comes back as
// it is.
wxBitmap capAlpha(const wxBitmap& bitmap, int cap) {
    if (!bitmap.IsOk()) return bitmap;
    cap = std::clamp(cap, 0, 255);
    wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha()) image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    const size_t count = size_t(image.GetWidth()) * size_t(image.GetHeight());
    for (size_t i = 0; i < count; ++i) alpha[i] = std::min<unsigned char>(alpha[i], (unsigned char)cap);
    return wxBitmap(image, 32);
}

// Found on the first call and kept for the life of the process, so a later change of DPI has no
// effect. 144 gives 1.5; a failing query or a DPI of zero or less gives 1.
double dpiScale() {
    static const double scale = [] {
        try {
            const int dpi = vesk::getGlobal<vesk::ISystemInformation>()->getDpi();
            return dpi > 0 ? dpi / 96.0 : 1.0;
        } catch (const std::exception&) {
            return 1.0;
        }
    }();
    return scale;
}

// Values from 1 up are pixel offsets; smaller ones are the fraction of the area where the
// control's centre goes. For a size of 40 in 200, 0.5 gives 80 and 0.95 is held at 160 by the far
// edge. 0.05 gives 10, because near the start the position itself becomes the edge.
int CBaseControl::placeAxis(double value, int areaSize, int size) {
    if (value >= 1) return int(std::trunc(value));
    const double c = value * areaSize;
    const int half = size / 2;
    if (c - half < 0) return int(std::trunc(c));
    if (c + half > areaSize) return areaSize - size;
    return int(std::trunc(c - half));
}

wxRect CBaseControl::getRect(const wxRect& area) {
    const wxSize size = getSize();
    return wxRect(area.x + placeAxis(m_x, area.width, size.x), area.y + placeAxis(m_y, area.height, size.y), size.x,
                  size.y);
}

// At least 1, because draw divides by the fade length. Without owns, the caller must keep the
// bitmaps alive as long as the control.
CHoverImageControl::CHoverImageControl(wxBitmap* normal, wxBitmap* hover, bool owns, int fadeLength)
    : m_normal(normal), m_hover(hover), m_owns(owns), m_fadeLength(std::max(1, fadeLength)) {}

CHoverImageControl::~CHoverImageControl() {
    if (m_owns) {
        delete m_normal;
        delete m_hover;
    }
}

wxSize CHoverImageControl::getSize() {
    if (!m_normal || !m_normal->IsOk()) return wxSize(0, 0);
    const double s = m_scaleByDpi ? dpiScale() : 1.0;
    return wxSize(int(m_normal->GetWidth() * s), int(m_normal->GetHeight() * s));
}

// A fade starts only when the pointer crosses the edge, so moves outside must arrive here too.
// False lets the controls underneath see the move as well.
bool CHoverImageControl::onMouseMove(const wxRect& area, const wxPoint& point) {
    const bool inside = getRect(area).Contains(point);
    if (inside != m_hovered) {
        m_fadeStart = tickCount();
        m_fading = true;
        m_hovered = inside;
    }
    return false;
}

void CHoverImageControl::draw(const wxRect& area, wxDC& dc, int alpha) {
    if (!m_normal || !m_normal->IsOk()) return;
    const double s = m_scaleByDpi ? dpiScale() : 1.0;
    const wxRect rect = getRect(area);
    CScaledDC scaled(dc, s);
    // The rectangle is in device pixels and the DC multiplies by s, so positions are divided
    // first: 150 at a scale of 1.5 is passed as 100.
    const int x = int(rect.x / s), y = int(rect.y / s);
    if (m_fading) {
        double p = double(tickCount() - m_fadeStart) / m_fadeLength;
        if (p >= 1) m_fading = false;
        p = std::min(p, 1.0);
        // Leaving runs the fade backwards: 50 of 200 ms after leaving, p is 0.75 and the hover
        // picture is capped at 191.
        if (!m_hovered) p = 1 - p;
        dc.DrawBitmap(*m_normal, x, y, true);
        if (m_hover && m_hover->IsOk()) dc.DrawBitmap(capAlpha(*m_hover, std::min(int(p * 255), alpha)), x, y, true);
        return;
    }
    dc.DrawBitmap(capAlpha(*m_normal, alpha), x, y, true);
    if (m_hovered && m_hover && m_hover->IsOk()) dc.DrawBitmap(capAlpha(*m_hover, alpha), x, y, true);
}

CButtonControl::CButtonControl(int id, wxBitmap* normal, wxBitmap* hover, wxBitmap* third, bool owns)
    : CHoverImageControl(normal, hover, owns, 200), m_id(id), m_third(third) {}

// The base destructor deletes the other two pictures under the same flag.
CButtonControl::~CButtonControl() {
    if (m_owns) delete m_third;
}

bool CButtonControl::onMouseMove(const wxRect& area, const wxPoint& point) {
    // Saved first because the base call changes m_hovered. The cursor is then set only on entering
    // or leaving, not on each move.
    const bool was = m_hovered;
    CHoverImageControl::onMouseMove(area, point);
    if (was != m_hovered) wxSetCursor(wxCursor(m_hovered ? wxCURSOR_HAND : wxCURSOR_ARROW));
    return false;
}

bool CButtonControl::onLeftDown(const wxRect& area, const wxPoint& point) {
    if (!getRect(area).Contains(point)) return false;
    if (m_handler) {
        // The event shares ownership of the control, and AddPendingEvent queues a copy, so the
        // local one may go out of scope.
        CwxControlEvent event(vesk::P<IControl>::share(this), m_id);
        m_handler->AddPendingEvent(event);
    }
    // A press inside is taken even without a handler, so it does not reach controls underneath.
    return true;
}

CStaticImageControl::CStaticImageControl(wxBitmap* picture, bool owns, const wxSize& size)
    : m_picture(picture), m_owns(owns), m_size(size) {
    // Gives the picture an alpha channel once. This writes to the bitmap passed in, also when the
    // control does not own it.
    if (m_picture && m_picture->IsOk() && !m_picture->HasAlpha()) {
        wxImage image = m_picture->ConvertToImage();
        image.InitAlpha();
        *m_picture = wxBitmap(image, 32);
    }
}

CStaticImageControl::~CStaticImageControl() {
    if (m_owns) delete m_picture;
}

wxSize CStaticImageControl::getSize() {
    // A size given with both sides non-negative is used as it is; the picture's own size is scaled
    // by the DPI.
    if (m_size.x >= 0 && m_size.y >= 0) return m_size;
    if (!m_picture || !m_picture->IsOk()) return wxSize(0, 0);
    const double s = dpiScale();
    return wxSize(int(m_picture->GetWidth() * s), int(m_picture->GetHeight() * s));
}

void CStaticImageControl::draw(const wxRect& area, wxDC& dc, int alpha) {
    try {
        if (!m_picture || !m_picture->IsOk()) return;
        const wxRect rect = getRect(area);
        // Rescale needs a width and height above zero.
        if (rect.width <= 0 || rect.height <= 0) return;
        wxImage image = capAlpha(*m_picture, alpha).ConvertToImage();
        image.Rescale(rect.width, rect.height, wxIMAGE_QUALITY_BILINEAR);
        dc.DrawBitmap(wxBitmap(image, 32), rect.x, rect.y, true);
    } catch (...) {
        // Drawing a picture never raises.
    }
}

CSliderControl::CSliderControl(int id, const SPictures& pictures, int width, double maximum)
    : m_id(id), m_maximum(maximum), m_pictures(pictures), m_width(width) {}

wxSize CSliderControl::getSize() {
    const double s = dpiScale();
    const int height = m_pictures.trackMiddle.IsOk() ? m_pictures.trackMiddle.GetHeight() : 0;
    // The width is in device pixels and is not scaled, unlike the height: 300 wide with a track 10
    // high gives 300 by 15 at a scale of 1.5.
    return wxSize(m_width, int(height * s));
}

// Maps a point between the two track ends to 0 up to the maximum. With a scale of 1, a width of
// 220 and ends of 10, x = 60 lies 50 into 200 and gives a quarter of the maximum. Points on the
// ends are clamped, and a point outside the control gives the current value.
double CSliderControl::valueAt(const wxRect& area, const wxPoint& point) {
    const wxRect rect = getRect(area);
    if (!rect.Contains(point)) return m_value;
    const double s = dpiScale();
    const int usable = int(std::trunc(rect.width - leftEnd() * s - rightEnd() * s));
    if (usable <= 0) return 0;
    const int offset = int(std::trunc(point.x - rect.x - leftEnd() * s));
    return std::clamp(double(offset) / usable * m_maximum, 0.0, m_maximum);
}

void CSliderControl::draw(const wxRect& area, wxDC& dc, int alpha) {
    const double s = dpiScale();
    const wxRect rect = getRect(area);
    CScaledDC scaled(dc, s);
    // From here on all measures are in unscaled picture units, as the DC applies s.
    const int x = int(rect.x / s), y = int(rect.y / s);
    const int left = leftEnd(), right = rightEnd();
    const int middle = std::max(0, int(rect.width / s) - left - right);
    // Stretches sideways only and skips widths of zero or less, which occur when the ends use up
    // all the room.
    auto stretch = [&](const wxBitmap& picture, int px, int width) {
        if (!picture.IsOk() || width <= 0) return;
        wxImage image = capAlpha(picture, alpha).ConvertToImage();
        image.Rescale(width, picture.GetHeight());
        dc.DrawBitmap(wxBitmap(image, 32), px, y, true);
    };
    if (m_pictures.trackLeft.IsOk()) dc.DrawBitmap(capAlpha(m_pictures.trackLeft, alpha), x, y, true);
    stretch(m_pictures.trackMiddle, x + left, middle);
    if (m_pictures.trackRight.IsOk()) dc.DrawBitmap(capAlpha(m_pictures.trackRight, alpha), x + left + middle, y, true);
    // Without a range there is only the bare track; the thumb position would divide by zero.
    if (m_maximum <= 0) return;
    const int thumbWidth = m_pictures.thumb.IsOk() ? m_pictures.thumb.GetWidth() : 0;
    const double value = std::max(0.0, m_value);
    // A quarter of the maximum with a middle of 200, a left end of 10 and a thumb 16 wide gives 52
    // from x, so the thumb's centre is at 60, the point valueAt maps to that value.
    const int thumbLeft = int(std::trunc(value / m_maximum * middle)) + left + x - thumbWidth / 2;
    const int filledLeft = m_pictures.filledLeft.IsOk() ? m_pictures.filledLeft.GetWidth() : 0;
    if (m_pictures.filledLeft.IsOk()) dc.DrawBitmap(capAlpha(m_pictures.filledLeft, alpha), x, y, true);
    // The filled part ends under the thumb's centre.
    stretch(m_pictures.filledMiddle, x + filledLeft, thumbLeft + thumbWidth / 2 - x - filledLeft);
    if (m_fading) {
        double p = double(tickCount() - m_fadeStart) / 200.0;
        if (!m_hovered) p = 1 - p;
        // 50 ms after entering, the cap is 63. Once 200 ms are over it is held at 255 or 0, which
        // ends the fade.
        const int cap = std::clamp(int(p * 255), 0, 255);
        if (cap == 0 || cap == 255) m_fading = false;
        if (m_pictures.thumb.IsOk()) dc.DrawBitmap(capAlpha(m_pictures.thumb, alpha), thumbLeft, y, true);
        if (m_pictures.thumbHover.IsOk())
            dc.DrawBitmap(capAlpha(m_pictures.thumbHover, std::min(cap, alpha)), thumbLeft, y, true);
        return;
    }
    const wxBitmap& thumb = m_hovered && m_pictures.thumbHover.IsOk() ? m_pictures.thumbHover : m_pictures.thumb;
    if (thumb.IsOk()) dc.DrawBitmap(capAlpha(thumb, alpha), thumbLeft, y, true);
}

// The press already sends the value under the pointer, so a click on the track jumps there; the
// moves that follow send more until the release.
bool CSliderControl::onLeftDown(const wxRect& area, const wxPoint& point) {
    if (!getRect(area).Contains(point)) return false;
    const double v = valueAt(area, point);
    if (v >= 0 && m_handler) {
        CwxControlEvent event(vesk::P<IControl>::share(this), m_id, v);
        m_handler->AddPendingEvent(event);
    }
    m_dragging = true;
    return true;
}

// Ends the drag wherever the pointer is. Returning false lets the overlay pass the release on to
// the other controls.
bool CSliderControl::onLeftUp(const wxRect&, const wxPoint&) {
    m_dragging = false;
    return false;
}

bool CSliderControl::onMouseMove(const wxRect& area, const wxPoint& point) {
    m_hoverValue = valueAt(area, point);
    // Outside, nothing is sent but the drag stays on, so it continues when the pointer comes back
    // before the release.
    if (!getRect(area).Contains(point)) {
        if (m_hovered) m_fading = true, m_fadeStart = tickCount();
        m_hovered = false;
        return false;
    }
    if (m_dragging) {
        const double v = valueAt(area, point);
        if (v >= 0 && m_handler) {
            CwxControlEvent event(vesk::P<IControl>::share(this), m_id, v);
            m_handler->AddPendingEvent(event);
        }
    }
    if (!m_hovered) m_fading = true, m_fadeStart = tickCount();
    m_hovered = true;
    return true;
}

CTwoImageVolumeControl::CTwoImageVolumeControl(int id, const wxBitmap& off, const wxBitmap& on, int leftMargin,
                                               int rightMargin)
    : CSliderControl(id, SPictures(), off.IsOk() ? off.GetWidth() : 0, 1.0),
      m_off(off),
      m_on(on),
      m_leftMargin(leftMargin),
      m_rightMargin(rightMargin) {}

wxSize CTwoImageVolumeControl::getSize() { return m_off.IsOk() ? m_off.GetSize() : wxSize(0, 0); }

void CTwoImageVolumeControl::draw(const wxRect& area, wxDC& dc, int alpha) {
    if (m_maximum == 0 || !m_off.IsOk()) return;
    const wxRect rect = getRect(area);
    const double f = std::clamp(std::max(0.0, m_value) / m_maximum, 0.0, 1.0);
    // With pictures 100 wide, margins of 10 and a value of half the maximum, usable is 80 and the
    // split lies at 50.
    const int usable = m_off.GetWidth() - m_leftMargin - m_rightMargin;
    const int split = m_leftMargin + int(std::trunc(usable * f));
    {
        // Both pictures are drawn at the same origin and clipped on either side of the split, so
        // they line up. The block ends this clip before the next one is set; otherwise the two
        // regions would intersect to nothing.
        wxDCClipper clip(dc, wxRect(rect.x, rect.y, split, rect.height));
        if (m_on.IsOk()) dc.DrawBitmap(capAlpha(m_on, alpha), rect.x, rect.y, true);
    }
    wxDCClipper clip(dc, wxRect(rect.x + split, rect.y, rect.width - split, rect.height));
    dc.DrawBitmap(capAlpha(m_off, alpha), rect.x, rect.y, true);
}

// Puts the control at the origin of the given size. True means this press began a drag; a press
// outside, or during a drag, gives false.
bool CTwoImageVolumeControl::pressAt(const wxSize& size, const wxPoint& point) {
    const bool before = m_dragging;
    onLeftDown(wxRect(wxPoint(0, 0), size), point);
    return before != m_dragging;
}

void CTwoImageVolumeControl::releaseAt(const wxSize& size) { onLeftUp(wxRect(wxPoint(0, 0), size), wxPoint()); }

CTimeControl::CTimeControl(const wxFont& font, const wxColour& colour, bool longFormat)
    : m_longFormat(longFormat), m_font(font), m_colour(colour) {
    // A memory DC needs a bitmap selected before it can measure text. The size is taken once from
    // 00:01:40, so it does not change with the time shown.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(m_font);
    m_textSize = dc.GetTextExtent(formatTimeHMS(100));
}

wxString CTimeControl::getText() const { return m_longFormat ? formatTimeMSms(m_time) : formatTimeMS(m_time); }

void CTimeControl::draw(const wxRect& area, wxDC& dc, int alpha) {
    const wxRect rect = getRect(area);
    dc.SetFont(m_font);
    dc.SetTextForeground(wxColour(m_colour.Red(), m_colour.Green(), m_colour.Blue(), (unsigned char)alpha));
    dc.DrawText(getText(), rect.x, rect.y);
}

void CControlOverlay::draw(const wxRect& area, wxDC& dc, int alpha) {
    for (const auto& control : m_controls)
        if (control->isVisible()) control->draw(area, dc, alpha);
}

bool CControlOverlay::onLeftDown(const wxRect& area, const wxPoint& point) {
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if ((*it)->isVisible() && (*it)->onLeftDown(area, point)) return true;
    return false;
}

bool CControlOverlay::onLeftUp(const wxRect& area, const wxPoint& point) {
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if ((*it)->isVisible() && (*it)->onLeftUp(area, point)) return true;
    return false;
}

// Without all, the first control that takes the move ends the search, and those beneath do not
// learn of it. With all, each visible control gets the move and can update its hover state.
bool CControlOverlay::onMouseMove(const wxRect& area, const wxPoint& point, bool all) {
    bool taken = false;
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        if (!(*it)->isVisible()) continue;
        if ((*it)->onMouseMove(area, point)) {
            taken = true;
            if (!all) return true;
        }
    }
    return taken;
}

}  // namespace moviedisc::wx::preview
