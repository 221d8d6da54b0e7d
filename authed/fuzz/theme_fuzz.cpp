// libFuzzer target: menu theme zips.
#include <stdlib.h>

#include "../../graphics/fuzz/WxFuzzInit.h"
#include "FuzzBodies.h"
#include "../../vesk/fuzz/ScratchFolder.h"
#include "graphics/GraphicElement.h"

// Starts wx and then registers both element factories, so that themes can create their elements by
// type name from the first input on.
extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    if (graphics::fuzz::startWx(*argv)) return 1;
    graphics::registerElementFactory(vesk::create<graphics::skin::CGraphicElementSkinFactory>());
    graphics::registerElementFactory(vesk::create<authed::data::CGraphicElementFactory>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the folder is set up on the first input and reused by all later ones.
    static const std::string folder = vesk::fuzz::scratchFolder("authed_theme_fuzz").string();
    authed::fuzz::fuzzTheme(data, size, folder);
    return 0;
}
