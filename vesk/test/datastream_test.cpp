// The data-stream encoding byte for byte, its round trips, and hostile lengths.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "vesk/DataStreamImpl.h"
#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/URI.h"

using namespace vesk;

namespace vesk {
void PrintTo(const String& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
}  // namespace vesk

// The largest single allocation while watching, to show that hostile lengths allocate nothing large.
static std::atomic<bool> g_watching{false};
static std::atomic<size_t> g_largest{0};

void* operator new(size_t size) {
    if (g_watching.load() && size > g_largest.load()) g_largest.store(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(CMemoryIOStream* s) {
    P<IMemoryBlock> block = s->getBlock();
    return Bytes(block->getData(), block->getData() + block->getSize());
}

P<CDataInStream> readerOver(const Bytes& bytes) {
    P<IMemoryBlock> block(adopt(new CMemoryBlock(int32_t(bytes.size()), bytes.data())));
    return create<CDataInStream>(adopt<IInStream>(new CMemoryIOStream(block)));
}

// A record with two fields; `fieldsToRead` lets a reader read too few.
class CPair : public CObject, public virtual ISerializable {
public:
    CPair(int32_t a = 0, const String& b = String()) : a(a), b(b) {}
    void serialize(IDataOutStream* out) override {
        out->writeInt32(a);
        out->writeString(b);
    }
    bool deserialize(IDataInStream* in) override {
        ++reads;
        a = in->readInt32();
        if (fieldsToRead > 1) b = in->readString();
        return true;
    }
    int32_t a;
    String b;
    int fieldsToRead = 2;
    int reads = 0;
};

struct Case {
    const char* name;
    std::function<void(IDataOutStream*)> write;
    Bytes bytes;
    std::function<void(IDataInStream*)> check;
};

}  // namespace

TEST(DataStream, EncodingIsByteExactAndRoundTrips) {
    const double pi = 3.141592653589793;
    const std::vector<Case> cases = {
        {"int32", [](IDataOutStream* o) { o->writeInt32(123456); }, {0x40, 0xE2, 0x01, 0x00},
         [](IDataInStream* i) { EXPECT_EQ(i->readInt32(), 123456); }},
        {"int16", [](IDataOutStream* o) { o->writeInt16(-2); }, {0xFE, 0xFF},
         [](IDataInStream* i) { EXPECT_EQ(i->readInt16(), -2); }},
        {"int64", [](IDataOutStream* o) { o->writeInt64(1); }, {1, 0, 0, 0, 0, 0, 0, 0},
         [](IDataInStream* i) { EXPECT_EQ(i->readInt64(), 1); }},
        {"int8", [](IDataOutStream* o) { o->writeInt8(-128); }, {0x80},
         [](IDataInStream* i) { EXPECT_EQ(i->readInt8(), -128); }},
        {"uint8", [](IDataOutStream* o) { o->writeUInt8(255); }, {0xFF},
         [](IDataInStream* i) { EXPECT_EQ(i->readUInt8(), 255); }},
        {"uint16", [](IDataOutStream* o) { o->writeUInt16(0xBEEF); }, {0xEF, 0xBE},
         [](IDataInStream* i) { EXPECT_EQ(i->readUInt16(), 0xBEEF); }},
        {"uint32", [](IDataOutStream* o) { o->writeUInt32(0xDEADBEEF); }, {0xEF, 0xBE, 0xAD, 0xDE},
         [](IDataInStream* i) { EXPECT_EQ(i->readUInt32(), 0xDEADBEEFu); }},
        {"uint64", [](IDataOutStream* o) { o->writeUInt64(0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1},
         [](IDataInStream* i) { EXPECT_EQ(i->readUInt64(), 0x0102030405060708ull); }},
        {"int", [](IDataOutStream* o) { o->writeInt(-1); }, {0xFF, 0xFF, 0xFF, 0xFF},
         [](IDataInStream* i) { EXPECT_EQ(i->readInt(), -1); }},
        {"uint", [](IDataOutStream* o) { o->writeUInt(7u); }, {7, 0, 0, 0},
         [](IDataInStream* i) { EXPECT_EQ(i->readUInt(), 7u); }},
        {"float", [](IDataOutStream* o) { o->writeFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F},
         [](IDataInStream* i) { EXPECT_EQ(i->readFloat(), 1.0f); }},
        {"double", [](IDataOutStream* o) { o->writeDouble(1.0); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
         [](IDataInStream* i) { EXPECT_EQ(i->readDouble(), 1.0); }},
        {"double pi", [=](IDataOutStream* o) { o->writeDouble(pi); }, {0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40},
         [=](IDataInStream* i) { EXPECT_EQ(i->readDouble(), pi); }},
        {"float nan", [](IDataOutStream* o) { o->writeFloat(std::numeric_limits<float>::quiet_NaN()); },
         {0x00, 0x00, 0xC0, 0x7F}, [](IDataInStream* i) { EXPECT_TRUE(std::isnan(i->readFloat())); }},
        {"bool", [](IDataOutStream* o) { o->writeBool(true); o->writeBool(false); }, {1, 0},
         [](IDataInStream* i) { EXPECT_TRUE(i->readBool()); EXPECT_FALSE(i->readBool()); }},
        {"string", [](IDataOutStream* o) { o->writeString(String(u"abc")); }, {3, 0, 0, 0, 'a', 'b', 'c'},
         [](IDataInStream* i) { EXPECT_EQ(i->readString(), String(u"abc")); }},
        {"string utf8 count", [](IDataOutStream* o) { o->writeString(String(u"\u00e9\u20ac")); },
         {5, 0, 0, 0, 0xC3, 0xA9, 0xE2, 0x82, 0xAC},
         [](IDataInStream* i) { EXPECT_EQ(i->readString(), String(u"\u00e9\u20ac")); }},
        {"empty string", [](IDataOutStream* o) { o->writeString(String::makeEmpty()); }, {0, 0, 0, 0},
         [](IDataInStream* i) {
             String s = i->readString();
             EXPECT_TRUE(s.isEmpty());
             EXPECT_FALSE(s.isNull());
         }},
        {"null string", [](IDataOutStream* o) { o->writeString(String()); }, {0, 0, 0, 0},
         [](IDataInStream* i) { EXPECT_FALSE(i->readString().isNull()); }},
        {"wide string", [](IDataOutStream* o) { o->writeWideString(String("abc")); },
         {3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0}, [](IDataInStream* i) { EXPECT_EQ(i->readWideString(), String(u"abc")); }},
        {"wide string surrogates", [](IDataOutStream* o) { o->writeWideString(String(u"\U0001F600")); },
         {2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE},
         [](IDataInStream* i) { EXPECT_EQ(i->readWideString(), String(u"\U0001F600")); }},
        {"null object", [](IDataOutStream* o) { o->writeObject(nullptr); }, {1},
         [](IDataInStream* i) {
             CPair target(9);
             EXPECT_EQ(i->readObject(&target).get(), nullptr);
             EXPECT_EQ(target.reads, 0);
         }},
        {"object", [](IDataOutStream* o) { CPair p(5, String(u"x")); o->writeObject(&p); },
         {0, 5, 0, 0, 0, 1, 0, 0, 0, 'x', 0x40, 0xE2, 0x01, 0x00},
         [](IDataInStream* i) {
             P<CPair> target = create<CPair>();
             P<ISerializable> got = i->readObject(target.get());
             EXPECT_EQ(got.get(), static_cast<ISerializable*>(target.get()));
             EXPECT_EQ(target->a, 5);
             EXPECT_EQ(target->b, String(u"x"));
         }},
        {"null uri", [](IDataOutStream* o) { o->writeURI(nullptr); }, {1},
         [](IDataInStream* i) { EXPECT_EQ(i->readURI().get(), nullptr); }},
        {"uri", [](IDataOutStream* o) { CURI u(String(u"file:///tmp/\u00e9")); o->writeURI(&u); },
         {0, 18, 0, 0, 0, 'f', 'i', 'l', 'e', ':', '/', '/', '/', 't', 'm', 'p', '/', '%', 'C', '3', '%', 'A', '9'},
         [](IDataInStream* i) {
             P<IURI> u = i->readURI();
             ASSERT_NE(u.get(), nullptr);
             EXPECT_EQ(u->getPath(), String(u"/tmp/\u00e9"));
         }},
        {"memory block", [](IDataOutStream* o) { CMemoryBlock b(3, "xyz"); b.serialize(o); },
         {3, 0, 0, 0, 'x', 'y', 'z'},
         [](IDataInStream* i) {
             P<CMemoryBlock> b = create<CMemoryBlock>();
             EXPECT_TRUE(b->deserialize(i));
             ASSERT_EQ(b->getSize(), 3);
             EXPECT_EQ(std::memcmp(b->getData(), "xyz", 3), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<CMemoryIOStream> mem = create<CMemoryIOStream>();
        P<CDataOutStream> out = create<CDataOutStream>(P<IOutStream>(mem));
        c.write(out.get());
        EXPECT_EQ(bytesOf(mem.get()), c.bytes);
        P<CDataInStream> in = readerOver(c.bytes);
        c.check(in.get());
        EXPECT_TRUE(in->isEndOfStream());
    }
}

TEST(DataStream, AnyNonZeroByteIsTrue) { EXPECT_TRUE(readerOver({7})->readBool()); }

TEST(DataStream, ShortDataRaisesEndOfStream) {
    EXPECT_THROW(readerOver({1, 2, 3})->readInt32(), CEndOfStreamError);
    // A length beyond the data is refused before the text is read.
    EXPECT_THROW(readerOver({5, 0, 0, 0, 'a', 'b'})->readString(), CStreamError);
}

TEST(DataStream, ObjectReadWithTooFewFieldsFailsOnTheEndMarker) {
    P<CMemoryIOStream> mem = create<CMemoryIOStream>();
    P<CDataOutStream> out = create<CDataOutStream>(P<IOutStream>(mem));
    CPair written(1, String(u"tail"));
    out->writeObject(&written);
    mem->seek(0);
    P<CDataInStream> in = create<CDataInStream>(P<IInStream>(mem));
    CPair target;
    target.fieldsToRead = 1;
    try {
        in->readObject(&target);
        FAIL() << "no error";
    } catch (const CException& e) {
        EXPECT_EQ(e.getText(), String(u"Error in object serialization.. write/read differ?"));
    }
}

TEST(DataStream, StringOrNullAtTheEnd) {
    EXPECT_TRUE(readerOver({1, 2})->readStringOrNull().isNull());
    String empty = readerOver({0, 0, 0, 0})->readStringOrNull();
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(readerOver({2, 0, 0, 0, 'o', 'k'})->readStringOrNull(), String(u"ok"));
}

// Lengths beyond what the stream holds (or that wrap) raise before anything is allocated.
TEST(DataStream, HostileLengthsRaiseStreamErrors) {
    const std::vector<std::pair<const char*, std::function<void(IDataInStream*)>>> reads = {
        {"string", [](IDataInStream* i) { i->readString(); }},
        {"string or null", [](IDataInStream* i) { i->readStringOrNull(); }},
        {"wide string", [](IDataInStream* i) { i->readWideString(); }},
    };
    const std::vector<Bytes> prefixes = {
        {0xFF, 0xFF, 0xFF, 0xFF, 'a'},  // n + 1 wraps to 0
        {0xFF, 0xFF, 0xFF, 0x7F, 'a'},  // 2 GiB
        {0x00, 0x00, 0x00, 0x80, 'a'},  // doubled, does not fit 32 bits
        {0x10, 0x00, 0x00, 0x00, 'a'},  // 16 bytes announced, 1 there
    };
    for (const auto& [name, read] : reads) {
        for (const Bytes& prefix : prefixes) {
            SCOPED_TRACE(name);
            P<CDataInStream> in = readerOver(prefix);
            EXPECT_THROW(read(in.get()), CStreamError);
        }
    }
}

TEST(DataStream, CapabilitiesFollowTheWrappedStream) {
    class CPlainIn : public CObject, public virtual IInStream {
    public:
        int64_t getPosition() override { return 0; }
        int64_t getSize() override { return 0; }
        bool isClosed() override { return false; }
        void close() override {}
        P<IURI> getURI() override { return nullptr; }
        void readFully(void*, int32_t n) override {
            if (n) throw CEndOfStreamError();
        }
        int32_t read(void*, int32_t) override { return 0; }
        int32_t readSome(void*, int32_t) override { return 0; }
        void skipFully(int32_t) override {}
        int32_t skip(int32_t) override { return 0; }
        int32_t skipSome(int32_t) override { return 0; }
        bool isEndOfStream() override { return true; }
    };
    P<CDataInStream> overMemory = create<CDataInStream>(adopt<IInStream>(new CMemoryIOStream()));
    EXPECT_NE(dynamicCast<ISeekableDataInStream>(overMemory), nullptr);
    EXPECT_NE(dynamicCast<IResetableInStream>(overMemory), nullptr);
    P<CDataInStream> overPlain = create<CDataInStream>(adopt<IInStream>(new CPlainIn()));
    EXPECT_EQ(dynamicCast<ISeekableDataInStream>(overPlain), nullptr);
    EXPECT_EQ(dynamicCast<ISeekableInStream>(overPlain), nullptr);
    EXPECT_EQ(dynamicCast<IResetableDataInStream>(overPlain), nullptr);
    EXPECT_NE(dynamicCast<IDataInStream>(overPlain), nullptr);
    EXPECT_THROW(overPlain->seek(0), CMethodNotImplementedError);
    EXPECT_THROW(overPlain->createMarker(), CMethodNotImplementedError);

    P<CDataOutStream> outOverMemory = create<CDataOutStream>(adopt<IOutStream>(new CMemoryIOStream()));
    EXPECT_NE(dynamicCast<ISeekableDataOutStream>(outOverMemory), nullptr);
}

TEST(DataStream, ClosingTheDataStreamClosesTheInner) {
    P<CMemoryIOStream> mem = create<CMemoryIOStream>();
    P<CDataOutStream> out = create<CDataOutStream>(P<IOutStream>(mem));
    out->close();
    EXPECT_TRUE(mem->isClosed());
    EXPECT_THROW(out->writeInt32(1), CStreamClosedError);
}

// Over a stream that cannot tell its size, text grows only with the bytes that really arrive.
TEST(DataStream, HostileLengthOverAPipeLikeStreamAllocatesNothingLarge) {
    class CPipeLike : public CObject, public virtual IInStream {
    public:
        explicit CPipeLike(const Bytes& bytes)
            : m_inner(adopt<IMemoryBlock>(new CMemoryBlock(int32_t(bytes.size()), bytes.data()))) {}
        int64_t getPosition() override { return 0; }
        int64_t getSize() override { return -1; }
        bool isClosed() override { return false; }
        void close() override {}
        P<IURI> getURI() override { return nullptr; }
        void readFully(void* b, int32_t n) override { m_inner.readFully(b, n); }
        int32_t read(void* b, int32_t n) override { return m_inner.read(b, n); }
        int32_t readSome(void* b, int32_t n) override { return m_inner.read(b, n); }
        void skipFully(int32_t n) override { m_inner.skipFully(n); }
        int32_t skip(int32_t n) override { return m_inner.skip(n); }
        int32_t skipSome(int32_t n) override { return m_inner.skip(n); }
        bool isEndOfStream() override { return m_inner.isEndOfStream(); }

    private:
        CMemoryIOStream m_inner;
    };
    const std::vector<std::pair<Bytes, bool>> cases = {
        {{0x00, 0x00, 0x00, 0x20, 'a', 'b'}, true},   // 512 MiB announced: read until the data end
        {{0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b'}, false},  // beyond the cap: refused at once
        {{0x01, 0x00, 0x00, 0x20, 'a', 'b'}, false},  // as a wide string: over 1 GiB of bytes, refused
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        P<CDataInStream> in = create<CDataInStream>(adopt<IInStream>(new CPipeLike(cases[i].first)));
        g_largest = 0;
        g_watching = true;
        try {
            if (i == 2) {
                in->readWideString();
            } else {
                in->readString();
            }
            ADD_FAILURE() << "no error";
        } catch (const CEndOfStreamError&) {
            EXPECT_TRUE(cases[i].second);
        } catch (const CStreamError&) {
            EXPECT_FALSE(cases[i].second);
        }
        g_watching = false;
        EXPECT_LE(g_largest.load(), size_t(2) << 20);
    }
}
