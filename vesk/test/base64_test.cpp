// Base64 streams (unpadded, zero-ended) and the padded codec functions.
#include <gtest/gtest.h>

#include <string>

#include "vesk/Base64.h"
#include "vesk/MemoryBlock.h"

using namespace vesk;

namespace {

// The length comes from the block's size and not from a terminator, so the zero bytes that the
// encoder writes stay in the string.
std::string bytesOf(CMemoryIOStream* s) {
    P<IMemoryBlock> b = s->getBlock();
    return std::string(reinterpret_cast<const char*>(b->getData()), size_t(b->getSize()));
}

P<CMemoryIOStream> memoryOf(const std::string& text) {
    return create<CMemoryIOStream>(adopt<IMemoryBlock>(new CMemoryBlock(int32_t(text.size()), text.data())));
}

std::string blockText(const P<IMemoryBlock>& b) { return std::string(reinterpret_cast<const char*>(b->getData()), size_t(b->getSize())); }

}  // namespace

TEST(Base64, StreamAndPaddedEncodings) {
    struct Case {
        std::string input, streamText, paddedText;
    };
    const Case cases[] = {
        {"", "", ""},
        {"a", "YQ", "YQ=="},
        {"ab", "YWI", "YWI="},
        {"abc", "YWJj", "YWJj"},
        {"abcd", "YWJjZA", "YWJjZA=="},
        {std::string("\xFF\xFE\x00\x01", 4), "//4AAQ", "//4AAQ=="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        P<CMemoryIOStream> target = create<CMemoryIOStream>();
        P<CBase64OutStream> out = create<CBase64OutStream>(P<IOutStream>(target));
        out->write(c.input.data(), int32_t(c.input.size()));
        out->flush();
        // flush() writes the last group without '=' and then one zero byte: "a" gives Y, Q, 0, and
        // empty input still gives the zero.
        EXPECT_EQ(bytesOf(target.get()), c.streamText + std::string(1, '\0'));
        EXPECT_EQ(encodeBase64(c.input.data(), int32_t(c.input.size())).toStdString(), c.paddedText);
        EXPECT_EQ(blockText(decodeBase64(c.paddedText.data(), int32_t(c.paddedText.size()))), c.input);

        // The stream decoder reads back what the stream encoder wrote, one byte at a time.
        target->seek(0);
        P<CBase64InStream> in = create<CBase64InStream>(P<IInStream>(target), makeMemoryManager());
        std::string back;
        char ch;
        while (in->read(&ch, 1) == 1) back += ch;
        EXPECT_EQ(back, c.input);
        EXPECT_EQ(in->getPosition(), int64_t(c.input.size()));
        EXPECT_TRUE(in->isEndOfStream());
        // The size stays -1 even once the end has been reached, while the position counts decoded
        // bytes and not Base64 characters.
        EXPECT_EQ(in->getSize(), -1);
    }
}

TEST(Base64, SecondFlushRepeatsAndCloseWithoutFlushWritesNothing) {
    P<CMemoryIOStream> target = create<CMemoryIOStream>();
    P<CBase64OutStream> out = create<CBase64OutStream>(P<IOutStream>(target));
    out->write("abc", 3);
    out->flush();
    out->flush();
    // The second flush encodes the same three bytes again, so flushing does not drop them. The
    // explicit length 10 (4 + 1 + 4 + 1) keeps the embedded zeros, where a plain literal would be
    // cut at the first.
    EXPECT_EQ(bytesOf(target.get()), std::string("YWJj\0YWJj\0", 10));

    P<CMemoryIOStream> other = create<CMemoryIOStream>();
    P<CBase64OutStream> unflushed = create<CBase64OutStream>(P<IOutStream>(other));
    unflushed->write("abc", 3);
    unflushed->close();
    EXPECT_EQ(other->getSize(), 0);
}

TEST(Base64, StreamDecoderStopsAtTheZeroByteAndShortReadsDoNotRaise) {
    P<CBase64InStream> in = create<CBase64InStream>(P<IInStream>(memoryOf(std::string("YWJj\0garbage", 12))));
    char buf[8] = {};
    // Asks for eight bytes where the text before the zero holds three; the call must still return
    // without raising.
    in->readFully(buf, 8);
    EXPECT_EQ(std::string(buf, 3), "abc");
    EXPECT_TRUE(in->isEndOfStream());
    EXPECT_EQ(in->skip(4), 0);
}

TEST(Base64, PaddedDecoderIgnoresPartialGroups) {
    // Three characters do not fill a group of four, so nothing comes out. In the next line YWJj
    // gives abc and the trailing YQ is dropped, though the stream decoder turns YQ into a.
    EXPECT_EQ(decodeBase64("YWJ", 3)->getSize(), 0);
    EXPECT_EQ(blockText(decodeBase64("YWJjYQ", 6, makeMemoryManager())), "abc");
}
