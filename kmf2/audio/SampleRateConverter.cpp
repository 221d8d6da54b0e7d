/*
 * Turns blocks of interleaved PCM with 1 to 4 bytes per sample into time-stamped chunks of 16-bit
 * samples at another rate and channel count. convert() brings the samples to 16 bits, applies the
 * mixing rule that findChannelConverter() picks, resamples the target channels through
 * libswresample, and lets resampledChunk() pack and stamp the result. The resampler opens with the
 * first whole frame and keeps its history between calls, so blocks must arrive in stream order. At
 * the end the caller repeats flush() until it returns null.
 */
#include "kmf2/audio/SampleRateConverter.h"

#include <cmath>
#include <cstring>
#include <string>

#include "vesk/Exception.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace kmf2::samplerateconverter {

namespace {

[[noreturn]] void fail(const std::string& text) { throw vesk::CError(vesk::String::fromStdString(text)); }

// √2/2, computed once for the whole process.
double halfRootTwo() {
    static const double value = std::sqrt(2.0) * 0.5;
    return value;
}

// Scales by about 0.7071 and drops the fraction toward zero: 1000 gives 707 and -1000 gives -707.
// The factor is below one, so the cast back cannot overflow.
int16_t att(int16_t y) { return int16_t(double(y) * halfRootTwo()); }

// The per-frame loop of a converter whose rule maps one frame of S inputs to T outputs.
template <int S, int T, class Rule>
void runRule(int32_t frames, const uint8_t* const* source, int32_t stride, int16_t* const* target, Rule rule) {
    const uint8_t* in[S];
    int16_t* out[T];
    for (int c = 0; c < S; ++c) in[c] = source[c];
    for (int c = 0; c < T; ++c) out[c] = target[c];
    for (int32_t i = 0; i < frames; ++i) {
        int16_t a[S];
        int16_t b[T];
        // stride is the byte distance between frames of one channel, and memcpy allows any
        // alignment of the source. The whole frame is read into a before the rule runs and all of
        // b is written after it, so a rule must set each of its T outputs.
        for (int c = 0; c < S; ++c) std::memcpy(&a[c], in[c] + ptrdiff_t(i) * stride, sizeof(int16_t));
        rule(a, b);
        for (int c = 0; c < T; ++c) out[c][i] = b[c];
    }
}

}  // namespace

// in[] and out[] are one frame's samples of the source and target channels.
#define KMF2_CHANNEL_CONVERTER(Name, S, T, configuration, ...)                                                    \
    class CSampleRateConverter::Name : public CSampleRateConverter::CChannelConverter {                           \
    public:                                                                                                       \
        Name() : CChannelConverter(S, T, configuration) {}                                                        \
        void convert(int32_t frames, const uint8_t* const* source, int32_t stride, int16_t* const* target) override { \
            runRule<S, T>(frames, source, stride, target, [](const int16_t* in, int16_t* out) { __VA_ARGS__; });   \
        }                                                                                                         \
    };

// Each entry makes a nested class from a source count, a target count, a configuration number and
// a rule for one frame. Configuration -1 marks the rule used when no other fits exactly. Rules
// that fold more than two channels nest mix() calls, and since mix() bends and truncates at each
// step, changing the nesting can change the samples. A new class must also be added to
// m_converters in the constructor to be found.
KMF2_CHANNEL_CONVERTER(CMonoToMonoConverter, 1, 1, -1, out[0] = in[0])
KMF2_CHANNEL_CONVERTER(CMonoToStereoConverter, 1, 2, -1, out[0] = out[1] = in[0])
KMF2_CHANNEL_CONVERTER(CMonoTo3ChannelConverter, 1, 3, -1, out[0] = out[1] = 0; out[2] = in[0])
KMF2_CHANNEL_CONVERTER(CMonoTo6ChannelConverter, 1, 6, -1,
                       for (int c = 0; c < 6; ++c) out[c] = 0;
                       out[2] = in[0])
KMF2_CHANNEL_CONVERTER(CStereoToMonoConverter, 2, 1, -1, out[0] = mix(in[0], in[1]))
KMF2_CHANNEL_CONVERTER(CStereoToStereoConverter, 2, 2, -1, out[0] = in[0]; out[1] = in[1])
KMF2_CHANNEL_CONVERTER(CStereoTo3ChannelConverter, 2, 3, -1, out[0] = in[0]; out[1] = in[1]; out[2] = 0)
KMF2_CHANNEL_CONVERTER(CStereoTo6ChannelConverter, 2, 6, -1,
                       out[0] = in[0]; out[1] = in[1];
                       for (int c = 2; c < 6; ++c) out[c] = 0)
KMF2_CHANNEL_CONVERTER(C3ChannelToMonoConverter, 3, 1, -1, out[0] = mix(mix(in[2], in[0]), in[1]))
KMF2_CHANNEL_CONVERTER(C3ChannelToStereoConverter, 3, 2, -1,
                       out[0] = mix(att(in[2]), in[0]); out[1] = mix(att(in[2]), in[1]))
KMF2_CHANNEL_CONVERTER(C3ChannelTo3ChannelConverter, 3, 3, -1, out[0] = in[0]; out[1] = in[1]; out[2] = in[2])
KMF2_CHANNEL_CONVERTER(C3ChannelTo6ChannelConverterAcmod4, 3, 6, 4,
                       out[0] = in[0]; out[1] = in[1]; out[2] = out[3] = 0; out[4] = out[5] = in[2])
KMF2_CHANNEL_CONVERTER(C3ChannelTo6ChannelConverter, 3, 6, -1,
                       out[0] = in[0]; out[1] = in[1]; out[2] = in[2]; out[3] = out[4] = out[5] = 0)
KMF2_CHANNEL_CONVERTER(C4ChannelToStereoConverterAcmod5, 4, 2, 5,
                       out[0] = mix(mix(in[0], att(in[2])), att(in[3]));
                       out[1] = mix(mix(in[1], att(in[2])), att(in[3])))
KMF2_CHANNEL_CONVERTER(C4ChannelToStereoConverter, 4, 2, -1,
                       out[0] = mix(in[0], att(in[2])); out[1] = mix(in[1], att(in[3])))
KMF2_CHANNEL_CONVERTER(C4ChannelTo4ChannelConverter, 4, 4, -1, for (int c = 0; c < 4; ++c) out[c] = in[c])
KMF2_CHANNEL_CONVERTER(C4ChannelTo6ChannelConverterAcmod6, 4, 6, -1,
                       out[0] = in[0]; out[1] = in[1]; out[2] = out[3] = 0; out[4] = in[2]; out[5] = in[3])
KMF2_CHANNEL_CONVERTER(C4ChannelTo6ChannelConverter, 4, 6, 5,
                       out[0] = in[0]; out[1] = in[1]; out[2] = in[2]; out[3] = 0; out[4] = out[5] = in[3])
KMF2_CHANNEL_CONVERTER(C5ChannelToStereoConverter, 5, 2, -1,
                       out[0] = mix(mix(in[0], att(in[2])), att(in[3]));
                       out[1] = mix(mix(in[1], att(in[2])), att(in[4])))
KMF2_CHANNEL_CONVERTER(C5ChannelTo6Converter, 5, 6, -1,
                       out[0] = in[0]; out[1] = in[1]; out[2] = in[2]; out[3] = 0; out[4] = in[3]; out[5] = in[4])
KMF2_CHANNEL_CONVERTER(C6ChannelToMonoConverter, 6, 1, -1,
                       out[0] = mix(mix(mix(mix(in[2], in[0]), in[1]), in[3]), in[4]))
KMF2_CHANNEL_CONVERTER(C6ChannelToStereoConverter, 6, 2, -1,
                       out[0] = mix(mix(in[0], att(in[2])), att(in[4]));
                       out[1] = mix(mix(in[1], att(in[2])), att(in[5])))
KMF2_CHANNEL_CONVERTER(C6ChannelTo3ChannelConverter, 6, 3, -1,
                       out[0] = mix(in[0], att(in[3])); out[1] = mix(in[1], att(in[4])); out[2] = in[2])
KMF2_CHANNEL_CONVERTER(C6ChannelTo6ChannelConverter, 6, 6, -1, for (int c = 0; c < 6; ++c) out[c] = in[c])
KMF2_CHANNEL_CONVERTER(C8ChannelToStereoConverter, 8, 2, -1,
                       out[0] = mix(mix(in[0], att(in[2])), att(in[4]));
                       out[1] = mix(mix(in[1], att(in[2])), att(in[5])))
KMF2_CHANNEL_CONVERTER(C8ChannelTo6ChannelConverter, 8, 6, -1,
                       for (int c = 0; c < 6; ++c) out[c] = in[c];
                       out[4] = mix(out[4], att(in[6])); out[5] = mix(out[5], att(in[7])))

#undef KMF2_CHANNEL_CONVERTER

int16_t CSampleRateConverter::mix(int16_t x, int16_t y) {
    // Adds two samples without leaving the 16-bit range. For equal signs the product pulls the sum
    // back: 20000 and 20000 give 40000 - 12207 = 27793, and 32767 twice gives 32767 again. The
    // negative branch divides by 32768, so -32768 twice stays at -32768. Opposite signs cannot
    // overflow and are simply added. The product is at most 2^30 and fits in 32 bits.
    const int32_t a = x, b = y;
    if (a < 0 && b < 0) return int16_t(a + b + (a * b) / 32768);
    if (a > 0 && b > 0) return int16_t(a + b - (a * b) / 32767);
    return int16_t(a + b);
}

// Checks rates, channel counts and target size before building the rules. The resampler is not
// open yet, so a throw here leaves none to free. The source sample size is checked in convert()
// instead.
CSampleRateConverter::CSampleRateConverter(int32_t sourceRate, int32_t sourceChannels, int32_t sourceBytesPerSample,
                                           int32_t targetRate, int32_t targetChannels, int32_t targetBytesPerSample,
                                           vesk::IMemoryManager* memory, bool planar)
    : m_memory(vesk::P<vesk::IMemoryManager>::share(memory)),
      m_sourceRate(sourceRate),
      m_sourceChannels(sourceChannels),
      m_sourceBytesPerSample(sourceBytesPerSample),
      m_targetRate(targetRate),
      m_targetChannels(targetChannels),
      m_targetBytesPerSample(targetBytesPerSample),
      m_planar(planar) {
    // A zero rate would divide the time stamps by zero; wider or narrower output has no caller.
    if (sourceRate <= 0 || targetRate <= 0)
        fail("CSampleRateConverter: sample rate should be above zero, not " + std::to_string(sourceRate) + " -> " +
             std::to_string(targetRate));
    // The resampler's filter grows with the ratio of the rates: a header's 2 GHz costs minutes and gigabytes
    // before the first sample, for sound nobody can hear.
    if (sourceRate > kMaxRate || targetRate > kMaxRate)
        fail("CSampleRateConverter: sample rate should be at most " + std::to_string(kMaxRate) + " Hz, not " +
             std::to_string(sourceRate) + " -> " + std::to_string(targetRate));
    if (sourceChannels == 0) fail("CSampleRateConverter: source channel count should not be zero");
    if (sourceChannels < 1 || sourceChannels > 8 || targetChannels < 1 || targetChannels > 8)
        fail("CSampleRateConverter: channel count should be 1 to 8, not " + std::to_string(sourceChannels) + " -> " +
             std::to_string(targetChannels));
    if (targetBytesPerSample != 2)
        fail("CSampleRateConverter: target sample size should be 2 bytes, not " +
             std::to_string(targetBytesPerSample));
    // Without a manager from the caller the converter makes its own, so the later getBlock() calls
    // need no null check.
    if (!m_memory) m_memory = vesk::create<vesk::CMemoryManager>(30, true);

    // One instance of each rule, kept for the converter's lifetime. Some pairs within 1 to 8 have
    // no rule: 7 -> 2 passes the constructor and fails at the first convert() that holds a whole
    // frame.
    m_converters = {
        vesk::create<CMonoToMonoConverter>(),
        vesk::create<CMonoToStereoConverter>(),
        vesk::create<CMonoTo3ChannelConverter>(),
        vesk::create<CMonoTo6ChannelConverter>(),
        vesk::create<CStereoToMonoConverter>(),
        vesk::create<CStereoToStereoConverter>(),
        vesk::create<CStereoTo3ChannelConverter>(),
        vesk::create<CStereoTo6ChannelConverter>(),
        vesk::create<C3ChannelToMonoConverter>(),
        vesk::create<C3ChannelToStereoConverter>(),
        vesk::create<C3ChannelTo3ChannelConverter>(),
        vesk::create<C3ChannelTo6ChannelConverterAcmod4>(),
        vesk::create<C3ChannelTo6ChannelConverter>(),
        vesk::create<C4ChannelToStereoConverterAcmod5>(),
        vesk::create<C4ChannelToStereoConverter>(),
        vesk::create<C4ChannelTo4ChannelConverter>(),
        vesk::create<C4ChannelTo6ChannelConverterAcmod6>(),
        vesk::create<C4ChannelTo6ChannelConverter>(),
        vesk::create<C5ChannelToStereoConverter>(),
        vesk::create<C5ChannelTo6Converter>(),
        vesk::create<C6ChannelToMonoConverter>(),
        vesk::create<C6ChannelToStereoConverter>(),
        vesk::create<C6ChannelTo3ChannelConverter>(),
        vesk::create<C6ChannelTo6ChannelConverter>(),
        vesk::create<C8ChannelToStereoConverter>(),
        vesk::create<C8ChannelTo6ChannelConverter>(),
    };
}

// swr_free() also accepts a pointer to a null context, which is the state before the first frame
// and after flush() has ended a stream.
CSampleRateConverter::~CSampleRateConverter() { swr_free(&m_resampler); }

// Restarts the output clock: the next chunk is stamped with seconds. Frames still held in the
// resampler are not dropped and will come out under the new time.
void CSampleRateConverter::setStartTime(double seconds) {
    m_startTime = seconds;
    m_startTimeSet = true;
    m_producedFrames = 0;
}

void CSampleRateConverter::openResampler() {
    // The same channel layout on both sides: the resampler only resamples, every channel on its own.
    AVChannelLayout layout;
    av_channel_layout_default(&layout, m_targetChannels);
    SwrContext* context = nullptr;
    int result = swr_alloc_set_opts2(&context, &layout, AV_SAMPLE_FMT_S16P, m_targetRate, &layout,
                                     AV_SAMPLE_FMT_S16P, m_sourceRate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    // Options have to be set between allocation and swr_init(), which builds the filter from them.
    // Each step runs only if the ones before it succeeded.
    if (result >= 0) result = av_opt_set_int(context, "filter_size", 16, 0);
    if (result >= 0) result = av_opt_set_int(context, "phase_shift", 10, 0);
    if (result >= 0) result = av_opt_set_int(context, "linear_interp", 0, 0);
    if (result >= 0) result = av_opt_set_double(context, "cutoff", 1.0, 0);
    if (result >= 0) result = swr_init(context);
    if (result < 0) {
        swr_free(&context);
        fail("CSampleRateConverter: could not open the resampler for " + std::to_string(m_sourceRate) + " -> " +
             std::to_string(m_targetRate));
    }
    // Stored only after everything succeeded, so after a failure m_resampler stays null and the
    // next convert() tries again.
    m_resampler = context;
}

void CSampleRateConverter::toShortSamples(const uint8_t* source, int32_t samples) {
    m_shortSamples.resize(size_t(samples));
    int16_t* out = m_shortSamples.data();
    switch (m_sourceBytesPerSample) {
    case 1:
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        for (int32_t i = 0; i < samples; ++i) out[i] = int16_t((int32_t(source[i]) - 128) * 256);
        break;
    case 2:
        std::memcpy(out, source, size_t(samples) * 2);
        break;
    default:
        // 24- and 32-bit samples keep their upper two bytes.
        for (int32_t i = 0; i < samples; ++i) {
            // Points at the last two bytes, the high ones in little-endian order: bytes 1 and 2 of
            // three, or 2 and 3 of four. A 24-bit 0x123456, stored as 56 34 12, gives 0x1234; the
            // lower byte is cut off, not rounded.
            const uint8_t* sample = source + ptrdiff_t(i) * m_sourceBytesPerSample + m_sourceBytesPerSample - 2;
            out[i] = int16_t(uint16_t(sample[0] | (sample[1] << 8)));
        }
        break;
    }
}

// Scans twice: first for the exact configuration, then for the pair's -1 rule, so an unfamiliar
// number falls back to the default instead of failing. The returned pointer stays owned by
// m_converters.
CSampleRateConverter::CChannelConverter* CSampleRateConverter::findChannelConverter(int32_t configuration) const {
    for (const auto& converter : m_converters)
        if (converter->getSourceChannels() == m_sourceChannels && converter->getTargetChannels() == m_targetChannels &&
            converter->getConfiguration() == configuration)
            return converter.get();
    for (const auto& converter : m_converters)
        if (converter->getSourceChannels() == m_sourceChannels && converter->getTargetChannels() == m_targetChannels &&
            converter->getConfiguration() == -1)
            return converter.get();
    fail("CSampleRateConverter: no suitable ChannelConversion found for " + std::to_string(m_sourceChannels) +
         " -> " + std::to_string(m_targetChannels));
}

void CSampleRateConverter::convertChannels(const uint8_t* source, int32_t size, int32_t configuration) {
    CChannelConverter* converter = findChannelConverter(configuration);
    // The divisions drop an incomplete last frame: 11 bytes of 16-bit stereo make 2 frames, and
    // the last 3 bytes are ignored.
    const int32_t frames = size / m_sourceChannels / m_sourceBytesPerSample;
    toShortSamples(source, frames * m_sourceChannels);
    m_channelBlocks.resize(size_t(m_targetChannels));
    std::vector<int16_t*> targets(static_cast<size_t>(m_targetChannels));
    for (int32_t c = 0; c < m_targetChannels; ++c) {
        // Never empty: a null input pointer would make the resampler flush.
        m_channelBlocks[size_t(c)].resize(size_t(frames) + 1);
        targets[size_t(c)] = m_channelBlocks[size_t(c)].data();
    }
    std::vector<const uint8_t*> sources(static_cast<size_t>(m_sourceChannels));
    const auto* base = reinterpret_cast<const uint8_t*>(m_shortSamples.data());
    // The samples are 16-bit by now, whatever the source size was, so channel c starts 2 * c bytes
    // in and frames lie 2 * m_sourceChannels apart. For six channels, channel 5 starts at byte 10
    // and the stride is 12.
    for (int32_t c = 0; c < m_sourceChannels; ++c) sources[size_t(c)] = base + c * 2;
    converter->convert(frames, sources.data(), m_sourceChannels * 2, targets.data());
}

vesk::P<audio::IAudioChunk> CSampleRateConverter::convert(const uint8_t* samples, int32_t size, int32_t configuration) {
    // The size is a divisor below, and the default branch of toShortSamples() takes two bytes from
    // the end of each sample, so the range has to be settled first.
    if (m_sourceBytesPerSample == 0) fail("CSampleRateConverter: source sample size should not be zero");
    if (m_sourceBytesPerSample < 1 || m_sourceBytesPerSample > 4)
        fail("CSampleRateConverter: could not convert samples to short SrcBytesPerSample " +
             std::to_string(m_sourceBytesPerSample));
    // Declared outside the branch so that the silent block lives until its samples have been
    // converted.
    vesk::P<vesk::IMemoryBlock> silence;
    if (!samples || size <= 0) {
        // A missing or empty block stands for one second of silence. 64-bit arithmetic keeps the
        // product exact for the check against the 32-bit size passed to getBlock().
        const int64_t second = int64_t(m_sourceRate) * m_sourceChannels * m_sourceBytesPerSample;
        if (second > INT32_MAX) fail("CSampleRateConverter: one second of silence is too large");
        silence = m_memory->getBlock(int32_t(second));
        silence->fill(0);
        // Unsigned 8-bit silence is 0x80, which toShortSamples() turns into 0.
        if (m_sourceBytesPerSample == 1) silence->fill(0x80);
        samples = silence->getData();
        size = silence->getSize();
    }
    const int32_t frames = size / m_sourceChannels / m_sourceBytesPerSample;
    // A block shorter than one frame holds no sample: nothing to resample, the stream goes on.
    if (frames == 0) return resampledChunk(0);
    convertChannels(samples, size, configuration);
    // Opened late: on the first whole frame, or again after flush() has ended a stream.
    if (!m_resampler) openResampler();

    m_resampled.resize(size_t(m_targetChannels));
    std::vector<uint8_t*> outputs(static_cast<size_t>(m_targetChannels));
    std::vector<const uint8_t*> inputs(static_cast<size_t>(m_targetChannels));
    for (int32_t c = 0; c < m_targetChannels; ++c) {
        m_resampled[size_t(c)].resize(kMaxOutputFrames);
        outputs[size_t(c)] = reinterpret_cast<uint8_t*>(m_resampled[size_t(c)].data());
        inputs[size_t(c)] = reinterpret_cast<const uint8_t*>(m_channelBlocks[size_t(c)].data());
    }
    // Returns frames per channel, perhaps none at first, since the filter needs frames ahead of
    // the one it computes. Output beyond kMaxOutputFrames stays inside the resampler for the next
    // convert() or flush().
    const int produced = swr_convert(m_resampler, outputs.data(), kMaxOutputFrames, inputs.data(), frames);
    if (produced < 0) fail("CSampleRateConverter: the resampler failed");
    return resampledChunk(produced);
}

vesk::P<audio::IAudioChunk> CSampleRateConverter::flush() {
    // No resampler means that no whole frame came in since the last stream ended, so nothing is
    // held back.
    if (!m_resampler) return nullptr;
    m_resampled.resize(size_t(m_targetChannels));
    std::vector<uint8_t*> outputs(static_cast<size_t>(m_targetChannels));
    for (int32_t c = 0; c < m_targetChannels; ++c) {
        m_resampled[size_t(c)].resize(kMaxOutputFrames);
        outputs[size_t(c)] = reinterpret_cast<uint8_t*>(m_resampled[size_t(c)].data());
    }
    // A null input asks the resampler to give out what it still holds.
    const int produced = swr_convert(m_resampler, outputs.data(), kMaxOutputFrames, nullptr, 0);
    if (produced < 0) fail("CSampleRateConverter: the resampler failed");
    // A full call may leave more; otherwise the stream is over and the next convert opens a new one.
    if (produced < kMaxOutputFrames) swr_free(&m_resampler);
    if (produced == 0) return nullptr;
    return resampledChunk(produced);
}

// Copies from m_resampled, which convert() or flush() must have filled with at least produced
// frames per channel.
vesk::P<audio::IAudioChunk> CSampleRateConverter::resampledChunk(int produced) {
    vesk::P<vesk::IMemoryBlock> block = m_memory->getBlock(produced * m_targetChannels * m_targetBytesPerSample);
    auto* out = reinterpret_cast<int16_t*>(block->getData());
    if (produced == 0) {
        // Nothing to copy, and m_resampled may not be sized yet.
    } else if (m_planar) {
        // Planar output lays whole channels one after another: three stereo frames become L0 L1 L2
        // R0 R1 R2, where the branches below give L0 R0 L1 R1 L2 R2.
        for (int32_t c = 0; c < m_targetChannels; ++c)
            std::memcpy(out + ptrdiff_t(c) * produced, m_resampled[size_t(c)].data(), size_t(produced) * 2);
    } else if (m_targetChannels == 2) {
        const int16_t* left = m_resampled[0].data();
        const int16_t* right = m_resampled[1].data();
        for (int i = 0; i < produced; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
    } else {
        for (int32_t c = 0; c < m_targetChannels; ++c) {
            const int16_t* channel = m_resampled[size_t(c)].data();
            for (int i = 0; i < produced; ++i) out[ptrdiff_t(i) * m_targetChannels + c] = channel[i];
        }
    }
    // The stamp belongs to the chunk's first frame, so it is taken before the count grows. With
    // 24000 frames already out at 48000 Hz and a start time of 10 it is 10.5. Dividing a running
    // count keeps rounding errors from adding up.
    double timestamp = double(m_producedFrames) / double(m_targetRate);
    if (m_startTimeSet) timestamp += m_startTime;
    // flush() does not reset this count, so a stream opened afterwards continues the same clock
    // until setStartTime() is called.
    m_producedFrames += uint32_t(produced);
    return vesk::create<audio::CAudioChunk>(timestamp, block.get());
}

}  // namespace kmf2::samplerateconverter
