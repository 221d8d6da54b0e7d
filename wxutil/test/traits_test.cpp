// The standard paths' language folder, the flat splitter sash and the swapped bitmap.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "vesk/Exception.h"
#include "vesk/MemoryStream.h"
#include "wxutil/AppTraits.h"
#include "wxutil/SwappedBitmap.h"
#include "wxutil_test_support.h"

using namespace wxutil;

// The last folder is dropped whether or not the path ends in a slash: "/X/bin" and "/X/bin/" both
// lead to "/X/lang/". For the real standard paths only the ending is checked, since the start
// depends on where the test runs.
TEST(AppTraits, LocalizedFolderReplacesTheLastFolderOfTheDataFolder) {
    EXPECT_EQ(localizedResourcesDir("/X/bin", "en-US").utf8_string(), "/X/lang/en-US/");
    EXPECT_EQ(localizedResourcesDir("/X/bin/", "de-DE").utf8_string(), "/X/lang/de-DE/");
    CAppTraits traits;
    wxString dir = traits.GetStandardPaths().GetLocalizedResourcesDir("de-DE", wxStandardPaths::ResourceCat_None);
    EXPECT_TRUE(dir.EndsWith("/lang/de-DE/")) << dir.utf8_string();
    wxRendererNative* renderer = traits.CreateRenderer();
    EXPECT_NE(dynamic_cast<CwxRenderer*>(renderer), nullptr);
    // CreateRenderer passes ownership to the caller.
    delete renderer;
}

// wx takes the traits from the application object: the program's application gets these through its base.
TEST(AppTraits, TheApplicationBaseInstallsTheProgramsTraits) {
    // CreateTraits is protected, so a derived class is needed to call it.
    class CProbe : public CAppBase {
    public:
        wxAppTraits* traits() { return CreateTraits(); }
    };
    // Has to be read before the probe is constructed, or it would yield the probe instead of the
    // running application.
    wxAppConsole* const running = wxAppConsole::GetInstance();
    {
        CProbe probe;
        // Declared after the probe, so the traits are deleted before the application object that
        // made them.
        std::unique_ptr<wxAppTraits> traits(probe.traits());
        auto* ours = dynamic_cast<CAppTraits*>(traits.get());
        ASSERT_NE(ours, nullptr);
        const wxString dir = ours->GetStandardPaths().GetLocalizedResourcesDir("de-DE", wxStandardPaths::ResourceCat_None);
        EXPECT_TRUE(dir.EndsWith("/lang/de-DE/")) << dir.utf8_string();
    }
    // A wx application object makes itself the instance while it lives.
    wxAppConsole::SetInstance(running);
}

// Draws a sash at position 100 on black and expects rows 100 to 104 filled from the left edge to
// the right one, with rows 99 and 105 untouched: five pixels high.
TEST(AppTraits, HorizontalSashIsAFlatBarInTheButtonFaceColour) {
    wxBitmap bitmap(300, 200, 24);
    {
        // The block ends the DC, which releases the bitmap before it is converted to an image.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        CwxRenderer renderer;
        renderer.DrawSplitterSash(nullptr, dc, wxSize(300, 200), 100, wxHORIZONTAL);
    }
    wxImage image = bitmap.ConvertToImage();
    wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    auto is = [&](int x, int y, const wxColour& c) {
        return image.GetRed(x, y) == c.Red() && image.GetGreen(x, y) == c.Green() && image.GetBlue(x, y) == c.Blue();
    };
    for (int x : {0, 150, 299})
        for (int y : {100, 104}) EXPECT_TRUE(is(x, y, face)) << x << "," << y;
    for (int y : {99, 105}) EXPECT_TRUE(is(150, y, *wxBLACK)) << y;
}

TEST(SwappedBitmap, RoundTripKeepsPixelsAndAlpha) {
    // Width and height differ, so mixed-up rows and columns would show. The largest values, 180,
    // 160 and 220, fit a byte, and x * 36 + y gives each pixel its own alpha.
    wxImage image(7, 5);
    image.InitAlpha();
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 5; ++y) {
            image.SetRGB(x, y, (unsigned char)(x * 30), (unsigned char)(y * 40), 77);
            image.SetAlpha(x, y, (unsigned char)(x * 36 + y));
        }
    auto swapped = vesk::create<CSwappedBitmap>(new wxBitmap(image));
    auto storage = vesk::create<vesk::CMemoryIOStream>();
    swapped->swapOut(storage.get());
    // Swapping out leaves the object without a bitmap, so a second swapOut has nothing to write
    // and must throw.
    EXPECT_EQ(swapped->bitmap, nullptr);
    EXPECT_THROW(swapped->swapOut(storage.get()), vesk::CError);
    // Writing left the stream at its end; reading has to begin where the tag was written.
    storage->seek(0);
    swapped->swapIn(storage.get());
    ASSERT_TRUE(swapped->bitmap && swapped->bitmap->IsOk());
    wxImage back = swapped->bitmap->ConvertToImage();
    ASSERT_TRUE(back.HasAlpha());
    ASSERT_EQ(back.GetSize(), image.GetSize());
    // wxImage keeps colour as three bytes per pixel and alpha in a separate array of one byte per
    // pixel, hence two comparisons of different length.
    EXPECT_EQ(memcmp(back.GetData(), image.GetData(), 7 * 5 * 3), 0);
    EXPECT_EQ(memcmp(back.GetAlpha(), image.GetAlpha(), 7 * 5), 0);
}

TEST(SwappedBitmap, OtherTagsAreRefused) {
    auto storage = vesk::create<vesk::CMemoryIOStream>();
    {
        auto other = vesk::create<CSwappedBitmap>(new wxBitmap(4, 4));
        other->swapOut(storage.get());
    }
    // Rewrite the tag's text: same length, another format.
    storage->seek(4);
    // Overwrites three bytes in place at offset 4; what precedes and follows them stays as swapOut
    // wrote it.
    storage->write("jpg", 3);
    storage->seek(0);
    auto swapped = vesk::create<CSwappedBitmap>(nullptr);
    // Caught by hand instead of with EXPECT_THROW so that the message can be compared as well.
    // FAIL is reached only if swapIn returns normally.
    try {
        swapped->swapIn(storage.get());
        FAIL() << "no error";
    } catch (const vesk::CError& error) {
        EXPECT_EQ(error.getText().toStdString(), "could not restore instance. Unknown bitmap format");
    }
    // A refused restore must not leave a half-made bitmap behind.
    EXPECT_EQ(swapped->bitmap, nullptr);
}

WXUTIL_TEST_MAIN("wxutil_traits_test")
