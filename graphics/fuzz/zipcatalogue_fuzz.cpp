// Needs a display (xvfb-run): pictures become wx bitmaps.
#include "FuzzBodies.h"
#include "WxFuzzInit.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) { return graphics::fuzz::startWx(*argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    graphics::fuzz::zipCatalogueOne(data, size);
    return 0;
}
