// SSE2 kernels: 16-bit samples, 32-bit sums from pmaddwd, saturation by the packs.
#include "kmf2/common/ColourKernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

#include <cstring>

namespace kmf2::common::colour {
namespace {

// Each 32-bit lane gets a in its low word and b in its high word, so a multiply-add over words (x,
// y) yields x*a + y*b. The mask keeps the sign bits of a negative a out of b's half; both values
// must fit in 16 signed bits.
inline __m128i pair16(int32_t a, int32_t b) {
    return _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(b) << 16) |
                                               (static_cast<uint32_t>(a) & 0xffff)));
}

// Eight BGRA pixels from eight 16-bit B, G and R values.
inline void storeBgra8(uint8_t* d, __m128i b, __m128i g, __m128i r) {
    // The unsigned pack clamps each word to 0..255, so a blue of -7 becomes 0 and one of 300
    // becomes 255. It leaves B0..B7 R0..R7 here, and G0..G7 with eight alphas of 255 in ga.
    const __m128i br = _mm_packus_epi16(b, r);
    const __m128i ga = _mm_packus_epi16(g, _mm_set1_epi16(255));
    const __m128i bg = _mm_unpacklo_epi8(br, ga);
    const __m128i ra = _mm_unpackhi_epi8(br, ga);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi16(bg, ra));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), _mm_unpackhi_epi16(bg, ra));
}

struct SYuvConsts {
    __m128i yb, yr, yg, vg;  // (luma, chroma) coefficient pairs
    __m128i off;
    int shift;
};

// Eight pixels: luma minus offset (8 words) and their chroma repeated per pixel.
inline void yuvRow8(const SYuvConsts& k, __m128i y, __m128i u, __m128i v, uint8_t* d) {
    const __m128i yu0 = _mm_unpacklo_epi16(y, u), yu1 = _mm_unpackhi_epi16(y, u);
    const __m128i yv0 = _mm_unpacklo_epi16(y, v), yv1 = _mm_unpackhi_epi16(y, v);
    const int s = k.shift;
    // Blue needs only luma and U, red only luma and V. The shift drops the fraction without a
    // rounding term, and the signed pack puts the two halves back in pixel order.
    const __m128i b = _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(yu0, k.yb), s),
                                      _mm_srai_epi32(_mm_madd_epi16(yu1, k.yb), s));
    const __m128i r = _mm_packs_epi32(_mm_srai_epi32(_mm_madd_epi16(yv0, k.yr), s),
                                      _mm_srai_epi32(_mm_madd_epi16(yv1, k.yr), s));
    // Green takes three products, so two multiply-adds are summed in 32 bits before the shift. The
    // luma half of vg is 0; otherwise luma would count twice.
    const __m128i g0 = _mm_add_epi32(_mm_madd_epi16(yu0, k.yg), _mm_madd_epi16(yv0, k.vg));
    const __m128i g1 = _mm_add_epi32(_mm_madd_epi16(yu1, k.yg), _mm_madd_epi16(yv1, k.vg));
    const __m128i g = _mm_packs_epi32(_mm_srai_epi32(g0, s), _mm_srai_epi32(g1, s));
    storeBgra8(d, b, g, r);
}

// blocks counts groups of 2x2 pixels. One pass takes eight of them: 16 pixels from each luma row,
// eight U and eight V samples, and 64 bytes written to each target row. With Interleaved, c1 holds
// U V byte pairs and the vector loop leaves c2 alone.
template <bool Interleaved>
void yuvToRgbRowPair(const SYuvToRgbMatrix& m, const uint8_t* y0, const uint8_t* y1,
                     const uint8_t* c1, const uint8_t* c2, uint8_t* d0, uint8_t* d1,
                     int blocks) {
    // With a shift of 13, a coefficient of 8192 means a gain of 1.0.
    const SYuvConsts k = {pair16(m.yMul, m.uToB), pair16(m.yMul, m.vToR),
                          pair16(m.yMul, m.uToG), pair16(0, m.vToG),
                          _mm_set1_epi16(static_cast<int16_t>(m.yOff)), 13};
    const __m128i zero = _mm_setzero_si128();
    const __m128i c128 = _mm_set1_epi16(128);
    int i = 0;
    // The bound admits full groups only, so no load or store here passes the end of a row: 20
    // blocks run at i = 0 and 8, and blocks 16 to 19 are left to the scalar call.
    for (; i + 8 <= blocks; i += 8) {
        __m128i u, v;
        if constexpr (Interleaved) {
            const __m128i uv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c1 + 2 * i));
            // U is the first byte of each pair, hence the low half of a little-endian word.
            u = _mm_and_si128(uv, _mm_set1_epi16(0xff));
            v = _mm_srli_epi16(uv, 8);
        } else {
            u = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c1 + i)), zero);
            v = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c2 + i)), zero);
        }
        u = _mm_sub_epi16(u, c128);
        v = _mm_sub_epi16(v, c128);
        // Doubling each word, U0 U0 U1 U1, gives both pixels of a column pair the same chroma; the
        // row loop then reuses it for the lower row.
        const __m128i u0 = _mm_unpacklo_epi16(u, u), u1 = _mm_unpackhi_epi16(u, u);
        const __m128i v0 = _mm_unpacklo_epi16(v, v), v1 = _mm_unpackhi_epi16(v, v);
        const uint8_t* ys[2] = {y0, y1};
        uint8_t* ds[2] = {d0, d1};
        for (int row = 0; row < 2; ++row) {
            const __m128i yb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ys[row] + 2 * i));
            const __m128i ya = _mm_sub_epi16(_mm_unpacklo_epi8(yb, zero), k.off);
            const __m128i yc = _mm_sub_epi16(_mm_unpackhi_epi8(yb, zero), k.off);
            yuvRow8(k, ya, u0, v0, ds[row] + 8 * i);
            yuvRow8(k, yc, u1, v1, ds[row] + 8 * i + 32);
        }
    }
    yuvToRgbBlocksScalar(m, y0, y1, c1, c2, Interleaved, d0, d1, i, blocks);
}

void yuvToRgbRowPairSse2(const SYuvToRgbMatrix& m, const uint8_t* y0, const uint8_t* y1,
                         const uint8_t* c1, const uint8_t* c2, bool interleaved, uint8_t* d0,
                         uint8_t* d1, int blocks) {
    if (interleaved)
        yuvToRgbRowPair<true>(m, y0, y1, c1, c2, d0, d1, blocks);
    else
        yuvToRgbRowPair<false>(m, y0, y1, c1, c2, d0, d1, blocks);
}

inline void store4(uint8_t* d, __m128i x) {
    const int32_t v = _mm_cvtsi128_si32(x);
    std::memcpy(d, &v, 4);
}

// Two coefficient pairs alternate over the lanes, so two neighbouring lanes that hold the same
// pixel average give U in the even lane and V in the odd one.
inline __m128i pair16x2(int32_t a, int32_t b, int32_t c, int32_t d) {
    const auto w = [](int32_t lo, int32_t hi) {
        return static_cast<int32_t>((static_cast<uint32_t>(hi) << 16) |
                                    (static_cast<uint32_t>(lo) & 0xffff));
    };
    return _mm_setr_epi32(w(a, b), w(c, d), w(a, b), w(c, d));
}

// A BGRA pixel read as two words gives (B, R) under a mask and (G, A) shifted down,
// so one multiply-add pair yields each pixel's sum with no horizontal step.
template <bool Interleaved>
void rgbToYuvRowPair(const SRgbToYuvMatrix& m, const uint8_t* s0, const uint8_t* s1,
                     uint8_t* y0, uint8_t* y1, uint8_t* c1, uint8_t* c2, int blocks) {
    // The 0 beside yG cancels the alpha that shares a lane with green, so alpha has no effect on
    // the result.
    const __m128i kyBR = pair16(m.yB, m.yR), kyG = pair16(m.yG, 0);
    const __m128i kBR = pair16x2(m.uB, m.uR, m.vB, m.vR), kG = pair16x2(m.uG, 0, m.vG, 0);
    // Both offsets are added before the shift by 15, so they count in units of 1/32768.
    const __m128i yOff = _mm_set1_epi32(m.yOff);
    const __m128i cOff = _mm_set1_epi32(kChromaOffset);
    const __m128i lowBytes = _mm_set1_epi16(0xff);
    const __m128i lumaMax = _mm_set1_epi8(static_cast<char>(kLumaMax));
    const __m128i chromaMax = _mm_set1_epi8(static_cast<char>(kChromaMax));
    const auto luma4 = [&](__m128i br, __m128i ga) {
        const __m128i s = _mm_add_epi32(_mm_madd_epi16(br, kyBR), _mm_madd_epi16(ga, kyG));
        return _mm_srai_epi32(_mm_add_epi32(s, yOff), 15);
    };
    // (U, V) sums of the two blocks under four pixels of both rows.
    const auto chroma2 = [&](__m128i br0, __m128i ga0, __m128i br1, __m128i ga1) {
        __m128i br = _mm_add_epi16(br0, br1), ga = _mm_add_epi16(ga0, ga1);
        // 0xb1 swaps neighbouring pixels, so both lanes of a block end with its four-pixel sum, at
        // most 1020. The shift makes a truncated average: 10, 11, 12 and 14 sum to 47 and give 11.
        br = _mm_srli_epi16(_mm_add_epi16(br, _mm_shuffle_epi32(br, 0xb1)), 2);
        ga = _mm_srli_epi16(_mm_add_epi16(ga, _mm_shuffle_epi32(ga, 0xb1)), 2);
        const __m128i s = _mm_add_epi32(_mm_madd_epi16(br, kBR), _mm_madd_epi16(ga, kG));
        return _mm_srai_epi32(_mm_add_epi32(s, cOff), 15);  // U0 V0 U1 V1
    };
    int i = 0;
    // A pass takes four blocks: 32 bytes from each source row, for eight luma bytes per row and
    // four samples each of U and V.
    for (; i + 4 <= blocks; i += 4) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s0 + 8 * i));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s0 + 8 * i + 16));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + 8 * i));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + 8 * i + 16));
        const __m128i a0br = _mm_and_si128(a0, lowBytes), a0ga = _mm_srli_epi16(a0, 8);
        const __m128i a1br = _mm_and_si128(a1, lowBytes), a1ga = _mm_srli_epi16(a1, 8);
        const __m128i b0br = _mm_and_si128(b0, lowBytes), b0ga = _mm_srli_epi16(b0, 8);
        const __m128i b1br = _mm_and_si128(b1, lowBytes), b1ga = _mm_srli_epi16(b1, 8);

        const __m128i ya = _mm_packs_epi32(luma4(a0br, a0ga), luma4(a1br, a1ga));
        const __m128i yb = _mm_packs_epi32(luma4(b0br, b0ga), luma4(b1br, b1ga));
        // One register carries both rows: the upper in its low eight bytes, the lower in its high
        // eight.
        const __m128i yy = _mm_min_epu8(_mm_packus_epi16(ya, yb), lumaMax);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(y0 + 2 * i), yy);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(y1 + 2 * i), _mm_srli_si128(yy, 8));

        const __m128i uv0 = chroma2(a0br, a0ga, b0br, b0ga);  // blocks 0, 1
        const __m128i uv1 = chroma2(a1br, a1ga, b1br, b1ga);  // blocks 2, 3
        if constexpr (Interleaved) {
            const __m128i w = _mm_packs_epi32(uv0, uv1);
            const __m128i bytes = _mm_min_epu8(_mm_packus_epi16(w, w), chromaMax);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(c1 + 2 * i), bytes);
        } else {
            const __m128i p0 = _mm_shuffle_epi32(uv0, _MM_SHUFFLE(3, 1, 2, 0));  // U0 U1 V0 V1
            const __m128i p1 = _mm_shuffle_epi32(uv1, _MM_SHUFFLE(3, 1, 2, 0));
            // The low halves join to U0..U3 and the high halves to V0..V3, so after the packs
            // bytes 0 to 3 go to c1 and bytes 4 to 7 to c2.
            const __m128i w =
                _mm_packs_epi32(_mm_unpacklo_epi64(p0, p1), _mm_unpackhi_epi64(p0, p1));
            const __m128i bytes = _mm_min_epu8(_mm_packus_epi16(w, w), chromaMax);
            store4(c1 + i, bytes);
            store4(c2 + i, _mm_srli_si128(bytes, 4));
        }
    }
    rgbToYuvBlocksScalar(m, s0, s1, y0, y1, c1, c2, Interleaved, i, blocks);
}

void rgbToYuvRowPairSse2(const SRgbToYuvMatrix& m, const uint8_t* s0, const uint8_t* s1,
                         uint8_t* y0, uint8_t* y1, uint8_t* c1, uint8_t* c2, bool interleaved,
                         int blocks) {
    if (interleaved)
        rgbToYuvRowPair<true>(m, s0, s1, y0, y1, c1, c2, blocks);
    else
        rgbToYuvRowPair<false>(m, s0, s1, y0, y1, c1, c2, blocks);
}

// Four pixels of YUY2 in words (Y0 U Y1 V Y2 U Y3 V) to B, G, R sums.
inline void yuy2Pixels4(__m128i w, __m128i& b, __m128i& g, __m128i& r) {
    // The set intrinsic lists the highest word first, so word 0, a Y, loses 16 and word 1, a U,
    // loses 128.
    const __m128i bias = _mm_set_epi16(128, 16, 128, 16, 128, 16, 128, 16);
    w = _mm_sub_epi16(w, bias);
    // (Y, U) and (Y, V) per pixel.
    const __m128i yu =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, _MM_SHUFFLE(1, 2, 1, 0)), _MM_SHUFFLE(1, 2, 1, 0));
    const __m128i yv =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, _MM_SHUFFLE(3, 2, 3, 0)), _MM_SHUFFLE(3, 2, 3, 0));
    // Half of 256, so the shift by 8 rounds to nearest. Luma 235 with neutral chroma gives 298 *
    // 219 + 128 = 65390, which shifts to 255.
    const __m128i round = _mm_set1_epi32(128);
    b = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yu, pair16(298, 516)), round), 8);
    r = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(yv, pair16(298, 409)), round), 8);
    // Luma enters through the first product pair only; its coefficient in the second is 0.
    g = _mm_add_epi32(_mm_madd_epi16(yu, pair16(298, -100)), _mm_madd_epi16(yv, pair16(0, -208)));
    g = _mm_srai_epi32(_mm_add_epi32(g, round), 8);
}

// A pair is four source bytes, Y U Y V, and makes two pixels, eight target bytes. The loop turns
// 16 bytes into 32, and the scalar call goes on at pair i from the unmoved base pointers.
void yuy2ToRgbSse2(const uint8_t* s, uint8_t* d, size_t pairs) {
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 4 <= pairs; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        __m128i b0, g0, r0, b1, g1, r1;
        yuy2Pixels4(_mm_unpacklo_epi8(x, zero), b0, g0, r0);
        yuy2Pixels4(_mm_unpackhi_epi8(x, zero), b1, g1, r1);
        storeBgra8(d + 8 * i, _mm_packs_epi32(b0, b1), _mm_packs_epi32(g0, g1),
                   _mm_packs_epi32(r0, r1));
    }
    yuy2PairsScalar(s, d, i, pairs);
}

const SKernelSet kSse2 = {EPath::Sse2, "sse2", yuvToRgbRowPairSse2, rgbToYuvRowPairSse2,
                          yuy2ToRgbSse2};

}  // namespace

const SKernelSet* sse2Kernels() { return &kSse2; }

}  // namespace kmf2::common::colour

#else

namespace kmf2::common::colour {
// Null means that this target has no SSE2 table, so callers must test for it.
const SKernelSet* sse2Kernels() { return nullptr; }
}  // namespace kmf2::common::colour

#endif
