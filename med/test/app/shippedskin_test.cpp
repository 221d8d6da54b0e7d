// The skin folder the build ships: every name of its manifest loads as the program loads it, at the
// size its prefix gives; tinted pictures are grey; frame animations are packages of frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "med/services/SkinManager.h"
#include "med_test_support.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/PngLoader.h"
#include "vesk/gui/SvgLoader.h"

namespace {

std::filesystem::path g_root;

const wxString kFolder = MED_BIN_DIR "/skins/default";

std::vector<std::string> manifest() {
    std::vector<std::string> names;
    std::ifstream in(MED_SKIN_MANIFEST);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        // A name may hold blanks; a note starts with "by".
        line = line.substr(0, line.find(" by "));
        const auto first = line.find_first_not_of(" \t"), last = line.find_last_not_of(" \t");
        if (first != std::string::npos) names.push_back(line.substr(first, last - first + 1));
    }
    return names;
}

class ShippedSkin : public ::testing::Test {
protected:
    void SetUp() override {
        med::CSkinManager::resetSkinFileIndex();
        skin = vesk::create<med::CSkinManager>(wxFileName::DirName(kFolder), wxFileName());
    }
    void TearDown() override { med::CSkinManager::resetSkinFileIndex(); }
    vesk::P<med::CSkinManager> skin;
};

// The frames of a package and whether it carries "animation.xml".
int framesOf(const wxString& file, bool& described) {
    described = false;
    wxFFileInputStream in(file);
    wxZipInputStream zip(in);
    int frames = 0;
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()}) {
        if (entry->GetName() == "animation.xml") {
            described = true;
            continue;
        }
        wxImage frame;
        wxLogNull quiet;
        if (frame.LoadFile(zip, wxBITMAP_TYPE_PNG) && frame.IsOk()) ++frames;
    }
    return frames;
}

TEST_F(ShippedSkin, EveryNameOfTheManifestLoads) {
    const auto names = manifest();
    ASSERT_GT(names.size(), 270u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    const std::regex prefix("^(\\d+)x(\\d+).*\\.[a-zA-Z]{3}$");
    int animations = 0;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const wxString wxName = wxString::FromUTF8(name.c_str());
        ASSERT_TRUE(wxFileName(kFolder, wxName).FileExists());
        const wxString extension = wxName.AfterLast('.');
        if (extension == "anm") {
            ++animations;
            bool described = false;
            EXPECT_GE(framesOf(kFolder + "/" + wxName, described), 2);
            EXPECT_TRUE(described);
            // Through the skin manager: one animation per name, the first request's delay; only the
            // disc prompt loops.
            auto animation = skin->getAnimation(wxName, 125);
            ASSERT_TRUE(animation);
            EXPECT_GE(animation->getFrameCount(), 2);
            EXPECT_EQ(animation->isLoop(), name == "insert_disc.anm");
            EXPECT_EQ(skin->getAnimation(wxName, 1000).get(), animation.get());
            continue;
        }
        if (extension == "ico" || extension == "svg") continue;  // below
        auto bitmap = skin->loadBitmap(wxName);
        ASSERT_TRUE(bitmap);
        ASSERT_TRUE(bitmap->getBitmap().IsOk());
        std::smatch match;
        if (std::regex_match(name, match, prefix)) {
            const wxSize logical(std::stoi(match[1]), std::stoi(match[2]));
            EXPECT_EQ(bitmap->getSize(), logical);
            EXPECT_EQ(bitmap->getBitmap().GetSize(), logical);
        }
    }
    EXPECT_EQ(animations, 10);
    EXPECT_FALSE(skin->getAnimation("no such.anm", 100));
    EXPECT_TRUE(med::makeAnimation(100)->isEmpty());
}

TEST_F(ShippedSkin, TintedPicturesAreGrey) {
    for (const char* name : {"subtitle.png", "gradient.png"}) {
        SCOPED_TRACE(name);
        wxImage image = skin->loadBitmap(name)->getBitmap().ConvertToImage();
        bool grey = true, shaded = false;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                grey = grey && image.GetRed(x, y) == image.GetGreen(x, y) && image.GetRed(x, y) == image.GetBlue(x, y);
                shaded = shaded || image.GetRed(x, y) != image.GetRed(0, 0);
            }
        EXPECT_TRUE(grey);
        EXPECT_TRUE(shaded);
        // Tinting keeps the shape: the red channel carries it.
        auto tinted = skin->getTintedBitmapWithAlpha(name, wxColour(0, 0, 255));
        EXPECT_EQ(tinted->getSize(), image.GetSize());
    }
}

// The share of a picture's pixels that are the light ink of an icon drawn on it.
double inkOf(const wxImage& image) {
    int ink = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if ((!image.HasAlpha() || image.GetAlpha(x, y) > 128) && image.GetRed(x, y) > 200 &&
                image.GetGreen(x, y) > 200 && image.GetBlue(x, y) > 200)
                ++ink;
    return double(ink) / (image.GetWidth() * image.GetHeight());
}

// The produce wizard's tiles: every format and profile picture carries its icon, whatever its name ends in.
TEST_F(ShippedSkin, FormatAndProfileTilesShowTheirIcon) {
    for (const char* name : {"format_avi.png", "format_mp4.png", "format_webm.png", "format_wmv.png", "format_dvd.png",
                             "format_bluray.png", "format_phone.png", "format_portal.png", "profile_normal.png",
                             "profile_hd.png", "profile_4K.png"}) {
        SCOPED_TRACE(name);
        auto bitmap = skin->loadBitmap(name);
        ASSERT_TRUE(bitmap && bitmap->getBitmap().IsOk());
        EXPECT_GT(inkOf(bitmap->getBitmap().ConvertToImage()), 0.05);
    }
}

double luminance(unsigned char r, unsigned char g, unsigned char b) {
    auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The size gauge reads on the page: the rims of its trough and of its bar stand out from the page and the
// trough by 3:1, and its bar, tinted in any colour between the two the wizard gives, from the trough by 2:1
// (the colours halfway are dark on any ground).
TEST_F(ShippedSkin, TheSizeGaugeStandsOutInEveryTint) {
    const wxImage trough = skin->loadBitmap("quality_bar_background.png")->getBitmap().ConvertToImage();
    const wxImage bar = skin->loadBitmap("quality_bar.png")->getBitmap().ConvertToImage();
    const wxImage rim = skin->loadBitmap("quality_bar_border.png")->getBitmap().ConvertToImage();
    auto at = [](const wxImage& image, int x, int y) {
        return luminance(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    const int cx = trough.GetWidth() / 2, cy = trough.GetHeight() / 2;
    const double inside = at(trough, cx, cy), page = luminance(0x30, 0x34, 0x3A);
    EXPECT_GE(contrast(at(trough, 0, cy), page), 3.0);
    EXPECT_GE(contrast(at(rim, 0, cy), inside), 3.0);
    EXPECT_EQ(rim.GetAlpha(cx, cy), 0);
    // Tinting with white as the reference scales each channel by the target's share of 255.
    const int v = bar.GetRed(cx, cy);
    for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        SCOPED_TRACE(f);
        const int r = int((1 - f) * 200), g = int(f * 230);
        EXPECT_GE(contrast(luminance(r * v / 255, g * v / 255, 0), inside), 2.0);
    }
}

// A theme's tile lays the theme's transparent picture over the skin's stand-in photo: on a picture the
// page's own colour the tiles read as near-black squares.
TEST_F(ShippedSkin, TheThemeTilesStandInPhotoStandsOutFromThePage) {
    const wxImage photo = skin->loadBitmap("theme_thumb_dynamic_background.png")->getBitmap().ConvertToImage();
    ASSERT_TRUE(photo.IsOk());
    const double page = luminance(0x30, 0x34, 0x3A);
    int standing = 0, pixels = 0;
    std::set<unsigned long> colours;
    for (int y = 0; y < photo.GetHeight(); ++y)
        for (int x = 0; x < photo.GetWidth(); ++x, ++pixels) {
            const int r = photo.GetRed(x, y), g = photo.GetGreen(x, y), b = photo.GetBlue(x, y);
            if (contrast(luminance(r, g, b), page) >= 3.0) ++standing;
            colours.insert((unsigned long)r << 16 | g << 8 | b);
        }
    EXPECT_GE(standing * 2, pixels) << "only " << standing << " of " << pixels << " pixels stand out from the page by 3:1";
    EXPECT_GE(colours.size(), 16u) << "a flat surface, not a picture";
}

TEST_F(ShippedSkin, IconsAndTheVectorTitle) {
    std::unique_ptr<wxIconBundle> icons(med::CSkinManager::createApplicationIcons(wxFileName::DirName(kFolder)));
    ASSERT_TRUE(icons);
    EXPECT_EQ(icons->GetIconCount(), 2u);

    auto& images = vesk::getGlobal<vesk::gui::IImageManager>();
    images->addLoader(vesk::create<vesk::gui::format::mng::CMNGLoader>());
    images->addLoader(vesk::create<vesk::gui::format::svg::CSvgLoader>());
    med::test::ScopedDpi dpi(192);
    auto title = skin->getScaledImage("title_vector.svg", wxSize(400, 80));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->ownsBitmap());
    EXPECT_EQ(title->getBitmap().GetSize(), wxSize(400, 80));
    EXPECT_EQ(title->getSize(), wxSize(200, 40));
    // Drawn, not blank: the title's frame colour at the left, its sun in the middle of the circle.
    wxImage pixels = title->getBitmap().ConvertToImage();
    EXPECT_GT(pixels.GetAlpha(200, 40), 200);
    EXPECT_GT(pixels.GetRed(44, 40), 200);
    // A raster picture renders at the size asked as well.
    auto button = skin->getScaledImage("48x48_top_produce.png", wxSize(96, 96));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getBitmap().GetSize(), wxSize(96, 96));
    EXPECT_EQ(button->getSize(), wxSize(48, 48));
    EXPECT_FALSE(skin->getScaledImage("no_such_picture.svg", wxSize(10, 10)));
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_shippedskin_test", g_root); }
