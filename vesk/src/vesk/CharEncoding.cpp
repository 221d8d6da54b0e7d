/*
 * Decodes, encodes, counts, searches and converts text in UTF-8, UTF-16, UTF-32, Latin-1 and a
 * code page that is UTF-8 with escapes for stray bytes. Lengths and positions are in bytes
 * throughout, and -1 stands for no character. The encoding classes work one character at a time,
 * while small decoder and encoder structs repeat the same rules inline so that templates can pair
 * any source with any target. The textbulk functions choose such a pair by encoding id and hand
 * plain runs to block kernels. A rule changed in a class must be changed in its struct as well, or
 * single-character and whole-text results drift apart.
 */
#include "vesk/CharEncoding.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <typeinfo>

#include "vesk/Exception.h"
#include "vesk/String.h"
#include "vesk/TextBulk.h"

namespace vesk {

namespace {

// A position from which a forward operation may read: 0 <= pos < len.
inline bool readable(int len, int pos) { return pos >= 0 && pos < len; }
// A position a backward operation may start from: 0 <= pos <= len.
inline bool inside(int len, int pos) { return pos >= 0 && pos <= len; }

// Length of the valid UTF-8 sequence at pos, nothing read at or past limit; -1 when invalid.
// With strict set, the three-byte forms of U+D800..U+DFFF are invalid too.
int utf8Sequence(const uint8_t* buf, int limit, int pos, uint32_t* cp, bool strict = false) {
    // The first byte is read unchecked, so callers must make sure that pos lies below limit.
    // Backward operations pass their own position as limit, which keeps a sequence from reaching
    // past it. The code point is stored only on success.
    const uint32_t b0 = buf[pos];
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    // minimum is the smallest value that needs n bytes; it serves to reject overlong forms below.
    int n;
    uint32_t value, minimum;
    // 0x80..0xBF are continuation bytes and cannot start a sequence.
    if (b0 < 0xC0) return -1;
    if (b0 < 0xE0) {
        n = 2, value = b0 & 0x1F, minimum = 0x80;
    } else if (b0 < 0xF0) {
        n = 3, value = b0 & 0x0F, minimum = 0x800;
    } else if (b0 < 0xF8) {
        n = 4, value = b0 & 0x07, minimum = 0x10000;
    } else {
        return -1;
    }
    // Must come before the loop, which reads the continuation bytes without further bounds checks.
    if (limit - pos < n) return -1;
    for (int i = 1; i < n; ++i) {
        const uint32_t b = buf[pos + i];
        if ((b & 0xC0) != 0x80) return -1;
        value = value << 6 | (b & 0x3F);
    }
    // E2 82 AC builds up 0x2, 0x82 and then 0x20AC, which is above 0x800 and valid. C0 80 yields
    // 0, below its minimum of 0x80, and is refused.
    if (value < minimum || value > 0x10FFFF) return -1;
    if (strict && value >= 0xD800 && value <= 0xDFFF) return -1;
    *cp = value;
    return n;
}

// 0 means that the value cannot be encoded. Surrogates count as three bytes here; encodings that
// refuse them have to test for them first.
inline int utf8Size(uint32_t cp) {
    if (cp < 0x80) return 1;
    if (cp < 0x800) return 2;
    if (cp < 0x10000) return 3;
    if (cp <= 0x10FFFF) return 4;
    return 0;
}

// Writes cp (size bytes, as utf8Size gives) at buf + pos.
inline void utf8Write(uint32_t cp, int size, uint8_t* out) {
    // 0x20AC with size 3 gives E2 82 AC. Size 0 would land in the four-byte branch, so callers
    // have to filter it out beforehand.
    switch (size) {
        case 1:
            out[0] = uint8_t(cp);
            break;
        case 2:
            out[0] = uint8_t(0xC0 | cp >> 6);
            out[1] = uint8_t(0x80 | (cp & 0x3F));
            break;
        case 3:
            out[0] = uint8_t(0xE0 | cp >> 12);
            out[1] = uint8_t(0x80 | (cp >> 6 & 0x3F));
            out[2] = uint8_t(0x80 | (cp & 0x3F));
            break;
        default:
            out[0] = uint8_t(0xF0 | cp >> 18);
            out[1] = uint8_t(0x80 | (cp >> 12 & 0x3F));
            out[2] = uint8_t(0x80 | (cp >> 6 & 0x3F));
            out[3] = uint8_t(0x80 | (cp & 0x3F));
            break;
    }
}

// Units are in machine byte order and positions need not be aligned.
inline uint16_t unit16(const uint8_t* buf, int pos) {
    // Copying avoids an unaligned access, which a cast pointer would make at odd positions.
    uint16_t u;
    std::memcpy(&u, buf + pos, sizeof u);
    return u;
}
inline void putUnit16(uint8_t* buf, int pos, uint16_t u) { std::memcpy(buf + pos, &u, sizeof u); }
inline uint32_t unit32(const uint8_t* buf, int pos) {
    uint32_t u;
    std::memcpy(&u, buf + pos, sizeof u);
    return u;
}

inline bool isHigh(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLow(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The UTF-16 character at pos: its size (2 or 4) or -1.
int utf16Sequence(const uint8_t* buf, int len, int pos, uint32_t* cp) {
    // Does its own bounds check, negative positions included, so callers may pass any position. A
    // low unit without its high one, or a high one without its low one, is invalid. The pair D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (pos < 0 || len - pos < 2) return -1;
    const uint16_t u = unit16(buf, pos);
    if (isLow(u)) return -1;
    if (!isHigh(u)) {
        *cp = u;
        return 2;
    }
    if (len - pos < 4) return -1;
    const uint16_t low = unit16(buf, pos + 2);
    if (!isLow(low)) return -1;
    *cp = 0x10000 + ((uint32_t(u) & 0x3FF) << 10) + (uint32_t(low) & 0x3FF);
    return 4;
}

// The code page: strict UTF-8, or one escaped byte U+DC80..U+DCFF.
constexpr uint32_t kEscapeBase = 0xDC00;

// Succeeds for every readable position. ASCII bytes always decode, so a byte that reaches the
// escape is 0x80 or more and lands in U+DC80..U+DCFF: a lone E9 becomes U+DCE9. Decoding must be
// strict, because otherwise the three-byte form of U+DCE9 would yield the same code point as that
// escaped byte.
int cpSequence(const uint8_t* buf, int len, int pos, uint32_t* cp) {
    const int n = utf8Sequence(buf, len, pos, cp, true);
    if (n > 0) return n;
    *cp = kEscapeBase + buf[pos];
    return 1;
}

// The text must end in a zero byte; a null pointer counts as empty.
int terminatedBytes(const uint8_t* buf) {
    return buf ? int(std::strlen(reinterpret_cast<const char*>(buf))) : 0;
}

// Shared by the code page's backward operations. Being noreturn, it lets those functions end
// without a return statement. The cast only removes const, and typeid sees the object's dynamic
// type.
[[noreturn]] void refuseBackwards(const ICharEncoding* encoding) {
    IBase* self = const_cast<ICharEncoding*>(encoding);
    throw CMethodNotImplementedError(String(), self, &typeid(*encoding));
}

// ---------------------------------------------------------------------------------------------
// Inline forms of decodeNext and encode for the whole-text paths. Each next() answers what the
// encoding's decodeNext answers.

struct Utf8Dec {
    // kUnit is the size in bytes of one code unit. ascii reads a whole unit, so its callers must
    // check first that one is left.
    static constexpr int kUnit = 1;
    static bool ascii(const uint8_t* buf, int pos) { return buf[pos] < 0x80; }
    static int next(uint32_t* cp, const uint8_t* buf, int len, int pos) {
        if (pos < 0) return -1;
        // Bytes that start no valid sequence are passed over one at a time without a replacement
        // character. For FF 41 at position 0 the answer is 2 with code point 0x41.
        for (; pos < len; ++pos) {
            if (buf[pos] < 0x80) {
                *cp = buf[pos];
                return pos + 1;
            }
            const int n = utf8Sequence(buf, len, pos, cp);
            if (n > 0) return pos + n;
        }
        return -1;
    }
};

// Any readable position decodes to something, so next answers -1 only for a position outside the
// buffer.
struct CpDec {
    static constexpr int kUnit = 1;
    static bool ascii(const uint8_t* buf, int pos) { return buf[pos] < 0x80; }
    static int next(uint32_t* cp, const uint8_t* buf, int len, int pos) {
        if (!readable(len, pos)) return -1;
        if (buf[pos] < 0x80) {
            *cp = buf[pos];
            return pos + 1;
        }
        return pos + cpSequence(buf, len, pos, cp);
    }
};

// Each byte is the code point of the same number, so nothing is malformed and nothing is skipped.
struct Latin1Dec {
    static constexpr int kUnit = 1;
    static bool ascii(const uint8_t* buf, int pos) { return buf[pos] < 0x80; }
    static int next(uint32_t* cp, const uint8_t* buf, int len, int pos) {
        if (!readable(len, pos)) return -1;
        *cp = buf[pos];
        return pos + 1;
    }
};

struct Utf16Dec {
    static constexpr int kUnit = 2;
    static bool ascii(const uint8_t* buf, int pos) { return unit16(buf, pos) < 0x80; }
    static int next(uint32_t* cp, const uint8_t* buf, int len, int pos) {
        if (pos < 0) return -1;
        // Stops when fewer than two bytes remain, so an odd last byte is ignored.
        for (; len - pos >= 2; pos += 2) {
            const uint16_t u = unit16(buf, pos);
            // 0xD800..0xDFFF share their top five bits, so one test finds both kinds of surrogate.
            // An unpaired one falls through to the next step of the loop and is skipped by a
            // single unit, which gives the unit after it a chance of its own.
            if ((u & 0xF800) != 0xD800) {
                *cp = u;
                return pos + 2;
            }
            if (isHigh(u) && len - pos >= 4) {
                const uint16_t low = unit16(buf, pos + 2);
                if (isLow(low)) {
                    *cp = 0x10000 + ((uint32_t(u) & 0x3FF) << 10) + (uint32_t(low) & 0x3FF);
                    return pos + 4;
                }
            }
        }
        return -1;
    }
};

// Any 32-bit value is passed on, even above 0x10FFFF; it is left to the encoder to drop or replace
// it. Fewer than four remaining bytes end the text.
struct Utf32Dec {
    static constexpr int kUnit = 4;
    static bool ascii(const uint8_t* buf, int pos) { return unit32(buf, pos) < 0x80; }
    static int next(uint32_t* cp, const uint8_t* buf, int len, int pos) {
        if (pos < 0 || len - pos < 4) return -1;
        *cp = unit32(buf, pos);
        return pos + 4;
    }
};

// kMax: the most bytes one source unit of the given size can turn into.
struct Utf8Enc {
    static constexpr int kUnit = 1;
    // Three bytes per one-byte unit are needed because a code-page escape such as U+DC80 is a
    // single source byte and takes three in UTF-8. A UTF-16 unit needs at most three as well,
    // since a pair turns two units into four bytes. The output buffers are sized from this number,
    // so it must never be too low.
    static constexpr int kMax(int unit) { return unit == 4 ? 4 : 3; }
    static int size(uint32_t cp) { return utf8Size(cp); }
    static void put(uint32_t cp, int size, uint8_t* out) { utf8Write(cp, size, out); }
};

struct CpEnc {
    static constexpr int kUnit = 1;
    static constexpr int kMax(int unit) { return unit == 4 ? 4 : 3; }
    static int size(uint32_t cp) {
        // The escapes lie inside the surrogate range, so they have to be tested before it. The
        // remaining surrogates answer 0 and are dropped.
        if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF) return 1;
        if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
        return utf8Size(cp);
    }
    static void put(uint32_t cp, int size, uint8_t* out) {
        // A size of 1 with a value from 0x80 up can only be an escape: U+DCE9 goes back to the
        // byte E9 it was decoded from.
        if (size == 1 && cp >= 0x80) out[0] = uint8_t(cp - kEscapeBase);
        else utf8Write(cp, size, out);
    }
};

struct Latin1Enc {
    static constexpr int kUnit = 1;
    // The size is never 0, so no character is dropped here; those above 0xFF become a question
    // mark and still count.
    static constexpr int kMax(int) { return 1; }
    static int size(uint32_t) { return 1; }
    static void put(uint32_t cp, int, uint8_t* out) { out[0] = cp > 0xFF ? uint8_t('?') : uint8_t(cp); }
};

struct Utf16Enc {
    static constexpr int kUnit = 2;
    // Two bytes per source unit suffice for one-byte and two-byte sources: four UTF-8 bytes, or
    // two UTF-16 units, become one pair of four bytes.
    static constexpr int kMax(int unit) { return unit == 4 ? 4 : 2; }
    static int size(uint32_t cp) {
        if (cp > 0x10FFFF) return 0;
        if (cp >= 0x10000) return 4;
        if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
        return 2;
    }
    static void put(uint32_t cp, int size, uint8_t* out) {
        if (size == 4) {
            // The subtraction binds tighter than the shift, and the shift tighter than the or. For
            // 0x1F600 this gives 0xF600 >> 10 = 0x3D and so D83D, then DE00 from the low ten bits,
            // which the subtraction would not change.
            putUnit16(out, 0, uint16_t(0xD800 | (cp - 0x10000) >> 10));
            putUnit16(out, 2, uint16_t(0xDC00 | (cp & 0x3FF)));
        } else {
            putUnit16(out, 0, uint16_t(cp));
        }
    }
};

// Writes every value as it is, surrogates and values above 0x10FFFF included.
struct Utf32Enc {
    static constexpr int kUnit = 4;
    static constexpr int kMax(int) { return 4; }
    static int size(uint32_t) { return 4; }
    static void put(uint32_t cp, int, uint8_t* out) { std::memcpy(out, &cp, 4); }
};

// Converts the leading run of ASCII units where the pair has a block kernel.
template <class D, class E>
size_t asciiRun(const textkernels::SKernels& k, const uint8_t* src, size_t units, uint8_t* out) {
    // The answer is in units, not bytes; callers scale it by each side's kUnit. The last branch is
    // for two-byte sources with a one-byte target.
    if constexpr (D::kUnit == 1 && E::kUnit == 1) return k.copyAscii(src, units, out);
    else if constexpr (D::kUnit == 1 && E::kUnit == 2) return k.widen(src, units, out);
    else return k.narrow(src, units, out);
}

// The room convertInto needs, kSlack and terminator not included; 0 when it would not fit an int.
template <class D, class E>
size_t boundOf(int len) {
    // Computed in size_t so that the product cannot wrap an int: 600,000,000 Latin-1 bytes to
    // UTF-32 would need 2,400,000,000 bytes and answer 0. A text shorter than one unit also gives
    // 0, so callers compare len with kUnit to tell the two apart.
    const size_t bound = size_t(len / D::kUnit) * size_t(E::kMax(D::kUnit));
    return bound > 0x7FFFFF00u ? 0 : bound;
}

// Converts into out, which has room for boundOf() plus kSlack bytes; answers the bytes written.
template <class D, class E>
int convertInto(const uint8_t* src, int len, uint8_t* out, int* charCount, const textkernels::SKernels& k) {
    // Pairs involving UTF-32, and UTF-16 to itself, have no kernel here and go through the scalar
    // step alone.
    constexpr bool blocks = (D::kUnit == 1 && E::kUnit <= 2) || (D::kUnit == 2 && E::kUnit == 1);
    int pos = 0, o = 0, chars = 0;
    uint32_t cp;
    for (;;) {
        if constexpr (blocks) {
            if (len - pos >= D::kUnit && D::ascii(src, pos)) {
                const int got = int(asciiRun<D, E>(k, src + pos, size_t(len - pos) / D::kUnit, out + o));
                pos += got * D::kUnit;
                o += got * E::kUnit;
                chars += got;
            }
        }
        // Takes the character that stopped the block run, skipping malformed input on the way.
        // This step is what moves the loop on past non-ASCII text, and its -1 is the only way out.
        const int next = D::next(&cp, src, len, pos);
        if (next < 0) break;
        pos = next;
        const int size = E::size(cp);
        // The position has already moved on, so a character that the target cannot hold is left
        // out of both the bytes and the count.
        if (size == 0) continue;
        E::put(cp, size, out + o);
        o += size;
        ++chars;
    }
    *charCount = chars;
    return o;
}

template <class D, class E>
bool convertWith(const uint8_t* src, int len, textbulk::SConverted& result, const textkernels::SKernels& k) {
    const size_t bound = boundOf<D, E>(len);
    // A bound of 0 with at least one whole unit present means too large. Empty input goes on and
    // yields just a terminator.
    if (bound == 0 && len >= D::kUnit) return false;
    const size_t t = size_t(E::kUnit);
    const size_t room = bound + textkernels::kSlack + t;
    uint8_t* out = new uint8_t[room];
    int chars = 0;
    const int o = convertInto<D, E>(src, len, out, &chars, k);
    // The zero terminator is one target unit wide and is not included in byteLength.
    std::memset(out + o, 0, t);
    // A text much shorter than the room made for it gets a buffer of its own size.
    const size_t used = size_t(o) + t;
    // For 1000 ASCII characters from UTF-16 to UTF-8 the bound is 3000 bytes and 1001 are used;
    // the surplus exceeds 1001 / 4 + 64 = 314, so the text is copied to an exact buffer. The
    // constant 64 spares short texts the second allocation when little would be gained.
    if (room - used > used / 4 + 64) {
        uint8_t* exact = new uint8_t[used];
        std::memcpy(exact, out, used);
        delete[] out;
        out = exact;
    }
    result.bytes = out;
    result.byteLength = o;
    result.chars = chars;
    return true;
}

template <class D>
bool appendUtf8With(const uint8_t* src, int len, std::string& out) {
    const size_t bound = boundOf<D, Utf8Enc>(len);
    // Checked before the string is touched, so a refusal leaves out as it was.
    if (bound == 0 && len >= D::kUnit) return false;
    int chars = 0;
    // Short texts go through the stack, so the string is not filled and cut back for them.
    if (bound <= 512) {
        uint8_t room[512 + textkernels::kSlack];
        const int o = convertInto<D, Utf8Enc>(src, len, room, &chars, textkernels::active());
        out.append(reinterpret_cast<const char*>(room), size_t(o));
        return true;
    }
    const size_t at = out.size();
    // The resize can move the string's bytes, so src must not point into out, and the output
    // pointer may be taken only afterwards. The second resize cuts off the unused room.
    out.resize(at + bound + textkernels::kSlack);
    const int o = convertInto<D, Utf8Enc>(src, len, reinterpret_cast<uint8_t*>(&out[at]), &chars,
                                          textkernels::active());
    out.resize(at + size_t(o));
    return true;
}

template <class D>
bool convertFrom(const uint8_t* src, int len, uint32_t to, textbulk::SConverted& out,
                 const textkernels::SKernels& k) {
    // The source decoder is already fixed by the template argument; this switch picks the target,
    // so each pair gets a conversion loop of its own.
    switch (to) {
        case kEncodingUTF8: return convertWith<D, Utf8Enc>(src, len, out, k);
        case kEncodingUTF16: return convertWith<D, Utf16Enc>(src, len, out, k);
        case kEncodingUTF32: return convertWith<D, Utf32Enc>(src, len, out, k);
        case kEncodingLatin1: return convertWith<D, Latin1Enc>(src, len, out, k);
        case kEncodingCodePage: return convertWith<D, CpEnc>(src, len, out, k);
        default: return false;
    }
}

// decodeForward as the generic body does it, with the decoder inlined.
template <class D>
int decodeForwardWith(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos, int* positions) {
    *count = 0;
    // With no room for a character the count is 0 and the position comes back unchanged.
    if (max < 1) return pos;
    int n = 0;
    for (;;) {
        // Records where decoding started, which lies before any malformed bytes that are then
        // skipped: in 41 FF 42 the second character is recorded at 1, not 2. When the text ends
        // before max characters, one more entry, the final position, has been written after the
        // last character's.
        if (positions) positions[n] = pos;
        const int next = D::next(&cps[n], buf, len, pos);
        if (next == -1) {
            *count = n;
            // The answer is the end of the last decoded character, so malformed bytes at the tail
            // are not counted as consumed.
            return pos;
        }
        if (++n >= max) {
            *count = n;
            return next;
        }
        pos = next;
    }
}

// decodeBackward as the generic body does it, with the encoding's own decodePrev called directly.
template <class Enc>
int decodeBackwardWith(const Enc& e, uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,
                       int* positions) {
    *count = 0;
    if (max < 1) return pos;
    int n = 0;
    while (n < max) {
        // The qualified name bypasses virtual dispatch, so an override in a class derived from Enc
        // would not be used. Characters come out last first, and unlike in decodeForwardWith each
        // recorded position is the character's true start.
        const int prev = e.Enc::decodePrev(&cps[n], buf, len, pos);
        if (prev == -1) break;
        if (positions) positions[n] = prev;
        ++n;
        pos = prev;
    }
    *count = n;
    return pos;
}

// The run of units from pos that each are one whole character: ASCII bytes for the byte encodings,
// units outside the surrogates for UTF-16. Counted in units.
template <class D>
int singleUnitRun(const uint8_t* buf, int len, int pos, const textkernels::SKernels& k) {
    // The position must not lie beyond len, because the difference is turned into an unsigned
    // size. UTF-32 has no run kernel, so its characters are stepped through singly.
    if constexpr (D::kUnit == 1) return int(k.ascii8(buf + pos, size_t(len - pos)));
    else if constexpr (D::kUnit == 2) return int(k.plain16(buf + pos, size_t(len - pos) / 2));
    else return 0;
}

// The characters decodeNext finds from pos on, as the generic countChars counts them.
template <class D>
int countWith(const uint8_t* buf, int len, int pos) {
    if (pos < 0) return 0;
    const textkernels::SKernels& k = textkernels::active();
    int count = 0;
    uint32_t cp;
    // Alternates between a run of single units and one decoded character. For 41 C3 A9 42 it
    // counts a run of 1, then the two-byte character, then a run of 1, and stops at 3 when next
    // finds nothing more. Malformed input is skipped by next and not counted.
    while (len - pos >= D::kUnit) {
        const int run = singleUnitRun<D>(buf, len, pos, k);
        count += run;
        pos += run * D::kUnit;
        const int next = D::next(&cp, buf, len, pos);
        if (next < 0) break;
        pos = next;
        ++count;
    }
    return count;
}

// The position after n characters as decodeNext walks them from 0; -1 when there are fewer.
template <class D>
int charOffsetWith(const uint8_t* buf, int len, int n) {
    if (n < 0) return -1;
    const textkernels::SKernels& k = textkernels::active();
    int pos = 0;
    uint32_t cp;
    while (n > 0) {
        if (len - pos >= D::kUnit) {
            // The run is capped at n so that the position cannot pass the character asked for.
            const int run = std::min(n, singleUnitRun<D>(buf, len, pos, k));
            n -= run;
            pos += run * D::kUnit;
            if (n == 0) break;
        }
        // Reached for a character outside a plain run, or at the end of the text, where it answers
        // -1 because characters are still wanted. An offset equal to len is therefore valid when
        // the text holds exactly n characters.
        pos = D::next(&cp, buf, len, pos);
        if (pos == -1) return -1;
        --n;
    }
    return pos;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared bodies

int CCharEncodingBase::decodeForward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,
                                     int* positions) const {
    *count = 0;
    // Follows the same contract as decodeForwardWith but goes through the virtual decodeNext, so
    // an encoding that supplies only the single-character operations gets bulk decoding as well.
    // The two bodies must stay in step.
    if (max < 1) return pos;
    for (;;) {
        if (positions) positions[*count] = pos;
        const int next = decodeNext(&cps[*count], buf, len, pos);
        if (next == -1) return pos;
        if (++*count >= max) return next;
        pos = next;
    }
}

int CCharEncodingBase::decodeBackward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,
                                      int* positions) const {
    *count = 0;
    // Fills the array from the character nearest to pos towards the start of the text, and answers
    // the start of the last one decoded.
    if (max < 1) return pos;
    while (*count < max) {
        const int prev = decodePrev(&cps[*count], buf, len, pos);
        if (prev == -1) break;
        if (positions) positions[*count] = prev;
        ++*count;
        pos = prev;
    }
    return pos;
}

// ---------------------------------------------------------------------------------------------
// UTF-8

int CUTF8CharEncoding::encode(uint32_t cp, uint8_t* buf, int len, int pos) const {
    // An answer equal to pos means that nothing was written, either because the value cannot be
    // encoded or because the room is too small; a character is never written in part.
    const int size = utf8Size(cp);
    if (size == 0 || !inside(len, pos) || len - pos < size) return pos;
    utf8Write(cp, size, buf + pos);
    return pos + size;
}

int CUTF8CharEncoding::getEncodedSize(uint32_t cp) const { return utf8Size(cp); }

// Unlike decodeNext this does not search on: malformed bytes at pos answer -1.
int CUTF8CharEncoding::getCharSize(const uint8_t* buf, int len, int pos) const {
    uint32_t cp;
    return readable(len, pos) ? utf8Sequence(buf, len, pos, &cp) : -1;
}

int CUTF8CharEncoding::countChars(const uint8_t* buf, int len, int pos) const {
    return countWith<Utf8Dec>(buf, len, pos);
}

int CUTF8CharEncoding::getTerminatedSize(const uint8_t* buf) const { return terminatedBytes(buf); }

int CUTF8CharEncoding::getCharOffset(const uint8_t* buf, int len, int n) const {
    return charOffsetWith<Utf8Dec>(buf, len, n);
}

// Has the same skipping rule as decodeNext, but answers where the valid character begins instead
// of where it ends.
int CUTF8CharEncoding::findCharStart(const uint8_t* buf, int len, int pos) const {
    if (pos < 0) return -1;
    uint32_t cp;
    for (; pos < len; ++pos)
        if (utf8Sequence(buf, len, pos, &cp) > 0) return pos;
    return -1;
}

// The character must begin exactly at pos; use decodeNext to pass over malformed bytes.
int CUTF8CharEncoding::decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (!readable(len, pos)) return -1;
    const int n = utf8Sequence(buf, len, pos, cp);
    return n > 0 ? pos + n : -1;
}

// Must accept and skip exactly what Utf8Dec::next does, since counting and bulk decoding use that
// one.
int CUTF8CharEncoding::decodeNext(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (pos < 0) return -1;
    for (; pos < len; ++pos) {
        const int n = utf8Sequence(buf, len, pos, cp);
        if (n > 0) return pos + n;
    }
    return -1;
}

int CUTF8CharEncoding::getPrevCharStart(const uint8_t* buf, int len, int pos) const {
    if (!inside(len, pos)) return -1;
    uint32_t cp;
    // Looks only at bytes that can start a character, and the limit pos makes a sequence that
    // would run past it invalid. For C3 A9 with pos 1 the lead byte is found but cut short, so the
    // answer is -1. Stray bytes between the character found and pos are skipped.
    for (int i = pos - 1; i >= 0; --i) {
        if (buf[i] < 0x80) return i;
        if (buf[i] >= 0xC0 && utf8Sequence(buf, pos, i, &cp) > 0) return i;
    }
    return -1;
}

int CUTF8CharEncoding::decodeBefore(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (!inside(len, pos)) return -1;
    int i = pos - 1;
    while (i >= 0 && (buf[i] & 0xC0) == 0x80) --i;
    if (i < 0) return -1;
    const int n = utf8Sequence(buf, pos, i, cp);
    // The character must end exactly at pos. For 41 80 with pos 2 the walk back reaches 41, whose
    // end is 1, so the answer is -1, where decodePrev would return the 41.
    return n > 0 && i + n == pos ? i : -1;
}

// Finds the same start as getPrevCharStart and delivers the code point too; stray bytes before pos
// are tolerated.
int CUTF8CharEncoding::decodePrev(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (!inside(len, pos)) return -1;
    for (int i = pos - 1; i >= 0; --i) {
        if (buf[i] < 0x80) {
            *cp = buf[i];
            return i;
        }
        if (buf[i] >= 0xC0 && utf8Sequence(buf, pos, i, cp) > 0) return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// UTF-16

int CUTF16CharEncoding::encode(uint32_t cp, uint8_t* buf, int len, int pos) const {
    // Repeats the arithmetic of Utf16Enc, with the room checked first. A lone surrogate has size 0
    // and leaves the buffer and the position unchanged.
    const int size = getEncodedSize(cp);
    if (size == 0 || !inside(len, pos) || len - pos < size) return pos;
    if (size == 4) {
        putUnit16(buf, pos, uint16_t(0xD800 | (cp - 0x10000) >> 10));
        putUnit16(buf, pos + 2, uint16_t(0xDC00 | (cp & 0x3FF)));
    } else {
        putUnit16(buf, pos, uint16_t(cp));
    }
    return pos + size;
}

int CUTF16CharEncoding::getEncodedSize(uint32_t cp) const {
    if (cp > 0x10FFFF) return 0;
    if (cp >= 0x10000) return 4;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return 2;
}

// utf16Sequence checks the position itself, so no separate test is needed here.
int CUTF16CharEncoding::getCharSize(const uint8_t* buf, int len, int pos) const {
    uint32_t cp;
    return utf16Sequence(buf, len, pos, &cp);
}

int CUTF16CharEncoding::countChars(const uint8_t* buf, int len, int pos) const {
    return countWith<Utf16Dec>(buf, len, pos);
}

int CUTF16CharEncoding::getTerminatedSize(const uint8_t* buf) const {
    if (!buf) return 0;
    // Counts bytes up to a zero unit, which the text must contain. The terminator is not included.
    int n = 0;
    while (unit16(buf, n) != 0) n += 2;
    return n;
}

int CUTF16CharEncoding::getCharOffset(const uint8_t* buf, int len, int n) const {
    return charOffsetWith<Utf16Dec>(buf, len, n);
}

int CUTF16CharEncoding::findCharStart(const uint8_t* buf, int len, int pos) const {
    if (pos < 0) return -1;
    uint32_t cp;
    // Steps by whole units, so the answer keeps the same odd or even alignment as the starting
    // position.
    for (; len - pos >= 2; pos += 2)
        if (utf16Sequence(buf, len, pos, &cp) > 0) return pos;
    return -1;
}

int CUTF16CharEncoding::decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    const int n = utf16Sequence(buf, len, pos, cp);
    return n > 0 ? pos + n : -1;
}

// Skips unpaired surrogates one unit at a time and must agree with Utf16Dec::next.
int CUTF16CharEncoding::decodeNext(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (pos < 0) return -1;
    for (; len - pos >= 2; pos += 2) {
        const int n = utf16Sequence(buf, len, pos, cp);
        if (n > 0) return pos + n;
    }
    return -1;
}

int CUTF16CharEncoding::getPrevCharStart(const uint8_t* buf, int len, int pos) const {
    if (!inside(len, pos)) return -1;
    // Any unit that is not a low surrogate counts as a start, a high one included. A low one
    // counts only through the high unit before it, and an unpaired low one is passed over.
    for (int i = pos - 2; i >= 0; i -= 2) {
        const uint16_t u = unit16(buf, i);
        if (!isLow(u)) return i;
        if (i >= 2 && isHigh(unit16(buf, i - 2))) return i - 2;
    }
    return -1;
}

int CUTF16CharEncoding::decodeBefore(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (!inside(len, pos) || pos < 2) return -1;
    // A high surrogate directly before pos is refused, because pos would then lie inside a pair or
    // after an unpaired unit. A low one needs its high partner at pos - 4.
    const uint16_t u = unit16(buf, pos - 2);
    if (!isHigh(u) && !isLow(u)) {
        *cp = u;
        return pos - 2;
    }
    if (isLow(u) && pos >= 4) {
        const uint16_t high = unit16(buf, pos - 4);
        if (isHigh(high)) {
            *cp = 0x10000 + ((uint32_t(high) & 0x3FF) << 10) + (uint32_t(u) & 0x3FF);
            return pos - 4;
        }
    }
    return -1;
}

int CUTF16CharEncoding::decodePrev(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (!inside(len, pos)) return -1;
    for (int i = pos - 2; i >= 0; i -= 2) {
        const uint16_t u = unit16(buf, i);
        // A low unit is passed over without a decision; if it belongs to a pair, the high unit
        // reached in the next step picks it up again.
        if (isLow(u)) continue;
        if (!isHigh(u)) {
            *cp = u;
            return i;
        }
        // A pair that straddles pos is returned whole, but only when its low unit lies before len.
        if (len - i >= 4) {
            const uint16_t low = unit16(buf, i + 2);
            if (isLow(low)) {
                *cp = 0x10000 + ((uint32_t(u) & 0x3FF) << 10) + (uint32_t(low) & 0x3FF);
                return i;
            }
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------
// UTF-32

int CUTF32CharEncoding::encode(uint32_t cp, uint8_t* buf, int len, int pos) const {
    // Accepts any value without a range check, so the only reason for failure is lack of room.
    if (!inside(len, pos) || len - pos < 4) return pos;
    std::memcpy(buf + pos, &cp, 4);
    return pos + 4;
}

int CUTF32CharEncoding::getEncodedSize(uint32_t) const { return 4; }

int CUTF32CharEncoding::getCharSize(const uint8_t*, int len, int pos) const {
    return pos >= 0 && len - pos >= 4 ? 4 : -1;
}

int CUTF32CharEncoding::countChars(const uint8_t*, int len, int pos) const {
    // The division drops an incomplete last unit: 10 bytes from position 0 hold 2 characters.
    return pos >= 0 && pos < len ? (len - pos) / 4 : 0;
}

int CUTF32CharEncoding::getTerminatedSize(const uint8_t* buf) const {
    if (!buf) return 0;
    int n = 0;
    while (unit32(buf, n) != 0) n += 4;
    return n;
}

int CUTF32CharEncoding::getCharOffset(const uint8_t*, int len, int n) const {
    // Multiplied in 64 bits, since 600,000,000 * 4 would overflow an int. An offset equal to len
    // is allowed and marks the end.
    if (n < 0 || int64_t(n) * 4 > len) return -1;
    return n * 4;
}

int CUTF32CharEncoding::findCharStart(const uint8_t*, int len, int pos) const {
    return pos >= 0 && len - pos >= 4 ? pos : -1;
}

int CUTF32CharEncoding::decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (pos < 0 || len - pos < 4) return -1;
    *cp = unit32(buf, pos);
    return pos + 4;
}

int CUTF32CharEncoding::decodeNext(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    // No 32-bit unit is malformed, so there is nothing to skip and the two operations coincide.
    return decodeAt(cp, buf, len, pos);
}

// Goes back four bytes from pos whatever its alignment; positions are expected to lie on unit
// boundaries counted from the text's start.
int CUTF32CharEncoding::getPrevCharStart(const uint8_t*, int len, int pos) const {
    return inside(len, pos) && pos > 3 ? pos - 4 : -1;
}

int CUTF32CharEncoding::decodeBefore(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    // inside allows pos to equal len, so the last character can be read from the end of the text.
    if (!inside(len, pos) || pos < 4) return -1;
    *cp = unit32(buf, pos - 4);
    return pos - 4;
}

int CUTF32CharEncoding::decodePrev(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    return decodeBefore(cp, buf, len, pos);
}

// ---------------------------------------------------------------------------------------------
// Latin-1

int CLatin1CharEncoding::encode(uint32_t cp, uint8_t* buf, int len, int pos) const {
    // One byte of room is needed, so pos must lie strictly below len. Characters above 0xFF are
    // replaced, not refused.
    if (!readable(len, pos)) return pos;
    buf[pos] = cp > 0xFF ? uint8_t('?') : uint8_t(cp);
    return pos + 1;
}

int CLatin1CharEncoding::getEncodedSize(uint32_t) const { return 1; }

int CLatin1CharEncoding::getCharSize(const uint8_t*, int len, int pos) const {
    return readable(len, pos) ? 1 : -1;
}

int CLatin1CharEncoding::countChars(const uint8_t*, int len, int pos) const {
    return pos >= 0 && pos < len ? len - pos : 0;
}

int CLatin1CharEncoding::getTerminatedSize(const uint8_t* buf) const { return terminatedBytes(buf); }

int CLatin1CharEncoding::getCharOffset(const uint8_t*, int len, int n) const {
    // n may equal len, which gives the end of the text.
    return n < 0 || n > len ? -1 : n;
}

int CLatin1CharEncoding::findCharStart(const uint8_t*, int len, int pos) const {
    return readable(len, pos) ? pos : -1;
}

int CLatin1CharEncoding::decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (!readable(len, pos)) return -1;
    *cp = buf[pos];
    return pos + 1;
}

int CLatin1CharEncoding::decodeNext(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    return decodeAt(cp, buf, len, pos);
}

int CLatin1CharEncoding::getPrevCharStart(const uint8_t*, int len, int pos) const {
    return inside(len, pos) && pos >= 1 ? pos - 1 : -1;
}

int CLatin1CharEncoding::decodeBefore(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (!inside(len, pos) || pos < 1) return -1;
    *cp = buf[pos - 1];
    return pos - 1;
}

int CLatin1CharEncoding::decodePrev(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    return decodeBefore(cp, buf, len, pos);
}

// ---------------------------------------------------------------------------------------------
// Code page

int CCPCharEncoding::encode(uint32_t cp, uint8_t* buf, int len, int pos) const {
    // An escape has size 1 and must go back to its raw byte; utf8Write would wrongly treat it as
    // an ASCII value.
    const int size = getEncodedSize(cp);
    if (size == 0 || !inside(len, pos) || len - pos < size) return pos;
    if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF)
        buf[pos] = uint8_t(cp - kEscapeBase);
    else
        utf8Write(cp, size, buf + pos);
    return pos + size;
}

// Must give the same sizes as CpEnc::size, with the escape range tested before the surrogates that
// contain it.
int CCPCharEncoding::getEncodedSize(uint32_t cp) const {
    if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF) return 1;
    if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
    return utf8Size(cp);
}

int CCPCharEncoding::getCharSize(const uint8_t* buf, int len, int pos) const {
    uint32_t cp;
    return readable(len, pos) ? cpSequence(buf, len, pos, &cp) : -1;
}

int CCPCharEncoding::countChars(const uint8_t* buf, int len, int pos) const {
    return countWith<CpDec>(buf, len, pos);
}

int CCPCharEncoding::getTerminatedSize(const uint8_t* buf) const { return terminatedBytes(buf); }

int CCPCharEncoding::getCharOffset(const uint8_t* buf, int len, int n) const {
    return charOffsetWith<CpDec>(buf, len, n);
}

// Every readable byte can start a character here, even one in the middle of a UTF-8 sequence,
// which would then decode as an escape.
int CCPCharEncoding::findCharStart(const uint8_t*, int len, int pos) const {
    return readable(len, pos) ? pos : -1;
}

int CCPCharEncoding::decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (!readable(len, pos)) return -1;
    // cpSequence cannot fail, so the position always moves on by at least one byte.
    return pos + cpSequence(buf, len, pos, cp);
}

int CCPCharEncoding::decodeNext(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    return decodeAt(cp, buf, len, pos);
}

int CCPCharEncoding::getPrevCharStart(const uint8_t*, int, int) const { refuseBackwards(this); }

int CCPCharEncoding::decodeBefore(uint32_t*, const uint8_t*, int, int) const { refuseBackwards(this); }

int CCPCharEncoding::decodePrev(uint32_t*, const uint8_t*, int, int) const { refuseBackwards(this); }

// The count is cleared before the exception, so a caller that catches it does not see a stale
// number.
int CCPCharEncoding::decodeBackward(uint32_t*, int, int* count, const uint8_t*, int, int, int*) const {
    *count = 0;
    refuseBackwards(this);
}

// ---------------------------------------------------------------------------------------------
// Bulk decoding

#define VESK_BULK_DECODERS(Class, Decoder)                                                              \
    int Class::decodeForward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos, \
                             int* positions) const {                                                   \
        return decodeForwardWith<Decoder>(cps, max, count, buf, len, pos, positions);                  \
    }                                                                                                  \
    int Class::decodeBackward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos, \
                              int* positions) const {                                                  \
        return decodeBackwardWith(*this, cps, max, count, buf, len, pos, positions);                   \
    }
// The code page is left out because its decodeBackward refuses; only its forward form is written
// out below.
VESK_BULK_DECODERS(CUTF8CharEncoding, Utf8Dec)
VESK_BULK_DECODERS(CUTF16CharEncoding, Utf16Dec)
VESK_BULK_DECODERS(CUTF32CharEncoding, Utf32Dec)
VESK_BULK_DECODERS(CLatin1CharEncoding, Latin1Dec)
#undef VESK_BULK_DECODERS

int CCPCharEncoding::decodeForward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,
                                   int* positions) const {
    return decodeForwardWith<CpDec>(cps, max, count, buf, len, pos, positions);
}

// ---------------------------------------------------------------------------------------------
// Whole-text paths

namespace textbulk {

// Has to list the same ids as the switches in convert, convertFrom and appendUTF8.
bool isBuiltIn(uint32_t id) {
    return id == kEncodingUTF8 || id == kEncodingUTF16 || id == kEncodingUTF32 || id == kEncodingLatin1 ||
           id == kEncodingCodePage;
}

bool convert(uint32_t from, const uint8_t* src, int len, uint32_t to, SConverted& out,
             const textkernels::SKernels& k) {
    if (!isBuiltIn(to)) return false;
    // A null source or a negative length is treated as empty text, so the conversion still
    // succeeds and yields a buffer with only a terminator.
    if (!src || len < 0) len = 0;
    switch (from) {
        case kEncodingUTF8: return convertFrom<Utf8Dec>(src, len, to, out, k);
        case kEncodingUTF16: return convertFrom<Utf16Dec>(src, len, to, out, k);
        case kEncodingUTF32: return convertFrom<Utf32Dec>(src, len, to, out, k);
        case kEncodingLatin1: return convertFrom<Latin1Dec>(src, len, to, out, k);
        case kEncodingCodePage: return convertFrom<CpDec>(src, len, to, out, k);
        default: return false;
    }
}

bool appendUTF8(uint32_t from, const uint8_t* src, int len, std::string& out) {
    // Empty or null input with a known id appends nothing and still answers true.
    if (!src || len < 0) len = 0;
    switch (from) {
        case kEncodingUTF8: return appendUtf8With<Utf8Dec>(src, len, out);
        case kEncodingUTF16: return appendUtf8With<Utf16Dec>(src, len, out);
        case kEncodingUTF32: return appendUtf8With<Utf32Dec>(src, len, out);
        case kEncodingLatin1: return appendUtf8With<Latin1Dec>(src, len, out);
        case kEncodingCodePage: return appendUtf8With<CpDec>(src, len, out);
        default: return false;
    }
}

int cleanCount(uint32_t id, const uint8_t* buf, int from, int to, const textkernels::SKernels& k) {
    // Answers the number of characters between from and to when nothing there would be skipped or
    // escaped, otherwise -1. Offsets are checked only against each other, so to must lie within
    // the buffer.
    if (from < 0 || to < from) return -1;
    int pos = from, count = 0;
    switch (id) {
        case kEncodingUTF8:
        case kEncodingCodePage: {
            // Code-page text is clean where it is strict UTF-8: no byte escapes.
            const bool strict = id == kEncodingCodePage;
            // This kernel is optional; without it the loop below does the same check, running over
            // ASCII in blocks and validating the rest sequence by sequence.
            if (k.utf8Count) {
                const long n = k.utf8Count(buf + from, size_t(to - from), strict);
                return n > INT_MAX ? -1 : int(n);
            }
            uint32_t cp;
            while (pos < to) {
                if (buf[pos] < 0x80) {
                    const int run = int(k.ascii8(buf + pos, size_t(to - pos)));
                    pos += run;
                    count += run;
                    continue;
                }
                const int n = utf8Sequence(buf, to, pos, &cp, strict);
                if (n < 0) return -1;
                pos += n;
                ++count;
            }
            return count;
        }
        case kEncodingUTF16: {
            // An odd number of bytes cannot be whole units, so such a range is not clean.
            if ((to - from) % 2) return -1;
            while (pos < to) {
                const int run = int(k.plain16(buf + pos, size_t(to - pos) / 2));
                pos += 2 * run;
                count += run;
                if (pos >= to) break;
                // The run stopped at a surrogate, which is acceptable only as a high unit followed
                // by a low one, both before to.
                if (!isHigh(unit16(buf, pos)) || to - pos < 4 || !isLow(unit16(buf, pos + 2))) return -1;
                pos += 4;
                ++count;
            }
            return count;
        }
        // Only the length matters for UTF-32, as its decoder accepts every unit value.
        case kEncodingUTF32: return (to - from) % 4 ? -1 : (to - from) / 4;
        case kEncodingLatin1: return to - from;
        default: return -1;
    }
}

// Horspool over 16-bit units, shifting by the low byte of the unit under the needle's last one.
int findUnitsHorspool(const uint8_t* hay, int units, const uint8_t* needle, int m) {
    int shift[256];
    std::fill(shift, shift + 256, m);
    // The last unit is left out, so each shift is at least 1 and the search always advances. For
    // abcab, m is 5 and the shifts are a 1, b 3, c 2 and 5 for the rest; later occurrences
    // overwrite earlier ones with a smaller shift. Units that share a low byte also share the
    // smaller shift, which may slow the search but cannot jump over a match.
    for (int i = 0; i < m - 1; ++i) shift[unit16(needle, 2 * i) & 0xFF] = m - 1 - i;
    const uint16_t last = unit16(needle, 2 * (m - 1));
    for (int at = 0; at + m <= units;) {
        const uint16_t u = unit16(hay, 2 * (at + m - 1));
        if (u == last && std::memcmp(hay + 2 * at, needle, size_t(2 * m)) == 0) return at;
        at += shift[u & 0xFF];
    }
    return -1;
}

int findBytes(const uint8_t* buf, int from, int end, const uint8_t* needle, int len, int unit,
              const textkernels::SKernels& k) {
    // An empty needle is not found anywhere, and neither is one longer than the range; the code
    // below relies on both.
    if (from < 0 || len <= 0 || end - from < len) return -1;
    const uint8_t* hay = buf + from;
    // Longer needles go to algorithms that skip ahead: glibc's two-way memmem, Horspool for units.
    constexpr int kLong = 8;
    if (unit == 1 && len > kLong) {
        const void* hit = memmem(hay, size_t(end - from), needle, size_t(len));
        return hit ? from + int(static_cast<const uint8_t*>(hit) - hay) : -1;
    }
    if (unit == 2 && len / 2 > kLong) {
        // The search counts in units from hay, so the result is doubled and moved back to a byte
        // position in buf.
        const int at = findUnitsHorspool(hay, (end - from) / 2, needle, len / 2);
        return at < 0 ? -1 : from + 2 * at;
    }
    if (unit == 1) {
        // The kernel looks for the needle's first and last bytes gap apart, and memcmp then
        // confirms those in between. A one-byte needle has a gap of 0 and the same byte for both.
        const size_t n = size_t(end - from), gap = size_t(len - 1);
        for (size_t at = 0;;) {
            const size_t i = at + k.find8(hay + at, n - at, needle[0], needle[len - 1], gap);
            if (i >= n) return -1;
            if (std::memcmp(hay + i, needle, size_t(len)) == 0) return from + int(i);
            // Moves on by one only, so a match that overlaps the rejected candidate is still
            // found.
            at = i + 1;
        }
    }
    // Everything here is counted in 16-bit units from from, so matches lie only at even distances
    // from it. len must be even.
    const size_t n = size_t(end - from) / 2, gap = size_t(len / 2 - 1);
    const uint16_t first = unit16(needle, 0), last = unit16(needle, len - 2);
    for (size_t at = 0;;) {
        const size_t i = at + k.find16(hay + 2 * at, n - at, first, last, gap);
        if (i >= n) return -1;
        if (std::memcmp(hay + 2 * i, needle, size_t(len)) == 0) return from + int(2 * i);
        at = i + 1;
    }
}

}  // namespace textbulk

// ---------------------------------------------------------------------------------------------
// Creators and accessors

void createUTF8CharEncoding(P<CUTF8CharEncoding>& out) { out.adopt(new CUTF8CharEncoding()); }
void createUTF16CharEncoding(P<CUTF16CharEncoding>& out) { out.adopt(new CUTF16CharEncoding()); }
void createUTF32CharEncoding(P<CUTF32CharEncoding>& out) { out.adopt(new CUTF32CharEncoding()); }
void createLatin1CharEncoding(P<CLatin1CharEncoding>& out) { out.adopt(new CLatin1CharEncoding()); }
void createCPCharEncoding(P<CCPCharEncoding>& out) { out.adopt(new CCPCharEncoding()); }

}  // namespace vesk

// Each entry pairs an encoding class with its creator above; the names are qualified because these
// lines stand outside the namespace.
VESK_DEFINE_GLOBAL(vesk::CUTF8CharEncoding, vesk::createUTF8CharEncoding)
VESK_DEFINE_GLOBAL(vesk::CUTF16CharEncoding, vesk::createUTF16CharEncoding)
VESK_DEFINE_GLOBAL(vesk::CUTF32CharEncoding, vesk::createUTF32CharEncoding)
VESK_DEFINE_GLOBAL(vesk::CLatin1CharEncoding, vesk::createLatin1CharEncoding)
VESK_DEFINE_GLOBAL(vesk::CCPCharEncoding, vesk::createCPCharEncoding)
