/*
 * Checks CRealFFT against hand-worked spectra, against itself by a round trip, between its vector
 * and scalar passes, and against FFTW where KMF2_HAVE_FFTW3F is defined. For lengths of 2 and up,
 * the tests fix a packed spectrum of n floats: slots 0 to n/2 hold the real parts, and slot n/2 +
 * k holds the negated imaginary part of bin k. The inverse is unnormalised, so a round trip needs
 * rescale() as its last step. Signals come from a seeded generator, so a failing length fails
 * again with the same input.
 */
#include "kmf2/audio/RealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#ifdef KMF2_HAVE_FFTW3F
#include <fftw3.h>
#endif

using kmf2::audio::CRealFFT;
using Floats = std::vector<float>;

namespace {

Floats randomSignal(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1, 1);
    Floats x(static_cast<size_t>(n));
    for (auto& v : x) v = d(rng);
    return x;
}

// The root of the squared error over the squared size of ref, summed in double so that 65536 float
// terms add little rounding of their own. An all-zero ref gives the absolute error instead of a
// division by zero. ref must be at least as long as a.
double relativeError(const Floats& a, const Floats& ref) {
    double num = 0, den = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        num += (double(a[i]) - ref[i]) * (double(a[i]) - ref[i]);
        den += double(ref[i]) * ref[i];
    }
    return den == 0 ? std::sqrt(num) : std::sqrt(num / den);
}

}  // namespace

TEST(RealFFT, RejectsLengthsThatAreNotPowersOfTwo) {
    for (int n : {0, -4, 3, 6, 1000, 65535}) EXPECT_THROW(CRealFFT{n}, std::invalid_argument) << n;
}

TEST(RealFFT, TableSizes) {
    struct SCase {
        int n, bits;
        size_t cosines, buffer;
    };
    // From length 8 up, these rows fit n/2 - 4 cosines and a buffer of n floats: 16 gives 8 - 4 =
    // 4, and 1024 gives 512 - 4 = 508. The shorter lengths need neither.
    for (SCase c : {SCase{1, 0, 0, 0}, SCase{4, 2, 0, 0}, SCase{8, 3, 0, 8}, SCase{16, 4, 4, 16},
                    SCase{1024, 10, 508, 1024}}) {
        CRealFFT fft(c.n);
        EXPECT_EQ(fft.getBitCount(), c.bits) << c.n;
        EXPECT_EQ(fft.getCosineTableSize(), c.cosines) << c.n;
        EXPECT_EQ(fft.getWorkBufferSize(), c.buffer) << c.n;
    }
}

// The closed forms of the shortest lengths, forward and inverse.
TEST(RealFFT, ShortLengthsFollowTheirClosedForms) {
    const Floats x = {0.5f, -1.25f, 2.0f, 3.5f};
    {
        CRealFFT fft(1);
        float f, y;
        fft.forward(&f, x.data());
        EXPECT_EQ(f, x[0]);
        fft.inverse(&f, &y);
        EXPECT_EQ(y, x[0]);
    }
    {
        CRealFFT fft(2);
        Floats f(2), y(2);
        fft.forward(f.data(), x.data());
        // Exact comparison works here because the inputs and their sums are short binary fractions
        // that a float holds without rounding.
        EXPECT_EQ(f, (Floats{x[0] + x[1], x[0] - x[1]}));
        fft.inverse(x.data(), y.data());
        EXPECT_EQ(y, (Floats{x[0] + x[1], x[0] - x[1]}));
    }
    {
        CRealFFT fft(4);
        Floats f(4), y(4);
        fft.forward(f.data(), x.data());
        // The order is bin 0, the real part of bin 1, bin 2, then the negated imaginary part of
        // bin 1. For this x that is 4.75, -1.5, 0.25, -4.75.
        EXPECT_EQ(f, (Floats{x[0] + x[1] + x[2] + x[3], x[0] - x[2], x[0] - x[1] + x[2] - x[3],
                             x[1] - x[3]}));
        const Floats& g = x;
        fft.inverse(g.data(), y.data());
        // Bin 1 counts twice because it also stands for its mirror, bin 3, which the packed form
        // leaves out. With this g the result is 0, 5.5, 5, -8.5.
        EXPECT_EQ(y, (Floats{g[0] + g[2] + 2 * g[1], g[0] - g[2] + 2 * g[3],
                             g[0] + g[2] - 2 * g[1], g[0] - g[2] - 2 * g[3]}));
        const Floats impulse = {1, 0, 0, 0};
        fft.forward(f.data(), impulse.data());
        EXPECT_EQ(f, (Floats{1, 1, 1, 0}));
    }
}

TEST(RealFFT, SineOfBinTwoLandsInThePackedImaginaryHalf) {
    CRealFFT fft(8);
    const Floats x = {0, 1, 0, -1, 0, 1, 0, -1};
    Floats f(8);
    fft.forward(f.data(), x.data());
    // Bin 2 of this sine is -4i. Its negated imaginary part, 4, belongs in slot 8/2 + 2 = 6.
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(f[k], k == 6 ? 4.0 : 0.0, 1e-6) << k;
}

TEST(RealFFT, InverseAfterForwardAndRescaleGivesTheSignalBack) {
    for (int bits = 0; bits <= 16; ++bits) {
        const int n = 1 << bits;
        CRealFFT fft(n);
        const Floats x = randomSignal(n, 100 + bits);
        Floats xIn = x, f(static_cast<size_t>(n)), y(static_cast<size_t>(n));
        fft.forward(f.data(), xIn.data());
        ASSERT_EQ(xIn, x) << "forward changed its input, n = " << n;
        const Floats fIn = f;
        fft.inverse(f.data(), y.data());
        ASSERT_EQ(f, fIn) << "inverse changed its input, n = " << n;
        // Without this step y would be n times the signal.
        fft.rescale(y.data());
        EXPECT_LT(relativeError(y, x), 1e-5) << n;
        // The work buffer is reused: a second round gives the same bytes.
        Floats f2(static_cast<size_t>(n));
        fft.forward(f2.data(), x.data());
        EXPECT_EQ(f2, f) << n;
    }
}

// The vector butterflies must give the scalar ones' bits, both directions.
TEST(RealFFT, VectorAndScalarPassesGiveIdenticalBits) {
    if (!kmf2::audio::setRealFFTVectorised(true)) GTEST_SKIP() << "no AVX2 on this CPU";
    for (int bits = 0; bits <= 14; ++bits) {
        const int n = 1 << bits;
        CRealFFT fft(n);
        const Floats x = randomSignal(n, 500 + bits);
        Floats fv(x.size()), fs(x.size()), yv(x.size()), ys(x.size());
        kmf2::audio::setRealFFTVectorised(true);
        fft.forward(fv.data(), x.data());
        fft.inverse(x.data(), yv.data());
        kmf2::audio::setRealFFTVectorised(false);
        fft.forward(fs.data(), x.data());
        fft.inverse(x.data(), ys.data());
        // Switched back before the assertions: a failing ASSERT leaves the test at once, and the
        // setting outlives this fft, so later tests would run on the scalar passes.
        kmf2::audio::setRealFFTVectorised(true);
        // Bytes are compared rather than floats, since == would take -0 and +0 for equal.
        ASSERT_EQ(0, std::memcmp(fv.data(), fs.data(), fv.size() * sizeof(float))) << n;
        ASSERT_EQ(0, std::memcmp(yv.data(), ys.data(), yv.size() * sizeof(float))) << n;
    }
}

#ifdef KMF2_HAVE_FFTW3F
// Packs FFTW's half-complex r2c output into the layout of forward().
TEST(RealFFT, AgreesWithFftw) {
    for (int bits = 1; bits <= 16; ++bits) {
        const int n = 1 << bits;
        const Floats x = randomSignal(n, unsigned(bits));
        Floats in = x;
        std::vector<fftwf_complex> spec(static_cast<size_t>(n / 2 + 1));
        // FFTW_ESTIMATE plans without touching the arrays, so the input may be filled before the
        // plan is made.
        fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in.data(), spec.data(), FFTW_ESTIMATE);
        fftwf_execute(plan);
        fftwf_destroy_plan(plan);
        Floats ref(static_cast<size_t>(n));
        for (int k = 0; k <= n / 2; ++k) ref[size_t(k)] = spec[size_t(k)][0];
        // Bins 0 and n/2 of a real signal have no imaginary part, so they get no slot. For n = 8
        // that leaves 5 real and 3 imaginary parts, 8 floats in all.
        for (int k = 1; k < n / 2; ++k) ref[size_t(n / 2 + k)] = -spec[size_t(k)][1];

        CRealFFT fft(n);
        Floats f(static_cast<size_t>(n));
        fft.forward(f.data(), x.data());
        EXPECT_LT(relativeError(f, ref), 1e-5) << "forward, n = " << n;

        // The inverse against FFTW's unnormalised c2r of the same spectrum.
        Floats back(static_cast<size_t>(n)), refBack(static_cast<size_t>(n));
        fft.inverse(ref.data(), back.data());
        // The c2r transform may overwrite spec, so it runs last, after ref has been packed from
        // it.
        fftwf_plan inv = fftwf_plan_dft_c2r_1d(n, spec.data(), refBack.data(), FFTW_ESTIMATE);
        fftwf_execute(inv);
        fftwf_destroy_plan(inv);
        EXPECT_LT(relativeError(back, refBack), 1e-5) << "inverse, n = " << n;
    }
}
#endif
