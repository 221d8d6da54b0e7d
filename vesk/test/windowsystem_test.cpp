// The window-system base: the factory registry, colour texts and DPI scaling.
#include <gtest/gtest.h>

#include "vesk/Exception.h"
#include "vesk/gui/Color.h"
#include "vesk/gui/WindowSystem.h"

using namespace vesk;
using namespace vesk::gui;

namespace {
class CTestWindowSystem : public CWindowSystemBase {
public:
    P<IMouseCursor> getMouseCursor(int32_t) override { return nullptr; }
    P<IFont> getDefaultFont() override { return nullptr; }
    P<IDragDropOperation> createDragDropOperation(IBase*, int32_t, int32_t) override { return nullptr; }
    CSize getScreenSize() override { return {}; }
    CPoint getCursorPosition() override { return {}; }
    CRect getWorkArea() override { return {}; }
    void resetMessageWindow(bool) override {}
    P<IImageDraw> createImageDraw(const CSize&) override { return nullptr; }
};

class CFactory : public CObject {};
}  // namespace

TEST(WindowSystemTest, ColourTexts) {
    EXPECT_EQ(CColor::parse(u"#FF8000").getValue(), 0x80FFu);
    EXPECT_EQ(CColor::parse(u"#ff8000").getValue(), 0x80FFu);
    EXPECT_EQ(CColor::parse(u"#0000FF").getValue(), 0xFF0000u);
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
    system->registerCoreWindowFactory(canvas, second.get());
    system->registerCoreWindowFactory(factory_names::coreButton(), second.get());
    EXPECT_EQ(system->getCoreWindowFactory(canvas).get(), static_cast<IBase*>(first.get()));
    EXPECT_EQ(system->getCoreWindowFactories(canvas)->getCount(), 2);
    EXPECT_FALSE(system->unregisterCoreWindowFactory(factory_names::coreFrameWindow(), first.get()));
    EXPECT_TRUE(system->unregisterCoreWindowFactory(canvas, first.get()));
    EXPECT_EQ(system->getCoreWindowFactory(canvas).get(), static_cast<IBase*>(second.get()));
    // A null name removes the factory from every list.
    EXPECT_TRUE(system->unregisterCoreWindowFactory(String(), second.get()));
    EXPECT_EQ(system->findCoreWindowFactory(factory_names::coreButton()), nullptr);
    try {
        system->getCoreWindowFactory(canvas);
        ADD_FAILURE();
    } catch (const CNoSuchObjectError& e) {
        EXPECT_STREQ(e.what(), "No core window factory of type vesk.gui.CoreCanvasWindowFactory was found.");
    }
    EXPECT_EQ(system->getCoreWindowFactories(u"none")->getCount(), 0);
}
