#include "med/controls/EscapeWatch.h"

#include <gtk/gtk.h>

// Xlib's macros (None, Status...) stay in this file, which is compiled on its own.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace med {

namespace {

int inputExtension() {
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
    const unsigned keycode = CEscapeWatch::pressedKeycode(raw);
    if (!keycode || !CEscapeWatch::isEscape(keycode)) return GDK_FILTER_CONTINUE;
    return static_cast<CEscapeWatch*>(watch)->take() ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

}  // namespace

unsigned CEscapeWatch::pressedKeycode(void* xevent) {
    auto* event = static_cast<XEvent*>(xevent);
    if (event->type == KeyPress) return event->xkey.keycode;
    // GDK reads the keys from XInput 2 where the server has it; the event's data is fetched before the filters.
    if (event->type == GenericEvent && event->xcookie.extension == inputExtension() &&
        event->xcookie.evtype == XI_KeyPress && event->xcookie.data)
        return unsigned(static_cast<XIDeviceEvent*>(event->xcookie.data)->detail);
    return 0;
}

bool CEscapeWatch::isEscape(unsigned keycode) {
    GdkDisplay* display = gdk_display_get_default();
    guint keyval = 0;
    return display &&
           gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(display), keycode, GdkModifierType(0), 0,
                                               &keyval, nullptr, nullptr, nullptr) &&
           keyval == GDK_KEY_Escape;
}

void CEscapeWatch::start() {
    if (m_watching || !gdk_display_get_default()) return;
    gdk_window_add_filter(nullptr, watchEscape, this);
    m_watching = true;
}

void CEscapeWatch::stop() {
    if (!m_watching) return;
    gdk_window_remove_filter(nullptr, watchEscape, this);
    m_watching = false;
}

}  // namespace med
