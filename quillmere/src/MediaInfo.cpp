/*
 * Describes a media file as XML with an optional preview picture, and works out a loudness gain
 * for its sound. readMediaInfo probes the file with libavformat, picks at most one video and one
 * audio stream, writes their data, closes the file and then has a ClipReader open it again for the
 * preview. The loudness half is separate: analyseLoudness opens an audio reader and passes its
 * reads to analyseSound, which feeds 16-bit blocks to the normaliser. Progress and stop are polled
 * along the way, so a long run can be broken off with an exception.
 */
#include "MediaInfo.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "core/Audio.h"
#include "core/Clip.h"
#include "core/Picture.h"
#include "core/Render.h"
#include "kmf2/audio/AudioNormalizer.h"

namespace quillmere {

namespace {

// "%g"-like and never localised.
std::string number(double value) {
    char text[32];
    // Six significant digits: 24000/1001 gives 23.976 and 12345.678 gives 12345.7. A failed
    // conversion gives 0.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return ec == std::errc() ? std::string(text, end) : "0";
}

// The value is not escaped, so pass only numbers and constants, as the calls here do; other text
// needs xmlEscaped first.
std::string attr(const char* name, const std::string& value) { return std::string(" ") + name + "=\"" + value + "\""; }

double streamDuration(const AVFormatContext* format, const AVStream* stream) {
    // A stream counts in its own time base, the container in AV_TIME_BASE units. The stream's
    // value is preferred, and 0 means that neither is known.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) return double(stream->duration) * av_q2d(stream->time_base);
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0) return double(format->duration) / AV_TIME_BASE;
    return 0;
}

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};

void checkProgress(moviedisc::IDecoderProgress* progress) {
    if (progress && progress->notify() == -1) throw std::runtime_error("aborted");
}

// The fastest sound the mixer's rate converter takes; faster songs are left out of the mix.
constexpr int kMaxSampleRate = 768000;

// A raw stream (TrueHD, MLP) has no index to tell its length: its packets are read to the end.
double scannedDuration(AVFormatContext* format, int index, moviedisc::IDecoderProgress* progress) {
    // Reading leaves the format at its end without rewinding, so call this only when nothing more
    // is to be read from it.
    const AVStream* stream = format->streams[index];
    struct PacketFreer {
        void operator()(AVPacket* p) const { av_packet_free(&p); }
    };
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (!packet) return 0;
    int64_t end = 0;
    for (int read = 0; av_read_frame(format, packet.get()) >= 0; ++read) {
        // The furthest packet end counts, not the last packet's, since packets need not arrive in
        // time order.
        if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE)
            end = std::max(end, packet->pts + std::max<int64_t>(packet->duration, 0));
        av_packet_unref(packet.get());
        if (read % 4096 == 4095) checkProgress(progress);
    }
    // With a time base of 1/1000, a start of 500 and an end of 10500 give 10 seconds.
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    return end > start ? double(end - start) * av_q2d(stream->time_base) : 0;
}

}  // namespace

const uint8_t* CMediaInfo::getPreviewBitmap(int32_t* width, int32_t* height) {
    // The sizes are zeroed along with the null pointer, because m_width and m_height hold the
    // asked size even when no preview was made. The pixels belong to this object.
    if (width) *width = m_preview.empty() ? 0 : m_width;
    if (height) *height = m_preview.empty() ? 0 : m_height;
    return m_preview.empty() ? nullptr : m_preview.data();
}

moviedisc::IMediaInfo* readMediaInfo(const moviedisc::MediaInfoRequest& request) {
    const std::string path = core::pathFromUri(request.uri);
    if (path.empty()) throw std::runtime_error("not a file");
    checkProgress(request.progress);
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) throw std::runtime_error("cannot read " + path);
    // From here on, every throw closes the file.
    std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
    // Text files open as "tty" pictures; they are no media.
    if (std::string(format->iformat->name) == "tty") throw std::runtime_error("no audio or video in " + path);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) throw std::runtime_error("cannot read " + path);
    checkProgress(request.progress);
    const int video = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVStream* v = video >= 0 ? format->streams[video] : nullptr;
    const AVStream* a = audio >= 0 ? format->streams[audio] : nullptr;
    // Cover art in a sound file appears as a video stream; dropping it keeps a song from being
    // reported as a video.
    if (v && (v->codecpar->codec_id == AV_CODEC_ID_ANSI || v->disposition & AV_DISPOSITION_ATTACHED_PIC)) v = nullptr;
    if (!v && !a) throw std::runtime_error("no audio or video in " + path);
    const bool seekable = format->pb && (format->pb->seekable & AVIO_SEEKABLE_NORMAL);
    std::string xml = "<media-info>";
    int width = 0, height = 0;
    if (v) {
        width = v->codecpar->width, height = v->codecpar->height;
        const double duration = streamDuration(format.get(), v);
        AVRational sar = av_guess_sample_aspect_ratio(format.get(), const_cast<AVStream*>(v), nullptr);
        if (sar.num <= 0 || sar.den <= 0) sar = {1, 1};
        // 720x576 with 16:15 pixels gives 11520:8640, and dividing by 2880 leaves 4:3. The wide
        // type keeps the products from overflowing, and the check on g avoids dividing by zero
        // when both are 0.
        long long dw = (long long)width * sar.num, dh = (long long)height * sar.den;
        const long long g = std::gcd(dw, dh);
        if (g > 0) dw /= g, dh /= g;
        // The clip's own frame rate: the editor steps through the clip frame by frame.
        const AVRational rate = av_guess_frame_rate(format.get(), const_cast<AVStream*>(v), nullptr);
        const std::string frameRate = rate.num > 0 && rate.den > 0 ? attr("framerate", number(av_q2d(rate))) : "";
        xml += "<video" + attr("width", std::to_string(width)) + attr("height", std::to_string(height)) +
               attr("duration", number(duration)) + frameRate + "/>";
        xml += "<decodeinfo-video" + attr("width", std::to_string(width)) + attr("height", std::to_string(height)) +
               attr("licensefree", "1") + attr("seek-supported", seekable ? "1" : "0") + attr("decoder", kDecoderClass) +
               attr("dll", kDecoderModule) + attr("aspect-ratio", std::to_string(dw) + ":" + std::to_string(dh)) + "/>";
    }
    if (a) {
        double duration = streamDuration(format.get(), a);
        // The scan reads the whole file, so it is kept for seekable files that have only sound and
        // state no duration.
        if (duration <= 0 && !v && seekable) duration = scannedDuration(format.get(), audio, request.progress);
        // Sound the mix cannot take counts as none, so that the user hears of it.
        if (a->codecpar->sample_rate > kMaxSampleRate) duration = 0;
        xml += "<audio" + attr("duration", number(duration)) + "/>";
        xml += "<decodeinfo-audio" + attr("licensefree", "1") + attr("seek-supported", seekable ? "1" : "0") +
               attr("decoder", kDecoderClass) + attr("dll", kDecoderModule) +
               "><metadata><bool key=\"dmoused\" value=\"0\"/></metadata></decodeinfo-audio>";
    }
    xml += "</media-info>";
    // Nothing below needs the probe any more; the ClipReader opens the path by itself.
    format.reset();

    // The preview: the frame at the asked time fitted into the asked size, black around it.
    std::vector<uint8_t> preview;
    const int pw = request.previewWidth, ph = request.previewHeight;
    // The limit caps the bitmap at 4096 * 4096 * 4 bytes, 64 MiB. Any other size, or a clip that
    // gives no picture, leaves the preview empty while the XML is still returned.
    if (v && pw > 0 && ph > 0 && pw <= 4096 && ph <= 4096) {
        checkProgress(request.progress);
        if (auto reader = core::ClipReader::open(path))
            if (auto picture = reader->frameAt(std::isfinite(request.time) ? std::max(0.0, request.time) : 0.0)) {
                preview.assign(size_t(pw) * ph * 4, 0);
                // Every fourth byte is alpha, so the black bars come out opaque.
                for (size_t i = 3; i < preview.size(); i += 4) preview[i] = 255;
                core::drawFitted(*picture, 0, 0, picture->width, picture->height,
                                 double(reader->parNum()) / reader->parDen(), 0, false, false, 0, 0, pw, ph, 1.0, true,
                                 preview, {0, ph}, pw);
            }
    }
    return new CMediaInfo(std::move(xml), std::move(preview), pw, ph);
}

double analyseSound(const std::function<bool(int64_t, int, float*)>& read, int rate, const std::atomic<bool>* stop) {
    vesk::P<audionormalizer::CNormalizerTool> tool(vesk::adopt(new audionormalizer::CNormalizerTool(89.0)));
    if (!tool->start(2, rate, 2, nullptr)) throw std::runtime_error("the loudness library is missing");
    std::vector<float> block(size_t(rate) * 2);
    std::vector<int16_t> samples(block.size());
    // Read to the end: a second that comes back as silence only past it.
    bool analysed = false;
    // At most six hours are analysed, which also ends the loop if read never answers false.
    for (int64_t at = 0; at < int64_t(rate) * 6 * 3600; at += rate) {
        if (stop && stop->load()) throw std::runtime_error("the loudness analysis was stopped");
        if (!read(at, rate, block.data())) break;
        // The upper bound of 32767/32768 turns 1.0 into 32767, since 32768 would not fit int16_t;
        // -1.0 becomes -32768.
        for (size_t i = 0; i < block.size(); ++i)
            samples[i] = int16_t(std::lrint(std::clamp(block[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
        tool->analyse(reinterpret_cast<const uint8_t*>(samples.data()), int32_t(samples.size() * 2));
        analysed = true;
    }
    const double gain = tool->finish();
    // A negative gain counts as no sound. Below, a gain of 1 becomes (65535 - 32767) / 65536 =
    // 0.5, and results under zero are raised to 0.
    if (!analysed || gain < 0) throw std::runtime_error("no sound to analyse");
    // The normaliser's gain as the factor it applies to each sample.
    return std::max(0.0, (gain * 65535.0 - 32767.0) / 65536.0);
}

double analyseLoudness(const std::string& path) {
    constexpr int kRate = 44100;
    auto reader = core::openAudioReader(path, kRate);
    if (!reader) throw std::runtime_error("cannot read the sound of " + path);
    try {
        return analyseSound([&](int64_t at, int frames, float* out) { return reader->readChecked(at, frames, out); },
                            kRate, nullptr);
    } catch (const std::runtime_error& e) {
        // The text is compared word for word with the one analyseSound throws, so change both
        // together. Other errors pass on unchanged.
        if (std::string(e.what()) == "no sound to analyse") throw std::runtime_error("no sound in " + path);
        throw;
    }
}

}  // namespace quillmere
