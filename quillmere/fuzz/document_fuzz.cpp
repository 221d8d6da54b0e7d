// Graphic documents as the editor writes them, mutated: read and drawn small at two scales.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    try {
        auto doc = quillmere::core::GraphicDocument::parse(std::string(reinterpret_cast<const char*>(data), size));
        for (const double scale : {0.4, 3.0}) {
            auto picture = quillmere::core::renderDocument(*doc, 64, 36, scale, scale * 1.2, 0, 0);
            if (picture->pixels.size() != size_t(64) * 36 * 4) __builtin_trap();
            // Premultiplied: no channel above its alpha.
            for (size_t i = 0; i < picture->pixels.size(); i += 4)
                for (int c = 0; c < 3; ++c)
                    if (picture->pixels[i + c] > picture->pixels[i + 3]) __builtin_trap();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
