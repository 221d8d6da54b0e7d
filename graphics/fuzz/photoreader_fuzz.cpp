// Needs a display (xvfb-run) only for the wx start the targets share.
#include "FuzzBodies.h"
#include "WxFuzzInit.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) { return graphics::fuzz::startWx(*argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    graphics::fuzz::photoReaderOne(data, size);
    return 0;
}
