// The theme page's form fields, the folder's theme names and the listener that notices a chosen theme.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "med/effects/ThemeDownload.h"
#include "vesk/Exception.h"
#include "vesk/URI.h"

namespace fs = std::filesystem;

namespace {

// A missing key reads as "(none)" instead of raising, so a failed comparison shows which field was
// absent.
std::string field(const webbrowser::CFormData& fields, const char* name) {
    auto found = fields.find(vesk::String(name));
    return found == fields.end() ? std::string("(none)") : found->second.toStdString();
}

TEST(ThemePage, FormFields) {
    // The members go in as name, version, language. The data field below must come out sorted,
    // with the list of installed themes added.
    const wxString product = "{\"name\":\"Tervalon Frameloom 2017\",\"version\":\"1.0.0\",\"language\":\"de\"}";
    const std::map<wxString, wxString> texts{{"morvath.download", "Laden"}, {"morvath.sort.name", "Name \"A\""}};
    const webbrowser::CFormData fields = med::themePageFormFields(product, {"winter", "sommer"}, texts, "de_DE");
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(field(fields, "data"),
              "{\"installed_guids\":[\"winter\",\"sommer\"],\"language\":\"de\","
              "\"name\":\"Tervalon Frameloom 2017\",\"version\":\"1.0.0\"}")
        << "the foundation's objects keep their members in key order";
    // The quote marks inside Name "A" must arrive escaped, or the field would not parse as JSON.
    EXPECT_EQ(field(fields, "translations"), "{\"morvath.download\":\"Laden\",\"morvath.sort.name\":\"Name \\\"A\\\"\"}");
    EXPECT_EQ(field(fields, "filter"), "{\"extension\":\"medtheme\"}");
    EXPECT_EQ(field(fields, "locale"), "de_DE");
    // An array is valid JSON but not an object, so the product text is refused with an exception.
    EXPECT_ANY_THROW(med::themePageFormFields("[1, 2]", {}, {}, ""));
}

TEST(ThemePage, ThemeNamesOfAFolder) {
    // mkdtemp replaces the six X in place. It needs this writable buffer, and the folder path can
    // be built from it only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "themepage_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const fs::path folder = pattern;
    // Names must come back sorted and without extension although b is made before a. Other
    // extensions are left out, and so is the directory e.medtheme.
    for (const char* name : {"b.medtheme", "a.medtheme", "c.displayname", "d.theme"}) std::ofstream(folder / name) << "x";
    fs::create_directory(folder / "e.medtheme");
    EXPECT_EQ(med::themeNamesIn(folder.string()), (std::vector<wxString>{"a", "b"}));
    EXPECT_TRUE(med::themeNamesIn((folder / "missing").string()).empty());
    fs::remove_all(folder);
}

TEST(ThemePage, TheListenerKeepsAChosenThemeAndRefusesIt) {
    auto listener = vesk::create<med::CSkinSelectionDlgWebbrowserListener>(nullptr);
    // The extension decides in any letter case and in front of a query, but only at the end of the
    // path: "get.theme/" is a folder and may be opened.
    const struct {
        const char* address;
        bool theme;
    } rows[] = {{"https://themes.example/themes/", false},
                {"https://themes.example/themes/list.html", false},
                {"https://themes.example/get/Winter.THEME", true},
                {"https://themes.example/get/winter.theme?x=1", true},
                {"https://themes.example/get.theme/", false}};
    for (const auto& row : rows) {
        auto uri = vesk::create<vesk::CURI>(vesk::String(row.address));
        // A false return refuses the navigation, so theme rows expect false and ordinary pages
        // true.
        EXPECT_EQ(listener->onBeforeNavigate(uri.get()), !row.theme) << row.address;
        if (row.theme) {
            ASSERT_TRUE(listener->getChosenTheme()) << row.address;
            EXPECT_EQ(listener->getChosenTheme()->toString().toStdString(), row.address);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
