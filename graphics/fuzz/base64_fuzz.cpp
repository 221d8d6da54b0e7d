/*
 * Fuzzes base64 decoding: undecodable input passes, a failed round trip terminates.
 */
#include "FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    graphics::fuzz::decodeOne(data, size);
    return 0;
}
