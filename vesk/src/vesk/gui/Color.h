// The colour value of the GUI library: red in the lowest byte, then green, then blue, 0 in the top byte.
#pragma once

#include <cstdint>

#include "vesk/String.h"

namespace vesk {

class CColor {
public:
    constexpr CColor() = default;
    constexpr explicit CColor(uint32_t value) : m_value(value & 0xFFFFFFu) {}
    static constexpr CColor fromRGB(uint32_t red, uint32_t green, uint32_t blue) {
        return CColor((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
    }

    // "#RRGGBB" only; raises CParseError ("Error parsing color value.", or the integer parser's
    // "Error parsing integer." when no hexadecimal digit follows the "#").
    static CColor parse(const String& text);

    constexpr uint32_t getValue() const { return m_value; }
    constexpr uint32_t red() const { return m_value & 0xFF; }
    constexpr uint32_t green() const { return (m_value >> 8) & 0xFF; }
    constexpr uint32_t blue() const { return (m_value >> 16) & 0xFF; }

    friend constexpr bool operator==(const CColor& a, const CColor& b) { return a.m_value == b.m_value; }
    friend constexpr bool operator!=(const CColor& a, const CColor& b) { return a.m_value != b.m_value; }

private:
    uint32_t m_value = 0;
};

}  // namespace vesk
