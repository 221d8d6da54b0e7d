// Memory streams, their markers, and the copy loops every stream inherits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/Signal.h"

using namespace vesk;

namespace {

// Reads from the current position until a read returns 0. The buffer of seven bytes is smaller
// than most texts used here, so the data is put together from several reads.
std::string readAll(IInStream* in) {
    std::string out;
    char buf[7];
    for (int32_t n; (n = in->read(buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    return out;
}

void put(IOutStream* out, const std::string& text) { out->write(text.data(), int32_t(text.size())); }

}  // namespace

TEST(MemoryStream, EmptyStreamEndsAtOnce) {
    P<CMemoryIOStream> s = create<CMemoryIOStream>();
    char c;
    EXPECT_EQ(s->getSize(), 0);
    EXPECT_TRUE(s->isEndOfStream());
    // A plain read reports the end with 0, while the calls that must deliver everything raise an
    // error.
    EXPECT_EQ(s->read(&c, 1), 0);
    EXPECT_THROW(s->readFully(&c, 1), CEndOfStreamError);
    EXPECT_THROW(s->skipFully(1), CEndOfStreamError);
}

TEST(MemoryStream, OverwriteInTheMiddleKeepsTheSize) {
    P<CMemoryIOStream> s = create<CMemoryIOStream>();
    put(s.get(), "0123456789");
    s->seek(0);
    put(s.get(), "abc");
    // The three bytes replace "012" in place. Writing inside the data neither cuts off the rest
    // nor inserts.
    EXPECT_EQ(s->getSize(), 10);
    s->seek(0);
    EXPECT_EQ(readAll(s.get()), "abc3456789");
}

TEST(MemoryStream, GrowthDoublesTheDataHeld) {
    P<IMemoryBlock> block = create<CMemoryBlock>();
    P<CMemoryIOStream> s = create<CMemoryIOStream>(block);
    put(s.get(), "0123456789");
    // The first write gets exactly the room it needs. The eleventh byte then doubles the ten held
    // to 20, while the size grows only to 11.
    EXPECT_EQ(block->getCapacity(), 10);
    put(s.get(), "x");
    EXPECT_EQ(block->getCapacity(), 20);
    EXPECT_EQ(block->getSize(), 11);
}

TEST(MemoryStream, ExistingBlockIsSharedFromPositionZero) {
    P<IMemoryBlock> block = adopt<IMemoryBlock>(new CMemoryBlock(5, "hello"));
    P<CMemoryIOStream> s = create<CMemoryIOStream>(block);
    EXPECT_EQ(s->getPosition(), 0);
    EXPECT_EQ(s->getSize(), 5);
    // The stream starts at 0 even over a filled block, so without this seek the "!" would replace
    // the 'h'.
    s->seekFromEnd(0);
    put(s.get(), "!");
    EXPECT_EQ(block->getSize(), 6);
    EXPECT_EQ(std::memcmp(block->getData(), "hello!", 6), 0);
}

TEST(MemoryStream, SeekBounds) {
    P<CMemoryIOStream> s = create<CMemoryIOStream>();
    put(s.get(), "abcdef");
    // The end itself is a valid position, but one past it is not, unlike for disk files, where a
    // seek beyond the end is allowed.
    s->seek(6);
    EXPECT_TRUE(s->isEndOfStream());
    EXPECT_THROW(s->seek(7), CInvalidArgError);
    EXPECT_THROW(s->seek(-1), CInvalidArgError);
    // Both refused seeks left the position as it was.
    EXPECT_EQ(s->getPosition(), 6);
    s->seekRelative(-6);
    EXPECT_EQ(s->getPosition(), 0);
    // Counts back from the end: 6 - 2 = 4, where "ef" begins.
    s->seekFromEnd(-2);
    EXPECT_EQ(readAll(s.get()), "ef");
}

TEST(MemoryStream, MarkerReplaysFromItsPosition) {
    P<CMemoryIOStream> s = create<CMemoryIOStream>();
    put(s.get(), "0123456789");
    s->seek(4);
    P<IStreamMarker> marker = s->createMarker();
    char buf[6];
    s->readFully(buf, 6);
    s->reset(marker.get());
    EXPECT_EQ(readAll(s.get()), "456789");
    // A marker beyond the data after clear is out of range.
    s->clear();
    // The marker still holds position 4 but the data now ends at 0, so the reset is refused just
    // as a seek to 4 would be.
    EXPECT_THROW(s->reset(marker.get()), CInvalidArgError);
}

TEST(MemoryStream, ForeignMarkerIsACastError) {
    // Has the right interface but is not the memory stream's own marker type, and reset needs that
    // type to find the position.
    class CForeignMarker : public CObject, public virtual IStreamMarker {
    public:
        void releaseMarker() override {}
    };
    P<CMemoryIOStream> s = create<CMemoryIOStream>();
    P<IStreamMarker> foreign(adopt(new CForeignMarker()));
    EXPECT_THROW(s->reset(foreign.get()), CCastError);
}

TEST(MemoryStream, ClosedStreamRefusesDataButAnswersState) {
    P<CMemoryIOStream> s = create<CMemoryIOStream>();
    put(s.get(), "abc");
    s->close();
    char c;
    EXPECT_TRUE(s->isClosed());
    // Closing keeps the data and the position, so questions about state are still answered.
    // Everything from here on that would move, change or mark the stream raises the closed error.
    EXPECT_EQ(s->getSize(), 3);
    EXPECT_EQ(s->getPosition(), 3);
    EXPECT_TRUE(s->isEndOfStream());
    EXPECT_THROW(s->read(&c, 1), CStreamClosedError);
    EXPECT_THROW(s->write("x", 1), CStreamClosedError);
    EXPECT_THROW(s->seek(0), CStreamClosedError);
    EXPECT_THROW(s->flush(), CStreamClosedError);
    EXPECT_THROW(s->createMarker(), CStreamClosedError);
}

TEST(MemoryStream, CastsToEveryMemberOfTheFamily) {
    P<CMemoryIOStream> s = create<CMemoryIOStream>();
    // Starts from the bare base pointer, so each cast has to find its interface from the object's
    // real type.
    IBase* base = static_cast<ISeekableIOStream*>(s.get());
    EXPECT_NE(dynamicCast<ISeekableInStream>(base), nullptr);
    EXPECT_NE(dynamicCast<ISeekableOutStream>(base), nullptr);
    EXPECT_NE(dynamicCast<ISeekableStream>(base), nullptr);
    EXPECT_NE(dynamicCast<IOutStream>(base), nullptr);
}

TEST(StreamCopy, CopyToMovesTheRestWithOrWithoutABuffer) {
    P<CMemoryIOStream> src = create<CMemoryIOStream>();
    put(src.get(), "the quick brown fox");
    src->seek(4);
    P<CMemoryIOStream> dst = create<CMemoryIOStream>();
    // Without a buffer the copy provides its own of the given size. Three bytes at a time need
    // several rounds for the 15 left after position 4.
    src->copyTo(dst.get(), nullptr, 3, nullptr);
    dst->seek(0);
    EXPECT_EQ(readAll(dst.get()), "quick brown fox");

    src->seek(0);
    char buffer[5];
    P<CMemoryIOStream> dst2 = create<CMemoryIOStream>();
    // The same copy started from the target's side, with the caller's buffer of five bytes.
    dst2->copyFrom(src.get(), buffer, sizeof buffer, nullptr);
    dst2->seek(0);
    EXPECT_EQ(readAll(dst2.get()), "the quick brown fox");
}

// A source that never ends and never delivers: copyFrom polls it until the stop signal is set.
TEST(StreamCopy, CopyFromPollsAnIdleSourceUntilStopped) {
    class CIdle : public CObject, public virtual IInStream {
    public:
        // The signal is borrowed: the test's own pointer keeps it alive while the copy runs.
        explicit CIdle(ISignal* stop) : m_stop(stop) {}
        int64_t getPosition() override { return 0; }
        int64_t getSize() override { return 0; }
        bool isClosed() override { return false; }
        void close() override {}
        P<IURI> getURI() override { return nullptr; }
        void readFully(void*, int32_t) override {}
        int32_t read(void*, int32_t) override {
            // The first empty read must not end the copy, since the source does not report its
            // end. The second sets the signal from inside the read, which needs no other thread
            // and no timing.
            if (++reads == 2) m_stop->set();
            return 0;
        }
        // Goes through read, so the count is right whichever of the two the copy loop calls.
        int32_t readSome(void* b, int32_t n) override { return read(b, n); }
        void skipFully(int32_t) override {}
        int32_t skip(int32_t) override { return 0; }
        int32_t skipSome(int32_t) override { return 0; }
        bool isEndOfStream() override { return false; }
        int reads = 0;

    private:
        ISignal* m_stop;
    };
    P<ISignal> stop = createSignal();
    P<CIdle> idle(adopt(new CIdle(stop.get())));
    P<CMemoryIOStream> dst = create<CMemoryIOStream>();
    dst->copyFrom(idle.get(), nullptr, 16, stop.get());
    // Exactly two: the copy polled again after the first empty read and asked no more once the
    // signal was set.
    EXPECT_EQ(idle->reads, 2);
    EXPECT_EQ(dst->getSize(), 0);
}
