// MP3 decoding speed, in seconds of audio per CPU second, on one 10-minute
// file: tvl_zuzeva through the media framework and directly, mpg123, FFmpeg,
// and LAME's decoder alone, which does the frames' decoding inside tvl_zuzeva
// (the row that tells what the module's own code costs beside it).
#include "decoder.h"

#include <lame/lame.h>

#include "tvl_kmf/kmf.h"

#include <benchmark/benchmark.h>
#include <mpg123.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Decodes one generated MP3 file from start to end with five different decoders and reports how
// many seconds of audio each handles per CPU second. makeFile synthesises the piece and has the
// lame program encode it, unless the file already exists, and every benchmark calls it before
// timing. A round opens the file, decodes all of it, counts the bytes or samples that come out and
// closes everything again. Setup and teardown are therefore part of the measured time. The count
// of the last round becomes the audio length that report turns into a rate.
extern char** environ;

namespace {

const std::string kFile = ZUZEVA_BENCH_FILE;
// Used both to write the test file and to convert decoded output back to seconds, so a change here
// needs a newly made file.
constexpr int kRate = 44100;
constexpr int kSeconds = 600;

void putLE(std::FILE* f, uint32_t v, int bytes)
{
    // Lowest byte first, whatever the machine's own order: 44100 is 0xAC44, so four bytes come out
    // as 44 AC 00 00.
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// A 10-minute stereo piece (moving chords and noise), encoded by lame at 192 kbit/s.
bool makeFile()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // An existing file is taken as it is, so it must be deleted for changes to the generator to
    // show.
    if (fs::exists(kFile, ec)) return true;
    fs::create_directories(fs::path(kFile).parent_path(), ec);
    std::string wav = kFile + ".wav";
    std::FILE* f = std::fopen(wav.c_str(), "wb");
    if (!f) return false;
    const uint32_t frames = uint32_t{kRate} * kSeconds;
    // Two channels of two bytes make 4 bytes per frame: 26,460,000 frames give 105,840,000 bytes,
    // well within 32 bits.
    const uint32_t dataBytes = frames * 4;
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 36 more header bytes and the samples.
    putLE(f, 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // The PCM format chunk: its length of 16, format 1, two channels, the sample rate, 176,400
    // bytes per second, 4 bytes per frame and 16 bits per sample. The order and widths are fixed
    // by the WAV format.
    putLE(f, 16, 4);
    putLE(f, 1, 2);
    putLE(f, 2, 2);
    putLE(f, kRate, 4);
    putLE(f, kRate * 4, 4);
    putLE(f, 4, 2);
    putLE(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    putLE(f, dataBytes, 4);
    // A fixed seed makes the noise, and so the generated samples, the same each time.
    uint32_t noise = 1;
    double phase[3] = {0, 0, 0};
    std::vector<int16_t> block(8192);
    for (uint32_t i = 0; i < frames;) {
        size_t n = 0;
        // n advances by two samples and i by one frame, so a block holds 4096 stereo frames. The
        // last block is shorter, which is why n and not the block size is written below.
        for (; n < block.size() && i < frames; n += 2, ++i) {
            double t = static_cast<double>(i) / kRate;
            // The base note rises by a semitone every two seconds and starts over after 24. At t =
            // 3 the step is 1, giving 110 * 2^(1/12), about 116.5 Hz.
            double base = 110.0 * std::pow(2.0, std::floor(std::fmod(t / 2.0, 12.0)) / 12.0);
            double v = 0;
            for (int k = 0; k < 3; ++k) {
                // The three tones have 1, 1.25 and 2 times the base frequency. Adding up the
                // phase, instead of computing it from t, avoids a jump in the wave when the note
                // changes.
                phase[k] += 2 * M_PI * base * (1.0 + 0.25 * k + 0.5 * (k == 2)) / kRate;
                v += std::sin(phase[k]) * 0.2;
            }
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits scaled to between 0 and 1, then shifted and shrunk to noise
            // between -0.05 and 0.05.
            double r = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.1;
            // The tones reach at most 0.6 and the noise 0.05, so the peak is 0.65 * 0.8 * 32767,
            // about 17,039, and the conversion to 16 bits cannot overflow.
            block[n] = static_cast<int16_t>((v + r) * 32767 * 0.8);
            block[n + 1] = static_cast<int16_t>((v * 0.7 - r) * 32767 * 0.8);
        }
        std::fwrite(block.data(), sizeof(int16_t), n, f);
    }
    std::fclose(f);
    const char* argv[] = {"lame", "--quiet", "-b", "192", wav.c_str(), kFile.c_str(), nullptr};
    pid_t pid;
    // Stays at -1 if lame cannot be started, so the final test reports failure in that case too.
    int status = -1;
    if (posix_spawnp(&pid, "lame", nullptr, nullptr, const_cast<char**>(argv), environ) == 0)
        waitpid(pid, &status, 0);
    fs::remove(wav, ec);
    return status == 0 && fs::exists(kFile, ec);
}

void report(benchmark::State& state, double audioSeconds)
{
    // A rate counter is divided by the CPU time of all rounds together, so the length of one round
    // is multiplied by their number: 3 rounds of 600 s in 6 CPU seconds give 300.
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ZuzevaModule(benchmark::State& state)
{
    if (!makeFile()) return state.SkipWithError("cannot make the test file");
    // Sits at the end of the graph and adds up the decoded bytes. connected hands the port's user
    // data on to the new connector, which is how work finds the Count of the current round.
    struct Count {
        uint64_t bytes = 0;
        static int work(KMFPortConnector* c)
        {
            auto* self = static_cast<Count*>(kmf_portConnectorGetUserData(c));
            KMFList* q = kmf_portConnectorGetQueue(c);
            // Empties the queue on every call. Each value taken from it is released here, and the
            // list itself after the loop.
            while (KMFValue* v = kmf_listRemoveFirst(q)) {
                const void* data;
                size_t size;
                if (kmf_tableGetData(kmf_asTable(v), "data", &data, &size, 0)) self->bytes += size;
                kmf_release(v);
            }
            kmf_release(q);
            return 1;
        }
        static int connected(KMFPort* p, KMFPortConnector* c)
        {
            kmf_portConnectorSetUserData(c, kmf_portGetUserData(p));
            kmf_portConnectorSetWorkFunc(c, work);
            return 1;
        }
    };
    double seconds = 0;
    for (auto _ : state) {
        // The context, the module and the graph are built anew in each round, so their cost is
        // part of this row.
        KMFContext* ctx = nullptr;
        kmf_create(&ctx);
        kmf_loadPluginModule(ctx, TVL_ZUZEVA_MODULE);
        KMFGraph* g = kmf_newGraph(ctx, 1);
        int64_t dec = kmf_graphDirectCreateNode(g, "zuzeva.decoder", 0);
        KMFTable* params = kmf_newTable(ctx);
        std::string uri = "file://" + kFile;
        kmf_tableSetString(params, "uri", uri.c_str());
        kmf_tableSetInt(params, "wantvideo", 0);
        KMFNode* src = kmf_graphAddNewStaticCommandNode(g, "read", params, "command:read", 0);
        KMFPort* out = kmf_graphFindNodePort(g, kmf_nodeGetID(src), "command:read");
        KMFPort* in = kmf_graphFindNodePort(g, dec, "zuzeva.decoder.commandin");
        // Feeds the read command to the decoder, which names the file to open.
        kmf_graphCreateConnection(g, out, in);
        Count count;
        KMFNode* sink = kmf_graphAddNewNode(g, "sink");
        KMFPort* sinkIn = kmf_nodeAddNewPort(sink, KMF_PORT_INPUT, "sink.in");
        // The user data and the connect function have to be in place before the audio connection
        // is made below, since connected runs on connecting and reads them.
        kmf_portSetUserData(sinkIn, &count);
        kmf_portSetOnConnectFunc(sinkIn, Count::connected);
        KMFPort* audio = kmf_graphFindNodePort(g, dec, "zuzeva.decoder.audio.0");
        if (!audio || !kmf_graphCreateConnection(g, audio, sinkIn)) {
            state.SkipWithError("graph not built");
            break;
        }
        while (!kmf_graphGetFinishedForNow(g)) kmf_graphWork(g);
        // Output is counted as 16-bit stereo, 4 bytes per frame: 105,840,000 bytes are 600
        // seconds.
        seconds = static_cast<double>(count.bytes) / 4 / kRate;
        // Gives back the references held by this round, the graph last, before the context they
        // belong to is destroyed.
        for (const void* o : {static_cast<const void*>(params), static_cast<const void*>(src),
                              static_cast<const void*>(out), static_cast<const void*>(in),
                              static_cast<const void*>(sink), static_cast<const void*>(sinkIn),
                              static_cast<const void*>(audio), static_cast<const void*>(g)})
            kmf_release(o);
        kmf_destroy(ctx);
    }
    report(state, seconds);
}
BENCHMARK(BM_ZuzevaModule)->Unit(benchmark::kMillisecond);

void BM_ZuzevaDecoder(benchmark::State& state)
{
    if (!makeFile()) return state.SkipWithError("cannot make the test file");
    // Widens the path byte by byte, which requires ZUZEVA_BENCH_FILE to be plain ASCII.
    std::u16string path(kFile.begin(), kFile.end());
    std::vector<unsigned char> buf(16384);
    double seconds = 0;
    for (auto _ : state) {
        zuzeva::MPADecoder* d = nullptr;
        zuzeva::createDecoderFromFile(&d, path.c_str(), zuzeva::kInterfaceVersion);
        uint64_t bytes = 0;
        // Set by each decodeAudio call to the bytes it wrote. The loop ends at the first result
        // other than ZUZEVA_OK.
        int n = 0;
        while (zuzeva::decodeAudio(d, buf.data(), static_cast<int>(buf.size()), &n) == zuzeva::ZUZEVA_OK) bytes += n;
        zuzeva::destroyDecoder(d);
        seconds = static_cast<double>(bytes) / 4 / kRate;
    }
    report(state, seconds);
}
BENCHMARK(BM_ZuzevaDecoder)->Unit(benchmark::kMillisecond);

void BM_Mpg123(benchmark::State& state)
{
    if (!makeFile()) return state.SkipWithError("cannot make the test file");
    std::vector<unsigned char> buf(16384);
    double seconds = 0;
    for (auto _ : state) {
        mpg123_handle* h = mpg123_new(nullptr, nullptr);
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Clears the accepted formats so that the next call leaves just one, 44,100 Hz stereo with
        // 16 bits. The division by 4 bytes per frame below relies on it.
        mpg123_format_none(h);
        mpg123_format(h, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        if (mpg123_open(h, kFile.c_str()) != MPG123_OK) {
            state.SkipWithError("mpg123_open failed");
            mpg123_delete(h);
            break;
        }
        uint64_t bytes = 0;
        size_t done = 0;
        int r;
        // MPG123_NEW_FORMAT announces the stream's format and is no end, so reading goes on after
        // it.
        while ((r = mpg123_read(h, buf.data(), buf.size(), &done)) == MPG123_OK || r == MPG123_NEW_FORMAT)
            bytes += done;
        // The call that ends the loop may still have delivered bytes along with its final status.
        bytes += done;
        mpg123_close(h);
        mpg123_delete(h);
        seconds = static_cast<double>(bytes) / 4 / kRate;
    }
    report(state, seconds);
}
BENCHMARK(BM_Mpg123)->Unit(benchmark::kMillisecond);

// Takes the place of LAME's message handlers, so that nothing is printed during the timing.
void quiet(const char*, va_list) {}

// LAME's decoder fed the file's bytes as they come, with nothing around it.
void BM_LameAlone(benchmark::State& state)
{
    if (!makeFile()) return state.SkipWithError("cannot make the test file");
    std::vector<unsigned char> in(2048);
    // One chunk holds at most a few dozen frames of this stream.
    std::vector<short> left(1152 * 64), right(1152 * 64);
    double seconds = 0;
    for (auto _ : state) {
        std::FILE* f = std::fopen(kFile.c_str(), "rb");
        // A file that does not open also leaves hip null, so the one test below covers both
        // failures, and f is closed only if it was opened.
        hip_t hip = f ? hip_decode_init() : nullptr;
        if (!hip) {
            if (f) std::fclose(f);
            state.SkipWithError("cannot start LAME's decoder");
            break;
        }
        hip_set_errorf(hip, quiet);
        hip_set_debugf(hip, quiet);
        hip_set_msgf(hip, quiet);
        uint64_t samples = 0;
        size_t n;
        while ((n = std::fread(in.data(), 1, in.size(), f)) > 0) {
            // Returns the samples per channel. Zero means that more input is needed and a negative
            // number is an error, so only positive results are added.
            int got = hip_decode(hip, in.data(), n, left.data(), right.data());
            if (got > 0) samples += static_cast<uint64_t>(got);
        }
        int got;
        // With a length of zero the decoder hands out frames it still holds from earlier input;
        // this byte merely gives it a valid address.
        unsigned char none = 0;
        while ((got = hip_decode(hip, &none, 0, left.data(), right.data())) > 0) samples += static_cast<uint64_t>(got);
        hip_decode_exit(hip);
        std::fclose(f);
        // The samples are already per channel, so there is no division by 4 as in the byte counts
        // above.
        seconds = static_cast<double>(samples) / kRate;
    }
    report(state, seconds);
}
BENCHMARK(BM_LameAlone)->Unit(benchmark::kMillisecond);

void BM_FFmpeg(benchmark::State& state)
{
    if (!makeFile()) return state.SkipWithError("cannot make the test file");
    av_log_set_level(AV_LOG_QUIET);
    double seconds = 0;
    for (auto _ : state) {
        AVFormatContext* fmt = nullptr;
        if (avformat_open_input(&fmt, kFile.c_str(), nullptr, nullptr) < 0) {
            state.SkipWithError("avformat_open_input failed");
            break;
        }
        // Reads ahead in the file to complete the stream's parameters, which are then copied into
        // the decoder's context.
        avformat_find_stream_info(fmt, nullptr);
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MP3);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, fmt->streams[0]->codecpar);
        avcodec_open2(ctx, codec, nullptr);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        uint64_t samples = 0;
        // One packet may yield no frame or several, so frames are fetched until the decoder asks
        // for more input. They are counted as they come, without conversion to 16 bits.
        while (av_read_frame(fmt, pkt) >= 0) {
            if (avcodec_send_packet(ctx, pkt) == 0)
                while (avcodec_receive_frame(ctx, frame) == 0) samples += static_cast<uint64_t>(frame->nb_samples);
            // Drops the packet's data but keeps the packet itself for the next read.
            av_packet_unref(pkt);
        }
        // A null packet tells the decoder that the input has ended, after which the loop below
        // collects the frames it was still holding back.
        avcodec_send_packet(ctx, nullptr);
        while (avcodec_receive_frame(ctx, frame) == 0) samples += static_cast<uint64_t>(frame->nb_samples);
        av_frame_free(&frame);
        av_packet_free(&pkt);
        avcodec_free_context(&ctx);
        avformat_close_input(&fmt);
        seconds = static_cast<double>(samples) / kRate;
    }
    report(state, seconds);
}
BENCHMARK(BM_FFmpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
