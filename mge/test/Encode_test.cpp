// Every format of the table encodes a blank slide and a tone in process; ffprobe checks the result.
#include <fstream>
#include <sstream>

#include "ffmpeg05_meta/Ffmpeg05Metadata.h"
#include "kmf2/common/ColourConversion.h"
#include "test_support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/mge_Encode_test.XXXXXX");

namespace mge::test {
namespace {

// One row drives one run of the parameterised test below. The fields point at string literals,
// which live as long as the program, so gtest can copy rows freely. A null codec keeps that kind
// of stream out of the encoder's input and switches off its checks; each row has at least one
// codec set.
struct SFormatCase {
    const char* format;
    const char* output;
    const char* videoCodec;  // null: no video
    const char* audioCodec;  // null: no audio
};

// The codec columns hold ffprobe's codec names, not the extensions the builder works with. Several
// rows share out.mpg, which is harmless because each test run gets a temporary folder of its own.
const SFormatCase kCases[] = {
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

class EncodeFormat : public ::testing::TestWithParam<SFormatCase> {};

// Answers ffprobe's plain text, one key=value pair per line, because nw=1 drops the section
// wrappers. The tests search that text for substrings, so the order of the streams in the file
// does not matter. The path stands in single quotes for the shell.
std::string probe(const std::string& path, const char* entries) {
    return commandOutput("ffprobe -v error -show_entries " + std::string(entries) + " -of default=nw=1 '" + path + "'");
}

TEST_P(EncodeFormat, TenSecondsInProcess) {
    const SFormatCase& c = GetParam();
    STempFolder folder;
    // The test sources take the place of a real engine's pictures and sound. Their texts read as
    // slide:width:height:seconds and tone:rate:channels:seconds, so no input file is needed.
    vesk::P<CGraphBuilderFactory> factory =
        vesk::create<CGraphBuilderFactory>(nullptr, maskEngine("0x4E368").get(), vesk::create<CTestSources>());
    vesk::P<IGraphBuilder> builder =
        factory->createGraphBuilderForFormat(false, folder.uri(c.output), c.format, folder.uri(), false);
    // This names the metadata file for all rows, even those with a single stream, so that the
    // check further down can prove that such rows leave it unwritten.
    builder->setMetadataFile(folder.uri("meta.xml"));
    std::vector<VideoEncoderInfo> video;
    std::vector<AudioEncoderInfo> audio;
    vesk::P<CRecordingListener> listener = vesk::create<CRecordingListener>();
    VideoEncoderInfo v = videoInfo("slide:640:360:10");
    // The listener has to be set before push_back, which copies the record. Both records share one
    // listener, so audio-only rows report their progress too.
    v.listener = listener;
    AudioEncoderInfo a = audioInfo("tone:44100:2:10");
    a.listener = listener;
    // A missing codec becomes an empty list. For mux.mp2.raw the video list stays empty, and for
    // mux.mpeg2.raw the audio list does.
    if (c.videoCodec) video.push_back(v);
    if (c.audioCodec) audio.push_back(a);
    vesk::P<IEncoder> encoder = builder->createEncoder(video, audio, nullptr);
    ASSERT_TRUE(encoder);
    CWorkCounter work;
    ASSERT_TRUE(encoder->encode(&work));
    // The counter proves that the encoder reported work while it ran, and not merely that encode
    // returned true.
    EXPECT_GT(work.ticks, 0);
    const std::string path = (folder.path / c.output).string();
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string streams = probe(path, "stream=codec_name,width,height,avg_frame_rate");
    if (c.videoCodec) {
        EXPECT_NE(streams.find(std::string("codec_name=") + c.videoCodec), std::string::npos) << streams;
        EXPECT_NE(streams.find("width=640"), std::string::npos) << streams;
        EXPECT_NE(streams.find("height=360"), std::string::npos) << streams;
        // The size and the rate come from the defaults of videoInfo, as nothing here sets them:
        // 640 by 360 at 25/1.
        EXPECT_NE(streams.find("avg_frame_rate=25/1"), std::string::npos) << streams;
    }
    if (c.audioCodec) { EXPECT_NE(streams.find(std::string("codec_name=") + c.audioCodec), std::string::npos) << streams; }
    // Raw streams carry no length; count their frames instead.
    double duration = 0;
    // A raw MPEG-2 file is measured by decoding: -count_frames makes ffprobe read the whole
    // stream, and 250 frames divided by 25 give 10.0 seconds. The raw mp2 file still goes through
    // the other branch, where ffprobe supplies a duration.
    if (std::string(c.format) == "mux.mpeg2.raw") {
        duration = std::stod(commandOutput("ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 '" +
                                           path + "'")) / 25.0;
    } else {
        duration = std::stod(commandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'"));
        // FLV cannot start before 0 and counts its length from 0: the B-frame delay moves the start.
        if (std::string(c.format) == "h264.video.flv")
            duration -= std::stod(commandOutput("ffprobe -v error -show_entries format=start_time -of csv=p=0 '" + path + "'"));
    }
    // The tolerance is the length of one frame: 1/25 = 0.04 seconds.
    EXPECT_NEAR(duration, 10.0, 0.04) << c.format;
    const bool muxed = c.videoCodec && c.audioCodec;
    // Comparing with muxed checks both directions: the file must exist when picture and sound are
    // joined, and must be absent for the two raw rows.
    EXPECT_EQ(std::filesystem::exists(folder.path / "meta.xml"), muxed);
    if (muxed) {
        ffmpeg05_meta::CFfmpeg05Metadata metadata;
        ASSERT_TRUE(metadata.read(folder.path / "meta.xml"));
        EXPECT_EQ(metadata.getWidth(), 640);
        EXPECT_EQ(metadata.getHeight(), 360);
        EXPECT_EQ(metadata.getFrameRateNum(), 25);
        EXPECT_GT(metadata.getKeyFrameCount(), 0u);
    }
    EXPECT_FALSE(listener->positions.empty());
    // The last report has to be the full length itself, with none of the tolerance allowed for the
    // file's duration.
    EXPECT_DOUBLE_EQ(listener->positions.back(), 10.0);
    // The folders must go before the scan below, which looks for leftover names containing tvl_.
    // The output and the metadata file may stay, since neither name contains that text.
    builder->removeTemporaryFolders();
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        EXPECT_EQ(entry.path().filename().string().find("tvl_"), std::string::npos) << entry.path();
}

// gtest accepts only letters, digits and underscores in a parameter name, and the names in a suite
// must differ. The format is used because output names repeat; mux.mpeg2.raw becomes
// mux_mpeg2_raw. The cast to unsigned char matters because isalnum is undefined for negative
// values.
INSTANTIATE_TEST_SUITE_P(Table, EncodeFormat, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.format;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// Checks the transport stream at packet level: stream numbers, start time, alignment, and the
// metadata against the finished file. The clip is 3 seconds at 24 frames per second, or 72 frames,
// so the expected times can be worked out by hand.
TEST(Encode, M2tsMpeg2LpcmIsABlurayClip) {
    STempFolder folder;
    vesk::P<CGraphBuilderFactory> factory =
        vesk::create<CGraphBuilderFactory>(nullptr, maskEngine("0").get(), vesk::create<CTestSources>());
    vesk::P<IGraphBuilder> builder =
        factory->createGraphBuilderForFormat(false, folder.uri("out.m2ts"), "mux.m2ts.mpeg2.lpcm", folder.uri(), false);
    builder->setMetadataFile(folder.uri("out-metadata.xml"));
    VideoEncoderInfo v = videoInfo("slide:1280:720:3");
    // These replace videoInfo's defaults of 640 by 360 at 25/1. The slide's own size does not set
    // the output size, so both have to say 1280 by 720.
    v.width = 1280;
    v.height = 720;
    v.framerate_num = 24;
    v.framerate_den = 1;
    // A group of 24 frames at 24 frames per second puts a key frame at each full second, which is
    // 90000 ticks of the 90 kHz clock. The key frame loop below depends on this.
    v.gopsize = 24;
    v.numofbframes = 2;
    v.vbvbufsize = 6000000;
    v.bitrate = 8000000;
    vesk::P<IEncoder> encoder = builder->createEncoder({v}, {audioInfo("tone:48000:2:3")}, nullptr);
    ASSERT_TRUE(encoder);
    CWorkCounter work;
    ASSERT_TRUE(encoder->encode(&work));
    const std::string path = (folder.path / "out.m2ts").string();
    const std::string programs = commandOutput("ffprobe -v error -show_programs -of default=nw=1 '" + path + "'");
    // ffprobe prints these two in decimal: 256 is 0x100 and 4097 is 0x1001. The stream ids further
    // down are printed in hexadecimal.
    EXPECT_NE(programs.find("pmt_pid=256"), std::string::npos) << programs;
    EXPECT_NE(programs.find("pcr_pid=4097"), std::string::npos) << programs;
    const std::string streams = probe(path, "stream=id,codec_name,width,height,sample_rate,channels,r_frame_rate");
    EXPECT_NE(streams.find("id=0x1011"), std::string::npos) << streams;
    EXPECT_NE(streams.find("id=0x1100"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=mpeg2video"), std::string::npos) << streams;
    EXPECT_NE(streams.find("width=1280"), std::string::npos) << streams;
    EXPECT_NE(streams.find("r_frame_rate=24/1"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_name=pcm_bluray"), std::string::npos) << streams;
    EXPECT_NE(streams.find("sample_rate=48000"), std::string::npos) << streams;
    const std::string format = probe(path, "format=start_time,duration");
    // The clip starts at 600 seconds, not at zero. In 90 kHz ticks that is 600 * 90000 = 54000000,
    // the base of the metadata times below.
    EXPECT_NE(format.find("start_time=600.000000"), std::string::npos) << format;
    // Decodes the whole file and throws the pictures away. With -v error and stderr joined to
    // stdout, an empty answer means that ffmpeg had nothing to complain about.
    EXPECT_EQ(commandOutput("ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1"), "");
    // Blu-ray groups 32 source packets of 192 bytes into one aligned unit, and 32 * 192 = 6144.
    // The file must end on such a boundary, so a short last unit would fail here.
    EXPECT_EQ(std::filesystem::file_size(path) % 6144, 0u);
    ffmpeg05_meta::CFfmpeg05Metadata metadata;
    ASSERT_TRUE(metadata.read(folder.path / "out-metadata.xml"));
    EXPECT_EQ(metadata.getHeight(), 720);
    EXPECT_EQ(metadata.getFrameRateNum(), 24);
    // The last time is the end of the clip: 54000000 + 270000 = 54270000.
    EXPECT_EQ(metadata.getLastPts(), 54000000 + 3 * 90000);
    // A source packet is a 188-byte transport packet with a 4-byte header, so the size divided by
    // 192 must match the count in the metadata.
    EXPECT_EQ(metadata.getNumberOfStreamPackets(), int64_t(std::filesystem::file_size(path) / 192));
    // A key frame every 24 frames, the first at the clip's start (the encoder may close on one more).
    ASSERT_GE(metadata.getKeyFrameCount(), 3u);
    // The first three times are exact: 54000000, 54090000 and 54180000. A possible fourth entry
    // has no fixed time, but its source packet must still lie after the one before it, as a seek
    // table needs rising positions.
    for (size_t i = 0; i < metadata.getKeyFrameCount(); ++i) {
        if (i < 3) { EXPECT_EQ(metadata.getKeyFrame(i).pts, 54000000 + int64_t(i) * 90000) << i; }
        if (i > 0) { EXPECT_GT(metadata.getKeyFrame(i).srcpkt, metadata.getKeyFrame(i - 1).srcpkt) << i; }
        EXPECT_GT(metadata.getKeyFrame(i).dstpacket, 0) << i;
    }
    builder->removeTemporaryFolders();
}

// The produce route gives the audio bit rate in kbit/s (192), the recorder in bit/s: both are heard at that
// rate, not at the codec's minimum.
struct SAudioRateCase {
    const char* format;
    const char* output;
    // The unit follows from the size of the number: 192 and 192000 must both give a file of about
    // 192000 bits per second.
    int32_t bitrate;
};

const SAudioRateCase kAudioRates[] = {
    {"mpeg4.audio.aac", "kbit.mp4", 192},
    {"mpeg4.audio.aac", "bit.mp4", 192000},
    {"mux.avi", "kbit.avi", 192},
    {"mux.mp2.raw", "kbit.mp2", 192},
};

// The formats run in a loop within one test, so a failed ASSERT ends the remaining rows too. The
// output name is added to the messages because it tells the rows apart.
TEST(Encode, AudioBitRateInKbitOrBitPerSecondIsTheFileRate) {
    for (const SAudioRateCase& c : kAudioRates) {
        STempFolder folder;
        vesk::P<CGraphBuilderFactory> factory =
            vesk::create<CGraphBuilderFactory>(nullptr, maskEngine("0x4E368").get(), vesk::create<CTestSources>());
        vesk::P<IGraphBuilder> builder =
            factory->createGraphBuilderForFormat(false, folder.uri(c.output), c.format, folder.uri(), false);
        AudioEncoderInfo a = audioInfo("tone:48000:2:4");
        a.bitrate = c.bitrate;
        std::vector<VideoEncoderInfo> video;
        // The raw mp2 format takes sound alone; the other rows need a picture as well to be muxed.
        if (std::string(c.format) != "mux.mp2.raw") video.push_back(videoInfo("slide:320:180:4"));
        vesk::P<IEncoder> encoder = builder->createEncoder(video, {a}, nullptr);
        ASSERT_TRUE(encoder) << c.output;
        CWorkCounter work;
        ASSERT_TRUE(encoder->encode(&work)) << c.output;
        const std::string path = (folder.path / c.output).string();
        // The choice of a:0 keeps the video stream's rate out of the answer, which must be a
        // single number for stod.
        const std::string rate = commandOutput("ffprobe -v error -select_streams a:0 -show_entries stream=bit_rate "
                                               "-of csv=p=0 '" + path + "'");
        ASSERT_FALSE(rate.empty()) << c.output;
        // Encoders do not hit the rate exactly, so anything from 172000 to 212000 passes. A rate
        // that fell to a codec's minimum would lie well below that.
        EXPECT_NEAR(std::stod(rate), 192000.0, 20000.0) << c.output;
        builder->removeTemporaryFolders();
    }
}

// The encoder converts rendered rows in bands on several threads; every byte is that of one conversion.
TEST(Encoder, PicturesConvertedInBandsEqualTheWholeConversion) {
    struct Size {
        int32_t width, height, padding;  // padding: bytes after each rendered row
    };
    // The sizes cover the awkward cases: odd width and height (1281 by 721), an odd height with
    // padded rows (640 by 361), and a picture of only five rows, which leaves little to share out
    // between bands.
    for (const Size& size : {Size{1920, 1080, 0}, Size{1281, 721, 0}, Size{640, 361, 64}, Size{66, 130, 0},
                             Size{7, 5, 0}}) {
        // The stride counts bytes, at four per pixel. With padding, 640 pixels take 640 * 4 + 64 =
        // 2624 bytes per row.
        const int32_t w = size.width, h = size.height, stride = w * 4 + size.padding;
        std::vector<uint8_t> rows(size_t(stride) * size_t(h)), packed(size_t(w) * 4 * size_t(h));
        uint32_t x = 2026;
        // A fixed seed repeats the same bytes on each run; the multiplication wraps, which is
        // defined for unsigned values. The padding is filled as well, so a conversion that read it
        // as pixels would give a different result.
        for (uint8_t& byte : rows) byte = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
        // The reference conversion takes no stride, so it gets a copy of the rows without their
        // padding.
        for (int32_t y = 0; y < h; ++y)
            std::copy_n(rows.begin() + int64_t(y) * stride, size_t(w) * 4, packed.begin() + int64_t(y) * w * 4);
        // Luma takes one byte per pixel and 4:2:0 chroma half as much again. The extra width plus
        // 16 bytes leave room for odd sizes, where rounding up needs more: 7 by 5 gives 35 * 3 / 2
        // = 52, plus 23, or 75 bytes.
        const size_t lumaSize = size_t(w) * size_t(h), planes = lumaSize * 3 / 2 + size_t(w) + 16;
        for (const bool nv12 : {true, false}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + (nv12 ? " NV12" : " YV12"));
            // Both buffers start with the same filler. Since they are compared to the end, a byte
            // written by just one of the conversions, even past the planes, shows up unless it
            // happens to equal the filler.
            std::vector<uint8_t> whole(planes, 0x55), banded(planes, 0x55);
            // Each side is halved before multiplying, so odd sizes round down: 7 by 5 gives 3 * 2
            // = 6. Both conversions use this same offset for the second chroma plane, which keeps
            // the buffers comparable.
            const size_t quarter = size_t(w / 2) * size_t(h / 2);
            // In the planar case the reference takes the farther chroma plane first, while the
            // banded call below takes the nearer one first. The two orders must lead to the same
            // layout in memory.
            uint8_t* luma = whole.data();
            if (nv12)
                ASSERT_TRUE(kmf2::common::rgbToNv12(w, h, packed.data(), luma, luma + lumaSize));
            else
                ASSERT_TRUE(kmf2::common::rgbToYuv420Planar(w, h, packed.data(), luma, luma + lumaSize + quarter,
                                                            luma + lumaSize));
            uint8_t* out = banded.data();
            // This call reads the padded rows with their stride. A null last plane goes with NV12,
            // whose chroma is interleaved in one plane.
            ASSERT_TRUE(convertToYuvInBands(w, h, rows.data(), stride, out, out + lumaSize,
                                            nv12 ? nullptr : out + lumaSize + quarter, nv12, 4));
            // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would try to print the
            // vectors. The trace above names the size and the layout.
            EXPECT_TRUE(whole == banded);
        }
    }
}

}  // namespace
}  // namespace mge::test
