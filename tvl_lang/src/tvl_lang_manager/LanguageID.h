// A language and country named by ISO codes. The texts point into the static tables, so identifiers
// copy freely.
#pragma once

#include <cstdint>

#include "vesk/String.h"

namespace tvl_lang {

class CLanguageID {
public:
    enum Mode : int32_t {
        kLanguageName = 0,
        kLanguageCode2 = 1,
        kLanguageCode3 = 2,
        kCountryName = 3,
        kCountryCode = 4,
        kTag = 5,
    };

    // Valid, with no texts.
    CLanguageID() = default;
    CLanguageID(const char16_t* text, int32_t mode);

    bool isValid() const { return valid; }
    // The three-letter code: code3 itself, or the last three letters of a joined "bib/ter" code.
    const char16_t* getLanguageCode3() const;
    const char16_t* getLanguageName() const { return languageName; }
    const char16_t* getCountryName() const { return countryName; }

    bool hasLanguageCode2() const { return present(languageCode2); }
    bool hasLanguageCode3() const { return present(getLanguageCode3()); }
    bool hasLanguageName() const { return present(languageName); }
    bool hasCountryCode() const { return present(countryCode); }
    bool hasCountryName() const { return present(countryName); }

    // "de-DE", "de" without a country, "" for none.
    vesk::String toString() const;

    bool operator==(const CLanguageID& other) const;
    bool operator!=(const CLanguageID& other) const { return !(*this == other); }

    // The user's locale (LC_ALL, LC_MESSAGES, then LANG) without charset and modifier, as a tag.
    static CLanguageID getSystemLanguageID();

    bool valid = true;
    int32_t index = -1;
    const char16_t* languageCode3 = nullptr;
    const char16_t* languageCode2 = nullptr;
    const char16_t* languageName = nullptr;
    const char16_t* countryCode = nullptr;
    const char16_t* countryName = nullptr;

private:
    static bool present(const char16_t* text) { return text && *text; }
    bool languagePartEquals(const CLanguageID& other) const;
    bool countryPartEquals(const CLanguageID& other) const;
    void clearTexts();
    void parseTag(const char16_t* text);
};

// The identifiers made at start.
const CLanguageID& languageNone();
const CLanguageID& languageDeDE();
const CLanguageID& languageEnGB();
const CLanguageID& languageEnUS();
const CLanguageID& languageEsES();
const CLanguageID& languageUkUA();

}  // namespace tvl_lang
