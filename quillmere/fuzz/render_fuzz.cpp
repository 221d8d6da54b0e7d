// One small frame and a block of sound of a mutated movie description: bad input is an error,
// never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Audio.h"
#include "core/Movie.h"
#include "core/Render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Device files would have the decoders read forever.
    if (text.find("/dev/") != std::string::npos || text.find("/proc/") != std::string::npos) return 0;
    try {
        quillmere::core::Movie movie = quillmere::core::parseMovie(text);
        quillmere::core::RenderSettings settings;
        settings.width = 48, settings.height = 27;
        settings.parNum = 1 + (size % 3), settings.parDen = 1;
        // Workers outliving the input would look like leaks.
        settings.prefetch = false;
        quillmere::core::Renderer renderer(movie, settings);
        std::vector<uint8_t> frame(48 * 27 * 4);
        const double duration = renderer.getDuration();
        const double t = duration > 0 && duration < 1e6 ? duration * double(size % 7) / 7 : 0.0;
        renderer.renderFrame(t, frame.data(), 48 * 4);
        quillmere::core::AudioMixer mixer(movie, 8000);
        std::vector<int16_t> sound(256 * 2);
        mixer.mix(int64_t(t * 8000), 256, sound.data());
    } catch (const std::exception&) {
    }
    return 0;
}
