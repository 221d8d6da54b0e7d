/*
 * Searches downwards from 1.0 in steps of 0.05 for the first quality scale at which the video,
 * sound and overhead of all movies together fit into the capacity. The factory fills the entries
 * once, and bitrate, quality and needed space are then derived from them. The scale isn't cached,
 * so each of these queries runs the search again.
 */
#include "brm/filesystem/bluray/BitrateCalculator.h"

#include <algorithm>
#include <limits>

namespace brm::filesystem::bluray {

namespace {

// These three are bytes per second, while kSoundAndOverheadBits is bits. 3739741 bytes are
// 29917928 bits.
constexpr int64_t kRate1080 = 3739741;
constexpr int64_t kRate720 = 2137749;
constexpr int64_t kRateSD = 856156;
// 8 × (192000 + 420): the PCM sound and the packet overhead in bits per second.
constexpr int64_t kSoundAndOverheadBits = 1539360;

// Converting a NaN or an out-of-range floating value to an integer is undefined in C++, so NaN
// becomes 0 and the rest is clamped.
int64_t truncated(long double value) {
    if (!(value == value)) return 0;
    if (value >= (long double)std::numeric_limits<int64_t>::max()) return std::numeric_limits<int64_t>::max();
    if (value <= (long double)std::numeric_limits<int64_t>::min()) return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

}  // namespace

vesk::P<CBitrateCalculator> CBitrateCalculator::create(uint64_t capacity, bool, int32_t targetWidth, int32_t,
                                                       int32_t count, const int32_t* widths, const int32_t*,
                                                       const double* durations) {
    // Without the clamp a capacity above the signed range would turn negative and nothing would
    // fit.
    const int64_t bytes = capacity > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                    : int64_t(capacity);
    vesk::P<CBitrateCalculator> calculator = vesk::create<CBitrateCalculator>(bytes, targetWidth);
    // With widths or durations null, the calculator stays without entries.
    for (int32_t i = 0; widths && durations && i < count; ++i) {
        const double duration = durations[i];
        // Sound and overhead don't depend on the scale, so they are computed once. A movie of 7200
        // seconds takes 1382400000 and 3024000 bytes.
        calculator->m_entries.push_back(
            {widths[i], duration, truncated(192000.0L * duration), truncated(420.0L * duration)});
    }
    return calculator;
}

CBitrateCalculator::CBitrateCalculator(int64_t capacity, int32_t targetWidth)
    : m_capacity(capacity), m_targetWidth(targetWidth) {}

// The bounds belong to the lower class: 1280 gets the 720 rate and 720 the SD rate.
int64_t CBitrateCalculator::classRate(int32_t width) {
    if (width > 1280) return kRate1080;
    if (width > 720) return kRate720;
    return kRateSD;
}

// Take one 1920-wide movie of 1000 seconds, a target width of 1920 and a capacity of 3800000000.
// Scale 1.0 needs 3932161000 bytes, 0.95 needs 3745173950, so the result is 0.95.
long double CBitrateCalculator::searchScale() const {
    const long double step = 0.05L;
    long double scale = 1.0L;
    for (;;) {
        int64_t remaining = m_capacity;
        for (const SEntry& entry : m_entries) {
            int64_t rate = classRate(entry.width);
            // A 1080 movie on a disc of at most 720 lines is budgeted as a 720 one.
            if (rate == kRate1080 && m_targetWidth <= 1280) rate = kRate720;
            remaining -= entry.audioBytes + entry.overheadBytes;
            remaining -= truncated((long double)entry.duration * (scale * (long double)rate));
            if (remaining < 0) break;
        }
        // An exact fit leaves 0 and counts as not fitting.
        if (remaining > 0) break;
        scale -= step;
        // Ends the search even if no scale fits. The result is then 0.1, so that value alone
        // doesn't prove that the streams fit.
        if (!(scale > step)) break;
    }
    return std::max(scale, 0.1L);
}

int64_t CBitrateCalculator::getVideoBitrate(int32_t index) {
    if (index < 0 || size_t(index) >= m_entries.size()) return 0;
    return truncated(searchScale() * (long double)classRate(m_entries[size_t(index)].width) * 8);
}

// Maps the scales 0.1 to 1.0 onto 0 to 1, so 0.55 gives 0.5.
double CBitrateCalculator::getQuality() { return std::max(0.0, double((searchScale() - 0.1L) / 0.9L)); }

int64_t CBitrateCalculator::getTotalBitrate(int32_t index) { return getVideoBitrate(index) + kSoundAndOverheadBits; }

// Dividing by 8 turns bits back into bytes. At scale 1.0 an SD movie of 100 seconds counts (856156
// + 202500) * 100 = 105865600.
int64_t CBitrateCalculator::getNeededSpace() {
    int64_t total = 0;
    for (int32_t i = 0; size_t(i) < m_entries.size(); ++i)
        total += truncated((long double)(getVideoBitrate(i) / 8 + 202500) * m_entries[size_t(i)].duration);
    return total;
}

}  // namespace brm::filesystem::bluray
