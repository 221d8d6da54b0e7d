// What the picture loader tests share: pictures written by ffmpeg, ffmpeg's own decoding of them,
// streams over bytes and row access to decoded images.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/Stream.h"
#include "vesk/URI.h"
#include "vesk/gui/RGBAImage.h"

extern char** environ;

namespace codectest {

using Bytes = std::vector<uint8_t>;

// A private folder for one run of a test program (mkdtemp makes it 0700), removed when the program ends.
inline const std::string& scratchDir() {
    struct SScratch {
        std::string path;
        ~SScratch() {
            std::error_code ignored;
            if (path != "/tmp") std::filesystem::remove_all(path, ignored);
        }
    };
    static const SScratch dir{[] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-codecs-XXXXXX").string();
        const char* made = mkdtemp(pattern.data());
        return std::string(made ? made : "/tmp");
    }()};
    return dir.path;
}

// Runs a program with an argument vector (no shell); true when it exits with 0.
inline bool run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::string path(const std::string& name) { return scratchDir() + "/" + name; }

// ffmpeg writes one picture from a lavfi source; extra arguments go before the output name.
inline bool ffmpegWrite(const std::string& source, const std::vector<std::string>& extra, const std::string& out) {
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(out);
    return run(args);
}

// ffmpeg's decoding of the first picture of a file as raw pixels of pixFmt.
inline Bytes ffmpegDecode(const std::string& in, const std::string& pixFmt) {
    const std::string out = in + "." + pixFmt + ".raw";
    if (!run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", in, "-frames:v", "1", "-f", "rawvideo",
              "-pix_fmt", pixFmt, out}))
        return {};
    return readFile(out);
}

// A seekable in-memory stream over the bytes, with a URI whose name carries the extension.
inline vesk::P<vesk::CMemoryIOStream> memoryStream(const Bytes& bytes, const char* uriText = nullptr) {
    auto block = vesk::create<vesk::CMemoryBlock>(int32_t(bytes.size()), bytes.data());
    vesk::P<vesk::IURI> uri;
    if (uriText) uri = vesk::create<vesk::CURI>(vesk::String(uriText));
    return vesk::create<vesk::CMemoryIOStream>(block, uri.get());
}

// A stream that can only be read forward.
class CForwardStream : public vesk::CObject, public virtual vesk::IInStream {
public:
    explicit CForwardStream(Bytes bytes, const char* uriText = nullptr) : m_bytes(std::move(bytes)) {
        if (uriText) m_uri = vesk::create<vesk::CURI>(vesk::String(uriText));
    }
    int64_t getPosition() override { return int64_t(m_pos); }
    int64_t getSize() override { return int64_t(m_bytes.size()); }
    bool isClosed() override { return false; }
    void close() override {}
    vesk::P<vesk::IURI> getURI() override { return m_uri; }
    void readFully(void* buffer, int32_t count) override {
        if (size_t(count) > m_bytes.size() - m_pos) throw vesk::CEndOfStreamError(m_uri.get());
        read(buffer, count);
    }
    int32_t read(void* buffer, int32_t count) override {
        const size_t n = std::min(size_t(count), m_bytes.size() - m_pos);
        if (n) std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return int32_t(n);
    }
    int32_t readSome(void* buffer, int32_t count) override { return read(buffer, count); }
    void skipFully(int32_t count) override {
        Bytes tmp(static_cast<size_t>(count), 0);
        readFully(tmp.data(), count);
    }
    int32_t skip(int32_t count) override {
        const size_t n = std::min(size_t(count), m_bytes.size() - m_pos);
        m_pos += n;
        return int32_t(n);
    }
    int32_t skipSome(int32_t count) override { return skip(count); }
    bool isEndOfStream() override { return m_pos >= m_bytes.size(); }

private:
    Bytes m_bytes;
    size_t m_pos = 0;
    vesk::P<vesk::IURI> m_uri;
};

// The image's pixels, rows packed, bytes per pixel as its format says.
inline Bytes pixelsOf(const vesk::gui::IRGBAImage& image) {
    const auto size = image.getSize();
    const int bpp = (image.getRGBAPixelFormat()->getBitsPerPixel() + 7) / 8;
    Bytes out;
    for (int y = 0; y < size.height; ++y) {
        const uint8_t* row = image.getFirstRow() + int64_t(y) * image.getStride();
        out.insert(out.end(), row, row + size_t(size.width) * size_t(bpp));
    }
    return out;
}

// The largest difference between two equally long byte runs; 256 for different lengths.
inline int maxDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

}  // namespace codectest
