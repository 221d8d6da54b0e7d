// The editor's texts between the foundation and wx, shared with the disc project's data below it.
#pragma once

#include <wx/string.h>

#include "vesk/String.h"

namespace med {

// Foundation text and wx text meet as UTF-8.
vesk::String fromWx(const wxString& text);
wxString toWx(const vesk::String& text);
wxString localizeWx(const vesk::String& key, const vesk::String& englishDefault);

}  // namespace med
