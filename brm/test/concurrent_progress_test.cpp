// The merged progress of the Blu-ray clip encoder's graphs on a test clock: the throttle, the weights,
// the audio item's rising times, the preview pictures and the sticky abort.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "brm/filesystem/bluray/ConcurrentGraphListener.h"

using namespace brm::filesystem;
using namespace brm::filesystem::bluray;

namespace {

// Stands in for the application's listener and stores what reaches it. The mutex guards phases and
// merged because the abort test reports positions from several threads; the counters and the abort
// flag are atomic for the same reason.
class CRecorder : public vesk::CObject, public virtual IDiscCreatorListener {
public:
    void onStreamStatusA(const vesk::String&, int32_t, int32_t, const char*) override {}
    void onStreamStatusB(const vesk::String&, int32_t, int32_t, const char*) override {}
    void onFinalPhaseStart() override {}
    void onFinalPhaseProgress(const vesk::String& name, int32_t index, int32_t, double e) override {
        std::lock_guard<std::mutex> lock(m);
        // An entry reads name:index:fraction with the six decimals of std::to_string, for example
        // "a:0:0.050000". Expected strings must be built with the same function.
        phases.push_back(name.toStdString() + ":" + std::to_string(index) + ":" + std::to_string(e));
    }
    void onPreviewImage(const vesk::String&, int32_t, int32_t width, int32_t height, const uint8_t* pixels,
                        int32_t stride) override {
        // Keeps just the first byte of the picture, or -1 for a null pointer, so no pointer to the
        // pixels outlives the call.
        previews.push_back({width, height, stride, pixels ? pixels[0] : -1});
    }
    void onStatusChanged(const vesk::String&, int32_t, int32_t) override { ++statuses; }
    bool isAborted() override {
        // Counting the queries lets a test tell a remembered abort from one that was asked for
        // again.
        ++abortQueries;
        return abort;
    }
    void onEncodeProgress(double total, double remaining) override {
        std::lock_guard<std::mutex> lock(m);
        merged.push_back({total, remaining});
    }
    void onMessage(const vesk::String&, int32_t, int32_t) override {}

    struct SPreview {
        int width, height, stride, first;
    };
    std::mutex m;
    std::vector<std::string> phases;
    std::vector<std::pair<double, double>> merged;
    std::vector<SPreview> previews;
    std::atomic<int> statuses{0}, abortQueries{0};
    std::atomic<bool> abort{false};
};

// Wires a recorder, an aggregator and a hand-driven clock in milliseconds. The clock lambda
// captures this, so the object must stay where it was built while the aggregator is in use.
struct SWorld {
    SWorld() : recorder(vesk::create<CRecorder>()) {
        aggregator = vesk::create<CVideoEncoderConcurrentGraphListener>(recorder, [this] { return now.load(); });
    }
    // The share goes to the item, where it splits one infile's progress between audio and video.
    // The weight goes to the aggregator, where it scales the item within the merged total.
    vesk::P<CVideoEncoderConcurrentGraphListenerItem> item(const char* id, int index, double duration, bool audio,
                                                          double share, double weight) {
        auto i = vesk::create<CVideoEncoderConcurrentGraphListenerItem>(aggregator.get(), vesk::String(id), index,
                                                                        duration, audio, share);
        aggregator->addItem(i, weight);
        return i;
    }
    std::atomic<uint32_t> now{1000};
    vesk::P<CRecorder> recorder;
    vesk::P<CVideoEncoderConcurrentGraphListener> aggregator;
};

}  // namespace

TEST(ConcurrentProgress, TheFirstReportStartsTheClockAndMergesComeEveryFiveSeconds) {
    SWorld w;
    auto video = w.item("movie0", 0, 100, false, 0, 1.0);
    video->onPosition(0, 10);  // starts the clock only
    // One millisecond short of the interval, so the report at 20 must not merge; the next step
    // reaches exactly 5000 and does.
    w.now += 4999;
    video->onPosition(0, 20);
    EXPECT_TRUE(w.recorder->merged.empty());
    w.now += 1;
    video->onPosition(0, 25);
    ASSERT_EQ(w.recorder->merged.size(), 1u);
    // One infile without audio normalising: its own time over its duration.
    EXPECT_DOUBLE_EQ(w.recorder->merged[0].first, 0.25);
    // Remaining time is extrapolated from the elapsed time: 5000 ms for a quarter means 20000 ms
    // in all, which leaves 15 seconds.
    EXPECT_DOUBLE_EQ(w.recorder->merged[0].second, (5000 / 0.25 - 5000) / 1000);
    EXPECT_EQ(w.recorder->phases.back(), "movie0:0:" + std::to_string(0.25));
}

TEST(ConcurrentProgress, WeightsSharesAndTheAudioItem) {
    SWorld w;
    // Two infiles of costs 30 and 10; the first normalises its audio.
    auto video0 = w.item("a", 0, 60, false, 0.1, 30 * 0.9 / 40);
    auto audio0 = w.item("a", 0, 60, true, 0.1, 30 * 0.1 / 40);
    auto video1 = w.item("b", 1, 20, false, 0, 10.0 / 40);
    video0->onPosition(0, 0);
    audio0->onPosition(0, 30);
    // Audio fills the first tenth of the infile's range: 30 of 60 seconds is half of 0.1, or 0.05.
    EXPECT_EQ(w.recorder->phases.back(), "a:0:" + std::to_string(0.05));
    // Not above its last time: ignored.
    audio0->onPosition(0, 30);
    audio0->onPosition(0, 12);
    // One entry from video0 and one from audio0; the two ignored reports added none.
    EXPECT_EQ(w.recorder->phases.size(), 2u);
    video0->onPosition(0, 30);
    // Video starts where the audio share ends: 0.1 + 0.5 * 0.9 = 0.55.
    EXPECT_EQ(w.recorder->phases.back(), "a:0:" + std::to_string(0.1 + 0.5 * 0.9));
    video1->onPosition(0, 20);
    w.now += 6000;
    // Repeating a position is ignored for the audio item but not for video, so this report can
    // trigger the merge.
    video1->onPosition(0, 20);
    ASSERT_EQ(w.recorder->merged.size(), 1u);
    // Half of 0.675, half of 0.075 and the whole of 0.25 make 0.625. The tolerance absorbs
    // rounding in the sum.
    EXPECT_NEAR(w.recorder->merged[0].first, 30 * 0.9 / 40 * 0.5 + 30 * 0.1 / 40 * 0.5 + 10.0 / 40, 1e-12);
}

TEST(ConcurrentProgress, NothingDoneGivesAnUnknownTimeAndZeroDurationsCountWhenDone) {
    SWorld w;
    auto empty = w.item("still", 0, 0, false, 0, 1.0);
    EXPECT_EQ(empty->fraction(), 0);
    // Status reports drive the throttle as positions do: the first starts the clock and the
    // second, 6000 ms later, merges.
    w.aggregator->status(empty.get(), 0);
    w.now += 6000;
    w.aggregator->status(empty.get(), 0);
    ASSERT_EQ(w.recorder->merged.size(), 1u);
    EXPECT_EQ(w.recorder->merged[0].first, 0);
    // With nothing done there is no rate to extrapolate from, so a negative value stands for an
    // unknown time.
    EXPECT_LT(w.recorder->merged[0].second, 0);
    empty->onPosition(0, 1);
    // A duration of zero cannot be divided by; the fraction jumps from 0 to 1 once a position
    // above zero arrives.
    EXPECT_EQ(empty->fraction(), 1);
    // Both status calls were passed on, although only the second led to a merge.
    EXPECT_EQ(w.recorder->statuses, 2);
}

TEST(ConcurrentProgress, PreviewPicturesByKindAndStrides) {
    SWorld w;
    auto video = w.item("m", 0, 10, false, 0, 1.0);
    // The planes fit an 8 by 4 picture in 4:2:0: full-size luma, and chroma halved both ways to 4
    // by 2.
    std::vector<uint8_t> rgb(8 * 4 * 4, 7), y(8 * 4, 235), u(4 * 2, 128), v(4 * 2, 128);
    moviedisc::kmfstatus::CRGBImage picture(8, 4, rgb.data(), 32);
    video->onImage(&picture);
    struct SCase {
        // A YUV picture passes only if its strides equal the plane widths 8, 4 and 4; one case for
        // each plane breaks that.
        int yStride, uStride, vStride;
        bool passed;
    } cases[] = {{8, 4, 4, true}, {9, 4, 4, false}, {8, 5, 4, false}, {8, 4, 3, false}};
    for (const auto& c : cases) {
        const size_t before = w.recorder->previews.size();
        auto yuv = vesk::create<moviedisc::kmfstatus::CYUV420Image>(8, 4, y.data(), c.yStride, u.data(), c.uStride,
                                                                    v.data(), c.vStride);
        video->onImage(yuv.get());
        EXPECT_EQ(w.recorder->previews.size() - before, c.passed ? 1u : 0u) << c.yStride << c.uStride << c.vStride;
    }
    // The RGB picture and the first YUV case. The RGB one arrives with its own stride and first
    // byte, while the YUV one has been converted to four bytes a pixel, hence 8 * 4 = 32.
    ASSERT_EQ(w.recorder->previews.size(), 2u);
    EXPECT_EQ(w.recorder->previews[0].stride, 32);
    EXPECT_EQ(w.recorder->previews[0].first, 7);
    EXPECT_EQ(w.recorder->previews[1].width, 8);
    EXPECT_EQ(w.recorder->previews[1].stride, 32);
    // White luma converts to a bright picture.
    EXPECT_GT(w.recorder->previews[1].first, 200);
}

TEST(ConcurrentProgress, AnAbortStaysSeenAcrossThreads) {
    SWorld w;
    auto a = w.item("a", 0, 10, false, 0, 0.5);
    auto b = w.item("b", 1, 10, false, 0, 0.5);
    EXPECT_FALSE(a->isAborted());
    w.recorder->abort = true;
    // Asking through b stores the abort in the shared aggregator, so a sees it too. The earlier
    // false was not remembered.
    EXPECT_TRUE(b->isAborted());
    // Taking the flag back shows that later answers come from the stored abort and not from the
    // recorder.
    w.recorder->abort = false;
    const int asked = w.recorder->abortQueries;
    std::vector<std::thread> threads;
    std::atomic<int> yes{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                yes += a->isAborted();
                // Mixes position reports with the abort queries so that both paths run
                // concurrently. The test clock stands still, so no merge falls due.
                a->onPosition(0, i * 0.1);
            }
        });
    for (auto& t : threads) t.join();
    // Four threads of 100 queries each got yes, and the unchanged query count shows that none of
    // them reached the recorder.
    EXPECT_EQ(yes, 400);
    EXPECT_EQ(w.recorder->abortQueries, asked);
}
