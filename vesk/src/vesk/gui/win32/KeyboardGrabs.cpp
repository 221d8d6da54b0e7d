#include "vesk/gui/win32/KeyboardGrabs.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <unordered_set>

// Xlib's macros (None, Status, FocusIn...) stay in this file.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace vesk::gui::win32 {

namespace {

// The X windows whose keyboard another client holds: the window manager grabs it for a move or size with
// the keys, and the focused window is told so (NotifyGrab) and told again when it ends (NotifyUngrab).
std::unordered_set<unsigned long>& grabbedAway() {
    static std::unordered_set<unsigned long> windows;
    return windows;
}
int g_inputExtension = -1;

void noteFocusChange(unsigned long window, bool in, int mode) {
    if (!in && (mode == XINotifyGrab || mode == XINotifyPassiveGrab)) {
        grabbedAway().insert(window);
    } else if (in || mode == XINotifyUngrab || mode == XINotifyPassiveUngrab) {
        grabbedAway().erase(window);
    }
}

// GDK takes the focus events of top-level windows from XInput 2 where the server has it, else from the
// core protocol; the modes have the same numbers in both.
GdkFilterReturn noteKeyboardGrabs(GdkXEvent* raw, GdkEvent*, gpointer) {
    auto* event = static_cast<XEvent*>(raw);
    if (event->type == FocusIn || event->type == FocusOut) {
        noteFocusChange(event->xfocus.window, event->type == FocusIn, event->xfocus.mode);
    } else if (event->type == GenericEvent && event->xcookie.extension == g_inputExtension && event->xcookie.data &&
               (event->xcookie.evtype == XI_FocusIn || event->xcookie.evtype == XI_FocusOut)) {
        const auto* focus = static_cast<const XIFocusInEvent*>(event->xcookie.data);
        noteFocusChange(focus->event, event->xcookie.evtype == XI_FocusIn, focus->mode);
    }
    return GDK_FILTER_CONTINUE;
}

// The X window of the top-level window around window; 0 off X11 or before it is realised.
unsigned long topLevelXid(wxWindow* window) {
    wxWindow* top = window ? wxGetTopLevelParent(window) : nullptr;
    GtkWidget* widget = top ? static_cast<GtkWidget*>(top->GetHandle()) : nullptr;
    GdkWindow* native = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!native || !GDK_IS_X11_WINDOW(native)) return 0;
    return gdk_x11_window_get_xid(gdk_window_get_toplevel(native));
}

}  // namespace

void followKeyboardGrabs() {
    static bool following = false;
    if (following) return;
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    int event = 0, error = 0;
    if (!XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "XInputExtension", &g_inputExtension, &event, &error))
        g_inputExtension = -1;
    gdk_window_add_filter(nullptr, noteKeyboardGrabs, nullptr);
    following = true;
}

bool isKeyboardGrabbedAway(wxWindow* window) {
    const unsigned long xid = topLevelXid(window);
    return xid != 0 && grabbedAway().count(xid) != 0;
}

}  // namespace vesk::gui::win32
