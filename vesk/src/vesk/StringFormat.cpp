#include "vesk/StringFormat.h"

#include <cstdio>
#include <locale.h>

#include "vesk/CodePoints.h"
#include "vesk/Exception.h"
#include "vesk/NumberConversion.h"

namespace vesk {

namespace {
constexpr size_t kEnd = std::u32string::npos;

bool isFlag(char32_t c) { return c == '-' || c == '+' || c == '0' || c == ' ' || c == '#'; }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }
}  // namespace

CStringFormat::CStringFormat(const String& format) : m_formatText(format), m_format(codepoints::of(format)) {
    goToNextFormatField();
}

void CStringFormat::invalid(const char16_t* method, const char16_t* what) const {
    throw CInvalidArgError(String(what) + String(u"'") + m_formatText + String(u"'"), String(method), nullptr,
                           &typeid(CStringFormat));
}

void CStringFormat::mismatch(const char16_t* method) const {
    invalid(method, u"argument does not match the field's format specification for ");
}

void CStringFormat::pendingArgument(const char16_t* method) const {
    invalid(method, m_widthFromArgument ? u"expected integer value (field width) in "
                                        : u"expected integer value (field precision) in ");
}

void CStringFormat::goToNextFormatField() {
    if (m_position == kEnd) return;
    m_kind = kNone;
    m_conversion = 0;
    m_width = -1;
    m_precision = -1;
    m_widthFromArgument = m_precisionFromArgument = false;
    m_zero = m_minus = m_hash = m_plus = m_space = false;
    m_fieldText = "%";

    size_t percent = m_format.find(U'%', m_position);
    while (percent != kEnd && percent + 1 < m_format.size() && m_format[percent + 1] == U'%') {
        m_result.append(m_format, m_position, percent - m_position);
        m_result.push_back(U'%');
        m_position = percent + 2;
        percent = m_format.find(U'%', m_position);
    }
    if (percent == kEnd) {
        m_result.append(m_format, m_position, kEnd);
        m_position = kEnd;
        return;
    }
    m_result.append(m_format, m_position, percent - m_position);

    const char16_t* const method = u"CStringFormat::goToNextFormatField";
    size_t i = percent + 1;
    auto at = [&](size_t k) -> char32_t { return k < m_format.size() ? m_format[k] : 0; };

    for (; isFlag(at(i)); ++i) {
        if (m_fieldText.size() >= 6) invalid(method, u"too many field flags specified in ");
        const char32_t c = at(i);
        m_fieldText.push_back(char(c));
        if (c == '-') m_minus = true;
        else if (c == '+') m_plus = true;
        else if (c == '0') m_zero = true;
        else if (c == ' ') m_space = true;
        else m_hash = true;
    }
    // A size from the text is capped, so a language file cannot make the formatter allocate without bound.
    auto readNumber = [&]() {
        int value = 0;
        for (; isDigit(at(i)); ++i) {
            value = value * 10 + int(at(i) - '0');
            if (value > kMaxFieldSize) invalid(method, u"field width or precision too large in ");
        }
        return value;
    };
    if (at(i) == '*') {
        m_widthFromArgument = true;
        ++i;
    } else if (isDigit(at(i))) {
        m_width = readNumber();
    }
    if (at(i) == '.') {
        ++i;
        if (at(i) == '*') {
            m_precisionFromArgument = true;
            ++i;
        } else {
            m_precision = readNumber();
        }
    }
    switch (at(i)) {
        case 'l':
            ++i;
            if (at(i) == 'l') ++i;
            break;
        case 'h':
            ++i;
            if (at(i) == 'h') ++i;
            break;
        case 'L':
        case 'j':
        case 't':
        case 'z':
            ++i;
            break;
        case 'I':
            if (at(i + 1) != '6' || at(i + 2) != '4') invalid(method, u"invalid format string in ");
            i += 3;
            break;
        default:
            break;
    }
    const char32_t c = at(i);
    switch (c) {
        case 'c':
        case 'C':
            m_kind = kCharacter;
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
            m_kind = kFloat;
            break;
        case 's':
        case 'S':
            m_kind = kString;
            break;
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            m_kind = kInteger;
            break;
        default:
            invalid(method, u"invalid format string in ");
    }
    m_conversion = c;
    m_position = i + 1;
}

void CStringFormat::doInt(int64_t value, bool isSigned) {
    if (m_widthFromArgument || m_precisionFromArgument) {
        int size = 0;
        if (!(isSigned && value < 0)) {
            if (uint64_t(value) > uint64_t(kMaxFieldSize))
                invalid(u"CStringFormat::doInt", u"field width or precision too large in ");
            size = int(value);
        }
        if (m_widthFromArgument) {
            m_width = size;
            m_widthFromArgument = false;
        } else {
            m_precision = size;
            m_precisionFromArgument = false;
        }
        return;
    }
    switch (m_kind) {
        case kFloat:
            doDouble(isSigned ? double(value) : double(uint64_t(value)));
            return;
        case kCharacter:
            doChar(uint32_t(uint64_t(value)));
            return;
        case kInteger:
            formatInteger(value, isSigned);
            goToNextFormatField();
            return;
        default:
            mismatch(u"CStringFormat::doInt");
    }
}

void CStringFormat::formatInteger(int64_t value, bool isSigned) {
    const char32_t conv = m_conversion;
    const bool unsignedConversion = conv == 'x' || conv == 'X' || conv == 'o';
    const bool signedValue = isSigned && !unsignedConversion;
    const bool negative = signedValue && value < 0;
    const uint64_t magnitude = negative ? 0 - uint64_t(value) : uint64_t(value);
    const unsigned radix = (conv == 'x' || conv == 'X') ? 16 : conv == 'o' ? 8 : 10;

    int digits = 0;
    for (uint64_t v = magnitude; v != 0; v /= radix) ++digits;
    int digitCount = m_precision < 0 ? (digits < 1 ? 1 : digits) : (digits < m_precision ? m_precision : digits);
    int positions = digitCount;
    if (m_hash) positions += radix == 16 ? 2 : radix == 8 ? 1 : 0;

    int leftFill = 0, rightFill = 0;
    if (m_width >= 0 && positions < m_width) {
        if (m_minus) {
            rightFill = m_width - positions;
        } else if (m_zero) {
            digitCount = m_width;
        } else {
            leftFill = m_width - positions;
        }
    }

    m_scratch.clear();
    m_scratch.reserve(size_t(leftFill + rightFill + digitCount + 4));
    m_scratch.append(size_t(leftFill), ' ');
    const bool signedConversion = conv == 'd' || conv == 'i' || (conv == 'u' && isSigned);
    if (signedConversion) {
        if (negative) m_scratch.push_back('-');
        else if (m_plus) m_scratch.push_back('+');
        else if (m_space) m_scratch.push_back(' ');
    }
    if (m_hash && radix == 16) m_scratch += conv == 'X' ? "0X" : "0x";
    if (m_hash && radix == 8) m_scratch.push_back('0');
    const char* alphabet = conv == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    char text[64];
    int n = 0;
    for (uint64_t v = magnitude; v != 0; v /= radix) text[n++] = alphabet[v % radix];
    m_scratch.append(size_t(digitCount - n), '0');
    while (n > 0) m_scratch.push_back(text[--n]);
    m_scratch.append(size_t(rightFill), ' ');
    appendBytes(m_scratch.data(), int(m_scratch.size()));
}

std::string CStringFormat::fieldSpec(char c) const {
    std::string spec = m_fieldText;
    if (m_width >= 0) spec += std::to_string(m_width);
    if (m_precision >= 0) spec += "." + std::to_string(m_precision);
    spec.push_back(c);
    return spec;
}

void CStringFormat::appendBytes(const char* text, int length) {
    for (int k = 0; k < length; ++k) m_result.push_back(char32_t(uint8_t(text[k])));
}

void CStringFormat::doDouble(double value) {
    if (m_widthFromArgument || m_precisionFromArgument) pendingArgument(u"CStringFormat::doDouble");
    if (m_kind != kFloat) mismatch(u"CStringFormat::doDouble");
    const std::string spec = fieldSpec(char(m_conversion));
    // Numbers in the "C" locale: stored and displayed texts must read back the same everywhere.
    const locale_t previous = uselocale(cLocale());
    int n = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (n > 0) {
        if (m_scratch.size() < size_t(n) + 1) m_scratch.resize(size_t(n) + 1);
        std::snprintf(m_scratch.data(), m_scratch.size(), spec.c_str(), value);
    }
    uselocale(previous);
    if (n > 0) appendBytes(m_scratch.data(), n);
    goToNextFormatField();
}

void CStringFormat::doChar(uint32_t code) {
    if (m_kind == kInteger || m_widthFromArgument || m_precisionFromArgument) {
        doInt(int64_t(code), true);
        return;
    }
    if (m_kind != kCharacter) mismatch(u"CStringFormat::doChar");
    if (code > 127) {
        m_kind = kString;
        const char32_t c = char32_t(code);
        doString(codepoints::toString(std::u32string_view(&c, 1)));
        return;
    }
    // An ASCII character through the C formatter; a zero code still yields its one character.
    const std::string spec = fieldSpec('c');
    const int n = std::snprintf(nullptr, 0, spec.c_str(), int(code));
    if (n > 0) {
        if (m_scratch.size() < size_t(n) + 1) m_scratch.resize(size_t(n) + 1);
        std::snprintf(m_scratch.data(), m_scratch.size(), spec.c_str(), int(code));
        appendBytes(m_scratch.data(), n);
    }
    goToNextFormatField();
}

void CStringFormat::doString(const String& text) {
    if (m_widthFromArgument || m_precisionFromArgument) pendingArgument(u"CStringFormat::doString");
    if (m_kind != kString) mismatch(u"CStringFormat::doString");
    std::u32string chars = codepoints::of(text);
    size_t fill = 0;
    if (m_precision >= 0 && size_t(m_precision) < chars.size()) {
        chars.resize(size_t(m_precision));
    } else if (m_width >= 0 && size_t(m_width) > chars.size()) {
        fill = size_t(m_width) - chars.size();
    }
    const char32_t fillChar = m_zero ? U'0' : U' ';
    if (m_minus) {
        m_result += chars;
        m_result.append(fill, fillChar);
    } else {
        m_result.append(fill, fillChar);
        m_result += chars;
    }
    goToNextFormatField();
}

String CStringFormat::toString() const {
    if (m_kind != kNone || m_widthFromArgument || m_precisionFromArgument)
        throw CInvalidObjectStateError(String(u"CStringFormat: not all parameters have been pushed in yet."), nullptr,
                                       &typeid(CStringFormat));
    return codepoints::toString(m_result);
}

}  // namespace vesk
