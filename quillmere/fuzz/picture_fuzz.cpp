// The picture readers (JPEG with its EXIF orientation, PNG; in memory also the documents' JNG) on
// mutated files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ScratchFile.h"
#include "core/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    std::string scratch;
    // When the scratch file cannot be written, the in-memory decode is skipped as well.
    if (!quillmere::fuzz::writeScratch("quillmere_picture_fuzz", data, size, scratch)) return 0;
    try {
        // Both heights share one try, so an exception for 1 skips 64.
        for (int minHeight : {1, 64}) {
            quillmere::core::Picture picture = quillmere::core::decodePicture(scratch, minHeight);
            // Four bytes per pixel without row padding: 64 by 48 must give 12288.
            if (picture.pixels.size() != size_t(picture.width) * picture.height * 4) __builtin_trap();
        }
    } catch (const std::exception&) {
    }
    // A try of its own, so bytes the file reader threw on still reach the in-memory one.
    try {
        quillmere::core::Picture picture = quillmere::core::decodePictureBytes(data, size);
        if (picture.pixels.size() != size_t(picture.width) * picture.height * 4) __builtin_trap();
    } catch (const std::exception&) {
    }
    return 0;
}
