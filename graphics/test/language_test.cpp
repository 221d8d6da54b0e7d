// The graphic library follows the program's language manager (the style sheet's fonts depend on it).
#include <gtest/gtest.h>

#include "graphics/SkinManager.h"
#include "tvl_lang_manager/LanguageManager.h"

TEST(LanguageSource, FollowsTheLanguageManager) {
    auto& manager = vesk::getGlobal<tvl_lang::CLanguageManager>();
    ASSERT_TRUE(manager);
    manager->setLanguage(tvl_lang::CLanguageID(u"ja-JP", tvl_lang::CLanguageID::kTag));
    EXPECT_EQ(graphics::getCurrentLanguageId(), "ja-JP");
    manager->setLanguage(tvl_lang::CLanguageID(u"de-DE", tvl_lang::CLanguageID::kTag));
    EXPECT_EQ(graphics::getCurrentLanguageId(), "de-DE");
}
