/*
 * Checks the bit reader, the bit writer and the LZW decoder, first with hand-made codes and then
 * against GIF files that giflib decodes as well. The writer serves twice: it packs the test codes
 * into bytes, and it collects the symbols that the decoder puts out. A decoder is used in a fixed
 * order: init(), setOutput(), setInput() on its reader, then decode() with a limit in bytes. The
 * tests that build code lists keep their own copy of the next free code and the code width, which
 * must move in step with the decoder's.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <gif_lib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "vesk/BitStream.h"
#include "vesk/Exception.h"
#include "vesk/Random.h"

// POSIX leaves it to the program to declare this variable; posix_spawnp() below needs it to hand
// the environment to the child.
extern char** environ;

using vesk::CBitReader;
using vesk::CBitWriter;
using vesk::CLZWDecoder;
using Bytes = std::vector<uint8_t>;

namespace {

// Packs (value, width) pairs least significant bit first, as GIF codes are packed.
Bytes packCodes(const std::vector<std::pair<uint32_t, int>>& codes) {
    // The byte count is rounded up, so unused high bits of the last byte travel along. For 2-bit
    // symbols the codes 4 and 1 at three bits each give 4 | 1 << 3 = 0x0C. The bytes are copied
    // because the writer goes away on return.
    auto writer = vesk::create<CBitWriter>(0, 16);
    for (auto [code, width] : codes) writer->writeBits(code, width);
    return Bytes(writer->getData(), writer->getData() + writer->getByteCount());
}

// Decodes a whole buffer of codes with one byte per symbol.
Bytes decodeAll(const Bytes& data, int minCodeSize, int32_t* symbols = nullptr, CLZWDecoder* use = nullptr) {
    // A caller that wants to look at the decoder's state afterwards passes its own in use; init()
    // then runs on that one.
    CLZWDecoder local;
    CLZWDecoder& decoder = use ? *use : local;
    // A minimum code size of 2 makes 3 the largest symbol, hence clear code 4, end code 5 and
    // first free code 6. The output width of 8 is what gives one byte per symbol.
    decoder.init(12, (1 << minCodeSize) - 1, -1, 8);
    auto out = vesk::create<CBitWriter>(0, 1024);
    decoder.setOutput(out);
    decoder.getReader().setInput(data.data(), int32_t(data.size()), 0, 0);
    int32_t n = decoder.decode(int32_t(data.size()));
    if (symbols) *symbols = n;
    return Bytes(out->getData(), out->getData() + out->getByteCount());
}

}  // namespace

TEST(BitReader, ReadsBothBitOrders) {
    const uint8_t b4 = 0xB4;
    // 0xB4 is 1011 0100. From the top the fields are 101 = 5 and 10100 = 20; from the bottom they
    // are 100 = 4 and 10110 = 22.
    CBitReader msb(&b4, 1, 1);
    EXPECT_EQ(msb.readBits(3), 5);
    EXPECT_EQ(msb.readBits(5), 20);
    CBitReader lsb(&b4, 1, 0);
    EXPECT_EQ(lsb.readBits(3), 4);
    EXPECT_EQ(lsb.readBits(5), 22);

    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0x11};
    // Starting at bit 4 skips the digit 1 of 0x12, so a 64-bit read touches all nine bytes and
    // ends with the upper half of 0x11. A reader that gathers at most eight bytes would lose the
    // last digit.
    CBitReader wide(bytes, 9, 1, 4);
    EXPECT_EQ(uint64_t(wide.readBits(64)), 0x23456789abcdef01ull);
    CBitReader wideLsb(bytes, 8, 0, 0);
    EXPECT_EQ(uint64_t(wideLsb.readBits(64)), 0xf0debc9a78563412ull);
}

TEST(BitReader, RefusesToReadPastTheEndAndConsumesNothing) {
    const uint8_t bytes[] = {0xff, 0x0f};
    CBitReader reader(bytes, 2, 0);
    reader.readBits(11);
    EXPECT_EQ(reader.getBitPosition(), 11);
    // Sixteen bits less eleven leaves five, so six are refused. The position must not move, or the
    // five-bit read below would fail too.
    EXPECT_THROW(reader.readBits(6), vesk::CEndOfStreamError);
    EXPECT_EQ(reader.getBitPosition(), 11);
    // Least significant bit first the two bytes form 0x0FFF, and 0x0FFF >> 11 is 1.
    EXPECT_EQ(reader.readBits(5), 1);
    EXPECT_THROW(reader.readBits(1), vesk::CEndOfStreamError);
    EXPECT_EQ(reader.readBits(0), 0);

    // A start beyond the buffer has nothing to read.
    CBitReader beyond(bytes, 2, 0, 40);
    EXPECT_EQ(beyond.getBitsLeft(), 0);
    EXPECT_THROW(beyond.readBits(1), vesk::CEndOfStreamError);
    CBitReader empty(nullptr, 0, 1);
    EXPECT_THROW(empty.readBits(1), vesk::CEndOfStreamError);
    // A width above 64 is an argument error even though the reader has no bits left, so the width
    // is judged before the remaining length.
    EXPECT_THROW(reader.readBits(65), vesk::CInvalidArgError);
}

TEST(BitWriter, WritesBothBitOrdersAndCountsBytes) {
    auto msb = vesk::create<CBitWriter>(1, 4);
    msb->writeBits(5, 3);
    // writeBits() returns the total number of bits written so far, here 3 + 5.
    EXPECT_EQ(msb->writeBits(20, 5), 8);
    EXPECT_EQ(msb->getByteCount(), 1);
    EXPECT_EQ(msb->getData()[0], 0xB4);
    // The ninth bit opens a second byte, which counts at once although seven of its bits are
    // unused.
    msb->writeBits(1, 1);
    EXPECT_EQ(msb->getByteCount(), 2);

    auto lsb = vesk::create<CBitWriter>(0, 4);
    lsb->writeBits(4, 3);
    lsb->writeBits(22, 5);
    EXPECT_EQ(lsb->getData()[0], 0xB4);
    EXPECT_EQ(lsb->getByteCount(), 1);
}

TEST(BitWriter, GrowingBlockKeepsEveryBitInBothOrders) {
    // Growth of one byte makes the block grow on every byte.
    for (int32_t order : {0, 1}) {
        SCOPED_TRACE(order);
        // The fixed seed makes a failing run repeatable.
        auto rng = vesk::create<vesk::CMersenneTwisterRandomNumberGenerator>(7u);
        std::vector<std::pair<uint64_t, int>> fields;
        auto writer = vesk::create<CBitWriter>(order, 1);
        int64_t total = 0;
        for (int i = 0; i < 3000; ++i) {
            // The remainder by 65 covers the widths 0 to 64, both ends included.
            int width = int(rng->nextUInt32() % 65);
            uint64_t value = (uint64_t(rng->nextUInt32()) << 32 | rng->nextUInt32());
            // Bits above the width are cleared so that the value can be compared with what is read
            // back. Width 64 is left out because shifting a 64-bit value by 64 is undefined.
            if (width < 64) value &= (uint64_t(1) << width) - 1;
            fields.emplace_back(value, width);
            total += width;
            EXPECT_EQ(writer->writeBits(value, width), total);
        }
        // Rounds up to whole bytes: 13 bits take (13 + 7) / 8 = 2. The assertion ends the test
        // here on a mismatch, before the reader relies on the count.
        ASSERT_EQ(writer->getByteCount(), (total + 7) / 8);
        CBitReader reader(writer->getData(), writer->getByteCount(), order);
        for (auto [value, width] : fields) ASSERT_EQ(uint64_t(reader.readBits(width)), value);
    }
}

TEST(LZWDecoder, InitialisesCodesFromTheLargestSymbol) {
    struct Case {
        int32_t largest, initial, output;
        uint32_t clear, end, firstFree;
        int32_t codeBits, outputBits;
    };
    // The clear code is the largest symbol plus one, then come the end code and the first free
    // code. An initial width of -1 takes the bits that the first free code needs: 6 needs three,
    // 258 needs nine. An output width of -1 takes the bits of the largest symbol, so 127 gives
    // seven. The row for 15 sets both widths itself, six and four.
    const Case cases[] = {
        {3, -1, -1, 4, 5, 6, 3, 2},       {255, -1, 8, 256, 257, 258, 9, 8}, {1, -1, -1, 2, 3, 4, 3, 1},
        {0, -1, -1, 1, 2, 3, 2, 1},       {15, 6, 4, 16, 17, 18, 6, 4},      {127, -1, -1, 128, 129, 130, 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        CLZWDecoder decoder;
        decoder.init(12, c.largest, c.initial, c.output);
        EXPECT_EQ(decoder.getClearCode(), c.clear);
        EXPECT_EQ(decoder.getEndCode(), c.end);
        EXPECT_EQ(decoder.getFirstFreeCode(), c.firstFree);
        EXPECT_EQ(decoder.getNextCode(), c.firstFree);
        EXPECT_EQ(decoder.getCodeBits(), c.codeBits);
        EXPECT_EQ(decoder.getOutputBits(), c.outputBits);
    }
    CLZWDecoder bad;
    // With 4094 as the largest symbol the clear code would be 4095 and the end code 4096, which
    // twelve bits cannot hold.
    EXPECT_THROW(bad.init(12, 4094, -1, 8), vesk::CInvalidArgError);
    // An initial width of 13 exceeds the maximum of 12 given in the same call.
    EXPECT_THROW(bad.init(12, 3, 13, 8), vesk::CInvalidArgError);
    EXPECT_THROW(bad.init(40, 3, -1, 8), vesk::CInvalidArgError);
    EXPECT_THROW(bad.init(12, 3, -1, 0), vesk::CInvalidArgError);
}

TEST(LZWDecoder, DecodesKnownCodeSequences) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int>> codes;
        Bytes symbols;
        int32_t codeBitsAfter;
    };
    // The first code after a clear adds no entry; each later one adds the previous string plus the
    // first symbol of the current one. In "table strings" code 2 adds 6 = (1 2), and code 6 writes
    // 1 2 and adds 7 = (2 1). The next free code is now 8, so code 7 is read with four bits and
    // writes 2 1.
    const Case cases[] = {
        // The code after the previous one: that string and its own first symbol.
        {"KwKwK", {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, {1, 1, 1}, 3},
        {"table strings", {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {7, 4}, {5, 4}}, {1, 2, 1, 2, 2, 1}, 4},
        // Entries 6 and 7 fill three bits; the code after them is read with four.
        {"width grows", {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {8, 4}, {5, 4}}, {0, 1, 2, 3, 2, 3}, 4},
        // After a clear the table starts again and the next code adds no entry.
        {"clear restarts", {{4, 3}, {0, 3}, {0, 3}, {4, 3}, {3, 3}, {3, 3}, {6, 3}, {5, 4}}, {0, 0, 3, 3, 3, 3}, 4},
        {"no clear first", {{2, 3}, {3, 3}, {5, 3}}, {2, 3}, 3},
        // Codes after an end code are not read.
        {"stops at end", {{4, 3}, {1, 3}, {5, 3}, {2, 3}, {2, 3}}, {1}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLZWDecoder decoder;
        int32_t n = 0;
        // The decoder is passed in so that its code width can be checked after the end code has
        // been read.
        Bytes out = decodeAll(packCodes(c.codes), 2, &n, &decoder);
        EXPECT_EQ(out, c.symbols);
        EXPECT_EQ(n, int32_t(c.symbols.size()));
        EXPECT_EQ(decoder.getCodeBits(), c.codeBitsAfter);
    }
}

TEST(LZWDecoder, WidthStopsAtTwelveBitsAndAFullTableAddsNothing) {
    // Every code is the next free one, so each string is one symbol longer than the last.
    std::vector<std::pair<uint32_t, int>> codes{{4, 3}, {0, 3}};
    int width = 3;
    uint32_t next = 6;
    int64_t expected = 1;
    // Code 6 stands for two symbols, 7 for three, and so on up to 4095 with 4091. Together with
    // the first 0 that makes 1 + 2 + ... + 4091 = 8,370,186 symbols.
    for (int64_t length = 2; next < 4096; ++length) {
        codes.emplace_back(next, width);
        expected += length;
        ++next;
        // next now equals the decoder's next free code after reading this code. When it reaches 8,
        // three bits no longer suffice and the following code takes four; at 4096 the width stays
        // at twelve.
        if (next > (1u << width) - 1 && width < 12) ++width;
    }
    // The table is full: known codes still decode, at twelve bits.
    for (int i = 0; i < 3; ++i) {
        codes.emplace_back(0, 12);
        expected += 1;
    }
    codes.emplace_back(5, 12);
    Bytes data = packCodes(codes);
    CLZWDecoder decoder;
    // One output bit per symbol keeps the result near one megabyte instead of eight.
    decoder.init(12, 3, -1, 1);
    auto out = vesk::create<CBitWriter>(0, 1 << 16);
    decoder.setOutput(out);
    decoder.getReader().setInput(data.data(), int32_t(data.size()), 0);
    EXPECT_EQ(decoder.decode(int32_t(data.size())), expected);
    EXPECT_TRUE(decoder.hasEnded());
    EXPECT_EQ(decoder.getCodeBits(), 12);
    // 4096 is one past the largest twelve-bit code, so it marks a full table and is not a code
    // that can be sent.
    EXPECT_EQ(decoder.getNextCode(), 4096u);
    // An assertion stops at the first wrong byte; an expectation could report about a million.
    for (int32_t i = 0; i < out->getByteCount(); ++i) ASSERT_EQ(out->getData()[i], 0) << i;
}

TEST(LZWDecoder, ImpossibleCodesRaiseCorruptedAndKeepWhatWasWritten) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, int>> codes;
        Bytes before;
    };
    // Before each bad code the next free code decides. After 4, 1 it is 6, so 7 is impossible;
    // after 4, 1, 2, 6 it is 8, so 9 is. The next free code itself needs a previous string, which
    // is absent at the start and after a clear.
    const Case cases[] = {
        {"beyond the next free code", {{4, 3}, {1, 3}, {7, 3}}, {1}},
        {"beyond the next free code later", {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {9, 4}}, {1, 2, 1, 2}},
        {"next free code right after a clear", {{4, 3}, {6, 3}}, {}},
        {"next free code as the very first code", {{6, 3}}, {}},
        {"next free code after clear mid-stream", {{4, 3}, {1, 3}, {2, 3}, {4, 3}, {6, 3}}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data = packCodes(c.codes);
        CLZWDecoder decoder;
        decoder.init(12, 3, -1, 8);
        auto out = vesk::create<CBitWriter>(0, 16);
        decoder.setOutput(out);
        decoder.getReader().setInput(data.data(), int32_t(data.size()), 0);
        try {
            decoder.decode(int32_t(data.size()));
            // Reached when decode() returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const vesk::CFileCorruptedError& e) {
            EXPECT_EQ(e.getType().toStdString(), "FileCorruptedError");
        }
        // Symbols decoded ahead of the bad code must remain in the writer, and the bad code must
        // add none.
        EXPECT_EQ(Bytes(out->getData(), out->getData() + out->getByteCount()), c.before);
    }
}

TEST(LZWDecoder, LimitBeyondTheBufferReadsOnlyTheBuffer) {
    // Five codes of three bits make two bytes, with no end code among them. After code 3 the width
    // is four, so the last code is read from the final four bits, 0110, and is still 6.
    Bytes data = packCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {6, 3}});
    auto decodeWithLimit = [&](int32_t limit) {
        CLZWDecoder decoder;
        decoder.init(12, 3, -1, 8);
        decoder.setOutput(vesk::create<CBitWriter>(0, 16));
        decoder.getReader().setInput(data.data(), int32_t(data.size()), 0);
        int32_t n = decoder.decode(limit);
        // Running out of input is not an end: the end code alone sets this state, so a caller can
        // go on with more data.
        EXPECT_FALSE(decoder.hasEnded());
        return n;
    };
    EXPECT_EQ(decodeWithLimit(1000), decodeWithLimit(int32_t(data.size())));
    // A limit inside the buffer stops before the first code that does not fit.
    EXPECT_EQ(decodeWithLimit(1), 1);
}

TEST(LZWDecoder, BufferFedInPiecesDecodesLikeTheWhole) {
    auto rng = vesk::create<vesk::CMersenneTwisterRandomNumberGenerator>(99u);
    // Codes that always lie within the table: a clear, then known codes at the right widths.
    std::vector<std::pair<uint32_t, int>> codes{{256, 9}};
    int width = 9;
    uint32_t next = 258;
    bool first = true;
    for (int i = 0; i < 5000; ++i) {
        // The first code after the clear must be a plain symbol, as the table is still empty.
        // Later ones stay below the next free code, so every entry they name already exists.
        uint32_t code = rng->nextUInt32() % (first ? 256 : next);
        // A random clear or end code would reset or stop the decoder while next and width here
        // went on.
        if (code == 256 || code == 257) code = 0;
        codes.emplace_back(code, width);
        // The first code adds no entry, and a full table adds none either, so next stands still in
        // both cases.
        if (!first && next < 4096) {
            ++next;
            if (next > (1u << width) - 1 && width < 12) ++width;
        }
        first = false;
    }
    codes.emplace_back(257, width);
    Bytes data = packCodes(codes);
    Bytes whole = decodeAll(data, 8);

    CLZWDecoder decoder;
    decoder.init(12, 255, -1, 8);
    auto out = vesk::create<CBitWriter>(0, 1024);
    decoder.setOutput(out);
    int32_t total = 0;
    // Growing prefixes of one buffer, as a loader sees the sub-blocks arrive.
    for (size_t have = 0; have < data.size();) {
        have = std::min(data.size(), have + 1 + rng->nextUInt32() % 300);
        // A code cut off by the end of a piece stays unread, so the next call must start at this
        // bit, which may lie inside a byte. The table and the code width stay in the decoder,
        // which is why init() is not called again.
        int64_t position = decoder.getReader().getBitPosition();
        decoder.getReader().setInput(data.data(), int32_t(have), 0, position);
        total += decoder.decode(int32_t(have));
    }
    EXPECT_EQ(Bytes(out->getData(), out->getData() + out->getByteCount()), whole);
    EXPECT_EQ(total, int32_t(whole.size()));
}

// ---- against giflib

namespace {

// giflib is loaded at run time, so only this test needs it.
struct GifLib {
    void* handle = nullptr;
    // decltype takes the function's type from the header without calling or linking it, so the
    // test program itself needs no giflib at link time.
    decltype(&::EGifOpenFileName) openOut = nullptr;
    decltype(&::EGifPutScreenDesc) putScreen = nullptr;
    decltype(&::EGifPutImageDesc) putImage = nullptr;
    decltype(&::EGifPutLine) putLine = nullptr;
    decltype(&::EGifCloseFile) closeOut = nullptr;
    decltype(&::GifMakeMapObject) makeMap = nullptr;
    decltype(&::GifFreeMapObject) freeMap = nullptr;
    decltype(&::DGifOpenFileName) openIn = nullptr;
    decltype(&::DGifSlurp) slurp = nullptr;
    decltype(&::DGifCloseFile) closeIn = nullptr;

    bool load() {
        handle = dlopen("libgif.so.7", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return false;
        auto sym = [&](auto& fn, const char* name) {
            // fn is a reference to the member, and a cast of the symbol's address needs the plain
            // pointer type.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            return fn != nullptr;
        };
        return sym(openOut, "EGifOpenFileName") && sym(putScreen, "EGifPutScreenDesc") &&
               sym(putImage, "EGifPutImageDesc") && sym(putLine, "EGifPutLine") && sym(closeOut, "EGifCloseFile") &&
               sym(makeMap, "GifMakeMapObject") && sym(freeMap, "GifFreeMapObject") &&
               sym(openIn, "DGifOpenFileName") && sym(slurp, "DGifSlurp") && sym(closeIn, "DGifCloseFile");
    }
};

GifLib& gif() {
    static GifLib lib;
    // A static local is initialised once, so the library is opened at the first call and the
    // result is shared by the tests that follow.
    static bool loaded = lib.load();
    (void)loaded;
    return lib;
}

struct Image {
    int width = 0, height = 0;
    Bytes pixels;
};

// Writes the images into one file at position 0, 0 with a shared palette. The list must not be
// empty, since the first image sets the screen size, and giflib accepts palettes whose size is a
// power of two.
bool writeGif(const std::string& path, int colours, const std::vector<Image>& images) {
    GifLib& g = gif();
    int error = 0;
    GifFileType* file = g.openOut(path.c_str(), false, &error);
    if (!file) return false;
    std::vector<GifColorType> palette(colours);
    // The colours are arbitrary, with large values wrapping to a byte; the tests compare palette
    // indices and never the colours.
    for (int i = 0; i < colours; ++i) palette[i] = {GifByteType(i * 7), GifByteType(255 - i), GifByteType(i * 3)};
    ColorMapObject* map = g.makeMap(colours, palette.data());
    bool ok = g.putScreen(file, images[0].width, images[0].height, 8, 0, map) == GIF_OK;
    for (const Image& image : images) {
        ok = ok && g.putImage(file, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < image.height; ++y) {
            // EGifPutLine() takes a pointer to writable pixels, so it gets a copy of the row and
            // the image stays unchanged.
            Bytes row(image.pixels.begin() + y * image.width, image.pixels.begin() + (y + 1) * image.width);
            ok = g.putLine(file, row.data(), image.width) == GIF_OK;
        }
    }
    // The close call stands first so that it runs even after an earlier failure; with ok in front,
    // && would skip it and leave the file open.
    ok = g.closeOut(file, &error) == GIF_OK && ok;
    g.freeMap(map);
    return ok;
}

// What giflib decodes: one raster per image (non-interlaced files only).
std::vector<Image> readWithGiflib(const std::string& path) {
    GifLib& g = gif();
    int error = 0;
    std::vector<Image> result;
    GifFileType* file = g.openIn(path.c_str(), &error);
    if (!file) return result;
    if (g.slurp(file) == GIF_OK) {
        for (int i = 0; i < file->ImageCount; ++i) {
            const SavedImage& saved = file->SavedImages[i];
            Image image{saved.ImageDesc.Width, saved.ImageDesc.Height, {}};
            // The pixels are copied here because closing the file frees giflib's raster.
            image.pixels.assign(saved.RasterBits, saved.RasterBits + size_t(image.width) * image.height);
            result.push_back(std::move(image));
        }
    }
    g.closeIn(file, &error);
    return result;
}

// Walks the file's blocks and decodes every image's LZW data with the foundation's decoder.
std::vector<Image> readWithDecoder(const Bytes& file) {
    std::vector<Image> result;
    size_t pos = 6;
    auto need = [&](size_t n) {
        if (pos + n > file.size()) throw std::runtime_error("truncated GIF");
    };
    // Each sub-block is a length byte and that many data bytes, and a zero length ends the chain.
    // The pieces are joined without their length bytes, because a code may begin in one and end in
    // the next.
    auto skipSubBlocks = [&](Bytes* collect) {
        for (;;) {
            need(1);
            size_t n = file[pos++];
            if (n == 0) return;
            need(n);
            if (collect) collect->insert(collect->end(), file.begin() + pos, file.begin() + pos + n);
            pos += n;
        }
    };
    need(7);
    const uint8_t screenFlags = file[pos + 4];
    pos += 7;
    // The low three bits give the size of the colour table: 7 means 3 << 8 = 768 bytes, for 256
    // colours. Should this run past the end, the following need() throws.
    if (screenFlags & 0x80) pos += 3u << ((screenFlags & 7) + 1);
    for (;;) {
        need(1);
        const uint8_t kind = file[pos++];
        if (kind == 0x3B) break;
        // An extension is one label byte and a chain of sub-blocks; its content has no bearing on
        // the pixels.
        if (kind == 0x21) {
            need(1);
            ++pos;
            skipSubBlocks(nullptr);
            continue;
        }
        if (kind != 0x2C) throw std::runtime_error("unknown block");
        need(9);
        Image image;
        // Sizes are stored low byte first: 257 is 0x01 followed by 0x01, and 400 is 0x90 followed
        // by 0x01.
        image.width = file[pos + 4] | file[pos + 5] << 8;
        image.height = file[pos + 6] | file[pos + 7] << 8;
        const uint8_t flags = file[pos + 8];
        if (flags & 0x40) throw std::runtime_error("interlaced");
        pos += 9;
        if (flags & 0x80) pos += 3u << ((flags & 7) + 1);
        need(1);
        const int minCodeSize = file[pos++];
        Bytes lzw;
        skipSubBlocks(&lzw);
        Bytes out = decodeAll(lzw, minCodeSize);
        const size_t pixels = size_t(image.width) * image.height;
        // Too few symbols is an error, while any beyond width times height are cut off below.
        if (out.size() < pixels) throw std::runtime_error("short image");
        image.pixels.assign(out.begin(), out.begin() + pixels);
        result.push_back(std::move(image));
    }
    return result;
}

// A file that cannot be opened gives an empty result, which readWithDecoder() then reports as
// truncated.
Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk_lzw_XXXXXX").string();
        // mkdtemp() puts the real name into pattern in place. On failure the path stays empty,
        // which the tests check and which makes the destructor delete nothing.
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        // Taking an error code keeps remove_all() from throwing out of the destructor when a file
        // cannot be deleted.
        std::error_code error;
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
    std::string path;
};

void expectSameImages(const std::string& path) {
    std::vector<Image> reference = readWithGiflib(path);
    // Without this check, two empty lists would count as a match. A failed assertion leaves this
    // function but not the test that called it.
    ASSERT_FALSE(reference.empty()) << path;
    std::vector<Image> ours = readWithDecoder(readFile(path));
    ASSERT_EQ(ours.size(), reference.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(ours[i].width, reference[i].width);
        EXPECT_EQ(ours[i].height, reference[i].height);
        // Comparing inside EXPECT_TRUE keeps a failure to one line, where EXPECT_EQ would print
        // pixel values.
        EXPECT_TRUE(ours[i].pixels == reference[i].pixels) << "image " << i << " of " << path;
    }
}

}  // namespace

TEST(LZWDecoder, MatchesGiflibOnFilesWrittenByGiflib) {
    if (!gif().handle) GTEST_SKIP() << "libgif.so.7 is not installed";
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    auto rng = vesk::create<vesk::CMersenneTwisterRandomNumberGenerator>(2024u);
    // pixel(x, y) must return an index below the file's colour count, which is why the functions
    // below mask their results, as with & 15 for 16 colours.
    auto makeImage = [&](int w, int h, auto pixel) {
        Image image{w, h, Bytes(size_t(w) * h)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image.pixels[size_t(y) * w + x] = uint8_t(pixel(x, y));
        return image;
    };
    struct File {
        const char* name;
        int colours;
        std::vector<Image> images;
    };
    const File files[] = {
        // Noise fills the table many times over, so the encoder sends clear codes.
        {"noise.gif", 256, {makeImage(257, 190, [&](int, int) { return rng->nextUInt32() & 255; })}},
        // One colour everywhere gives ever longer strings.
        {"flat.gif", 256, {makeImage(400, 400, [](int, int) { return 77; })}},
        {"checker.gif", 2, {makeImage(37, 23, [](int x, int y) { return (x / 3 + y / 2) & 1; })}},
        {"gradient.gif", 16,
         {makeImage(128, 64, [](int x, int y) { return (x / 8 + y / 16) & 15; }),
          makeImage(128, 64, [&](int x, int) { return (x * x + (rng->nextUInt32() & 1)) & 15; })}},
        {"dot.gif", 4, {makeImage(1, 1, [](int, int) { return 3; })}},
    };
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        std::string path = folder.path + "/" + f.name;
        ASSERT_TRUE(writeGif(path, f.colours, f.images));
        expectSameImages(path);
        std::vector<Image> ours = readWithDecoder(readFile(path));
        // The source pixels are known here, so this also catches an error that both decoders would
        // agree on.
        for (size_t i = 0; i < f.images.size(); ++i) EXPECT_TRUE(ours[i].pixels == f.images[i].pixels);
    }
}

TEST(LZWDecoder, MatchesGiflibOnFilesWrittenByFfmpeg) {
    if (!gif().handle) GTEST_SKIP() << "libgif.so.7 is not installed";
    TempFolder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string path = folder.path + "/testsrc.gif";
    std::vector<std::string> args = {"ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
                                     "testsrc2=size=96x72:rate=5", "-frames:v", "4", "-y", path};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay alive and unchanged until the
    // process has been started. The closing null pointer marks the end of the list.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) GTEST_SKIP() << "no ffmpeg";
    int status = 0;
    // The file is complete once the child has exited, so reading must wait for that.
    waitpid(pid, &status, 0);
    // A child that was killed or returned an error skips the test, since that says nothing about
    // the decoder.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) GTEST_SKIP() << "ffmpeg could not make a GIF";
    expectSameImages(path);
}
