// Opening a project in the editor, from the start of the program to its window's title naming the
// project, for 3 photos, for 2,000 (4000x3000 JPEGs, a crossfade between each two) and for the 2,000 with
// 200 songs on the music track, in the same rounds. Counters, medians of the rounds: "small_s", "large_s"
// and "songs_s" the three times; "beyond_s" and "songs_beyond_s" each large one less the small one (the
// goal is 1.5 s at most); "large_peak_mb" the program's peak memory at the large title (400 at most),
// "large_mb_later" its memory 5 s after. FRAMELOOM_BENCH_PHOTOS and FRAMELOOM_BENCH_SONGS set the larger
// counts. With FRAMELOOM_BENCH_BASELINE set, the same for that program ("baseline_*"), run in each round
// right after ours.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "vesk_bench_ratio.h"

namespace {

const std::string kFolder = BENCH_FOLDER;

int envInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

bool run(const std::string& command) {
    if (std::system(command.c_str()) == 0) return true;
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    return false;
}

// The two projects, once.
bool haveProjects() {
    static const bool made = [] {
        const std::string photos = std::to_string(envInt("FRAMELOOM_BENCH_PHOTOS", 2000));
        const std::string songs = std::to_string(envInt("FRAMELOOM_BENCH_SONGS", 200));
        const std::string script = "python3 '" + std::string(BENCH_PROJECT_SCRIPT) + "' '" + kFolder;
        return run(script + "/large' --count=" + photos) &&
               run(script + "/songs' --count=" + photos + " --songs=" + songs) &&
               run(script + "/small' --count=3");
    }();
    return made;
}

bool titleShown(const std::string& name) {
    FILE* pipe = ::popen(("xdotool search --name '" + name + "' 2>/dev/null").c_str(), "r");
    if (!pipe) return false;
    char line[64];
    const bool found = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    return found;
}

// Kilobytes of one line of /proc/PID/status.
double statusKb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1);
    return 0;
}

struct SOpened {
    double seconds = -1;
    double peakMb = 0;
    double laterMb = 0;
};

// One start of the program on the project, in a home of its own, ended once measured.
SOpened openOnce(const std::string& program, const std::string& project, bool waitLater) {
    SOpened result;
    char pattern[] = "/tmp/bench_open_large.XXXXXX";
    if (!::mkdtemp(pattern)) return result;
    const std::string home = pattern;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(program.c_str(), program.c_str(), "-open", project.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid < 0) return result;
    const std::string name = std::filesystem::path(project).filename().string();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
        if (titleShown(name)) {
            result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            result.peakMb = statusKb(pid, "VmHWM") / 1024;
            break;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (result.seconds >= 0 && waitLater) {
        std::this_thread::sleep_for(std::chrono::seconds(5));
        result.laterMb = statusKb(pid, "VmRSS") / 1024;
    }
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) break;
        if (i == 499) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}

void OpenLargeProject(benchmark::State& state) {
    if (!haveProjects()) return state.SkipWithError("the projects could not be made");
    const char* baseline = std::getenv("FRAMELOOM_BENCH_BASELINE");
    std::vector<std::string> programs{FRAMELOOM_BIN};
    if (baseline && *baseline) programs.push_back(baseline);
    std::map<std::string, std::vector<double>> values;
    for (auto _ : state) {
        for (size_t p = 0; p < programs.size(); ++p) {
            const std::string prefix = p == 0 ? "" : "baseline_";
            const SOpened small = openOnce(programs[p], kFolder + "/small/large.flmprj", false);
            const SOpened large = openOnce(programs[p], kFolder + "/large/large.flmprj", true);
            const SOpened songs = openOnce(programs[p], kFolder + "/songs/large.flmprj", false);
            if (small.seconds < 0 || large.seconds < 0 || songs.seconds < 0)
                return state.SkipWithError("no title within 120 s");
            values[prefix + "small_s"].push_back(small.seconds);
            values[prefix + "large_s"].push_back(large.seconds);
            values[prefix + "songs_s"].push_back(songs.seconds);
            values[prefix + "beyond_s"].push_back(large.seconds - small.seconds);
            values[prefix + "songs_beyond_s"].push_back(songs.seconds - small.seconds);
            values[prefix + "large_peak_mb"].push_back(large.peakMb);
            values[prefix + "large_mb_later"].push_back(large.laterMb);
        }
    }
    for (const auto& [name, rounds] : values) state.counters[name] = benchratio::median(rounds);
}

}  // namespace

BENCHMARK(OpenLargeProject)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
