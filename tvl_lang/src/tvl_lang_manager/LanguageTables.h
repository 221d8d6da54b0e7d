// The ISO language and country tables behind tvl_lang::CLanguageID (generated at build time).
#pragma once

namespace tvl_lang {

struct SLanguageRow {
    const char16_t* code3;  // three letters, or bibliographic and terminology codes joined by "/"
    const char16_t* code2;  // ISO 639-1, or empty
    const char16_t* name;
};

struct SCountryRow {
    const char16_t* code;
    const char16_t* name;
};

constexpr int kLanguageRowCount = 485;
constexpr int kCountryRowCount = 247;
extern const SLanguageRow kLanguageRows[kLanguageRowCount];
extern const SCountryRow kCountryRows[kCountryRowCount];

}  // namespace tvl_lang
