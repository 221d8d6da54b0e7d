// getBitmap at 20 spread times of a 20-s 1080p H.264 clip in size class 2 (90 x 50), as the timeline's
// thumbnail worker asks a clip for its film strip, beside a plain libav* program that seeks to the key frame
// before each time, decodes up to it and scales the frame. "packets" is what each side sends its decoder in
// one round (with what opening the file sends). The second pair sets ours beside a plain decode doing the
// graph's work: every frame up to the last time decoded once and scaled.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <wx/init.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "ClipFuzzBody.h"
#include "av_packet_count.h"
#include "vesk_bench_ratio.h"

namespace {

constexpr double kDuration = 20;
constexpr int kTimes = 20;

const std::string& clipPath() {
    static const std::string path = [] {
        const std::string p = MED_BENCH_CLIP;
        if (!std::filesystem::exists(p)) {
            std::filesystem::create_directories(std::filesystem::path(p).parent_path());
            const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=20 "
                                    "-c:v libx264 -preset veryfast -g 50 -pix_fmt yuv420p \"" + p + "\"";
            if (std::system(cmd.c_str()) != 0) std::abort();
        }
        return p;
    }();
    return path;
}

double timeAt(int i) { return (i + 0.5) * kDuration / kTimes; }

// The peer: one open file, seek to the key frame at or before t, decode to t, scale to 90 x 50 BGRA.
class CPlainDecoder {
public:
    CPlainDecoder() {
        if (avformat_open_input(&m_format, clipPath().c_str(), nullptr, nullptr) < 0) std::abort();
        avformat_find_stream_info(m_format, nullptr);
        m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodecParameters* par = m_format->streams[m_stream]->codecpar;
        m_codec = avcodec_alloc_context3(avcodec_find_decoder(par->codec_id));
        avcodec_parameters_to_context(m_codec, par);
        avcodec_open2(m_codec, avcodec_find_decoder(par->codec_id), nullptr);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        m_out.resize(90 * 50 * 4);
    }
    ~CPlainDecoder() {
        sws_freeContext(m_scaler);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_codec);
        avformat_close_input(&m_format);
    }
    void pictureAt(double t) { decode(t, t, false); }
    // The same work as a graph that scales every frame it decodes: from the start straight on to t, each
    // frame made 90 x 50 with the graph's resizer's filter.
    void everyFrameTo(double t) { decode(0, t, true); }

private:
    // From the key frame at or before from on to the first frame at or after t, which is scaled; every:
    // each frame decoded on the way too.
    void decode(double from, double t, bool every) {
        const AVRational base = m_format->streams[m_stream]->time_base;
        const int64_t target = int64_t(t / av_q2d(base));
        av_seek_frame(m_format, m_stream, int64_t(from / av_q2d(base)), AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(m_codec);
        while (av_read_frame(m_format, m_packet) >= 0) {
            const bool ours = m_packet->stream_index == m_stream;
            if (ours) avcodec_send_packet(m_codec, m_packet);
            av_packet_unref(m_packet);
            if (!ours) continue;
            while (avcodec_receive_frame(m_codec, m_frame) == 0) {
                const bool reached = m_frame->best_effort_timestamp >= target;
                if (every || reached) scale(every ? SWS_BICUBIC : SWS_BILINEAR);
                if (reached) return;
            }
        }
    }
    void scale(int filter) {
        m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height, AVPixelFormat(m_frame->format), 90,
                                        50, AV_PIX_FMT_BGRA, filter, nullptr, nullptr, nullptr);
        uint8_t* planes[1] = {m_out.data()};
        int strides[1] = {90 * 4};
        sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
        benchmark::DoNotOptimize(m_out.data());
    }
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    int m_stream = -1;
    std::vector<uint8_t> m_out;
};

CPlainDecoder& plainDecoder() {
    static CPlainDecoder decoder;
    return decoder;
}

void plainRound() {
    for (int i = 0; i < kTimes; ++i) plainDecoder().pictureAt(timeAt(i));
}

void everyFrameRound() { plainDecoder().everyFrameTo(timeAt(kTimes - 1)); }

vesk::P<med::CKMFVideo> source() {
    auto info = vesk::create<med::CMovieDiscHandlerMovieInfo>(
        "<media-info><decodeinfo-video licensefree=\"1\" decoder=\"ffmpeg05.decoder\" dll=\"tvl_ffmpeg05\"/>"
        "</media-info>",
        0, 0);
    auto display = vesk::create<med::CMovieDiscHandlerDisplaySystemInfo>(new med::fuzz::CClipDisplay);
    return vesk::create<med::CKMFVideo>(nullptr, wxFileName(wxString::FromUTF8(clipPath())), 2, info, display);
}

med::CKMFVideo& ourVideo() {
    static vesk::P<med::CKMFVideo> video = source();
    return *video;
}

void ourRound() {
    for (int i = 0; i < kTimes; ++i) benchmark::DoNotOptimize(ourVideo().getBitmap(timeAt(i)));
}

// Making the clip (an x264 encode on the first run) and opening the peer's file stay out of every round, so
// that whichever row runs first times the same work as the rows after it.
void prepare() {
    clipPath();
    plainDecoder();
    ourVideo();
}

// The packets one round sends to the decoder.
template <class F>
double packetsOf(F round) {
    const long before = avcount::packetsSent();
    round();
    return double(avcount::packetsSent() - before);
}

void peerRow(benchmark::State& state, const char* key, void (*peer)()) {
    prepare();
    benchratio::runPeer(state, key, peer);
    state.counters["packets"] = packetsOf(peer);
}
void oursRow(benchmark::State& state, const char* key, void (*peer)()) {
    prepare();
    benchratio::runOurs(state, key, ourRound, peer);
    state.counters["packets"] = packetsOf(ourRound);
    state.counters["peer_packets"] = packetsOf(peer);
}

void BM_LibavSeekDecodeScale(benchmark::State& state) { peerRow(state, "pictures", plainRound); }
void BM_KMFVideoGetBitmap(benchmark::State& state) { oursRow(state, "pictures", plainRound); }
// The second pair: beside a plain decode that scales every frame up to the last time, as the graph does.
void BM_LibavDecodeScaleEveryFrame(benchmark::State& state) { peerRow(state, "every frame", everyFrameRound); }
void BM_KMFVideoGetBitmapVsEveryFrame(benchmark::State& state) { oursRow(state, "every frame", everyFrameRound); }

BENCHMARK(BM_LibavSeekDecodeScale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KMFVideoGetBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibavDecodeScaleEveryFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KMFVideoGetBitmapVsEveryFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    wxInitializer init;
    av_log_set_level(AV_LOG_QUIET);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
