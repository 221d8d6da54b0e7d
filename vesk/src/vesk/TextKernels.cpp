// The scalar and SSE2 text kernels and the choice among the paths.
#include "vesk/TextKernels.h"

#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk::textkernels {

namespace {

// memcpy allows an odd address, which a cast to uint16_t* would not. The index counts units, so
// the byte offset is 2 * i.
inline uint16_t unitAt(const uint8_t* s, size_t i) {
    uint16_t u;
    std::memcpy(&u, s + 2 * i, 2);
    return u;
}

size_t ascii8Scalar(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n && s[i] < 0x80) ++i;
    return i;
}

size_t ascii16Scalar(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n && unitAt(s, i) < 0x80) ++i;
    return i;
}

// The top five bits single out the surrogates: 0xDC12 & 0xF800 is 0xD800, while 0xE000 keeps
// 0xE000.
size_t plain16Scalar(const uint8_t* s, size_t n) {
    size_t i = 0;
    while (i < n && (unitAt(s, i) & 0xF800) != 0xD800) ++i;
    return i;
}

size_t widenScalar(const uint8_t* s, size_t n, uint8_t* out) {
    size_t i = 0;
    for (; i < n && s[i] < 0x80; ++i) {
        // Low byte first, then zero: the units come out little-endian, as the unpack instructions
        // of the SSE2 version also lay them out.
        out[2 * i] = s[i];
        out[2 * i + 1] = 0;
    }
    return i;
}

size_t narrowScalar(const uint8_t* s, size_t n, uint8_t* out) {
    size_t i = 0;
    // i < n is tested before the unit is read, so nothing past the end is touched.
    for (uint16_t u; i < n && (u = unitAt(s, i)) < 0x80; ++i) out[i] = uint8_t(u);
    return i;
}

size_t copyAsciiScalar(const uint8_t* s, size_t n, uint8_t* out) {
    size_t i = 0;
    for (; i < n && s[i] < 0x80; ++i) out[i] = s[i];
    return i;
}

size_t find8Scalar(const uint8_t* s, size_t n, uint8_t a, uint8_t b, size_t gap) {
    if (gap >= n) return n;
    for (size_t i = 0; i + gap < n; ++i) {
        // memchr jumps to the next a and searches only positions whose partner at i + gap is still
        // inside. In "xaxab" with a = 'a', b = 'b' and gap 1 it stops at 1, finds 'x' beside it,
        // goes on from 2 and answers 3.
        const void* hit = std::memchr(s + i, a, n - gap - i);
        if (!hit) return n;
        i = size_t(static_cast<const uint8_t*>(hit) - s);
        if (s[i + gap] == b) return i;
    }
    return n;
}

size_t find16Scalar(const uint8_t* s, size_t n, uint16_t a, uint16_t b, size_t gap) {
    if (gap >= n) return n;
    for (size_t i = 0; i + gap < n; ++i)
        if (unitAt(s, i) == a && unitAt(s, i + gap) == b) return i;
    return n;
}

// Filled by position, so the order must follow the fields of SKernels. The last entry, utf8Count,
// is null here; callers must test it before use.
const SKernels kScalar = {EPath::Scalar, "scalar",     ascii8Scalar,   ascii16Scalar, plain16Scalar, widenScalar,
                          narrowScalar,  copyAsciiScalar, find8Scalar, find16Scalar, nullptr};

#if defined(__SSE2__)

inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// movemask gathers the top bit of each byte, which is set exactly for values from 0x80. The lowest
// set bit is the first such byte: mask 0x0008 in the block at 16 answers 19. A zero mask must be
// excluded first, as __builtin_ctz is undefined for 0.
size_t ascii8Sse2(const uint8_t* s, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const unsigned mask = unsigned(_mm_movemask_epi8(load(s + i)));
        if (mask) return i + size_t(__builtin_ctz(mask));
    }
    // Fewer than 16 units are left; the scalar version finishes them and its count is added to i.
    return i + ascii8Scalar(s + i, n - i);
}

size_t ascii16Sse2(const uint8_t* s, size_t n) {
    size_t i = 0;
    const __m128i high = _mm_set1_epi16(int16_t(0xFF80));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_and_si128(load(s + 2 * i), high);
        // A lane equals zero when its unit is below 0x80, and the XOR turns that into a mask of
        // the others. Each lane owns two mask bits, hence the division by 2: 0x00E9 in lane 3 sets
        // bits 6 and 7, and 6 / 2 is 3.
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128()))) ^ 0xFFFFu;
        if (mask) return i + size_t(__builtin_ctz(mask)) / 2;
    }
    return i + ascii16Scalar(s + 2 * i, n - i);
}

size_t plain16Sse2(const uint8_t* s, size_t n) {
    size_t i = 0;
    const __m128i top = _mm_set1_epi16(int16_t(0xF800));
    const __m128i surrogate = _mm_set1_epi16(int16_t(0xD800));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_and_si128(load(s + 2 * i), top);
        // No inversion here, since the equal lanes are the surrogates being looked for.
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, surrogate)));
        if (mask) return i + size_t(__builtin_ctz(mask)) / 2;
    }
    return i + plain16Scalar(s + 2 * i, n - i);
}

size_t widenSse2(const uint8_t* s, size_t n, uint8_t* out) {
    size_t i = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = load(s + i);
        // The whole block is stored before it is checked, so output past the answered count is
        // meaningless. With the stop at the first byte that is 32 bytes, within kSlack; the output
        // buffer needs this room.
        store(out + 2 * i, _mm_unpacklo_epi8(v, zero));
        store(out + 2 * i + 16, _mm_unpackhi_epi8(v, zero));
        const unsigned mask = unsigned(_mm_movemask_epi8(v));
        if (mask) return i + size_t(__builtin_ctz(mask));
    }
    return i + widenScalar(s + i, n - i, out + 2 * i);
}

size_t narrowSse2(const uint8_t* s, size_t n, uint8_t* out) {
    size_t i = 0;
    const __m128i high = _mm_set1_epi16(int16_t(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i a = load(s + 2 * i), b = load(s + 2 * i + 16);
        // Packing saturates, so a unit such as 0x0100 becomes 0xFF. That does no harm, because
        // such a unit lies at or after the stopping point and is not counted.
        store(out + i, _mm_packus_epi16(a, b));
        const unsigned ma = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a, high), zero)));
        const unsigned mb = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(b, high), zero)));
        // The two 16-bit masks form one of 32 bits, two for each of the 16 units, inverted so that
        // set bits mark units from 0x80 up.
        const unsigned wide = ~(ma | mb << 16);
        if (wide) return i + size_t(__builtin_ctz(wide)) / 2;
    }
    return i + narrowScalar(s + 2 * i, n - i, out + i);
}

size_t copyAsciiSse2(const uint8_t* s, size_t n, uint8_t* out) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = load(s + i);
        // Stored before the check as in widenSse2, here with at most 16 bytes past the copied
        // ones.
        store(out + i, v);
        const unsigned mask = unsigned(_mm_movemask_epi8(v));
        if (mask) return i + size_t(__builtin_ctz(mask));
    }
    return i + copyAsciiScalar(s + i, n - i, out + i);
}

size_t find8Sse2(const uint8_t* s, size_t n, uint8_t a, uint8_t b, size_t gap) {
    // Also keeps a huge gap from overflowing the sums below.
    if (gap >= n) return n;
    const __m128i va = _mm_set1_epi8(char(a)), vb = _mm_set1_epi8(char(b));
    size_t i = 0;
    // The bound includes gap because the second load starts that much later. A bit of the combined
    // mask is set only where both bytes match at the same i.
    for (; i + gap + 16 <= n; i += 16) {
        const __m128i x = _mm_cmpeq_epi8(load(s + i), va);
        const __m128i y = _mm_cmpeq_epi8(load(s + i + gap), vb);
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(x, y)));
        if (mask) return i + size_t(__builtin_ctz(mask));
    }
    // The scalar search answers its own length, n - i, when it finds nothing, so the sum is then
    // n.
    const size_t rest = find8Scalar(s + i, n - i, a, b, gap);
    return i + rest;
}

size_t find16Sse2(const uint8_t* s, size_t n, uint16_t a, uint16_t b, size_t gap) {
    if (gap >= n) return n;
    const __m128i va = _mm_set1_epi16(int16_t(a)), vb = _mm_set1_epi16(int16_t(b));
    size_t i = 0;
    // n, i and gap count units here; only the addresses are doubled.
    for (; i + gap + 8 <= n; i += 8) {
        const __m128i x = _mm_cmpeq_epi16(load(s + 2 * i), va);
        const __m128i y = _mm_cmpeq_epi16(load(s + 2 * (i + gap)), vb);
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(x, y)));
        if (mask) return i + size_t(__builtin_ctz(mask)) / 2;
    }
    return i + find16Scalar(s + 2 * i, n - i, a, b, gap);
}

const SKernels kSse2 = {EPath::Sse2, "sse2",     ascii8Sse2,  ascii16Sse2, plain16Sse2, widenSse2,
                        narrowSse2,  copyAsciiSse2, find8Sse2, find16Sse2, nullptr};

#endif

bool cpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
    // Needed before __builtin_cpu_supports when this may run ahead of the static constructors, for
    // instance from an initializer that calls active().
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

const SKernels& scalarKernels() { return kScalar; }

const SKernels* sse2Kernels() {
#if defined(__SSE2__)
    return &kSse2;
#else
    return nullptr;
#endif
}

const SKernels* kernelSet(EPath path) {
    switch (path) {
        case EPath::Scalar: return &kScalar;
        case EPath::Sse2: return sse2Kernels();
        // The CPU is asked first, so the AVX2 set is not handed out where its instructions would
        // fault. SSE2 needs no such question: it is decided when building.
        case EPath::Avx2: return cpuHasAvx2() ? avx2Kernels() : nullptr;
    }
    return nullptr;
}

const SKernels& active() {
    // A local static is initialised once, even with several threads arriving together. Paths are
    // tried fastest first, and the scalar set is the fallback, so the reference is always valid.
    static const SKernels* const chosen = [] {
        for (EPath p : {EPath::Avx2, EPath::Sse2})
            if (const SKernels* k = kernelSet(p)) return k;
        return &kScalar;
    }();
    return *chosen;
}

}  // namespace vesk::textkernels
