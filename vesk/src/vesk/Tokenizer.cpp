#include "vesk/Tokenizer.h"

#include <algorithm>

#include "vesk/CodePoints.h"

namespace vesk {

namespace {
// The token at position: the null String for an empty one; position moves past its separator.
String takeToken(const std::u32string& text, size_t& position, char32_t separator) {
    if (position >= text.size()) return String();
    const size_t end = std::min(text.find(separator, position), text.size());
    const size_t start = position;
    position = end < text.size() ? end + 1 : end;
    if (end == start) return String();
    return codepoints::toString(std::u32string_view(text).substr(start, end - start));
}
}  // namespace

CStringTokenizerEnum::CStringTokenizerEnum(const String& text, char16_t separator)
    : m_separator(separator), m_source(text), m_text(codepoints::of(text)) {}

bool CStringTokenizerEnum::hasMoreTokens() const { return m_position < m_text.size(); }

String CStringTokenizerEnum::nextToken() { return takeToken(m_text, m_position, m_separator); }

int32_t CStringTokenizerEnum::countTokens() const {
    int32_t count = 0;
    size_t position = 0;
    while (position < m_text.size()) {
        const size_t end = std::min(m_text.find(m_separator, position), m_text.size());
        position = end < m_text.size() ? end + 1 : end;
        ++count;
    }
    return count;
}

CStringLineTokenizerEnum::CStringLineTokenizerEnum(const String& text) : m_text(codepoints::of(text)) {
    m_text.erase(std::remove(m_text.begin(), m_text.end(), U'\r'), m_text.end());
}

bool CStringLineTokenizerEnum::hasMoreLines() const { return m_position < m_text.size(); }

String CStringLineTokenizerEnum::nextLine() { return takeToken(m_text, m_position, U'\n'); }

}  // namespace vesk
