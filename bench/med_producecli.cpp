// The whole job from the command line beside its peers, on the speed show with MP3 music under it:
//  - FfmpegWholeJob: ffmpeg's zoompan + xfade graph into libx264 veryfast CRF 23 (3 B-frames) and AAC;
//  - X264Floor: libx264 alone with the same settings on the show's raw frames, made beforehand;
//  - FrameloomProduce: frameloom -produce OUT -description SHOW, the produce command's route.
// Counters of our row, from the medians of the rounds: "vs_ffmpeg" is ffmpeg's time over ours (above 1:
// we are faster), "vs_floor" our time over the floor's (the goal is 1.1 at most), "size_vs_ffmpeg" our
// file's size over ffmpeg's, "peak_rss_MB" the highest sum of the resident memory of the job's processes (the
// program and its slaves, sampled every 50 ms; the goal is 1,000 MB at most). RoundRobin runs the three in turn
// (--benchmark_filter=RoundRobin for that alone),
// and with them the floor at our file's own x264 settings (read from the settings x264 writes into the
// stream, so that both encode alike), and once our frames at CRF 23 beside ffmpeg's file.
// FixedCost is the command line's cost besides the frames: one photo of 4000x3000 with a pan-and-zoom move
// as a show of 1 s and of 3 s, each run whole, and the line through both taken at 0 frames ("fixed_s": the
// start up to the first frame and the end after the last; the goal is 0.5 s at most), beside ffmpeg's own
// (the same photo looped into libx264 veryfast CRF 23 with AAC silence, "ffmpeg_fixed_s"). FRAMELOOM_BENCH_BIN
// runs another build's frameloom in our place. BitsAtEqualSsim sets the default file's bits against libx264's
// at the same SSIM on our own frames (below).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vesk_bench_ratio.h"

extern char** environ;

namespace {

const std::string kFolder = BENCH_FOLDER;
std::string g_ffmpegJob, g_floorJob, g_ours;

int envInt(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

std::string envText(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// A short home for the program (the encoder slave's pipe lives under it, and socket paths are short), removed
// when the bench ends; empty when it could not be made.
std::string scratchHome(const char* name) {
    struct SHomes {
        std::vector<std::string> made;
        ~SHomes() {
            std::error_code ignored;
            for (const std::string& home : made) std::filesystem::remove_all(home, ignored);
        }
    };
    static SHomes homes;
    std::string pattern = "/tmp/" + std::string(name) + ".XXXXXX";
    if (!::mkdtemp(pattern.data())) return {};
    homes.made.push_back(pattern);
    return pattern;
}

bool run(const std::string& command) {
    if (std::system(command.c_str()) == 0) return true;
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    return false;
}

std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processes below this one, by walking the parents of /proc's entries.
std::vector<int> descendants() {
    std::map<int, std::vector<int>> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", std::filesystem::directory_options::skip_permission_denied)) {
        const std::string name = entry.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = readFile(entry.path() / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        int parent = 0;
        char state = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2) children[parent].push_back(std::stoi(name));
    }
    std::vector<int> found, todo{int(::getpid())};
    while (!todo.empty()) {
        const int pid = todo.back();
        todo.pop_back();
        for (int child : children[pid]) found.push_back(child), todo.push_back(child);
    }
    return found;
}

// What the descendants of this process used while a job ran: the highest sum of their resident bytes, and
// the CPU seconds of each program by its name (from the last sample of each process, every 50 ms). Of the
// encoder slaves the one that ran more than four threads is "x264" (the sound's slave runs two).
struct SJobUse {
    double peakBytes = 0;
    std::map<std::string, double> cpuSeconds;
};

template <class Job>
SJobUse useOfDescendants(Job job) {
    std::atomic<bool> done{false};
    SJobUse use;
    std::map<int, std::pair<std::string, double>> last;  // pid: name, CPU seconds
    std::map<int, int> threads;                           // pid: the most threads seen
    const double tick = double(::sysconf(_SC_CLK_TCK));
    std::thread sampler([&] {
        while (!done) {
            double sum = 0;
            for (int pid : descendants()) {
                const std::string folder = "/proc/" + std::to_string(pid);
                std::istringstream status(readFile(folder + "/status"));
                for (std::string line; std::getline(status, line);)
                    if (line.rfind("VmRSS:", 0) == 0) sum += std::atof(line.c_str() + 6) * 1024;
                const std::string stat = readFile(folder + "/stat");
                const size_t open = stat.find('('), close = stat.rfind(')');
                if (open == std::string::npos || close == std::string::npos) continue;
                std::istringstream fields(stat.substr(close + 2));
                std::string field;
                unsigned long long user = 0, system = 0;
                for (int i = 3; i <= 20 && fields >> field; ++i) {
                    if (i == 14) user = std::stoull(field);
                    if (i == 15) system = std::stoull(field);
                    if (i == 20) threads[pid] = std::max(threads[pid], std::stoi(field));
                }
                last[pid] = {stat.substr(open + 1, close - open - 1), double(user + system) / tick};
            }
            use.peakBytes = std::max(use.peakBytes, sum);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    job();
    done = true;
    sampler.join();
    for (const auto& [pid, seen] : last)
        use.cpuSeconds[seen.first == "kmf2_slave" && threads[pid] > 4 ? "x264" : seen.first] += seen.second;
    return use;
}

// The CPU seconds of the children this process has waited for so far.
double childCpuSeconds() {
    struct rusage use {};
    ::getrusage(RUSAGE_CHILDREN, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

double loadAverage() {
    return std::atof(readFile("/proc/loadavg").c_str());
}

// The show, its music, the three commands and the raw frames of the floor; once.
bool haveJobs() {
    static const bool made = [] {
        const int photos = envInt("FRAMELOOM_BENCH_PHOTOS", 20);
        const double length = photos * 5.0 + (photos - 1) * 1.0;
        std::error_code ignored;
        std::filesystem::create_directories(kFolder, ignored);
        if (!run("python3 '" + std::string(BENCH_SHOW_SCRIPT) + "' '" + kFolder + "' --count=" +
                 std::to_string(photos) + " --ffmpeg > '" + kFolder + "/ffmpeg.sh'"))
            return false;
        const std::string music = kFolder + "/music.mp3";
        if (!run("ffmpeg -v error -nostdin -y -f lavfi -i anoisesrc=color=pink:seed=7:amplitude=0.3:d=" +
                 std::to_string(length) + ":sample_rate=44100 -ac 2 -c:a libmp3lame -b:a 192k '" + music + "'"))
            return false;
        // The music under the whole show, as the editor writes a music item.
        std::string show = readFile(kFolder + "/show.xml");
        const size_t at = show.find("<audiotracklist");
        if (at == std::string::npos) return false;
        show = show.substr(0, at) + "<audiotracklist id=\"a\" duration=\"" + std::to_string(length) +
               "\"><track duration=\"" + std::to_string(length) +
               "\" start=\"0\" index=\"0\" enabled=\"1\"><audio duration=\"" + std::to_string(length) +
               "\" starttime=\"0\" volumefactor=\"1\" fade-in=\"1\" fade-out=\"1\" src=\"file://" + music +
               "\"/></track></audiotracklist></infile>";
        std::ofstream(kFolder + "/show-music.xml") << show;
        std::string graph = readFile(kFolder + "/ffmpeg.sh");
        const size_t sink = graph.rfind("-f null -");
        if (sink == std::string::npos) return false;
        const std::string x264 = " -c:v libx264 -preset veryfast -crf 23 -bf 3 -pix_fmt yuv420p ";
        const size_t filters = graph.find("-filter_complex");
        if (filters == std::string::npos || filters > sink) return false;
        g_ffmpegJob = graph.substr(0, filters) + "-i '" + music + "' " + graph.substr(filters, sink - filters) +
                      "-map " + std::to_string(photos) + ":a" + x264 + "-c:a aac -b:a 192k -shortest -y '" + kFolder +
                      "/ffmpeg.mp4'";
        // The floor encodes the frames our engine draws for the show (its probe's), made once.
        const std::string raw = kFolder + "/our-frames.yuv";
        if (!std::filesystem::exists(raw) &&
            !run("'" + std::string(PROBE_BIN) + "' '" + kFolder + "/show.xml' --size 1920x1080 --fps 25/1 --raw - 2>/dev/null | "
                 "ffmpeg -v error -nostdin -f rawvideo -pix_fmt bgra -s 1920x1080 -r 25 -i - -pix_fmt yuv420p -f rawvideo -y '" +
                 raw + ".part' && mv '" + raw + ".part' '" + raw + "'"))
            return false;
        g_floorJob = "ffmpeg -v error -nostdin -f rawvideo -pix_fmt yuv420p -s 1920x1080 -r 25 -i '" + raw + "'" +
                     x264 + "-f null -";
        const std::string home = scratchHome("bench_produce_cli");
        if (home.empty()) return false;
        g_ours = "HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/.config' XDG_CACHE_HOME='" + home +
                 "/.cache' XDG_DATA_HOME='" + home + "/.local/share' '" + envText("FRAMELOOM_BENCH_BIN", FRAMELOOM_BIN) +
                 "' -produce '" + kFolder + "/ours.mp4' -description '" + kFolder + "/show-music.xml' -quality " +
                 envText("FRAMELOOM_BENCH_QUALITY", "0.75") + " > '" + kFolder + "/ours.log' 2>&1";
        return true;
    }();
    return made;
}

void FfmpegWholeJob(benchmark::State& state) {
    if (!haveJobs()) return state.SkipWithError("the show could not be made");
    benchratio::runPeer(state, "ffmpeg", [] { run(g_ffmpegJob); });
}

void X264Floor(benchmark::State& state) {
    if (!haveJobs()) return state.SkipWithError("the show could not be made");
    benchratio::runPeer(state, "floor", [] { run(g_floorJob); });
}

void FrameloomProduce(benchmark::State& state) {
    if (!haveJobs()) return state.SkipWithError("the show could not be made");
    std::vector<double> peaks;
    const std::vector<double> rounds =
        benchratio::roundTimes(state, [&] { peaks.push_back(useOfDescendants([] { run(g_ours); }).peakBytes); });
    const double ours = benchratio::median(rounds);
    state.counters["peak_rss_MB"] = benchratio::median(peaks) / (1024.0 * 1024.0);
    const auto& peers = benchratio::peerRounds();
    if (peers.count("ffmpeg") && ours > 0) state.counters["vs_ffmpeg"] = benchratio::median(peers.at("ffmpeg")) / ours;
    if (peers.count("floor")) state.counters["vs_floor"] = ours / benchratio::median(peers.at("floor"));
    std::error_code failed;
    const auto ourSize = std::filesystem::file_size(kFolder + "/ours.mp4", failed);
    const auto theirSize = failed ? 0 : std::filesystem::file_size(kFolder + "/ffmpeg.mp4", failed);
    if (!failed && theirSize > 0) state.counters["size_vs_ffmpeg"] = double(ourSize) / double(theirSize);
}

// The fixed-cost shows and their commands; once.
struct SFixedJobs {
    std::string ours[2], ffmpeg[2];
};
const double kFixedLengths[2] = {1.0, 3.0};

const SFixedJobs* fixedJobs() {
    static const std::unique_ptr<SFixedJobs> jobs = []() -> std::unique_ptr<SFixedJobs> {
        const std::string folder = kFolder + "/fixed";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        const std::string photo = folder + "/photo.jpg";
        if (!std::filesystem::exists(photo) &&
            !run("ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=s=4000x3000:r=1:d=1 -frames:v 1 -q:v 3 '" + photo + "'"))
            return nullptr;
        const std::string home = scratchHome("bench_produce_fixed");
        if (home.empty()) return nullptr;
        const std::string program = envText("FRAMELOOM_BENCH_BIN", FRAMELOOM_BIN);
        auto jobs = std::make_unique<SFixedJobs>();
        for (int i = 0; i < 2; ++i) {
            const std::string d = std::to_string(kFixedLengths[i]), name = folder + "/show" + std::to_string(i);
            std::ofstream(name + ".xml")
                << "<infile id=\"fixed\"><videotracklist id=\"v\" duration=\"" << d << "\"><track start=\"0\" duration=\""
                << d << "\" index=\"-100000\" enabled=\"1\"><filter duration=\"" << d
                << "\" src=\"kenburns/transition_kenburns.m3danim\"><uri name=\"first\" value=\"file://" << photo
                << "\"/><string name=\"color\" value=\"#000000\"/><float name=\"startx\" value=\"0\"/><float name=\"starty\" "
                   "value=\"0\"/><float name=\"startz\" value=\"0\"/><float name=\"endx\" value=\"0.1\"/><float name=\"endy\" "
                   "value=\"0.1\"/><float name=\"endz\" value=\"0.2\"/></filter></track></videotracklist></infile>";
            jobs->ours[i] = "HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/.config' XDG_CACHE_HOME='" + home +
                            "/.cache' XDG_DATA_HOME='" + home + "/.local/share' '" + program + "' -produce '" + name +
                            ".mp4' -description '" + name + ".xml' > '" + name + ".log' 2>&1";
            jobs->ffmpeg[i] = "ffmpeg -v error -nostdin -loop 1 -framerate 25 -i '" + photo +
                              "' -f lavfi -i anullsrc=r=48000:cl=stereo -t " + d +
                              " -vf scale=1920:1080,format=yuv420p -c:v libx264 -preset veryfast -crf 23 -c:a aac -y '" +
                              name + "-ffmpeg.mp4'";
        }
        return jobs;
    }();
    return jobs.get();
}

// Each round runs both lengths of ours and of ffmpeg's in turn; a round's fixed cost is the line through its
// two times at 0 frames.
void FixedCost(benchmark::State& state) {
    const SFixedJobs* jobs = fixedJobs();
    if (!jobs) return state.SkipWithError("the fixed-cost shows could not be made");
    std::vector<double> ours, theirs, short_;
    auto seconds = [](const std::string& command) {
        const auto start = std::chrono::steady_clock::now();
        if (!run(command)) return -1.0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto atZero = [](double a, double b) { return a - (b - a) * kFixedLengths[0] / (kFixedLengths[1] - kFixedLengths[0]); };
    for (auto _ : state) {
        const double o1 = seconds(jobs->ours[0]), o3 = seconds(jobs->ours[1]);
        const double f1 = seconds(jobs->ffmpeg[0]), f3 = seconds(jobs->ffmpeg[1]);
        if (o1 < 0 || o3 < 0 || f1 < 0 || f3 < 0) return state.SkipWithError("a fixed-cost run failed");
        ours.push_back(atZero(o1, o3));
        theirs.push_back(atZero(f1, f3));
        short_.push_back(o1);
    }
    const double o = benchratio::median(ours), f = benchratio::median(theirs);
    state.counters["fixed_s"] = o;
    state.counters["ffmpeg_fixed_s"] = f;
    state.counters["show_1s_s"] = benchratio::median(short_);
    if (o > 0) state.counters["vs_ffmpeg"] = f / o;
}

// The SSIM of a movie's pictures against our own frames of the show (the engine's, through its probe).
double ssimAgainstOurFrames(const std::string& movie) {
    const std::string text = output("'" + std::string(PROBE_BIN) + "' '" + kFolder +
                                    "/show.xml' --size 1920x1080 --fps 25/1 --raw - 2>/dev/null | ffmpeg -nostdin -i '" +
                                    movie + "' -f rawvideo -pix_fmt bgra -s 1920x1080 -r 25 -i - -lavfi "
                                    "\"[0:v]format=yuv420p[a];[1:v]format=yuv420p[b];[a][b]ssim\" -an -f null - 2>&1");
    const size_t at = text.rfind(" All:");
    return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 5);
}

long videoBitRate(const std::string& path);

// Bits at equal quality: the produce command's default file (no -quality) beside libx264 veryfast with 3
// B-frames at CRF 8 to 23 on the same frames of ours, each scored by its SSIM against those frames; the
// CRF ladder's bits at our file's SSIM come from the line between the two rungs around it (log bits over
// SSIM). "bits_vs_crf_at_equal_ssim" is our bits over those (the goal is 1.0 at most). Bits and SSIM do not
// vary between rounds: one round is the row.
void BitsAtEqualSsim(benchmark::State& state) {
    std::error_code absent;
    std::filesystem::create_directories(kFolder, absent);
    if (!std::filesystem::exists(kFolder + "/show.xml") &&
        !run("python3 '" + std::string(BENCH_SHOW_SCRIPT) + "' '" + kFolder + "' --count=" +
             std::to_string(envInt("FRAMELOOM_BENCH_PHOTOS", 20)) + " > /dev/null"))
        return state.SkipWithError("the show could not be made");
    const std::string ours = kFolder + "/ours-default.mp4";
    const std::string produce = "HOME='" + kFolder + "/home-default' '" +
                                envText("FRAMELOOM_BENCH_BIN", FRAMELOOM_BIN) + "' -produce '" + ours +
                                "' -description '" + kFolder + "/show.xml' > '" + kFolder + "/ours-default.log' 2>&1";
    std::vector<std::pair<double, double>> ladder;  // SSIM, bits per second
    double ourSsim = 0, ourBits = 0;
    for (auto _ : state) {
        std::error_code ignored;
        std::filesystem::create_directories(kFolder + "/home-default", ignored);
        if (!run(produce)) return state.SkipWithError("the produce command failed");
        ourSsim = ssimAgainstOurFrames(ours);
        ourBits = double(videoBitRate(ours));
        ladder.clear();
        for (int crf : {8, 11, 14, 17, 20, 23}) {
            const std::string movie = kFolder + "/crf" + std::to_string(crf) + ".mp4";
            if (!run("'" + std::string(PROBE_BIN) + "' '" + kFolder + "/show.xml' --size 1920x1080 --fps 25/1 --raw - "
                     "2>/dev/null | ffmpeg -v error -nostdin -f rawvideo -pix_fmt bgra -s 1920x1080 -r 25 -i - -c:v libx264 "
                     "-preset veryfast -crf " + std::to_string(crf) + " -bf 3 -pix_fmt yuv420p -y '" + movie + "'"))
                return state.SkipWithError("a CRF rung failed");
            ladder.emplace_back(ssimAgainstOurFrames(movie), double(videoBitRate(movie)));
            std::fprintf(stderr, "CRF %d: SSIM %.5f at %.0f kbit/s\n", crf, ladder.back().first, ladder.back().second / 1000);
        }
    }
    state.counters["ours_ssim"] = ourSsim;
    state.counters["ours_kbit_s"] = ourBits / 1000;
    std::sort(ladder.begin(), ladder.end());
    for (size_t i = 1; i < ladder.size(); ++i) {
        const auto [s0, b0] = ladder[i - 1];
        const auto [s1, b1] = ladder[i];
        if (ourSsim < s0 || ourSsim > s1 || s1 <= s0 || b0 <= 0 || b1 <= 0) continue;
        const double bits = std::exp(std::log(b0) + (std::log(b1) - std::log(b0)) * (ourSsim - s0) / (s1 - s0));
        state.counters["crf_kbit_s_at_equal_ssim"] = bits / 1000;
        if (bits > 0) state.counters["bits_vs_crf_at_equal_ssim"] = ourBits / bits;
        return;
    }
    std::fprintf(stderr, "our SSIM %.5f lies outside the CRF ladder's %.5f to %.5f\n", ourSsim,
                 ladder.empty() ? 0.0 : ladder.front().first, ladder.empty() ? 0.0 : ladder.back().first);
}

// The options text x264 writes into its first picture ("cabac=1 ref=1 ... bitrate=9000 ..."), empty without.
std::string x264Options(const std::string& path) {
    const std::string bytes = readFile(path);
    const size_t at = bytes.find("options: ");
    if (at == std::string::npos) return {};
    const size_t end = bytes.find('\0', at);
    return bytes.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9);
}

std::string x264Option(const std::string& options, const std::string& name) {
    const std::string key = " " + name + "=";
    const size_t at = (" " + options).find(key);
    if (at == std::string::npos) return {};
    const size_t from = at + key.size() - 1, end = options.find(' ', from);
    return options.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The floor with our file's x264 settings: its rate control, bit rate, VBV, key interval, B-frames and threads on the
// same preset, into a file whose settings are compared with ours. Empty when ours cannot be read.
std::string floorAtSettings(const std::string& options) {
    const std::string bitrate = x264Option(options, "bitrate"), keyint = x264Option(options, "keyint");
    const std::string bframes = x264Option(options, "bframes"), maxrate = x264Option(options, "vbv_maxrate");
    const std::string bufsize = x264Option(options, "vbv_bufsize"), rc = x264Option(options, "rc");
    std::string settings = " -c:v libx264 -preset veryfast";
    if (rc == "crf") settings += " -crf " + x264Option(options, "crf");
    else if (!bitrate.empty()) settings += " -b:v " + bitrate + "k";
    else return {};
    if (!maxrate.empty() && maxrate != "0") settings += " -maxrate " + maxrate + "k";
    if (!bufsize.empty() && bufsize != "0") settings += " -bufsize " + bufsize + "k";
    if (!keyint.empty()) settings += " -g " + keyint;
    if (!bframes.empty()) settings += " -bf " + bframes;
    const std::string threads = x264Option(options, "threads");
    if (!threads.empty()) settings += " -threads " + threads;
    return "ffmpeg -v error -nostdin -f rawvideo -pix_fmt yuv420p -s 1920x1080 -r 25 -i '" + kFolder + "/our-frames.yuv'" +
           settings + " -pix_fmt yuv420p -y '" + kFolder + "/floor-ours.mp4'";
}

long videoBitRate(const std::string& path) {
    return std::atol(output("ffprobe -v error -select_streams v -show_entries stream=bit_rate -of csv=p=0 '" + path + "'").c_str());
}

// The three jobs in turn, round after round, so that a changing load falls on all three alike; the counters
// are the medians of each job's rounds ("ffmpeg_s", "floor_s", "ours_s") and the same ratios as above.
void RoundRobin(benchmark::State& state) {
    if (!haveJobs()) return state.SkipWithError("the show could not be made");
    std::vector<double> ffmpeg, floor, ours;
    auto timed = [](std::vector<double>& rounds, const std::string& command) {
        const auto start = std::chrono::steady_clock::now();
        run(command);
        rounds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
    // Our produce profile is driven by bit rate with a VBV, not CRF 23: the floor again with our file's own
    // settings is the floor of the same encoding.
    std::vector<double> floorAtOurs;
    std::string atOurs, ourOptions;
    for (auto _ : state) {
        timed(ffmpeg, g_ffmpegJob);
        timed(floor, g_floorJob);
        timed(ours, g_ours);
        if (atOurs.empty()) {
            ourOptions = x264Options(kFolder + "/ours.mp4");
            atOurs = floorAtSettings(ourOptions);
        }
        if (!atOurs.empty()) timed(floorAtOurs, atOurs);
    }
    const double f = benchratio::median(ffmpeg), x = benchratio::median(floor), o = benchratio::median(ours);
    const double r = benchratio::median(floorAtOurs);
    state.counters["ffmpeg_s"] = f;
    state.counters["floor_s"] = x;
    state.counters["ours_s"] = o;
    if (o > 0) state.counters["vs_ffmpeg"] = f / o;
    if (x > 0) state.counters["vs_floor"] = o / x;
    if (r > 0) {
        state.counters["floor_at_our_settings_s"] = r;
        state.counters["vs_floor_at_our_settings"] = o / r;
        // 1 when x264 was given the same settings both times (its options text alike, word for word).
        const std::string floorOptions = x264Options(kFolder + "/floor-ours.mp4");
        state.counters["same_settings"] = !ourOptions.empty() && floorOptions == ourOptions;
        if (floorOptions != ourOptions)
            std::fprintf(stderr, "x264 settings differ:\n ours:  %s\n floor: %s\n", ourOptions.c_str(), floorOptions.c_str());
    }
    // Bits: our frames (the engine's, through its probe) and ffmpeg's, each into libx264 veryfast CRF 23.
    const std::string crf = " -c:v libx264 -preset veryfast -crf 23 -bf 3 -pix_fmt yuv420p ";
    if (run("'" + std::string(PROBE_BIN) + "' '" + kFolder + "/show.xml' --size 1920x1080 --fps 25/1 --raw - 2>/dev/null | "
            "ffmpeg -v error -nostdin -f rawvideo -pix_fmt bgra -s 1920x1080 -r 25 -i -" + crf + "-y '" + kFolder +
            "/ours-crf23.mp4'")) {
        const long ourBits = videoBitRate(kFolder + "/ours-crf23.mp4"), theirBits = videoBitRate(kFolder + "/ffmpeg.mp4");
        if (ourBits > 0 && theirBits > 0) {
            state.counters["crf23_ours_kbit_s"] = double(ourBits) / 1000;
            state.counters["crf23_ffmpeg_kbit_s"] = double(theirBits) / 1000;
            state.counters["crf23_size_vs_ffmpeg"] = double(ourBits) / double(theirBits);
        }
    }
}

// Ours and the floor at our file's own settings in pairs (a round is one of each, each first in every other
// round), so that a load beside the bench falls on both alike (FRAMELOOM_BENCH_BIN times another build): "ours_s", "floor_s" and "vs_floor" (the goal is 1.1 at most on
// a quiet machine, 1.25 beside a build or a CPU load), "load" the median of the one-minute load average at
// the start of each pair, and the CPU per frame of our renderer ("render_cpu_ms_per_frame", the renderer
// slave mge_slv_kmf2 and the program), of our x264 ("x264_cpu_ms_per_frame", the video's encoder slave), of
// our sound's encoder slave ("sound_cpu_ms_per_frame") and of the floor's ffmpeg ("floor_cpu_ms_per_frame").
// A CPU load on every core for as long as it lives: stress-ng --cpu N in a process group of its own, or, without
// stress-ng, as many busy threads of this process. "load_by" names which.
class CCpuLoad {
public:
    CCpuLoad() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const std::string workers = std::to_string(cores);
        char* argv[] = {const_cast<char*>("stress-ng"), const_cast<char*>("--cpu"), const_cast<char*>(workers.c_str()),
                        const_cast<char*>("--quiet"), nullptr};
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        ::posix_spawnattr_setpgroup(&attributes, 0);
        if (::posix_spawnp(&m_pid, "stress-ng", nullptr, &attributes, argv, environ) != 0) m_pid = -1;
        ::posix_spawnattr_destroy(&attributes);
        // Its workers need a moment to start; one that refused its arguments has ended by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        int status = 0;
        if (m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid) m_pid = -1;
        if (m_pid <= 0)
            for (unsigned i = 0; i < cores; ++i)
                m_spinners.emplace_back([this] {
                    volatile uint64_t sink = 0;
                    while (!m_stop.load(std::memory_order_relaxed)) sink = sink * 6364136223846793005u + 1;
                });
    }
    ~CCpuLoad() {
        m_stop = true;
        for (std::thread& spinner : m_spinners) spinner.join();
        if (m_pid > 0) {
            ::kill(-m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool stressNg() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_spinners;
};

void pairsAtOurSettings(benchmark::State& state, bool loaded) {
    if (!haveJobs()) return state.SkipWithError("the show could not be made");
    const std::string atOurs = [] {
        if (!std::filesystem::exists(kFolder + "/ours.mp4")) run(g_ours);
        return floorAtSettings(x264Options(kFolder + "/ours.mp4"));
    }();
    if (atOurs.empty()) return state.SkipWithError("our file's x264 settings cannot be read");
    const int photos = envInt("FRAMELOOM_BENCH_PHOTOS", 20);
    const double frames = (photos * 5.0 + (photos - 1) * 1.0) * 25;
    std::vector<double> ours, floor, loads, render, x264, sound, floorCpu;
    auto seconds = [](auto job) {
        const auto start = std::chrono::steady_clock::now();
        job();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    bool oursFirst = true;
    std::unique_ptr<CCpuLoad> load;
    if (loaded) {
        load = std::make_unique<CCpuLoad>();
        state.SetLabel(load->stressNg() ? "beside stress-ng --cpu " + std::to_string(std::thread::hardware_concurrency())
                                        : "beside busy threads, one a core");
    }
    for (auto _ : state) {
        loads.push_back(loadAverage());
        auto runOurs = [&] {
            SJobUse use;
            ours.push_back(seconds([&] { use = useOfDescendants([] { run(g_ours); }); }));
            render.push_back((use.cpuSeconds["mge_slv_kmf2"] + use.cpuSeconds["frameloom"]) / frames * 1000);
            x264.push_back(use.cpuSeconds["x264"] / frames * 1000);
            sound.push_back(use.cpuSeconds["kmf2_slave"] / frames * 1000);
        };
        auto runFloor = [&] {
            const double before = childCpuSeconds();
            floor.push_back(seconds([&] { run(atOurs); }));
            floorCpu.push_back((childCpuSeconds() - before) / frames * 1000);
        };
        // Each goes first in every other pair.
        if (oursFirst) runOurs(), runFloor();
        else runFloor(), runOurs();
        oursFirst = !oursFirst;
        std::fprintf(stderr, "pair: ours %.2f s, floor %.2f s, load %.1f\n", ours.back(), floor.back(), loads.back());
    }
    const double o = benchratio::median(ours), f = benchratio::median(floor);
    state.counters["ours_s"] = o;
    state.counters["floor_s"] = f;
    if (f > 0) state.counters["vs_floor"] = o / f;
    state.counters["load"] = benchratio::median(loads);
    state.counters["render_cpu_ms_per_frame"] = benchratio::median(render);
    state.counters["x264_cpu_ms_per_frame"] = benchratio::median(x264);
    state.counters["sound_cpu_ms_per_frame"] = benchratio::median(sound);
    state.counters["floor_cpu_ms_per_frame"] = benchratio::median(floorCpu);
    const std::string ourOptions = x264Options(kFolder + "/ours.mp4"), floorOptions = x264Options(kFolder + "/floor-ours.mp4");
    state.counters["same_settings"] = !ourOptions.empty() && floorOptions == ourOptions;
    if (floorOptions != ourOptions)
        std::fprintf(stderr, "x264 settings differ:\n ours:  %s\n floor: %s\n", ourOptions.c_str(), floorOptions.c_str());
}

void PairsAtOurSettings(benchmark::State& state) { pairsAtOurSettings(state, false); }

// The same pairs beside a CPU load on every core that the bench starts and ends itself (the goal is 1.25 at most).
void PairsAtOurSettingsLoaded(benchmark::State& state) { pairsAtOurSettings(state, true); }

}  // namespace

BENCHMARK(PairsAtOurSettings)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PairsAtOurSettingsLoaded)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(RoundRobin)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(FixedCost)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BitsAtEqualSsim)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(FfmpegWholeJob)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(X264Floor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(FrameloomProduce)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
