// Conversions between the foundation's strings and wx strings (both UTF-8 on this platform).
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "vesk/String.h"

namespace graphics {

inline wxString toWx(const vesk::String& text) { return wxString::FromUTF8(text.toStdString()); }
inline vesk::String fromWx(const wxString& text) { return vesk::String::fromStdString(text.utf8_string()); }
// The localised text of a dotted key, the English default when there is none.
wxString localizeWx(const char* key, const char* defaultText);
// A byte count as people read it: " Bytes", " KB", " MB" and, when allowed, " GB"; quotients truncated.
vesk::String formatByteSize(int64_t bytes, bool allowGigabytes);

}  // namespace graphics
