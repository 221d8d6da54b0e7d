// Icon URIs: stock icons, embedded pixels, icon handles and the loaders of each scheme.
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

#include <cstring>
#include <vector>

#include "test_support.h"
#include "vesk/Base64.h"
#include "vesk/Exception.h"
#include "vesk/win32/IconFactory.h"
#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::win32;

namespace {

// The initialiser runs before main(), so the environment is registered before any test starts.
// GoogleTest owns the object and deletes it; the pointer exists only to give the call a place at
// namespace scope.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new test::WxEnvironment("vesk_icons_test"));

std::string text(const P<IURI>& uri) { return uri->toString().toStdString(); }

// ASSERT_TRUE cannot be used in a function that returns a value, so a failed read is recorded and
// the test goes on. Callers therefore check the size of the pixel buffer before they compare
// memory.
IconPixels pixelsOf(const P<IIcon>& icon) {
    IconPixels pixels;
    EXPECT_TRUE(getIconPixels(castTo<CIcon>(icon.get())->getHandle(), pixels));
    return pixels;
}

// The table pins the exact text, including the fallback that both an index past the known ones
// (99) and a negative one (-1) share.
TEST(IconFactory, StockIconsKeepTheirResourceNumbersAndNameThemeIcons) {
    P<IIconFactory> factory = getGlobal<IIconFactory>();
    struct Case {
        int32_t index;
        const char* uri;
    } cases[] = {
        {1, "winresicon:text-x-generic,-2"},
        {2, "winresicon:application-x-executable,-15"},
        {3, "winresicon:folder,-5"},
        {4, "winresicon:folder-open,-4"},
        {7, "winresicon:user-bookmarks,-1024"},
        {99, "winresicon:application-x-generic,-1"},
        {-1, "winresicon:application-x-generic,-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(factory->getStockIconURI(c.index)), c.uri) << c.index;
    // This range also takes in indexes the table leaves out, such as 0 and 5. Only the name before
    // the comma is looked up: "folder,-5" is cut to "folder". The theme of the machine running the
    // test must have these icons.
    for (int32_t i = 0; i <= 12; ++i) {
        P<IURI> uri = factory->getStockIconURI(i);
        std::string path = uri->getPath().toStdString();
        EXPECT_TRUE(themeHasIcon(String::fromStdString(path.substr(0, path.find(','))))) << path;
    }
}

TEST(IconFactory, StockFolderAndFavouriteIconsLoadAtTheAskedSize) {
    P<IIconFactory> factory = getGlobal<IIconFactory>();
    for (int32_t index : {3, 4, 7}) {
        P<IURI> uri = factory->getStockIconURI(index);
        int32_t w = 0, h = 0;
        factory->loadIcon(*uri, 16, 16)->getSize(w, h);
        EXPECT_EQ(w, 16) << index;
        EXPECT_EQ(h, 16);
        // The variables still hold 16 from the first load, so a getSize() that wrote nothing would
        // fail the checks for 32.
        factory->loadIcon(*uri, 48, 48)->getSize(w, h);
        EXPECT_EQ(w, 32) << "a large icon is the system's large size";
        EXPECT_EQ(h, 32);
    }
}

TEST(IconFactory, EmbeddedIconRoundTripsItsPixels) {
    P<IIconFactory> factory = getGlobal<IIconFactory>();
    // Four colours with four different alpha values. The pixel 0x40ff0000 has more red (ff) than
    // alpha (40), which premultiplied storage could not keep, so the byte comparison below also
    // demands that colours come back unmultiplied.
    const uint32_t image[2][2] = {{0xff0000ffu, 0x8000ff00u}, {0x40ff0000u, 0x00000000u}};
    // The stride is in bytes: two pixels of four bytes make 8.
    P<IURI> uri = factory->makeEmbeddedIconURI(image, 8, 2);
    EXPECT_TRUE(uri->isScheme(u"embeddedresourceicon"));
    // The text is the URI: it survives being written out and read back.
    P<IURI> reread = create<CURI>(uri->toString());
    // The size asked is far from 2 on purpose: an embedded icon comes back at its own size, not
    // scaled.
    P<IIcon> icon = factory->loadIcon(*reread, 99, 99);
    int32_t w = 0, h = 0;
    icon->getSize(w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    IconPixels pixels = pixelsOf(icon);
    // 2 x 2 pixels of four bytes are 16. A shorter buffer must stop the test here, or memcmp()
    // would read past its end.
    ASSERT_EQ(pixels.bgra.size(), 16u);
    EXPECT_EQ(std::memcmp(pixels.bgra.data(), image, 16), 0);

    // A negative stride reads the rows bottom-up.
    P<IIcon> flipped = factory->loadIcon(*factory->makeEmbeddedIconURI(&image[1][0], -8, 2), 16, 16);
    IconPixels upside = pixelsOf(flipped);
    ASSERT_EQ(upside.bgra.size(), 16u);
    // Reading starts at the second row of the image and steps back 8 bytes to the first, so the
    // icon's top row equals image[1] and its bottom row image[0].
    EXPECT_EQ(std::memcmp(upside.bgra.data(), &image[1][0], 8), 0);
    EXPECT_EQ(std::memcmp(upside.bgra.data() + 8, &image[0][0], 8), 0);
}

TEST(IconFactory, BrokenIconURIsRaise) {
    P<IIconFactory> factory = getGlobal<IIconFactory>();
    // Sizes larger than the text holds must not be read past its end.
    uint8_t lying[8 + 4] = {100, 0, 0, 0, 100, 0, 0, 0, 1, 2, 3, 4};
    CURI truncated(String(u"embeddedresourceicon"), encodeBase64(lying, sizeof lying), String(), String(), String(),
                   String(), String());
    const char* loadErrors[] = {"winsysicon:424242", "iconfile:/no/such/icon.png", "embeddedresourceicon:",
                                "file:///no/such/icon.png", "winModRes://1/ICON", "winHandle:/987654321"};
    // Every kind of failure in this list gives the same message, with the URI quoted exactly as it
    // was passed in. ADD_FAILURE() is reached only when a load wrongly succeeds.
    for (const char* bad : loadErrors) {
        try {
            factory->loadIcon(CURI(String(bad)), 16, 16);
            ADD_FAILURE() << bad;
        } catch (const CError& e) {
            EXPECT_EQ(e.getText().toStdString(), std::string("Error loading icon '") + bad + "'.");
        }
    }
    EXPECT_THROW(factory->loadIcon(truncated, 16, 16), CError);
    // Text that is no number fails in parsing and keeps the parser's own message, unlike 424242
    // above, which parses but names no icon.
    try {
        factory->loadIcon(CURI(String(u"winsysicon:abc")), 16, 16);
        ADD_FAILURE() << "a system icon index that is no number";
    } catch (const CParseError& e) {
        EXPECT_EQ(e.getText().toStdString(), "Error parsing integer.");
    }
    // Resource icons have a message of their own, without quotes around the URI. The name "folder"
    // is in the theme, so what fails in the second case is the missing comma and number.
    for (const char* bad : {"winresicon:no-such-icon-name-at-all,0", "winresicon:folder", "winresicon:/no/file.png,0"}) {
        try {
            factory->loadIcon(CURI(String(bad)), 16, 16);
            ADD_FAILURE() << bad;
        } catch (const CError& e) {
            EXPECT_EQ(e.getText().toStdString(),
                      std::string("CIconFactory::loadIcon: ResourceIcon with URI: ") + bad + " could not be loaded");
        }
    }
}

TEST(IconFactory, SystemImageIndexesAndIconFilesLoad) {
    P<IIconFactory> factory = getGlobal<IIconFactory>();
    int32_t index = systemImageIndexFor(u"folder");
    EXPECT_GE(index, 1);
    // Asking again for the same name must give the index already handed out, not a new one.
    EXPECT_EQ(systemImageIndexFor(u"folder"), index);
    P<IURI> uri = makeSystemIconURI(index);
    EXPECT_EQ(text(uri), "winsysicon:" + std::to_string(index));
    int32_t w = 0, h = 0;
    factory->loadIcon(*uri, 64, 64)->getSize(w, h);
    EXPECT_EQ(w, 16) << "system icons are small whatever is asked";

    std::string pattern = (std::filesystem::temp_directory_path() / "vesk_icons_XXXXXX").string();
    // mkdtemp() writes the final name over the X characters, so it needs the string's own writable
    // buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    std::string dir = pattern;
    // wxImage starts with a handler for BMP only; without this call the PNG could not be saved.
    wxInitAllImageHandlers();
    // Neither side is 16 or 32, so the sizes checked below can only come from scaling.
    wxImage image(5, 3);
    image.SetRGB(0, 0, 10, 20, 30);
    // The space must be escaped in a URI. The text is therefore compared with the raw path, and
    // the URI read back with the decoded one.
    std::string path = dir + "/an icon.png";
    ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG));
    P<IURI> file = test::uriOf(path);
    P<IURI> iconFile = makeIconFileURI(*file, -1);
    // The index goes into the fragment, so it does not become part of the path that is compared
    // after rereading.
    EXPECT_EQ(text(iconFile), "iconfile:" + file->getRawPath().toStdString() + "#-1");
    P<IURI> reread = create<CURI>(iconFile->toString());
    EXPECT_EQ(reread->getPath(), file->getPath());
    factory->loadIcon(*reread, 64, 64)->getSize(w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    // An image file under any other scheme loads at the small size too.
    factory->loadIcon(*file, 64, 64)->getSize(w, h);
    EXPECT_EQ(w, 16);
    // This loader returns a bare handle that belongs to the caller, hence destroyIcon() below.
    IconHandle large = loadLargeIcon(*file, 0);
    IconPixels pixels;
    EXPECT_TRUE(getIconPixels(large, pixels));
    EXPECT_EQ(pixels.width, 32);
    destroyIcon(large);
    std::filesystem::remove_all(dir);
}

TEST(IconFactory, HandleURIsOwnTheirIconUntilALoaderTakesIt) {
    IconPixels pixels;
    pixels.width = pixels.height = 1;
    pixels.bgra = {1, 2, 3, 4};
    // The number is kept outside the block so that the handle can still be looked up after the URI
    // is gone.
    IconHandle kept = createIconHandle(pixels);
    {
        P<IURI> uri = makeHandleIconURI(kept);
        EXPECT_EQ(text(uri), "winHandle:/" + std::to_string(kept));
    }
    IconPixels out;
    EXPECT_FALSE(getIconPixels(kept, out)) << "releasing the URI destroys its icon";

    IconHandle taken = createIconHandle(pixels);
    {
        P<IURI> uri = makeHandleIconURI(taken);
        // The loader returns the very same handle, not a copy, and from here on the URI no longer
        // destroys it.
        EXPECT_EQ(loadSmallIcon(*uri, 0), taken);
        // The clone is made after the handover. It still carries the handle's number, but neither
        // its release nor the original's may destroy the icon, which is checked after the block.
        P<IURI> copy = uri->clone();
        EXPECT_EQ(text(copy), text(uri));
    }
    EXPECT_TRUE(getIconPixels(taken, out)) << "the loader took the handle over";
    wxIcon icon = toWxIcon(taken);
    EXPECT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 1);
    // The test owns the handle now. The first call destroys the icon, and the second reports false
    // because the handle is no longer known.
    EXPECT_TRUE(destroyIcon(taken));
    EXPECT_FALSE(destroyIcon(taken));
    // The number is passed through as it stands: nothing here created a menu 42. A module resource
    // gives 0 instead of raising.
    EXPECT_EQ(loadMenuFromURI(CURI(String(u"winHandle:/42"))), 42u);
    EXPECT_EQ(loadMenuFromURI(CURI(String(u"winModRes:MENU"))), 0u);
}

}  // namespace
