// The in-memory stream: every stream capability over a memory block.
#pragma once

#include "vesk/MemoryBlock.h"
#include "vesk/Mutex.h"
#include "vesk/Stream.h"

namespace vesk {

class CMemoryIOStream : public CObject,
                        public virtual ISeekableIOStream,
                        public virtual ISeekableInStream,
                        public virtual ISeekableOutStream,
                        public virtual ISeekableStream {
public:
    class IMarker : public virtual IStreamMarker {
    public:
        virtual int64_t getPosition() = 0;
    };

    class CMarker : public CObject, public virtual IMarker {
    public:
        explicit CMarker(int64_t position) : m_position(position) {}
        int64_t getPosition() override { return m_position; }
        void releaseMarker() override {}

    private:
        int64_t m_position;
    };

    // A null block starts an empty one; a given block is shared, and the position starts at 0.
    explicit CMemoryIOStream(const P<IMemoryBlock>& block = nullptr, const IURI* uri = nullptr);
    ~CMemoryIOStream() override;

    // Empties the data; works on a closed stream too.
    void clear();
    P<IMemoryBlock> getBlock() const { return m_block; }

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

    void write(const void* buffer, int32_t count) override;
    int32_t writeSome(const void* buffer, int32_t count) override;
    void flush() override;

    P<IStreamMarker> createMarker() override;
    void reset(IStreamMarker* marker) override;
    void seek(int64_t position) override;
    void seekFromEnd(int64_t offset) override;
    void seekRelative(int64_t offset) override;

private:
    int32_t take(void* buffer, int32_t count);
    void checkOpen() const;

    P<IMutex> m_mutex;
    P<IMemoryBlock> m_block;
    P<IURI> m_uri;
    int64_t m_position = 0;
    bool m_closed = false;
};

}  // namespace vesk
