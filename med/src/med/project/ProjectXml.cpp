/*
 * Turns values, colours and file paths into XML attribute text and back, and checks, walks and
 * writes whole XML trees. Reading helpers take their default only when an attribute is absent; a
 * decimal that is present but malformed raises an error naming its line, while integers and
 * booleans are read leniently. Failures of parsing, decoding and serialising come back as a false
 * result, with a localised reason where the function has a parameter for one. Tree walks keep
 * their own position or stack instead of recursing, so nesting depth costs no call stack. No state
 * is kept between calls: the parser's depth count and the writer's failure mark live in small
 * structs on the caller's stack.
 */
#include "med/project/ProjectXml.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <wx/strconv.h>

#include "graphics/Xml.h"
#include "med/services/Helpers.h"
#include "vesk/CodePoints.h"
#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/NumberConversion.h"
#include "vesk/URI.h"
#include "vesk/win32/MainThreadRunner.h"

namespace med::projectxml {

wxString decimalText(double value) {
    // Not a number has no "%f" form a reader takes back.
    if (!std::isfinite(value)) value = 0;
    // Both infinities arrive here as 0 too; parseDecimal takes only digits, so a written "inf" or
    // "nan" would be refused at the next read.
    return toWx(vesk::formatDouble("%f", value));
}

wxString integerText(int value) {
    // What "%d" writes, without the formatter's per-call setup.
    char digits[16];
    // The longest int, -2147483648, needs 11 characters, so 16 cannot run out and the error code
    // needs no check. to_chars writes no terminator, which is why the length is passed on.
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return wxString::FromAscii(digits, size_t(written.ptr - digits));
}

wxString htmlColourText(const wxColour& colour) {
    // An invalid colour becomes the empty string, and colourFromText turns the empty string back
    // into an invalid colour, so "no colour" survives a round trip.
    return colour.IsOk() ? colour.GetAsString(wxC2S_HTML_SYNTAX) : wxString();
}

wxString cssColourText(const wxColour& colour) {
    // A colour the toolkit has a name for is written by that name, any other in CSS notation.
    return colour.IsOk() ? colour.GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX) : wxString();
}

wxColour colourFromText(const wxString& text) {
    if (text.empty()) return wxColour();
    // Names come from the toolkit's colour database, which lives on the GUI thread.
    return vesk::getGlobal<vesk::win32::CMainThreadRunner>()->run([&text] {
        wxColour colour;
        // Text that is no colour yields a freshly made invalid one, the same result as empty text;
        // callers tell by IsOk.
        if (!colour.Set(text)) return wxColour();
        return colour;
    });
}

namespace {

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF): the bytes that the system's
// code page gives back unchanged for the text they spell.
bool isStrictUTF8(std::string_view bytes) {
    // Bytes are compared as unsigned values; as plain char, those from 0x80 up could be negative
    // and miss every range below.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        uint32_t value;
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, so two-byte leads begin at 0xC2;
        // from 0xF5 on, any value would lie past U+10FFFF.
        if (b[i] >= 0xC2 && b[i] < 0xE0) {
            length = 2, value = b[i] & 0x1Fu;
        } else if (b[i] >= 0xE0 && b[i] < 0xF0) {
            length = 3, value = b[i] & 0x0Fu;
        } else if (b[i] >= 0xF0 && b[i] < 0xF5) {
            length = 4, value = b[i] & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + length > n) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC starts at 0x2, becomes 0x82 and ends
            // as 0x20AC.
            value = value << 6 | (b[i + k] & 0x3Fu);
        }
        // Smallest value that needs a sequence of each length, indexed by that length. E0 80 80
        // decodes to 0, below the 0x800 for three bytes, and is refused as overlong.
        static const uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace

wxString fileUriText(const wxFileName& file) {
    // The buffer may point into the string's own storage: the string stays while it is read.
    const wxString path = file.GetFullPath();
    const wxScopedCharBuffer utf8 = path.utf8_str();
    const std::string_view bytes(utf8.data(), utf8.length());
    // A path in plain UTF-8 is its own code-page text; anything else takes the way through a String.
    if (!bytes.empty() && isStrictUTF8(bytes)) return toWx(vesk::fileURIOfPathBytes(bytes)->toString());
    return toWx(vesk::uriFromPath(fromWx(path))->toString());
}

wxFileName fileOfUriText(const wxString& uriText) { return wxFileName(uriTextToPath(uriText)); }

namespace {

// Shared by withProjectFileNamed and projectFileNamedIn, so that what one writes the other finds.
constexpr const char* kProjectFileAttribute = "projectfile";

// The root's start tag, as [begin, end) with end at its '>'; false when the text has none.
bool rootStartTag(const wxString& xml, size_t& begin, size_t& end) {
    begin = xml.find("<divadavidav");
    if (begin == wxString::npos) return false;
    // The search starts at the tag itself, so a '>' that closes the XML declaration in front of it
    // is passed over.
    end = xml.find('>', begin);
    return end != wxString::npos;
}

}  // namespace

// Edits the text directly, without parsing or reformatting it. Without a project path or a root
// tag the text comes back unchanged.
wxString withProjectFileNamed(const wxString& xml, const wxFileName& project) {
    size_t begin = 0, end = 0;
    if (project.GetFullPath().empty() || !rootStartTag(xml, begin, end)) return xml;
    // In an empty root the attribute has to go before the slash: for "<divadavidav/>" end moves
    // from 13 to 12, the position of '/'.
    if (end > begin && xml[end - 1] == '/') --end;
    wxString uri = fileUriText(project);
    // The ampersand goes first; replaced later, it would also hit the ampersands of the entities
    // made below and turn "&quot;" into "&amp;quot;".
    uri.Replace("&", "&amp;");
    uri.Replace("\"", "&quot;");
    uri.Replace("<", "&lt;");
    uri.Replace(">", "&gt;");
    wxString named = xml;
    named.insert(end, wxString::Format(" %s=\"%s\"", kProjectFileAttribute, uri));
    return named;
}

// Reads back what withProjectFileNamed wrote: one space, the name, and a value in double quotes.
// Every other case, a missing root, attribute or closing quote included, gives an empty
// wxFileName.
wxFileName projectFileNamedIn(const wxString& xml) {
    size_t begin = 0, end = 0;
    if (!rootStartTag(xml, begin, end)) return wxFileName();
    const wxString tag = xml.substr(begin, end - begin);
    // The leading space keeps a longer attribute name that merely ends in the same letters from
    // matching.
    const wxString key = wxString(" ") + kProjectFileAttribute + "=\"";
    const size_t at = tag.find(key);
    if (at == wxString::npos) return wxFileName();
    const size_t from = at + key.length(), to = tag.find('"', from);
    if (to == wxString::npos) return wxFileName();
    wxString uri = tag.substr(from, to - from);
    uri.Replace("&quot;", "\"");
    uri.Replace("&lt;", "<");
    uri.Replace("&gt;", ">");
    // The ampersand comes last, the reverse of the writing order. Done first, "&amp;lt;" would
    // become "&lt;" and then "<", although the URI held the literal text "&lt;".
    uri.Replace("&amp;", "&");
    // Only file URIs are turned into a path; text of another scheme counts as no project named.
    if (!uri.StartsWith("file:")) return wxFileName();
    return fileOfUriText(uri);
}

// Removing before adding keeps the name from appearing twice, which XML forbids. A replaced
// attribute moves to the end of the node's list, so the order in the written file can change.
void setAttribute(wxXmlNode* node, const wxString& name, const wxString& value) {
    node->DeleteAttribute(name);
    node->AddAttribute(name, value);
}

// The parent owns the new element and deletes it with the tree; the returned pointer is for
// filling it in, not for deleting.
wxXmlNode* appendElement(wxXmlNode* parent, const wxString& name) {
    auto* element = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    parent->AddChild(element);
    return element;
}

// Looks at direct children only, not deeper. The element found still belongs to the tree, and null
// means there is none.
wxXmlNode* firstChildElement(const wxXmlNode* parent, const wxString& name) {
    for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child;
    return nullptr;
}

namespace {

[[noreturn]] void notANumber() {
    throw vesk::CParseError(
        vesk::localize(vesk::String(u"vesk.CDouble.parseError"), vesk::String(u"Error parsing floating point value.")));
}

}  // namespace

// The foundation's decimal grammar, [sign] digits [. digits] [(e|E|d|D) [sign] digits], over the whole
// text; read in the "C" locale.
double parseDecimal(const wxString& text) {
    std::string number;
    // Only characters the grammar has accepted reach the buffer, all of them ASCII, so narrowing
    // them to char loses nothing.
    auto put = [&](char c) { number.push_back(c); };
    auto it = text.begin();
    const auto end = text.end();
    auto isDigit = [&] { return it != end && *it >= '0' && *it <= '9'; };
    if (it != end && (*it == '-' || *it == '+')) put(char(*it++));
    // Counts digits on both sides of the point, so "5." and ".5" are numbers while "", "-" and "."
    // are refused.
    int mantissaDigits = 0;
    while (isDigit()) put(char(*it++)), ++mantissaDigits;
    if (it != end && *it == '.') {
        put('.');
        ++it;
        while (isDigit()) put(char(*it++)), ++mantissaDigits;
    }
    if (mantissaDigits == 0) notANumber();
    if (it != end && (*it == 'e' || *it == 'E' || *it == 'd' || *it == 'D')) {
        ++it;
        char exponent[16];
        size_t e = 0;
        // The exponent letter is always stored as 'e', since strtod does not know the 'd' form:
        // "1d3" is read as "1e3", which is 1000.
        exponent[e++] = 'e';
        if (it != end && (*it == '-' || *it == '+')) exponent[e++] = char(*it++);
        bool exponentDigits = false;
        while (isDigit()) {
            if (e + 1 < sizeof exponent) exponent[e++] = char(*it);
            else exponent[e - 1] = '9';
            ++it;
            exponentDigits = true;
        }
        // The letter and its sign count even without digits; they add nothing to the value then.
        if (exponentDigits)
            for (size_t i = 0; i < e; ++i) put(exponent[i]);
    }
    // Anything left over refuses the whole text, so "12px" and even "12 " with its trailing space
    // are no numbers.
    if (it != end) notANumber();
    // The fixed locale matters because the grammar has a point as its decimal sign; under a locale
    // with a decimal comma, "1.5" would stop at the point and give 1.
    const double value = strtod_l(number.c_str(), nullptr, vesk::cLocale());
    // The grammar alone lets "1e999" through; it overflows to infinity and is refused here, so
    // callers get finite values only.
    if (!std::isfinite(value)) notANumber();
    return value;
}

wxString attributePlace(const wxXmlNode* node, const wxString& name, const wxString& value) {
    // A value of a broken file may be long: its start is enough to find it.
    wxString shown = value.length() > 40 ? value.Left(40) + wxString::FromUTF8("…") : value;
    wxString text = localizeWx("med.CSettingsReader.attributeplace", "Line %LINE%, %NAME%=\"%VALUE%\"");
    text.Replace("%LINE%", wxString::Format("%d", node ? node->GetLineNumber() : 0));
    text.Replace("%NAME%", name);
    // The value is filled in last because it comes from the file: if it contains "%LINE%" or
    // "%NAME%", that text is shown as it is instead of being replaced.
    text.Replace("%VALUE%", shown);
    return text;
}

namespace {

double decimalAt(const wxXmlNode* node, const wxString& name, const wxString& text) {
    try {
        return parseDecimal(text);
    } catch (const vesk::CParseError&) {
        throw vesk::CParseError(fromWx(attributePlace(node, name, text) + ": " +
                                       localizeWx("med.CSettingsReader.notanumber", "this is not a number.")));
    }
}

}  // namespace

double readDecimal(const wxXmlNode* node, const wxString& name, double defaultValue) {
    wxString text;
    // The default stands for a missing attribute only. One that is present but empty has no digits
    // and raises the error.
    if (!node->GetAttribute(name, &text)) return defaultValue;
    return decimalAt(node, name, text);
}

// Never fails: it skips leading blanks, takes a sign and digits and stops at the first other
// character. "12abc" gives 12, and text without leading digits, such as "" or "abc", gives 0.
int parseInteger(const wxString& text) {
    auto it = text.begin();
    const auto end = text.end();
    while (it != end && (*it == ' ' || *it == '\t' || *it == '\n' || *it == '\r')) ++it;
    bool negative = false;
    if (it != end && (*it == '-' || *it == '+')) negative = *it++ == '-';
    long long value = 0;
    for (; it != end && *it >= '0' && *it <= '9'; ++it) {
        // Once another digit might overflow, further digits are dropped. By then the value is far
        // beyond INT_MAX, so the clamp below gives the same result as the full number: thirty
        // nines end as INT_MAX.
        if (value <= LLONG_MAX / 10 - 10) value = value * 10 + (*it - '0');
    }
    if (negative) value = -value;
    // Out-of-range numbers are held at the nearest int instead of wrapping: "3000000000" gives
    // 2147483647.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

int readInteger(const wxXmlNode* node, const wxString& name, int defaultValue) {
    wxString text;
    if (!node->GetAttribute(name, &text)) return defaultValue;
    return parseInteger(text);
}

bool readBoolean(const wxXmlNode* node, const wxString& name, bool defaultValue) {
    wxString text;
    if (!node->GetAttribute(name, &text)) return defaultValue;
    // Case does not matter, but "true" is the only word that counts: "1", "yes" and an empty value
    // are false, whatever the default is.
    return text.Lower() == "true";
}

wxString readText(const wxXmlNode* node, const wxString& name, const wxString& defaultValue) {
    return node->GetAttribute(name, defaultValue);
}

namespace {

// Compares without building a wxString for the name, which the overloads taking const char* rely
// on for each attribute or child they pass.
bool isAsciiName(const wxString& name, const char* ascii) {
    const size_t length = name.length();
    for (size_t i = 0; i < length; ++i)
        if (ascii[i] == 0 || name[i].GetValue() != static_cast<unsigned char>(ascii[i])) return false;
    // Reaching the end of name is not enough: "key" matches the first three letters of "keys", and
    // only the terminator check tells them apart.
    return ascii[length] == 0;
}

// The first attribute of that name, as wxXmlNode::GetAttribute finds it.
const wxXmlAttribute* findAttribute(const wxXmlNode* node, const char* name) {
    for (const wxXmlAttribute* attribute = node->GetAttributes(); attribute; attribute = attribute->GetNext())
        if (isAsciiName(attribute->GetName(), name)) return attribute;
    return nullptr;
}

}  // namespace

// Works like the overload taking wxString but deletes only when the attribute is there, which
// spares new nodes the call. The name must be ASCII, since it is widened as such.
void setAttribute(wxXmlNode* node, const char* name, const wxString& value) {
    const wxString wide = wxString::FromAscii(name);
    if (findAttribute(node, name)) node->DeleteAttribute(wide);
    node->AddAttribute(wide, value);
}

wxXmlNode* firstChildElement(const wxXmlNode* parent, const char* name) {
    for (wxXmlNode* child = parent->GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && isAsciiName(child->GetName(), name)) return child;
    return nullptr;
}

double readDecimal(const wxXmlNode* node, const char* name, double defaultValue) {
    const wxXmlAttribute* attribute = findAttribute(node, name);
    return attribute ? decimalAt(node, wxString::FromAscii(name), attribute->GetValue()) : defaultValue;
}

int readInteger(const wxXmlNode* node, const char* name, int defaultValue) {
    const wxXmlAttribute* attribute = findAttribute(node, name);
    return attribute ? parseInteger(attribute->GetValue()) : defaultValue;
}

bool readBoolean(const wxXmlNode* node, const char* name, bool defaultValue) {
    const wxXmlAttribute* attribute = findAttribute(node, name);
    return attribute ? attribute->GetValue().Lower() == wxS("true") : defaultValue;
}

wxString readText(const wxXmlNode* node, const char* name, const wxString& defaultValue) {
    const wxXmlAttribute* attribute = findAttribute(node, name);
    // An attribute that is present but empty gives the empty text, not the default.
    return attribute ? attribute->GetValue() : defaultValue;
}

namespace {

bool isXmlChar(wxUniChar c) {
    // The characters XML 1.0 can hold: of the control characters below 0x20 only tab, line feed
    // and carriage return, and neither surrogates nor U+FFFE and U+FFFF. Escaping does not help
    // the others, as a reference to them is not well-formed either.
    const uint32_t v = c.GetValue();
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0x10FFFF);
}

void cleanText(wxString& text) {
    bool clean = true;
    // The first pass only looks, so the usual text without such characters is neither copied nor
    // changed.
    for (wxUniChar c : text)
        if (!isXmlChar(c)) {
            clean = false;
            break;
        }
    if (clean) return;
    wxString kept;
    kept.reserve(text.length());
    for (wxUniChar c : text)
        if (isXmlChar(c)) kept += c;
    text = kept;
}

}  // namespace

// Covers node and everything below it, but not its siblings. Attribute values and the content of
// other node types are cleaned; names are left as they are. A null node is accepted and does
// nothing.
void dropUnwritableCharacters(wxXmlNode* node) {
    // Iterative, so a deep tree cannot exhaust the stack.
    wxXmlNode* current = node;
    while (current) {
        if (current->GetType() == wxXML_ELEMENT_NODE) {
            for (wxXmlAttribute* a = current->GetAttributes(); a; a = a->GetNext()) {
                wxString value = a->GetValue();
                const size_t before = value.length();
                cleanText(value);
                // Cleaning can only remove characters, so an equal length proves the value
                // unchanged and the write back is skipped.
                if (value.length() != before) a->SetValue(value);
            }
        } else {
            wxString content = current->GetContent();
            const size_t before = content.length();
            cleanText(content);
            if (content.length() != before) current->SetContent(content);
        }
        if (current->GetChildren()) {
            current = current->GetChildren();
            continue;
        }
        while (current && current != node && !current->GetNext()) current = current->GetParent();
        // Back at the starting node the subtree is done. Going on to its next sibling would leave
        // the part the caller asked for.
        if (!current || current == node) break;
        current = current->GetNext();
    }
}

namespace {

// Handed to the expat handlers as user data. It is initialised by position, so the order of the
// members matters.
struct DepthState {
    XML_Parser parser;
    int depth = 0;
    int maxDepth;
    bool tooDeep = false;
};

void XMLCALL onStart(void* data, const XML_Char*, const XML_Char**) {
    auto* state = static_cast<DepthState*>(data);
    // The root counts as depth 1: with maxDepth 2, a child of the root passes and a grandchild
    // stops the parse.
    if (++state->depth > state->maxDepth) {
        state->tooDeep = true;
        // XML_FALSE makes the stop final, and XML_Parse then reports an error. Expat's code says
        // only that parsing was aborted, so tooDeep carries the real cause.
        XML_StopParser(state->parser, XML_FALSE);
    }
}

void XMLCALL onEnd(void* data, const XML_Char*) { --static_cast<DepthState*>(data)->depth; }

// The parser's reason in the user's words, for the faults a file edited by hand or cut short shows; any
// other in the parser's own.
std::string problemText(XML_Error code) {
    static const struct {
        XML_Error code;
        const char* key;
        const char* english;
    } known[] = {
        {XML_ERROR_SYNTAX, "med.projectxml.error.syntax", "this is not XML"},
        {XML_ERROR_NO_ELEMENTS, "med.projectxml.error.noelements", "the file ends before the project is complete"},
        {XML_ERROR_INVALID_TOKEN, "med.projectxml.error.invalidtoken", "a character that does not belong here"},
        {XML_ERROR_UNCLOSED_TOKEN, "med.projectxml.error.unclosedtoken", "the file ends in the middle of an element"},
        {XML_ERROR_PARTIAL_CHAR, "med.projectxml.error.partialchar", "the file ends in the middle of a character"},
        {XML_ERROR_TAG_MISMATCH, "med.projectxml.error.tagmismatch",
         "an element is closed that was not opened here"},
        {XML_ERROR_DUPLICATE_ATTRIBUTE, "med.projectxml.error.duplicateattribute", "an attribute is given twice"},
        {XML_ERROR_JUNK_AFTER_DOC_ELEMENT, "med.projectxml.error.junkafter",
         "more text follows the end of the project"},
        {XML_ERROR_UNDEFINED_ENTITY, "med.projectxml.error.undefinedentity", "an unknown name after \"&\""},
        {XML_ERROR_UNCLOSED_CDATA_SECTION, "med.projectxml.error.unclosedcdata", "a CDATA section is not closed"},
        {XML_ERROR_MISPLACED_XML_PI, "med.projectxml.error.misplacedpi",
         "the XML declaration is not at the start of the file"},
        {XML_ERROR_BAD_CHAR_REF, "med.projectxml.error.badcharref", "a reference to a character XML does not allow"},
    };
    // Codes outside the table fall through to expat's own English text, which is not localised.
    for (const auto& each : known)
        if (each.code == code) return vesk::localize(vesk::String(each.key), vesk::String(each.english)).toStdString();
    const XML_LChar* said = XML_ErrorString(code);
    // Expat returns null for a code it does not know, and a std::string must not be built from
    // null.
    return said ? said : "";
}

// Replaces the first occurrence only; a translation that lacks the mark comes back unchanged.
std::string replaced(std::string text, const std::string& mark, const std::string& by) {
    if (const size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), by);
    return text;
}

// The refusal in the user's words: the line and the parser's reason, or the nesting's bound.
std::string failureText(long line, XML_Error code, bool tooDeep, int maxDepth) {
    // Checked before the code, since a parse stopped for depth would otherwise be reported as
    // merely aborted.
    if (tooDeep)
        return replaced(vesk::localize(vesk::String("med.projectxml.error.toodeep"),
                                       vesk::String("Elements are nested deeper than %DEPTH%."))
                            .toStdString(),
                        "%DEPTH%", std::to_string(maxDepth));
    const std::string text =
        vesk::localize(vesk::String("med.projectxml.error.atline"), vesk::String("Line %LINE%: %PROBLEM%.")).toStdString();
    return replaced(replaced(text, "%LINE%", std::to_string(line)), "%PROBLEM%", problemText(code));
}

// Runs the whole text through the parser; tooDeep is the handlers' mark of a nesting beyond maxDepth.
bool parseAll(XML_Parser parser, const char* data, size_t size, const bool& tooDeep, int maxDepth,
              std::string* reason) {
    // Expat takes the length as an int: large texts go in pieces.
    constexpr size_t kPiece = size_t(1) << 30;
    size_t offset = 0;
    // Runs at least once, so that empty text still reaches the parser with the final mark and is
    // refused for having no elements.
    do {
        const size_t piece = std::min(kPiece, size - offset);
        // The final mark is what lets expat report elements left open. A text of 2.5 GiB goes in
        // three pieces of 1, 1 and 0.5 GiB, and only the third carries it.
        const bool last = offset + piece == size;
        if (XML_Parse(parser, data + offset, int(piece), last) != XML_STATUS_OK) {
            // The handlers set tooDeep while XML_Parse runs; it is passed by reference so that the
            // value seen here is the current one.
            if (reason)
                *reason = failureText(long(XML_GetCurrentLineNumber(parser)), XML_GetErrorCode(parser), tooDeep,
                                      maxDepth);
            return false;
        }
        offset += piece;
    } while (offset < size);
    return true;
}

}  // namespace

// Checks without building a tree. When the parser cannot be created the result is false and reason
// stays untouched, so a caller should not count on a text there.
bool isWellFormedWithinDepth(const char* data, size_t size, int maxDepth, std::string* reason) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return false;
    DepthState state{parser, 0, maxDepth};
    // The handlers write through this pointer, so state has to live until parsing is over; it
    // stays in this frame until after the parser is freed.
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, onStart, onEnd);
    const bool ok = parseAll(parser, data, size, state.tooDeep, maxDepth, reason);
    // Comes after parseAll has built its reason, which reads the line number and error code from
    // the parser.
    XML_ParserFree(parser);
    return ok;
}

// Fills document from the bytes and words a failure just as isWellFormedWithinDepth does. The
// reason is written on failure only and may be null.
bool loadXmlDocument(const char* data, size_t size, int maxDepth, wxXmlDocument& document, std::string* reason) {
    graphics::xml::SXmlLoadFailure failure;
    if (graphics::xml::loadXmlTree(data, size, maxDepth, document, &failure)) return true;
    if (reason) *reason = failureText(failure.line, XML_Error(failure.code), failure.tooDeep, maxDepth);
    return false;
}

// Lists what a document contains as lower-cased paths below the root, to be compared by
// partsMissingFrom. A setting with key "a" and an attribute "type" gives
// "settings/setting[@key='a']" and "settings/setting[@key='a']/@type". The root's own name and
// attributes are not listed, and repeated elements with one path count once.
std::set<wxString> partNames(const wxXmlNode* root) {
    std::set<wxString> names;
    if (!root) return names;
    // Without recursion: the tree's depth is bounded by the reader, not by the stack.
    std::vector<std::pair<const wxXmlNode*, wxString>> open;
    for (const wxXmlNode* child = root->GetChildren(); child; child = child->GetNext()) open.emplace_back(child, wxString());
    while (!open.empty()) {
        // The pair is copied out, because pop_back destroys the entry that a reference would point
        // to.
        auto [node, parent] = open.back();
        open.pop_back();
        if (node->GetType() != wxXML_ELEMENT_NODE) continue;
        // Names are compared as the readers look them up, without regard to case.
        wxString path = (parent.empty() ? wxString() : parent + "/") + node->GetName().Lower();
        // The render description is made again from the time line at every save.
        if (path == "moviedisc-xml") continue;
        // A setting is known by its key; its key and value are what it is.
        const bool keyed = path == "settings/setting";
        // The key becomes part of the path, so that two settings with different keys stay
        // distinct; without it all settings would fall together into one name.
        if (keyed) path += "[@key='" + node->GetAttribute("key") + "']";
        names.insert(path);
        for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext())
            if (!keyed || (a->GetName() != "key" && a->GetName() != "value")) names.insert(path + "/@" + a->GetName().Lower());
        // The values of a list setting are the setting's: what the program makes of them is no part.
        if (keyed) continue;
        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) open.emplace_back(child, path);
    }
    return names;
}

// One-way: parts found only in written are not reported. set_difference needs both ranges sorted
// alike, which std::set guarantees.
std::vector<wxString> partsMissingFrom(const std::set<wxString>& read, const std::set<wxString>& written) {
    std::vector<wxString> missing;
    std::set_difference(read.begin(), read.end(), written.begin(), written.end(), std::back_inserter(missing));
    return missing;
}

namespace {

// Names, comments, CDATA and other markup go out unescaped; text escapes what would read as
// markup, and attribute values also the quote, tab and line feed.
enum class Escape { kNone, kText, kAttribute };

// The bytes so far; once a piece fails to convert nothing more is written, as wx stops there.
struct SOutput {
    // Refers to the caller's string, so what was written before a failure stays there.
    std::string& bytes;
    bool failed = false;
};

// One piece as wx writes it: converted whole, or nothing when a character does not convert.
void appendPiece(SOutput& output, const wxString& text, Escape escape) {
    if (output.failed) return;
    std::string& out = output.bytes;
    // Remembered so that a piece that fails halfway can be taken back whole.
    const size_t start = out.size();
    for (wxString::const_iterator i = text.begin(); i != text.end(); ++i) {
        const uint32_t c = uint32_t(wxUniChar(*i).GetValue());
        if (escape != Escape::kNone) {
            const char* entity = nullptr;
            switch (c) {
                case '<': entity = "&lt;"; break;
                case '>': entity = "&gt;"; break;
                case '&': entity = "&amp;"; break;
                // A parser turns a bare carriage return into a line feed, so it is written as a
                // reference in text as well as in attributes.
                case '\r': entity = "&#xD;"; break;
                case '"': entity = escape == Escape::kAttribute ? "&quot;" : nullptr; break;
                // Tabs and line feeds in an attribute value are read back as spaces unless given
                // as references. In text they survive, so there they go out as they are.
                case '\t': entity = escape == Escape::kAttribute ? "&#x9;" : nullptr; break;
                case '\n': entity = escape == Escape::kAttribute ? "&#xA;" : nullptr; break;
                default: break;
            }
            if (entity) {
                out += entity;
                continue;
            }
        }
        // A lone surrogate or a value past Unicode has no UTF-8 form: the writer fails rather than write half.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            // Takes back this piece only. The mark then turns every later append into a no-op, and
            // xmlDocumentBytes returns false.
            out.resize(start);
            output.failed = true;
            return;
        }
        vesk::codepoints::appendUTF8(out, char32_t(c));
    }
}

void appendLiteral(SOutput& out, const char* text) {
    if (!out.failed) out.bytes += text;
}

void appendIndentation(SOutput& out, int indent) {
    if (out.failed) return;
    out.bytes.push_back('\n');
    out.bytes.append(size_t(std::max(indent, 0)), ' ');
}

// The opening of a node, and for a leaf all of it; true when the node has children to write next.
bool openNode(SOutput& out, const wxXmlNode* node) {
    switch (node->GetType()) {
        case wxXML_CDATA_SECTION_NODE:
            appendLiteral(out, "<![CDATA[");
            appendPiece(out, node->GetContent(), Escape::kNone);
            appendLiteral(out, "]]>");
            return false;
        case wxXML_TEXT_NODE:
            // Unconverted text goes out as it stands (wx writes the first bytes of its own form; no project
            // text takes this way).
            appendPiece(out, node->GetContent(), node->GetNoConversion() ? Escape::kNone : Escape::kText);
            return false;
        case wxXML_ELEMENT_NODE:
            appendLiteral(out, "<");
            appendPiece(out, node->GetName(), Escape::kNone);
            for (const wxXmlAttribute* a = node->GetAttributes(); a; a = a->GetNext()) {
                appendPiece(out, wxS(" ") + a->GetName() + wxS("=\""), Escape::kNone);
                appendPiece(out, a->GetValue(), Escape::kAttribute);
                appendLiteral(out, "\"");
            }
            if (node->GetChildren()) {
                appendLiteral(out, ">");
                // The end tag is left to xmlDocumentBytes, which writes it after the last child; a
                // childless element is closed right here with "/>".
                return true;
            }
            appendLiteral(out, "/>");
            return false;
        case wxXML_COMMENT_NODE:
            appendLiteral(out, "<!--");
            appendPiece(out, node->GetContent(), Escape::kNone);
            appendLiteral(out, "-->");
            return false;
        case wxXML_PI_NODE:
            appendLiteral(out, "<?");
            appendPiece(out, node->GetName(), Escape::kNone);
            appendLiteral(out, " ");
            appendPiece(out, node->GetContent(), Escape::kNone);
            appendLiteral(out, "?>");
            return false;
        default:
            return false;
    }
}

}  // namespace

// On false, bytes holds an incomplete document and must not be used. A negative indentStep writes
// without added line breaks inside the elements. With step 2, an element a holding an empty b
// becomes "<a>", then b indented by two spaces, then "</a>" on a line of its own.
bool xmlDocumentBytes(const wxXmlDocument& document, int indentStep, std::string& bytes) {
    bytes.clear();
    bytes.reserve(1 << 16);
    SOutput out{bytes};
    appendPiece(out, wxS("<?xml version=\"") + document.GetVersion() + wxS("\" encoding=\"") + document.GetFileEncoding() +
                         wxS("\"?>\n"),
                Escape::kNone);
    // The document node's children are the root element and any comments or processing
    // instructions beside it, each of which ends with a line feed.
    const wxXmlNode* top = document.GetDocumentNode();
    for (const wxXmlNode* node = top ? top->GetChildren() : nullptr; node && !out.failed; node = node->GetNext()) {
        // Depth first without recursion: a deep tree cannot exhaust the stack.
        const wxXmlNode* current = node;
        int indent = 0;
        while (!out.failed) {
            if (openNode(out, current)) {
                indent += indentStep;
                current = current->GetChildren();
                // Nothing is put before a text node, because added blanks would become part of the
                // text when it is read again.
                if (indentStep >= 0 && current->GetType() != wxXML_TEXT_NODE) appendIndentation(out, indent);
                continue;
            }
            // Close every element whose last child this was, then go on with the next sibling.
            while (current != node && !current->GetNext()) {
                const wxXmlNode* last = current;
                current = current->GetParent();
                indent -= indentStep;
                // The last child decides whether the end tag gets its own line: after text it
                // follows directly, which keeps the content exact.
                if (indentStep >= 0 && last->GetType() != wxXML_TEXT_NODE) appendIndentation(out, indent);
                appendLiteral(out, "</");
                appendPiece(out, current->GetName(), Escape::kNone);
                appendLiteral(out, ">");
            }
            // Tested after the climb, so the walk ends once the top node itself is closed and does
            // not run on to its siblings, which the outer loop handles.
            if (current == node) break;
            current = current->GetNext();
            if (indentStep >= 0 && current->GetType() != wxXML_TEXT_NODE) appendIndentation(out, indent);
        }
        appendLiteral(out, "\n");
    }
    return !out.failed;
}

namespace {

// The declaration's encoding name, lower-cased; empty without one. end receives where the declaration ends.
std::string declaredEncoding(std::string_view text, size_t& end) {
    end = 0;
    if (text.rfind("<?xml", 0) != 0) return std::string();
    const size_t close = text.find("?>");
    if (close == std::string_view::npos) return std::string();
    end = close + 2;
    // Limits the search to the declaration, so that the word "encoding" further down in the
    // project is not mistaken for it.
    const std::string_view declaration = text.substr(0, close);
    const size_t key = declaration.find("encoding");
    if (key == std::string_view::npos) return std::string();
    size_t at = declaration.find_first_of("\"'", key);
    if (at == std::string_view::npos) return std::string();
    // The value ends at the same kind of quote that opened it, since XML allows both kinds.
    const size_t stop = declaration.find(declaration[at], at + 1);
    if (stop == std::string_view::npos) return std::string();
    std::string name(declaration.substr(at + 1, stop - at - 1));
    // The cast is needed because tolower is undefined for negative values, which bytes from 0x80
    // up may have as plain char.
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Once decoded, the text is no longer in the encoding its declaration names. Left in place, that
// name could mislead a parser given the text in another encoding.
wxString withoutDeclaration(const wxString& text) {
    if (!text.StartsWith("<?xml")) return text;
    const size_t close = text.find("?>");
    return close == wxString::npos ? text : text.Mid(close + 2);
}

}  // namespace

// On success text is set and reason is empty; on failure text is empty and reason holds the
// localised message. A byte order mark is looked at first, then the declared encoding, and UTF-8
// is assumed without either.
bool decodeProjectBytes(const std::string& bytes, wxString& text, wxString& reason) {
    text.clear();
    reason.clear();
    auto startsWith = [&](const char* mark, size_t n) { return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0; };
    auto notOf = [&](const wxString& encoding) {
        reason = localizeWx("med.CSettingsReader.badencoding", "The file is not %ENCODING% text.");
        reason.Replace("%ENCODING%", encoding);
        return false;
    };
    // This has to come before the search for a declaration, as the bytes of UTF-16 do not match
    // "<?xml" one by one.
    if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2)) {
        const bool little = bytes[0] == '\xFF';
        // UTF-16 comes in units of two bytes, so an odd count after the mark means a damaged or
        // cut file.
        if ((bytes.size() - 2) % 2 != 0) return notOf("UTF-16");
        wxMBConvUTF16LE le;
        wxMBConvUTF16BE be;
        const wxMBConv& conv = little ? static_cast<const wxMBConv&>(le) : static_cast<const wxMBConv&>(be);
        const wxString decoded(bytes.data() + 2, conv, bytes.size() - 2);
        // wxString reports a failed conversion by being empty, so emptiness counts as an error
        // only if there were bytes to convert. A file holding nothing but the mark succeeds with
        // empty text.
        if (decoded.empty() && bytes.size() > 2) return notOf("UTF-16");
        text = withoutDeclaration(decoded);
        return true;
    }
    const size_t skip = startsWith("\xEF\xBB\xBF", 3) ? 3 : 0;
    const std::string_view body(bytes.data() + skip, bytes.size() - skip);
    size_t declarationEnd = 0;
    // A UTF-8 mark overrides whatever the declaration says.
    const std::string encoding = skip ? std::string("utf-8") : declaredEncoding(body, declarationEnd);
    // ASCII is a subset of UTF-8 and takes the same way, so a file declared as ASCII that holds
    // valid UTF-8 is read as well.
    if (encoding.empty() || encoding == "utf-8" || encoding == "utf8" || encoding == "us-ascii" || encoding == "ascii") {
        text = wxString::FromUTF8(body.data(), body.size());
        if (text.empty() && !body.empty()) return notOf("UTF-8");
        return true;
    }
    // Stands for "no match" until one of the names below is recognised.
    wxFontEncoding font = wxFONTENCODING_MAX;
    if (encoding == "iso-8859-1" || encoding == "latin1" || encoding == "latin-1" || encoding == "l1")
        font = wxFONTENCODING_ISO8859_1;
    else if (encoding == "iso-8859-15" || encoding == "latin-9")
        font = wxFONTENCODING_ISO8859_15;
    else if (encoding == "windows-1252" || encoding == "cp1252")
        font = wxFONTENCODING_CP1252;
    if (font == wxFONTENCODING_MAX) {
        reason = localizeWx("med.CSettingsReader.unknownencoding",
                            "The file's encoding \"%ENCODING%\" is not one the program reads.");
        reason.Replace("%ENCODING%", wxString::FromUTF8(encoding));
        return false;
    }
    wxCSConv conv(font);
    const wxString decoded(body.data(), conv, body.size());
    if (decoded.empty() && !body.empty()) return notOf(wxString::FromUTF8(encoding).Upper());
    text = withoutDeclaration(decoded);
    return true;
}

}  // namespace med::projectxml
