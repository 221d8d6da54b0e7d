// The wx application of the graphics tests, with the repo's font aliases and art folder.
#pragma once

#include <cstdlib>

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

}  // namespace graphics::test
