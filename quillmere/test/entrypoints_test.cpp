// The engine's entry points, loaded the way the bindings load them.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine_support.h"
#include "quillmere/MovieDisc.h"

namespace {

using quillmere::test::engine;
using quillmere::test::entry;

// Reads the calling thread's last error as text. An absent error or a null text becomes "<null>",
// so a failed expectation prints a readable value. The text is copied into a string before
// release(), because the pointer from getWhat() must not be used once the error is given back.
std::string lastErrorWhat() {
    moviedisc::IError* error = entry<MovieDisc_getLastError_t>("MovieDisc_getLastError")();
    std::string what = error && error->getWhat() ? error->getWhat() : "<null>";
    if (error) error->release();
    return what;
}

}  // namespace

// Resolves the names without calling them. The handle is asserted first because glibc's
// RTLD_DEFAULT is a null handle: with it dlsym would search the global scope instead of the
// engine.
TEST(EntryPointsTest, AllTwentyOneAreExported) {
    ASSERT_NE(engine(), nullptr) << dlerror();
    const char* names[] = {
        "MovieDisc_SetAllowedDecoderCodecs", "MovieDisc_SetAllowedEncoderCodecs", "MovieDisc_GetAllowedEncoderCodecs",
        "MovieDisc_createContext", "MovieDisc_createMessage", "MovieDisc_getAnimationExtractor",
        "MovieDisc_getAudioExtractor", "MovieDisc_getAnimationDataExtractor", "MovieDisc_getAudioDataExtractor",
        "MovieDisc_encode", "MovieDisc_getTempSpaceBytesNeeded", "MovieDisc_readMediaInfoEx",
        "MovieDisc_queryDisplayInfo", "MovieDisc_NormalizeAnalyze", "MovieDisc_checkGraphicsAdapter",
        "MovieDisc_setGraphicsAdapter", "MovieDisc_getCurrentGraphicsAdapter", "MovieDisc_getGraphicsInfo",
        "MovieDisc_getDecodeInfoStoreXMLDebugInfo", "MovieDisc_setFocusWindow", "MovieDisc_getLastError",
    };
    // EXPECT rather than ASSERT, so that one run lists each missing name.
    for (const char* name : names) EXPECT_NE(dlsym(engine(), name), nullptr) << name;
}

// Each failing call is followed at once by its lastErrorWhat() check where there is one, since the
// next failure replaces the stored name. The order of these calls is therefore part of the test.
TEST(EntryPointsTest, FailuresAreNullWithTheCallersOwnLastError) {
    ASSERT_NE(engine(), nullptr);
    // One title of 60 seconds. The bound below is 60 * 10080000 / 8 = 75,600,000 bytes, and the
    // answer has to be strictly greater. The product, 604,800,000, still fits an int before the
    // cast.
    const double durations[] = {60.0};
    // Null and zero answers name the failing entry point; bad or missing arguments never crash.
    // DVD authoring needs room for the program streams and the title files.
    EXPECT_GT(entry<MovieDisc_getTempSpaceBytesNeeded_t>("MovieDisc_getTempSpaceBytesNeeded")(false, durations, 1, 0),
              int64_t(60 * 10080000 / 8));
    EXPECT_EQ(entry<MovieDisc_getAnimationExtractor_t>("MovieDisc_getAnimationExtractor")(0, nullptr, nullptr, 1, 0,
                                                                                          nullptr),
              nullptr);
    EXPECT_EQ(lastErrorWhat(), "MovieDisc_getAnimationExtractor");
    EXPECT_EQ(entry<MovieDisc_readMediaInfoEx_t>("MovieDisc_readMediaInfoEx")(nullptr), nullptr);
    EXPECT_EQ(entry<MovieDisc_encode_t>("MovieDisc_encode")(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                             nullptr, 0, nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(lastErrorWhat(), "MovieDisc_encode");
    EXPECT_EQ(entry<MovieDisc_createContext_t>("MovieDisc_createContext")(0, 9), nullptr);
    EXPECT_EQ(lastErrorWhat(), "MovieDisc_createContext");

    // Another thread's failure does not reach this one.
    std::string other;
    // The failure and the reading of its error happen on the same new thread, as the error is kept
    // per thread. Norm 3 is the bad argument here: norms 1 and 2 are the ones that
    // DisplaySystemsAndAdapter queries with success. join() also makes the write to other visible
    // before it is checked.
    std::thread([&] {
        entry<MovieDisc_queryDisplayInfo_t>("MovieDisc_queryDisplayInfo")(0, 3, 1);
        other = lastErrorWhat();
    }).join();
    EXPECT_EQ(other, "MovieDisc_queryDisplayInfo");
    // This was already read once above, so the check also shows that reading an error does not
    // clear it.
    EXPECT_EQ(lastErrorWhat(), "MovieDisc_createContext");
}

TEST(EntryPointsTest, DisplaySystemsAndAdapter) {
    ASSERT_NE(engine(), nullptr);
    // The widths are the aspect ratio times 576 lines at 25 frames per second, or times 480 at
    // 30000/1001: 576 * 16 / 9 = 1024 and 480 * 4 / 3 = 640. For 480 lines at 16:9 the result is
    // 853.33, and 854 is expected.
    const struct {
        int norm, aspect, width;
        double rate, ratio;
    } cases[] = {
        {1, 1, 1024, 25.0, 16.0 / 9.0},
        {1, 2, 768, 25.0, 4.0 / 3.0},
        {2, 1, 854, 30000.0 / 1001.0, 16.0 / 9.0},
        {2, 2, 640, 30000.0 / 1001.0, 4.0 / 3.0},
    };
    auto query = entry<MovieDisc_queryDisplayInfo_t>("MovieDisc_queryDisplayInfo");
    for (const auto& c : cases) {
        moviedisc::IDisplayInfo* info = query(0, c.norm, c.aspect);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getWidth(), c.width);
        EXPECT_NEAR(info->getFrameRate(), c.rate, 1e-9);
        EXPECT_NEAR(info->getAspectRatio(), c.ratio, 1e-9);
        info->release();
    }
    // The adapter is set before the queries, so that the current adapter compared with 0 is the
    // one chosen here.
    entry<MovieDisc_setGraphicsAdapter_t>("MovieDisc_setGraphicsAdapter")(0);
    EXPECT_TRUE(entry<MovieDisc_checkGraphicsAdapter_t>("MovieDisc_checkGraphicsAdapter")());
    EXPECT_EQ(entry<MovieDisc_getCurrentGraphicsAdapter_t>("MovieDisc_getCurrentGraphicsAdapter")(), 0);
    EXPECT_NE(std::string(entry<MovieDisc_getGraphicsInfo_t>("MovieDisc_getGraphicsInfo")()).find("renderer=cpu"),
              std::string::npos);

    // The answer is masked with the same bits, so the test demands that the bits just allowed come
    // back but accepts others beside them.
    entry<MovieDisc_SetAllowedEncoderCodecs_t>("MovieDisc_SetAllowedEncoderCodecs")(0x4E368);
    EXPECT_EQ(entry<MovieDisc_GetAllowedEncoderCodecs_t>("MovieDisc_GetAllowedEncoderCodecs")() & 0x4E368, 0x4E368u);
}

// Registering the same id twice keeps both entries in call order instead of replacing the first,
// and the call with a null id adds nothing to the text.
TEST(EntryPointsTest, ContextKeepsBothHalvesAndQuotesItsText) {
    ASSERT_NE(engine(), nullptr);
    moviedisc::IContext* context = entry<MovieDisc_createContext_t>("MovieDisc_createContext")(0, 2);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->registerInfile("m\"1", "<infile a=\"]]>\"/>"));
    EXPECT_TRUE(context->registerInfile("m\"1", "<infile/>"));
    EXPECT_FALSE(context->registerInfile(nullptr, "x"));
    context->setFileMovie(true);
    // A CDATA section cannot contain "]]>", so the text is cut inside that sequence: the first
    // section ends after "]]" and a second one starts with ">". A parser joins them back to the
    // original. The quote in the id is an attribute matter and becomes &quot; instead. The
    // comparison comes before release(), while the context still owns the text.
    EXPECT_STREQ(context->getText(),
                 "<moviedisc-context flags=\"2\" filemovie=\"1\">"
                 "<infile id=\"m&quot;1\"><![CDATA[<infile a=\"]]]]><![CDATA[>\"/>]]></infile>"
                 "<infile id=\"m&quot;1\"><![CDATA[<infile/>]]></infile></moviedisc-context>");
    context->release();
}

namespace {

// One second of plain #3366cc under a fade-in of the same length. The first byte of a pixel is
// blue, so at time t it is about 204 * t, which lets the tests tell from one byte which frame they
// hold.
const char* kBlueSecond =
    "<infile><videotracklist id=\"v\" duration=\"1\"><track start=\"0\" duration=\"1\" index=\"0\" enabled=\"1\">"
    "<filter src=\"blankfilter/filter_blank.filter\"><string name=\"color\" value=\"#3366cc\"/></filter></track>"
    "<track start=\"0\" duration=\"1\" index=\"1\" enabled=\"1\"><filter src=\"fadefilter/filter_fade.filter\">"
    "<boolean name=\"fadein\" value=\"true\"/></filter></track></videotracklist></infile>";

// Called from the engine's workers.
class CountingListener : public moviedisc::IBufferListener {
public:
    void clearFlag() override { ++clears; }
    // Keeps the highest fill seen, even when workers report at the same time. A failed exchange
    // reloads seen, so the loop either stores fill or finds that a larger value is there. With
    // seen 3 and fill 5, another worker storing 6 first makes seen 6, and the loop ends with 6
    // kept.
    void report(int32_t, int32_t fill, int32_t capacity) override {
        ++reports, lastCapacity = capacity;
        for (int seen = maxFill; fill > seen && !maxFill.compare_exchange_weak(seen, fill);) {
        }
    }
    void setFlag() override { ++sets; }
    // Atomic because the workers write them while the test thread reads. The engine goes on
    // calling the listener after the extractor is created, so the listener has to outlive it.
    std::atomic<int> reports{0}, maxFill{0}, lastCapacity{0}, clears{0}, sets{0};
};

// Asks for a single request at 25 frames per second. The braces zero the fields that are not set
// here. The result is null on failure; otherwise the caller must release it.
moviedisc::IAnimationExtractor* extractor(const char* infile, int w, int h, moviedisc::IBufferListener* listener) {
    moviedisc::VideoRequest request{};
    request.width = w, request.height = h, request.infile = infile, request.baseUri = "C:\\";
    request.fpsNum = 25, request.fpsDen = 1;
    request.resources[0] = "file:///C:/";
    return entry<MovieDisc_getAnimationExtractor_t>("MovieDisc_getAnimationExtractor")(0, nullptr, &request, 1, 0,
                                                                                        listener);
}

}  // namespace

TEST(EntryPointsTest, AnimationExtractorPlaysFrameByFrame) {
    ASSERT_NE(engine(), nullptr);
    CountingListener listener;
    std::string text = kBlueSecond;
    // The listener is declared before the extractor and the extractor is released within the test,
    // which keeps the callback target alive.
    moviedisc::IAnimationExtractor* ex = extractor(text.c_str(), 32, 18, &listener);
    ASSERT_NE(ex, nullptr);
    text.assign(text.size(), 'x');  // the request's texts are copied before the call returns
    EXPECT_EQ(ex->getWidth(), 32);
    EXPECT_DOUBLE_EQ(ex->getFrameLength(), 0.04);
    EXPECT_DOUBLE_EQ(ex->getDuration(), 1.0);
    EXPECT_EQ(ex->info(2), 0);
    EXPECT_FALSE(ex->lockFrame(nullptr, nullptr));  // no frame before the first nextFrame
    ex->position(0.5, 0);  // between frames 12 and 13: the next one is 13
    ASSERT_TRUE(ex->nextFrame());
    EXPECT_DOUBLE_EQ(ex->getFrameTime(), 0.52);
    void* pixels = nullptr;
    int32_t stride = 0;
    ASSERT_TRUE(ex->lockFrame(&pixels, &stride));
    EXPECT_EQ(stride, 32 * 4);
    // 204 * 0.52 = 106.08; the tolerance of 1 leaves room for rounding, while a neighbouring frame
    // would be about 8 away.
    EXPECT_NEAR(static_cast<uint8_t*>(pixels)[0], 0xcc * 0.52, 1);  // 52 % into the fade-in
    ex->unlockFrame();
    EXPECT_GT(listener.reports, 0);
    EXPECT_EQ(listener.lastCapacity, 8);
    // The workers fill the ring of eight frames ahead of the player.
    while (listener.maxFill < 8) std::this_thread::yield();
    EXPECT_GT(listener.clears, 0);
    EXPECT_GT(listener.sets, 0);

    // 0.96 is exactly 24 * 0.04, so the next frame is 24 itself; a position between two frames,
    // like 0.5 above, goes on to the later one.
    ex->position(0.96, 0);
    EXPECT_TRUE(ex->nextFrame());   // frame 24 is the last one
    EXPECT_FALSE(ex->nextFrame());  // 1.0 s is the end
    // Rewinding has to work after the end was reached, and the next frame is then number 0 again.
    ex->rewind();
    EXPECT_TRUE(ex->nextFrame());
    EXPECT_DOUBLE_EQ(ex->getFrameTime(), 0.0);
    ex->release();

    // A broken description gives null and says why.
    EXPECT_EQ(extractor("<infile>", 32, 18, nullptr), nullptr);
    EXPECT_EQ(lastErrorWhat(), "MovieDisc_getAnimationExtractor");
    // -1 lets the engine choose the size.
    moviedisc::IAnimationExtractor* chosen = extractor(kBlueSecond, -1, 0, nullptr);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->getWidth(), 1280);
    EXPECT_EQ(chosen->getHeight(), 720);
    chosen->release();
}

TEST(EntryPointsTest, ExtractorsOnManyThreadsAgreeWithOne) {
    ASSERT_NE(engine(), nullptr);
    // Plays the whole movie and joins the pixels of its frames. A failed creation gives an empty
    // vector, which the comparisons below reject.
    auto frames = [] {
        std::vector<uint8_t> all;
        moviedisc::IAnimationExtractor* ex = extractor(kBlueSecond, 48, 27, nullptr);
        if (!ex) return all;
        while (ex->nextFrame()) {
            void* px = nullptr;
            int32_t stride = 0;
            ex->lockFrame(&px, &stride);
            // Copied while the frame is locked, as the pointer is only used between lockFrame and
            // unlockFrame.
            all.insert(all.end(), static_cast<uint8_t*>(px), static_cast<uint8_t*>(px) + size_t(stride) * 27);
            ex->unlockFrame();
        }
        ex->release();
        return all;
    };
    const std::vector<uint8_t> one = frames();
    // 25 frames of 48 x 27 pixels at 4 bytes are 129,600 bytes. Asserting this first keeps empty
    // results from agreeing with each other.
    ASSERT_EQ(one.size(), size_t(25) * 48 * 27 * 4);
    // Sized before the threads start, so the references they hold stay valid and each thread
    // writes only its own element.
    std::vector<std::vector<uint8_t>> results(8);
    std::vector<std::thread> threads;
    for (auto& r : results) threads.emplace_back([&r, &frames] { r = frames(); });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, one);
}

TEST(EntryPointsTest, MenuAnimationOperations) {
    ASSERT_NE(engine(), nullptr);
    moviedisc::IAnimationExtractor* ex = extractor(kBlueSecond, 32, 18, nullptr);
    ASSERT_NE(ex, nullptr);
    // Seek and step: the frame at 0.52 s is current at once.
    ex->seek(0.5, 1);
    ASSERT_TRUE(ex->stepAfterSeek());
    void* pixels = nullptr;
    int32_t stride = 0;
    ASSERT_TRUE(ex->lockFrame(&pixels, &stride));
    EXPECT_NEAR(static_cast<uint8_t*>(pixels)[0], 0xcc * 0.52, 1);
    ex->unlockFrame();
    ex->frameTaken();
    // Half speed: the next frame keeps its time (0.56 s), then each step moves 0.02 s of the movie.
    ex->setRate(0.5);
    // At half speed a step is 0.04 * 0.5 = 0.02 s. The expected bytes are 114.24 and 118.32,
    // further apart than the tolerance, so a repeated or skipped frame shows.
    for (double t : {0.56, 0.58}) {
        while (!ex->isFrameAvailable()) std::this_thread::yield();
        ASSERT_TRUE(ex->lockFrame(&pixels, &stride));
        EXPECT_NEAR(static_cast<uint8_t*>(pixels)[0], 0xcc * t, 1) << t;
        ex->unlockFrame();
    }
    // The second lasts twice as many frames; the last one comes, then nothing.
    ex->seek(0.98, 1);
    // In steps of 0.02 s the last frame lies at 0.98, as 1.0 is the end. At normal speed the last
    // one would be at 0.96.
    EXPECT_TRUE(ex->stepAfterSeek());
    EXPECT_FALSE(ex->nextFrame());
    EXPECT_FALSE(ex->isFrameAvailable());
    ex->setRate(0);  // ignored
    ex->release();
}
