/*
 * Names are kept on the ATK object of the window's GTK widget; a window without a widget is
 * skipped on writing and reads as empty.
 */
#include "common/components/wx/Accessible.h"

#include <gtk/gtk.h>

namespace common::components::wx {

namespace {
AtkObject* atkOf(const wxWindow* window) {
    auto* widget = window ? static_cast<GtkWidget*>(const_cast<wxWindow*>(window)->GetHandle()) : nullptr;
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}
}  // namespace

void setAccessibleName(wxWindow* window, const wxString& name) {
    if (AtkObject* atk = atkOf(window); atk && !name.empty()) atk_object_set_name(atk, name.utf8_str());
}

wxString accessibleNameOf(const wxWindow* window) {
    AtkObject* atk = atkOf(window);
    const char* name = atk ? atk_object_get_name(atk) : nullptr;
    // ATK keeps ownership of the string, so it is copied out here.
    return name ? wxString::FromUTF8(name) : wxString();
}

}  // namespace common::components::wx
