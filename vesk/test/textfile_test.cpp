// Text files: byte-order marks both ways, lines, and the writer's encodings.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/TextFile.h"
#include "vesk/URI.h"

using namespace vesk;

namespace vesk {
// GoogleTest finds this overload through the namespace of String and uses it to show values in
// failure messages. The quotes make an empty text visible.
void PrintTo(const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
}  // namespace vesk

// The bytes allocated while watching: joining lines one copy at a time shows as a square of the size.
static std::atomic<bool> g_watching{false};
// Only grows while watching and is never reduced by a delete. It measures the total requested, not
// the peak, so buffers that were freed again still count.
static std::atomic<size_t> g_allocated{0};

// Replaces the allocation of the whole test program, so requests made by the code under test
// through new are counted too. A size of 0 asks malloc for one byte, as malloc(0) may return null
// while new must not.
void* operator new(size_t size) {
    if (g_watching.load()) g_allocated += size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Goes through the single-object form, so arrays are counted as well.
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// All the forms replaced here use malloc and free. Replacing only some of them could hand memory
// from one allocator to the other.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<uint8_t>;

P<IInStream> streamOf(const Bytes& bytes) {
    return adopt<IInStream>(
        new CMemoryIOStream(adopt<IMemoryBlock>(new CMemoryBlock(int32_t(bytes.size()), bytes.data()))));
}

// Takes the whole block whatever the stream position is, so it can be called right after writing.
Bytes bytesOf(CMemoryIOStream* s) {
    P<IMemoryBlock> b = s->getBlock();
    return Bytes(b->getData(), b->getData() + b->getSize());
}

}  // namespace

TEST(TextFileReader, ByteOrderMarks) {
    struct Case {
        const char* name;
        Bytes bytes;
        // Used only when no mark is found. Several cases give a default that does not fit the
        // bytes, so that the mark has to win.
        int32_t defaultEncoding;
        const char16_t* text;
    };
    // FF FE 00 00 also begins with the UTF-16 mark FF FE, so the longer mark must be tried first
    // or the UTF-32 text would be read as UTF-16.
    const Case cases[] = {
        {"utf-16 le mark", {0xFF, 0xFE, 'a', 0, '\n', 0, 'b', 0}, kEncLatin1, u"a\nb"},
        {"utf-16 be mark", {0xFE, 0xFF, 0, 'a', 0x00, 0xE9}, kEncUTF8, u"a\u00e9"},
        {"utf-8 mark whatever the default", {0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, kEncLatin1, u"\u00e9"},
        {"utf-32 le mark", {0xFF, 0xFE, 0, 0, 'a', 0, 0, 0, 0x00, 0xF6, 0x01, 0x00}, kEncUTF8, u"a\U0001F600"},
        {"utf-32 be mark", {0, 0, 0xFE, 0xFF, 0, 0, 0, 'a', 0, 0, 0, 'b'}, kEncUTF8, u"ab"},
        {"utf-7 mark skipped, rest as utf-8", {0x2B, 0x2F, 'h', 'i'}, kEncLatin1, u"hi"},
        {"gb-18030 mark skipped", {0x84, 0x31, 0x95, 0x33, 'o', 'k'}, kEncLatin1, u"ok"},
        {"one byte is never marked", {0xE9}, kEncLatin1, u"\u00e9"},
        {"unmarked latin-1", {'a', 0xE9}, kEncLatin1, u"a\u00e9"},
        {"unmarked utf-8", {'a', 0xC3, 0xA9}, kEncUTF8, u"a\u00e9"},
        {"unmarked utf-16", {'a', 0, 'b', 0}, kEncUTF16, u"ab"},
        {"unmarked utf-32", {'a', 0, 0, 0}, kEncUTF32, u"a"},
        {"unmarked code page is utf-8", {0xC3, 0xA9}, kEncCodePage, u"\u00e9"},
        {"empty", {}, kEncUTF8, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<CTextFileReader> reader = create<CTextFileReader>(streamOf(c.bytes), c.defaultEncoding);
        EXPECT_EQ(reader->getText(), String(c.text));
    }
}

TEST(TextFileReader, LinesReadAllAndRewind) {
    P<CTextFileReader> reader = create<CTextFileReader>(streamOf({'a', '\r', '\n', '\n', 'b', '\n'}), kEncUTF8);
    // The lines are "a", an empty one and "b". The last line feed ends "b" and does not open a
    // fourth line.
    EXPECT_EQ(reader->countLines(), 3);
    EXPECT_EQ(reader->readLine(), String(u"a"));
    EXPECT_TRUE(reader->readLine().isNull());  // an empty line
    EXPECT_EQ(reader->countLines(), 3);         // counting does not move
    EXPECT_EQ(reader->readLine(), String(u"b"));
    EXPECT_FALSE(reader->hasMoreLines());
    try {
        reader->readLine();
        FAIL() << "no error";
    } catch (const CException& e) {
        EXPECT_EQ(e.getText(), String(u"Error readline. No more lines to read"));
    }
    reader->rewind();
    // readAll joins with a single line feed: the carriage return is gone, the empty line in the
    // middle stays, and nothing follows the last line.
    EXPECT_EQ(reader->readAll(), String(u"a\n\nb"));
    EXPECT_FALSE(reader->hasMoreLines());

    P<CTextFileReader> leading = create<CTextFileReader>(streamOf({'\n', 'a'}), kEncUTF8);
    // A separator is added only once there is text before it, so empty lines at the start
    // disappear.
    EXPECT_EQ(leading->readAll(), String(u"a"));
}

TEST(TextFileReader, ReadAllOfManyLinesCopiesTheTextAFewTimesOnly) {
    struct Case {
        const char* name;
        int32_t encoding;
        const char* line;
    };
    const Case cases[] = {
        {"utf-8", kEncUTF8, "{\"name\": \"caf\xC3\xA9 \xE2\x82\xAC\", \"n\": 12}"},
        {"latin-1", kEncLatin1, "line of plain text, forty characters.."},
        {"code page with a stray byte", kEncCodePage, "stray \xFF byte and caf\xC3\xA9"},
    };
    constexpr int kLines = 6000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (int i = 0; i < kLines; ++i) {
            text += c.line;
            // Each third line ends with CR LF. Together with the 60 empty lines this sends every
            // form of line end through readAll.
            text += i % 3 ? "\n" : "\r\n";
            if (i % 100 == 0) text += "\n";  // an empty line in the middle survives
        }
        const Bytes bytes(text.begin(), text.end());
        P<CTextFileReader> reader = create<CTextFileReader>(streamOf(bytes), c.encoding);
        // The first line is taken before the watch starts, here and after the rewind below, so
        // both measurements cover the same remaining lines.
        reader->readLine();
        // Cleared before the watch is switched on, so allocations made while building the text and
        // the reader do not count.
        g_allocated = 0;
        g_watching = true;
        const String all = reader->readAll();
        g_watching = false;
        EXPECT_FALSE(reader->hasMoreLines());

        const size_t joining = g_allocated.load();

        // What the lines joined one by one give, and what taking the lines alone allocates.
        reader->rewind();
        reader->readLine();
        std::vector<String> lines;
        g_allocated = 0;
        // This figure also contains the growth of the vector of lines.
        g_watching = true;
        while (reader->hasMoreLines()) lines.push_back(reader->readLine());
        g_watching = false;
        // The limit below allows 64 times the text on top of taking the lines. That leaves room
        // for buffers that grow in steps, while a copy for each line would come to about 3000
        // times.
        const size_t taking = g_allocated.load();
        String expected = String::makeEmpty();
        for (const String& line : lines) {
            // The same rule as in readAll. The line after the first one is empty, so lines begins
            // with a null string that adds neither text nor a separator.
            if (!expected.isEmpty()) expected += String(u"\n");
            if (!line.isNull()) expected += line;
        }
        EXPECT_EQ(all, expected);
        EXPECT_EQ(all.length(), expected.length());
        // Copied line by line, the text would be allocated about kLines / 2 times over.
        EXPECT_LT(joining, taking + 64 * bytes.size()) << "bytes allocated for " << bytes.size() << " bytes of text";
    }
}

TEST(TextFileWriter, MarksAndEncodings) {
    struct Case {
        int32_t type;
        Bytes bytes;
    };
    const Case cases[] = {
        {kTextNone, {'a', 0xC3, 0xA9}},
        {kTextUTF8, {0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9}},
        {kTextUTF16LE, {0xFF, 0xFE, 'a', 0, 0xE9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        P<CMemoryIOStream> mem = create<CMemoryIOStream>();
        P<CTextFileWriter> writer = create<CTextFileWriter>(P<IOutStream>(mem), false);
        writer->setType(c.type);
        writer->write(String(u"a"));
        writer->write(String(u"\u00e9"));  // the mark goes once, before the first text
        EXPECT_EQ(bytesOf(mem.get()), c.bytes);
        // What the writer wrote reads back as the same text.
        mem->seek(0);
        // For kTextNone no mark tells the encoding, and the default applies: an unmarked code page
        // is read as UTF-8, which is what the writer produced.
        EXPECT_EQ(create<CTextFileReader>(P<IInStream>(mem), kEncCodePage)->getText(), String(u"a\u00e9"));
    }
}

TEST(TextFileWriter, UnsupportedMarksRaiseAndWriteNothing) {
    for (int32_t type : {kTextUTF16BE, kTextUTF32LE, kTextUTF7}) {
        SCOPED_TRACE(type);
        P<CMemoryIOStream> mem = create<CMemoryIOStream>();
        P<CTextFileWriter> writer = create<CTextFileWriter>(P<IOutStream>(mem), false);
        writer->setType(type);
        try {
            writer->write(String(u"x"));
            FAIL() << "no error";
        } catch (const CException& e) {
            EXPECT_EQ(e.getText(), String(u"CTextFileWriter::write: BOM Type not supported (") +
                                       String::fromStdString(std::to_string(type)) + String(u")"));
        }
        // The type has to be checked before the first byte goes out, or a failed write would leave
        // a mark behind.
        EXPECT_EQ(mem->getSize(), 0);
    }
}

TEST(TextFileWriter, WriteLinesEndsEveryLineWithTheSystemSeparator) {
    P<CMemoryIOStream> mem = create<CMemoryIOStream>();
    P<CTextFileWriter> writer = create<CTextFileWriter>(P<IOutStream>(mem), true);
    writer->writeLines(String(u"a\r\nb\n\nc"));
    // CR LF and LF both become one line feed, the empty line is kept, and "c" gets an end although
    // the input had none. The expected bytes are for a system whose separator is a line feed.
    EXPECT_EQ(bytesOf(mem.get()), (Bytes{'a', '\n', 'b', '\n', '\n', 'c', '\n'}));
}

TEST(TextFileReader, ReadsAFileByURI) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk_text_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the writable buffer of pattern, and
    // the answer points into that buffer. dir takes a copy.
    std::string dir = ::mkdtemp(pattern.data());
    { std::ofstream(dir + "/t.txt", std::ios::binary) << "\xEF\xBB\xBFone\ntwo\n"; }
    // The temporary stream above has closed by now, so its bytes are in the file. The mark
    // overrides the Latin-1 default and is not part of the text.
    P<CTextFileReader> reader = create<CTextFileReader>(*uriFromPath(String::fromStdString(dir + "/t.txt")), kEncLatin1);
    EXPECT_EQ(reader->countLines(), 2);
    EXPECT_EQ(reader->readAll(), String(u"one\ntwo"));
    // A missing file is reported while the reader is being created, not at the first read.
    EXPECT_THROW(create<CTextFileReader>(*uriFromPath(String::fromStdString(dir + "/none.txt")), kEncUTF8),
                 CFileNotFoundError);
    std::filesystem::remove_all(dir);
}
