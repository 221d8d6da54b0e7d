// Needs a display (xvfb-run), as wx starts before the first picture.
#include "AcquireFuzzBodies.h"
#include "WxFuzzInit.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) { return graphics::fuzz::startWx(*argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return graphics::fuzz::downloadOne(data, size); }
