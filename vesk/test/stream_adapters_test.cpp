// Peekable, resetable-emulated, buffered and string streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"
#include "vesk/StreamAdapters.h"
#include "vesk/URI.h"
#include "test_support.h"

using namespace vesk;

namespace {

// A home of the program's own: the program's private temporary folder is made there.
const std::string& kHome = vesk::test::programTestHome("/tmp/vesk_stream_adapters_test.XXXXXX");


P<CMemoryIOStream> memoryOf(const std::string& text) {
    return create<CMemoryIOStream>(adopt<IMemoryBlock>(new CMemoryBlock(int32_t(text.size()), text.data())));
}

// Asks for n bytes and shrinks the string to the count delivered, so a short read shows up as a
// shorter string and the end of the data as an empty one.
std::string readN(IInStream* in, int32_t n) {
    std::string out(size_t(n), '\0');
    out.resize(size_t(in->read(out.data(), n)));
    return out;
}

// Works like readN but moves only the peek position, so calls in a row give successive bytes while
// the read position stays put.
std::string peekN(IPeekableInStream* in, int32_t n) {
    std::string out(size_t(n), '\0');
    out.resize(size_t(in->peek(out.data(), n)));
    return out;
}

P<IMemoryBlock> blockOf(const std::string& text) {
    return adopt<IMemoryBlock>(new CMemoryBlock(int32_t(text.size()), text.data()));
}

// An input stream that cannot go back: only the plain interface of a memory stream.
class COneWay : public CObject, public virtual IInStream {
public:
    // Forwards each call to a memory stream but offers neither seek nor markers. The emulator
    // under test therefore has to record what it reads in order to go back.
    explicit COneWay(const std::string& text) : m_inner(memoryOf(text)) {}
    int64_t getPosition() override { return m_inner->getPosition(); }
    int64_t getSize() override { return m_inner->getSize(); }
    bool isClosed() override { return m_inner->isClosed(); }
    void close() override { m_inner->close(); }
    P<IURI> getURI() override { return nullptr; }
    void readFully(void* b, int32_t n) override { m_inner->readFully(b, n); }
    int32_t read(void* b, int32_t n) override { return m_inner->read(b, n); }
    int32_t readSome(void* b, int32_t n) override { return m_inner->readSome(b, n); }
    void skipFully(int32_t n) override { m_inner->skipFully(n); }
    int32_t skip(int32_t n) override { return m_inner->skip(n); }
    int32_t skipSome(int32_t n) override { return m_inner->skipSome(n); }
    bool isEndOfStream() override { return m_inner->isEndOfStream(); }

private:
    P<CMemoryIOStream> m_inner;
};

std::string pathOf(const P<IURI>& uri) { return pathFromURI(uri.get(), false).toStdString(); }

}  // namespace

TEST(PeekableStream, PeeksContinueAndReadsStartAtTheReadPosition) {
    P<CPeekableInStream> s = create<CPeekableInStream>(P<IInStream>(memoryOf("abcdef")));
    EXPECT_EQ(peekN(s.get(), 3), "abc");
    EXPECT_EQ(peekN(s.get(), 2), "de");
    EXPECT_EQ(s->getPeekPosition(), 5);
    // Peeking reached 5, yet this read starts at 0 and ends at 4. One peeked byte, 'e', is left
    // over.
    EXPECT_EQ(readN(s.get(), 4), "abcd");
    EXPECT_EQ(s->getPosition(), 4);
    EXPECT_FALSE(s->isEndOfStream());
    // Crosses from the peeked bytes to the source: 'e' was already held and 'f' is fetched, then
    // the data ends after two of the four bytes asked for.
    EXPECT_EQ(readN(s.get(), 4), "ef");
    EXPECT_TRUE(s->isEndOfStream());
}

TEST(PeekableStream, FindResetAndDiscard) {
    P<CPeekableInStream> s = create<CPeekableInStream>(P<IInStream>(memoryOf("abcdef")));
    EXPECT_EQ(s->find(blockOf("cd").get(), 10, nullptr), 2);
    EXPECT_EQ(s->find(blockOf("xy").get(), 10, nullptr), -1);
    // The match starts at 4 and ends at 6, so a limit of 5 cuts it off. The whole pattern has to
    // lie within the limit, not just its first byte.
    EXPECT_EQ(s->find(blockOf("ef").get(), 5, nullptr), -1);  // beyond maxLength
    EXPECT_EQ(readN(s.get(), 1), "a");
    EXPECT_EQ(s->find(blockOf("cd").get(), 10, nullptr), 1);  // counted from the read position
    // The searches looked ahead as far as the end, but they leave the peek position at the read
    // position, so peeking begins with 'b'.
    EXPECT_EQ(peekN(s.get(), 2), "bc");
    s->resetPeek();
    EXPECT_EQ(peekN(s.get(), 2), "bc");
    EXPECT_EQ(readN(s.get(), 10), "bcdef");

    P<CPeekableInStream> d = create<CPeekableInStream>(P<IInStream>(memoryOf("abcdef")));
    EXPECT_EQ(peekN(d.get(), 3), "abc");
    // Drops the three peeked bytes as if they had been read, so the next read starts at 'd'.
    d->discardPeeked();
    EXPECT_EQ(readN(d.get(), 10), "def");

    P<CPeekableInStream> t = create<CPeekableInStream>(P<IInStream>(memoryOf("abcdef")));
    EXPECT_EQ(peekN(t.get(), 3), "abc");
    // Uses up the three peeked bytes and takes one more from the source, which leaves "ef".
    EXPECT_EQ(t->skip(4), 4);
    EXPECT_EQ(readN(t.get(), 5), "ef");
    P<CPeekableInStream> u = create<CPeekableInStream>(P<IInStream>(memoryOf("abc")));
    peekN(u.get(), 2);
    char buf[4];
    // Two bytes are held and one is left in the source, so the four asked for can't be had even
    // with both together.
    EXPECT_THROW(u->readFully(buf, 4), CEndOfStreamError);
}

TEST(ResetableEmulator, ReplaysFromAMarkerAndDeletesTheRecording) {
    const std::string text = "0123456789abcdefghij";
    P<CResetableInStreamEmulator> s = create<CResetableInStreamEmulator>(adopt<IInStream>(new COneWay(text)));
    EXPECT_EQ(readN(s.get(), 5), "01234");
    // Recording starts here, at position 5. The five bytes read before it are not needed for any
    // replay.
    P<IStreamMarker> marker = s->createMarker();
    P<IURI> recording = s->getRecordingURI();
    ASSERT_NE(recording.get(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(pathOf(recording)));
    EXPECT_EQ(readN(s.get(), 5), "56789");
    s->reset(marker.get());
    EXPECT_EQ(s->getPosition(), 5);
    EXPECT_FALSE(s->isEndOfStream());
    // Five bytes come from the recording and three from the source. Those three are recorded as
    // well, since the marker is still alive, and the next reset depends on that.
    EXPECT_EQ(readN(s.get(), 8), "56789abc");  // replay, then the source again
    s->reset(marker.get());
    // Goes from 5 to 11, all inside the recording, so the next two bytes are 'b' at 11 and 'c' at
    // 12.
    EXPECT_EQ(s->skip(6), 6);
    EXPECT_EQ(readN(s.get(), 2), "bc");
    // This is the only marker, so its release ends the recording and removes the file. The
    // position is 13, the end of what was recorded, so nothing is left to replay.
    marker->releaseMarker();
    EXPECT_FALSE(s->isRecording());
    EXPECT_FALSE(std::filesystem::exists(pathOf(recording)));
    // A later marker only goes back to positions after itself.
    P<IStreamMarker> later = s->createMarker();
    EXPECT_EQ(readN(s.get(), 3), "def");
    s->reset(later.get());
    EXPECT_EQ(readN(s.get(), 100), "defghij");
    EXPECT_TRUE(s->isEndOfStream());
}

TEST(ResetableEmulator, MarkerAtTheStartAndForeignMarkers) {
    P<CResetableInStreamEmulator> s = create<CResetableInStreamEmulator>(adopt<IInStream>(new COneWay("abcdefghijkl")));
    // Made before the first read, so the recording has to hold the very first byte.
    P<IStreamMarker> marker = s->createMarker();
    EXPECT_EQ(readN(s.get(), 10), "abcdefghij");
    s->reset(marker.get());
    EXPECT_EQ(readN(s.get(), 10), "abcdefghij");
    P<IStreamMarker> foreign = create<CMemoryIOStream>()->createMarker();
    // The emulator accepts only markers of its own kind. One from a memory stream has the right
    // interface but is refused by its type.
    EXPECT_THROW(s->reset(foreign.get()), CCastError);
}

TEST(ResetableEmulator, DestructionAndCloseEndTheRecording) {
    P<IURI> recording;
    P<IStreamMarker> survivor;
    {
        P<CResetableInStreamEmulator> s = create<CResetableInStreamEmulator>(adopt<IInStream>(new COneWay("abc")));
        // Outlives the emulator on purpose: the release after the block must not reach back into
        // the destroyed stream.
        survivor = s->createMarker();
        recording = s->getRecordingURI();
        readN(s.get(), 2);
    }
    EXPECT_FALSE(std::filesystem::exists(pathOf(recording)));
    survivor->releaseMarker();  // detached: nothing happens
    survivor = nullptr;

    P<CResetableInStreamEmulator> s = create<CResetableInStreamEmulator>(adopt<IInStream>(new COneWay("abc")));
    P<IStreamMarker> m = s->createMarker();
    recording = s->getRecordingURI();
    // The marker is still held here, so close itself has to end the recording and delete the file.
    s->close();
    EXPECT_TRUE(s->isClosed());
    EXPECT_FALSE(std::filesystem::exists(pathOf(recording)));
}

TEST(BufferedStream, QueueOrderEndAndShortReads) {
    P<CBufferedIOStream> q = create<CBufferedIOStream>(makeMemoryManager());
    q->write("ab", 2);
    q->write("cde", 3);
    // Takes all of the first write and two bytes of the second, so a read is not bound to the
    // pieces written.
    EXPECT_EQ(readN(q.get(), 4), "abcd");
    // The size counts unread bytes only: five written less four read.
    EXPECT_EQ(q->getSize(), 1);
    EXPECT_FALSE(q->isEndOfStream());
    EXPECT_EQ(readN(q.get(), 4), "e");
    EXPECT_FALSE(q->isEndOfStream());  // empty but open
    q->appendBlock(blockOf("xyz"));
    // An empty block in the queue must neither count as the end nor disturb the reads that follow.
    q->appendBlock(blockOf(""));
    char buf[8];
    EXPECT_THROW(q->readFully(buf, 4), CEndOfStreamError);
    // Three bytes were there for a request of four. The refusal comes before anything is taken,
    // which lets the readFully of three below succeed.
    EXPECT_EQ(q->getSize(), 3);  // nothing consumed
    EXPECT_THROW(q->skipFully(4), CEndOfStreamError);
    q->readFully(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "xyz");
    q->write("12", 2);
    q->clearQueue();
    EXPECT_EQ(q->getSize(), 0);
    q->close();
    // The end needs both conditions: the queue is empty and the stream is closed, so that no more
    // data can come.
    EXPECT_TRUE(q->isEndOfStream());
    EXPECT_TRUE(q->isClosed());
}

TEST(StringStreams, InAndOut) {
    P<CStringInStream> wide = create<CStringInStream>(u"h\u00e9");
    // Two UTF-16 units of two bytes each. The bytes come out low byte first: 68 00 E9 00 in
    // hexadecimal.
    EXPECT_EQ(wide->getSize(), 4);
    uint8_t bytes[4];
    wide->readFully(bytes, 4);
    EXPECT_EQ(bytes[0], 'h');
    EXPECT_EQ(bytes[2], 0xE9);
    EXPECT_EQ(bytes[3], 0x00);
    EXPECT_EQ(wide->getURI().get(), nullptr);
    wide->close();
    EXPECT_THROW(wide->read(bytes, 1), CStreamClosedError);

    P<CStringInStream> narrow = create<CStringInStream>("abc");
    EXPECT_EQ(readN(narrow.get(), 10), "abc");

    P<CStringOutStream> out = create<CStringOutStream>(0);
    out->write("a\xC3\xA9", 3);
    EXPECT_EQ(out->getSize(), 3);
    // The text is decoded as UTF-8: three bytes, of which C3 A9 together make one character.
    EXPECT_EQ(out->getString().length(), 2);
    EXPECT_TRUE(out->getString() == String(u"a\u00e9"));
    out->close();
    EXPECT_TRUE(out->isClosed());
    out->write("!", 1);  // still accepted
    // The byte written after close is part of the text, so close here only changes the reported
    // state.
    EXPECT_TRUE(out->getCodePageString() == String(u"a\u00e9!"));
}
