// Typed data streams and the objects that travel through them.
// The encoding: little-endian, packed, no tags; a String is a uint32 byte count and UTF-8 bytes;
// an object is a null flag, its own fields and the int32 end marker 123456.
#pragma once

#include <cstdint>

#include "vesk/Object.h"
#include "vesk/Stream.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace vesk {

class IDataOutStream;
class IDataInStream;

// What writes itself to and reads itself from a typed data stream.
class ISerializable : public virtual IBase {
public:
    virtual void serialize(IDataOutStream* out) = 0;
    // Answers true; failures raise.
    virtual bool deserialize(IDataInStream* in) = 0;
};

class IDataOutStream : public virtual IOutStream {
public:
    virtual void writeInt8(int8_t value) = 0;
    virtual void writeInt16(int16_t value) = 0;
    virtual void writeInt32(int32_t value) = 0;
    virtual void writeInt64(int64_t value) = 0;
    virtual void writeUInt8(uint8_t value) = 0;
    virtual void writeUInt16(uint16_t value) = 0;
    virtual void writeUInt32(uint32_t value) = 0;
    virtual void writeUInt64(uint64_t value) = 0;
    virtual void writeInt(int value) = 0;
    virtual void writeUInt(unsigned int value) = 0;
    virtual void writeString(const String& text) = 0;
    virtual void writeWideString(const String& text) = 0;
    virtual void writeFloat(float value) = 0;
    virtual void writeDouble(double value) = 0;
    virtual void writeBool(bool value) = 0;
    virtual void writeObject(ISerializable* object) = 0;
    virtual void writeURI(const IURI* uri) = 0;
};

class IResetableDataOutStream : public virtual IResetableOutStream, public virtual IDataOutStream {};

class ISeekableDataOutStream : public virtual IResetableDataOutStream {
public:
    virtual void seek(int64_t position) = 0;
    virtual void seekFromEnd(int64_t offset) = 0;
    virtual void seekRelative(int64_t offset) = 0;
};

// The matching typed reads; a short stream raises CEndOfStreamError, an impossible length CStreamError.
class IDataInStream : public virtual IInStream {
public:
    virtual int8_t readInt8() = 0;
    virtual int16_t readInt16() = 0;
    virtual int32_t readInt32() = 0;
    virtual int64_t readInt64() = 0;
    virtual uint8_t readUInt8() = 0;
    virtual uint16_t readUInt16() = 0;
    virtual uint32_t readUInt32() = 0;
    virtual uint64_t readUInt64() = 0;
    virtual double readDouble() = 0;
    virtual float readFloat() = 0;
    virtual bool readBool() = 0;
    virtual int readInt() = 0;
    virtual unsigned int readUInt() = 0;
    virtual String readString() = 0;
    virtual String readWideString() = 0;
    // The null String when fewer than 4 bytes of length arrive.
    virtual String readStringOrNull() = 0;
    // Reads into object, which must be of the class the writer wrote; null when the writer wrote null.
    virtual P<ISerializable> readObject(ISerializable* object) = 0;
    virtual P<IURI> readURI() = 0;

    // Raises CStreamError when count bytes cannot follow: negative, more than the stream still holds,
    // or, where the stream cannot tell, more than kMaxUnknownLength.
    virtual void checkLength(int64_t count) = 0;

    static constexpr int64_t kMaxUnknownLength = int64_t(1) << 30;
};

class IResetableDataInStream : public virtual IDataInStream, public virtual IResetableInStream {};

class ISeekableDataInStream : public virtual IResetableDataInStream {
public:
    virtual void seek(int64_t position) = 0;
    virtual void seekFromEnd(int64_t offset) = 0;
    virtual void seekRelative(int64_t offset) = 0;
};

}  // namespace vesk
