#include "vesk/NumericComparer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "vesk/CharEncoding.h"
#include "vesk/StringInternal.h"

namespace vesk {

namespace {

template <class C>
bool isDigit(C c) {
    return c >= '0' && c <= '9';
}

constexpr int32_t kUndecided = INT32_MIN;

// A text as its characters: the string's own units when they are characters as they stand, else
// decoded. Sorting compares the same names many times, so units are read in place: Latin-1 bytes
// always, UTF-8 and code-page bytes while they are ASCII, UTF-16 units while they are no surrogates
// (mayDecode: any other unit sends the comparison to the decoder).
struct Chars {
    const uint8_t* bytes = nullptr;
    const char16_t* units = nullptr;
    const char32_t* decoded = nullptr;
    size_t size = 0;
    bool mayDecode = false;
};

Chars charsOf(const String& s) {
    IString* text = s.get();
    strimpl::Peeked own;
    if (!strimpl::peekString(text, own)) {
        own.encoding = text->getEncodingId();
        own.bytes = static_cast<const uint8_t*>(text->getBuffer());
        own.byteLength = text->getByteLength();
    }
    Chars chars;
    const uint32_t encoding = own.encoding;
    const int32_t length = own.bytes ? own.byteLength : 0;
    if (encoding == kEncodingLatin1 || encoding == kEncodingUTF8 || encoding == kEncodingCodePage) {
        chars.bytes = own.bytes;
        chars.size = length > 0 ? size_t(length) : 0;
        chars.mayDecode = encoding != kEncodingLatin1;
    } else if (encoding == kEncodingUTF16 && length % 2 == 0 &&
               reinterpret_cast<uintptr_t>(own.bytes) % alignof(char16_t) == 0) {
        chars.units = reinterpret_cast<const char16_t*>(own.bytes);
        chars.size = length > 0 ? size_t(length) / 2 : 0;
        chars.mayDecode = true;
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

// A unit that is no character by itself where the text may need the decoder.
inline bool special(uint8_t c) { return c >= 0x80; }
inline bool special(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
inline bool special(char32_t) { return false; }

// The case table maps ASCII letters to ASCII and leaves the other ASCII characters; asking it
// costs two dependent loads, which most characters of names can do without.
inline uint32_t lower(uint32_t c) {
    if (c < 0x80) return c - 'A' < 26u ? c + ('a' - 'A') : c;
    return g_caseTable.toLower(c);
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
            if ((stopA && special(a[ia])) || (stopB && special(b[ib]))) return kUndecided;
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
            if ((stopA && ea < na && special(a[ea])) || (stopB && eb < nb && special(b[eb]))) return kUndecided;
            if (ea - ia != eb - ib) return ea - ia < eb - ib ? -1 : 1;
            for (; ia < ea; ++ia, ++ib)
                if (a[ia] != b[ib]) return a[ia] < b[ib] ? -1 : 1;
        } else {
            for (;;) {
                const bool endA = ia == na || isDigit(a[ia]);
                const bool endB = ib == nb || isDigit(b[ib]);
                if ((!endA && stopA && special(a[ia])) || (!endB && stopB && special(b[ib]))) return kUndecided;
                if (endA || endB) {
                    if (endA != endB) return endA ? -1 : 1;
                    break;
                }
                uint32_t ca = a[ia], cb = b[ib];
                if (ignoreCase && ca != cb) {
                    ca = lower(ca);
                    cb = lower(cb);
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
            if (stopA && special(a[ia])) return kUndecided;
    }
    for (; ib < nb; ++runsB) {
        const bool digits = isDigit(b[ib]);
        for (; ib < nb && isDigit(b[ib]) == digits; ++ib)
            if (stopB && special(b[ib])) return kUndecided;
    }
    return runsA - runsB;
}

template <class A>
int32_t compareWith(const A* a, size_t na, bool stopA, const Chars& b, bool ignoreCase) {
    if (b.bytes) return compareRuns(a, na, stopA, b.bytes, b.size, b.mayDecode, ignoreCase);
    if (b.units) return compareRuns(a, na, stopA, b.units, b.size, b.mayDecode, ignoreCase);
    return compareRuns(a, na, stopA, b.decoded, b.size, false, ignoreCase);
}

int32_t compareChars(const Chars& a, const Chars& b, bool ignoreCase) {
    if (a.bytes || (!a.units && !a.decoded)) return compareWith(a.bytes, a.size, a.mayDecode, b, ignoreCase);
    if (a.units) return compareWith(a.units, a.size, a.mayDecode, b, ignoreCase);
    return compareWith(a.decoded, a.size, false, b, ignoreCase);
}

// Names that share a long start, as a folder's names do, cost only their first difference: the equal
// ASCII bytes in front are skipped (runs equal in both count alike) from the start of the run the
// difference falls in. A text run the skip stops inside may go on where it stopped: only one text
// ending there while the other's text goes on needs the answer the run-by-run reading gives.
int32_t compareBytesFromDifference(const uint8_t* a, size_t na, const uint8_t* b, size_t nb, bool ignoreCase) {
    const size_t n = std::min(na, nb);
    size_t p = 0;
    for (; p + 8 <= n; p += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + p, 8);
        std::memcpy(&y, b + p, 8);
        if (x != y || (x & 0x8080808080808080ull)) break;
    }
    while (p < n && a[p] == b[p] && a[p] < 0x80) ++p;
    if (p > 0) {
        if (isDigit(a[p - 1])) {
            while (p > 0 && isDigit(a[p - 1])) --p;
        } else if (p == n && na != nb) {
            const uint8_t next = na > nb ? a[p] : b[p];
            if (!isDigit(next)) {
                if (special(next)) return kUndecided;
                return na < nb ? -1 : 1;
            }
        }
    }
    return compareRuns(a + p, na - p, true, b + p, nb - p, true, ignoreCase);
}

// A key character: its value plus one (the end of a text run is 0), in one to six bytes whose first
// byte gives their count, so that the bytes order as the values do.
inline char* putKeyChar(char* out, uint32_t c) {
    const uint64_t v = uint64_t(c) + 1;
    if (v < 0x80) {
        *out++ = char(v);
    } else if (v < 0x4080) {
        const uint64_t w = v - 0x80;
        *out++ = char(0x80 | (w >> 8));
        *out++ = char(w & 0xFF);
    } else if (v < 0x204080) {
        const uint64_t w = v - 0x4080;
        *out++ = char(0xC0 | (w >> 16));
        *out++ = char((w >> 8) & 0xFF);
        *out++ = char(w & 0xFF);
    } else {
        *out++ = char(0xE0);
        for (int shift = 32; shift >= 0; shift -= 8) *out++ = char((v >> shift) & 0xFF);
    }
    return out;
}

// The most bytes a key of n units takes: six a character, ten more a run.
constexpr size_t keyBound(size_t n) { return 16 * n; }

// Runs as compareRuns reads them: a digit run is 1, its count of significant digits and those digits;
// a text run is 2, its (folded) characters and 0. Digits sort before text, a shorter value before a
// longer one, a text that ends before one that goes on, and the end before any further run. Writes at
// most keyBound(n) bytes.
template <class C>
char* putKey(const C* s, size_t n, bool ignoreCase, char* out) {
    size_t i = 0;
    while (i < n) {
        if (isDigit(s[i])) {
            while (i < n && s[i] == '0') ++i;
            size_t end = i;
            while (end < n && isDigit(s[end])) ++end;
            const uint64_t count = end - i;
            *out++ = '\x01';
            if (count < 0xFF) {
                *out++ = char(count);
            } else {
                *out++ = '\xFF';
                for (int shift = 56; shift >= 0; shift -= 8) *out++ = char((count >> shift) & 0xFF);
            }
            for (; i < end; ++i) *out++ = char(s[i]);
        } else {
            *out++ = '\x02';
            for (; i < n && !isDigit(s[i]); ++i)
                out = putKeyChar(out, ignoreCase ? lower(uint32_t(s[i])) : uint32_t(s[i]));
            *out++ = '\0';
        }
    }
    return out;
}

template <class C>
bool allPlain(const C* s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (special(s[i])) return false;
    return true;
}

// The key of text in buffer, which grows as needed; returns the key's length.
size_t putSortKey(const String& text, bool ignoreCase, std::vector<char>& buffer) {
    if (!text.get()) return 0;  // the null string sorts as the empty one
    const Chars chars = charsOf(text);
    auto put = [&](const auto* units, size_t n) {
        if (buffer.size() < keyBound(n)) buffer.resize(std::max(keyBound(n), 2 * buffer.size()));
        return size_t(putKey(units, n, ignoreCase, buffer.data()) - buffer.data());
    };
    if (!chars.mayDecode || (chars.bytes && allPlain(chars.bytes, chars.size))) return put(chars.bytes, chars.size);
    if (chars.units && allPlain(chars.units, chars.size)) return put(chars.units, chars.size);
    thread_local std::u32string decoded;
    const Chars all = decode(text, decoded);
    return put(all.decoded, all.size);
}

}  // namespace

CNumericBasedStringComparer::CNumericBasedStringComparer(bool ignoreCase) : m_ignoreCase(ignoreCase) {}

int32_t CNumericBasedStringComparer::compare(const String& a, const String& b) const {
    // The strings the factories copy from UTF-8 are the most; their bytes are read without asking them.
    const uint8_t *bytesA, *bytesB;
    int32_t lengthA, lengthB;
    if (peekUTF8(a.get(), bytesA, lengthA) && peekUTF8(b.get(), bytesB, lengthB)) {
        const int32_t result = compareBytesFromDifference(bytesA, size_t(std::max(lengthA, 0)), bytesB,
                                                          size_t(std::max(lengthB, 0)), m_ignoreCase);
        if (result != kUndecided) return result;
    }
    // Equal texts (equal ignoring case with ignoreCase) compare equal run by run as well.
    Chars ca = charsOf(a), cb = charsOf(b);
    if (ca.bytes || ca.units || !ca.mayDecode) {
        if (cb.bytes || cb.units || !cb.mayDecode) {
            const int32_t result = compareChars(ca, cb, m_ignoreCase);
            if (result != kUndecided) return result;
        }
    }
    thread_local std::u32string bufferA, bufferB;
    if (ca.mayDecode) ca = decode(a, bufferA);
    if (cb.mayDecode) cb = decode(b, bufferB);
    return compareChars(ca, cb, m_ignoreCase);
}

std::string CNumericBasedStringComparer::sortKey(const String& text) const {
    std::vector<char> buffer;
    const size_t length = putSortKey(text, m_ignoreCase, buffer);
    return std::string(buffer.data(), length);
}

std::vector<size_t> CNumericBasedStringComparer::order(const std::vector<String>& names, bool descending) const {
    // The keys as big-endian words, each padded with zeros to whole words: zeros past a key's end order
    // it before the keys it begins, as its bytes do, so words compare as numbers and only keys equal
    // to their last word need their lengths. An entry carries its key's first word.
    struct Entry {
        uint64_t head;
        size_t index;
    };
    struct Key {
        size_t start, words, bytes;
    };
    std::vector<uint64_t> words;
    words.reserve(names.size() * 4);
    std::vector<Key> keys(names.size());
    std::vector<Entry> entries(names.size());
    std::vector<char> buffer;
    for (size_t i = 0; i < names.size(); ++i) {
        const size_t length = putSortKey(names[i], m_ignoreCase, buffer);
        if (buffer.size() < length + 8) buffer.resize(length + 8);
        std::memset(buffer.data() + length, 0, 8);
        Key& key = keys[i];
        key.start = words.size();
        key.words = (length + 7) / 8;
        key.bytes = length;
        for (size_t w = 0; w < key.words; ++w) {
            uint64_t word;
            std::memcpy(&word, buffer.data() + 8 * w, 8);
            words.push_back(__builtin_bswap64(word));
        }
        entries[i] = {key.words ? words[key.start] : 0, i};
    }
    const uint64_t* base = words.data();
    const Key* keyOf = keys.data();
    // Negative, zero or positive as the keys order.
    auto compareKeys = [base, keyOf](const Entry& a, const Entry& b) -> int {
        if (a.head != b.head) return a.head < b.head ? -1 : 1;
        const Key& ka = keyOf[a.index];
        const Key& kb = keyOf[b.index];
        const uint64_t* wa = base + ka.start;
        const uint64_t* wb = base + kb.start;
        const size_t common = std::min(ka.words, kb.words);
        for (size_t w = 1; w < common; ++w)
            if (wa[w] != wb[w]) return wa[w] < wb[w] ? -1 : 1;
        return ka.bytes < kb.bytes ? -1 : ka.bytes > kb.bytes ? 1 : 0;
    };
    if (descending)
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            const int r = compareKeys(b, a);
            return r ? r < 0 : a.index < b.index;
        });
    else
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            const int r = compareKeys(a, b);
            return r ? r < 0 : a.index < b.index;
        });
    std::vector<size_t> positions(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) positions[i] = entries[i].index;
    return positions;
}

IStringComparer* CNumericBasedStringComparer::getInstance() {
    // Never released: callers may use it during the shutdown of other globals.
    static CNumericBasedStringComparer* const instance = new CNumericBasedStringComparer(true);
    return instance;
}

}  // namespace vesk
