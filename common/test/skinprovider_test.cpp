// The skin folder as the provider reads it: names, defaults, margins, fonts and the look-up errors.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <stdexcept>

#include "common/skin/SkinProvider.h"
#include "skin_test_support.h"
#include "vesk/Exception.h"
#include "vesk/gui/SvgLoader.h"
#include "vesk/gui/PngLoader.h"
#include "vesk/gui/ImageManager.h"

using namespace common::skin;
using common::test::ScratchFolder;

namespace {

// Builds providers from the default skin and from small skin.xml texts, then checks the values
// they return and the errors they raise. Failures are compared as text: the helper runs a callable
// and gives back the exception's message, or an empty string when nothing was thrown. Most rules
// sit in a table whose rows each get a fresh scratch folder, a provider and an optional check. The
// image tests load real files, so main registers the loaders as an environment that runs before
// the tests.
std::string message(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(SkinProvider, DefaultSkinDefinesEveryName) {
    auto provider = vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri());
    for (int id = 0; id < SkinColourCount; ++id) EXPECT_NO_THROW(provider->getColour(id)) << skinColourName(id);
    for (int id = 0; id < SkinSizeCount; ++id) EXPECT_NO_THROW(provider->getSize(id)) << skinSizeName(id);
    // PNG images are loaded with their margins, while SVG images are drawn at a requested size, so
    // each kind goes through its own loader function.
    for (int id = 0; id < SkinImageCount; ++id) {
        SkinImageInfo info = provider->getImage(id);
        ASSERT_TRUE(info.uri) << skinImageName(id);
        if (info.uri->isExtension(".png")) {
            auto [bitmap, margins] = loadSkinImage(*provider, id);
            EXPECT_TRUE(bitmap->IsOk()) << skinImageName(id);
            delete bitmap;
        } else {
            EXPECT_TRUE(info.uri->isExtension(".svg")) << skinImageName(id);
            // An uneven size such as 37 by 21 is unlikely to be the drawing's own, so a match
            // shows that the request was followed.
            std::unique_ptr<wxBitmap> bitmap(loadImageAtSize(*info.uri, 37, 21));
            EXPECT_EQ(bitmap->GetSize(), wxSize(37, 21)) << skinImageName(id);
        }
    }
    for (int id : {FormDefault, FormHeadline, FormHeadlineDescription, MenuDefault})
        EXPECT_EQ(provider->getFont(id).face.toStdString(), "Arial");
    // Red sits in the low byte, so this value is the colour #30343A.
    EXPECT_EQ(provider->getColour(FormBackground), 0x3A3430u);
    EXPECT_EQ(provider->getImage(Button_Normal).left, 4);
    EXPECT_TRUE(makeSkinFont(*provider, FormHeadline).GetWeight() == wxFONTWEIGHT_BOLD);
    EXPECT_EQ(makeSkinFont(*provider, FormHeadline).GetPointSize(), 12);
}

// One row of the table: a skin.xml text and what should come of it. The name appears in the trace
// of a failure.
struct Case {
    const char* name;
    const char* xml;
    // Empty: the provider loads; else the message its constructor fails with.
    const char* error;
    // Left null in the rows where construction fails, since there is no provider to look at then.
    std::function<void(CBaseSkinProvider&)> check;
};

// An error of "*" accepts any non-empty message, for failures whose wording is not fixed here.
const Case kCases[] = {
    {"any root, deeper elements ignored",
     "<whatever><color name='FormBackground' value='#102030'/><g><color name='FormForeground' value='#FFFFFF'/></g>"
     "</whatever>",
     "", [](CBaseSkinProvider& p) {
         // #102030 comes back as 0x302010, because the first pair of digits, red, goes into the
         // low byte.
         EXPECT_EQ(p.getColour(FormBackground), 0x302010u);
         // The entry inside the nested element is not read, so this colour stays undefined and its
         // look-up throws.
         EXPECT_EQ(message([&] { p.getColour(FormForeground); }), "invalid map<K, T> key");
     }},
    {"later entry wins, lower case digits",
     "<s><color name='FormBackground' value='#000000'/><color name='FormBackground' value='#abcdef'/></s>", "",
     [](CBaseSkinProvider& p) { EXPECT_EQ(p.getColour(FormBackground), 0xEFCDABu); }},
    {"colour without value is magenta", "<s><color name='MenuHover'/></s>", "",
     [](CBaseSkinProvider& p) { EXPECT_EQ(p.getColour(MenuHover), 0x00FF00FFu); }},
    {"four digits fail", "<s><color name='MenuHover' value='#12ab'/></s>", "Error parsing color value.", nullptr},
    {"six digits without hash fail", "<s><color name='MenuHover' value='123456'/></s>",
     "Error parsing color value.", nullptr},
    {"ids past the tables",
     "<s/>", "", [](CBaseSkinProvider& p) {
         // An id outside the table gets a neutral answer: magenta, an image without a URI, or size
         // 0. A known id that the file leaves undefined throws instead, except for fonts, which
         // come back empty.
         EXPECT_EQ(p.getColour(42), 0x00FF00FFu);
         EXPECT_EQ(p.getColour(-1), 0x00FF00FFu);
         EXPECT_FALSE(p.getImage(44).uri);
         EXPECT_EQ(p.getSize(3), 0);
         EXPECT_EQ(message([&] { p.getSize(UpDownButtonMargin); }), "invalid map<K, T> key");
         EXPECT_EQ(message([&] { p.getImage(Button_Hover); }), "invalid map<K, T> key");
         EXPECT_TRUE(p.getFont(MenuDefault).face.isEmpty());
         EXPECT_EQ(p.getFont(MenuDefault).size, 0);
         wxFont stock(*wxNORMAL_FONT);
         // With no face and no size to apply, the result equals wx's normal font.
         EXPECT_TRUE(makeSkinFont(p, MenuDefault) == stock);
     }},
    {"sizes and margins",
     "<s><size name='ScrollbarWidthHeight' value='abc'/><size name='UpDownButtonMargin' value='7'/>"
     "<image name='Button_Normal' value='b.png' scalemargins=' 1 , 2 ,3, 4 '/>"
     "<image name='Button_Hover' value='b.png' scalemargins='1,2,3'/>"
     "<image name='Button_Pressed' value='b.png' scalemargins='1,2,3,4,5'/>"
     "<image name='Button_Disabled' value='sub/b.png' scalemargins='1,,3,4'/>"
     "<image name='Choice_Normal'/></s>",
     "", [](CBaseSkinProvider& p) {
         // Text that is not a number reads as 0 and does not fail the load.
         EXPECT_EQ(p.getSize(ScrollbarWidthHeight), 0);
         EXPECT_EQ(p.getSize(UpDownButtonMargin), 7);
         auto m = [&](int id) {
             SkinImageInfo i = p.getImage(id);
             return std::vector<int>{i.left, i.top, i.right, i.bottom};
         };
         // Spaces around the numbers are ignored.
         EXPECT_EQ(m(Button_Normal), (std::vector<int>{1, 2, 3, 4}));
         // Anything but four values drops the margins altogether: neither the three given here nor
         // the first four of the next entry's five are used.
         EXPECT_EQ(m(Button_Hover), (std::vector<int>{0, 0, 0, 0}));
         EXPECT_EQ(m(Button_Pressed), (std::vector<int>{0, 0, 0, 0}));
         // An empty place still counts as one of the four values and reads as 0, so the other
         // three are kept.
         EXPECT_EQ(m(Button_Disabled), (std::vector<int>{1, 0, 3, 4}));
         std::string folder = p.getFolder()->toUTF8String().toStdString();
         // Values are resolved against the skin folder and may lead into subfolders; an entry
         // without a value resolves to the folder itself.
         EXPECT_EQ(p.getImage(Button_Disabled).uri->toUTF8String().toStdString(), folder + "sub/b.png");
         EXPECT_EQ(p.getImage(Choice_Normal).uri->toUTF8String().toStdString(), folder);
     }},
    {"fonts fall back to FormDefault",
     "<s><font name='FormDefault' face='Arial' size='11' bold='true'/><font name='FormHeadline' size='0'/></s>", "",
     [](CBaseSkinProvider& p) {
         // A font the skin does not define takes all its values from FormDefault, and so does an
         // id outside the table.
         EXPECT_EQ(p.getFont(MenuDefault).size, 11);
         EXPECT_TRUE(p.getFont(MenuDefault).bold);
         EXPECT_EQ(p.getFont(17).size, 11);
         // The fallback works per attribute: the size given as 0 stays 0, while the missing face
         // is taken from FormDefault.
         EXPECT_EQ(p.getFont(FormHeadline).size, 0);
         EXPECT_EQ(p.getFont(FormHeadline).face.toStdString(), "Arial");
         wxFont stock(*wxNORMAL_FONT);
         // A size of 0 cannot make a font, so the normal font is used even though a face is known.
         EXPECT_TRUE(makeSkinFont(p, FormHeadline) == stock);
         EXPECT_EQ(makeSkinFont(p, MenuDefault).GetPointSize(), 11);
     }},
    {"an image whose value names no file is left out",
     "<s><image name='Button_Normal' value='a%00b.png'/><image name='Button_Hover' value='b.png'/></s>", "",
     [](CBaseSkinProvider& p) {
         // The value holds an escaped null character. The entry still exists, so the look-up does
         // not throw, but it has no URI; the valid entry beside it is unaffected.
         EXPECT_FALSE(p.getImage(Button_Normal).uri);
         EXPECT_TRUE(p.getImage(Button_Hover).uri);
         // Declared outside the lambda so that the bitmap can still be checked and deleted after
         // the call.
         std::pair<wxBitmap*, graphics::CScaleMargins> loaded{nullptr, {}};
         EXPECT_EQ(message([&] { loaded = loadSkinImage(p, Button_Normal); }), "");
         ASSERT_TRUE(loaded.first);
         // The caller gets a bitmap object that is not valid, never a null pointer, and still has
         // to delete it.
         EXPECT_FALSE(loaded.first->IsOk());
         delete loaded.first;
     }},
    {"not well-formed", "<s><color></s>", "*", nullptr},
};

TEST(SkinProvider, EdgeCases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        folder.write("skin.xml", c.xml);
        vesk::P<CBaseSkinProvider> provider;
        std::string error = message([&] { provider = vesk::create<CBaseSkinProvider>(*folder.uri()); });
        if (std::string(c.error) == "*") {
            EXPECT_FALSE(error.empty());
        } else {
            // This must be an assertion: after an unexpected failure the provider is null, and the
            // check below would dereference it.
            ASSERT_EQ(error, c.error);
        }
        if (c.check) c.check(*provider);
    }
}

TEST(SkinProvider, MissingSkinFileFails) {
    ScratchFolder folder;
    // The scratch folder is left empty, so there is no skin.xml to open.
    EXPECT_FALSE(message([&] { vesk::create<CBaseSkinProvider>(*folder.uri()); }).empty());
}

TEST(SkinProvider, WxColourTakesRedFromTheLowByte) {
    wxColour c = toWxColour(0x00332211);
    EXPECT_EQ(c.Red(), 0x11);
    EXPECT_EQ(c.Green(), 0x22);
    EXPECT_EQ(c.Blue(), 0x33);
    // The top byte of the value is 0, yet the colour comes out opaque: that byte is not taken as
    // alpha.
    EXPECT_EQ(c.Alpha(), 255);
}

// A 32-pixel picture in four quarters: red, green, blue and clear. At any asked size the bitmap has that
// size and each quarter's middle keeps its colour (a picture drawn at its own size and cut to the asked
// one fails both).
TEST(SkinProvider, ImagesComeAtTheAskedSize) {
    ScratchFolder folder;
    wxImage quarters(32, 32);
    // The image needs an alpha channel before SetAlpha can be used on it.
    quarters.InitAlpha();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Numbers the quarters 0 to 3 by row and then column: x = 20, y = 5 gives 0 * 2 + 1 =
            // 1, the green one at the top right.
            const int quarter = (y >= 16) * 2 + (x >= 16);
            quarters.SetRGB(x, y, quarter == 0 ? 255 : 0, quarter == 1 ? 255 : 0, quarter == 2 ? 255 : 0);
            quarters.SetAlpha(x, y, quarter == 3 ? 0 : 255);
        }
    ASSERT_TRUE(quarters.SaveFile(wxString::FromUTF8(folder.path() + "/quarters.png"), wxBITMAP_TYPE_PNG));
    // The same picture as a drawing; no rectangle covers the last quarter, which leaves it clear.
    folder.write("quarters.svg",
                 "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
                 "<rect x='0' y='0' width='16' height='16' fill='#ff0000'/>"
                 "<rect x='16' y='0' width='16' height='16' fill='#00ff00'/>"
                 "<rect x='0' y='16' width='16' height='16' fill='#0000ff'/></svg>");
    struct Size {
        const char* file;
        int width, height;
    };
    // Covers enlarging, shrinking, the picture's own size and uneven stretching; the drawing is
    // enlarged by half.
    const Size sizes[] = {{"quarters.png", 64, 64}, {"quarters.png", 16, 16}, {"quarters.png", 32, 32},
                          {"quarters.png", 48, 20}, {"quarters.svg", 48, 48}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::string(size.file) + " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
        auto uri = vesk::uriFromPath(vesk::String::fromStdString(folder.path() + "/" + size.file));
        std::unique_ptr<wxBitmap> bitmap(loadImageAtSize(*uri, size.width, size.height));
        ASSERT_TRUE(bitmap->IsOk());
        ASSERT_EQ(bitmap->GetSize(), wxSize(size.width, size.height));
        wxImage image = bitmap->ConvertToImage();
        ASSERT_TRUE(image.HasAlpha());
        // The middles of the quarters in the scaled picture: at 48 by 20 they are x = 12 and 36, y
        // = 5 and 15.
        const int left = size.width / 4, right = 3 * size.width / 4, top = size.height / 4,
                  bottom = 3 * size.height / 4;
        const struct {
            int x, y, red, green, blue;
        } opaque[] = {{left, top, 255, 0, 0}, {right, top, 0, 255, 0}, {left, bottom, 0, 0, 255}};
        for (const auto& p : opaque) {
            EXPECT_EQ(image.GetAlpha(p.x, p.y), 255) << p.x << "," << p.y;
            // Scaling may round a channel slightly, so a difference of up to 2 is accepted, while
            // alpha has to match exactly.
            EXPECT_NEAR(image.GetRed(p.x, p.y), p.red, 2) << p.x << "," << p.y;
            EXPECT_NEAR(image.GetGreen(p.x, p.y), p.green, 2) << p.x << "," << p.y;
            EXPECT_NEAR(image.GetBlue(p.x, p.y), p.blue, 2) << p.x << "," << p.y;
        }
        // A fully clear pixel shows no colour, so its alpha is all that is checked.
        EXPECT_EQ(image.GetAlpha(right, bottom), 0);
    }
}

// Registers the SVG and PNG loaders with the global image manager once for the whole run. main
// adds it last, and environments are set up in the order they were added, so wx is ready by then.
class LoaderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        auto& images = vesk::getGlobal<vesk::gui::IImageManager>();
        images->addLoader(vesk::create<vesk::gui::format::svg::CSvgLoader>());
        images->addLoader(vesk::create<vesk::gui::format::mng::CMNGLoader>());
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("skinprovider_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    ::testing::AddGlobalTestEnvironment(new LoaderEnvironment());
    // The framework owns the environments added above and deletes them, so main does not.
    return RUN_ALL_TESTS();
}
