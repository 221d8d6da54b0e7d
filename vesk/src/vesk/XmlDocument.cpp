// The XML document model over TinyXML, and the printer both XML document and XML value store use.
#include "vesk/XmlDocument.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "vesk/AtomicFile.h"
#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/MemoryStream.h"
#include "vesk/NumberConversion.h"
#include "vesk/StreamManager.h"
#include "vesk/TextBulk.h"
#include "vesk/TextFile.h"
#include "vesk/win32/DiskStream.h"

namespace vesk {

namespace detail {

namespace {

// TinyXML's white-space setting is one flag for the whole process; every parse and print holds this.
std::mutex& tinyXmlMutex() {
    static std::mutex mutex;
    return mutex;
}

bool isAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Finds the deepest nesting of element start tags the way TinyXML tokenises them. False with the
// 1-based row of the first tag that goes too deep.
bool withinDepth(const std::string& s, int32_t limit, int32_t& badRow) {
    const size_t n = s.size();
    size_t i = 0;
    int32_t depth = 0;
    int32_t row = 1;
    auto skipPast = [&](const char* pattern) {
        size_t found = s.find(pattern, i);
        size_t end = found == std::string::npos ? n : found + std::strlen(pattern);
        for (; i < end; ++i)
            if (s[i] == '\n') ++row;
    };
    while (i < n) {
        const char c = s[i];
        if (c != '<') {
            if (c == '\n') ++row;
            ++i;
            continue;
        }
        if (s.compare(i, 4, "<!--") == 0) {
            skipPast("-->");
            continue;
        }
        if (s.compare(i, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
            continue;
        }
        const unsigned char next = i + 1 < n ? static_cast<unsigned char>(s[i + 1]) : 0;
        if (next == '/') {
            if (depth > 0) --depth;
            skipPast(">");
            continue;
        }
        if (!(isAsciiLetter(next) || next == '_' || next >= 127)) {
            skipPast(">");
            continue;
        }
        const int32_t tagRow = row;
        size_t j = i + 1;
        while (j < n && s[j] != '>') {
            if (s[j] == '\n') ++row;
            if (s[j] == '=') {
                ++j;
                while (j < n && (s[j] == ' ' || s[j] == '\t' || s[j] == '\r' || s[j] == '\n')) {
                    if (s[j] == '\n') ++row;
                    ++j;
                }
                if (j < n && (s[j] == '"' || s[j] == '\'')) {
                    const char quote = s[j++];
                    while (j < n && s[j] != quote) {
                        if (s[j] == '\n') ++row;
                        ++j;
                    }
                    if (j < n) ++j;
                }
                continue;
            }
            ++j;
        }
        if (j >= n) break;
        const bool selfClosing = s[j - 1] == '/';
        i = j + 1;
        if (!selfClosing && ++depth > limit) {
            badRow = tagRow;
            return false;
        }
    }
    return true;
}

bool onlyWhiteSpace(const std::string& s) {
    size_t i = s.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (; i < s.size(); ++i)
        if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n') return false;
    return true;
}

template <class Out>
void appendHexReference(unsigned char c, Out& out) {
    static const char hex[] = "0123456789ABCDEF";
    const char text[] = {'&', '#', 'x', hex[c >> 4], hex[c & 15], ';'};
    out.append(text, sizeof text);
}

}  // namespace

TinyXmlParseResult parseTinyXml(TiXmlDocument& doc, const std::string& utf8, bool condenseWhiteSpace) {
    TinyXmlParseResult result;
    int32_t badRow = 0;
    if (!withinDepth(utf8, CXmlDocument::kMaxDepth, badRow)) {
        result.ok = false;
        result.row = badRow;
        result.description = "Elements are nested deeper than " + std::to_string(CXmlDocument::kMaxDepth) + " levels.";
        return result;
    }
    std::lock_guard<std::mutex> lock(tinyXmlMutex());
    const bool saved = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(condenseWhiteSpace);
    // TinyXML steps over a whole UTF-8 sequence from its lead byte, so a lead byte at the end takes it past
    // the terminating zero: it reads a copy that ends in enough zeros for the longest sequence.
    std::string padded;
    padded.reserve(utf8.size() + 4);
    padded.append(utf8).append(4, '\0');
    // The text is UTF-8 whatever its declaration says: the callers converted it.
    doc.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    TiXmlBase::SetCondenseWhiteSpace(saved);
    if (doc.Error()) {
        result.ok = false;
        result.row = doc.ErrorRow();
        result.description = doc.ErrorDesc() ? doc.ErrorDesc() : "";
    }
    return result;
}

bool isBlankXmlText(const std::string& utf8) { return onlyWhiteSpace(utf8); }

namespace {

// The bytes escaping replaces: the controls and the markup characters.
constexpr std::array<bool, 256> kEscapedBytes = [] {
    std::array<bool, 256> escaped{};
    for (int c = 0; c < 0x20; ++c) escaped[size_t(c)] = true;
    for (unsigned char c : {'&', '<', '>', '"', '\''}) escaped[c] = true;
    return escaped;
}();

// Into anything with append(bytes, count) and push_back(byte).
template <class Out>
void escapeXmlTextInto(std::string_view utf8, bool keepLineBreaks, Out& out) {
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        size_t run = i;
        while (run < n && !kEscapedBytes[static_cast<unsigned char>(utf8[run])]) ++run;
        out.append(utf8.data() + i, run - i);
        if (run == n) break;
        const unsigned char c = static_cast<unsigned char>(utf8[run]);
        switch (c) {
            case '&': out.append("&amp;", 5); break;
            case '<': out.append("&lt;", 4); break;
            case '>': out.append("&gt;", 4); break;
            case '"': out.append("&quot;", 6); break;
            case '\'': out.append("&apos;", 6); break;
            case '\t':
            case '\n':
                if (keepLineBreaks)
                    out.push_back(char(c));
                else
                    appendHexReference(c, out);
                break;
            default:
                // A raw carriage return would be read back as a line feed.
                appendHexReference(c, out);
        }
        i = run + 1;
    }
}

}  // namespace

void escapeXmlText(std::string_view utf8, bool keepLineBreaks, std::string& out) {
    escapeXmlTextInto(utf8, keepLineBreaks, out);
}

bool isValidXmlName(std::string_view utf8) {
    if (utf8.empty()) return false;
    const unsigned char first = static_cast<unsigned char>(utf8[0]);
    if (!(isAsciiLetter(first) || first == '_' || first >= 0x80)) return false;
    for (size_t i = 1; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (!(isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ':' || c >= 0x80))
            return false;
    }
    return true;
}

}  // namespace detail

// The layout of TinyXML's own printer, with escaping that always escapes "&".
class CXmlDocument::CXmlPrinter : public TiXmlVisitor {
public:
    explicit CXmlPrinter(bool ownEscaping) : m_ownEscaping(ownEscaping) {}

    bool VisitEnter(const TiXmlDocument&) override { return true; }
    bool VisitExit(const TiXmlDocument&) override { return true; }

    bool VisitEnter(const TiXmlElement& element, const TiXmlAttribute* first) override {
        checkName(element.ValueStr());
        indent();
        m_buffer += '<';
        m_buffer += element.ValueStr();
        for (const TiXmlAttribute* attribute = first; attribute; attribute = attribute->Next()) {
            checkName(attribute->NameTStr());
            const std::string& value = attribute->ValueStr();
            const char quote = value.find('"') == std::string::npos ? '"' : '\'';
            m_buffer += ' ';
            m_buffer += attribute->NameTStr();
            m_buffer += '=';
            m_buffer += quote;
            detail::escapeXmlText(value, false, m_buffer);
            m_buffer += quote;
        }
        const TiXmlNode* child = element.FirstChild();
        if (!child) {
            m_buffer += " />";
            lineBreak();
        } else {
            m_buffer += '>';
            if (child->ToText() && element.LastChild() == child && !child->ToText()->CDATA())
                m_simpleText = true;
            else
                lineBreak();
        }
        ++m_depth;
        return true;
    }

    bool VisitExit(const TiXmlElement& element) override {
        --m_depth;
        if (!element.FirstChild()) return true;
        if (m_simpleText)
            m_simpleText = false;
        else
            indent();
        m_buffer += "</";
        m_buffer += element.ValueStr();
        m_buffer += '>';
        lineBreak();
        return true;
    }

    bool Visit(const TiXmlDeclaration& declaration) override {
        indent();
        m_buffer += "<?xml ";
        field("version", declaration.Version());
        field("encoding", declaration.Encoding());
        field("standalone", declaration.Standalone());
        m_buffer += "?>";
        lineBreak();
        return true;
    }

    bool Visit(const TiXmlText& text) override {
        const std::string& value = text.ValueStr();
        // A CDATA section cannot hold its own end marker; such text is written as escaped text.
        if (text.CDATA() && value.find("]]>") == std::string::npos) {
            indent();
            m_buffer += "<![CDATA[";
            m_buffer += value;
            m_buffer += "]]>";
            lineBreak();
        } else if (m_simpleText) {
            detail::escapeXmlText(value, m_ownEscaping, m_buffer);
        } else {
            indent();
            detail::escapeXmlText(value, false, m_buffer);
            lineBreak();
        }
        return true;
    }

    bool Visit(const TiXmlComment& comment) override {
        indent();
        m_buffer += "<!--";
        // "--" may not stand inside a comment, nor "-" at its end.
        const std::string& value = comment.ValueStr();
        for (size_t i = 0; i < value.size(); ++i) {
            m_buffer += value[i];
            if (value[i] == '-' && (i + 1 == value.size() || value[i + 1] == '-')) m_buffer += ' ';
        }
        m_buffer += "-->";
        lineBreak();
        return true;
    }

    bool Visit(const TiXmlUnknown& unknown) override {
        indent();
        m_buffer += '<';
        m_buffer += unknown.ValueStr();
        m_buffer += '>';
        lineBreak();
        return true;
    }

    std::string& buffer() { return m_buffer; }

private:
    static void checkName(const std::string& name) {
        if (!detail::isValidXmlName(name))
            throw CError(String(u"The text '") + String::fromStdString(name) + String(u"' is no valid XML name."));
    }
    void indent() {
        for (int32_t i = 0; i < m_depth; ++i) m_buffer += m_indent;
    }
    void lineBreak() { m_buffer += m_lineBreak; }
    void field(const char* name, const char* value) {
        if (!value || !*value) return;
        m_buffer += name;
        m_buffer += "=\"";
        detail::escapeXmlText(value, false, m_buffer);
        m_buffer += "\" ";
    }

    int32_t m_depth = 0;
    bool m_simpleText = false;
    std::string m_buffer;
    std::string m_indent = "\t";
    std::string m_lineBreak = "\n";
    bool m_ownEscaping;
};

std::string detail::printTinyXml(const TiXmlNode& node, bool ownEscaping) {
    CXmlDocument::CXmlPrinter printer(ownEscaping);
    std::lock_guard<std::mutex> lock(tinyXmlMutex());
    node.Accept(&printer);
    return std::move(printer.buffer());
}

namespace {

// Nodes and properties are nearly always of their own classes, which need no search through the bases.
template <class T>
T* asExactly(IBase* item) {
    if (item && &typeid(*item) == &typeid(T)) return static_cast<T*>(dynamic_cast<void*>(item));
    return dynamicCast<T>(item);
}

}  // namespace

namespace detail {

// The character classes of the C library in the locale of the moment, as TinyXML asks them, in a
// table made once a text.
struct XmlCharClasses {
    enum : uint8_t { kWhite = 1, kAlpha = 2, kNameChar = 4 };
    uint8_t of[256];
    XmlCharClasses() {
        for (int c = 0; c < 256; ++c) {
            uint8_t bits = 0;
            if (std::isspace(c) || c == '\n' || c == '\r') bits |= kWhite;
            if (c < 127 ? std::isalpha(c) != 0 : true) bits |= kAlpha;
            if ((c < 127 ? std::isalnum(c) != 0 : true) || c == '_' || c == '-' || c == '.' || c == ':') bits |= kNameChar;
            of[c] = bits;
        }
    }
};

// The text a tree was read from, kept while some of its elements are still unread: each unread
// element holds a reference. The lock lets two threads that read one tree make each element once.
struct XmlSource {
    XmlSource(std::string&& utf8, bool condenseWhiteSpace) : text(std::move(utf8)), condense(condenseWhiteSpace) {}

    std::string text;
    bool condense;
    const XmlCharClasses classes;
    std::atomic<int32_t> references{0};
    std::mutex lock;
    // Element and attribute names repeat: each distinct one is made once and shared.
    std::vector<std::pair<std::string_view, String>> names;
};

}  // namespace detail

namespace {

void retainSource(detail::XmlSource* source) { source->references.fetch_add(1, std::memory_order_relaxed); }

void releaseSource(detail::XmlSource* source) {
    if (source->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete source;
}

IArray& made(P<IArray>& list) {
    if (!list) list = createArray(10);
    return *list;
}

}  // namespace

// --- properties

CXmlProperty::CXmlProperty(const String& name, const String& value) : m_name(name), m_value(value) {}

String CXmlProperty::getName() { return m_name; }
String CXmlProperty::getValue() { return m_value; }
String CXmlProperty::getValue(const String&) { return m_value; }

int32_t CXmlProperty::getInt(int32_t defaultValue) {
    try {
        return String::toInt(m_value, 10);
    } catch (const CException&) {
        return defaultValue;
    }
}

int64_t CXmlProperty::getInt64(int64_t defaultValue) {
    try {
        return String::toInt64(m_value, 10);
    } catch (const CException&) {
        return defaultValue;
    }
}

double CXmlProperty::getDouble(double defaultValue) {
    try {
        return String::toDouble(m_value);
    } catch (const CException&) {
        return defaultValue;
    }
}

bool CXmlProperty::getBool(bool defaultValue) {
    try {
        return String::toInt64(m_value, 10) > 0;
    } catch (const CException&) {
    }
    const String lower = m_value.toLower();
    if (lower == String(u"true")) return true;
    if (lower == String(u"false")) return false;
    return defaultValue;
}

void CXmlProperty::setValue(const String& value) { m_value = value; }
void CXmlProperty::setValue(const char16_t* value) { m_value = String::copyFromWChar(value, -1); }
void CXmlProperty::setInt(int32_t value) { m_value = String::fromInt(value); }
void CXmlProperty::setDouble(double value) { m_value = formatDouble("%f", value); }
void CXmlProperty::setBool(bool value) { m_value = String::fromInt(value ? 1 : 0); }
P<CXmlProperty> CXmlProperty::clone() { return create<CXmlProperty>(m_name, m_value); }

// --- nodes

CXmlNode::CXmlNode(int32_t kind, const String& value, int32_t column, int32_t line)
    : m_kind(kind), m_value(value), m_column(column), m_line(line) {}

CXmlNode::~CXmlNode() {
    for (int32_t i = 0, n = m_children ? m_children->getCount() : 0; i < n; ++i) {
        auto* child = asExactly<CXmlNode>(m_children->get(i));
        if (child && child->m_parent == this) child->m_parent = nullptr;
    }
    if (detail::XmlSource* source = m_source.load(std::memory_order_acquire)) releaseSource(source);
}

void CXmlNode::fillFromSource() const { CXmlDocument::fillElement(const_cast<CXmlNode*>(this)); }

IArray& CXmlNode::childList() const {
    fillIfUnread();
    if (!m_children) m_children = createArray(10);
    return *m_children;
}

IArray& CXmlNode::propertyList() const {
    fillIfUnread();
    if (!m_properties) m_properties = createArray(10);
    return *m_properties;
}

CXmlNode* CXmlNode::getChildAt(int32_t index) const { return dynamicCast<CXmlNode>(childList().get(index)); }

P<CXmlNode> CXmlNode::getParent() { return P<CXmlNode>::share(m_parent); }
String CXmlNode::getValue() { return m_value; }

String CXmlNode::getText() {
    if (m_kind == kComment || m_kind == kText || m_kind == kCData) return m_value;
    return String::makeEmpty();
}

void CXmlNode::setText(const String& text) {
    if (m_kind == kComment || m_kind == kText || m_kind == kCData) m_value = text;
}

String CXmlNode::getChildText() {
    if ((getChildCount() == 0)) return String::makeEmpty();
    return getChildAt(0)->getText();
}

CXmlNode* CXmlNode::setChildText(const String& text) {
    if ((getChildCount() == 0)) createChild(kText, String::makeEmpty());
    getChildAt(0)->setText(text);
    return this;
}

int32_t CXmlNode::getColumn() { return m_column; }
int32_t CXmlNode::getLine() { return m_line; }

P<CXmlNode> CXmlNode::getFirstChildNamed(const String& name) {
    for (int32_t i = 0, n = getChildCount(); i < n; ++i) {
        CXmlNode* child = getChildAt(i);
        if (name.isNull() || child->m_value.toLower() == name.toLower()) return P<CXmlNode>::share(child);
    }
    return nullptr;
}

P<IEnum> CXmlNode::getChildren(const String& name) {
    P<IArray> selected = createArray(10);
    const String lower = name.isNull() ? name : name.toLower();
    for (int32_t i = 0, n = getChildCount(); i < n; ++i) {
        CXmlNode* child = getChildAt(i);
        if (name.isNull() || child->m_value.toLower() == lower) selected->add(child);
    }
    return selected->getEnum();
}

P<CXmlNode> CXmlNode::getFirstChild() {
    if ((getChildCount() == 0)) return nullptr;
    return P<CXmlNode>::share(getChildAt(0));
}

P<CXmlNode> CXmlNode::createChild(int32_t kind, const String& value) {
    P<CXmlNode> child = create<CXmlNode>(kind, value);
    child->m_parent = this;
    childList().add(child.get());
    return child;
}

P<CXmlNode> CXmlNode::appendChild(const P<CXmlNode>& node) {
    if (!node) throw CInvalidArgError(String(u"node is null"), String(u"CXmlNode::appendChild"), this);
    for (CXmlNode* up = this; up; up = up->m_parent)
        if (up == node.get())
            throw CInvalidArgError(String(u"node is this node or one of its ancestors"),
                                   String(u"CXmlNode::appendChild"), this);
    if (node->m_parent) node->m_parent->removeChild(node.get());
    node->m_parent = this;
    childList().add(node.get());
    return node;
}

bool CXmlNode::removeChild(CXmlNode* node) {
    const int32_t index = childList().indexOf(node);
    if (index < 0) return false;
    if (node->m_parent == this) node->m_parent = nullptr;
    childList().removeAt(index);
    return true;
}

P<IEnum> CXmlNode::getProperties() { return propertyList().getEnum(); }

CXmlProperty* CXmlNode::findProperty(const String& name) const {
    for (int32_t i = 0, n = propertyCount(); i < n; ++i) {
        auto* property = dynamicCast<CXmlProperty>(propertyList().get(i));
        if (property->getName() == name) return property;
    }
    return nullptr;
}

CXmlProperty* CXmlNode::findOrCreateProperty(const String& name) {
    if (CXmlProperty* found = findProperty(name)) return found;
    P<CXmlProperty> property = create<CXmlProperty>(name, String::makeEmpty());
    propertyList().add(property.get());
    return property.get();
}

String CXmlNode::getProperty(const String& name, const String& defaultValue) {
    CXmlProperty* property = findProperty(name);
    return property ? property->getValue() : defaultValue;
}

int32_t CXmlNode::getPropertyInt(const String& name, int32_t defaultValue) {
    CXmlProperty* property = findProperty(name);
    return property ? property->getInt(defaultValue) : defaultValue;
}

int64_t CXmlNode::getPropertyInt64(const String& name, int64_t defaultValue) {
    CXmlProperty* property = findProperty(name);
    return property ? property->getInt64(defaultValue) : defaultValue;
}

double CXmlNode::getPropertyDouble(const String& name, double defaultValue) {
    CXmlProperty* property = findProperty(name);
    return property ? property->getDouble(defaultValue) : defaultValue;
}

bool CXmlNode::getPropertyBool(const String& name, bool defaultValue) {
    CXmlProperty* property = findProperty(name);
    return property ? property->getBool(defaultValue) : defaultValue;
}

CXmlNode* CXmlNode::setProperty(const String& name, const String& value) {
    findOrCreateProperty(name)->setValue(value);
    return this;
}

CXmlNode* CXmlNode::setPropertyInt(const String& name, int32_t value) {
    findOrCreateProperty(name)->setInt(value);
    return this;
}

CXmlNode* CXmlNode::setPropertyDouble(const String& name, double value) {
    findOrCreateProperty(name)->setDouble(value);
    return this;
}

CXmlNode* CXmlNode::setPropertyBool(const String& name, bool value) {
    findOrCreateProperty(name)->setBool(value);
    return this;
}

void CXmlNode::removeProperty(const String& name) {
    if (CXmlProperty* property = findProperty(name)) propertyList().remove(property);
}

P<CXmlNode> CXmlNode::clone() {
    P<CXmlNode> copy = create<CXmlNode>(m_kind, m_value);
    for (int32_t i = 0, n = getChildCount(); i < n; ++i) {
        P<CXmlNode> child = getChildAt(i)->clone();
        child->m_parent = copy.get();
        copy->childList().add(child.get());
    }
    return copy;
}

// --- the document

namespace {

int32_t kindOf(const TiXmlNode& node) {
    switch (node.Type()) {
        case TiXmlNode::TINYXML_DOCUMENT: return CXmlNode::kDocument;
        case TiXmlNode::TINYXML_ELEMENT: return CXmlNode::kElement;
        case TiXmlNode::TINYXML_COMMENT: return CXmlNode::kComment;
        case TiXmlNode::TINYXML_TEXT: return node.ToText()->CDATA() ? CXmlNode::kCData : CXmlNode::kText;
        case TiXmlNode::TINYXML_DECLARATION: return CXmlNode::kDeclaration;
        default: return CXmlNode::kUnknown;
    }
}

}  // namespace

// Builds the node and, at once, its children and properties.
P<CXmlNode> CXmlDocument::buildNode(const TiXmlNode& source, CXmlNode* parent) {
    P<CXmlNode> node =
        create<CXmlNode>(kindOf(source), String::fromStdString(source.ValueStr()), source.Column(), source.Row());
    node->m_parent = parent;
    for (const TiXmlNode* child = source.FirstChild(); child; child = child->NextSibling())
        node->childList().add(buildNode(*child, node.get()).get());
    if (const TiXmlElement* element = source.ToElement()) {
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            node->propertyList().add(
                create<CXmlProperty>(String::fromStdString(a->NameTStr()), String::fromStdString(a->ValueStr()))
                    .get());
    }
    return node;
}

namespace {

TiXmlNode* toTinyXml(CXmlNode* node) {
    switch (node->getKind()) {
        case CXmlNode::kElement: {
            auto* element = new TiXmlElement(node->getValue().toStdString());
            P<IEnum> properties = node->getProperties();
            while (properties->hasMore()) {
                P<IBase> item = properties->next();
                auto* property = dynamicCast<CXmlProperty>(item.get());
                element->SetAttribute(property->getName().toStdString(), property->getValue().toStdString());
            }
            for (int32_t i = 0, n = node->getChildCount(); i < n; ++i) {
                TiXmlNode* child = nullptr;
                try {
                    child = toTinyXml(node->getChildAt(i));
                } catch (...) {
                    delete element;
                    throw;
                }
                element->LinkEndChild(child);
            }
            return element;
        }
        case CXmlNode::kText: return new TiXmlText(node->getValue().toStdString());
        case CXmlNode::kCData: {
            auto* text = new TiXmlText(node->getValue().toStdString());
            text->SetCDATA(true);
            return text;
        }
        case CXmlNode::kComment: {
            auto* comment = new TiXmlComment();
            comment->SetValue(node->getValue().toStdString());
            return comment;
        }
        default: throw CError(String(u"unknown CxmlNode Type"));
    }
}

}  // namespace

// --- the direct reader and printer

// Reads the plain forms of XML, giving exactly the tree, the positions and the declaration the
// TinyXML parse gives: elements, attributes in quotes, text, CDATA sections, comments, the
// declaration and the five named and the numeric character references. Anything else, and every
// error, makes it give up, and the caller parses with TinyXML, which reports the error.
// The whole text is checked at once; an element's properties and children are made when they are
// first asked for, from the kept text (child elements again unread).
class CXmlDocument::CFastReader {
public:
    // At the start of the text.
    explicit CFastReader(detail::XmlSource& source)
        : m_source(source),
          m_classes(source.classes),
          m_text(source.text),
          m_stamp(source.text.c_str()),
          m_condense(source.condense) {}
    // At an element read before, with the position found for it then.
    CFastReader(detail::XmlSource& source, uint32_t offset, int32_t row, int32_t col)
        : m_source(source),
          m_classes(source.classes),
          m_text(source.text),
          m_stamp(source.text.c_str() + offset),
          m_row(row),
          m_col(col),
          m_condense(source.condense) {}

    bool read(detail::FastXmlResult& out) {
        const char* p = m_text.c_str();
        // Only well-formed UTF-8 without zero bytes or 0xEF lead bytes (TinyXML's byte-order marks and
        // non-characters) goes this way: there every character step and stop is plain.
        if (m_text.empty() || m_text.size() > UINT32_MAX || std::memchr(p, 0, m_text.size()) ||
            std::memchr(p, 0xEF, m_text.size()))
            return false;
        if (textbulk::cleanCount(kEncodingUTF8, reinterpret_cast<const uint8_t*>(p), 0, int(m_text.size())) < 0)
            return false;
        p = skipWhite(p);
        if (!p) return false;
        bool any = false;
        const char* root = nullptr;
        while (p && *p) {
            // TinyXML stops at text outside the elements, but the depth check before it reads on.
            if (*p != '<') return false;
            if (startsWithNoCase(p, "<?xml")) {
                std::string version, encoding;
                if (!declaration(p, version, encoding)) return false;
                if (!any) {
                    out.declared = true;
                    out.version = std::move(version);
                    out.encoding = std::move(encoding);
                }
            } else if (startsWith(p, "<!--")) {
                if (!comment(p, nullptr)) return false;
            } else if (startsWith(p, "<![CDATA[")) {
                if (!cdata(p, nullptr)) return false;
            } else if (isAlpha(p[1]) || p[1] == '_') {
                const char* at = p;
                if (!element(p, nullptr)) return false;
                if (!root) root = at;
            } else {
                return false;
            }
            any = true;
            p = skipWhite(p);
        }
        if (!any) return false;
        if (root) {
            stampTo(root);
            out.root = unreadElement(root, nullptr);
        }
        return true;
    }

    // Fills an unread element's properties and children from its start tag at p.
    bool fill(CXmlNode* node) {
        const char* p = m_stamp;
        return element(p, node);
    }

private:
    bool isWhite(char c) const { return m_classes.of[static_cast<unsigned char>(c)] & detail::XmlCharClasses::kWhite; }
    bool isAlpha(char c) const { return m_classes.of[static_cast<unsigned char>(c)] & detail::XmlCharClasses::kAlpha; }
    bool isNameChar(char c) const {
        return m_classes.of[static_cast<unsigned char>(c)] & detail::XmlCharClasses::kNameChar;
    }
    bool allWhite(const char* from, const char* to) const {
        for (; from < to; ++from)
            if (!isWhite(*from)) return false;
        return true;
    }
    static int charSize(char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0xC0 ? 1 : u < 0xE0 ? 2 : u < 0xF0 ? 3 : 4;
    }
    static bool startsWith(const char* p, const char* tag) {
        for (; *tag; ++p, ++tag)
            if (*p != *tag) return false;
        return true;
    }
    static bool startsWithNoCase(const char* p, const char* tag) {
        for (; *tag; ++p, ++tag)
            if (!*p || std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*tag)))
                return false;
        return true;
    }
    // Null at the end of the text, as TinyXML's skip answers there.
    const char* skipWhite(const char* p) const {
        if (!*p) return nullptr;
        while (*p && isWhite(*p)) ++p;
        return p;
    }

    // TinyXML's row and column walk (tab stops of 4), carried forward to now.
    void stampTo(const char* now) {
        const char* p = m_stamp;
        if (p >= now) return;
        const size_t n = size_t(now - p);
        // Without carriage returns every line feed is one line: only the last line's characters count.
        if (!std::memchr(p, '\r', n)) {
            if (const auto* last = static_cast<const char*>(memrchr(p, '\n', n))) {
                m_row += int32_t(std::count(p, last + 1, '\n'));
                m_col = 0;
                p = last + 1;
            }
            while (p < now) {
                if (*p == '\t') {
                    ++p;
                    m_col = (m_col / 4 + 1) * 4;
                } else {
                    p += charSize(*p);
                    ++m_col;
                }
            }
            m_stamp = p;
            return;
        }
        while (p < now) {
            switch (*p) {
                case '\r':
                    ++m_row, m_col = 0, ++p;
                    if (*p == '\n') ++p;
                    break;
                case '\n':
                    ++m_row, m_col = 0, ++p;
                    if (*p == '\r') ++p;
                    break;
                case '\t':
                    ++p;
                    m_col = (m_col / 4 + 1) * 4;
                    break;
                default:
                    p += charSize(*p);
                    ++m_col;
            }
        }
        m_stamp = p;
    }

    static void addChild(CXmlNode* parent, const P<CXmlNode>& child) {
        child->m_parent = parent;
        made(parent->m_children).add(child.get());
    }

    // An element whose start tag is at p, stamped, with its properties and children still unread.
    P<CXmlNode> unreadElement(const char* p, CXmlNode* parent) {
        const char* nameEnd = p + 1;
        while (isNameChar(*nameEnd)) ++nameEnd;
        P<CXmlNode> node = create<CXmlNode>(kElement, name(p + 1, nameEnd), m_col + 1, m_row + 1);
        node->m_offset = uint32_t(p - m_text.c_str());
        retainSource(&m_source);
        node->m_source.store(&m_source, std::memory_order_relaxed);
        if (parent) addChild(parent, node);
        return node;
    }

    static String span(const char* from, const char* to) {
        return String::copyFromUTF8(reinterpret_cast<const unsigned char*>(from), int(to - from));
    }

    String name(std::string_view key) {
        for (const auto& [text, string] : m_source.names)
            if (text == key) return string;
        String made = span(key.data(), key.data() + key.size());
        if (m_source.names.size() < 64) m_source.names.emplace_back(key, made);
        return made;
    }
    String name(const char* from, const char* to) { return name(std::string_view(from, size_t(to - from))); }

    // A character reference at p (an '&'), appended to value.
    static bool reference(const char*& p, std::string& value) {
        static const struct {
            const char* text;
            size_t length;
            char c;
        } kNamed[] = {{"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''}};
        if (p[1] == '#' && p[2]) {
            const bool hex = p[2] == 'x';
            const char* digits = p + (hex ? 3 : 2);
            const char* end = std::strchr(digits, ';');
            if (!end || end == digits || end - digits > (hex ? 6 : 7)) return false;
            uint32_t code = 0;
            for (const char* q = digits; q < end; ++q) {
                int digit;
                if (*q >= '0' && *q <= '9') digit = *q - '0';
                else if (hex && *q >= 'a' && *q <= 'f') digit = *q - 'a' + 10;
                else if (hex && *q >= 'A' && *q <= 'F') digit = *q - 'A' + 10;
                else return false;
                code = code * (hex ? 16 : 10) + uint32_t(digit);
            }
            if (code == 0 || code >= 0x200000) return false;
            char bytes[4];
            int n;
            if (code < 0x80) {
                bytes[0] = char(code), n = 1;
            } else if (code < 0x800) {
                bytes[0] = char(0xC0 | code >> 6), bytes[1] = char(0x80 | (code & 0x3F)), n = 2;
            } else if (code < 0x10000) {
                bytes[0] = char(0xE0 | code >> 12), bytes[1] = char(0x80 | (code >> 6 & 0x3F));
                bytes[2] = char(0x80 | (code & 0x3F)), n = 3;
            } else {
                bytes[0] = char(0xF0 | code >> 18), bytes[1] = char(0x80 | (code >> 12 & 0x3F));
                bytes[2] = char(0x80 | (code >> 6 & 0x3F)), bytes[3] = char(0x80 | (code & 0x3F)), n = 4;
            }
            value.append(bytes, size_t(n));
            p = end + 1;
            return true;
        }
        for (const auto& e : kNamed)
            if (std::strncmp(p, e.text, e.length) == 0) {
                value += e.c;
                p += e.length;
                return true;
            }
        return false;
    }

    // Text up to the stop character, every character kept, references resolved; p ends after the stop.
    // Without a result the text is only checked. blank, when asked, tells whether the resolved text is
    // all white space.
    bool keptText(const char*& p, char stop, String* result, bool* blank = nullptr) {
        const char* start = p;
        const char* end = std::strchr(p, stop);
        if (!end) return false;
        const char* amp = static_cast<const char*>(std::memchr(start, '&', size_t(end - start)));
        if (!amp) {
            if (blank) *blank = allWhite(start, end);
            if (result) *result = span(start, end);
        } else {
            std::string& value = m_scratch;
            value.assign(start, amp);
            for (p = amp; p < end;) {
                if (*p == '&') {
                    if (!reference(p, value)) return false;
                } else {
                    value += *p++;
                }
            }
            // A reference may not reach across the stop text.
            if (p != end) return false;
            if (blank) *blank = allWhite(value.data(), value.data() + value.size());
            if (result) *result = String::fromStdString(value);
        }
        p = end + 1;
        return true;
    }

    bool attribute(const char*& p, std::string_view& key, String* value) {
        const char* nameEnd = p;
        if (!isAlpha(*nameEnd) && *nameEnd != '_') return false;
        while (isNameChar(*nameEnd)) ++nameEnd;
        if (!*nameEnd) return false;
        key = std::string_view(p, size_t(nameEnd - p));
        p = skipWhite(nameEnd);
        if (!p || *p != '=') return false;
        // The depth check finds the quote only behind these four.
        ++p;
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        if (*p != '"' && *p != '\'') return false;
        const char stop = *p;
        ++p;
        return keptText(p, stop, value);
    }

    bool declaration(const char*& p, std::string& version, std::string& encoding) {
        p += 5;
        while (*p) {
            if (*p == '>') {
                ++p;
                return true;
            }
            p = skipWhite(p);
            if (!p) return false;
            std::string* field = nullptr;
            std::string standalone;
            if (startsWithNoCase(p, "version")) field = &version;
            else if (startsWithNoCase(p, "encoding")) field = &encoding;
            else if (startsWithNoCase(p, "standalone")) field = &standalone;
            if (field) {
                std::string_view key;
                String value;
                if (!attribute(p, key, &value)) return false;
                *field = value.toStdString();
                // The depth check would take a bracket in here for a tag.
                if (field->find_first_of("<>") != std::string::npos) return false;
            } else {
                while (*p && *p != '>' && !isWhite(*p)) ++p;
            }
        }
        return false;
    }

    // Without a parent the nodes below are only checked.
    bool comment(const char*& p, CXmlNode* parent) {
        // Comments are taken byte for byte, references and all. The depth check ends "<!-->" and
        // "<!--->" at once, TinyXML does not.
        const char* start = p + 4;
        if (start[0] == '>' || (start[0] == '-' && start[1] == '>')) return false;
        const char* end = std::strstr(start, "-->");
        if (!end) return false;
        if (parent) {
            stampTo(p);
            addChild(parent, create<CXmlNode>(CXmlNode::kComment, span(start, end), m_col + 1, m_row + 1));
        }
        p = end + 3;
        return true;
    }

    bool cdata(const char*& p, CXmlNode* parent) {
        const char* start = p + 9;
        const char* end = std::strstr(start, "]]>");
        if (!end) return false;
        if (parent) {
            stampTo(p);
            addChild(parent, create<CXmlNode>(CXmlNode::kCData, span(start, end), m_col + 1, m_row + 1));
        }
        p = end + 3;
        return true;
    }

    // A text node from p up to the next '<'; none when it is blank.
    bool text(const char*& p, CXmlNode* parent) {
        if (!parent) return checkText(p);
        stampTo(p);
        const int32_t row = m_row, col = m_col;
        const char* end = std::strchr(p, '<');
        if (!end) return false;
        String value;
        bool blank = true;
        if (!m_condense) {
            if (!allWhite(p, end)) {
                const char* stopAt = p;
                if (!keptText(stopAt, '<', &value, &blank)) return false;
                // The '<' is the next node's.
                if (stopAt - 1 != end) return false;
            }
            p = end;
        } else {
            // Runs of white space become one space; none at either end.
            std::string& condensed = m_scratch;
            condensed.clear();
            bool white = false;
            while (p < end) {
                if (isWhite(*p)) {
                    white = true;
                    ++p;
                    continue;
                }
                if (white) {
                    condensed += ' ';
                    white = false;
                }
                if (*p == '&') {
                    if (!reference(p, condensed)) return false;
                } else {
                    const int n = charSize(*p);
                    condensed.append(p, size_t(n));
                    p += n;
                }
            }
            if (p != end) return false;
            blank = allWhite(condensed.data(), condensed.data() + condensed.size());
            if (!blank) value = String::fromStdString(condensed);
        }
        if (!blank) addChild(parent, create<CXmlNode>(CXmlNode::kText, value, col + 1, row + 1));
        return true;
    }

    // The same text only checked: p ends at the next '<'.
    bool checkText(const char*& p) {
        const char* end = std::strchr(p, '<');
        if (!end) return false;
        // Characters and references as they stand; the white space does not matter here.
        const char* amp = static_cast<const char*>(std::memchr(p, '&', size_t(end - p)));
        while (amp) {
            m_scratch.clear();
            if (!reference(amp, m_scratch) || amp > end) return false;
            amp = static_cast<const char*>(std::memchr(amp, '&', size_t(end - amp)));
        }
        p = end;
        return true;
    }

    // The content of an element up to its end tag, which p is left at.
    bool content(const char*& p, CXmlNode* node) {
        const char* withWhite = p;
        p = skipWhite(p);
        while (p && *p) {
            if (*p != '<') {
                const char* from = m_condense ? p : withWhite;
                if (!text(from, node)) return false;
                p = from;
            } else if (p[1] == '/') {
                return true;
            } else {
                bool ok;
                if (p[1] == '?' && startsWithNoCase(p, "<?xml")) {
                    ok = false;
                } else if (startsWith(p, "<!--")) {
                    ok = comment(p, node);
                } else if (startsWith(p, "<![CDATA[")) {
                    ok = cdata(p, node);
                } else if (isAlpha(p[1]) || p[1] == '_') {
                    // A child element is checked now and read when asked for.
                    if (node) {
                        stampTo(p);
                        unreadElement(p, node);
                    }
                    ok = element(p, nullptr);
                } else {
                    ok = false;
                }
                if (!ok) return false;
            }
            withWhite = p;
            p = skipWhite(p);
        }
        return false;
    }

    // The element at p with its start tag, content and end tag; p ends after it. A node gets the
    // properties and the children; without one everything is only checked.
    bool element(const char*& p, CXmlNode* node) {
        const char* nameStart = skipWhite(p + 1);
        if (!nameStart || (!isAlpha(*nameStart) && *nameStart != '_')) return false;
        const char* nameEnd = nameStart;
        while (isNameChar(*nameEnd)) ++nameEnd;
        if (!*nameEnd) return false;
        if (++m_depth > kMaxDepth) return false;
        p = nameEnd;
        const size_t firstKey = m_keys.size();
        bool ok = false;
        for (;;) {
            p = skipWhite(p);
            if (!p) break;
            if (*p == '/') {
                if (p[1] != '>') break;
                p += 2;
                ok = true;
                break;
            }
            if (*p == '>') {
                ++p;
                if (!content(p, node)) break;
                // The end tag: "</", the name, ">".
                const size_t n = size_t(nameEnd - nameStart);
                if (std::strncmp(p + 2, nameStart, n) != 0 || p[2 + n] != '>') break;
                p += n + 3;
                ok = true;
                break;
            }
            std::string_view key;
            if (node) {
                String value;
                if (!attribute(p, key, &value) || !*p) break;
                if (std::find(m_keys.begin() + std::ptrdiff_t(firstKey), m_keys.end(), key) != m_keys.end()) break;
                made(node->m_properties).add(create<CXmlProperty>(name(key), value).get());
            } else {
                if (!attribute(p, key, nullptr) || !*p) break;
                if (std::find(m_keys.begin() + std::ptrdiff_t(firstKey), m_keys.end(), key) != m_keys.end()) break;
            }
            m_keys.push_back(key);
        }
        m_keys.resize(firstKey);
        --m_depth;
        return ok;
    }

    detail::XmlSource& m_source;
    const detail::XmlCharClasses& m_classes;
    const std::string& m_text;
    // The attribute names of the start tags being read, outermost first.
    std::vector<std::string_view> m_keys;
    std::string m_scratch;
    const char* m_stamp;
    int32_t m_row = 0;
    int32_t m_col = 0;
    int32_t m_depth = 0;
    bool m_condense;
};

namespace detail {

bool readXmlDirectly(const std::string& utf8, bool condenseWhiteSpace, FastXmlResult& out) {
    std::string text = utf8;
    return CXmlDocument::readDirectly(text, condenseWhiteSpace, out);
}

}  // namespace detail

bool CXmlDocument::readDirectly(std::string& utf8, bool condenseWhiteSpace, detail::FastXmlResult& out) {
    auto* source = new detail::XmlSource(std::move(utf8), condenseWhiteSpace);
    // The reader's own reference, given up when it is done: the unread elements hold the others.
    retainSource(source);
    // A text the reader did not take goes back to the caller, for TinyXML.
    auto giveBack = [&] {
        if (source->references.load(std::memory_order_acquire) == 1) utf8 = std::move(source->text);
        releaseSource(source);
    };
    bool ok;
    try {
        CFastReader reader(*source);
        ok = reader.read(out);
    } catch (...) {
        out.root = nullptr;
        giveBack();
        throw;
    }
    if (!ok) {
        out.root = nullptr;
        giveBack();
    } else {
        releaseSource(source);
    }
    return ok;
}

void CXmlDocument::fillElement(CXmlNode* node) {
    detail::XmlSource* source = node->m_source.load(std::memory_order_acquire);
    if (!source) return;
    {
        std::lock_guard<std::mutex> guard(source->lock);
        // Another thread may have filled it meanwhile.
        if (node->m_source.load(std::memory_order_relaxed) != source) return;
        try {
            CFastReader reader(*source, node->m_offset, node->m_line - 1, node->m_column - 1);
            // The text was checked as a whole when it was read.
            reader.fill(node);
        } catch (...) {
            // Out of memory: the element stays unread, to be made whole on the next access.
            node->m_children = nullptr;
            node->m_properties = nullptr;
            throw;
        }
        node->m_source.store(nullptr, std::memory_order_release);
    }
    releaseSource(source);
}

// --- the direct printer

namespace {

// Text appended at its end: a bound check and a copy per piece, the string grown by doubling and cut
// to the text at the end.
class CPrintBuffer {
public:
    explicit CPrintBuffer(std::string start, size_t expected) : m_text(std::move(start)), m_used(m_text.size()) {
        m_text.resize(std::max(m_used + expected, size_t(4096)));
    }
    void append(const char* bytes, size_t count) {
        if (count > m_text.size() - m_used) grow(count);
        std::memcpy(m_text.data() + m_used, bytes, count);
        m_used += count;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    void append(size_t count, char c) {
        if (count > m_text.size() - m_used) grow(count);
        std::memset(m_text.data() + m_used, c, count);
        m_used += count;
    }
    void push_back(char c) {
        if (m_used == m_text.size()) grow(1);
        m_text[m_used++] = c;
    }
    template <size_t N>
    void literal(const char (&text)[N]) {
        append(text, N - 1);
    }
    std::string take() {
        m_text.resize(m_used);
        return std::move(m_text);
    }

private:
    void grow(size_t count) { m_text.resize(std::max(m_text.size() * 2, m_used + count)); }

    std::string m_text;
    size_t m_used;
};

}  // namespace

// Prints the tree as TinyXML's tree of it prints through CXmlPrinter, without making that tree:
// the same refusals in the same order, the same layout and escaping. Text stored as UTF-8 is read
// where it lies; the tree is walked once, into one buffer.
class CXmlDocument::CNodePrinter {
public:
    // The printed text after prefix.
    // expected: about how long the text will be.
    CNodePrinter(std::string prefix, size_t expected) : m_out(std::move(prefix), expected) {}

    std::string print(const String& version, const String& encoding, CXmlNode* root) {
        m_root = root;
        m_out.literal("<?xml ");
        field("version", version.toStdString());
        field("encoding", encoding.toStdString());
        m_out.literal("?>\n");
        if (root) node(root);
        return m_out.take();
    }

private:
    struct SAttribute {
        std::string_view key;
        std::string_view value;
    };

    static CXmlNode* childAt(CXmlNode* node, int32_t index) {
        return asExactly<CXmlNode>(node->childList().get(index));
    }

    static void checkKinds(CXmlNode* node) {
        switch (node->getKind()) {
            case kElement:
                for (int32_t i = 0, n = node->getChildCount(); i < n; ++i) checkKinds(childAt(node, i));
                return;
            case kText:
            case kCData:
            case kComment: return;
            default: throw CError(String(u"unknown CxmlNode Type"));
        }
    }

    // A node of a kind that cannot be written is refused before any name is looked at.
    void checkName(std::string_view name) {
        if (detail::isValidXmlName(name)) return;
        checkKinds(m_root);
        throw CError(String(u"The text '") + String::fromStdString(std::string(name)) +
                     String(u"' is no valid XML name."));
    }

    void indent() { m_out.append(size_t(m_depth), '\t'); }

    // Declaration fields end at a zero byte, as the declaration's C strings do.
    void field(const char* name, std::string value) {
        value.resize(std::strlen(value.c_str()));
        if (value.empty()) return;
        m_out.append(name, std::strlen(name));
        m_out.literal("=\"");
        detail::escapeXmlTextInto(value, false, m_out);
        m_out.literal("\" ");
    }

    static std::string_view stored(const String& text) {
        return {static_cast<const char*>(text->getBuffer()), size_t(text->getByteLength())};
    }

    // The text's UTF-8 bytes as toStdString gives them: UTF-8 text where it lies, other text converted
    // into scratch.
    static std::string_view utf8(const String& text, std::string& scratch) {
        const uint32_t id = text->getEncodingId();
        if (id == kEncodingUTF8) return stored(text);
        scratch.clear();
        if (!textbulk::appendUTF8(id, static_cast<const uint8_t*>(text->getBuffer()), text->getByteLength(), scratch))
            scratch = text.toStdString();
        return scratch;
    }

    // An attribute's text, which must last until its element's start tag is printed.
    std::string_view attributeUTF8(const String& text) {
        if (text->getEncodingId() == kEncodingUTF8) return stored(text);
        if (m_convertedUsed == m_converted.size()) m_converted.emplace_back();
        return utf8(text, m_converted[m_convertedUsed++]);
    }

    void node(CXmlNode* node) {
        switch (node->getKind()) {
            case kElement: element(node); break;
            case kText: text(utf8(node->m_value, m_text), false); break;
            case kCData: text(utf8(node->m_value, m_text), true); break;
            case kComment: comment(utf8(node->m_value, m_text)); break;
            default: checkKinds(node);
        }
    }

    void element(CXmlNode* element) {
        // The name is needed again for the end tag, after the children used the scratch buffers.
        std::string converted;
        const std::string_view name = element->m_value->getEncodingId() == kEncodingUTF8
                                          ? stored(element->m_value)
                                          : std::string_view(converted = element->m_value.toStdString());
        checkName(name);
        // A name set twice keeps its first place and its last value.
        m_attributes.clear();
        m_convertedUsed = 0;
        for (int32_t i = 0, n = element->propertyCount(); i < n; ++i) {
            const CXmlProperty* property = asExactly<CXmlProperty>(element->propertyList().get(i));
            const std::string_view key = attributeUTF8(property->m_name);
            const std::string_view value = attributeUTF8(property->m_value);
            auto same = std::find_if(m_attributes.begin(), m_attributes.end(),
                                     [&](const SAttribute& a) { return a.key == key; });
            if (same == m_attributes.end())
                m_attributes.push_back({key, value});
            else
                same->value = value;
        }
        indent();
        m_out.push_back('<');
        m_out.append(name);
        for (const SAttribute& attribute : m_attributes) {
            checkName(attribute.key);
            const char quote = attribute.value.find('"') == std::string_view::npos ? '"' : '\'';
            m_out.push_back(' ');
            m_out.append(attribute.key);
            m_out.push_back('=');
            m_out.push_back(quote);
            detail::escapeXmlTextInto(attribute.value, false, m_out);
            m_out.push_back(quote);
        }
        const int32_t count = element->getChildCount();
        if (count == 0) {
            m_out.literal(" />\n");
        } else {
            m_out.push_back('>');
            if (count == 1 && childAt(element, 0)->getKind() == kText)
                m_simpleText = true;
            else
                m_out.push_back('\n');
        }
        ++m_depth;
        for (int32_t i = 0; i < count; ++i) node(childAt(element, i));
        --m_depth;
        if (count == 0) return;
        if (m_simpleText)
            m_simpleText = false;
        else
            indent();
        m_out.literal("</");
        m_out.append(name);
        m_out.literal(">\n");
    }

    void text(std::string_view value, bool cdata) {
        // A CDATA section cannot hold its own end marker; such text is written as escaped text.
        if (cdata && value.find("]]>") == std::string_view::npos) {
            indent();
            m_out.literal("<![CDATA[");
            m_out.append(value);
            m_out.literal("]]>\n");
        } else if (m_simpleText) {
            detail::escapeXmlTextInto(value, true, m_out);
        } else {
            indent();
            detail::escapeXmlTextInto(value, false, m_out);
            m_out.push_back('\n');
        }
    }

    void comment(std::string_view value) {
        indent();
        m_out.literal("<!--");
        // "--" may not stand inside a comment, nor "-" at its end.
        for (size_t i = 0; i < value.size(); ++i) {
            m_out.push_back(value[i]);
            if (value[i] == '-' && (i + 1 == value.size() || value[i + 1] == '-')) m_out.push_back(' ');
        }
        m_out.literal("-->\n");
    }

    CXmlNode* m_root = nullptr;
    CPrintBuffer m_out;
    std::string m_text;
    // The attributes of the element being printed; texts not stored as UTF-8 lie converted in the first
    // m_convertedUsed buffers, which keep their places as more are added.
    std::vector<SAttribute> m_attributes;
    std::deque<std::string> m_converted;
    size_t m_convertedUsed = 0;
    int32_t m_depth = 0;
    bool m_simpleText = false;
};

std::string CXmlDocument::printDirectly() { return print(std::string()); }

std::string CXmlDocument::print(std::string prefix) {
    CNodePrinter printer(std::move(prefix), m_printedSize + m_printedSize / 16);
    std::string text = printer.print(m_version, m_encoding, m_root.get());
    m_printedSize = text.size();
    return text;
}

CXmlDocument::CXmlDocument(const String& encoding, const String& version)
    : CXmlNode(kDocument, String::makeEmpty()), m_indent(u"\t"), m_encoding(encoding), m_version(version) {}

CXmlDocument::~CXmlDocument() = default;

namespace {

// The stream's text in UTF-8, as the text file reader with UTF-8 for unmarked text gives it: text that
// reader takes byte for byte is kept as it came, without the reader's copies; the rest it decodes.
std::string readUTF8Text(const P<IInStream>& stream) {
    constexpr size_t kChunk = 65536;
    std::string bytes;
    size_t used = 0;
    while (!stream->isEndOfStream()) {
        if (bytes.size() - used < kChunk) bytes.resize(std::max(bytes.size() * 2, used + kChunk));
        const int32_t n = stream->read(bytes.data() + used, int32_t(kChunk));
        if (n > 0) used += size_t(n);
    }
    bytes.resize(used);
    const int32_t n = int32_t(std::min(used, size_t(INT32_MAX)));
    const int32_t type = CTextFileReader::detectTextType(reinterpret_cast<const uint8_t*>(bytes.data()), n);
    if (type == kTextUTF16BE || type == kTextUTF16LE || type == kTextUTF32BE || type == kTextUTF32LE) {
        P<CMemoryIOStream> memory = create<CMemoryIOStream>();
        memory->write(bytes.data(), n);
        memory->seek(0);
        CTextFileReader reader(P<IInStream>(memory), kEncUTF8);
        return reader.getText().toStdString();
    }
    bytes.erase(0, size_t(CTextFileReader::markLength(type)));
    return bytes;
}

}  // namespace

void CXmlDocument::load(const P<IInStream>& stream) {
    std::string text = readUTF8Text(stream);
    P<IURI> uri = stream->getURI();

    detail::FastXmlResult read;
    if (!readDirectly(text, false, read)) {
        const detail::TinyXmlParseResult parsed = readThroughTinyXml(text, false, read);
        if (!parsed.ok) {
            String message = uri ? localize(String(u"vesk.CXmlDocument.XMLParseError.file_and_line"),
                                            String(u"XML Parse Error in file '%FILE%', line %LINE%."))
                                 : localize(String(u"vesk.CXmlDocument.XMLParseError.line"),
                                            String(u"XML Parse Error, line %LINE%."));
            message = message.replaceStrings(String(u"%LINE%"),
                                             parsed.row > 0 ? String::fromInt(parsed.row) : String(u"?"));
            if (uri) message = message.replaceStrings(String(u"%FILE%"), uri->getPath());
            throw CParseError(message + String(u"\n\n") + String::fromStdString(parsed.description));
        }
    }
    if (read.declared) {
        m_encoding = String::fromStdString(read.encoding);
        m_version = String::fromStdString(read.version);
    }
    m_root = read.root;
}

detail::TinyXmlParseResult CXmlDocument::readThroughTinyXml(const std::string& utf8, bool condenseWhiteSpace,
                                                            detail::FastXmlResult& out) {
    TiXmlDocument doc;
    const detail::TinyXmlParseResult parsed = detail::parseTinyXml(doc, utf8, condenseWhiteSpace);
    if (!parsed.ok) return parsed;
    if (const TiXmlNode* first = doc.FirstChild()) {
        if (const TiXmlDeclaration* declaration = first->ToDeclaration()) {
            out.declared = true;
            out.encoding = declaration->Encoding();
            out.version = declaration->Version();
        }
    }
    if (const TiXmlElement* element = doc.FirstChildElement()) out.root = buildNode(*element, nullptr);
    return parsed;
}

std::string CXmlDocument::printThroughTinyXml() {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration(m_version.toStdString(), m_encoding.toStdString(), ""));
    if (m_root) doc.LinkEndChild(toTinyXml(m_root.get()));
    return detail::printTinyXml(doc, true);
}

namespace detail {

TinyXmlParseResult readXmlThroughTinyXml(const std::string& utf8, bool condenseWhiteSpace, FastXmlResult& out) {
    return CXmlDocument::readThroughTinyXml(utf8, condenseWhiteSpace, out);
}

}  // namespace detail

void CXmlDocument::load(const IURI& uri) { load(openInStream(uri, 1)); }

namespace {

// Whether a text of ASCII bytes is the same text in the named encoding (ISO-8859-x, windows-125x, ASCII...).
bool asciiCompatible(const std::string& upperName) {
    return upperName.rfind("UTF-", 0) != 0 && upperName.rfind("UCS", 0) != 0 && upperName.rfind("UNICODE", 0) != 0 &&
           upperName.rfind("EBCDIC", 0) != 0 && upperName.rfind("CP037", 0) != 0 && upperName.rfind("IBM037", 0) != 0;
}

bool isAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

void CXmlDocument::save(const P<IOutStream>& stream) {
    // The whole text is made before anything is written, so a refused tree writes nothing.
    const String upper = String(m_encoding->toUpperCase());
    if (upper == String(u"UTF-16")) {
        const std::string printed = printDirectly();
        P<CTextFileWriter> writer = create<CTextFileWriter>(stream, true);
        writer->setType(kTextUTF16LE);
        writer->write(String::fromStdString(printed));
        return;
    }
    // Every other document is written in UTF-8, as printed, behind its byte-order mark when it names UTF-8;
    // one that named another encoding says UTF-8 from now on, so that no reader takes its bytes for another.
    const bool utf8 = upper == String(u"UTF-8");
    std::string text = print(utf8 ? "\xEF\xBB\xBF" : "");
    if (!utf8 && !(asciiCompatible(upper.toStdString()) && isAscii(text))) {
        m_encoding = String(u"UTF-8");
        text = print("");
    }
    stream->write(text.data(), int32_t(text.size()));
    stream->flush();
}

void CXmlDocument::save(const IURI& uri) {
    std::string path;
    if (win32::diskPathFromURI(uri, path)) {
        P<CMemoryIOStream> buffer = create<CMemoryIOStream>();
        save(P<IOutStream>(buffer));
        P<IMemoryBlock> block = buffer->getBlock();
        writeFileAtomically(path, block->getData(), size_t(block->getSize()), &uri);
        return;
    }
    P<IOutStream> out = openOutStream(uri, 0, 2, false);
    save(out);
    out->close();
}

String CXmlDocument::getEncoding() { return m_encoding; }
String CXmlDocument::getVersion() { return m_version; }
P<CXmlNode> CXmlDocument::getRootElement() { return m_root; }
void CXmlDocument::setRootElement(const P<CXmlNode>& root) { m_root = root; }

}  // namespace vesk
