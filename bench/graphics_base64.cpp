// 10 MB through the resource stores' Base64 coder and through OpenSSL's EVP_EncodeBlock/EVP_DecodeBlock.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/Resources.h"

namespace {

// Encodes and decodes the same 10 MiB of pseudo-random bytes with the graphics coder and with
// OpenSSL. data() fills the bytes once from a fixed seed, so each run works on the same input.
// Each decoder gets text from its own library's encoder, made before the loop. All four rates
// count raw bytes, not Base64 characters, so encoding and decoding compare directly.
constexpr size_t kBytes = 10 * 1024 * 1024;

const std::vector<unsigned char>& data() {
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(kBytes);
        std::mt19937 random(1);
        for (auto& v : b) v = (unsigned char)random();
        return b;
    }();
    return bytes;
}

void BM_GraphicsEncode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(graphics::encodeBase64(data().data(), data().size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_OpenSslEncode(benchmark::State& state) {
    // Four characters per started group of three bytes, plus the terminating NUL: 3,495,254 groups
    // give 13,981,016 + 1.
    std::vector<unsigned char> out(4 * ((kBytes + 2) / 3) + 1);
    for (auto _ : state) benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), data().data(), int(kBytes)));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_GraphicsDecode(benchmark::State& state) {
    const std::string text = graphics::encodeBase64(data().data(), data().size());
    std::vector<unsigned char> out;
    for (auto _ : state) benchmark::DoNotOptimize(graphics::decodeBase64(text.data(), text.size(), out));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_OpenSslDecode(benchmark::State& state) {
    // OpenSSL's block decoder wants padded text.
    std::vector<unsigned char> text(4 * ((kBytes + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(text.data(), data().data(), int(kBytes));
    // EVP_DecodeBlock writes three bytes for every four characters, padding included: 10,485,762
    // here, two more than kBytes.
    std::vector<unsigned char> out(kBytes + 3);
    for (auto _ : state) benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), text.data(), n));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

}  // namespace

BENCHMARK(BM_GraphicsEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphicsDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslDecode)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
