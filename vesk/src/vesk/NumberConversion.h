// Helpers of the number text; the conversions themselves are the static number operations of String.
#pragma once

#include <locale.h>

#include "vesk/String.h"

namespace vesk {

// The "C" locale, made once; formatters switch to it per thread with uselocale.
locale_t cLocale();

// One double through the C library's formatter in the "C" locale: "1.5" whatever the user's locale.
String formatDouble(const char* format, double value);

}  // namespace vesk
