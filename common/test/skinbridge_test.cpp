// Menus take the skin's style class, and the graphic documents' skin manager skins windows and menus
// through the engine once it has a provider.
#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include "common/skin/SkinCss.h"
#include "common/skin/SkinTraverser.h"
#include "graphics/SkinManager.h"
#include "skin_test_support.h"
#include "vesk/Exception.h"

using namespace common::skin;

namespace {

// Drives live wx windows and menus by two routes, the traverser called directly and the graphics
// skin manager, which has to be given a provider first. Both tests build a provider from the
// default skin folder and look for the style class that skinStyleClass returns for that same
// provider object. The manager test also walks through the provider being absent, set and removed
// again. A null widget counts as lacking the class, so a menu without a GTK widget fails an
// expectation and does not crash.
bool hasClass(GtkWidget* widget, const std::string& styleClass) {
    return widget && gtk_style_context_has_class(gtk_widget_get_style_context(widget), styleClass.c_str());
}

TEST(SkinMenus, MenuBarMenusAndSubMenusTakeTheStyleClass) {
    auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    CBaseSkinTraverser traverser(std::make_shared<CBaseSkinMessageOverride>(), provider.get());
    const std::string styleClass = skinStyleClass(provider.get());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "menus");
    auto* file = new wxMenu();
    file->Append(wxID_OPEN, "Open");
    auto* recent = new wxMenu();
    recent->Append(wxID_ANY, "One");
    file->AppendSubMenu(recent, "Recent");
    auto* bar = new wxMenuBar();
    bar->Append(file, "File");
    frame->SetMenuBar(bar);
    traverser.skinMenuBar(frame);
    EXPECT_TRUE(hasClass(static_cast<GtkWidget*>(bar->GetHandle()), styleClass));
    EXPECT_TRUE(hasClass(file->m_menu, styleClass));
    // GTK puts a menu in a top-level window of its own, so the class on the menu alone would leave
    // that window unstyled.
    EXPECT_TRUE(hasClass(gtk_widget_get_toplevel(file->m_menu), styleClass)) << "the pop-up window";
    EXPECT_TRUE(hasClass(recent->m_menu, styleClass));

    // The sheet styles menus: items in the skin's menu font.
    const std::string css = makeSkinCss(*provider, styleClass);
    EXPECT_NE(css.find("." + styleClass + " menuitem"), std::string::npos);
    // The first and last match differ only if the sheet names a font family at least twice.
    EXPECT_NE(css.find("font-family"), css.rfind("font-family")) << "the menu font has a rule of its own";
    // The bar itself is dark under the light item texts.
    GdkRGBA* shown = nullptr;
    // GTK hands back an allocated colour here, which the test owns and frees after the comparison.
    gtk_style_context_get(gtk_widget_get_style_context(static_cast<GtkWidget*>(bar->GetHandle())),
                          GTK_STATE_FLAG_NORMAL, "background-color", &shown, nullptr);
    ASSERT_TRUE(shown);
    const wxColour expected = toWxColour(provider->getColour(MenuBackground));
    // GTK's channels run from 0 to 1; adding 0.5 rounds to the nearest step, so 57.9999 becomes 58
    // where a plain cast would give 57.
    EXPECT_EQ(wxColour(int(shown->red * 255 + 0.5), int(shown->green * 255 + 0.5), int(shown->blue * 255 + 0.5)),
              expected);
    gdk_rgba_free(shown);

    wxMenu popup;
    popup.Append(wxID_ANY, "Popup");
    traverser.skinMenu(frame, &popup);
    EXPECT_TRUE(hasClass(popup.m_menu, styleClass));
    traverser.skinMenuBar(new wxDialog(frame, wxID_ANY, "no bar"));  // nothing to do
    // Destroy() may put off deleting a top-level window, so the yield lets pending work run before
    // the next test.
    frame->Destroy();
    wxYield();
}

TEST(GraphicsSkinManager, BridgesToTheEngine) {
    auto manager = vesk::create<graphics::CSkinManager>();
    EXPECT_FALSE(manager->hasSkinProvider());
    EXPECT_THROW(manager->getSkinColour(FormBackground), vesk::CError);
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "bridge");
    auto* before = new wxButton(dialog, wxID_ANY, "Before");
    manager->skinWindow(dialog);
    EXPECT_FALSE(isSkinned(before)) << "no provider, nothing skinned";

    auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    manager->setSkinProvider(provider);
    ASSERT_TRUE(manager->hasSkinProvider());
    EXPECT_EQ(manager->getSkinProvider().get(), static_cast<vesk::gui::IBaseSkinProvider*>(provider.get()));
    const uint32_t value = provider->getColour(MenuBackground);
    // The provider packs colours with red in the low byte: 0x302010 is red 0x10, green 0x20, blue
    // 0x30.
    EXPECT_EQ(manager->getSkinColour(MenuBackground), wxColour(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF, 255));
    // An id outside the colour table gives opaque magenta and does not throw.
    EXPECT_EQ(manager->getSkinColour(99), wxColour(255, 0, 255, 255));
    manager->skinWindow(dialog);
    EXPECT_TRUE(isSkinned(before));
    EXPECT_EQ(skinHandlerCount(before), 1);
    // Skinning the same window again must not connect a second handler to the button.
    manager->skinWindow(dialog);
    EXPECT_EQ(skinHandlerCount(before), 1);
    wxMenu menu;
    menu.Append(wxID_ANY, "Item");
    manager->skinMenu(dialog, &menu);
    EXPECT_TRUE(hasClass(menu.m_menu, skinStyleClass(provider.get())));

    manager->setSkinProvider(nullptr);
    EXPECT_FALSE(manager->hasSkinProvider());
    // A new button is needed here, because the first one was already skinned while the provider
    // was set.
    auto* after = new wxButton(dialog, wxID_ANY, "After");
    manager->skinWindow(dialog);
    EXPECT_FALSE(isSkinned(after));
    dialog->Destroy();
    wxYield();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("skinbridge_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    return RUN_ALL_TESTS();
}
