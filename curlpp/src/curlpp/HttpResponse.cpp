#include <algorithm>
#include <cctype>

#include "curlpp/Http.h"
#include "vesk/StreamAdapters.h"

namespace curlpp::http {

namespace {

std::string lowerKey(const vesk::String& name) {
    std::string key = name.toStdString();
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return key;
}

}  // namespace

// ---- header

void CHTTPHeader::parseLine(const vesk::String& line) {
    beginText(line.toWChar());
    if (m_version.isEmpty()) parseStatusLine();
    if (!hasMoreChars()) return;
    while (hasMoreChars() && peekChar() != u'\r' && peekChar() != u'\n') parseField();
    if (hasMoreChars()) {
        expectChar(u'\r');
        expectChar(u'\n');
    }
}

void CHTTPHeader::parseStatusLine() {
    for (char16_t c : std::u16string(u"HTTP/1.")) expectChar(c);
    if (hasMoreChars() && peekChar() == u'0') {
        skipChars(1);
        m_version = vesk::String("HTTP/1.0");
    } else {
        expectChar(u'1');
        m_version = vesk::String("HTTP/1.1");
    }
    expectChar(u' ');
    m_status = -1;
    int value = 0;
    while (isDigitNext() && value < 100000) value = value * 10 + (readChar() - u'0');
    m_status = value;
    expectChar(u' ');
    std::u16string reason = readToLineEnd();
    m_reason = vesk::String::copyFromWChar(reason.data(), int(reason.size()));
}

std::u16string CHTTPHeader::readToLineEnd() {
    std::u16string text;
    for (;;) {
        char16_t c = expectChar(hasMoreChars() ? peekChar() : u'\n');
        if (c == u'\r') {
            expectChar(u'\n');
            return text;
        }
        if (c == u'\n') return text;
        text += c;
    }
}

void CHTTPHeader::parseField() {
    std::u16string name;
    while (hasMoreChars()) {
        char16_t c = peekChar();
        if (c == u':' || c == u'\n' || c == u'\r' || c == u' ') break;
        name += readChar();
    }
    skipIgnoredChars();
    expectChar(u':');
    // Only blanks between colon and value: an empty value is no field, not a broken header.
    while (hasMoreChars() && (peekChar() == u' ' || peekChar() == u'\t')) skipChars(1);
    std::u16string value = hasMoreChars() ? readToLineEnd() : std::u16string();
    if (!name.empty() && !value.empty())
        m_fields[lowerKey(vesk::String::copyFromWChar(name.data(), int(name.size())))] =
            vesk::String::copyFromWChar(value.data(), int(value.size()));
}

vesk::String CHTTPHeader::getField(const vesk::String& name) {
    auto found = m_fields.find(lowerKey(name));
    return found == m_fields.end() ? vesk::String::makeEmpty() : found->second;
}

bool CHTTPHeader::hasField(const vesk::String& name) const { return m_fields.count(lowerKey(name)) != 0; }

// ---- responses

vesk::String CHTTPBaseResponse::readBack(vesk::IBase* stream) {
    auto* seekable = vesk::dynamicCast<vesk::ISeekableInStream>(stream);
    if (!seekable) return vesk::String();
    int64_t position = seekable->getPosition();
    seekable->seek(0);
    auto text = vesk::create<vesk::CStringOutStream>();
    char block[1024];
    for (int32_t got; (got = seekable->read(block, sizeof block)) > 0;) text->write(block, got);
    seekable->seek(position);
    return text->getString();
}

CHTTPResponse::CHTTPResponse(const vesk::P<vesk::IOutStream>& body) : m_body(body) {
    if (!m_body) {
        m_body = vesk::create<vesk::CMemoryIOStream>();
        m_inMemory = true;
    }
}

size_t CHTTPResponse::write(const void* data, size_t size) {
    m_body->write(data, int32_t(size));
    return size;
}

std::string CHTTPResponse::getHeader(const std::string& name) {
    return m_header ? m_header->getField(vesk::String::fromStdString(name)).toStdString() : std::string();
}

bool CHTTPResponse::hasHeader(const std::string& name) {
    auto* header = dynamic_cast<CHTTPHeader*>(m_header.get());
    return header && header->hasField(vesk::String::fromStdString(name));
}

int CHTTPResponse::getStatus() { return m_header ? m_header->getStatus() : 0; }

CJsonResponse::CJsonResponse() : m_body(vesk::create<vesk::CMemoryIOStream>()) {}

size_t CJsonResponse::write(const void* data, size_t size) {
    m_body->write(data, int32_t(size));
    return size;
}

void CJsonResponse::finish() {
    m_body->seek(0);
    vesk::String text = getBodyText();
    try {
        vesk::P<vesk::IVariant> root = vesk::parseJson(text);
        m_map = vesk::P<vesk::CVariantMap>::share(dynamic_cast<vesk::CVariantMap*>(root.get()));
        m_array = vesk::P<vesk::CVariantArray>::share(dynamic_cast<vesk::CVariantArray*>(root.get()));
    } catch (const vesk::CException&) {
        throw;
    } catch (const std::exception& e) {
        throw vesk::CException(vesk::String::fromStdString(e.what()), vesk::String::makeEmpty());
    }
}

}  // namespace curlpp::http
