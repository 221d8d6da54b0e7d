/*
 * Blends, composites and halves rows of 4-byte pixels, alpha in the last byte, in integer
 * arithmetic throughout. The wide forms that work in blocks hand the leftover pixels to the next
 * narrower form, AVX2 to SSE2 to plain, so one row may pass through several of them. That makes
 * equal rounding a rule between the forms: a change to the arithmetic of one has to be made in its
 * siblings, or pixels at the end of a row would differ from their neighbours. Callers reach the
 * loops through the tables at the end, of which best picks one on its first call and keeps it.
 */
#include "Kernels.h"

#include <emmintrin.h>
#include <immintrin.h>

namespace quillmere::core::kernels {

namespace {

// Runs the horizontal pass on both rows, rounds each to a byte value, then mixes the two. Rounding
// only once at the end would give other bytes than spanRow followed by blendRows. The texel at
// cols[i] + 1 is read even when its weight is 0, and row1 even when wy is 0, so both must be
// readable.
void warpRowPlain(const uint8_t* row0, const uint8_t* row1, const int32_t* cols, const uint16_t* wx, int wy,
                  uint8_t* out, int count) {
    const unsigned vy = unsigned(wy), uy = 256 - vy;
    for (int i = 0; i < count; ++i, out += 4) {
        const uint8_t* a = row0 + size_t(cols[i]) * 4;
        const uint8_t* b = row1 + size_t(cols[i]) * 4;
        const unsigned vx = wx[i], ux = 256 - vx;
        for (int k = 0; k < 4; ++k) {
            // With a[k] = 10, a[k + 4] = 50 and vx = 64 this is (10·192 + 50·64 + 128) >> 8 = 5248
            // >> 8 = 20. The weights sum to 256, so a flat colour stays as it is and 255 cannot
            // grow past a byte.
            const unsigned top = (a[k] * ux + a[k + 4] * vx + 128) >> 8;
            const unsigned bottom = (b[k] * ux + b[k + 4] * vx + 128) >> 8;
            out[k] = uint8_t((top * uy + bottom * vy + 128) >> 8);
        }
    }
}

// Relies on top being premultiplied: no channel there exceeds its alpha a, and the scaled bottom
// is at most 255 − a, so the sum cannot wrap in its byte.
void overPlain(const uint8_t* top, uint8_t* bottom, int count) {
    for (int i = 0; i < count * 4; i += 4) {
        const unsigned a = top[i + 3];
        // A shortcut with the same result as the general formula, where inv = 0 leaves (0 + 127) /
        // 255 = 0 of the bottom.
        if (a == 255) {
            for (int c = 0; c < 4; ++c) bottom[i + c] = top[i + c];
            continue;
        }
        const unsigned inv = 255 - a;
        // Adding 127 rounds the quotient to the nearest: bottom 200 under alpha 128 gives (200·127
        // + 127) / 255 = 100. Under alpha 0 it gives the bottom value back unchanged.
        for (int c = 0; c < 4; ++c) bottom[i + c] = uint8_t(top[i + c] + (bottom[i + c] * inv + 127) / 255);
    }
}

void spanRowPlain(const uint8_t* row, const int32_t* cols, const uint32_t* weights, uint8_t* out, int count) {
    for (int i = 0; i < count; ++i, out += 4) {
        const uint8_t* a = row + size_t(cols[i]) * 4;
        // A wx of 64 arrives as 0x004000C0: 64 for the right texel, 192 for the left.
        const unsigned vx = weights[i] >> 16, ux = weights[i] & 0xFFFF;
        for (int k = 0; k < 4; ++k) out[k] = uint8_t((a[k] * ux + a[k + 4] * vx + 128) >> 8);
    }
}

// Counts bytes, not pixels, so a row of n pixels needs bytes = 4n. A wy of 0 returns top exactly,
// and 256 returns bottom.
void blendRowsPlain(const uint8_t* top, const uint8_t* bottom, int wy, uint8_t* out, int bytes) {
    const unsigned vy = unsigned(wy), uy = 256 - vy;
    for (int i = 0; i < bytes; ++i) out[i] = uint8_t((top[i] * uy + bottom[i] * vy + 128) >> 8);
}

// Two neighbouring pixels as [c0 of left, c0 of right, c1 left, c1 right, …] in 16-bit lanes.
inline __m128i pairs(const uint8_t* p) {
    // Loads exactly the 8 bytes of the two texels, so the last column pair of a row needs no
    // padding behind it.
    const __m128i v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    // The shift brings the right pixel's four words down to the low half, where the unpack sets
    // each beside its left neighbour. _mm_madd_epi16 can then weigh and add the two in one step.
    return _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
}

// Handles one pixel a turn, its four channels in four 32-bit lanes, so there is no remainder to
// hand on.
void warpRowSse2(const uint8_t* row0, const uint8_t* row1, const int32_t* cols, const uint16_t* wx, int wy,
                 uint8_t* out, int count) {
    const __m128i half = _mm_set1_epi32(128);
    // The low word of each lane weighs the top row and the high word the bottom row, in the order
    // tb holds them. Weights up to 256 fit the signed words that _mm_madd_epi16 multiplies.
    const __m128i wv = _mm_set1_epi32(int((uint32_t(wy) << 16) | uint32_t(256 - wy)));
    for (int i = 0; i < count; ++i, out += 4) {
        const size_t at = size_t(cols[i]) * 4;
        const __m128i w = _mm_set1_epi32(int((uint32_t(wx[i]) << 16) | uint32_t(256 - wx[i])));
        // Each lane becomes left·(256 − wx) + right·wx, rounded here, before the vertical pass, as
        // in warpRowPlain.
        const __m128i top = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs(row0 + at), w), half), 8);
        const __m128i bottom = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs(row1 + at), w), half), 8);
        // [top c, bottom c] pairs for the vertical pass.
        const __m128i tb = _mm_unpacklo_epi16(_mm_packs_epi32(top, top), _mm_packs_epi32(bottom, bottom));
        const __m128i v = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(tb, wv), half), 8);
        // The values are at most 255, so the saturating packs only narrow them and never clip.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
        const int packed = _mm_cvtsi128_si32(bytes);
        // Writes just this pixel's four bytes and asks no alignment of out.
        __builtin_memcpy(out, &packed, 4);
    }
}

// Needs no branch for opaque pixels: alpha 255 gives product 127 and quotient (127 + 1 + 0) >> 8 =
// 0, which leaves top alone.
void overSse2(const uint8_t* top, uint8_t* bottom, int count) {
    int i = 0;
    const __m128i zero = _mm_setzero_si128(), c127 = _mm_set1_epi16(127), c255 = _mm_set1_epi16(255);
    for (; i + 2 <= count; i += 2) {
        const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + i * 4));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + i * 4));
        const __m128i t16 = _mm_unpacklo_epi8(t, zero), b16 = _mm_unpacklo_epi8(b, zero);
        // Each pixel's alpha in all four of its lanes.
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t16, 0xFF), 0xFF);
        // At most 255·255 + 127 = 65152, which fits an unsigned word; the 1 and the shifted 254
        // added below make 65407, still without overflow. Bottom 200 under alpha 128 gives 25527,
        // then (25527 + 1 + 99) >> 8 = 100, the plain form's value.
        const __m128i product = _mm_add_epi16(_mm_mullo_epi16(b16, _mm_sub_epi16(c255, alpha)), c127);
        // x / 255 for x < 65536 as (x + 1 + (x >> 8)) >> 8.
        const __m128i quotient =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(product, _mm_set1_epi16(1)), _mm_srli_epi16(product, 8)), 8);
        const __m128i result = _mm_packus_epi16(_mm_add_epi16(t16, quotient), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(bottom + i * 4), result);
    }
    if (i < count) overPlain(top + i * 4, bottom + i * 4, count - i);
}

void spanRowSse2(const uint8_t* row, const int32_t* cols, const uint32_t* weights, uint8_t* out, int count) {
    const __m128i half = _mm_set1_epi32(128);
    int i = 0;
    for (; i + 2 <= count; i += 2, out += 8) {
        // The packed weight already has the layout _mm_madd_epi16 needs: the low word meets the
        // left texel, which pairs puts first, and the high word the right one.
        const __m128i w0 = _mm_set1_epi32(int(weights[i]));
        const __m128i w1 = _mm_set1_epi32(int(weights[i + 1]));
        const __m128i a = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs(row + size_t(cols[i]) * 4), w0), half), 8);
        const __m128i b = _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs(row + size_t(cols[i + 1]) * 4), w1), half), 8);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
    }
    // The loop has advanced out but not cols and weights, so only those two take the offset i.
    if (i < count) spanRowPlain(row, cols + i, weights + i, out, count - i);
}

// Reads 2·count pixels from each row, so both must hold that many. Samples 10, 11, 12 and 14 give
// (47 + 2) >> 2 = 12.
void halveRowPlain(const uint8_t* top, const uint8_t* bottom, uint8_t* out, int count) {
    for (int i = 0; i < count * 4; i += 4)
        for (int c = 0; c < 4; ++c)
            out[i + c] = uint8_t((top[2 * i + c] + top[2 * i + 4 + c] + bottom[2 * i + c] + bottom[2 * i + 4 + c] + 2) >> 2);
}

// Four output pixels a step from eight of each row: the rows summed as 16-bit words, then each pixel pair.
void halveRowSse2(const uint8_t* top, const uint8_t* bottom, uint8_t* out, int count) {
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    // Adds the two rows for the low or high two pixels of a 16-byte block, then adds the right
    // pixel onto the left. Inside this function it hides the pairs function above.
    auto pairs = [&](__m128i a, __m128i b, bool high) {
        const __m128i sum = high ? _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero))
                                 : _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        return _mm_add_epi16(sum, _mm_srli_si128(sum, 8));  // low quadword: the pair's four channel sums
    };
    int i = 0;
    for (; i + 4 <= count; i += 4, top += 32, bottom += 32, out += 16) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 16));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 16));
        const __m128i first = _mm_unpacklo_epi64(pairs(a0, b0, false), pairs(a0, b0, true));
        const __m128i second = _mm_unpacklo_epi64(pairs(a1, b1, false), pairs(a1, b1, true));
        // Rounds once, on the full sum of four (at most 1020). Averaging in two rounded steps
        // would differ: 0, 1, 0, 0 gives 3 >> 2 = 0 here, but 1 when each half is rounded up
        // first.
        const __m128i means = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(first, two), 2),
                                               _mm_srli_epi16(_mm_add_epi16(second, two), 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), means);
    }
    // The loop has advanced all three pointers, so none takes an offset here.
    if (i < count) halveRowPlain(top, bottom, out, count - i);
}

void blendRowsSse2(const uint8_t* top, const uint8_t* bottom, int wy, uint8_t* out, int bytes) {
    // Every sum stays below 65,536: t·(256−wy) + b·wy + 128 ≤ 255·256 + 128.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i vy = _mm_set1_epi16(short(wy)), uy = _mm_set1_epi16(short(256 - wy));
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        // Sums above 32767 set the top bit of the word, so the shift has to be the logical one; an
        // arithmetic shift would smear that bit into the result.
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), uy),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), vy)), half), 8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), uy),
                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), vy)), half), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    if (i < bytes) blendRowsPlain(top + i, bottom + i, wy, out + i, bytes - i);
}

// The same sums as the SSE2 forms, two output pixels (warp) or four (over) at a time in the two
// 128-bit halves; built for AVX2 alone and called only where the processor has it.
__attribute__((target("avx2"))) inline __m256i pairs2(const uint8_t* p, const uint8_t* q) {
    // p fills the low half and q the high one, each in the layout of pairs.
    return _mm256_inserti128_si256(_mm256_castsi128_si256(pairs(p)), pairs(q), 1);
}

__attribute__((target("avx2"))) void warpRowAvx2(const uint8_t* row0, const uint8_t* row1, const int32_t* cols,
                                                  const uint16_t* wx, int wy, uint8_t* out, int count) {
    const __m256i half = _mm256_set1_epi32(128);
    const __m256i wv = _mm256_set1_epi32(int((uint32_t(wy) << 16) | uint32_t(256 - wy)));
    int i = 0;
    for (; i + 2 <= count; i += 2, out += 8) {
        const size_t a = size_t(cols[i]) * 4, b = size_t(cols[i + 1]) * 4;
        // Each half carries the horizontal weight of its own pixel, while wv is the same for both
        // because they share an output row.
        const __m256i w = _mm256_inserti128_si256(
            _mm256_set1_epi32(int((uint32_t(wx[i]) << 16) | uint32_t(256 - wx[i]))),
            _mm_set1_epi32(int((uint32_t(wx[i + 1]) << 16) | uint32_t(256 - wx[i + 1]))), 1);
        const __m256i top = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs2(row0 + a, row0 + b), w), half), 8);
        const __m256i bottom =
            _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs2(row1 + a, row1 + b), w), half), 8);
        const __m256i tb = _mm256_unpacklo_epi16(_mm256_packs_epi32(top, top), _mm256_packs_epi32(bottom, bottom));
        const __m256i v = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(tb, wv), half), 8);
        // Packing stays within each half, so the first pixel's bytes end at the bottom of the low
        // half and the second's at the bottom of the high half.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(v, v), _mm256_setzero_si256());
        const int first = _mm_cvtsi128_si32(_mm256_castsi256_si128(bytes));
        const int second = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
        __builtin_memcpy(out, &first, 4);
        __builtin_memcpy(out + 4, &second, 4);
    }
    if (i < count) warpRowSse2(row0, row1, cols + i, wx + i, wy, out, count - i);
}

__attribute__((target("avx2"))) void overAvx2(const uint8_t* top, uint8_t* bottom, int count) {
    int i = 0;
    const __m256i c127 = _mm256_set1_epi16(127), c255 = _mm256_set1_epi16(255), one = _mm256_set1_epi16(1);
    for (; i + 4 <= count; i += 4) {
        // Widening keeps the pixels in order, two to a half, so the shuffles below, which act
        // within halves, find each pixel's alpha in its own fourth lane.
        const __m256i t16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i * 4)));
        const __m256i b16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i * 4)));
        const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(t16, 0xFF), 0xFF);
        const __m256i product = _mm256_add_epi16(_mm256_mullo_epi16(b16, _mm256_sub_epi16(c255, alpha)), c127);
        const __m256i quotient =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(product, one), _mm256_srli_epi16(product, 8)), 8);
        const __m256i sum = _mm256_add_epi16(t16, quotient);
        // Packing works per half: take the low quadword of each.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(sum, _mm256_setzero_si256()), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bottom + i * 4), _mm256_castsi256_si128(packed));
    }
    // A row of 7 pixels runs as 4 here, 2 in overSse2 and 1 in overPlain.
    if (i < count) overSse2(top + i * 4, bottom + i * 4, count - i);
}

__attribute__((target("avx2"))) void spanRowAvx2(const uint8_t* row, const int32_t* cols, const uint32_t* weights,
                                                  uint8_t* out, int count) {
    const __m256i half = _mm256_set1_epi32(128), zero = _mm256_setzero_si256();
    // Each pixel's two texels side by side per channel: [l0 r0 l1 r1 l2 r2 l3 r3] of its 8 bytes.
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,
                                                0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    // The weights of pixels 0 and 2 (even) and 1 and 3 (odd), each in the four channels of its half.
    const __m256i evenIndex = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2), oddIndex = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    int i = 0;
    for (; i + 4 <= count; i += 4, out += 16) {
        long long t[4];
        // Gathers both texels of each pixel, 8 bytes at a time, from any alignment and without
        // reading past the right texel.
        for (int k = 0; k < 4; ++k) __builtin_memcpy(&t[k], row + size_t(cols[i + k]) * 4, 8);
        // Lanes: pixels 0 and 1 low, 2 and 3 high.
        const __m256i texels = _mm256_shuffle_epi8(_mm256_setr_epi64x(t[0], t[1], t[2], t[3]), interleave);
        // The cast leaves the upper half undefined; both index vectors pick from elements 0 to 3
        // only, so it never reaches a result.
        const __m256i four = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i)));
        const __m256i even = _mm256_permutevar8x32_epi32(four, evenIndex), odd = _mm256_permutevar8x32_epi32(four, oddIndex);
        // Unpacking the low 8 bytes of each half yields pixels 0 and 2, the high 8 bytes pixels 1
        // and 3, which is why the weights are split into even and odd.
        const __m256i a = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi8(texels, zero), even), half), 8);
        const __m256i b = _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi8(texels, zero), odd), half), 8);
        // Per lane [p0 p1] and [p2 p3]: the low quadword of each lane, in order.
        const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(a, b), zero);
        // 0x08 moves quadwords 0 and 2 side by side, closing the gap of zeros between the halves.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08)));
    }
    if (i < count) spanRowSse2(row, cols + i, weights + i, out, count - i);
}

// (a·ua + b·ub + 128) >> 8 in 16-bit words, where ua + ub = 256.
__attribute__((target("avx2"))) inline __m256i mixWords(__m256i a, __m256i b, __m256i ua, __m256i ub) {
    // Holds for a and b up to 255, where the sum peaks at 65408; larger words would overflow
    // before the shift.
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, ua), _mm256_mullo_epi16(b, ub)), _mm256_set1_epi16(128)), 8);
}

__attribute__((target("avx2"))) void blendRowsAvx2(const uint8_t* top, const uint8_t* bottom, int wy, uint8_t* out,
                                                    int bytes) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i vy = _mm256_set1_epi16(short(wy)), uy = _mm256_set1_epi16(short(256 - wy));
    int i = 0;
    // 32 bytes a step; unpacking and packing within each half keep the byte order.
    for (; i + 32 <= bytes; i += 32) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
        const __m256i lo = mixWords(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(b, zero), uy, vy);
        const __m256i hi = mixWords(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(b, zero), uy, vy);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    // Of 60 bytes, 32 are done here, 16 in blendRowsSse2 and 12 in blendRowsPlain.
    if (i < bytes) blendRowsSse2(top + i, bottom + i, wy, out + i, bytes - i);
}

}  // namespace

bool allOpaque(const uint8_t* pixels, size_t bytes) {
    // A run at a time, 16 bytes ANDed together: the alpha bytes stay 255 only if all are.
    constexpr size_t kRun = 256;
    const __m128i ones = _mm_set1_epi8(char(0xFF));
    size_t i = 0;
    for (; i + kRun <= bytes; i += kRun) {
        __m128i all = ones;
        for (size_t k = 0; k < kRun; k += 16)
            all = _mm_and_si128(all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i + k)));
        // The mask has one bit per byte, and 0x8888 keeps bits 3, 7, 11 and 15, the alpha bytes;
        // colour bytes may hold anything. Testing once a run lets a picture with an early clear
        // pixel return soon.
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(all, ones)) & 0x8888) != 0x8888) return false;
    }
    // Steps to the alpha byte of the first pixel not yet checked and goes on pixel by pixel. Zero
    // bytes count as opaque.
    for (i += 3; i < bytes; i += 4)
        if (pixels[i] != 255) return false;
    return true;
}

const Set& plain() {
    // The initialisers follow the field order of Set, so a loop added there needs its entry in all
    // three tables.
    static const Set set{warpRowPlain, overPlain, spanRowPlain, blendRowsPlain, halveRowPlain, "plain"};
    return set;
}

const Set* sse2() {
    static const Set set{warpRowSse2, overSse2, spanRowSse2, blendRowsSse2, halveRowSse2, "sse2"};
    // Fills the processor data that __builtin_cpu_supports reads, so the test also works when
    // called from a static initialiser.
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") ? &set : nullptr;
}

const Set* avx2() {
    // Halving has no AVX2 form and uses the SSE2 one.
    static const Set set{warpRowAvx2, overAvx2, spanRowAvx2, blendRowsAvx2, halveRowSse2, "avx2"};
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &set : nullptr;
}

const Set& best() {
    // Copies the chosen table once, widest form first; C++ runs this initialiser a single time
    // even when several threads arrive together.
    static const Set set = [] {
        if (const Set* fast = avx2()) return *fast;
        if (const Set* fast = sse2()) return *fast;
        return plain();
    }();
    return set;
}

}  // namespace quillmere::core::kernels
