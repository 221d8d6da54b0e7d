// Conversions between the foundation's strings and wx strings (both UTF-8 on this platform).
#pragma once

#include <wx/string.h>

#include "vesk/String.h"

namespace graphics {

inline wxString toWx(const vesk::String& text) { return wxString::FromUTF8(text.toStdString()); }
inline vesk::String fromWx(const wxString& text) { return vesk::String::fromStdString(text.utf8_string()); }
// The localised text of a dotted key, the English default when there is none.
wxString localizeWx(const char* key, const char* defaultText);

}  // namespace graphics
