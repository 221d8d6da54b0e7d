/*
 * Gives the binary structures checked narrowing that throws instead of truncating, big-endian
 * fields over streams, and XML elements for dumps. A writer can fill a memory stream first and
 * hand it to body, which puts the now known length in front of the bytes. Reading mirrors this:
 * enter makes a view limited to the declared length, the fields are read through it, and leave
 * skips the rest. The field readers call need, which asks remaining, so a field that crosses the
 * limit throws before a byte of it is consumed. A view shares its position with the stream beneath
 * it.
 */
#include "brm/structs/Struct.h"

#include <algorithm>
#include <limits>

#include <tinyxml.h>

namespace brm::structs {

CBlurayStructException::CBlurayStructException(const vesk::String& description, const vesk::String& type)
    : vesk::CException(description.isEmpty() ? vesk::String("Unspecified error") : description,
                       type.isEmpty() ? vesk::String("Error") : type) {}

vesk::P<vesk::CException> CBlurayStructException::clone() const {
    return vesk::create<CBlurayStructException>(m_text, m_type);
}

void structError(const char* description) {
    throw CBlurayStructException(vesk::String(description, vesk::copyText), "Struct error");
}

void castError(const char* description) {
    throw CBlurayStructException(vesk::String(description, vesk::copyText), "invalid cast");
}

namespace {

bool fits(int64_t size, uint32_t maximum) {
    // A negative size becomes a huge unsigned number, so its upper half is not zero and it is
    // refused like an oversized one: -1 turns into 0xFFFFFFFFFFFFFFFF.
    uint64_t value = uint64_t(size);
    return (value >> 32) == 0 && uint32_t(value) <= maximum;
}

}  // namespace

uint32_t toUInt32(int64_t size) {
    if (!fits(size, 0xFFFFFFFFu)) castError("invalid cast from int64 to uint32");
    return uint32_t(size);
}

uint16_t toUInt16(int64_t size) {
    if (!fits(size, 0xFFFFu)) castError("invalid cast from int64 to uint16");
    return uint16_t(size);
}

uint8_t toUInt8(int64_t size) {
    if (!fits(size, 0xFFu)) castError("invalid cast from int64 to uint8");
    return uint8_t(size);
}

uint16_t countToUInt16(uint32_t count) {
    if (count > 0xFFFFu) castError("invalid cast from uint32 to uint16");
    return uint16_t(count);
}

uint8_t countToUInt8(uint32_t count) {
    if (count > 0xFFu) castError("invalid cast from uint32 to uint8");
    return uint8_t(count);
}

uint16_t int32ToUInt16(int32_t value) {
    // Both bounds matter because the value is signed: a plain cast would turn -1 into 65535.
    if (value < 0 || value > 0xFFFF) castError("invalid cast from int32 to uint16");
    return uint16_t(value);
}

namespace io {

void u8(vesk::IOutStream* out, uint32_t value) {
    // Keeps the low byte only, so 0x1FF would go out as 0xFF. The 16-bit writer truncates
    // likewise; a value that may be too large must pass a narrowing function first.
    uint8_t b = uint8_t(value);
    out->write(&b, 1);
}

void u16(vesk::IOutStream* out, uint32_t value) {
    uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
    out->write(b, 2);
}

void u32(vesk::IOutStream* out, uint32_t value) {
    uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    out->write(b, 4);
}

void zeros(vesk::IOutStream* out, int32_t count) {
    static const uint8_t nothing[64] = {};
    while (count > 0) {
        // Works in pieces of the static block: 150 zeros go out as 64, 64 and 22. A zero or
        // negative count writes nothing.
        int32_t n = std::min<int32_t>(count, sizeof nothing);
        out->write(nothing, n);
        count -= n;
    }
}

void chars(vesk::IOutStream* out, const vesk::String& text, int32_t count) {
    // The buffer starts zeroed, which supplies the padding: "AB" with count 4 gives 41 42 00 00.
    // Longer text is cut at count, and a negative count gives an empty buffer.
    std::vector<uint8_t> b(size_t(std::max(count, 0)), 0);
    int32_t n = std::min(count, text.length());
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c = text->charAt(i);
        b[size_t(i)] = c <= 0xFF ? uint8_t(c) : uint8_t('?');
    }
    if (!b.empty()) out->write(b.data(), int32_t(b.size()));
}

void bytes(vesk::IOutStream* out, const std::vector<uint8_t>& data) {
    if (!data.empty()) out->write(data.data(), int32_t(data.size()));
}

vesk::P<vesk::CMemoryIOStream> memory() { return vesk::create<vesk::CMemoryIOStream>(); }

void copy(vesk::IOutStream* out, vesk::CMemoryIOStream* body) {
    vesk::P<vesk::IMemoryBlock> block = body->getBlock();
    if (block->getSize() > 0) out->write(block->getData(), block->getSize());
}

void body(vesk::IOutStream* out, vesk::CMemoryIOStream* body, int lengthBits) {
    int64_t size = body->getSize();
    // The narrowing throws before the first write, so a body that is too long leaves nothing in
    // out. With 16 bits, a body of 300 bytes is preceded by 01 2C.
    if (lengthBits == 32) u32(out, toUInt32(size));
    else if (lengthBits == 16) u16(out, toUInt16(size));
    else if (lengthBits == 8) u8(out, toUInt8(size));
    copy(out, body);
}

std::vector<uint8_t> contents(vesk::CMemoryIOStream* stream) {
    vesk::P<vesk::IMemoryBlock> block = stream->getBlock();
    const uint8_t* data = block->getData();
    return std::vector<uint8_t>(data, data + block->getSize());
}

namespace {

// A window onto the next bytes of another stream; positions are those of the stream beneath.
class CBoundedInStream : public vesk::CObject, public virtual vesk::IInStream {
public:
    // The end is an absolute position in the stream beneath, not a length.
    CBoundedInStream(vesk::IInStream* base, int64_t end) : m_base(vesk::P<vesk::IInStream>::share(base)), m_end(end) {}

    int64_t left() { return m_end - m_base->getPosition(); }

    int64_t getPosition() override { return m_base->getPosition(); }
    // Answers the end position, so that size minus position is still the number of bytes left.
    int64_t getSize() override { return m_end; }
    bool isClosed() override { return m_base->isClosed(); }
    // Does nothing, because the caller goes on using the stream beneath after the view is done.
    void close() override {}
    vesk::P<vesk::IURI> getURI() override { return m_base->getURI(); }
    void readFully(void* buffer, int32_t count) override {
        if (count > left()) throw vesk::CEndOfStreamError();
        m_base->readFully(buffer, count);
    }
    int32_t read(void* buffer, int32_t count) override {
        // Shortens the request to the window: with 3 bytes left, a request for 10 asks for 3. The
        // inner maximum keeps the count from going negative if the stream beneath has moved past
        // the end.
        return m_base->read(buffer, int32_t(std::min<int64_t>(count, std::max<int64_t>(left(), 0))));
    }
    int32_t readSome(void* buffer, int32_t count) override { return read(buffer, count); }
    void skipFully(int32_t count) override {
        if (count > left()) throw vesk::CEndOfStreamError();
        m_base->skipFully(count);
    }
    int32_t skip(int32_t count) override {
        return m_base->skip(int32_t(std::min<int64_t>(count, std::max<int64_t>(left(), 0))));
    }
    int32_t skipSome(int32_t count) override { return skip(count); }
    bool isEndOfStream() override { return left() <= 0 || m_base->isEndOfStream(); }

private:
    vesk::P<vesk::IInStream> m_base;
    int64_t m_end;
};

}  // namespace

int64_t remaining(vesk::IInStream* in) {
    if (auto* bounded = dynamic_cast<CBoundedInStream*>(in)) return bounded->left();
    int64_t size = in->getSize();
    // A negative size is taken as unknown; need then lets every non-negative count pass, and the
    // stream itself has to report its end.
    if (size < 0) return std::numeric_limits<int64_t>::max();
    return size - in->getPosition();
}

void need(vesk::IInStream* in, int64_t count) {
    if (count < 0 || count > remaining(in)) structError("structure data ends before its fields");
}

uint8_t u8(vesk::IInStream* in) {
    need(in, 1);
    uint8_t b;
    in->readFully(&b, 1);
    return b;
}

uint16_t u16(vesk::IInStream* in) {
    need(in, 2);
    uint8_t b[2];
    in->readFully(b, 2);
    return uint16_t(b[0] << 8 | b[1]);
}

uint32_t u32(vesk::IInStream* in) {
    need(in, 4);
    uint8_t b[4];
    in->readFully(b, 4);
    // The casts come before the shifts because a byte of 0x80 or more, shifted by 24 as a signed
    // int, would not fit.
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

void skip(vesk::IInStream* in, int64_t count) {
    need(in, count);
    while (count > 0) {
        // skipFully takes a 32-bit count, so long distances go in steps of at most 1 GiB.
        int32_t n = int32_t(std::min<int64_t>(count, 1 << 30));
        in->skipFully(n);
        count -= n;
    }
}

vesk::String chars(vesk::IInStream* in, int32_t count) {
    need(in, count);
    // The extra byte keeps the buffer non-empty for a count of 0; need has already refused a
    // negative count.
    std::vector<char> b(size_t(count) + 1, 0);
    if (count > 0) in->readFully(b.data(), count);
    return vesk::String::copyFromLatin1(b.data(), count);
}

void skipTo(vesk::IInStream* in, int64_t position) {
    int64_t here = in->getPosition();
    if (here < position) skip(in, position - here);
}

void checkCount(vesk::IInStream* in, uint64_t count, int64_t entrySize, const char* description) {
    // Dividing the bytes left avoids the overflow that count times entrySize could cause. With 10
    // bytes left and entries of 4, a count of 2 passes and 3 throws. An entrySize of 0 turns the
    // check off.
    if (entrySize > 0 && count > uint64_t(remaining(in) / entrySize)) structError(description);
}

vesk::P<vesk::IInStream> enter(vesk::IInStream* in, int64_t length) {
    if (length < 0 || length > remaining(in)) structError("structure length exceeds the data");
    // The base may itself be a view; since the length was checked against its remaining bytes, an
    // inner end cannot lie beyond the outer one.
    return vesk::create<CBoundedInStream>(in, in->getPosition() + length);
}

void leave(vesk::IInStream* view) {
    int64_t left = remaining(view);
    if (left > 0) skip(view, left);
}

}  // namespace io

namespace dump {

CElement::CElement(const char* name) : m_element(new TiXmlElement(name)) {}

CElement::~CElement() { delete m_element; }

CElement& CElement::num(const char* name, int64_t value) {
    // Keeps the low 32 bits and shows them as signed, so 0xFFFFFFFF is dumped as -1.
    m_element->SetAttribute(name, int(int32_t(uint32_t(uint64_t(value)))));
    return *this;
}

CElement& CElement::flag(const char* name, bool value) {
    m_element->SetAttribute(name, value ? "true" : "false");
    return *this;
}

CElement& CElement::text(const char* name, const vesk::String& value) {
    m_element->SetAttribute(name, value.toStdString().c_str());
    return *this;
}

CElement& CElement::text(const char* name, const char* value) {
    m_element->SetAttribute(name, value);
    return *this;
}

// TinyXML inserts a clone, so this object still owns its element and deletes it; attributes set
// afterwards do not reach the parent.
void CElement::appendTo(TiXmlNode* parent) { parent->InsertEndChild(*m_element); }

}  // namespace dump

}  // namespace brm::structs
