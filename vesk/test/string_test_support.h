// Helpers shared by the string tests: the same text in every encoding.
#pragma once

#include <string>
#include <vector>

#include "vesk/String.h"

namespace vesk::test {

using Pos = IString::Position;

enum class Enc { UTF8, UTF16, UTF32, Latin1, CodePage, Wide };

inline const char* encName(Enc e) {
    switch (e) {
        case Enc::UTF8: return "UTF8";
        case Enc::UTF16: return "UTF16";
        case Enc::UTF32: return "UTF32";
        case Enc::Latin1: return "Latin1";
        case Enc::CodePage: return "CodePage";
        case Enc::Wide: return "Wide";
    }
    return "?";
}

inline const std::vector<Enc>& allEncodings() {
    static const std::vector<Enc> all{Enc::UTF8, Enc::UTF16, Enc::UTF32, Enc::Latin1, Enc::CodePage, Enc::Wide};
    return all;
}

// The text in the wanted encoding, always as a copy that owns its bytes.
inline String make(Enc e, const char16_t* text) {
    String wide(text, copyText);
    switch (e) {
        case Enc::UTF8: return wide.toUTF8();
        case Enc::UTF16: {
            String w = wide.toWChar();
            return String::copyFromUTF16(static_cast<const unsigned char*>(w->getBuffer()), w->getByteLength());
        }
        case Enc::UTF32: return wide.toUTF32();
        case Enc::Latin1: return wide.toLatin1();
        case Enc::CodePage: return wide.toCodePage();
        case Enc::Wide: return wide;
    }
    return String();
}

// Every character, read with nextChar.
inline std::u32string chars(const String& s) {
    std::u32string out;
    Pos p = IString::kStart;
    for (int i = 0; i < s.length(); ++i) out.push_back(char32_t(s->nextChar(p)));
    return out;
}

// The UTF-16 units of the text.
inline std::u16string u16(const String& s) {
    String w = s.toWChar();
    return std::u16string(w.wc_str(), size_t(w->getByteLength() / 2));
}

inline std::u16string u16(const P<IString>& s) { return u16(String(s)); }

inline std::string bytes(const String& s) {
    return std::string(static_cast<const char*>(s->getBuffer()), size_t(s->getByteLength()));
}

}  // namespace vesk::test
