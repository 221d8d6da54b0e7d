// Placeholders filled in the texts of a template document.
#include <gtest/gtest.h>

#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"
#include "graphics/TextReplacer.h"
#include "graphics_test_support.h"

using namespace graphics;

namespace {

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of it, which is why nothing here deletes it.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_replacer_test"));

vesk::P<CGraphicText> textOf(const wxString& text) {
    auto element = vesk::create<CGraphicText>();
    element->setSize(100, 40);
    element->setText(text, false);
    return element;
}

}  // namespace

TEST(TextReplacer, PairsApplyInOrderAndStarReplacesEverything) {
    CGraphicElementTextReplacer replacer;
    replacer.add("%TITLE%", "Holiday");
    replacer.add("%DATE%", "2026");
    // Keys match by case: %title% is left as it stands although %TITLE% has a value.
    EXPECT_EQ(replacer.replaceText("%TITLE% %DATE% %title%"), "Holiday 2026 %title%");
    // The star takes the whole text whatever it holds. It is added last here, and the result is
    // "Everything", not the "Holiday" of the first pair.
    replacer.add("*", "Everything");
    EXPECT_EQ(replacer.replaceText("%TITLE%"), "Everything");
}

TEST(TextReplacer, TextElementsAreRewrittenAndRenamed) {
    CGraphicElementTextReplacer replacer;
    replacer.add("%TITLE%", "Holiday");
    auto title = textOf("%TITLE% at sea\nsecond line");
    EXPECT_TRUE(replacer.replaceIn(*title));
    // The line break of the element's text comes back as a space, in the plain text and in the
    // name alike.
    EXPECT_EQ(title->getPlainText(), "Holiday at sea second line");
    EXPECT_EQ(title->getName(), "Holiday at sea second line");
    auto plain = textOf("no placeholder");
    // True does not mean that a placeholder was found. A text without one still gives true, while
    // an empty text and an image give false.
    EXPECT_TRUE(replacer.replaceIn(*plain));
    EXPECT_EQ(plain->getName(), "no placeholder");
    auto empty = vesk::create<CGraphicText>();
    EXPECT_FALSE(replacer.replaceIn(*empty));
    auto image = vesk::create<CGraphicImage>();
    EXPECT_FALSE(replacer.replaceIn(*image));

    auto doc = vesk::create<CGraphicDocument>();
    doc->addElement(textOf("%TITLE%"));
    doc->addElement(image);
    replacer.replaceInDocument(*doc);
    EXPECT_EQ(vesk::dynamicCast<CGraphicText>(doc->getElement(0))->getPlainText(), "Holiday");
}
