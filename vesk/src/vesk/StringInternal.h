// Internal pieces shared by the string implementation files: the character reader and text views.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "vesk/String.h"

namespace vesk {
namespace strimpl {

using Position = IString::Position;

// The encodings as held by the string code; each stays alive while this program runs.
const P<ICharEncoding>& utf8();
const P<ICharEncoding>& utf16();
const P<ICharEncoding>& utf32();
const P<ICharEncoding>& latin1();
const P<ICharEncoding>& codePage();

// The built-in encoding of that id; null for any other id.
const ICharEncoding* builtInEncoding(uint32_t id);

inline uint32_t fold(uint32_t c, bool ic) { return ic ? g_caseTable.toLower(c) : c; }

// A text to read: bytes, their encoding and, when known, the number of characters.
struct Text {
    const uint8_t* buf = nullptr;
    int len = 0;
    const ICharEncoding* enc = nullptr;
    int chars = -1;
    P<ICharEncoding> hold;  // keeps a foreign string's encoding alive
};

inline int units16(const char16_t* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

// Wide text is UTF-16; a null pointer reads as the empty text.
inline Text wideText(const char16_t* s) {
    Text t;
    t.enc = utf16().get();
    if (s) {
        t.buf = reinterpret_cast<const uint8_t*>(s);
        t.len = 2 * units16(s);
    } else {
        t.chars = 0;
    }
    return t;
}

// Narrow text is Latin-1: one byte, one character.
inline Text narrowText(const char* s) {
    Text t;
    t.enc = latin1().get();
    if (s) {
        t.buf = reinterpret_cast<const uint8_t*>(s);
        t.len = int(std::strlen(s));
    }
    t.chars = t.len;
    return t;
}

Text stringText(const IString* s);

// What one of this library's own string classes holds, read without a virtual call through the
// interface; false for any other object (a foreign implementation, a subclass), to be asked as usual.
struct Peeked {
    const uint8_t* bytes = nullptr;
    int32_t byteLength = 0;
    int32_t length = 0;
    uint32_t encoding = 0;
};
bool peekString(const IString* s, Peeked& out);

// Reads characters in chunks of 16 through the encoding's bulk decoders. Copying a reader is cheap,
// which the text search uses to look ahead from a candidate.
class CharReader {
public:
    static constexpr int kChunk = 16;

    CharReader(const uint8_t* buf, int len, const ICharEncoding* enc, int total)
        : m_buf(buf), m_len(len), m_enc(enc), m_total(total) {}
    explicit CharReader(const Text& t) : CharReader(t.buf, t.len, t.enc, t.chars) {}

    // Reads forwards from p. A position outside the buffer reads nothing; the end marker is the end.
    void seekForward(Position p) {
        m_forward = true;
        m_count = 0;
        m_cursor = -1;
        m_done = false;
        if (p.index == -1 || p.byteOffset < 0 || p.byteOffset > m_len || p.index < 0) {
            m_done = true;
            m_base = p.index < 0 ? 0 : p.index;
            m_next = m_len;
            return;
        }
        m_base = p.index;
        m_next = p.byteOffset;
        m_remaining = m_total >= 0 ? m_total - p.index : -1;
    }
    // Reads backwards over the characters before p (the encoding must decode backwards).
    void seekBackward(Position p) {
        m_forward = false;
        m_count = 0;
        m_cursor = -1;
        m_done = false;
        if (p.byteOffset < 0 || p.byteOffset > m_len || p.index <= 0) {
            m_done = true;
            m_base = 0;
            m_next = 0;
            return;
        }
        m_base = p.index;
        m_next = p.byteOffset;
        m_remaining = p.index;
    }

    bool next() {
        if (++m_cursor < m_count) return true;
        return refill();
    }
    uint32_t ch() const { return m_chars[m_cursor]; }
    // Where the current character begins (its decoding began there).
    Position pos() const {
        return m_forward ? Position{m_base + m_cursor, m_pos[m_cursor]}
                         : Position{m_base - m_cursor - 1, m_pos[m_cursor]};
    }
    // Forwards only: the place right after the current character.
    Position after() const { return Position{m_base + m_cursor + 1, m_pos[m_cursor + 1]}; }

private:
    bool refill() {
        if (m_done) {
            m_cursor = m_count;
            return false;
        }
        int max = (m_remaining < 0 || m_remaining > kChunk - 1) ? kChunk : m_remaining;
        if (max <= 0) return finish();
        int got = 0;
        if (m_forward) {
            m_base += m_count;
            int end = m_enc->decodeForward(m_chars, max, &got, m_buf, m_len, m_next, m_pos);
            m_pos[got] = end;
            m_next = end;
        } else {
            m_base -= m_count;
            m_next = m_enc->decodeBackward(m_chars, max, &got, m_buf, m_len, m_next, m_pos);
        }
        m_count = got;
        m_cursor = 0;
        if (m_remaining > 0) m_remaining -= got;
        if (got < max) m_done = true;  // the decoders skip invalid bytes, so a short chunk is the end
        if (got == 0) return finish();
        return true;
    }
    bool finish() {
        if (m_forward) m_base += m_count;
        else m_base -= m_count;
        m_count = 0;
        m_cursor = 0;
        m_done = true;
        return false;
    }

    const uint8_t* m_buf;
    int m_len;
    const ICharEncoding* m_enc;
    int m_total;
    int m_remaining = -1;
    bool m_forward = true;
    bool m_done = false;
    int m_base = 0;  // forwards: index of the chunk's first character; backwards: one more than it
    int m_next = 0;
    int m_count = 0;
    int m_cursor = -1;
    uint32_t m_chars[kChunk];
    int m_pos[kChunk + 1];
};

// Code points with room for short texts inline.
class CodePoints {
public:
    CodePoints() = default;
    CodePoints(const CodePoints& o) { assign(o); }
    CodePoints& operator=(const CodePoints& o) {
        if (this != &o) assign(o);
        return *this;
    }
    CodePoints(CodePoints&& o) noexcept { assign(o); }

    void push(uint32_t c) {
        if (m_size < kInline) {
            m_inline[m_size++] = c;
            return;
        }
        if (m_size == kInline) m_heap.assign(m_inline, m_inline + kInline);
        m_heap.push_back(c);
        ++m_size;
    }
    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const uint32_t* data() const { return m_size > kInline ? m_heap.data() : m_inline; }
    uint32_t operator[](int i) const { return data()[i]; }
    // Index of c, or -1.
    int find(uint32_t c) const {
        const uint32_t* d = data();
        for (int i = 0; i < m_size; ++i)
            if (d[i] == c) return i;
        return -1;
    }

private:
    static constexpr int kInline = 24;
    void assign(const CodePoints& o) {
        m_size = o.m_size;
        if (m_size > kInline) m_heap = o.m_heap;
        else std::memcpy(m_inline, o.m_inline, sizeof(uint32_t) * size_t(m_size));
    }
    uint32_t m_inline[kInline];
    std::vector<uint32_t> m_heap;
    int m_size = 0;
};

// All characters of a text, lower-cased when ic is set.
inline CodePoints decodeAll(const Text& t, bool ic) {
    CodePoints out;
    CharReader r(t);
    r.seekForward(IString::kStart);
    while (r.next()) out.push(fold(r.ch(), ic));
    return out;
}

}  // namespace strimpl
}  // namespace vesk
