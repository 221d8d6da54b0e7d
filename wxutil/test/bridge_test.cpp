// wx's own texts follow the program's language through the bridge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include <wx/intl.h>
#include <wx/translation.h>

#include "tvl_lang_manager/LanguageManager.h"
#include "vesk/StringLocalizer.h"
#include "wxutil/LanguageManager.h"
#include "wxutil_test_support.h"

using namespace wxutil;

namespace {

std::string s(const wxString& text) { return text.utf8_string(); }

class Bridge : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* dir = std::getenv("FRAMELOOM_LANG_DIR");
        if (!dir) return;
        vesk::P<vesk::IURI> folder = vesk::uriFromPath(vesk::String::fromStdString(std::string(dir) + "/"));
        for (const char* pack : {"DivadAvidav", "RevavAravir", "RozuvOzazavizaz", "graphics", "vesk", "wxwidgets", "common"})
            vesk::getGlobal<tvl_lang::CLanguageManager>()->addPack(folder.get(), vesk::String(pack));
        IniWXLanguageManager::_init();
    }
    void SetUp() override {
        if (!std::getenv("FRAMELOOM_LANG_DIR")) GTEST_SKIP() << "FRAMELOOM_LANG_DIR is not set";
    }
    void setLanguage(const tvl_lang::CLanguageID& language) {
        vesk::getGlobal<tvl_lang::CLanguageManager>()->setLanguage(language);
    }
};

}  // namespace

TEST_F(Bridge, RegistersOnceAndFollowsTheLanguage) {
    EXPECT_FALSE(IniWXLanguageManager::_init());
    setLanguage(tvl_lang::languageDeDE());
    EXPECT_EQ(s(wxGetTranslation("Cancel")), "Abbrechen");
    EXPECT_EQ(s(wxGetTranslation("&OK")), "&OK");
    EXPECT_EQ(s(wxGetTranslation("Not a text of the packs")), "Not a text of the packs");
    vesk::P<CLanguageManager>& bridge = vesk::getGlobal<CLanguageManager>();
    EXPECT_EQ(s(bridge->translate(vesk::String("Cancel"))), "Abbrechen");
    EXPECT_EQ(bridge->getCurrentLanguage(), tvl_lang::languageDeDE());
    ASSERT_NE(wxLocale::GetLanguageInfo(CLanguageManager::kLanguageNumber), nullptr);
    EXPECT_EQ(s(wxLocale::GetLanguageInfo(CLanguageManager::kLanguageNumber)->CanonicalName), "de_DE");

    setLanguage(tvl_lang::languageEnUS());
    ASSERT_NE(wxGetLocale(), nullptr);
    EXPECT_EQ(s(wxGetLocale()->GetCanonicalName()), "en_US");
    EXPECT_EQ(s(wxGetTranslation("Cancel")), "Cancel");
    EXPECT_EQ(s(bridge->translate(vesk::String("Cancel"))), "Cancel");
    setLanguage(tvl_lang::languageDeDE());
    EXPECT_EQ(s(wxGetTranslation("&Yes")), "&Ja");
}

TEST_F(Bridge, TranslationsAreValuesThatOutliveASwitch) {
    setLanguage(tvl_lang::languageDeDE());
    vesk::P<CLanguageManager>& bridge = vesk::getGlobal<CLanguageManager>();
    wxString before = bridge->translate(vesk::String("Close"));
    std::string fromThread;
    std::thread worker([&] { fromThread = s(bridge->translate(vesk::String("Close"))); });
    worker.join();
    EXPECT_EQ(fromThread, "Schließen");
    setLanguage(tvl_lang::languageEnUS());
    EXPECT_EQ(s(before), "Schließen");
    EXPECT_EQ(s(bridge->translate(vesk::String("Close"))), "Close");
    CLocale locale;
    EXPECT_EQ(s(locale.GetString("Close")), "Close");
}

TEST(BridgeNames, WxLanguageNames) {
    const struct {
        const char16_t* tag;
        const char* expected;
    } cases[] = {{u"en-US", "en_US"}, {u"de-DE", "de_DE"}, {u"de-XX", "de"}, {u"", ""}};
    for (const auto& c : cases) {
        tvl_lang::CLanguageID id(c.tag, tvl_lang::CLanguageID::kTag);
        EXPECT_EQ(s(CLanguageManager::wxLanguageName(c.tag[0] ? id : tvl_lang::CLanguageID())), c.expected);
    }
}

WXUTIL_TEST_MAIN("wxutil_bridge_test")
