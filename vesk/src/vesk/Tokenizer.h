// Splitting text at one separator character, and into lines.
#pragma once

#include <cstdint>
#include <string>

#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk {

// Tokens between separators. An empty token answers the null String; so does a read past the end.
class CStringTokenizerEnum : public CObject {
public:
    CStringTokenizerEnum(const String& text, char16_t separator);

    bool hasMoreTokens() const;
    String nextToken();
    // The tokens of the whole text, wherever this tokenizer stands.
    int32_t countTokens() const;

private:
    char32_t m_separator;
    String m_source;
    std::u32string m_text;
    size_t m_position = 0;
};

// Lines ended by line feeds; carriage returns are dropped first. An empty line answers the null String.
class CStringLineTokenizerEnum : public CObject {
public:
    explicit CStringLineTokenizerEnum(const String& text);

    bool hasMoreLines() const;
    String nextLine();

private:
    std::u32string m_text;
    size_t m_position = 0;
};

}  // namespace vesk
