// Reads any text as the disc engine's DVD job; a job read twice gives the same clips and chapters.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "dvd/Author.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    quillmere::dvd::Job job, again;
    try {
        job = quillmere::dvd::parseJob(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    again = quillmere::dvd::parseJob(text);
    if (job.clips.size() != again.clips.size() || job.pal != again.pal || job.wide != again.wide) std::abort();
    for (size_t i = 0; i < job.clips.size(); ++i)
        if (job.clips[i].id != again.clips[i].id || job.clips[i].chapters != again.clips[i].chapters) std::abort();
    for (const auto& clip : job.clips)
        for (double t : clip.chapters)
            if (!(t >= 0)) std::abort();
    return 0;
}
