/*
 * Scales 32-bit pixel images into buffers the caller owns, either blended or by picking single
 * pixels, and reads a millisecond clock. Both scalers walk the source in 16.16 fixed point with a
 * step computed once per axis. The crop-to-fill variant only chooses a centred source rectangle
 * and hands it to the blending scaler. No state is kept between calls.
 */
#include "moviedisc/wx/preview/Scale.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace moviedisc::wx::preview {

namespace {

// Maps first pixel to first and last to last or, through truncation, just below it: 3 source
// pixels onto 5 give 131072 / 4 = 32768, half a pixel per step. A one-pixel target gets step 0,
// which avoids dividing by zero.
int32_t stepOf(int32_t sourceSize, int32_t targetSize) {
    if (targetSize < 2) return 0;
    return int32_t(((int64_t(sourceSize) * 65536) - 65536) / (targetSize - 1));
}

}  // namespace

// Blends the four nearest source pixels. Strides are in bytes, x and y in pixels; nothing is
// clipped, so the target must hold the whole rectangle.
void resampleImage(const void* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride, void* target,
                   int32_t x, int32_t y, int32_t width, int32_t height, int32_t targetStride) {
    if (!source || !target || sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return;
    const int32_t stepX = stepOf(sourceWidth, width), stepY = stepOf(sourceHeight, height);
    // Column offsets and weights once per call, rows as they come.
    std::vector<int32_t> column(static_cast<size_t>(width)), weight(static_cast<size_t>(width));
    for (int32_t i = 0, fx = 0; i < width; ++i, fx += stepX) {
        int32_t sx = fx >> 16;
        int32_t w = (fx >> 8) & 0xff;
        // Weight 0 on the last column keeps the blend from reading sx + 1 beyond the row.
        if (sx >= sourceWidth - 1) sx = sourceWidth - 1, w = 0;
        column[size_t(i)] = sx;
        weight[size_t(i)] = w;
    }
    const auto* base = static_cast<const uint8_t*>(source);
    for (int32_t j = 0, fy = 0; j < height; ++j, fy += stepY) {
        int32_t sy = fy >> 16;
        int32_t wy = (fy >> 8) & 0xff;
        if (sy >= sourceHeight - 1) sy = sourceHeight - 1, wy = 0;
        const auto* row0 = reinterpret_cast<const uint32_t*>(base + int64_t(sy) * sourceStride);
        // With no vertical weight the same row serves twice, so the row after the last is never
        // touched.
        const auto* row1 = wy ? reinterpret_cast<const uint32_t*>(base + int64_t(sy + 1) * sourceStride) : row0;
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + int64_t(y + j) * targetStride) + x;
        for (int32_t i = 0; i < width; ++i) {
            const int32_t sx = column[size_t(i)], wx = weight[size_t(i)];
            const int32_t sx1 = wx ? sx + 1 : sx;
            const uint32_t a = row0[sx], b = row0[sx1], c = row1[sx], d = row1[sx1];
            // Two channels at a time: 0x00ff00ff masks keep them apart.
            const uint32_t topRB = ((a & 0xff00ff) * uint32_t(256 - wx) + (b & 0xff00ff) * uint32_t(wx)) >> 8;
            // The weights add up to 256, so each product sum stays within its 16-bit lane and
            // cannot carry into its neighbour.
            const uint32_t topAG = (((a >> 8) & 0xff00ff) * uint32_t(256 - wx) + ((b >> 8) & 0xff00ff) * uint32_t(wx)) >> 8;
            const uint32_t botRB = ((c & 0xff00ff) * uint32_t(256 - wx) + (d & 0xff00ff) * uint32_t(wx)) >> 8;
            const uint32_t botAG = (((c >> 8) & 0xff00ff) * uint32_t(256 - wx) + ((d >> 8) & 0xff00ff) * uint32_t(wx)) >> 8;
            // The masks drop the fraction bits that the upper channel leaves above the lower one
            // after the shift.
            const uint32_t rb = (((topRB & 0xff00ff) * uint32_t(256 - wy) + (botRB & 0xff00ff) * uint32_t(wy)) >> 8) & 0xff00ff;
            const uint32_t ag = (((topAG & 0xff00ff) * uint32_t(256 - wy) + (botAG & 0xff00ff) * uint32_t(wy)) >> 8) & 0xff00ff;
            out[i] = rb | (ag << 8);
        }
    }
}

void resampleImageNearest(const void* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride,
                          void* target, int32_t x, int32_t y, int32_t width, int32_t height, int32_t targetStride) {
    if (!source || !target || sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return;
    const int32_t stepX = stepOf(sourceWidth, width), stepY = stepOf(sourceHeight, height);
    const auto* base = static_cast<const uint8_t*>(source);
    for (int32_t j = 0, fy = 0; j < height; ++j, fy += stepY) {
        // The fraction is dropped, not rounded: position 1.9 still takes row 1.
        const int32_t sy = std::min(fy >> 16, sourceHeight - 1);
        const auto* row = reinterpret_cast<const uint32_t*>(base + int64_t(sy) * sourceStride);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target) + int64_t(y + j) * targetStride) + x;
        for (int32_t i = 0, fx = 0; i < width; ++i, fx += stepX) out[i] = row[std::min(fx >> 16, sourceWidth - 1)];
    }
}

void coverScale(const void* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride, void* target,
                int32_t width, int32_t height) {
    if (!source || !target || sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return;
    // The larger ratio fills both sides: 400x300 onto 200x200 gives 2/3, so a 300x300 crop
    // starting at x = 50.
    const double scale = std::max(double(width) / sourceWidth, double(height) / sourceHeight);
    const int32_t cropWidth = std::clamp(int32_t(std::lround(width / scale)), 1, sourceWidth);
    const int32_t cropHeight = std::clamp(int32_t(std::lround(height / scale)), 1, sourceHeight);
    const int32_t cropX = (sourceWidth - cropWidth) / 2, cropY = (sourceHeight - cropHeight) / 2;
    // The crop keeps the full image's stride, so rows still advance correctly; the target is
    // tightly packed.
    const auto* origin = static_cast<const uint8_t*>(source) + int64_t(cropY) * sourceStride + int64_t(cropX) * 4;
    resampleImage(origin, cropWidth, cropHeight, sourceStride, target, 0, 0, width, height, width * 4);
}

// Wraps after about 49.7 days, so compare ticks by unsigned subtraction, not by order.
uint32_t tickCount() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace moviedisc::wx::preview
