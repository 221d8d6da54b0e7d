// The spectrum animation: its caches, bar colours, the frames it analyses, and the panel playing a
// music item through it.
#include <cmath>

#include "preview_support.h"
#include "../../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/moviedisc_analyzer_test.XXXXXX");

using namespace preview_test;

namespace {

std::vector<int16_t> sine(double hz, int frames, int channels = 2, int rate = 44100, double amplitude = 12000) {
    std::vector<int16_t> samples(size_t(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * channels + c] = int16_t(amplitude * std::sin(2 * M_PI * hz * i / rate));
    return samples;
}

class CSamples : public vesk::CObject, public moviedisc::IAudioChunk {
public:
    explicit CSamples(std::vector<int16_t> samples) : m_samples(std::move(samples)) {}
    void addRef() override { vesk::CObject::addRef(); }
    void release() override { vesk::CObject::release(); }
    int32_t getChannels() override { return 2; }
    int32_t getSampleRate() override { return 44100; }
    const void* getData() override { return m_samples.data(); }
    int32_t getFrameCount() override { return int32_t(m_samples.size() / 2); }
    int32_t getByteSize(int32_t) override { return int32_t(m_samples.size() * 2); }

private:
    std::vector<int16_t> m_samples;
};

vesk::P<moviedisc::IAudioChunk> chunk(std::vector<int16_t> samples) {
    return vesk::adopt<moviedisc::IAudioChunk>(new CSamples(std::move(samples)));
}

int tallest(CAudioAnalyzerCache& cache) {
    int best = 0;
    for (int i = 1; i < cache.getSize(); ++i)
        if (cache.get(i) > cache.get(best)) best = i;
    return best;
}

struct FakeClock {
    uint32_t now = 1000;
    CAudioAnalyzerCache::Clock clock() {
        return [this] { return now; };
    }
};

}  // namespace

TEST(AnalyzerTest, BarColoursShiftTowardsRedAboveFifty) {
    const wxColour top(26, 182, 255);
    const struct {
        int value;
        wxColour expected;
    } cases[] = {
        {0, top}, {50, top},
        // s = round(15 / 30 * 255) = 128: half way towards (200, 0, 0).
        {65, wxColour(113, 91, 128)},
        {80, wxColour(200, 1, 1)}, {200, wxColour(200, 1, 1)},
    };
    for (const auto& c : cases) {
        const wxColour got = CAudioAnalyzerAnimationExtractor::barTopColour(c.value, top);
        EXPECT_EQ(got.Red(), c.expected.Red()) << c.value;
        EXPECT_EQ(got.Green(), c.expected.Green()) << c.value;
        EXPECT_EQ(got.Blue(), c.expected.Blue()) << c.value;
    }
}

TEST(AnalyzerTest, CachesRiseAtOnceHoldAndFallThreePerFrame) {
    FakeClock time;
    CAudioAnalyzerCache peaks(4, 1000, 3, time.clock());
    const float values[] = {30.7f, 2.0f, 0.0f, 10.0f};
    peaks.raise(values, 4);
    EXPECT_EQ(peaks.get(0), 30);
    const float lower[] = {20.0f, 5.0f, 0.0f, 0.0f};
    time.now += 500;
    peaks.raise(lower, 4);
    EXPECT_EQ(peaks.get(0), 30);  // a lower value does not replace a peak
    EXPECT_EQ(peaks.get(1), 5);
    time.now = 1000 + 1000;
    peaks.decay();
    EXPECT_EQ(peaks.get(0), 30);  // held for one second
    time.now = 1000 + 1001;
    peaks.decay();
    EXPECT_EQ(peaks.get(0), 27);
    peaks.decay();
    EXPECT_EQ(peaks.get(0), 24);
    EXPECT_EQ(peaks.get(1), 5);  // risen later, still held
    EXPECT_EQ(peaks.get(3), 4);
    peaks.decay(), peaks.decay();
    EXPECT_EQ(peaks.get(3), 0);  // never below 0
    peaks.reset();
    EXPECT_EQ(peaks.get(0), 0);

    CAudioAnalyzerCache bars(2, 10, 3, time.clock());
    bars.raise(values, 2);
    time.now += 11;
    bars.decay();
    EXPECT_EQ(bars.get(0), 27);
}

TEST(AnalyzerTest, SpectrumOfAThousandHertzPeaksInBinFiveOrSix) {
    const std::vector<int16_t> samples = sine(1000, 1024);
    vesk::P<CAudioAnalyzerResult> result =
        CAudioAnalyzerAnimationExtractor::computeSpectrum({samples.data()}, {1024}, 2);
    // 1024 stereo frames: 512, N = 256, 128 values.
    ASSERT_EQ(result->getCount(), 128);
    int best = 0;
    for (int i = 1; i < 64; ++i)
        if (result->getValues()[i] > result->getValues()[best]) best = i;
    EXPECT_TRUE(best == 5 || best == 6) << best;
    // Silence: every magnitude is at most 100, so every value is 0.
    const std::vector<int16_t> quiet(2048, 0);
    result = CAudioAnalyzerAnimationExtractor::computeSpectrum({quiet.data()}, {1024}, 2);
    for (int i = 0; i < result->getCount(); ++i) EXPECT_EQ(result->getValues()[i], 0.0f);
}

TEST(AnalyzerTest, FramesChunksAndSizeChangesDriveTheCaches) {
    FakeClock time;
    CAudioAnalyzerAnimationExtractor analyzer(10, 200, 120, time.clock());
    analyzer.setBottomMargin(20);
    // Nothing queued, or only chunks older than the current time: no spectrum, no caches.
    EXPECT_TRUE(analyzer.nextFrame());
    EXPECT_FALSE(analyzer.getBarCache());
    analyzer.queueChunk(0.0, chunk(sine(1000, 2000)));
    analyzer.nextFrame();
    EXPECT_FALSE(analyzer.getBarCache());

    // A chunk of 2000 frames at the current time gives 1024.
    analyzer.queueChunk(0.12, chunk(sine(1000, 2000)));
    analyzer.nextFrame();
    ASSERT_TRUE(analyzer.getBarCache());
    EXPECT_EQ(analyzer.getLastFrameCount(), 1024);
    EXPECT_EQ(analyzer.getBarCache()->getSize(), 64);
    EXPECT_EQ(analyzer.getPeakCache()->getSize(), 64);
    const int best = tallest(*analyzer.getBarCache());
    EXPECT_TRUE(best == 5 || best == 6) << best;

    // Silence gives bars of height 1 just above the margin.
    CAudioAnalyzerAnimationExtractor quiet(10, 200, 120, time.clock());
    quiet.setBottomMargin(20);
    quiet.queueChunk(0.04, chunk(std::vector<int16_t>(2048, 0)));
    quiet.nextFrame();
    ASSERT_TRUE(quiet.getBarCache());
    for (int i = 0; i < 64; ++i) EXPECT_EQ(quiet.getBarCache()->get(i), 0);
    void* pixels = nullptr;
    int32_t stride = 0;
    ASSERT_TRUE(quiet.lockFrame(&pixels, &stride));
    const auto* rows = static_cast<const uint32_t*>(pixels);
    const int baseline = 120 - 8 - 20, barLeft = 8;
    const uint32_t bar = rows[(baseline - 1) * (stride / 4) + barLeft];
    const uint32_t above = rows[(baseline - 2) * (stride / 4) + barLeft];
    quiet.unlockFrame();
    EXPECT_NE(bar & 0xffffff, above & 0xffffff);
    EXPECT_GT(bar & 0xff, 150u);  // the bars' blues

    // A size change drops the caches; the next spectrum makes them again by the sample count.
    analyzer.setSize(wxSize(300, 150));
    EXPECT_FALSE(analyzer.getBarCache());
    EXPECT_EQ(analyzer.getWidth(), 300);
    analyzer.queueChunk(0.2, chunk(sine(1000, 600)));
    analyzer.nextFrame();
    ASSERT_TRUE(analyzer.getBarCache());
    // 600 frames: 300, N = 256, 128 values, 64 bars as before.
    EXPECT_EQ(analyzer.getBarCache()->getSize(), 64);
    EXPECT_EQ(analyzer.getLastFrameCount(), 600);

    // Before any spectrum after a position change the picture is the background at the new size.
    analyzer.position(3.0, 0);
    ASSERT_TRUE(analyzer.lockFrame(&pixels, &stride));
    EXPECT_EQ(stride, 300 * 4);
    analyzer.unlockFrame();
    EXPECT_DOUBLE_EQ(analyzer.getFrameTime(), 3.0);
    // The movie ends at its duration.
    analyzer.position(9.97, 0);
    EXPECT_FALSE(analyzer.nextFrame());
}

class AnalyzerPanelTest : public PanelFixture {};

TEST_F(AnalyzerPanelTest, AMusicItemPlaysThroughTheAnalyzer) {
    const std::string k1 = tone("k1.wav", 1000, 6);
    ASSERT_FALSE(k1.empty());
    panel->playAudioItem(vesk::uriFromPath(vesk::String::fromStdString(k1)), "", 6);
    EXPECT_TRUE(panel->isAnalyzerMode());
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_EQ(panel->getMessage(), "k1");
    auto* analyzer = dynamic_cast<CAudioAnalyzerAnimationExtractor*>(panel->getAnimationExtractor().get());
    ASSERT_NE(analyzer, nullptr);
    EXPECT_EQ(analyzer->getBottomMargin(), 100);
    ASSERT_TRUE(pumpUntil([&] { return bool(analyzer->getBarCache()); }, 3000));
    pump(500);
    vesk::P<CAudioAnalyzerCache> bars = analyzer->getBarCache();
    ASSERT_EQ(bars->getSize(), 64);
    const int best = tallest(*bars);
    EXPECT_TRUE(best == 5 || best == 6) << best;
    EXPECT_GT(bars->get(best), 10);
    // The panel resizes the analyzer with its inner area.
    panel->SetSize(0, 0, 300, 200);
    pump(200);
    EXPECT_EQ(analyzer->getWidth(), 300 - 16);
}

int main(int argc, char** argv) { return previewTestMain(argc, argv, "analyzer_test"); }
