// The duration field of the credits editor pages: whole seconds, read the same way in every locale.
#pragma once

#include <wx/string.h>

namespace med {

// The text's seconds cut to whole ones ("," reads as "."); 30 for text that is no finite number of 0 or more.
double readCreditsDuration(const wxString& text);

}  // namespace med
