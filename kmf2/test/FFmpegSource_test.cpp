// kmf2_ffmpeg through the plug-in handler, checked against ffmpeg and ffprobe on the script's clips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/slave/PluginHandler.h"
#include "kmf2/test/support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/kmf2_FFmpegSource_test.XXXXXX");

using namespace kmf2;

namespace {

// Each test gets its own context and a handler over a single module, so plug-in 0 is always the
// one being tested. The members are destroyed in reverse order, which lets go of handler before
// the context it was created from.
struct FFmpeg : ::testing::Test {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<common::IPluginHandler> handler;

    // A fatal failure in here makes gtest skip the test's body, so the tests need not check the
    // clips or the plug-in count again. The module's name goes into the context before the handler
    // is created from it.
    void SetUp() override {
        ASSERT_FALSE(test::clipsFolder().empty()) << "the clip script failed";
        context->addPluginModule(vesk::String(u"kmf2_ffmpeg"));
        handler = common::CPluginHandler::create(context.get(), false);
        ASSERT_EQ(handler->getPluginCount(), 1);
    }

    // Asks through the record for a source that stays open, so that tests can read pictures at
    // once without opening it themselves. The result is null when the source is not a video
    // source, hence the ASSERT_TRUE after the calls. Stills pass 4 as types in place of the
    // default.
    vesk::P<common::IVideoSource> openVideo(const std::string& clip, int32_t types = common::kTypeVideoSource) {
        common::SSourceParams record;
        record.bKeepOpened = 1;
        auto* concrete = dynamic_cast<common::CPluginHandler*>(handler.get());
        vesk::P<common::ISource> source = concrete->tryCreateSource(test::clipURI(clip).get(), types, &record);
        return vesk::P<common::IVideoSource>::share(vesk::dynamicCast<common::IVideoSource>(source.get()));
    }
};

// "key=value" lines of ffprobe.
std::map<std::string, std::string> probe(const std::string& clip, const std::string& entries) {
    std::map<std::string, std::string> values;
    // v:0 limits the answer to the first video stream, and nw=1 drops the section header and
    // footer lines, which leaves one fact on each line.
    std::istringstream lines(test::commandOutput("ffprobe -v error -select_streams v:0 -show_entries " + entries +
                                                 " -of default=nw=1 '" + test::clipPath(clip) + "'"));
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        // The split is at the first '=', so a value may hold further ones. A line without '=' is
        // passed over, and a key printed twice keeps its last value. A key that never came reads
        // as an empty string through operator[], on which std::stod and std::stoi throw.
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Reads "30000/1001" with '/' as about 29.97 and "16:15" with ':' as about 1.067; text without the
// separator is taken as a plain number. Text such as "N/A" read with ':' makes std::stod throw, so
// the caller sorts it out first.
double ratio(const std::string& text, char separator) {
    const size_t at = text.find(separator);
    if (at == std::string::npos) return std::stod(text);
    return std::stod(text.substr(0, at)) / std::stod(text.substr(at + 1));
}

// PSNR over blue, green and red.
double psnr(const uint8_t* a, const uint8_t* b, size_t pixels) {
    // Pixels are four bytes apart and the fourth, alpha, is left out, so a differing alpha does
    // not lower the result.
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = double(a[i * 4 + c]) - double(b[i * 4 + c]);
            sum += d * d;
        }
    const double mse = sum / (double(pixels) * 3);
    // Equal pictures would divide by zero and get 99 instead. The bound of 40 dB used by the tests
    // stands for a mean squared error of about 6.5 (65025 / 10000), or some 2.5 steps of 255 in
    // each channel.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The seek stands before -i, which makes it an option of the input: ffmpeg jumps there and gives
// the frame at that time. An empty seek gives the first frame. The output is bare pixels without a
// header, so its size must be width * height * 4, and callers check that before they compare.
std::string ffmpegFrame(const std::string& clip, const std::string& seek) {
    return test::commandOutput("ffmpeg -v error -nostdin " + seek + " -i '" + test::clipPath(clip) +
                               "' -frames:v 1 -pix_fmt bgra -f rawvideo -");
}

}  // namespace

TEST_F(FFmpeg, ImageAtTimeMatchesFFmpegOnThe1080pClips) {
    for (const char* clip : {"h264_1080p.mp4", "mpeg2_1080p.mpg", "mjpeg_1080p.avi"}) {
        SCOPED_TRACE(clip);
        int32_t width = 0, height = 0;
        vesk::P<vesk::IMemoryBlock> image = handler->getImageAtTime(test::clipURI(clip).get(), 5.0, width, height);
        ASSERT_TRUE(image);
        ASSERT_EQ(width, 1920);
        ASSERT_EQ(height, 1080);
        const std::string reference = ffmpegFrame(clip, "-ss 5");
        ASSERT_EQ(reference.size(), size_t(width) * height * 4);
        // The block may be larger than the picture. The comparison reads only width * height * 4
        // bytes, and this check keeps it inside the block.
        ASSERT_GE(image->getSize(), int32_t(reference.size()));
        EXPECT_GT(psnr(image->getData(), reinterpret_cast<const uint8_t*>(reference.data()), size_t(width) * height), 40.0);
    }
}

// The expected pictures come from ffmpeg at times worked out here: 100.0 is compared with the
// frame at duration - 1, while 0.0 and -3.0 are both compared with the first frame, taken without
// a seek.
TEST_F(FFmpeg, ImageAtTimePastTheEndIsOneSecondBeforeTheEndAndZeroIsTheFirst) {
    const std::string clip = "h264_1080p.mp4";
    const double duration = std::stod(probe(clip, "format=duration")["duration"]);
    struct Case {
        double time;
        std::string seek;
    };
    char before[64];
    // Six decimals keep the seek exact to a microsecond, well below the length of a frame.
    std::snprintf(before, sizeof before, "-ss %.6f", duration - 1.0);
    for (const Case& c : {Case{100.0, before}, Case{0.0, ""}, Case{-3.0, ""}}) {
        SCOPED_TRACE(c.time);
        int32_t width = 0, height = 0;
        vesk::P<vesk::IMemoryBlock> image = handler->getImageAtTime(test::clipURI(clip).get(), c.time, width, height);
        ASSERT_TRUE(image);
        const std::string reference = ffmpegFrame(clip, c.seek);
        ASSERT_EQ(reference.size(), size_t(width) * height * 4);
        EXPECT_GT(psnr(image->getData(), reinterpret_cast<const uint8_t*>(reference.data()), size_t(width) * height), 40.0);
    }
    // Both sizes start at -1, a value no picture has, so the last check can tell that a failed
    // request left width as it was.
    int32_t width = -1, height = -1;
    EXPECT_FALSE(handler->getImageAtTime(test::clipURI("song.m4a").get(), 1.0, width, height));
    EXPECT_FALSE(handler->getImageAtTime(test::clipURI("missing.mp4").get(), 1.0, width, height));
    EXPECT_EQ(width, -1);
}

// A source the plug-in test-opens stays open when the caller or the request record asks for it, so that the
// slave's source, which the program opens next, is not opened a second time.
TEST_F(FFmpeg, ATestOpenKeepsTheSourceOpenWhenTheCallerOrTheRecordAsks) {
    struct Case {
        bool dontClose;
        int32_t keepOpened;
        bool opened;
    };
    const Case cases[] = {{true, 0, true}, {true, 1, true}, {false, 1, true}, {false, 0, false}};
    // The test calls the plug-in itself, since dontClose is an argument of its tryCreateSource and
    // not of the handler calls used elsewhere in these tests.
    vesk::P<common::IKMFPlugin> plugin = handler->getPlugin(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dontClose) + " " + std::to_string(c.keepOpened));
        common::SSourceParams record;
        record.bKeepOpened = c.keepOpened;
        vesk::P<common::ISource> source =
            plugin->tryCreateSource(test::clipURI("h264_1080p.mp4").get(), common::kTypeVideoSource, c.dontClose, &record);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->isOpened(), c.opened);
        // This runs in all four cases, so in the last one it closes a source that is already
        // closed.
        source->close();
    }
}

// Takes the expected size, rate, pixel shape and length from ffprobe, then reads each source to
// its end. Rows with types 1 are moving pictures and are checked for timing too; rows with types 4
// are stills, which must give exactly one picture and are not asked for a rate or duration.
TEST_F(FFmpeg, StreamFactsMatchFFprobeAndTheEndIsReported) {
    struct Case {
        const char* clip;
        int32_t types;
        int pictureType;
    };
    const Case cases[] = {
        {"h264_1080p.mp4", 1, common::kPictureYV12}, {"mpeg2_1080p.mpg", 1, common::kPictureYV12},
        {"mjpeg_1080p.avi", 1, common::kPictureRGB}, {"odd_321x241.mkv", 1, common::kPictureRGB},
        {"pal_720x576.mpg", 1, common::kPictureYV12}, {"still.png", 4, common::kPictureRGB},
        {"still.jpg", 4, common::kPictureRGB},       {"still.bmp", 4, common::kPictureRGB},
        {"still.tiff", 4, common::kPictureRGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        auto facts = probe(c.clip, "stream=width,height,r_frame_rate,sample_aspect_ratio:format=duration");
        vesk::P<common::IVideoSource> source = openVideo(c.clip, c.types);
        ASSERT_TRUE(source);
        ASSERT_TRUE(source->isOpened());
        EXPECT_EQ(source->getWidth(), std::stoi(facts["width"]));
        EXPECT_EQ(source->getHeight(), std::stoi(facts["height"]));
        if (c.types == 1) {
            EXPECT_DOUBLE_EQ(double(source->getFrameRateNum()) / source->getFrameRateDen(), ratio(facts["r_frame_rate"], '/'));
            // ffprobe prints "N/A" or "0:1" when the stream does not tell its pixel shape; the
            // source must then report square pixels, 1.0.
            const std::string aspect = facts["sample_aspect_ratio"];
            EXPECT_DOUBLE_EQ(double(source->getPixelAspectNum()) / source->getPixelAspectDen(),
                             aspect == "N/A" || aspect == "0:1" ? 1.0 : ratio(aspect, ':'));
            // The container's duration and the source's may differ by up to one frame.
            EXPECT_NEAR(source->getDuration(), std::stod(facts["duration"]), source->getFrameDuration());
        }
        int pictures = 0;
        // Starting below zero lets a first picture at time 0 pass the strictly rising check; two
        // pictures with the same time would fail it.
        double last = -1;
        while (vesk::P<common::IKMFPicture> picture = source->getNextPicture()) {
            EXPECT_EQ(picture->getType(), c.pictureType);
            EXPECT_GT(picture->getTimestamp(), last);
            last = picture->getTimestamp();
            ++pictures;
        }
        EXPECT_TRUE(source->isEOF());
        // Asking again after the end must give null once more, not start over or repeat the last
        // picture.
        EXPECT_FALSE(source->getNextPicture());
        if (c.types == 4) {
            EXPECT_EQ(pictures, 1);
        } else {
            // The last picture starts one frame before the end: in a clip of 10 s at 25 frames a
            // second that is 9.96. It may be a whole frame off, and the extra hundredth keeps
            // rounding from failing a difference of exactly one frame.
            EXPECT_NEAR(last, source->getDuration() - source->getFrameDuration(), source->getFrameDuration() * 1.01);
        }
    }
}

TEST_F(FFmpeg, SkippingGivesTheFirstPictureAtOrAfterTheTime) {
    vesk::P<common::IVideoSource> source = openVideo("h264_1080p.mp4");
    ASSERT_TRUE(source);
    // The times go back and forth on purpose: after 5.0 the source has to return to 2.02 and then
    // to the start. With pictures 0.04 s apart, 2.02 lies between 2.00 and 2.04 and must give
    // 2.04, and 3.999 must give 4.00.
    for (double t : {5.0, 2.02, 0.0, 3.999}) {
        SCOPED_TRACE(t);
        source->skipToTime(t);
        // Peeking comes before reading and must not use the picture up: the next call has to
        // return the one with this time.
        const double peeked = source->peekNextPictureTimestamp();
        vesk::P<common::IKMFPicture> picture = source->getNextPicture();
        ASSERT_TRUE(picture);
        EXPECT_DOUBLE_EQ(picture->getTimestamp(), peeked);
        EXPECT_GE(picture->getTimestamp(), t - 1e-6);
        // Together the two bounds allow one picture only, as the window is one frame long. The
        // 1e-6 moved off both ends accepts a timestamp that rounding put just below t, and rejects
        // the picture after it.
        EXPECT_LT(picture->getTimestamp(), t + 0.04 - 1e-6);
    }
    // A time past the end is no error: the source simply has nothing more to give and reports its
    // end.
    source->skipToTime(100.0);
    EXPECT_FALSE(source->getNextPicture());
    EXPECT_TRUE(source->isEOF());
}

TEST_F(FFmpeg, MaxSizeScalesDownKeepingTheAspect) {
    vesk::P<common::IVideoSource> source = openVideo("h264_1080p.mp4");
    ASSERT_TRUE(source);
    // The size is set before any picture is read, and the getters must report the new size at
    // once.
    source->setMaxSize(480, 480);
    EXPECT_EQ(source->getWidth(), 480);
    // 1920x1080 fitted into 480x480 is scaled by 480 / 1920 = 1/4, which gives 480x270. The mask
    // clears the lowest bit, because YV12 stores colour at half the height and needs even sizes;
    // 270 is even already and stays.
    EXPECT_EQ(source->getHeight(), 270 & ~1);
    vesk::P<common::IKMFPicture> picture = source->getNextPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->getType(), common::kPictureYV12);
    EXPECT_EQ(picture->getWidth(), source->getWidth());
    EXPECT_EQ(picture->getHeight(), source->getHeight());
}

// Each row asks for a rate, channel count and sample width, and the last three fields are what the
// stream itself holds. The source's getters must give the requested values, while the stream infos
// must still tell the original ones.
TEST_F(FFmpeg, AudioComesInTheRequestedLayout) {
    struct Case {
        const char* clip;
        int32_t rate, channels, bytes;
        int streamRate, streamChannels;
        const char* codec;
    };
    for (const Case& c : {Case{"surround_51.ac3", 44100, 2, 2, 48000, 6, "ac3"},
                          Case{"song.m4a", 48000, 1, 2, 44100, 2, "aac"},
                          Case{"h264_1080p.mp4", 22050, 2, 4, 44100, 2, "aac"}}) {
        SCOPED_TRACE(c.clip);
        vesk::P<common::IAudioSource> source = handler->createAudioSource(test::clipURI(c.clip).get(), c.rate,
                                                                          c.channels, c.bytes, true);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->getSampleRate(), c.rate);
        EXPECT_EQ(source->getChannelCount(), c.channels);
        EXPECT_EQ(source->getBytesPerSample(), c.bytes);
        vesk::P<common::IAudioStreamInfos> infos = source->getAudioStreamInfos();
        ASSERT_EQ(infos->getStreamCount(), 1);
        const common::SAudioStreamInfo info = infos->getStreamInfo(0);
        EXPECT_EQ(info.codec.toStdString(), c.codec);
        EXPECT_EQ(info.nSampleRate, c.streamRate);
        EXPECT_EQ(info.nChannels, c.streamChannels);
        int64_t bytes = 0;
        double expected = 0, longest = 0;
        while (vesk::P<audio::IAudioChunk> chunk = source->getNextAudioChunk()) {
            // A chunk must hold whole sample frames. For the third row a frame is 2 channels * 4
            // bytes = 8 bytes, so a chunk of 12 bytes would fail.
            ASSERT_EQ(chunk->getSampleSize() % (c.channels * c.bytes), 0);
            // Each chunk must begin where the ones before it ended, so a gap or an overlap in the
            // sound shows up here.
            EXPECT_NEAR(chunk->getTimestamp(), expected, 1e-6);
            // Bytes to seconds: 8820 bytes of 16-bit stereo at 44100 Hz are 2205 frames, or 0.05
            // s. The cast comes first so that no division drops its fraction.
            const double length = double(chunk->getSampleSize()) / (c.channels * c.bytes) / c.rate;
            expected += length;
            longest = std::max(longest, length);
            bytes += chunk->getSampleSize();
        }
        EXPECT_TRUE(source->isEOF());
        // The sound read in total may miss the reported duration by no more than the longest
        // chunk.
        EXPECT_NEAR(double(bytes) / (c.channels * c.bytes) / c.rate, source->getDuration(), longest);
        EXPECT_NEAR(source->getDuration(), std::stod(probe(c.clip, "format=duration")["duration"]), 0.04);
    }
}

TEST_F(FFmpeg, SoundWhoseFormatChangesMidStreamIsConvertedWhole) {
    // A second of 48 kHz stereo, then a second of 32 kHz mono.
    vesk::P<common::IAudioSource> source =
        handler->createAudioSource(test::clipURI("mp2_changing.mpg").get(), 44100, 2, 2, true);
    ASSERT_TRUE(source);
    int64_t frames = 0;
    double expected = 0;
    while (vesk::P<audio::IAudioChunk> chunk = source->getNextAudioChunk()) {
        ASSERT_EQ(chunk->getSampleSize() % 4, 0);
        EXPECT_NEAR(chunk->getTimestamp(), expected, 1e-6);
        frames += chunk->getSampleSize() / 4;
        // The time is worked out anew from the whole count of frames, so rounding errors do not
        // add up from chunk to chunk. A frame is 4 bytes here, two channels of 16 bits.
        expected = double(frames) / 44100;
    }
    EXPECT_TRUE(source->isEOF());
    // Both halves come out at 44100 Hz, so about 88200 frames are due, give or take 2205. Treating
    // the second half as if it still had the first one's format would give a different count.
    EXPECT_NEAR(double(frames) / 44100, 2.0, 0.05);
}

TEST_F(FFmpeg, SoundOfARateBeyond768kHzIsRefused) {
    // A WAV header of 2 GHz over a few silent samples: the resampler's set-up for it took minutes and
    // gigabytes; 768 kHz is the highest rate files and devices use.
    for (const uint32_t rate : {2000000000u, 768001u}) {
        SCOPED_TRACE(rate);
        std::string wav = "RIFF";
        // Appends the low byte first, as RIFF files want it: 768001 is 0x000BB801 and becomes 01
        // B8 0B 00.
        auto word = [&wav](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) wav += char((value >> (8 * i)) & 0xFF);
        };
        // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of
        // the data chunk's header and the 256 bytes of samples.
        word(36 + 256, 4);
        wav += "WAVEfmt ";
        // In order: chunk size 16, PCM, one channel, the rate, bytes a second, 2 bytes a frame, 16
        // bits a sample. At the higher rate the bytes a second are 4000000000, which still fits in
        // 32 unsigned bits.
        word(16, 4), word(1, 2), word(1, 2), word(rate, 4), word(rate * 2, 4), word(2, 2), word(16, 2);
        wav += "data";
        word(256, 4);
        wav += std::string(256, '\0');
        const std::string path = ::testing::TempDir() + "kmf2_ffmpeg_rate_" + std::to_string(rate) + ".wav";
        {
            // The stream is a temporary and closes at the end of this statement, so the file is
            // complete before the source opens it.
            std::ofstream(path, std::ios::binary) << wav;
        }
        vesk::P<common::IAudioSource> source = handler->createAudioSource(
            vesk::uriFromPath(vesk::String::fromStdString(path)).get(), 44100, 2, 2, true);
        std::remove(path.c_str());
        EXPECT_FALSE(source);
    }
}

TEST_F(FFmpeg, DTSAndTrueHDMusicIsDecodedToTheRequestedLayout) {
    // Five-channel-and-LFE music as ripped from discs: raw DTS and TrueHD files, and both in ordinary
    // containers. Each must sound, as stereo at the movie's rate, for its whole length.
    struct Case {
        const char* file;
        // The encoder's name is kept apart from the codec's because ffmpeg encodes DTS with "dca"
        // but reports the stream as "dts".
        const char* encoder;
        const char* codec;
    };
    for (const Case c : {Case{"music.dts", "dca", "dts"}, Case{"music.thd", "truehd", "truehd"},
                         Case{"music_dts.wav", "dca", "dts"}, Case{"music_truehd.mka", "truehd", "truehd"}}) {
        SCOPED_TRACE(c.file);
        const std::string path = ::testing::TempDir() + "kmf2_ffmpeg_" + c.file;
        // Makes three seconds of a 440 Hz tone spread to six channels. -strict -2 allows encoders
        // that ffmpeg marks as experimental, and -y replaces a file left by an earlier run.
        test::commandOutput("ffmpeg -v error -nostdin -y -f lavfi -i sine=f=440:sample_rate=48000:d=3 -ac 6 -c:a " +
                            std::string(c.encoder) + " -strict -2 '" + path + "'");
        vesk::P<common::IAudioSource> source =
            handler->createAudioSource(vesk::uriFromPath(vesk::String::fromStdString(path)).get(), 44100, 2, 2, true);
        if (!source) {
            std::remove(path.c_str());
            // An ASSERT would end the whole test here; this notes the failure, and the loop goes
            // on to the other files.
            ADD_FAILURE() << "no source";
            continue;
        }
        const common::SAudioStreamInfo info = source->getAudioStreamInfos()->getStreamInfo(0);
        EXPECT_EQ(info.codec.toStdString(), c.codec);
        EXPECT_EQ(info.nChannels, 6);
        int64_t frames = 0;
        int peak = 0;
        while (vesk::P<audio::IAudioChunk> chunk = source->getNextAudioChunk()) {
            const auto* samples = reinterpret_cast<const int16_t*>(chunk->getSampleData());
            // Widening to int first matters for -32768, whose absolute value does not fit in 16
            // bits.
            for (int32_t i = 0; i < chunk->getSampleSize() / 2; ++i) peak = std::max(peak, std::abs(int(samples[i])));
            frames += chunk->getSampleSize() / 4;
        }
        // The source is released before its file is removed.
        source = nullptr;
        std::remove(path.c_str());
        EXPECT_NEAR(double(frames) / 44100, 3.0, 0.1);
        // The length alone would also be right for silence, so the loudest sample has to show that
        // the tone came through.
        EXPECT_GT(peak, 1000);
    }
}
