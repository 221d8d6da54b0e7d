/*
 * Holds the integer arithmetic for one pixel or block and the table of function pointers through
 * which an instruction set is selected. A picture walk receives a SKernelSet and calls its
 * functions with a count of blocks or pairs. The AVX2 kernels convert as many full steps as fit,
 * then pass the index they reached to the inline from/to helpers here, which do the rest. Changing
 * rounding or clamping in a helper therefore means changing the vector code in the same way.
 */
#pragma once
// Internals of the colour conversion: fixed-point matrices, the per-row-pair
// kernels of each instruction set and the whole-picture walks over them.
// Every path must give the same bytes as the scalar one.
#include <cstddef>
#include <cstdint>

namespace kmf2::common::colour {

// The AVX2 kernels pack the multipliers and yOff into signed 16-bit words, so values must stay
// within -32768 to 32767.
struct SYuvToRgbMatrix {
    int32_t yMul, yOff, vToR, uToG, vToG, uToB;  // 13 fraction bits
};

// The nine multipliers also have to fit signed 16-bit words for the AVX2 multiply-add; yOff is
// added as a full 32-bit value. Names run R, G, B while pixels are stored B, G, R, A.
struct SRgbToYuvMatrix {
    int32_t yR, yG, yB, yOff;  // 15 fraction bits
    int32_t uR, uG, uB;
    int32_t vR, vG, vB;
};

// The extra half makes the right shift round: a weighted sum of 0 gives 4210688 >> 15 = 128, the
// neutral chroma value.
constexpr int32_t kChromaOffset = 4210688;  // 128.5 with 15 fraction bits
// Upper limits applied after the clamp to a byte, whichever matrix is in use; the AVX2 kernels
// apply them as an unsigned byte minimum.
constexpr int kLumaMax = 235;
constexpr int kChromaMax = 240;

const SYuvToRgbMatrix& yuvToRgbMatrix(int code);
const SRgbToYuvMatrix& rgbToYuvMatrix(int code);

// Full 2x2 blocks of one row pair: two luma rows, one chroma row (U,V pairs when
// interleaved, else the U and V rows), two RGB rows.
using YuvToRgbRowPairFn = void (*)(const SYuvToRgbMatrix& m, const uint8_t* y0, const uint8_t* y1,
                                   const uint8_t* c1, const uint8_t* c2, bool interleaved,
                                   uint8_t* d0, uint8_t* d1, int blocks);
using RgbToYuvRowPairFn = void (*)(const SRgbToYuvMatrix& m, const uint8_t* s0, const uint8_t* s1,
                                   uint8_t* y0, uint8_t* y1, uint8_t* c1, uint8_t* c2,
                                   bool interleaved, int blocks);
using Yuy2ToRgbFn = void (*)(const uint8_t* packed, uint8_t* rgb, size_t pairs);

enum class EPath { Scalar, Sse2, Avx2 };

// The walks use only the three functions; path and name identify the set.
struct SKernelSet {
    EPath path;
    const char* name;
    YuvToRgbRowPairFn yuvToRgb;
    RgbToYuvRowPairFn rgbToYuv;
    Yuy2ToRgbFn yuy2ToRgb;
};

// Null when this build or this CPU cannot run the path.
const SKernelSet* kernelSet(EPath path);
// The fastest path the CPU runs; chosen once.
const SKernelSet& activeKernelSet();

const SKernelSet& scalarKernels();
const SKernelSet* sse2Kernels();
// Tells only whether the build contains the path. The CPU check is in kernelSet, so fetch the set
// through that.
const SKernelSet* avx2Kernels();

// The kernel set is a parameter, so a caller can run one particular path instead of the one chosen
// for the CPU.
bool yuv420ToRgbWith(const SKernelSet& k, int width, int height, const uint8_t* luma,
                     const uint8_t* chroma1, const uint8_t* chroma2, uint8_t* rgb,
                     bool interleaved, int matrix);
bool rgbToYuv420With(const SKernelSet& k, int width, int height, const uint8_t* rgb,
                     uint8_t* luma, uint8_t* chroma1, uint8_t* chroma2, bool interleaved,
                     int matrix);
void yuy2ToRgbWith(const SKernelSet& k, int width, int height, const uint8_t* packed,
                   uint8_t* rgb);

// Scalar pieces shared by every path for the columns a vector step leaves over.

inline uint8_t clampByte(int32_t v) {
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// du and dv are chroma minus 128. The shift drops the fraction without rounding: with matrix 0,
// luma 235 and neutral chroma give 9535 * 219 = 2088165, which becomes 254 and not 255.
inline void yuvPixel(const SYuvToRgbMatrix& m, int y, int du, int dv, uint8_t* d) {
    const int32_t l = m.yMul * (y - m.yOff);
    d[0] = clampByte((l + m.uToB * du) >> 13);
    d[1] = clampByte((l + m.uToG * du + m.vToG * dv) >> 13);
    d[2] = clampByte((l + m.vToR * dv) >> 13);
    d[3] = 255;
}

// from and to count blocks from the start of the rows, so callers pass unshifted row pointers. A
// block is two pixels wide: 2 luma bytes and 8 RGB bytes per row.
inline void yuvToRgbBlocksScalar(const SYuvToRgbMatrix& m, const uint8_t* y0, const uint8_t* y1,
                                 const uint8_t* c1, const uint8_t* c2, bool interleaved,
                                 uint8_t* d0, uint8_t* d1, int from, int to) {
    for (int i = from; i < to; ++i) {
        const int du = (interleaved ? c1[2 * i] : c1[i]) - 128;
        const int dv = (interleaved ? c1[2 * i + 1] : c2[i]) - 128;
        yuvPixel(m, y0[2 * i], du, dv, d0 + 8 * i);
        yuvPixel(m, y0[2 * i + 1], du, dv, d0 + 8 * i + 4);
        yuvPixel(m, y1[2 * i], du, dv, d1 + 8 * i);
        yuvPixel(m, y1[2 * i + 1], du, dv, d1 + 8 * i + 4);
    }
}

inline uint8_t lumaOf(const SRgbToYuvMatrix& m, const uint8_t* p) {
    const int32_t v = clampByte((m.yB * p[0] + m.yG * p[1] + m.yR * p[2] + m.yOff) >> 15);
    return static_cast<uint8_t>(v > kLumaMax ? kLumaMax : v);
}

// The cap does real work: pure red under matrix 1 has a V sum of 20152 * 255 + 4210688, which
// shifts to 285 and ends as 240.
inline uint8_t chromaOf(int32_t sum) {
    const int32_t v = clampByte(sum >> 15);
    return static_cast<uint8_t>(v > kChromaMax ? kChromaMax : v);
}

inline void rgbToYuvBlocksScalar(const SRgbToYuvMatrix& m, const uint8_t* s0, const uint8_t* s1,
                                 uint8_t* y0, uint8_t* y1, uint8_t* c1, uint8_t* c2,
                                 bool interleaved, int from, int to) {
    for (int i = from; i < to; ++i) {
        const uint8_t* a = s0 + 8 * i;
        const uint8_t* b = s1 + 8 * i;
        y0[2 * i] = lumaOf(m, a);
        y0[2 * i + 1] = lumaOf(m, a + 4);
        y1[2 * i] = lumaOf(m, b);
        y1[2 * i + 1] = lumaOf(m, b + 4);
        // Each channel is averaged and truncated before the matrix is applied, so blue bytes 1, 1,
        // 1, 0 average to 0. A vector path has to truncate at this same point to give equal bytes.
        const int32_t sb = (a[0] + a[4] + b[0] + b[4]) >> 2;
        const int32_t sg = (a[1] + a[5] + b[1] + b[5]) >> 2;
        const int32_t sr = (a[2] + a[6] + b[2] + b[6]) >> 2;
        const uint8_t u = chromaOf(m.uR * sr + m.uG * sg + m.uB * sb + kChromaOffset);
        const uint8_t v = chromaOf(m.vR * sr + m.vG * sg + m.vB * sb + kChromaOffset);
        if (interleaved) {
            c1[2 * i] = u;
            c1[2 * i + 1] = v;
        } else {
            c1[i] = u;
            c2[i] = v;
        }
    }
}

inline int32_t clampYuy2(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Uses fixed 8-bit-fraction factors in place of a matrix, and the 128 rounds to nearest: luma 235
// gives (298 * 219 + 128) >> 8 = 255.
inline void yuy2Pixel(int y, int du, int dv, uint8_t* d) {
    const int32_t c = 298 * (y - 16);
    d[0] = static_cast<uint8_t>(clampYuy2((c + 516 * du + 128) >> 8));
    d[1] = static_cast<uint8_t>(clampYuy2((c - 100 * du - 208 * dv + 128) >> 8));
    d[2] = static_cast<uint8_t>(clampYuy2((c + 409 * dv + 128) >> 8));
    d[3] = 255;
}

inline void yuy2PairsScalar(const uint8_t* s, uint8_t* d, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        // Four bytes Y0, U, Y1, V describe two pixels, which share the one U and V.
        const uint8_t* g = s + 4 * i;
        const int du = g[1] - 128;
        const int dv = g[3] - 128;
        yuy2Pixel(g[0], du, dv, d + 8 * i);
        yuy2Pixel(g[2], du, dv, d + 8 * i + 4);
    }
}

}  // namespace kmf2::common::colour
