#pragma once
// A folder of the test program's own in the temporary folder ($TMPDIR or /tmp), made at the first call and removed with all it holds when
// the program ends ("/tmp" itself when none could be made, and then left alone).
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace quillmere::test {

inline const std::string& scratchFolder(const char* prefix) {
    static const struct SScratch {
        std::string path;
        ~SScratch() {
            std::error_code ignored;
            if (path != "/tmp") std::filesystem::remove_all(path, ignored);
        }
    } dir{[prefix] {
        std::string name = (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
        return std::string(mkdtemp(name.data()) ? name : "/tmp");
    }()};
    return dir.path;
}

}  // namespace quillmere::test
