// The editor's skin manager over small skin folders drawn here: file choice by size prefix, sizes,
// mirroring, tinting, the palette with and without a skin provider, the icons and the short-time cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <wx/iconbndl.h>
#include <wx/image.h>

#include "med/services/ShortTimeImageCache.h"
#include "med/services/SkinManager.h"
#include "med_test_support.h"
#include "wxutil/EditorError.h"

namespace {

namespace fs = std::filesystem;
// Passed to runInPrivateHome by main; makeFolder puts all the skin folders below it.
std::filesystem::path g_root;
using med::CSkinManager;

// Writes a picture of one colour. The default alpha of -1 means no alpha channel at all, which
// differs from 0, a channel that is fully transparent. Image handlers have to be registered before
// the call, which SetUp does first.
void writePng(const fs::path& file, int width, int height, unsigned char red, unsigned char green,
              unsigned char blue, int alpha = -1) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), red, green, blue);
    if (alpha >= 0) {
        // The channel has to exist before SetAlpha may be called.
        image.InitAlpha();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) image.SetAlpha(x, y, static_cast<unsigned char>(alpha));
    }
    // Any extension other than .jpeg is written as PNG. A failed ASSERT leaves this helper but not
    // the test that called it.
    ASSERT_TRUE(image.SaveFile(file.string(), file.extension() == ".jpeg" ? wxBITMAP_TYPE_JPEG : wxBITMAP_TYPE_PNG));
}

// A folder that already exists is used again with its contents.
fs::path makeFolder(const std::string& name) {
    fs::path folder = g_root / name;
    fs::create_directories(folder);
    return folder;
}

// DirName takes the whole path as a folder; the plain wxFileName constructor would take the last
// part for a file name.
wxFileName dirName(const fs::path& folder) { return wxFileName::DirName(folder.string()); }

// Draws one small skin folder per test. The pictures differ from their size prefixes in pixel size
// and from each other in colour or size, so a check can tell which file was used and whether a
// size came from the name or from the pixels.
class SkinFolder : public ::testing::Test {
protected:
    void SetUp() override {
        wxInitAllImageHandlers();
        // The file index belongs to the class and not to one manager, so it is reset before and
        // after each test. Otherwise a manager could be answered with files from another test's
        // folder.
        CSkinManager::resetSkinFileIndex();
        // Named after the running test, so tests do not see each other's files.
        folder = makeFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The prefix says 24 x 24 but the picture has 10 x 12 pixels, which keeps logical size and
        // pixel size apart in the checks.
        writePng(folder / "24x24_New.png", 10, 12, 1, 2, 3);
        writePng(folder / "32x32_Open.png", 8, 8, 10, 0, 0);
        writePng(folder / "16x16_Open.png", 4, 4, 20, 0, 0);
        writePng(folder / "12x12_Plain.png", 5, 5, 0, 0, 0);
        writePng(folder / "24x24_photo.jpeg", 6, 6, 0, 0, 0);
        writePng(folder / "square.png", 32, 32, 255, 255, 255);
        // Red on the left and blue on the right: the smallest picture on which mirroring can be
        // seen.
        wxImage halves(2, 1);
        halves.SetRGB(0, 0, 255, 0, 0);
        halves.SetRGB(1, 0, 0, 0, 255);
        ASSERT_TRUE(halves.SaveFile((folder / "halves.png").string(), wxBITMAP_TYPE_PNG));
        writePng(folder / "glass.png", 3, 3, 255, 255, 255, 100);
        writePng(folder / "timeline_counter_bg.png", 20, 10, 50, 50, 50);
    }
    void TearDown() override { CSkinManager::resetSkinFileIndex(); }

    // The empty second folder leaves the manager without a skin provider.
    vesk::P<CSkinManager> manager() { return vesk::create<CSkinManager>(dirName(folder), wxFileName()); }

    fs::path folder;
};

// Passes when loading throws the missing-resource error. A normal return is reported as a failure,
// and an exception of another type leaves the helper and fails the test.
void expectMissing(CSkinManager& skin, const wxString& name) {
    try {
        skin.loadBitmap(name);
        ADD_FAILURE() << name << " loaded";
    } catch (const med::CError& error) {
        EXPECT_EQ(error.getCode(), med::CError::kMissingResource);
        // The message has to quote the name as it was asked for, prefix included.
        EXPECT_STREQ(error.getString(), ("Could not load needed resourcefile \"" + name + "\"").utf8_str().data());
    }
}

TEST_F(SkinFolder, SizePrefixesChooseFilesAndLogicalSizes) {
    auto skin = manager();
    // Any prefix finds the one file behind it; its own prefix gives the logical size, not its pixels.
    for (const wxString name : {"16x16_New.png", "24x24_New.png", "100x7_New.png"}) {
        // No file is called 16x16_New.png or 100x7_New.png; both requests end at 24x24_New.png.
        auto bitmap = skin->loadBitmap(name);
        ASSERT_TRUE(bitmap) << name;
        EXPECT_EQ(bitmap->getSize(), wxSize(24, 24)) << name;
        EXPECT_EQ(bitmap->getBitmap().GetWidth(), 10) << name;
        EXPECT_EQ(skin->findSkinFile(name).GetFullName(), "24x24_New.png") << name;
        // Pictures loaded without a requested size do not own their bitmap, in contrast to the
        // resized ones in RequestedSizes.
        EXPECT_FALSE(bitmap->ownsBitmap());
    }
    // Of two prefixes for one name, the same (first listed) file answers every request.
    const wxString first = skin->findSkinFile("16x16_Open.png").GetFullName();
    EXPECT_TRUE(first == "32x32_Open.png" || first == "16x16_Open.png") << first;
    EXPECT_EQ(skin->findSkinFile("32x32_Open.png").GetFullName(), first);
    EXPECT_EQ(skin->findSkinFile("8x8_Open.png").GetFullName(), first);
    // An unprefixed name never uses the index; a four-letter extension is never prefixed.
    expectMissing(*skin, "_New.png");
    expectMissing(*skin, "16x16_photo.jpeg");
    // Found by its full name, but its prefix does not count: the size is the 6 x 6 of its pixels,
    // not 24 x 24.
    EXPECT_EQ(skin->loadBitmap("24x24_photo.jpeg")->getSize(), wxSize(6, 6));
    expectMissing(*skin, "nothing.png");
    // An unprefixed file keeps its pixel size.
    EXPECT_EQ(skin->loadBitmap("square.png")->getSize(), wxSize(32, 32));
}

// The callers' fallbacks (the title's fixed picture for its vector one) run only on the error.
TEST_F(SkinFolder, AFileNoLoaderReadsIsAMissingResource) {
    // One file that is no picture at all and one SVG that ends inside its first tag. Both exist,
    // so the error has to come from the failed reading and not from the search.
    std::ofstream(folder / "broken.png") << "no picture";
    std::ofstream(folder / "broken.svg") << "<svg xmlns='http://www.w3.org/2000/svg'";
    auto skin = manager();
    for (const wxString name : {"broken.png", "broken.svg"}) expectMissing(*skin, name);
}

// Drawn by our own loader: GTK reads SVG only through librsvg's pixbuf loader, which may be missing.
TEST_F(SkinFolder, SvgPicturesLoadAtTheirSize) {
    std::ofstream(folder / "mark.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='20'>"
                                          "<rect x='0' y='0' width='30' height='20' fill='#ff0000'/></svg>";
    auto skin = manager();
    auto mark = skin->loadBitmap("mark.svg");
    ASSERT_TRUE(mark->getBitmap().IsOk());
    // The size comes from the width and height given in the file.
    EXPECT_EQ(mark->getBitmap().GetSize(), wxSize(30, 20));
    const wxImage image = mark->getBitmap().ConvertToImage();
    // Taken from the middle, away from edges that smoothing could change.
    EXPECT_EQ(image.GetRed(15, 10), 255);
    EXPECT_EQ(image.GetGreen(15, 10), 0);
    // Drawn at twice the size on request.
    EXPECT_EQ(skin->loadBitmap("mark.svg", false, false, wxSize(60, 40))->getBitmap().GetSize(), wxSize(60, 40));
}

// Each combination of mirror flags has a cache entry of its own. If the flags were left out of the
// key, the second request would get the unmirrored picture.
TEST_F(SkinFolder, MirrorFlagsCacheApartAndSecondLoadsReadNoFile) {
    auto skin = manager();
    auto plain = skin->loadBitmap("halves.png");
    // The second flag swaps left and right, so the blue half moves to the left pixel.
    auto mirrored = skin->loadBitmap("halves.png", false, true);
    const wxImage a = plain->getBitmap().ConvertToImage(), b = mirrored->getBitmap().ConvertToImage();
    EXPECT_EQ(a.GetRed(0, 0), 255);
    EXPECT_EQ(b.GetRed(0, 0), 0);
    EXPECT_EQ(b.GetBlue(0, 0), 255);
    // With the file gone, a successful load can come from the cache alone.
    fs::remove(folder / "halves.png");
    // Both flag sets come from the cache now; another set needs the file.
    EXPECT_EQ(skin->loadBitmap("halves.png")->getBitmap().ConvertToImage().GetRed(0, 0), 255);
    EXPECT_EQ(skin->loadBitmap("halves.png", false, true)->getBitmap().ConvertToImage().GetBlue(0, 0), 255);
    // This pair of flags was not requested before, so the file is needed and its absence becomes
    // the error.
    EXPECT_THROW(skin->loadBitmap("halves.png", true, false), med::CError);
}

TEST_F(SkinFolder, RequestedSizes) {
    auto skin = manager();
    // The source is 32 x 32. A side given as 0 keeps its 32, so 64, 0 gives 64 x 32. With both
    // sides given and no margins the picture keeps its shape inside the box: 64, 48 gives 48 x 48.
    // One margin other than zero is enough to have the box filled exactly: 50, 20 gives 50 x 20
    // instead of 20 x 20.
    const struct {
        wxSize asked;
        med::SMargins margins;
        wxSize expected;
    } cases[] = {
        {{64, 0}, {}, {64, 32}},          {{16, 0}, {}, {16, 32}},           {{0, 16}, {}, {32, 16}},
        {{16, 16}, {}, {16, 16}},         {{64, 48}, {}, {48, 48}},          {{40, 40}, {}, {40, 40}},
        {{50, 20}, {4, 4, 4, 4}, {50, 20}}, {{7, 90}, {0, 0, 0, 4}, {7, 90}}, {{0, 45}, {1, 0, 0, 0}, {32, 45}},
    };
    for (const auto& c : cases) {
        auto bitmap = skin->loadBitmap("square.png", false, false, c.asked, c.margins);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->getSize(), c.expected) << c.asked.x << "x" << c.asked.y;
        EXPECT_EQ(bitmap->getBitmap().GetSize(), c.expected) << c.asked.x << "x" << c.asked.y;
        // A resized picture owns its bitmap, as it is not the cached one.
        EXPECT_TRUE(bitmap->ownsBitmap());
    }
    // Resizing never touches the cached bitmap.
    EXPECT_EQ(skin->loadBitmap("square.png")->getBitmap().GetSize(), wxSize(32, 32));

    // Logical sizes scaled for the screen: a prefixed 24 x 24 of 10 x 12 pixels fills 48 high at 192 DPI.
    med::test::ScopedDpi dpi(192);
    // 192 DPI is twice the usual 96, so 32 becomes 64.
    EXPECT_EQ(skin->getBitmap("square.png")->getSize(), wxSize(64, 64));
    // The logical 24 x 24 doubles to 48 x 48, and the 10 x 12 pixels are fitted into that without
    // changing their shape: 48 high and 48 * 10 / 12 = 40 wide.
    EXPECT_EQ(skin->getBitmap("16x16_New.png")->getSize(), wxSize(40, 48));
}

TEST_F(SkinFolder, TintingAndCounterBackground) {
    auto skin = manager();
    auto red = skin->getTintedBitmap("square.png", wxColour(255, 0, 0));
    wxImage image = red->getBitmap().ConvertToImage();
    // The tint is multiplied by the source's red and divided by 256, so full white does not quite
    // reach the tint: 255 * 255 / 256 gives 254.
    EXPECT_EQ(image.GetRed(3, 3), 254);
    EXPECT_EQ(image.GetGreen(3, 3), 0);
    // Kept in the short-time cache: the same pixels again without the file's cache entry mattering.
    auto again = skin->getTintedBitmap("square.png", wxColour(255, 0, 0));
    EXPECT_EQ(again->getBitmap().GetSize(), wxSize(32, 32));
    // The key is the file name, a hyphen and the colour as text. Code that looks up a tinted
    // picture depends on this form.
    EXPECT_TRUE(skin->getCachedImage("square.png-red"));

    auto glass = skin->getTintedBitmapWithAlpha("glass.png", wxColour(0, 128, 255));
    image = glass->getBitmap().ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    // The source's transparency passes through unchanged while the colours are scaled: green is
    // 128 * 255 / 256 = 127.
    EXPECT_EQ(image.GetAlpha(1, 1), 100);
    EXPECT_EQ(image.GetGreen(1, 1), 127);
    EXPECT_EQ(image.GetBlue(1, 1), 254);
    EXPECT_TRUE(glass->ownsBitmap());

    // Fixes the screen at 96 DPI, because the counter sizes below are compared in exact pixels.
    med::test::ScopedDpi dpi(96);
    auto counter = skin->getNumberedBitmap(wxSize(30, 14));
    // The result is ten pixels wider than the size passed in and just as high. The repeated call
    // has to give the same size as the first.
    EXPECT_EQ(counter->getBitmap().GetSize(), wxSize(40, 14));
    EXPECT_EQ(skin->getNumberedBitmap(wxSize(30, 14))->getBitmap().GetSize(), wxSize(40, 14));

    // An unknown key gives an empty result, not an error, so callers have to test it before use.
    EXPECT_FALSE(skin->getCachedImage("elsewhere"));
    skin->cacheImage("elsewhere", wxBitmap(3, 5));
    EXPECT_EQ(skin->getCachedImage("elsewhere")->getSize(), wxSize(3, 5));
}

// Every pixel of a tinted picture is the tint scaled by the source's red, its alpha the source's or
// opaque: a picture whose pixels all differ shows a pixel taken from the wrong place.
TEST_F(SkinFolder, TintedPixelsComeFromTheirOwnSourcePixels) {
    // The red values are all different even where they overflow: the last pixel comes to 6 * 37 +
    // 4 * 11 = 266, is stored as 10, and no other pixel has 10. Green and blue follow other rules,
    // so reading the wrong channel shows as well.
    wxImage ramp(7, 5);
    ramp.InitAlpha();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            ramp.SetRGB(x, y, static_cast<unsigned char>(x * 37 + y * 11), static_cast<unsigned char>(200 - x),
                        static_cast<unsigned char>(y * 50));
            // Falls from 255 to 47 across the picture, so no pixel is fully transparent.
            ramp.SetAlpha(x, y, static_cast<unsigned char>(255 - x * 30 - y * 7));
        }
    ASSERT_TRUE(ramp.SaveFile((folder / "ramp.png").string(), wxBITMAP_TYPE_PNG));
    // The counterpart without an alpha channel, for the case where the result has to be made
    // opaque. Its red values differ too, the highest being 244.
    wxImage solid(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) solid.SetRGB(x, y, static_cast<unsigned char>(x * 40 + y), 0, 0);
    ASSERT_TRUE(solid.SaveFile((folder / "solid.png").string(), wxBITMAP_TYPE_PNG));

    auto skin = manager();
    // Three different channel values, so mixing up red, green and blue in the result would be
    // noticed.
    const wxColour tint(201, 77, 255);
    struct {
        const char* file;
        bool withAlpha;
    } cases[] = {{"ramp.png", true}, {"ramp.png", false}, {"solid.png", true}, {"solid.png", false}};
    for (const auto& c : cases) {
        // The expected values come from the picture as the manager loads it, not from the image
        // drawn above, so changes made by saving and loading do not count as tinting errors.
        const wxImage source = skin->loadBitmap(c.file)->getBitmap().ConvertToImage();
        const wxImage made = (c.withAlpha ? skin->getTintedBitmapWithAlpha(c.file, tint) : skin->getTintedBitmap(c.file, tint))
                                 ->getBitmap()
                                 .ConvertToImage();
        ASSERT_EQ(made.GetSize(), source.GetSize()) << c.file;
        // The variant without alpha drops the channel even when the source has one, as ramp.png
        // does.
        EXPECT_EQ(made.HasAlpha(), c.withAlpha) << c.file;
        for (int y = 0; y < source.GetHeight(); ++y)
            for (int x = 0; x < source.GetWidth(); ++x) {
                // Only the source's red is used, for all three channels of the result. The last
                // pixel of solid.png has red 244, which gives 201 * 244 / 256 = 191 for red, 77 *
                // 244 / 256 = 73 for green and 255 * 244 / 256 = 243 for blue.
                const unsigned v = source.GetRed(x, y);
                EXPECT_EQ(made.GetRed(x, y), (tint.Red() * v) >> 8) << c.file << " " << x << "," << y;
                EXPECT_EQ(made.GetGreen(x, y), (tint.Green() * v) >> 8) << c.file << " " << x << "," << y;
                EXPECT_EQ(made.GetBlue(x, y), (tint.Blue() * v) >> 8) << c.file << " " << x << "," << y;
                if (c.withAlpha) {
                    EXPECT_EQ(made.GetAlpha(x, y), source.HasAlpha() ? source.GetAlpha(x, y) : 255)
                        << c.file << " " << x << "," << y;
                }
            }
    }
}

TEST_F(SkinFolder, ApplicationIcons) {
    // SetUp draws no icon file, so the first call has nothing to read and returns null instead of
    // throwing.
    EXPECT_EQ(CSkinManager::createApplicationIcons(dirName(folder)), nullptr);
    wxImage icon(32, 32);
    icon.SetRGB(wxRect(0, 0, 32, 32), 200, 10, 10);
    ASSERT_TRUE(icon.SaveFile((folder / "frameloom.ico").string(), wxBITMAP_TYPE_ICO));
    // The function returns a plain pointer that the caller has to delete, so it goes straight into
    // a unique_ptr.
    std::unique_ptr<wxIconBundle> bundle(CSkinManager::createApplicationIcons(dirName(folder)));
    ASSERT_TRUE(bundle);
    // The file holds a single 32 x 32 picture, yet the bundle has two icons.
    EXPECT_EQ(bundle->GetIconCount(), 2u);
}

// The skin engine's skin drawn into a folder, its base font at the given size.
fs::path drawSkin(const std::string& name, int fontSize) {
    fs::path folder = makeFolder(name);
    // The drawing script's normal output is discarded, while its error output stays visible in the
    // test log.
    const std::string command = std::string(MED_PYTHON) + " " + MED_MAKE_SKIN + " " + folder.string() + " >/dev/null";
    // A failed script gives an empty path, which the caller has to check before using the folder.
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(folder / "skin.xml");
    std::stringstream text;
    text << in.rdbuf();
    // Closed before the same file is opened again for writing.
    in.close();
    // Replaces the digits of the size in the FormDefault entry and keeps the text before them as
    // group 1. The group is written with two digits because the new size follows at once: $1 and
    // 12 would run together and be read as group 11, whereas $0112 is group 1 followed by 12.
    const std::string xml = std::regex_replace(text.str(), std::regex(R"((name="FormDefault" face="[^"]*" size=")\d+)"),
                                               "$01" + std::to_string(fontSize));
    std::ofstream(folder / "skin.xml") << xml;
    return folder;
}

// With no provider the palette falls back to fixed colours, fonts and margins, which are pinned
// here. An unknown number is an error, not a default.
TEST(SkinPalette, WithoutAProvider) {
    auto skin = vesk::create<CSkinManager>(dirName(makeFolder("empty")), wxFileName());
    EXPECT_FALSE(skin->getSkinProvider());
    EXPECT_EQ(skin->getColour(32), *wxWHITE);
    EXPECT_EQ(skin->getColour(33), wxColour(170, 170, 170));
    EXPECT_EQ(skin->getColour(10), skin->getColour(11));
    EXPECT_EQ(skin->getProviderColour(3), *wxBLACK);
    EXPECT_EQ(skin->getMetric(3), (med::SMargins{20, 20, 20, 22}));
    EXPECT_EQ(skin->getFont(1).GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(skin->getFont(11).GetPointSize(), 8);
    // The plus sign turns each lambda into a plain function pointer. Without it the three would
    // have three different types and the list could not be deduced.
    for (auto lookup : {+[](CSkinManager& s) { s.getColour(2); }, +[](CSkinManager& s) { s.getFont(14); },
                        +[](CSkinManager& s) { s.getMetric(4); }}) {
        try {
            lookup(*skin);
            ADD_FAILURE() << "no error";
        } catch (const std::out_of_range& error) {
            // The exact text is part of the check, so a lookup that throws out_of_range with
            // another message fails here.
            EXPECT_STREQ(error.what(), "invalid map<K, T> key");
        }
    }
    // Callers get copies.
    wxColour copy = skin->getColour(15);
    // Changing the returned colour must not reach the palette, which is asked again on the next
    // line.
    copy.Set(1, 2, 3);
    EXPECT_EQ(skin->getColour(15), wxColour(255, 255, 255));
}

// With a provider, colours come from its skin and font sizes follow its base font. Two base sizes
// are used because the steps are not all constant: font 8 is two points above the base both times,
// but font 6 goes from 8 to 10 and from 12 to 13.
TEST(SkinPalette, FollowsTheProvidersSkin) {
    const struct {
        int base, font6, font8, font10, font15;
    } cases[] = {{8, 10, 10, 7, 5}, {12, 13, 14, 11, 9}};
    for (const auto& c : cases) {
        const fs::path base = drawSkin("skin" + std::to_string(c.base), c.base);
        // Also catches a drawing script that failed, since drawSkin then returns an empty path.
        ASSERT_FALSE(base.empty());
        auto skin = vesk::create<CSkinManager>(dirName(makeFolder("empty")), dirName(base));
        ASSERT_TRUE(skin->getSkinProvider());
        // The same number gives plain white without a provider, so this shows that the skin's
        // value has replaced the fixed one.
        EXPECT_EQ(skin->getColour(32), wxColour(0xF0, 0xF0, 0xF0));
        EXPECT_EQ(skin->getColour(33), wxColour(0x7A, 0x7A, 0x7A));
        // Colour 32 of the palette is the provider's colour 3; the two have to stay in step.
        EXPECT_EQ(skin->getColour(32), skin->getProviderColour(3));
        EXPECT_EQ(skin->getColour(40), skin->getColour(27));
        EXPECT_EQ(skin->getFont(0).GetPointSize(), c.base);
        EXPECT_EQ(skin->getFont(6).GetPointSize(), c.font6) << c.base;
        EXPECT_EQ(skin->getFont(8).GetPointSize(), c.font8) << c.base;
        EXPECT_EQ(skin->getFont(10).GetPointSize(), c.font10) << c.base;
        EXPECT_EQ(skin->getFont(16).GetPointSize(), c.font15) << c.base;
        // This font does not follow the base: it has 8 points here for both sizes, as it has
        // without a provider.
        EXPECT_EQ(skin->getFont(11).GetPointSize(), 8);
    }
}

// Eviction happens before a store and goes by the order of storing, so the total may exceed the
// budget until the next picture arrives.
TEST(ShortTimeImageCache, BudgetKeepsTheNewest) {
    // The budget is 40000 bytes, room for exactly one picture of 100 x 100 at 4 bytes a pixel.
    auto cache = med::makeShortTimeImageCache(100 * 100 * 4);
    cache->addImage("a", wxBitmap(100, 100));
    cache->addImage("b", wxBitmap(100, 100));
    // Over budget now, but eviction runs only before the next store.
    EXPECT_TRUE(cache->findImage("a"));
    // Held over the next store to show that eviction does not take the bitmap away from a caller.
    std::optional<wxBitmap> held = cache->findImage("a");
    // Before c is stored the total is 80000. Removing a brings it to 40000, which equals the
    // budget and is enough, so b stays; c then raises it to 80000 again.
    cache->addImage("c", wxBitmap(100, 100));
    // Picture a was looked up twice just before and still goes first: finding an image does not
    // make it newer.
    EXPECT_FALSE(cache->findImage("a"));
    EXPECT_TRUE(cache->findImage("b"));
    EXPECT_TRUE(cache->findImage("c"));
    EXPECT_EQ(cache->getTotal(), 2 * 100 * 100 * 4);
    // What a caller found stays valid after its entry went.
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->IsOk());
    EXPECT_EQ(held->GetWidth(), 100);
    // An image larger than the whole budget is stored, and goes at the next store.
    cache->addImage("huge", wxBitmap(300, 300));
    EXPECT_TRUE(cache->findImage("huge"));
    // The huge picture takes 360000 bytes. Removing c first does not bring the total within the
    // budget, so the huge one has to go as well before d is stored.
    cache->addImage("d", wxBitmap(1, 1));
    EXPECT_FALSE(cache->findImage("huge"));
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_skinmanager_test", g_root); }
