// GUID values and their registry text form, over libuuid.
#pragma once

#include <cstdint>

#include "vesk/UUID.h"

namespace vesk::win32 {

// The platform extension: the raw 16 bytes, in the order libuuid prints them.
class IWin32GUID : public virtual IBase {
public:
    virtual const uint8_t* getGUID() const = 0;
};

class CGUID : public CObject, public virtual IGUID, public virtual IWin32GUID {
public:
    explicit CGUID(const uint8_t bytes[16]);

    String toString() const override;
    bool equals(IBase* other) const override;
    P<IGUID> parse(const String& text) const override;
    const uint8_t* getGUID() const override { return m_bytes; }

    // The bytes the text spells ("{…}" optional); false when it is no GUID.
    static bool parseText(const String& text, uint8_t out[16]);

private:
    uint8_t m_bytes[16];
};

class CGUIDFactory : public CObject, public virtual IGUIDFactory {
public:
    P<IGUID> createGUID() override;
    P<IGUID> createGUIDFromString(const String& text) override;
};

}  // namespace vesk::win32
