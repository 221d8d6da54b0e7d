/*
 * Fuzzes scan frame conversion without starting wx; inputs under 24 bytes are skipped.
 */
#include "AcquireFuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return graphics::fuzz::scanFrameOne(data, size); }
