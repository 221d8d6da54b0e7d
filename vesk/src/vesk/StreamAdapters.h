// Streams that give another stream a capability it lacks, or make a stream of something else.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "vesk/MemoryManager.h"
#include "vesk/MemoryStream.h"
#include "vesk/StreamManager.h"

namespace vesk {

class ISignal;

class IPeekableInStream : public virtual IBase {
public:
    // Up to count of the next unread bytes, not consumed; successive peeks continue.
    virtual int32_t peek(void* buffer, int32_t count) = 0;
    virtual int64_t getPeekPosition() = 0;
    // Offset of the pattern within the next maxLength unread bytes from the read position, or -1.
    virtual int64_t find(const IMemoryBlock* pattern, int32_t maxLength, ISignal* stopSignal) = 0;
    virtual void resetPeek() = 0;
    // The bytes peeked and not yet read are skipped.
    virtual void discardPeeked() = 0;
};

class CPeekableInStream : public CObject, public virtual IInStream, public virtual IPeekableInStream {
public:
    explicit CPeekableInStream(const P<IInStream>& source);
    ~CPeekableInStream() override;

    int32_t peek(void* buffer, int32_t count) override;
    int64_t getPeekPosition() override;
    int64_t find(const IMemoryBlock* pattern, int32_t maxLength, ISignal* stopSignal) override;
    void resetPeek() override;
    void discardPeeked() override;

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;
    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readSome(void* buffer, int32_t count) override;
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipSome(int32_t count) override;
    bool isEndOfStream() override;

private:
    enum Op { kRead, kReadSome, kReadFully };
    void endPeek();
    int64_t unreadBuffered();
    // Reads (buffer) or skips (null buffer) from the peek buffer, then from the source.
    int32_t take(void* buffer, int32_t count, Op op);

    P<IInStream> m_source;
    P<CMemoryIOStream> m_peek;
    P<IMemoryManager> m_memory;
    int64_t m_readMark = -1;
};

// Markers over a stream that cannot go back: what is read after the first marker is recorded
// into a temporary file and replayed after a reset.
class CResetableInStreamEmulator : public CObject, public virtual IResetableInStream {
public:
    class IMarker : public virtual IStreamMarker {
    public:
        virtual int64_t getPosition() = 0;
        virtual P<IStreamMarker> getInnerMarker() = 0;
    };

    class CMarker : public CObject, public virtual IMarker {
    public:
        CMarker(CResetableInStreamEmulator* owner, int64_t position, const P<IStreamMarker>& inner);
        ~CMarker() override;
        int64_t getPosition() override { return m_position; }
        P<IStreamMarker> getInnerMarker() override { return m_inner; }
        void releaseMarker() override;

    private:
        friend class CResetableInStreamEmulator;
        CResetableInStreamEmulator* m_owner;
        int64_t m_position;
        P<IStreamMarker> m_inner;
    };

    // A null stream manager means the global one.
    explicit CResetableInStreamEmulator(const P<IInStream>& source, const P<IStreamManager>& streams = nullptr);
    ~CResetableInStreamEmulator() override;

    P<IStreamMarker> createMarker() override;
    void reset(IStreamMarker* marker) override;

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;
    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readSome(void* buffer, int32_t count) override;
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipSome(int32_t count) override;
    bool isEndOfStream() override;

    bool isRecording();
    // The temporary file of the recording, or null.
    P<IURI> getRecordingURI();

private:
    enum Op { kRead, kReadSome, kReadFully };
    int32_t readOp(void* buffer, int32_t count, Op op);
    int32_t skipOp(int32_t count, Op op);
    void removeMarker(CMarker* marker);
    void stopRecording();

    P<IMutex> m_mutex;
    P<IInStream> m_source;
    int64_t m_position = 0;
    int64_t m_recordingStart = -1;
    int64_t m_recordedLength = 0;
    P<IStreamManager> m_streams;
    P<IResetableIOStream> m_recording;
    P<IURI> m_recordingURI;
    std::vector<CMarker*> m_markers;
    uint8_t m_chunk[1024];
};

// A first-in first-out byte queue; its end comes only when the writer closes it.
class CBufferedIOStream : public virtual IInStream, public virtual IOutStream, public CObject {
public:
    explicit CBufferedIOStream(const P<IMemoryManager>& memory);
    ~CBufferedIOStream() override;

    void appendBlock(const P<IMemoryBlock>& block);
    void clearQueue();

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;
    // More than is queued raises CEndOfStreamError and consumes nothing.
    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readSome(void* buffer, int32_t count) override;
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipSome(int32_t count) override;
    bool isEndOfStream() override;
    void write(const void* buffer, int32_t count) override;
    int32_t writeSome(const void* buffer, int32_t count) override;
    void flush() override;

private:
    void consume(void* buffer, int32_t count);

    bool m_open = true;
    int32_t m_offset = 0;
    int32_t m_available = 0;
    std::deque<P<IMemoryBlock>> m_queue;
    P<IMemoryManager> m_memory;
};

class CStringInStream : public virtual IInStream, public CObject {
public:
    // The bytes of a zero-terminated code-page text.
    explicit CStringInStream(const char* text);
    // The UTF-16 units of a zero-terminated text, low byte first.
    explicit CStringInStream(const char16_t* text);

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;
    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readSome(void* buffer, int32_t count) override;
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipSome(int32_t count) override;
    bool isEndOfStream() override;

private:
    P<CMemoryIOStream> m_memory;
};

class CStringOutStream : public virtual IOutStream, public CObject {
public:
    // 0 is taken as 65535.
    explicit CStringOutStream(int32_t initialSize = 0);

    String getString();
    String getCodePageString();

    int64_t getPosition() override;
    int64_t getSize() override;
    // Writes are still accepted after close.
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;
    void write(const void* buffer, int32_t count) override;
    int32_t writeSome(const void* buffer, int32_t count) override;
    void flush() override;

private:
    P<CMemoryIOStream> m_memory;
    bool m_closed = false;
    int32_t m_count = 0;
};

}  // namespace vesk
