// Data streams over any byte stream; capabilities follow the wrapped stream.
#pragma once

#include "vesk/DataStream.h"

namespace vesk {

// Derives from the full set of output interfaces, while getCastInfo narrows them per instance.
// Test for seeking or markers with dynamicCast, not by the static type: on a stream without them
// these methods raise CMethodNotImplementedError.
class CDataOutStream : public CObject,
                       public virtual ISeekableDataOutStream,
                       public virtual ISeekableOutStream,
                       public virtual ISeekableStream {
public:
    // Raises CStreamClosedError when inner is null.
    explicit CDataOutStream(const P<IOutStream>& inner);
    ~CDataOutStream() override;

    // Refuses the seekable and resetable interfaces the wrapped stream lacks.
    bool getCastInfo(const std::type_info& type, IBase** delegate, CCastCandidate** candidates) override;

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;

    void write(const void* buffer, int32_t count) override;
    int32_t writeSome(const void* buffer, int32_t count) override;
    void flush() override;

    P<IStreamMarker> createMarker() override;
    void reset(IStreamMarker* marker) override;
    void seek(int64_t position) override;
    void seekFromEnd(int64_t offset) override;
    void seekRelative(int64_t offset) override;

    // The scalar writes put out exactly the width in their name, without padding or alignment, so
    // each must be read back by the method of the same type.
    void writeInt8(int8_t value) override;
    void writeInt16(int16_t value) override;
    void writeInt32(int32_t value) override;
    void writeInt64(int64_t value) override;
    void writeUInt8(uint8_t value) override;
    void writeUInt16(uint16_t value) override;
    void writeUInt32(uint32_t value) override;
    void writeUInt64(uint64_t value) override;
    void writeInt(int value) override;
    void writeUInt(unsigned int value) override;
    void writeString(const String& text) override;
    void writeWideString(const String& text) override;
    void writeFloat(float value) override;
    void writeDouble(double value) override;
    void writeBool(bool value) override;
    void writeObject(ISerializable* object) override;
    void writeURI(const IURI* uri) override;

    // A plain pointer for looking at the wrapped stream. Bytes written through it land between the
    // typed values, where the reader must expect them.
    IOutStream* getInner() const { return m_inner.get(); }

private:
    P<IOutStream> m_inner;
    // This and m_resetable are views of the object in m_inner, not further streams, and are null
    // when it lacks the interface. They are set only in the constructor, so the answers of
    // getCastInfo stay the same for the wrapper's life.
    P<ISeekableOutStream> m_seekable;
    P<IResetableOutStream> m_resetable;
};

// The reading side, built like CDataOutStream. Its seekable view has a second use: it tells
// checkLength that size minus position is a true bound for lengths found in the data.
class CDataInStream : public CObject,
                      public virtual ISeekableDataInStream,
                      public virtual ISeekableInStream,
                      public virtual ISeekableStream {
public:
    explicit CDataInStream(const P<IInStream>& inner);
    ~CDataInStream() override;

    bool getCastInfo(const std::type_info& type, IBase** delegate, CCastCandidate** candidates) override;

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;

    // Raises when fewer than count bytes arrive, whereas read returns the number it got. The typed
    // reads build on this one, except for the length in readStringOrNull.
    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readSome(void* buffer, int32_t count) override;
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipSome(int32_t count) override;
    bool isEndOfStream() override;

    P<IStreamMarker> createMarker() override;
    void reset(IStreamMarker* marker) override;
    void seek(int64_t position) override;
    void seekFromEnd(int64_t offset) override;
    void seekRelative(int64_t offset) override;

    int8_t readInt8() override;
    int16_t readInt16() override;
    int32_t readInt32() override;
    int64_t readInt64() override;
    uint8_t readUInt8() override;
    uint16_t readUInt16() override;
    uint32_t readUInt32() override;
    uint64_t readUInt64() override;
    double readDouble() override;
    float readFloat() override;
    bool readBool() override;
    int readInt() override;
    unsigned int readUInt() override;
    String readString() override;
    String readWideString() override;
    String readStringOrNull() override;
    // Returns the object passed in, or null when the null flag is set, in which case object is
    // left untouched.
    P<ISerializable> readObject(ISerializable* object) override;
    P<IURI> readURI() override;
    // Public so that a deserialize method can test an element count, turned into bytes, before it
    // allocates for it.
    void checkLength(int64_t count) override;

    IInStream* getInner() const { return m_inner.get(); }

private:
    // n UTF-8 bytes after the length; chunked where the stream cannot tell what it holds.
    String readUTF8Text(uint32_t n);

    P<IInStream> m_inner;
    // Null for a stream that cannot seek; text is then read in chunks and lengths are held to
    // kMaxUnknownLength.
    P<ISeekableInStream> m_seekable;
    P<IResetableInStream> m_resetable;
};

}  // namespace vesk
