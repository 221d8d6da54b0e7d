// kmf2_zuzeva through the plug-in handler on the script's MPEG audio files.
#include <gtest/gtest.h>

#include <cmath>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/slave/PluginHandler.h"
#include "kmf2/test/support.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/kmf2_ZuzevaSource_test.XXXXXX");

using namespace kmf2;

TEST(Zuzeva, MpegAudioComesInTheRequestedLayoutFromTheMpegAudioModule) {
    ASSERT_FALSE(test::clipsFolder().empty()) << "the clip script failed";
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<common::IPluginHandler> handler = common::CPluginHandler::create(context.get(), false);
    struct Case {
        const char* clip;
        int32_t rate, channels, bytes;
        double frame;  // seconds per MPEG frame
    };
    for (const Case& c : {Case{"song.mp3", 44100, 2, 2, 1152.0 / 44100}, Case{"song.mp2", 44100, 1, 2, 1152.0 / 48000},
                          Case{"song.mp3", 48000, 6, 4, 1152.0 / 44100}}) {
        SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.rate));
        vesk::P<common::IAudioSource> source =
            handler->createAudioSource(test::clipURI(c.clip).get(), c.rate, c.channels, c.bytes, true);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->getPluginName(), vesk::String("kmf2_zuzeva"));
        // The length ffmpeg decodes: the encoder's delay and padding that the tag gives are not heard.
        const std::string path = test::clipPath(c.clip);
        const double fileRate = std::stod(test::commandOutput(
            "ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate -of csv=p=0 '" + path + "'"));
        const double duration =
            std::stod(test::commandOutput("ffmpeg -nostdin -v error -i '" + path + "' -ac 1 -f s16le - | wc -c")) / 2.0 /
            fileRate;
        EXPECT_NEAR(source->getDuration(), duration, c.frame);
        const int frameBytes = c.channels * c.bytes;
        int64_t samples = 0;
        double sumSquares = 0, longest = 0;
        while (vesk::P<audio::IAudioChunk> chunk = source->getNextAudioChunk()) {
            ASSERT_EQ(chunk->getSampleSize() % frameBytes, 0);
            EXPECT_NEAR(chunk->getTimestamp(), double(samples) / c.rate, 1e-6);
            const int n = chunk->getSampleSize() / frameBytes;
            longest = std::max(longest, double(n) / c.rate);
            for (int i = 0; i < n; ++i) {
                const uint8_t* p = chunk->getSampleData() + int64_t(i) * frameBytes;
                const double v = c.bytes == 2 ? double(int16_t(p[0] | p[1] << 8)) / 32768.0
                                              : double(int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                                               uint32_t(p[3]) << 24)) / 2147483648.0;
                sumSquares += v * v;
            }
            samples += n;
        }
        EXPECT_TRUE(source->isEOF());
        EXPECT_NEAR(double(samples) / c.rate, duration, longest + c.frame);
        // FFmpeg's sine source plays at 1/8 of full scale (an RMS of 0.088), spread over the channels.
        const double rms = std::sqrt(sumSquares / double(samples));
        EXPECT_GT(rms, 0.04);
        EXPECT_LT(rms, 0.09);

        source->skipToTime(1.5);
        vesk::P<audio::IAudioChunk> chunk = source->getNextAudioChunk();
        ASSERT_TRUE(chunk);
        EXPECT_NEAR(chunk->getTimestamp(), 1.5, c.frame);
    }
    int32_t width = 0, height = 0;
    EXPECT_FALSE(handler->getImageAtTime(test::clipURI("song.mp3").get(), 1.0, width, height));
}
