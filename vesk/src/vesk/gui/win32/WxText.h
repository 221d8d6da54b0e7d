// Text across the wx edge of the toolkit.
#pragma once

#include <wx/string.h>

#include "vesk/String.h"

namespace vesk::gui::win32 {

inline wxString toWx(const String& text) {
    return text.isNull() ? wxString() : wxString::FromUTF8(text.toStdString().c_str());
}
inline String fromWx(const wxString& text) { return String::fromStdString(std::string(text.utf8_str())); }

}  // namespace vesk::gui::win32
