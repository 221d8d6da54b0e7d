// The window-system base: the factory registry, colour texts and DPI scaling.
#include <gtest/gtest.h>

#include "vesk/Exception.h"
#include "vesk/gui/Color.h"
#include "vesk/gui/WindowSystem.h"
#include "vesk/gui/WindowSystemRegistry.h"
#include "window_test_support.h"

using namespace vesk;
using namespace vesk::gui;

namespace {
using CTestWindowSystem = vesk::test::CBareWindowSystem;

// The registry test compares factories by pointer alone, so an object with no behaviour is enough.
class CFactory : public CObject {};
}  // namespace

TEST(WindowSystemTest, ColourTexts) {
    // Red ends up in the lowest byte and blue in the third, the reverse of the text. "#FF8000" has
    // red FF, green 80 and blue 00, which gives 0x0080FF, and "#0000FF" gives 0xFF0000.
    EXPECT_EQ(CColor::parse(u"#FF8000").getValue(), 0x80FFu);
    EXPECT_EQ(CColor::parse(u"#ff8000").getValue(), 0x80FFu);
    EXPECT_EQ(CColor::parse(u"#0000FF").getValue(), 0xFF0000u);
    // Both the failure and its wording are fixed here. A missing "#" or a wrong length gives the
    // colour message, but bad digits depend on their place: "#12zz00" gives the colour message and
    // "#zz0000" the integer one.
    struct Bad {
        const char16_t* text;
        const char* message;
    } bad[] = {
        {u"FF8000", "Error parsing color value."},   {u"#FF800", "Error parsing color value."},
        {u"#FF80000", "Error parsing color value."}, {u"#12zz00", "Error parsing color value."},
        {u"#zz0000", "Error parsing integer."},      {u"", "Error parsing color value."},
    };
    for (const Bad& b : bad) {
        try {
            CColor::parse(b.text);
            ADD_FAILURE() << String(b.text).toStdString();
        } catch (const CParseError& e) {
            EXPECT_STREQ(e.what(), b.message) << String(b.text).toStdString();
        }
    }
}

TEST(WindowSystemTest, FactoriesByTypeName) {
    auto system = create<CTestWindowSystem>();
    auto first = create<CFactory>(), second = create<CFactory>();
    const String& canvas = factory_names::coreCanvasWindow();
    EXPECT_EQ(canvas.toStdString(), "vesk.gui.CoreCanvasWindowFactory");
    system->registerCoreWindowFactory(canvas, first.get());
    // Registering a second factory under a used name appends it to that name's list. The first one
    // stays in front and is what a single lookup returns.
    system->registerCoreWindowFactory(canvas, second.get());
    system->registerCoreWindowFactory(factory_names::coreButton(), second.get());
    // The cast picks the IBase part of the object, so both sides of the comparison have the same
    // pointer type.
    EXPECT_EQ(system->getCoreWindowFactory(canvas).get(), static_cast<IBase*>(first.get()));
    EXPECT_EQ(system->getCoreWindowFactories(canvas)->getCount(), 2);
    // The factory is registered, but not under this name, so nothing is removed and the result is
    // false.
    EXPECT_FALSE(system->unregisterCoreWindowFactory(factory_names::coreFrameWindow(), first.get()));
    EXPECT_TRUE(system->unregisterCoreWindowFactory(canvas, first.get()));
    EXPECT_EQ(system->getCoreWindowFactory(canvas).get(), static_cast<IBase*>(second.get()));
    // A null name removes the factory from every list.
    EXPECT_TRUE(system->unregisterCoreWindowFactory(String(), second.get()));
    // The find call reports an empty list with null, while the get call below throws for the same
    // condition.
    EXPECT_EQ(system->findCoreWindowFactory(factory_names::coreButton()), nullptr);
    try {
        system->getCoreWindowFactory(canvas);
        ADD_FAILURE();
    } catch (const CNoSuchObjectError& e) {
        EXPECT_STREQ(e.what(), "No core window factory of type vesk.gui.CoreCanvasWindowFactory was found.");
    }
    // Asking for the whole list of an unknown name gives an empty list, neither null nor an
    // exception.
    EXPECT_EQ(system->getCoreWindowFactories(u"none")->getCount(), 0);
}

#include <cstdlib>
#include <filesystem>

#include "private_display.h"

namespace {
// Without the environment variable the helper is looked for in the current directory, as
// "./vesk_helper_dpi_probe".
std::string helper(const char* name) {
    const char* dir = std::getenv("VESK_TEST_HELPERS");
    return std::string(dir ? dir : ".") + "/vesk_helper_" + name;
}
}  // namespace

// GTK draws at the monitor's scale itself, so program lengths follow only the font resolution.
TEST(WindowSystemTest, LengthsFollowTheFontResolutionNotTheMonitorScale) {
    const std::string probe = helper("dpi_probe");
    if (!std::filesystem::exists(probe)) GTEST_SKIP() << "no helper " << probe;
    vesk::test::CPrivateDisplay display;
    if (!display.start()) GTEST_SKIP() << "Xvfb cannot be started";
    const std::string plain = vesk::test::runOnDisplay(display.name(), "GDK_BACKEND=x11 " + probe);
    // The space after the number keeps "scale7=7" from matching a longer number such as 70. A
    // fatal check fits here because the later comparisons are built from this output.
    ASSERT_NE(plain.find("scale7=7 "), std::string::npos) << plain;
    const size_t font = plain.find("font=");
    // Cuts from "font=" to the end of that line, so the scaled run can be searched for exactly the
    // same font description.
    const std::string fontAt96 = plain.substr(font, plain.find('\n', font) - font);
    // At scale 1 the area of 100 x 50 covers 5000 pixels.
    EXPECT_NE(plain.find("red=5000"), std::string::npos) << plain;

    const std::string scaled = vesk::test::runOnDisplay(display.name(), "GDK_BACKEND=x11 GDK_SCALE=2 " + probe);
    EXPECT_NE(scaled.find("scale7=7 "), std::string::npos) << scaled;
    EXPECT_NE(scaled.find(fontAt96), std::string::npos) << scaled;  // the default font keeps its size
    EXPECT_NE(scaled.find("red=20000"), std::string::npos) << scaled;  // 100 x 50 covers 200 x 100

    // One scale for the whole screen: system aware, whatever the scale.
    EXPECT_NE(plain.find("\nawareness=1\n"), std::string::npos) << plain;
    EXPECT_NE(scaled.find("\nawareness=1\n"), std::string::npos) << scaled;

    // A length scaled before the display opens stays at 96 DPI, and the display's DPI counts once it is.
    vesk::test::runOnDisplay(display.name(), "sh -c 'echo Xft.dpi: 120 | xrdb -nocpp -merge'");
    const std::string dpi120 = vesk::test::runOnDisplay(display.name(), "GDK_BACKEND=x11 " + probe);
    EXPECT_NE(dpi120.find("before7=7 awareness=1\n"), std::string::npos) << dpi120;
    // 7 units at 120 DPI are 7 * 120 / 96 = 8.75, and the fraction is dropped to give 8.
    EXPECT_NE(dpi120.find("scale7=8 "), std::string::npos) << dpi120;
}

TEST(WindowSystemRegistryTest, AnEntryReplacedByNameIsReleased) {
    auto registry = create<CWindowSystemRegistry>();
    auto first = create<CTestWindowSystem>(), second = create<CTestWindowSystem>();
    registry->setWindowSystem(String(u"browser"), first);
    // One reference belongs to the test's own pointer and one to the registry.
    EXPECT_EQ(first->getRefCount(), 2);
    registry->setWindowSystem(String(u"browser"), second);
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 2);
    EXPECT_EQ(registry->getCount(), 1);
    EXPECT_EQ(registry->getWindowSystem(String(u"browser")).get(), static_cast<IWindowSystem*>(second.get()));
    // Destroying the registry releases the entry it still holds, leaving the test's reference
    // alone.
    registry = nullptr;
    EXPECT_EQ(second->getRefCount(), 1);
}
