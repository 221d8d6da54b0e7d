/*
 * Helper functions for the graphics code: numbers and lengths in the user's units, colours, alpha
 * bitmaps, small drawing jobs, plane geometry, and menus and toolbars. Lengths are held in
 * millimetres; the locale's measurement system picks centimetres, inches or millimetres whenever
 * one is shown or read, so showing and reading must agree on the same conversions. The last part
 * waits for work while keeping the user interface alive, by polling the GLib main context and
 * dispatching events until a signal is set. The set of fonts marked as not antialiased is
 * process-wide and mutex-guarded.
 */
#include "graphics/Helpers.h"

#include "graphics/GraphicBase.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <langinfo.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "graphics/WXError.h"
#include "graphics/WxText.h"
#include "vesk/Signal.h"
#include "vesk/win32/HardwareInfo.h"

namespace graphics {

// Read at every call, so a change of the C locale takes effect at once; a missing or empty
// separator falls back to a dot.
wxString getDecimalPoint() {
    const lconv* lc = std::localeconv();
    return wxString::FromUTF8(lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".");
}

// Accepts both the locale's separator and a comma as decimal point, so "1,5" gives 1.5. A limit
// counts only when it is above -1, which makes -1 the value for no limit. With a range of 0 to
// 100, "250" succeeds and gives 100; text that is no number fails and sets the result to 0.
bool parseNumber(const wxString& text, double* out, double min, double max) {
    wxString copy = text;
    copy.Replace(getDecimalPoint(), ".");
    copy.Replace(",", ".");
    double value = 0;
    try {
        value = vesk::String::toDouble(fromWx(copy));
    } catch (const vesk::CException&) {
        *out = 0;
        return false;
    }
    // Infinity and NaN are refused before the limits are applied, since NaN would pass both
    // comparisons unchanged.
    if (!std::isfinite(value)) {
        *out = 0;
        return false;
    }
    if (min > -1 && value < min) value = min;
    if (max > -1 && value > max) value = max;
    *out = value;
    return true;
}

// A width of 0 selects plain "%f" with its six decimals and ignores the decimals argument. The
// buffer holds even the largest double in that form, which needs 309 digits before the point.
wxString formatNumber(double x, int width, int decimals) {
    char buffer[512];
    if (width == 0) {
        std::snprintf(buffer, sizeof buffer, "%f", x);
    } else {
        std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, x);
    }
    return wxString::FromUTF8(buffer);
}

// glibc returns a pointer to a byte holding the number 1 or 2, not a digit character. Here 1 leads
// to centimetres, 2 to inches, and anything else to 0, which the callers treat as millimetres.
int getMeasurementSystem() {
    const char* m = nl_langinfo(_NL_MEASUREMENT_MEASUREMENT);
    if (!m) return 0;
    return m[0] == 1 ? 1 : m[0] == 2 ? 2 : 0;
}

wxString getUnitText(bool longForm) {
    switch (getMeasurementSystem()) {
    case 1:
        return localizeWx("graphics.Unit.cm", "cm");
    case 2:
        return longForm ? localizeWx("graphics.Unit.Inches", "inches") : localizeWx("graphics.Unit.InchesShort", "\"");
    default:
        return localizeWx("graphics.Unit.mm", "mm");
    }
}

// The decimals asked for are meant for millimetres and adjusted per unit: one fewer for
// centimetres, one more for inches. With width 1 and 2 decimals, 123.4 mm becomes "12.3", "4.858"
// or "123.40". A width of 0 makes formatNumber ignore this count.
wxString formatLength(double mm, bool withUnit, int width, int decimals) {
    wxString text;
    switch (getMeasurementSystem()) {
    case 1:
        text = formatNumber(mm / 10, width, decimals > 0 ? decimals - 1 : decimals);
        break;
    case 2:
        text = formatNumber(mm * 0.03937007874015748, width, decimals + 1);
        break;
    default:
        text = formatNumber(mm, width, decimals);
    }
    if (withUnit) text += " " + getUnitText(false);
    return text;
}

// readLength undoes this conversion, but the text is rounded: 12.345 mm shown in centimetres is
// "1.23" and reads back as 12.3 mm.
void showLength(double mm, wxTextCtrl* control, wxStaticText* unitLabel) {
    switch (getMeasurementSystem()) {
    case 1:
        control->SetValue(formatNumber(mm / 10, 1, 2));
        break;
    case 2:
        control->SetValue(formatNumber(mm * 0.03937007874015748, 1, 3));
        break;
    default:
        control->SetValue(formatNumber(mm, 1, 2));
    }
    unitLabel->SetLabel(getUnitText(true));
}

void showPixels(double pixels, wxTextCtrl* control, wxStaticText* unitLabel) {
    control->SetValue(formatNumber(pixels, 1, 2));
    unitLabel->SetLabel(localizeWx("graphics.ArrangeType.Pixels", "Pixels"));
}

// Unreadable text gives 0 even when the minimum is higher, because the limits apply only to a
// number that could be parsed.
double readNumber(wxTextCtrl* control, double min, double max) {
    double value = 0;
    return parseNumber(control->GetValue(), &value, min, max) ? value : 0;
}

// The limits are compared with the number as typed, before the conversion to millimetres. In
// centimetres a maximum of 100 therefore allows 1000 mm.
double readLength(wxTextCtrl* control, double min, double max) {
    const double v = readNumber(control, min, max);
    switch (getMeasurementSystem()) {
    case 1:
        return v * 10;
    case 2:
        return v * 25.4;
    default:
        return v;
    }
}

// Converts millimetres to device pixels through the context's resolution and rounds to the
// nearest: 0.5 mm at 300 dpi is 5.9 and gives width 6. A width of practically zero returns the pen
// as it is; otherwise only colour and style are carried over.
wxPen scaledPen(wxDC& dc, const wxPen& pen, double mm) {
    if (std::fabs(mm - 0) < 0.0001) return pen;
    const int width = int(std::floor(mm * (dc.GetPPI().GetWidth() * 0.03937007874015748) + 0.5));
    return wxPen(pen.GetColour(), width, pen.GetStyle());
}

wxString ArrangeTypeToStr(int type) {
    switch (type) {
    case 0: return localizeWx("graphics.ArrangeType.Center", "Center");
    case 1: return localizeWx("graphics.ArrangeType.CenterVertical", "Center (Vertical)");
    case 2: return localizeWx("graphics.ArrangeType.CenterHorizontal", "Center (Horizontal)");
    case 3: return localizeWx("graphics.ArrangeType.Fitto", "Fit to");
    case 4: return localizeWx("graphics.ArrangeType.FittoVertical", "Fit to (Vertical)");
    case 5: return localizeWx("graphics.ArrangeType.FittoHorizontal", "Fit to (Horizontal)");
    default: throw wxutil::CWXError("ArrangeTypeToStr. Unknwown arrange type:");
    }
}

// These strings are also what CircleTypeFromXml compares with, so changing a spelling changes
// which text can be read back.
wxString CircleTypeToXml(int type) {
    if (type == 0) return "convex";
    if (type == 1) return "concav";
    throw wxutil::CWXError("CircleTypeToXml. Unknwown type");
}

int CircleTypeFromXml(const wxString& text) {
    for (int t = 0; t < 2; ++t)
        if (text.IsSameAs(CircleTypeToXml(t), false)) return t;
    throw wxutil::CWXError("CircleTypeFromXml. Unknwown type:" + text);
}

// Checks the "#" form itself, requiring exactly six or eight hexadecimal digits, and leaves other
// text to wxColour. The output is written only on success, so a caller's default survives a
// failure.
bool colourFromText(const wxString& text, wxColour* out) {
    if (text.empty()) return false;
    if (text[0] == '#') {
        if (text.length() != 7 && text.length() != 9) return false;
        for (size_t i = 1; i < text.length(); ++i)
            if (!wxIsxdigit(text[i])) return false;
    }
    wxColour c;
    if (!c.Set(text) || !c.IsOk()) return false;
    *out = c;
    return true;
}

// The weights should add up to 1 at most, because a sum above 255 wraps and is not clamped. With
// weights 0.299, 0.587 and 0.114 the colour 200,100,50 gives 124.2 and so grey 124.
wxColour toGrey(const wxColour& c, double wr, double wg, double wb, unsigned char alpha) {
    const unsigned char g = (unsigned char)(int(c.Red() * wr + c.Green() * wg + c.Blue() * wb + 0.5) & 255);
    return wxColour(g, g, g, alpha);
}

// Truncates and clamps each channel, so 200 at factor 1.5 gives 255. The result is opaque whatever
// alpha the input had.
wxColour scaleColour(const wxColour& c, double factor) {
    auto channel = [factor](unsigned char v) {
        const int s = int(v * factor);
        return (unsigned char)(s < 0 ? 0 : s > 255 ? 255 : s);
    };
    return wxColour(channel(c.Red()), channel(c.Green()), channel(c.Blue()), 255);
}

// Takes the mask's red channel as alpha, capped at maxAlpha: with a cap of 128, red 255 gives 128
// and red 60 stays 60. Pixels beyond the mask's size become transparent. The caller owns the new
// bitmap.
wxBitmap* makeAlphaBitmap(const wxBitmap& bitmap, const wxBitmap& mask, int maxAlpha) {
    wxImage image = bitmap.ConvertToImage();
    const wxImage m = mask.ConvertToImage();
    // InitAlpha expects an image without an alpha channel, so an existing one is dropped first.
    if (image.HasAlpha()) image.ClearAlpha();
    image.InitAlpha();
    const int w = image.GetWidth(), h = image.GetHeight(), mw = m.GetWidth(), mh = m.GetHeight();
    unsigned char* alpha = image.GetAlpha();
    const unsigned char* rgb = m.GetData();
    const unsigned char limit = (unsigned char)std::clamp(maxAlpha, 0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char red = (x < mw && y < mh) ? rgb[(size_t(y) * mw + x) * 3] : 0;
            alpha[size_t(y) * w + x] = std::min(limit, red);
        }
    return new wxBitmap(image, 32);
}

// Keeps the colours of the first bitmap and takes the alpha of the second, pixel by pixel without
// scaling. The caller owns the result.
wxBitmap* copyAlpha(const wxBitmap& bitmap, const wxBitmap& alphaSource) {
    wxImage image = bitmap.ConvertToImage();
    const wxImage src = alphaSource.ConvertToImage();
    if (image.HasAlpha()) image.ClearAlpha();
    image.InitAlpha();
    const int w = image.GetWidth(), h = image.GetHeight(), sw = src.GetWidth(), sh = src.GetHeight();
    unsigned char* alpha = image.GetAlpha();
    const unsigned char* source = src.HasAlpha() ? src.GetAlpha() : nullptr;
    // A source without alpha (or outside its size) gives opaque pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = (source && x < sw && y < sh) ? source[size_t(y) * sw + x] : 255;
    return new wxBitmap(image, 32);
}

namespace {

std::mutex& fontMutex() {
    static std::mutex m;
    return m;
}

std::set<wxString>& nonAntialiasedFonts() {
    static std::set<wxString> fonts;
    return fonts;
}

}  // namespace

// Returns the font unchanged and only records its native description. The mark therefore belongs
// to the description: another wxFont object with the same one is reported by isNonAntialiasedFont
// too, for the life of the process.
wxFont makeNonAntialiasedFont(const wxFont& font) {
    if (!font.IsOk()) return font;
    std::lock_guard<std::mutex> lock(fontMutex());
    nonAntialiasedFonts().insert(font.GetNativeFontInfoDesc());
    return font;
}

bool isNonAntialiasedFont(const wxFont& font) {
    if (!font.IsOk()) return false;
    std::lock_guard<std::mutex> lock(fontMutex());
    return nonAntialiasedFonts().count(font.GetNativeFontInfoDesc()) != 0;
}

// Always centres vertically; horizontally it knows right, and the combined centre value, and
// treats other values as left. In a box 100 wide at x 10, text 40 wide starts at 70, 40 or 10.
void drawTextInRect(wxDC& dc, const wxString& text, const CRectD& r, int align) {
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    const int y = int((r.height - h) * 0.5 + r.y);
    int x = int(r.x);
    if (align == wxALIGN_RIGHT) x = int(r.x + r.width - w);
    else if (align == (wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL)) x = int((r.width - w) * 0.5 + r.x);
    // Text that does not fit with room to spare in both directions is left out entirely, not
    // clipped.
    if (r.width > w && r.height > h) dc.DrawText(text, x, y);
}

// The font is set before measuring, as the extent depends on it and the marked form is bold and
// one character longer. The context keeps the font, text colour, pen and brush set here.
void drawNameTag(wxDC& dc, const wxString& text, bool marked, int x, int y) {
    wxString label = text;
    if (marked) {
        label += "*";
        dc.SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Arial"));
        dc.SetTextForeground(*wxRED);
    } else {
        dc.SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_LIGHT, false, "Arial"));
        dc.SetTextForeground(wxColour(128, 128, 128));
    }
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(label, &w, &h);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(x, y, w + 4, h + 1);
    dc.DrawText(label, x + 2, y + 1);
}

// Kind 0 is one downward gradient, 1 a pattern of squares, and 2 two stacked gradients that give a
// glossy look: the upper half runs from a lighter colour1 to colour1, the lower from colour2 to a
// darker one. Other kinds paint nothing.
void fillColourFill(const CColourFill& fill, wxDC& dc, const CRectD& r) {
    switch (fill.kind) {
    case 0:
        dc.GradientFillLinear(r.toWxRect(), fill.colour1, fill.colour2, wxDOWN);
        break;
    case 2: {
        const CRectD top(r.x, r.y, r.width, r.height * 0.5);
        const CRectD bottom(r.x, r.y + r.height * 0.5, r.width, r.height * 0.5);
        dc.GradientFillLinear(top.toWxRect(), scaleColour(fill.colour1, 1.2), fill.colour1, wxDOWN);
        dc.GradientFillLinear(bottom.toWxRect(), fill.colour2, scaleColour(fill.colour2, 0.8), wxDOWN);
        break;
    }
    case 1: {
        const wxRect area = r.toWxRect();
        // Leaves before a clipping region is set, so an empty area needs no clean-up.
        if (area.width <= 0 || area.height <= 0) break;
        // Squares are always drawn at their full 8 pixels, and the clip cuts the last ones: an
        // area 20 wide takes three per row, the third reaching to 24.
        dc.SetClippingRegion(area);
        for (int j = 0; area.y + j * 8 < area.y + area.height; ++j)
            for (int i = 0; area.x + i * 8 < area.x + area.width; ++i) {
                // Neighbours differ because the parity of i + j alternates; the top left square
                // has colour2.
                const wxColour& c = (i + j) % 2 == 0 ? fill.colour2 : fill.colour1;
                dc.SetPen(wxPen(c));
                dc.SetBrush(wxBrush(c));
                dc.DrawRectangle(area.x + i * 8, area.y + j * 8, 8, 8);
            }
        dc.DestroyClippingRegion();
        break;
    }
    default:
        break;
    }
}

// Uses the smaller of the two ratios, so the proportions stay and both sides fit: 200 by 100 into
// 50 by 50 gives 50 by 25. Smaller sizes are enlarged as well.
CPointD fitSize(const CPointD& size, const CPointD& bounds) {
    const double a = bounds.x / size.x, b = bounds.y / size.y;
    const double f = a < b ? a : b;
    return {size.x * f, size.y * f};
}

// A top-level window is returned itself; null gives null.
wxWindow* findTopLevelParent(wxWindow* window) {
    while (window && !window->IsTopLevel()) window = window->GetParent();
    return window;
}

bool isShiftDown() { return wxGetKeyState(WXK_SHIFT); }
bool isAltDown() { return wxGetKeyState(WXK_ALT); }
bool isControlDown() { return wxGetKeyState(WXK_CONTROL); }

// Asked at every paint and step of a drag.
wxPoint pointerInClient(wxWindow& window) {
    // Asks GDK for the position relative to the drawing window directly. Where the window,
    // display, seat or pointer is missing, or the layout runs right to left, the wxWidgets
    // conversion from screen coordinates is used instead.
    GdkWindow* drawing = window.GTKGetDrawingWindow();
    GdkDisplay* display = drawing ? gdk_window_get_display(drawing) : nullptr;
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer || window.GetLayoutDirection() == wxLayout_RightToLeft)
        return window.ScreenToClient(wxGetMousePosition());
    int x = 0, y = 0;
    gdk_window_get_device_position(drawing, pointer, &x, &y, nullptr);
    return wxPoint(x, y);
}

// Sizes are meant for 96 dpi: 100 by 50 at 144 dpi becomes 150 by 75. The product is formed in 64
// bits and the division truncates.
wxSize scaleSizeForDpi(const wxSize& size) {
    const int64_t dpi = vesk::win32::logicalDpiOfDisplay(0);
    return wxSize(int(int64_t(size.GetWidth()) * dpi / 96), int(int64_t(size.GetHeight()) * dpi / 96));
}

// The arc cosine covers only half a turn, so the sign comes from whether the second point has the
// smaller y, and a negative angle is moved into 0 to 2 pi. From 0,0 to 0,-1 this gives 3/2 pi. The
// two points must differ, because the length is a divisor.
double angleOfLine(const CPointD& p1, const CPointD& p2) {
    const CPointD d = CPointD::minus(p2, p1);
    double a = std::acos(d.x / d.length());
    if (p1.y > p2.y) a = -a;
    while (a < 0) a += 2 * M_PI;
    return a;
}

// Tests for multiples of 90, so 0 and 180 degrees count as well.
bool isRightAngle(double degrees) { return CGraphicBase::wholeDegrees(degrees) % 90 == 0; }

// Takes diameters, not radii. Discs that just touch do not overlap: centres 10 apart with
// diameters 12 and 8 give false.
bool discsOverlap(const CPointD& c1, double d1, const CPointD& c2, double d2) {
    return CPointD::minus(c1, c2).length() < d1 * 0.5 + d2 * 0.5;
}

// The tolerance is the total growth of each dimension, so the reach beyond each edge is half of
// it.
bool rectContainsWithTolerance(const CRectD& r, const CPointD& p, double t) {
    return CRectD(r.x - t / 2, r.y - t / 2, r.width + t, r.height + t).contains(p);
}

// Turns the point back about the rectangle's centre, then tests the upright rectangle, as
// CGraphicElement::containsPoint does for elements. The angle is in degrees.
bool rotatedRectContains(const CRectD& r, double degrees, const CPointD& p) {
    CMatrixStack stack;
    const CPointD c = r.getCenter();
    stack.push(CMatrixD::translationFromPoint(c));
    stack.push(CMatrixD::rotation(toRadians(-degrees)));
    stack.push(CMatrixD::translationFromPoint(c.negate()));
    return r.contains(CMatrixD::transformPoint(stack.current, p));
}

wxMenuItem* appendMenuItemWithShortcut(wxMenu* menu, int id, const wxString& text, const wxString& shortcut,
                                       const wxBitmap& bitmap) {
    // wxWidgets takes what follows the tab in a menu label as the accelerator.
    const wxString label = shortcut.empty() ? text : text + "\t" + shortcut;
    auto* item = new wxMenuItem(menu, id, label, wxString(), wxITEM_NORMAL);
    if (bitmap.IsOk() && bitmap.GetWidth() > 0 && bitmap.GetHeight() != 0) item->SetBitmap(bitmap);
    // From here on the menu owns the item; the returned pointer is for the caller's use only and
    // must not be deleted.
    menu->Append(item);
    return item;
}

wxMenuItem* appendCheckMenuItem(wxMenu* menu, int id, const wxString& text, const wxString& shortcut,
                                const wxBitmap& bitmap) {
    const wxString label = shortcut.empty() ? text : text + "\t" + shortcut;
    auto* item = new wxMenuItem(menu, id, label, wxString(), wxITEM_CHECK);
    if (bitmap.IsOk() && bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0) item->SetBitmap(bitmap);
    menu->Append(item);
    return item;
}

void appendMenuItem(wxMenu* menu, int id, const wxString& text, const wxBitmap& bitmap) {
    appendMenuItemWithShortcut(menu, id, text, wxString(), bitmap);
}

void appendMenuItemNoBitmap(wxMenu* menu, int id, const wxString& text) {
    appendMenuItemWithShortcut(menu, id, text, wxString(), wxNullBitmap);
}

// Looks at the last item so that groups added one after another do not get two separators in a
// row. The count is tested first because n - 1 would wrap for an empty menu.
void appendSeparatorOnce(wxMenu* menu) {
    const size_t n = menu->GetMenuItemCount();
    if (n > 0 && menu->FindItemByPosition(n - 1)->IsSeparator()) return;
    menu->AppendSeparator();
}

wxMenuItem* appendSubMenu(wxMenu* menu, wxMenu* submenu, const wxString& text, const wxBitmap& bitmap) {
    // The parent menu takes ownership of the submenu through the item.
    auto* item = new wxMenuItem(menu, wxID_ANY, text, wxString(), wxITEM_NORMAL, submenu);
    if (bitmap.IsOk() && bitmap.GetWidth() > 0 && bitmap.GetHeight() > 0) item->SetBitmap(bitmap);
    menu->Append(item);
    return item;
}

// The shortcut goes into the tool's label after a tab, while the tooltip shows the plain label.
void addToolWithShortcut(wxToolBar* toolbar, int id, const wxString& label, const wxString& shortcut,
                         const wxBitmap& bitmap) {
    const wxString full = shortcut.empty() ? label : label + "\t" + shortcut;
    toolbar->AddTool(id, full, bitmap, wxNullBitmap, wxITEM_NORMAL, label, wxString());
}

void addTool(wxToolBar* toolbar, int id, const wxString& label, const wxBitmap& bitmap) {
    addToolWithShortcut(toolbar, id, label, wxString(), bitmap);
}

}  // namespace graphics

namespace wxutil {

// Handlers run inside this call, so the caller's state can change before it returns. Does nothing
// without an application object.
void dispatchPendingEvents() {
    while (wxTheApp && wxTheApp->Pending()) wxTheApp->Dispatch();
}

// Returns whether the main context has something to do, waiting no longer than the limit. It
// dispatches nothing; the caller does that afterwards.
bool waitForPendingEvents(int milliseconds) {
    milliseconds = std::max(0, milliseconds);
    GMainContext* context = g_main_context_default();
    // The prepare, query and check calls below require that this thread owns the context, and each
    // successful acquire needs the release at the end.
    if (!g_main_context_acquire(context)) {
        // Another thread runs the loop: nothing here to wait on but the time.
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return false;
    }
    // One poll of the context's own sources, as its iteration does, without the dispatch: a thread that
    // posts an event wakes the context, so a waiting loop answers at once instead of after its limit.
    gint priority = G_PRIORITY_DEFAULT;
    const bool ready = g_main_context_prepare(context, &priority);
    std::vector<GPollFD> fds(16);
    gint timeout = 0;
    gint count = 0;
    // The query reports how many descriptors it needs even when the array is too small, so the
    // array grows and the query is repeated until they fit.
    while ((count = g_main_context_query(context, priority, &timeout, fds.data(), gint(fds.size()))) >
           gint(fds.size()))
        fds.resize(size_t(count));
    // A source that is already ready means no wait. Otherwise a negative timeout, GLib's sign for
    // waiting without end, and one beyond the limit are cut to the limit: with a limit of 10, -1
    // becomes 10 and 4 stays 4.
    if (ready) timeout = 0;
    else if (timeout < 0 || timeout > milliseconds) timeout = milliseconds;
    const int woken = timeout > 0 ? g_main_context_get_poll_func(context)(fds.data(), guint(count), timeout) : 0;
    // The check runs first in the expression so that it is never skipped by the shortcut
    // evaluation; it hands the poll results back to the context's sources.
    const bool work = g_main_context_check(context, priority, fds.data(), count) || ready || woken > 0;
    g_main_context_release(context);
    return work;
}

// Blocks the calling thread until the signal is set, but keeps its events running, so a worker
// that hands calls to this thread can finish while it is waited for. Handlers can therefore run
// during the wait.
void waitDispatchingUntil(vesk::ISignal& done) {
    while (!done.isSet()) {
        if (wxTheApp) {
            // Queued wxWidgets events are processed first, then those of the toolkit. Either may
            // set the signal, which is why it is tested again before waiting.
            wxTheApp->ProcessPendingEvents();
            dispatchPendingEvents();
            // Woken by the worker's next call handed to this thread, not only after the limit.
            if (!done.isSet()) waitForPendingEvents(10);
        } else {
            // Without an application there are no events to serve, so the wait is on the signal
            // itself.
            done.wait(10);
        }
    }
    // The worker's last calls and reports before it finished.
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

// Searches depth first and returns the first match, testing the given widget before its children.
// With visibleOnly a hidden child is skipped with its whole subtree, but the starting widget's own
// visibility is not tested. The result is borrowed: no reference is added.
GtkWidget* findGtkWidget(GtkWidget* widget, bool (*match)(GtkWidget*), bool visibleOnly) {
    if (!widget) return nullptr;
    if (match(widget)) return widget;
    if (!GTK_IS_CONTAINER(widget)) return nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c && !found; c = c->next)
        if (!visibleOnly || gtk_widget_get_visible(GTK_WIDGET(c->data)))
            found = findGtkWidget(GTK_WIDGET(c->data), match, visibleOnly);
    // The list is a new one owned by the caller, while the widgets in it still belong to the
    // container, so only the list is freed.
    g_list_free(children);
    return found;
}

}  // namespace wxutil
