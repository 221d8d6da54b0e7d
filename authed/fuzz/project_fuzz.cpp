// libFuzzer target: the disc project's readers through the zip store.
#include "../../graphics/fuzz/WxFuzzInit.h"
#include "FuzzBodies.h"
#include "graphics/GraphicElement.h"

// The factories are registered once, before the first input, because elements on a page are
// created by type name through them. wx has to be up first.
extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    if (graphics::fuzz::startWx(*argv)) return 1;
    graphics::registerElementFactory(vesk::create<graphics::skin::CGraphicElementSkinFactory>());
    graphics::registerElementFactory(vesk::create<authed::data::CGraphicElementFactory>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    authed::fuzz::fuzzProject(data, size);
    return 0;
}
