/*
 * Converts between vesk::String and wxString through UTF-8, so localizeWx can query the localizer
 * with foundation strings and return wx text.
 */
#include "wxutil/EditorTexts.h"

#include "vesk/Localize.h"

namespace med {

vesk::String fromWx(const wxString& text) { return vesk::String::fromStdString(text.utf8_string()); }
wxString toWx(const vesk::String& text) { return wxString::FromUTF8(text.toStdString().c_str()); }

wxString localizeWx(const vesk::String& key, const vesk::String& englishDefault) {
    return toWx(vesk::localize(key, englishDefault));
}

}  // namespace med
