/*
 * Finds languages and countries in the static tables by name, code or tag, and compares and prints
 * the result. The constructor picks the search by its mode and leaves tags to parseTag; both store
 * pointers into the table rows, so no text is copied or freed. The system language is found by
 * rewriting the locale from the environment as a tag and sending it down the same path.
 */
#include "tvl_lang_manager/LanguageID.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "tvl_lang_manager/LanguageTables.h"

namespace tvl_lang {

namespace {

char16_t lowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Codes are ASCII; names may hold other letters and go through the foundation's case table.
bool equalsCodeIgnoreCase(const char16_t* a, const char16_t* b) {
    // A missing code matches nothing, not even another missing one. The comparisons of languages
    // and countries rely on this.
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b) {
        if (lowerAscii(*a) != lowerAscii(*b)) return false;
    }
    // Both texts must end together: "de" against "deu" stops with 0 against u and is unequal.
    return *a == *b;
}

bool equalsTextIgnoreCase(const char16_t* a, const char16_t* b) {
    if (!a || !b) return false;
    return vesk::compareNoCaseTable(a, b) == 0;
}

bool equalsExactly(const char16_t* a, const char16_t* b) {
    if (!a || !b) return false;
    return std::u16string_view(a) == std::u16string_view(b);
}

size_t length(const char16_t* text) { return text ? std::char_traits<char16_t>::length(text) : 0; }

// Four characters are skipped in a joined code, three letters and the separator, so "ger/deu"
// gives "deu". A code of another length gives null, which equalsCodeIgnoreCase never matches.
const char16_t* code3Of(const SLanguageRow& row) {
    size_t n = length(row.code3);
    if (n == 3) return row.code3;
    if (n == 7) return row.code3 + 4;
    return nullptr;
}

}  // namespace

// Starts invalid, unlike the default constructor, and becomes valid only when a search succeeds.
CLanguageID::CLanguageID(const char16_t* text, int32_t mode) : valid(false) {
    if (!text || !*text) return;
    switch (mode) {
        case kLanguageName:
        case kLanguageCode2:
        case kLanguageCode3:
            // The first matching row wins. Three-letter codes are compared with the whole stored
            // text, joined form included, while parseTag looks only at the last three letters.
            for (const SLanguageRow& row : kLanguageRows) {
                bool match = mode == kLanguageName    ? equalsTextIgnoreCase(row.name, text)
                             : mode == kLanguageCode2 ? (*row.code2 && equalsCodeIgnoreCase(row.code2, text))
                                                      : equalsCodeIgnoreCase(row.code3, text);
                if (!match) continue;
                languageCode3 = row.code3;
                languageCode2 = row.code2;
                languageName = row.name;
                valid = true;
                return;
            }
            return;
        case kCountryName:
        case kCountryCode:
            for (const SCountryRow& row : kCountryRows) {
                // Names ignore case, but a country code must match exactly here; within a tag its
                // case does not matter.
                bool match = mode == kCountryName ? equalsTextIgnoreCase(row.name, text) : equalsExactly(row.code, text);
                if (!match) continue;
                countryCode = row.code;
                countryName = row.name;
                valid = true;
                return;
            }
            return;
        case kTag:
            parseTag(text);
            return;
        default:
            return;
    }
}

void CLanguageID::clearTexts() {
    languageCode3 = languageCode2 = languageName = countryCode = countryName = nullptr;
}

// Splits at hyphens and drops empty parts, so "de--DE" still gives the two parts "de" and "DE".
void CLanguageID::parseTag(const char16_t* text) {
    std::vector<std::u16string> tokens;
    std::u16string token;
    for (const char16_t* c = text;; ++c) {
        if (*c == u'-' || *c == 0) {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
            if (*c == 0) break;
        } else {
            token.push_back(*c);
        }
    }
    if (tokens.empty()) return;
    for (const SLanguageRow& row : kLanguageRows) {
        if ((*row.code2 && equalsCodeIgnoreCase(row.code2, tokens[0].c_str())) ||
            equalsCodeIgnoreCase(code3Of(row), tokens[0].c_str())) {
            languageCode3 = row.code3;
            languageCode2 = row.code2;
            languageName = row.name;
            break;
        }
    }
    // Only a language with a country counts as a tag. With one part or three, the language just
    // found is cleared again.
    if (tokens.size() != 2) {
        clearTexts();
        return;
    }
    // An unknown language ends the search, so a country is never stored alone. If only the country
    // is unknown, the language texts stay but the result is not valid.
    if (!languageName) return;
    for (const SCountryRow& row : kCountryRows) {
        if (equalsCodeIgnoreCase(row.code, tokens[1].c_str())) {
            countryCode = row.code;
            countryName = row.name;
            valid = true;
            return;
        }
    }
}

const char16_t* CLanguageID::getLanguageCode3() const {
    size_t n = length(languageCode3);
    if (n == 3) return languageCode3;
    if (n == 7) return languageCode3 + 4;
    return nullptr;
}

// Prefers the two-letter language code and falls back to the three-letter one. A country without a
// language is printed alone.
vesk::String CLanguageID::toString() const {
    std::u16string text;
    if (present(countryCode) && (present(languageCode2) || getLanguageCode3())) {
        text = present(languageCode2) ? languageCode2 : getLanguageCode3();
        text += u"-";
        text += countryCode;
    } else if (present(languageCode2)) {
        text = languageCode2;
    } else if (getLanguageCode3()) {
        text = getLanguageCode3();
    } else if (present(countryCode)) {
        text = countryCode;
    }
    return vesk::String::copyFromWChar(text.c_str(), int32_t(text.size()));
}

bool CLanguageID::languagePartEquals(const CLanguageID& other) const {
    // Without a language on the other side, this side must have none either. In the reverse case
    // the null name makes the comparison below fail.
    if (!other.languageName) return !languageName;
    return equalsTextIgnoreCase(languageName, other.languageName) && present(languageCode2) &&
           present(other.languageCode2) && equalsCodeIgnoreCase(languageCode2, other.languageCode2) &&
           equalsCodeIgnoreCase(getLanguageCode3(), other.getLanguageCode3());
}

bool CLanguageID::countryPartEquals(const CLanguageID& other) const {
    if (!other.countryName) return !countryName;
    return equalsTextIgnoreCase(countryName, other.countryName) && present(countryCode) &&
           present(other.countryCode) && equalsCodeIgnoreCase(countryCode, other.countryCode);
}

// Only the texts count; valid and index play no part.
bool CLanguageID::operator==(const CLanguageID& other) const {
    return languagePartEquals(other) && countryPartEquals(other);
}

CLanguageID CLanguageID::getSystemLanguageID() {
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty is passed over like one that is not set.
        if (value && *value) {
            locale = value;
            break;
        }
    }
    std::string text = locale ? locale : "";
    // "de_DE.UTF-8" becomes "de_DE" here and "de-DE" in the loop below. Without a dot or an at
    // sign the whole text is kept.
    text = text.substr(0, text.find_first_of(".@"));
    std::u16string tag;
    // Characters outside ASCII become question marks, which no code contains.
    for (char c : text) tag.push_back(c == '_' ? u'-' : char16_t(uint8_t(c) < 0x80 ? c : '?'));
    return CLanguageID(tag.c_str(), kTag);
}

// Each of these functions builds its identifier on the first call and returns the same object from
// then on, so it can be used during the start of other static objects.
const CLanguageID& languageNone() {
    static const CLanguageID id(u"", CLanguageID::kTag);
    return id;
}
const CLanguageID& languageDeDE() {
    static const CLanguageID id(u"de-DE", CLanguageID::kTag);
    return id;
}
const CLanguageID& languageEnGB() {
    static const CLanguageID id(u"en-GB", CLanguageID::kTag);
    return id;
}
const CLanguageID& languageEnUS() {
    static const CLanguageID id(u"en-US", CLanguageID::kTag);
    return id;
}
const CLanguageID& languageEsES() {
    static const CLanguageID id(u"es-ES", CLanguageID::kTag);
    return id;
}
const CLanguageID& languageUkUA() {
    static const CLanguageID id(u"uk-UA", CLanguageID::kTag);
    return id;
}

}  // namespace tvl_lang
