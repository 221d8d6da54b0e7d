// The wx application of the graphics tests, with the repo's font aliases and art folder.
#pragma once

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "private_display.h"
#include "wx_test_support.h"

namespace graphics::test {

// Fontconfig reads its configuration once, when wx first asks for a font: set it before that.
// Tests that drive the pointer ask for a display of their own: the other tests of a run share the outer one.
class GraphicsEnvironment : public vesk::test::WxEnvironment {
public:
    explicit GraphicsEnvironment(const char* name, bool privateDisplay = false)
        : WxEnvironment(name), m_private(privateDisplay) {}
    void SetUp() override {
        setenv("FONTCONFIG_FILE", GRAPHICS_FONTS_CONF, 1);
        if (m_private) vesk::test::usePrivateDisplay(m_display);
        WxEnvironment::SetUp();
    }

private:
    bool m_private;
    vesk::test::CPrivateDisplay m_display;
};

// The document rendered with alpha, one document unit to one pixel, with a pixel of margin.
inline wxImage renderWithAlpha(const vesk::P<CGraphicContainer>& doc, int w, int h) {
    std::unique_ptr<wxBitmap> bitmap(
        CGraphicContainer::renderDocumentToBitmap(w + 2, h + 2, CRectD(0, 0, w, h), doc, nullptr, false, {1, 1}, 2));
    return bitmap->ConvertToImage();
}

// The document painted in a paint mode onto black, one unit to one pixel.
inline wxImage paintInMode(const vesk::P<CGraphicContainer>& doc, int w, int h, int mode) {
    wxBitmap target{wxImage(w, h)};
    {
        TEffectDC<wxMemoryDC, wxBitmap&> dc(target);
        CPaintContext context(&dc, nullptr);
        context.matrix = CMatrixD::identity();
        context.paintMode = mode;
        context.unitMode = 2;
        doc->paint(context);
    }
    return target.ConvertToImage();
}

inline const char* artFolder() { return GRAPHICS_ART_DIR; }
inline const char* goldenFolder() { return GRAPHICS_GOLDEN_DIR; }
inline const char* fuzzSeedFolder() { return GRAPHICS_FUZZ_SEEDS; }

// Compares with the committed picture: every channel (alpha too) within 8 on 99.5 % of the pixels.
// FRAMELOOM_UPDATE_GOLDEN=1 writes the picture instead.
inline void expectMatchesGolden(const wxImage& image, const std::string& name) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const wxString path = wxString(goldenFolder()) + "/" + name + ".png";
    if (std::getenv("FRAMELOOM_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG)) << path;
        return;
    }
    wxImage golden;
    ASSERT_TRUE(wxFileName::FileExists(path) && golden.LoadFile(path, wxBITMAP_TYPE_PNG))
        << "missing golden image " << path << " (FRAMELOOM_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(golden.GetSize(), image.GetSize()) << name;
    const int w = image.GetWidth(), h = image.GetHeight();
    long off = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a1 = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
            const int a2 = golden.HasAlpha() ? golden.GetAlpha(x, y) : 255;
            const bool near = std::abs(image.GetRed(x, y) - golden.GetRed(x, y)) <= 8 &&
                              std::abs(image.GetGreen(x, y) - golden.GetGreen(x, y)) <= 8 &&
                              std::abs(image.GetBlue(x, y) - golden.GetBlue(x, y)) <= 8 && std::abs(a1 - a2) <= 8;
            if (!near) ++off;
        }
    EXPECT_LE(off, long(w) * h * 5 / 1000) << name << ": " << off << " of " << w * h << " pixels differ";
    if (off > long(w) * h * 5 / 1000) image.SaveFile(wxFileName::GetTempDir() + "/" + name + ".actual.png", wxBITMAP_TYPE_PNG);
}

}  // namespace graphics::test
