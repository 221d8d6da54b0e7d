// The subtitle file reader (SubRip, ASS/SSA, WebVTT and whatever else FFmpeg recognises) on mutated
// files: every cue it gives has a start, an end after it and a text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ScratchFile.h"
#include "core/Subtitles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    std::string scratch;
    if (!quillmere::fuzz::writeScratch("quillmere_subtitles_fuzz", data, size, scratch)) return 0;
    for (const quillmere::core::Cue& cue : quillmere::core::readSubtitleFile(scratch))
        if (!std::isfinite(cue.start) || !(cue.end > cue.start) || cue.text.empty()) __builtin_trap();
    return 0;
}
