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

// UTF-8 checked 32 bytes at a time by classifying each byte with the one before it through three
// nibble tables (the lookup method of Keiser and Lemire); the bits name what a pair can break.
constexpr uint8_t kTooShort = 1 << 0;   // a lead or ASCII byte where a continuation is due
constexpr uint8_t kTooLong = 1 << 1;    // a continuation after ASCII
constexpr uint8_t kOverlong3 = 1 << 2;  // E0 80..9F
constexpr uint8_t kTooLarge = 1 << 3;   // F4 90.. and above
constexpr uint8_t kSurrogate = 1 << 4;  // ED A0..BF
constexpr uint8_t kOverlong2 = 1 << 5;  // C0, C1
constexpr uint8_t kTooLarge1000 = 1 << 6;
constexpr uint8_t kOverlong4 = 1 << 6;  // F0 80..8F
constexpr uint8_t kTwoConts = 1 << 7;   // a continuation after a continuation
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

VESK_AVX2 inline __m256i table(uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3, uint8_t a4, uint8_t a5, uint8_t a6,
                               uint8_t a7, uint8_t a8, uint8_t a9, uint8_t a10, uint8_t a11, uint8_t a12, uint8_t a13,
                               uint8_t a14, uint8_t a15) {
    return _mm256_setr_epi8(char(a0), char(a1), char(a2), char(a3), char(a4), char(a5), char(a6), char(a7), char(a8),
                            char(a9), char(a10), char(a11), char(a12), char(a13), char(a14), char(a15), char(a0),
                            char(a1), char(a2), char(a3), char(a4), char(a5), char(a6), char(a7), char(a8), char(a9),
                            char(a10), char(a11), char(a12), char(a13), char(a14), char(a15));
}

// The bytes of the 32 before input shifted in by n.
template <int n>
VESK_AVX2 inline __m256i before(__m256i input, __m256i previous) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - n);
}

struct SUtf8Check {
    __m256i high1, low1, high2, nibble, keep, error, previous;

    VESK_AVX2 explicit SUtf8Check(bool strict) {
        high1 = table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts,
                      kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort,
                      kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
        constexpr uint8_t large = kCarry | kTooLarge | kTooLarge1000;
        low1 = table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
                     kCarry | kTooLarge, large, large, large, large, large, large, large, large, large | kSurrogate,
                     large, large);
        constexpr uint8_t cont = kTooLong | kOverlong2 | kTwoConts;
        high2 = table(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                      cont | kOverlong3 | kTooLarge1000 | kOverlong4, cont | kOverlong3 | kTooLarge,
                      cont | kSurrogate | kTooLarge, cont | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort,
                      kTooShort);
        nibble = _mm256_set1_epi8(0x0F);
        keep = _mm256_set1_epi8(char(strict ? 0xFF : uint8_t(~kSurrogate)));
        error = previous = _mm256_setzero_si256();
    }

    // Checks the next 32 bytes; answers how many of them begin a character.
    VESK_AVX2 int block(__m256i input) {
        const __m256i prev1 = before<1>(input, previous);
        const __m256i h1 = _mm256_shuffle_epi8(high1, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
        const __m256i l1 = _mm256_shuffle_epi8(low1, _mm256_and_si256(prev1, nibble));
        const __m256i h2 = _mm256_shuffle_epi8(high2, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble));
        const __m256i special = _mm256_and_si256(_mm256_and_si256(_mm256_and_si256(h1, l1), h2), keep);
        // A continuation is due as the third or fourth byte after a lead of three or four bytes.
        const __m256i third = _mm256_subs_epu8(before<2>(input, previous), _mm256_set1_epi8(char(0xE0 - 0x80)));
        const __m256i fourth = _mm256_subs_epu8(before<3>(input, previous), _mm256_set1_epi8(char(0xF0 - 0x80)));
        const __m256i due = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
        error = _mm256_or_si256(error, _mm256_xor_si256(special, due));
        previous = input;
        // Every byte but 80..BF begins a character.
        const __m256i starts = _mm256_cmpgt_epi8(input, _mm256_set1_epi8(char(0xBF)));
        return __builtin_popcount(unsigned(_mm256_movemask_epi8(starts)));
    }
};

VESK_AVX2 long utf8CountAvx2(const uint8_t* s, size_t n, bool strict) {
    SUtf8Check check(strict);
    long count = 0;
    size_t i = 0;
    for (; i + 32 <= n; i += 32) count += check.block(load(s + i));
    // The rest, then zeros (at least one): a character cut off at the end meets ASCII where its
    // continuation is due.
    alignas(32) uint8_t last[32] = {};
    for (size_t k = 0; i + k < n; ++k) last[k] = s[i + k];
    count += check.block(load(last)) - long(32 - (n - i));
    return _mm256_testz_si256(check.error, check.error) ? count : -1;
}

const SKernels kAvx2 = {EPath::Avx2, "avx2",     ascii8Avx2,  ascii16Avx2, plain16Avx2, widenAvx2,
                        narrowAvx2,  copyAsciiAvx2, find8Avx2, find16Avx2, utf8CountAvx2};

}  // namespace

const SKernels* avx2Kernels() { return &kAvx2; }

}  // namespace vesk::textkernels

#undef VESK_AVX2

#else

namespace vesk::textkernels {
const SKernels* avx2Kernels() { return nullptr; }
}  // namespace vesk::textkernels

#endif
