// The disc engine's own frames and sound: a 10-s blank slide with a tone, 640×360 at 25/1, through every
// row of the format table, in process, and once through the slave.
#include "ffmpeg05_meta/Ffmpeg05Metadata.h"
#include "test_support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/mge_EngineEncode_test.XXXXXX");

namespace mge::test {
namespace {

// Makes the tone on the first call and answers the same path from then on, whatever folder a later
// call passes. The first folder must therefore last as long as the path is used. If ffmpeg fails,
// the empty string is kept too, and each later caller sees the failure.
const std::string& toneFile(const STempFolder& folder) {
    static const std::string path = [&] {
        const std::string file = (folder.path / "tone.wav").string();
        // The result is stereo at 48000 Hz for 10 seconds, as long as the show. The -nostdin
        // switch stops ffmpeg from reading the test's input, and -y from asking before it
        // overwrites.
        const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i 'sine=f=440:r=48000:d=10' -ac 2 '" + file + "'";
        return std::system(command.c_str()) == 0 ? file : std::string();
    }();
    return path;
}

std::string show(const std::string& tone) {
    return "<infile><videotracklist id=\"v\" duration=\"10\"><track start=\"0\" duration=\"10\" index=\"0\" "
           "enabled=\"1\"><filter src=\"blankfilter/filter_blank.filter\"><string name=\"color\" value=\"#3366cc\"/>"
           "</filter></track></videotracklist><audiotracklist id=\"a\" duration=\"10\"><track start=\"0\" "
           "duration=\"10\" index=\"0\" enabled=\"1\"><audio duration=\"10\" starttime=\"0\" volumefactor=\"1\" "
           "fade-in=\"0\" fade-out=\"0\" src=\"file://" + tone + "\"/></track></audiotracklist></infile>";
}

// The two codec fields may be null, which means that the format has no such stream; the test then
// passes an empty list and skips the matching checks.
struct SRow {
    const char* format;
    const char* output;
    const char* videoCodec;
    const char* audioCodec;
};

// The order matters: the slave suite further down picks its row by index. A row inserted ahead of
// the Matroska one would change which format goes through the slave.
const SRow kRows[] = {
    {"mux.avi", "out.avi", "mpeg4", "mp3"},
    {"mux.mpeg1", "out.mpg", "mpeg1video", "mp2"},
    {"mpeg1.audio.mp3", "out.mpg", "mpeg1video", "mp3"},
    {"mux.mpeg2", "out.mpg", "mpeg2video", "mp2"},
    {"mux.mpeg2.raw", "out.m2v", "mpeg2video", nullptr},
    {"mux.mp2.raw", "out.mp2", nullptr, "mp2"},
    {"mux.mpeg2.ac3", "out.mpg", "mpeg2video", "ac3"},
    {"mux.matroska.h264.mp3", "out.mkv", "h264", "mp3"},
    {"mux.m2ts.h264.lpcm", "out.m2ts", "h264", "pcm_bluray"},
    {"mpeg4.video.asp", "out.mp4", "mpeg4", "mp3"},
    {"h264.video.flv", "out.flv", "h264", "mp3"},
    {"wmv.video.wmv2", "out.wmv", "wmv2", "wmav2"},
    {"mpeg4.audio.aac", "out.mp4", "mpeg4", "aac"},
};

// The flag beside the row says whether the encode runs through the slave (true) or in process
// (false). The test body is the same for both.
class EngineEncode : public ::testing::TestWithParam<std::tuple<SRow, bool>> {};

// The entry goes into the command unquoted, so a caller can append further ffprobe options to it.
// An empty answer gives 0.0, which then fails the duration check instead of throwing.
double probeNumber(const std::string& path, const char* entry) {
    const std::string text =
        commandOutput("ffprobe -v error -show_entries " + std::string(entry) + " -of csv=p=0 '" + path + "'");
    return text.empty() ? 0.0 : std::atof(text.c_str());
}

TEST_P(EngineEncode, TenSecondShow) {
    const auto& [row, slave] = GetParam();
    STempFolder folder;
    // This folder is static because toneFile hands out one path for the whole run. The folder
    // above belongs to a single test, and a tone stored there could not serve the next one.
    static STempFolder toneFolder;
    const std::string tone = toneFile(toneFolder);
    ASSERT_FALSE(tone.empty()) << "ffmpeg could not make the tone";
    const std::string text = show(tone);
    // Here the real engine draws the frames and mixes the sound; no test sources are passed to the
    // factory. It is declared before the factory and the builder, so it is destroyed after them.
    vesk::P<moviedisc::handler::CMovieDiscHandler> engine(vesk::adopt(new moviedisc::handler::CMovieDiscHandler()));
    vesk::P<CGraphBuilderFactory> factory = vesk::create<CGraphBuilderFactory>(nullptr, engine.get());
    vesk::P<IGraphBuilder> builder =
        factory->createGraphBuilderForFormat(slave, folder.uri(row.output), row.format, folder.uri(), false);
    builder->setMetadataFile(folder.uri("clip-metadata.xml"));
    VideoEncoderInfo v = videoInfo(text.c_str());
    // The show's text takes the place of a file, so it has no location of its own; the base URI is
    // given explicitly for picture and sound.
    v.baseuri = "file:///";
    AudioEncoderInfo a = audioInfo(text.c_str());
    a.baseuri = "file:///";
    std::vector<VideoEncoderInfo> video;
    std::vector<AudioEncoderInfo> audio;
    // The lists hold copies, so the base URI has to be set before this point.
    if (row.videoCodec) video.push_back(v);
    if (row.audioCodec) audio.push_back(a);
    ASSERT_TRUE(builder->createEncoder(video, audio, nullptr)->encode(nullptr));
    const std::string path = (folder.path / row.output).string();
    const std::string streams = commandOutput("ffprobe -v error -show_entries stream=codec_name,width,height,avg_frame_rate "
                                              "-of default=nw=1 '" + path + "'");
    if (row.videoCodec) {
        EXPECT_NE(streams.find(std::string("codec_name=") + row.videoCodec), std::string::npos) << streams;
        // Searching for both lines together relies on ffprobe printing the height directly after
        // the width, and ties the two numbers to the same stream.
        EXPECT_NE(streams.find("width=640\nheight=360"), std::string::npos) << streams;
        EXPECT_NE(streams.find("avg_frame_rate=25/1"), std::string::npos) << streams;
    }
    if (row.audioCodec) { EXPECT_NE(streams.find(std::string("codec_name=") + row.audioCodec), std::string::npos) << streams; }
    // The raw stream has no stored length, so its frames are counted: 250 / 25.0 = 10. The
    // -count_frames switch travels inside the entry text and reaches ffprobe as an option of its
    // own.
    double duration = std::string(row.format) == "mux.mpeg2.raw"
                          ? probeNumber(path, "stream=nb_read_frames -count_frames") / 25.0
                          : probeNumber(path, "format=duration");
    // FLV counts its length from 0; the B-frame delay moves its start.
    if (std::string(row.format) == "h264.video.flv") duration -= probeNumber(path, "format=start_time");
    // One frame at 25 per second lasts 0.04 seconds, which is the most the length may differ.
    EXPECT_NEAR(duration, 10.0, 0.04);
    const bool muxed = row.videoCodec && row.audioCodec;
    // The metadata file belongs to muxed output. For the raw video and raw audio rows this checks
    // that it is absent.
    EXPECT_EQ(std::filesystem::exists(folder.path / "clip-metadata.xml"), muxed);
    if (muxed) {
        ffmpeg05_meta::CFfmpeg05Metadata metadata;
        EXPECT_TRUE(metadata.read(folder.path / "clip-metadata.xml"));
        EXPECT_EQ(metadata.getHeight(), 360);
    }
    builder->removeTemporaryFolders();
}

// Combines all rows with false, so each format runs once in process. The name leaves out the flag,
// which is the same throughout; dots become underscores because gtest rejects them.
INSTANTIATE_TEST_SUITE_P(Table, EngineEncode, ::testing::Combine(::testing::ValuesIn(kRows), ::testing::Values(false)),
                         [](const auto& info) {
                             std::string name = std::get<0>(info.param).format;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });
// Index 7 is mux.matroska.h264.mp3, and the fixed name below has to be kept in step with it by
// hand. The prefix Slave keeps this test apart from the one of the same name under Table.
INSTANTIATE_TEST_SUITE_P(Slave, EngineEncode, ::testing::Combine(::testing::Values(kRows[7]), ::testing::Values(true)),
                         [](const auto&) { return std::string("mux_matroska_h264_mp3"); });

// A show whose only picture is an infile registered in the context: the slave must rebuild the context
// from its text to draw it.
TEST(EngineContext, TravelsToTheSlave) {
    STempFolder folder;
    vesk::P<moviedisc::handler::CMovieDiscHandler> engine(vesk::adopt(new moviedisc::handler::CMovieDiscHandler()));
    vesk::P<moviedisc::IContext> context = engine->createContext(0);
    // The infile is stored under the id red and is pure red. The show below refers to it by that
    // id alone, so without the context there is nothing to say what to draw.
    ASSERT_TRUE(context->registerInfile(
        "red", "<infile><videotracklist id=\"v\" duration=\"2\"><track start=\"0\" duration=\"2\" index=\"0\" "
               "enabled=\"1\"><filter src=\"blankfilter/filter_blank.filter\"><string name=\"color\" "
               "value=\"#ff0000\"/></filter></track></videotracklist></infile>"));
    const char* text =
        "<infile><videotracklist id=\"v\" duration=\"2\"><track start=\"0\" duration=\"2\" index=\"0\" "
        "enabled=\"1\"><video duration=\"2\" starttime=\"0\" infile-id=\"red\"/></track></videotracklist></infile>";
    vesk::P<CGraphBuilderFactory> factory = vesk::create<CGraphBuilderFactory>(nullptr, engine.get());
    // The first argument, true, selects the slave. A raw video format keeps the test to a single
    // stream with no sound.
    vesk::P<IGraphBuilder> builder =
        factory->createGraphBuilderForFormat(true, folder.uri("out.m2v"), "mux.mpeg2.raw", folder.uri(), false);
    VideoEncoderInfo v = videoInfo(text, 320, 180);
    v.baseuri = "file:///";
    // The context is handed over with the encoder's input; this is the point from which it has to
    // reach the slave.
    ASSERT_TRUE(builder->createEncoder({v}, {}, context.get())->encode(nullptr));
    // The middle pixel of the first frame, as R G B bytes.
    const std::string frame = commandOutput("ffmpeg -v error -i '" + (folder.path / "out.m2v").string() +
                                            "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    // Three bytes per pixel make 320 * 180 * 3 = 172800 bytes. The size is checked first, so that
    // the position used below lies within the data.
    ASSERT_EQ(frame.size(), 320u * 180 * 3);
    // Row 90 and column 160 give pixel 90 * 320 + 160 = 28960, whose bytes start at 86880.
    const std::string rgb = frame.substr((90 * 320 + 160) * 3, 3);
    // The bytes are cast because char may be signed, and 255 would then compare as -1. The limits
    // are loose because lossy coding and the trip through YUV shift pure red a little.
    EXPECT_GT(uint8_t(rgb[0]), 200);
    EXPECT_LT(uint8_t(rgb[1]), 60);
    EXPECT_LT(uint8_t(rgb[2]), 60);
}

}  // namespace
}  // namespace mge::test
