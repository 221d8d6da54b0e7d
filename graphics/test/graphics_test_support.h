// The wx application of the graphics tests, with the repo's font aliases and art folder.
#pragma once

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <cstdlib>
#include <string>

#include "wx_test_support.h"

namespace graphics::test {

// Fontconfig reads its configuration once, when wx first asks for a font: set it before that.
class GraphicsEnvironment : public vesk::test::WxEnvironment {
public:
    explicit GraphicsEnvironment(const char* name) : WxEnvironment(name) {}
    void SetUp() override {
        setenv("FONTCONFIG_FILE", GRAPHICS_FONTS_CONF, 1);
        WxEnvironment::SetUp();
    }
};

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
