// AVX2 kernels: the SSE2 arithmetic on 256-bit registers. The unpacks and packs
// work per 128-bit lane, so loads and stores put the lanes back in pixel order.
// Only this file's own functions are compiled for AVX2; they run only after the
// CPU check of the dispatcher.
#include "kmf2/common/ColourKernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace kmf2::common::colour {
namespace {

inline __m256i pair16(int32_t a, int32_t b) {
    return _mm256_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(b) << 16) |
                                                  (static_cast<uint32_t>(a) & 0xffff)));
}

inline __m256i load256(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline void store256(uint8_t* p, __m256i x) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
}

// B, G, R words of pixels (0-7 | 8-15) of a lane pair to BGRA: returns pixels
// 0-3 | 8-11 in lo and 4-7 | 12-15 in hi.
inline void bgra16(__m256i b, __m256i g, __m256i r, __m256i& lo, __m256i& hi) {
    const __m256i br = _mm256_packus_epi16(b, r);
    const __m256i ga = _mm256_packus_epi16(g, _mm256_set1_epi16(255));
    const __m256i bg = _mm256_unpacklo_epi8(br, ga);
    const __m256i ra = _mm256_unpackhi_epi8(br, ga);
    lo = _mm256_unpacklo_epi16(bg, ra);
    hi = _mm256_unpackhi_epi16(bg, ra);
}

struct SYuvConsts {
    __m256i yb, yr, yg, vg, off;
};

// Luma (words, offset removed) with per-pixel chroma for 16 pixels laid out as
// (p0-7 | p16-23) or (p8-15 | p24-31); the result is in the same lane order.
inline void yuvPixels16(const SYuvConsts& k, __m256i y, __m256i u, __m256i v, __m256i& lo,
                        __m256i& hi) {
    const __m256i yu0 = _mm256_unpacklo_epi16(y, u), yu1 = _mm256_unpackhi_epi16(y, u);
    const __m256i yv0 = _mm256_unpacklo_epi16(y, v), yv1 = _mm256_unpackhi_epi16(y, v);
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

template <bool Interleaved>
void yuvToRgbRowPair(const SYuvToRgbMatrix& m, const uint8_t* y0, const uint8_t* y1,
                     const uint8_t* c1, const uint8_t* c2, uint8_t* d0, uint8_t* d1,
                     int blocks) {
    const SYuvConsts k = {pair16(m.yMul, m.uToB), pair16(m.yMul, m.vToR),
                          pair16(m.yMul, m.uToG), pair16(0, m.vToG),
                          _mm256_set1_epi16(static_cast<int16_t>(m.yOff))};
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c128 = _mm256_set1_epi16(128);
    int i = 0;
    for (; i + 16 <= blocks; i += 16) {
        __m256i u, v;  // blocks 0-7 | 8-15
        if constexpr (Interleaved) {
            const __m256i uv = load256(c1 + 2 * i);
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
        const __m256i v0 = _mm256_unpacklo_epi16(v, v), v1 = _mm256_unpackhi_epi16(v, v);
        const uint8_t* ys[2] = {y0, y1};
        uint8_t* ds[2] = {d0, d1};
        for (int row = 0; row < 2; ++row) {
            const __m256i yb = load256(ys[row] + 2 * i);
            const __m256i ya = _mm256_sub_epi16(_mm256_unpacklo_epi8(yb, zero), k.off);
            const __m256i yc = _mm256_sub_epi16(_mm256_unpackhi_epi8(yb, zero), k.off);
            __m256i p0, p1, p2, p3;  // 0-3|16-19, 4-7|20-23, 8-11|24-27, 12-15|28-31
            yuvPixels16(k, ya, u0, v0, p0, p1);
            yuvPixels16(k, yc, u1, v1, p2, p3);
            uint8_t* d = ds[row] + 8 * i;
            store256(d, _mm256_permute2x128_si256(p0, p1, 0x20));
            store256(d + 32, _mm256_permute2x128_si256(p2, p3, 0x20));
            store256(d + 64, _mm256_permute2x128_si256(p0, p1, 0x31));
            store256(d + 96, _mm256_permute2x128_si256(p2, p3, 0x31));
        }
    }
    yuvToRgbBlocksScalar(m, y0, y1, c1, c2, Interleaved, d0, d1, i, blocks);
}

void yuvToRgbRowPairAvx2(const SYuvToRgbMatrix& m, const uint8_t* y0, const uint8_t* y1,
                         const uint8_t* c1, const uint8_t* c2, bool interleaved, uint8_t* d0,
                         uint8_t* d1, int blocks) {
    if (interleaved)
        yuvToRgbRowPair<true>(m, y0, y1, c1, c2, d0, d1, blocks);
    else
        yuvToRgbRowPair<false>(m, y0, y1, c1, c2, d0, d1, blocks);
}

// Per lane: (a0+a1, a2+a3, b0+b1, b2+b3).
inline __m256i pairSums(__m256i a, __m256i b) {
    const __m256 fa = _mm256_castsi256_ps(a), fb = _mm256_castsi256_ps(b);
    return _mm256_add_epi32(_mm256_castps_si256(_mm256_shuffle_ps(fa, fb, 0x88)),
                            _mm256_castps_si256(_mm256_shuffle_ps(fa, fb, 0xdd)));
}

inline __m256i coef4(int32_t b, int32_t g, int32_t r) {
    return _mm256_set_epi16(0, static_cast<int16_t>(r), static_cast<int16_t>(g),
                            static_cast<int16_t>(b), 0, static_cast<int16_t>(r),
                            static_cast<int16_t>(g), static_cast<int16_t>(b), 0,
                            static_cast<int16_t>(r), static_cast<int16_t>(g),
                            static_cast<int16_t>(b), 0, static_cast<int16_t>(r),
                            static_cast<int16_t>(g), static_cast<int16_t>(b));
}

template <bool Interleaved>
void rgbToYuvRowPair(const SRgbToYuvMatrix& m, const uint8_t* s0, const uint8_t* s1,
                     uint8_t* y0, uint8_t* y1, uint8_t* c1, uint8_t* c2, int blocks) {
    const __m256i ky = coef4(m.yB, m.yG, m.yR);
    const __m256i ku = coef4(m.uB, m.uG, m.uR);
    const __m256i kv = coef4(m.vB, m.vG, m.vR);
    const __m256i yOff = _mm256_set1_epi32(m.yOff);
    const __m256i cOff = _mm256_set1_epi32(kChromaOffset);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lumaMax = _mm256_set1_epi8(static_cast<char>(kLumaMax));
    const __m128i chromaMax = _mm_set1_epi8(static_cast<char>(kChromaMax));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    // Luma sums of pixels 0-7 from (p0,1 | p4,5) and (p2,3 | p6,7), in pixel order.
    const auto luma8 = [&](__m256i lo, __m256i hi) {
        const __m256i s = pairSums(_mm256_madd_epi16(lo, ky), _mm256_madd_epi16(hi, ky));
        return _mm256_srai_epi32(_mm256_add_epi32(s, yOff), 15);
    };
    // Chroma sums of blocks (0,1 | 2,3) and (4,5 | 6,7) come out as (0,1,4,5 | 2,3,6,7).
    const auto chroma8 = [&](__m256i coef, __m256i q0, __m256i q1) {
        const __m256i s = pairSums(_mm256_madd_epi16(q0, coef), _mm256_madd_epi16(q1, coef));
        return _mm256_srai_epi32(_mm256_add_epi32(s, cOff), 15);
    };
    int i = 0;
    for (; i + 8 <= blocks; i += 8) {
        const __m256i a0 = load256(s0 + 8 * i), a1 = load256(s0 + 8 * i + 32);
        const __m256i b0 = load256(s1 + 8 * i), b1 = load256(s1 + 8 * i + 32);
        const __m256i a0l = _mm256_unpacklo_epi8(a0, zero), a0h = _mm256_unpackhi_epi8(a0, zero);
        const __m256i a1l = _mm256_unpacklo_epi8(a1, zero), a1h = _mm256_unpackhi_epi8(a1, zero);
        const __m256i b0l = _mm256_unpacklo_epi8(b0, zero), b0h = _mm256_unpackhi_epi8(b0, zero);
        const __m256i b1l = _mm256_unpacklo_epi8(b1, zero), b1h = _mm256_unpackhi_epi8(b1, zero);

        const __m256i ya = _mm256_packs_epi32(luma8(a0l, a0h), luma8(a1l, a1h));
        const __m256i yb = _mm256_packs_epi32(luma8(b0l, b0h), luma8(b1l, b1h));
        const __m256i yy = _mm256_min_epu8(
            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ya, yb), order), lumaMax);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y0 + 2 * i), _mm256_castsi256_si128(yy));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(y1 + 2 * i), _mm256_extracti128_si256(yy, 1));

        const __m256i s0l = _mm256_add_epi16(a0l, b0l), s0h = _mm256_add_epi16(a0h, b0h);
        const __m256i s1l = _mm256_add_epi16(a1l, b1l), s1h = _mm256_add_epi16(a1h, b1h);
        const __m256i q0 = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_unpacklo_epi64(s0l, s0h), _mm256_unpackhi_epi64(s0l, s0h)), 2);
        const __m256i q1 = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_unpacklo_epi64(s1l, s1h), _mm256_unpackhi_epi64(s1l, s1h)), 2);
        const __m256i u = _mm256_permute4x64_epi64(chroma8(ku, q0, q1), 0xd8);
        const __m256i v = _mm256_permute4x64_epi64(chroma8(kv, q0, q1), 0xd8);
        const __m256i w = _mm256_packs_epi32(u, v);  // U0-3 V0-3 | U4-7 V4-7
        if constexpr (Interleaved) {
            const __m256i mix = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14,
                                                 15, 0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7,
                                                 14, 15);
            const __m256i uv = _mm256_shuffle_epi8(w, mix);
            const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(uv, uv), 0x08);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(c1 + 2 * i),
                             _mm_min_epu8(_mm256_castsi256_si128(bytes), chromaMax));
        } else {
            const __m256i bytes =
                _mm256_permutevar8x32_epi32(_mm256_packus_epi16(w, w), order);  // U0-7 V0-7
            const __m128i b = _mm_min_epu8(_mm256_castsi256_si128(bytes), chromaMax);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(c1 + i), b);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(c2 + i), _mm_srli_si128(b, 8));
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
    const __m256i bias = _mm256_set_epi16(128, 16, 128, 16, 128, 16, 128, 16, 128, 16, 128, 16,
                                          128, 16, 128, 16);
    w = _mm256_sub_epi16(w, bias);
    const __m256i yu = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(w, _MM_SHUFFLE(1, 2, 1, 0)),
                                              _MM_SHUFFLE(1, 2, 1, 0));
    const __m256i yv = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(w, _MM_SHUFFLE(3, 2, 3, 0)),
                                              _MM_SHUFFLE(3, 2, 3, 0));
    const __m256i round = _mm256_set1_epi32(128);
    b = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(yu, pair16(298, 516)), round), 8);
    r = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(yv, pair16(298, 409)), round), 8);
    g = _mm256_add_epi32(_mm256_madd_epi16(yu, pair16(298, -100)),
                         _mm256_madd_epi16(yv, pair16(0, -208)));
    g = _mm256_srai_epi32(_mm256_add_epi32(g, round), 8);
}

void yuy2ToRgbAvx2(const uint8_t* s, uint8_t* d, size_t pairs) {
    const __m256i zero = _mm256_setzero_si256();
    size_t i = 0;
    for (; i + 8 <= pairs; i += 8) {
        const __m256i x = load256(s + 4 * i);
        __m256i b0, g0, r0, b1, g1, r1;  // pixels 0-3 | 8-11 and 4-7 | 12-15
        yuy2Pixels8(_mm256_unpacklo_epi8(x, zero), b0, g0, r0);
        yuy2Pixels8(_mm256_unpackhi_epi8(x, zero), b1, g1, r1);
        __m256i lo, hi;  // 0-3 | 8-11, 4-7 | 12-15
        bgra16(_mm256_packs_epi32(b0, b1), _mm256_packs_epi32(g0, g1), _mm256_packs_epi32(r0, r1),
               lo, hi);
        store256(d + 8 * i, _mm256_permute2x128_si256(lo, hi, 0x20));
        store256(d + 8 * i + 32, _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    yuy2PairsScalar(s, d, i, pairs);
}

const SKernelSet kAvx2 = {EPath::Avx2, "avx2", yuvToRgbRowPairAvx2, rgbToYuvRowPairAvx2,
                          yuy2ToRgbAvx2};

}  // namespace

const SKernelSet* avx2Kernels() { return &kAvx2; }

}  // namespace kmf2::common::colour

#pragma GCC pop_options

#else

namespace kmf2::common::colour {
const SKernelSet* avx2Kernels() { return nullptr; }
}  // namespace kmf2::common::colour

#endif
