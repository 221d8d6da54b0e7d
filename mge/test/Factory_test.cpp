// The factory's module choice, the format table, the builder's record and errors.
#include "ffmpeg05_meta/Ffmpeg05Metadata.h"
#include "test_support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/mge_Factory_test.XXXXXX");

namespace mge::test {
namespace {

// Lists the modules in the order in which the context holds them. The comparison below is with a
// whole vector, so a changed order fails just as a missing module does.
std::vector<std::string> contextModules(CGraphBuilderFactory* factory) {
    std::vector<std::string> names;
    auto context = factory->getContext();
    for (int32_t i = 0; i < context->getPluginModuleCount(); ++i)
        names.push_back(context->getPluginModule(i).toStdString());
    return names;
}

// With mask 0 four modules remain. The second mask adds three, and they slot in between:
// kmf2_l3codec comes first, while kmf2_wmf and kmf2_vorbis follow kmf2_m2ts.
TEST(Factory, ModulesFollowTheEngineMask) {
    struct SCase {
        const char* mask;
        std::vector<std::string> modules;
    } cases[] = {
        {"0", {"kmf2_m2ts", "kmf2_wav", "kmf2_ffmpeg", "kmf2_dsgraph"}},
        {"0x4E368",
         {"kmf2_l3codec", "kmf2_m2ts", "kmf2_wmf", "kmf2_vorbis", "kmf2_wav", "kmf2_ffmpeg", "kmf2_dsgraph"}},
    };
    for (const SCase& c : cases) {
        vesk::P<CGraphBuilderFactory> factory = vesk::create<CGraphBuilderFactory>(nullptr, maskEngine(c.mask).get());
        EXPECT_EQ(contextModules(factory.get()), c.modules) << c.mask;
        // The mask must arrive in the context's flags unchanged. Base 0 lets strtoull read both
        // plain and 0x forms, so 0x4E368 is compared as 320360.
        EXPECT_EQ(factory->getContext()->getFlags(), int64_t(std::strtoull(c.mask, nullptr, 0)));
    }
}

// The probe is passed in as a function, so the choice can be tested without any hardware. A stub
// that answers 0 stands for a machine with no support.
TEST(Factory, ProbesDecideTheHardwareModules) {
    int asked = 0;
    auto none = [&](const char*, const char*) {
        ++asked;
        return 0;
    };
    // Bit 0x1 brings in kmf2_x264 even when the probes say no, while the two hardware modules stay
    // out. The count of 2 shows that the probe was called twice.
    const auto x264 = chooseCodecModules(0x1, none);
    EXPECT_NE(std::find(x264.begin(), x264.end(), "kmf2_x264"), x264.end());
    EXPECT_EQ(std::find(x264.begin(), x264.end(), "kmf2_x264cuda"), x264.end());
    EXPECT_EQ(std::find(x264.begin(), x264.end(), "kmf2_intel_media"), x264.end());
    EXPECT_EQ(asked, 2);
    std::vector<std::string> probed;
    // Bit 0x2 asks about kmf2_intel_media and nothing else. The comparison with a one-element
    // vector would also catch a second or repeated probe.
    chooseCodecModules(0x2, [&](const char* library, const char*) {
        probed.push_back(library);
        return 0;
    });
    EXPECT_EQ(probed, std::vector<std::string>{"kmf2_intel_media"});
    // No such library beside the program: skipped.
    EXPECT_EQ(probeLibrary("kmf2_x264cuda", "kmf2_hasNVEncSupport"), 0);
}

// The upper-case MUX.AVI shows that names match without regard to case. An empty extension means
// that the format has no such stream. Of the two m2ts rows, the one with MPEG-2 video is marked as
// Blu-ray and the H.264 one is not.
TEST(Factory, FormatTable) {
    struct SCase {
        const char* name;
        const char* video;
        const char* audio;
        bool bluray;
    } cases[] = {
        {"MUX.AVI", "h263", "mp3", false},        {"mux.mpeg2.raw", "m2v", "", false},
        {"mux.mp2.raw", "", "mp2", false},        {"mux.m2ts.mpeg2.lpcm", "ts", "wav", true},
        {"mux.m2ts.h264.lpcm", "264", "wav", false}, {"mpeg1.audio.mp2", "mpg", "mp2", false},
        {"wmv.video.wmv2", "wmv", "wma", false},  {"mpeg4.audio.aac", "h263", "m4a", false},
    };
    for (const SCase& c : cases) {
        const SFormatRow row = mapFormatName(c.name);
        EXPECT_EQ(row.videoExt, c.video) << c.name;
        EXPECT_EQ(row.audioExt, c.audio) << c.name;
        EXPECT_EQ(row.bluray, c.bluray) << c.name;
    }
    // An unknown name throws instead of answering an empty row. FAIL is reached only if nothing
    // was thrown.
    try {
        mapFormatName("mux.ogg");
        FAIL();
    } catch (const IError& error) {
        EXPECT_EQ(error.getErrorCode(), 1);
        EXPECT_STREQ(error.getErrorString(), "CouldNotBuildGraph");
        EXPECT_STREQ(error.getAdditionalErrorString(), "moviedisc cannot map KMF format name to KMF2 output format");
        EXPECT_STREQ(error.getKmfLog(), "");
    }
}

// Codes 0 to 5 have names, and -1 stands for no error. The first code past the end, 6, gives an
// empty string, not a null pointer, which STREQ would tell apart.
TEST(Factory, ErrorNames) {
    const std::pair<int, const char*> names[] = {{-1, "NoError"},     {0, "CantCreateContext"},
                                                 {1, "CouldNotBuildGraph"}, {2, "MoviediscDllError"},
                                                 {3, "SlaveError"},   {4, "UnknownFormat"},
                                                 {5, "KMFGraphError"}, {6, ""}};
    for (const auto& [code, name] : names) EXPECT_STREQ(CError(code, "x").getErrorString(), name);
}

TEST(Builder, EncoderTypeAndEmptyListsAndDots) {
    STempFolder folder;
    vesk::P<CGraphBuilderFactory> factory =
        vesk::create<CGraphBuilderFactory>(nullptr, maskEngine("0").get(), vesk::create<CTestSources>());
    // The extensions carry one and two leading dots on purpose, since the builder has to cope with
    // both. The true near the end asks for two passes, as the next check confirms.
    vesk::P<IGraphBuilder> builder = factory->createElementaryStreamGraphBuilder(
        false, folder.uri("out.mkv"), vesk::String(u"..264"), vesk::String(u".wav"), folder.uri(), true, false);
    EXPECT_TRUE(builder->isTwoPassEncoding());
    // Type 0 is accepted silently. Type 1 is refused by an exception at once, before any encoder
    // is created.
    builder->setEncoderType(0);
    try {
        builder->setEncoderType(1);
        FAIL();
    } catch (const IError& error) {
        EXPECT_STREQ(error.getAdditionalErrorString(), "Invalid KMF2 encoder type: ET_SWIFTSHADER");
    }
    // With neither picture nor sound there is nothing to encode, and createEncoder reports that by
    // throwing, so callers need not expect a null encoder here.
    try {
        builder->createEncoder({}, {}, nullptr);
        FAIL();
    } catch (const IError& error) {
        EXPECT_STREQ(error.getAdditionalErrorString(), "moviedisc could not create KMF2 encoder");
    }
    // The temporary folder was made all the same, and goes with removeTemporaryFolders.
    bool found = false;
    // Calling rfind with position 0 looks at the start of the name alone, which makes it a prefix
    // test.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        found = found || entry.path().filename().string().rfind("tvl_", 0) == 0;
    EXPECT_TRUE(found);
    builder->removeTemporaryFolders();
    // The folder must be completely empty: the failed call may leave neither a temporary folder
    // nor an output file.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
    EXPECT_EQ(withoutLeadingDots(vesk::String(u"..ts")).toStdString(), "ts");
}

// Reads the settings record as plain 32-bit words, so the test pins the position of each value.
// Moving or resizing a field in the record breaks these indices even where the code still
// compiles.
TEST(Builder, SettingsRecord) {
    vesk::P<CGraphBuilderFactory> factory = vesk::create<CGraphBuilderFactory>(nullptr, maskEngine("0").get());
    VideoEncoderInfo video = videoInfo("x", 1920, 1080);
    AudioEncoderInfo audio = audioInfo("y");
    // The three cases show that the extension ts and the Blu-ray flag are needed together: either
    // one without the other leaves words 11 and 12 at zero. The name w44 matches the byte offset
    // of word 11, as 11 * 4 = 44.
    for (const auto& [ext, bluray, w44] : {std::tuple{"ts", true, 4}, std::tuple{"264", true, 0}, std::tuple{"ts", false, 0}}) {
        CGraphBuilder builder(factory->getContext(), nullptr, true, vesk::uriFromPath(vesk::String(u"/tmp/o.m2ts")), ext,
                              "wav", vesk::uriFromPath(vesk::String(u"/tmp/")), false, bluray, nullptr, nullptr);
        const auto record = builder.makeSettings(&video, &audio);
        const auto* words = reinterpret_cast<const int32_t*>(&record);
        EXPECT_EQ(words[0], 120);
        EXPECT_EQ(words[1], 1920);
        EXPECT_EQ(words[2], 1080);
        EXPECT_EQ(words[5], 2000000);
        // The denominator is stored ahead of the numerator, the reverse of how a rate such as 25/1
        // is written.
        EXPECT_EQ(words[7], 1);   // den
        EXPECT_EQ(words[8], 25);  // num
        EXPECT_EQ(words[11], w44) << ext;
        EXPECT_EQ(words[12], w44 ? 6 : 0) << ext;
        EXPECT_EQ(words[24], 48000);
        EXPECT_EQ(words[25], 2);
        EXPECT_EQ(words[26], 2);
        EXPECT_EQ(words[27], 192000);
    }
}

// Checks the edges of the steps: 700 still gives 250, 701 already gives 1000, and 1001 gives 4000.
TEST(Encoder, PreviewIntervals) {
    EXPECT_EQ(CKmf2Encoder::previewIntervalMs(700), 250);
    EXPECT_EQ(CKmf2Encoder::previewIntervalMs(701), 1000);
    EXPECT_EQ(CKmf2Encoder::previewIntervalMs(1001), 4000);
}

// Runs a small encode and answers the listener.
vesk::P<CRecordingListener> runSmall(STempFolder& folder, const char* format, bool twoPass, const char* slide,
                                     double abortAt, bool* result, int32_t width = 320, int32_t height = 180) {
    vesk::P<CGraphBuilderFactory> factory =
        vesk::create<CGraphBuilderFactory>(nullptr, maskEngine("0x8").get(), vesk::create<CTestSources>());
    vesk::P<IGraphBuilder> builder =
        factory->createGraphBuilderForFormat(false, folder.uri("out.mkv"), format, folder.uri(), twoPass);
    builder->setMetadataFile(folder.uri("out.meta"));
    vesk::P<CRecordingListener> listener = vesk::create<CRecordingListener>();
    // The callers pass -1 for a run that should finish, and 0 or more for the position in seconds
    // at which to stop.
    listener->abortAt = abortAt;
    VideoEncoderInfo v = videoInfo(slide, width, height);
    v.listener = listener;
    vesk::P<IEncoder> encoder = builder->createEncoder({v}, {audioInfo("tone:48000:2:2")}, nullptr);
    *result = encoder->encode(nullptr);
    // The temporary folders go in either case, but the output files only after a failed run,
    // because callers still examine a successful one. The encoder itself is not relied on to
    // delete its output here.
    builder->removeTemporaryFolders();
    if (!*result) builder->removeOutputFiles();
    return listener;
}

// The slide is 640 by 360, while runSmall's defaults ask for 320 by 180. The file must have the
// requested size.
TEST(Encoder, AnotherFrameSizeIsScaled) {
    STempFolder folder;
    bool result = false;
    runSmall(folder, "mux.matroska.h264.mp3", false, "slide:640:360:2", -1, &result);
    ASSERT_TRUE(result);
    const std::string streams =
        commandOutput("ffprobe -v error -show_entries stream=width,height -of csv=p=0 '" + (folder.path / "out.mkv").string() + "'");
    EXPECT_NE(streams.find("320,180"), std::string::npos) << streams;
}

TEST(Encoder, AbortHalfWayLeavesNothing) {
    STempFolder folder;
    // The flag starts as the opposite of what is expected, so the test cannot pass on a value that
    // was not written.
    bool result = true;
    // The stop comes at second 1 of 4, when the encode is under way and has files open. Afterwards
    // neither the output nor the metadata file may remain.
    runSmall(folder, "mux.matroska.h264.mp3", false, "slide:320:180:4", 1.0, &result);
    EXPECT_FALSE(result);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

TEST(Encoder, AbortBeforeTheStartIsFalse) {
    STempFolder folder;
    bool result = true;
    // A stop at position 0 takes effect with the first report; it has to count as an abort, not as
    // a short but successful run.
    runSmall(folder, "mux.matroska.h264.mp3", false, "slide:320:180:1", 0.0, &result);
    EXPECT_FALSE(result);
}

TEST(Encoder, AnEmptyResultIsAnError) {
    STempFolder folder;
    vesk::P<CGraphBuilderFactory> factory =
        vesk::create<CGraphBuilderFactory>(nullptr, maskEngine("0").get(), vesk::create<CTestSources>());
    vesk::P<IGraphBuilder> builder =
        factory->createGraphBuilderForFormat(false, folder.uri("out.m2v"), "mux.mpeg2.raw", folder.uri(), false);
    // A movie without a single frame leaves no stream to move into place.
    vesk::P<IEncoder> encoder = builder->createEncoder({videoInfo("slide:320:180:0", 320, 180)}, {}, nullptr);
    // This case throws, unlike an abort, which answers false. A caller therefore has to handle
    // both ways of failing.
    try {
        encoder->encode(nullptr);
        FAIL() << "no error";
    } catch (const IError& error) {
        EXPECT_EQ(error.getErrorCode(), 1);
        // Only the start of the message is compared, as the rest depends on the temporary folder.
        EXPECT_EQ(std::string(error.getAdditionalErrorString()).rfind("moviedisc produced no data for ", 0), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path / "out.m2v"));
    builder->removeTemporaryFolders();
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

// The listener sees two runs in a row, so the position jumps back once. Code that shows progress
// must not assume that it only rises.
TEST(Encoder, TwoPassSimulatesAFirstPass) {
    STempFolder folder;
    bool result = false;
    auto listener = runSmall(folder, "mux.matroska.h264.mp3", true, "slide:320:180:3", -1, &result);
    ASSERT_TRUE(result);
    const auto& p = listener->positions;
    // 0, then fifteen rising values ending on the total, then the real run from near 0.
    ASSERT_GT(p.size(), 17u);
    EXPECT_EQ(p[0], 0.0);
    // Each step is a fifteenth of the 3 seconds: 0.2 after the first, 3.0 after the last.
    for (int i = 1; i <= 15; ++i) EXPECT_NEAR(p[i], 3.0 * i / 15, 1e-9) << i;
    // A small value right after 3.0 marks the beginning of the real run.
    EXPECT_LT(p[16], 1.0);
    EXPECT_DOUBLE_EQ(p.back(), 3.0);
}

TEST(Encoder, NormalisedSoundStillEncodes) {
    STempFolder folder;
    vesk::P<CGraphBuilderFactory> factory =
        vesk::create<CGraphBuilderFactory>(nullptr, maskEngine("0x8").get(), vesk::create<CTestSources>());
    vesk::P<IGraphBuilder> builder =
        factory->createGraphBuilderForFormat(false, folder.uri("out.mp2"), "mux.mp2.raw", folder.uri(), false);
    vesk::P<CRecordingListener> listener = vesk::create<CRecordingListener>();
    // The input is mono at 44100 Hz, while the settings ask for stereo at 48000 Hz. Normalising
    // has to work together with both conversions.
    AudioEncoderInfo a = audioInfo("tone:44100:1:3");
    a.normalizeaudio = true;
    a.listener = listener;
    ASSERT_TRUE(builder->createEncoder({}, {a}, nullptr)->encode(nullptr));
    const std::string streams = commandOutput("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels "
                                              "-of csv=p=0 '" + (folder.path / "out.mp2").string() + "'");
    // The whole answer is compared, line end included, so a second stream in the file would fail
    // as well.
    EXPECT_EQ(streams, "mp2,48000,2\n");
    EXPECT_DOUBLE_EQ(listener->positions.back(), 3.0);
    builder->removeTemporaryFolders();
}

TEST(Metadata, RoundTripAndNumbersReadByTheirDigits) {
    ffmpeg05_meta::CFfmpeg05Metadata written;
    written.setTsRecordingRate(6000000);
    written.setLastPts(900000);
    written.setNumberOfStreamPackets(1234);
    // The negative value is there on purpose: the reader takes the digits and drops the sign, so
    // -5 comes back as 5.
    written.setNumberOfSourcePackets(-5);
    written.setWidth(1920);
    written.setHeight(1080);
    written.setSampleRate(48000);
    written.setChannelCount(6);
    written.setFrameRate(24000, 1001);
    written.addKeyFrame({0, 0, 0, 12});
    // The time fits the frame rate set above: twelve frames at 24000/1001 last 0.5005 seconds, or
    // 45045 ticks at 90 kHz.
    written.addKeyFrame({45045, 300, 640, 9});
    STempFolder folder;
    ASSERT_TRUE(written.write(folder.path / "m.xml"));
    ffmpeg05_meta::CFfmpeg05Metadata read;
    ASSERT_TRUE(read.read(folder.path / "m.xml"));
    EXPECT_EQ(read.getNumberOfSourcePackets(), 5) << "a negative value reads back without its sign";
    EXPECT_EQ(read.getHeight(), 1080);
    EXPECT_EQ(read.getFrameRateDen(), 1001);
    ASSERT_EQ(read.getKeyFrameCount(), 2u);
    EXPECT_EQ(read.getKeyFrame(1), (ffmpeg05_meta::SKeyFrame{45045, 300, 640, 9}));
    // With two key frames, index 2 is the first one outside, and it throws instead of answering an
    // empty entry.
    EXPECT_THROW(read.getKeyFrame(2), std::out_of_range);

    // The reader is strict about structure and lenient about values. Unknown keys, a wrong element
    // type, a missing attribute or empty text are refused, while an odd or empty val passes. The
    // name of the root element is free, and comments are skipped.
    struct SCase {
        const char* text;
        bool ok;
    } cases[] = {
        {"<any/>", true},
        {"<x><!-- c --><int key=\"width_0\" val=\"-5\"/></x>", true},
        {"<x><int key=\"width_0\" val=\"12a3\"/></x>", true},
        {"<x><int key=\"width_0\" val=\"\"/></x>", true},
        {"<x><int key=\"width_0\"/></x>", false},
        {"<x><int key=\"depth_0\" val=\"1\"/></x>", false},
        {"<x><float key=\"width_0\" val=\"1\"/></x>", false},
        {"<x><keyframes_0><k pts=\"1\" pkt=\"2\" srcpkt=\"3\" dstpacket=\"4\"/></keyframes_0></x>", true},
        {"<x><keyframes_0><k pts=\"1\" pkt=\"2\" srcpkt=\"3\"/></keyframes_0></x>", false},
        {"", false},
    };
    for (const SCase& c : cases) {
        ffmpeg05_meta::CFfmpeg05Metadata m;
        EXPECT_EQ(m.parse(c.text), c.ok) << c.text;
    }
    // A number is built from the digits in the text, and everything else is passed over. So 12a3
    // gives 123, and +1.5 gives 15, not 1. With no digits at all the result is 0.
    const struct {
        const char* val;
        int64_t width;
    } numbers[] = {
        {"1080", 1080},
        {"-5", 5},
        {"12a3", 123},
        {"", 0},
        {" 7 2 ", 72},
        {"+1.5", 15},
        // 2^64 + 1 wraps to 1.
        {"18446744073709551617", 1},
    };
    // A fresh object for each text keeps a width from an earlier round from hiding a failure.
    for (const auto& n : numbers) {
        ffmpeg05_meta::CFfmpeg05Metadata m;
        ASSERT_TRUE(m.parse(std::string("<x><int key=\"width_0\" val=\"") + n.val + "\"/></x>")) << n.val;
        EXPECT_EQ(m.getWidth(), n.width) << n.val;
    }
    ffmpeg05_meta::CFfmpeg05Metadata missing;
    // A file that does not exist is reported by false together with an error text, not by an
    // exception.
    EXPECT_FALSE(missing.read(folder.path / "none.xml"));
    EXPECT_FALSE(missing.getLastError().empty());
}

}  // namespace
}  // namespace mge::test
