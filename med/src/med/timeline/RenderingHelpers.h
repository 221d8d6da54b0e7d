// Drawing shared by the editor: a slide's background at full width, the item strip with its duration
// label and frame, the label itself, the preview area's size, the diagonal split of two stills and the
// conversion between Ken Burns rectangles and their stored parameters.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/geometry.h>
#include <wx/string.h>

#include <vector>

#include "vesk/Object.h"

class wxWindow;

namespace med {

// The application's aspect ratio (mode 2 is 4:3, others 16:9); 4:3 without an application.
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
// The text's extent in the font on the DC, remembered per font and resolution (painting only).
wxSize numberLabelExtent(wxDC& dc, const wxString& text, const wxFont& font);
// The skin's counter background sized to the text in a corner of the DC (0 top left, 1 top right,
// 2 bottom left, 3 bottom right) with the text on it; other corners draw nothing.
void drawCounterLabel(wxDC& dc, const wxString& text, const wxFont& font, const wxColour& colour, int corner);
// Mean red, green and blue over all pixels.
wxColour averageColour(const wxImage& image);

class CKenBurnsParams;

// The same for a picture file; kenBurns and crop (x, y, width, height fractions) may be null.
wxBitmap* renderPictureFrameOf(const wxFileName& file, double rotation, const CKenBurnsParams* kenBurns,
                               const double* crop, double aspect, double t, bool withBackground,
                               const wxColour& backgroundColour, bool withShadow, bool solidBackground);

// The preview area: 400 wide, or 640, 800 or 1024 to follow a wide window when high-resolution previews
// are on; the height of the ratio (16:9 for 0 or less), even; both scaled for the DPI.
wxSize computePreviewSize(wxWindow* window, double aspect);
// The same for a window of that client width in pixels.
wxSize computePreviewSizeForWidth(int clientWidth, bool highResolution, double aspect);

class CDynamicRowListBoxRowItem;

// The still of the timeline items at the time (clips, pictures, credits, blank slides), the first two joined
// diagonally, the overlay centred over them and credits without background on top; null without a frame.
// The list is released before the result is put together.
wxBitmap* renderTimelineFrame(std::vector<vesk::P<CDynamicRowListBoxRowItem>> items, double time,
                              const wxBitmap* overlay, bool withBackground, bool useItemColour, bool withShadow,
                              const wxColour& colour, bool solidBackground);

// The first bitmap left of the diagonal from the top-left corner, the second right of it, joined by a
// dark seam; 24 bits, the first one's size.
wxBitmap* splitDiagonally(const wxBitmap& first, const wxBitmap& second);

// A Ken Burns view as stored: z = (W - w) / W * 0.55, x = -2 (cx - W / 2) / W, y = (cy - H / 2) / H.
struct KenBurnsTriple {
    double x = 0, y = 0, z = 0;
};
KenBurnsTriple kenBurnsParamsFromRect(double frameWidth, double frameHeight, const wxRect2DDouble& rect);
wxRect2DDouble kenBurnsRectFromParams(double frameWidth, double frameHeight, double x, double y, double z);
// A frame of stored values as the editors place it: between one canvas pixel and the canvas wide, the
// height following the canvas's ratio, moved back inside at the same size; values that are not numbers
// give the whole canvas.
wxRect2DDouble kenBurnsFrameOnCanvas(double frameWidth, double frameHeight, double x, double y, double z);
// A movement made for the whole view (a template) moved onto the picture fitted into that view: the view's
// largest part of its own shape that the picture covers takes the whole view's place, and each frame is
// moved back inside the picture. A picture of the view's shape keeps the movement, held inside.
void fitKenBurnsIntoPicture(double viewAspect, int pictureWidth, int pictureHeight, KenBurnsTriple& start,
                            KenBurnsTriple& end);
// Start and end of a Ken Burns kind (1 zoom without border, 2 with some border, 3 random) for a picture
// fitted into the frame; zeros for other kinds.
void computeKenBurnsRectangles(int frameWidth, int frameHeight, int pictureWidth, int pictureHeight, int kind,
                               KenBurnsTriple& start, KenBurnsTriple& end);

}  // namespace med
