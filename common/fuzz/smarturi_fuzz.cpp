// libFuzzer target of the "smart" URI resolver: the first byte picks whether the rest is the
// fragment's text as given or a record of arbitrary bytes and length encoded in Base64.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SmartURIFuzzBody.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    common::fuzz::resolveOne(data, size);
    return 0;
}
