// Drawing shared by the timeline's item kinds: a slide's background at full width, the item strip with
// its duration label and frame, and the label itself.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/string.h>

namespace med {

// 4:3 or 16:9 from the application's aspect mode; 4:3 without an application.
double projectAspectRatio();

// Kind 0 a picture file centred, 1 a plain colour, 2 the skin's "gradient.png" tinted; 2000 pixels wide and
// 2000 / aspect high. Null for other kinds or a picture that does not load; the caller owns the bitmap.
wxBitmap* renderBackgroundBitmap(int kind, double aspect, const wxString& picturePath, const wxColour& colour);
// The picture (or none) repeated across width × height, the duration label at (4, 4) and a rounded frame.
wxBitmap* renderItemStrip(const wxBitmap* picture, int width, int height, double duration);
// "%2.1fs", or "%2.1fs - <first line of text>" wrapped to the maximum width.
wxBitmap* renderDurationLabel(double duration, int unused, const wxString& text, int maximumWidth, bool outlined);

// The skin's counter plate sized to the text at (point.x − 4 × DPI / 96, point.y), the text at the point.
void drawNumberLabel(wxDC& dc, const wxString& text, const wxFont& font, const wxColour& colour, const wxPoint& point);
// Mean red, green and blue over all pixels.
wxColour averageColour(const wxImage& image);

}  // namespace med
