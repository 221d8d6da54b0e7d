// The five character encodings: decoding, encoding, stepping and the code page's byte escapes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vesk/CharEncoding.h"
#include "vesk/Exception.h"

using namespace vesk;

namespace {

using Bytes = std::vector<uint8_t>;

// Lays out 16-bit units low byte first, the order the UTF-16 decoder reads: 0x20AC becomes AC 20.
// Surrogates go in unchecked, so a table can build lone halves.
Bytes units16(std::initializer_list<uint16_t> units) {
    Bytes out;
    for (uint16_t u : units) {
        out.push_back(uint8_t(u & 0xFF));
        out.push_back(uint8_t(u >> 8));
    }
    return out;
}

// The 32-bit counterpart, also low byte first: 0x1F600 becomes 00 F6 01 00.
Bytes units32(std::initializer_list<uint32_t> units) {
    Bytes out;
    for (uint32_t u : units)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(u >> (8 * i)));
    return out;
}

// Failed comparisons of byte buffers go through this text form, so gtest prints both sides as
// readable hex instead of character data.
std::string hex(const Bytes& b) {
    std::string s;
    // Two hex digits, a space and the terminating zero fill these four bytes exactly.
    char tmp[4];
    for (uint8_t x : b) {
        std::snprintf(tmp, sizeof tmp, "%02X ", x);
        s += tmp;
    }
    return s;
}

// A heap copy of exactly len bytes, so that AddressSanitizer sees any read past the end.
struct ExactBuffer {
    // The allocation is at least one byte even for an empty input, and the copy is skipped then
    // because an empty vector may hand out a null pointer.
    explicit ExactBuffer(const Bytes& b) : len(int(b.size())), data(new uint8_t[b.size() ? b.size() : 1]) {
        if (!b.empty()) std::memcpy(data.get(), b.data(), b.size());
    }
    // An empty buffer is presented as null with length 0, so each table row with no bytes also
    // checks that the decoders never dereference the pointer when len is 0.
    const uint8_t* get() const { return len ? data.get() : nullptr; }
    int len;
    std::unique_ptr<uint8_t[]> data;
};

// These helpers build a new object per call, so the tests that use them do not depend on the
// shared instances returned by getGlobal.
P<CUTF8CharEncoding> utf8() { return adopt(new CUTF8CharEncoding()); }
P<CUTF16CharEncoding> utf16() { return adopt(new CUTF16CharEncoding()); }
P<CUTF32CharEncoding> utf32() { return adopt(new CUTF32CharEncoding()); }
P<CLatin1CharEncoding> latin1() { return adopt(new CLatin1CharEncoding()); }
P<CCPCharEncoding> codePage() { return adopt(new CCPCharEncoding()); }

// The last test feeds one random generator through this list in order, so inserting or moving an
// entry changes the bytes that later encodings receive.
std::vector<P<ICharEncoding>> allEncodings() {
    return {utf8(), utf16(), utf32(), latin1(), codePage()};
}

// The per-character conversion rule strings follow: decode forwards, drop what the target
// cannot hold, then terminate.
struct Converted {
    // Holds the characters only; the terminator is written and checked, then cut off again.
    Bytes bytes;
    int chars = 0;
};
// Works in two passes: the first decodes the source, keeps what the target accepts and sums the
// sizes; the second encodes into a buffer of exactly that size. For UTF-8 41 FF 42 to UTF-16,
// decodeNext passes over FF, two characters are kept, total is 4 and the buffer has 6 bytes with
// the terminator.
Converted convert(const ICharEncoding& from, const Bytes& src, const ICharEncoding& to) {
    std::vector<uint32_t> kept;
    int total = 0;
    uint32_t cp;
    // decodeNext returns the position after the character it found, which becomes the next
    // starting point, so the loop has no increment. Invalid source bytes are passed over inside
    // that call and never reach the body.
    for (int pos = 0; (pos = from.decodeNext(&cp, src.data(), int(src.size()), pos)) != -1;) {
        // Size 0 is the target's refusal. Latin-1 does not take this path for characters it lacks,
        // since it substitutes 3F and reports size 1.
        const int size = to.getEncodedSize(cp);
        if (size == 0) continue;
        kept.push_back(cp);
        total += size;
    }
    // The terminator's size comes from the target as well: 1 byte for UTF-8, 2 for UTF-16, 4 for
    // UTF-32.
    Bytes out(size_t(total + to.getEncodedSize(0)), 0xEE);
    int pos = 0;
    for (uint32_t c : kept) pos = to.encode(c, out.data(), int(out.size()), pos);
    // Holds only if encode writes exactly as many bytes as getEncodedSize announced for each kept
    // character.
    EXPECT_EQ(pos, total);
    // The terminator must fill the remaining room to the last byte; a buffer one byte short would
    // make encode return pos unchanged.
    EXPECT_EQ(to.encode(0, out.data(), int(out.size()), pos), int(out.size()));
    out.resize(size_t(total));
    return {out, int(kept.size())};
}

// ------------------------------------------------------------------------------------------

TEST(CharEncoding, GlobalsAreSingletonsWithTheirIdentity) {
    // One row per encoding. The raw pointers outlive the getGlobal calls that produced them, so
    // the test relies on the global objects staying alive.
    struct Case {
        ICharEncoding* encoding;
        // Comes from a second getGlobal call and must be the same address as the first.
        ICharEncoding* again;
        uint32_t id;
        const char* tag;
        const char* name;
        int maxCharSize;
        bool backwards;
        int terminatorSize;
    };
    const Case cases[] = {
        {getGlobal<CUTF8CharEncoding>().get(), getGlobal<CUTF8CharEncoding>().get(), 0x38465455, "UTF8", "UTF-8", 4,
         true, 1},
        {getGlobal<CUTF16CharEncoding>().get(), getGlobal<CUTF16CharEncoding>().get(), 0x36314655, "UF16", "UTF-16",
         4, true, 2},
        {getGlobal<CUTF32CharEncoding>().get(), getGlobal<CUTF32CharEncoding>().get(), 0x32334655, "UF32", "UTF-32",
         4, true, 4},
        {getGlobal<CLatin1CharEncoding>().get(), getGlobal<CLatin1CharEncoding>().get(), 0x3154414C, "LAT1",
         "Latin-1", 1, true, 1},
        {getGlobal<CCPCharEncoding>().get(), getGlobal<CCPCharEncoding>().get(), 0x47504443, "CDPG", "CodePage", 4,
         false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fatal check, because the lines below dereference the pointer.
        ASSERT_NE(c.encoding, nullptr);
        EXPECT_EQ(c.encoding, c.again);
        EXPECT_EQ(c.encoding->getId(), c.id);
        // The id is the four tag characters read as a little-endian number: 'U' 'T' 'F' '8' are 55
        // 54 46 38, giving 0x38465455. The copy through memory makes this comparison depend on a
        // little-endian host.
        uint32_t fromTag;
        std::memcpy(&fromTag, c.tag, 4);
        EXPECT_EQ(c.encoding->getId(), fromTag);
        EXPECT_STREQ(c.encoding->getName(), c.name);
        EXPECT_EQ(c.encoding->getMaxCharSize(), c.maxCharSize);
        EXPECT_EQ(c.encoding->canDecodeBackwards(), c.backwards);
        // The encoded size of character 0 doubles as the terminator size, which is what convert
        // uses to reserve room for it.
        EXPECT_EQ(c.encoding->getEncodedSize(0), c.terminatorSize);
    }
}

// ------------------------------------------------------------------------------------------
// Single-step decoding: decodeAt, decodeNext and getCharSize agree on every encoding.

struct ForwardCase {
    const char* what;
    P<ICharEncoding> encoding;
    Bytes bytes;
    int pos;
    int atResult;  // decodeAt; getCharSize is atResult - pos or -1
    // Position after the first decodable character at or beyond pos, or -1 when there is none
    // before the end.
    int nextResult;
    uint32_t cp;  // of decodeNext (and of decodeAt when it succeeds)
};

TEST(CharEncoding, DecodesForwardOnValidMalformedAndTruncatedBytes) {
    // In "utf8 skips FF", decodeAt fails at 1, while decodeNext moves on to 42 at position 2 and
    // returns 3. The code page never skips: a byte that starts no valid sequence becomes 0xDC00
    // plus its value, so FF gives 0xDCFF and the result is pos + 1. UTF-8 accepts the three-byte
    // form of a surrogate, but the code page escapes its bytes one by one. UTF-16 positions are
    // byte offsets and may be odd: 41 00 42 00 read at 1 gives 0x4200.
    const ForwardCase cases[] = {
        {"utf8 ascii", utf8(), {0x41}, 0, 1, 1, 0x41},
        {"utf8 two bytes", utf8(), {0xC3, 0xA9}, 0, 2, 2, 0xE9},
        {"utf8 E0 A0 80", utf8(), {0xE0, 0xA0, 0x80}, 0, 3, 3, 0x800},
        {"utf8 emoji", utf8(), {0xF0, 0x9F, 0x98, 0x80}, 0, 4, 4, 0x1F600},
        {"utf8 largest", utf8(), {0xF4, 0x8F, 0xBF, 0xBF}, 0, 4, 4, 0x10FFFF},
        {"utf8 surrogate form", utf8(), {0xED, 0xA0, 0x80}, 0, 3, 3, 0xD800},
        {"utf8 overlong C1 81", utf8(), {0xC1, 0x81}, 0, -1, -1, 0},
        {"utf8 overlong E0 80 80", utf8(), {0xE0, 0x80, 0x80}, 0, -1, -1, 0},
        {"utf8 overlong F0 80 80 80", utf8(), {0xF0, 0x80, 0x80, 0x80}, 0, -1, -1, 0},
        {"utf8 above U+10FFFF", utf8(), {0xF4, 0x90, 0x80, 0x80}, 0, -1, -1, 0},
        {"utf8 five-byte lead", utf8(), {0xF8, 0x88, 0x80, 0x80, 0x80}, 0, -1, -1, 0},
        {"utf8 bad continuation then ascii", utf8(), {0xC3, 0x41}, 0, -1, 2, 0x41},
        {"utf8 skips FF", utf8(), {0x41, 0xFF, 0x42}, 1, -1, 3, 0x42},
        {"utf8 stray continuations", utf8(), {0x80, 0xBF, 0xC3, 0xA9}, 0, -1, 4, 0xE9},
        {"utf8 truncated two", utf8(), {0x41, 0xC3}, 1, -1, -1, 0},
        {"utf8 truncated three", utf8(), {0xE2, 0x82}, 0, -1, -1, 0},
        {"utf8 truncated four", utf8(), {0xF0, 0x9F, 0x98}, 0, -1, -1, 0},
        {"utf8 at len", utf8(), {0x41}, 1, -1, -1, 0},
        {"utf8 past len", utf8(), {0x41}, 5, -1, -1, 0},
        {"utf8 negative", utf8(), {0x41}, -1, -1, -1, 0},
        {"utf16 plain", utf16(), units16({0x20AC}), 0, 2, 2, 0x20AC},
        {"utf16 pair", utf16(), units16({0xD83D, 0xDE00}), 0, 4, 4, 0x1F600},
        {"utf16 lone low", utf16(), units16({0xDE00}), 0, -1, -1, 0},
        {"utf16 high then plain", utf16(), units16({0xD83D, 0x0041}), 0, -1, 4, 0x41},
        {"utf16 skips lone low", utf16(), units16({0xDE00, 0x0041}), 0, -1, 4, 0x41},
        {"utf16 truncated pair", utf16(), units16({0xD83D}), 0, -1, -1, 0},
        {"utf16 high with half a low", utf16(), {0x3D, 0xD8, 0x00}, 0, -1, -1, 0},
        {"utf16 odd byte left", utf16(), {0x41, 0x00, 0x42}, 2, -1, -1, 0},
        {"utf16 unaligned", utf16(), {0x41, 0x00, 0x42, 0x00}, 1, 3, 3, 0x4200},
        {"utf32 unit", utf32(), units32({0x1F600}), 0, 4, 4, 0x1F600},
        {"utf32 unchecked value", utf32(), units32({0xFFFFFFFF}), 0, 4, 4, 0xFFFFFFFF},
        {"utf32 three bytes left", utf32(), {1, 0, 0, 0, 2, 0, 0}, 4, -1, -1, 0},
        {"latin1 high byte", latin1(), {0xFF}, 0, 1, 1, 0xFF},
        {"latin1 at len", latin1(), {0xFF}, 1, -1, -1, 0},
        {"codepage utf8", codePage(), {0xE2, 0x82, 0xAC}, 0, 3, 3, 0x20AC},
        {"codepage emoji", codePage(), {0xF0, 0x9F, 0x98, 0x80}, 0, 4, 4, 0x1F600},
        {"codepage escapes FF", codePage(), {0xFF, 0x41}, 0, 1, 1, 0xDCFF},
        {"codepage escapes truncated lead", codePage(), {0x41, 0xC3}, 1, 2, 2, 0xDCC3},
        {"codepage escapes stray continuation", codePage(), {0xE2, 0x82, 0xAC}, 1, 2, 2, 0xDC82},
        {"codepage escapes overlong", codePage(), {0xC1, 0x81}, 0, 1, 1, 0xDCC1},
        {"codepage escapes surrogate form", codePage(), {0xED, 0xA0, 0x80}, 0, 1, 1, 0xDCED},
        {"codepage at len", codePage(), {0x41}, 1, -1, -1, 0},
    };
    for (const ForwardCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExactBuffer buf(c.bytes);
        uint32_t cp = 0xDEADBEEF;
        EXPECT_EQ(c.encoding->decodeAt(&cp, buf.get(), buf.len, c.pos), c.atResult);
        // The output value is compared only on success; the test sets no rule for what a failed
        // call leaves in it.
        if (c.atResult != -1) {
            EXPECT_EQ(cp, c.cp);
        }
        EXPECT_EQ(c.encoding->getCharSize(buf.get(), buf.len, c.pos), c.atResult == -1 ? -1 : c.atResult - c.pos);
        // Without this reset, a decodeNext that forgot to store its result would still pass on the
        // value left by decodeAt.
        cp = 0xDEADBEEF;
        EXPECT_EQ(c.encoding->decodeNext(&cp, buf.get(), buf.len, c.pos), c.nextResult);
        if (c.nextResult != -1) {
            EXPECT_EQ(cp, c.cp);
        }
    }
}

// ------------------------------------------------------------------------------------------
// Backward stepping: decodeBefore, decodePrev and getPrevCharStart.

struct BackwardCase {
    const char* what;
    P<ICharEncoding> encoding;
    Bytes bytes;
    int pos;
    // Start of a character that ends exactly at pos, or -1 if there is none.
    int before;
    uint32_t beforeCp;
    // Start of the nearest decodable character that begins before pos. It may skip invalid bytes,
    // and in UTF-16 the character may even end after pos.
    int prev;
    uint32_t prevCp;
    // Only a step back, not a decode, so in UTF-16 it can land on a lone high surrogate that
    // decodePrev passes over.
    int prevStart;
};

TEST(CharEncoding, DecodesBackwardOnValidAndMalformedBytes) {
    // For UTF-16 0041 D83D at 4, decodeBefore fails, decodePrev goes back to 41 at 0, but
    // getPrevCharStart gives 2, the lone high half. In "pair straddling pos", position 2 lies
    // between the halves: nothing ends there, yet decodePrev finds the whole pair at 0. UTF-8
    // behaves differently inside a sequence: E2 82 AC at 2 gives -1 for all three.
    const BackwardCase cases[] = {
        {"utf8 ascii then stray", utf8(), {0x41, 0x80}, 2, -1, 0, 0, 0x41, 0},
        {"utf8 three bytes", utf8(), {0x41, 0xE2, 0x82, 0xAC}, 4, 1, 0x20AC, 1, 0x20AC, 1},
        {"utf8 inside a sequence", utf8(), {0xE2, 0x82, 0xAC}, 2, -1, 0, -1, 0, -1},
        {"utf8 sequence then stray", utf8(), {0x41, 0xC3, 0xA9, 0x80}, 4, -1, 0, 1, 0xE9, 1},
        {"utf8 only continuations", utf8(), {0x80, 0xBF}, 2, -1, 0, -1, 0, -1},
        {"utf8 invalid lead skipped", utf8(), {0x41, 0xFF}, 2, -1, 0, 0, 0x41, 0},
        {"utf8 at start", utf8(), {0x41}, 0, -1, 0, -1, 0, -1},
        {"utf8 past len", utf8(), {0x41}, 2, -1, 0, -1, 0, -1},
        {"utf16 plain", utf16(), units16({0x0041, 0x20AC}), 4, 2, 0x20AC, 2, 0x20AC, 2},
        {"utf16 pair", utf16(), units16({0xD83D, 0xDE00}), 4, 0, 0x1F600, 0, 0x1F600, 0},
        {"utf16 after lone high", utf16(), units16({0xD83D}), 2, -1, 0, -1, 0, 0},
        {"utf16 lone low", utf16(), units16({0x0041, 0xDE00}), 4, -1, 0, 0, 0x41, 0},
        {"utf16 pair straddling pos", utf16(), units16({0xD83D, 0xDE00}), 2, -1, 0, 0, 0x1F600, 0},
        {"utf16 high at pos end of buffer", utf16(), units16({0x0041, 0xD83D}), 4, -1, 0, 0, 0x41, 2},
        {"utf16 odd pos", utf16(), {0x41, 0x00, 0x42}, 3, 1, 0x4200, 1, 0x4200, 1},
        {"utf16 one byte", utf16(), {0x41}, 1, -1, 0, -1, 0, -1},
        {"utf32 unit", utf32(), {1, 0, 0, 0, 2, 0, 0}, 7, 3, 0x200, 3, 0x200, 3},
        {"utf32 too close to start", utf32(), {1, 0, 0, 0}, 3, -1, 0, -1, 0, -1},
        {"latin1 byte", latin1(), {0x41, 0xE9}, 2, 1, 0xE9, 1, 0xE9, 1},
        {"latin1 at start", latin1(), {0x41}, 0, -1, 0, -1, 0, -1},
    };
    for (const BackwardCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExactBuffer buf(c.bytes);
        uint32_t cp = 0xDEADBEEF;
        EXPECT_EQ(c.encoding->decodeBefore(&cp, buf.get(), buf.len, c.pos), c.before);
        if (c.before != -1) {
            EXPECT_EQ(cp, c.beforeCp);
        }
        cp = 0xDEADBEEF;
        EXPECT_EQ(c.encoding->decodePrev(&cp, buf.get(), buf.len, c.pos), c.prev);
        if (c.prev != -1) {
            EXPECT_EQ(cp, c.prevCp);
        }
        EXPECT_EQ(c.encoding->getPrevCharStart(buf.get(), buf.len, c.pos), c.prevStart);
    }
}

// ------------------------------------------------------------------------------------------
// Counting, offsets and character starts.

struct LayoutCase {
    const char* what;
    P<ICharEncoding> encoding;
    Bytes bytes;
    std::vector<int> offsets;  // getCharOffset(n) for n = 0, 1, ...; the last entry is -1
    std::vector<int> starts;   // findCharStart(pos) for pos = 0 .. len
    int count;                 // countChars from 0
};

TEST(CharEncoding, CountsCharactersAndFindsTheirOffsets) {
    // An offset is the position reached after n decoded characters, not the start of the next
    // valid one. For 41 FF C3 A9 42, n=1 gives 1, where the bad FF lies, and n=2 gives 4.
    // findCharStart does skip: positions 1 and 2 both give 2. In UTF-16 it tries each position as
    // it stands, so in 41 00 00 DE 42 00 position 3 is itself a start, as DE 42 reads as 0x42DE.
    const LayoutCase cases[] = {
        {"utf8 mixed", utf8(), {0x41, 0xFF, 0xC3, 0xA9, 0x42}, {0, 1, 4, 5, -1}, {0, 2, 2, 4, 4, -1}, 3},
        {"utf8 41 FF 42", utf8(), {0x41, 0xFF, 0x42}, {0, 1, 3, -1}, {0, 2, 2, -1}, 2},
        {"utf8 truncated tail", utf8(), {0x41, 0xE2, 0x82}, {0, 1, -1}, {0, -1, -1, -1}, 1},
        {"utf8 empty", utf8(), {}, {0, -1}, {-1}, 0},
        {"utf16 lone low between", utf16(), units16({0x0041, 0xDE00, 0x0042}), {0, 2, 6, -1}, {0, 1, 4, 3, 4, -1, -1}, 2},
        {"utf16 odd length", utf16(), {0x41, 0x00, 0x42}, {0, 2, -1}, {0, 1, -1, -1}, 1},
        {"utf32 seven bytes", utf32(), {1, 0, 0, 0, 2, 0, 0}, {0, 4, -1}, {0, 1, 2, 3, -1, -1, -1, -1}, 1},
        {"latin1", latin1(), {0x41, 0xFF}, {0, 1, 2, -1}, {0, 1, -1}, 2},
        {"codepage escapes count", codePage(), {0x41, 0xFF, 0xC3, 0xA9, 0xC3}, {0, 1, 2, 4, 5, -1}, {0, 1, 2, 3, 4, -1}, 4},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExactBuffer buf(c.bytes);
        // The last n asks for one character more than the text has, which must yield -1, while n
        // equal to the character count still yields an offset.
        for (size_t n = 0; n < c.offsets.size(); ++n)
            EXPECT_EQ(c.encoding->getCharOffset(buf.get(), buf.len, int(n)), c.offsets[n]) << "n=" << n;
        for (size_t pos = 0; pos < c.starts.size(); ++pos)
            EXPECT_EQ(c.encoding->findCharStart(buf.get(), buf.len, int(pos)), c.starts[pos]) << "pos=" << pos;
        EXPECT_EQ(c.encoding->countChars(buf.get(), buf.len, 0), c.count);
        // Starting at the very end is valid input and counts nothing, also for the empty row where
        // that end is 0.
        EXPECT_EQ(c.encoding->countChars(buf.get(), buf.len, buf.len), 0);
    }
}

// getTerminatedSize receives no length and relies on a zero unit being present. It returns the
// bytes before that unit, not a number of characters.
TEST(CharEncoding, TerminatedSizeStopsAtTheFirstZeroUnit) {
    // The 42 after the zero would raise the result from 3 to 5 if the search ran past the
    // terminator.
    const Bytes narrow = {0x41, 0xC3, 0xA9, 0x00, 0x42};
    // The two adjacent zeros at offsets 1 and 2 belong to different units. A search by bytes, or
    // at odd offsets, would stop there instead of at 4.
    const Bytes wide = {0x41, 0x00, 0x00, 0x01, 0x00, 0x00};  // 0x0041, 0x0100, then zero
    // Offsets 1 to 3 are zero but are part of the first unit; only the four zeros from offset 4
    // end the text.
    const Bytes wide32 = {0x41, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(utf8()->getTerminatedSize(narrow.data()), 3);
    EXPECT_EQ(latin1()->getTerminatedSize(narrow.data()), 3);
    EXPECT_EQ(codePage()->getTerminatedSize(narrow.data()), 3);
    EXPECT_EQ(utf16()->getTerminatedSize(wide.data()), 4);
    EXPECT_EQ(utf32()->getTerminatedSize(wide32.data()), 4);
}

// ------------------------------------------------------------------------------------------
// Encoding: what is written, how much room it needs and what is refused.

struct EncodeCase {
    const char* what;
    P<ICharEncoding> encoding;
    uint32_t cp;
    // Bytes available from pos on, not the length passed to encode, which is pos + room.
    int room;
    Bytes written;  // empty: nothing written, pos returned
    // Does not depend on room: the euro sign in UTF-8 reports 3 even when only 2 bytes are free.
    int encodedSize;
};

TEST(CharEncoding, EncodesWithinTheRoomLeftAndRefusesWhatItCannotHold) {
    // Surrogates separate the encodings: UTF-8 writes 0xD800 as ED A0 80, UTF-16 refuses it, and
    // the code page takes only 0xDC80 to 0xDCFF, each as a single raw byte. The UTF-16 pair for
    // 0x1F600 comes from 0xF600 after subtracting 0x10000: the upper bits 0x3D give D83D, the
    // lower ten 0x200 give DE00, stored as 3D D8 00 DE.
    const EncodeCase cases[] = {
        {"utf8 ascii", utf8(), 0x41, 1, {0x41}, 1},
        {"utf8 two", utf8(), 0xE9, 2, {0xC3, 0xA9}, 2},
        {"utf8 euro", utf8(), 0x20AC, 3, {0xE2, 0x82, 0xAC}, 3},
        {"utf8 euro in two bytes", utf8(), 0x20AC, 2, {}, 3},
        {"utf8 surrogate", utf8(), 0xD800, 3, {0xED, 0xA0, 0x80}, 3},
        {"utf8 emoji", utf8(), 0x1F600, 4, {0xF0, 0x9F, 0x98, 0x80}, 4},
        {"utf8 largest", utf8(), 0x10FFFF, 4, {0xF4, 0x8F, 0xBF, 0xBF}, 4},
        {"utf8 beyond", utf8(), 0x110000, 8, {}, 0},
        {"utf8 all ones", utf8(), 0xFFFFFFFF, 8, {}, 0},
        {"utf16 plain", utf16(), 0x20AC, 2, {0xAC, 0x20}, 2},
        {"utf16 plain without room", utf16(), 0x41, 1, {}, 2},
        {"utf16 pair", utf16(), 0x1F600, 4, {0x3D, 0xD8, 0x00, 0xDE}, 4},
        {"utf16 pair in three bytes", utf16(), 0x1F600, 3, {}, 4},
        {"utf16 high surrogate", utf16(), 0xD800, 4, {}, 0},
        {"utf16 low surrogate", utf16(), 0xDC00, 4, {}, 0},
        {"utf16 beyond", utf16(), 0x110000, 4, {}, 0},
        {"utf32 unchecked", utf32(), 0x7FFFFFFF, 4, {0xFF, 0xFF, 0xFF, 0x7F}, 4},
        {"utf32 without room", utf32(), 0x41, 3, {}, 4},
        {"latin1 byte", latin1(), 0xE9, 1, {0xE9}, 1},
        {"latin1 euro", latin1(), 0x20AC, 1, {0x3F}, 1},
        {"latin1 all ones", latin1(), 0xFFFFFFFF, 1, {0x3F}, 1},
        {"latin1 without room", latin1(), 0x41, 0, {}, 1},
        {"codepage euro", codePage(), 0x20AC, 3, {0xE2, 0x82, 0xAC}, 3},
        {"codepage emoji kept", codePage(), 0x1F600, 4, {0xF0, 0x9F, 0x98, 0x80}, 4},
        {"codepage escaped 80", codePage(), 0xDC80, 1, {0x80}, 1},
        {"codepage escaped FF", codePage(), 0xDCFF, 1, {0xFF}, 1},
        {"codepage DC7F", codePage(), 0xDC7F, 4, {}, 0},
        {"codepage DD00", codePage(), 0xDD00, 4, {}, 0},
        {"codepage high surrogate", codePage(), 0xD800, 4, {}, 0},
        {"codepage beyond", codePage(), 0x110000, 8, {}, 0},
        {"codepage without room", codePage(), 0xE9, 1, {}, 2},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int pos = 2;
        // Two filler bytes lie before pos and two beyond the permitted end, so a write outside the
        // granted room shows up in the comparison below.
        Bytes buf(size_t(pos + c.room + 2), 0xEE);
        const int result = c.encoding->encode(c.cp, buf.data(), pos + c.room, pos);
        // A refused or oversized character must return pos itself, not -1 as the decoders do.
        EXPECT_EQ(result, pos + int(c.written.size()));
        EXPECT_EQ(c.encoding->getEncodedSize(c.cp), c.encodedSize);
        // The complete buffer is compared, so a sequence written only in part before running out
        // of room fails too.
        Bytes expected(buf.size(), 0xEE);
        for (size_t i = 0; i < c.written.size(); ++i) expected[size_t(pos) + i] = c.written[i];
        EXPECT_EQ(hex(buf), hex(expected));
    }
}

// ------------------------------------------------------------------------------------------
// Conversion between encodings, following the per-character rule.

TEST(CharEncoding, ConversionDropsWhatTheTargetCannotHold) {
    // The chars column counts what the target kept, which can be fewer than the characters decoded
    // from the source.
    struct Case {
        const char* what;
        P<ICharEncoding> from;
        Bytes src;
        P<ICharEncoding> to;
        Bytes expected;
        int chars;
    };
    // Eleven bytes holding seven characters; only the last one, the euro sign, lies outside
    // Latin-1 and turns into 3F there, so it is replaced and still counted.
    const Bytes gruesse = {0x47, 0x72, 0xC3, 0xBC, 0xC3, 0x9F, 0x65, 0x20, 0xE2, 0x82, 0xAC};
    // The escaped byte FF decodes to 0xDCFF. UTF-16 refuses that value as a lone low surrogate and
    // the character vanishes, while UTF-32 stores any value and keeps it.
    const Case cases[] = {
        {"utf8 to latin1", utf8(), gruesse, latin1(), {0x47, 0x72, 0xFC, 0xDF, 0x65, 0x20, 0x3F}, 7},
        {"utf32 surrogate to utf16", utf32(), units32({0x41, 0xD800, 0x42}), utf16(), units16({0x41, 0x42}), 2},
        {"utf32 surrogate to utf8", utf32(), units32({0xD800}), utf8(), {0xED, 0xA0, 0x80}, 1},
        {"utf32 beyond to utf8", utf32(), units32({0x110000, 0x41}), utf8(), {0x41}, 1},
        {"utf32 beyond to codepage", utf32(), units32({0x110000, 0x1F600}), codePage(), {0xF0, 0x9F, 0x98, 0x80}, 1},
        {"utf8 skips invalid", utf8(), {0x41, 0xFF, 0x42}, utf16(), units16({0x41, 0x42}), 2},
        {"codepage bytes through utf16", codePage(), {0x41, 0xFF}, utf16(), units16({0x41}), 1},
        {"codepage bytes through utf32", codePage(), {0x41, 0xFF}, utf32(), units32({0x41, 0xDCFF}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Converted out = convert(*c.from, c.src, *c.to);
        EXPECT_EQ(hex(out.bytes), hex(c.expected));
        EXPECT_EQ(out.chars, c.chars);
    }
}

// ------------------------------------------------------------------------------------------
// Batched decoding and the positions it records.

TEST(CharEncoding, DecodeForwardRecordsWhereEachSearchBegan) {
    // The expected result is the position after the last character decoded, or pos itself if there
    // was none.
    struct Case {
        const char* what;
        P<ICharEncoding> encoding;
        Bytes bytes;
        int pos;
        int max;
        int result;
        std::vector<uint32_t> cps;
        std::vector<int> positions;  // includes the failing attempt when the text ran out
    };
    // In "utf8 all" the second search begins at 1, on the bad FF, though its character lies at 2,
    // and a fourth search at 5 fails yet is recorded. With max 2 the call stops without another
    // attempt, so there are just two positions and the result is 3.
    const Case cases[] = {
        {"utf8 all", utf8(), {0x41, 0xFF, 0x42, 0xC3, 0xA9}, 0, 10, 5, {0x41, 0x42, 0xE9}, {0, 1, 3, 5}},
        {"utf8 stops at max", utf8(), {0x41, 0xFF, 0x42, 0xC3, 0xA9}, 0, 2, 3, {0x41, 0x42}, {0, 1}},
        {"utf8 only invalid", utf8(), {0xFF, 0x80}, 0, 4, 0, {}, {0}},
        {"utf8 max zero", utf8(), {0x41}, 0, 0, 0, {}, {}},
        {"utf16 skips lone low", utf16(), units16({0xDE00, 0x41}), 0, 4, 4, {0x41}, {0, 4}},
        {"latin1 from middle", latin1(), {0x41, 0x42, 0x43}, 1, 5, 3, {0x42, 0x43}, {1, 2, 3}},
        {"codepage escapes", codePage(), {0xFF, 0xC3, 0xA9}, 0, 5, 3, {0xDCFF, 0xE9}, {0, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExactBuffer buf(c.bytes);
        // At least one element is allocated so that data() is a real pointer in the row with max
        // 0.
        std::vector<uint32_t> cps(size_t(c.max > 0 ? c.max : 1), 0);
        std::vector<int> positions(size_t(c.max > 0 ? c.max : 1), -7);
        // Starts at an impossible value, so a call that never stores the count is noticed.
        int count = -1;
        EXPECT_EQ(c.encoding->decodeForward(cps.data(), c.max, &count, buf.get(), buf.len, c.pos, positions.data()),
                  c.result);
        // Fatal, because the count sizes the vector that is compared next.
        ASSERT_EQ(count, int(c.cps.size()));
        cps.resize(size_t(count));
        EXPECT_EQ(cps, c.cps);
        // Cut to the expected length rather than to count, since a failed last search leaves one
        // entry more than there are characters.
        positions.resize(c.positions.size());
        EXPECT_EQ(positions, c.positions);
        // Without positions the result is the same.
        int again = -1;
        EXPECT_EQ(c.encoding->decodeForward(cps.data(), c.max, &again, buf.get(), buf.len, c.pos, nullptr),
                  c.result);
        EXPECT_EQ(again, count);
    }
}

// Unlike the forward call, the positions here are the starts of the characters themselves, and a
// failed last search adds no entry.
TEST(CharEncoding, DecodeBackwardGivesLastFirstWithEachStart) {
    struct Case {
        const char* what;
        P<ICharEncoding> encoding;
        Bytes bytes;
        int pos;
        int max;
        int result;
        std::vector<uint32_t> cps;
        std::vector<int> positions;
    };
    // From 5 in 41 FF 42 C3 A9 the call yields E9 at 3, 42 at 2, then passes over FF and yields 41
    // at 0. The result is the start of the last character delivered, or the unchanged pos if
    // nothing was found, as with a stray 80 before position 1.
    const Case cases[] = {
        {"utf8 all", utf8(), {0x41, 0xFF, 0x42, 0xC3, 0xA9}, 5, 10, 0, {0xE9, 0x42, 0x41}, {3, 2, 0}},
        {"utf8 stops at max", utf8(), {0x41, 0xFF, 0x42, 0xC3, 0xA9}, 5, 2, 2, {0xE9, 0x42}, {3, 2}},
        {"utf8 nothing before", utf8(), {0x80, 0x41}, 1, 3, 1, {}, {}},
        {"utf16 pair and plain", utf16(), units16({0x41, 0xD83D, 0xDE00}), 6, 5, 0, {0x1F600, 0x41}, {2, 0}},
        {"utf32", utf32(), units32({1, 2}), 8, 5, 0, {2, 1}, {4, 0}},
        {"max zero", latin1(), {0x41}, 1, 0, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExactBuffer buf(c.bytes);
        std::vector<uint32_t> cps(size_t(c.max > 0 ? c.max : 1), 0);
        std::vector<int> positions(size_t(c.max > 0 ? c.max : 1), -7);
        int count = -1;
        EXPECT_EQ(
            c.encoding->decodeBackward(cps.data(), c.max, &count, buf.get(), buf.len, c.pos, positions.data()),
            c.result);
        ASSERT_EQ(count, int(c.cps.size()));
        cps.resize(size_t(count));
        positions.resize(size_t(count));
        EXPECT_EQ(cps, c.cps);
        EXPECT_EQ(positions, c.positions);
    }
}

// ------------------------------------------------------------------------------------------
// The code page: UTF-8 with byte escapes, forwards only.

TEST(CodePageEncoding, EveryByteIsCoveredAndRoundTripsExactly) {
    // The fixed seed makes each run produce the same inputs, so a failure can be repeated.
    std::mt19937 rng(1234);
    const P<CCPCharEncoding> cp = codePage();
    for (int round = 0; round < 2000; ++round) {
        Bytes src(size_t(rng() % 24));
        for (auto& b : src) {
            // Bias towards bytes that build (and break) multi-byte sequences.
            const uint32_t r = rng();
            // One third continuations 80 to BF, one third C0 to FF, which includes leads that are
            // never valid, and one third arbitrary bytes. The choice uses the whole number and the
            // value its higher bits.
            b = r % 3 == 0 ? uint8_t(0x80 | (r >> 8) % 0x40) : r % 3 == 1 ? uint8_t(0xC0 | (r >> 8) % 0x40) : uint8_t(r >> 8);
        }
        ExactBuffer buf(src);
        // Positions inside a valid sequence count as well: a continuation byte taken on its own is
        // an escape of size 1, so no position is without a character.
        for (int pos = 0; pos < buf.len; ++pos) ASSERT_GE(cp->getCharSize(buf.get(), buf.len, pos), 1);
        // Decode everything, encode it again: the same bytes come back.
        std::vector<uint32_t> cps(src.size() + 1);
        int count = 0;
        // There is one slot more than there are bytes, and a character uses at least one byte, so
        // max cannot stop the call early and the end must be the buffer's length.
        ASSERT_EQ(cp->decodeForward(cps.data(), int(cps.size()), &count, buf.get(), buf.len, 0, nullptr), buf.len);
        EXPECT_EQ(count, cp->countChars(buf.get(), buf.len, 0));
        // The spare bytes keep lack of room from being a reason for refusal; output that is too
        // long then appears as a mismatch below.
        Bytes back(src.size() + 4, 0);
        int pos = 0;
        for (int i = 0; i < count; ++i) {
            const int next = cp->encode(cps[size_t(i)], back.data(), int(back.size()), pos);
            ASSERT_EQ(next - pos, cp->getEncodedSize(cps[size_t(i)]));
            // Escapes such as 0xDCFF must be accepted by encode; a refusal returns pos and would
            // silently lose a byte.
            ASSERT_GT(next, pos) << std::hex << cps[size_t(i)];
            pos = next;
        }
        back.resize(size_t(pos));
        // This exactness depends on the decoder escaping surrogate forms. If ED B2 80 were decoded
        // as one character it would be 0xDC80, which encodes to the single byte 80; as three
        // escapes it comes back unchanged.
        ASSERT_EQ(hex(back), hex(src));
    }
}

// The calls must throw even for plain ASCII, where stepping back would be unambiguous. Callers are
// expected to ask canDecodeBackwards first, as the random test does.
TEST(CodePageEncoding, BackwardOperationsAreNotAvailable) {
    const P<CCPCharEncoding> cp = codePage();
    const Bytes bytes = {0x41, 0x42};
    uint32_t c = 0;
    uint32_t cps[4];
    int positions[4];
    int count = -1;
    EXPECT_FALSE(cp->canDecodeBackwards());
    EXPECT_THROW(cp->decodePrev(&c, bytes.data(), 2, 2), CMethodNotImplementedError);
    EXPECT_THROW(cp->decodeBefore(&c, bytes.data(), 2, 2), CMethodNotImplementedError);
    EXPECT_THROW(cp->getPrevCharStart(bytes.data(), 2, 2), CMethodNotImplementedError);
    EXPECT_THROW(cp->decodeBackward(cps, 4, &count, bytes.data(), 2, 2, positions), CMethodNotImplementedError);
    // EXPECT_THROW does not expose the exception object, so the call is repeated here to look at
    // its content.
    try {
        cp->decodePrev(&c, bytes.data(), 2, 2);
    } catch (const CMethodNotImplementedError& e) {
        EXPECT_TRUE(e.getMethodName().isEmpty());
    }
}

// ------------------------------------------------------------------------------------------
// Random bytes into every operation of every encoding: results stay consistent, and (under
// AddressSanitizer) nothing is read outside [0, len).

void checkEncodingOnRandomBytes(const ICharEncoding& e, std::mt19937& rng) {
    const bool backwards = e.canDecodeBackwards();
    for (int round = 0; round < 400; ++round) {
        // At most 18 bytes, so at most 18 characters plus one failed search, which keeps the
        // 32-entry arrays below from ever limiting a batch.
        Bytes src(size_t(rng() % 19));
        for (auto& b : src) {
            const uint32_t r = rng();
            // Mostly bytes that matter to the decoders: leads, continuations, surrogate halves, zero.
            const uint8_t pool[] = {0x00, 0x41, 0x7F, 0x80, 0xBF, 0xC2, 0xC3, 0xDF, 0xE0, 0xED, 0xEF,
                                    0xF0, 0xF4, 0xF8, 0xFF, 0xD8, 0xDB, 0xDC, 0xDF, 0x3D, 0x9F};
            // A quarter of the bytes are arbitrary; the rest come from the pool, whose element
            // size of one byte makes sizeof its length.
            b = r % 4 == 0 ? uint8_t(r >> 8) : pool[(r >> 8) % sizeof pool];
        }
        ExactBuffer buf(src);
        const uint8_t* p = buf.get();
        const int len = buf.len;
        // Runs from two before the start to two past the end, since positions outside the buffer
        // are legal arguments that must be answered without reading.
        for (int pos = -2; pos <= len + 2; ++pos) {
            uint32_t cp;
            const int at = e.decodeAt(&cp, p, len, pos);
            const int size = e.getCharSize(p, len, pos);
            ASSERT_TRUE(at == -1 || (at > pos && at <= len && pos >= 0));
            ASSERT_EQ(size, at == -1 ? -1 : at - pos);
            const int next = e.decodeNext(&cp, p, len, pos);
            ASSERT_TRUE(next == -1 || (next > pos && next <= len));
            const int start = e.findCharStart(p, len, pos);
            ASSERT_TRUE(start == -1 || (start >= pos && start < len));
            if (start != -1) {
                ASSERT_NE(e.getCharSize(p, len, start), -1);
            }
            // The search that decodes and the search that only locates must agree on whether a
            // character remains.
            ASSERT_EQ(next == -1, start == -1);
            const int n = e.countChars(p, len, pos);
            ASSERT_GE(n, 0);

            uint32_t cps[32];
            int positions[32];
            int count = -1;
            const int fwd = e.decodeForward(cps, 32, &count, p, len, pos, positions);
            // Counting and batched decoding are held to the same number only for positions within
            // the buffer, the end included.
            if (pos >= 0 && pos <= len) {
                ASSERT_EQ(count, n);
            }
            ASSERT_TRUE(count >= 0 && count <= 32);
            // Each search begins where the previous character ended, so the recorded positions
            // must strictly rise.
            for (int i = 1; i < count; ++i) ASSERT_GT(positions[i], positions[i - 1]);
            ASSERT_TRUE(fwd == pos || (fwd > pos && fwd <= len));

            // The code page throws from these operations, which would end the test.
            if (backwards) {
                const int before = e.decodeBefore(&cp, p, len, pos);
                ASSERT_TRUE(before == -1 || (before >= 0 && before < pos && pos <= len));
                const int prev = e.decodePrev(&cp, p, len, pos);
                ASSERT_TRUE(prev == -1 || (prev >= 0 && prev < pos));
                const int prevStart = e.getPrevCharStart(p, len, pos);
                ASSERT_TRUE(prevStart == -1 || (prevStart >= 0 && prevStart < pos));
                // A character ending exactly at pos is also the nearest one before it. The reverse
                // does not hold, because decodePrev may have skipped invalid bytes.
                if (before != -1) {
                    ASSERT_EQ(before, prev);
                }
                const int bwd = e.decodeBackward(cps, 32, &count, p, len, pos, positions);
                ASSERT_TRUE(count >= 0 && count <= 32);
                for (int i = 1; i < count; ++i) ASSERT_LT(positions[i], positions[i - 1]);
                ASSERT_TRUE(bwd == pos || (bwd >= 0 && bwd < pos));
            }
        }
        // Goes up to one more than the number of bytes, which is more characters than the buffer
        // can hold; an offset equal to len is still valid.
        for (int n = 0; n <= len + 1; ++n) {
            const int off = e.getCharOffset(p, len, n);
            ASSERT_TRUE(off == -1 || (off >= 0 && off <= len));
        }
    }
}

// Ties encode, getEncodedSize and decodeAt together: a value is written whole or not at all, the
// announced size decides which, and what was written reads back as the same value.
void checkEncodeOnRandomValues(const ICharEncoding& e, std::mt19937& rng) {
    for (int round = 0; round < 3000; ++round) {
        uint32_t cp = rng();
        // Plain modulo on 32 random bits would rarely hit small values, so rounds rotate through
        // ASCII, 16-bit values, 0xD700 to 0xDFFF around the surrogates, values just across
        // 0x10FFFF, and the full range.
        switch (round % 5) {
            case 0: cp %= 0x80; break;
            case 1: cp %= 0x10000; break;
            case 2: cp = 0xD700 + cp % 0x900; break;
            case 3: cp %= 0x120000; break;
            default: break;
        }
        // 0 to 5 bytes, which covers too little, exact and surplus room for characters of up to 4
        // bytes.
        const int room = int(rng() % 6);
        const int pos = int(rng() % 3);
        // The allocation ends where the permitted room ends, so AddressSanitizer also catches a
        // write past it. The filler EE is no continuation byte, so an escaped lead such as C3
        // followed by it still decodes as a lone byte.
        ExactBuffer buf(Bytes(size_t(pos + room), 0xEE));
        // Taken from data directly because get() gives a const pointer, and null when the buffer
        // is empty.
        uint8_t* p = buf.data.get();
        const int len = buf.len;
        const int size = e.getEncodedSize(cp);
        const int end = e.encode(cp, p, len, pos);
        ASSERT_TRUE(end == pos || end == pos + size) << std::hex << cp;
        // The size > 0 test on the left is needed because a refused value has size 0, which makes
        // end equal to pos + size although nothing was written.
        ASSERT_EQ(end == pos + size && size > 0, size > 0 && size <= room) << std::hex << cp;
        // UTF-32 stores any value and Latin-1 substitutes, so only the other three must refuse
        // what lies beyond the last code point.
        if (cp > 0x10FFFF && e.getId() != kEncodingUTF32 && e.getId() != kEncodingLatin1) {
            ASSERT_EQ(size, 0);
        }
        // Latin-1 is left out since its 3F no longer tells which character it replaced.
        if (end > pos && e.getId() != kEncodingLatin1) {
            uint32_t back = 0;
            ASSERT_EQ(e.decodeAt(&back, p, len, pos), end) << std::hex << cp;
            ASSERT_EQ(back, cp);
        }
    }
}

// One generator runs through all encodings, so each sees different data, still the same in every
// run. The trace names the encoding, as the helpers' own messages do not.
TEST(CharEncoding, RandomBytesNeverLeadOutsideTheBuffer) {
    std::mt19937 rng(20240601);
    for (const P<ICharEncoding>& e : allEncodings()) {
        SCOPED_TRACE(e->getName());
        checkEncodingOnRandomBytes(*e, rng);
        checkEncodeOnRandomValues(*e, rng);
    }
}

}  // namespace
