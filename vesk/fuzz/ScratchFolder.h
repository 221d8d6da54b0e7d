// The one scratch folder of a fuzz run whose inputs become files, removed when the run ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vesk::fuzz {

// "<temp>/<name>_XXXXXX", made on the first call; never destroyed before the run's end removes it.
inline const std::filesystem::path& scratchFolder(const char* name) {
    static const std::filesystem::path* made = [name] {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
        if (!mkdtemp(pattern.data())) std::abort();
        auto* path = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*made, ignored);
        });
        return path;
    }();
    return *made;
}

}  // namespace vesk::fuzz
