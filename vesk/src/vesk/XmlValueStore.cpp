// The XML value-store file.
#include "vesk/XmlValueStore.h"

#include <algorithm>
#include <climits>

#include <tinyxml.h>

#include "vesk/AtomicFile.h"
#include "vesk/Base64.h"
#include "vesk/CodePoints.h"
#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/Pathes.h"
#include "vesk/StreamManager.h"
#include "vesk/XmlDocument.h"
#include "vesk/win32/DiskStream.h"

namespace vesk {

namespace {

bool inRanges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
    for (const auto& range : ranges)
        if (c >= range.first && c <= range.second) return true;
    return false;
}

// XML's name characters, without the colon (it means a namespace to other readers).
bool isNameStartChar(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return inRanges(c, {{0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0x2FF}, {0x370, 0x37D}, {0x37F, 0x1FFF},
                        {0x200C, 0x200D}, {0x2070, 0x218F}, {0x2C00, 0x2FEF}, {0x3001, 0xD7FF},
                        {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF}});
}

bool isNameChar(char32_t c) {
    if (isNameStartChar(c)) return true;
    if (c < 0x80) return (c >= '0' && c <= '9') || c == '-' || c == '.';
    return c == 0xB7 || inRanges(c, {{0x300, 0x36F}, {0x203F, 0x2040}});
}

void appendHexEscape(std::string& out, char32_t c) {
    static const char digits[] = "0123456789ABCDEF";
    char hex[8];
    int n = 0;
    do {
        hex[n++] = digits[c & 0xF];
        c >>= 4;
    } while (c && n < 8);
    out += "__x";
    while (n > 0) out += hex[--n];
    out += "__";
}

bool startsAt(const std::u32string& s, size_t at, const char* ascii) {
    for (size_t k = 0; ascii[k]; ++k)
        if (at + k >= s.size() || s[at + k] != char32_t(static_cast<unsigned char>(ascii[k]))) return false;
    return true;
}

// "__x" + upper-case hex without leading zeros + "__" at position at; length answers its size.
bool readHexEscape(const std::u32string& s, size_t at, char32_t& code, size_t& length) {
    if (!startsAt(s, at, "__x")) return false;
    size_t i = at + 3;
    uint32_t value = 0;
    size_t digits = 0;
    while (i < s.size() && digits < 7) {
        const char32_t c = s[i];
        int d = c >= '0' && c <= '9' ? int(c - '0') : c >= 'A' && c <= 'F' ? int(c - 'A' + 10) : -1;
        if (d < 0) break;
        if (digits == 0 && d == 0) return false;
        value = value * 16 + uint32_t(d);
        ++digits;
        ++i;
    }
    if (digits == 0 || digits > 6 || value > 0x10FFFF || !startsAt(s, i, "__")) return false;
    code = char32_t(value);
    length = i + 2 - at;
    return true;
}

String readFileError(const IURI& uri, int32_t row) {
    return localize(String(u"vesk.gui.CGUIBuilder.XMLParseError"),
                    String(u"XML Parse Error in file '%FILE%', line %LINE%."))
        .replaceStrings(String(u"%LINE%"), row > 0 ? String::fromInt(row) : String(u"?"))
        .replaceStrings(String(u"%FILE%"), uri.getFileName());
}

}  // namespace

String CXmlValueStore::escapeName(const String& name) {
    const std::u32string chars = codepoints::of(name);
    std::string out;
    if (chars.empty()) return String(u"__L__");
    bool prefixed = false;
    if (chars[0] == '-' || (chars[0] >= '0' && chars[0] <= '9')) {
        out += "__L__";
        prefixed = true;
    }
    for (size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        const bool first = i == 0 && !prefixed;
        if (c == ' ')
            out += "__32__";
        else if (c == '_' && i + 1 < chars.size() && chars[i + 1] == '_')
            appendHexEscape(out, c);
        else if (first ? isNameStartChar(c) : isNameChar(c))
            codepoints::appendUTF8(out, c);
        else
            appendHexEscape(out, c);
    }
    return String::fromStdString(out);
}

String CXmlValueStore::unescapeName(const String& name) {
    const std::u32string chars = codepoints::of(name);
    std::u32string out;
    size_t i = 0;
    while (i < chars.size()) {
        char32_t code = 0;
        size_t length = 0;
        if (startsAt(chars, i, "__L__")) {
            i += 5;
        } else if (startsAt(chars, i, "__32__")) {
            out += U' ';
            i += 6;
        } else if (readHexEscape(chars, i, code, length)) {
            out += code;
            i += length;
        } else {
            out += chars[i++];
        }
    }
    return codepoints::toString(out);
}

CXmlValueStore::CXmlValueStore(const IURI& uri, int accessMode)
    : m_ownDocument(new TiXmlDocument()), m_document(m_ownDocument.get()), m_uri(uri.clone()),
      m_accessMode(accessMode) {
    reload();
}

CXmlValueStore::CXmlValueStore(const P<CXmlValueStore>& parent, TiXmlDocument* document, TiXmlElement* element,
                               int accessMode)
    : m_document(document), m_element(element), m_parent(parent), m_accessMode(accessMode) {
    root()->m_liveSubStores.push_back(this);
}

CXmlValueStore::~CXmlValueStore() {
    if (m_parent) {
        auto& live = root()->m_liveSubStores;
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
}

CXmlValueStore* CXmlValueStore::root() {
    CXmlValueStore* store = this;
    while (store->m_parent) store = store->m_parent.get();
    return store;
}

void CXmlValueStore::checkValid() const {
    if (!m_element)
        throw CInvalidObjectStateError(String(u"The sub-store was removed, or its store was reloaded."));
}

void CXmlValueStore::invalidateSubStores(const TiXmlElement* removed) {
    for (CXmlValueStore* sub : root()->m_liveSubStores) {
        if (!sub->m_element) continue;
        bool inside = removed == nullptr;
        for (const TiXmlNode* node = sub->m_element; node && !inside; node = node->Parent()) inside = node == removed;
        if (inside) {
            sub->m_element = nullptr;
            sub->m_document = nullptr;
        }
    }
}

void CXmlValueStore::markDirty() {
    for (CXmlValueStore* store = this; store; store = store->m_parent.get()) store->m_dirty = true;
}

void CXmlValueStore::load(const P<IInStream>&) {
    throw CMethodNotImplementedError(String(u"CXmlValueStore::load"), this);
}

void CXmlValueStore::store(const P<IOutStream>&) {
    throw CMethodNotImplementedError(String(u"CXmlValueStore::store"), this);
}

void CXmlValueStore::assignTo(IValueStore*) {
    throw CMethodNotImplementedError(String(u"CXmlValueStore::assignTo"), this);
}

int CXmlValueStore::getAccessMode() { return m_accessMode; }

void CXmlValueStore::setText(const String& name, const String& text) {
    checkValid();
    m_element->SetAttribute(escapeName(name).toStdString(), text.toStdString());
    markDirty();
    flush();
}

void CXmlValueStore::setString(const String& name, const String& value) { setText(name, value); }
void CXmlValueStore::setInt(const String& name, int value) { setText(name, String::fromInt(value)); }
void CXmlValueStore::setInt64(const String& name, long long value) { setText(name, String::fromInt64(value)); }
void CXmlValueStore::setBool(const String& name, bool value) {
    setText(name, value ? String(u"true") : String(u"false"));
}
void CXmlValueStore::setDouble(const String& name, double value) { setText(name, String::fromDouble(value)); }

void CXmlValueStore::storeBinary(const String&, const IMemoryBlock*) {
    throw CMethodNotImplementedError(String::makeEmpty(), this);
}

void CXmlValueStore::storeBinary(const String& name, const void* data, int32_t count) {
    setText(name, encodeBase64(data, count));
}

String CXmlValueStore::getString(const String& name, const String& defaultValue, bool* found) {
    checkValid();
    const std::string* value = m_element->Attribute(escapeName(name).toStdString());
    if (found) *found = value != nullptr;
    return value ? String::fromStdString(*value) : defaultValue;
}

int CXmlValueStore::getInt(const String& name, int defaultValue, bool* found) {
    const String text = getString(name, String::fromInt(defaultValue), found);
    return text.isEmpty() ? 0 : String::toInt(text, 10);
}

long long CXmlValueStore::getInt64(const String& name, long long defaultValue, bool* found) {
    const String text = getString(name, String::fromInt64(defaultValue), found);
    return text.isEmpty() ? 0 : String::toInt64(text, 10);
}

bool CXmlValueStore::getBool(const String& name, bool defaultValue, bool* found) {
    return getString(name, defaultValue ? String(u"true") : String(u"false"), found) == String(u"true");
}

double CXmlValueStore::getDouble(const String& name, double defaultValue, bool* found) {
    const String text = getString(name, String::fromDouble(defaultValue), found);
    return text.isEmpty() ? 0.0 : String::toDouble(text);
}

P<IMemoryBlock> CXmlValueStore::loadBinary(const String& name, const P<IMemoryBlock>& defaultBlock,
                                           const P<IMemoryManager>&) {
    const std::string text = getString(name, String::makeEmpty()).toStdString();
    if (text.empty()) return defaultBlock;
    return decodeBase64(text.data(), int32_t(text.size()));
}

TiXmlElement* CXmlValueStore::findChild(const std::string& escapedName) const {
    for (TiXmlElement* child = m_element->FirstChildElement(); child; child = child->NextSiblingElement())
        if (child->ValueStr() == escapedName) return child;
    return nullptr;
}

P<IValueStore> CXmlValueStore::getSubStore(const String& name, int mode) {
    checkValid();
    const std::string escaped = escapeName(name).toStdString();
    TiXmlElement* child = findChild(escaped);
    if (!child) {
        if (!(mode & kValueStoreWrite)) return nullptr;
        child = new TiXmlElement(escaped);
        m_element->LinkEndChild(child);
        markDirty();
        flush();
    }
    return create<CXmlValueStore>(P<CXmlValueStore>::share(this), m_document, child, mode);
}

bool CXmlValueStore::hasValue(const String& name) {
    checkValid();
    return m_element->Attribute(escapeName(name).toStdString()) != nullptr;
}

bool CXmlValueStore::hasSubStore(const String& name) {
    checkValid();
    return findChild(escapeName(name).toStdString()) != nullptr;
}

P<IEnum> CXmlValueStore::getValueNames() {
    checkValid();
    P<IArray> names = createArray(10);
    for (const TiXmlAttribute* a = m_element->FirstAttribute(); a; a = a->Next())
        names->add(unescapeName(String::fromStdString(a->NameTStr())).get());
    return names->getEnum();
}

P<IEnum> CXmlValueStore::getSubStoreNames() {
    checkValid();
    P<IArray> names = createArray(10);
    for (const TiXmlElement* child = m_element->FirstChildElement(); child; child = child->NextSiblingElement())
        names->add(unescapeName(String::fromStdString(child->ValueStr())).get());
    return names->getEnum();
}

void CXmlValueStore::removeValue(const String& name) {
    checkValid();
    m_element->RemoveAttribute(escapeName(name).toStdString());
    markDirty();
    flush();
}

void CXmlValueStore::removeSubStore(const String& name) {
    checkValid();
    TiXmlElement* child = findChild(escapeName(name).toStdString());
    if (!child) return;
    invalidateSubStores(child);
    m_element->RemoveChild(child);
    markDirty();
    flush();
}

std::string CXmlValueStore::printFile() {
    checkValid();
    return "\xEF\xBB\xBF" + detail::printTinyXml(*m_document, false);
}

void CXmlValueStore::flush() {
    if (m_parent) {
        m_parent->flush();
        return;
    }
    if (!m_dirty || !m_uri) return;
    const std::string bytes = printFile();
    std::string path;
    if (win32::diskPathFromURI(*m_uri, path)) {
        writeFileAtomically(path, bytes.data(), bytes.size(), m_uri.get());
        return;
    }
    P<IOutStream> out = openOutStream(*m_uri, 0, 2, false);
    if (out->isClosed()) return;
    out->write(bytes.data(), int32_t(bytes.size()));
    out->close();
}

void CXmlValueStore::ensureRootElement() {
    if (!m_document->FirstChildElement()) m_document->LinkEndChild(new TiXmlElement("valuestore"));
    m_element = m_document->FirstChildElement();
}

void CXmlValueStore::reload() {
    if (m_parent || !m_uri) return;
    if (getGlobal<IPathes>()->fileExists(m_uri.get())) {
        P<IInStream> in = openInStream(*m_uri, 1);
        const int64_t size = in->getSize();
        if (size < 0 || size > INT32_MAX) throw CFileError(String(u"The file is too large for a value store."), m_uri.get());
        std::string bytes(size_t(size), '\0');
        if (size > 0) in->readFully(bytes.data(), int32_t(size));
        in->close();
        // The earlier content stays when the file cannot be read.
        auto fresh = std::make_unique<TiXmlDocument>();
        if (!detail::isBlankXmlText(bytes)) {
            const detail::TinyXmlParseResult parsed = detail::parseTinyXml(*fresh, bytes, true);
            if (!parsed.ok) throw CParseError(readFileError(*m_uri, parsed.row));
        }
        invalidateSubStores(nullptr);
        m_ownDocument = std::move(fresh);
        m_document = m_ownDocument.get();
    }
    ensureRootElement();
}

}  // namespace vesk
