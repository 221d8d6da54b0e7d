// The ratio counter of the foundation's benchmarks: "ratio" is the peer's time per round over ours, so
// above 1 means vesk is the faster one. Each peer row is registered before its vesk row and leaves its
// time for it; a vesk row whose peer did not run times the peer itself right after its own rounds.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace benchratio {

inline std::map<std::string, double>& peerTimes() {
    static std::map<std::string, double> times;
    return times;
}

// The key of a row with an argument.
inline std::string key(const char* name, int64_t argument) { return std::string(name) + "/" + std::to_string(argument); }

template <class F>
double timeRounds(benchmark::State& state, F round) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) round();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
           double(state.iterations());
}

template <class Peer>
void runPeer(benchmark::State& state, const std::string& key, Peer peer) {
    peerTimes()[key] = timeRounds(state, peer);
}

template <class Ours, class Peer>
void runOurs(benchmark::State& state, const std::string& key, Ours ours, Peer peer) {
    const double oursTime = timeRounds(state, ours);
    double peerTime;
    const auto known = peerTimes().find(key);
    if (known != peerTimes().end()) {
        peerTime = known->second;
    } else {
        const int64_t rounds = int64_t(state.iterations());
        const auto start = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < rounds; ++i) peer();
        peerTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(rounds);
    }
    state.counters["ratio"] = oursTime > 0 ? peerTime / oursTime : 0;
}

}  // namespace benchratio
