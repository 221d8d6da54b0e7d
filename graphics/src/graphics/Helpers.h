// Number and unit texts, enumeration texts and small drawing, geometry and wx helpers.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "graphics/Geometry.h"

namespace vesk {
class ISignal;
}

typedef struct _GtkWidget GtkWidget;

namespace graphics {

// Accepts "." and ","; a bound of -1 or less is no bound. Non-finite values and overflow do not parse.
bool parseNumber(const wxString& text, double* out, double min, double max);
wxString formatNumber(double x, int width, int decimals);
wxString getDecimalPoint();
// 1 metric, 2 U.S., 0 unknown.
int getMeasurementSystem();
wxString getUnitText(bool longForm);
wxString formatLength(double millimetres, bool withUnit, int width, int decimals);
void showLength(double millimetres, wxTextCtrl* control, wxStaticText* unitLabel);
void showPixels(double pixels, wxTextCtrl* control, wxStaticText* unitLabel);
double readNumber(wxTextCtrl* control, double min, double max);
double readLength(wxTextCtrl* control, double min, double max);
wxPen scaledPen(wxDC& dc, const wxPen& pen, double millimetres);

wxString ArrangeTypeToStr(int type);
wxString CircleTypeToXml(int type);
int CircleTypeFromXml(const wxString& text);

// wx's name of the colour where it has one, else its CSS form.
inline wxString colourToText(const wxColour& c) { return c.GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX); }
// The colour of a name or CSS text; false for anything wx would refuse (it asserts on bad hex digits).
bool colourFromText(const wxString& text, wxColour* out);
wxColour toGrey(const wxColour& colour, double wr, double wg, double wb, unsigned char alpha);
wxColour scaleColour(const wxColour& colour, double factor);
// New bitmaps the caller owns.
wxBitmap* makeAlphaBitmap(const wxBitmap& bitmap, const wxBitmap& mask, int maxAlpha);
wxBitmap* copyAlpha(const wxBitmap& bitmap, const wxBitmap& alphaSource);
// Text drawn with this font has hard edges: drawing through an effect DC turns antialiasing off.
wxFont makeNonAntialiasedFont(const wxFont& font);
bool isNonAntialiasedFont(const wxFont& font);
void drawTextInRect(wxDC& dc, const wxString& text, const CRectD& r, int align);
void drawNameTag(wxDC& dc, const wxString& text, bool marked, int x, int y);
void fillColourFill(const CColourFill& fill, wxDC& dc, const CRectD& r);
CPointD fitSize(const CPointD& size, const CPointD& bounds);
wxWindow* findTopLevelParent(wxWindow* window);

inline double toDegrees(double radians) { return radians * 57.29577951308232; }
inline double toRadians(double degrees) { return degrees * 0.017453292519943295; }
inline double roundHalfUp(double x) { return std::floor(x + 0.5); }
inline bool isNearZero(double value, double tolerance) { return tolerance > std::fabs(value); }
bool isShiftDown();
bool isAltDown();
bool isControlDown();
// ScreenToClient(wxGetMousePosition()) in one query to the X server instead of three.
wxPoint pointerInClient(wxWindow& window);
wxSize scaleSizeForDpi(const wxSize& size);
double angleOfLine(const CPointD& p1, const CPointD& p2);
bool isRightAngle(double degrees);
bool discsOverlap(const CPointD& c1, double d1, const CPointD& c2, double d2);
bool rectContainsWithTolerance(const CRectD& r, const CPointD& p, double t);
bool rotatedRectContains(const CRectD& r, double degrees, const CPointD& p);
inline bool rectsIntersect(const CRectD& a, const CRectD& b) { return a.intersects(b); }

wxMenuItem* appendMenuItemWithShortcut(wxMenu* menu, int id, const wxString& text, const wxString& shortcut,
                                       const wxBitmap& bitmap);
wxMenuItem* appendCheckMenuItem(wxMenu* menu, int id, const wxString& text, const wxString& shortcut,
                                const wxBitmap& bitmap);
void appendMenuItem(wxMenu* menu, int id, const wxString& text, const wxBitmap& bitmap);
void appendMenuItemNoBitmap(wxMenu* menu, int id, const wxString& text);
void appendSeparatorOnce(wxMenu* menu);
wxMenuItem* appendSubMenu(wxMenu* menu, wxMenu* submenu, const wxString& text, const wxBitmap& bitmap);
void addToolWithShortcut(wxToolBar* toolbar, int id, const wxString& label, const wxString& shortcut,
                         const wxBitmap& bitmap);
void addTool(wxToolBar* toolbar, int id, const wxString& label, const wxBitmap& bitmap);

}  // namespace graphics

namespace wxutil {
// Keeps the user interface alive during long work on the GUI thread.
void dispatchPendingEvents();
// Sleeps on the GUI thread until the toolkit has something to dispatch (an event posted by another
// thread, input, a due timer) or the milliseconds are up; dispatches nothing. True when woken by work.
bool waitForPendingEvents(int milliseconds);
// The GUI thread's wait for a worker that hands it calls: dispatches them as they come, sleeping in between
// until more work or 10 ms, until the signal is set; then runs what the worker posted last. Without an
// application it only waits on the signal.
void waitDispatchingUntil(vesk::ISignal& done);
// The first widget of a depth-first walk from widget (itself included) that match accepts, or null; with
// visibleOnly, hidden children and all inside them are passed over.
GtkWidget* findGtkWidget(GtkWidget* widget, bool (*match)(GtkWidget*), bool visibleOnly = false);
}  // namespace wxutil
