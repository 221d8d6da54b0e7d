/*
 * Turns JSON into a tree of variants and prints such a tree back as JSON text. A begin call first
 * picks the source, which is UTF-16 characters, UTF-8 bytes or a stream, and the reader methods
 * then hide most of the difference from the parser. The parser descends recursively, choosing each
 * branch from the next character, with the read position and m_depth shared by all levels. The
 * printer walks the tree the same way and appends to one UTF-8 buffer; its levels share the indent
 * and a cache of escaped keys.
 */
#include "vesk/Json.h"

#include <algorithm>
#include <cstring>
#include <charconv>
#include <cmath>
#include <cwctype>
#include <string>
#include <string_view>
#include <system_error>
#include <typeinfo>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/TextBulk.h"
#include "vesk/TextFile.h"

namespace vesk {

namespace {
String charText(char16_t c) { return String::copyFromWChar(&c, 1); }

// Variants hold no state to change: every true, false and null of every document is one object, kept
// to the end of the process so that no tree outlives it.
P<IVariant> sharedBoolean(bool value) {
    static CVariantBoolean* const yes = create<CVariantBoolean>(true).detach();
    static CVariantBoolean* const no = create<CVariantBoolean>(false).detach();
    return P<IVariant>::share(value ? yes : no);
}

P<IVariant> sharedNull() {
    static CVariantNull* const null = create<CVariantNull>().detach();
    return P<IVariant>::share(null);
}
}  // namespace

// --- character reader
// A text is read from its characters directly; a stream through the peekable stream. Both read the
// same characters and raise the same errors: a text is what a stream over it up to its first zero
// character would deliver.

void CParserBase::beginText(const String& wideText) {
    // The reader tests m_bytes first, then m_chars, and falls back to m_stream, so each begin
    // method has to reset the sources it does not use.
    m_stream = nullptr;
    m_bytes = nullptr;
    m_text = wideText;
    m_chars = m_text.wc_str();
    m_length = int32_t(std::char_traits<char16_t>::length(m_chars));
    m_next = 0;
}

void CParserBase::beginUTF8(const String& utf8Text) {
    m_stream = nullptr;
    m_text = utf8Text;
    m_chars = nullptr;
    m_bytes = static_cast<const unsigned char*>(m_text->getBuffer());
    const int32_t size = m_text->getByteLength();
    // The text ends at its first zero byte: the characters [1] followed by a zero byte and an x
    // give a length of 3.
    const void* zero = size > 0 ? std::memchr(m_bytes, 0, size_t(size)) : nullptr;
    m_length = zero ? int32_t(static_cast<const unsigned char*>(zero) - m_bytes) : std::max(size, 0);
    m_next = 0;
}

void CParserBase::beginStream(const P<IInStream>& stream) {
    m_text = String();
    m_chars = nullptr;
    m_bytes = nullptr;
    m_length = m_next = 0;
    m_stream = create<CPeekableInStream>(stream);
}

// The position is in bytes of the UTF-16 form, whatever the source, so that error messages agree.
// For UTF-8 it is counted from the start on each call, a cost that falls on error messages alone
// here.
int64_t CParserBase::getPosition() {
    if (m_bytes) {
        // UTF-16 units before the byte: one a sequence, two for the four-byte ones.
        int64_t units = 0;
        // A continuation byte adds nothing, any other byte one unit, and a lead byte of 0xF0 or
        // more a second one. The bytes 61 C3 A9 F0 9F 98 80 give 1 + 1 + 2 = 4 units, so position
        // 8.
        for (int32_t i = 0; i < m_next; ++i) units += ((m_bytes[i] & 0xC0) != 0x80) + (m_bytes[i] >= 0xF0);
        return units * 2;
    }
    return m_chars ? int64_t(m_next) * 2 : m_stream->getPosition();
}

// Expects m_next on a lead byte of valid UTF-8, which parse has checked before it chose beginUTF8,
// and leaves it behind the character.
uint32_t CParserBase::readUTF8() {
    const unsigned char lead = m_bytes[m_next];
    const int32_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The mask keeps the payload of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. For C3 A9 that is 3, then (3 << 6) | 0x29 = 0xE9.
    uint32_t c = size == 1 ? lead : lead & (0x7F >> size);
    for (int32_t i = 1; i < size && m_next + i < m_length; ++i) c = (c << 6) | (m_bytes[m_next + i] & 0x3F);
    m_next = std::min(m_next + size, m_length);
    return c;
}

// Call this right after readChar has delivered found. From a UTF-8 text that is a raw byte, which
// would be meaningless in a message beyond ASCII, so the character is decoded again and m_next
// ends behind all of it.
char16_t CParserBase::foundForMessage(char16_t found, int64_t& position) {
    if (!m_bytes || found < 0x80) {
        position = getPosition();
        return found;
    }
    // The lead byte was read; UTF-16 would have read the character's first unit and stand after it.
    --m_next;
    position = getPosition() + 2;
    const uint32_t c = readUTF8();
    // Above 0xFFFF the message shows the high surrogate: 0x1F600 less 0x10000 is 0xF600, shifted
    // by 10 is 0x3D, so 0xD83D.
    return c < 0x10000 ? char16_t(c) : char16_t(0xD800 + ((c - 0x10000) >> 10));
}

// In a UTF-8 text one call delivers one byte, not one character. Callers that may meet a value of
// 0x80 or more have to take the rest of the sequence themselves.
char16_t CParserBase::readChar() {
    if (m_bytes) {
        if (m_next >= m_length) throw CEndOfStreamError();
        return m_bytes[m_next++];
    }
    if (m_chars) {
        if (m_next >= m_length) throw CEndOfStreamError();
        return m_chars[m_next++];
    }
    unsigned char bytes[2];
    m_stream->readFully(bytes, 2);
    // The stream is UTF-16 with the low byte first: 41 00 is 'A'.
    return char16_t(bytes[0] | (bytes[1] << 8));
}

// Returns how many units were stored. Fewer than count means that the input ended, which is not
// raised as an error here, so callers have to compare.
int32_t CParserBase::readChars(char16_t* out, int32_t count) {
    if (m_bytes) {
        // Characters, as UTF-16 units; a pair split at the end is read whole, only its first unit kept.
        int32_t n = 0;
        while (n < count && m_next < m_length) {
            const uint32_t c = readUTF8();
            if (c < 0x10000) {
                out[n++] = char16_t(c);
            } else {
                out[n++] = char16_t(0xD800 + ((c - 0x10000) >> 10));
                if (n < count) out[n++] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
        }
        return n;
    }
    if (m_chars) {
        int32_t n = std::min(count, m_length - m_next);
        std::char_traits<char16_t>::copy(out, m_chars + m_next, size_t(n));
        m_next += n;
        return n;
    }
    std::vector<unsigned char> bytes(size_t(count) * 2);
    int32_t got = 0;
    while (got < count * 2) {
        int32_t n = m_stream->read(bytes.data() + got, count * 2 - got);
        if (n <= 0) break;
        got += n;
    }
    // A single byte left over at the end is dropped: 7 bytes give 3 units.
    for (int32_t i = 0; i < got / 2; ++i) out[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return got / 2;
}

// Leaves the position where it is. The end raises CParseError, where readChar raises
// CEndOfStreamError.
char16_t CParserBase::peekChar() {
    if (m_bytes) {
        if (m_next >= m_length) throw CParseError(String(u"unexpected end of stream"));
        return m_bytes[m_next];
    }
    if (m_chars) {
        if (m_next >= m_length) throw CParseError(String(u"unexpected end of stream"));
        return m_chars[m_next];
    }
    unsigned char bytes[2];
    if (m_stream->isEndOfStream() || m_stream->peek(bytes, 2) < 2) throw CParseError(String(u"unexpected end of stream"));
    return char16_t(bytes[0] | (bytes[1] << 8));
}

void CParserBase::skipChars(int32_t n) {
    if (!m_chars && !m_bytes) return m_stream->skipFully(n * 2);
    if (n > m_length - m_next) {
        m_next = m_length;
        throw CEndOfStreamError();
    }
    m_next += n;
}

bool CParserBase::hasMoreChars() { return m_chars || m_bytes ? m_next < m_length : !m_stream->isEndOfStream(); }

// The character is consumed even when it is the wrong one; a caller that wants to choose has to
// use peekChar first.
char16_t CParserBase::expectChar(char16_t c) {
    if (!hasMoreChars()) throw CParseError(String(u"unexspected end of stream"));
    char16_t found = readChar();
    if (found == c) return found;
    int64_t position = 0;
    found = foundForMessage(found, position);
    String text = String(u"Expected char '") + charText(c) + String(u"' not found at postion ") +
                  String::fromInt64(position) + String(u" - found '") + charText(found) + String(u"'");
    throw CParseError(text);
}

char16_t CParserBase::expectCharIgnoreCase(char16_t c) {
    if (hasMoreChars()) {
        char16_t next = peekChar();
        char16_t upper = char16_t(std::towupper(wint_t(c)));
        char16_t lower = char16_t(std::towlower(wint_t(c)));
        if (next == upper) return expectChar(upper);
        if (next == lower) return expectChar(lower);
    }
    return expectChar(c);
}

// Passes tab, line feed, carriage return and space. Running into the end is an error, so call this
// where more of the document has to follow; parseDocument does not call it after the last bracket.
void CParserBase::skipIgnoredChars() {
    if (m_bytes) {
        while (m_next < m_length) {
            const unsigned char c = m_bytes[m_next];
            if (c != 9 && c != 10 && c != 13 && c != 32) return;
            ++m_next;
        }
        throw CParseError(String(u"end of stream found while advancing ignored chars"));
    }
    while (hasMoreChars()) {
        char16_t c = peekChar();
        if (c != 9 && c != 10 && c != 13 && c != 32) return;
        skipChars(1);
    }
    throw CParseError(String(u"end of stream found while advancing ignored chars"));
}

bool CParserBase::isZeroNext() { return hasMoreChars() && peekChar() == u'0'; }

bool CParserBase::isDigitNext() {
    if (!hasMoreChars()) return false;
    char16_t c = peekChar();
    return c >= u'0' && c <= u'9';
}

bool CParserBase::isNonZeroDigitNext() {
    if (!hasMoreChars()) return false;
    char16_t c = peekChar();
    return c >= u'1' && c <= u'9';
}

int32_t CParserBase::getDigitValue(char16_t c, bool raise) {
    if (c >= u'0' && c <= u'9') return int32_t(c - u'0');
    if (raise) throw CParseError(String(u"not a number value"));
    return -1;
}

// --- parser

namespace {

// Whether the UTF-8 bytes encode a surrogate (ED A0..BF): such a character decodes, but UTF-16 drops it.
bool holdsEncodedSurrogate(const uint8_t* bytes, int length) {
    const uint8_t* end = bytes + length;
    // ED starts the characters from U+D000 on; with a second byte up to 9F they are ordinary, from
    // A0 they are surrogates. ED 9F BF is U+D7FF and passes, ED A0 80 is U+D800 and is found.
    for (const uint8_t* at = bytes; (at = static_cast<const uint8_t*>(std::memchr(at, 0xED, size_t(end - at))));) {
        if (++at < end && *at >= 0xA0) return true;
    }
    return false;
}

}  // namespace

P<IVariant> CJsonParser::parse(const String& text) {
    // An empty text gives a null pointer, while a text without any opening bracket raises an error
    // in parseDocument.
    if (text.isEmpty()) return nullptr;
    // Valid UTF-8 is read as it is; any other text through its UTF-16 form, which drops invalid bytes.
    // Encoded surrogates go that way too, so that both readings give the same document or error.
    const auto* bytes = static_cast<const uint8_t*>(text->getBuffer());
    if (text->getEncodingId() == kEncodingUTF8 && textbulk::cleanCount(kEncodingUTF8, bytes, 0, text->getByteLength()) >= 0 &&
        !holdsEncodedSurrogate(bytes, text->getByteLength()))
        beginUTF8(text);
    else
        beginText(text.toWChar());
    m_keys.clear();
    struct SForget {
        CJsonParser& parser;
        ~SForget() { parser.m_keys.clear(); }
    } forget{*this};
    return parseDocument();
}

P<IVariant> CJsonParser::parseFile(const IURI& uri) {
    // JSON without a byte-order mark is UTF-8, whatever the system code page.
    CTextFileReader reader(uri, kEncUTF8);
    return parse(reader.readAll());
}

P<IVariant> CJsonParser::parseStream(const P<IInStream>& stream) {
    // The key cache needs no clearing here, since parseText uses it just for UTF-8 text.
    beginStream(stream);
    return parseDocument();
}

P<IVariant> CJsonParser::parseDocument() {
    // An error leaves the count of the levels it jumped out of, so a parser that is used again
    // must start from zero.
    m_depth = 0;
    // Everything before the first bracket is passed over: in data = {"a":1} reading starts at the
    // brace. UTF-8 goes byte by byte, which works because the bytes of a longer character are 0x80
    // or more and cannot look like a bracket.
    while (hasMoreChars()) {
        char16_t c = peekChar();
        if (c == u'{' || c == u'[') break;
        skipChars(1);
    }
    // Raises when no bracket was found, so a bare 42 is not accepted as a document.
    char16_t c = peekChar();
    // Parsing stops at the matching bracket; whatever follows it is not read.
    return c == u'{' ? parseObject() : parseArray();
}

// Each nested object or array costs stack, so the limit turns a too deep document into an error.
// Every normal return of parseObject and parseArray has to take the level off again.
void CJsonParser::enter() {
    if (++m_depth > kMaxDepth) throw CJsonParserError(String(u"maximum nesting depth exceeded"));
}

P<IVariant> CJsonParser::parseValue() {
    skipIgnoredChars();
    char16_t c = peekChar();
    if (c == u'"') return parseString();
    if (c == u'-' || (c >= u'0' && c <= u'9')) return parseNumber();
    if (c == u'T' || c == u'F' || c == u't' || c == u'f') return parseBoolean();
    if (c == u'N' || c == u'n') return parseNull();
    if (c == u'[') return parseArray();
    if (c == u'{') return parseObject();
    throw CJsonParserError(String(u"unknown object for parse value"));
}

P<IVariant> CJsonParser::parseObject() {
    enter();
    skipIgnoredChars();
    expectChar(u'{');
    P<CVariantMap> map = create<CVariantMap>();
    skipIgnoredChars();
    if (peekChar() == u'}') {
        skipChars(1);
        --m_depth;
        return map;
    }
    // After a comma the loop asks for another key, so {"a":1,} fails in parseText, which finds a
    // brace where it expects a quote.
    for (;;) {
        skipIgnoredChars();
        const String key = parseText(true);
        skipIgnoredChars();
        expectChar(u':');
        P<IVariant> value = parseValue();
        map->put(key, value.get());
        skipIgnoredChars();
        if (peekChar() != u',') break;
        skipChars(1);
    }
    skipIgnoredChars();
    expectChar(u'}');
    --m_depth;
    return map;
}

P<IVariant> CJsonParser::parseArray() {
    enter();
    skipIgnoredChars();
    expectChar(u'[');
    skipIgnoredChars();
    P<CVariantArray> array = create<CVariantArray>();
    if (peekChar() == u']') {
        skipChars(1);
        --m_depth;
        return array;
    }
    array->add(parseValue().get());
    skipIgnoredChars();
    while (peekChar() == u',') {
        skipChars(1);
        // A value is required after the comma: for [1,] parseValue meets the bracket and raises.
        array->add(parseValue().get());
        skipIgnoredChars();
    }
    expectChar(u']');
    --m_depth;
    return array;
}

P<CVariantString> CJsonParser::parseString() { return create<CVariantString>(parseText(false)); }

// Three routes lead to the text. Without an escape it is copied in one piece; a UTF-8 text with
// escapes is built as UTF-8 in parseEscapedUTF8; a stream, an escaped UTF-16 text and a lone
// surrogate go unit by unit through the loop at the end. key turns on the sharing of equal keys,
// which works for UTF-8 text.
String CJsonParser::parseText(bool key) {
    skipIgnoredChars();
    expectChar(u'"');
    // The loops below look for the closing quote after they have stored a character, so the empty
    // text must be taken out first.
    if (peekChar() == u'"') {
        skipChars(1);
        return String::makeEmpty();
    }
    if (m_bytes) {
        // Looking for the quote byte by byte is enough, since the bytes of a multi-byte character
        // are 0x80 or more.
        const auto* start = m_bytes + m_next;
        const auto* limit = m_bytes + m_length;
        const auto* end = start;
        while (end < limit && *end != '"' && *end != '\\') ++end;
        if (end < limit && *end == '"') {
            const std::string_view bytes(reinterpret_cast<const char*>(start), size_t(end - start));
            m_next = int32_t(end - m_bytes) + 1;
            if (!key) return String::copyFromUTF8(start, int(bytes.size()));
            // Equal keys get one String object, which also lets the printer's escapedKey recognise
            // a repeated key by its address.
            auto found = m_keys.find(bytes);
            if (found != m_keys.end()) return found->second;
            String value = String::copyFromUTF8(start, int(bytes.size()));
            // A document of ever new keys gains nothing from keeping them.
            if (m_keys.size() < 4096) m_keys.emplace(bytes, value);
            return value;
        }
        String value;
        // Stands behind the opening quote. A retry has to start here, because parseEscapedUTF8 has
        // moved m_next before it gives up.
        const int32_t opening = m_next;
        if (parseEscapedUTF8(value)) return value;
        // Read again as UTF-16.
        m_next = opening;
    }
    if (m_chars) {
        // A text without escapes is taken as it stands.
        int32_t end = m_next;
        while (end < m_length && m_chars[end] != u'"' && m_chars[end] != u'\\') ++end;
        if (end < m_length && m_chars[end] == u'"') {
            String value = String::copyFromWChar(m_chars + m_next, end - m_next);
            m_next = end + 1;
            return value;
        }
    }
    // UTF-16 units can hold a lone surrogate, which valid UTF-8 cannot, so this loop takes the
    // escapes that parseEscapedUTF8 turns down.
    std::u16string text;
    for (;;) {
        char16_t c;
        if (m_bytes && m_next < m_length && m_bytes[m_next] >= 0x80) {
            // A whole character of the UTF-8 text, as its UTF-16 units.
            char16_t units[2];
            // Asks for 2 - 1 = 1 unit for a lead byte below 0xF0 and for 2 units from 0xF0 on, so
            // that a pair is not cut.
            const int32_t n = readChars(units, 2 - (m_bytes[m_next] < 0xF0));
            // The first half of a pair is stored here; the second goes through the push_back that
            // all characters share.
            if (n == 2) text.push_back(units[0]);
            c = units[n - 1];
        } else {
            c = readChar();
        }
        if (c == u'\\') {
            if (!hasMoreChars()) throw CJsonParserError(String(u"unexspected end of stream"));
            char16_t e = readChar();
            switch (e) {
                case u'"': case u'/': case u'\\': c = e; break;
                case u'b': c = 0x08; break;
                case u'f': c = 0x0C; break;
                case u'n': c = 0x0A; break;
                case u'r': c = 0x0D; break;
                case u't': c = 0x09; break;
                case u'u': case u'U': c = parseUnicodeEscape(); break;
                default: {
                    int64_t position = 0;
                    throw CJsonParserError(String(u"unknown char in excaped string: ") +
                                           charText(foundForMessage(e, position)));
                }
            }
        }
        text.push_back(c);
        if (peekChar() == u'"') {
            expectChar(u'"');
            return String::copyFromWChar(text.data(), int(text.size()));
        }
    }
}

// False means that an escape gave a surrogate without its partner. value is then untouched and
// m_next is somewhere inside the text, so the caller has to set it back. Malformed escapes raise
// instead.
bool CJsonParser::parseEscapedUTF8(String& value) {
    std::string text;
    for (;;) {
        char16_t c = readChar();
        if (c == u'\\') {
            if (!hasMoreChars()) throw CJsonParserError(String(u"unexspected end of stream"));
            char16_t e = readChar();
            switch (e) {
                case u'"': case u'/': case u'\\': text.push_back(char(e)); break;
                case u'b': text.push_back(0x08); break;
                case u'f': text.push_back(0x0C); break;
                case u'n': text.push_back(0x0A); break;
                case u'r': text.push_back(0x0D); break;
                case u't': text.push_back(0x09); break;
                case u'u': case u'U': {
                    uint32_t code = parseUnicodeEscape();
                    if (code >= 0xDC00 && code <= 0xDFFF) return false;
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        // Only an escaped low surrogate right after makes a character of it.
                        const unsigned char* p = m_bytes + m_next;
                        if (m_length - m_next < 6 || p[0] != '\\' || (p[1] != 'u' && p[1] != 'U')) return false;
                        skipChars(2);
                        const uint32_t low = parseUnicodeEscape();
                        if (low < 0xDC00 || low > 0xDFFF) return false;
                        // For D83D and DE00: 0x3D << 10 is 0xF400, plus 0x200 is 0xF600, plus
                        // 0x10000 gives 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    // Each range takes the shortest UTF-8 form: 0xE9 becomes C3 A9, 0x20AC becomes
                    // E2 82 AC and 0x1F600 becomes F0 9F 98 80.
                    if (code < 0x80) {
                        text.push_back(char(code));
                    } else if (code < 0x800) {
                        text.push_back(char(0xC0 | (code >> 6)));
                        text.push_back(char(0x80 | (code & 0x3F)));
                    } else if (code < 0x10000) {
                        text.push_back(char(0xE0 | (code >> 12)));
                        text.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                        text.push_back(char(0x80 | (code & 0x3F)));
                    } else {
                        text.push_back(char(0xF0 | (code >> 18)));
                        text.push_back(char(0x80 | ((code >> 12) & 0x3F)));
                        text.push_back(char(0x80 | ((code >> 6) & 0x3F)));
                        text.push_back(char(0x80 | (code & 0x3F)));
                    }
                    break;
                }
                default: {
                    int64_t position = 0;
                    throw CJsonParserError(String(u"unknown char in excaped string: ") +
                                           charText(foundForMessage(e, position)));
                }
            }
        } else if (c >= 0x80) {
            // The whole character: the text is valid UTF-8.
            const int32_t start = m_next - 1;
            const int32_t size = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            m_next = std::min(start + size, m_length);
            text.append(reinterpret_cast<const char*>(m_bytes + start), size_t(m_next - start));
        } else {
            text.push_back(char(c));
        }
        if (peekChar() == u'"') {
            expectChar(u'"');
            value = String::copyFromUTF8(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
            return true;
        }
    }
}

// Called behind the u, it takes exactly four hexadecimal digits in either case and returns one
// UTF-16 unit, which may be half of a pair.
char16_t CJsonParser::parseUnicodeEscape() {
    char16_t digits[4];
    if (readChars(digits, 4) < 4) throw CJsonParserError(String(u"stream size to small for reading unicode char"));
    uint32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
        char16_t c = digits[i];
        uint32_t digit;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else if (c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else throw CJsonParserError(String(u"could not parse unicode escaped string"));
        // For 00e9 the value runs 0, 0, 14, then 14 * 16 + 9 = 233, which is 0xE9. Four digits
        // reach at most 0xFFFF, so the cast loses nothing.
        unit = unit * 16 + digit;
    }
    return char16_t(unit);
}

// A number with a fraction or an exponent is a double, any other an integer (a double when it
// does not fit 64 bits); the digits are converted exactly, independent of the locale.
P<IVariant> CJsonParser::parseNumber() {
    std::string text;
    if (peekChar() == u'-') {
        skipChars(1);
        text += '-';
    }
    size_t start = text.size();
    // A leading zero stands alone: 012 yields 0, and the 1 that is left makes the enclosing object
    // or array raise an error.
    if (isZeroNext()) {
        skipChars(1);
        text += '0';
    } else {
        while (isDigitNext()) text += char(readChar());
    }
    // Missing digits count as zero here and below: a lone minus gives -0, 1. gives 1.0 and 1e
    // gives 1e0.
    if (text.size() == start) text += '0';
    bool isDouble = false;
    if (hasMoreChars() && peekChar() == u'.') {
        skipChars(1);
        isDouble = true;
        text += '.';
        size_t digits = text.size();
        while (isDigitNext()) text += char(readChar());
        if (text.size() == digits) text += '0';
    }
    bool negativeExponent = false;
    if (hasMoreChars() && (peekChar() == u'e' || peekChar() == u'E')) {
        skipChars(1);
        isDouble = true;
        if (hasMoreChars() && peekChar() == u'-') {
            skipChars(1);
            negativeExponent = true;
        }
        if (hasMoreChars() && peekChar() == u'+') skipChars(1);
        text += negativeExponent ? "e-" : "e";
        size_t digits = text.size();
        while (isDigitNext()) text += char(readChar());
        if (text.size() == digits) text += '0';
    }
    const char* first = text.data();
    const char* last = first + text.size();
    if (!isDouble) {
        long long value = 0;
        auto result = std::from_chars(first, last, value);
        // A whole number beyond 64 bits, such as 9223372036854775808, leaves this branch and is
        // read again as a double.
        if (result.ec == std::errc()) return create<CVariantInt64>(value);
    }
    double value = 0;
    auto result = std::from_chars(first, last, value);
    // from_chars reports too large and too small alike and leaves value as it was, so the sign of
    // the exponent decides: 1e999 raises an error, 1e-999 becomes 0.0 and -1e-999 becomes -0.0.
    if (result.ec == std::errc::result_out_of_range) {
        if (!negativeExponent) throw CJsonParserError(String(u"number out of range"));
        value = text[0] == '-' ? -0.0 : 0.0;
    }
    return create<CVariantDouble>(value);
}

P<IVariant> CJsonParser::parseBoolean() {
    char16_t c[4];
    if (m_chars || m_bytes) {
        if (readChars(c, 4) < 4) throw CEndOfStreamError();
    } else {
        unsigned char bytes[8];
        m_stream->readFully(bytes, 8);
        for (int i = 0; i < 4; ++i) c[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    if (c[0] == u't' && c[1] == u'r' && c[2] == u'u' && c[3] == u'e') return sharedBoolean(true);
    // The last letter is looked at after the first four match, and hasMoreChars keeps peekChar
    // from raising its own error, so fals at the end of the input gives the message below.
    if (c[0] == u'f' && c[1] == u'a' && c[2] == u'l' && c[3] == u's' && hasMoreChars() && peekChar() == u'e') {
        skipChars(1);
        return sharedBoolean(false);
    }
    throw CJsonParserError(String(u"could not parse boolean value"));
}

P<IVariant> CJsonParser::parseNull() {
    try {
        expectCharIgnoreCase(u'n');
        expectCharIgnoreCase(u'u');
        expectCharIgnoreCase(u'l');
        expectCharIgnoreCase(u'l');
    } catch (const CParseError& e) {
        // Callers get the JSON error type with the text unchanged. expectChar tests for the end
        // before it reads, so a null cut short arrives here as well.
        throw CJsonParserError(e.getText());
    }
    return sharedNull();
}

P<IVariant> parseJson(const String& text) {
    P<CJsonParser> parser = create<CJsonParser>();
    return parser->parse(text);
}

// --- printer

String CJsonPrinter::printToString(IVariant* variant, bool pretty) {
    P<CJsonPrinter> printer = create<CJsonPrinter>(pretty);
    return printer->print(variant);
}

String CJsonPrinter::print(IVariant* variant) {
    m_indent.clear();
    // Key objects of an earlier print may be gone and their addresses taken by others.
    for (KeySlot& slot : m_keys) slot.key = nullptr;
    std::string out;
    bool known = printValue(variant, out);
    m_indent.clear();
    // A value of unknown kind at the top gives String(), not the null that printValue wrote;
    // deeper in the tree the same value prints as null.
    if (!known) return String();
    return String::fromStdString(out);
}

namespace {

enum class EKind { kMap, kArray, kString, kInt32, kInt64, kBoolean, kDouble, kNull, kOther };

// The exact classes are told apart by their type alone; anything else (a subclass, a delegating
// object) goes the general way of the cast.
template <class T>
T* exactly(IBase* value) {
    // kindOf must have matched the exact class before. Then the most derived object, whose address
    // dynamic_cast to void* finds, is the T itself; a plain static_cast cannot go down from a
    // virtual base.
    return static_cast<T*>(dynamic_cast<void*>(value));
}

EKind kindOf(IBase* value, IBase*& object) {
    object = value;
    // typeid on the target of a null pointer would throw, so null is sorted out first.
    if (!value) return EKind::kOther;
    // The addresses of the type descriptions are compared, not their names. If one class had two
    // descriptions in the process, the match would fail and the casts in printValue would still
    // print the value.
    const std::type_info* t = &typeid(*value);
    if (t == &typeid(CVariantMap)) return EKind::kMap;
    if (t == &typeid(CVariantArray)) return EKind::kArray;
    if (t == &typeid(CVariantString)) return EKind::kString;
    if (t == &typeid(CVariantInt64)) return EKind::kInt64;
    if (t == &typeid(CVariantDouble)) return EKind::kDouble;
    if (t == &typeid(CVariantBoolean)) return EKind::kBoolean;
    if (t == &typeid(CVariantInt32)) return EKind::kInt32;
    if (t == &typeid(CVariantNull)) return EKind::kNull;
    object = nullptr;
    return EKind::kOther;
}

// Characters JSON text cannot hold as they are.
inline bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}  // namespace

// Appends the text's UTF-8 form, escaped.
void CJsonPrinter::appendEscaped(const String& text, std::string& out) {
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (peekUTF8(text.get(), bytes, length)) {
        // Valid bytes are the text's UTF-8 form as they stand; only a text beyond ASCII needs the check.
        if (escapeAscii(bytes, size_t(std::max(length, 0)), out)) return;
        if (textbulk::cleanCount(kEncodingUTF8, bytes, 0, length) >= 0) {
            escapeInto(std::string_view(reinterpret_cast<const char*>(bytes), size_t(length)), out);
            return;
        }
    }
    appendEscapedSlowly(text, out);
}

void CJsonPrinter::appendEscapedSlowly(const String& text, std::string& out) {
    // Marks where this text begins in out. The quotes written before it belong to the JSON
    // structure and must not be escaped by the scan below.
    const size_t start = out.size();
    const uint32_t encoding = text->getEncodingId();
    const auto* bytes = static_cast<const uint8_t*>(text->getBuffer());
    const int length = std::max(text->getByteLength(), 0);
    if (encoding == kEncodingUTF8) {
        bool ascii = true;
        for (int i = 0; i < length && ascii; ++i) ascii = bytes[i] < 0x80;
        if (ascii || textbulk::cleanCount(kEncodingUTF8, bytes, 0, length) >= 0) {
            escapeInto(std::string_view(reinterpret_cast<const char*>(bytes), size_t(length)), out);
            return;
        }
    }
    if (!textbulk::isBuiltIn(encoding)) {
        escapeInto(text.toStdString(), out);
        return;
    }
    textbulk::appendUTF8(encoding, bytes, text->getByteLength(), out);
    // Most texts need no escape; only those that do are written again.
    size_t i = start;
    while (i < out.size() && !needsEscape(static_cast<unsigned char>(out[i]))) ++i;
    if (i == out.size()) return;
    // With x"y the scan stops at the quote: out is cut back behind the x, and the copied rest "y
    // is appended with its quote escaped.
    const std::string rest(out, i);
    out.resize(i);
    escapeInto(rest, out);
}

// Escapes an all-ASCII text in one pass; false, with nothing appended, for a text beyond ASCII.
bool CJsonPrinter::escapeAscii(const uint8_t* bytes, size_t length, std::string& out) {
    size_t special = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = bytes[i];
        if (c >= 0x80) return false;
        special += needsEscape(c);
    }
    if (!special)
        out.append(reinterpret_cast<const char*>(bytes), length);
    else
        escapeInto(std::string_view(reinterpret_cast<const char*>(bytes), length), out);
    return true;
}

// A map key's escaped text, made once for each key object of the print: the parser and the callers
// share one String among the entries of the same key.
const std::string& CJsonPrinter::escapedKey(const String& key) {
    const IString* id = key.get();
    // Dropping the low four address bits puts objects 16 bytes apart in neighbouring slots. Two
    // keys that fall into one slot replace each other, which costs another escape but still gives
    // the right text.
    KeySlot& slot = m_keys[(reinterpret_cast<uintptr_t>(id) >> 4) % kKeySlots];
    if (slot.key != id) {
        slot.key = id;
        slot.text.clear();
        appendEscaped(key, slot.text);
    }
    return slot.text;
}

// False for what is no variant of a known kind; inside a structure that prints as null,
// so the text stays valid JSON.
bool CJsonPrinter::printValue(IBase* value, std::string& out) {
    char buffer[64];
    IBase* exact = nullptr;
    const EKind kind = kindOf(value, exact);
    if (exact) {
        switch (kind) {
            case EKind::kMap: printObject(exactly<CVariantMap>(exact), out); return true;
            case EKind::kArray: printArray(exactly<CVariantArray>(exact), out); return true;
            // The exact classes keep getValue as it is: their values are read in place.
            case EKind::kString:
                out += '"';
                appendEscaped(exactly<CVariantString>(exact)->m_value, out);
                out += '"';
                return true;
            case EKind::kInt32:
                out.append(buffer,
                           std::to_chars(buffer, buffer + sizeof buffer, exactly<CVariantInt32>(exact)->m_value).ptr);
                return true;
            case EKind::kInt64:
                out.append(buffer,
                           std::to_chars(buffer, buffer + sizeof buffer, exactly<CVariantInt64>(exact)->m_value).ptr);
                return true;
            case EKind::kBoolean: out += exactly<CVariantBoolean>(exact)->m_value ? "true" : "false"; return true;
            case EKind::kDouble: printDouble(exactly<CVariantDouble>(exact)->m_value, out); return true;
            case EKind::kNull: out += "null"; return true;
            case EKind::kOther: break;
        }
    }
    if (auto* map = dynamicCast<CVariantMap>(value)) {
        printObject(map, out);
    } else if (auto* array = dynamicCast<CVariantArray>(value)) {
        printArray(array, out);
    } else if (auto* s = dynamicCast<CVariantString>(value)) {
        out += '"';
        appendEscaped(s->getValue(), out);
        out += '"';
    } else if (auto* i = dynamicCast<CVariantInt32>(value)) {
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, i->getValue()).ptr);
    } else if (auto* l = dynamicCast<CVariantInt64>(value)) {
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, l->getValue()).ptr);
    } else if (auto* b = dynamicCast<CVariantBoolean>(value)) {
        out += b->getValue() ? "true" : "false";
    } else if (auto* d = dynamicCast<CVariantDouble>(value)) {
        printDouble(d->getValue(), out);
    } else if (dynamicCast<CVariantNull>(value)) {
        out += "null";
    } else {
        // The text is written even though the result is false; printObject and printArray ignore
        // the result and keep going, and print alone acts on it.
        out += "null";
        return false;
    }
    return true;
}

void CJsonPrinter::printDouble(double v, std::string& out) {
    if (!std::isfinite(v)) {
        out += "null";  // JSON has no infinities or NaN
        return;
    }
    // Shortest digits that read back to the same double; a fraction keeps it a double.
    char buffer[64];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    std::string_view digits(buffer, size_t(end - buffer));
    out += digits;
    // Without the suffix 2.0 would print as 2 and parseNumber would read an integer back. 0.5 and
    // 1e+30 already show their kind and stay as they are.
    if (digits.find_first_of(".e") == std::string_view::npos) out += ".0";
}

// Recursion runs through printValue, and in pretty form each level adds one tab to the shared
// m_indent and takes it off before the closing brace, which so lines up with the line that opened
// the object.
void CJsonPrinter::printObject(CVariantMap* map, std::string& out) {
    out += '{';
    if (m_pretty) {
        out += '\n';
        m_indent += '\t';
    }
    int32_t i = 0;
    map->forEach([&](const String& key, IVariant* value) {
        if (i > 0) out += ',';
        if (m_pretty && i > 0) out += '\n';
        if (m_pretty) out += m_indent;
        out += '"';
        out += escapedKey(key);
        out += m_pretty ? "\": " : "\":";
        printValue(value, out);
        ++i;
    });
    if (m_pretty) {
        m_indent.pop_back();
        out += '\n';
        out += m_indent;
    }
    out += '}';
}

// Laid out as printObject does it. Its entries are plain IBase objects, so one that is no variant
// can turn up and prints as null.
void CJsonPrinter::printArray(CVariantArray* array, std::string& out) {
    out += '[';
    if (m_pretty) {
        out += '\n';
        m_indent += '\t';
    }
    int32_t i = 0;
    array->forEach([&](IBase* value) {
        if (i > 0) out += ',';
        if (m_pretty && i > 0) out += '\n';
        if (m_pretty) out += m_indent;
        printValue(value, out);
        ++i;
    });
    if (m_pretty) {
        m_indent.pop_back();
        out += '\n';
        out += m_indent;
    }
    out += ']';
}

// Other control characters become \u escapes: raw they would make the text invalid JSON.
void CJsonPrinter::escapeInto(std::string_view utf8, std::string& out) {
    static const char hex[] = "0123456789abcdef";
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        // Stretches that need no escape are copied whole; the bytes of multi-byte characters count
        // among them, so UTF-8 beyond ASCII passes unchanged.
        size_t run = i;
        while (run < n && !needsEscape(static_cast<unsigned char>(utf8[run]))) ++run;
        out.append(utf8, i, run - i);
        if (run == n) break;
        const unsigned char c = static_cast<unsigned char>(utf8[run]);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case 0x08: out += "\\b"; break;
            case 0x0C: out += "\\f"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0D: out += "\\r"; break;
            case 0x09: out += "\\t"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
        }
        i = run + 1;
    }
}

// The result is the escaped content without surrounding quotes.
String CJsonPrinter::escape(const String& text) {
    std::string out;
    escapeInto(text.toStdString(), out);
    return String::fromStdString(out);
}

}  // namespace vesk
