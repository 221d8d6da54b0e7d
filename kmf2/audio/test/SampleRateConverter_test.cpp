// The sample-rate and channel converter: its rules frame by frame, its time stamps, and real sound
// through the resampler.
#include "kmf2/audio/SampleRateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>

#include "kmf2/audio/test/support.h"
#include "vesk/Exception.h"

using kmf2::samplerateconverter::CSampleRateConverter;
using namespace kmf2::audio::test;

namespace {



// The text of the error a call raises; empty when it raises none.
std::string errorOf(const std::function<void()>& call) {
    // Only vesk::CError is caught, so an exception of another kind leaves the helper and fails the
    // test that called it.
    try {
        call();
    } catch (const vesk::CError& error) {
        return error.getText().toStdString();
    }
    // An error whose text is empty would look like success here, so the tests compare with the
    // whole expected text.
    return {};
}

vesk::P<CSampleRateConverter> converter(int32_t sourceChannels, int32_t targetChannels, int32_t bytes = 2,
                                        int32_t sourceRate = 48000, int32_t targetRate = 48000, bool planar = false) {
    // The target sample size is fixed at 2 bytes, because samplesOf() reads the output as int16_t
    // values.
    return vesk::create<CSampleRateConverter>(sourceRate, sourceChannels, bytes, targetRate, targetChannels, 2,
                                              nullptr, planar);
}

// At one rate the resampler passes samples through, so the output is the channel rule's alone.
Frame oneFrame(int32_t sourceChannels, int32_t targetChannels, const Frame& in, int32_t configuration = -1) {
    // A new converter for each call keeps the resampler state and pending frames of one case out
    // of the next. The size is in bytes, two per sample.
    auto chunk = converter(sourceChannels, targetChannels)->convert(bytesOf(in), int32_t(in.size() * 2), configuration);
    return samplesOf(chunk->getSampleData(), chunk->getSampleSize());
}

// Independent reference forms of the mixing rules.
int16_t refMix(int16_t x, int16_t y) {
    // Values of the same sign are added and their scaled product is taken off, which keeps the
    // result in range; with opposite signs or a zero the plain sum already fits. For 20000 and
    // 20000 this is 40000 - 400000000 / 32767 = 40000 - 12207 = 27793. The divisors differ so that
    // 32767 with itself stays 32767 and -32768 with itself stays -32768.
    const int64_t a = x, b = y;
    int64_t r = a + b;
    if (a < 0 && b < 0) r += a * b / 32768;
    if (a > 0 && b > 0) r -= a * b / 32767;
    return int16_t(r);
}
// The factor is about 0.7071 and the fraction is cut towards zero: 3000 gives 2121.32 and so 2121.
int16_t refAtt(int16_t y) { return int16_t(std::trunc(y * (std::sqrt(2.0) / 2))); }

}  // namespace

// The rows check samples and error text together, with a fresh converter per row at a single rate.
// The second half keeps one converter over several blocks to check how its clock moves on.
TEST(SampleRateConverter, EdgeCases) {
    struct Case {
        const char* name;
        int32_t sourceChannels, targetChannels, bytes, configuration;
        std::vector<uint8_t> input;
        Frame expected;
        // Null when the row expects success. A row with an error text has an empty expected frame,
        // since out is never filled when convert() throws.
        const char* error;
    };
    auto le = [](std::initializer_list<int16_t> samples) {
        std::vector<uint8_t> bytes;
        for (int16_t s : samples) {
            bytes.push_back(uint8_t(s & 0xFF));
            // The low byte goes first whatever the host's byte order. The cast to unsigned comes
            // before the shift so that a negative value is split by its bits: -2 is 0xFFFE and
            // becomes FE FF.
            bytes.push_back(uint8_t((uint16_t(s) >> 8) & 0xFF));
        }
        return bytes;
    };
    // c2 is 2121 and c3 is 2828. In mode 5 the left output is refMix(1000, 2121) = 3057, mixed
    // again with 2828 to give 5622; without a mode the left side takes only c2 and stays at 3057.
    const int16_t c2 = refAtt(3000), c3 = refAtt(4000);
    const std::vector<Case> cases = {
        {"8-bit centre is 0", 1, 1, 1, -1, {0x80}, {0}, nullptr},
        {"8-bit top is 32512", 1, 1, 1, -1, {0xFF}, {32512}, nullptr},
        {"8-bit bottom", 1, 1, 1, -1, {0x00}, {-32768}, nullptr},
        {"24-bit keeps the upper bytes", 1, 1, 3, -1, {0x11, 0x34, 0x12}, {0x1234}, nullptr},
        {"32-bit keeps the upper bytes", 1, 1, 4, -1, {0x11, 0x22, 0xCC, 0xED}, {int16_t(0xEDCC)}, nullptr},
        {"4 channels, mode 5", 4, 2, 2, 5, le({1000, 2000, 3000, 4000}),
         {refMix(refMix(1000, c2), c3), refMix(refMix(2000, c2), c3)}, nullptr},
        {"4 channels, no mode", 4, 2, 2, -1, le({1000, 2000, 3000, 4000}),
         {refMix(1000, c2), refMix(2000, c3)}, nullptr},
        {"4 channels, mode 6", 4, 2, 2, 6, le({1000, 2000, 3000, 4000}),
         {refMix(1000, c2), refMix(2000, c3)}, nullptr},
        {"7 channels to stereo", 7, 2, 2, -1, le({1, 2, 3, 4, 5, 6, 7}), {},
         "CSampleRateConverter: no suitable ChannelConversion found for 7 -> 2"},
        {"mix of two positives", 2, 1, 2, -1, le({20000, 20000}), {27793}, nullptr},
        {"mix of two negatives", 2, 1, 2, -1, le({-20000, -20000}), {-27793}, nullptr},
        {"mix of opposites", 2, 1, 2, -1, le({20000, -20000}), {0}, nullptr},
        {"mix at full scale", 2, 1, 2, -1, le({32767, 32767}), {32767}, nullptr},
        {"mix at negative full scale", 2, 1, 2, -1, le({-32768, -32768}), {-32768}, nullptr},
        {"mono to 6 sounds on the third", 1, 6, 2, -1, le({12345}), {0, 0, 12345, 0, 0, 0}, nullptr},
        {"5-byte samples", 1, 1, 5, -1, {1, 2, 3, 4, 5}, {},
         "CSampleRateConverter: could not convert samples to short SrcBytesPerSample 5"},
        // Shorter than one frame: no sample, and nothing read or written past the block.
        {"6 channels of 24 bits, 5 bytes", 6, 2, 3, -1, {1, 2, 3, 4, 5}, {}, nullptr},
        {"stereo, 1 byte", 2, 2, 2, -1, {7}, {}, nullptr},
        {"8 channels of 32 bits to 6, 31 bytes", 8, 6, 4, -1, std::vector<uint8_t>(31, 9), {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto conv = converter(c.sourceChannels, c.targetChannels, c.bytes);
        Frame out;
        // The samples are copied out while the chunk is still held, because the chunk goes away at
        // the end of the lambda.
        const std::string error = errorOf([&] {
            auto chunk = conv->convert(c.input.data(), int32_t(c.input.size()), c.configuration);
            out = samplesOf(chunk->getSampleData(), chunk->getSampleSize());
        });
        EXPECT_EQ(error, c.error ? c.error : "");
        EXPECT_EQ(out, c.expected);
    }

    // Time stamps: produced frames over the target rate, restarted by setStartTime.
    auto conv = converter(2, 2, 2, 48000, 44100);
    // This is 4800 stereo frames, a tenth of a second, or 4410 frames at the target rate. The
    // resampler holds a few back, so the loop counts what really comes out instead of assuming
    // 4410.
    const Frame block(2 * 4800, 100);
    double expected = 0.0;
    uint64_t produced = 0;
    for (int i = 0; i < 4; ++i) {
        auto chunk = conv->convert(bytesOf(block), int32_t(block.size() * 2), -1);
        EXPECT_DOUBLE_EQ(chunk->getTimestamp(), expected) << "chunk " << i;
        // Four bytes make one stereo frame of 16-bit samples. The next stamp is worked out from
        // the running total, not by adding chunk lengths, so rounding does not pile up.
        produced += uint64_t(chunk->getSampleSize()) / 4;
        expected = double(produced) / 44100.0;
    }
    conv->setStartTime(10.0);
    auto first = conv->convert(bytesOf(block), int32_t(block.size() * 2), -1);
    EXPECT_DOUBLE_EQ(first->getTimestamp(), 10.0);
    auto second = conv->convert(bytesOf(block), int32_t(block.size() * 2), -1);
    // Setting the start time also restarts the frame count: only the frames of first are added to
    // 10.0, none from the four blocks before it.
    EXPECT_DOUBLE_EQ(second->getTimestamp(), 10.0 + double(first->getSampleSize() / 4) / 44100.0);
    EXPECT_EQ(conv->getChannelCount(), 2);
}

// Runs a single frame through each listed layout at equal rates and compares it with a rule
// written out by hand. The configuration selects between rules for the same channel counts, as for
// 3 -> 6, 4 -> 2 and 4 -> 6; -1 stands for no mode.
TEST(SampleRateConverter, EveryConverterFollowsItsRule) {
    using Rule = std::function<Frame(const Frame&)>;
    struct Case {
        int32_t source, target, configuration;
        // Takes one source frame and returns the whole target frame, so a wrong channel count in
        // the output fails as well.
        Rule rule;
    };
    const auto copy = [](const Frame& in) { return in; };
    const std::vector<Case> cases = {
        {1, 1, -1, copy},
        {1, 2, -1, [](const Frame& i) { return Frame{i[0], i[0]}; }},
        {1, 3, -1, [](const Frame& i) { return Frame{0, 0, i[0]}; }},
        {1, 6, -1, [](const Frame& i) { return Frame{0, 0, i[0], 0, 0, 0}; }},
        {2, 1, -1, [](const Frame& i) { return Frame{refMix(i[0], i[1])}; }},
        {2, 2, -1, copy},
        {2, 3, -1, [](const Frame& i) { return Frame{i[0], i[1], 0}; }},
        {2, 6, -1, [](const Frame& i) { return Frame{i[0], i[1], 0, 0, 0, 0}; }},
        {3, 1, -1, [](const Frame& i) { return Frame{refMix(refMix(i[2], i[0]), i[1])}; }},
        {3, 2, -1, [](const Frame& i) { return Frame{refMix(refAtt(i[2]), i[0]), refMix(refAtt(i[2]), i[1])}; }},
        {3, 3, -1, copy},
        {3, 6, 4, [](const Frame& i) { return Frame{i[0], i[1], 0, 0, i[2], i[2]}; }},
        {3, 6, -1, [](const Frame& i) { return Frame{i[0], i[1], i[2], 0, 0, 0}; }},
        {4, 2, 5,
         [](const Frame& i) {
             // The nesting order matters, because refMix() is not associative when signs differ:
             // 20000 with 20000 gives 27793 and then 7793 with -20000, while 20000 mixed with the
             // 0 from 20000 and -20000 stays 20000.
             return Frame{refMix(refMix(i[0], refAtt(i[2])), refAtt(i[3])),
                          refMix(refMix(i[1], refAtt(i[2])), refAtt(i[3]))};
         }},
        {4, 2, -1, [](const Frame& i) { return Frame{refMix(i[0], refAtt(i[2])), refMix(i[1], refAtt(i[3]))}; }},
        {4, 4, -1, copy},
        {4, 6, -1, [](const Frame& i) { return Frame{i[0], i[1], 0, 0, i[2], i[3]}; }},
        {4, 6, 5, [](const Frame& i) { return Frame{i[0], i[1], i[2], 0, i[3], i[3]}; }},
        {5, 2, -1,
         [](const Frame& i) {
             // The third channel goes to both sides at the lower level, while the fourth goes only
             // left and the fifth only right.
             return Frame{refMix(refMix(i[0], refAtt(i[2])), refAtt(i[3])),
                          refMix(refMix(i[1], refAtt(i[2])), refAtt(i[4]))};
         }},
        {5, 6, -1, [](const Frame& i) { return Frame{i[0], i[1], i[2], 0, i[3], i[4]}; }},
        {6, 1, -1,
         [](const Frame& i) { return Frame{refMix(refMix(refMix(refMix(i[2], i[0]), i[1]), i[3]), i[4])}; }},
        {6, 2, -1,
         [](const Frame& i) {
             // Index 3 is left out on purpose of the rule: it is the LFE channel, which the tone
             // test below also expects to be absent from stereo.
             return Frame{refMix(refMix(i[0], refAtt(i[2])), refAtt(i[4])),
                          refMix(refMix(i[1], refAtt(i[2])), refAtt(i[5]))};
         }},
        {6, 3, -1,
         [](const Frame& i) { return Frame{refMix(i[0], refAtt(i[3])), refMix(i[1], refAtt(i[4])), i[2]}; }},
        {6, 6, -1, copy},
        {8, 2, -1,
         [](const Frame& i) {
             return Frame{refMix(refMix(i[0], refAtt(i[2])), refAtt(i[4])),
                          refMix(refMix(i[1], refAtt(i[2])), refAtt(i[5]))};
         }},
        {8, 6, -1,
         [](const Frame& i) {
             // The last pair is lowered and folded into the pair before it. With the values below,
             // -30001 becomes -21213, and mixed with -19999 it gives -41212 + 12946 = -28266.
             return Frame{i[0], i[1], i[2], i[3], refMix(i[4], refAtt(i[6])), refMix(i[5], refAtt(i[7]))};
         }},
    };
    // A row that is added or dropped must be matched here, so the table cannot shrink unnoticed.
    ASSERT_EQ(cases.size(), 26u);
    // Distinct values of both signs, loud enough that the mixing saturates a little.
    const Frame values = {11111, -7777, 23456, 3333, -19999, 15555, -30001, 27000};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " -> " + std::to_string(c.target) + " mode " +
                     std::to_string(c.configuration));
        // Takes the first source values, so a layout with more than eight channels would need a
        // longer list.
        const Frame in(values.begin(), values.begin() + c.source);
        EXPECT_EQ(oneFrame(c.source, c.target, in, c.configuration), c.rule(in));
    }
}

// The refusal has to come from the constructor, since the loop never calls convert(). A bad layout
// is thus known before any sound is handled.
TEST(SampleRateConverter, RefusesLayoutsItCannotServe) {
    struct Case {
        int32_t sourceRate, sourceChannels, targetRate, targetChannels, targetBytes;
    };
    // Each row spoils one value of a setup that is otherwise accepted, so a failing row points at
    // the check concerned. The rows sit next to the limits: 0 and 9 channels, and 768001 Hz.
    for (const Case& c : std::vector<Case>{{0, 2, 44100, 2, 2},
                                           {-1, 2, 44100, 2, 2},
                                           {48000, 2, 0, 2, 2},
                                           {48000, 0, 44100, 2, 2},
                                           {48000, 9, 44100, 2, 2},
                                           {48000, 2, 44100, 0, 2},
                                           {48000, 2, 44100, 9, 2},
                                           {48000, 2, 44100, 2, 1},
                                           {48000, 2, 44100, 2, 4},
                                           // Beyond 768 kHz: a header's 2 GHz set up the resampler for minutes.
                                           {2000000000, 1, 44100, 2, 2},
                                           {768001, 2, 44100, 2, 2},
                                           {48000, 2, 768001, 2, 2}}) {
        SCOPED_TRACE(std::to_string(c.sourceRate) + "/" + std::to_string(c.sourceChannels) + " -> " +
                     std::to_string(c.targetRate) + "/" + std::to_string(c.targetChannels) + "x" +
                     std::to_string(c.targetBytes));
        EXPECT_THROW(vesk::create<CSampleRateConverter>(c.sourceRate, c.sourceChannels, 2, c.targetRate,
                                                         c.targetChannels, c.targetBytes, nullptr, false),
                     vesk::CError);
    }
    EXPECT_EQ(errorOf([] { vesk::create<CSampleRateConverter>(2000000000, 1, 2, 44100, 2, 2, nullptr, false); }),
              "CSampleRateConverter: sample rate should be at most 768000 Hz, not 2000000000 -> 44100");
    // The limit itself is allowed: 768000 Hz builds a converter and converts an empty block
    // without an error.
    EXPECT_EQ(errorOf([] { converter(2, 2, 2, 768000, 44100)->convert(nullptr, 0, -1); }), "");
    EXPECT_EQ(errorOf([] { converter(1, 1, 0)->convert(nullptr, 0, -1); }),
              "CSampleRateConverter: source sample size should not be zero");
}

TEST(SampleRateConverter, EveryLayoutConvertsOrRaisesTheDesignedError) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int32_t channels = 1; channels <= 8; ++channels) {
        for (int32_t bytes : {1, 2, 3, 4}) {
            for (int32_t rate : {8000, 11025, 22050, 44100, 48000, 96000}) {
                SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(bytes) + " bytes, " +
                             std::to_string(rate) + " Hz");
                auto conv = converter(channels, 2, bytes, rate, 44100);
                // An odd size: the last partial frame is ignored.
                std::vector<uint8_t> input(size_t(channels * bytes) * 997 + 1);
                for (auto& b : input) b = uint8_t(random());
                int64_t frames = 0;
                const std::string error = errorOf([&] {
                    // The same converter takes the input three times, so state carried from block
                    // to block is covered too. The output is stereo with 16-bit samples, hence 4
                    // bytes per frame.
                    for (int i = 0; i < 3; ++i)
                        frames += conv->convert(input.data(), int32_t(input.size()), -1)->getSampleSize() / 4;
                });
                // Seven channels have no rule to stereo at any sample size or rate, so the frame
                // count is not checked for them.
                if (channels == 7) {
                    EXPECT_EQ(error, "CSampleRateConverter: no suitable ChannelConversion found for 7 -> 2");
                    continue;
                }
                // At 48000 Hz about 2748 frames are expected, give or take 18.7; at 8000 Hz about
                // 16488, give or take 92. For mono 8-bit input the extra byte is a whole frame of
                // its own, and the tolerance covers these three frames.
                EXPECT_EQ(error, "");
                // Less the resampler's delay of about 8 input frames.
                EXPECT_NEAR(double(frames), 3 * 997 * 44100.0 / rate, 16 * 44100.0 / rate + 4);
            }
        }
    }
}

TEST(SampleRateConverter, PlanarOutputPutsChannelZeroFirst) {
    // The sign marks the channel: positive values belong to channel 0 and negative ones to channel
    // 1, so the regrouping is plain to see in the result.
    const Frame in = {1, -1, 2, -2, 3, -3};
    auto chunk = converter(2, 2, 2, 48000, 48000, true)->convert(bytesOf(in), 12, -1);
    EXPECT_EQ(samplesOf(chunk->getSampleData(), chunk->getSampleSize()), (Frame{1, 2, 3, -1, -2, -3}));
    auto interleaved = converter(2, 2)->convert(bytesOf(in), 12, -1);
    EXPECT_EQ(samplesOf(interleaved->getSampleData(), interleaved->getSampleSize()), in);
}

TEST(SampleRateConverter, AnEmptyBlockIsOneSecondOfSilence) {
    // Both sizes are tried because silence differs between them: an 8-bit sample is silent at
    // 0x80, and a zero byte would come out as -32768.
    for (int32_t bytes : {1, 2}) {
        auto chunk = converter(1, 2, bytes, 8000, 8000)->convert(nullptr, 0, -1);
        const Frame out = samplesOf(chunk->getSampleData(), chunk->getSampleSize());
        // One second at 8000 Hz in two channels is 16000 values.
        EXPECT_EQ(out.size(), 16000u);
        EXPECT_EQ(out, Frame(out.size(), 0)) << bytes << " bytes";
    }
}

namespace {

// The amplitude of one frequency in a window of a channel of interleaved samples.
double amplitudeAt(const Frame& samples, int channels, int channel, int rate, double frequency, int start, int count) {
    // Correlates the channel with a rotating phasor at the given frequency, which is one bin of a
    // Fourier transform. The window must lie inside the samples, as nothing here checks it, and
    // should hold whole periods so that other tones cancel out.
    std::complex<double> sum = 0;
    for (int i = 0; i < count; ++i) {
        const double phase = 2 * M_PI * frequency * i / rate;
        sum += double(samples[size_t(start + i) * channels + channel]) * std::polar(1.0, -phase);
    }
    // A sine of amplitude A adds up to a magnitude of A * count / 2, so this scaling gives A back.
    return 2 * std::abs(sum) / count;
}

// Entries with the same index in timestamps and frameOffsets belong to the same chunk.
struct SConverted {
    Frame samples;
    std::vector<double> timestamps;
    std::vector<int64_t> frameOffsets;
};

// The whole input through one converter in chunks of the sizes next() gives, in frames.
SConverted convertAll(CSampleRateConverter& conv, const Frame& input, int channels,
                      const std::function<int64_t()>& next) {
    SConverted result;
    const int64_t frames = int64_t(input.size()) / channels;
    // next() has to return at least 1, since a 0 would leave done where it is and the loop would
    // not move on.
    for (int64_t done = 0; done < frames;) {
        const int64_t n = std::min(next(), frames - done);
        auto chunk = conv.convert(bytesOf(input) + done * channels * 2, int32_t(n * channels * 2), -1);
        result.timestamps.push_back(chunk->getTimestamp());
        // Noted before the chunk is appended, so it is the position of its first output frame. The
        // divisor is the converter's output channel count, not channels: six channels may go in
        // while two come out.
        result.frameOffsets.push_back(int64_t(result.samples.size()) / conv.getChannelCount());
        const Frame part = samplesOf(chunk->getSampleData(), chunk->getSampleSize());
        result.samples.insert(result.samples.end(), part.begin(), part.end());
        done += n;
    }
    return result;
}

}  // namespace

TEST(SampleRateConverter, SurroundTonesBecomeStereoAt44100) {
    const Frame input = readRaw("tones_51.raw");
    if (input.empty()) GTEST_SKIP() << "the test sound could not be made (ffmpeg and sox are needed)";
    auto conv = converter(6, 2, 2, 48000, 44100);
    const SConverted out = convertAll(*conv, input, 6, [] { return 4096; });
    const int64_t inputFrames = int64_t(input.size()) / 6;
    // The stream is not flushed, so the frames still inside the resampler are missing and need the
    // tolerance.
    EXPECT_NEAR(double(out.samples.size() / 2), double(inputFrames) * 44100 / 48000, 16.0);

    // The reference: the mixing rule at the input rate, without resampling.
    auto mixOnly = converter(6, 2);
    // One call returns at most 96000 frames, so mixed holds only the first two seconds. The window
    // used below ends exactly at frame 96000; a later one would read past the end.
    auto reference = mixOnly->convert(bytesOf(input), int32_t(input.size() * 2), -1);
    const Frame mixed = samplesOf(reference->getSampleData(), reference->getSampleSize());
    struct Tone {
        int channel;
        double frequency;
    };
    for (const Tone& t : {Tone{0, 400}, Tone{0, 800}, Tone{0, 1200}, Tone{1, 600}, Tone{1, 800}, Tone{1, 1400}}) {
        SCOPED_TRACE(std::to_string(t.channel) + " at " + std::to_string(t.frequency));
        // Both windows cover the second from 1 s to 2 s at their own rate, which skips the start
        // of the filter and holds whole periods of these frequencies.
        const double want = amplitudeAt(mixed, 2, t.channel, 48000, t.frequency, 48000, 48000);
        const double got = amplitudeAt(out.samples, 2, t.channel, 44100, t.frequency, 44100, 44100);
        // Makes sure the tone is really there, so that the ratio below does not compare noise or
        // divide by nearly nothing.
        EXPECT_GT(want, 1000.0);
        // A tenth of a decibel is a difference of about 1.2 percent in amplitude.
        EXPECT_NEAR(20 * std::log10(got / want), 0.0, 0.1);
    }
    // The LFE tone is not part of the stereo mix.
    EXPECT_LT(amplitudeAt(out.samples, 2, 0, 44100, 1000, 44100, 44100), 5.0);
}

TEST(SampleRateConverter, ResampledToneStaysClean) {
    const Frame input = readRaw("tone_1k.raw");
    if (input.empty()) GTEST_SKIP() << "the test sound could not be made (ffmpeg and sox are needed)";
    auto conv = converter(2, 2, 2, 48000, 44100);
    const SConverted out = convertAll(*conv, input, 2, [] { return 4096; });
    // Fit the 1 kHz sine over one second (a whole number of periods) and measure what is left.
    const int start = 22050, count = 44100;
    ASSERT_GE(out.samples.size(), size_t(start + count) * 2);
    std::complex<double> sum = 0;
    double mean = 0;
    // The mean of channel 0 is removed first, so that a constant offset does not count as
    // residual.
    for (int i = 0; i < count; ++i) mean += out.samples[size_t(start + i) * 2];
    mean /= count;
    for (int i = 0; i < count; ++i)
        sum += (out.samples[size_t(start + i) * 2] - mean) * std::polar(1.0, -2 * M_PI * 1000.0 * i / 44100);
    // The magnitude is the amplitude of the sine and the angle is its phase, so the real part of
    // the rotated value rebuilds the wave below.
    const std::complex<double> coefficient = 2.0 * sum / double(count);
    double signal = 0, residual = 0;
    for (int i = 0; i < count; ++i) {
        const double fit = std::real(coefficient * std::polar(1.0, 2 * M_PI * 1000.0 * i / 44100));
        const double x = out.samples[size_t(start + i) * 2] - mean;
        signal += fit * fit;
        residual += (x - fit) * (x - fit);
    }
    // -6.02 dB is half of full scale, an amplitude of 16384.
    EXPECT_NEAR(20 * std::log10(std::abs(coefficient) / 32768.0), -6.02, 0.1);
    // These are sums of squares, hence the factor 10: -70 dB means a residual of one ten-millionth
    // of the signal's power.
    EXPECT_LT(10 * std::log10(residual / signal), -70.0);
}

TEST(SampleRateConverter, ChunkSizesDoNotChangeTheOutput) {
    const Frame input = readRaw("tones_51.raw");
    if (input.empty()) GTEST_SKIP() << "the test sound could not be made (ffmpeg and sox are needed)";
    auto steady = converter(6, 2, 2, 48000, 44100);
    const SConverted expected = convertAll(*steady, input, 6, [] { return 4096; });

    std::mt19937 random(11);
    // Mostly tiny and small chunks, with now and then one above the per-call output cap.
    auto size = [&]() -> int64_t {
        // Every branch gives at least 1, as convertAll() needs.
        switch (random() % 4) {
        case 0: return 1 + random() % 8;
        case 1: return 1 + random() % 700;
        case 2: return 1 + random() % 20000;
        default: return random() % 3 == 0 ? 200000 : 1 + random() % 200000;
        }
    };
    auto varied = converter(6, 2, 2, 48000, 44100);
    const SConverted got = convertAll(*varied, input, 6, size);
    // The lengths may differ, because a large last chunk can leave frames pending in the
    // converter. Only the shared part is compared, and the next check makes sure it is longer than
    // four seconds of stereo.
    const size_t common = std::min(expected.samples.size(), got.samples.size());
    EXPECT_GT(common, size_t(2 * 44100 * 4));
    EXPECT_TRUE(std::equal(got.samples.begin(), got.samples.begin() + ptrdiff_t(common), expected.samples.begin()));
    for (size_t i = 0; i < got.timestamps.size(); ++i)
        ASSERT_DOUBLE_EQ(got.timestamps[i], double(got.frameOffsets[i]) / 44100.0) << "chunk " << i;
}

TEST(SampleRateConverter, OneCallHoldsAtMost96000Frames) {
    auto conv = converter(1, 1, 2, 48000, 48000);
    Frame input(200000);
    // The ramp wraps after 65536 values, but neighbours always differ, so a lost, repeated or
    // swapped sample shows up.
    for (size_t i = 0; i < input.size(); ++i) input[i] = int16_t(i);
    Frame out;
    std::vector<size_t> counts;
    // The first call leaves 104000 frames waiting. One more makes 104001, of which 96000 come out;
    // the next call returns the 8001 left plus its own, and the last only its own.
    for (int32_t frames : {200000, 1, 1, 1}) {
        auto chunk = conv->convert(bytesOf(input), frames * 2, -1);
        const Frame part = samplesOf(chunk->getSampleData(), chunk->getSampleSize());
        counts.push_back(part.size());
        out.insert(out.end(), part.begin(), part.end());
        EXPECT_DOUBLE_EQ(chunk->getTimestamp(), double(out.size() - part.size()) / 48000.0);
    }
    // What one call could not hold comes out with the next ones, in order.
    EXPECT_EQ(counts, (std::vector<size_t>{96000, 96000, 8002, 1}));
    EXPECT_TRUE(std::equal(input.begin(), input.end(), out.begin()));
}

TEST(SampleRateConverter, FlushingGivesTheLastFramesOfTheStream) {
    struct Case {
        int32_t sourceRate, targetRate, frames;
    };
    for (const Case& c : {Case{48000, 44100, 48000}, Case{44100, 48000, 1000}, Case{22050, 48000, 100000}}) {
        SCOPED_TRACE(std::to_string(c.sourceRate) + " -> " + std::to_string(c.targetRate));
        auto conv = converter(1, 1, 2, c.sourceRate, c.targetRate);
        Frame input(size_t(c.frames), 1000);
        auto chunk = conv->convert(bytesOf(input), c.frames * 2, -1);
        int64_t frames = chunk->getSampleSize() / 2;
        // flush() returns null once nothing is left. The 22050 Hz case makes about 217687 frames,
        // far above the cap of a single convert() call, so here it must also deliver the output
        // still waiting.
        while (auto tail = conv->flush()) {
            EXPECT_DOUBLE_EQ(tail->getTimestamp(), double(frames) / c.targetRate);
            frames += tail->getSampleSize() / 2;
        }
        // After flushing, the total matches the length of the input to within one frame; the
        // resampler's delay no longer shortens it.
        EXPECT_NEAR(double(frames), double(c.frames) * c.targetRate / c.sourceRate, 1.0);
        EXPECT_FALSE(conv->flush());
        // The next block is a new stream through a new resampler.
        EXPECT_GT(conv->convert(bytesOf(input), c.frames * 2, -1)->getSampleSize(), 0);
    }
}
