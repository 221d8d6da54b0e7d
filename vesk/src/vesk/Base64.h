// Base64: unpadded streams ended by a zero byte, and the padded standard form as functions.
#pragma once

#include "vesk/MemoryManager.h"
#include "vesk/MemoryStream.h"

namespace vesk {

// Collects what is written; flush writes the whole text and one zero byte to the target.
class CBase64OutStream : public virtual IOutStream, public CObject {
public:
    explicit CBase64OutStream(const P<IOutStream>& target, const P<IMemoryManager>& memory = nullptr);

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    // Does not flush.
    void close() override;
    P<IURI> getURI() override;
    void write(const void* buffer, int32_t count) override;
    int32_t writeSome(const void* buffer, int32_t count) override;
    void flush() override;

private:
    P<IOutStream> m_target;
    P<IMemoryManager> m_memory;
    P<CMemoryIOStream> m_buffer;
};

// Decodes the whole source, up to its first zero byte, on the first read.
class CBase64InStream : public virtual IInStream, public CObject {
public:
    explicit CBase64InStream(const P<IInStream>& source, const P<IMemoryManager>& memory = nullptr);

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;
    // A short read raises nothing, for readFully too.
    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readSome(void* buffer, int32_t count) override;
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipSome(int32_t count) override;
    bool isEndOfStream() override;

private:
    void decodeSource(int32_t requested);
    int32_t take(void* buffer, int32_t count);

    P<IInStream> m_source;
    P<IMemoryManager> m_memory;
    P<CMemoryIOStream> m_decoded;
    int64_t m_delivered = 0;
};

// The padded text of length bytes.
String encodeBase64(const void* data, int32_t length);
// Whole groups of four characters; a trailing partial group is ignored. A null manager: a plain block.
P<IMemoryBlock> decodeBase64(const char* text, int32_t length, const P<IMemoryManager>& memory = nullptr);

}  // namespace vesk
