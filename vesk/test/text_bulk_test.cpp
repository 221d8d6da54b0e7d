// The whole-text paths of the encodings and strings against the per-character rules they stand for,
// on every kernel path: runs that cross the 16- and 32-byte blocks, invalid bytes at every offset of a
// block, surrogate pairs split across a block end, and needles at the very end of the haystack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vesk/CharEncoding.h"
#include "vesk/String.h"
#include "vesk/TextBulk.h"

using namespace vesk;

namespace {

using Bytes = std::vector<uint8_t>;

// One object for each id, built on first use and shared by the tests. An id without a case of its
// own falls to the code page, so an encoding added to kIds also needs a case here or it is tested
// as the wrong one.
const ICharEncoding& encoding(uint32_t id) {
    static CUTF8CharEncoding utf8;
    static CUTF16CharEncoding utf16;
    static CUTF32CharEncoding utf32;
    static CLatin1CharEncoding latin1;
    static CCPCharEncoding codePage;
    switch (id) {
        case kEncodingUTF8: return utf8;
        case kEncodingUTF16: return utf16;
        case kEncodingUTF32: return utf32;
        case kEncodingLatin1: return latin1;
        default: return codePage;
    }
}

const uint32_t kIds[] = {kEncodingUTF8, kEncodingUTF16, kEncodingUTF32, kEncodingLatin1, kEncodingCodePage};

// kernelSet answers null for a path it does not offer, and that path is left out. The tests
// therefore cover the paths available where they run, and their messages name the kernel set that
// failed.
std::vector<const textkernels::SKernels*> paths() {
    std::vector<const textkernels::SKernels*> out;
    for (auto p : {textkernels::EPath::Scalar, textkernels::EPath::Sse2, textkernels::EPath::Avx2})
        if (const textkernels::SKernels* k = textkernels::kernelSet(p)) out.push_back(k);
    return out;
}

// A heap copy of exactly the bytes, so that AddressSanitizer sees any read past the end.
struct Exact {
    explicit Exact(const Bytes& b) : data(new uint8_t[b.size() + 1]), len(int(b.size())) {
        std::memcpy(data.get(), b.data(), b.size());
    }
    std::unique_ptr<uint8_t[]> data;
    int len;
};

// chars counts the characters written, not those read: a character that the target cannot hold
// adds neither bytes nor count.
struct Converted {
    Bytes bytes;
    int chars = 0;
};

// The conversion rule, one character at a time.
Converted reference(uint32_t from, const Bytes& src, uint32_t to) {
    const ICharEncoding& d = encoding(from);
    const ICharEncoding& e = encoding(to);
    Converted out;
    uint32_t cp;
    // The position is assigned inside the condition, so the loop needs no step of its own.
    // Whatever decodeNext does at invalid bytes becomes the expected result of the conversion, so
    // the bulk code is held to the same treatment.
    for (int pos = 0; (pos = d.decodeNext(&cp, src.data(), int(src.size()), pos)) != -1;) {
        const int n = e.getEncodedSize(cp);
        // A size of 0 means that the target has no form for the character, such as a code-page
        // escape on its way to UTF-16. It is dropped without a replacement.
        if (n == 0) continue;
        const size_t at = out.bytes.size();
        out.bytes.resize(at + size_t(n));
        // encode gets the whole buffer size and the place to write at, so the buffer has to be
        // grown by n before the call.
        e.encode(cp, out.bytes.data(), int(out.bytes.size()), int(at));
        ++out.chars;
    }
    return out;
}

Bytes encoded(uint32_t id, const std::vector<uint32_t>& cps) {
    const ICharEncoding& e = encoding(id);
    Bytes out;
    for (uint32_t c : cps) {
        const int n = e.getEncodedSize(c);
        // Characters without a form in this encoding are left out, so the same list of code points
        // may give a shorter text in one encoding than in another.
        if (n == 0) continue;
        const size_t at = out.size();
        out.resize(at + size_t(n));
        e.encode(c, out.data(), int(out.size()), int(at));
    }
    return out;
}

// ASCII runs of every length up to 70 between characters of every UTF-8 length.
std::vector<std::vector<uint32_t>> runTexts() {
    // In UTF-8 these take 2, 2, 3, 4, 3 and 3 bytes. 0xDC85 is no character but lies where the
    // code page puts its escapes, 0xDC00 plus the byte.
    const uint32_t others[] = {0xE9, 0x3B1, 0x65E5, 0x1F600, 0xDC85, 0xFFFD};
    std::vector<std::vector<uint32_t>> out;
    for (int run = 0; run <= 70; ++run)
        for (uint32_t other : others) {
            // Each text is 71 code points long: run letters, the other character, then 70 - run
            // letters. Only the place of the other character moves, from 0 to 70. Lower case
            // before it and upper case after it make a shifted or repeated block show in the
            // result.
            std::vector<uint32_t> t;
            for (int i = 0; i < run; ++i) t.push_back(uint32_t('a' + i % 26));
            t.push_back(other);
            for (int i = 0; i < 70 - run; ++i) t.push_back(uint32_t('A' + i % 26));
            out.push_back(t);
        }
    return out;
}

// 64 bytes of ASCII in the given encoding with a bad piece, or one just inside the valid ranges, put in
// at offset.
std::vector<Bytes> invalidTexts(uint32_t id) {
    std::vector<Bytes> out;
    // Pieces go in at whole units, so the offset steps by the unit and the text before the piece
    // stays aligned. 64 / unit letters make 64 bytes in each encoding.
    const int unit = id == kEncodingUTF16 ? 2 : id == kEncodingUTF32 ? 4 : 1;
    std::vector<Bytes> bad;
    if (id == kEncodingUTF16) {
        // Little-endian units: a lone high surrogate, a lone low one, a high one followed by 'A'
        // instead of its partner, and a single byte. That byte moves all later units by one and
        // leaves the text with an odd length.
        bad = {{0x00, 0xD8}, {0x00, 0xDC}, {0x3D, 0xD8, 0x41, 0x00}, {0x41}};
    } else if (id == kEncodingUTF32) {
        // The first piece is 0x110000, one past the last code point. The second is half a unit:
        // the next four bytes then read as 0x00610041, which is out of range, and two bytes are
        // left over at the end.
        bad = {{0x00, 0x00, 0x11, 0x00}, {0x41, 0x00}};
    } else {
        // Lone bytes, cut sequences, overlong forms, surrogates and values above 0x10FFFF. The
        // last four are valid and sit on the edges of the ranges: U+0800, U+10FFFF, U+10000 and
        // U+FFFF. C3 A9 A9 is a whole character followed by a stray continuation byte. Latin-1 and
        // the code page get the same bytes under their own rules.
        bad = {{0xFF}, {0x80}, {0xC3}, {0xE2, 0x82}, {0xED, 0xA0, 0x80}, {0xF0, 0x9F, 0x98}, {0xC0, 0x80},
               {0xC1, 0xBF}, {0xE0, 0x9F, 0xBF}, {0xF0, 0x8F, 0xBF, 0xBF}, {0xF4, 0x90, 0x80, 0x80},
               {0xF5, 0x80, 0x80, 0x80}, {0xF8, 0x88, 0x80, 0x80, 0x80}, {0xC3, 0xA9, 0xA9}, {0xED, 0xBF, 0xBF},
               {0xE0, 0xA0, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF}, {0xF0, 0x90, 0x80, 0x80}, {0xEF, 0xBF, 0xBF}};
    }
    for (const Bytes& piece : bad)
        for (int offset = 0; offset < 64; offset += unit) {
            std::vector<uint32_t> ascii;
            for (int i = 0; i < 64 / unit; ++i) ascii.push_back(uint32_t('a' + i % 26));
            Bytes t = encoded(id, ascii);
            // The piece goes in before an existing unit, never after the last one, so a cut
            // sequence here always meets a letter. Sequences cut off by the end of the text come
            // from splitPairs and from the prefixes the tests take.
            t.insert(t.begin() + offset, piece.begin(), piece.end());
            out.push_back(t);
        }
    return out;
}

// UTF-16 text with a surrogate pair on either side of each block edge.
std::vector<Bytes> splitPairs() {
    std::vector<Bytes> out;
    // The counts are in units of two bytes. With 7 units in front, the pair fills bytes 14 to 17
    // and straddles the edge at 16; with 15 it straddles 32 and with 31 it straddles 64. The
    // neighbouring counts put the pair wholly before or after the edge.
    for (int at : {6, 7, 8, 14, 15, 16, 30, 31, 32, 33}) {
        std::vector<uint32_t> t;
        for (int i = 0; i < at; ++i) t.push_back('x');
        t.push_back(0x1F600);
        for (int i = 0; i < 40; ++i) t.push_back('y');
        out.push_back(encoded(kEncodingUTF16, t));
        // The same pair cut in two: a lone high surrogate at the block end.
        Bytes cut = out.back();
        // Keeps the x units and the first half of the pair. For at = 7 that is 16 bytes, so the
        // text ends exactly with the block and the missing low surrogate would lie beyond the
        // buffer.
        cut.resize(size_t(at) * 2 + 2);
        out.push_back(cut);
    }
    return out;
}

// Each text travels with the id it is encoded in. The split pairs are added for UTF-16 alone, as
// the other encodings have no surrogate pairs to cut.
std::vector<std::pair<uint32_t, Bytes>> allTexts() {
    std::vector<std::pair<uint32_t, Bytes>> out;
    for (uint32_t id : kIds) {
        for (const auto& t : runTexts()) out.emplace_back(id, encoded(id, t));
        for (const Bytes& t : invalidTexts(id)) out.emplace_back(id, t);
    }
    for (const Bytes& t : splitPairs()) out.emplace_back(kEncodingUTF16, t);
    return out;
}

}  // namespace

TEST(TextBulk, ConversionOnEveryPathFollowsTheCharacterRule) {
    const auto texts = allTexts();
    for (const auto* k : paths())
        for (const auto& [from, text] : texts)
            for (uint32_t to : kIds) {
                const Exact src(text);
                textbulk::SConverted out;
                // The target may equal the source. Even then the expected result is decoded and
                // encoded again, so a plain copy of the bytes would fail on texts with invalid
                // ones.
                ASSERT_TRUE(textbulk::convert(from, src.data.get(), src.len, to, out, *k));
                // The caller owns the converted buffer. It is taken over before the next
                // assertion, because a failing ASSERT returns from the test at once.
                std::unique_ptr<uint8_t[]> owned(out.bytes);
                const Converted want = reference(from, text, to);
                ASSERT_EQ(Bytes(out.bytes, out.bytes + out.byteLength), want.bytes)
                    << k->name << " " << encoding(from).getName() << " -> " << encoding(to).getName();
                ASSERT_EQ(out.chars, want.chars);
                // Terminated by a zero unit of the target.
                const int t = encoding(to).getEncodedSize(0);
                for (int i = 0; i < t; ++i) ASSERT_EQ(out.bytes[out.byteLength + i], 0);
            }
    // Appending the UTF-8 form, short texts and long ones.
    for (const auto& [from, text] : texts)
        for (size_t copies : {1, 20}) {
            Bytes longer;
            // The end of one copy can join with the start of the next and decode differently than
            // it did alone. The expected value is therefore worked out from the joined bytes, not
            // by repeating the result for one copy.
            for (size_t i = 0; i < copies; ++i) longer.insert(longer.end(), text.begin(), text.end());
            const Exact src(longer);
            // Text that is already there shows whether the call appends or overwrites.
            std::string out = "kept";
            ASSERT_TRUE(textbulk::appendUTF8(from, src.data.get(), src.len, out));
            const Bytes want = reference(from, longer, kEncodingUTF8).bytes;
            ASSERT_EQ(out, "kept" + std::string(want.begin(), want.end()));
        }
}

TEST(TextBulk, CountingAndOffsetsFollowTheCharacterWalk) {
    for (const auto& [id, text] : allTexts()) {
        const ICharEncoding& e = encoding(id);
        const Exact src(text);
        std::vector<int> ends;  // where decodeNext leaves each character
        uint32_t cp;
        for (int pos = 0; (pos = e.decodeNext(&cp, src.data.get(), src.len, pos)) != -1;) ends.push_back(pos);
        ASSERT_EQ(e.countChars(src.data.get(), src.len, 0), int(ends.size())) << e.getName();
        for (int n = 0; n <= int(ends.size()) + 1; ++n) {
            // The offset for n is where the n-th character ends, 0 for none and -1 past the last.
            // For 'a', 0xE9 in UTF-8 the ends are 1 and 3, so n = 0, 1, 2, 3 gives 0, 1, 3, -1.
            // Invalid bytes after a character are not included in its offset.
            const int want = n == 0 ? 0 : n <= int(ends.size()) ? ends[size_t(n - 1)] : -1;
            ASSERT_EQ(e.getCharOffset(src.data.get(), src.len, n), want) << e.getName() << " n=" << n;
        }
    }
}

namespace {

// A batch against single steps: step(&cp, pos) answers the next position or -1; forwards a recorded
// position is where the step began, backwards where the character begins.
template <class Step>
void expectBatch(const uint32_t* cps, const int* positions, int count, int end, int max, int start, bool forwards,
                 Step step) {
    // A step that answers -1 leaves pos alone, so a batch that runs out must report the position
    // after its last character, not the end of the buffer. The assertions here leave only this
    // helper; the calling test carries on with its next batch.
    int pos = start, n = 0;
    uint32_t cp;
    for (; n < max; ++n) {
        const int next = step(&cp, pos);
        if (next == -1) break;
        ASSERT_EQ(cps[n], cp);
        // In "a\xFF" "b" read forwards as UTF-8, 'b' is recorded at 1, where its step began,
        // although its byte is at 2.
        ASSERT_EQ(positions[n], forwards ? pos : next);
        pos = next;
    }
    ASSERT_EQ(count, n);
    ASSERT_EQ(end, pos);
}

}  // namespace

TEST(TextBulk, BatchesDecodeAsSingleStepsDo) {
    for (const auto& [id, text] : allTexts()) {
        const ICharEncoding& e = encoding(id);
        const Exact src(text);
        const uint8_t* buf = src.data.get();
        for (int max : {1, 5, 16}) {
            // A step of 3 is a multiple of neither 2 nor 4, so batches also start inside units and
            // in the middle of multi-byte sequences.
            for (int start = 0; start <= src.len; start += 3) {
                uint32_t cps[16];
                int positions[17];
                int count = 0;
                int end = e.decodeForward(cps, max, &count, buf, src.len, start, positions);
                expectBatch(cps, positions, count, end, max, start, true,
                            [&](uint32_t* cp, int pos) { return e.decodeNext(cp, buf, src.len, pos); });
                // An encoding that cannot go backwards has still been checked forwards by this
                // point.
                if (!e.canDecodeBackwards()) continue;
                // Here start is the end of what may be read: the batch takes characters before it,
                // the nearest first. The arrays and the count are used again, which works because
                // the forward batch has already been compared.
                end = e.decodeBackward(cps, max, &count, buf, src.len, start, positions);
                expectBatch(cps, positions, count, end, max, start, false,
                            [&](uint32_t* cp, int pos) { return e.decodePrev(cp, buf, src.len, pos); });
            }
        }
    }
}

TEST(TextBulk, CleanRunsAndByteSearchOnEveryPath) {
    for (const auto* k : paths())
        for (const auto& [id, text] : allTexts()) {
            const ICharEncoding& e = encoding(id);
            const Exact src(text);
            // Taking each prefix also cuts characters in two. For 'a', C3, A9 in UTF-8 the answers
            // for to = 0, 1, 2, 3 are 0, 1, -1, 2.
            for (int to = 0; to <= src.len; ++to) {
                // Clean: decoding from 0 never skips and ends exactly at to.
                int pos = 0, chars = 0;
                uint32_t cp;
                bool clean = true;
                while (pos < to) {
                    // The limit is to, not the length of the text, so bytes beyond the prefix
                    // cannot complete a character that it cuts.
                    const int next = e.decodeAt(&cp, src.data.get(), to, pos);
                    // The code page never fails on a stray byte but decodes it as a one-byte
                    // escape. A single-byte step over 0x80 or above is therefore what marks the
                    // run as not clean.
                    if (next < 0 || (id == kEncodingCodePage && next - pos == 1 && src.data[size_t(pos)] >= 0x80)) {
                        clean = false;
                        break;
                    }
                    pos = next;
                    ++chars;
                }
                ASSERT_EQ(textbulk::cleanCount(id, src.data.get(), 0, to, *k), clean ? chars : -1)
                    << k->name << " " << e.getName() << " to=" << to;
            }
            const int unit = id == kEncodingUTF16 ? 2 : 1;
            if (id == kEncodingUTF32) continue;
            // Needles cut from the text, the last ones ending at its very end.
            for (int length : {1, 2, 3, 8, 9, 24}) {
                const int n = length * unit;
                // at begins about 40 bytes before the last possible place. In a UTF-16 text of odd
                // length it can be odd, so the needle starts inside a unit. The search only looks
                // at whole units and may then rightly answer -1.
                for (int at = std::max(0, src.len - n - 40); at + n <= src.len; at += unit) {
                    // The first match counts, and it may lie before at because the letters repeat
                    // every 26. Plain memcmp at each unit gives the expected place.
                    int naive = -1;
                    for (int i = 0; i + n <= src.len; i += unit)
                        if (std::memcmp(src.data.get() + i, src.data.get() + at, size_t(n)) == 0) {
                            naive = i;
                            break;
                        }
                    ASSERT_EQ(textbulk::findBytes(src.data.get(), 0, src.len, src.data.get() + at, n, unit, *k), naive)
                        << k->name << " at=" << at << " n=" << n;
                }
            }
        }
}

namespace {

std::vector<uint32_t> codePoints(const String& s) {
    std::vector<uint32_t> out;
    IString::Position p = IString::kStart;
    for (int i = 0; i < s.length(); ++i) out.push_back(s->nextChar(p));
    return out;
}

// indexOf by decoded characters, the way the search is defined.
int referenceIndexOf(const std::vector<uint32_t>& hay, const std::vector<uint32_t>& needle, int from) {
    // An empty needle is never found, not even at from. The loop below compares as int, so a
    // needle longer than the text ends it at once instead of wrapping around.
    if (needle.empty()) return -1;
    for (int i = from; i + int(needle.size()) <= int(hay.size()); ++i)
        if (std::equal(needle.begin(), needle.end(), hay.begin() + i)) return i;
    return -1;
}

// The lengths are in bytes, for UTF-16 as well. UTF-32 has no case and would be read as code page,
// so callers have to leave it out or build those strings themselves.
String inEncoding(uint32_t id, const Bytes& b) {
    switch (id) {
        case kEncodingUTF8: return String::copyFromUTF8(b.data(), int(b.size()));
        case kEncodingUTF16: return String::copyFromUTF16(b.data(), int(b.size()));
        case kEncodingLatin1: return String::copyFromLatin1(reinterpret_cast<const char*>(b.data()), int(b.size()));
        default: return String::copyFromCodePage(reinterpret_cast<const char*>(b.data()), int(b.size()));
    }
}

}  // namespace

TEST(TextBulk, SearchFindsWhatTheCharactersHoldUpToTheVeryEnd) {
    for (uint32_t id : {kEncodingUTF8, kEncodingUTF16, kEncodingLatin1, kEncodingCodePage}) {
        std::vector<Bytes> texts;
        for (const auto& t : runTexts()) texts.push_back(encoded(id, t));
        for (const Bytes& t : invalidTexts(id)) texts.push_back(t);
        if (id == kEncodingUTF16)
            for (const Bytes& t : splitPairs()) texts.push_back(t);
        for (const Bytes& text : texts) {
            const String hay = inEncoding(id, text);
            const std::vector<uint32_t> cps = codePoints(hay);
            ASSERT_EQ(int(cps.size()), hay.length());
            const int n = int(cps.size());
            for (int length : {1, 2, 5, 12}) {
                if (length > n) continue;
                // Needles ending at the very end, and a few just before it, given as wide text.
                for (int at = std::max(0, n - length - 3); at + length <= n; ++at) {
                    std::vector<uint32_t> piece(cps.begin() + at, cps.begin() + at + length);
                    const String needle = String::copyFromUTF32(piece.data(), length);
                    const String wide = needle.toWChar();
                    // The expected place comes from the wide needle, not from piece, since toWChar
                    // drops escapes that UTF-16 cannot hold. A needle made only of such an escape
                    // becomes empty, and the answer is then -1 although the text holds the
                    // character.
                    const int want = referenceIndexOf(cps, codePoints(wide), 0);
                    const IString::Position got = hay->indexOf(wide.get(), 0);
                    ASSERT_EQ(got.index, want) << encoding(id).getName() << " at=" << at;
                    if (want >= 0) {
                        // The index alone could be right with a wrong byte offset, so the offset
                        // is compared with the one found by walking to the same index.
                        EXPECT_EQ(got.byteOffset, hay->getPosition(want).byteOffset);
                        EXPECT_EQ(hay->indexOf(piece[0], 0).index, referenceIndexOf(cps, {piece[0]}, 0));
                    }
                    // And from a later start, as a position.
                    const int from = std::min(n, at + 1);
                    EXPECT_EQ(hay->indexOf(wide.get(), hay->getPosition(from)).index,
                              referenceIndexOf(cps, codePoints(wide), from));
                }
            }
        }
    }
}

TEST(TextBulk, ComparisonOfSameEncodingsFollowsTheCharacters) {
    // Pairs that agree for a while and then differ, around multi-byte characters and invalid bytes.
    const std::vector<std::vector<uint32_t>> texts = {
        {'a', 'b', 'c'}, {'a', 'b'}, {'a', 'b', 0xE9}, {'a', 'b', 0xEA}, {'a', 'b', 0x1F600}, {'a', 'b', 0xFFFD},
        {'a', 'b', 0x1F601, 'x'}, {}, {0xE000}, {0x10000}};
    for (uint32_t id : {kEncodingUTF8, kEncodingUTF16, kEncodingUTF32, kEncodingLatin1, kEncodingCodePage}) {
        std::vector<Bytes> all;
        for (const auto& t : texts) all.push_back(encoded(id, t));
        // 20 bytes keep the number of pairs bearable: the byte encodings have 1226 strings each,
        // about 1.5 million pairs. Pieces put in at 20 or later fall away and leave equal texts,
        // and some just before that are themselves cut by the end.
        for (const Bytes& t : invalidTexts(id)) all.push_back(Bytes(t.begin(), t.begin() + std::min<size_t>(t.size(), 20)));
        for (const Bytes& a : all)
            for (const Bytes& b : all) {
                const String x = id == kEncodingUTF32 ? String::copyFromUTF32(reinterpret_cast<const uint32_t*>(a.data()), int(a.size() / 4))
                                                      : inEncoding(id, a);
                const String y = id == kEncodingUTF32 ? String::copyFromUTF32(reinterpret_cast<const uint32_t*>(b.data()), int(b.size() / 4))
                                                      : inEncoding(id, b);
                const std::vector<uint32_t> cx = codePoints(x), cy = codePoints(y);
                // The order is that of code points, not of bytes or units. In UTF-16 the pair for
                // 0x10000 starts with D800, which is below E000, yet 0xE000 must come first. A
                // text that is the beginning of another is the smaller one.
                const int want = cx < cy ? -1 : cy < cx ? 1 : 0;
                ASSERT_EQ(x.compare(y), want) << encoding(id).getName();
                // Strings are equal when their characters are, even where their bytes differ
                // because one of them has invalid bytes that decoding skips.
                ASSERT_EQ(x == y, want == 0);
                ASSERT_EQ(x->startsWith(y.get(), 0),
                          cy.size() <= cx.size() && std::equal(cy.begin(), cy.end(), cx.begin()));
            }
    }
}

TEST(TextBulk, StringConversionsKeepTheBytesOfTheirSource) {
    // UTF-8 text with bytes that are not UTF-8 keeps them through toStdString, as before.
    const Bytes raw = {'a', 0xFF, 'b', 0xC3};
    const String s = String::copyFromUTF8(raw.data(), int(raw.size()));
    // The literal is in two parts because a hex escape takes all hex digits that follow, and b is
    // one.
    EXPECT_EQ(s.toStdString(), std::string("a\xFF" "b\xC3"));
    EXPECT_EQ(s.length(), 2);
    // Code-page escapes go back to their bytes through UTF-32, become three UTF-8 bytes and are
    // dropped by UTF-16, which cannot hold them.
    const String cp = String::copyFromCodePage("x\xFFy", -1);
    EXPECT_STREQ(cp.toUTF32().toCodePage().c_str(), "x\xFFy");
    // 0xFF is held as U+DCFF, whose three-byte form is ED B3 BF.
    EXPECT_EQ(cp.toStdString(), "x\xED\xB3\xBFy");
    EXPECT_STREQ(cp.toWChar().toCodePage().c_str(), "xy");
    // Copies own terminated buffers.
    const String w = String::copyFromWChar(u"wide", -1);
    EXPECT_TRUE(w->isTerminated());
    EXPECT_EQ(std::u16string(w.wc_str()), u"wide");
    // The source goes on with 'c' after the two bytes asked for, so a terminator can only be there
    // if the string has a buffer of its own.
    EXPECT_TRUE(String::copyFromUTF8(reinterpret_cast<const unsigned char*>("abc"), 2)->isTerminated());
    EXPECT_STREQ(String::copyFromUTF8(reinterpret_cast<const unsigned char*>("abc"), 2).c_str(), "ab");
}

TEST(TextBulk, RepetitiveTextsFindTheFirstOccurrenceOnEveryPath) {
    // Texts where nearly every place starts a candidate, short needles and long ones.
    for (const auto* k : paths())
        for (int unit : {1, 2})
            for (int run : {0, 1, 7, 8, 9, 20, 40}) {
                std::vector<uint32_t> hay(300, 'a'), needle(size_t(run), 'a');
                hay.push_back('b');
                hay.insert(hay.end(), 50, 'a');
                needle.push_back('b');
                const uint32_t id = unit == 1 ? kEncodingUTF8 : kEncodingUTF16;
                const Bytes h = encoded(id, hay), n = encoded(id, needle);
                const Exact src(h);
                // The only 'b' is at index 300 and the needle has run letters before it. For run =
                // 8 and unit = 2 the match is at byte (300 - 8) * 2 = 584.
                const int want = (300 - run) * unit;
                EXPECT_EQ(textbulk::findBytes(src.data.get(), 0, src.len, n.data(), int(n.size()), unit, *k), want)
                    << k->name << " unit=" << unit << " run=" << run;
                // Not there at all: one 'a' too many before the 'b'.
                std::vector<uint32_t> missing(301, 'a');
                missing.push_back('b');
                // The text has exactly 300 letters before its 'b' and this needle wants 301, so
                // candidates agree for a long way and still none may be reported.
                const Bytes m = encoded(id, missing);
                EXPECT_EQ(textbulk::findBytes(src.data.get(), 0, src.len, m.data(), int(m.size()), unit, *k), -1);
            }
}
