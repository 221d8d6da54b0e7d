// The ratio counter of the foundation's benchmarks: a vesk row runs its peer for as many rounds right
// after itself, and "ratio" is the peer's time over ours, so above 1 means vesk is the faster one.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

template <class Ours, class Peer>
void runBeside(benchmark::State& state, Ours ours, Peer peer) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (auto _ : state) ours();
    const double oursTime = std::chrono::duration<double>(Clock::now() - start).count();
    const int64_t rounds = int64_t(state.iterations());
    const auto peerStart = Clock::now();
    for (int64_t i = 0; i < rounds; ++i) peer();
    const double peerTime = std::chrono::duration<double>(Clock::now() - peerStart).count();
    state.counters["ratio"] = oursTime > 0 ? peerTime / oursTime : 0;
}
