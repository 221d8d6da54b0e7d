// printf-like formatting with typed pushes: each argument is matched against its field at run time.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk {

class CStringFormat : public CObject {
public:
    // Widths and precisions above this raise: format texts come from language files.
    static constexpr int kMaxFieldSize = 4096;

    explicit CStringFormat(const String& format);

    void doInt(int64_t value, bool isSigned);
    void doDouble(double value);
    void doChar(uint32_t code);
    void doString(const String& text);

    CStringFormat& operator%(const String& text) {
        doString(text);
        return *this;
    }
    CStringFormat& operator%(const char16_t* text) {
        doString(String(text));
        return *this;
    }
    // Integers of every width: sign-extended for signed types, zero-extended for unsigned ones.
    template <class T, class = std::enable_if_t<std::is_integral_v<T>>>
    CStringFormat& operator%(T value) {
        if constexpr (std::is_same_v<T, bool>)
            doInt(value ? 1 : 0, true);
        else if constexpr (std::is_signed_v<T>)
            doInt(int64_t(value), true);
        else
            doInt(int64_t(uint64_t(value)), false);
        return *this;
    }
    CStringFormat& operator%(double value) {
        doDouble(value);
        return *this;
    }

    // The result; raises CInvalidObjectStateError while a field or a "*" argument is still open.
    String toString() const override;

private:
    enum Kind { kNone = 0, kInteger = 1, kFloat = 2, kCharacter = 3, kString = 4 };

    void goToNextFormatField();
    [[noreturn]] void mismatch(const char16_t* method) const;
    [[noreturn]] void pendingArgument(const char16_t* method) const;
    [[noreturn]] void invalid(const char16_t* method, const char16_t* what) const;
    void formatInteger(int64_t value, bool isSigned);
    // The field as the C library's formatter reads it, with the conversion letter c.
    std::string fieldSpec(char c) const;
    void appendBytes(const char* text, int length);

    String m_formatText;
    std::u32string m_format;
    size_t m_position = 0;  // npos once no field is left
    std::u32string m_result;
    Kind m_kind = kNone;
    char32_t m_conversion = 0;
    int m_width = -1;
    int m_precision = -1;
    bool m_widthFromArgument = false;
    bool m_precisionFromArgument = false;
    bool m_zero = false, m_minus = false, m_hash = false, m_plus = false, m_space = false;
    std::string m_fieldText;
    std::string m_scratch;  // grown, never shrunk
};

}  // namespace vesk
