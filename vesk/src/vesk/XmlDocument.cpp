// The XML document model over TinyXML, and the printer both XML document and XML value store use.
#include "vesk/XmlDocument.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include <tinyxml.h>

#include "vesk/AtomicFile.h"
#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/MemoryStream.h"
#include "vesk/NumberConversion.h"
#include "vesk/StreamManager.h"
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

void appendHexReference(unsigned char c, std::string& out) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "&#x%02X;", c);
    out += buffer;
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

void escapeXmlText(const std::string& utf8, bool keepLineBreaks, std::string& out) {
    for (unsigned char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\t':
            case '\n':
                if (keepLineBreaks)
                    out += char(c);
                else
                    appendHexReference(c, out);
                break;
            default:
                // A raw carriage return would be read back as a line feed.
                if (c < 0x20)
                    appendHexReference(c, out);
                else
                    out += char(c);
        }
    }
}

bool isValidXmlName(const std::string& utf8) {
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
    : m_children(createArray(10)), m_properties(createArray(10)), m_kind(kind), m_value(value), m_column(column),
      m_line(line) {}

CXmlNode::~CXmlNode() {
    for (int32_t i = 0, n = m_children->getCount(); i < n; ++i) {
        auto* child = static_cast<CXmlNode*>(dynamicCast<CXmlNode>(m_children->get(i)));
        if (child && child->m_parent == this) child->m_parent = nullptr;
    }
}

CXmlNode* CXmlNode::getChildAt(int32_t index) const { return dynamicCast<CXmlNode>(m_children->get(index)); }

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
    if (m_children->isEmpty()) return String::makeEmpty();
    return getChildAt(0)->getText();
}

CXmlNode* CXmlNode::setChildText(const String& text) {
    if (m_children->isEmpty()) createChild(kText, String::makeEmpty());
    getChildAt(0)->setText(text);
    return this;
}

int32_t CXmlNode::getColumn() { return m_column; }
int32_t CXmlNode::getLine() { return m_line; }

P<CXmlNode> CXmlNode::getFirstChildNamed(const String& name) {
    for (int32_t i = 0, n = m_children->getCount(); i < n; ++i) {
        CXmlNode* child = getChildAt(i);
        if (name.isNull() || child->m_value.toLower() == name.toLower()) return P<CXmlNode>::share(child);
    }
    return nullptr;
}

P<IEnum> CXmlNode::getChildren(const String& name) {
    P<IArray> selected = createArray(10);
    const String lower = name.isNull() ? name : name.toLower();
    for (int32_t i = 0, n = m_children->getCount(); i < n; ++i) {
        CXmlNode* child = getChildAt(i);
        if (name.isNull() || child->m_value.toLower() == lower) selected->add(child);
    }
    return selected->getEnum();
}

P<CXmlNode> CXmlNode::getFirstChild() {
    if (m_children->isEmpty()) return nullptr;
    return P<CXmlNode>::share(getChildAt(0));
}

P<CXmlNode> CXmlNode::createChild(int32_t kind, const String& value) {
    P<CXmlNode> child = create<CXmlNode>(kind, value);
    child->m_parent = this;
    m_children->add(child.get());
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
    m_children->add(node.get());
    return node;
}

bool CXmlNode::removeChild(CXmlNode* node) {
    const int32_t index = m_children->indexOf(node);
    if (index < 0) return false;
    if (node->m_parent == this) node->m_parent = nullptr;
    m_children->removeAt(index);
    return true;
}

P<IEnum> CXmlNode::getProperties() { return m_properties->getEnum(); }

CXmlProperty* CXmlNode::findProperty(const String& name) const {
    for (int32_t i = 0, n = m_properties->getCount(); i < n; ++i) {
        auto* property = dynamicCast<CXmlProperty>(m_properties->get(i));
        if (property->getName() == name) return property;
    }
    return nullptr;
}

CXmlProperty* CXmlNode::findOrCreateProperty(const String& name) {
    if (CXmlProperty* found = findProperty(name)) return found;
    P<CXmlProperty> property = create<CXmlProperty>(name, String::makeEmpty());
    m_properties->add(property.get());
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
    if (CXmlProperty* property = findProperty(name)) m_properties->remove(property);
}

P<CXmlNode> CXmlNode::clone() {
    P<CXmlNode> copy = create<CXmlNode>(m_kind, m_value);
    for (int32_t i = 0, n = m_children->getCount(); i < n; ++i) {
        P<CXmlNode> child = getChildAt(i)->clone();
        child->m_parent = copy.get();
        copy->m_children->add(child.get());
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
        node->m_children->add(buildNode(*child, node.get()).get());
    if (const TiXmlElement* element = source.ToElement()) {
        for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
            node->m_properties->add(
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

CXmlDocument::CXmlDocument(const String& encoding, const String& version)
    : CXmlNode(kDocument, String::makeEmpty()), m_indent(u"\t"), m_encoding(encoding), m_version(version) {}

CXmlDocument::~CXmlDocument() = default;

void CXmlDocument::load(const P<IInStream>& stream) {
    CTextFileReader reader(stream, kEncUTF8);
    const std::string text = reader.getText().toStdString();
    P<IURI> uri = stream->getURI();

    TiXmlDocument doc;
    const detail::TinyXmlParseResult parsed = detail::parseTinyXml(doc, text, false);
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

    String encoding = m_encoding;
    String version = m_version;
    if (const TiXmlNode* first = doc.FirstChild()) {
        if (const TiXmlDeclaration* declaration = first->ToDeclaration()) {
            encoding = String::fromStdString(declaration->Encoding());
            version = String::fromStdString(declaration->Version());
        }
    }
    P<CXmlNode> root;
    if (const TiXmlElement* element = doc.FirstChildElement()) root = buildNode(*element, nullptr);
    m_encoding = encoding;
    m_version = version;
    m_root = root;
}

void CXmlDocument::load(const IURI& uri) { load(openInStream(uri, 1)); }

void CXmlDocument::save(const P<IOutStream>& stream) {
    // The whole text is made before anything is written, so a refused tree writes nothing.
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration(m_version.toStdString(), m_encoding.toStdString(), ""));
    if (m_root) doc.LinkEndChild(toTinyXml(m_root.get()));
    const std::string printed = detail::printTinyXml(doc, true);

    P<CTextFileWriter> writer = create<CTextFileWriter>(stream, true);
    const String upper = String(m_encoding->toUpperCase());
    if (upper == String(u"UTF-16"))
        writer->setType(kTextUTF16LE);
    else if (upper == String(u"UTF-8"))
        writer->setType(kTextUTF8);
    writer->write(String::fromStdString(printed));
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
