// What every binary structure of a BDMV tree shares: the interface, the error, checked narrowing,
// big-endian writing, bounded reading and the XML dump helpers.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/MemoryStream.h"
#include "vesk/Object.h"
#include "vesk/Stream.h"
#include "vesk/String.h"

class TiXmlNode;
class TiXmlElement;

namespace brm::structs {

class IBlurayStruct : public virtual vesk::IBase {
public:
    virtual void read(vesk::IInStream* in) = 0;
    virtual void write(vesk::IOutStream* out) = 0;
    virtual void toXml(TiXmlNode* parent) = 0;
};

class CBlurayStructException : public vesk::CException {
public:
    // An empty description becomes "Unspecified error", an empty type "Error".
    CBlurayStructException(const vesk::String& description, const vesk::String& type);
    vesk::P<vesk::CException> clone() const override;
};

[[noreturn]] void structError(const char* description);
[[noreturn]] void castError(const char* description);

// Checked narrowing of sizes and counts ("invalid cast").
uint32_t toUInt32(int64_t size);
uint16_t toUInt16(int64_t size);
uint8_t toUInt8(int64_t size);
uint16_t countToUInt16(uint32_t count);
uint8_t countToUInt8(uint32_t count);
uint16_t int32ToUInt16(int32_t value);

class CStruct : public vesk::CObject, public virtual IBlurayStruct {};

#define BRM_STRUCT_OPERATIONS                         \
    void read(vesk::IInStream* in) override;          \
    void write(vesk::IOutStream* out) override;       \
    void toXml(TiXmlNode* parent) override;

// A list of child structures in file order; append answers the new entry's index.
template <class T>
class CList {
public:
    int32_t append(const vesk::P<T>& entry) {
        m_entries.push_back(entry);
        return int32_t(m_entries.size() - 1);
    }
    uint32_t size() const { return uint32_t(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }
    const vesk::P<T>& at(uint32_t i) const { return m_entries.at(i); }
    void clear() { m_entries.clear(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<vesk::P<T>> m_entries;
};

namespace io {

// Writing, most significant byte first.
void u8(vesk::IOutStream* out, uint32_t value);
void u16(vesk::IOutStream* out, uint32_t value);
void u32(vesk::IOutStream* out, uint32_t value);
void zeros(vesk::IOutStream* out, int32_t count);
// Exactly count bytes of the text: one byte per character (Latin-1, others as '?'), padded with zeros.
void chars(vesk::IOutStream* out, const vesk::String& text, int32_t count);
void bytes(vesk::IOutStream* out, const std::vector<uint8_t>& data);
vesk::P<vesk::CMemoryIOStream> memory();
// The memory stream's bytes, behind their length narrowed to lengthBits (0: no length).
void body(vesk::IOutStream* out, vesk::CMemoryIOStream* body, int lengthBits);
void copy(vesk::IOutStream* out, vesk::CMemoryIOStream* body);
std::vector<uint8_t> contents(vesk::CMemoryIOStream* stream);

// Reading never leaves the innermost enclosing length nor the stream's end: a field that would is a
// "Struct error".
int64_t remaining(vesk::IInStream* in);
void need(vesk::IInStream* in, int64_t count);
uint8_t u8(vesk::IInStream* in);
uint16_t u16(vesk::IInStream* in);
uint32_t u32(vesk::IInStream* in);
void skip(vesk::IInStream* in, int64_t count);
vesk::String chars(vesk::IInStream* in, int32_t count);
// Skips forward to an absolute position when the stream is before it.
void skipTo(vesk::IInStream* in, int64_t position);
// Refuses a count of entries of at least entrySize bytes each that cannot fit in the bytes left.
void checkCount(vesk::IInStream* in, uint64_t count, int64_t entrySize, const char* description);
// A view of the next length bytes; everything read through it stays inside them.
vesk::P<vesk::IInStream> enter(vesk::IInStream* in, int64_t length);
// Skips what the structure left unread of its length.
void leave(vesk::IInStream* view);

}  // namespace io

namespace dump {

// An element that is appended to the parent (as a copy) only when it is complete.
class CElement {
public:
    explicit CElement(const char* name);
    ~CElement();
    CElement(const CElement&) = delete;
    CElement& operator=(const CElement&) = delete;

    TiXmlElement* get() { return m_element; }
    CElement& num(const char* name, int64_t value);
    CElement& flag(const char* name, bool value);
    CElement& text(const char* name, const vesk::String& value);
    CElement& text(const char* name, const char* value);
    void appendTo(TiXmlNode* parent);

private:
    TiXmlElement* m_element;
};

}  // namespace dump

}  // namespace brm::structs
