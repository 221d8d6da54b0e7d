// The self-drawn scroll bars: the scroll model, presses and drags, and reading "scrollbar.xml".
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "graphics/SkinManager.h"
#include "graphics/components/CustomWxScrollBar.h"
#include "graphics_test_support.h"
#include "vesk/Exception.h"
#include "vesk/Pathes.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/SvgLoader.h"
#include "vesk/gui/WindowSystem.h"

using namespace graphics;
using namespace graphics::components;

namespace {

const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_scrollbar_test"));

class ScrollBar : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "bars", wxDefaultPosition, wxSize(400, 400));
        frame->Show();
    }
    // Destroy is the way to end a wxWidgets window; a top-level frame may be deleted a little
    // later, once pending events are handled. The bars are its children and go with it.
    void TearDown() override { frame->Destroy(); }

    // Arrows of 18 pixels (the default without a provider) at 96 DPI.
    CCustomWxScrollBarSkinned* bar(bool vertical, int length) {
        auto* b = new CCustomWxScrollBarSkinned(frame, wxID_ANY, vertical, nullptr);
        b->SetSize(vertical ? wxSize(18, length) : wxSize(length, 18));
        return b;
    }
    wxFrame* frame = nullptr;
};

TEST_F(ScrollBar, RangeZeroAndClampedPositions) {
    auto* b = bar(true, 236);  // a track of 200 pixels
    b->SetScrollbar(0, 1, 0, 1);
    int start = -1, end = -1;
    b->getThumbPixels(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 1);
    b->SetThumbPosition(5);
    EXPECT_EQ(b->GetThumbPosition(), 0);

    b->SetScrollbar(0, 20, 100, 20);
    // The highest position is the range less the thumb, 100 - 20 = 80. Requests above it, such as
    // 81 or 1000, end at 80, and negative ones at 0.
    const std::pair<int, int> cases[] = {{50, 50}, {80, 80}, {81, 80}, {1000, 80}, {0, 0}, {-3, 0}};
    for (auto [asked, got] : cases) {
        b->SetThumbPosition(asked);
        EXPECT_EQ(b->GetThumbPosition(), got) << asked;
    }
    // SetScrollbar stores the values unchanged.
    b->SetScrollbar(500, 20, 100, 7);
    // 500 is far beyond the limit of 80 that SetThumbPosition would apply to these values.
    EXPECT_EQ(b->GetThumbPosition(), 500);
    EXPECT_EQ(b->GetPageSize(), 7);
}

TEST_F(ScrollBar, ThumbPixelsFollowTheTrack) {
    if (vesk::gui::getScreenDpi() != 96) GTEST_SKIP() << "arrow sizes assume 96 DPI";
    auto* b = bar(false, 236);
    b->SetScrollbar(50, 20, 100, 20);
    int start, end;
    // The track is 236 less two arrows of 18, so 200 pixels for a range of 100. Position 50 lies
    // 100 pixels into the track, and a thumb of 20 takes 40 pixels.
    b->getThumbPixels(start, end);
    EXPECT_EQ(start, 18 + 100);
    EXPECT_EQ(end, 18 + 100 + 40);
}

TEST_F(ScrollBar, ArrowStepsAreAtLeastOneAndTrackPressesPage) {
    if (vesk::gui::getScreenDpi() != 96) GTEST_SKIP() << "arrow sizes assume 96 DPI";
    int events = 0;
    // Scroll events travel up from the bar to its parent, so one handler on the frame serves the
    // bars of all cases. A final count of 5 means one event for each press and release together.
    frame->Bind(wxEVT_SCROLL_CHANGED, [&](wxScrollEvent& e) {
        ++events;
        e.Skip();
    });
    // Range and track are both 200, so one unit is one pixel. A thumb of 20 at position 40 covers
    // pixels 58 to 78, which puts a press at 30 before it; at position 10 it covers 28 to 48,
    // which puts 200 after it. The increase arrow starts at 218. An arrow moves by a tenth of the
    // thumb: 20 - 50 / 10 = 15.
    struct Case {
        int thumb, position, press, expected;
    } cases[] = {
        {5, 10, 5, 9},       // decrease arrow, thumb under 20: a step of 1
        {5, 10, 230, 11},    // increase arrow
        {50, 20, 5, 15},     // a tenth of the thumb
        {20, 40, 30, 20},    // on the track before the thumb: a page back
        {20, 10, 200, 30},   // after the thumb: a page on
    };
    for (const auto& c : cases) {
        auto* b = bar(true, 236);
        b->SetScrollbar(c.position, c.thumb, 200, c.thumb);
        b->handleLeftDown(wxPoint(5, c.press));
        EXPECT_EQ(b->GetThumbPosition(), c.expected) << c.press;
        EXPECT_TRUE(b->isDragging());
        b->handleLeftUp();
        EXPECT_FALSE(b->isDragging());
        b->Destroy();
    }
    EXPECT_EQ(events, 5);
}

TEST_F(ScrollBar, DraggingByTheTrackLengthMovesByTheRange) {
    if (vesk::gui::getScreenDpi() != 96) GTEST_SKIP() << "arrow sizes assume 96 DPI";
    auto* b = bar(true, 236);
    b->SetScrollbar(0, 10, 1000, 10);
    int start, end;
    b->getThumbPixels(start, end);
    // The press lands on the first pixel of the thumb, so it starts a drag and does not page.
    // Movement is counted from this point: 1000 units on 200 pixels make 5 units a pixel, so 100
    // pixels give 500. The full 200 would give 1000 and is held at 1000 - 10 = 990.
    b->handleLeftDown(wxPoint(5, start));
    EXPECT_EQ(b->GetThumbPosition(), 0);
    b->handleMotion(wxPoint(5, start));
    EXPECT_EQ(b->GetThumbPosition(), 0);  // pressed on the thumb, not moved
    b->handleMotion(wxPoint(5, start + 100));
    EXPECT_EQ(b->GetThumbPosition(), 500);  // half the track, half the range
    b->handleMotion(wxPoint(5, start + 200));
    EXPECT_EQ(b->GetThumbPosition(), 990);  // limited to range - thumb
    b->handleLeftUp();
}

TEST_F(ScrollBar, ABarNoLongerThanItsArrowsDragsWithoutMoving) {
    auto* b = bar(false, 20);
    // Two arrows of 18 need 36 pixels and the bar has 20, so there is no track to turn pixels into
    // positions. The press itself may still step the position, which is why the value is read
    // after it. The paint at the end has no check of its own; it only has to get through.
    b->SetScrollbar(3, 10, 100, 10);
    b->handleLeftDown(wxPoint(10, 5));
    const int after = b->GetThumbPosition();
    b->handleMotion(wxPoint(15, 5));
    b->handleMotion(wxPoint(-40, 5));
    EXPECT_EQ(b->GetThumbPosition(), after);
    b->handleLeftUp();
    wxBitmap target(20, 18);
    wxMemoryDC dc(target);
    b->paint(dc);
}

TEST_F(ScrollBar, HoverZonesOfAHorizontalBarAreSeparate) {
    auto* b = bar(false, 236);
    b->SetScrollbar(0, 10, 100, 10);
    // On a horizontal bar x alone tells the zones apart, as y is 5 both times. The second move
    // must also clear the hover state that the first one set.
    b->handleMotion(wxPoint(230, 5));
    EXPECT_TRUE(b->isIncreaseHovered());
    EXPECT_FALSE(b->isDecreaseHovered());
    b->handleMotion(wxPoint(3, 5));
    EXPECT_TRUE(b->isDecreaseHovered());
    EXPECT_FALSE(b->isIncreaseHovered());
}

// ---- "scrollbar.xml" ----

class SkinFile : public ScrollBar {
protected:
    void SetUp() override {
        ScrollBar::SetUp();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        // CreateTempFileName creates an empty file to reserve the name. It has to be removed
        // before a folder of the same name can be made.
        folder = wxFileName::CreateTempFileName("scrollskin");
        wxRemoveFile(folder);
        wxMkdir(folder);
        wxImage part(18, 18);
        part.SetRGB(wxRect(0, 0, 18, 18), 90, 90, 200);
        for (const char* name : {"bg.png", "bgh.png", "th.png", "thh.png", "up.png", "uph.png", "dn.png", "dnh.png"})
            part.SaveFile(wxFileName(folder, name).GetFullPath(), wxBITMAP_TYPE_PNG);
        vesk::P<CSkinManager>& manager = vesk::getGlobal<CSkinManager>();
        if (!manager) createSkinManager(manager);
        // The skin manager is global and outlives the test. TearDown puts this folder back, so
        // later tests do not look for their skin in a folder that has been deleted.
        savedArt = manager->getArtFolder();
        manager->setArtFolder(wxFileName::DirName(folder));
    }
    void TearDown() override {
        vesk::getGlobal<CSkinManager>()->setArtFolder(savedArt);
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
        ScrollBar::TearDown();
    }
    void write(const std::string& text) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete on disk before a bar reads it.
        std::ofstream(wxFileName(folder, "scrollbar.xml").GetFullPath().ToStdString()) << text;
    }
    // Only the thumb is passed in, so a case can leave it out or break it while the background and
    // both buttons stay valid.
    static std::string parts(const std::string& thumb) {
        return "<background normal='bg.png' hover='bgh.png'/>" + thumb +
               "<decreaseButton normal='up.png' hover='uph.png'/><increaseButton normal='dn.png' hover='dnh.png'/>";
    }
    wxString folder;
    wxFileName savedArt;
};

TEST_F(SkinFile, AGoodFileGivesAPlainBar) {
    write("<scrollbar><vertical>" +
          parts("<thumb normal='th.png' hover='thh.png'><scaleMargins left='2' top='3' right='2' bottom='3'/></thumb>") +
          "</vertical><horizontal>" + parts("<thumb normal='th.png' hover='thh.png'/>") + "</horizontal></scrollbar>");
    auto* b = new CCustomWxScrollBar(frame, wxID_ANY, true);
    EXPECT_EQ(b->getArrowSize(), wxSize(18, 18) * vesk::gui::getScreenDpi() / 96);
    EXPECT_EQ(b->getPart(CCustomWxScrollBar::kThumb).margins.top, 3);
    EXPECT_EQ(b->getPart(CCustomWxScrollBar::kThumb).normal.GetWidth(), 18);  // with margins: as loaded
    b->SetSize(18, 200);
    b->SetScrollbar(10, 20, 100, 20);
    wxBitmap target(18, 200);
    wxMemoryDC dc(target);
    b->paint(dc);
    // The bitmap is taken out of the DC before it is converted, since wxWidgets does not allow a
    // bitmap to be read reliably while it is selected.
    dc.SelectObject(wxNullBitmap);
    const wxImage out = target.ConvertToImage();
    // All part images share one colour, so the result does not depend on which part covers this
    // pixel. The tolerance of 2 leaves room for rounding when images are scaled.
    EXPECT_NEAR(out.GetBlue(9, 100), 200, 2);
    EXPECT_NEAR(out.GetRed(9, 100), 90, 2);
}

TEST_F(SkinFile, EachBrokenFileGivesItsText) {
    const std::pair<std::string, std::string> cases[] = {
        {"<scrollbar><vertical>", "could not load skin file document for graphics::CCustomWxScrollBar"},
        {"<scrollbar><horizontal>" + parts("<thumb normal='th.png' hover='thh.png'/>") + "</horizontal></scrollbar>",
         "skin file node for graphics::CCustomWxScrollbar does not contain all needed graphic nodes"},
        {"<scrollbar><vertical>" + parts("") + "</vertical></scrollbar>",
         "skin file node for graphics::CCustomWxScrollbar does not contain all needed graphic nodes"},
        {"<scrollbar><vertical>" + parts("<thumb normal='th.png' hover=''/>") + "</vertical></scrollbar>",
         "could not find normal and hover bitmaps"},
        {"<scrollbar><vertical>" + parts("<thumb normal='gone.png' hover='thh.png'/>") + "</vertical></scrollbar>",
         "could not load normal image file"},
        {"<scrollbar><vertical>" + parts("<thumb normal='th.png' hover='gone.png'/>") + "</vertical></scrollbar>",
         "could not load hover image file"},
    };
    for (const auto& [xml, text] : cases) {
        write(xml);
        // The constructor throws after its base window may already have joined the frame. C++ then
        // runs the base destructors and frees the memory, which has to take the window off the
        // child list again; the count before and after shows it.
        const size_t children = frame->GetChildren().size();
        try {
            new CCustomWxScrollBar(frame, wxID_ANY, true);
            ADD_FAILURE() << "no error for " << xml;
        } catch (const vesk::CError& e) {
            EXPECT_EQ(e.getText().toStdString(), text);
        }
        EXPECT_EQ(frame->GetChildren().size(), children);
    }
    wxRemoveFile(wxFileName(folder, "scrollbar.xml").GetFullPath());
    EXPECT_THROW(new CCustomWxScrollBar(frame, wxID_ANY, false), vesk::CError);
}

TEST_F(ScrollBar, TheShippedSkinReadsInBothOrientations) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    vesk::P<CSkinManager>& manager = vesk::getGlobal<CSkinManager>();
    if (!manager) createSkinManager(manager);
    const wxFileName saved = manager->getArtFolder();
    // This test runs on the plain fixture, which knows nothing of art folders, so it switches to
    // the shipped skin and back by itself.
    manager->setArtFolder(wxFileName::DirName(graphics::test::artFolder()));
    for (bool vertical : {true, false}) {
        auto* b = new CCustomWxScrollBar(frame, wxID_ANY, vertical);
        EXPECT_EQ(b->getArrowSize(), wxSize(16, 16) * vesk::gui::getScreenDpi() / 96);
        EXPECT_EQ(b->getPart(CCustomWxScrollBar::kThumb).margins.left, 3);
    }
    manager->setArtFolder(saved);
}

// ---- drawn from a skin provider ----

// The skin's arrow glyphs are SVG drawings (the upper half filled), read by the program's image manager;
// the thumb is a PNG.
class ProviderBar : public ScrollBar {
protected:
    class CProvider : public vesk::CObject, public virtual vesk::gui::IBaseSkinProvider {
    public:
        // Ids 20 and 21 are the colours the tests look for, behind the thumb and behind the
        // glyphs. Other ids give a loud magenta, so a bar that asks for the wrong colour stands
        // out.
        uint32_t getColour(int id) override { return id == 20 ? 0x202020u : id == 21 ? 0x404040u : 0xFF00FFu; }
        // An id without a file gives an info with no uri set. Erasing an entry from the map is
        // thus how a test takes an image away from the skin.
        vesk::gui::SkinImageInfo getImage(int id) override {
            vesk::gui::SkinImageInfo info;
            const auto file = files.find(id);
            if (file != files.end()) info.uri = vesk::pathToURI(vesk::String::fromStdString(file->second));
            return info;
        }
        // Id 0 is the arrow size and id 1 the margin around the glyph, which leaves 16 - 2 * 2 =
        // 12 pixels for it.
        int getSize(int id) override { return id == 0 ? 16 : id == 1 ? 2 : 0; }
        vesk::gui::SkinFontInfo getFont(int) override { return {}; }
        std::map<int, std::string> files;
    };

    void SetUp() override {
        ScrollBar::SetUp();
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        folder = wxFileName::CreateTempFileName("providerbar").ToStdString();
        wxRemoveFile(folder);
        wxMkdir(folder);
        svg = vesk::create<vesk::gui::format::svg::CSvgLoader>();
        // The image manager is shared by the whole program, so the loader added here is removed
        // again in TearDown.
        vesk::getGlobal<vesk::gui::IImageManager>()->addLoader(svg);
        provider = vesk::create<CProvider>();
        // Each button state has its own colour, so a single pixel tells which image was drawn: 19
        // normal, 20 hover, 21 pressed, 22 disabled. Only the upper half of a glyph is filled,
        // which makes its rotation visible too.
        const std::pair<int, const char*> glyphs[] = {{19, "#FF0000"}, {20, "#00FF00"}, {21, "#0000FF"}, {22, "#FFFF00"}};
        for (const auto& [id, colour] : glyphs) {
            const std::string file = folder + "/glyph" + std::to_string(id) + ".svg";
            std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' width='12' height='12'>"
                                << "<rect x='0' y='0' width='12' height='6' fill='" << colour << "'/></svg>";
            provider->files[id] = file;
        }
        wxImage thumb(16, 16);
        thumb.SetRGB(wxRect(0, 0, 16, 16), 0, 0xC0, 0xC0);
        provider->files[23] = folder + "/thumb.png";
        thumb.SaveFile(provider->files[23], wxBITMAP_TYPE_PNG);
    }
    void TearDown() override {
        vesk::getGlobal<vesk::gui::IImageManager>()->removeLoader(svg);
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
        ScrollBar::TearDown();
    }
    wxImage paintBar(CCustomWxScrollBarSkinned* b) {
        const wxSize s = b->GetClientSize();
        wxBitmap target(s.GetWidth(), s.GetHeight(), 24);
        {
            // The block ends the memory DC and so releases the bitmap before it is converted.
            wxMemoryDC dc(target);
            b->paint(dc);
        }
        return target.ConvertToImage();
    }
    std::string folder;
    vesk::P<vesk::gui::IImageLoader> svg;
    vesk::P<CProvider> provider;
};

std::string colourAt(const wxImage& image, int x, int y) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    return text;
}

// Glyphs lie in a 12-pixel square (16 less a margin of 2 on each side), turned from the upward image.
TEST_F(ProviderBar, GlyphsTurnToTheirButtonsAndShowTheirState) {
    if (vesk::gui::getScreenDpi() != 96) GTEST_SKIP() << "glyph places assume 96 DPI";
    // The filled and empty points test the rotation. In the first button the glyph covers pixels 2
    // to 14, and its filled half ends at 8, so 4 is coloured and 12 is not. The last button starts
    // at 184 and its glyph at 186; turned the other way, its filled half runs from 192 to 198, so
    // 196 is coloured and 188 is not.
    struct Case {
        bool vertical;
        bool withDisabled;
        const char* pointer;  // "", "hover" or "press" over the decrease button
        wxPoint decreaseFilled, decreaseEmpty, increaseFilled, increaseEmpty;
        const char* decreaseColour;
        const char* increaseColour;
    } cases[] = {
        // Up points up, down points down; without the pointer the disabled image shows.
        {true, true, "", {8, 4}, {8, 12}, {8, 196}, {8, 188}, "FFFF00", "FFFF00"},
        // Left points left (three turns), right points right (one turn).
        {false, true, "", {4, 8}, {12, 8}, {196, 8}, {188, 8}, "FFFF00", "FFFF00"},
        {true, true, "hover", {8, 4}, {8, 12}, {8, 196}, {8, 188}, "00FF00", "FFFF00"},
        {true, true, "press", {8, 4}, {8, 12}, {8, 196}, {8, 188}, "0000FF", "FFFF00"},
        // Without a disabled image the normal one shows.
        {true, false, "", {8, 4}, {8, 12}, {8, 196}, {8, 188}, "FF0000", "FF0000"},
    };
    for (const auto& c : cases) {
        // The entry stays erased for the cases that follow, so the case without a disabled image
        // has to come last.
        if (!c.withDisabled) provider->files.erase(22);
        auto* b = new CCustomWxScrollBarSkinned(frame, wxID_ANY, c.vertical, provider);
        b->SetSize(c.vertical ? wxSize(16, 200) : wxSize(200, 16));
        b->SetScrollbar(50, 10, 100, 10);
        // A press also moves the pointer first, as a real mouse would, so the hover state is set
        // before the button goes down.
        if (std::string(c.pointer) != "") b->handleMotion(wxPoint(5, 5));
        if (std::string(c.pointer) == "press") b->handleLeftDown(wxPoint(5, 5));
        const wxImage out = paintBar(b);
        const std::string label = std::string(c.vertical ? "vertical " : "horizontal ") + c.pointer;
        EXPECT_EQ(colourAt(out, c.decreaseFilled.x, c.decreaseFilled.y), c.decreaseColour) << label;
        EXPECT_EQ(colourAt(out, c.decreaseEmpty.x, c.decreaseEmpty.y), "404040") << label;
        EXPECT_EQ(colourAt(out, c.increaseFilled.x, c.increaseFilled.y), c.increaseColour) << label;
        EXPECT_EQ(colourAt(out, c.increaseEmpty.x, c.increaseEmpty.y), "404040") << label;
        if (b->isDragging()) b->handleLeftUp();
        b->Destroy();
    }
}

TEST_F(ProviderBar, TheThumbImageCoversTheThumbOnTheBackgroundColour) {
    if (vesk::gui::getScreenDpi() != 96) GTEST_SKIP() << "thumb places assume 96 DPI";
    auto* b = new CCustomWxScrollBarSkinned(frame, wxID_ANY, true, provider);
    b->SetSize(16, 200);
    b->SetScrollbar(0, 50, 100, 50);  // track 168 pixels: the thumb runs from 16 to 100
    // The thumb takes half of the 168 pixels, 84, and starts below the arrow at 16. Pixel 50 lies
    // on it; pixel 150 lies on the bare track, which ends at 184 where the lower arrow begins.
    const wxImage out = paintBar(b);
    EXPECT_NEAR(out.GetRed(8, 50), 0x00, 2);
    EXPECT_NEAR(out.GetGreen(8, 50), 0xC0, 2);
    EXPECT_NEAR(out.GetBlue(8, 50), 0xC0, 2);
    EXPECT_EQ(colourAt(out, 8, 150), "202020");
}

}  // namespace
