// The name assistive tools read for a window. GTK's ATK knows the native widgets' texts; windows the
// program draws itself have none unless they are given one.
#pragma once

#include <wx/string.h>
#include <wx/window.h>

namespace common::components::wx {

void setAccessibleName(wxWindow* window, const wxString& name);
// Empty when the window has no name for assistive tools.
wxString accessibleNameOf(const wxWindow* window);

}  // namespace common::components::wx
