// One quality scale for every movie of a Blu-ray disc, so that all streams fit into the space left,
// and each movie's video bitrate from it.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Object.h"

namespace brm::filesystem {

class IBitrateCalculator : public virtual vesk::IBase {
public:
    // Bits per second.
    virtual int64_t getVideoBitrate(int32_t index) = 0;
    // 0 at the lowest scale, 1 at full quality.
    virtual double getQuality() = 0;
    // Video plus the PCM sound and the packet overhead, bits per second.
    virtual int64_t getTotalBitrate(int32_t index) = 0;
};

}  // namespace brm::filesystem

namespace brm::filesystem::bluray {

class CBitrateCalculator : public vesk::CObject, public virtual IBitrateCalculator {
public:
    // The PAL flag and the heights take part in no result.
    static vesk::P<CBitrateCalculator> create(uint64_t capacity, bool pal, int32_t targetWidth, int32_t targetHeight,
                                              int32_t count, const int32_t* widths, const int32_t* heights,
                                              const double* durations);
    CBitrateCalculator(int64_t capacity, int32_t targetWidth);

    int64_t getVideoBitrate(int32_t index) override;
    double getQuality() override;
    int64_t getTotalBitrate(int32_t index) override;
    // The bytes the streams need: per movie (video / 8 + 202500) × duration.
    int64_t getNeededSpace();

    // Bytes per second at full quality of a picture width's class.
    static int64_t classRate(int32_t width);

private:
    struct SEntry {
        int32_t width;
        double duration;
        int64_t audioBytes;
        int64_t overheadBytes;
    };
    long double searchScale() const;

    int64_t m_capacity;
    int32_t m_targetWidth;
    std::vector<SEntry> m_entries;
};

}  // namespace brm::filesystem::bluray
