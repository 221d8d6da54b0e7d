#pragma once
// Pixel conversion between 32-bit B, G, R, A pictures, the YUV layouts and HSV.
//
// The kernels work on caller memory, allocate nothing and keep no state.
// Plane sizes a kernel touches, for a picture of width W and height H:
//   RGB                W*H*4 bytes, rows of W*4
//   luma               W*H bytes, rows of W
//   planar chroma      (W/2)*(H/2) samples per plane, rows of W/2; the RGB to YUV
//                      direction fills one extra W/4 bytes per plane when H is odd,
//                      which stays inside W*H/4
//   interleaved chroma H/2 rows of W bytes (W/2 U,V pairs each); RGB to YUV fills
//                      one extra W/2 bytes when H is odd, staying inside W*H/2
//   packed YUY2        W*H*2 bytes, converted in storage order
// An odd last column reuses the chroma of the block to its left; a picture one
// pixel wide or high has no chroma and is treated as neutral chroma.
#include <cstdint>

namespace kmf2::common {

bool yuv420ToRgb(int width, int height, const uint8_t* luma, const uint8_t* chroma1,
                 const uint8_t* chroma2, uint8_t* rgb, bool interleaved, int matrix);
bool nv12ToRgb(int width, int height, const uint8_t* luma, const uint8_t* uv, uint8_t* rgb);
bool yv12ToRgb(int width, int height, const uint8_t* luma, const uint8_t* u, const uint8_t* v,
               uint8_t* rgb);

bool rgbToYuv420(int width, int height, const uint8_t* rgb, uint8_t* luma, uint8_t* chroma1,
                 uint8_t* chroma2, bool interleaved, int matrix);
bool rgbToNv12(int width, int height, const uint8_t* rgb, uint8_t* luma, uint8_t* uv);
bool rgbToYuv420Planar(int width, int height, const uint8_t* rgb, uint8_t* luma, uint8_t* u,
                       uint8_t* v);

void yuy2ToRgb(int width, int height, const uint8_t* packed, uint8_t* rgb);

bool rgbToHsv(uint8_t red, uint8_t green, uint8_t blue, double& hue, double& saturation,
              double& value);
bool hsvToRgb(double hue, double saturation, double value, uint8_t& red, uint8_t& green,
              uint8_t& blue);

}  // namespace kmf2::common
