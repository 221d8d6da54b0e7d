#include "vesk/CharEncoding.h"

#include <cstring>
#include <typeinfo>

#include "vesk/Exception.h"
#include "vesk/String.h"

namespace vesk {

namespace {

// A position from which a forward operation may read: 0 <= pos < len.
inline bool readable(int len, int pos) { return pos >= 0 && pos < len; }
// A position a backward operation may start from: 0 <= pos <= len.
inline bool inside(int len, int pos) { return pos >= 0 && pos <= len; }

// Length of the valid UTF-8 sequence at pos, nothing read at or past limit; -1 when invalid.
// With strict set, the three-byte forms of U+D800..U+DFFF are invalid too.
int utf8Sequence(const uint8_t* buf, int limit, int pos, uint32_t* cp, bool strict = false) {
    const uint32_t b0 = buf[pos];
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    int n;
    uint32_t value, minimum;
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
    if (limit - pos < n) return -1;
    for (int i = 1; i < n; ++i) {
        const uint32_t b = buf[pos + i];
        if ((b & 0xC0) != 0x80) return -1;
        value = value << 6 | (b & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF) return -1;
    if (strict && value >= 0xD800 && value <= 0xDFFF) return -1;
    *cp = value;
    return n;
}

int utf8Size(uint32_t cp) {
    if (cp < 0x80) return 1;
    if (cp < 0x800) return 2;
    if (cp < 0x10000) return 3;
    if (cp <= 0x10FFFF) return 4;
    return 0;
}

// Writes cp (size bytes, as utf8Size gives) at buf + pos.
void utf8Write(uint32_t cp, int size, uint8_t* out) {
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

int cpSequence(const uint8_t* buf, int len, int pos, uint32_t* cp) {
    const int n = utf8Sequence(buf, len, pos, cp, true);
    if (n > 0) return n;
    *cp = kEscapeBase + buf[pos];
    return 1;
}

int terminatedBytes(const uint8_t* buf) {
    return buf ? int(std::strlen(reinterpret_cast<const char*>(buf))) : 0;
}

[[noreturn]] void refuseBackwards(const ICharEncoding* encoding) {
    IBase* self = const_cast<ICharEncoding*>(encoding);
    throw CMethodNotImplementedError(String(), self, &typeid(*encoding));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared bodies

int CCharEncodingBase::decodeForward(uint32_t* cps, int max, int* count, const uint8_t* buf, int len, int pos,
                                     int* positions) const {
    *count = 0;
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

int CCharEncodingBase::genericCountChars(const uint8_t* buf, int len, int pos) const {
    int count = 0;
    if (pos < 0) return 0;
    while (pos < len) {
        int size = getCharSize(buf, len, pos);
        if (size == -1) {
            pos = findCharStart(buf, len, pos);
            if (pos == -1) break;
            size = getCharSize(buf, len, pos);
        }
        pos += size;
        ++count;
    }
    return count;
}

// The position after the first n characters as decodeNext walks them; -1 when there are fewer.
int CCharEncodingBase::genericCharOffset(const uint8_t* buf, int len, int n) const {
    if (n < 0) return -1;
    int pos = 0;
    uint32_t cp;
    for (int i = 0; i < n; ++i) {
        pos = decodeNext(&cp, buf, len, pos);
        if (pos == -1) return -1;
    }
    return pos;
}

// ---------------------------------------------------------------------------------------------
// UTF-8

int CUTF8CharEncoding::encode(uint32_t cp, uint8_t* buf, int len, int pos) const {
    const int size = utf8Size(cp);
    if (size == 0 || !inside(len, pos) || len - pos < size) return pos;
    utf8Write(cp, size, buf + pos);
    return pos + size;
}

int CUTF8CharEncoding::getEncodedSize(uint32_t cp) const { return utf8Size(cp); }

int CUTF8CharEncoding::getCharSize(const uint8_t* buf, int len, int pos) const {
    uint32_t cp;
    return readable(len, pos) ? utf8Sequence(buf, len, pos, &cp) : -1;
}

int CUTF8CharEncoding::countChars(const uint8_t* buf, int len, int pos) const {
    return genericCountChars(buf, len, pos);
}

int CUTF8CharEncoding::getTerminatedSize(const uint8_t* buf) const { return terminatedBytes(buf); }

int CUTF8CharEncoding::getCharOffset(const uint8_t* buf, int len, int n) const {
    return genericCharOffset(buf, len, n);
}

int CUTF8CharEncoding::findCharStart(const uint8_t* buf, int len, int pos) const {
    if (pos < 0) return -1;
    uint32_t cp;
    for (; pos < len; ++pos)
        if (utf8Sequence(buf, len, pos, &cp) > 0) return pos;
    return -1;
}

int CUTF8CharEncoding::decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (!readable(len, pos)) return -1;
    const int n = utf8Sequence(buf, len, pos, cp);
    return n > 0 ? pos + n : -1;
}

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
    return n > 0 && i + n == pos ? i : -1;
}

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

int CUTF16CharEncoding::getCharSize(const uint8_t* buf, int len, int pos) const {
    uint32_t cp;
    return utf16Sequence(buf, len, pos, &cp);
}

int CUTF16CharEncoding::countChars(const uint8_t* buf, int len, int pos) const {
    return genericCountChars(buf, len, pos);
}

int CUTF16CharEncoding::getTerminatedSize(const uint8_t* buf) const {
    if (!buf) return 0;
    int n = 0;
    while (unit16(buf, n) != 0) n += 2;
    return n;
}

int CUTF16CharEncoding::getCharOffset(const uint8_t* buf, int len, int n) const {
    return genericCharOffset(buf, len, n);
}

int CUTF16CharEncoding::findCharStart(const uint8_t* buf, int len, int pos) const {
    if (pos < 0) return -1;
    uint32_t cp;
    for (; len - pos >= 2; pos += 2)
        if (utf16Sequence(buf, len, pos, &cp) > 0) return pos;
    return -1;
}

int CUTF16CharEncoding::decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    const int n = utf16Sequence(buf, len, pos, cp);
    return n > 0 ? pos + n : -1;
}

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
    for (int i = pos - 2; i >= 0; i -= 2) {
        const uint16_t u = unit16(buf, i);
        if (!isLow(u)) return i;
        if (i >= 2 && isHigh(unit16(buf, i - 2))) return i - 2;
    }
    return -1;
}

int CUTF16CharEncoding::decodeBefore(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (!inside(len, pos) || pos < 2) return -1;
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
    if (!inside(len, pos) || len - pos < 4) return pos;
    std::memcpy(buf + pos, &cp, 4);
    return pos + 4;
}

int CUTF32CharEncoding::getEncodedSize(uint32_t) const { return 4; }

int CUTF32CharEncoding::getCharSize(const uint8_t*, int len, int pos) const {
    return pos >= 0 && len - pos >= 4 ? 4 : -1;
}

int CUTF32CharEncoding::countChars(const uint8_t*, int len, int pos) const {
    return pos >= 0 && pos < len ? (len - pos) / 4 : 0;
}

int CUTF32CharEncoding::getTerminatedSize(const uint8_t* buf) const {
    if (!buf) return 0;
    int n = 0;
    while (unit32(buf, n) != 0) n += 4;
    return n;
}

int CUTF32CharEncoding::getCharOffset(const uint8_t*, int len, int n) const {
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
    return decodeAt(cp, buf, len, pos);
}

int CUTF32CharEncoding::getPrevCharStart(const uint8_t*, int len, int pos) const {
    return inside(len, pos) && pos > 3 ? pos - 4 : -1;
}

int CUTF32CharEncoding::decodeBefore(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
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
    const int size = getEncodedSize(cp);
    if (size == 0 || !inside(len, pos) || len - pos < size) return pos;
    if (cp >= kEscapeBase + 0x80 && cp <= kEscapeBase + 0xFF)
        buf[pos] = uint8_t(cp - kEscapeBase);
    else
        utf8Write(cp, size, buf + pos);
    return pos + size;
}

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
    return genericCountChars(buf, len, pos);
}

int CCPCharEncoding::getTerminatedSize(const uint8_t* buf) const { return terminatedBytes(buf); }

int CCPCharEncoding::getCharOffset(const uint8_t* buf, int len, int n) const {
    return genericCharOffset(buf, len, n);
}

int CCPCharEncoding::findCharStart(const uint8_t*, int len, int pos) const {
    return readable(len, pos) ? pos : -1;
}

int CCPCharEncoding::decodeAt(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    if (!readable(len, pos)) return -1;
    return pos + cpSequence(buf, len, pos, cp);
}

int CCPCharEncoding::decodeNext(uint32_t* cp, const uint8_t* buf, int len, int pos) const {
    return decodeAt(cp, buf, len, pos);
}

int CCPCharEncoding::getPrevCharStart(const uint8_t*, int, int) const { refuseBackwards(this); }

int CCPCharEncoding::decodeBefore(uint32_t*, const uint8_t*, int, int) const { refuseBackwards(this); }

int CCPCharEncoding::decodePrev(uint32_t*, const uint8_t*, int, int) const { refuseBackwards(this); }

int CCPCharEncoding::decodeBackward(uint32_t*, int, int* count, const uint8_t*, int, int, int*) const {
    *count = 0;
    refuseBackwards(this);
}

// ---------------------------------------------------------------------------------------------
// Creators and accessors

void createUTF8CharEncoding(P<CUTF8CharEncoding>& out) { out.adopt(new CUTF8CharEncoding()); }
void createUTF16CharEncoding(P<CUTF16CharEncoding>& out) { out.adopt(new CUTF16CharEncoding()); }
void createUTF32CharEncoding(P<CUTF32CharEncoding>& out) { out.adopt(new CUTF32CharEncoding()); }
void createLatin1CharEncoding(P<CLatin1CharEncoding>& out) { out.adopt(new CLatin1CharEncoding()); }
void createCPCharEncoding(P<CCPCharEncoding>& out) { out.adopt(new CCPCharEncoding()); }

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::CUTF8CharEncoding, vesk::createUTF8CharEncoding)
VESK_DEFINE_GLOBAL(vesk::CUTF16CharEncoding, vesk::createUTF16CharEncoding)
VESK_DEFINE_GLOBAL(vesk::CUTF32CharEncoding, vesk::createUTF32CharEncoding)
VESK_DEFINE_GLOBAL(vesk::CLatin1CharEncoding, vesk::createLatin1CharEncoding)
VESK_DEFINE_GLOBAL(vesk::CCPCharEncoding, vesk::createCPCharEncoding)
