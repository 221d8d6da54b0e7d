// libFuzzer target: the video source on mutated clips (seeds: any small clips, e.g. from
// make_clip_seeds.sh).
#include <stdlib.h>

#include <wx/init.h>

#include "ClipFuzzBody.h"
#include "../../vesk/fuzz/ScratchFolder.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static wxInitializer init;
    if (!init.IsOk()) return 1;
    g_path = (vesk::fuzz::scratchFolder("kmfclip_fuzz") / "clip.mp4").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    med::fuzz::clipOne(g_path, data, size);
    return 0;
}
