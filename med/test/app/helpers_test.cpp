// The shared editor helpers: DPI scaling with a fake screen, fitting, cut mappings, slide durations, paths
// and the effect and category tables.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med_test_support.h"

namespace {

using med::test::ScopedDpi;

TEST(Dpi, ScalesAndUnscalesByTheScreen) {
    {
        // The factor is the screen's dpi over 96, so 96 leaves every number as it is. Each block
        // limits its ScopedDpi to its own scope, so no two of them are alive together.
        ScopedDpi dpi(96);
        EXPECT_EQ(med::scaleForDpi(10), 10);
        EXPECT_EQ(med::scaleSizeForDpi(wxSize(-1, 7)), wxSize(-1, 7));
        EXPECT_EQ(med::unscaleSizeForDpi(wxSize(700, 500)), wxSize(700, 500));
    }
    {
        ScopedDpi dpi(120);
        // 10 * 120 / 96 is 12.5 and the fraction is dropped, giving 12. With the second argument
        // true, -10 becomes -12.5 and then -12, so the cut goes towards zero, not down to -13.
        EXPECT_EQ(med::scaleForDpi(10), 12);
        EXPECT_EQ(med::scaleForDpi(-1), -1);
        EXPECT_EQ(med::scaleForDpi(-10, true), -12);
        EXPECT_EQ(med::scaleSizeForDpi(wxSize(-1, -1)), wxSize(-1, -1));
        // 9 * 1.25 is 11.25, so both signs end at 11 in size; a point's negative coordinate is
        // scaled like a positive one.
        EXPECT_EQ(med::scalePointForDpi(wxPoint(9, -9)), wxPoint(11, -11));
    }
    {
        ScopedDpi dpi(192);
        // The sides of a size are scaled even when they are -1. At 120 dpi that is hidden, because
        // -1.25 is cut back to -1; at twice the scale it shows as -2.
        EXPECT_EQ(med::scaleSizeForDpi(wxSize(-1, -1)), wxSize(-2, -2));
        EXPECT_EQ(med::scaleForDpi(1 << 28), 1 << 29);  // the product is taken in 64 bits
    }
    {
        ScopedDpi dpi(144);
        // Unscaling divides by 1.5 and also drops the fraction: 466.67 becomes 466 and 333.33
        // becomes 333. Scaling back therefore need not return the size one started from: 466 * 1.5
        // is 699.
        EXPECT_EQ(med::unscaleSizeForDpi(wxSize(700, 500)), wxSize(466, 333));
    }
}

// A failed save or copy tells its reason in the user's words (and language), not the C library's English.
TEST(SystemErrors, CommonReasonsAreTheProgramsOwnTexts) {
    // Two codes may share one text, as EACCES and EPERM do, so a text cannot be turned back into
    // its code.
    const struct {
        int error;
        const char* text;
    } cases[] = {{ENOSPC, "There is no space left on the disk."},
                 {EACCES, "You have no permission to do that there."},
                 {EPERM, "You have no permission to do that there."},
                 {EROFS, "The disk can only be read, not written."},
                 {ENOENT, "The file or folder does not exist."},
                 {EIO, "The disk reported an error while reading or writing."}};
    for (const auto& c : cases) EXPECT_EQ(med::systemErrorText(c.error), wxString::FromUTF8(c.text)) << c.error;
    // The rare ones keep the system's text.
    EXPECT_EQ(med::systemErrorText(EXDEV), wxString::FromUTF8(strerror(EXDEV)));
}

TEST(Fit, KeepsTheAspectRatio) {
    // The first size is the box, the second only gives the shape. A 200 by 100 shape is limited by
    // the box's width, so its height is 100 * 100 / 200 = 50.
    EXPECT_EQ(med::fitSize(wxSize(100, 100), wxSize(200, 100)), wxSize(100, 50));
    // Here the height is the limit, and the width 100 * 100 / 300 = 33.3 is cut to 33.
    EXPECT_EQ(med::fitSize(wxSize(100, 100), wxSize(100, 300)), wxSize(33, 100));
    // A shape smaller than the box is enlarged: the height of 90 is the limit and 90 * 4 / 3 gives
    // the width 120.
    EXPECT_EQ(med::fitSize(wxSize(160, 90), wxSize(4, 3)), wxSize(120, 90));
    // A shape with a zero side has no ratio to keep and gives an empty size instead of a division
    // by zero.
    EXPECT_EQ(med::fitSize(wxSize(100, 100), wxSize(0, 10)), wxSize(0, 0));
    wxImage image(40, 20);
    med::rescaleToFit(image, wxSize(10, 10));
    EXPECT_EQ(image.GetSize(), wxSize(10, 5));
    wxImage small(4, 2);
    // Like rescaleToFit this changes the image it is given, so a caller who still needs the old
    // pixels must copy them first. The 4 by 2 image grows until its width fills the box.
    med::fitImageInto(small, wxSize(30, 30));
    EXPECT_EQ(small.GetSize(), wxSize(30, 15));
}

TEST(Cuts, MapBothWays) {
    const med::Cuts cuts = {{2, 4}, {10, 12}};
    // positionWithCuts turns a position on the shortened line into one on the full line. For 5,
    // the cut from 2 to 4 lies before it and adds 2; the result 7 has not reached the second cut
    // at 10.
    EXPECT_DOUBLE_EQ(med::positionWithCuts(5, 0, cuts), 7);
    EXPECT_DOUBLE_EQ(med::positionWithoutCuts(7, 0, cuts), 5);
    EXPECT_DOUBLE_EQ(med::positionWithCuts(1, 0, cuts), 1);
    // Each cut is compared with the position already moved by the cuts before it: 9 + 2 is 11,
    // which is past 10, so the second cut adds 2 more and gives 13. Testing the plain 9 against 10
    // would miss it. This relies on the cuts being in ascending order.
    EXPECT_DOUBLE_EQ(med::positionWithCuts(9, 0, cuts), 13);
    EXPECT_DOUBLE_EQ(med::positionWithoutCuts(13, 0, cuts), 9);
    // The second argument is added first: 1 + 1 is 2, just where the first cut starts. The
    // position stays at 2 and does not jump to 4, so a position on a cut's start counts as before
    // the cut.
    EXPECT_DOUBLE_EQ(med::positionWithCuts(1, 1, cuts), 2);
    EXPECT_DOUBLE_EQ(med::positionWithCuts(3, 0, {}), 3);
}

TEST(Durations, RecommendAndFit) {
    // The third argument is the length to fill: two pictures of 3.5 and the one transition between
    // them, 3, make 10. Without transitions, below, 20 pictures of 3 make 60.
    med::SlideRecommendation r = med::recommendSlideDurations(100, 1, 10, true);
    EXPECT_EQ(r.count, 2);
    EXPECT_DOUBLE_EQ(r.transition, 3);
    EXPECT_DOUBLE_EQ(r.picture, 3.5);
    r = med::recommendSlideDurations(50, 40, 60, false);
    EXPECT_EQ(r.count, 20);
    EXPECT_DOUBLE_EQ(r.transition, 0);
    EXPECT_DOUBLE_EQ(r.picture, 3);
    r = med::recommendSlideDurations(100, 100, 30, true);  // transition floor 0.5, picture floor 1
    EXPECT_DOUBLE_EQ(r.transition, 0.5);
    EXPECT_DOUBLE_EQ(r.picture, 1);

    // The first argument is the transitions' share of the length. Of 70, a quarter, 17.5, is split
    // among 3 transitions, and the other 52.5 among 4 pictures, 13.125 each.
    med::SlideDurations d = med::fitSlideDurations(0.25, 4, 3, 70, true, 0);
    EXPECT_DOUBLE_EQ(d.picture, 70 * 5.25 / 7 / 4);
    EXPECT_DOUBLE_EQ(d.transition, 70 * 1.75 / 7 / 3);
    // With no transitions their share goes to the pictures, so the single picture gets the whole 9
    // and not three quarters of it.
    d = med::fitSlideDurations(0.25, 1, 0, 9, true, 0);
    EXPECT_DOUBLE_EQ(d.picture, 9);
    EXPECT_DOUBLE_EQ(d.transition, 0);
    // No pictures and no transitions must give 0 and not divide by the count.
    d = med::fitSlideDurations(0.5, 0, 0, 9, true, 0);
    EXPECT_DOUBLE_EQ(d.picture, 0);
}

TEST(Numbers, StepsAndRectangles) {
    // The old 9 must be gone afterwards: linearSteps replaces the contents rather than appending.
    // The end value 1 is left out, so four steps run from 0 to 0.75, and a count of 0 empties the
    // vector.
    std::vector<double> steps = {9};
    med::linearSteps(0, 1, 4, steps);
    EXPECT_EQ(steps, (std::vector<double>{0, 0.25, 0.5, 0.75}));
    med::linearSteps(0, 1, 0, steps);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(med::isNearlyEqual(1.0, 1.00009));
    EXPECT_FALSE(med::isNearlyEqual(1.0, 1.0002));
    EXPECT_TRUE(med::isLegacyProjectVersion(3));
    EXPECT_FALSE(med::isLegacyProjectVersion(4));
    // The first rectangle covers pixels 0 to 9 and the second starts at 10, so they share no pixel
    // and meet only at a corner, which still counts as touching. Starting at 11 leaves a column
    // between them.
    EXPECT_TRUE(med::rectanglesTouch(wxRect(0, 0, 10, 10), wxRect(10, 10, 5, 5)));
    EXPECT_FALSE(med::rectanglesTouch(wxRect(0, 0, 10, 10), wxRect(11, 0, 5, 5)));
}

TEST(Paths, BackupNamesAndSlashes) {
    EXPECT_EQ(med::backupFileName(wxFileName("/var/log/x/med.log")).GetFullPath(), "/var/log/x/med.1.log");
    // The 1 goes between name and extension, and the dot before the extension stays even when
    // there is none.
    EXPECT_EQ(med::backupFileName(wxFileName("/var/log/x/med")).GetFullPath(), "/var/log/x/med.1.");
    EXPECT_EQ(med::toForwardSlashes("a\\b\\c/d"), "a/b/c/d");
    std::vector<vesk::P<vesk::IURI>> uris = {vesk::create<vesk::CURI>(vesk::String("file:///tmp/a.jpg")),
                                             vesk::create<vesk::CURI>(vesk::String("https://example.org/b.jpg")),
                                             vesk::create<vesk::CURI>(vesk::String("shellid:/x"))};
    EXPECT_EQ(med::countNonFileURIs(uris), 2);

    std::string pattern = (std::filesystem::temp_directory_path() / "med_helpers_test.XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern is the real folder's name from here on. The
    // folder has to exist, because the slash is added only to folders found on the disk.
    ASSERT_TRUE(::mkdtemp(pattern.data()));
    std::string folder = std::string("file://") + pattern;
    std::vector<vesk::P<vesk::IURI>> folders = {vesk::create<vesk::CURI>(vesk::String::fromStdString(folder)),
                                                vesk::create<vesk::CURI>(vesk::String::fromStdString(folder + "/")),
                                                vesk::create<vesk::CURI>(vesk::String::fromStdString(folder + "/none")),
                                                vesk::create<vesk::CURI>(vesk::String("https://example.org/dir"))};
    // The list is changed in place. An existing folder gets one closing slash, one that has it
    // gets no second, and a missing path or a web address stays as it was.
    med::normalizeDirectoryURIs(folders);
    EXPECT_EQ(folders[0]->toString().toStdString(), folder + "/");
    EXPECT_EQ(folders[1]->toString().toStdString(), folder + "/");
    EXPECT_EQ(folders[2]->toString().toStdString(), folder + "/none");
    EXPECT_EQ(folders[3]->toString().toStdString(), "https://example.org/dir");
    ::rmdir(pattern.c_str());
}

TEST(Images, AccentAndAlpha) {
    // Through the colour kernels' HSV conversions, which truncate: grey has hue 0, so value 100/255 + 0.1 and
    // saturation 0.4 give a muted red of 125.5 (125); green 200 gains value to 225.5 (225).
    const struct {
        unsigned char r, g, b;
        unsigned char accent[3];
    } cases[] = {{100, 100, 100, {125, 75, 75}}, {0, 200, 0, {0, 225, 0}}, {0, 0, 0, {25, 15, 15}}};
    // For grey the weaker channels are 125.5 * 0.6 = 75.3, cut to 75. Black is lifted too: the
    // added 0.1 gives 25.5 (25) and 0.6 of it 15.3 (15). Green is fully saturated already, so its
    // red and blue stay 0.
    for (const auto& c : cases) {
        wxImage plain(2, 2);
        plain.SetRGB(wxRect(0, 0, 2, 2), c.r, c.g, c.b);
        const wxColour accent = med::accentColourOf(plain);
        EXPECT_EQ(accent.Alpha(), 255);
        EXPECT_EQ((std::vector<int>{accent.Red(), accent.Green(), accent.Blue()}),
                  (std::vector<int>{c.accent[0], c.accent[1], c.accent[2]}))
            << int(c.r) << " " << int(c.g) << " " << int(c.b);
    }
    wxImage grey(2, 2);
    grey.SetRGB(wxRect(0, 0, 2, 2), 100, 100, 100);
    // wxImage copies share their pixels until one is changed, so limitAlpha has to work on data of
    // its own; otherwise the source image would gain an alpha channel too, which the last check
    // would catch.
    wxImage faded = med::limitAlpha(grey, 180);
    ASSERT_TRUE(faded.HasAlpha());
    EXPECT_EQ(faded.GetAlpha(1, 1), 180);
    EXPECT_FALSE(grey.HasAlpha());
}

TEST(Images, AMadeSkinBitmapIsTheCallersAlone) {
    wxBitmap picture(30, 20);
    vesk::P<med::CSkinManagerBitmap> made = med::makeSkinManagerBitmap(picture, wxSize(15, 10), true);
    ASSERT_TRUE(made);
    // One reference means that nothing else holds on to the bitmap, so it ends when the caller
    // lets go.
    EXPECT_EQ(made->getRefCount(), 1);
    EXPECT_EQ(made->getSize(), wxSize(15, 10));
    // The size asked for is only noted beside the picture; the picture itself keeps its 30 by 20
    // pixels.
    EXPECT_EQ(made->getBitmap().GetSize(), wxSize(30, 20));
    EXPECT_TRUE(made->ownsBitmap());
    // A negative side takes the picture's own.
    EXPECT_EQ(med::makeSkinManagerBitmap(picture, wxSize(-1, -1), false)->getSize(), wxSize(30, 20));
}

TEST(Tables, NamesTextsAndCategoryMaps) {
    EXPECT_EQ(med::kenBurnsKindFromName("kbet_random"), 3);
    // Names are matched with their case, and an unknown one falls back to 0. In the other
    // direction a number outside the table gives "kbet_none".
    EXPECT_EQ(med::kenBurnsKindFromName("kbet_Random"), 0);
    EXPECT_EQ(med::kenBurnsKindFromName("kbet_custom"), 4);
    EXPECT_EQ(med::kenBurnsKindName(2), "kbet_zoomsomeborder");
    EXPECT_EQ(med::kenBurnsKindName(9), "kbet_none");
    EXPECT_EQ(med::kenBurnsKindText(4), "");
    EXPECT_EQ(med::kenBurnsKindText(1), "Zoom with no border");
    EXPECT_EQ(med::musicEffectCategoryFromName("memct_outdoor"), 8);
    EXPECT_EQ(med::musicEffectCategoryFromName("nothing"), 0);
    EXPECT_EQ(med::musicEffectCategoryText(1), "Romance");
    EXPECT_EQ(med::themeCategoryText(1), "Your own themes");
    EXPECT_EQ(med::themeCategoryText(10), "");
    for (int music = 0; music <= 8; ++music) {
        int theme = med::themeCategoryFromMusicCategory(music);
        EXPECT_EQ(med::musicCategoryFromThemeCategory(theme), music);
        // Music category 0 is checked against theme text 0 whatever number it maps to; the others
        // must carry the same text as the theme they map to, so the two tables have to be changed
        // together.
        EXPECT_EQ(med::musicEffectCategoryText(music), med::themeCategoryText(music == 0 ? 0 : theme));
    }
    EXPECT_EQ(med::musicCategoryFromThemeCategory(1), 0);
    EXPECT_EQ(med::themeCategoryFromMusicCategory(9), 0);
}

}  // namespace

MED_TEST_MAIN("med_helpers_test")
