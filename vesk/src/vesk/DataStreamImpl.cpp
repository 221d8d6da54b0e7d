/*
 * Turns a byte stream into one that writes and reads typed values, without a buffer or position of
 * its own. Typed writes end in write and typed reads in readFully or read, which forward to the
 * wrapped stream. The constructors cast that stream once to its seekable and resetable views.
 * Those views decide which interfaces the wrapper admits to, and the seekable one also whether a
 * length found in the data can be checked against the bytes left. Reads must mirror the writes
 * call for call, or later values are taken from the wrong bytes.
 */
#include "vesk/DataStreamImpl.h"

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/URI.h"

namespace vesk {

// The scalar methods copy a value's memory as it stands, so a big-endian host would need byte
// swaps in them; the build stops there instead.
static_assert(std::endian::native == std::endian::little, "the data-stream encoding is the little-endian image");

namespace {

// Written after an object's fields and compared after reading them. A new value would make
// readObject reject data written with this one.
constexpr int32_t kEndMarker = 123456;
// Where the stream cannot tell its size, text grows by what really arrives, at most this much ahead.
constexpr int32_t kTextChunk = 1 << 20;

// True only when the cast asks for exactly T and the wrapped stream has no such view. For another
// type it is false, so the question passes on to the next check.
template <class T>
bool refused(const std::type_info& type, const void* view) {
    return type == typeid(T) && !view;
}

[[noreturn]] void raiseBadLength() { throw CStreamError(String(u"The data stream holds an impossible length.")); }

}  // namespace

// ---- output

CDataOutStream::CDataOutStream(const P<IOutStream>& inner)
    : m_inner(inner),
      m_seekable(P<ISeekableOutStream>::share(dynamicCast<ISeekableOutStream>(inner))),
      m_resetable(P<IResetableOutStream>::share(dynamicCast<IResetableOutStream>(inner))) {
    // A pipe whose peer has gone hands out no stream.
    if (!m_inner) throw CStreamClosedError();
}

CDataOutStream::~CDataOutStream() = default;

// The class derives from the seekable and resetable interfaces whatever it wraps, so the answer
// has to depend on the instance here. Code can then probe a wrapper by casting it, just as the
// constructor probes the wrapped stream.
bool CDataOutStream::getCastInfo(const std::type_info& type, IBase** delegate, CCastCandidate** candidates) {
    // The shared base ISeekableStream is refused along with the two derived interfaces; otherwise
    // a cast to it would succeed on a stream that cannot seek.
    if (refused<ISeekableOutStream>(type, m_seekable.get()) || refused<ISeekableDataOutStream>(type, m_seekable.get()) ||
        refused<ISeekableStream>(type, m_seekable.get()))
        return false;
    if (refused<IResetableOutStream>(type, m_resetable.get()) ||
        refused<IResetableDataOutStream>(type, m_resetable.get()) || refused<IResetableStream>(type, m_resetable.get()))
        return false;
    return CObject::getCastInfo(type, delegate, candidates);
}

// Asked of the wrapped stream on each call, so bytes written to that stream directly move this
// position as well.
int64_t CDataOutStream::getPosition() { return m_inner->getPosition(); }
int64_t CDataOutStream::getSize() { return m_inner->getSize(); }
bool CDataOutStream::isClosed() { return m_inner->isClosed(); }
// Closes the wrapped stream itself, so other holders of that stream find it closed too.
void CDataOutStream::close() { m_inner->close(); }
P<IURI> CDataOutStream::getURI() { return m_inner->getURI(); }
void CDataOutStream::write(const void* buffer, int32_t count) { m_inner->write(buffer, count); }
int32_t CDataOutStream::writeSome(const void* buffer, int32_t count) { return m_inner->writeSome(buffer, count); }
void CDataOutStream::flush() { m_inner->flush(); }

// A caller holding the concrete class gets here without a cast, so getCastInfo alone is not enough
// and the view is tested again. The marker belongs to the wrapped stream and goes back to it in
// reset.
P<IStreamMarker> CDataOutStream::createMarker() {
    if (!m_resetable) throw CMethodNotImplementedError(String(u""));
    return m_resetable->createMarker();
}
void CDataOutStream::reset(IStreamMarker* marker) {
    if (!m_resetable) throw CMethodNotImplementedError(String(u""));
    m_resetable->reset(marker);
}
void CDataOutStream::seek(int64_t position) {
    if (!m_seekable) throw CMethodNotImplementedError(String(u""));
    m_seekable->seek(position);
}
void CDataOutStream::seekFromEnd(int64_t offset) {
    if (!m_seekable) throw CMethodNotImplementedError(String(u""));
    m_seekable->seekFromEnd(offset);
}
void CDataOutStream::seekRelative(int64_t offset) {
    if (!m_seekable) throw CMethodNotImplementedError(String(u""));
    m_seekable->seekRelative(offset);
}

void CDataOutStream::writeInt8(int8_t value) { write(&value, 1); }
void CDataOutStream::writeInt16(int16_t value) { write(&value, 2); }
void CDataOutStream::writeInt32(int32_t value) { write(&value, 4); }
void CDataOutStream::writeInt64(int64_t value) { write(&value, 8); }
void CDataOutStream::writeUInt8(uint8_t value) { write(&value, 1); }
void CDataOutStream::writeUInt16(uint16_t value) { write(&value, 2); }
void CDataOutStream::writeUInt32(uint32_t value) { write(&value, 4); }
void CDataOutStream::writeUInt64(uint64_t value) { write(&value, 8); }
// Fixed at 32 bits, so the encoding does not follow the platform's int.
void CDataOutStream::writeInt(int value) { writeInt32(int32_t(value)); }
void CDataOutStream::writeUInt(unsigned int value) { writeUInt32(uint32_t(value)); }
void CDataOutStream::writeFloat(float value) { write(&value, 4); }
void CDataOutStream::writeDouble(double value) { write(&value, 8); }

// Goes through a uint8_t so that the stream holds exactly 0 or 1, whatever a bool looks like in
// memory.
void CDataOutStream::writeBool(bool value) {
    uint8_t byte = value ? 1 : 0;
    write(&byte, 1);
}

// The count is of UTF-8 bytes, not characters, and no terminator is written: "é" becomes 02 00 00
// 00 C3 A9.
void CDataOutStream::writeString(const String& text) {
    String utf8 = text.toUTF8Unterminated();
    int32_t bytes = utf8->getByteLength();
    writeUInt(unsigned(bytes));
    write(utf8->getBuffer(), bytes);
}

// Here the count is of 2-byte units, unlike writeString: "é" becomes 01 00 00 00 E9 00. The two
// forms cannot be read in place of each other.
void CDataOutStream::writeWideString(const String& text) {
    String wide = text.toWCharUnterminated();
    int32_t bytes = wide->getByteLength();
    writeUInt(unsigned(bytes / 2));
    write(wide->getBuffer(), bytes);
}

// The flag is true for null, so a null object is the single byte 1. Any other is 0, then what
// serialize writes, then 40 E2 01 00 for the marker. Objects nest, since serialize gets this same
// stream.
void CDataOutStream::writeObject(ISerializable* object) {
    writeBool(object == nullptr);
    if (!object) return;
    object->serialize(this);
    writeInt(kEndMarker);
}

// Uses the null flag of writeObject but no end marker.
void CDataOutStream::writeURI(const IURI* uri) {
    writeBool(uri == nullptr);
    if (uri) writeString(uri->toASCIIString());
}

// ---- input

CDataInStream::CDataInStream(const P<IInStream>& inner)
    : m_inner(inner),
      m_seekable(P<ISeekableInStream>::share(dynamicCast<ISeekableInStream>(inner))),
      m_resetable(P<IResetableInStream>::share(dynamicCast<IResetableInStream>(inner))) {
    // Refusing null here lets the forwarding methods use m_inner unchecked.
    if (!m_inner) throw CStreamClosedError();
}

CDataInStream::~CDataInStream() = default;

// Works as in CDataOutStream, with the input interfaces.
bool CDataInStream::getCastInfo(const std::type_info& type, IBase** delegate, CCastCandidate** candidates) {
    if (refused<ISeekableInStream>(type, m_seekable.get()) || refused<ISeekableDataInStream>(type, m_seekable.get()) ||
        refused<ISeekableStream>(type, m_seekable.get()))
        return false;
    if (refused<IResetableInStream>(type, m_resetable.get()) ||
        refused<IResetableDataInStream>(type, m_resetable.get()) || refused<IResetableStream>(type, m_resetable.get()))
        return false;
    return CObject::getCastInfo(type, delegate, candidates);
}

int64_t CDataInStream::getPosition() { return m_inner->getPosition(); }
int64_t CDataInStream::getSize() { return m_inner->getSize(); }
bool CDataInStream::isClosed() { return m_inner->isClosed(); }
void CDataInStream::close() { m_inner->close(); }
P<IURI> CDataInStream::getURI() { return m_inner->getURI(); }
void CDataInStream::readFully(void* buffer, int32_t count) { m_inner->readFully(buffer, count); }
int32_t CDataInStream::read(void* buffer, int32_t count) { return m_inner->read(buffer, count); }
int32_t CDataInStream::readSome(void* buffer, int32_t count) { return m_inner->readSome(buffer, count); }
void CDataInStream::skipFully(int32_t count) { m_inner->skipFully(count); }
int32_t CDataInStream::skip(int32_t count) { return m_inner->skip(count); }
int32_t CDataInStream::skipSome(int32_t count) { return m_inner->skipSome(count); }
bool CDataInStream::isEndOfStream() { return m_inner->isEndOfStream(); }

P<IStreamMarker> CDataInStream::createMarker() {
    if (!m_resetable) throw CMethodNotImplementedError(String(u""));
    return m_resetable->createMarker();
}
void CDataInStream::reset(IStreamMarker* marker) {
    if (!m_resetable) throw CMethodNotImplementedError(String(u""));
    m_resetable->reset(marker);
}
void CDataInStream::seek(int64_t position) {
    if (!m_seekable) throw CMethodNotImplementedError(String(u""));
    m_seekable->seek(position);
}
void CDataInStream::seekFromEnd(int64_t offset) {
    if (!m_seekable) throw CMethodNotImplementedError(String(u""));
    m_seekable->seekFromEnd(offset);
}
void CDataInStream::seekRelative(int64_t offset) {
    if (!m_seekable) throw CMethodNotImplementedError(String(u""));
    m_seekable->seekRelative(offset);
}

namespace {
// Uses readFully rather than read, so value is returned only once its bytes have all arrived; a
// short stream raises before that.
template <class T>
T readValue(CDataInStream* in) {
    T value;
    in->readFully(&value, int32_t(sizeof(T)));
    return value;
}
}  // namespace

int8_t CDataInStream::readInt8() { return readValue<int8_t>(this); }
int16_t CDataInStream::readInt16() { return readValue<int16_t>(this); }
int32_t CDataInStream::readInt32() { return readValue<int32_t>(this); }
int64_t CDataInStream::readInt64() { return readValue<int64_t>(this); }
uint8_t CDataInStream::readUInt8() { return readValue<uint8_t>(this); }
uint16_t CDataInStream::readUInt16() { return readValue<uint16_t>(this); }
uint32_t CDataInStream::readUInt32() { return readValue<uint32_t>(this); }
uint64_t CDataInStream::readUInt64() { return readValue<uint64_t>(this); }
double CDataInStream::readDouble() { return readValue<double>(this); }
float CDataInStream::readFloat() { return readValue<float>(this); }
// Any byte other than 0 counts as true.
bool CDataInStream::readBool() { return readValue<uint8_t>(this) != 0; }
int CDataInStream::readInt() { return int(readInt32()); }
unsigned int CDataInStream::readUInt() { return unsigned(readUInt32()); }

// Run before memory is set aside for a length taken from the data. With a size of 100 and a
// position of 90, a count of 10 passes and 11 raises. A stream without the seekable view is held
// to the fixed limit, which itself still passes.
void CDataInStream::checkLength(int64_t count) {
    // Must come first, as a negative count would pass both comparisons below.
    if (count < 0) raiseBadLength();
    if (m_seekable) {
        int64_t left = m_inner->getSize() - m_inner->getPosition();
        if (count > left) raiseBadLength();
    } else if (count > kMaxUnknownLength) {
        raiseBadLength();
    }
}

String CDataInStream::readUTF8Text(uint32_t n) {
    // n + 1 must still fit the String's byte length.
    if (n > uint32_t(INT32_MAX - 1)) raiseBadLength();
    checkLength(int64_t(n));
    int32_t size = int32_t(n);
    // One allocation is enough when the length was checked against the real size or is small. The
    // extra byte holds the terminator and is not part of the size passed on. Until release, the
    // unique_ptr frees the buffer if readFully raises.
    if (m_seekable || size <= kTextChunk) {
        std::unique_ptr<unsigned char[]> text(new unsigned char[size_t(size) + 1]);
        readFully(text.get(), size);
        text[size] = 0;
        return String::adoptUTF8(text.release(), size);
    }
    std::vector<unsigned char> text;
    while (int32_t(text.size()) < size) {
        int32_t done = int32_t(text.size());
        // Grows by what has already arrived, but by at least kTextChunk: 5 MiB comes as 1, 1, 2
        // and 1 MiB. A false length on a short stream thus costs about twice the data received, or
        // one chunk, before readFully raises.
        int32_t chunk = std::min(size - done, std::max(kTextChunk, done));
        text.resize(size_t(done + chunk));
        readFully(text.data() + done, chunk);
    }
    return String::copyFromUTF8(text.data(), size);
}

String CDataInStream::readString() { return readUTF8Text(readUInt()); }

String CDataInStream::readStringOrNull() {
    uint32_t n = 0;
    // Uses read, which reports a short count instead of raising. Only a missing length gives the
    // null String; text cut off after its length still raises.
    if (read(&n, 4) < 4) return String();
    return readUTF8Text(n);
}

String CDataInStream::readWideString() {
    uint32_t units = readUInt32();
    // Widened before doubling, since 0x80000000 units times 2 would wrap to 0 in 32 bits. The
    // largest count to pass the next line is 1073741823.
    int64_t bytes = int64_t(units) * 2;
    if (bytes > INT32_MAX) raiseBadLength();
    checkLength(bytes);
    if (units == 0) return String::makeEmpty();
    std::vector<char16_t> text;
    int32_t size = int32_t(units);
    if (m_seekable || bytes <= kTextChunk) {
        text.resize(size_t(size));
        readFully(text.data(), int32_t(bytes));
    } else {
        while (int32_t(text.size()) < size) {
            int32_t done = int32_t(text.size());
            // Counted in units, so half of kTextChunk here is the same number of bytes as in
            // readUTF8Text.
            int32_t chunk = std::min(size - done, std::max(kTextChunk / 2, done));
            text.resize(size_t(done + chunk));
            readFully(text.data() + done, chunk * 2);
        }
    }
    return String::copyFromWChar(text.data(), size);
}

// The flag is read first, so a null object is accepted as long as the stream holds null. The
// caller creates the object and gets the same one back, filled.
P<ISerializable> CDataInStream::readObject(ISerializable* object) {
    if (readBool()) return nullptr;
    if (!object) throw CInvalidArgError(String(u"object"), String(u"CDataInStream::readObject"), this);
    object->deserialize(this);
    // Catches a deserialize that took more or fewer bytes than serialize wrote, before the error
    // spreads to the values that follow.
    if (readInt() != kEndMarker) throw CException(String(u"Error in object serialization.. write/read differ?"), String());
    return P<ISerializable>::share(object);
}

P<IURI> CDataInStream::readURI() {
    if (readBool()) return nullptr;
    return adopt<IURI>(new CURI(readString()));
}

}  // namespace vesk
