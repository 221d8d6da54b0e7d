// The bodies of the picture-acquisition fuzz targets, shared with the seed replay test.
#pragma once

#include <wx/image.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/components/PictureBytes.h"
#include "graphics/components/Scanner.h"

namespace graphics::fuzz {

// Six 32-bit parameters (format, last frame, bytes per line, pixels per line, lines, depth), then the bytes;
// a second frame of the same parameters follows as a three-pass scan's next colour would.
inline int scanFrameOne(const uint8_t* data, size_t size) {
    if (size < 24) return 0;
    int32_t p[6];
    std::memcpy(p, data, sizeof p);
    components::SScanFrame frame;
    frame.format = p[0] % 6;
    frame.lastFrame = p[1] & 1;
    frame.bytesPerLine = p[2];
    frame.pixelsPerLine = p[3];
    frame.lines = p[4];
    frame.depth = p[5] % 20;
    (void)components::scanFrameBytes(frame);
    (void)components::scanLineHoldsPixels(frame);
    wxImage picture;
    if (components::convertScanFrame(frame, data + 24, size - 24, picture) && frame.format >= 2) {
        frame.format = 2 + (frame.format - 1) % 3;
        components::convertScanFrame(frame, data + 24, size - 24, picture);
    }
    return 0;
}

// Downloaded bytes to a picture, as the dialog takes them.
inline int downloadOne(const uint8_t* data, size_t size) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
    (void)components::headerPixelCount(data, size);
    wxImage picture;
    components::decodePictureBytes(data, size, picture);
    return 0;
}

}  // namespace graphics::fuzz
