#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/String.h"
#include "vesk/StringFormat.h"
#include "vesk/StringLocalizer.h"

using namespace vesk;

namespace {

struct Signed {
    int64_t v;
};
struct Unsigned {
    uint64_t v;
};
struct Char {
    uint32_t v;
};
using Push = std::variant<Signed, Unsigned, double, const char*, Char>;

void push(CStringFormat& f, const Push& p) {
    if (auto* s = std::get_if<Signed>(&p)) f.doInt(s->v, true);
    else if (auto* u = std::get_if<Unsigned>(&p)) f.doInt(int64_t(u->v), false);
    else if (auto* d = std::get_if<double>(&p)) f.doDouble(*d);
    else if (auto* c = std::get_if<Char>(&p)) f.doChar(c->v);
    else f.doString(String::fromStdString(std::get<const char*>(p)));
}

std::string format(const char* text, const std::vector<Push>& pushes) {
    CStringFormat f(String::fromStdString(text));
    for (const Push& p : pushes) push(f, p);
    return f.toString().toStdString();
}

// Switches the process to a German locale (decimal comma) for one test.
class GermanLocale {
public:
    GermanLocale() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        m_saved = current ? current : "C";
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    bool active() const { return m_active; }

private:
    std::string m_saved;
    bool m_active = false;
};

}  // namespace

TEST(StringFormat, FieldsAndFlags) {
    struct Case {
        const char* format;
        std::vector<Push> pushes;
        const char* expected;
    };
    const Case cases[] = {
        {"no fields here", {}, "no fields here"},
        {"100%% sure, %d%%", {Signed{5}}, "100% sure, 5%"},
        {"[%5d]", {Signed{42}}, "[   42]"},
        {"[%-5d]", {Signed{42}}, "[42   ]"},
        {"[%05d]", {Signed{42}}, "[00042]"},
        {"[%05d]", {Signed{-42}}, "[-00042]"},
        {"[%+d]", {Signed{7}}, "[+7]"},
        {"[% d]", {Signed{7}}, "[ 7]"},
        {"[%+d]", {Signed{-7}}, "[-7]"},
        {"%#x %#X", {Signed{255}, Signed{255}}, "0xff 0XFF"},
        {"%#o", {Signed{8}}, "010"},
        {"[%.0d]", {Signed{0}}, "[]"},
        {"[%.3d]", {Signed{7}}, "[007]"},
        {"%u", {Signed{-1}}, "-1"},
        {"%u", {Unsigned{4294967295u}}, "4294967295"},
        {"%x", {Signed{-1}}, "ffffffffffffffff"},
        {"%X", {Unsigned{0xBEEF}}, "BEEF"},
        {"%d", {Signed{std::numeric_limits<int64_t>::min()}}, "-9223372036854775808"},
        {"%d", {Unsigned{std::numeric_limits<uint64_t>::max()}}, "18446744073709551615"},
        {"%lld %I64d %hhd %zu %ld", {Signed{1}, Signed{2}, Signed{3}, Signed{4}, Signed{5}}, "1 2 3 4 5"},
        {"[%*d]", {Signed{5}, Signed{42}}, "[   42]"},
        {"[%*d]", {Signed{-3}, Signed{42}}, "[42]"},
        {"[%.*d]", {Signed{4}, Signed{42}}, "[0042]"},
        {"[%5.2s]", {"abcdef"}, "[ab]"},
        {"[%.*s]", {Signed{2}, "abcdef"}, "[ab]"},
        {"[%-6s]", {"ab"}, "[ab    ]"},
        {"[%06s]", {"ab"}, "[0000ab]"},
        {"[%3s]", {"abcdef"}, "[abcdef]"},
        {"%s und %s", {"a", "b"}, "a und b"},
        {"%s", {"\xC3\xA9t\xC3\xA9"}, "\xC3\xA9t\xC3\xA9"},
        {"[%c%3c]", {Char{'A'}, Char{'b'}}, "[A  b]"},
        {"%c|%c", {Char{0xE9}, Char{0x20AC}}, "\xC3\xA9|\xE2\x82\xAC"},
        {"[%-3c]", {Char{0x20AC}}, "[\xE2\x82\xAC  ]"},
        {"%d", {Char{'A'}}, "65"},
        {"%f", {Signed{3}}, "3.000000"},
        {"%.1f", {Unsigned{std::numeric_limits<uint64_t>::max()}}, "18446744073709551616.0"},
        {"%.2f|%g|%e", {1.5, 0.1, 12345.678}, "1.50|0.1|1.234568e+04"},
        {"[%8.3f]", {3.14159}, "[   3.142]"},
        {"[%-8.1E]", {-2.5}, "[-2.5E+00]"},
        {"%g", {1e20}, "1e+20"},
        {"%G", {1e-20}, "1E-20"},
        {"%c", {Signed{'x'}}, "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(format(c.format, c.pushes), c.expected) << c.format;
}

TEST(StringFormat, OperatorPushesChain) {
    CStringFormat f(String(u"%s has %d items (%.1f%%), flag %d, code %u"));
    f % String(u"list") % 3 % 37.5 % true % uint8_t(200);
    EXPECT_EQ(f.toString().toStdString(), "list has 3 items (37.5%), flag 1, code 200");
    CStringFormat g(String(u"%d"));
    g % int8_t(-1);
    EXPECT_EQ(g.toString().toStdString(), "-1");
}

TEST(StringFormat, BadFormatsAndPushesRaise) {
    struct Case {
        const char* format;
        std::vector<Push> pushes;  // the last push raises; none: the constructor raises
        const char* method;
        const char* description;
    };
    const Case cases[] = {
        {"%y", {}, "CStringFormat::goToNextFormatField", "invalid format string in '%y'"},
        {"a %I32d", {}, "CStringFormat::goToNextFormatField", "invalid format string in 'a %I32d'"},
        {"trailing %", {}, "CStringFormat::goToNextFormatField", "invalid format string in 'trailing %'"},
        {"%-+0 #-d", {}, "CStringFormat::goToNextFormatField", "too many field flags specified in '%-+0 #-d'"},
        {"%5000d", {}, "CStringFormat::goToNextFormatField", "field width or precision too large in '%5000d'"},
        {"%.99999999999f", {}, "CStringFormat::goToNextFormatField",
         "field width or precision too large in '%.99999999999f'"},
        {"%*d", {Signed{4097}}, "CStringFormat::doInt", "field width or precision too large in '%*d'"},
        {"%.*f", {Unsigned{1ull << 40}}, "CStringFormat::doInt", "field width or precision too large in '%.*f'"},
        {"%d", {1.5}, "CStringFormat::doDouble", "argument does not match the field's format specification for '%d'"},
        {"%s", {Signed{1}}, "CStringFormat::doInt", "argument does not match the field's format specification for '%s'"},
        {"%d", {"x"}, "CStringFormat::doString", "argument does not match the field's format specification for '%d'"},
        {"%f", {Char{'x'}}, "CStringFormat::doChar", "argument does not match the field's format specification for '%f'"},
        {"done", {Signed{1}}, "CStringFormat::doInt", "argument does not match the field's format specification for 'done'"},
        {"%d", {Signed{1}, Signed{2}}, "CStringFormat::doInt",
         "argument does not match the field's format specification for '%d'"},
        {"%*f", {1.0}, "CStringFormat::doDouble", "expected integer value (field width) in '%*f'"},
        {"%.*s", {"x"}, "CStringFormat::doString", "expected integer value (field precision) in '%.*s'"},
    };
    for (const Case& c : cases) {
        try {
            CStringFormat f(String::fromStdString(c.format));
            for (const Push& p : c.pushes) push(f, p);
            ADD_FAILURE() << c.format << ": nothing raised";
        } catch (const CInvalidArgError& e) {
            EXPECT_EQ(e.getMethodName().toStdString(), c.method) << c.format;
            EXPECT_EQ(e.getArgumentDesc().toStdString(), c.description) << c.format;
        }
    }
}

TEST(StringFormat, ResultBeforeLastFieldRaises) {
    CStringFormat open(String(u"%d and %d"));
    open.doInt(1, true);
    EXPECT_THROW(open.toString(), CInvalidObjectStateError);
    CStringFormat width(String(u"%*d"));
    width.doInt(3, true);
    try {
        width.toString();
        ADD_FAILURE() << "a pending width argument went unnoticed";
    } catch (const CInvalidObjectStateError& e) {
        EXPECT_EQ(e.getReason().toStdString(), "CStringFormat: not all parameters have been pushed in yet.");
    }
    width.doInt(7, true);
    EXPECT_EQ(width.toString().toStdString(), "  7");
}

TEST(NumberText, IntegersParse) {
    struct Case {
        const char* text;
        int radix;
        int64_t expected;
    };
    const Case ints[] = {{"ff", 16, 255},           {"FF", 16, 255},           {"+7", 10, 7},
                         {"-0", 10, 0},             {"z", 36, 35},             {"101", 2, 5},
                         {"2147483647", 10, 2147483647}, {"-2147483648", 10, -2147483648LL}};
    for (const Case& c : ints) EXPECT_EQ(String::toInt(String::fromStdString(c.text), c.radix), c.expected) << c.text;

    const Case wide[] = {{"9223372036854775807", 10, std::numeric_limits<int64_t>::max()},
                         {"-9223372036854775808", 10, std::numeric_limits<int64_t>::min()},
                         {"-7fffffffffffffff", 16, -std::numeric_limits<int64_t>::max()}};
    for (const Case& c : wide)
        EXPECT_EQ(String::toInt64(String::fromStdString(c.text), c.radix), c.expected) << c.text;

    EXPECT_EQ(String::toUInt(String(u"4294967295"), 10), 4294967295u);
    EXPECT_EQ(String::toUInt64(String(u"18446744073709551615"), 10), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(String::toUInt64(String(u"ffffffffffffffff"), 16), std::numeric_limits<uint64_t>::max());
}

TEST(NumberText, BadOrOverflowingIntegersRaise) {
    enum Form { kInt, kUInt, kInt64, kUInt64 };
    struct Case {
        Form form;
        const char* text;
    };
    const Case cases[] = {
        {kInt, "12a"},  {kInt, ""},     {kInt, "-"},         {kInt, " 1"},         {kInt, "1 "},
        {kInt, "+-1"},  {kInt, "1.0"},  {kInt, "4294967296"}, {kInt, "2147483648"}, {kInt, "-2147483649"},
        {kInt, "99999999999999999999999"}, {kUInt, "4294967296"}, {kUInt, "-1"}, {kUInt, "+1"},
        {kInt64, "9223372036854775808"}, {kInt64, "-9223372036854775809"}, {kUInt64, "18446744073709551616"},
        {kUInt64, "-0"},
    };
    for (const Case& c : cases) {
        const String text = String::fromStdString(c.text);
        try {
            switch (c.form) {
                case kInt: String::toInt(text, 10); break;
                case kUInt: String::toUInt(text, 10); break;
                case kInt64: String::toInt64(text, 10); break;
                case kUInt64: String::toUInt64(text, 10); break;
            }
            ADD_FAILURE() << "'" << c.text << "' parsed";
        } catch (const CParseError& e) {
            EXPECT_EQ(e.getText().toStdString(), "Error parsing integer.") << c.text;
        }
    }
    EXPECT_THROW(String::toInt(String(u"1"), 1), CInvalidArgError);
    EXPECT_THROW(String::toInt(String(u"1"), 37), CInvalidArgError);
}

TEST(NumberText, PrefixFormsCountWhatTheyRead) {
    int32_t count = 0;
    EXPECT_EQ(String::parseIntPrefix(String(u"-12ab"), count, 10), -12);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(String::parseInt64Prefix(String(u"+9000000000 s"), count, 10), 9000000000LL);
    EXPECT_EQ(count, 11);
    EXPECT_EQ(String::parseDigits(String(u"7f!"), count, 16), 127u);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(String::parseDigits64(String(u"0777"), count, 8), 511u);
    EXPECT_EQ(count, 4);
    EXPECT_THROW(String::parseDigits(String(u"!1"), count, 10), CParseError);
    EXPECT_THROW(String::parseDigits(String(u"+1"), count, 10), CParseError);
    EXPECT_THROW(String::parseDigits(String(u"42949672950x"), count, 10), CParseError);

    EXPECT_EQ(String::toIntOr(String(u"12"), 5, 10), 12);
    EXPECT_EQ(String::toIntOr(String(u"x"), 5, 10), 5);
    EXPECT_EQ(String::toIntOr(String(u"4294967296"), 1, 10), 1);
    EXPECT_EQ(String::toIntOr(String(), -1, 10), -1);
}

TEST(NumberText, DoublesParse) {
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {{"1.5", 1.5},  {".5", 0.5},     {"5.", 5.0},      {"1e", 1.0},      {"1e+", 1.0},
                          {"-2.5e3", -2500}, {"+3", 3.0}, {"1d2", 100.0},   {"1E-2", 0.01},   {"0", 0.0},
                          {"007.25", 7.25}, {"-0.0", -0.0}, {"1e400", HUGE_VAL}};
    for (const Case& c : cases) EXPECT_EQ(String::toDouble(String::fromStdString(c.text)), c.expected) << c.text;

    const char* bad[] = {" 1", "\t1", ".", "", "-", "+", "1,5", "1.5x", "inf", "nan", "0x10", "e5", "1e5.0", "--1"};
    for (const char* text : bad) {
        try {
            String::toDouble(String::fromStdString(text));
            ADD_FAILURE() << "'" << text << "' parsed";
        } catch (const CParseError& e) {
            EXPECT_EQ(e.getText().toStdString(), "Error parsing floating point value.") << text;
        }
    }
}

TEST(NumberText, NumbersPrint) {
    struct IntCase {
        int64_t value;
        const char* expected;
    };
    for (const IntCase& c : {IntCase{0, "0"}, IntCase{-42, "-42"}, IntCase{2147483647, "2147483647"},
                             IntCase{-2147483648LL, "-2147483648"}})
        EXPECT_EQ(String::fromInt(int32_t(c.value)).toStdString(), c.expected);
    EXPECT_EQ(String::fromInt64(std::numeric_limits<int64_t>::min()).toStdString(), "-9223372036854775808");

    struct DoubleCase {
        double value;
        const char* expected;
    };
    for (const DoubleCase& c : {DoubleCase{1.5, "1.5"}, DoubleCase{0.1, "0.1"}, DoubleCase{1e20, "1e+20"},
                                DoubleCase{123456789.0, "1.23457e+08"}, DoubleCase{-0.0, "-0"},
                                DoubleCase{100000.0, "100000"}, DoubleCase{1e-5, "1e-05"}})
        EXPECT_EQ(String::fromDouble(c.value).toStdString(), c.expected);
}

TEST(NumberText, GermanLocaleChangesNothing) {
    GermanLocale german;
    if (!german.active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed (setup.sh installs it)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    EXPECT_EQ(String::toDouble(String(u"1.5")), 1.5);
    EXPECT_EQ(String::toDouble(String(u"-2.25e1")), -22.5);
    EXPECT_THROW(String::toDouble(String(u"1,5")), CParseError);
    EXPECT_EQ(String::fromDouble(1.5).toStdString(), "1.5");
    EXPECT_EQ(String::fromDouble(1234567.0).toStdString(), "1.23457e+06");
    EXPECT_EQ(String::toInt(String(u"-1234"), 10), -1234);
    EXPECT_EQ(String::fromInt(-1234567).toStdString(), "-1234567");
    EXPECT_EQ(format("%.2f %g %e %d", {1.5, 0.25, 2.5, Signed{1000000}}), "1.50 0.25 2.500000e+00 1000000");
}

TEST(NumberText, DoubleErrorTextIsLocalized) {
    P<IStringLocalizer> localizer = getGlobal<IStringLocalizer>();
    localizer->setText(String(u"vesk.CDouble.parseError"), String(u"Keine Zahl."));
    try {
        String::toDouble(String(u"x"));
        ADD_FAILURE() << "parsed";
    } catch (const CParseError& e) {
        EXPECT_EQ(e.getText().toStdString(), "Keine Zahl.");
    }
    localizer->clear();
}
