// The picture side of a video source: the sizes of its size classes and the turning of one decoded
// 32-bit frame packet into the picture the source delivers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace med {

// Class 1: 96 wide; 2: 90; 3: 50; any other: the display width. Heights follow the display aspect
// ratio, rounded up to even except for class 1. An aspect ratio of 0 or less counts as 1.
wxSize kmfFrameSize(int sizeClass, int displayWidth, double displayAspect);

// What a frame packet of the source's own sink carries.
struct SKMFFramePacket {
    const uint8_t* data = nullptr;  // rows of B, G, R, X bytes, top row first
    size_t size = 0;
    int64_t width = 0, height = 0, lineDelta = 0;
    double pixelAspect = 1;
};

// The picture of a packet: at most the display width wide, display-aspect high, the frame scaled by
// its pixel aspect and centred. Empty for a packet whose sizes do not fit its data block.
std::optional<wxImage> kmfFrameImage(const SKMFFramePacket& packet, int displayWidth, double displayAspect);

// The pictures that stand for no frame (end of stream, nothing within the rounds): black.
wxImage kmfBlackImage(int width, int height);

}  // namespace med
