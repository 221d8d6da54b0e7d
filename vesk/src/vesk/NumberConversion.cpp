// Number text of the foundation. Machine-readable numbers never follow the user's locale.
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

#include "vesk/CodePoints.h"
#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/NumberConversion.h"
#include "vesk/String.h"

namespace vesk {

namespace {

[[noreturn]] void integerError() { throw CParseError(String(u"Error parsing integer.")); }

[[noreturn]] void doubleError() {
    throw CParseError(localize(String(u"vesk.CDouble.parseError"), String(u"Error parsing floating point value.")));
}

void checkRadix(int radix, const char16_t* method) {
    if (radix < 2 || radix > 36)
        throw CInvalidArgError(String(u"radix must lie between 2 and 36"), String(method));
}

int digitValue(uint32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'A' && c <= 'Z') return int(c - 'A' + 10);
    if (c >= 'a' && c <= 'z') return int(c - 'a' + 10);
    return 99;
}

// Reads digits from pos; count answers how many. A value that does not fit in max raises instead of wrapping.
uint64_t readDigits(IString* text, IString::Position pos, int32_t& count, int radix, uint64_t max) {
    const int32_t length = text->length();
    uint64_t value = 0;
    int32_t read = 0;
    while (pos.index < length) {
        IString::Position next = pos;
        const int digit = digitValue(text->nextChar(next));
        if (digit >= radix) break;
        if (value > (max - uint64_t(digit)) / uint64_t(radix)) integerError();
        value = value * uint64_t(radix) + uint64_t(digit);
        ++read;
        pos = next;
    }
    if (read == 0) integerError();
    count = read;
    return value;
}

// An optional sign, then digits; the magnitude must fit the signed range of the result.
int64_t readSigned(const String& text, int32_t& count, int radix, uint64_t maxPositive) {
    IString* s = text.get();
    IString::Position pos = IString::kStart;
    bool negative = false;
    int32_t signCount = 0;
    if (s->length() > 0) {
        IString::Position next = pos;
        const uint32_t c = s->nextChar(next);
        if (c == '-' || c == '+') {
            negative = c == '-';
            signCount = 1;
            pos = next;
        }
    }
    int32_t digits = 0;
    const uint64_t magnitude = readDigits(s, pos, digits, radix, negative ? maxPositive + 1 : maxPositive);
    count = digits + signCount;
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

void requireWhole(const String& text, int32_t count) {
    if (count != text.length()) integerError();
}

}  // namespace

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

uint32_t String::parseDigits(const String& text, int32_t& count, int radix) {
    checkRadix(radix, u"String::parseDigits");
    return uint32_t(readDigits(text.get(), IString::kStart, count, radix, std::numeric_limits<uint32_t>::max()));
}

uint64_t String::parseDigits64(const String& text, int32_t& count, int radix) {
    checkRadix(radix, u"String::parseDigits64");
    return readDigits(text.get(), IString::kStart, count, radix, std::numeric_limits<uint64_t>::max());
}

int32_t String::parseIntPrefix(const String& text, int32_t& count, int radix) {
    checkRadix(radix, u"String::parseIntPrefix");
    return int32_t(readSigned(text, count, radix, uint64_t(std::numeric_limits<int32_t>::max())));
}

int64_t String::parseInt64Prefix(const String& text, int32_t& count, int radix) {
    checkRadix(radix, u"String::parseInt64Prefix");
    return readSigned(text, count, radix, uint64_t(std::numeric_limits<int64_t>::max()));
}

int32_t String::toInt(const String& text, int radix) {
    int32_t count = 0;
    const int32_t value = parseIntPrefix(text, count, radix);
    requireWhole(text, count);
    return value;
}

uint32_t String::toUInt(const String& text, int radix) {
    int32_t count = 0;
    const uint32_t value = parseDigits(text, count, radix);
    requireWhole(text, count);
    return value;
}

int64_t String::toInt64(const String& text, int radix) {
    int32_t count = 0;
    const int64_t value = parseInt64Prefix(text, count, radix);
    requireWhole(text, count);
    return value;
}

uint64_t String::toUInt64(const String& text, int radix) {
    int32_t count = 0;
    const uint64_t value = parseDigits64(text, count, radix);
    requireWhole(text, count);
    return value;
}

int32_t String::toIntOr(const String& text, int32_t defaultValue, int radix) {
    try {
        return toInt(text, radix);
    } catch (const CException&) {
        return defaultValue;
    }
}

double String::toDouble(const String& text) {
    const std::u32string chars = codepoints::of(text);
    if (!chars.empty() && (chars[0] == ' ' || chars[0] == '\t')) doubleError();

    // The longest prefix of the form [sign] digits [. digits] [(e|E|d|D) [sign] digits].
    std::string number;
    size_t i = 0;
    const size_t n = chars.size();
    auto isDigit = [&](size_t k) { return k < n && chars[k] >= '0' && chars[k] <= '9'; };
    if (i < n && (chars[i] == '-' || chars[i] == '+')) number.push_back(char(chars[i++]));
    int mantissaDigits = 0;
    while (isDigit(i)) number.push_back(char(chars[i++])), ++mantissaDigits;
    if (i < n && chars[i] == '.') {
        number.push_back('.');
        ++i;
        while (isDigit(i)) number.push_back(char(chars[i++])), ++mantissaDigits;
    }
    if (mantissaDigits == 0) doubleError();
    if (i < n && (chars[i] == 'e' || chars[i] == 'E' || chars[i] == 'd' || chars[i] == 'D')) {
        std::string exponent = "e";
        ++i;
        if (i < n && (chars[i] == '-' || chars[i] == '+')) exponent.push_back(char(chars[i++]));
        bool exponentDigits = false;
        while (isDigit(i)) exponent.push_back(char(chars[i++])), exponentDigits = true;
        // The letter and its sign count even without digits; they add nothing to the value then.
        if (exponentDigits) number += exponent;
    }
    if (i != n) doubleError();
    return strtod_l(number.c_str(), nullptr, cLocale());
}

String String::fromInt(int32_t value) { return fromInt64(value); }

String String::fromInt64(int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return String::copyFromLatin1(buffer, int(result.ptr - buffer));
}

String String::fromDouble(double value) {
    return formatDouble("%g", value);
}

String formatDouble(const char* format, double value) {
    char buffer[64];
    const locale_t previous = uselocale(cLocale());
    int n = std::snprintf(buffer, sizeof buffer, format, value);
    uselocale(previous);
    if (n < 0) n = 0;
    if (n >= int(sizeof buffer)) {
        std::string large(size_t(n) + 1, '\0');
        const locale_t again = uselocale(cLocale());
        std::snprintf(large.data(), large.size(), format, value);
        uselocale(again);
        return String::copyFromLatin1(large.data(), n);
    }
    return String::copyFromLatin1(buffer, n);
}

}  // namespace vesk
