/*
 * Names audio formats and host APIs, and does the sample arithmetic for gain and level readings.
 * applyGain and readVolumeInfo both pick a signed integer type from the format's bytes per sample
 * and hand the raw block to a template for that width.
 */
#include "vesk/media/Audio.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "vesk/StringFormat.h"

namespace vesk::media {

String CAudioFormat::toString() const {
    return (CStringFormat(String(u"Sample Rate: %d Channel: %d Bits: %d")) % m_sampleRate % m_channelCount %
            m_bitsPerSample)
        .toString();
}

String getHostApiKindName(int32_t kind) {
    switch (kind) {
        case kHostApiMME: return String(u"MMSystem");
        case kHostApiDirectSound: return String(u"DirectShow");
        case kHostApiWASAPI: return String(u"WASAPI");
        case kHostApiALSA: return String(u"ALSA");
        case kHostApiOSS: return String(u"OSS");
        case kHostApiJACK: return String(u"JACK");
        default: return String(u"UNKNOWN");
    }
}

namespace {

// Samples are read and written with memcpy: blocks from the platform need not be aligned.
template <class T>
void scale(uint8_t* data, int32_t count, double factor) {
    constexpr double lo = double(std::numeric_limits<T>::min());
    constexpr double hi = double(std::numeric_limits<T>::max());
    for (int32_t i = 0; i < count; ++i) {
        T sample;
        std::memcpy(&sample, data + size_t(i) * sizeof(T), sizeof(T));
        // Truncation makes -3 at factor 0.5, which is -1.5, end as -1.
        double product = std::trunc(double(sample) * factor);
        // Wrapping a loud product into the low bits would turn it into noise; it is clipped instead.
        if (product < lo) product = lo;
        // A 16-bit sample of 30000 at factor 2 gives 60000 and is stored as 32767.
        if (product > hi) product = hi;
        // NaN fails both comparisons above, and casting it to an integer is undefined. An infinite
        // factor on a zero sample produces one.
        if (std::isnan(product)) product = 0;
        sample = T(product);
        std::memcpy(data + size_t(i) * sizeof(T), &sample, sizeof(T));
    }
}

template <class T>
double level(const uint8_t* frame, int32_t index) {
    T sample;
    std::memcpy(&sample, frame + size_t(index) * sizeof(T), sizeof(T));
    return std::fabs(double(sample) / double(std::numeric_limits<T>::max()));
}

}  // namespace

// length is in bytes; the division turns it into samples of all channels together, so each channel
// gets the same factor. A trailing part of a sample stays as it is: 5 bytes of 16-bit audio are 2
// samples and 1 untouched byte.
void applyGain(void* data, int32_t length, const CAudioFormat& format, double factor) {
    if (!data || length <= 0) return;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    switch (format.getBytesPerSample()) {
        case 1: scale<int8_t>(bytes, length, factor); break;
        case 2: scale<int16_t>(bytes, length / 2, factor); break;
        case 4: scale<int32_t>(bytes, length / 4, factor); break;
        default: break;
    }
}

P<CVolumeInfo> readVolumeInfo(const void* frame, const CAudioFormat& format) {
    int32_t channels = format.getChannelCount();
    if (channels > 2) return nullptr;
    double left = 0, right = 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(frame);
    // A null frame, a channel count below 1 or a width without a case leaves the levels at 0, and
    // the caller still gets an object.
    if (bytes && channels > 0) {
        switch (format.getBytesPerSample()) {
            case 1:
                left = level<int8_t>(bytes, 0);
                if (channels > 1) right = level<int8_t>(bytes, 1);
                break;
            case 2:
                left = level<int16_t>(bytes, 0);
                if (channels > 1) right = level<int16_t>(bytes, 1);
                break;
            case 4:
                left = level<int32_t>(bytes, 0);
                if (channels > 1) right = level<int32_t>(bytes, 1);
                break;
            default: break;
        }
    }
    if (channels == 1) right = left;
    return create<CVolumeInfo>(left, right);
}

}  // namespace vesk::media
