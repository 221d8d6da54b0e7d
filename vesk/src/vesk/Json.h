// JSON text to variant trees and back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "vesk/Object.h"
#include "vesk/Stream.h"
#include "vesk/StreamAdapters.h"
#include "vesk/String.h"
#include "vesk/URI.h"
#include "vesk/Variant.h"

namespace vesk {

// Character reader over a peekable stream of UTF-16 code units, low byte first.
class CParserBase : public CObject {
public:
    char16_t peekChar();
    void skipChars(int32_t n);
    bool hasMoreChars();
    char16_t expectChar(char16_t c);
    char16_t expectCharIgnoreCase(char16_t c);
    // Only where more text must follow: raises when the text ends.
    void skipIgnoredChars();
    bool isZeroNext();
    bool isDigitNext();
    bool isNonZeroDigitNext();
    static int32_t getDigitValue(char16_t c, bool raise);

protected:
    char16_t readChar();
    // Reads count characters; fewer when the input ends first.
    int32_t readChars(char16_t* out, int32_t count);
    // Parses the text's characters in place instead of through a stream.
    void beginText(const String& wideText);
    // Parses valid UTF-8 in place, byte by byte: what lies outside strings is ASCII in any text that
    // parses, and strings keep their bytes. Reads and raises as the same text read as UTF-16 would.
    void beginUTF8(const String& utf8Text);
    void beginStream(const P<IInStream>& stream);
    // In bytes of UTF-16 text, as a stream over the text would tell it.
    int64_t getPosition();
    // The character a failed expectation found and the position after it, for its message: what a
    // UTF-16 reading of the text would have read there.
    char16_t foundForMessage(char16_t found, int64_t& position);
    // The code point at the place in a UTF-8 text, read.
    uint32_t readUTF8();

    P<CPeekableInStream> m_stream;
    String m_text;
    const char16_t* m_chars = nullptr;  // null unless a wide text is parsed
    const unsigned char* m_bytes = nullptr;  // null unless a UTF-8 text is parsed
    int32_t m_length = 0;
    int32_t m_next = 0;
};

class CJsonParser : public CParserBase {
public:
    // Nesting deeper than this raises CJsonParserError instead of exhausting the stack.
    static constexpr int32_t kMaxDepth = 512;

    // Null for the empty text.
    P<IVariant> parse(const String& text);
    // UTF-8 unless the file starts with a byte-order mark.
    P<IVariant> parseFile(const IURI& uri);
    // A CVariantMap or a CVariantArray.
    P<IVariant> parseStream(const P<IInStream>& stream);

private:
    P<IVariant> parseValue();
    P<IVariant> parseObject();
    P<IVariant> parseArray();
    P<CVariantString> parseString();
    // A string's text; a key may be one this parse has met before.
    String parseText(bool key);
    // A UTF-8 string with escapes from the opening quote on; false (nothing read) when it holds a
    // lone surrogate, which only UTF-16 can hold.
    bool parseEscapedUTF8(String& value);
    char16_t parseUnicodeEscape();
    P<IVariant> parseNumber();
    P<IVariant> parseBoolean();
    P<IVariant> parseNull();
    P<IVariant> parseDocument();
    void enter();

    int32_t m_depth = 0;
    // The keys of this parse by their UTF-8 bytes: a document repeats its keys, one string serves each.
    std::unordered_map<std::string_view, String> m_keys;
};

P<IVariant> parseJson(const String& text);

class CJsonPrinter : public CObject {
public:
    explicit CJsonPrinter(bool pretty) : m_pretty(pretty) {}

    // The null String for anything that is not a variant of a known kind.
    String print(IVariant* variant);
    static String escape(const String& text);
    static String printToString(IVariant* variant, bool pretty);

private:
    bool printValue(IBase* value, std::string& out);
    void printObject(CVariantMap* map, std::string& out);
    void printArray(CVariantArray* array, std::string& out);
    static void escapeInto(std::string_view utf8, std::string& out);
    static void appendEscaped(const String& text, std::string& out);
    static void appendEscapedSlowly(const String& text, std::string& out);
    static bool escapeAscii(const uint8_t* bytes, size_t length, std::string& out);
    const std::string& escapedKey(const String& key);
    static void printDouble(double value, std::string& out);

    bool m_pretty;
    std::string m_indent;

    struct KeySlot {
        const IString* key = nullptr;
        std::string text;
    };
    static constexpr size_t kKeySlots = 64;
    KeySlot m_keys[kKeySlots];
};

}  // namespace vesk
