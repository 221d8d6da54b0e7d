/*
 * Catches Escape in a GDK event filter before GDK turns it into a key event. start installs
 * watchEscape for all X events; the filter gets the keycode from pressedKeycode, checks it with
 * isEscape and lets take decide by window and callback. A key that is taken is removed from GDK's
 * processing, and everything else passes on unchanged.
 */
#include "med/controls/EscapeWatch.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/window.h>

// Xlib's macros (None, Status...) stay in this file, which is compiled on its own.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace med {

namespace {

int inputExtension() {
    // Asked once and kept, so the first call has to come after the display is open. The -1 of a
    // failed query matches no event's extension.
    static const int opcode = [] {
        GdkDisplay* display = gdk_display_get_default();
        int code = -1, event = 0, error = 0;
        if (!display || !GDK_IS_X11_DISPLAY(display) ||
            !XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "XInputExtension", &code, &event, &error))
            return -1;
        return code;
    }();
    return opcode;
}

GdkFilterReturn watchEscape(GdkXEvent* raw, GdkEvent*, gpointer watch) {
    unsigned long window = 0;
    const unsigned keycode = CEscapeWatch::pressedKeycode(raw, window);
    if (!keycode || !CEscapeWatch::isEscape(keycode)) return GDK_FILTER_CONTINUE;
    return static_cast<CEscapeWatch*>(watch)->take(window) ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

}  // namespace

// window is written just for a key press. 0 can mean no key because X keycodes start at 8.
unsigned CEscapeWatch::pressedKeycode(void* xevent, unsigned long& window) {
    auto* event = static_cast<XEvent*>(xevent);
    if (event->type == KeyPress) {
        window = event->xkey.window;
        return event->xkey.keycode;
    }
    // GDK reads the keys from XInput 2 where the server has it; the event's data is fetched before the filters.
    if (event->type == GenericEvent && event->xcookie.extension == inputExtension() &&
        event->xcookie.evtype == XI_KeyPress && event->xcookie.data) {
        const auto* key = static_cast<XIDeviceEvent*>(event->xcookie.data);
        window = key->event;
        return unsigned(key->detail);
    }
    return 0;
}

bool CEscapeWatch::take(unsigned long window) {
    // GDK gives a top-level window a focus window of its own inside it: the keys go there.
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    // Climbs from the key's window towards the root until it meets the watched one: a focus window
    // inside the top-level matches after one step. A dialog's windows lead to the root instead,
    // which ends the climb with 0. The depth limit bounds the round trips to the X server.
    for (int depth = 0; window && window != m_window && depth < 8; ++depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        window = parent == root ? 0 : parent;
    }
    return window && window == m_window && m_onEscape && m_onEscape();
}

// The key is translated without modifiers, so Shift+Escape counts as Escape too.
bool CEscapeWatch::isEscape(unsigned keycode) {
    GdkDisplay* display = gdk_display_get_default();
    guint keyval = 0;
    return display &&
           gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(display), keycode, GdkModifierType(0), 0,
                                               &keyval, nullptr, nullptr, nullptr) &&
           keyval == GDK_KEY_Escape;
}

void CEscapeWatch::start(wxWindow* window) {
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    auto* widget = top ? static_cast<GtkWidget*>(top->GetHandle()) : nullptr;
    GdkWindow* shown = widget ? gtk_widget_get_window(widget) : nullptr;
    // Set on each call, so starting again moves the watch to another window without adding a
    // second filter. The X window exists only once the widget is realized; until then this is 0
    // and nothing is taken.
    m_window = shown && GDK_IS_X11_WINDOW(shown) ? GDK_WINDOW_XID(shown) : 0;
    if (m_watching || !m_window) return;
    gdk_window_add_filter(nullptr, watchEscape, this);
    m_watching = true;
}

void CEscapeWatch::stop() {
    if (!m_watching) return;
    // GDK finds the filter by function and data, so both must be the ones given in start.
    gdk_window_remove_filter(nullptr, watchEscape, this);
    m_watching = false;
}

}  // namespace med
