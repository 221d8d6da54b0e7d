// The ratio counter of the foundation's benchmarks: "ratio" is the peer's time per round over ours, so
// above 1 means vesk is the faster one. Both sides are medians of rounds timed in the same row: right after
// its own rounds a vesk row times as many rounds of its peer (fewer when they would take longer than its
// own), so the two meet under the same load whatever order the rows run in (interleaved repetitions run a
// vesk row before, between or after its peer's). The peer's own row still reports the peer's time and keeps
// its rounds for benches that read them.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

// The middle of the values (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + long(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2) return upper;
    return (*std::max_element(values.begin(), values.begin() + long(middle)) + upper) / 2;
}

// The seconds of every peer round so far, by the peer's key.
inline std::map<std::string, std::vector<double>>& peerRounds() {
    static std::map<std::string, std::vector<double>> rounds;
    return rounds;
}

// The key of a row with an argument.
inline std::string key(const char* name, int64_t argument) { return std::string(name) + "/" + std::to_string(argument); }

// The seconds of each round.
template <class F>
std::vector<double> roundTimes(benchmark::State& state, F round) {
    std::vector<double> seconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        round();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return seconds;
}

// The seconds of one call.
template <class F>
double roundSeconds(F round) {
    const auto start = std::chrono::steady_clock::now();
    round();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Peer>
void runPeer(benchmark::State& state, const std::string& key, Peer peer) {
    const std::vector<double> seconds = roundTimes(state, peer);
    std::vector<double>& all = peerRounds()[key];
    all.insert(all.end(), seconds.begin(), seconds.end());
}

template <class Ours, class Peer>
void runOurs(benchmark::State& state, const std::string& key, Ours ours, Peer peer) {
    (void)key;
    const std::vector<double> oursTimes = roundTimes(state, ours);
    double oursTotal = 0;
    for (double t : oursTimes) oursTotal += t;
    std::vector<double> peerTimes;
    double peerTotal = 0;
    while (peerTimes.size() < oursTimes.size() && (peerTimes.empty() || peerTotal < oursTotal)) {
        const auto start = std::chrono::steady_clock::now();
        peer();
        peerTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peerTotal += peerTimes.back();
    }
    const double oursTime = median(oursTimes);
    state.counters["ratio"] = oursTime > 0 ? median(peerTimes) / oursTime : 0;
    state.counters["peer_ms"] = median(peerTimes) * 1000;
}

// Rounds of ours and of the peer taken in turn, one each per iteration, so that both meet the same
// moments of a machine whose load changes from second to second; the counters as runOurs sets them.
template <class Ours, class Peer>
void runInTurn(benchmark::State& state, Ours ours, Peer peer) {
    std::vector<double> oursTimes, peerTimes;
    for (auto _ : state) {
        oursTimes.push_back(roundSeconds(ours));
        state.PauseTiming();
        peerTimes.push_back(roundSeconds(peer));
        state.ResumeTiming();
    }
    const double oursTime = median(oursTimes);
    state.counters["ratio"] = oursTime > 0 ? median(peerTimes) / oursTime : 0;
    state.counters["peer_ms"] = median(peerTimes) * 1000;
}

}  // namespace benchratio
