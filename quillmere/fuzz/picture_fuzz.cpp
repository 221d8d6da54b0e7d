// The picture readers (JPEG with its EXIF orientation, PNG; in memory also the documents' JNG) on
// mutated files.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/Picture.h"

namespace {

// The run's scratch file, removed when the run ends.
const std::string& scratch() {
    static const struct SScratch {
        std::string path;
        ~SScratch() { unlink(path.c_str()); }
    } file{[] {
        char name[] = "/tmp/quillmere_picture_fuzz_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        return std::string(name);
    }()};
    return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    FILE* file = std::fopen(scratch().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        for (int minHeight : {1, 64}) {
            quillmere::core::Picture picture = quillmere::core::decodePicture(scratch(), minHeight);
            if (picture.pixels.size() != size_t(picture.width) * picture.height * 4) __builtin_trap();
        }
    } catch (const std::exception&) {
    }
    try {
        quillmere::core::Picture picture = quillmere::core::decodePictureBytes(data, size);
        if (picture.pixels.size() != size_t(picture.width) * picture.height * 4) __builtin_trap();
    } catch (const std::exception&) {
    }
    return 0;
}
