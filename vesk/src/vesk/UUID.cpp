#include "vesk/UUID.h"

#include <uuid/uuid.h>

#include <cstring>
#include <string>

#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"

namespace vesk {

namespace {
const char kLowerHex[] = "0123456789abcdef";
const char kUpperHex[] = "0123456789ABCDEF";

bool isUnreserved(uint8_t b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
           b == '_' || b == '~';
}

int hexValue(uint32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}
}  // namespace

UUIDText UUIDText::generate() {
    uuid_t id;
    uuid_generate_random(id);
    if (uuid_is_null(id)) throw CException(String(u"Failed to generate UUID"), String());
    char printed[40] = {};
    uuid_unparse_lower(id, printed);
    if (std::strlen(printed) != 36) throw CException(String(u"Failed to generate UUID"), String());
    UUIDText result;
    std::memcpy(result.text, printed, 36);
    result.text[36] = 0;
    return result;
}

String UUIDText::toString() const { return String::copyFromCodePage(text, 36); }

String urlEncode(const String& text) {
    String utf8 = text.toUTF8();
    const auto* bytes = static_cast<const uint8_t*>(utf8->getBuffer());
    const int32_t n = utf8->getByteLength();
    if (n <= 0 || !bytes) return String::makeEmpty();
    std::string out;
    out.reserve(size_t(n) * 3);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t b = bytes[i];
        if (b < 0x80 && isUnreserved(b)) {
            out.push_back(char(b));
        } else {
            out.push_back('%');
            out.push_back(kUpperHex[b >> 4]);
            out.push_back(kUpperHex[b & 15]);
        }
    }
    return String::copyFromCodePage(out.data(), int(out.size()));
}

String toHexString(const void* bytes, int32_t count) {
    if (count <= 0 || !bytes) return String::makeEmpty();
    const auto* in = static_cast<const uint8_t*>(bytes);
    char* buffer = new char[size_t(count) * 2 + 1];
    for (int32_t i = 0; i < count; ++i) {
        buffer[2 * i] = kLowerHex[in[i] >> 4];
        buffer[2 * i + 1] = kLowerHex[in[i] & 15];
    }
    buffer[size_t(count) * 2] = 0;
    return String::adoptCodePage(buffer);
}

void parseHexInto(const String& text, IMemoryBlock* block, int32_t offset) {
    if (!block) throw CInvalidArgError(String(u"block"), String(u"parseHexInto"));
    if (offset < 0) throw CInvalidArgError(String(u"offset"), String(u"parseHexInto"));
    const int32_t n = text.length() / 2;
    block->setSize(offset + n);
    uint8_t* target = static_cast<uint8_t*>(block->getData()) + offset;
    IString::Position pos = IString::kStart;
    for (int32_t i = 0; i < n; ++i) {
        const int high = hexValue(text->nextChar(pos));
        const int low = hexValue(text->nextChar(pos));
        if (high < 0 || low < 0) throw CParseError(String(u"Error parsing hex data."));
        target[i] = uint8_t((high << 4) | low);
    }
}

}  // namespace vesk
