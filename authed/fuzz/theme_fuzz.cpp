// libFuzzer target: menu theme zips.
#include <stdlib.h>

#include "../../graphics/fuzz/WxFuzzInit.h"
#include "FuzzBodies.h"
#include "graphics/GraphicElement.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    if (graphics::fuzz::startWx(*argv)) return 1;
    graphics::registerElementFactory(vesk::create<graphics::skin::CGraphicElementSkinFactory>());
    graphics::registerElementFactory(vesk::create<authed::data::CGraphicElementFactory>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = [] {
        char name[] = "/tmp/authed_theme_fuzz.XXXXXX";
        return std::string(mkdtemp(name));
    }();
    authed::fuzz::fuzzTheme(data, size, folder);
    return 0;
}
