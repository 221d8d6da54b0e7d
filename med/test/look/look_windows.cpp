// The program's main windows as a user sees them, at the language and screen resolution given
// (--language=en-us|de-de, --dpi=96|144): each is shown on a private display, photographed into the
// build's screenshots folder, and checked that every text fits the area it is drawn in, that no other
// control lies over it, that its ink is there on screen, that no picture is missing, that no control is
// cut by its parent's edge, and that the window with its frame fits the screen's work area (a window
// manager runs on the display, so the frame is real).
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/hyperlink.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/dcmemory.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/toplevel.h>
#include <wx/translation.h>
#include <wx/wizard.h>
#include <wx/xml/xml.h>

#include "common/dialog/wx/Wizard.h"

#include "common/components/wx/BitmapButton.h"
#include "graphics/Helpers.h"
#include "graphics/components/GraphicControls.h"
#include "graphics/components/View.h"
#include "med/services/DivadAvidavApp.h"
#include "med/app/Program.h"
#include "med/dialogs/PicturePropertiesDialog.h"
#include "med/controls/ProgramMessage.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/production/EncodeFormatLists.h"
#include "med/production/EncodeWizard.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/wizards/CreditsWizard.h"
#include "med/wizards/CreditsWizardEditFadingPage.h"
#include "med/wizards/CreditsWizardEditScrollingPage.h"
#include "med/project/CreditsWizardResult.h"
#include "med/wizards/CreditsWizardSelectPages.h"
#include "med/wizards/NewProjectWizardSlideshow.h"
#include "look/look_support.h"
#include "med_test_support.h"
#include "tvl_lang_manager/ResourceFile.h"
#include "vesk/Localize.h"
#include "modal_test_support.h"
#include "wxutil/DCHelper.h"
#include "../../../vesk/test/gtk_box_answerer.h"
#include "../../../vesk/test/private_display.h"
#include "../../../vesk/test/pump_support.h"

namespace fs = std::filesystem;

namespace {

fs::path g_root;
std::string g_language = "en-us";
int g_dpi = 96;
vesk::P<med::CDivadAvidavApp> g_app;
vesk::P<med::test::CRecordingLog> g_log = vesk::create<med::test::CRecordingLog>();

std::string utf8(const wxString& text) { return text.utf8_string(); }

bool isGerman() { return g_language == "de-de"; }

wxString fromUtf16(const char16_t* text) {
    std::u16string units(text ? text : u"");
    std::wstring wide(units.begin(), units.end());
    return wxString(wide);
}

// The English texts of the language packs that German says otherwise, with their German: a German
// window showing one of them has left a text English. English texts that are some key's German too
// ("Info") tell nothing.
struct SPackTexts {
    std::map<wxString, wxString> germanOfEnglish;
    std::set<wxString> german;
};

const SPackTexts& packTexts() {
    static const SPackTexts texts = [] {
        SPackTexts found;
        wxArrayString files;
        wxDir::GetAllFiles(wxString::FromUTF8(MED_BIN_DIR) + "/lang", &files, "*-de-DE.tvllang", wxDIR_FILES);
        EXPECT_FALSE(files.empty()) << "no German language packs in " << MED_BIN_DIR << "/lang";
        for (const wxString& file : files) {
            tvl_lang::CResourceFile pack;
            const std::wstring path = file.ToStdWstring();
            pack.read(std::u16string(path.begin(), path.end()).c_str());
            tvl_lang::CStringTable& table = pack.getStringTable();
            table.start();
            while (table.next()) {
                const wxString english = wxControl::RemoveMnemonics(fromUtf16(table.current().referenceText.text()));
                const wxString german = wxControl::RemoveMnemonics(fromUtf16(table.current().text.text()));
                found.german.insert(german);
                if (!english.empty() && english != german) found.germanOfEnglish[english] = german;
            }
        }
        for (const wxString& german : found.german) found.germanOfEnglish.erase(german);
        return found;
    }();
    return texts;
}

// Lets the windows lay out and paint, and the X server take every drawing.
void settle() {
    for (int i = 0; i < 3; ++i) {
        vesk::test::pumpUntilQuiet(true, 2000);
        gdk_display_sync(gdk_display_get_default());
    }
}

// The screen's pixels under the rectangle (screen coordinates).
wxImage grab(const wxRect& rect) {
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width, rect.height);
    if (!pixbuf) return wxImage();
    const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    wxImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            image.SetRGB(x, y, p[0], p[1], p[2]);
        }
    g_object_unref(pixbuf);
    return image;
}

int distance(const wxColour& a, unsigned char r, unsigned char g, unsigned char b) {
    return std::abs(a.Red() - r) + std::abs(a.Green() - g) + std::abs(a.Blue() - b);
}

// The contrast ratio of two colours by their relative luminance (as the web's accessibility rules use it).
double contrastOf(const wxColour& a, const wxColour& b) {
    auto luminance = [](const wxColour& c) {
        auto channel = [](int v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.Red()) + 0.7152 * channel(c.Green()) + 0.0722 * channel(c.Blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The screen rectangle of the window that its ancestors leave in sight.
wxRect visibleRect(wxWindow* window) {
    wxRect visible = window->GetScreenRect();
    for (wxWindow* up = window->GetParent(); up; up = up->GetParent()) {
        const wxPoint origin = up->ClientToScreen(wxPoint(0, 0));
        visible.Intersect(wxRect(origin, up->GetClientSize()));
        if (up->IsTopLevel()) break;
    }
    return visible;
}

bool isWithin(wxWindow* window, wxWindow* ancestor) {
    for (wxWindow* w = window; w; w = w->GetParent())
        if (w == ancestor) return true;
    return false;
}

// A text as a control shows it: where, in which font and colour, on how many lines.
struct SShownText {
    wxWindow* control = nullptr;
    wxString text;
    wxFont font;
    wxColour colour;
    wxRect area;        // screen rectangle the text is drawn in
    wxSize extent;      // the text's size as drawn
    int lines = 1;
    bool fits = true;   // every line within the area
    bool declaredColour = false;  // drawn by the program in its colour, not by GTK
    wxRect picture;               // screen rectangle of a picture the control draws with the text
    wxString brokenWord;          // a word that does not fit the area's width and is split across lines
};

using Skinned = common::components::wx::CBitmapButton;
using SkinnedToggle = common::components::wx::CBitmapToggleButton;

template <class B>
bool shownTextOfSkinned(B* button, SShownText& shown) {
    auto state = button->getStateManager()->getEffectiveState(button->getCurrentState());
    if (!state) return false;
    wxString label = state->getText().empty() ? button->GetLabel() : state->getText();
    label.Replace("&", "");
    label.Replace("*", "");
    if (label.empty()) return false;
    shown.text = label;
    shown.font = state->getFont().IsOk() ? state->getFont() : button->GetFont();
    shown.colour = state->getTextColour().IsOk() ? state->getTextColour() : button->GetForegroundColour();
    const wxRect area = button->getLabelArea();
    shown.area = wxRect(button->ClientToScreen(area.GetTopLeft()), area.GetSize());
    // Measured and wrapped as the control draws it, into its back buffer.
    wxBitmap scratch(8, 8);
    wxMemoryDC dc(scratch);
    dc.SetFont(shown.font);
    wxArrayString lines(1, &label);
    if (label.Find('\n') != wxNOT_FOUND || dc.GetTextExtent(label).x > area.width)
        lines = wxSplit(vesk::getGlobal<wxutil::CDCHelper>()->wrapText(label, area.width, shown.font), '\n', '\0');
    shown.lines = int(lines.size());
    shown.extent = wxSize(0, dc.GetCharHeight() * shown.lines);
    for (const wxString& line : lines) shown.extent.x = std::max(shown.extent.x, dc.GetTextExtent(line).x);
    shown.fits = shown.extent.x <= area.width && shown.extent.y <= area.height;
    // A word wider than the area is broken in the middle when it wraps.
    for (const wxString& word : wxSplit(label, ' ', '\0'))
        for (const wxString& part : wxSplit(word, '\n', '\0'))
            if (dc.GetTextExtent(part).x > area.width) shown.brokenWord = part;
    // The lines are centred in the area's height, and in its width when the icon is.
    const int x = state->getIconAlignment() & wxALIGN_CENTER_HORIZONTAL ? (area.width - shown.extent.x) / 2 : 0;
    shown.area = wxRect(shown.area.x + std::max(0, x), shown.area.y + std::max(0, (area.height - shown.extent.y) / 2),
                        std::min(shown.extent.x, area.width), std::min(shown.extent.y, area.height));
    shown.declaredColour = true;
    const wxRect icon = button->getIconArea();
    if (!icon.IsEmpty()) shown.picture = wxRect(button->ClientToScreen(icon.GetTopLeft()), icon.GetSize());
    return true;
}

// The label GTK draws a control's text in: the widget itself or the first inside it.
GtkWidget* labelIn(GtkWidget* widget) {
    return wxutil::findGtkWidget(widget, [](GtkWidget* w) { return bool(GTK_IS_LABEL(w)); }, true);
}

// The text of a labelled control; false for controls without one.
bool shownTextOf(wxWindow* window, SShownText& shown) {
    shown.control = window;
    if (auto* b = dynamic_cast<Skinned*>(window)) return shownTextOfSkinned(b, shown);
    if (auto* b = dynamic_cast<SkinnedToggle*>(window)) return shownTextOfSkinned(b, shown);
    const bool label = dynamic_cast<wxStaticText*>(window) != nullptr;
    const bool native = dynamic_cast<wxButton*>(window) || dynamic_cast<wxCheckBox*>(window) ||
                        dynamic_cast<wxRadioButton*>(window) || dynamic_cast<wxToggleButton*>(window);
    if (!label && !native) return false;
    shown.text = wxControl::RemoveMnemonics(window->GetLabel());
    if (shown.text.empty()) return false;
    shown.font = window->GetFont();
    shown.colour = window->GetForegroundColour();
    shown.lines = int(wxSplit(shown.text, '\n', '\0').size());
    // GTK draws the text in a label of the control: its layout's size against the label's allocation.
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    GtkWidget* text = labelIn(widget);
    if (!text) return false;
    int width = 0, height = 0;
    pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(text)), &width, &height);
    shown.extent = wxSize(width, height);
    GtkAllocation allocation;
    gtk_widget_get_allocation(text, &allocation);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(text, widget, 0, 0, &x, &y);
    const wxPoint origin = window->GetScreenPosition();
    // The text's place in the label follows the label's alignment.
    const int free = allocation.width - width;
    const float xalign = gtk_label_get_xalign(GTK_LABEL(text));
    const int ellipsize = gtk_label_get_ellipsize(GTK_LABEL(text));
    shown.area = wxRect(origin.x + x, origin.y + y, allocation.width, allocation.height);
    // An ellipsized label shortens its text on purpose; its whole text must still fit.
    if (ellipsize != PANGO_ELLIPSIZE_NONE) {
        PangoLayout* whole = gtk_widget_create_pango_layout(text, gtk_label_get_text(GTK_LABEL(text)));
        pango_layout_get_pixel_size(whole, &width, &height);
        g_object_unref(whole);
        shown.extent = wxSize(width, height);
    }
    shown.fits = shown.extent.x <= allocation.width && shown.extent.y <= allocation.height;
    if (native) {
        // GTK clips a control given less than its minimum.
        int minWidth = 0, minHeight = 0, natural = 0;
        gtk_widget_get_preferred_width(widget, &minWidth, &natural);
        gtk_widget_get_preferred_height_for_width(widget, window->GetSize().x, &minHeight, &natural);
        shown.fits = shown.fits && window->GetSize().x >= minWidth && window->GetSize().y >= minHeight;
    }
    if (free > 0) shown.area = wxRect(shown.area.x + int(free * xalign), shown.area.y, width, shown.area.height);
    return true;
}

// The dark pixels of the text drawn black on white: how much ink it leaves on screen.
int inkOf(const SShownText& shown) {
    wxBitmap bitmap(shown.extent.x + 4, shown.extent.y + 4);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(shown.font);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(shown.text, 2, 2);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    int ink = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 128) ++ink;
    return ink;
}

class CWindowLook {
public:
    CWindowLook(wxWindow* top, const std::string& name) : m_top(top), m_name(name) {}

    // Photographs the window and checks what it shows; every fault found fails the test.
    void check() {
        settle();
        // On a loaded machine the window manager may still move or size the window after the first settle,
        // and texts wrap again on that size: check once the window has kept its place.
        for (int i = 0; i < 5; ++i) {
            const wxRect before = m_top->GetScreenRect();
            settle();
            if (m_top->GetScreenRect() == before) break;
        }
        const wxRect screen(0, 0, 1280, 1024);
        m_shotRect = m_top->GetScreenRect().Intersect(screen);
        m_shot = grab(m_shotRect);
        ASSERT_TRUE(m_shot.IsOk()) << m_name << ": no screenshot";
        const fs::path folder = fs::path(MED_SCREENSHOTS);
        fs::create_directories(folder);
        const fs::path file = folder / (g_language + "-" + std::to_string(g_dpi) + "dpi-" + m_name + ".png");
        EXPECT_TRUE(m_shot.SaveFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG)) << file;
        if (m_top->GetScreenRect() != m_shotRect)
            fault(m_top, "the window does not fit the 1280x1024 screen: " + describe(m_top->GetScreenRect()));
        checkWorkArea();

        std::vector<wxWindow*> shown;
        collect(m_top, shown);
        std::vector<SShownText> texts;
        for (wxWindow* w : shown) {
            checkPicture(w);
            checkSqueezed(w);
            checkCut(w);
            if (auto* view = dynamic_cast<graphics::components::CView*>(w)) checkScreenControls(view);
            SShownText text;
            if (shownTextOf(w, text)) texts.push_back(text);
        }
        for (const SShownText& text : texts) checkText(text, shown);
        if (isGerman()) {
            if (auto* top = dynamic_cast<wxTopLevelWindow*>(m_top)) checkGerman(m_top, top->GetTitle());
            for (wxWindow* w : shown)
                for (const wxString& text : textsOf(w)) checkGerman(w, text);
        }
        for (const wxString& entry : g_log->entries)
            if (entry.StartsWith("error skin")) ADD_FAILURE() << m_name << ": " << utf8(entry);
        g_log->entries.clear();
    }

private:
    static std::string describe(const wxRect& r) {
        std::ostringstream s;
        s << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
        return s.str();
    }
    void fault(wxWindow* w, const std::string& what) {
        ADD_FAILURE() << m_name << " (" << g_language << ", " << g_dpi << " dpi): " << utf8(w->GetClassInfo()->GetClassName())
                      << " \"" << utf8(w->GetName()) << "\" " << what;
    }
    void collect(wxWindow* w, std::vector<wxWindow*>& out) {
        for (wxWindow* child : w->GetChildren()) {
            if (child->IsTopLevel() || !child->IsShownOnScreen()) continue;
            out.push_back(child);
            collect(child, out);
        }
    }

    // The window with the window manager's frame inside the work area of its display: its buttons in reach.
    void checkWorkArea() {
        const int index = wxDisplay::GetFromWindow(m_top);
        const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
        GdkWindow* window = gtk_widget_get_window(m_top->GetHandle());
        if (!window) return;
        GdkRectangle frame;
        gdk_window_get_frame_extents(window, &frame);
        const wxRect outer(frame.x, frame.y, frame.width, frame.height);
        if (outer.width > area.width || outer.height > area.height)
            fault(m_top, "with its frame is larger than the work area " + describe(area) + ": " + describe(outer));
        else if (!area.Contains(outer))
            fault(m_top, "with its frame lies outside the work area " + describe(area) + ": " + describe(outer));
    }

    // Contents of a scrolling window move under its edges on purpose.
    static bool scrolls(wxWindow* w) {
        return dynamic_cast<wxScrollHelperBase*>(w) || w->HasScrollbar(wxVERTICAL) || w->HasScrollbar(wxHORIZONTAL);
    }

    // A control that reaches past its parent's client area is cut off there.
    void checkCut(wxWindow* w) {
        wxWindow* parent = w->GetParent();
        if (!parent || w->IsTopLevel()) return;
        // A frame's status bar lies below its client area by design.
        if (auto* frame = dynamic_cast<wxFrame*>(parent); frame && frame->GetStatusBar() == w) return;
        for (wxWindow* up = parent; up; up = up->GetParent()) {
            if (scrolls(up)) return;
            if (up->IsTopLevel()) break;
        }
        const wxRect rect = w->GetScreenRect();
        if (rect.IsEmpty()) return;
        const wxRect client(parent->ClientToScreen(wxPoint(0, 0)), parent->GetClientSize());
        if (!client.Contains(rect))
            fault(w, "is cut by the edge of " + utf8(parent->GetClassInfo()->GetClassName()) + " \"" +
                         utf8(parent->GetName()) + "\": " + describe(wxRect(rect).Intersect(client)) + " of " +
                         describe(rect) + " is in sight");
    }

    // The canvas's own controls (its tiles and buttons) lie inside its drawing area and in sight.
    void checkScreenControls(graphics::components::CView* view) {
        const graphics::CRectD d = view->getDrawingRect(true);
        wxRect area(view->ClientToScreen(wxPoint(int(d.x), int(d.y))), wxSize(int(d.width), int(d.height)));
        area.Intersect(visibleRect(view));
        for (const auto& layer : view->getLayers()) {
            if (!layer.visible || !layer.screenControls) continue;
            for (int i = 0; i < layer.screenControls->getCount(); ++i) {
                const auto control = layer.screenControls->getScreenControl(i);
                if (!control || !control->isVisible()) continue;
                const graphics::CPointD at = view->getScreenControlPosition(control.get());
                const graphics::CPointD size = control->getSize();
                const wxRect rect(view->ClientToScreen(wxPoint(int(std::lround(at.x)), int(std::lround(at.y)))),
                                  wxSize(int(std::lround(size.x)), int(std::lround(size.y))));
                wxString label;
                if (auto* button = dynamic_cast<graphics::components::CGraphicScreenButton*>(control.get()))
                    label = button->getButtonLabel();
                if (!rect.IsEmpty() && !area.Contains(rect))
                    fault(view, "cuts its control \"" + utf8(label) + "\" (command " +
                                    std::to_string(control->getCommandId()) + "): " +
                                    describe(wxRect(rect).Intersect(area)) + " of " + describe(rect) + " is in sight");
            }
        }
    }

    // GTK draws a control given less than its minimum squeezed or not at all (a slider vanishes).
    void checkSqueezed(wxWindow* w) {
        // Text fields are left out: GTK's minimum holds a frame the skin draws thinner, their text fits.
        if (!dynamic_cast<wxControl*>(w) || dynamic_cast<Skinned*>(w) || dynamic_cast<SkinnedToggle*>(w) ||
            dynamic_cast<wxTextCtrl*>(w))
            return;
        GtkWidget* widget = static_cast<GtkWidget*>(w->GetHandle());
        if (!widget || !GTK_IS_WIDGET(widget)) return;
        int minWidth = 0, minHeight = 0, natural = 0;
        gtk_widget_get_preferred_width(widget, &minWidth, &natural);
        gtk_widget_get_preferred_height_for_width(widget, std::max(minWidth, w->GetSize().x), &minHeight, &natural);
        if (w->GetSize().x < minWidth || w->GetSize().y < minHeight)
            fault(w, "is squeezed: " + std::to_string(w->GetSize().x) + "x" + std::to_string(w->GetSize().y) +
                         " of at least " + std::to_string(minWidth) + "x" + std::to_string(minHeight));
    }

    void checkPicture(wxWindow* w) {
        if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(w)) {
            if (!bitmap->GetBitmap().IsOk()) fault(w, "shows no picture");
            return;
        }
        auto skinned = [&](auto* b) {
            auto state = b->getStateManager()->getEffectiveState(b->getCurrentState());
            const bool face = state && state->getBitmap() && state->getBitmap()->IsOk();
            const bool icon = state && state->getIcon() && state->getIcon()->IsOk();
            if (b->requireBitmap && !face) fault(w, "has no picture for its state");
            wxString label = state ? state->getText() : wxString();
            if (label.empty()) label = b->GetLabel();
            if (!face && !icon && label.empty() && !(state && state->getBackgroundColour().IsOk()))
                fault(w, "is blank: no picture, icon or label");
        };
        if (auto* b = dynamic_cast<Skinned*>(w)) skinned(b);
        if (auto* b = dynamic_cast<SkinnedToggle*>(w)) skinned(b);
    }

    // Every text a control shows, the labelled ones' and those of lists, boxes, tabs and links.
    static std::vector<wxString> textsOf(wxWindow* w) {
        std::vector<wxString> texts;
        SShownText shown;
        if (shownTextOf(w, shown)) texts.push_back(shown.text);
        if (dynamic_cast<wxStaticBox*>(w) || dynamic_cast<wxHyperlinkCtrl*>(w))
            texts.push_back(wxControl::RemoveMnemonics(w->GetLabel()));
        if (auto* book = dynamic_cast<wxNotebook*>(w))
            for (size_t i = 0; i < book->GetPageCount(); ++i) texts.push_back(book->GetPageText(i));
        if (auto* items = dynamic_cast<wxItemContainerImmutable*>(w))
            for (unsigned i = 0; i < items->GetCount(); ++i) texts.push_back(items->GetString(i));
        return texts;
    }

    void checkGerman(wxWindow* w, const wxString& text) {
        const auto& english = packTexts().germanOfEnglish;
        const auto found = english.find(text);
        if (found != english.end())
            fault(w, "\"" + utf8(text) + "\" is left English in German (the packs say \"" + utf8(found->second) + "\")");
    }

    void checkText(const SShownText& text, const std::vector<wxWindow*>& shown) {
        wxWindow* w = text.control;
        const std::string quoted = "\"" + utf8(text.text) + "\"";
        if (!text.brokenWord.empty())
            fault(w, quoted + " breaks the word \"" + utf8(text.brokenWord) + "\" across lines: it is wider than its label");
        if (!text.fits)
            fault(w, quoted + " is clipped: it needs " + std::to_string(text.extent.x) + "x" +
                         std::to_string(text.extent.y) + " on " + std::to_string(text.lines) + " line(s), has " +
                         describe(text.area) + " (control " + describe(w->GetScreenRect()) + ")");
        if (text.fits && (dynamic_cast<Skinned*>(w) || dynamic_cast<SkinnedToggle*>(w) || dynamic_cast<wxButton*>(w) ||
                          dynamic_cast<wxToggleButton*>(w)))
            if (const std::string m = med::test::look::marginFault(text.area, w->GetScreenRect(), g_dpi); !m.empty())
                fault(w, quoted + " " + m);
        const wxRect visible = visibleRect(w);
        const wxRect area = wxRect(text.area).Intersect(visible);
        if (area.width < std::min(text.extent.x, text.area.width) || area.height < std::min(text.extent.y, text.area.height))
            fault(w, quoted + " is cut off by its parent: only " + describe(area) + " of " + describe(text.area) +
                         " is in sight");
        // Another control lying over the text.
        for (wxWindow* other : shown) {
            if (other == w || isWithin(other, w) || isWithin(w, other)) continue;
            wxRect overlap = visibleRect(other);
            overlap.Intersect(area);
            if (overlap.width > 1 && overlap.height > 1)
                fault(w, quoted + " is covered by " + utf8(other->GetClassInfo()->GetClassName()) + " \"" +
                             utf8(other->GetName()) + "\" at " + describe(overlap));
        }
        // A picture the control draws itself must leave the text free.
        if (!text.picture.IsEmpty() && wxRect(area).Intersect(text.picture).width > 1 &&
            wxRect(area).Intersect(text.picture).height > 1)
            fault(w, quoted + " is drawn over its picture at " + describe(wxRect(area).Intersect(text.picture)));
        checkInk(text, area, quoted);
    }

    // The text's ink must be on screen: pixels of the text's colour, standing out from the background.
    void checkInk(const SShownText& text, const wxRect& area, const std::string& quoted) {
        wxRect local(area.GetTopLeft() - m_shotRect.GetTopLeft(), area.GetSize());
        local.Intersect(wxRect(m_shot.GetSize()));
        if (local.IsEmpty()) return;
        std::map<unsigned long, int> counts;
        for (int y = local.y; y < local.GetBottom() + 1; ++y)
            for (int x = local.x; x < local.GetRight() + 1; ++x)
                ++counts[(unsigned long)m_shot.GetRed(x, y) << 16 | m_shot.GetGreen(x, y) << 8 | m_shot.GetBlue(x, y)];
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        const wxColour background((most->first >> 16) & 255, (most->first >> 8) & 255, most->first & 255);
        int ink = 0, farthest = -1;
        wxColour strongest = background;
        for (int y = local.y; y < local.GetBottom() + 1; ++y)
            for (int x = local.x; x < local.GetRight() + 1; ++x) {
                const int d = distance(background, m_shot.GetRed(x, y), m_shot.GetGreen(x, y), m_shot.GetBlue(x, y));
                if (d > 96) ++ink;
                if (d > farthest) farthest = d, strongest = wxColour(m_shot.GetRed(x, y), m_shot.GetGreen(x, y), m_shot.GetBlue(x, y));
            }
        // Readable: the text's strongest ink stands out from the background by a contrast of 3:1 at least.
        const double contrast = contrastOf(background, text.declaredColour ? text.colour : strongest);
        if (ink * 2 >= inkOf(text) && contrast < 3.0 && text.control->IsEnabled())
            fault(text.control, quoted + " is hard to read: contrast " + std::to_string(contrast).substr(0, 4) +
                                    ":1 of its ink to the background at " + describe(area));
        const int expected = inkOf(text);
        // Disabled texts are drawn lighter; half the ink still reads.
        if (ink * 2 < expected)
            text.control->IsEnabled()
                ? fault(text.control, quoted + " is covered or unreadable on screen: " + std::to_string(ink) +
                                          " ink pixels of " + std::to_string(expected) + " at " + describe(area))
                : void();
    }

    wxWindow* m_top;
    std::string m_name;
    wxRect m_shotRect;
    wxImage m_shot;
};

class Look : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (g_app) return;
        g_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(MED_BIN_DIR));
        vesk::getGlobal<med::CDivadAvidavApp>() = g_app;
        g_app->setLogManager(g_log);
        g_app->getSettings().language = wxString::FromUTF8(g_language);
        ASSERT_TRUE(g_app->onInit());
        g_app->loadEncodingProfiles();
        g_app->setAspectMode(1);
    }
    void SetUp() override {
        med::setMessageBoxHook([this](wxWindow*, const wxString& m, const wxString&, long) {
            m_messages.push_back(m);
            return int(wxID_OK);
        });
    }
    void TearDown() override {
        med::setMessageBoxHook(nullptr);
        for (const wxString& m : m_messages) ADD_FAILURE() << "a message came up: " << utf8(m);
        for (const std::string& m : m_boxes.texts) ADD_FAILURE() << "a message box came up: " << m;
        vesk::test::pumpUntilQuiet(true);
    }
    // Runs the wizard as the program does; once it is up, shows each page in turn and checks it.
    struct SPage {
        std::string name;
        wxWizardPage* page;
        std::function<void()> before = [] {};
    };
    void checkPages(common::dialog::wx::CWizard* wizard, const std::string& name, const std::vector<SPage>& pages,
                    const std::function<void()>& run) {
        med::test::WhileModal whileModal(wizard, [&] {
            for (const SPage& page : pages) {
                SCOPED_TRACE(page.name);
                if (!page.page) {
                    ADD_FAILURE() << name << ": no page " << page.name;
                    continue;
                }
                page.before();
                if (wizard->GetCurrentPage() != page.page) wizard->showPage(page.page, true);
                if (wizard->GetCurrentPage() != page.page) {
                    ADD_FAILURE() << name << ": the walk does not reach the page " << page.name;
                    continue;
                }
                CWindowLook(wizard, name + "-" + page.name).check();
            }
            wizard->EndModal(wxID_CANCEL);
        });
        run();
    }
    std::vector<wxString> m_messages;
    // A box no one expects must not hold the run.
    vesk::test::CGtkBoxAnswerer m_boxes{GTK_RESPONSE_CANCEL};
};

TEST_F(Look, MainWindow) {
    auto* frame = new med::CSlideshowEditorFrame(nullptr);
    frame->rebuildMenuBar();
    frame->Show();
    frame->updateCaption();
    CWindowLook(frame, "main").check();
    frame->Destroy();
}

// As a user sees it: started as the program starts it, with no saved sash and with the sash saved at
// the splitter's least (dragged up, or left by a run at a lower DPI); then with a picture, which raises
// the time line to a whole line of its rows.
TEST_F(Look, MainWindowWithAPicture) {
    const fs::path picture = g_root / "beach.jpg";
    wxImage image(800, 600);
    image.SetRGB(wxRect(0, 0, 800, 600), 200, 150, 90);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_JPEG));
    for (const int saved : {0, 150 * g_dpi / 96}) {
        SCOPED_TRACE("saved sash " + std::to_string(saved));
        auto& settings = g_app->getSettings();
        settings.lastWindowSize = wxSize(0, 0);
        settings.lastWindowPosition = wxPoint(0, 0);
        settings.windowMaximized = false;
        settings.lastSashPosition = saved;
        auto* frame = new med::CSlideshowEditorFrame(nullptr);
        frame->rebuildMenuBar();
        frame->Show();
        frame->restoreWindowGeometry();
        frame->updateCaption();
        const std::string name = saved ? "main-sash" : "main-start";
        CWindowLook(frame, name).check();
        frame->getTrackList()->addPicture(wxFileName(wxString::FromUTF8(picture.string())), 5, -1, true);
        frame->keepTimelineHeight();
        CWindowLook(frame, name + "-picture").check();
        if (!saved) {
            // Made as small as the program lets it be: the layout still fits.
            frame->SetMinSize(med::minimumFrameSize());
            frame->SetSize(frame->GetMinSize());
            CWindowLook(frame, "main-smallest").check();
        }
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
}

struct CWizardWithoutDialogs : med::CNewProjectWizardSlideshow {
    CWizardWithoutDialogs()
        : CNewProjectWizardSlideshow(nullptr, wxArrayString(1, "flmprj"), "Projects (*.flmprj)|*.flmprj",
                                     vesk::create<med::CNewProjectWizardResult>()) {}
};

TEST_F(Look, NewProjectWizardPages) {
    auto* wizard = new CWizardWithoutDialogs();
    wizard->createPages();
    checkPages(wizard, "newproject",
               {{"start", wizard->getStartPage()},
                {"aspect", wizard->getAspectPage()},
                {"theme", wizard->getThemePage()},
                {"mode", wizard->getSlideshowModePage()},
                {"settings", wizard->getSettingsPage()},
                // Leaving the pictures page without pictures asks the user: it comes last.
                {"preview", wizard->getPreviewPage()},
                {"pictures", wizard->getPicturesPage()}},
               [&] { wizard->runWizard(false, false, true); });
    wizard->Destroy();
}

TEST_F(Look, PictureSettingsDialog) {
    const fs::path picture = g_root / "picture.png";
    wxImage image(1600, 900);
    image.SetRGB(wxRect(0, 0, 1600, 900), 90, 120, 150);
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(picture.string()), wxBITMAP_TYPE_PNG));
    auto item = vesk::create<med::CTrackListBoxPictureItem>(nullptr, nullptr,
                                                            wxFileName(wxString::FromUTF8(picture.string())), 0, 5, false);
    // Shown as the program's main window is: the window manager places the dialog on it.
    auto* owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(1200, 900));
    owner->Show();
    settle();
    auto* dialog = new med::CPicturePropertiesDialog(owner);
    med::test::WhileModal whileModal(dialog, [&] {
        CWindowLook(dialog, "picture").check();
        // The Ken Burns page, as its tab's click shows it.
        auto* tab = dynamic_cast<SkinnedToggle*>(wxWindow::FindWindowByName("KenBurnsButton", dialog));
        if (!tab) {
            ADD_FAILURE() << "picture: no tab \"KenBurnsButton\"";
        } else {
            tab->SetValue(true);
            wxCommandEvent click(wxEVT_TOGGLEBUTTON, tab->GetId());
            click.SetEventObject(tab);
            click.SetInt(1);
            tab->GetEventHandler()->ProcessEvent(click);
            CWindowLook(dialog, "picture-kenburns").check();
        }
        dialog->EndModal(wxID_CANCEL);
    });
    dialog->editPicture(item.get());
    dialog->Destroy();
    owner->Destroy();
}

// Selects the format list's first entry as a click does, and waits for its profiles to offer one.
void chooseFirstFormat(med::CNewSlideshowEncodeWizard* wizard) {
    auto* list = wizard->getFormatList();
    ASSERT_GT(list->GetItemCount(), 0) << "the produce wizard offers no format";
    list->Select(0);
    wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, list->GetId());
    selected.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(selected);
    const bool offered =
        vesk::test::pumpEvents([&] { return wizard->getProfileList()->getSelectedProfile() != nullptr; }, 3000, true);
    EXPECT_TRUE(offered) << "the format \"" << utf8(list->GetItemText(0)) << "\" offers no profile";
}

TEST_F(Look, ProduceWizard) {
    auto* wizard = new med::CNewSlideshowEncodeWizard(nullptr, 30);
    wizard->setMessagePresenter([this](const wxString&, const wxString& text, long) {
        m_messages.push_back(text);
        return int(wxID_OK);
    });
    wizard->createPages();
    checkPages(wizard, "produce",
               {{"mode", wizard->getModePage()},
                // As the user does: a mode's tile, then a format of the list.
                {"format", wizard->getFormatPage(), [&] { wizard->chooseMode(1); }},
                {"quality", wizard->getQualityPage(), [&] { chooseFirstFormat(wizard); }},
                {"target", wizard->getTargetPage()}},
               [&] { wizard->runWizard(); });
    wizard->Destroy();
}

struct CStillMovie : med::ICreditsWizardImagePreviewListener {
    double getMovieLength() override { return 60; }
    wxBitmap* getMoviePicture(double) override { return new wxBitmap(64, 36, 24); }
};

TEST_F(Look, CreditsWizard) {
    CStillMovie movie;
    auto* wizard = new med::CCreditsWizard(nullptr, &movie);
    auto result = med::createCreditsWizardResult();
    checkPages(wizard, "credits",
               {{"position", wizard->getPositionPage()},
                {"type", wizard->getTypePage()},
                {"background", wizard->getBackgroundPage()},
                {"fading", wizard->getFadingPage()},
                {"scrolling", wizard->getScrollingPage()}},
               [&] { wizard->runNew(nullptr, nullptr, result.get()); });
    wizard->Destroy();
}

// A text of the layouts as wx asks for it: "_" marks the mnemonic ("__" is a "_"), backslashes escape.
wxString layoutText(const wxString& raw) {
    wxString text;
    for (size_t i = 0; i < raw.length(); ++i) {
        const wxUniChar c = raw[i];
        if (c == '_') {
            const bool doubled = i + 1 < raw.length() && raw[i + 1] == '_';
            if (doubled) ++i;
            text += doubled ? wxUniChar('_') : wxUniChar('&');
        } else if (c == '\\' && i + 1 < raw.length()) {
            const wxUniChar next = raw[++i];
            text += next == 'n' ? wxUniChar('\n') : next == 't' ? wxUniChar('\t') : next == 'r' ? wxUniChar('\r') : next;
        } else {
            text += c;
        }
    }
    return text;
}

void collectLayoutTexts(const wxXmlNode* node, std::set<wxString>& texts) {
    static const std::set<wxString> translated = {"label", "title", "tooltip", "item", "help", "hint", "message", "value"};
    for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        if (translated.count(child->GetName()) && child->GetAttribute("translate", "1") != "0") {
            const wxString text = layoutText(child->GetNodeContent());
            if (!text.empty()) texts.insert(text);
        }
        collectLayoutTexts(child, texts);
    }
}

// A number, a unit or an arrow drawn with a letter ("15s", "v") is the same in every language.
bool isSign(const wxString& text) {
    wxString letters;
    for (const wxUniChar c : text)
        if (wxIsalpha(c)) letters += c;
    return letters.empty() || letters == "s" || letters == "v";
}

// Every text of the dialog layouts reaches wx's catalogue in German: the layouts' own texts are only
// ever translated there.
TEST_F(Look, LayoutTextsAreGerman) {
    if (!isGerman()) GTEST_SKIP() << "German only";
    wxXmlDocument layouts;
    ASSERT_TRUE(layouts.Load(wxString::FromUTF8(MED_BIN_DIR) + "/skins/default/med.xrc"));
    std::set<wxString> texts;
    collectLayoutTexts(layouts.GetRoot(), texts);
    ASSERT_GT(texts.size(), 100u);
    // Names and standards German writes as English does.
    static const std::set<wxString> same = {"OK", "PAL", "NTSC", "Name", "Position", "Tervalon Frameloom 2017"};
    const vesk::String missing("\x01");
    for (const wxString& text : texts) {
        if (isSign(text)) continue;
        const vesk::String key = vesk::String::fromStdString("id:" + utf8(text));
        const vesk::String german = vesk::localize(key, missing);
        if (german.toStdString() == missing.toStdString()) {
            ADD_FAILURE() << "the layouts' text \"" << utf8(text) << "\" has no German text (key \"id:" << utf8(text) << "\")";
            continue;
        }
        EXPECT_EQ(utf8(wxGetTranslation(text)), german.toStdString()) << "wx's catalogue answers the layouts' \"" << utf8(text) << "\" otherwise";
        if (!same.count(text)) {
            EXPECT_NE(german.toStdString(), utf8(text)) << "the layouts' text \"" << utf8(text) << "\" is English in German";
        }
    }
}

}  // namespace

namespace med::test::look {

void startProgram() {
    struct CStart : Look {
        static void start() { SetUpTestSuite(); }
    };
    CStart::start();
}
void checkWindow(wxWindow* top, const std::string& name) { CWindowLook(top, name).check(); }
bool isGerman() { return ::isGerman(); }
int dpi() { return g_dpi; }
const fs::path& root() { return g_root; }

}  // namespace med::test::look

// A window manager on the private display: dialogs get their frames and are placed as on a desktop.
class CWindowManager : public ::testing::Environment {
public:
    void SetUp() override {
        if (vesk::test::runOnDisplay(::getenv("DISPLAY") ? ::getenv("DISPLAY") : "", "command -v openbox").empty()) {
            fprintf(stderr, "openbox is not installed: windows are checked without a frame\n");
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Until it has taken the screen.
        for (int i = 0; i < 100; ++i) {
            if (vesk::test::runOnDisplay(::getenv("DISPLAY"), "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                    .find("window id") != std::string::npos)
                return;
            usleep(50000);
        }
        ADD_FAILURE() << "openbox did not take the screen within 5 s";
    }
    void TearDown() override {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--language=", 0) == 0) g_language = arg.substr(11);
        if (arg.rfind("--dpi=", 0) == 0) g_dpi = std::atoi(arg.c_str() + 6);
    }
    // GTK lays out for the font resolution: the private display's 96 dpi scaled to the one asked.
    if (g_dpi != 96) ::setenv("GDK_DPI_SCALE", std::to_string(g_dpi / 96.0).c_str(), 1);
    vesk::test::CPrivateDisplay display;
    vesk::test::usePrivateDisplay(display);
    wxInitAllImageHandlers();
    // Before the wx environment: GTK meets the window manager already running.
    ::testing::AddGlobalTestEnvironment(new CWindowManager);
    return med::test::runInPrivateHome(argc, argv, "med-look", g_root);
}
