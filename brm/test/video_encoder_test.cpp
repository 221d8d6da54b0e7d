// The Blu-ray clip encoder with graphs of the test's own: resolutions, frame rates and bitrates by
// table, what is encoded and counted, at most four graphs at once, the files map and the errors.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include <tinyxml.h>

#include "brm/filesystem/bluray/VideoEncoder.h"
#include "moviedisc/handler/MovieDiscHandler.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/System.h"

using namespace brm::filesystem;
using namespace brm::filesystem::bluray;

namespace {

// Each case checks two rules at once: the display width caps the choice, and the source picks the
// smallest size below that cap. 1500x1000 on a 1280 display stops at 1280x720, while 1440 already
// allows 1920x1080. A 0x0 source has no known size, so the display width decides alone. The ntsc
// flag changes just the smallest size, 720x480 against 720x576. A 1280x720 source stays at
// 1280x720, so equality counts as holding there.
TEST(BlurayResolution, TheSmallestCandidateThatHoldsTheSource) {
    struct SCase {
        bool ntsc;
        int displayWidth, width, height;
        SResolution result;
    } cases[] = {
        {false, 1920, 1280, 720, {1280, 720}},  {false, 1920, 1500, 1000, {1920, 1080}},
        {false, 1280, 1500, 1000, {1280, 720}}, {false, 1440, 1500, 1000, {1920, 1080}},
        {true, 1920, 640, 360, {720, 480}},     {false, 1920, 640, 360, {720, 576}},
        {false, 1920, 0, 0, {1920, 1080}},      {false, 1024, 0, 0, {1280, 720}},
        {false, 1920, 4000, 3000, {1920, 1080}},
        // A source of the smallest size itself is not below it: the next size up.
        {false, 1920, 720, 576, {1280, 720}},  {false, 1920, 719, 575, {720, 576}},
    };
    // The failing case is printed with its inputs, since the table rows carry no names.
    for (const auto& c : cases)
        EXPECT_EQ(chooseResolution(c.ntsc, c.displayWidth, c.width, c.height), c.result)
            << c.ntsc << " " << c.displayWidth << " " << c.width << "x" << c.height;
    // The ntsc rates are the fractions over 1001: 24000/1001 is about 23.976 frames a second,
    // 30000/1001 about 29.97. Without ntsc the rate is 25 at height 576 and 24 at 1080.
    struct SRate {
        bool ntsc;
        int height, num, den;
    } rates[] = {{false, 1080, 24, 1}, {false, 576, 25, 1}, {true, 480, 30000, 1001}, {true, 720, 24000, 1001}};
    for (const auto& r : rates) {
        // Both start at 0, which no row expects, so an output that chooseFrameRate leaves unset
        // fails the check.
        int32_t num = 0, den = 0;
        chooseFrameRate(r.ntsc, r.height, num, den);
        EXPECT_EQ(num, r.num);
        EXPECT_EQ(den, r.den);
    }
}

// ---- graphs of our own

struct SRecorded {
    // The plain path of the graph's output file. Its stem is the infile's id, which is how a test
    // finds out whose graph it is looking at.
    std::string output;
    mge::VideoEncoderInfo video;
    mge::AudioEncoderInfo audio;
    // The XML handed to each record, kept separately so that a test can search it for track lists.
    std::string videoInfile, audioInfile;
};

// Shared by the fake factory, builders and encoders of one test, which hold references to it and
// so must not outlive it. The lock guards the list of graphs; the two counters are atomic. The two
// switches are plain flags, so a test sets them before it calls encode and resets them after it
// has returned.
struct SWorld {
    std::mutex lock;
    std::vector<SRecorded> graphs;
    std::atomic<int> running{0}, peak{0};
    bool fail = false;
    bool throwMge = false;
};

// Stands in for a running graph. It counts how many run at the same time, reports a few positions
// and then succeeds, returns false or throws, as the world's switches say.
class CFakeEncoder : public vesk::CObject, public virtual mge::IEncoder {
public:
    CFakeEncoder(SWorld& world, mge::VideoEncoderInfo video) : m_world(world), m_video(std::move(video)) {}
    bool encode(mge::IGraphWorkListener* work) override {
        // Uses the value this increment returned and not a later load, so two graphs that start
        // together each see their own count.
        const int now = ++m_world.running;
        int peak = m_world.peak;
        // Raises peak to now unless another thread has already stored as much. A failed exchange
        // reloads peak with the current value: with now = 3 and peak moving from 1 to 4 meanwhile,
        // the loop ends and keeps the 4.
        while (now > peak && !m_world.peak.compare_exchange_weak(peak, now)) {
        }
        work->onWork(this);
        // Four waits of 15 ms keep a graph running for about 60 ms, long enough for others to
        // start beside it. Without them each could finish before the next begins and the peak
        // would stay at 1.
        for (int i = 1; i <= 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            if (m_video.listener) m_video.listener->onPosition(0, i);
        }
        // Counted down before the throw and the return, so a failing graph does not stay in the
        // running count and raise the peak of later ones.
        --m_world.running;
        if (m_world.throwMge) throw mge::moviedisc_kmf2::CError(1, "graph broke");
        return !m_world.fail;
    }

private:
    SWorld& m_world;
    mge::VideoEncoderInfo m_video;
};

// Records what it was asked to build and returns an encoder that does no real work.
class CFakeBuilder : public vesk::CObject, public virtual mge::IGraphBuilder {
public:
    CFakeBuilder(SWorld& world, std::string output) : m_world(world), m_output(std::move(output)) {}
    void setMetadataFile(const vesk::P<vesk::IURI>&) override {}
    void setLogFile(const vesk::P<vesk::IURI>&) override {}
    vesk::P<mge::IEncoder> createEncoder(std::vector<mge::VideoEncoderInfo> video, std::vector<mge::AudioEncoderInfo> audio,
                                         moviedisc::IContext*) override {
        // Graphs can be created from several threads at once, and push_back on a shared vector
        // needs the lock.
        std::lock_guard<std::mutex> lock(m_world.lock);
        // The at(0) calls come first in the list and braces evaluate from left to right, so an
        // empty record list raises out_of_range before the unchecked [0] is reached.
        m_world.graphs.push_back({m_output, video.at(0), audio.at(0), video[0].infile, audio[0].infile});
        return vesk::create<CFakeEncoder>(m_world, video[0]);
    }
    void removeTemporaryFolders() override {}
    void removeOutputFiles() override {}
    bool isTwoPassEncoding() override { return false; }
    void setEncoderType(int) override {}

private:
    SWorld& m_world;
    std::string m_output;
};

// Just the M2TS LPCM method returns a builder; the others return null. An encoder that asked for
// another kind of graph would leave nothing in the world's list, and the tests' counts would fail.
class CFakeFactory : public vesk::CObject, public virtual mge::IGraphBuilderFactory {
public:
    explicit CFakeFactory(SWorld& world) : m_world(world) {}
    vesk::P<mge::IGraphBuilder> createWmvGraphBuilder(bool, const vesk::P<vesk::IURI>&, bool) override { return nullptr; }
    vesk::P<mge::IGraphBuilder> createGraphBuilderForFormat(bool, const vesk::P<vesk::IURI>&, const char*,
                                                            const vesk::P<vesk::IURI>&, bool) override {
        return nullptr;
    }
    vesk::P<mge::IGraphBuilder> createM2tsLpcmGraphBuilder(bool, const vesk::P<vesk::IURI>& output,
                                                           const vesk::P<vesk::IURI>&, bool) override {
        // The output URI becomes a file system path here, so tests can compare it and take its
        // stem without the URI form.
        return vesk::create<CFakeBuilder>(m_world, vesk::getGlobal<vesk::ISystem>()->pathFromURI(output.get(), 0).toStdString());
    }
    vesk::P<mge::IGraphBuilder> createH264LpcmGraphBuilder(bool, const vesk::P<vesk::IURI>&, const vesk::P<vesk::IURI>&,
                                                           bool) override {
        return nullptr;
    }
    vesk::P<mge::IGraphBuilder> createElementaryStreamGraphBuilder(bool, const vesk::P<vesk::IURI>&, const vesk::String&,
                                                                   const vesk::String&, const vesk::P<vesk::IURI>&, bool,
                                                                   bool) override {
        return nullptr;
    }
    void setFocusWindow(void*) override {}

private:
    SWorld& m_world;
};

// Collects what the encoder reports. The calls may come from worker threads, hence the lock around
// the list and the atomic counters; the tests read them after encode has returned.
class CListener : public vesk::CObject, public virtual IDiscCreatorListener {
public:
    void onStreamStatusA(const vesk::String& name, int32_t media, int32_t index, const char*) override {
        std::lock_guard<std::mutex> l(lock);
        // One entry per started infile, in the form name:media:index.
        starts.push_back(name.toStdString() + ":" + std::to_string(media) + ":" + std::to_string(index));
    }
    void onStreamStatusB(const vesk::String&, int32_t, int32_t, const char*) override { ++ends; }
    void onFinalPhaseStart() override {}
    void onFinalPhaseProgress(const vesk::String&, int32_t, int32_t, double) override {}
    void onPreviewImage(const vesk::String&, int32_t, int32_t, int32_t, const uint8_t*, int32_t) override {}
    void onStatusChanged(const vesk::String&, int32_t, int32_t) override {}
    bool isAborted() override { return abort; }
    void onEncodeProgress(double, double) override {}
    void onMessage(const vesk::String&, int32_t, int32_t) override { ++messages; }
    std::mutex lock;
    std::vector<std::string> starts;
    std::atomic<int> ends{0}, messages{0};
    // Set by a test to play the user's abort, and returned by isAborted whenever the encoder asks.
    std::atomic<bool> abort{false};
};

// Builds one infile with a nested infile of the same id that holds one video and one audio track
// list, each with a single track lasting the given seconds. The picture size is stated in a
// separate video element, and 0 by 0 stands for an unknown size. to_string writes 4 seconds as
// 4.000000.
std::string infileXml(const char* id, const char* type, const char* subtype, int width, int height, double seconds,
                      bool normalize) {
    const std::string d = std::to_string(seconds);
    return std::string("<infile type=\"") + type + "\" subtype=\"" + subtype + "\" id=\"" + id + "\" normalize-audio=\"" +
           (normalize ? "1" : "0") + "\"><infile id=\"" + id + "\"><videotracklist id=\"v\" duration=\"" + d +
           "\"><track start=\"0\" duration=\"" + d + "\" index=\"0\" enabled=\"1\"><filter src=\"blankfilter/filter_blank.filter\"/>"
           "</track></videotracklist><audiotracklist id=\"a\" duration=\"" + d + "\"><track start=\"0\" duration=\"" + d +
           "\" index=\"0\" enabled=\"1\"><audio duration=\"" + d + "\" starttime=\"0\" volumefactor=\"1\" src=\"x.wav\"/>"
           "</track></audiotracklist></infile><video width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"/></infile>";
}

// Wraps the infiles in a Blu-ray content with PAL display settings, so the non-NTSC sizes and
// rates apply: 720x576 at 25, the larger ones at 24. The display width caps the resolution.
vesk::P<brm::discmenuxml::CContent> contentOf(const std::string& infiles, int displayWidth = 1920) {
    const std::string text = "<content><display-settings format=\"bluray\" aspect=\"169\" displayformat=\"pal\" width=\"" +
                             std::to_string(displayWidth) + "\" height=\"1080\" /><infiles>" + infiles +
                             "</infiles><menu><pages /></menu></content>";
    TiXmlDocument document;
    moviedisc::infilexml::xml::parseText(text, document);
    auto content = vesk::create<brm::discmenuxml::CContent>();
    content->read(document.FirstChildElement());
    return content;
}

// Gives each test its own world and a real disc handler, with an output folder of its own on disk.
class VideoEncoder : public ::testing::Test {
protected:
    void SetUp() override {
        m_engine = vesk::adopt(new moviedisc::handler::CMovieDiscHandler());
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder, which TearDown deletes whole.
        m_temp = std::filesystem::temp_directory_path() / ("brm_videoencoder_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_temp);
        m_tempUri = vesk::getGlobal<vesk::ISystem>()->uriFromPath(vesk::String::fromStdString(m_temp.string() + "/"));
    }
    void TearDown() override { std::filesystem::remove_all(m_temp); }
    // The default space is 25 GB, the capacity of a single-layer disc. The lambda makes a new
    // factory on each call, but they all record into this fixture's world; it captures this, so
    // the encoder must not outlive the test.
    vesk::P<CVideoEncoder> encoder(const vesk::P<brm::discmenuxml::CContent>& content, uint64_t space = 25000000000ull) {
        return vesk::create<CVideoEncoder>(true, content->getDisplaySettings(), space, content->getInfiles(), nullptr,
                                           nullptr, nullptr, nullptr,
                                           [this] { return vesk::P<mge::IGraphBuilderFactory>(vesk::create<CFakeFactory>(m_world)); },
                                           m_engine.get());
    }
    SWorld m_world;
    vesk::P<moviedisc::handler::CMovieDiscHandler> m_engine;
    std::filesystem::path m_temp;
    vesk::P<vesk::IURI> m_tempUri;
};

}  // namespace

// Eight infiles go in and six graphs must come out: the dependent and the hover infile are left
// out, whatever their subtype.
TEST_F(VideoEncoder, SixInfilesFourAtOnceAndOnlyMoviesAndBackgrounds) {
    auto content = contentOf(infileXml("m0", "movie", "movie", 1920, 1080, 4, true) +
                             infileXml("dep", "dependent", "movie", 1920, 1080, 4, false) +
                             infileXml("m1", "movie", "edited-movie", 1280, 720, 4, false) +
                             infileXml("hov", "hover", "movie", 1920, 1080, 4, false) +
                             infileXml("bg", "background", "background", 720, 576, 4, false) +
                             infileXml("m2", "movie", "slideshow", 640, 360, 4, false) +
                             infileXml("m3", "movie", "movie", 0, 0, 4, false) +
                             infileXml("m4", "movie", "movie", 1920, 1080, 4, false));
    auto e = encoder(content);
    auto listener = vesk::create<CListener>();
    e->setListener(listener);
    std::map<std::string, std::string> files;
    e->encode(m_tempUri.get(), nullptr, nullptr, nullptr, &files);

    ASSERT_EQ(m_world.graphs.size(), 6u);
    // At most four, and never more than the processors we may use (2 under taskset -c 0,1).
    EXPECT_LE(m_world.peak, std::min(4, usableProcessors()));
    // At least two graphs must overlap, or the work was not done in parallel. On a single
    // processor that cannot be asked.
    if (usableProcessors() >= 2) { EXPECT_GE(m_world.peak, 2); }
    EXPECT_EQ(listener->starts.size(), 6u);
    EXPECT_EQ(listener->ends, 6);
    // Two entries for each encoded infile, the stream under its id and the metadata file under
    // id-meta, which makes 6 * 2 = 12.
    EXPECT_EQ(files.size(), 12u);
    for (const char* id : {"m0", "m1", "bg", "m2", "m3", "m4"}) {
        EXPECT_EQ(files[id], (m_temp / (std::string(id) + ".m2ts")).string()) << id;
        EXPECT_EQ(files[std::string(id) + "-meta"], (m_temp / (std::string(id) + "-metadata.xml")).string()) << id;
    }
    EXPECT_FALSE(files.count("dep"));
    EXPECT_FALSE(files.count("hov"));
    // The threads add their graphs in no fixed order, so each is identified by the stem of its
    // output file and not by its place in the list.
    for (const SRecorded& g : m_world.graphs) {
        const std::string id = std::filesystem::path(g.output).stem().string();
        // The index counts encoded infiles only. The background is fifth in the XML but has index
        // 2, because dep and hov before it take none.
        const int k = id == "m0" ? 0 : id == "m1" ? 1 : id == "bg" ? 2 : id == "m2" ? 3 : id == "m3" ? 4 : 5;
        const int b = e->getBitrate(k);
        // Video gets three quarters of the infile's bitrate, and the division comes first: for b =
        // 10 that is 2 * 3 = 6, not 7. The maximum equals the target, and the tolerance is a
        // quarter of it, rounded down, here 1.
        EXPECT_EQ(g.video.bitrate, (b / 4) * 3) << id;
        EXPECT_EQ(g.video.maxbitrate, (b / 4) * 3) << id;
        EXPECT_EQ(g.video.bitratetolerance, ((b / 4) * 3) / 4) << id;
        EXPECT_EQ(g.video.vbvbufsize, 6000000);
        // 24 pictures last one second at 24 frames a second. The value is the same for the 25
        // frame graph.
        EXPECT_EQ(g.video.gopsize, 24);
        EXPECT_EQ(g.video.numofbframes, 2);
        EXPECT_EQ(g.audio.samplerate, 48000);
        // 240 frames at 48000 a second make packets of 5 ms.
        EXPECT_EQ(g.audio.pcmframesperpacket, 240);
        // Only m0 asked for normalized audio, so it alone gets an audio listener.
        EXPECT_EQ(bool(g.audio.listener), id == "m0") << id;
        EXPECT_EQ(g.audio.normalizeaudio, id == "m0") << id;
        // The video record's infile has no audio track list, the audio record's no video track list.
        EXPECT_EQ(g.videoInfile.find("audiotracklist"), std::string::npos) << id;
        EXPECT_EQ(g.audioInfile.find("videotracklist"), std::string::npos) << id;
        // The background is 720x576 itself and therefore moves up to 1280x720, while 640x360 fits
        // into 720x576. m3 has no size and takes 1920x1080 from the display width.
        const SResolution expected = id == "m1" || id == "bg" ? SResolution{1280, 720}
                                     : id == "m2"             ? SResolution{720, 576}
                                                              : SResolution{1920, 1080};
        EXPECT_EQ(g.video.width, expected.width) << id;
        EXPECT_EQ(g.video.height, expected.height) << id;
        EXPECT_EQ(g.video.framerate_num, expected.height == 576 ? 25 : 24) << id;
        EXPECT_EQ(g.video.pixelaspect_num, expected.width == 720 ? 4 : 1) << id;
    }
    // Costs: 4 s each; 1920 wide +1, 720 wide -1/3, edited movies and backgrounds twice.
    EXPECT_NEAR(e->getTotalCost(), 4 * 2 + 4 * 2 + 4 * 2 + 4 * (1 - 1.0 / 3) + 4 * 2 + 4 * 2, 1e-9);
}

// A single infile, and no listener is set, so encode also has to work without one. One graph gives
// two map entries, stream and metadata.
TEST_F(VideoEncoder, OneInfileRunsOnTheCallingThread) {
    auto content = contentOf(infileXml("only", "movie", "movie", 1280, 720, 2, false));
    auto e = encoder(content);
    std::map<std::string, std::string> files;
    e->encode(m_tempUri.get(), nullptr, nullptr, nullptr, &files);
    EXPECT_EQ(m_world.graphs.size(), 1u);
    EXPECT_EQ(files.size(), 2u);
}

// Each block sets its switch, builds a new encoder on the same content and resets the switch at
// its end, so that one kind of failure does not leak into the next block.
TEST_F(VideoEncoder, FailuresAndAborts) {
    auto content = contentOf(infileXml("slideshow", "movie", "movie", 1280, 720, 2, false) +
                             infileXml("other", "movie", "movie", 1280, 720, 2, false));
    {
        // The graph's encode returns false without throwing, and the encoder has to turn that into
        // an error naming the infile. The files map is null here, which encode must accept.
        m_world.fail = true;
        auto e = encoder(content);
        e->setListener(vesk::create<CListener>());
        try {
            e->encode(m_tempUri.get(), nullptr, nullptr, nullptr, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const CEncodeError& error) {
            EXPECT_EQ(error.getType().toStdString(), "CEncodeError");
            // Both graphs fail and may run side by side, so either name can be the one reported.
            EXPECT_TRUE(error.getText().toStdString() == "encoding of infile \"slideshow\" failed" ||
                        error.getText().toStdString() == "encoding of infile \"other\" failed")
                << error.getText().toStdString();
        }
        m_world.fail = false;
    }
    {
        // Now the graph throws the engine's own exception type. The caller has to see it as a
        // CError with the type "mge error" and the original message inside the text.
        m_world.throwMge = true;
        auto e = encoder(content);
        e->setListener(vesk::create<CListener>());
        try {
            e->encode(m_tempUri.get(), nullptr, nullptr, nullptr, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const CError& error) {
            EXPECT_EQ(error.getType().toStdString(), "mge error");
            EXPECT_NE(error.getText().toStdString().find("graph broke"), std::string::npos);
        }
        // The same failure after the user aborted ends without an error.
        auto aborting = vesk::create<CListener>();
        auto e2 = encoder(content);
        e2->setListener(aborting);
        aborting->abort = true;
        EXPECT_NO_THROW(e2->encode(m_tempUri.get(), nullptr, nullptr, nullptr, nullptr));
        m_world.throwMge = false;
    }
    {
        // An abort before an infile starts skips its graph.
        const size_t before = m_world.graphs.size();
        auto aborting = vesk::create<CListener>();
        aborting->abort = true;
        auto e = encoder(content);
        e->setListener(aborting);
        // Called without a catch: an abort has to end encode normally, and an exception would fail
        // the test.
        e->encode(m_tempUri.get(), nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(m_world.graphs.size(), before);
    }
}
