// Text as a plain run of code points, for the parsers and scanners that walk a String many times.
#pragma once

#include <string>
#include <string_view>

#include "vesk/String.h"

namespace vesk {
namespace codepoints {

// Every character of s, embedded zeros included.
inline std::u32string of(const String& s) {
    std::u32string out;
    IString* text = s.get();
    const int32_t n = text->length();
    out.reserve(size_t(n));
    IString::Position pos = IString::kStart;
    for (int32_t i = 0; i < n; ++i) out.push_back(char32_t(text->nextChar(pos)));
    return out;
}

// Appends the UTF-8 form of c. Escaped code-page bytes (U+DC80..U+DCFF) are kept as three-byte forms,
// which the UTF-8 strings read back unchanged.
inline void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | c >> 6));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | c >> 12));
        out.push_back(char(0x80 | (c >> 6 & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c <= 0x10FFFF) {
        out.push_back(char(0xF0 | c >> 18));
        out.push_back(char(0x80 | (c >> 12 & 0x3F)));
        out.push_back(char(0x80 | (c >> 6 & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

// A new UTF-8 String holding exactly these characters (not the null String, also when empty).
inline String toString(std::u32string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text) appendUTF8(bytes, c);
    return String::copyFromUTF8(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
}

// Wide text that keeps a name's bytes: UTF-16, with each escaped code-page byte (U+DC80..U+DCFF) as its
// own unit, which the foundation's UTF-16 strings would drop. For paths handed on as wide text.
inline std::u16string wideKeepingBytes(const String& s) {
    std::u16string out;
    for (char32_t c : of(s)) {
        if (c >= 0x10000 && c <= 0x10FFFF) {
            out.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else if (c < 0x10000 && (c < 0xD800 || c > 0xDFFF || (c >= 0xDC80 && c <= 0xDCFF))) {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

// The system's bytes of such wide text: UTF-8, each lone U+DC80..U+DCFF unit its byte; other lone
// surrogates stand for nothing.
inline std::string pathBytesOfWide(std::u16string_view wide) {
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        const char32_t u = wide[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            appendUTF8(out, 0x10000 + ((u - 0xD800) << 10) + (wide[++i] - 0xDC00));
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out.push_back(char(u - 0xDC00));
        } else if (u < 0xD800 || u > 0xDFFF) {
            appendUTF8(out, u);
        }
    }
    return out;
}

// ASCII text as code points.
inline std::u32string ascii(std::string_view text) { return std::u32string(text.begin(), text.end()); }

}  // namespace codepoints
}  // namespace vesk
