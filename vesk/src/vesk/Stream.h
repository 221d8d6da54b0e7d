// Byte streams: the interfaces every stream of the foundation implements.
#pragma once

#include <cstdint>

#include "vesk/Object.h"
#include "vesk/URI.h"

namespace vesk {

class ISignal;
class IOutStream;

class IStreamBase : public virtual IBase {
public:
    virtual int64_t getPosition() = 0;
    // The bytes in the stream; a buffering stream answers the bytes it holds.
    virtual int64_t getSize() = 0;
    virtual bool isClosed() = 0;
    virtual void close() = 0;
    // The address the stream was opened for, or null.
    virtual P<IURI> getURI() = 0;
};

class IInStream : public virtual IStreamBase {
public:
    // Copies the rest of this stream to out; a null buffer is allocated for the copy.
    virtual void copyTo(IOutStream* out, void* buffer = nullptr, int32_t bufferSize = 65536,
                        ISignal* stopSignal = nullptr);
    // Exactly count bytes, else CEndOfStreamError.
    virtual void readFully(void* buffer, int32_t count) = 0;
    // At most count bytes that are there now; 0 at the end.
    virtual int32_t read(void* buffer, int32_t count) = 0;
    virtual int32_t readSome(void* buffer, int32_t count) = 0;
    virtual void skipFully(int32_t count) = 0;
    virtual int32_t skip(int32_t count) = 0;
    virtual int32_t skipSome(int32_t count) = 0;
    virtual bool isEndOfStream() = 0;
};

class IOutStream : public virtual IStreamBase {
public:
    // Copies the rest of in into this stream, waiting 100 ms whenever in delivers nothing.
    virtual void copyFrom(IInStream* in, void* buffer = nullptr, int32_t bufferSize = 65536,
                          ISignal* stopSignal = nullptr);
    virtual void write(const void* buffer, int32_t count) = 0;
    virtual int32_t writeSome(const void* buffer, int32_t count) = 0;
    virtual void flush() = 0;
};

// Input and output together; it repeats the output operations rather than deriving IOutStream.
class IIOStream : public virtual IInStream {
public:
    virtual void write(const void* buffer, int32_t count) = 0;
    virtual int32_t writeSome(const void* buffer, int32_t count) = 0;
    virtual void flush() = 0;
};

// A remembered position. `release` is the reference count's, so the stream is told with releaseMarker.
class IStreamMarker : public virtual IBase {
public:
    virtual void releaseMarker() = 0;
};

class IResetableStream : public virtual IStreamBase {
public:
    virtual P<IStreamMarker> createMarker() = 0;
    // CCastError for a marker of another kind of stream.
    virtual void reset(IStreamMarker* marker) = 0;
};

class ISeekableStream : public virtual IResetableStream {
public:
    virtual void seek(int64_t position) = 0;
    virtual void seekFromEnd(int64_t offset) = 0;
    virtual void seekRelative(int64_t offset) = 0;
};

class IResetableInStream : public virtual IInStream {
public:
    virtual P<IStreamMarker> createMarker() = 0;
    virtual void reset(IStreamMarker* marker) = 0;
};

class ISeekableInStream : public virtual IResetableInStream {
public:
    virtual void seek(int64_t position) = 0;
    virtual void seekFromEnd(int64_t offset) = 0;
    virtual void seekRelative(int64_t offset) = 0;
};

class IResetableOutStream : public virtual IOutStream {
public:
    virtual P<IStreamMarker> createMarker() = 0;
    virtual void reset(IStreamMarker* marker) = 0;
};

class ISeekableOutStream : public virtual IResetableOutStream {
public:
    virtual void seek(int64_t position) = 0;
    virtual void seekFromEnd(int64_t offset) = 0;
    virtual void seekRelative(int64_t offset) = 0;
};

class IResetableIOStream : public virtual IIOStream {
public:
    virtual P<IStreamMarker> createMarker() = 0;
    virtual void reset(IStreamMarker* marker) = 0;
};

class ISeekableIOStream : public virtual IResetableIOStream {
public:
    virtual void seek(int64_t position) = 0;
    virtual void seekFromEnd(int64_t offset) = 0;
    virtual void seekRelative(int64_t offset) = 0;
};

}  // namespace vesk
