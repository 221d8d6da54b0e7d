// Texts of the shared dialogs: localised by dotted key, wx's own labels through the wx translation.
#pragma once

#include <wx/string.h>

#include "vesk/Localize.h"
#include "vesk/String.h"
#include "wxutil/LanguageManager.h"

namespace common::dialog::wx {

inline wxString toWx(const vesk::String& text) { return wxString::FromUTF8(text.toStdString()); }
inline vesk::String fromWx(const wxString& text) { return vesk::String::fromStdString(text.utf8_string()); }

// The text of the key in the current language, the English default when the language has none.
inline wxString localizeWx(const char* key, const char* englishDefault) {
    return toWx(vesk::localize(vesk::String(key), vesk::String(englishDefault)));
}

// A wx label in the current language.
inline wxString translated(const char* text) { return wxString(wxutil::translateWxText(text)); }

}  // namespace common::dialog::wx
