// The one scratch file of a fuzz run that reads its inputs from a path, removed when the run ends.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace quillmere::fuzz {

// The input written to the run's scratch file ("<temp>/<name>_XXXXXX"); false when it cannot be written.
inline bool writeScratch(const char* name, const uint8_t* data, size_t size, std::string& path) {
    static const struct SScratch {
        std::string path;
        ~SScratch() { unlink(path.c_str()); }
    } file{[name] {
        std::error_code noTemp;
        std::string pattern = (std::filesystem::temp_directory_path(noTemp) / (std::string(name) + "_XXXXXX")).string();
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) close(fd);
        return pattern;
    }()};
    path = file.path;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fwrite(data, 1, size, out);
    return std::fclose(out) == 0;
}

}  // namespace quillmere::fuzz
