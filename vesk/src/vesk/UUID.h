// Fresh UUID text, percent-encoding for form data, hexadecimal text of bytes; GUID and unique-number services.
#pragma once

#include <cstdint>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk {

class IMemoryBlock;

// A UUID's 36-character text form and a terminating zero.
struct UUIDText {
    char text[37] = {};

    // A new random UUID, lower-case 8-4-4-4-12. Raises CException "Failed to generate UUID".
    static UUIDText generate();
    // The 36 characters as a code-page String.
    String toString() const;
};

// The UTF-8 bytes of the text; letters, digits and "-._~" stay, every other byte becomes %XX.
String urlEncode(const String& text);
// Two lower-case hex digits per byte, high nibble first.
String toHexString(const void* bytes, int32_t count);
// Writes the bytes the hex text spells (either case) into the block from offset on; a last odd
// character is ignored. Raises CParseError "Error parsing hex data." on a character that is no hex digit.
void parseHexInto(const String& text, IMemoryBlock* block, int32_t offset);

class IGUID : public virtual IBase {
public:
    // Registry form: 38 characters, upper-case hex in braces.
    virtual String toString() const override = 0;
    // True for a GUID with the same 16 bytes; a null object gives false, a non-GUID raises CCastError.
    virtual bool equals(IBase* other) const = 0;
    // A new GUID for the text, or null when the text is no GUID.
    virtual P<IGUID> parse(const String& text) const = 0;
};

class IGUIDFactory : public virtual IBase {
public:
    // A new random GUID; raises CException "Error create GUID" on failure.
    virtual P<IGUID> createGUID() = 0;
    // The GUID the text spells, braces optional; raises CException "Error create GUID" (type "OS Error").
    virtual P<IGUID> createGUIDFromString(const String& text) = 0;
};

class IUniqueNumberGenerator : public virtual IBase {
public:
    // A number unique within the process run.
    virtual uint64_t getUniqueNumber() = 0;
};

// Creators of the global services.
void createGUIDFactory(P<IGUIDFactory>& out);
void createUniqueNumberGenerator(P<IUniqueNumberGenerator>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IGUIDFactory)
VESK_DECLARE_GLOBAL(vesk::IUniqueNumberGenerator)
