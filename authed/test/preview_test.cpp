// Movie previews over a fake disc engine: arrival, seeking, stops, replays and shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "authed/data/Elements.h"
#include "authed/data/MovieKinds.h"
#include "authed/data/Preview.h"
#include "authed_test_support.h"
#include "graphics/Xml.h"
#include "moviedisc/infilexml/TrackItems.h"

using namespace authed::data;
namespace ix = moviedisc::infilexml;

namespace {

// Extractors alive now. Workers create them while the test thread may release them, hence the
// atomic; 0 at the end of a test means that none leaked.
std::atomic<int> g_liveExtractors{0};

// Reference counting for the fakes. The count starts at 1 for the reference that vesk::adopt takes
// over from new, so a fake must be adopted exactly once.
template <class Base>
class CCounted : public Base {
public:
    void addRef() override { ++m_refs; }
    void release() override {
        // The atomic decrement lets exactly one caller see 0, even when a worker and the test
        // thread release together.
        if (--m_refs == 0) delete this;
    }

protected:
    // Protected, so that outside code cannot delete a fake and has to go through release().
    virtual ~CCounted() = default;

private:
    std::atomic<int> m_refs{1};
};

class CFakeContext : public CCounted<moviedisc::IContext> {
public:
    bool registerInfile(const char* id, const char*) override {
        registered.push_back(id);
        return true;
    }
    void setFileMovie(bool on) override { fileMovie = on; }
    const char* getText() override { return ""; }
    bool loadText(const char*) override { return true; }
    std::vector<std::string> registered;
    bool fileMovie = false;
};

class CFakeMessage : public CCounted<moviedisc::IMessage> {
public:
    int32_t getKind() override { return 1; }
};

// Numbered frames 0.1 s apart, each pixel holding the frame's number.
class CFakeExtractor : public CCounted<moviedisc::IAnimationExtractor> {
public:
    CFakeExtractor() { ++g_liveExtractors; }
    ~CFakeExtractor() override { --g_liveExtractors; }
    int32_t getWidth() override { return 8; }
    int32_t getHeight() override { return 4; }
    bool lockFrame(void** pixels, int32_t* stride) override {
        // Rows are 36 bytes apart: 8 pixels of 4 bytes plus 4 bytes of padding. Four rows need
        // 144, which is 8 * 4 * 4 + 16. The padding shows up readers that assume packed rows. The
        // pixels stay valid until the next lockFrame() or the extractor's end.
        m_pixels.assign(8 * 4 * 4 + 16, (unsigned char)m_frame);
        *pixels = m_pixels.data();
        *stride = 8 * 4 + 4;
        return true;
    }
    void unlockFrame() override {}
    double getStartTime() override { return 0; }
    void setFrameDrop(double) override {}
    int32_t info(int32_t) override { return 0; }
    void frameTaken() override {}
    void setRate(double r) override { rate = r; }
    bool prepare() override { return true; }
    void rewind() override {}
    void position(double, int32_t) override {}
    bool nextFrame() override { return true; }
    // Frame 1 after a seek to 12.5 is at 12.6. A seek does not reset the number.
    double getFrameTime() override { return seekedTo + 0.1 * m_frame; }
    double getFrameLength() override { return 0.1; }
    double getDuration() override { return 60; }
    void handle(moviedisc::IMessage* message) override { messages += message ? 1 : 0; }
    void seek(double seconds, int32_t) override { seekedTo = seconds; }
    bool stepAfterSeek() override { return true; }
    bool isFrameAvailable() override {
        // The number advances here and not in nextFrame(), so the first frame delivered is 1, and
        // each further question skips one.
        ++m_frame;
        return true;
    }
    double seekedTo = 0;
    double rate = 1;
    int messages = 0;

private:
    int m_frame = 0;
    std::vector<unsigned char> m_pixels;
};

// Extractors wait for the gate; a delay instead of the gate for the shutdown test.
class CFakeEngine : public vesk::CObject, public virtual IPreviewEngine {
public:
    EngineRef<moviedisc::IContext> createContext(int32_t) override {
        // Thrown on the thread that calls play(), which is how the error reaches the caller.
        if (noContext) throw moviedisc::handler::CMovieDiscError(nullptr, vesk::String("MovieDisc_createContext failed"));
        auto* context = new CFakeContext();
        lastContext = context;
        return vesk::adopt<moviedisc::IContext>(context);
    }
    EngineRef<moviedisc::IMessage> createMessage(int32_t) override {
        return vesk::adopt<moviedisc::IMessage>(new CFakeMessage());
    }
    EngineRef<moviedisc::IAnimationExtractor> getAnimationExtractor(const RenderParameters& block, moviedisc::IContext*,
                                                                     int32_t, int32_t) override {
        {
            std::unique_lock<std::mutex> lock(m_lock);
            // Copied under the lock, because the block's text belongs to the caller and may be
            // gone once the worker ends.
            lastInfile = block.infile ? block.infile : "";
            if (delayMs > 0) {
                // Unlocked before sleeping, so that other calls are not held up for the whole
                // delay.
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            } else {
                // The condition is tested before waiting as well, so a worker arriving after
                // open() passes straight through, and a spurious wake-up does not let one slip by.
                m_opened.wait(lock, [&] { return m_open; });
            }
        }
        // Looked at after the gate, and before an extractor exists, so a failure leaves the live
        // count unchanged.
        if (failing) return nullptr;
        auto* extractor = new CFakeExtractor();
        // Several workers may arrive together, and the vector is shared between them.
        std::lock_guard<std::mutex> lock(m_lock);
        made.push_back(extractor);
        return vesk::adopt<moviedisc::IAnimationExtractor>(extractor);
    }
    void open() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        // Two plays can leave two workers at the gate, so all are woken.
        m_opened.notify_all();
    }
    void close() {
        std::lock_guard<std::mutex> lock(m_lock);
        // Holds back later workers; one that has already passed goes on.
        m_open = false;
    }

    // The switches are plain fields without a lock, so a test sets them while no worker is
    // running.
    bool noContext = false;
    bool failing = false;
    int delayMs = 0;
    CFakeContext* lastContext = nullptr;
    // These pointers own nothing. They can be followed just as long as an animation holds the
    // extractor.
    std::vector<CFakeExtractor*> made;
    std::string lastInfile;

private:
    std::mutex m_lock;
    std::condition_variable m_opened;
    bool m_open = false;
};

vesk::P<CSlideshow> slideshow() {
    auto movie = vesk::create<CSlideshow>();
    movie->setDuration(30);
    movie->setSize(640, 360);
    auto infile = vesk::create<ix::CInfile>();
    auto track = vesk::create<ix::CTrack>();
    track->setDuration(30);
    track->setItem(vesk::create<ix::CVideo>(0.0, 30.0, vesk::String("file:///holiday.jpg")));
    infile->getVideoTracklist()->addTrack(track);
    movie->writeInfileNode(infile.get());
    // 64 pixels wide where the engine's frames are 8, so a test can tell the thumbnail from a
    // frame by its width.
    wxImage large(64, 36);
    large.SetRGB(wxRect(0, 0, 64, 36), 10, 200, 30);
    movie->setLargeThumbnail(wxBitmap(large));
    auto chapter = vesk::create<CChapter>();
    // A chapter without a timestamp goes first, so the one at 12.5 s has index 1 and a mix-up with
    // index 0 is noticed.
    movie->getChapters().push_back(vesk::create<CChapter>());
    chapter->setTimestamp(12.5);
    movie->getChapters().push_back(chapter);
    return movie;
}

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a new engine whose gate is closed, so extractors wait until the test
        // calls open().
        engine = vesk::create<CFakeEngine>();
        setPreviewEngine(engine);
    }
    void TearDown() override {
        // The gate opens first, or waitIdle() would wait forever for a worker still held there.
        // The engine is taken away last, when no worker uses it any more.
        engine->open();
        CPreviewWorkers::get().waitIdle();
        setPreviewEngine(nullptr);
    }
    vesk::P<CMovieAnimation> animationOf(CGraphicMovieImage& image) {
        // The temporary pointer holds the animation until the statement ends, by which time
        // share() has taken a reference of its own.
        return vesk::P<CMovieAnimation>::share(dynamic_cast<CMovieAnimation*>(image.createAnimation(0, 0).get()));
    }
    vesk::P<CFakeEngine> engine;
};

}  // namespace

TEST_F(Preview, ThumbnailUntilTheExtractorArrivesThenFrames) {
    CGraphicMovieImage image(slideshow());
    image.setScaleMode(2);
    vesk::P<CMovieAnimation> animation = animationOf(image);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->getMaxWidth(), 640);
    animation->play();
    // The gate is still closed, so these checks see the waiting state: a width of -1, no current
    // frame, and the slideshow's thumbnail as first frame.
    EXPECT_EQ(animation->getDelay(), 40);
    EXPECT_EQ(animation->getWidth(), -1);
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_FALSE(animation->next());
    ASSERT_TRUE(animation->getFirstFrame());
    EXPECT_EQ(animation->getFirstFrame()->GetWidth(), 64);
    EXPECT_FALSE(animation->getCurrentFrame());

    engine->open();
    // After this the worker has finished, so lastInfile and made can be read without the lock.
    CPreviewWorkers::get().waitIdle();
    EXPECT_NE(engine->lastInfile.find("file:///holiday.jpg"), std::string::npos);
    ASSERT_TRUE(animation->isPlaying());
    EXPECT_EQ(animation->getWidth(), 8);
    EXPECT_EQ(animation->getHeight(), 4);
    ASSERT_EQ(engine->made.size(), 1u);
    EXPECT_EQ(engine->made[0]->seekedTo, 0);
    EXPECT_EQ(engine->made[0]->messages, 1);
    EXPECT_EQ(engine->made[0]->rate, 1);
    ASSERT_TRUE(animation->next());
    // The first frame has no earlier one to measure from and keeps the 40 ms of the waiting state.
    // The second comes 0.1 s later, which gives the 100 ms below.
    EXPECT_EQ(animation->getDelay(), 40);
    wxBitmap* frame = animation->getCurrentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetWidth(), 8);
    // The last pixel of the last row, which is reached correctly when the stride of 36 is used.
    // Its value is the frame number, 1.
    EXPECT_EQ(frame->ConvertToImage().GetRed(7, 3), 1);
    ASSERT_TRUE(animation->next());
    EXPECT_EQ(animation->getDelay(), 100);
    EXPECT_EQ(animation->getCurrentFrame()->ConvertToImage().GetBlue(0, 0), 2);

    animation->stop();
    EXPECT_FALSE(animation->isPlaying());
    // stop() ends playing at once, but the extractor may be released by a worker, so the live
    // count is read after waiting.
    CPreviewWorkers::get().waitIdle();
    EXPECT_EQ(g_liveExtractors.load(), 0);

    wxXmlNode node(wxXML_ELEMENT_NODE, "animation");
    animation->writeXml(&node, nullptr);
    EXPECT_EQ(node.GetAttribute("max-width"), "640");
    // A new instance starts with the default width of 400 and does not take over the 640.
    EXPECT_EQ(vesk::dynamicCast<CMovieAnimation>(animation->newInstance())->getMaxWidth(), 400);
}

TEST_F(Preview, AChapterSeeksBeforeItIsReported) {
    CGraphicMovieImage image(slideshow());
    image.setChapter(1);
    vesk::P<CMovieAnimation> animation = animationOf(image);
    animation->play();
    engine->open();
    CPreviewWorkers::get().waitIdle();
    ASSERT_EQ(engine->made.size(), 1u);
    // The seek is already done when the animation reports that it plays, so no frame from the
    // start is shown first.
    EXPECT_EQ(engine->made[0]->seekedTo, 12.5);
    EXPECT_TRUE(animation->isPlaying());
    animation->stop();
}

TEST_F(Preview, LateExtractorsAreReleasedNotTaken) {
    CGraphicMovieImage image(slideshow());
    vesk::P<CMovieAnimation> animation = animationOf(image);
    // Stopped before arrival: stays idle.
    animation->play();
    // The worker is still at the gate. It will get its extractor after the stop and has to release
    // it instead of starting to play.
    animation->stop();
    engine->open();
    CPreviewWorkers::get().waitIdle();
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(g_liveExtractors.load(), 0);

    // Two plays: only the newer extractor is taken.
    engine->close();
    animation->play();
    animation->play();
    engine->open();
    CPreviewWorkers::get().waitIdle();
    EXPECT_TRUE(animation->isPlaying());
    // Two extractors were made and one is alive, so the older play's was released on arrival.
    EXPECT_EQ(g_liveExtractors.load(), 1);
    animation->stop();
    CPreviewWorkers::get().waitIdle();
    EXPECT_EQ(g_liveExtractors.load(), 0);

    // An engine without extractor leaves the animation idle; one without context raises.
    engine->failing = true;
    animation->play();
    CPreviewWorkers::get().waitIdle();
    EXPECT_FALSE(animation->isPlaying());
    engine->noContext = true;
    // The missing context is met inside play() itself, whereas a missing extractor is met by the
    // worker and just leaves the animation idle.
    EXPECT_THROW(animation->play(), moviedisc::handler::CMovieDiscError);
}

TEST_F(Preview, PlayStopLoopsAndDestroyedAnimations) {
    engine->open();
    CGraphicMovieImage image(slideshow());
    for (int round = 0; round < 200; ++round) {
        vesk::P<CMovieAnimation> animation = animationOf(image);
        animation->play();
        // Every third round lets the extractor arrive, so next() and stop() meet a playing
        // animation; in the other rounds they race with the worker.
        if (round % 3 == 0) CPreviewWorkers::get().waitIdle();
        animation->next();
        animation->stop();
        // Odd rounds end while playing or still waiting. Round 199 is odd, so the image is left
        // with a started preview after the loop.
        if (round % 2) animation->play();
        // Replaced while its worker may still run: the worker finds no animation.
    }
    // The image drops the last preview, which held an extractor.
    image.setMovie(nullptr);
    CPreviewWorkers::get().waitIdle();
    EXPECT_EQ(g_liveExtractors.load(), 0);
}

// Last: shutdown is for the whole process.
TEST_F(Preview, ShutdownMidExtractionJoinsTheWorkers) {
    // A delay and not the gate: with the gate closed, shutdown() would wait for a worker that
    // nobody lets through.
    engine->delayMs = 300;
    CGraphicMovieImage image(slideshow());
    vesk::P<CMovieAnimation> animation = animationOf(image);
    animation->play();
    const auto started = std::chrono::steady_clock::now();
    CPreviewWorkers::get().shutdown();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(CPreviewWorkers::get().running(), 0);
    // The extractor arrives during the shutdown; it must be released and must not start the
    // animation.
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(g_liveExtractors.load(), 0);
    // A guard against a hang, not a speed check: the fake engine answers after 0.3 s.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(took).count(), 10);
}

// Google Test runs the tests of a suite in the order they are defined unless told to shuffle, so
// new tests belong above the shutdown test.
AUTHED_TEST_MAIN("authed_preview_test")
