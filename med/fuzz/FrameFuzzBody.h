// The video source's frame work on one mutated packet: a header of sizes, then the data block.
#pragma once

#include <cstdint>
#include <cstring>

#include "med/media/KMFVideoFrames.h"

namespace med::fuzz {

// width, height, linedelta (int32), pixel aspect (float), display width (uint16), display aspect
// (float), all little-endian; the rest is the data block.
constexpr size_t kFrameHeader = 4 + 4 + 4 + 4 + 2 + 4;

inline void frameOne(const uint8_t* data, size_t size) {
    if (size < kFrameHeader) return;
    int32_t width, height, line;
    float pixelAspect, displayAspect;
    uint16_t displayWidth;
    std::memcpy(&width, data, 4);
    std::memcpy(&height, data + 4, 4);
    std::memcpy(&line, data + 8, 4);
    std::memcpy(&pixelAspect, data + 12, 4);
    std::memcpy(&displayWidth, data + 16, 2);
    std::memcpy(&displayAspect, data + 18, 4);
    SKMFFramePacket packet;
    packet.data = data + kFrameHeader;
    packet.size = size - kFrameHeader;
    packet.width = width, packet.height = height, packet.lineDelta = line;
    packet.pixelAspect = pixelAspect;
    // The display system is the program's own, never the file's: keep it to real sizes.
    const int display = 16 + displayWidth % 4096;
    const double aspect = displayAspect == displayAspect && displayAspect < 100 && displayAspect > 0.01 ? displayAspect : 0;
    if (auto image = kmfFrameImage(packet, display, aspect)) {
        if (!image->IsOk() || image->GetWidth() > display || !image->HasAlpha()) __builtin_trap();
    }
}

}  // namespace med::fuzz
