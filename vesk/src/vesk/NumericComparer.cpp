#include "vesk/NumericComparer.h"

#include <climits>
#include <string>

#include "vesk/CharEncoding.h"

namespace vesk {

namespace {

template <class C>
bool isDigit(C c) {
    return c >= '0' && c <= '9';
}

constexpr int32_t kUndecided = INT32_MIN;

// A text as its characters: the string's own bytes when they are ASCII or Latin-1, else decoded.
// Sorting compares the same names many times, so bytes are read in place; UTF-8 and code-page bytes
// are taken only while they are ASCII (mayDecode: a higher byte sends the comparison to the decoder).
struct Chars {
    const uint8_t* bytes = nullptr;
    const char32_t* decoded = nullptr;
    size_t size = 0;
    bool mayDecode = false;
};

Chars charsOf(const String& s) {
    IString* text = s.get();
    Chars chars;
    const uint32_t encoding = text->getEncodingId();
    if (encoding == kEncodingLatin1 || encoding == kEncodingUTF8 || encoding == kEncodingCodePage) {
        chars.bytes = static_cast<const uint8_t*>(text->getBuffer());
        const int32_t length = text->getByteLength();
        chars.size = chars.bytes && length > 0 ? size_t(length) : 0;
        chars.mayDecode = encoding != kEncodingLatin1;
    } else {
        chars.mayDecode = true;
    }
    return chars;
}

Chars decode(const String& s, std::u32string& buffer) {
    IString* text = s.get();
    const int32_t n = text->length();
    buffer.clear();
    IString::Position pos = IString::kStart;
    for (int32_t i = 0; i < n; ++i) buffer.push_back(char32_t(text->nextChar(pos)));
    Chars chars;
    chars.decoded = buffer.data();
    chars.size = buffer.size();
    return chars;
}

template <class A, class B>
int32_t compareRuns(const A* a, size_t na, bool stopA, const B* b, size_t nb, bool stopB, bool ignoreCase) {
    size_t ia = 0, ib = 0;
    int32_t runsA = 0, runsB = 0;
    while (ia < na && ib < nb) {
        ++runsA;
        ++runsB;
        const bool digitsA = isDigit(a[ia]), digitsB = isDigit(b[ib]);
        if (digitsA != digitsB) {
            if ((stopA && a[ia] >= 0x80) || (stopB && b[ib] >= 0x80)) return kUndecided;
            return digitsA ? -1 : 1;
        }
        if (digitsA) {
            // Values of any length: fewer significant digits is smaller, then digit by digit. Never overflows.
            while (ia < na && a[ia] == '0') ++ia;
            while (ib < nb && b[ib] == '0') ++ib;
            size_t ea = ia, eb = ib;
            while (ea < na && isDigit(a[ea])) ++ea;
            while (eb < nb && isDigit(b[eb])) ++eb;
            // A byte the decoder might skip could continue the number.
            if ((stopA && ea < na && a[ea] >= 0x80) || (stopB && eb < nb && b[eb] >= 0x80)) return kUndecided;
            if (ea - ia != eb - ib) return ea - ia < eb - ib ? -1 : 1;
            for (; ia < ea; ++ia, ++ib)
                if (a[ia] != b[ib]) return a[ia] < b[ib] ? -1 : 1;
        } else {
            for (;;) {
                const bool endA = ia == na || isDigit(a[ia]);
                const bool endB = ib == nb || isDigit(b[ib]);
                if ((!endA && stopA && a[ia] >= 0x80) || (!endB && stopB && b[ib] >= 0x80)) return kUndecided;
                if (endA || endB) {
                    if (endA != endB) return endA ? -1 : 1;
                    break;
                }
                uint32_t ca = a[ia], cb = b[ib];
                if (ignoreCase && ca != cb) {
                    ca = g_caseTable.toLower(ca);
                    cb = g_caseTable.toLower(cb);
                }
                if (ca != cb) return ca < cb ? -1 : 1;
                ++ia;
                ++ib;
            }
        }
    }
    // Count the runs that are left.
    for (; ia < na; ++runsA) {
        const bool digits = isDigit(a[ia]);
        for (; ia < na && isDigit(a[ia]) == digits; ++ia)
            if (stopA && a[ia] >= 0x80) return kUndecided;
    }
    for (; ib < nb; ++runsB) {
        const bool digits = isDigit(b[ib]);
        for (; ib < nb && isDigit(b[ib]) == digits; ++ib)
            if (stopB && b[ib] >= 0x80) return kUndecided;
    }
    return runsA - runsB;
}

template <class A>
int32_t compareWith(const A* a, size_t na, bool stopA, const Chars& b, bool ignoreCase) {
    return b.bytes ? compareRuns(a, na, stopA, b.bytes, b.size, b.mayDecode, ignoreCase)
                   : compareRuns(a, na, stopA, b.decoded, b.size, false, ignoreCase);
}

int32_t compareChars(const Chars& a, const Chars& b, bool ignoreCase) {
    return a.bytes || !a.decoded ? compareWith(a.bytes, a.size, a.mayDecode, b, ignoreCase)
                                 : compareWith(a.decoded, a.size, false, b, ignoreCase);
}

}  // namespace

CNumericBasedStringComparer::CNumericBasedStringComparer(bool ignoreCase) : m_ignoreCase(ignoreCase) {}

int32_t CNumericBasedStringComparer::compare(const String& a, const String& b) const {
    // Equal texts (equal ignoring case with ignoreCase) compare equal run by run as well.
    Chars ca = charsOf(a), cb = charsOf(b);
    if (ca.bytes || !ca.mayDecode) {
        if (cb.bytes || !cb.mayDecode) {
            const int32_t result = compareChars(ca, cb, m_ignoreCase);
            if (result != kUndecided) return result;
        }
    }
    thread_local std::u32string bufferA, bufferB;
    if (ca.mayDecode) ca = decode(a, bufferA);
    if (cb.mayDecode) cb = decode(b, bufferB);
    return compareChars(ca, cb, m_ignoreCase);
}

IStringComparer* CNumericBasedStringComparer::getInstance() {
    // Never released: callers may use it during the shutdown of other globals.
    static CNumericBasedStringComparer* const instance = new CNumericBasedStringComparer(true);
    return instance;
}

}  // namespace vesk
