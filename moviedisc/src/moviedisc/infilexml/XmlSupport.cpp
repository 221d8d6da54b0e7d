/*
 * Carries texts and numbers between the vesk types and TinyXML. On the way in, parseText escapes
 * the bytes that are not valid UTF-8, TinyXML keeps the escaped form, and the text readers undo it
 * before decoding as code page or UTF-8. Numbers are scanned and formatted in the "C" locale, so
 * the decimal point does not depend on the user. The state kept between calls is a nesting count
 * per thread.
 */
#include "moviedisc/infilexml/XmlSupport.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "moviedisc/infilexml/DiscMenuError.h"
#include "vesk/NumberConversion.h"
#include "vesk/XmlDocument.h"

namespace moviedisc::infilexml::xml {

using vesk::String;

namespace {

// TinyXML reads UTF-8 here, and a lead byte without its continuation bytes would swallow the quote or
// bracket after it. Such a byte goes in as the UTF-8 form of U+DC00 + byte (ED B2 xx or ED B3 xx), which
// no valid text contains, and the readers turn that form back into the byte.
size_t validSequenceLength(const unsigned char* p, size_t left) {
    // Gives the sequence length, 1 to 4, or 0 when the byte at p starts no valid sequence. Needs
    // left to be at least 1, since p[0] is read before any check.
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    size_t length;
    // These bounds apply to the second byte only; some lead bytes narrow them.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        // Keeps out the surrogates, and with them the escape form itself. An ED B3 A9 already in
        // the input is therefore escaped byte by byte and comes back unchanged.
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Must come before p[1] is read: a sequence cut off at the end of the text counts as invalid.
    if (left < length) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return length;
}

std::string escapeInvalidBytes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const size_t length = validSequenceLength(p + i, n - i);
        if (length == 0) {
            const unsigned b = p[i];
            out += char(0xED);
            // Only bytes from 0x80 up get here, so the top two bits give B2 or B3. E9, for
            // example, becomes ED B3 A9.
            out += char(0xB0 | ((b >> 6) & 0x03));
            out += char(0x80 | (b & 0x3F));
            // Steps over one byte only, so a quote right after a stray E9 is examined by itself
            // and survives.
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

std::string unescapeInvalidBytes(const char* bytes) {
    std::string out(bytes);
    if (out.find('\xED') == std::string::npos) return out;
    std::string result;
    result.reserve(out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c1 = static_cast<unsigned char>(out[i]);
        if (c1 == 0xED && i + 2 < out.size()) {
            const auto c2 = static_cast<unsigned char>(out[i + 1]);
            const auto c3 = static_cast<unsigned char>(out[i + 2]);
            if ((c2 == 0xB2 || c2 == 0xB3) && c3 >= 0x80 && c3 <= 0xBF) {
                // Reverses the escape: B3 A9 gives C0 | 29 = E9. The i += 2 below and the loop's
                // own step skip all three bytes.
                result += char(((c2 & 0x03) << 6) | (c3 & 0x3F));
                i += 2;
                continue;
            }
        }
        // A real character that starts with ED, such as ED 95 9C, has another second byte and
        // passes through unchanged.
        result += char(c1);
    }
    return result;
}

class CLocaleScope {
public:
    // uselocale affects the calling thread only, and the destructor restores the previous locale
    // on every way out of the scope.
    CLocaleScope() : m_previous(uselocale(vesk::cLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }

private:
    locale_t m_previous;
};

int thread_local g_nesting = 0;

}  // namespace

String codePageText(const char* bytes) {
    if (!bytes) return String();
    // Unescape before decoding; a single-byte code page would turn ED B3 A9 into three characters.
    const std::string text = unescapeInvalidBytes(bytes);
    return String::copyFromCodePage(text.data(), int(text.size()));
}

String utf8Text(const char* bytes) {
    if (!bytes) return String();
    const std::string text = unescapeInvalidBytes(bytes);
    return String::copyFromUTF8(reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
}

String codePageAttribute(const TiXmlElement* element, const char* name) {
    return codePageText(element->Attribute(name));
}

String utf8Attribute(const TiXmlElement* element, const char* name) { return utf8Text(element->Attribute(name)); }

String elementName(const TiXmlElement* element) { return codePageText(element->Value()); }

bool hasAttribute(const TiXmlElement* element, const char* name) { return element->Attribute(name) != nullptr; }

std::string codePageBytes(const String& text) {
    if (text.isEmpty()) return std::string();
    const String bytes = text.toCodePageUnterminated();
    // The buffer has no terminator, so its length must come from getByteLength.
    return std::string(static_cast<const char*>(bytes->getBuffer()), size_t(bytes->getByteLength()));
}

std::string utf8Bytes(const String& text) { return text.isEmpty() ? std::string() : text.toStdString(); }

void setCodePageAttribute(TiXmlElement* element, const char* name, const String& value) {
    element->SetAttribute(name, codePageBytes(value).c_str());
}

void setUtf8Attribute(TiXmlElement* element, const char* name, const String& value) {
    element->SetAttribute(name, utf8Bytes(value).c_str());
}

namespace {

// T must match the format, double for "%lf" and int32_t for "%d"; the compiler cannot check a
// format passed as a parameter.
template <class T>
bool scanAttribute(const TiXmlElement* element, const char* name, const char* format, T& value) {
    const char* text = element->Attribute(name);
    if (!text) return false;
    T scanned{};
    CLocaleScope c;
    // Also covers empty text, where sscanf returns EOF. Trailing characters are ignored, so "12px"
    // scans as 12.
    if (std::sscanf(text, format, &scanned) != 1) return false;
    value = scanned;
    return true;
}

}  // namespace

bool queryDouble(const TiXmlElement* element, const char* name, double& value) {
    return scanAttribute(element, name, "%lf", value);
}

bool queryInt(const TiXmlElement* element, const char* name, int32_t& value) {
    return scanAttribute(element, name, "%d", value);
}

// Text must not be null. Text that does not start with a number gives 0.
double decimalValue(const char* text) { return strtod_l(text, nullptr, vesk::cLocale()); }

void setDoubleAttribute(TiXmlElement* element, const char* name, double value) {
    // "%g" keeps six significant digits: 1234.5678 is written as 1234.57.
    element->SetAttribute(name, vesk::formatDouble("%g", value).toStdString().c_str());
}

void setIntAttribute(TiXmlElement* element, const char* name, int64_t value) {
    // The longest int64_t text is 20 characters with its sign, plus the terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
    element->SetAttribute(name, buffer);
}

void setFixedAttribute(TiXmlElement* element, const char* name, double value) {
    element->SetAttribute(name, vesk::formatDouble("%2.4f", value).toStdString().c_str());
}

TiXmlElement* asElement(TiXmlNode* node) {
    // A null node and a node of another kind end in the same error.
    TiXmlElement* element = node ? node->ToElement() : nullptr;
    if (!element) throw vesk::CInvalidArgError(String(u"node is no element"), String(u"writeXml"));
    return element;
}

void parseText(const std::string& bytes, TiXmlDocument& document) {
    const vesk::detail::TinyXmlParseResult result =
        vesk::detail::parseTinyXml(document, escapeInvalidBytes(bytes), false);
    if (!result.ok)
        throw brm::discmenuxml::CDiscMenuError(String(u"XML parse error, line ") + String::fromInt(result.row) +
                                               String(u": ") + String::fromStdString(result.description));
}

String printElement(const TiXmlElement& element) {
    // UTF-8 and code-page attributes may stand side by side, so the printed bytes are treated as
    // code page throughout; a UTF-8 value is readable again only after parseText.
    const std::string printed = vesk::detail::printTinyXml(element, false);
    return String::copyFromCodePage(printed.data(), int(printed.size()));
}

CNestingGuard::CNestingGuard() {
    // Tested before counting: 100 guards may be alive on a thread and the next one throws. A
    // constructor that throws gets no destructor call, so the count must still be untouched here.
    if (g_nesting >= kMaxNesting)
        throw brm::discmenuxml::CDiscMenuError(String(u"track items are nested too deeply"));
    ++g_nesting;
}

CNestingGuard::~CNestingGuard() { --g_nesting; }

}  // namespace moviedisc::infilexml::xml
