// The container walked, read and edited on memory roots and on files.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "chf/ChunkFile.h"
#include "vesk/Exception.h"
#include "vesk/String.h"

using namespace chf;

namespace {

using Bytes = std::vector<uint8_t>;

// The cast to unsigned makes the right shift bring in zeros for negative values too, so -25 comes
// out as its two's complement bytes, E7 first and then seven FF.
void put64(Bytes& out, int64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(uint64_t(value) >> (8 * i)));
}

// A negative declared size stands for "use the real one", so this helper can overstate or
// understate a size but cannot write a negative one; chunkClaiming does that.
Bytes chunk(const char* id, const Bytes& data, int64_t declared = -1) {
    Bytes out(id, id + 4);
    put64(out, declared < 0 ? int64_t(data.size()) : declared);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Writes a bare 12-byte header with the size taken as it is, negative or huge. Whatever the caller
// puts behind it takes the place of the data.
Bytes chunkClaiming(const char* id, int64_t size) {
    Bytes out(id, id + 4);
    put64(out, size);
    return out;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Builds the 16-byte file header, 8 identifier bytes and then the body size, and the body behind
// it. The first chunk header therefore sits at offset 16 and its data at 28.
Bytes container(const Bytes& body, const char* fileId = "URESFILE", int64_t declared = -1) {
    Bytes out(8, 0);
    // A shorter identifier leaves zeros behind it, as "SHORT" leaves three; a longer one is cut at
    // 8 so that the copy stays inside the buffer.
    std::memcpy(out.data(), fileId, std::min<size_t>(8, std::strlen(fileId)));
    put64(out, declared < 0 ? int64_t(body.size()) : declared);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Undoes put64 by starting from the highest byte, at + 7, and shifting down to the lowest. There
// is no range check, so all 8 bytes must exist.
int64_t get64(const Bytes& bytes, size_t at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[at + size_t(i)];
    return int64_t(value);
}

std::string idText(uint32_t id) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[size_t(i)] = char(id >> (8 * i));
    return text;
}

// The identifiers a walk over the whole body reports.
std::string walk(CChunkIterator* iterator) {
    // The walk goes on from where the iterator stands, so the whole body is listed only for a
    // fresh or rewound one. Each entry ends in a space, the last one too.
    std::string ids;
    while (iterator->nextChunk()) ids += idText(iterator->getChunkId()) + ":" + std::to_string(iterator->getChunkSize()) + " ";
    return ids;
}

struct WalkCase {
    const char* name;
    Bytes file;
    std::string expected;
};

}  // namespace

TEST(ChunkContainer, WalksSequences) {
    // A chunk is reported as soon as its 12-byte header fits, whatever size it claims; a size that
    // cannot be followed ends the walk after that one report. In the last case the body's claimed
    // size lets the huge chunk pass, yet the next header would lie at 16 + 13 + 12 + INT64_MAX -
    // 40, which is INT64_MAX + 1, so a careless sum overflows.
    const WalkCase cases[] = {
        {"empty body", container({}), ""},
        {"body under 12 bytes", container(Bytes(11, 7)), ""},
        {"zero-size chunk, then its neighbour", container(cat({chunk("abcd", {}), chunk("efgh", {1, 2})})),
         "abcd:0 efgh:2 "},
        {"chunk past its range reported once", container(cat({chunk("abcd", {1}), chunk("long", {1, 2}, 1000)})),
         "abcd:1 long:1000 "},
        {"short remainder ends the sequence", container(cat({chunk("abcd", {1}), Bytes(11, 0)})), "abcd:1 "},
        {"negative size reported once", container(cat({chunk("abcd", {1}), chunkClaiming("back", -25), Bytes(20, 0)})),
         "abcd:1 back:-25 "},
        {"largest size reported once", container(cat({chunkClaiming("huge", INT64_MAX), Bytes(20, 0)})),
         "huge:" + std::to_string(INT64_MAX) + " "},
        {"body claiming the largest size", container(cat({chunk("abcd", {1}), chunkClaiming("huge", INT64_MAX - 40)}), "URESFILE", INT64_MAX),
         "abcd:1 huge:" + std::to_string(INT64_MAX - 40) + " "},
    };
    for (const WalkCase& c : cases) {
        auto* root = new CMemoryStream(c.file);
        TRef<CChunkFile> file(openChunkFile(root));
        // Gives up the test's own reference. The chunk file has to hold one of its own, since the
        // root is still read through it below.
        root->release();
        EXPECT_EQ(walk(file.get()), c.expected) << c.name;
        // Asking again after the end must stay false, and no identifier of the last chunk may
        // linger.
        EXPECT_FALSE(file->nextChunk()) << c.name;
        EXPECT_EQ(file->getChunkId(), 0u) << c.name;
    }
}

TEST(ChunkContainer, AChunkWhoseSizeIsNegativeOrPastItsRangeIsNotOpened) {
    struct Case {
        const char* name;
        Bytes file;
        bool opens;
    };
    // In the last case "outr" holds 13 bytes, but "innr" claims 9 bytes of data behind its 12-byte
    // header and so would end at 21. The 20 bytes that follow keep that end inside the file, so
    // only the parent's range can show the damage, and "outr" itself still opens.
    const Case cases[] = {
        {"size filling the body", container(chunk("full", {1, 2, 3})), true},
        {"negative size", container(cat({chunkClaiming("back", -25), Bytes(20, 0)})), false},
        {"one byte past the body", container(chunk("long", {1, 2, 3}, 4)), false},
        {"largest size", container(cat({chunkClaiming("huge", INT64_MAX), Bytes(20, 0)})), false},
        {"past its parent, inside the file", container(cat({chunk("outr", chunk("innr", {1}, 9)), Bytes(20, 0)})), true},
    };
    for (const Case& c : cases) {
        auto* root = new CMemoryStream(c.file);
        TRef<CChunkFile> file(openChunkFile(root));
        root->release();
        ASSERT_TRUE(file->nextChunk()) << c.name;
        if (c.opens) {
            TRef<CChunkStream> data(file->openChunk());
            EXPECT_EQ(data->getSize(), file->getChunkSize()) << c.name;
        } else {
            // The wrapper is there for the failing test: if the open did succeed, its reference
            // would be released and not leaked.
            EXPECT_THROW(TRef<CChunkStream>(file->openChunk()), vesk::CFileCorruptedError) << c.name;
            EXPECT_THROW(TRef<CChunkIterator>(file->openChunkIterator()), vesk::CFileCorruptedError) << c.name;
        }
    }
    // The inner chunk that runs past its parent is refused by the parent's walk.
    auto* root = new CMemoryStream(container(cat({chunk("outr", chunk("innr", {1}, 9)), Bytes(20, 0)})));
    TRef<CChunkFile> file(openChunkFile(root));
    root->release();
    ASSERT_TRUE(file->nextChunk());
    TRef<CChunkIterator> outer(file->openChunkIterator());
    ASSERT_TRUE(outer->nextChunk());
    EXPECT_THROW(TRef<CChunkStream>(outer->openChunk()), vesk::CFileCorruptedError);
}

TEST(ChunkContainer, ReadsIdentifierRewindsAndStaysInsideChunks) {
    auto* root = new CMemoryStream(container(cat({chunk("abcd", {1, 2, 3}), chunk("efgh", {9})}), "SHORT"));
    TRef<CChunkFile> file(openChunkFile(root));
    root->release();
    EXPECT_STREQ(file->getFileId(), "SHORT");
    ASSERT_TRUE(file->nextChunk());
    ASSERT_TRUE(file->nextChunk());
    // The iterator stands on "efgh", the last chunk, so without this the next call would find
    // nothing.
    file->rewind();
    ASSERT_TRUE(file->nextChunk());
    EXPECT_EQ(file->getChunkId(), makeChunkId("abcd"));

    TRef<CChunkStream> data(file->openChunk());
    uint8_t bytes[4] = {};
    data->read(bytes, 2);
    EXPECT_EQ(bytes[1], 2);
    // Two bytes would run into the next chunk's header: refused, nothing moves.
    EXPECT_THROW(data->read(bytes, 2), vesk::CEndOfStreamError);
    EXPECT_EQ(data->getPosition(), 2);
    // The refused read left the position at 2, so the third byte can still be fetched, and this
    // read ends exactly at the chunk's end.
    data->read(bytes, 1);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(data->getPosition(), data->getSize());
}

TEST(ChunkContainer, WritePastNestedChunkGrowsEveryEnclosingChunk) {
    // file { outer { inner [1 2] } tail [5] }
    Bytes inner = chunk("innr", {1, 2});
    // Offsets before the write: "outr" header at 16, "innr" header at 28, its data at 40, "tail"
    // header at 42 and its data at 54. The sizes are 2 for inner, 14 for outer and 39 for the
    // body.
    auto* root = new CMemoryStream(container(cat({chunk("outr", inner), chunk("tail", {5})})));
    {
        TRef<CChunkFile> file(openChunkFile(root));
        ASSERT_TRUE(file->nextChunk());
        TRef<CChunkIterator> outer(file->openChunkIterator());
        ASSERT_TRUE(file->nextChunk());
        TRef<CChunkStream> tail(file->openChunk());  // open behind the change: its start must move
        file->rewind();
        ASSERT_TRUE(file->nextChunk());  // back on "outr", which is open: walked by its live size

        ASSERT_TRUE(outer->nextChunk());
        TRef<CChunkStream> innerData(outer->openChunk());
        const uint8_t more[5] = {10, 11, 12, 13, 14};
        innerData->seek(1);
        // From position 1 only one byte is left to overwrite, so the other four need new room.
        // Inner grows from 2 to 6, outer from 14 to 18 and the body from 39 to 43.
        innerData->write(more, 5);
        EXPECT_EQ(innerData->getSize(), 6);
        EXPECT_EQ(outer->getSize(), 18);
        EXPECT_EQ(file->getSize(), 18 + 12 + 13);

        uint8_t t = 0;
        // The tail's data has moved from offset 54 to 58; a window that kept its old start would
        // read from the wrong place.
        tail->read(&t, 1);
        EXPECT_EQ(t, 5);
        // The step over "outr" must use 12 + 18 = 30. With the size 14 from before the write it
        // would land at body offset 26, in the middle of the inner data.
        EXPECT_TRUE(file->nextChunk());
        EXPECT_EQ(file->getChunkId(), makeChunkId("tail"));
    }
    // The headers are checked once all windows are released. This is a reference into the root, so
    // the root's release has to come last.
    const Bytes& bytes = root->bytes();
    EXPECT_EQ(get64(bytes, 8), 43);        // body size
    EXPECT_EQ(get64(bytes, 16 + 4), 18);   // outer
    EXPECT_EQ(get64(bytes, 28 + 4), 6);    // inner
    EXPECT_EQ(Bytes(bytes.begin() + 40, bytes.begin() + 46), (Bytes{1, 10, 11, 12, 13, 14}));
    EXPECT_EQ(bytes.back(), 5);
    root->release();
}

TEST(ChunkContainer, RemovingSpaceShrinksAndForgetsTheChunkAtThePosition) {
    auto* root = new CMemoryStream(container(cat({chunk("abcd", {1, 2, 3, 4}), chunk("efgh", {9})})));
    {
        TRef<CChunkFile> file(openChunkFile(root));
        ASSERT_TRUE(file->nextChunk());
        TRef<CChunkStream> data(file->openChunk());
        data->seek(1);
        // Takes out the bytes 2 and 3, leaving 1 and 4. The header of "efgh" moves from body
        // offset 16 to 14, and the walk below has to find it there.
        data->removeSpace(2);
        EXPECT_EQ(data->getSize(), 2);
        EXPECT_TRUE(file->nextChunk());
        EXPECT_EQ(file->getChunkId(), makeChunkId("efgh"));
    }
    const Bytes& bytes = root->bytes();
    EXPECT_EQ(get64(bytes, 8), 12 + 2 + 13);
    EXPECT_EQ(get64(bytes, 20), 2);
    EXPECT_EQ(bytes[28], 1);
    EXPECT_EQ(bytes[29], 4);
    root->release();
}

// The tail of 199990 bytes is larger than the 65536-byte copy buffer, so it moves in several
// passes. A shift of 3 makes source and target overlap, so passes in the wrong order would
// overwrite bytes not yet copied.
TEST(ChunkContainer, BaseStreamMovesLargeTails) {
    Bytes data(200000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    auto* stream = new CMemoryStream(data);
    stream->seek(10);
    stream->insertSpace(3);
    ASSERT_EQ(stream->getSize(), 200003);
    for (size_t i = 10; i < data.size(); i += 997) ASSERT_EQ(stream->bytes()[i + 3], data[i]) << i;
    stream->seek(10);
    stream->removeSpace(3);
    EXPECT_EQ(stream->bytes(), data);
    stream->seek(stream->getSize());
    stream->insertSpace(4);  // at the end: zero bytes appended
    EXPECT_EQ(stream->getSize(), 200004);
    EXPECT_EQ(stream->bytes().back(), 0);
    stream->release();
}

TEST(ChunkContainer, FileRootReadsAndRefusesToShrinkBeforeMovingBytes) {
    namespace fs = std::filesystem;
    // The process id keeps test runs that overlap in time from sharing a file.
    fs::path path = fs::temp_directory_path() / ("chf_test_" + std::to_string(::getpid()) + ".bin");
    Bytes file = container(cat({chunk("abcd", {1, 2, 3}), chunk("efgh", {4})}));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    vesk::String widePath = vesk::String::fromStdString(path.string()).toWChar();

    auto* root = new CVeskFileStream(widePath.wc_str(), 0);
    {
        TRef<CChunkFile> container(openChunkFile(root));
        ASSERT_TRUE(container->nextChunk());
        TRef<CChunkStream> data(container->openChunk());
        data->seek(1);
        // This root cannot truncate, so the removal must fail before the tail is moved; otherwise
        // the byte 2 would already be overwritten and the comparison with the original bytes below
        // would fail.
        EXPECT_THROW(data->removeSpace(1), vesk::CError);
    }
    root->release();
    std::ifstream in(path, std::ios::binary);
    Bytes after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, file);
    fs::remove(path);

    vesk::String missing = vesk::String::fromStdString(path.string() + ".missing").toWChar();
    // The constructor throws, so the language frees the memory itself and there is no object to
    // release.
    EXPECT_THROW(new CVeskFileStream(missing.wc_str(), 1), vesk::CFileNotFoundError);
}

TEST(ChunkContainer, FileRootReadsAcrossItsReadWindow) {
    namespace fs = std::filesystem;
    fs::path path = fs::temp_directory_path() / ("chf_window_" + std::to_string(::getpid()) + ".bin");
    Bytes data(150000);
    // Without the i / 256 term the pattern would repeat every 256 bytes; with it data[0] is 0 and
    // data[256] is 1, so a read that is off by one such block shows.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 31 + i / 256);
    Bytes file = container(cat({chunk("big ", data), chunk("tail", {9, 8, 7})}));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    vesk::String widePath = vesk::String::fromStdString(path.string()).toWChar();

    auto* root = new CVeskFileStream(widePath.wc_str(), 1);
    {
        TRef<CChunkFile> container(openChunkFile(root));
        ASSERT_TRUE(container->nextChunk());
        TRef<CChunkStream> big(container->openChunk());
        // The offsets count from the chunk's data, which starts at file offset 28. They jump
        // forward by up to a whole window, and the last read ends on the final byte, 149999.
        for (int64_t at : {int64_t(0), int64_t(65530), int64_t(65536), int64_t(131070), int64_t(149996)}) {
            uint8_t four[4];
            big->seek(at);
            big->read(four, 4);
            for (int i = 0; i < 4; ++i) ASSERT_EQ(four[i], data[size_t(at + i)]) << at;
        }
        Bytes block(70000);  // larger than the read window
        big->seek(1000);
        big->read(block.data(), int32_t(block.size()));
        EXPECT_TRUE(std::equal(block.begin(), block.end(), data.begin() + 1000));
        // Reading through the chunk has left the shared root elsewhere, so the walk must find the
        // next header from its own offsets, not from the root's position.
        ASSERT_TRUE(container->nextChunk());
        EXPECT_EQ(container->getChunkId(), makeChunkId("tail"));
        TRef<CChunkStream> tail(container->openChunk());
        uint8_t last[3];
        tail->read(last, 3);
        EXPECT_EQ(last[2], 7);
    }
    // Past the end of the file itself: the foundation stream's error.
    root->seek(root->getSize() - 2);
    uint8_t beyond[4];
    // Only two bytes are left from here, and the root must raise rather than hand back a short
    // read.
    EXPECT_THROW(root->read(beyond, 4), vesk::CEndOfStreamError);
    root->release();
    fs::remove(path);
}
