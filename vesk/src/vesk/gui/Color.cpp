#include "vesk/gui/Color.h"

#include "vesk/Exception.h"
#include "vesk/Localize.h"

namespace vesk {

CColor CColor::parse(const String& text) {
    if (!text.isNull() && text.length() == 7 && text->charAt(0) == '#') {
        int32_t count = 0;
        // Raises "Error parsing integer." when not even one digit can be read.
        const uint32_t value = String::parseDigits(text.substring(1, 7), count, 16);
        if (count == 6) {
            return fromRGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
        }
    }
    throw CParseError(localize("vesk.CColor.parseError", "Error parsing color value."));
}

}  // namespace vesk
