// The bridge hears the first language set without anyone registering it by hand: a program that
// sets its language at start gets wx's texts, and its layouts' texts, in that language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <wx/intl.h>
#include <wx/translation.h>

#include "tvl_lang_manager/LanguageManager.h"
#include "wxutil/LanguageManager.h"
#include "wxutil_test_support.h"

namespace {

std::string s(const wxString& text) { return text.utf8_string(); }

TEST(BridgeAtStart, IsRegisteredBeforeTheFirstLanguageIsSet) {
    const char* dir = std::getenv("FRAMELOOM_LANG_DIR");
    if (!dir) GTEST_SKIP() << "FRAMELOOM_LANG_DIR is not set";
    vesk::P<vesk::IURI> folder = vesk::uriFromPath(vesk::String::fromStdString(std::string(dir) + "/"));
    auto& languages = vesk::getGlobal<tvl_lang::CLanguageManager>();
    for (const char* pack : {"DivadAvidav", "RevavAravir", "RozuvOzazavizaz", "graphics", "vesk", "wxwidgets", "common"})
        languages->addPack(folder.get(), vesk::String(pack));
    languages->setLanguage(tvl_lang::languageDeDE());
    const struct {
        const char* text;
        const char* german;
    } cases[] = {{"Help", "Hilfe"}, {"Cancel", "Abbrechen"}, {"&Yes", "&Ja"}};
    for (const auto& c : cases) EXPECT_EQ(s(wxGetTranslation(c.text)), c.german) << c.text;
    EXPECT_EQ(vesk::getGlobal<wxutil::CLanguageManager>()->getCurrentLanguage(), tvl_lang::languageDeDE());
    languages->setLanguage(tvl_lang::languageEnUS());
    EXPECT_EQ(s(wxGetTranslation("Help")), "Help");
    // Registered while the program started: a later call finds it done.
    EXPECT_FALSE(IniWXLanguageManager::_init());
}

}  // namespace

WXUTIL_TEST_MAIN("wxutil_bridge_start_test")
