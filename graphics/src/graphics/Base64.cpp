/*
 * Converts bytes to base64 text and back through tables built on first use. The encoder turns
 * three bytes into two 12-bit lookups and writes no '=' at the end. The decoder takes whole groups
 * of four characters at once and goes character by character around white space, padding and the
 * tail. Both tables come from kAlphabet, so the two directions agree.
 */
#include <array>
#include <cstring>

#include "graphics/Resources.h"

namespace graphics {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters per 12 input bits.
struct PairTable {
    // Holds characters, not numbers. They are copied in and out as bytes, so the machine's byte
    // order does not matter: entry 1 is always "AB".
    std::array<uint16_t, 4096> pairs{};
    PairTable() {
        for (int i = 0; i < 4096; ++i) {
            const char two[2] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
            std::memcpy(&pairs[i], two, 2);
        }
    }
};

// All negative, so one test tells them from the values 0 to 63.
constexpr int8_t kInvalid = -1, kSpace = -2, kPad = -3;

// The value of each character, and per position in a group the value already shifted into place,
// with bit 31 set for anything outside the alphabet.
struct DecodeTable {
    std::array<int8_t, 256> values{};
    std::array<uint32_t, 256> shifted[4];
    DecodeTable() {
        values.fill(kInvalid);
        for (int i = 0; i < 64; ++i) values[(unsigned char)kAlphabet[i]] = int8_t(i);
        for (unsigned char c : {' ', '\t', '\n', '\r', '\v', '\f'}) values[c] = kSpace;
        values['='] = kPad;
        // The shifts are 18, 12, 6 and 0. Values reach bit 23 at most, so bit 31 is free as the
        // marker and survives the OR of four entries.
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 256; ++c)
                shifted[k][c] = values[c] < 0 ? 0x80000000u : uint32_t(values[c]) << (18 - 6 * k);
    }
};

const PairTable& pairTable() {
    static const PairTable table;
    return table;
}

const DecodeTable& decodeTable() {
    static const DecodeTable table;
    return table;
}

}  // namespace

std::string encodeBase64(const void* data, size_t length) {
    const auto* in = static_cast<const unsigned char*>(data);
    // Rounds up to the characters needed: 1, 2 and 3 bytes give 2, 3 and 4.
    std::string out((8 * length + 5) / 6, '\0');
    char* o = out.data();
    const auto& pairs = pairTable().pairs;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        std::memcpy(o, &pairs[v >> 12], 2);
        std::memcpy(o + 2, &pairs[v & 0xFFF], 2);
        o += 4;
    }
    const size_t rest = length - i;
    // The 8 bits are filled up with zeros to 12: the byte 0x41 gives "QQ".
    if (rest == 1) {
        const uint32_t v = uint32_t(in[i]) << 16;
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
    } else if (rest == 2) {
        const uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8;
        *o++ = kAlphabet[v >> 18];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
    }
    return out;
}

// On failure out is emptied. Empty text succeeds with an empty result.
bool decodeBase64(const char* text, size_t length, std::vector<unsigned char>& out) {
    const auto& table = decodeTable().values;
    const auto* in = reinterpret_cast<const unsigned char*>(text);
    // An upper bound; the last resize cuts it to what was written.
    out.resize(length * 6 / 8 + 1);
    unsigned char* o = out.data();
    size_t i = 0;
    uint32_t group = 0;
    int have = 0;
    auto fail = [&out] {
        out.clear();
        return false;
    };
    while (i < length) {
        // Whole groups of four alphabet characters, the usual case.
        if (have == 0) {
            const auto& s0 = decodeTable().shifted[0];
            const auto& s1 = decodeTable().shifted[1];
            const auto& s2 = decodeTable().shifted[2];
            const auto& s3 = decodeTable().shifted[3];
            while (i + 4 <= length) {
                const uint32_t v = s0[in[i]] | s1[in[i + 1]] | s2[in[i + 2]] | s3[in[i + 3]];
                // Nothing of this group has been consumed, so the code below takes it one
                // character at a time. After a line break between groups have is still 0, and the
                // fast loop resumes.
                if (v & 0x80000000u) break;
                o[0] = (unsigned char)(v >> 16);
                o[1] = (unsigned char)(v >> 8);
                o[2] = (unsigned char)v;
                o += 3;
                i += 4;
            }
            if (i >= length) break;
        }
        const int v = table[in[i++]];
        if (v == kSpace) continue;
        if (v == kPad) {
            // Padding ends the text: only more padding or white space may follow.
            for (; i < length; ++i)
                if (table[in[i]] != kPad && table[in[i]] != kSpace) return fail();
            break;
        }
        if (v < 0) return fail();
        group = group << 6 | uint32_t(v);
        if (++have == 4) {
            o[0] = (unsigned char)(group >> 16);
            o[1] = (unsigned char)(group >> 8);
            o[2] = (unsigned char)group;
            o += 3;
            have = 0;
            group = 0;
        }
    }
    // One leftover character carries 6 bits, too few for a byte. Two carry 12 and three 18, which
    // give one and two bytes; the 4 or 2 low bits are dropped.
    if (have == 1) return fail();
    if (have == 2) {
        *o++ = (unsigned char)(group >> 4);
    } else if (have == 3) {
        *o++ = (unsigned char)(group >> 10);
        *o++ = (unsigned char)(group >> 2);
    }
    out.resize(size_t(o - out.data()));
    return true;
}

}  // namespace graphics
