/*
 * Converts whole pictures between BGRA and YUV 4:2:0, expands packed YUY2, and converts single
 * colours to and from HSV. The public picture functions fetch the kernel set chosen for this CPU
 * and pass it to a walk in the colour namespace, which checks sizes and pointers first. The 4:2:0
 * walks look up a matrix and hand the kernel one pair of rows at a time; the YUY2 walk hands over
 * the picture as one run. Row-pair kernels see only full 2x2 blocks, so the walks finish an odd
 * last column and row themselves. The HSV functions use neither kernels nor matrices.
 */
#include "kmf2/common/ColourConversion.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "kmf2/common/ColourKernels.h"

namespace kmf2::common {
namespace colour {
namespace {

// Each row lists yMul, yOff, vToR, uToG, vToG, uToB. Multipliers are scaled by 8192, so 8192 is
// exactly 1 and 9535 is about 1.164, while yOff is a plain luma level. The matrix code is the row
// index, so reordering rows changes what callers get.
const SYuvToRgbMatrix kYuvToRgb[4] = {
    {9535, 16, 13074, -3203, -6660, 16531},  // BT.601 limited range
    {8192, 0, 9338, -3233, -4756, 16647},    // BT.601 weights, analogue scaling
    {8192, 0, 10488, -1760, -3118, 17432},   // BT.709
    {8192, 0, 9821, -1546, -3805, 17675},    // BT.2020
};

const SRgbToYuvMatrix kRgbToYuv[4] = {
    {8416, 16520, 3208, 540672, -4856, -9496, 14392, 14392, -12052, -2340},
    {9798, 19235, 3736, 16384, -4821, -9465, 14287, 20152, -16875, -3277},
    {6966, 23436, 2366, 16384, -3274, -11013, 14287, 20152, -18304, -1848},
    {8608, 22217, 1943, 16384, -1621, -10297, 14287, 20152, -18531, -1621},
};

void yuvToRgbRowPairScalar(const SYuvToRgbMatrix& m, const uint8_t* y0, const uint8_t* y1,
                           const uint8_t* c1, const uint8_t* c2, bool interleaved, uint8_t* d0,
                           uint8_t* d1, int blocks) {
    // Starts at block 0 because no vector step ran before it; the AVX2 kernels call the same
    // helper with the index where they stopped.
    yuvToRgbBlocksScalar(m, y0, y1, c1, c2, interleaved, d0, d1, 0, blocks);
}

void rgbToYuvRowPairScalar(const SRgbToYuvMatrix& m, const uint8_t* s0, const uint8_t* s1,
                           uint8_t* y0, uint8_t* y1, uint8_t* c1, uint8_t* c2, bool interleaved,
                           int blocks) {
    rgbToYuvBlocksScalar(m, s0, s1, y0, y1, c1, c2, interleaved, 0, blocks);
}

void yuy2ToRgbScalar(const uint8_t* packed, uint8_t* rgb, size_t pairs) {
    yuy2PairsScalar(packed, rgb, 0, pairs);
}

const SKernelSet kScalar = {EPath::Scalar, "scalar", yuvToRgbRowPairScalar,
                            rgbToYuvRowPairScalar, yuy2ToRgbScalar};

bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    // Fills the data that __builtin_cpu_supports reads, which matters if a first conversion runs
    // from a static initialiser, before the runtime has done so itself.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

// A code outside 1 to 3, negative ones included, selects row 0, so the index stays inside the
// table and a bad code is not reported.
const SYuvToRgbMatrix& yuvToRgbMatrix(int code) {
    return kYuvToRgb[(code >= 1 && code <= 3) ? code : 0];
}

const SRgbToYuvMatrix& rgbToYuvMatrix(int code) {
    return kRgbToYuv[(code >= 1 && code <= 3) ? code : 0];
}

const SKernelSet& scalarKernels() { return kScalar; }

const SKernelSet* kernelSet(EPath path) {
    switch (path) {
        case EPath::Scalar: return &kScalar;
        case EPath::Sse2: return sse2Kernels();
        // The CPU test has to come first because avx2Kernels itself is compiled for AVX2.
        case EPath::Avx2: return cpuHasAvx2() ? avx2Kernels() : nullptr;
    }
    return nullptr;
}

const SKernelSet& activeKernelSet() {
    // A function-local static is initialised once even when several threads arrive together; later
    // calls only read the pointer. The scalar set ends the search, so there is always something to
    // return.
    static const SKernelSet* const chosen = [] {
        for (EPath p : {EPath::Avx2, EPath::Sse2})
            if (const SKernelSet* k = kernelSet(p)) return k;
        return &kScalar;
    }();
    return *chosen;
}

bool yuv420ToRgbWith(const SKernelSet& k, int width, int height, const uint8_t* luma,
                     const uint8_t* chroma1, const uint8_t* chroma2, uint8_t* rgb,
                     bool interleaved, int matrix) {
    if (width < 0 || height < 0) return false;
    // An empty picture succeeds before the pointers are looked at, so they may be null here.
    if (width == 0 || height == 0) return true;
    const int bw = width / 2, bh = height / 2;
    // Without a 2x2 block no chroma is read, so null chroma pointers are accepted. Interleaved
    // callers may leave chroma2 null at any size.
    const bool hasChroma = bw > 0 && bh > 0;
    if (!luma || !rgb || (hasChroma && (!chroma1 || (!interleaved && !chroma2)))) return false;

    const SYuvToRgbMatrix& m = yuvToRgbMatrix(matrix);
    const size_t w = static_cast<size_t>(width);
    const size_t rgbRow = w * 4;
    // Interleaved rows advance by the full width even when it is odd: width 5 holds two U,V pairs
    // in 4 bytes, yet the next row starts 5 bytes on. Planar rows of that picture advance by 2.
    const size_t chromaRow = interleaved ? w : static_cast<size_t>(bw);
    if (hasChroma) {
        for (int by = 0; by < bh; ++by) {
            const uint8_t* y0 = luma + 2 * by * w;
            const uint8_t* y1 = y0 + w;
            uint8_t* d0 = rgb + 2 * by * rgbRow;
            uint8_t* d1 = d0 + rgbRow;
            const uint8_t* c1 = chroma1 + by * chromaRow;
            // Stays null when interleaved, since chroma2 may be null then and must not be offset.
            const uint8_t* c2 = interleaved ? nullptr : chroma2 + by * chromaRow;
            k.yuvToRgb(m, y0, y1, c1, c2, interleaved, d0, d1, bw);
            if (width & 1) {
                // The odd last column borrows the chroma of the block to its left.
                const int du = (interleaved ? c1[2 * bw - 2] : c1[bw - 1]) - 128;
                // For width 5 bw is 2, so the borrowed pair is c1[2] and c1[3] when interleaved,
                // and c1[1] and c2[1] when planar.
                const int dv = (interleaved ? c1[2 * bw - 1] : c2[bw - 1]) - 128;
                yuvPixel(m, y0[w - 1], du, dv, d0 + rgbRow - 4);
                yuvPixel(m, y1[w - 1], du, dv, d1 + rgbRow - 4);
            }
        }
    } else {
        // For width 1 this covers the 2 * bh paired rows. For height 1 bh is 0, so nothing happens
        // here and the single row is converted below.
        for (size_t i = 0; i < 2 * static_cast<size_t>(bh) * w; ++i)
            yuvPixel(m, luma[i], 0, 0, rgb + 4 * i);
    }
    if (height & 1) {
        uint8_t* last = rgb + (static_cast<size_t>(height) - 1) * rgbRow;
        if (bh > 0) {
            // The last luma row of an odd height is not read: its output repeats the RGB row
            // above, which must therefore be written already.
            std::memcpy(last, last - rgbRow, rgbRow);
        } else {
            for (size_t i = 0; i < w; ++i) yuvPixel(m, luma[i], 0, 0, last + 4 * i);
        }
    }
    return true;
}

bool rgbToYuv420With(const SKernelSet& k, int width, int height, const uint8_t* rgb,
                     uint8_t* luma, uint8_t* chroma1, uint8_t* chroma2, bool interleaved,
                     int matrix) {
    if (width < 0 || height < 0) return false;
    if (width == 0 || height == 0) return true;
    const int bw = width / 2, bh = height / 2;
    // Chroma bytes are written when there are blocks or an odd height fills the tail.
    const int tail = (height & 1) ? (interleaved ? width / 2 : width / 4) : 0;
    const bool writesChroma = (bw > 0 && bh > 0) || tail > 0;
    if (!luma || !rgb || (writesChroma && (!chroma1 || (!interleaved && !chroma2))))
        return false;

    const SRgbToYuvMatrix& m = rgbToYuvMatrix(matrix);
    const size_t w = static_cast<size_t>(width);
    const size_t rgbRow = w * 4;
    const size_t chromaRow = interleaved ? w : static_cast<size_t>(bw);
    if (bw > 0) {
        for (int by = 0; by < bh; ++by) {
            const uint8_t* s0 = rgb + 2 * by * rgbRow;
            const uint8_t* s1 = s0 + rgbRow;
            uint8_t* y0 = luma + 2 * by * w;
            uint8_t* y1 = y0 + w;
            uint8_t* c1 = chroma1 + by * chromaRow;
            uint8_t* c2 = interleaved ? nullptr : chroma2 + by * chromaRow;
            k.rgbToYuv(m, s0, s1, y0, y1, c1, c2, interleaved, bw);
            if (width & 1) {
                // The odd column keeps its own luma but adds nothing to the chroma, which is
                // averaged over full blocks only.
                y0[w - 1] = lumaOf(m, s0 + rgbRow - 4);
                y1[w - 1] = lumaOf(m, s1 + rgbRow - 4);
            }
        }
    } else {
        // With width 1 a row is a single pixel, so stepping by 4 bytes walks down the column. No
        // chroma is written.
        for (size_t i = 0; i < 2 * static_cast<size_t>(bh) * w; ++i)
            luma[i] = lumaOf(m, rgb + 4 * i);
    }
    if (height & 1) {
        uint8_t* last = luma + (static_cast<size_t>(height) - 1) * w;
        if (bh > 0) {
            // The last RGB row is not read when there is a row above to repeat, so it influences
            // neither luma nor chroma.
            std::memcpy(last, last - w, w);
            // Complete the chroma area with the tail of its last row.
            if (interleaved) {
                // For width 8 and height 3, bw and n are both 4: bytes 4 to 7 of the only chroma
                // row go to offsets 8 to 11, which fills 8 * 3 / 2 = 12 bytes.
                const size_t n = w / 2;
                const uint8_t* row = chroma1 + (bh - 1) * chromaRow;
                std::memcpy(chroma1 + bh * chromaRow, row + 2 * bw - n, n);
            } else {
                // For the same 8x3 picture n is 2: samples 2 and 3 go to offsets 4 and 5 of each
                // plane, which fills 8 * 3 / 4 = 6 bytes.
                const size_t n = w / 4;
                for (uint8_t* plane : {chroma1, chroma2}) {
                    const uint8_t* row = plane + (bh - 1) * chromaRow;
                    std::memcpy(plane + bh * chromaRow, row + bw - n, n);
                }
            }
        } else {
            // A single row has no block below it: its own luma, neutral chroma.
            for (size_t i = 0; i < w; ++i) last[i] = lumaOf(m, rgb + 4 * i);
            if (interleaved) {
                std::memset(chroma1, 128, w / 2);
            } else if (w / 4 > 0) {
                std::memset(chroma1, 128, w / 4);
                std::memset(chroma2, 128, w / 4);
            }
        }
    }
    return true;
}

void yuy2ToRgbWith(const SKernelSet& k, int width, int height, const uint8_t* packed,
                   uint8_t* rgb) {
    // There is no result to report through, so unusable arguments simply leave rgb untouched.
    if (width <= 0 || height <= 0 || !packed || !rgb) return;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Pairs are counted over the whole picture, not per row, so with an odd width a pair can span
    // two rows. A 3x3 picture has 9 pixels: 4 pairs and one left over.
    const size_t pairs = pixels / 2;
    k.yuy2ToRgb(packed, rgb, pairs);
    if (pixels & 1) {
        // The last pixel has its Y and U bytes but no V.
        const uint8_t* g = packed + 4 * pairs;
        // In a 3x3 picture g points at byte 16 of 18. V would be byte 19, past the buffer, so dv
        // is taken as neutral 0. The pixel goes to byte 32 of rgb.
        yuy2Pixel(g[0], g[1] - 128, 0, rgb + 8 * pairs);
    }
}

}  // namespace colour

bool yuv420ToRgb(int width, int height, const uint8_t* luma, const uint8_t* chroma1,
                 const uint8_t* chroma2, uint8_t* rgb, bool interleaved, int matrix) {
    return colour::yuv420ToRgbWith(colour::activeKernelSet(), width, height, luma, chroma1,
                                   chroma2, rgb, interleaved, matrix);
}

// The second chroma pointer can be null because the interleaved flag keeps the walk from using it.
bool nv12ToRgb(int width, int height, const uint8_t* luma, const uint8_t* uv, uint8_t* rgb) {
    return yuv420ToRgb(width, height, luma, uv, nullptr, rgb, true, 0);
}

// U comes before V in the arguments, whatever order the planes have in the caller's buffer.
bool yv12ToRgb(int width, int height, const uint8_t* luma, const uint8_t* u, const uint8_t* v,
               uint8_t* rgb) {
    return yuv420ToRgb(width, height, luma, u, v, rgb, false, 0);
}

bool rgbToYuv420(int width, int height, const uint8_t* rgb, uint8_t* luma, uint8_t* chroma1,
                 uint8_t* chroma2, bool interleaved, int matrix) {
    return colour::rgbToYuv420With(colour::activeKernelSet(), width, height, rgb, luma, chroma1,
                                   chroma2, interleaved, matrix);
}

bool rgbToNv12(int width, int height, const uint8_t* rgb, uint8_t* luma, uint8_t* uv) {
    return rgbToYuv420(width, height, rgb, luma, uv, nullptr, true, 0);
}

bool rgbToYuv420Planar(int width, int height, const uint8_t* rgb, uint8_t* luma, uint8_t* u,
                       uint8_t* v) {
    return rgbToYuv420(width, height, rgb, luma, u, v, false, 0);
}

void yuy2ToRgb(int width, int height, const uint8_t* packed, uint8_t* rgb) {
    colour::yuy2ToRgbWith(colour::activeKernelSet(), width, height, packed, rgb);
}

// All three results lie in 0 to 1, hue being a fraction of the full circle, and every input
// succeeds.
bool rgbToHsv(uint8_t red, uint8_t green, uint8_t blue, double& hue, double& saturation,
              double& value) {
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    double max = r, min = r;
    if (g > max) max = g;
    if (b > max) max = b;
    if (g < min) min = g;
    if (b < min) min = b;
    value = max;
    // Grey has no hue, and leaving here keeps delta and max nonzero for the divisions below.
    if (max == min) {
        hue = 0;
        saturation = 0;
        return true;
    }
    const double delta = max - min;
    saturation = delta / max;
    // The delta / 2 parts cancel when two of these are subtracted, so with red as the maximum hue
    // is (g - b) / (6 * delta).
    const auto d = [&](double x) { return ((max - x) / 6 + delta / 2) / delta; };
    // Exact comparison works because max is a copy of one of the three. On a tie red goes before
    // green, and green before blue.
    if (r == max)
        hue = d(b) - d(g);
    else if (g == max)
        hue = 1.0 / 3 + d(r) - d(b);
    else
        hue = 2.0 / 3 + d(g) - d(r);
    // Magenta (255, 0, 255) takes the red branch: d(b) is 1/2 and d(g) is 2/3, so hue is -1/6 and
    // wraps to 5/6.
    if (hue < 0) hue += 1;
    if (hue > 1) hue -= 1;
    return true;
}

bool hsvToRgb(double hue, double saturation, double value, uint8_t& red, uint8_t& green,
              uint8_t& blue) {
    // Out-of-range inputs saturate instead of wrapping (a double cast beyond int is undefined).
    const auto byte = [](double x) {
        // The scaled value is truncated, not rounded: 0.5 gives 127.5 and then 127. A NaN fails v
        // > 0 and becomes 0.
        const double v = x * 255;
        return static_cast<uint8_t>(v > 0 ? (v < 255 ? static_cast<int>(v) : 255) : 0);
    };
    if (saturation == 0) {
        red = green = blue = byte(value);
        return true;
    }
    double h = hue * 6;
    // fmod of an infinity is NaN, and the cast to int below would then be undefined.
    if (!std::isfinite(h)) h = 0;
    h = std::fmod(h, 6.0);  // leaves 0..6 as it is, with exactly 6 becoming 0
    if (h < 0) h += 6;
    // A tiny negative hue such as -1e-20 becomes exactly 6 when 6 is added. Without this reset i
    // would be 6, and the default case would turn a saturated red into magenta.
    if (h >= 6) h = 0;
    const int i = static_cast<int>(h);
    const double f = h - i;
    const double p = value * (1 - saturation);
    const double q = value * (1 - saturation * f);
    const double t = value * (1 - saturation * (1 - f));
    double r, g, b;
    // i is the sixth of the circle and f the position inside it. Hue 0.25 with saturation and
    // value 1 gives h 1.5, i 1, f 0.5, p 0 and q 0.5, so the bytes are 127, 255 and 0.
    switch (i) {
        case 0: r = value, g = t, b = p; break;
        case 1: r = q, g = value, b = p; break;
        case 2: r = p, g = value, b = t; break;
        case 3: r = p, g = q, b = value; break;
        case 4: r = t, g = p, b = value; break;
        default: r = value, g = p, b = q; break;
    }
    red = byte(r);
    green = byte(g);
    blue = byte(b);
    return true;
}

}  // namespace kmf2::common
