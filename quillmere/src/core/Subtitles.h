// Subtitle files (SRT, ASS and whatever else libavformat reads) as timed lines of plain text, and
// their drawing at the bottom of the frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Picture.h"

namespace quillmere::core {

struct Cue {
    double start = 0, end = 0;
    std::string text;  // UTF-8, lines split by "\n"
};

// The cues of a file in time order; empty when it cannot be read.
std::vector<Cue> readSubtitleFile(const std::string& path);

// The text drawn bottom-centre into a transparent width × height picture: white with a dark outline.
std::shared_ptr<const Picture> drawSubtitle(const std::string& text, int width, int height);

}  // namespace quillmere::core
