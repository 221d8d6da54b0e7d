// Sound of a description through the engine's extractors and the encoder's sources, the data
// sources of pictures, and the context's text form.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

#include "core/Audio.h"
#include "core/Movie.h"
#include "core/Render.h"
#include "kmf2/common/Plugin.h"
#include "engine_support.h"
#include "scratch_folder.h"
#include "quillmere/MovieDisc.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/quillmere_sound_test.XXXXXX");

#if defined(__SANITIZE_THREAD__)
#include <tbb/global_control.h>
// Debian's oneTBB is not instrumented: its hand-off of loop pieces between workers looks like races.
// Without workers every loop runs on the thread that starts it, and the engine's own threads remain.
static const tbb::global_control g_serialLoops(tbb::global_control::max_allowed_parallelism, 1);
#endif

namespace {

using quillmere::test::engine;
using quillmere::test::entry;

// The program's scratch folder, removed when the program ends.
const std::string& folder() { return quillmere::test::scratchFolder("quillmere_sound"); }

// A stereo tone of amplitude amp made by ffmpeg; empty when ffmpeg fails.
std::string tone(const std::string& name, double hz, double amp, double seconds, int rate = 48000) {
    // The name is the whole identity of the file: -y makes ffmpeg overwrite it, so two tests that
    // ask for "a440.wav" each write it anew, and two different tones in one test need different
    // names.
    const std::string path = folder() + "/" + name;
    char command[1024];
    // Both channels get the same expression, which is why amp and hz are passed twice, and
    // measuring the left channel alone is enough. %g keeps six significant digits, so -12 dB goes
    // in as 0.251189, far finer than the tolerances of the tests.
    std::snprintf(command, sizeof command,
                  "ffmpeg -v error -nostdin -y -f lavfi -i 'aevalsrc=%g*sin(2*PI*%g*t)|%g*sin(2*PI*%g*t):s=%d:d=%g' '%s'",
                  amp, hz, amp, hz, rate, seconds, path.c_str());
    return std::system(command) == 0 ? path : std::string();
}

// One duration serves both the track and its sound, and one fade both ends. src goes into the
// attribute as it is, so it must hold no quote, ampersand or angle bracket. "silent" in its place
// makes a track without a file.
std::string audioTrack(double start, double duration, const std::string& src, double volume = 1.0,
                       double fade = 0.0, double startTime = 0.0) {
    // snprintf cuts the text at 1023 characters, and a cut track would no longer be well-formed,
    // so src has to stay well below that length.
    char text[1024];
    std::snprintf(text, sizeof text,
                  "<track start=\"%g\" duration=\"%g\" index=\"0\" enabled=\"1\"><audio duration=\"%g\" "
                  "starttime=\"%g\" volumefactor=\"%g\" fade-in=\"%g\" fade-out=\"%g\" src=\"%s\"/></track>",
                  start, duration, duration, startTime, volume, fade, fade, src.c_str());
    return text;
}

// The normalisation test searches the result for the exact opening of the audio list, id="a"
// included, so a change to that tag must be made there too.
std::string infile(double duration, const std::string& tracks, const std::string& video = std::string()) {
    char head[256];
    std::snprintf(head, sizeof head, "<infile><videotracklist id=\"v\" duration=\"%g\">", duration);
    std::string text = head + video + "</videotracklist>";
    // head can be used again because text already holds its own copy of the first tag.
    std::snprintf(head, sizeof head, "<audiotracklist id=\"a\" duration=\"%g\">", duration);
    return text + head + tracks + "</audiotracklist></infile>";
}

// Amplitude of a frequency in the left channel over [t0, t1) by Goertzel.
double amplitude(const std::vector<int16_t>& stereo, int rate, double hz, double t0, double t1) {
    // Times become frame numbers: 0.5 to 1.5 s at 48000 gives frames 24000 to 72000. The end is
    // held to the data there is, the start is not, so t0 must lie inside the samples; b - a is
    // unsigned and also the divisor below.
    const size_t a = size_t(t0 * rate), b = std::min(stereo.size() / 2, size_t(t1 * rate));
    const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = a; i < b; ++i) {
        // The step of two picks the left channel out of the interleaved pairs, and 32768 scales
        // full level to 1.
        const double s = stereo[i * 2] / 32768.0 + c * s1 - s2;
        s2 = s1, s1 = s;
    }
    // A sine of amplitude A over N frames gives a magnitude of A * N / 2, so 2 / N brings back A.
    // This is exact for whole cycles in the window; otherwise other tones leak in, which is why
    // the tests choose their windows with care. Rounding can push a near-zero power just below 0,
    // and the max keeps the root from becoming NaN.
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2 * std::sqrt(std::max(0.0, power)) / double(b - a);
}

// nullsWhileMore is 0 or 1, since drain() stops at the first null chunk.
struct Drained {
    std::vector<int16_t> samples;
    int rate = 0;
    int nullsWhileMore = 0;
};

// Reads from the extractor's present position to its end and leaves the extractor itself to the
// caller, who still has to release it.
Drained drain(moviedisc::IAudioExtractor* audio) {
    Drained out;
    out.rate = audio->getSampleRate();
    while (audio->hasMoreData()) {
        moviedisc::IAudioChunk* chunk = audio->nextChunk();
        // A null chunk while more data is promised ends the loop, so a faulty extractor gives a
        // failed expectation and not a test that hangs.
        if (!chunk) {
            ++out.nullsWhileMore;
            break;
        }
        EXPECT_EQ(chunk->getChannels(), 2);
        // A frame is two channels of two bytes, and -1 asks for the size of the whole chunk.
        EXPECT_EQ(chunk->getByteSize(-1), chunk->getFrameCount() * 4);
        const int16_t* data = static_cast<const int16_t*>(chunk->getData());
        // The samples are copied before the chunk is released, because data points into the chunk.
        out.samples.insert(out.samples.end(), data, data + chunk->getFrameCount() * 2);
        chunk->release();
    }
    return out;
}

// The result may be null and belongs to the caller, who releases it. The request holds only a
// pointer to text, and the tests keep that string alive for as long as they use the extractor.
moviedisc::IAudioExtractor* audioExtractor(const std::string& text, int rate) {
    moviedisc::AudioRequest request{};
    request.sampleRate = rate, request.infile = text.c_str(), request.baseUri = "C:\\";
    return entry<MovieDisc_getAudioExtractor_t>("MovieDisc_getAudioExtractor")(0, nullptr, &request, 0, 0);
}

// -12 dB as a factor, about 0.251. Two such tones in phase add up to 0.502, well short of full
// scale.
const double kMinus12 = std::pow(10.0, -12.0 / 20.0);

}  // namespace

// A factor below 0 is one the editor never analysed: the song plays at its own level. Played inverted,
// it would cancel the same song beside it.
TEST(SoundTest, AFactorNeverAnalysedPlaysTheSoundAtItsOwnLevel) {
    ASSERT_NE(engine(), nullptr) << dlerror();
    const std::string a440 = tone("unanalysed.wav", 440, kMinus12, 2);
    ASSERT_FALSE(a440.empty());
    const std::string text =
        infile(2, audioTrack(0, 2, "file://" + a440, 1.0) + audioTrack(0, 2, "file://" + a440, -1.0));
    moviedisc::IAudioExtractor* audio = audioExtractor(text, 48000);
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(audio->prepare());
    const Drained d = drain(audio);
    // Two equal tones in phase give 1 + 1 = 2. Were the factor -1 applied as it stands the result
    // would be 0, and were that track muted it would be 1.
    EXPECT_NEAR(amplitude(d.samples, d.rate, 440, 0.5, 1.5) / kMinus12, 2.0, 0.05);
    audio->release();
}

TEST(SoundTest, FadesVolumeAndSilenceInTheMix) {
    ASSERT_NE(engine(), nullptr) << dlerror();
    const std::string a440 = tone("a440.wav", 440, kMinus12, 10), k1 = tone("k1.flac", 1000, kMinus12, 10);
    ASSERT_FALSE(a440.empty() || k1.empty());
    // The tone with 1-s fades, the 1 kHz tone at half volume from 4 to 7 s, a silent track and the
    // closing silence that starts before the movie.
    const std::string text = infile(10, audioTrack(0, 10, "file://" + a440, 1.0, 1.0) +
                                            audioTrack(4, 3, k1, 0.5) + audioTrack(0, 10, "silent") +
                                            audioTrack(-1, 11, "silent"));
    // The files are at 48000 and the mix is asked for at 44100, so this test also goes through
    // resampling.
    moviedisc::IAudioExtractor* audio = audioExtractor(text, 44100);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->getChannels(), 2);
    EXPECT_DOUBLE_EQ(audio->getDuration(), 10.0);
    ASSERT_TRUE(audio->prepare());
    const Drained d = drain(audio);
    EXPECT_EQ(d.nullsWhileMore, 0);
    EXPECT_EQ(audio->nextChunk(), nullptr);
    // 10 s at 44100. The silent track from -1 to 10 s must neither lengthen the mix nor shift its
    // start.
    EXPECT_EQ(d.samples.size() / 2, size_t(441000));

    // 0.05 s windows hold whole cycles of both tones; a linear ramp averages to its middle.
    EXPECT_NEAR(amplitude(d.samples, d.rate, 440, 0.475, 0.525) / kMinus12, 0.5, 0.02);
    // The fade-out runs from 9 to 10 s and is half way down at 9.5 s, the mirror of the window at
    // the start.
    EXPECT_NEAR(amplitude(d.samples, d.rate, 440, 9.475, 9.525) / kMinus12, 0.5, 0.02);
    EXPECT_NEAR(amplitude(d.samples, d.rate, 440, 3, 4) / kMinus12, 1.0, 0.01);
    // Half volume is 20 * log10(0.5), or -6.02 dB.
    const double level = 20 * std::log10(amplitude(d.samples, d.rate, 1000, 5, 6) / kMinus12);
    EXPECT_NEAR(level, -6.0, 0.3);
    // The 1 kHz track starts at 4 s. The window of 2.9 s holds 1276 whole cycles of the 440 Hz
    // tone, so the tone playing there does not leak into the result.
    EXPECT_LT(amplitude(d.samples, d.rate, 1000, 1, 3.9), 1e-3);
    for (int16_t s : d.samples) ASSERT_LT(std::abs(int(s)), 32767);

    // Positioning starts the mix at that sample again (up to the resampler's state: a sample off
    // would differ by hundreds).
    audio->position(5.0);
    moviedisc::IAudioChunk* chunk = audio->nextChunk();
    ASSERT_NE(chunk, nullptr);
    const int16_t* again = static_cast<const int16_t*>(chunk->getData());
    int worst = 0;
    // The second pass is held against the first from 5 s on, which is value 5 * 44100 * 2 = 441000
    // of the interleaved samples.
    for (int i = 0; i < chunk->getFrameCount() * 2; ++i)
        worst = std::max(worst, std::abs(int(again[i]) - int(d.samples[size_t(5 * 44100 * 2 + i)])));
    EXPECT_LT(worst, 40);
    chunk->release();
    audio->reset();
    EXPECT_TRUE(audio->hasMoreData());
    audio->release();
}

TEST(SoundTest, LoudMixesBendInsteadOfClipping) {
    const std::string loud = tone("loud.wav", 300, 0.9, 2);
    ASSERT_FALSE(loud.empty());
    // Two tones of 0.9 in phase reach 1.8, far over full scale. The mixer is used directly here,
    // without the engine's entry points.
    quillmere::core::AudioMixer mixer(quillmere::core::parseMovie(infile(2, audioTrack(0, 2, loud) + audioTrack(0, 2, loud))),
                                      48000);
    // Two seconds of two channels; mix() counts frames, so it is given 96000 for a buffer of
    // 192000 values.
    std::vector<int16_t> out(96000 * 2);
    mixer.mix(0, 96000, out.data());
    int peak = 0;
    for (int16_t s : out) peak = std::max(peak, std::abs(int(s)));
    // Both bounds are needed: above 29000, about 0.885 of full scale, the mix is still loud and
    // was not simply turned down, and below 32767 no sample sits at the limit.
    EXPECT_GT(peak, 29000);
    EXPECT_LT(peak, 32767);
    // Below the knee nothing changes.
    EXPECT_FLOAT_EQ(quillmere::core::softClip(0.5f), 0.5f);
    // Input far outside the range stays strictly inside -1 to 1 on both sides.
    EXPECT_LT(quillmere::core::softClip(5.0f), 1.0f);
    EXPECT_GT(quillmere::core::softClip(-5.0f), -1.0f);
}

TEST(SoundTest, StartTimeLoopAndNestedListPlayTheRightSamples) {
    // A 1-s ramp of 200 Hz then 600 Hz lets the test tell which part of the file plays.
    const std::string path = folder() + "/steps.wav";
    // The backslashes keep the commas inside the expression; a bare comma would end the filter for
    // ffmpeg.
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i "
                           "'aevalsrc=0.25*sin(2*PI*if(lt(t\\,1)\\,200\\,600)*t)|0.25*sin(2*PI*if(lt(t\\,1)\\,200\\,600)*t):s=48000:d=2' '" + path + "'")
                              .c_str()),
              0);
    const int rate = 48000;
    // Each list gets a mixer of its own, so nothing carries over from one case to the next.
    auto render = [&](const std::string& tracks, double seconds) {
        quillmere::core::AudioMixer mixer(quillmere::core::parseMovie(infile(seconds, tracks)), rate);
        std::vector<int16_t> out(size_t(seconds * rate) * 2);
        mixer.mix(0, int(seconds * rate), out.data());
        return out;
    };
    // starttime 1 plays the 600 Hz part from the track's start.
    std::vector<int16_t> late = render(audioTrack(0.5, 1, path, 1.0, 0.0, 1.0), 2);
    // The track covers 0.5 to 1.5 s and plays 1 to 2 s of the file. The windows inside it keep
    // 0.05 s off its edges, and their 0.9 s hold whole cycles of both 200 and 600 Hz, so neither
    // is mistaken for the other.
    EXPECT_LT(amplitude(late, rate, 600, 0, 0.5), 1e-3);
    EXPECT_NEAR(amplitude(late, rate, 600, 0.55, 1.45), 0.25, 0.01);
    EXPECT_LT(amplitude(late, rate, 200, 0.55, 1.45), 0.01);
    // A loop of the first half second repeats the 200 Hz part over 3 s.
    std::vector<int16_t> looped = render(
        "<track start=\"0\" duration=\"3\" index=\"0\" enabled=\"1\"><loop><audio duration=\"0.5\" starttime=\"0\" "
        "src=\"" + path + "\"/></loop></track>", 3);
    // The half second is played six times. The windows lie within the first, third and sixth pass;
    // at 1.1 s a source that ran on without looping would already give 600 Hz.
    for (double t : {0.1, 1.1, 2.6}) EXPECT_NEAR(amplitude(looped, rate, 200, t, t + 0.3), 0.25, 0.01) << t;
    // A disabled track and a nested list cut to its track.
    std::vector<int16_t> nested = render(
        "<track start=\"0\" duration=\"2\" index=\"0\" enabled=\"0\"><audio duration=\"2\" src=\"" + path +
            "\"/></track><track start=\"1\" duration=\"0.5\" index=\"0\" enabled=\"1\"><audiotracklist id=\"n\" "
            "duration=\"2\">" + audioTrack(0, 2, path) + "</audiotracklist></track>",
        2);
    // The disabled track would sound at 200 Hz here if it were played.
    EXPECT_LT(amplitude(nested, rate, 200, 0, 0.95), 1e-3);
    // The nested list counts time from its track's start, so the file's first second, the 200 Hz
    // part, is heard from 1 s on.
    EXPECT_NEAR(amplitude(nested, rate, 200, 1.05, 1.45), 0.25, 0.01);
    // The nested list is 2 s long and would still be at 200 Hz after 1.5 s; only the cut to the
    // 0.5 s of its track makes this silent.
    EXPECT_LT(amplitude(nested, rate, 200, 1.55, 2), 1e-3);
}

TEST(SoundTest, AudioDataSourceMatchesThePreviewAndRewinds) {
    ASSERT_NE(engine(), nullptr);
    const std::string a440 = tone("a440.wav", 440, kMinus12, 10);
    const std::string text = infile(3, audioTrack(0, 3, a440, 1.0, 1.0));
    moviedisc::AudioRecord record{};
    record.sampleRate = 48000, record.infile = text.c_str(), record.baseUri = "C:\\";
    moviedisc::DataBlock block{};
    moviedisc::IDataExtractor* extractor =
        entry<MovieDisc_getAudioDataExtractor_t>("MovieDisc_getAudioDataExtractor")(&block, &record);
    ASSERT_NE(extractor, nullptr);
    EXPECT_TRUE(extractor->prepare());
    EXPECT_EQ(extractor->getVideoSource(), nullptr);
    vesk::P<kmf2::common::IAudioSource> source = vesk::adopt(extractor->getAudioSource());
    // The extractor goes before the source is first read, so the source has to work without it.
    extractor->release();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->getSampleRate(), 48000);
    EXPECT_EQ(source->getChannelCount(), 2);
    EXPECT_EQ(source->getBytesPerSample(), 2);
    EXPECT_DOUBLE_EQ(source->getDuration(), 3.0);
    // Reads to the end and checks that each timestamp equals the length of all chunks before it,
    // so there is neither gap nor overlap. Sizes are in bytes: half of that in values, a quarter
    // in frames.
    auto readAll = [&] {
        std::vector<int16_t> all;
        double expected = 0;
        while (!source->isEOF()) {
            vesk::P<kmf2::audio::IAudioChunk> chunk = source->getNextAudioChunk();
            EXPECT_TRUE(chunk);
            if (!chunk) break;
            EXPECT_NEAR(chunk->getTimestamp(), expected, 1e-9);
            const int16_t* data = reinterpret_cast<const int16_t*>(chunk->getSampleData());
            all.insert(all.end(), data, data + chunk->getSampleSize() / 2);
            expected += chunk->getSampleSize() / 4 / 48000.0;
        }
        // Reading past the end gives an empty pointer.
        EXPECT_FALSE(source->getNextAudioChunk());
        return all;
    };
    const std::vector<int16_t> first = readAll();
    // The source is at its end here, so this also shows that seeking back makes it readable again,
    // with exactly the same samples.
    source->skipToTime(0);
    const std::vector<int16_t> again = readAll();
    EXPECT_EQ(first.size(), size_t(3 * 48000 * 2));
    EXPECT_EQ(first, again);

    moviedisc::IAudioExtractor* preview = audioExtractor(text, 48000);
    ASSERT_NE(preview, nullptr);
    // The preview has to match value for value, with no tolerance, and is read here without
    // prepare().
    EXPECT_EQ(drain(preview).samples, first);
    preview->release();
}

namespace {

// A plain colour on index 0 with a fade-in over the full 2 s on index 1, so brightness grows
// evenly with the frame number.
const char* kShow =
    "<infile><videotracklist id=\"v\" duration=\"2\"><track start=\"0\" duration=\"2\" index=\"0\" enabled=\"1\">"
    "<filter src=\"blankfilter/filter_blank.filter\"><string name=\"color\" value=\"#3366cc\"/></filter></track>"
    "<track start=\"0\" duration=\"2\" index=\"1\" enabled=\"1\"><filter src=\"fadefilter/filter_fade.filter\">"
    "<boolean name=\"fadein\" value=\"true\"/></filter></track></videotracklist></infile>";

// Called from several threads at once: record, block and extractor are local, and only the
// constant kShow is shared. Without an extractor the result is empty, which the caller's
// comparisons turn into a failure.
std::vector<std::vector<uint8_t>> videoFrames(int width, int height) {
    moviedisc::VideoRecord record{};
    record.width = width, record.height = height, record.infile = kShow, record.baseUri = "C:\\";
    record.fpsNum = 25, record.fpsDen = 1, record.parNum = 1, record.parDen = 1;
    moviedisc::DataBlock block{};
    moviedisc::IDataExtractor* extractor =
        entry<MovieDisc_getAnimationDataExtractor_t>("MovieDisc_getAnimationDataExtractor")(&block, &record);
    std::vector<std::vector<uint8_t>> frames;
    if (!extractor) return frames;
    EXPECT_EQ(extractor->getAudioSource(), nullptr);
    vesk::P<kmf2::common::IVideoSource> source = vesk::adopt(extractor->getVideoSource());
    extractor->release();
    EXPECT_EQ(source->getWidth(), width);
    EXPECT_EQ(source->getHeight(), height);
    EXPECT_EQ(source->getFrameRateNum(), 25);
    int k = 0;
    // An empty picture ends the loop, and the source must then report its end as well.
    while (vesk::P<kmf2::common::IKMFPicture> picture = source->getNextPicture()) {
        EXPECT_NEAR(picture->getTimestamp(), k++ * 0.04, 1e-9);
        EXPECT_EQ(picture->getType(), kmf2::common::kPictureRGB);
        // Four bytes a pixel and rows without padding, so whole frames can be compared as vectors.
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        picture->copyRect(pixels.data(), width * 4, 0, 0, width, height);
        frames.push_back(std::move(pixels));
    }
    EXPECT_TRUE(source->isEOF());
    return frames;
}

}  // namespace

TEST(SoundTest, VideoDataSourceGivesEveryFrameOnEightThreadsAlike) {
    ASSERT_NE(engine(), nullptr);
    const std::vector<std::vector<uint8_t>> one = videoFrames(96, 54);
    // 2 s at 25 frames a second.
    ASSERT_EQ(one.size(), 50u);
    // The fade-in: frame 25 is half bright blue (0x66cc33 × 0.5 as B, G, R).
    EXPECT_NEAR(one[25][0], 0xcc / 2, 2);
    // The fade starts from black, so blue is 0 in the first frame.
    EXPECT_EQ(one[0][0], 0);
    // All eight places exist before a thread starts and the vector is not resized afterwards, so
    // each thread can write to its own element without a lock.
    std::vector<std::vector<std::vector<uint8_t>>> many(8);
    std::vector<std::thread> threads;
    for (auto& out : many) threads.emplace_back([&out] { out = videoFrames(96, 54); });
    // The results may be read only after every thread has been joined.
    for (auto& t : threads) t.join();
    for (const auto& frames : many) EXPECT_EQ(frames, one);
}

TEST(SoundTest, ContextTextRebuildsTheContext) {
    ASSERT_NE(engine(), nullptr);
    auto create = entry<MovieDisc_createContext_t>("MovieDisc_createContext");
    moviedisc::IContext* a = create(0, 2);
    ASSERT_NE(a, nullptr);
    // The name and the text hold angle brackets, a quote, "]]>", a line break and a tab, which
    // would break or change the XML if written raw. The next calls add a name registered twice and
    // an empty infile.
    a->registerInfile("menu<1>", "<infile a=\"]]>\">\n\t x </infile>");
    a->registerInfile("menu<1>", "<infile/>");
    a->registerInfile("b", "");
    a->setFileMovie(true);
    const std::string text = a->getText();
    // Nothing is registered in this context, so what its text shows has to come from loadText().
    moviedisc::IContext* b = create(0, 0);
    ASSERT_TRUE(b->loadText(text.c_str()));
    EXPECT_EQ(std::string(b->getText()), text);
    // A broken text leaves the context as it was.
    for (const char* bad : {"", "<other/>", "<moviedisc-context><infile>x</infile></moviedisc-context>", "<a"})
        EXPECT_FALSE(b->loadText(bad)) << bad;
    EXPECT_FALSE(b->loadText(nullptr));
    // Five refused texts later, the null pointer included, the state is still the one loaded
    // first.
    EXPECT_EQ(std::string(b->getText()), text);
    a->release();
    b->release();
}

TEST(SoundTest, FlashAndClickStayInSyncThroughTheDataSources) {
    ASSERT_NE(engine(), nullptr);
    const std::string file = folder() + "/flash.mkv";
    // Every 2 s one white frame of 0.04 s comes with a 10 ms click. The sound is stored as plain
    // PCM, so no codec delay shifts the click.
    ASSERT_EQ(std::system(("ffmpeg -v error -nostdin -y -f lavfi -i \"color=c=black:s=160x120:r=25:d=8,"
                           "drawbox=c=white:t=fill:enable='lt(mod(t\\,2)\\,0.04)'\" -f lavfi -i "
                           "\"aevalsrc='if(lt(mod(t\\,2)\\,0.01)\\,0.5*sin(2*PI*1000*t)\\,0)':s=48000:d=8\" "
                           "-c:v mjpeg -q:v 2 -c:a pcm_s16le '" + file + "'").c_str()),
              0);
    // At 3.3 s from source 1.1: the flash and click of the source's 2 s land at 4.2 s.
    const std::string text = infile(8, audioTrack(3.3, 4, file, 1.0, 0.0, 1.1),
                                    "<track start=\"3.3\" duration=\"4\" index=\"0\" enabled=\"1\"><video duration=\"4\" "
                                    "starttime=\"1.1\" src=\"" + file + "\"/></track>");
    moviedisc::DataBlock block{};
    moviedisc::VideoRecord video{};
    video.width = 160, video.height = 120, video.infile = text.c_str(), video.fpsNum = 25, video.fpsDen = 1;
    moviedisc::AudioRecord audio{};
    audio.sampleRate = 48000, audio.infile = text.c_str();
    moviedisc::IDataExtractor* v = entry<MovieDisc_getAnimationDataExtractor_t>("MovieDisc_getAnimationDataExtractor")(&block, &video);
    moviedisc::IDataExtractor* a = entry<MovieDisc_getAudioDataExtractor_t>("MovieDisc_getAudioDataExtractor")(&block, &audio);
    ASSERT_TRUE(v && a);
    vesk::P<kmf2::common::IVideoSource> pictures = vesk::adopt(v->getVideoSource());
    vesk::P<kmf2::common::IAudioSource> sound = vesk::adopt(a->getAudioSource());
    v->release();
    a->release();
    // Read in turn, as the encoder does; note the first bright picture and the first loud sample.
    double flash = -1, click = -1;
    // The loop runs until both sources have ended; the one that ends first gives empty pointers
    // from then on, and its branch is skipped. The source's next flash, at 4 s, lands at 6.2 s, so
    // only the first hit may be noted.
    while (!pictures->isEOF() || !sound->isEOF()) {
        if (vesk::P<kmf2::common::IKMFPicture> p = pictures->getNextPicture()) {
            uint8_t px[4];
            // One pixel from the middle of the 160x120 picture is enough, as the flash fills the
            // whole frame.
            p->copyRect(px, 4, 80, 60, 1, 1);
            if (flash < 0 && px[1] > 128) flash = p->getTimestamp();
        }
        if (vesk::P<kmf2::audio::IAudioChunk> c = sound->getNextAudioChunk()) {
            const int16_t* s = reinterpret_cast<const int16_t*>(c->getSampleData());
            // The limit of 2000 is about 0.06 of full scale. The click rises to 0.5 * sin(2 * pi /
            // 48), some 2138, in its second sample, so the time found is at most a few samples
            // late.
            for (int i = 0; click < 0 && i < c->getSampleSize() / 4; ++i)
                if (std::abs(s[i * 2]) > 2000) click = c->getTimestamp() + double(i) / 48000;
        }
    }
    // 4.2 s is exactly frame 105 at 25 frames a second; the tolerance is half a frame.
    EXPECT_NEAR(flash, 4.2, 0.02 + 1e-9);
    EXPECT_NEAR(click, 4.2, 0.02);
    EXPECT_LE(std::fabs(flash - click), 0.02 + 1e-9);
}

TEST(SoundTest, PreviewOfANormalisedListTakesTheLoudnessGain) {
    const std::string quiet = tone("quiet.wav", 440, 0.05, 4, 44100);
    ASSERT_FALSE(quiet.empty());
    const double factor = entry<MovieDisc_NormalizeAnalyze_t>("MovieDisc_NormalizeAnalyze")(quiet.c_str(), 0, 0);
    // The factor must lie clearly above the 1.1 that the waiting loop below takes as the sign of a
    // gain.
    ASSERT_GT(factor, 1.2) << "a quiet tone is lifted";
    // The gain used in playback is expected to stop at 2, however high the analysed factor is.
    const double expected = 0.05 * std::min(factor, 2.0);
    std::string text = infile(4, audioTrack(0, 4, quiet));
    const std::string plain = text;
    // 22 is the length of the searched tag opening. If infile() wrote it differently, find() would
    // miss and replace() would throw.
    text.replace(text.find("<audiotracklist id=\"a\""), 22, "<audiotracklist id=\"a\" normalize=\"1\"");
    // Seeks to 1 s before each reading, so repeated calls measure the same stretch and never run
    // off the end of the 4 s tone.
    const auto levelOf = [](moviedisc::IAudioExtractor* audio) {
        audio->position(1.0);
        moviedisc::IAudioChunk* chunk = audio->nextChunk();
        const int16_t* data = static_cast<const int16_t*>(chunk->getData());
        const std::vector<int16_t> samples(data, data + chunk->getFrameCount() * 2);
        const double level = amplitude(samples, 44100, 440, 0, double(chunk->getFrameCount()) / 44100);
        chunk->release();
        return level;
    };
    // The same list without the attribute gives the reference: the tone stays at its own 0.05.
    moviedisc::IAudioExtractor* unchanged = audioExtractor(plain, 44100);
    ASSERT_NE(unchanged, nullptr);
    EXPECT_NEAR(levelOf(unchanged), 0.05, 0.003);
    unchanged->release();
    // The analysis runs beside playback; chunks play unchanged until it ends.
    moviedisc::IAudioExtractor* audio = audioExtractor(text, 44100);
    ASSERT_NE(audio, nullptr);
    double level = 0;
    // Polls up to 3000 times with 10 ms between, so about 30 s at the least before giving up. It
    // stops once the level reaches 0.055; if that never comes, the last level fails the check
    // below.
    for (int i = 0; i < 3000 && (level = levelOf(audio)) < 0.05 * 1.1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NEAR(level, expected, 0.004);
    audio->release();
    // Released while its analysis still runs: the analysis stops.
    audioExtractor(text, 44100)->release();
}
