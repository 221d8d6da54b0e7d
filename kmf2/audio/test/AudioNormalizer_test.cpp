// The loudness normaliser: its gain arithmetic, its binding of the audio tools library (over a
// recording test library), and whole tracks through libsonbrook measured by ffmpeg.
#include "kmf2/audio/AudioNormalizer.h"

#include <filesystem>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <regex>

#include "kmf2/audio/test/modules/test_analysers.h"
#include "kmf2/audio/test/support.h"
#include "vesk/System.h"

using audionormalizer::CNormalizerTool;
using namespace kmf2::audio::test;

namespace {

// Keeps the trailing slash, so a library name can be appended directly.
std::string programFolder() {
    vesk::P<vesk::IURI> exe = vesk::getGlobal<vesk::ISystem>()->getExecutableURI();
    std::string path = vesk::pathFromURI(exe.get(), false).toStdString();
    return path.substr(0, path.rfind('/') + 1);
}

// A test library held loaded while the test looks at its control block.
class CTestLibrary {
public:
    // Opening an already loaded library again gives the same instance, so the counters seen here
    // are the ones the tool under test changes. They are reset because an earlier test may have
    // left values in a library that stayed loaded.
    explicit CTestLibrary(const std::string& module)
        : m_handle(::dlopen((programFolder() + "lib" + module + ".so").c_str(), RTLD_NOW)) {
        if (m_handle) *control() = sonbrook::test::SAnalyserControl();
    }
    ~CTestLibrary() {
        if (m_handle) ::dlclose(m_handle);
    }
    sonbrook::test::SAnalyserControl* control() const {
        // Looked up by name because the test program does not link against the library.
        auto get = reinterpret_cast<sonbrook::test::SAnalyserControl* (*)()>(::dlsym(m_handle, "sonbrookTest_control"));
        return get ? get() : nullptr;
    }
    sonbrook::test::SAnalyserControl* operator->() const { return control(); }
    // The handle is tested first: with glibc, dlsym on a null handle searches the whole program
    // instead of failing.
    explicit operator bool() const { return m_handle && control(); }

private:
    void* m_handle;
};

const char* const kRecording = "kmf2_test_sonbrook_count";

// The target level is 89 dB, which the expected gains and loudness below rest on. The module name
// goes in without "lib" and ".so".
vesk::P<CNormalizerTool> tool(const char* module = "sonbrook") {
    return vesk::create<CNormalizerTool>(89.0, vesk::String::fromStdString(module));
}

// A started tool whose gain is the one given (apply with that gain, 16-bit samples).
Frame applied(double gain, Frame samples) {
    // The samples were passed by value and are scaled in place, so the caller's frame stays
    // unchanged for comparison.
    auto normaliser = tool();
    EXPECT_TRUE(normaliser->start(2, 44100, 2, nullptr));
    EXPECT_TRUE(normaliser->apply(reinterpret_cast<uint8_t*>(samples.data()), int32_t(samples.size() * 2), gain));
    return samples;
}

}  // namespace

// The multiplier is m = int(gain * 65535 - 32767), and a sample becomes (s * m) >> 16, clamped to
// its range. Gain 1.5 gives 65535.5, cut to 65535.
TEST(AudioNormalizer, ApplyScalesAndSaturates) {
    // Gain 1.5 is m = 65535: every sample is multiplied by exactly 65535/65536, rounded down.
    const Frame values = {0, 1, -1, 2, 1000, -1000, 32767, -32768, 12345, -12345};
    Frame expected;
    // Rounding down matters for negative samples: 1 becomes 0, but -1 stays -1 and -1000 stays
    // -1000, while 1000 becomes 999. Truncation towards zero would fail here.
    for (int16_t s : values) expected.push_back(int16_t(std::floor(s * 65535.0 / 65536.0)));
    EXPECT_EQ(applied(1.5, values), expected);
    // Gain 0.5 gives 0.5, cut to m = 0, so the result is silence rather than half volume.
    EXPECT_EQ(applied(0.5, values), Frame(values.size(), 0));

    // A quiet track with loud peaks at a large gain: the peaks saturate, nothing wraps.
    std::mt19937 random(3);
    Frame track(20000);
    for (auto& s : track) s = int16_t(int(random() % 601) - 300);
    for (size_t i = 0; i < track.size(); i += 997) track[i] = int16_t(i % 2 ? 31000 : -31000);
    // The inverse of the multiplier formula for +30 dB: the ratio 31.62 gives m of about 2072430.
    // Quiet samples of up to 300 reach about 9487 and stay in range, while the peaks of 31000 go
    // far beyond it.
    const double gain = 32767.0 * (65536.0 * std::pow(10.0, 30.0 / 20.0) + 32767.0) / 65535.0 / 32767.0;
    const Frame out = applied(gain, track);
    const int64_t m = int64_t(gain * 65535.0 - 32767.0);
    for (size_t i = 0; i < track.size(); ++i) {
        // The product needs 64 bits: 31000 * 2072430 is about 6.4e10, which would overflow 32 bits
        // before the clamp.
        const int64_t reference = std::clamp<int64_t>((int64_t(track[i]) * m) >> 16, -32768, 32767);
        ASSERT_EQ(out[i], reference) << "sample " << i << " was " << track[i];
    }
    // Index 0 is even and holds the negative peak; 997 is odd and holds the positive one.
    EXPECT_EQ(out[0], -32768);
    EXPECT_EQ(out[997], 32767);

    // 8-bit samples are unsigned around 128.
    auto eightBit = tool();
    ASSERT_TRUE(eightBit->start(2, 44100, 1, nullptr));
    std::vector<uint8_t> bytes = {0x80, 0x81, 0x7F, 0xFF, 0x00, 0xC0};
    ASSERT_TRUE(eightBit->apply(bytes.data(), int32_t(bytes.size()), 4.0));
    // Gain 4.0 gives m = 229373, a factor just under 3.5. 0x81 is +1 and becomes +3, 0x7F is -1
    // and rounds down to -4, and 0xC0 is +64, which would be 223 and saturates at +127.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x80, 0x83, 0x7C, 0xFF, 0x00, 0xFF}));
}

TEST(AudioNormalizer, ApplyRefusesWhatItCannotScale) {
    auto normaliser = tool();
    Frame samples = {1, 2};
    EXPECT_FALSE(normaliser->apply(nullptr, 4, 1.5));
    EXPECT_FALSE(normaliser->apply(reinterpret_cast<uint8_t*>(samples.data()), 0, 1.5));
    // Never started: no gain of its own.
    EXPECT_FALSE(normaliser->apply(reinterpret_cast<uint8_t*>(samples.data()), 4, -1.0));
    // Start accepts 3-byte samples, but apply refuses them even with a valid gain.
    auto wide = tool();
    ASSERT_TRUE(wide->start(2, 44100, 3, nullptr));
    EXPECT_FALSE(wide->apply(reinterpret_cast<uint8_t*>(samples.data()), 4, 1.5));
}

TEST(AudioNormalizer, DrivesTheAnalyserAsTheEncoderDoes) {
    CTestLibrary library(kRecording);
    ASSERT_TRUE(library) << "libkmf2_test_sonbrook_count.so is missing";
    library->level = 83.0;  // 6 dB below the target
    auto normaliser = tool(kRecording);
    ASSERT_TRUE(normaliser->start(2, 44100, 2, nullptr));
    EXPECT_EQ(library->creates, 1);
    // The last value is the rate; together they describe 16-bit stereo at 44.1 kHz, the layout
    // start was given.
    EXPECT_EQ((std::vector<int>(library->initArguments, library->initArguments + 3)), (std::vector<int>{2, 2, 44100}));

    // Already in the analyser's layout: the blocks arrive unconverted, byte for byte.
    Frame block(2 * 1000);
    // The ramp passes 32767 at i = 1427, where 32799 wraps to -32737. As 37 is odd, the 2000
    // values all differ, so a lost or swapped sample shows in the byte comparison.
    for (size_t i = 0; i < block.size(); ++i) block[i] = int16_t(i * 37 - 20000);
    std::string sent;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(normaliser->analyse(bytesOf(block), int32_t(block.size() * 2)));
        sent.append(reinterpret_cast<const char*>(block.data()), block.size() * 2);
    }
    EXPECT_EQ(library->processCalls, 3);
    EXPECT_TRUE(library->bytes == sent);
    // An empty block reaches nothing.
    EXPECT_FALSE(normaliser->analyse(bytesOf(block), 0));
    EXPECT_FALSE(normaliser->analyse(nullptr, 4));
    EXPECT_EQ(library->processCalls, 3);

    // A negative gain before finish: finish runs first and its gain is used.
    Frame samples = {1000, -1000, 10000, -10000};
    ASSERT_TRUE(normaliser->apply(reinterpret_cast<uint8_t*>(samples.data()), 8, -1.0));
    // Finish has released the analyser and asked for the conversion once; the counts must still be
    // 1 after the second finish below.
    EXPECT_EQ(library->releases, 1);
    EXPECT_EQ(library->converts, 1);
    // 6 dB is a ratio of 1.99526, so m is 130761. 1000 becomes 1995 and -1000 becomes -1996, again
    // rounded down.
    const int64_t m = int64_t(65536.0 * std::pow(10.0, 6.0 / 20.0));
    EXPECT_EQ(samples, (Frame{int16_t(1000 * m >> 16), int16_t(-1000 * m >> 16), int16_t(10000 * m >> 16),
                              int16_t(-10000 * m >> 16)}));
    // The gain is kept; nothing is asked of the library again.
    const double gain = normaliser->finish();
    // The tolerance of 1 covers the fraction that was cut off when m became an integer.
    EXPECT_NEAR(gain * 65535.0 - 32767.0, double(m), 1.0);
    EXPECT_EQ(library->releases, 1);
    EXPECT_EQ(library->converts, 1);
}

TEST(AudioNormalizer, OtherLayoutsAreConvertedForTheAnalyser) {
    CTestLibrary library(kRecording);
    ASSERT_TRUE(library);
    auto normaliser = tool(kRecording);
    // Six channels at 48 kHz differ from the analyser's layout in both channel count and rate, so
    // remixing and resampling are both exercised.
    ASSERT_TRUE(normaliser->start(6, 48000, 2, nullptr));
    const Frame block(6 * 4800, 1000);
    ASSERT_TRUE(normaliser->analyse(bytesOf(block), int32_t(block.size() * 2)));
    // 4800 frames at 48 kHz are about 4410 stereo frames at 44.1 kHz.
    EXPECT_NEAR(double(library->bytes.size()) / 4, 4410.0, 16.0);
    // A 16-bit stereo frame takes 4 bytes, so a remainder would mean that a frame was cut.
    EXPECT_EQ(library->bytes.size() % 4, 0u);
}

// The first module has no file at all; the second is there to load but lacks an export. Both must
// fail in start, before an analyser is created.
TEST(AudioNormalizer, AMissingLibraryOrExportIsNeverCalled) {
    for (const char* module : {"kmf2_test_sonbrook_absent", "kmf2_test_sonbrook_noconvert"}) {
        SCOPED_TRACE(module);
        CTestLibrary library(module);
        auto normaliser = tool(module);
        EXPECT_FALSE(normaliser->start(2, 44100, 2, nullptr));
        // False for the absent module, which has no control block to read.
        if (library) {
            EXPECT_EQ(library->creates, 0);
        }
        const Frame block(400, 1000);
        EXPECT_FALSE(normaliser->analyse(bytesOf(block), 800));
        // -1.0 stands for "no gain", so the apply below, which asks for the tool's own gain, must
        // fail and leave the samples untouched.
        EXPECT_EQ(normaliser->finish(), -1.0);
        Frame samples = {100, -100};
        EXPECT_FALSE(normaliser->apply(reinterpret_cast<uint8_t*>(samples.data()), 4, -1.0));
        EXPECT_EQ(samples, (Frame{100, -100}));
    }
}

TEST(AudioNormalizer, AFailingInitMakesStartFail) {
    CTestLibrary library(kRecording);
    ASSERT_TRUE(library);
    // Init reports success with 0, so any other value is a failure.
    library->initResult = 3;
    auto normaliser = tool(kRecording);
    EXPECT_FALSE(normaliser->start(2, 44100, 2, nullptr));
    // The analyser was created before init failed, so it still has to be released, exactly once.
    EXPECT_EQ(library->releases, 1);
    EXPECT_EQ(normaliser->finish(), -1.0);
}

TEST(AudioNormalizer, SilenceKeepsUnityGain) {
    // No data at all, a block of about 2 ms, and three seconds of silence.
    for (int frames : {0, 100, 44100 * 3}) {
        SCOPED_TRACE(frames);
        auto normaliser = tool();
        ASSERT_TRUE(normaliser->start(2, 44100, 2, nullptr)) << "libsonbrook.so is missing";
        const Frame silence(size_t(frames) * 2, 0);
        if (frames > 0) {
            ASSERT_TRUE(normaliser->analyse(bytesOf(silence), int32_t(silence.size() * 2)));
        }
        const double gain = normaliser->finish();
        // Silence has no finite level in decibels, so a gain computed straight from it could be
        // infinite or NaN.
        ASSERT_TRUE(std::isfinite(gain));
        Frame samples = {1, -1, 32767, -32768, 12345};
        ASSERT_TRUE(normaliser->apply(reinterpret_cast<uint8_t*>(samples.data()), 10, -1.0));
        // Unity means m = 65536, a gain of about 1.500008. With m = 65535 the sample 1 would
        // already turn into 0, so these values catch the smallest deviation.
        EXPECT_EQ(samples, (Frame{1, -1, 32767, -32768, 12345}));
    }
}

TEST(AudioNormalizer, TracksEndAtTheEncodersLoudness) {
    for (const char* name : {"pink_quiet.raw", "pink_loud.raw"}) {
        SCOPED_TRACE(name);
        Frame track = readRaw(name);
        if (track.empty()) GTEST_SKIP() << "the test sound could not be made (ffmpeg and sox are needed)";
        auto normaliser = tool();
        ASSERT_TRUE(normaliser->start(2, 48000, 2, nullptr));
        // Counted in samples: 4096 stereo frames. The pointer and size arguments of analyse need
        // bytes, hence the factors of 2 below.
        const size_t block = 4096 * 2;
        for (size_t at = 0; at < track.size(); at += block)
            ASSERT_TRUE(normaliser->analyse(bytesOf(track) + at * 2, int32_t(std::min(block, track.size() - at) * 2)));
        // The gain depends on the whole track, so the analysis has to end before the first block
        // is scaled in the second pass.
        ASSERT_GT(normaliser->finish(), 0.0);
        for (size_t at = 0; at < track.size(); at += block)
            ASSERT_TRUE(normaliser->apply(reinterpret_cast<uint8_t*>(track.data() + at),
                                          int32_t(std::min(block, track.size() - at) * 2), -1.0));

        std::string folder = (std::filesystem::temp_directory_path() / "kmf2_normaliser_XXXXXX").string();
        // mkdtemp replaces the X characters in the string's own buffer, so folder holds the real
        // name afterwards.
        ASSERT_TRUE(::mkdtemp(folder.data()));
        const std::string path = std::string(folder) + "/out.raw";
        // The temporary stream is closed at the end of this statement, so the data is on file
        // before ffmpeg opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(track.data()),
                                                    std::streamsize(track.size() * 2));
        // Raw PCM has no header, so the format, rate and channel count are stated. ffmpeg reports
        // on stderr, which is redirected to be captured.
        const std::string report = outputOf(
            "ffmpeg -nostdin -hide_banner -f s16le -ar 48000 -ac 2 -i '" + path + "' -af ebur128 -f null - 2>&1");
        std::remove(path.c_str());
        ::rmdir(folder.c_str());
        std::smatch match;
        // The heading is part of the pattern because ebur128 also prints running "I:" values while
        // it works; only the final summary has the heading.
        const std::regex integrated(R"(Integrated loudness:\s+I:\s+(-?[0-9.]+) LUFS)");
        ASSERT_TRUE(std::regex_search(report, match, integrated)) << report;
        // The scale puts -23 LUFS at 84 dB, an offset of 107, so the 89 dB target is -18 LUFS.
        EXPECT_NEAR(std::stod(match[1]), -18.0, 0.5);
    }
}

TEST(AudioNormalizer, TheLibraryReportsTheEncodersScale) {
    void* handle = ::dlopen((programFolder() + "libsonbrook.so").c_str(), RTLD_NOW);
    ASSERT_TRUE(handle) << "libsonbrook.so is missing";
    // The factor is 32767 times the gain that apply takes. For a delta of 0 it is about 49150.75,
    // which gives gain 1.500008, multiplier 65536 and ratio 1.
    auto convert = reinterpret_cast<double (*)(double)>(::dlsym(handle, "convertDeltaDBValue"));
    auto createAnalyser = reinterpret_cast<sonbrook::INormalizeAnalysator* (*)()>(::dlsym(handle, "createNormalizeAnalysator"));
    ASSERT_TRUE(convert && createAnalyser);
    // What apply makes of the factor is 65536 times the level difference as a ratio.
    for (double delta : {-20.0, -6.0, 0.0, 3.0, 12.0})
        EXPECT_NEAR((convert(delta) / 32767.0 * 65535.0 - 32767.0) / 65536.0, std::pow(10.0, delta / 20.0), 1e-9);

    // The reference case of EBU Tech 3341: a -23 dBFS 1 kHz sine in both channels reads -23 LUFS, 84 dB.
    sonbrook::INormalizeAnalysator* analyser = createAnalyser();
    ASSERT_EQ(analyser->init(2, 2, 44100), 0);
    // Two seconds of stereo; the loop writes the same value to both channels, with a peak of about
    // 2320.
    Frame sine(44100 * 2 * 2);
    for (size_t i = 0; i < sine.size() / 2; ++i)
        sine[2 * i] = sine[2 * i + 1] = int16_t(std::lrint(32767 * std::pow(10.0, -23.0 / 20) * std::sin(2 * M_PI * 1000 * double(i) / 44100)));
    // In odd pieces: a frame split between calls is kept for the next one.
    const auto* bytes = bytesOf(sine);
    // 1001 bytes are 250 frames and one byte, so the pieces end inside a frame and even inside a
    // sample. The last one is shorter, at 448 bytes.
    for (size_t at = 0; at < sine.size() * 2; at += 1001)
        ASSERT_EQ(analyser->process(bytes + at, int32_t(std::min<size_t>(1001, sine.size() * 2 - at))), 0);
    EXPECT_NEAR(analyser->getLevel(), 84.0, 0.1);
    // Released before dlclose, because the analyser's code lives in the library.
    analyser->release();
    ::dlclose(handle);
}
