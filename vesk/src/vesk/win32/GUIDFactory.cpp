#include "vesk/win32/GUIDFactory.h"

#include <uuid/uuid.h>

#include <cctype>
#include <cstring>
#include <string>

#include "vesk/Exception.h"

namespace vesk::win32 {

namespace {
[[noreturn]] void throwCreateError() { throw CException(String(u"Error create GUID"), String(u"OS Error")); }
}  // namespace

CGUID::CGUID(const uint8_t bytes[16]) { std::memcpy(m_bytes, bytes, 16); }

String CGUID::toString() const {
    char printed[40] = {};
    uuid_unparse_upper(m_bytes, printed);
    std::string braced = "{" + std::string(printed) + "}";
    return String::copyFromCodePage(braced.data(), int(braced.size()));
}

bool CGUID::equals(IBase* other) const {
    if (!other) return false;
    IWin32GUID* guid = castTo<IWin32GUID>(other);
    return std::memcmp(guid->getGUID(), m_bytes, 16) == 0;
}

P<IGUID> CGUID::parse(const String& text) const {
    try {
        uint8_t bytes[16];
        if (!parseText(text, bytes)) return nullptr;
        return create<CGUID>(bytes);
    } catch (...) {
        return nullptr;
    }
}

bool CGUID::parseText(const String& text, uint8_t out[16]) {
    std::string s = text.toStdString();
    if (!s.empty() && s.front() == '{') {
        s.erase(0, 1);
        if (!s.empty() && s.back() == '}') s.pop_back();
    }
    // libuuid reads only the first 36 characters; anything after them makes the text no GUID.
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return uuid_parse(s.c_str(), out) == 0;
}

P<IGUID> CGUIDFactory::createGUID() {
    uuid_t id;
    uuid_generate_random(id);
    if (uuid_is_null(id)) throwCreateError();
    return create<CGUID>(id);
}

P<IGUID> CGUIDFactory::createGUIDFromString(const String& text) {
    uint8_t bytes[16];
    if (!CGUID::parseText(text, bytes)) throwCreateError();
    return create<CGUID>(bytes);
}

}  // namespace vesk::win32

namespace vesk {
void createGUIDFactory(P<IGUIDFactory>& out) { out = create<win32::CGUIDFactory>(); }
}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IGUIDFactory, vesk::createGUIDFactory)
