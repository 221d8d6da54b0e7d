// The XML, number, duration, wildcard, Base64 and path helpers, as tables.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include <wx/mstream.h>

#include "vesk/Exception.h"
#include "vesk/win32/SystemInformation.h"
#include "wxutil/Utils.h"
#include "wxutil_test_support.h"

using namespace wxutil;

namespace {

// A system information with a chosen DPI, put into the global service so that scaleByDPI can be
// tested at several resolutions on one machine.
class CFixedDpi : public vesk::win32::CSystemInformation {
public:
    explicit CFixedDpi(int32_t dpi) : m_dpi(dpi) {}
    int32_t getDpi() override { return m_dpi; }

private:
    int32_t m_dpi;
};

// Converts to UTF-8 so results compare with plain literals and print readably when a check fails.
std::string s(const wxString& text) { return text.utf8_string(); }

}  // namespace

TEST(XmlHelpers, ReadWithDefaultsAndWriteTheProgramsForms) {
    wxXmlNode node(wxXML_ELEMENT_NODE, "item");
    node.AddAttribute("upper", "TRUE");
    node.AddAttribute("one", "1");
    node.AddAttribute("yes", "yes");
    node.AddAttribute("digits", "42px");
    node.AddAttribute("letters", "px");
    node.AddAttribute("huge", "99999999999");
    node.AddAttribute("tiny", "-99999999999");
    node.AddAttribute("blank", "  -7");
    node.AddAttribute("half", "0.5");
    node.AddAttribute("bad", "0,5");

    const struct {
        const char* name;
        bool defaultValue, expected;
    } bools[] = {{"upper", false, true}, {"one", true, false}, {"yes", true, false}, {"absent", true, true}};
    for (const auto& c : bools) EXPECT_EQ(getXmlBoolProperty(&node, c.name, c.defaultValue), c.expected) << c.name;

    const struct {
        const char* name;
        int expected;
    } ints[] = {{"digits", 42}, {"letters", 0}, {"absent", 17}, {"huge", INT_MAX}, {"tiny", INT_MIN}, {"blank", -7}};
    for (const auto& c : ints) EXPECT_EQ(getXmlIntProperty(&node, c.name, 17), c.expected) << c.name;

    EXPECT_DOUBLE_EQ(getXmlDoubleProperty(&node, "half", 1.0), 0.5);
    EXPECT_DOUBLE_EQ(getXmlDoubleProperty(&node, "absent", 2.25), 2.25);
    // Unlike the integer reader, this one throws on malformed text, here a decimal comma, and
    // doesn't fall back to the default.
    EXPECT_THROW(getXmlDoubleProperty(&node, "bad", 1.0), vesk::CParseError);
    EXPECT_EQ(s(getXmlProperty(&node, "absent", "d")), "d");

    // Setting an empty value removes the attribute.
    setXmlProperty(&node, "one", "");
    EXPECT_FALSE(node.HasAttribute("one"));
    setXmlBoolProperty(&node, "flag", true);
    setXmlIntProperty(&node, "count", -3);
    EXPECT_EQ(s(node.GetAttribute("flag")), "true");
    EXPECT_EQ(s(node.GetAttribute("count")), "-3");

    wxXmlNode* a = appendXmlChild(&node, new wxXmlNode(wxXML_ELEMENT_NODE, "a"));
    // A text node that shares the name "a": the searches below must pass over it, because they
    // return elements only.
    appendXmlChild(&node, new wxXmlNode(wxXML_TEXT_NODE, "a", "text"));
    wxXmlNode* b = appendXmlChild(&node, new wxXmlNode(wxXML_ELEMENT_NODE, "b"));
    wxXmlNode* a2 = appendXmlChild(&node, new wxXmlNode(wxXML_ELEMENT_NODE, "a"));
    EXPECT_EQ(findXmlChild(&node, "a"), a);
    EXPECT_EQ(findXmlChild(&node, "c"), nullptr);
    // Starts with an entry to show that findXmlChildren appends to the vector and doesn't clear
    // it; the matches follow in document order.
    std::vector<wxXmlNode*> found{b};
    findXmlChildren(&node, "a", found);
    EXPECT_EQ(found, (std::vector<wxXmlNode*>{b, a, a2}));
    found.clear();
    // An empty name matches each element child: a, b and the second a, but not the text node.
    findXmlChildren(&node, "", found);
    EXPECT_EQ(found.size(), 3u);
}

TEST(Formatting, NumbersDurationsWildcardsAndSplits) {
    vesk::P<vesk::ISystemInformation> saved = vesk::getGlobal<vesk::ISystemInformation>();
    const struct {
        int dpi, pixels, expected;
    } scales[] = {{144, 100, 150}, {120, 7, 8}, {96, 33, 33}, {120, -7, -8}};
    for (const auto& c : scales) {
        vesk::getGlobal<vesk::ISystemInformation>() = vesk::create<CFixedDpi>(c.dpi);
        EXPECT_EQ(scaleByDPI(c.pixels), c.expected) << c.dpi << " " << c.pixels;
    }
    vesk::getGlobal<vesk::ISystemInformation>() = saved;

    const struct {
        int seconds;
        const char* expected;
    } durations[] = {{0, "00:00"}, {59, "00:59"}, {75, "01:15"}, {3600, "01:00:00"}, {3725, "01:02:05"}, {-5, "00:-5"}};
    for (const auto& c : durations) EXPECT_EQ(s(formatDuration(c.seconds)), c.expected) << c.seconds;

    wxArrayString extensions;
    EXPECT_EQ(s(makeWildcard(extensions)), "");
    extensions.Add(".png");
    EXPECT_EQ(s(makeWildcard(extensions)), "*.png");
    extensions.Add(".jpg");
    EXPECT_EQ(s(makeWildcard(extensions)), "*.png;*.jpg");

    // Copied into a string because later setlocale calls may overwrite the text the pointer refers
    // to.
    std::string saved_locale = setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // setlocale returns null for a locale that isn't installed; the test then fails visibly
        // instead of passing without having tried the decimal comma.
        if (!setlocale(LC_ALL, locale)) {
            ADD_FAILURE() << locale << " is not installed";
            continue;
        }
        // Conversion to and from text uses a point in both locales, whereas decimalSeparator
        // follows the current one.
        EXPECT_EQ(s(doubleToString(0.5)), "0.500000") << locale;
        EXPECT_EQ(s(decimalSeparator()), std::string(locale) == "C" ? "." : ",");
        EXPECT_DOUBLE_EQ(stringToDouble("1.5", 9.0), 1.5) << locale;
    }
    setlocale(LC_ALL, saved_locale.c_str());
    EXPECT_DOUBLE_EQ(stringToDouble("", 9.0), 9.0);
    EXPECT_DOUBLE_EQ(stringToDouble("x", 9.0), 9.0);
    EXPECT_EQ(stringToLong("12", 3), 12);
    // Trailing text makes the whole string invalid here, so the default 3 comes back, where
    // getXmlIntProperty would keep the leading digits.
    EXPECT_EQ(stringToLong("12a", 3), 3);
    EXPECT_EQ(s(intToString(-4)), "-4");

    wxArrayString parts;
    // Shows that splitString replaces the old contents: the tokens a, b, an empty one and c make
    // four, and a kept entry would make five.
    parts.Add("old");
    splitString("a;b;;c", parts, ";");  // the tokenizer's default mode keeps the empty token
    EXPECT_EQ(parts.size(), 4u);
    // Each entry ends with a zero character and an empty entry ends the list. A null list, tried
    // below, just empties the output.
    const wchar_t list[] = L"one\0two\0\0";
    splitMultiString(list, parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(s(parts[1]), "two");
    splitMultiString(nullptr, parts);
    EXPECT_TRUE(parts.empty());
}

TEST(Formatting, UnpaddedBase64) {
    const struct {
        std::string bytes, expected;
    } cases[] = {{"", ""}, {"M", "TQ"}, {"Ma", "TWE"}, {"Man", "TWFu"}, {"Many", "TWFueQ"}, {"\xff\xfe", "//4"}};
    for (const auto& c : cases) {
        wxMemoryInputStream in(c.bytes.data(), c.bytes.size());
        // Old contents must be replaced, even when the input is empty.
        wxString out = "stale";
        encodeBase64(in, out);
        EXPECT_EQ(s(out), c.expected) << c.bytes;
        // Eight bits per byte over six per character, rounded up: four bytes give 37 / 6 = 6
        // characters.
        EXPECT_EQ(out.length(), (8 * c.bytes.size() + 5) / 6);
    }
}

// The return value tells whether the path was already in order, and the output is filled either
// way. Backslashes become slashes, a drive is dropped, a relative path gets a leading slash,
// doubled slashes collapse, and characters such as '<' or '?' turn into underscores.
TEST(Paths, SanitizeKeepsThePosixRules) {
    const struct {
        const char* path;
        bool clean;
        const char* expected;
    } cases[] = {
        {"/home/ann/film.flmprj", true, "/home/ann/film.flmprj"},
        {"\\home\\ann\\a.txt", false, "/home/ann/a.txt"},
        {"C:/Users/a.txt", false, "/Users/a.txt"},
        {"home/a.txt", false, "/home/a.txt"},
        {"/a<b>c?d\"e|f:g", false, "/a_b_c_d_e_f_g"},
        {"/a//b", false, "/a/b"},
    };
    for (const auto& c : cases) {
        wxFileName out;
        EXPECT_EQ(sanitizeFilePath(c.path, out), c.clean) << c.path;
        EXPECT_EQ(s(out.GetFullPath()), c.expected) << c.path;
    }
    EXPECT_EQ(s(pathToURI("/tmp/a b")), "file:///tmp/a%20b");
}

WXUTIL_TEST_MAIN("wxutil_utils_test")
