// URIs from the UTF-16 texts of callers that hold wide text.
#pragma once

#include "vesk/URI.h"

namespace vesk {

// A new URI parsed from UTF-16 text (copied); null text gives an empty URI.
P<CURI> makeURIFromWide(const char16_t* text);

}  // namespace vesk
