// AVX2 text kernels: the SSE2 ones on 32-byte blocks. Only this file's functions are compiled for
// AVX2; they run only after the CPU check of the dispatcher. Tails go to the SSE2 or scalar kernels.
#include "vesk/TextKernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Each function carries the target itself: both GCC and clang honour the attribute.
#define VESK_AVX2 __attribute__((target("avx2")))

namespace vesk::textkernels {
namespace {

VESK_AVX2 inline __m256i load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
VESK_AVX2 inline void store(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

const SKernels& tail() {
    const SKernels* k = sse2Kernels();
    return k ? *k : scalarKernels();
}

VESK_AVX2 size_t ascii8Avx2(const uint8_t* s, size_t n) {
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const unsigned mask = unsigned(_mm256_movemask_epi8(load(s + i)));
        if (mask) return i + size_t(__builtin_ctz(mask));
    }
    return i + tail().ascii8(s + i, n - i);
}

VESK_AVX2 size_t ascii16Avx2(const uint8_t* s, size_t n) {
    size_t i = 0;
    const __m256i high = _mm256_set1_epi16(int16_t(0xFF80));
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_and_si256(load(s + 2 * i), high);
        const unsigned mask = ~unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi16(v, _mm256_setzero_si256())));
        if (mask) return i + size_t(__builtin_ctz(mask)) / 2;
    }
    return i + tail().ascii16(s + 2 * i, n - i);
}

VESK_AVX2 size_t plain16Avx2(const uint8_t* s, size_t n) {
    size_t i = 0;
    const __m256i top = _mm256_set1_epi16(int16_t(0xF800));
    const __m256i surrogate = _mm256_set1_epi16(int16_t(0xD800));
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_and_si256(load(s + 2 * i), top);
        const unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi16(v, surrogate)));
        if (mask) return i + size_t(__builtin_ctz(mask)) / 2;
    }
    return i + tail().plain16(s + 2 * i, n - i);
}

VESK_AVX2 size_t widenAvx2(const uint8_t* s, size_t n, uint8_t* out) {
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v = load(s + i);
        store(out + 2 * i, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v)));
        store(out + 2 * i + 32, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1)));
        const unsigned mask = unsigned(_mm256_movemask_epi8(v));
        if (mask) return i + size_t(__builtin_ctz(mask));
    }
    return i + tail().widen(s + i, n - i, out + 2 * i);
}

VESK_AVX2 size_t narrowAvx2(const uint8_t* s, size_t n, uint8_t* out) {
    size_t i = 0;
    const __m256i high = _mm256_set1_epi16(int16_t(0xFF80));
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 32 <= n; i += 32) {
        const __m256i a = load(s + 2 * i), b = load(s + 2 * i + 32);
        // packus works per lane: put the quarters back in order.
        store(out + i, _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
        const uint64_t ma = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_and_si256(a, high), zero)));
        const uint64_t mb = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_and_si256(b, high), zero)));
        const uint64_t wide = ~(ma | mb << 32);
        if (wide) return i + size_t(__builtin_ctzll(wide)) / 2;
    }
    return i + tail().narrow(s + 2 * i, n - i, out + i);
}

VESK_AVX2 size_t copyAsciiAvx2(const uint8_t* s, size_t n, uint8_t* out) {
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i v = load(s + i);
        store(out + i, v);
        const unsigned mask = unsigned(_mm256_movemask_epi8(v));
        if (mask) return i + size_t(__builtin_ctz(mask));
    }
    return i + tail().copyAscii(s + i, n - i, out + i);
}

VESK_AVX2 size_t find8Avx2(const uint8_t* s, size_t n, uint8_t a, uint8_t b, size_t gap) {
    if (gap >= n) return n;
    const __m256i va = _mm256_set1_epi8(char(a)), vb = _mm256_set1_epi8(char(b));
    size_t i = 0;
    for (; i + gap + 32 <= n; i += 32) {
        const __m256i x = _mm256_cmpeq_epi8(load(s + i), va);
        const __m256i y = _mm256_cmpeq_epi8(load(s + i + gap), vb);
        const unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(x, y)));
        if (mask) return i + size_t(__builtin_ctz(mask));
    }
    return i + tail().find8(s + i, n - i, a, b, gap);
}

VESK_AVX2 size_t find16Avx2(const uint8_t* s, size_t n, uint16_t a, uint16_t b, size_t gap) {
    if (gap >= n) return n;
    const __m256i va = _mm256_set1_epi16(int16_t(a)), vb = _mm256_set1_epi16(int16_t(b));
    size_t i = 0;
    for (; i + gap + 16 <= n; i += 16) {
        const __m256i x = _mm256_cmpeq_epi16(load(s + 2 * i), va);
        const __m256i y = _mm256_cmpeq_epi16(load(s + 2 * (i + gap)), vb);
        const unsigned mask = unsigned(_mm256_movemask_epi8(_mm256_and_si256(x, y)));
        if (mask) return i + size_t(__builtin_ctz(mask)) / 2;
    }
    return i + tail().find16(s + 2 * i, n - i, a, b, gap);
}

const SKernels kAvx2 = {EPath::Avx2, "avx2",     ascii8Avx2,  ascii16Avx2, plain16Avx2, widenAvx2,
                        narrowAvx2,  copyAsciiAvx2, find8Avx2, find16Avx2};

}  // namespace

const SKernels* avx2Kernels() { return &kAvx2; }

}  // namespace vesk::textkernels

#undef VESK_AVX2

#else

namespace vesk::textkernels {
const SKernels* avx2Kernels() { return nullptr; }
}  // namespace vesk::textkernels

#endif
