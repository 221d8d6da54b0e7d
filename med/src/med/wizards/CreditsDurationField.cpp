#include "med/wizards/CreditsDurationField.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace med {

double readCreditsDuration(const wxString& field) {
    wxString text = field;
    text.Replace(",", ".");
    const std::string value = text.utf8_string();
    char* end = nullptr;
    // The field is read the same way whatever the user's locale.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    const double seconds = c ? strtod_l(value.c_str(), &end, c) : std::strtod(value.c_str(), &end);
    if (c) freelocale(c);
    if (end == value.c_str() || !std::isfinite(seconds) || seconds < 0) return 30;
    return std::trunc(seconds);
}

}  // namespace med
