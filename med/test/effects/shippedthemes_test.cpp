// The themes shipped in the program's "themes" folder: each opens in browse mode with both formats, its
// preview pictures and tags, is named by the language packs in each language, and reads its documents
// when acquired.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/TextElement.h"
#include "med/effects/ThemeManager.h"
#include "med_test_support.h"
#include "tvl_lang_manager/LanguageManager.h"

namespace {

namespace fs = std::filesystem;

// Checks each theme's pictures, tags and documents and its name without language packs, then the
// names again with packs in English and in German. One manager serves both passes, so the second
// relies on names being looked up at each call.
TEST(ShippedThemes, EveryThemeOpensWithBothFormatsAndItsPictures) {
    const fs::path folder = fs::path(MED_BIN_DIR) / "themes";
    med::CThemeManager manager(wxFileName::DirName(wxString::FromUTF8(folder.string())), false);
    manager.load();
    // Adding or removing a shipped theme means changing this count, both maps below and the names
    // in the language cases.
    ASSERT_EQ(manager.getThemeCount(), 3);
    // Keyed by theme name, so the order in which the manager lists the themes does not matter.
    std::map<std::string, int> categories;
    std::map<std::string, std::string> names;
    for (int i = 0; i < manager.getThemeCount(); ++i) {
        auto theme = manager.getTheme(i);
        const std::string name = theme->getName().utf8_string();
        categories[name] = theme->getCategory();
        names[name] = theme->getDisplayName().utf8_string();
        // A side file's name would stand in every language.
        EXPECT_FALSE(fs::exists(folder / (name + ".displayname"))) << name;
        EXPECT_DOUBLE_EQ(theme->getDuration(), 30);
        for (int f = 0; f < 2; ++f) {
            auto format = theme->getFormat(f);
            ASSERT_TRUE(format->isLoaded()) << name << " " << f;
            for (int slot = 0; slot < 3; ++slot) {
                // An assertion rather than an expectation, since the next line dereferences the
                // picture.
                ASSERT_NE(format->getThumbnail(slot), nullptr) << name << " " << f << " " << slot;
                EXPECT_EQ(format->getThumbnail(slot)->GetSize(), wxSize(150, 86)) << name;
                EXPECT_NE(format->getTransparentThumbnail(slot), nullptr) << name << " " << f << " " << slot;
            }
        }
        // The part a theme stands for is tagged in its 4:3 format, where the lists look.
        if (theme->getCategory() == 2) { EXPECT_TRUE(theme->getFormat(0)->hasTag(med::theme::getCategoryTag(2))) << name; }
        // Browse mode leaves the documents unread, so their content is checked only between this
        // call and the release.
        theme->acquireDocuments();
        EXPECT_GT(theme->getFormat(1)->getDocument()->getCount(), 0) << name;
        EXPECT_DOUBLE_EQ(theme->getFormat(1)->getDocument()->getContentBox().height, 90) << name;
        theme->releaseDocuments();
    }
    EXPECT_EQ(categories, (std::map<std::string, int>{{"Classic", 0}, {"CornerLogos", 1}, {"LowerThird", 2}}));
    // This has to come before the packs are added below, because from then on display names can
    // differ from file names.
    EXPECT_EQ(names, (std::map<std::string, std::string>{
                         {"Classic", "Classic"}, {"CornerLogos", "CornerLogos"}, {"LowerThird", "LowerThird"}}))
        << "without language packs a theme is named by its file";
    // The manager is shared by the whole process, so packs and language set here remain for a test
    // that runs later.
    auto& languages = vesk::getGlobal<tvl_lang::CLanguageManager>();
    vesk::P<vesk::IURI> lang = vesk::uriFromPath(vesk::String::fromStdString((fs::path(MED_BIN_DIR) / "lang").string() + "/"));
    for (const char* pack : {"DivadAvidav", "RevavAravir", "RozuvOzazavizaz", "graphics", "vesk", "wxwidgets", "common"})
        languages->addPack(lang.get(), vesk::String(pack));
    const struct {
        tvl_lang::CLanguageID language;
        std::map<std::string, std::string> names;
    } cases[] = {
        {tvl_lang::languageEnUS(), {{"Classic", "Classic"}, {"CornerLogos", "Corner logos"}, {"LowerThird", "Lower third"}}},
        {tvl_lang::languageDeDE(), {{"Classic", "Klassisch"}, {"CornerLogos", "Logos in den Ecken"}, {"LowerThird", "Bauchbinde"}}}};
    for (const auto& c : cases) {
        languages->setLanguage(c.language);
        std::map<std::string, std::string> shown;
        for (int i = 0; i < manager.getThemeCount(); ++i)
            shown[manager.getTheme(i)->getName().utf8_string()] = manager.getTheme(i)->getDisplayName().utf8_string();
        EXPECT_EQ(shown, c.names) << c.language.toString().toStdString();
    }
    // Puts the shared manager back to English, or a later test in this process would see German
    // names.
    languages->setLanguage(tvl_lang::languageEnUS());
}

// Looks through the elements of the 4:3 title for a text that is exactly the placeholder; one
// changed character in the shipped theme fails here.
TEST(ShippedThemes, TheTitleKeepsItsPlaceholder) {
    med::theme::CTheme theme;
    theme.open(wxFileName(wxString::FromUTF8((fs::path(MED_BIN_DIR) / "themes" / "Classic.medtheme").string())));
    theme.acquireDocuments();
    auto doc = theme.getFormat(0)->getDocument();
    // Stays true after the first match; elements that are no text give null from the cast and are
    // passed over.
    bool placeholder = false;
    for (int i = 0; i < doc->getCount(); ++i)
        if (auto* text = dynamic_cast<graphics::CGraphicText*>(doc->getElement(i).get()))
            placeholder = placeholder || text->getPlainText() == "$$INSERTTITLE$$";
    EXPECT_TRUE(placeholder);
    theme.releaseDocuments();
}

}  // namespace

MED_TEST_MAIN("med_shippedthemes_test")
