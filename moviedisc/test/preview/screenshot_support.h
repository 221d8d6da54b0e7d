// Screenshots of a panel on the X display; include after everything else (X11's macros).
#pragma once

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#undef None
#undef Bool
#undef Status

#include "../../../vesk/test/xwd_support.h"

namespace preview_test {

// The panel's pixels on the X display as 0x00RRGGBB; empty without xwd.
struct Shot {
    vesk::test::CScreenshot shot;
    int x = 0, y = 0;
    uint32_t at(int px, int py) const { return shot.at(x + px, y + py); }
};

inline Shot screenshotOf(wxWindow* frame, wxWindow* panel) {
    Shot result;
    GdkWindow* top = gtk_widget_get_window(frame->GetHandle());
    result.shot = vesk::test::takeScreenshot(GDK_WINDOW_XID(top));
    int originX = 0, originY = 0;
    gdk_window_get_origin(top, &originX, &originY);
    const wxPoint at = panel->GetScreenPosition();
    result.x = at.x - originX, result.y = at.y - originY;
    return result;
}

}  // namespace preview_test
