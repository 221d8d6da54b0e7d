// Turning a scanner's frames into a picture: grey at 1, 8 and 16 bits, interleaved colour and the
// single colours of three-pass scanners. Every size is checked before a byte is read.
#include <cstring>

#include "graphics/components/Scanner.h"

namespace graphics::components {

namespace {

constexpr int64_t kMaxScanPixels = int64_t(1) << 28;

int channelsOf(const SScanFrame& frame) { return frame.format == SScanFrame::kRGB ? 3 : 1; }

// One sample of a line, scaled to 8 bits. Grey 1-bit samples are black when set, as scanners send them.
inline uint8_t sampleAt(const uint8_t* line, int index, int depth, bool inverted) {
    switch (depth) {
    case 1: {
        const bool set = (line[index >> 3] >> (7 - (index & 7))) & 1;
        return (set != inverted) ? 255 : 0;
    }
    case 8: return line[index];
    default: {
        // Sixteen-bit samples come in the machine's byte order.
        uint16_t value;
        std::memcpy(&value, line + 2 * index, 2);
        return uint8_t(value >> 8);
    }
    }
}

}  // namespace

int64_t scanFrameBytes(const SScanFrame& frame) {
    if (frame.lines < 0 || frame.bytesPerLine < 0) return -1;
    return int64_t(frame.bytesPerLine) * int64_t(frame.lines);
}

bool scanLineHoldsPixels(const SScanFrame& frame) {
    if (frame.pixelsPerLine <= 0 || frame.bytesPerLine <= 0) return false;
    if (frame.depth != 1 && frame.depth != 8 && frame.depth != 16) return false;
    const int64_t bits = int64_t(frame.pixelsPerLine) * channelsOf(frame) * frame.depth;
    return (bits + 7) / 8 <= frame.bytesPerLine;
}

bool convertScanFrame(const SScanFrame& frame, const uint8_t* bytes, size_t size, wxImage& picture) {
    if (frame.format < SScanFrame::kGray || frame.format > SScanFrame::kBlue) return false;
    if (frame.lines <= 0 || !scanLineHoldsPixels(frame)) return false;
    const int64_t need = scanFrameBytes(frame);
    if (need < 0 || need > kMaxScanBytes || uint64_t(need) > size || !bytes) return false;
    if (int64_t(frame.pixelsPerLine) * frame.lines > kMaxScanPixels) return false;
    const int w = frame.pixelsPerLine, h = frame.lines;
    const bool single = frame.format >= SScanFrame::kRed;
    if (single && picture.IsOk()) {
        if (picture.GetWidth() != w || picture.GetHeight() != h) return false;
    } else {
        picture.Create(w, h, true);
        if (!picture.IsOk()) return false;
    }
    uint8_t* out = picture.GetData();
    const int channel = single ? frame.format - SScanFrame::kRed : 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* line = bytes + int64_t(y) * frame.bytesPerLine;
        uint8_t* row = out + int64_t(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            if (frame.format == SScanFrame::kGray) {
                const uint8_t v = sampleAt(line, x, frame.depth, true);
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
            } else if (frame.format == SScanFrame::kRGB) {
                for (int c = 0; c < 3; ++c) row[3 * x + c] = sampleAt(line, 3 * x + c, frame.depth, false);
            } else {
                row[3 * x + channel] = sampleAt(line, x, frame.depth, false);
            }
        }
    }
    return true;
}

}  // namespace graphics::components
