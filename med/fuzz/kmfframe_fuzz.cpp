// libFuzzer target: the video source's frame work on mutated packets.
#include <wx/app.h>
#include <wx/init.h>

#include "FrameFuzzBody.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static wxInitializer init;
    return init.IsOk() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    med::fuzz::frameOne(data, size);
    return 0;
}
