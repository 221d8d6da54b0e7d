/*
 * Transforms real signals of power-of-two length to a packed half spectrum and back. The
 * constructor builds the bit-reversal and cosine tables; forward() and inverse() then alternate
 * between the caller's output and one work buffer owned by the object, so an object can run only
 * one transform at a time. From length 8 up the work is done in passes over blocks, some of which
 * also have x86 vector versions, picked by the process-wide flag g_vectorised. Within a block the
 * real parts come first and the imaginary parts after them, so the loops work inward from both
 * ends.
 */
#include "kmf2/audio/RealFFT.h"

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kmf2::audio {

namespace {

#if defined(__x86_64__) || defined(__i386__)
bool cpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#else
bool cpuHasAvx2() { return false; }
#endif

// Atomic because a transform may read it while another thread sets it. It guards no other data, so
// the transforms can load it relaxed.
std::atomic<bool> g_vectorised{cpuHasAvx2()};

}  // namespace

// Acts on all CRealFFT objects at once. A running transform may pick up the change between passes
// or blocks; scalar and vector code leave each pass in the same buffer, so the two can be mixed.
// Turning it off always succeeds.
bool setRealFFTVectorised(bool on) {
    if (on && !cpuHasAvx2()) return false;
    g_vectorised.store(on);
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace {

// Eight (or four) butterflies at a time with the scalar loop's operations in the
// scalar loop's order (no fused multiply-add), so both give the same bits. The
// mirrored indexes (half - i, count - i) are loaded and stored reversed. Stores
// never feed loads, so a last step may overlap the one before it.
inline __m256 reversed(__m256 v) {
    // The indexes are given from lane 0 up, so lane 0 receives element 7. A shuffle_ps would not
    // do, since it cannot move floats between the two 128-bit halves.
    return _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}
inline __m128 reversed(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

// SAvx and SSse offer the same names, so a step written once as a template runs at either width.
// Loads and stores are the unaligned kind because the butterflies start at index 1.
struct SAvx {
    using V = __m256;
    static constexpr int32_t width = 8;
    static V load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static V add(V a, V b) { return _mm256_add_ps(a, b); }
    static V sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
};

struct SSse {
    using V = __m128;
    static constexpr int32_t width = 4;
    static V load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, V v) { _mm_storeu_ps(p, v); }
    static V add(V a, V b) { return _mm_add_ps(a, b); }
    static V sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm_mul_ps(a, b); }
};

// One vector of the forward butterfly. s1 and s2 are the two smaller spectra, each count floats
// long, and dr and di the two halves of the merged block; di is dr + count, so di[-i] reaches back
// into the real parts.
struct SForwardStep {
    const float *s1r, *s2r, *s1i, *s2i;
    float *dr, *di;
    const float* cs;
    int32_t half, count;

    template <class T>
    void run(int32_t i) const {
        constexpr int32_t w = T::width;
        const auto c = T::load(cs + i);
        // cs[half - i] serves as the sine, because cos(pi/2 - a) = sin(a). With half = 16, i = 1
        // and eight lanes this loads cs[8..15] and turns it round, so lane 0 holds cs[15] and lane
        // 7 cs[8].
        const auto sn = reversed(T::load(cs + half - i - (w - 1)));
        const auto a1r = T::load(s1r + i), a1i = T::load(s1i + i);
        const auto a2r = T::load(s2r + i), a2i = T::load(s2i + i);
        const auto v = T::sub(T::mul(a2r, c), T::mul(a2i, sn));
        T::store(dr + i, T::add(a1r, v));
        // The highest lane belongs at the lowest address. For i = 1 and eight lanes the store
        // covers di[-8..-1], and the reversal puts lane 0 at di[-1].
        T::store(di - i - (w - 1), reversed(T::sub(a1r, v)));
        const auto u = T::add(T::mul(a2r, sn), T::mul(a2i, c));
        T::store(di + i, T::add(u, a1i));
        T::store(di + count - i - (w - 1), reversed(T::sub(u, a1i)));
    }
};

// Solves the forward butterfly for its inputs without halving: r + rMirror is twice the first real
// part, and im - iMirror twice the first imaginary part. Each pass therefore doubles the signal,
// which adds up to the factor rescale() removes.
struct SInverseStep {
    const float *sr, *si;
    float *d1r, *d1i, *d2r, *d2i;
    const float* cs;
    int32_t half, count;

    template <class T>
    void run(int32_t i) const {
        constexpr int32_t w = T::width;
        const auto c = T::load(cs + i);
        const auto sn = reversed(T::load(cs + half - i - (w - 1)));
        const auto r = T::load(sr + i), im = T::load(si + i);
        const auto rMirror = reversed(T::load(si - i - (w - 1)));
        const auto iMirror = reversed(T::load(si + count - i - (w - 1)));
        T::store(d1r + i, T::add(r, rMirror));
        T::store(d1i + i, T::sub(im, iMirror));
        const auto vr = T::sub(r, rMirror);
        const auto vi = T::add(im, iMirror);
        T::store(d2r + i, T::add(T::mul(vr, c), T::mul(vi, sn)));
        T::store(d2i + i, T::sub(T::mul(vi, c), T::mul(vr, sn)));
    }
};

// Runs butterflies 1 .. half-1 when they fill at least one vector; returns the
// first one left to the scalar loop.
template <class Step>
int32_t runSteps(const Step& step, int32_t half) {
    // With half = 16 the loop does butterflies 1..8 and the final step 8..15, so number 8 is done
    // twice. half is a power of two, so the loop never ends exactly on it and the final step is
    // needed. Returning half leaves the scalar loop nothing to do.
    if (half - 1 >= SAvx::width) {
        int32_t i = 1;
        for (; i + SAvx::width <= half; i += SAvx::width) step.template run<SAvx>(i);
        if (i < half) step.template run<SAvx>(half - SAvx::width);
        return half;
    }
    // Reached with half = 8: steps at 1 and 4 cover 1..4 and 4..7. Two steps are enough because a
    // larger power of two takes the branch above.
    if (half - 1 >= SSse::width) {
        step.template run<SSse>(1);
        step.template run<SSse>(half - SSse::width);
        return half;
    }
    // A half of 4 leaves three butterflies, too few for a vector, so the caller's scalar loop does
    // them.
    return 1;
}

int32_t forwardButterfliesAvx2(const float* s1r, const float* s2r, const float* s1i,
                               const float* s2i, float* dr, float* di, const float* cs,
                               int32_t half, int32_t count) {
    return runSteps(SForwardStep{s1r, s2r, s1i, s2i, dr, di, cs, half, count}, half);
}

int32_t inverseButterfliesAvx2(const float* sr, const float* si, float* d1r, float* d1i,
                               float* d2r, float* d2i, const float* cs, int32_t half,
                               int32_t count) {
    return runSteps(SInverseStep{sr, si, d1r, d1i, d2r, d2i, cs, half, count}, half);
}

// The first three passes of forward(), eight groups of eight at a time. Group g reads
// x[rev3(j) * n/8 + rev(g)] for j < 8, where rev is the bit reversal of the group's number; taking the
// groups whose reversed numbers follow each other makes each of those eight reads one contiguous load
// (a lane per group). The lanes then go through the scalar passes' operations in their order, and an
// 8x8 transpose turns them back into one group of eight outputs per row.
void firstPassesAvx2(const float* x, float* d, const int32_t* rev, int32_t n, float root) {
    // The caller guarantees n >= 64, which makes eighth a multiple of 8; with fewer groups the
    // eight-lane loads would run past the groups' share of x.
    const int32_t eighth = n / 8;
    static constexpr int32_t kRev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const __m256 r = _mm256_set1_ps(root);
    for (int32_t h = 0; h < eighth; h += 8) {
        __m256 v[8];
        // For n = 64 the second vector reads x[32..39], as kRev3[1] = 4 and eighth = 8. These are
        // the x[rev[k + 1]] of eight groups.
        for (int j = 0; j < 8; ++j) v[j] = _mm256_loadu_ps(x + kRev3[j] * eighth + h);
        // First and second pass.
        const __m256 t1 = _mm256_sub_ps(v[0], v[1]), t3 = _mm256_sub_ps(v[2], v[3]);
        const __m256 s0 = _mm256_add_ps(v[0], v[1]), s2 = _mm256_add_ps(v[2], v[3]);
        const __m256 a0 = _mm256_add_ps(s0, s2), a2 = _mm256_sub_ps(s0, s2);
        const __m256 t5 = _mm256_sub_ps(v[4], v[5]), t7 = _mm256_sub_ps(v[6], v[7]);
        const __m256 s4 = _mm256_add_ps(v[4], v[5]), s6 = _mm256_add_ps(v[6], v[7]);
        const __m256 a4 = _mm256_add_ps(s4, s6), a6 = _mm256_sub_ps(s4, s6);
        // Third pass.
        const __m256 vd = _mm256_mul_ps(_mm256_sub_ps(t5, t7), r);
        const __m256 vs = _mm256_mul_ps(_mm256_add_ps(t5, t7), r);
        const __m256 o0 = _mm256_add_ps(a0, a4), o4 = _mm256_sub_ps(a0, a4);
        const __m256 o1 = _mm256_add_ps(t1, vd), o3 = _mm256_sub_ps(t1, vd);
        const __m256 o5 = _mm256_add_ps(vs, t3), o7 = _mm256_sub_ps(vs, t3);
        const __m256 o2 = a2, o6 = a6;
        // Rows back: row l is the group of lane l.
        const __m256 u0 = _mm256_unpacklo_ps(o0, o1), u1 = _mm256_unpackhi_ps(o0, o1);
        const __m256 u2 = _mm256_unpacklo_ps(o2, o3), u3 = _mm256_unpackhi_ps(o2, o3);
        const __m256 u4 = _mm256_unpacklo_ps(o4, o5), u5 = _mm256_unpackhi_ps(o4, o5);
        const __m256 u6 = _mm256_unpacklo_ps(o6, o7), u7 = _mm256_unpackhi_ps(o6, o7);
        // Second stage of the transpose: the unpacks interleaved neighbouring outputs, and these
        // shuffles join the pairs into fours, still separately in each 128-bit half.
        const __m256 w0 = _mm256_shuffle_ps(u0, u2, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 w1 = _mm256_shuffle_ps(u0, u2, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 w2 = _mm256_shuffle_ps(u1, u3, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 w3 = _mm256_shuffle_ps(u1, u3, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 w4 = _mm256_shuffle_ps(u4, u6, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 w5 = _mm256_shuffle_ps(u4, u6, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 w6 = _mm256_shuffle_ps(u5, u7, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 w7 = _mm256_shuffle_ps(u5, u7, _MM_SHUFFLE(3, 2, 3, 2));
        // 0x20 joins the low halves, giving the groups of lanes 0..3, and 0x31 the high halves,
        // giving lanes 4..7.
        const __m256 rows[8] = {
            _mm256_permute2f128_ps(w0, w4, 0x20), _mm256_permute2f128_ps(w1, w5, 0x20),
            _mm256_permute2f128_ps(w2, w6, 0x20), _mm256_permute2f128_ps(w3, w7, 0x20),
            _mm256_permute2f128_ps(w0, w4, 0x31), _mm256_permute2f128_ps(w1, w5, 0x31),
            _mm256_permute2f128_ps(w2, w6, 0x31), _mm256_permute2f128_ps(w3, w7, 0x31),
        };
        // rev[8 h] is the bit reversal of h among the groups' numbers.
        for (int l = 0; l < 8; ++l) _mm256_storeu_ps(d + 8 * rev[8 * (h + l)], rows[l]);
    }
}

// The fourth pass (blocks of 16) a block at a time: its three butterflies side by side in the lanes
// 1..3 of four, lane 0 taking the block's real extremes; the mirrored outputs are turned round in the
// vector. The scalar loop's operations in its order, so the same bits.
void fourthPassAvx2(const float* sf, float* df, const float* cs, int32_t n) {
    // Level 3 of the table has exactly four cosines, so this load ends where the level does. Lane
    // 0 is computed too, but its results are replaced by move_ss below.
    const __m128 c = _mm_loadu_ps(cs);
    const __m128 sn = _mm_shuffle_ps(c, c, _MM_SHUFFLE(1, 2, 3, 0));  // lanes 1..3: cs[3], cs[2], cs[1]
    for (int32_t k = 0; k < n; k += 16) {
        const __m128 s1r = _mm_loadu_ps(sf + k), s1i = _mm_loadu_ps(sf + k + 4);
        const __m128 s2r = _mm_loadu_ps(sf + k + 8), s2i = _mm_loadu_ps(sf + k + 12);
        const __m128 v = _mm_sub_ps(_mm_mul_ps(s2r, c), _mm_mul_ps(s2i, sn));
        const __m128 u = _mm_add_ps(_mm_mul_ps(s2r, sn), _mm_mul_ps(s2i, c));
        const __m128 m = _mm_sub_ps(s1r, v), f = _mm_sub_ps(u, s1i);
        _mm_storeu_ps(df + k, _mm_move_ss(_mm_add_ps(s1r, v), _mm_add_ps(s1r, s2r)));
        // Lanes 1..3 receive m[3], m[2] and m[1], which land at offsets 5, 6 and 7, the scalar
        // loop's di[-3], di[-2] and di[-1]. Lane 0 is the copied middle value dr[half].
        _mm_storeu_ps(df + k + 4, _mm_move_ss(_mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 2, 3, 0)), s1i));
        _mm_storeu_ps(df + k + 8, _mm_move_ss(_mm_add_ps(u, s1i), _mm_sub_ps(s1r, s2r)));
        _mm_storeu_ps(df + k + 12, _mm_move_ss(_mm_shuffle_ps(f, f, _MM_SHUFFLE(1, 2, 3, 0)), s2i));
    }
}

}  // namespace
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#else
namespace {
int32_t forwardButterfliesAvx2(const float*, const float*, const float*, const float*, float*,
                               float*, const float*, int32_t, int32_t) {
    return 1;
}
int32_t inverseButterfliesAvx2(const float*, const float*, float*, float*, float*, float*,
                               const float*, int32_t, int32_t) {
    return 1;
}
// Never called: cpuHasAvx2() is false on these platforms, so g_vectorised cannot become true. The
// empty bodies only let forward() build.
void firstPassesAvx2(const float*, float*, const int32_t*, int32_t, float) {}
void fourthPassAvx2(const float*, float*, const float*, int32_t) {}
}  // namespace
#endif

CRealFFT::CRealFFT(int32_t length) : m_sqrt2Half(float(std::sqrt(2.0) * 0.5)), m_length(length) {
    // Anything but a power of two would index the signal past its end.
    if (length < 1 || (length & (length - 1)) != 0)
        throw std::invalid_argument("CRealFFT: length must be a power of two");
    // The quotient of two float logarithms can fall just under the whole number, so it is rounded,
    // not truncated.
    m_bits = int(std::floor(std::log(float(length)) / std::log(2.0f) + 0.5f));

    m_bitReversed.resize(size_t(length));
    int32_t reversed = 0;
    m_bitReversed[0] = 0;
    // Counts upward in mirrored binary, so no index has to be reversed from scratch. For length 8
    // the table becomes 0, 4, 2, 6, 1, 5, 3, 7. The carry always finds a clear bit because i stays
    // below length; length 1 skips the loop.
    for (int32_t i = 1; i < length; ++i) {
        // Add the top bit with the carry running toward the lower bits.
        int32_t bit = length >> 1;
        while (((reversed ^= bit) & bit) == 0) bit >>= 1;
        m_bitReversed[size_t(i)] = reversed;
    }

    if (m_bits > 3) {
        // Levels 3..bits-1 hold 4, 8, 16, ... entries, together 2^(bits-1) - 4. For length 64 that
        // is 4 + 8 + 16 = 28, with the levels starting at 0, 4 and 12.
        m_cosines.resize((size_t(1) << (m_bits - 1)) - 4);
        const double pi = std::atan(1.0) * 4;
        for (int level = 3; level < m_bits; ++level) {
            const int32_t count = int32_t(1) << (level - 1);
            float* table = m_cosines.data() + (count - 4);
            const double step = pi / double(count << 1);
            for (int32_t i = 0; i < count; ++i) table[i] = float(std::cos(i * step));
        }
    }
    if (m_bits > 2) m_buffer.resize(size_t(length));
}

void CRealFFT::forward(float* f, const float* x) {
    const int32_t n = m_length;
    if (m_bits > 2) {
        // Passes alternate between f and the work buffer so that the last lands in f.
        float* sf;
        float* df;
        // The first three passes end in sf and each later one swaps the buffers. Length 8 has no
        // later pass, so sf must be f; length 16 has one, so sf is the work buffer and that pass
        // writes f.
        if (m_bits & 1) {
            df = m_buffer.data();
            sf = f;
        } else {
            df = f;
            sf = m_buffer.data();
        }

        const int32_t* rev = m_bitReversed.data();
        const float r = m_sqrt2Half;
        if (n >= 64 && g_vectorised.load(std::memory_order_relaxed)) {
            firstPassesAvx2(x, sf, rev, n, r);
        } else {
            // First and second pass together, reading x in bit-reversed order.
            for (int32_t k = 0; k < n; k += 4) {
                const float x0 = x[rev[k]], x1 = x[rev[k + 1]];
                const float x2 = x[rev[k + 2]], x3 = x[rev[k + 3]];
                float* d = df + k;
                d[1] = x0 - x1;
                d[3] = x2 - x3;
                const float s0 = x0 + x1;
                const float s2 = x2 + x3;
                d[0] = s0 + s2;
                d[2] = s0 - s2;
            }

            // Third pass.
            for (int32_t k = 0; k < n; k += 8) {
                const float* s = df + k;
                float* d = sf + k;
                d[0] = s[0] + s[4];
                d[4] = s[0] - s[4];
                d[2] = s[2];
                d[6] = s[6];
                // At 45 degrees sine and cosine are equal, so one factor r does the rotation.
                float v = (s[5] - s[7]) * r;
                d[1] = s[1] + v;
                d[3] = s[1] - v;
                v = (s[5] + s[7]) * r;
                d[5] = v + s[3];
                d[7] = v - s[3];
            }
        }

        // Remaining passes.
        for (int pass = 3; pass < m_bits; ++pass) {
            const int32_t count = int32_t(1) << pass;
            const int32_t half = count >> 1;
            const float* cs = cosines(pass);
            if (pass == 3 && g_vectorised.load(std::memory_order_relaxed)) {
                fourthPassAvx2(sf, df, cs, n);
                // Does the same exchange as the end of the general loop, which continue skips.
                std::swap(sf, df);
                continue;
            }
            for (int32_t k = 0; k < n; k += count << 1) {
                const float* s1r = sf + k;
                const float* s2r = s1r + count;
                float* dr = df + k;
                float* di = dr + count;
                // The extreme coefficients are real.
                dr[0] = s1r[0] + s2r[0];
                di[0] = s1r[0] - s2r[0];
                // At i = half the angle is pi/2: the cosine is 0 and the sine 1, so the second
                // spectrum's middle value moves unchanged into the imaginary part.
                dr[half] = s1r[half];
                di[half] = s2r[half];
                const float* s1i = s1r + half;
                const float* s2i = s1i + count;
                int32_t i = 1;
                if (g_vectorised.load(std::memory_order_relaxed))
                    i = forwardButterfliesAvx2(s1r, s2r, s1i, s2i, dr, di, cs, half, count);
                for (; i < half; ++i) {
                    const float c = cs[i];
                    const float sn = cs[half - i];
                    float v = s2r[i] * c - s2i[i] * sn;
                    dr[i] = s1r[i] + v;
                    di[-i] = s1r[i] - v;
                    v = s2r[i] * sn + s2i[i] * c;
                    di[i] = v + s1i[i];
                    di[count - i] = v - s1i[i];
                }
            }
            float* t = df;
            df = sf;
            sf = t;
        }
    } else if (m_bits == 2) {
        // For x = 1, 2, 3, 4 the result is f = 10, -2, -2, -2.
        f[1] = x[0] - x[2];
        f[3] = x[1] - x[3];
        const float b0 = x[0] + x[2];
        const float b2 = x[1] + x[3];
        f[0] = b0 + b2;
        f[2] = b0 - b2;
    } else if (m_bits == 1) {
        f[0] = x[0] + x[1];
        f[1] = x[0] - x[1];
    } else {
        f[0] = x[0];
    }
}

void CRealFFT::inverse(const float* f, float* x) {
    const int32_t n = m_length;
    if (m_bits > 2) {
        const float* sf = f;
        float* df;
        float* dfNext;
        // Chosen so that the last step reads the work buffer and writes x. That step scatters its
        // output in bit-reversed order and could not run in place. Length 8 goes from f to the
        // buffer to x; length 16 from f to x to the buffer and back to x.
        if (m_bits & 1) {
            df = m_buffer.data();
            dfNext = x;
        } else {
            df = x;
            dfNext = m_buffer.data();
        }

        // Passes from the last level down to the fourth.
        for (int pass = m_bits - 1; pass >= 3; --pass) {
            const int32_t count = int32_t(1) << pass;
            const int32_t half = count >> 1;
            const float* cs = cosines(pass);
            for (int32_t k = 0; k < n; k += count << 1) {
                const float* sr = sf + k;
                const float* si = sr + count;
                float* d1r = df + k;
                float* d2r = d1r + count;
                d1r[0] = sr[0] + si[0];
                d2r[0] = sr[0] - si[0];
                // The middle values have no mirror partner to be summed with, so they are doubled
                // to match the scale of the rest.
                d1r[half] = sr[half] * 2;
                d2r[half] = si[half] * 2;
                float* d1i = d1r + half;
                float* d2i = d1i + count;
                int32_t i = 1;
                if (g_vectorised.load(std::memory_order_relaxed))
                    i = inverseButterfliesAvx2(sr, si, d1r, d1i, d2r, d2i, cs, half, count);
                for (; i < half; ++i) {
                    d1r[i] = sr[i] + si[-i];
                    d1i[i] = si[i] - si[count - i];
                    const float c = cs[i];
                    const float sn = cs[half - i];
                    const float vr = sr[i] - si[-i];
                    const float vi = si[i] + si[count - i];
                    d2r[i] = vr * c + vi * sn;
                    d2i[i] = vi * c - vr * sn;
                }
            }
            // From the second pass on, sf is the work buffer or x, so the const_cast never makes f
            // writable; the first pass takes the other branch and drops f from the rotation.
            if (pass < m_bits - 1) {
                float* t = df;
                df = const_cast<float*>(sf);
                sf = t;
            } else {
                sf = df;
                df = dfNext;
            }
        }

        // Third pass backwards.
        const float r = m_sqrt2Half;
        for (int32_t k = 0; k < n; k += 8) {
            const float* s = sf + k;
            float* d = df + k;
            d[0] = s[0] + s[4];
            d[4] = s[0] - s[4];
            d[2] = s[2] * 2;
            d[6] = s[6] * 2;
            d[1] = s[1] + s[3];
            d[3] = s[5] - s[7];
            const float vr = s[1] - s[3];
            const float vi = s[5] + s[7];
            // r * r is one half, so rotating back by r turns the fourfold sum vr + vi into twice
            // the original value, the same gain as the other outputs.
            d[5] = (vr + vi) * r;
            d[7] = (vi - vr) * r;
        }

        // Second and first pass together, writing x in bit-reversed order.
        const int32_t* rev = m_bitReversed.data();
        const float* s = df;
        for (int32_t k = 0; k < n; k += 4) {
            const float b0 = s[k] + s[k + 2];
            const float b2 = s[k] - s[k + 2];
            const float b1 = s[k + 1] * 2;
            const float b3 = s[k + 3] * 2;
            x[rev[k]] = b0 + b1;
            x[rev[k + 1]] = b0 - b1;
            x[rev[k + 2]] = b2 + b3;
            x[rev[k + 3]] = b2 - b3;
        }
    } else if (m_bits == 2) {
        // With the example from forward(), f = 10, -2, -2, -2 gives b0 = 8 and x[0] = 8 - 4 = 4,
        // which is four times the original 1.
        const float b0 = f[0] + f[2];
        const float b2 = f[0] - f[2];
        x[0] = b0 + f[1] * 2;
        x[2] = b0 - f[1] * 2;
        x[1] = b2 + f[3] * 2;
        x[3] = b2 - f[3] * 2;
    } else if (m_bits == 1) {
        x[0] = f[0] + f[1];
        x[1] = f[0] - f[1];
    } else {
        x[0] = f[0];
    }
}

// The factor is a power of two and so exact in float. inverse() leaves the scaling out, so a
// caller that skips this step gets the signal times its length.
void CRealFFT::rescale(float* x) const {
    const float mul = float(1.0 / m_length);
    for (int32_t i = m_length - 1; i >= 0; --i) x[i] *= mul;
}

}  // namespace kmf2::audio
