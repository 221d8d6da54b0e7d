// AVX2 kernels: the SSE2 arithmetic on 256-bit registers. The unpacks and packs
// work per 128-bit lane, so loads and stores put the lanes back in pixel order.
// Only this file's own functions are compiled for AVX2; they run only after the
// CPU check of the dispatcher.
#include "kmf2/common/ColourKernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace kmf2::common::colour {
namespace {

// Repeats a in the low and b in the high word of each 32-bit lane, so a multiply-add with
// interleaved words x, y gives x * a + y * b. The mask keeps the sign bits of a negative a out of
// b's half.
inline __m256i pair16(int32_t a, int32_t b) {
    return _mm256_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(b) << 16) |
                                                  (static_cast<uint32_t>(a) & 0xffff)));
}

inline __m256i load256(const uint8_t* p) {
    // Unaligned access, because caller rows can start at any address.
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline void store256(uint8_t* p, __m256i x) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
}

// B, G, R words of pixels (0-7 | 8-15) of a lane pair to BGRA: returns pixels
// 0-3 | 8-11 in lo and 4-7 | 12-15 in hi.
inline void bgra16(__m256i b, __m256i g, __m256i r, __m256i& lo, __m256i& hi) {
    // Packing with unsigned saturation limits the signed words to 0..255 and so stands in for
    // clampByte. Each lane then holds eight B followed by eight R.
    const __m256i br = _mm256_packus_epi16(b, r);
    const __m256i ga = _mm256_packus_epi16(g, _mm256_set1_epi16(255));
    // The byte unpacks yield B,G pairs and R,A pairs; joining these as 16-bit units below gives B,
    // G, R, A in memory order.
    const __m256i bg = _mm256_unpacklo_epi8(br, ga);
    const __m256i ra = _mm256_unpackhi_epi8(br, ga);
    lo = _mm256_unpacklo_epi16(bg, ra);
    hi = _mm256_unpackhi_epi16(bg, ra);
}

// Factor pairs for multiply-add: yb, yr and yg hold yMul with the U or V factor of that channel.
// vg holds 0 with vToG, so green counts its luma term only once.
struct SYuvConsts {
    __m256i yb, yr, yg, vg, off;
};

// Luma (words, offset removed) with per-pixel chroma for 16 pixels laid out as
// (p0-7 | p16-23) or (p8-15 | p24-31); the result is in the same lane order.
inline void yuvPixels16(const SYuvConsts& k, __m256i y, __m256i u, __m256i v, __m256i& lo,
                        __m256i& hi) {
    const __m256i yu0 = _mm256_unpacklo_epi16(y, u), yu1 = _mm256_unpackhi_epi16(y, u);
    const __m256i yv0 = _mm256_unpacklo_epi16(y, v), yv1 = _mm256_unpackhi_epi16(y, v);
    // The arithmetic shift matches the scalar >> 13, negative sums included. With the present
    // matrices results stay between about -295 and 552, so the signed pack to words loses nothing;
    // the clamp to a byte comes later in bgra16.
    const __m256i b = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_madd_epi16(yu0, k.yb), 13),
                                         _mm256_srai_epi32(_mm256_madd_epi16(yu1, k.yb), 13));
    const __m256i r = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_madd_epi16(yv0, k.yr), 13),
                                         _mm256_srai_epi32(_mm256_madd_epi16(yv1, k.yr), 13));
    const __m256i g0 =
        _mm256_add_epi32(_mm256_madd_epi16(yu0, k.yg), _mm256_madd_epi16(yv0, k.vg));
    const __m256i g1 =
        _mm256_add_epi32(_mm256_madd_epi16(yu1, k.yg), _mm256_madd_epi16(yv1, k.vg));
    const __m256i g = _mm256_packs_epi32(_mm256_srai_epi32(g0, 13), _mm256_srai_epi32(g1, 13));
    bgra16(b, g, r, lo, hi);
}

// Making the chroma layout a template parameter settles it at compile time, so the inner loop
// carries no test for it and the planar load of c2 does not exist in the interleaved version.
template <bool Interleaved>
void yuvToRgbRowPair(const SYuvToRgbMatrix& m, const uint8_t* y0, const uint8_t* y1,
                     const uint8_t* c1, const uint8_t* c2, uint8_t* d0, uint8_t* d1,
                     int blocks) {
    const SYuvConsts k = {pair16(m.yMul, m.uToB), pair16(m.yMul, m.vToR),
                          pair16(m.yMul, m.uToG), pair16(0, m.vToG),
                          _mm256_set1_epi16(static_cast<int16_t>(m.yOff))};
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c128 = _mm256_set1_epi16(128);
    // A row at a time: its stores go out as one stream, which the memory keeps up with better than two
    // rows in turn; the chroma row is read again from the cache.
    int i = 0;
    for (int row = 0; row < 2; ++row) {
        const uint8_t* y = row ? y1 : y0;
        uint8_t* d = row ? d1 : d0;
        // A step takes 32 pixels of one row: 32 luma bytes in, 128 RGB bytes out. With 50 blocks
        // it runs at 0, 16 and 32 and leaves i at 48. Both rows stop at the same i, which the tail
        // call relies on.
        for (i = 0; i + 16 <= blocks; i += 16) {
            __m256i u, v;  // blocks 0-7 | 8-15
            if constexpr (Interleaved) {
                const __m256i uv = load256(c1 + 2 * i);
                // Each 16-bit word holds U in its low byte and V in its high byte, so a mask and a
                // shift separate them into words.
                u = _mm256_and_si256(uv, _mm256_set1_epi16(0xff));
                v = _mm256_srli_epi16(uv, 8);
            } else {
                u = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c1 + i)));
                v = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c2 + i)));
            }
            u = _mm256_sub_epi16(u, c128);
            v = _mm256_sub_epi16(v, c128);
            // Per pixel: (p0-7 | p16-23) and (p8-15 | p24-31), matching the luma unpacks.
            const __m256i u0 = _mm256_unpacklo_epi16(u, u), u1 = _mm256_unpackhi_epi16(u, u);
            // Doubling each chroma word gives both pixels of a block the same U and V.
            const __m256i v0 = _mm256_unpacklo_epi16(v, v), v1 = _mm256_unpackhi_epi16(v, v);
            const __m256i yb = load256(y + 2 * i);
            // Widening to signed words first lets luma below yOff go negative, as in the scalar
            // code.
            const __m256i ya = _mm256_sub_epi16(_mm256_unpacklo_epi8(yb, zero), k.off);
            const __m256i yc = _mm256_sub_epi16(_mm256_unpackhi_epi8(yb, zero), k.off);
            __m256i p0, p1, p2, p3;  // 0-3|16-19, 4-7|20-23, 8-11|24-27, 12-15|28-31
            yuvPixels16(k, ya, u0, v0, p0, p1);
            yuvPixels16(k, yc, u1, v1, p2, p3);
            uint8_t* out = d + 8 * i;
            // Selector 0x20 joins the low lanes of both registers and 0x31 the high lanes. p0 and
            // p1 thus supply pixels 0-7 here and 16-23 at byte 64, with p2 and p3 filling the gaps
            // between.
            store256(out, _mm256_permute2x128_si256(p0, p1, 0x20));
            store256(out + 32, _mm256_permute2x128_si256(p2, p3, 0x20));
            store256(out + 64, _mm256_permute2x128_si256(p0, p1, 0x31));
            store256(out + 96, _mm256_permute2x128_si256(p2, p3, 0x31));
        }
    }
    // Finishes blocks i up to blocks for both rows at once; with fewer than 16 blocks it does all
    // the work.
    yuvToRgbBlocksScalar(m, y0, y1, c1, c2, Interleaved, d0, d1, i, blocks);
}

void yuvToRgbRowPairAvx2(const SYuvToRgbMatrix& m, const uint8_t* y0, const uint8_t* y1,
                         const uint8_t* c1, const uint8_t* c2, bool interleaved, uint8_t* d0,
                         uint8_t* d1, int blocks) {
    // Turns the run-time flag into the template argument, since the kernel table needs one plain
    // function for both layouts.
    if (interleaved)
        yuvToRgbRowPair<true>(m, y0, y1, c1, c2, d0, d1, blocks);
    else
        yuvToRgbRowPair<false>(m, y0, y1, c1, c2, d0, d1, blocks);
}

// Alternates the pairs (a, b) and (c, d) across the 32-bit lanes, so one multiply-add can produce
// U sums in even lanes and V sums in odd ones.
inline __m256i pair16x2(int32_t a, int32_t b, int32_t c, int32_t d) {
    const auto w = [](int32_t lo, int32_t hi) {
        return static_cast<int32_t>((static_cast<uint32_t>(hi) << 16) |
                                    (static_cast<uint32_t>(lo) & 0xffff));
    };
    return _mm256_setr_epi32(w(a, b), w(c, d), w(a, b), w(c, d), w(a, b), w(c, d), w(a, b),
                             w(c, d));
}

// A BGRA pixel read as two words gives (B, R) under a mask and (G, A) shifted down,
// so one multiply-add pair yields each pixel's sum with no horizontal step.
template <bool Interleaved>
void rgbToYuvRowPair(const SRgbToYuvMatrix& m, const uint8_t* s0, const uint8_t* s1,
                     uint8_t* y0, uint8_t* y1, uint8_t* c1, uint8_t* c2, int blocks) {
    // The pair order follows memory: B is the low and R the high word after masking, and G is
    // below A after the shift. The zero beside yG removes alpha from the sum.
    const __m256i kyBR = pair16(m.yB, m.yR), kyG = pair16(m.yG, 0);
    const __m256i kBR = pair16x2(m.uB, m.uR, m.vB, m.vR), kG = pair16x2(m.uG, 0, m.vG, 0);
    const __m256i yOff = _mm256_set1_epi32(m.yOff);
    const __m256i cOff = _mm256_set1_epi32(kChromaOffset);
    const __m256i lowBytes = _mm256_set1_epi16(0xff);
    const __m256i lumaMax = _mm256_set1_epi8(static_cast<char>(kLumaMax));
    const __m128i chromaMax = _mm_set1_epi8(static_cast<char>(kChromaMax));
    // Undoes the lane interleaving of the two luma packs. Before it, the 4-byte groups are row 0
    // pixels 0-3 and 8-11, row 1 pixels 0-3 and 8-11, then row 0 pixels 4-7 and 12-15, and row 1
    // likewise. Afterwards row 0 fills the lower half and row 1 the upper.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // Gathers the four U values in the low lane and the four V values in the high lane, so the
    // packs for planar output keep the two planes apart.
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const auto luma8 = [&](__m256i br, __m256i ga) {
        const __m256i s = _mm256_add_epi32(_mm256_madd_epi16(br, kyBR), _mm256_madd_epi16(ga, kyG));
        return _mm256_srai_epi32(_mm256_add_epi32(s, yOff), 15);
    };
    // (U, V) sums of the four blocks under eight pixels of both rows.
    const auto chroma4 = [&](__m256i br0, __m256i ga0, __m256i br1, __m256i ga1) {
        // Adding the two rows gives at most 510 per word, and adding the swapped neighbour pixel
        // at most 1020, so 16 bits suffice. The shift comes after all four are added, which
        // truncates like the scalar average.
        __m256i br = _mm256_add_epi16(br0, br1), ga = _mm256_add_epi16(ga0, ga1);
        br = _mm256_srli_epi16(_mm256_add_epi16(br, _mm256_shuffle_epi32(br, 0xb1)), 2);
        ga = _mm256_srli_epi16(_mm256_add_epi16(ga, _mm256_shuffle_epi32(ga, 0xb1)), 2);
        // Both pixels of a block now hold the same averages; the first meets the U factors and the
        // second the V factors.
        const __m256i s = _mm256_add_epi32(_mm256_madd_epi16(br, kBR), _mm256_madd_epi16(ga, kG));
        return _mm256_srai_epi32(_mm256_add_epi32(s, cOff), 15);  // U0 V0 U1 V1 | U2 V2 U3 V3
    };
    int i = 0;
    // A step covers 8 blocks, that is 16 pixels or 64 bytes of each RGB row. With 20 blocks it
    // handles 0 to 15 and leaves 16 to 19 to the scalar helper.
    for (; i + 8 <= blocks; i += 8) {
        const __m256i a0 = load256(s0 + 8 * i), a1 = load256(s0 + 8 * i + 32);
        const __m256i b0 = load256(s1 + 8 * i), b1 = load256(s1 + 8 * i + 32);
        const __m256i a0br = _mm256_and_si256(a0, lowBytes), a0ga = _mm256_srli_epi16(a0, 8);
        const __m256i a1br = _mm256_and_si256(a1, lowBytes), a1ga = _mm256_srli_epi16(a1, 8);
        const __m256i b0br = _mm256_and_si256(b0, lowBytes), b0ga = _mm256_srli_epi16(b0, 8);
        const __m256i b1br = _mm256_and_si256(b1, lowBytes), b1ga = _mm256_srli_epi16(b1, 8);

        const __m256i ya = _mm256_packs_epi32(luma8(a0br, a0ga), luma8(a1br, a1ga));
        const __m256i yb = _mm256_packs_epi32(luma8(b0br, b0ga), luma8(b1br, b1ga));
        // The unsigned pack clamps to 0..255 and the minimum then applies the luma cap, the same
        // two limits in the same order as lumaOf.
        const __m256i yy = _mm256_min_epu8(
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ya, yb), order), lumaMax);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y0 + 2 * i), _mm256_castsi256_si128(yy));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y1 + 2 * i), _mm256_extracti128_si256(yy, 1));

        const __m256i uv0 = chroma4(a0br, a0ga, b0br, b0ga);  // blocks 0-3
        const __m256i uv1 = chroma4(a1br, a1ga, b1br, b1ga);  // blocks 4-7
        if constexpr (Interleaved) {
            const __m256i w = _mm256_packs_epi32(uv0, uv1);  // UV 0,1,4,5 | 2,3,6,7
            // Packing w with itself duplicates each lane, so the low half after the reorder holds
            // pairs 0 to 7 in order and the upper half is ignored.
            const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(w, w), order);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(c1 + 2 * i),
                             _mm_min_epu8(_mm256_castsi256_si128(bytes), chromaMax));
        } else {
            const __m256i w = _mm256_packs_epi32(_mm256_permutevar8x32_epi32(uv0, split),
                                                 _mm256_permutevar8x32_epi32(uv1, split));
            const __m256i bytes = _mm256_packus_epi16(w, w);  // U0-7 x2 | V0-7 x2
            const __m128i u = _mm_min_epu8(_mm256_castsi256_si128(bytes), chromaMax);
            const __m128i v = _mm_min_epu8(_mm256_extracti128_si256(bytes, 1), chromaMax);
            // Writes 8 bytes per plane, exactly the 8 blocks of this step; a 16-byte store would
            // run past them.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(c1 + i), u);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(c2 + i), v);
        }
    }
    rgbToYuvBlocksScalar(m, s0, s1, y0, y1, c1, c2, Interleaved, i, blocks);
}

void rgbToYuvRowPairAvx2(const SRgbToYuvMatrix& m, const uint8_t* s0, const uint8_t* s1,
                         uint8_t* y0, uint8_t* y1, uint8_t* c1, uint8_t* c2, bool interleaved,
                         int blocks) {
    if (interleaved)
        rgbToYuvRowPair<true>(m, s0, s1, y0, y1, c1, c2, blocks);
    else
        rgbToYuvRowPair<false>(m, s0, s1, y0, y1, c1, c2, blocks);
}

inline void yuy2Pixels8(__m256i w, __m256i& b, __m256i& g, __m256i& r) {
    // The arguments run from the highest word down, so 16 lands on the Y words and 128 on the U
    // and V words.
    const __m256i bias = _mm256_set_epi16(128, 16, 128, 16, 128, 16, 128, 16, 128, 16, 128, 16,
                                          128, 16, 128, 16);
    w = _mm256_sub_epi16(w, bias);
    // Input words are Y0, U, Y1, V. This selection gives Y0, U, Y1, U and the next gives Y0, V,
    // Y1, V, so every luma word sits beside the chroma its pixel shares.
    const __m256i yu = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(w, _MM_SHUFFLE(1, 2, 1, 0)),
                                              _MM_SHUFFLE(1, 2, 1, 0));
    const __m256i yv = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(w, _MM_SHUFFLE(3, 2, 3, 0)),
                                              _MM_SHUFFLE(3, 2, 3, 0));
    const __m256i round = _mm256_set1_epi32(128);
    b = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(yu, pair16(298, 516)), round), 8);
    r = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(yv, pair16(298, 409)), round), 8);
    // The V pair carries 0 for luma, so 298 * Y enters the green sum once. The rounding term is
    // likewise added once, after both products, as in yuy2Pixel.
    g = _mm256_add_epi32(_mm256_madd_epi16(yu, pair16(298, -100)),
                         _mm256_madd_epi16(yv, pair16(0, -208)));
    g = _mm256_srai_epi32(_mm256_add_epi32(g, round), 8);
}

void yuy2ToRgbAvx2(const uint8_t* s, uint8_t* d, size_t pairs) {
    const __m256i zero = _mm256_setzero_si256();
    size_t i = 0;
    // Takes 8 pairs per step: 32 packed bytes in, 16 pixels or 64 bytes out. Rows play no part,
    // since the caller passes the whole picture as one run.
    for (; i + 8 <= pairs; i += 8) {
        const __m256i x = load256(s + 4 * i);
        __m256i b0, g0, r0, b1, g1, r1;  // pixels 0-3 | 8-11 and 4-7 | 12-15
        // Zero-extends bytes to words within each lane, so this half carries pixels 0-3 and 8-11
        // and the next one 4-7 and 12-15.
        yuy2Pixels8(_mm256_unpacklo_epi8(x, zero), b0, g0, r0);
        yuy2Pixels8(_mm256_unpackhi_epi8(x, zero), b1, g1, r1);
        __m256i lo, hi;  // 0-3 | 8-11, 4-7 | 12-15
        bgra16(_mm256_packs_epi32(b0, b1), _mm256_packs_epi32(g0, g1), _mm256_packs_epi32(r0, r1),
               lo, hi);
        // Joining the low lanes gives pixels 0-7 and joining the high lanes gives 8-15.
        store256(d + 8 * i, _mm256_permute2x128_si256(lo, hi, 0x20));
        store256(d + 8 * i + 32, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    yuy2PairsScalar(s, d, i, pairs);
}

const SKernelSet kAvx2 = {EPath::Avx2, "avx2", yuvToRgbRowPairAvx2, rgbToYuvRowPairAvx2,
                          yuy2ToRgbAvx2};

}  // namespace

// This accessor lies inside the AVX2 region as well, so it too must be called only after the CPU
// check.
const SKernelSet* avx2Kernels() { return &kAvx2; }

}  // namespace kmf2::common::colour

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

namespace kmf2::common::colour {
// On other processors the null makes kernelSet report the path as unavailable, and the search
// moves on.
const SKernelSet* avx2Kernels() { return nullptr; }
}  // namespace kmf2::common::colour

#endif
