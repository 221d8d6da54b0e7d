#pragma once
// Fast Fourier transform of real single-precision signals of power-of-two length.
//
// forward() stores the spectrum packed: f[k] (k = 0..N/2) is the real part of
// bin k and f[N/2 + k] (k = 1..N/2-1) the imaginary part with the sign of
// e^(+2 pi i k n / N). inverse() undoes forward() up to the factor N, which
// rescale() removes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kmf2::audio {

class CRealFFT {
public:
    // Throws std::invalid_argument unless length is a power of two (1 included).
    explicit CRealFFT(int32_t length);
    CRealFFT(const CRealFFT&) = delete;
    CRealFFT& operator=(const CRealFFT&) = delete;

    // f and x hold getLength() floats each and must not overlap; x is left unchanged.
    void forward(float* f, const float* x);
    // f is left unchanged.
    void inverse(const float* f, float* x);
    void rescale(float* x) const;

    int32_t getLength() const { return m_length; }
    int getBitCount() const { return m_bits; }
    std::size_t getCosineTableSize() const { return m_cosines.size(); }
    std::size_t getWorkBufferSize() const { return m_buffer.size(); }

private:
    // Level l (3 .. bits-1) of the cosine table: cos(i*pi/2^l), i < 2^(l-1).
    const float* cosines(int level) const {
        return m_cosines.data() + ((std::size_t(1) << (level - 1)) - 4);
    }

    std::vector<int32_t> m_bitReversed;
    std::vector<float> m_cosines;
    float m_sqrt2Half;
    int32_t m_length;
    int m_bits;
    std::vector<float> m_buffer;
};

// Chooses between the AVX2 butterflies (the default where the CPU has AVX2) and
// the scalar ones; both give identical bits. Answers false when AVX2 is asked
// for and the CPU lacks it. For tests and benchmarks.
bool setRealFFTVectorised(bool on);

}  // namespace kmf2::audio
