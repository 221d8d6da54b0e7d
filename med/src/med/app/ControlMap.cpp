/*
 * Writes a JSON description of the program's shown windows, menus and controls, with their screen
 * rectangles, to the file named by an environment variable whenever SIGUSR1 arrives.
 * offerControlMap installs the handler; each signal then builds the whole text anew through
 * controlMapJson, which walks the top-level windows and goes down into their menus and child
 * controls. Graphic views and time lines get extra entries, because their tiles and items are
 * drawn and are not windows of their own. One CJson object is passed through the whole walk and
 * carries the comma state, so the order of calls on it is the order of the text.
 */
#include "med/app/ControlMap.h"

#include <cxxabi.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <typeinfo>
#include <utility>
#include <vector>

#include <wx/control.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include "common/components/wx/Accessible.h"
#include "graphics/Helpers.h"
#include "graphics/components/GraphicControls.h"
#include "graphics/components/View.h"
#include "med/controls/DynamicRowListBox.h"
#include "med/controls/TimelineItems.h"

namespace med {

namespace {

// Appends JSON text piece by piece. A single flag does for any nesting depth: it is true straight
// after an opening bracket or a key, where no comma may stand, and closing a bracket clears it
// because the finished container is itself a value in its parent.
class CJson {
public:
    std::string text;

    // raw, string and number write no comma, so in an array or after a key the caller calls
    // separate() first; key, rect, open and field do that themselves.
    void raw(const char* s) { text += s; }
    void string(const std::string& s) {
        text += '"';
        for (const unsigned char c : s) {
            if (c == '"' || c == '\\') {
                text += '\\';
                text += char(c);
            } else if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                text += escaped;
            } else {
                text += char(c);
            }
        }
        text += '"';
    }
    void string(const wxString& s) { string(s.utf8_string()); }
    void number(double v) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.3f", v);
        // The C locale's point whatever the user's locale: JSON wants it.
        for (char* p = digits; *p; ++p)
            if (*p == ',') *p = '.';
        text += digits;
    }
    void number(long v) { text += std::to_string(v); }
    void key(const char* name) {
        separate();
        // The explicit std::string picks the overload, since a bare const char* converts to
        // wxString as well.
        string(std::string(name));
        text += ':';
        // The value after the colon must not get a comma, so the flag is set again.
        m_first = true;
    }
    void rect(const wxRect& r) {
        separate();
        text += "[" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                std::to_string(r.height) + "]";
        m_first = false;
    }
    void open(char bracket) {
        separate();
        text += bracket;
        m_first = true;
    }
    void close(char bracket) {
        text += bracket;
        m_first = false;
    }
    // Before a value in an array or object.
    void separate() {
        if (!m_first) text += ',';
        m_first = false;
    }
    void field(const char* name, const wxString& value) {
        key(name);
        separate();
        string(value);
    }
    // An int would be ambiguous between this overload and the bool one, hence the long casts at
    // the calls.
    void field(const char* name, long value) {
        key(name);
        separate();
        number(value);
    }
    // A bare string literal as value would end up here, because pointer to bool is preferred to a
    // conversion to wxString: pass text as a wxString.
    void field(const char* name, bool value) {
        key(name);
        separate();
        raw(value ? "true" : "false");
    }
    void field(const char* name, const wxRect& value) {
        key(name);
        rect(value);
    }

private:
    bool m_first = true;
};

// Gives the last part of the readable name, so med::CTrackListBox becomes CTrackListBox. If
// demangling fails the raw name is used; the buffer comes from malloc and is released with free,
// which accepts null.
std::string className(const std::type_info& type) {
    int status = 0;
    char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : type.name();
    std::free(readable);
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The part of the window its ancestors leave in sight, on screen.
wxRect seenRect(wxWindow* window) {
    wxRect seen = window->GetScreenRect();
    for (wxWindow* up = window->GetParent(); up; up = up->GetParent()) {
        seen.Intersect(wxRect(up->ClientToScreen(wxPoint(0, 0)), up->GetClientSize()));
        // A top-level window is not clipped by its owner, so the walk ends once its client area
        // has been applied.
        if (up->IsTopLevel()) break;
    }
    return seen;
}

// Translates the widget's corner into its top-level widget and adds that window's screen origin:
// an entry at (4, 30) in a popup at (200, 100) gives (204, 130). Returns false and leaves rect
// alone when the widget is not mapped or has no window to measure against.
bool widgetScreenRect(GtkWidget* widget, wxRect& rect) {
    if (!widget || !gtk_widget_get_mapped(widget)) return false;
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    GdkWindow* window = top ? gtk_widget_get_window(top) : nullptr;
    int x = 0, y = 0, originX = 0, originY = 0;
    if (!window || !gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y)) return false;
    gdk_window_get_origin(window, &originX, &originY);
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    rect = wxRect(originX + x, originY + y, allocation.width, allocation.height);
    return true;
}

GtkWidget* labelIn(GtkWidget* widget) {
    return wxutil::findGtkWidget(widget, [](GtkWidget* w) { return bool(GTK_IS_LABEL(w)); });
}

// The entry's text as shown, without its mnemonic mark.
wxString menuItemLabel(GtkWidget* item) {
    if (GtkWidget* label = labelIn(item)) return wxString::FromUTF8(gtk_label_get_text(GTK_LABEL(label)));
    return wxString();
}

GtkWidget* findMenuBar(GtkWidget* widget) {
    return wxutil::findGtkWidget(widget, [](GtkWidget* w) { return bool(GTK_IS_MENU_BAR(w)); });
}

void writeMenuItems(CJson& json, GtkWidget* shell) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* c = children; c; c = c->next) {
        GtkWidget* item = GTK_WIDGET(c->data);
        wxRect rect;
        if (!GTK_IS_MENU_ITEM(item) || GTK_IS_SEPARATOR_MENU_ITEM(item) || !gtk_widget_get_visible(item) ||
            !widgetScreenRect(item, rect))
            continue;
        json.open('{');
        json.field("label", menuItemLabel(item));
        json.field("rect", rect);
        json.field("enabled", bool(gtk_widget_is_sensitive(item)));
        // The entry the keys have reached is lit.
        json.field("selected", bool(gtk_widget_get_state_flags(item) & GTK_STATE_FLAG_PRELIGHT));
        GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
        // Only a submenu open on the screen is followed; a closed one leaves out the "entries" key
        // altogether.
        if (submenu && gtk_widget_get_mapped(submenu)) {
            json.key("entries");
            json.open('[');
            writeMenuItems(json, submenu);
            json.close(']');
        }
        json.close('}');
    }
    // The caller owns the list returned by GTK but not the widgets in it.
    g_list_free(children);
}

void writeTiles(CJson& json, graphics::components::CView* view) {
    // Where the document is drawn.
    const graphics::CRectD d = view->getDrawingRect(false);
    // Adding 0.5 before the cast rounds values from zero up to the nearest pixel: 10.6 becomes 11.
    json.field("drawing", wxRect(view->ClientToScreen(wxPoint(int(d.x + 0.5), int(d.y + 0.5))),
                                 wxSize(int(d.width + 0.5), int(d.height + 0.5))));
    json.key("tiles");
    json.open('[');
    for (const auto& layer : view->getLayers()) {
        if (!layer.visible || !layer.screenControls) continue;
        for (int i = 0; i < layer.screenControls->getCount(); ++i) {
            const auto control = layer.screenControls->getScreenControl(i);
            if (!control || !control->isVisible()) continue;
            const graphics::CPointD at = view->getScreenControlPosition(control.get());
            const graphics::CPointD size = control->getSize();
            wxString label = control->getLabel();
            // A button's own text replaces the general label.
            if (auto* button = dynamic_cast<graphics::components::CGraphicScreenButton*>(control.get()))
                label = button->getButtonLabel();
            json.open('{');
            json.field("command", long(control->getCommandId()));
            json.field("label", label);
            json.field("tip", control->getHint());
            json.field("rect", wxRect(view->ClientToScreen(wxPoint(int(at.x + 0.5), int(at.y + 0.5))),
                                      wxSize(int(size.x + 0.5), int(size.y + 0.5))));
            json.close('}');
        }
    }
    json.close(']');
}

// The time line's items as clicks find them: every few pixels of the list are asked what lies there.
void writeItems(CJson& json, CDynamicRowListBox* list) {
    struct SFound {
        int row, index;
        std::string kind;
        double from, to;
        wxRect bounds;
        std::vector<wxPoint> hits;
        bool chosen;
    };
    // Keyed by row and index, so the items come out sorted that way whatever order the scan meets
    // them in.
    std::map<std::pair<int, int>, SFound> found;
    std::set<const CDynamicRowListBoxRowItem*> chosen;
    for (const auto& item : list->getSelection()) chosen.insert(item.get());
    const wxSize size = list->GetClientSize();
    // Asking at every second pixel each way takes a quarter of the queries, and still meets any
    // visible rectangle of at least 2 by 2 pixels.
    const int step = 2;
    for (int y = 0; y < size.y; y += step)
        for (int x = 0; x < size.x; x += step) {
            int offsetX = 0, offsetY = 0, index = -1;
            CDynamicRowListBoxRowItem* item = list->itemAtPoint(x, y, offsetX, offsetY, index);
            if (!item) continue;
            const int row = list->rowAtY(y);
            auto [entry, added] = found.try_emplace({row, index});
            if (added) {
                entry->second = SFound{row, index, className(typeid(*item)), item->getFrom(), item->getTo(),
                                       wxRect(x, y, 1, 1), {}, chosen.count(item) > 0};
            }
            // The bounds cover the sampled pixels only: an item over x 10 to 19 is met at 10, 12,
            // up to 18, which gives a width of 9.
            entry->second.bounds.Union(wxRect(x, y, 1, 1));
            entry->second.hits.emplace_back(x, y);
        }
    // Each row's first band across the list, top to bottom (a wrapped list repeats its rows line by line).
    json.key("rows");
    json.open('[');
    std::map<int, wxRect> bands;
    for (int y = 0; y < size.y; ++y) {
        const int row = list->rowAtY(y);
        if (row < 0) continue;
        auto [band, added] = bands.try_emplace(row, wxRect(0, y, size.x, 1));
        // Grows only while the lines adjoin: a row seen at y 0 to 19 and again at 60 to 79 keeps
        // its first band, 20 high.
        if (!added && band->second.GetBottom() == y - 1) band->second.height += 1;
    }
    for (const auto& [row, band] : bands) {
        const vesk::P<IDynamicRowListBoxRow> kind = list->getRow(row);
        json.open('{');
        json.field("row", long(row));
        const IDynamicRowListBoxRow* shown = kind.get();
        // typeid on a dereferenced null pointer would throw, so a missing row gets an empty kind.
        json.field("kind", wxString::FromUTF8(shown ? className(typeid(*shown)) : std::string()));
        json.field("rect", wxRect(list->ClientToScreen(band.GetTopLeft()), band.GetSize()));
        json.close('}');
    }
    json.close(']');
    json.key("items");
    json.open('[');
    for (auto& [key, item] : found) {
        // The hit nearest the middle: a click there surely lands on the item.
        const wxPoint middle(item.bounds.x + item.bounds.width / 2, item.bounds.y + item.bounds.height / 2);
        // The middle of the bounds need not belong to the item, for instance when it is spread
        // over two wrapped lines, so the point is chosen among pixels where the item was really
        // found. On equal distance the earlier hit stays, the upper one first, then the left one.
        wxPoint best = item.hits.front();
        long nearest = -1;
        for (const wxPoint& p : item.hits) {
            const long d = long(p.x - middle.x) * (p.x - middle.x) + long(p.y - middle.y) * (p.y - middle.y);
            if (nearest < 0 || d < nearest) nearest = d, best = p;
        }
        const wxPoint origin = list->ClientToScreen(wxPoint(0, 0));
        json.open('{');
        json.field("row", long(item.row));
        json.field("index", long(item.index));
        json.field("kind", wxString::FromUTF8(item.kind));
        // No field overload takes a double, so the key, the comma check and the number are written
        // one by one.
        json.key("from");
        json.separate();
        json.number(item.from);
        json.key("to");
        json.separate();
        json.number(item.to);
        json.field("rect", wxRect(item.bounds.GetTopLeft() + origin, item.bounds.GetSize()));
        json.field("chosen", item.chosen);
        json.key("point");
        json.open('[');
        json.separate();
        json.number(long(best.x + origin.x));
        json.separate();
        json.number(long(best.y + origin.y));
        json.close(']');
        json.close('}');
    }
    json.close(']');
}

// Writes a flat list, parents before their children, with the tree kept in the parent numbers. The
// counter is shared by the whole recursion: for A holding B, followed by C, the indexes are 0, 1
// and 2 and the parents -1, 0 and -1.
void writeControls(CJson& json, wxWindow* parent, long parentIndex, long& next) {
    for (wxWindow* w : parent->GetChildren()) {
        // Top-level children are listed as windows of their own, and skipping a hidden control
        // skips everything inside it.
        if (w->IsTopLevel() || !w->IsShownOnScreen()) continue;
        const long index = next++;
        json.open('{');
        json.field("index", index);
        json.field("parent", parentIndex);
        json.field("class", wxString::FromUTF8(className(typeid(*w))));
        json.field("name", w->GetName());
        json.field("id", long(w->GetId()));
        json.field("label", wxControl::RemoveMnemonics(w->GetLabel()));
        json.field("tip", w->GetToolTipText());
        json.field("access", common::components::wx::accessibleNameOf(w));
        json.field("enabled", w->IsEnabled());
        json.field("rect", w->GetScreenRect());
        json.field("seen", seenRect(w));
        if (auto* view = dynamic_cast<graphics::components::CView*>(w)) writeTiles(json, view);
        if (auto* list = dynamic_cast<CDynamicRowListBox*>(w)) writeItems(json, list);
        json.close('}');
        writeControls(json, w, index, next);
    }
}

void writeWindow(CJson& json, wxTopLevelWindow* top) {
    json.open('{');
    json.field("title", top->GetTitle());
    json.field("class", wxString::FromUTF8(className(typeid(*top))));
    json.field("name", top->GetName());
    GtkWidget* widget = top->GetHandle();
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    // Stays 0 where the window is not an X11 one, as under Wayland.
    long xid = 0;
    if (window && GDK_IS_X11_WINDOW(window)) xid = long(GDK_WINDOW_XID(window));
    json.field("xid", xid);
    json.field("rect", top->GetScreenRect());
    if (window) {
        int x = 0, y = 0;
        gdk_window_get_origin(window, &x, &y);
        json.field("origin", wxRect(x, y, gdk_window_get_width(window), gdk_window_get_height(window)));
    }
    json.field("client", wxRect(top->ClientToScreen(wxPoint(0, 0)), top->GetClientSize()));
    if (window) {
        GdkRectangle frame;
        gdk_window_get_frame_extents(window, &frame);
        json.field("frame", wxRect(frame.x, frame.y, frame.width, frame.height));
    }
    json.key("menus");
    json.open('[');
    auto* frame = dynamic_cast<wxFrame*>(top);
    // A window without a menu bar, such as a dialog, still gets an empty "menus" array.
    if (wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr)
        if (GtkWidget* menubar = findMenuBar(bar->GetHandle())) writeMenuItems(json, menubar);
    json.close(']');
    json.key("controls");
    json.open('[');
    long next = 0;
    writeControls(json, top, -1, next);
    json.close(']');
    json.close('}');
}

gboolean answerControlMapRequest(gpointer) {
    // A std::exception is reported here and goes no further, as it must not unwind through GLib's
    // C main loop.
    try {
        const char* path = std::getenv("FRAMELOOM_CONTROL_MAP");
        if (!path || !*path) return G_SOURCE_CONTINUE;
        const std::string text = controlMapJson();
        // The text goes to a neighbouring file that is then renamed over the target, so a reader
        // finds either the previous map or a whole new one. The result of fclose counts too, since
        // buffered text may fail to reach the disk only then.
        const std::string part = std::string(path) + ".part";
        if (FILE* file = std::fopen(part.c_str(), "w")) {
            const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
            if (std::fclose(file) == 0 && written) std::rename(part.c_str(), path);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "control map: %s\n", e.what());
    }
    // Keeps the handler installed for the next signal.
    return G_SOURCE_CONTINUE;
}

}  // namespace

// Reads live widgets, so it belongs on the main thread.
std::string controlMapJson() {
    CJson json;
    json.open('{');
    json.key("windows");
    json.open('[');
    for (wxWindow* w : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(w);
        if (top && top->IsShown()) writeWindow(json, top);
    }
    json.close(']');
    json.close('}');
    return json.text;
}

bool offerControlMap() {
    const char* path = std::getenv("FRAMELOOM_CONTROL_MAP");
    if (!path || !*path) return false;
    // GLib calls back from the main loop and not inside the signal handler, which is why the
    // answer may use GTK and allocate memory. Nothing is answered until that loop runs, and each
    // call here adds another handler, so one call is enough.
    g_unix_signal_add(SIGUSR1, answerControlMapRequest, nullptr);
    return true;
}

}  // namespace med
