// Scalers of 32-bit pixels into a rectangle of a target buffer.
#pragma once

#include <cstdint>

namespace moviedisc::wx::preview {

// Bilinear in 16.16 fixed point; every byte of a pixel is interpolated alike.
void resampleImage(const void* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride, void* target,
                   int32_t x, int32_t y, int32_t width, int32_t height, int32_t targetStride);
// Steps through the source in 16.16 fixed point with ((size * 65536) - 65536) / (target size - 1),
// 0 below a target size of 2.
void resampleImageNearest(const void* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride,
                          void* target, int32_t x, int32_t y, int32_t width, int32_t height, int32_t targetStride);

// Scales a picture by the larger of the two ratios so that it covers width x height, centred; what
// sticks out is cut off. The target is width x height pixels with a stride of width x 4.
void coverScale(const void* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride, void* target,
                int32_t width, int32_t height);

// Milliseconds of a steady clock, wrapping like the system's tick count.
uint32_t tickCount();

}  // namespace moviedisc::wx::preview
