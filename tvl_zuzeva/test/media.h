// Test helpers: a temporary folder, running tools without a shell, files.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Runs command-line tools and moves test data through files in a temporary folder. makeWav builds
// an ffmpeg command for run, which starts the child with this process's environment and waits for
// it to exit. readSamples decodes the bytes that readBytes loads. A TempDir must outlive the use
// of its paths, as its destructor deletes the folder.
extern char** environ;

namespace zuzeva_test {

inline int run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // The pointers borrow from args, which outlives the child's start.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Both output streams are discarded, so the return value is the only sign of failure.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // Looks the tool up in PATH; args must hold at least the tool's name.
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    // A child ended by a signal gives -1, like one that could not start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TempDir {
    TempDir()
    {
        std::string t = (std::filesystem::temp_directory_path() / "zuzeva-XXXXXX").string();
        // mkdtemp fills in the X's in place; on failure path stays empty and the destructor
        // removes nothing.
        if (mkdtemp(t.data())) path = t;
    }
    ~TempDir()
    {
        // With an error code remove_all reports failures without throwing from the destructor.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

inline std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<int16_t> readSamples(const std::string& path)
{
    auto b = readBytes(path);
    std::vector<int16_t> s(b.size() / 2);
    // Low byte first: 0x34 0x12 becomes 0x1234. An odd last byte is dropped.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(b[2 * i] | (b[2 * i + 1] << 8));
    return s;
}

// Pink noise (nothing repeats, so decoded pieces are found in one place only).
inline bool makeWav(const std::string& out, int rate, int channels, double seconds)
{
    return run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                "anoisesrc=color=pink:seed=11:amplitude=0.4:duration=" + std::to_string(seconds) +
                    ":sample_rate=" + std::to_string(rate),
                "-ac", std::to_string(channels), "-y", out}) == 0;
}

inline std::u16string widen(const std::string& s)
{
    return std::u16string(s.begin(), s.end());  // test paths are ASCII
}

}  // namespace zuzeva_test
