// The text operations of CString: every one reads decoded code points, so arguments may be in any encoding.
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "vesk/Exception.h"
#include "vesk/String.h"
#include "vesk/StringInternal.h"
#include "vesk/TextBulk.h"

namespace vesk {

using namespace strimpl;

namespace {

inline Text text(const char16_t* x) { return wideText(x); }
inline Text text(const char* x) { return narrowText(x); }
inline Text text(const IString* x) { return stringText(x); }

template <class T>
int resolveCount(TTextList<T>& list) {
    if (list.count == -1) {
        int n = 0;
        if (list.items)
            while (list.items[n]) ++n;
        list.count = n;
    }
    return list.items && list.count > 0 ? list.count : 0;
}

template <class C>
int resolveCount(TCharSet<C>& set) {
    if (set.count == -1) {
        int n = 0;
        if (set.chars)
            while (set.chars[n]) ++n;
        set.count = n;
    }
    return set.chars && set.count > 0 ? set.count : 0;
}

using Needles = std::vector<CodePoints>;

template <class T>
Needles needles(TTextList<T>& list, bool ic) {
    const int n = resolveCount(list);
    Needles out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) out.push_back(decodeAll(text(list.items[i]), ic));
    return out;
}

CodePoints members(IString::WideSet& set, bool ic) {
    Text t;
    t.enc = utf16().get();
    t.len = 2 * resolveCount(set);
    t.buf = reinterpret_cast<const uint8_t*>(set.chars);
    return decodeAll(t, ic);
}
CodePoints members(IString::NarrowSet& set, bool ic) {
    Text t;
    t.enc = latin1().get();
    t.len = t.chars = resolveCount(set);
    t.buf = reinterpret_cast<const uint8_t*>(set.chars);
    return decodeAll(t, ic);
}
CodePoints members(IString::CodeSet& set, bool ic) {
    CodePoints out;
    const int n = resolveCount(set);
    for (int i = 0; i < n; ++i) out.push(fold(set.chars[i], ic));
    return out;
}

CodePoints single(uint32_t c) {
    CodePoints out;
    out.push(c);
    return out;
}

// One occurrence: where it begins and the place right after it.
struct Match {
    Position at = IString::kEnd;
    Position end = IString::kEnd;
    bool found() const { return at.index != -1; }
};

}  // namespace

struct StringOps {
    static Position endPos(const CString& s) { return Position{s.m_length, s.m_byteLength}; }
    static Position resolve(const CString& s, Position p) { return p.index == -1 ? endPos(s) : p; }
    static CharReader reader(const CString& s) {
        return CharReader(s.m_buffer, s.m_byteLength, s.m_encoding.get(), s.m_length);
    }
    static bool isUTF8(const CString& s) { return s.m_encoding->getId() == kEncodingUTF8; }
    static P<CUTF8String> utf8Copy(const CString& s) { return adopt(new CUTF8String(&s)); }

    // ---- comparison

    static int core(const CString& s, Position start, const Text& x, int count, bool prefix, bool ic) {
        if (count < 0) count = -1;
        CharReader a = reader(s);
        CharReader b(x);
        const Position from = resolve(s, start);
        const uint32_t id = s.m_encoding->getId();
        if (count == -1 && from == IString::kStart && x.enc->getId() == id && textbulk::isBuiltIn(id)) {
            // Equal leading bytes are equal characters: the readers start where both texts still agree.
            const int same = sharedStart(id, s.m_buffer, s.m_byteLength, x.buf, x.len);
            // Where both go on with a character of one unit, those two decide.
            if (!ic) {
                uint32_t ca, cb;
                if (singleUnitAt(id, s.m_buffer, s.m_byteLength, same, ca) && singleUnitAt(id, x.buf, x.len, same, cb) &&
                    ca != cb)
                    return ca < cb ? -1 : 1;
            }
            a = CharReader(s.m_buffer, s.m_byteLength, s.m_encoding.get(), -1);
            b = CharReader(x.buf, x.len, x.enc, -1);
            a.seekForward(Position{0, same});
            b.seekForward(Position{0, same});
        } else {
            a.seekForward(from);
            b.seekForward(IString::kStart);
        }
        int i = 0;
        while (count == -1 || i < count) {
            if (!b.next()) break;
            if (!a.next()) return -1;
            ++i;
            const uint32_t ca = fold(a.ch(), ic), cb = fold(b.ch(), ic);
            if (ca != cb) return ca < cb ? -1 : 1;
        }
        if (count != -1 && i == count) return 0;
        if (prefix) return 0;
        return a.next() ? 1 : 0;
    }

    static bool equals(const CString& s, const Text& x, Position start, int count, bool ic) {
        if (count < 0 && x.chars >= 0) {
            const Position st = resolve(s, start);
            if (s.m_length - st.index < x.chars) return false;
        }
        return core(s, start, x, count, false, ic) == 0;
    }

    static bool endsWith(const CString& s, const Text& x, bool ic) {
        const int n = x.chars >= 0 ? x.chars : x.enc->countChars(x.buf, x.len, 0);
        if (n > s.m_length) return false;
        return core(s, s.getPosition(s.m_length - n), x, n, false, ic) == 0;
    }

    static std::wstring collationForm(const Text& t, bool ic) {
        std::wstring out;
        CharReader r(t);
        r.seekForward(IString::kStart);
        while (r.next()) {
            const uint32_t c = fold(r.ch(), ic);
            // What a UTF-16 form would keep.
            if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) continue;
            out.push_back(wchar_t(c));
        }
        return out;
    }

    static int collate(const CString& s, const Text& x, bool ic) {
        const std::wstring a = collationForm(Text{s.m_buffer, s.m_byteLength, s.m_encoding.get(), s.m_length, {}}, ic);
        const std::wstring b = collationForm(x, ic);
        return std::wcscoll(a.c_str(), b.c_str());
    }

    // Narrow collation text is code-page text.
    static Text codePageText(const char* x) {
        Text t;
        t.enc = codePage().get();
        if (x) {
            t.buf = reinterpret_cast<const uint8_t*>(x);
            t.len = int(std::strlen(x));
        }
        return t;
    }

    // The largest byte offset up to which two texts in encoding id have the same bytes and where
    // decoding either stands at the start of a character, having decoded the same characters in both.
    static int sharedStart(uint32_t id, const uint8_t* a, int aLen, const uint8_t* b, int bLen) {
        const int n = aLen < bLen ? aLen : bLen;
        int d = 0;
        while (d < n && a[d] == b[d]) ++d;
        auto inside = [](const uint8_t* t, int len, int at, uint32_t enc) {
            if (enc == kEncodingUTF16) {
                if (len - at < 2) return false;
                uint16_t u;
                std::memcpy(&u, t + at, 2);
                return u >= 0xDC00 && u <= 0xDFFF;
            }
            return at < len && (t[at] & 0xC0) == 0x80;
        };
        switch (id) {
            case kEncodingLatin1: return d;
            case kEncodingUTF32: return d & ~3;
            case kEncodingUTF16: d &= ~1; break;
            default: break;
        }
        // Only a continuation byte or a low surrogate can be part of a character begun earlier.
        const int step = id == kEncodingUTF16 ? 2 : 1;
        while (d > 0 && (inside(a, aLen, d, id) || inside(b, bLen, d, id))) d -= step;
        return d;
    }

    // The character at byte offset at when it is one unit that no decoding can read otherwise.
    static bool singleUnitAt(uint32_t id, const uint8_t* t, int len, int at, uint32_t& c) {
        switch (id) {
            case kEncodingUTF16: {
                if (len - at < 2) return false;
                uint16_t u;
                std::memcpy(&u, t + at, 2);
                c = u;
                return u < 0xD800 || u > 0xDFFF;
            }
            case kEncodingUTF8:
            case kEncodingCodePage:
                if (at >= len || t[at] >= 0x80) return false;
                c = t[at];
                return true;
            case kEncodingLatin1:
                if (at >= len) return false;
                c = t[at];
                return true;
            default: return false;
        }
    }

    // ---- searching forwards

    // Searches the bytes of x in this string's own encoding where decoding can be skipped: answers true
    // with the result when the searched bytes turn out to be all valid characters.
    static bool findRaw(const CString& s, const CodePoints& x, Position start, Match& out) {
        const uint32_t id = s.m_encoding->getId();
        const int unit = id == kEncodingUTF16 ? 2 : 1;
        if (id != kEncodingUTF8 && id != kEncodingUTF16 && id != kEncodingLatin1 && id != kEncodingCodePage)
            return false;
        if (start.index < 0 || start.byteOffset < 0 || start.byteOffset > s.m_byteLength || start.byteOffset % unit)
            return false;
        const ICharEncoding* enc = s.m_encoding.get();
        uint8_t small[256];
        std::vector<uint8_t> large;
        int bytes = 0;
        for (int i = 0; i < x.size(); ++i) {
            const uint32_t c = x[i];
            // Only characters that encode back to themselves, and no byte escapes of the code page.
            if ((id == kEncodingLatin1 && c > 0xFF) || (id == kEncodingCodePage && c >= 0xD800 && c <= 0xDFFF))
                return false;
            const int size = enc->getEncodedSize(c);
            if (size == 0) return false;
            bytes += size;
        }
        uint8_t* needle = small;
        if (bytes > int(sizeof small)) {
            large.resize(size_t(bytes));
            needle = large.data();
        }
        for (int i = 0, pos = 0; i < x.size(); ++i) pos = enc->encode(x[i], needle, bytes, pos);
        return rawResult(s, id, start, needle, bytes, x.size(), out);
    }

    // The id of a string's encoding; the built-in ones are told by their address.
    static uint32_t idOf(const ICharEncoding* e) {
        if (e == utf8().get()) return kEncodingUTF8;
        if (e == utf16().get()) return kEncodingUTF16;
        if (e == latin1().get()) return kEncodingLatin1;
        if (e == codePage().get()) return kEncodingCodePage;
        return e->getId();
    }

    // The search of x's own units where they are already the string's: x in the string's encoding
    // with every unit part of a character (decoding and encoding it again gives the same bytes), or
    // x all ASCII, which reads the same in each of these encodings. Answers false where the decoding
    // search must run instead.
    static bool findDirect(const CString& s, const Text& x, Position start, Match& out) {
        const uint32_t id = idOf(s.m_encoding.get());
        if (id != kEncodingUTF8 && id != kEncodingUTF16 && id != kEncodingLatin1 && id != kEncodingCodePage)
            return false;
        const uint32_t xid = x.enc ? idOf(x.enc) : 0;
        const int unit = id == kEncodingUTF16 ? 2 : 1;
        if (x.len <= 0 || !x.buf) {
            out = Match{};  // the empty text is never found
            return true;
        }
        uint8_t room[256];
        const uint8_t* needle = x.buf;
        int bytes = x.len, chars = -1;
        if (xid == id) {
            chars = textbulk::cleanCount(id, x.buf, 0, x.len);
            if (chars < 0) return false;
        } else if (xid == kEncodingUTF8 || xid == kEncodingLatin1 || xid == kEncodingCodePage) {
            if (x.len * unit > int(sizeof room)) return false;
            for (int i = 0; i < x.len; ++i) {
                if (x.buf[i] >= 0x80) return false;
                if (unit == 2) {
                    room[2 * i] = x.buf[i];
                    room[2 * i + 1] = 0;
                } else {
                    room[i] = x.buf[i];
                }
            }
            needle = room;
            bytes = x.len * unit;
            chars = x.len;
        } else if (xid == kEncodingUTF16) {
            if (x.len % 2) return false;
            const int n = x.len / 2;
            if (n * unit > int(sizeof room)) return false;
            for (int i = 0; i < n; ++i) {
                uint16_t u;
                std::memcpy(&u, x.buf + 2 * i, 2);
                if (u >= 0x80) return false;
                room[i * unit] = uint8_t(u);
                if (unit == 2) room[2 * i + 1] = 0;
            }
            needle = room;
            bytes = n * unit;
            chars = n;
        } else {
            return false;
        }
        start = resolve(s, start);
        if (chars == 0) {
            out = Match{};
            return true;
        }
        if (s.m_length - start.index < chars) {
            out = Match{};
            return true;
        }
        return rawResult(s, id, start, needle, bytes, chars, out);
    }

    // The match of the bytes of a needle of chars characters from start, as findRaw answers it.
    static bool rawResult(const CString& s, uint32_t id, Position start, const uint8_t* needle, int bytes, int chars,
                          Match& out) {
        const int unit = id == kEncodingUTF16 ? 2 : 1;
        if (start.index < 0 || start.byteOffset < 0 || start.byteOffset > s.m_byteLength || start.byteOffset % unit)
            return false;
        const int at = textbulk::findBytes(s.m_buffer, start.byteOffset, s.m_byteLength, needle, bytes, unit);
        const int counted = textbulk::cleanCount(id, s.m_buffer, start.byteOffset, at < 0 ? s.m_byteLength : at + bytes);
        if (counted < 0) return false;
        out = Match{};
        if (at < 0) return true;
        const int index = start.index + counted - chars;
        // The reader stops after the string's character count.
        if (index + chars > s.m_length) return true;
        out = Match{Position{index, at}, Position{index + chars, at + bytes}};
        return true;
    }

    // The plain search of any text: its own units where they serve, else decoded.
    static Match findTextOf(const CString& s, const Text& x, Position start) {
        Match direct;
        if (findDirect(s, x, start, direct)) return direct;
        return findText(s, decodeAll(x, false), start, false);
    }

    // For each ASCII character, the other units that fold to it (a few: the Kelvin sign folds to k),
    // and whether a character beyond the first plane does; the case table is built once at start.
    struct SAsciiFolds {
        std::vector<uint16_t> units[0x80];
        bool fromPairs[0x80] = {};
        SAsciiFolds() {
            for (uint32_t c = 0; c < g_caseTable.size() || c < 0x80; ++c) {
                if (c >= 0xD800 && c <= 0xDFFF) continue;
                const uint32_t l = g_caseTable.toLower(c);
                if (l >= 0x80) continue;
                if (c < 0x10000) units[l].push_back(uint16_t(c));
                else fromPairs[l] = true;
            }
        }
    };

    // The case-blind search of lower-cased x in clean UTF-16 text without the decoder: the units that
    // may begin a match are picked eight at a time (for an ASCII first character the units that fold
    // to it, else those and every unit from 0x80 on). Answers false where the text is not clean or too
    // many units fold to that character.
    static bool findFoldedUTF16(const CString& s, const CodePoints& x, Position start, Match& out) {
        if (s.m_encoding->getId() != kEncodingUTF16 || start.index < 0 || start.byteOffset < 0 ||
            start.byteOffset > s.m_byteLength || start.byteOffset % 2 || s.m_byteLength % 2)
            return false;
        const uint32_t first = x[0];
        constexpr int kMost = 6;
        uint16_t wantedUnits[kMost];
        int wantedCount = 0;
        bool anyHigh = true, pairs = true;  // every unit from 0x80 on, every pair may begin a match
        if (first < 0x80) {
            static const SAsciiFolds folds;
            if (int(folds.units[first].size()) > kMost) return false;
            for (uint16_t u : folds.units[first]) wantedUnits[wantedCount++] = u;
            anyHigh = false;
            pairs = folds.fromPairs[first];
        } else {
            for (uint32_t u = 0; u < 0x80; ++u)
                if (g_caseTable.toLower(u) == first) {
                    if (wantedCount == kMost) return false;
                    wantedUnits[wantedCount++] = uint16_t(u);
                }
        }
        if (textbulk::cleanCount(kEncodingUTF16, s.m_buffer, start.byteOffset, s.m_byteLength) < 0) return false;
        const uint8_t* b = s.m_buffer;
        const int units = s.m_byteLength / 2;
        const auto unit = [b](int i) {
            uint16_t u;
            std::memcpy(&u, b + 2 * i, 2);
            return u;
        };
        // The match at unit i, answering the unit after it; -1 when there is none.
        const auto matchAt = [&](int i) {
            for (int k = 0; k < x.size(); ++k) {
                if (i >= units) return -1;
                uint32_t c = unit(i++);
                if (c >= 0xD800 && c <= 0xDBFF) c = 0x10000 + ((c - 0xD800) << 10) + (unit(i++) - 0xDC00);
                if (g_caseTable.toLower(c) != x[k]) return -1;
            }
            return i;
        };
        const auto mayBegin = [&](uint16_t u) {
            if (u >= 0xD800 && u <= 0xDFFF) return pairs && u <= 0xDBFF;  // a pair's first half: checked whole
            if (u >= 0x80 && anyHigh) return true;
            for (int k = 0; k < wantedCount; ++k)
                if (u == wantedUnits[k]) return true;
            return false;
        };
        const auto found = [&](int i, int end) {
            const int chars = textbulk::cleanCount(kEncodingUTF16, b, start.byteOffset, 2 * i);
            const int index = start.index + chars;
            out = Match{Position{index, 2 * i}, Position{index + x.size(), 2 * end}};
            return true;
        };
        int i = start.byteOffset / 2;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i highMask = _mm_set1_epi16(int16_t(anyHigh ? 0xFF80 : 0));
        const __m128i pairMask = _mm_set1_epi16(int16_t(0xFC00));
        const __m128i pairStart = _mm_set1_epi16(int16_t(pairs ? 0xD800 : 0x0001));
        __m128i wanted[kMost];
        for (int k = 0; k < wantedCount; ++k) wanted[k] = _mm_set1_epi16(int16_t(wantedUnits[k]));
        // Most searches begin with an ASCII character that two units fold to: only those are picked.
        if (!anyHigh && !pairs && wantedCount == 2) {
            for (; i + 8 <= units; i += 8) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * i));
                const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, wanted[0]), _mm_cmpeq_epi16(v, wanted[1]));
                for (unsigned mask = unsigned(_mm_movemask_epi8(hit)) & 0x5555u; mask; mask &= mask - 1) {
                    const int at = i + int(__builtin_ctz(mask)) / 2;
                    const int end = matchAt(at);
                    if (end >= 0) return found(at, end);
                }
            }
        }
        for (; i + 8 <= units; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * i));
            // From 0x80 on (when all of those may begin), or the first half of a pair (when pairs may).
            __m128i hit = _mm_cmpeq_epi16(_mm_cmpeq_epi16(_mm_and_si128(v, highMask), zero), zero);
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(_mm_and_si128(v, pairMask), pairStart));
            for (int k = 0; k < wantedCount; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi16(v, wanted[k]));
            for (unsigned mask = unsigned(_mm_movemask_epi8(hit)) & 0x5555u; mask; mask &= mask - 1) {
                const int at = i + int(__builtin_ctz(mask)) / 2;
                if (!mayBegin(unit(at))) continue;
                const int end = matchAt(at);
                if (end >= 0) return found(at, end);
            }
        }
#endif
        for (; i < units; ++i) {
            if (!mayBegin(unit(i))) continue;
            const int end = matchAt(i);
            if (end >= 0) return found(i, end);
        }
        out = Match{};
        return true;
    }

    // x is already lower-cased when ic is set. The empty text is never found.
    static Match findText(const CString& s, const CodePoints& x, Position start, bool ic) {
        const int m = x.size();
        if (m == 0) return Match{};
        start = resolve(s, start);
        if (s.m_length - start.index < m) return Match{};
        Match raw;
        if (!ic && findRaw(s, x, start, raw)) return raw;
        if (ic && findFoldedUTF16(s, x, start, raw)) return raw;
        CharReader r = reader(s);
        r.seekForward(start);
        const uint32_t first = x[0];
        while (r.next()) {
            if (fold(r.ch(), ic) != first) continue;
            if (m == 1) return Match{r.pos(), r.after()};
            CharReader q = r;
            int k = 1;
            for (; k < m; ++k) {
                if (!q.next()) return Match{};  // this string ran out: no later candidate fits either
                if (fold(q.ch(), ic) != x[k]) break;
            }
            if (k == m) return Match{r.pos(), q.after()};
        }
        return Match{};
    }

    static Match findChar(const CString& s, uint32_t c, Position start, bool ic) {
        Match raw;
        if (!ic && findRaw(s, single(c), resolve(s, start), raw)) return raw;
        c = fold(c, ic);
        CharReader r = reader(s);
        r.seekForward(resolve(s, start));
        while (r.next())
            if (fold(r.ch(), ic) == c) return Match{r.pos(), r.after()};
        return Match{};
    }

    static Match findAnyChar(const CString& s, const CodePoints& set, Position start, bool ic, int* which) {
        if (which) *which = -1;
        if (set.empty()) return Match{};
        CharReader r = reader(s);
        r.seekForward(resolve(s, start));
        while (r.next()) {
            const int i = set.find(fold(r.ch(), ic));
            if (i >= 0) {
                if (which) *which = i;
                return Match{r.pos(), r.after()};
            }
        }
        return Match{};
    }

    static Match findAny(const CString& s, const Needles& list, Position start, bool ic, int* which) {
        Match best;
        int bestIndex = -1;
        for (size_t i = 0; i < list.size(); ++i) {
            const Match m = findText(s, list[i], start, ic);
            if (m.found() && (!best.found() || m.at.index < best.at.index)) {
                best = m;
                bestIndex = int(i);
            }
        }
        if (which) *which = bestIndex;
        return best;
    }

    // ---- searching backwards

    static Position lastText(const CString& s, const CodePoints& x, Position from, bool ic) {
        const int n = x.size();
        if (n == 0) return IString::kEnd;
        const int limit = (from.index != -1 && from.index < s.m_length - n) ? from.index : s.m_length - n;
        if (limit < 0) return IString::kEnd;
        Position last = IString::kEnd;
        Position p = IString::kStart;
        for (;;) {
            const Match m = findText(s, x, p, ic);
            if (!m.found() || m.at.index > limit) break;
            last = m.at;
            if (m.at.index == limit) break;
            p = s.movePosition(m.at, 1);
        }
        return last;
    }

    // Reads backwards from just after the character at from (the whole string for -1), or forwards up to
    // it where the encoding cannot decode backwards; answers the last character for which match() gives
    // an index >= 0, and that index in *which.
    template <class Match_>
    static Position lastWhere(const CString& s, Position from, Match_ match, int* which) {
        int found = -1;
        Position last = IString::kEnd;
        if (from.index >= -1) {
            const bool whole = from.index == -1 || from.index >= s.m_length;
            CharReader r = reader(s);
            if (s.m_encoding->canDecodeBackwards()) {
                r.seekBackward(whole ? endPos(s) : s.movePosition(from, 1));
                while (r.next()) {
                    const int i = match(r.ch());
                    if (i >= 0) {
                        found = i;
                        last = r.pos();
                        break;
                    }
                }
            } else {
                r.seekForward(IString::kStart);
                while (r.next()) {
                    const Position p = r.pos();
                    if (!whole && p.index > from.index) break;
                    const int i = match(r.ch());
                    if (i >= 0) {
                        found = i;
                        last = p;
                    }
                }
            }
        }
        if (which) *which = found;
        return last;
    }

    static Position lastChar(const CString& s, uint32_t c, Position from, bool ic) {
        c = fold(c, ic);
        return lastWhere(s, from, [&](uint32_t ch) { return fold(ch, ic) == c ? 0 : -1; }, nullptr);
    }

    static Position lastAnyChar(const CString& s, const CodePoints& set, Position from, bool ic, int* which) {
        return lastWhere(s, from, [&](uint32_t ch) { return set.find(fold(ch, ic)); }, which);
    }

    static Position lastAny(const CString& s, const Needles& list, Position from, bool ic, int* which) {
        Position best = IString::kEnd;
        int bestIndex = -1;
        for (size_t i = 0; i < list.size(); ++i) {
            const Position p = lastText(s, list[i], from, ic);
            if (p.index != -1 && (best.index == -1 || p.index > best.index)) {
                best = p;
                bestIndex = int(i);
            }
        }
        if (which) *which = bestIndex;
        return best;
    }

    // ---- slices

    static P<IString> slice(const CString& s, Position from, Position to) {
        from = resolve(s, from);
        to = resolve(s, to);
        const int len = s.m_byteLength;
        int chars;
        if (from.byteOffset >= 0 && from.byteOffset <= to.byteOffset && to.byteOffset <= len && from.index >= 0 &&
            from.index <= to.index) {
            chars = to.index - from.index;
        } else {
            // A position beyond the end (or of another string): keep the slice inside this buffer.
            if (from.byteOffset < 0 || from.byteOffset > len) from.byteOffset = len;
            if (to.byteOffset < 0 || to.byteOffset > len) to.byteOffset = len;
            if (to.byteOffset < from.byteOffset) to.byteOffset = from.byteOffset;
            chars = s.m_encoding->countChars(s.m_buffer + from.byteOffset, to.byteOffset - from.byteOffset, 0);
        }
        return adopt<IString>(new CStringSlice(s.m_buffer + from.byteOffset, to.byteOffset - from.byteOffset, chars,
                                               s.m_encoding, s.self()));
    }

    static P<IString> emptyLatin1() { return adopt<IString>(new CString("", -1, CString::kReference)); }

    // ---- editing

    // The count characters at at replaced by x; a UTF-8 copy does it when this encoding cannot store x.
    static P<IString> edit(const CString& s, Position at, int count, const CodePoints& x) {
        const ICharEncoding* enc = s.m_encoding.get();
        at = resolve(s, at);
        if (at.byteOffset < 0 || at.byteOffset > s.m_byteLength || at.index < 0 || at.index > s.m_length)
            at = endPos(s);
        if (count < 0) count = s.m_length - at.index;
        int xBytes = 0, xChars = 0;
        bool unstorable = false;
        for (int i = 0; i < x.size(); ++i) {
            const int size = enc->getEncodedSize(x[i]);
            if (size == 0) unstorable = true;
            xBytes += size;
            xChars += size > 0;
        }
        if (unstorable && !isUTF8(s)) {
            P<CUTF8String> copy = utf8Copy(s);
            return edit(*copy, copy->getPosition(at.index), count, x);
        }
        Position end = count == 0 ? at : s.movePosition(at, count);
        if (end.byteOffset < 0 || end.byteOffset > s.m_byteLength) end = endPos(s);
        const int tail = s.m_byteLength - end.byteOffset;
        const int total = at.byteOffset + xBytes + tail;
        const int t = enc->getEncodedSize(0);
        uint8_t* buf = new uint8_t[size_t(total + t)];
        std::memcpy(buf, s.m_buffer, size_t(at.byteOffset));
        int pos = at.byteOffset;
        for (int i = 0; i < x.size(); ++i) pos = enc->encode(x[i], buf, at.byteOffset + xBytes, pos);
        std::memcpy(buf + at.byteOffset + xBytes, s.m_buffer + end.byteOffset, size_t(tail));
        enc->encode(0, buf, total + t, total);
        const int length = s.m_length - (end.index - at.index) + xChars;
        return adopt<IString>(new CString(buf, total, length, true, s.m_encoding, CString::kAdopt));
    }

    // ---- tokens

    template <class Find>
    static P<IString> token(const CString& s, Position& pos, Find find) {
        if (pos.index == -1 || pos.byteOffset < 0 || pos.byteOffset > s.m_byteLength) {
            pos = IString::kEnd;
            return P<IString>();
        }
        const Match q = find(pos);
        P<IString> result = slice(s, pos, q.at);
        pos = q.found() ? q.end : IString::kEnd;
        return result;
    }

    // ---- counting

    template <class Find>
    static int countMatches(const CString& s, Find find) {
        int n = 0;
        Position p = IString::kStart;
        for (;;) {
            const Match m = find(p);
            if (!m.found()) return n;
            ++n;
            p = m.end;
        }
    }

    template <class Pred>
    static int countWhere(const CString& s, Pred pred) {
        int n = 0;
        CharReader r = reader(s);
        r.seekForward(IString::kStart);
        while (r.next()) n += pred(r.ch()) ? 1 : 0;
        return n;
    }

    // ---- trimming

    template <class Pred>
    static P<IString> trim(const CString& s, bool atStart, bool atEnd, Pred trimmed) {
        Position from = IString::kStart, to = IString::kEnd;
        if (atStart) {
            CharReader r = reader(s);
            r.seekForward(IString::kStart);
            bool found = false;
            while (r.next()) {
                if (!trimmed(r.ch())) {
                    from = r.pos();
                    found = true;
                    break;
                }
            }
            if (!found) return emptyLatin1();
        }
        if (atEnd) {
            Position last = IString::kEnd;
            CharReader r = reader(s);
            if (s.m_encoding->canDecodeBackwards()) {
                r.seekBackward(endPos(s));
                while (r.next()) {
                    if (!trimmed(r.ch())) {
                        last = r.pos();
                        break;
                    }
                }
            } else {
                r.seekForward(from);
                while (r.next())
                    if (!trimmed(r.ch())) last = r.pos();
            }
            if (last.index == -1) return emptyLatin1();
            to = s.movePosition(last, 1);
        }
        return slice(s, from, to);
    }

    // ---- replacing

    // find(string, p) gives the next occurrence at or after p in that string; each is replaced by repl.
    template <class Find>
    static P<IString> replace(const CString& s, Find find, const CodePoints& repl) {
        struct Occ {
            int from, to;
        };
        std::vector<Occ> occs;
        int removedBytes = 0, removedChars = 0;
        Position p = IString::kStart;
        for (;;) {
            const Match m = find(s, p);
            if (!m.found()) break;
            occs.push_back(Occ{m.at.byteOffset, m.end.byteOffset});
            removedBytes += m.end.byteOffset - m.at.byteOffset;
            removedChars += m.end.index - m.at.index;
            p = m.end;
        }
        if (occs.empty()) return s.self();
        const ICharEncoding* enc = s.m_encoding.get();
        int replBytes = 0, replChars = 0;
        bool unstorable = false;
        for (int i = 0; i < repl.size(); ++i) {
            const int size = enc->getEncodedSize(repl[i]);
            if (size == 0) unstorable = true;
            replBytes += size;
            replChars += size > 0;
        }
        if (unstorable && !isUTF8(s)) {
            P<CUTF8String> copy = utf8Copy(s);
            return replace(*copy, find, repl);
        }
        const int n = int(occs.size());
        const int total = s.m_byteLength - removedBytes + n * replBytes;
        const int t = enc->getEncodedSize(0);
        uint8_t* buf = new uint8_t[size_t(total + t)];
        int out = 0, in = 0;
        for (const Occ& o : occs) {
            std::memcpy(buf + out, s.m_buffer + in, size_t(o.from - in));
            out += o.from - in;
            const int stop = out + replBytes;
            for (int i = 0; i < repl.size(); ++i) out = enc->encode(repl[i], buf, stop, out);
            out = stop;
            in = o.to;
        }
        std::memcpy(buf + out, s.m_buffer + in, size_t(s.m_byteLength - in));
        enc->encode(0, buf, total + t, total);
        const int length = s.m_length - removedChars + n * replChars;
        return adopt<IString>(new CString(buf, total, length, true, s.m_encoding, CString::kAdopt));
    }

    // ---- case mapping

    static P<IString> mapCase(const CString& s, bool upper) {
        if (s.m_length == 0) return s.self();
        const ICharEncoding* enc = s.m_encoding.get();
        bool changed = false, unstorable = false;
        int total = 0;
        {
            CharReader r = reader(s);
            r.seekForward(IString::kStart);
            while (r.next()) {
                const uint32_t c = r.ch();
                const uint32_t m = upper ? g_caseTable.toUpper(c) : g_caseTable.toLower(c);
                changed |= m != c;
                const int size = enc->getEncodedSize(m);
                if (size == 0) unstorable = true;
                total += size;
            }
        }
        if (!changed) return s.self();
        // A mapped character this encoding cannot store widens the result to UTF-8 instead of vanishing.
        if (unstorable && !isUTF8(s)) {
            P<CUTF8String> copy = utf8Copy(s);
            return mapCase(*copy, upper);
        }
        const int t = enc->getEncodedSize(0);
        uint8_t* buf = new uint8_t[size_t(total + t)];
        int pos = 0, chars = 0;
        CharReader r = reader(s);
        r.seekForward(IString::kStart);
        while (r.next()) {
            const uint32_t c = r.ch();
            const int next = enc->encode(upper ? g_caseTable.toUpper(c) : g_caseTable.toLower(c), buf, total, pos);
            chars += next != pos;
            pos = next;
        }
        enc->encode(0, buf, total + t, total);
        return adopt<IString>(new CString(buf, total, chars, true, s.m_encoding, CString::kAdopt));
    }
};

using Ops = StringOps;

// ---------------------------------------------------------------------------------------------
// Positions and characters

IString::Position CString::getPosition(int index) const {
    if (index == -1) return kEnd;
    if (index < -1) return Position{index, -1};
    if (index == 0) return kStart;
    if (index == m_length) return Position{m_length, m_byteLength};
    return Position{index, m_encoding->getCharOffset(m_buffer, m_byteLength, index)};
}

IString::Position CString::movePosition(Position pos, int delta) const {
    const int target = pos.index + delta;
    if (delta < 0) return getPosition(target);
    if (delta == 0) return pos;
    if (pos.index < 0 || pos.byteOffset < 0 || pos.byteOffset > m_byteLength) return Position{target, -1};
    const int off = m_encoding->getCharOffset(m_buffer + pos.byteOffset, m_byteLength - pos.byteOffset, delta);
    return Position{target, off < 0 ? -1 : pos.byteOffset + off};
}

bool CString::canMoveBackwards() const { return m_encoding->canDecodeBackwards(); }

uint32_t CString::nextChar(Position& pos) const {
    if (pos.index < 0 || pos.index >= m_length || pos.byteOffset < 0 || pos.byteOffset >= m_byteLength) return 0;
    uint32_t c = 0;
    const int next = m_encoding->decodeNext(&c, m_buffer, m_byteLength, pos.byteOffset);
    if (next < 0) return 0;
    pos = Position{pos.index + 1, next};
    return c;
}

uint32_t CString::previousChar(Position& pos) const {
    if (!m_encoding->canDecodeBackwards())
        throw CMethodNotImplementedError(String(), const_cast<CString*>(this), nullptr);
    const Position p = Ops::resolve(*this, pos);
    if (p.index <= 0 || p.byteOffset <= 0 || p.byteOffset > m_byteLength) return 0;
    uint32_t c = 0;
    const int prev = m_encoding->decodePrev(&c, m_buffer, m_byteLength, p.byteOffset);
    if (prev < 0) {
        pos = kStart;
        return 0;
    }
    pos = Position{p.index - 1, prev};
    return c;
}

uint32_t CString::charAt(int index) const { return charAt(getPosition(index)); }

uint32_t CString::charAt(Position pos) const {
    if (pos.byteOffset < 0 || pos.byteOffset >= m_byteLength) return 0;
    uint32_t c = 0;
    return m_encoding->decodeNext(&c, m_buffer, m_byteLength, pos.byteOffset) < 0 ? 0 : c;
}

uint32_t CString::charAtChecked(int index) const { return charAtChecked(getPosition(index)); }

uint32_t CString::charAtChecked(Position pos) const {
    if (pos.index < 0 || pos.index >= m_length) return 0;
    return charAt(pos);
}

int32_t CString::hashCode() const {
    uint32_t h = 0;
    CharReader r = Ops::reader(*this);
    r.seekForward(kStart);
    while (r.next()) h = (r.ch() ^ (h >> 2) ^ (h << 3)) & 0x7FFFFFFFu;
    return int32_t(h);
}

// ---------------------------------------------------------------------------------------------
// The argument kinds. Each macro defines one operation for the wide, narrow and IString texts
// (or lists, or sets); X is the argument type.

#define VESK_TEXT_KINDS(M) M(WideText) M(NarrowText) M(const IString*)
#define VESK_LIST_KINDS(M) M(WideList) M(NarrowList) M(StringList)
#define VESK_SET_KINDS(M) M(WideSet) M(NarrowSet) M(CodeSet)

// ---- comparison

#define DEF(X)                                                                                         \
    int CString::compare(X x, Position start, int count) const {                                      \
        return Ops::core(*this, start, text(x), count, false, false);                                 \
    }                                                                                                  \
    int CString::compare(X x, int start, int count) const {                                           \
        return Ops::core(*this, getPosition(start), text(x), count, false, false);                    \
    }                                                                                                  \
    int CString::compareIgnoreCase(X x, Position start, int count) const {                            \
        return Ops::core(*this, start, text(x), count, false, true);                                  \
    }                                                                                                  \
    int CString::compareIgnoreCase(X x, int start, int count) const {                                 \
        return Ops::core(*this, getPosition(start), text(x), count, false, true);                     \
    }                                                                                                  \
    bool CString::equals(X x, Position start, int count) const {                                      \
        return Ops::equals(*this, text(x), start, count, false);                                      \
    }                                                                                                  \
    bool CString::equals(X x, int start, int count) const {                                           \
        return Ops::equals(*this, text(x), getPosition(start), count, false);                         \
    }                                                                                                  \
    bool CString::equalsIgnoreCase(X x, Position start, int count) const {                            \
        return Ops::equals(*this, text(x), start, count, true);                                       \
    }                                                                                                  \
    bool CString::equalsIgnoreCase(X x, int start, int count) const {                                 \
        return Ops::equals(*this, text(x), getPosition(start), count, true);                          \
    }                                                                                                  \
    bool CString::startsWith(X x, Position start) const {                                             \
        return Ops::core(*this, start, text(x), -1, true, false) == 0;                                \
    }                                                                                                  \
    bool CString::startsWith(X x, int start) const {                                                  \
        return Ops::core(*this, getPosition(start), text(x), -1, true, false) == 0;                   \
    }                                                                                                  \
    bool CString::startsWithIgnoreCase(X x, Position start) const {                                   \
        return Ops::core(*this, start, text(x), -1, true, true) == 0;                                 \
    }                                                                                                  \
    bool CString::startsWithIgnoreCase(X x, int start) const {                                        \
        return Ops::core(*this, getPosition(start), text(x), -1, true, true) == 0;                    \
    }                                                                                                  \
    bool CString::endsWith(X x) const { return Ops::endsWith(*this, text(x), false); }                \
    bool CString::endsWithIgnoreCase(X x) const { return Ops::endsWith(*this, text(x), true); }
VESK_TEXT_KINDS(DEF)
#undef DEF

int CString::collate(WideText x) const { return Ops::collate(*this, wideText(x), false); }
int CString::collate(NarrowText x) const { return Ops::collate(*this, Ops::codePageText(x), false); }
int CString::collate(const IString* x) const { return Ops::collate(*this, stringText(x), false); }
int CString::collateIgnoreCase(WideText x) const { return Ops::collate(*this, wideText(x), true); }
int CString::collateIgnoreCase(NarrowText x) const { return Ops::collate(*this, Ops::codePageText(x), true); }
int CString::collateIgnoreCase(const IString* x) const { return Ops::collate(*this, stringText(x), true); }

// ---- searching

IString::Position CString::indexOf(uint32_t c, Position start) const { return Ops::findChar(*this, c, start, false).at; }
IString::Position CString::indexOf(uint32_t c, int start) const {
    return Ops::findChar(*this, c, getPosition(start), false).at;
}
IString::Position CString::indexOfIgnoreCase(uint32_t c, Position start) const {
    return Ops::findChar(*this, c, start, true).at;
}
IString::Position CString::indexOfIgnoreCase(uint32_t c, int start) const {
    return Ops::findChar(*this, c, getPosition(start), true).at;
}
IString::Position CString::lastIndexOf(uint32_t c, Position from) const { return Ops::lastChar(*this, c, from, false); }
IString::Position CString::lastIndexOf(uint32_t c, int from) const {
    return Ops::lastChar(*this, c, getPosition(from), false);
}
IString::Position CString::lastIndexOfIgnoreCase(uint32_t c, Position from) const {
    return Ops::lastChar(*this, c, from, true);
}
IString::Position CString::lastIndexOfIgnoreCase(uint32_t c, int from) const {
    return Ops::lastChar(*this, c, getPosition(from), true);
}

#define DEF(X)                                                                                         \
    IString::Position CString::indexOf(X x, Position start) const {                                   \
        return Ops::findTextOf(*this, text(x), start).at;                                             \
    }                                                                                                  \
    IString::Position CString::indexOf(X x, int start) const {                                        \
        return Ops::findTextOf(*this, text(x), start == 0 ? kStart : CString::getPosition(start)).at; \
    }                                                                                                  \
    IString::Position CString::indexOfIgnoreCase(X x, Position start) const {                         \
        return Ops::findText(*this, decodeAll(text(x), true), start, true).at;                        \
    }                                                                                                  \
    IString::Position CString::indexOfIgnoreCase(X x, int start) const {                              \
        return Ops::findText(*this, decodeAll(text(x), true),                                         \
                             start == 0 ? kStart : CString::getPosition(start), true).at;             \
    }                                                                                                  \
    IString::Position CString::lastIndexOf(X x, Position from) const {                                \
        return Ops::lastText(*this, decodeAll(text(x), false), from, false);                          \
    }                                                                                                  \
    IString::Position CString::lastIndexOf(X x, int from) const {                                     \
        return Ops::lastText(*this, decodeAll(text(x), false), getPosition(from), false);             \
    }                                                                                                  \
    IString::Position CString::lastIndexOfIgnoreCase(X x, Position from) const {                      \
        return Ops::lastText(*this, decodeAll(text(x), true), from, true);                            \
    }                                                                                                  \
    IString::Position CString::lastIndexOfIgnoreCase(X x, int from) const {                           \
        return Ops::lastText(*this, decodeAll(text(x), true), getPosition(from), true);               \
    }
VESK_TEXT_KINDS(DEF)
#undef DEF

#define DEF(X)                                                                                         \
    IString::Position CString::indexOfAny(X& list, Position start, int* which) const {                \
        return Ops::findAny(*this, needles(list, false), start, false, which).at;                     \
    }                                                                                                  \
    IString::Position CString::indexOfAny(X& list, int start, int* which) const {                     \
        return Ops::findAny(*this, needles(list, false), getPosition(start), false, which).at;        \
    }                                                                                                  \
    IString::Position CString::indexOfAnyIgnoreCase(X& list, Position start, int* which) const {      \
        return Ops::findAny(*this, needles(list, true), start, true, which).at;                       \
    }                                                                                                  \
    IString::Position CString::indexOfAnyIgnoreCase(X& list, int start, int* which) const {           \
        return Ops::findAny(*this, needles(list, true), getPosition(start), true, which).at;          \
    }                                                                                                  \
    IString::Position CString::lastIndexOfAny(X& list, Position from, int* which) const {             \
        return Ops::lastAny(*this, needles(list, false), from, false, which);                         \
    }                                                                                                  \
    IString::Position CString::lastIndexOfAny(X& list, int from, int* which) const {                  \
        return Ops::lastAny(*this, needles(list, false), getPosition(from), false, which);            \
    }                                                                                                  \
    IString::Position CString::lastIndexOfAnyIgnoreCase(X& list, Position from, int* which) const {   \
        return Ops::lastAny(*this, needles(list, true), from, true, which);                           \
    }                                                                                                  \
    IString::Position CString::lastIndexOfAnyIgnoreCase(X& list, int from, int* which) const {        \
        return Ops::lastAny(*this, needles(list, true), getPosition(from), true, which);              \
    }
VESK_LIST_KINDS(DEF)
#undef DEF

#define DEF(X)                                                                                         \
    IString::Position CString::indexOfAnyChar(X& set, Position start, int* which) const {             \
        return Ops::findAnyChar(*this, members(set, false), start, false, which).at;                  \
    }                                                                                                  \
    IString::Position CString::indexOfAnyChar(X& set, int start, int* which) const {                  \
        return Ops::findAnyChar(*this, members(set, false), getPosition(start), false, which).at;     \
    }                                                                                                  \
    IString::Position CString::indexOfAnyCharIgnoreCase(X& set, Position start, int* which) const {   \
        return Ops::findAnyChar(*this, members(set, true), start, true, which).at;                    \
    }                                                                                                  \
    IString::Position CString::indexOfAnyCharIgnoreCase(X& set, int start, int* which) const {        \
        return Ops::findAnyChar(*this, members(set, true), getPosition(start), true, which).at;       \
    }                                                                                                  \
    IString::Position CString::lastIndexOfAnyChar(X& set, Position from, int* which) const {          \
        return Ops::lastAnyChar(*this, members(set, false), from, false, which);                      \
    }                                                                                                  \
    IString::Position CString::lastIndexOfAnyChar(X& set, int from, int* which) const {               \
        return Ops::lastAnyChar(*this, members(set, false), getPosition(from), false, which);         \
    }                                                                                                  \
    IString::Position CString::lastIndexOfAnyCharIgnoreCase(X& set, Position from, int* which) const { \
        return Ops::lastAnyChar(*this, members(set, true), from, true, which);                        \
    }                                                                                                  \
    IString::Position CString::lastIndexOfAnyCharIgnoreCase(X& set, int from, int* which) const {     \
        return Ops::lastAnyChar(*this, members(set, true), getPosition(from), true, which);           \
    }
VESK_SET_KINDS(DEF)
#undef DEF

// ---- slices and edits

P<IString> CString::substring(Position from, Position to) const { return Ops::slice(*this, from, to); }
P<IString> CString::substring(int from, int to) const {
    const Position t = getPosition(to);
    return Ops::slice(*this, getPosition(from), t);
}

#define DEF(X)                                                                                         \
    P<IString> CString::append(X x) const {                                                           \
        return Ops::edit(*this, Ops::endPos(*this), 0, decodeAll(text(x), false));                    \
    }                                                                                                  \
    P<IString> CString::prepend(X x) const { return Ops::edit(*this, kStart, 0, decodeAll(text(x), false)); } \
    P<IString> CString::replaceRange(Position at, int count, X x) const {                             \
        return Ops::edit(*this, at, count, decodeAll(text(x), false));                                \
    }                                                                                                  \
    P<IString> CString::replaceRange(int at, int count, X x) const {                                  \
        return Ops::edit(*this, getPosition(at), count, decodeAll(text(x), false));                   \
    }
VESK_TEXT_KINDS(DEF)
#undef DEF

// ---- tokens

#define DEF(X)                                                                                         \
    P<IString> CString::nextToken(Position& pos, X separator) const {                                 \
        const CodePoints sep = decodeAll(text(separator), false);                                     \
        return Ops::token(*this, pos, [&](Position p) { return Ops::findText(*this, sep, p, false); }); \
    }                                                                                                  \
    P<IString> CString::nextTokenIgnoreCase(Position& pos, X separator) const {                       \
        const CodePoints sep = decodeAll(text(separator), true);                                      \
        return Ops::token(*this, pos, [&](Position p) { return Ops::findText(*this, sep, p, true); }); \
    }
VESK_TEXT_KINDS(DEF)
#undef DEF

P<IString> CString::nextToken(Position& pos, uint32_t separator) const {
    return Ops::token(*this, pos, [&](Position p) { return Ops::findChar(*this, separator, p, false); });
}
P<IString> CString::nextTokenIgnoreCase(Position& pos, uint32_t separator) const {
    return Ops::token(*this, pos, [&](Position p) { return Ops::findChar(*this, separator, p, true); });
}

#define DEF(X)                                                                                         \
    P<IString> CString::nextTokenAny(Position& pos, X& list, int* which) const {                      \
        if (which) *which = -1;                                                                        \
        const Needles seps = needles(list, false);                                                    \
        return Ops::token(*this, pos, [&](Position p) { return Ops::findAny(*this, seps, p, false, which); }); \
    }                                                                                                  \
    P<IString> CString::nextTokenAnyIgnoreCase(Position& pos, X& list, int* which) const {            \
        if (which) *which = -1;                                                                        \
        const Needles seps = needles(list, true);                                                     \
        return Ops::token(*this, pos, [&](Position p) { return Ops::findAny(*this, seps, p, true, which); }); \
    }
VESK_LIST_KINDS(DEF)
#undef DEF

#define DEF(X)                                                                                         \
    P<IString> CString::nextTokenAnyChar(Position& pos, X& set, int* which) const {                   \
        if (which) *which = -1;                                                                        \
        const CodePoints seps = members(set, false);                                                  \
        return Ops::token(*this, pos, [&](Position p) { return Ops::findAnyChar(*this, seps, p, false, which); }); \
    }                                                                                                  \
    P<IString> CString::nextTokenAnyCharIgnoreCase(Position& pos, X& set, int* which) const {         \
        if (which) *which = -1;                                                                        \
        const CodePoints seps = members(set, true);                                                   \
        return Ops::token(*this, pos, [&](Position p) { return Ops::findAnyChar(*this, seps, p, true, which); }); \
    }
VESK_SET_KINDS(DEF)
#undef DEF

// ---- counting

#define DEF(X)                                                                                         \
    int CString::count(X x) const {                                                                   \
        const CodePoints n = decodeAll(text(x), false);                                               \
        return Ops::countMatches(*this, [&](Position p) { return Ops::findText(*this, n, p, false); }); \
    }                                                                                                  \
    int CString::countIgnoreCase(X x) const {                                                         \
        const CodePoints n = decodeAll(text(x), true);                                                \
        return Ops::countMatches(*this, [&](Position p) { return Ops::findText(*this, n, p, true); }); \
    }
VESK_TEXT_KINDS(DEF)
#undef DEF

int CString::count(uint32_t c) const {
    return Ops::countWhere(*this, [&](uint32_t ch) { return ch == c; });
}
int CString::countIgnoreCase(uint32_t c) const {
    const uint32_t lc = g_caseTable.toLower(c);
    return Ops::countWhere(*this, [&](uint32_t ch) { return g_caseTable.toLower(ch) == lc; });
}

#define DEF(X)                                                                                         \
    int CString::countAny(X& list) const {                                                            \
        const Needles n = needles(list, false);                                                       \
        return Ops::countMatches(*this, [&](Position p) { return Ops::findAny(*this, n, p, false, nullptr); }); \
    }                                                                                                  \
    int CString::countAnyIgnoreCase(X& list) const {                                                  \
        const Needles n = needles(list, true);                                                        \
        return Ops::countMatches(*this, [&](Position p) { return Ops::findAny(*this, n, p, true, nullptr); }); \
    }
VESK_LIST_KINDS(DEF)
#undef DEF

#define DEF(X)                                                                                         \
    int CString::countAnyChar(X& set) const {                                                         \
        const CodePoints m = members(set, false);                                                     \
        return Ops::countWhere(*this, [&](uint32_t ch) { return m.find(ch) >= 0; });                  \
    }                                                                                                  \
    int CString::countAnyCharIgnoreCase(X& set) const {                                               \
        const CodePoints m = members(set, true);                                                      \
        return Ops::countWhere(*this, [&](uint32_t ch) { return m.find(g_caseTable.toLower(ch)) >= 0; }); \
    }
VESK_SET_KINDS(DEF)
#undef DEF

// ---- trimming

namespace {
struct IsChar {
    uint32_t c;
    bool ic;
    bool operator()(uint32_t ch) const { return fold(ch, ic) == c; }
};
struct InSet {
    const CodePoints& set;
    bool ic;
    bool operator()(uint32_t ch) const { return set.find(fold(ch, ic)) >= 0; }
};
}  // namespace

P<IString> CString::trim(uint32_t c) const { return Ops::trim(*this, true, true, IsChar{c, false}); }
P<IString> CString::trimIgnoreCase(uint32_t c) const {
    return Ops::trim(*this, true, true, IsChar{g_caseTable.toLower(c), true});
}
P<IString> CString::trimStart(uint32_t c) const { return Ops::trim(*this, true, false, IsChar{c, false}); }
P<IString> CString::trimStartIgnoreCase(uint32_t c) const {
    return Ops::trim(*this, true, false, IsChar{g_caseTable.toLower(c), true});
}
P<IString> CString::trimEnd(uint32_t c) const { return Ops::trim(*this, false, true, IsChar{c, false}); }
P<IString> CString::trimEndIgnoreCase(uint32_t c) const {
    return Ops::trim(*this, false, true, IsChar{g_caseTable.toLower(c), true});
}

#define DEF(X)                                                                                         \
    P<IString> CString::trimAny(X& set) const {                                                       \
        const CodePoints m = members(set, false);                                                     \
        return Ops::trim(*this, true, true, InSet{m, false});                                         \
    }                                                                                                  \
    P<IString> CString::trimAnyIgnoreCase(X& set) const {                                             \
        const CodePoints m = members(set, true);                                                      \
        return Ops::trim(*this, true, true, InSet{m, true});                                          \
    }                                                                                                  \
    P<IString> CString::trimAnyStart(X& set) const {                                                  \
        const CodePoints m = members(set, false);                                                     \
        return Ops::trim(*this, true, false, InSet{m, false});                                        \
    }                                                                                                  \
    P<IString> CString::trimAnyStartIgnoreCase(X& set) const {                                        \
        const CodePoints m = members(set, true);                                                      \
        return Ops::trim(*this, true, false, InSet{m, true});                                         \
    }                                                                                                  \
    P<IString> CString::trimAnyEnd(X& set) const {                                                    \
        const CodePoints m = members(set, false);                                                     \
        return Ops::trim(*this, false, true, InSet{m, false});                                        \
    }                                                                                                  \
    P<IString> CString::trimAnyEndIgnoreCase(X& set) const {                                          \
        const CodePoints m = members(set, true);                                                      \
        return Ops::trim(*this, false, true, InSet{m, true});                                         \
    }
VESK_SET_KINDS(DEF)
#undef DEF

// ---- replacing

#define DEF(X)                                                                                         \
    P<IString> CString::replaceAll(X x, X y) const {                                                  \
        const CodePoints n = decodeAll(text(x), false);                                               \
        return Ops::replace(                                                                          \
            *this, [&](const CString& s, Position p) { return Ops::findText(s, n, p, false); },       \
            decodeAll(text(y), false));                                                               \
    }                                                                                                  \
    P<IString> CString::replaceAllIgnoreCase(X x, X y) const {                                        \
        const CodePoints n = decodeAll(text(x), true);                                                \
        return Ops::replace(                                                                          \
            *this, [&](const CString& s, Position p) { return Ops::findText(s, n, p, true); },        \
            decodeAll(text(y), false));                                                               \
    }
VESK_TEXT_KINDS(DEF)
#undef DEF

P<IString> CString::replaceAll(uint32_t c, uint32_t d) const {
    return Ops::replace(
        *this, [&](const CString& s, Position p) { return Ops::findChar(s, c, p, false); }, single(d));
}
P<IString> CString::replaceAllIgnoreCase(uint32_t c, uint32_t d) const {
    return Ops::replace(
        *this, [&](const CString& s, Position p) { return Ops::findChar(s, c, p, true); }, single(d));
}

#define DEF(X, Y)                                                                                      \
    P<IString> CString::replaceAny(X& list, Y y) const {                                              \
        const Needles n = needles(list, false);                                                       \
        return Ops::replace(                                                                          \
            *this, [&](const CString& s, Position p) { return Ops::findAny(s, n, p, false, nullptr); }, \
            decodeAll(text(y), false));                                                               \
    }                                                                                                  \
    P<IString> CString::replaceAnyIgnoreCase(X& list, Y y) const {                                    \
        const Needles n = needles(list, true);                                                        \
        return Ops::replace(                                                                          \
            *this, [&](const CString& s, Position p) { return Ops::findAny(s, n, p, true, nullptr); }, \
            decodeAll(text(y), false));                                                               \
    }
DEF(WideList, WideText)
DEF(NarrowList, NarrowText)
DEF(StringList, const IString*)
#undef DEF

#define DEF(X)                                                                                         \
    P<IString> CString::replaceAnyChar(X& set, const IString* y) const {                              \
        const CodePoints m = members(set, false);                                                     \
        return Ops::replace(                                                                          \
            *this, [&](const CString& s, Position p) { return Ops::findAnyChar(s, m, p, false, nullptr); }, \
            decodeAll(text(y), false));                                                               \
    }                                                                                                  \
    P<IString> CString::replaceAnyChar(X& set, uint32_t d) const {                                    \
        const CodePoints m = members(set, false);                                                     \
        return Ops::replace(                                                                          \
            *this, [&](const CString& s, Position p) { return Ops::findAnyChar(s, m, p, false, nullptr); }, \
            single(d));                                                                               \
    }                                                                                                  \
    P<IString> CString::replaceAnyCharIgnoreCase(X& set, const IString* y) const {                    \
        const CodePoints m = members(set, true);                                                      \
        return Ops::replace(                                                                          \
            *this, [&](const CString& s, Position p) { return Ops::findAnyChar(s, m, p, true, nullptr); }, \
            decodeAll(text(y), false));                                                               \
    }                                                                                                  \
    P<IString> CString::replaceAnyCharIgnoreCase(X& set, uint32_t d) const {                          \
        const CodePoints m = members(set, true);                                                      \
        return Ops::replace(                                                                          \
            *this, [&](const CString& s, Position p) { return Ops::findAnyChar(s, m, p, true, nullptr); }, \
            single(d));                                                                               \
    }
VESK_SET_KINDS(DEF)
#undef DEF

// ---- case mapping

P<IString> CString::toLowerCase() const { return Ops::mapCase(*this, false); }
P<IString> CString::toUpperCase() const { return Ops::mapCase(*this, true); }

}  // namespace vesk
