/*
 * Encodes pictures and sound through libavcodec into files of one stream, and packs such files
 * into one container without encoding them again. The two format classes check and convert what
 * they are given and hand it to a CFFmpegEncoderFile, which opens on the first write; its close
 * drains the encoder and finishes the files. Some video is written twice, raw and as a
 * time-stamped companion named with ".nut" at the end, and the muxer reads the companion when it
 * finds one. The muxer merges its inputs by time and leaves a ".metadata" file beside the output.
 * Errors leave as CKMFError, thrown by fail.
 */
#include "FFmpegFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

extern "C" {
#include <libavcodec/bsf.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include "ffmpeg05_meta/Ffmpeg05Metadata.h"
#include "kmf2/common/KMFError.h"
#include "kmf2/modules/EncodingPlugin.h"

namespace kmf2::ffmpeg {

namespace {

// Ties an extension to an encoder and a libavformat muxer, both by name. The encoder is looked up
// when a file is opened, so one absent from libavcodec fails there and not at load.
struct SCodecRow {
    const char* extension;
    const char* encoder;
    const char* rawMuxer;
    bool stamped;  // the raw form loses time stamps: a stamped copy goes beside it
};

// Elementary streams are stamped; asf and mpegts keep time stamps themselves and are not.
const SCodecRow kVideoRows[] = {
    {"h263", "mpeg4", "m4v", true},           {"mpg", "mpeg1video", "mpeg1video", true},
    {"m2v", "mpeg2video", "mpeg2video", true}, {"264", "libx264", "h264", true},
    {"wmv", "wmv2", "asf", false},
    // The Blu-ray clip's video, muxed again by the m2ts module.
    {"ts", "mpeg2video", "mpegts", false},
};
// A new row here or above also needs a look at the global-header test in open(), which goes by the
// muxer's name.
const SCodecRow kAudioRows[] = {
    {"mp2", "mp2", "mp2", false}, {"ac3", "ac3", "ac3", false},    {"wma", "wmav2", "asf", false},
    {"wmaffmpeg", "wmav2", "asf", false}, {"m4a", "aac", "ipod", false},
};

// The pixel aspect that shows a width × height picture at 16:9.
AVRational sixteenByNinePixels(int width, int height) {
    // Pixel aspect is 16·height : 9·width in lowest terms. For 1440×1080 that is 17280:12960, so
    // 4:3; for 1920×1080 it is 1:1. Both terms are held to 65536.
    int num = 0, den = 0;
    av_reduce(&num, &den, int64_t(16) * height, int64_t(9) * width, 1 << 16);
    return AVRational{num, den};
}

// The comparison is exact, so the extension must come in lower case and without its dot. The row
// returned is static and need not be released.
const SCodecRow* findRow(const std::string& extension, bool video) {
    const SCodecRow* begin = video ? std::begin(kVideoRows) : std::begin(kAudioRows);
    const SCodecRow* end = video ? std::end(kVideoRows) : std::end(kAudioRows);
    for (const SCodecRow* row = begin; row != end; ++row)
        if (extension == row->extension) return row;
    return nullptr;
}

// A negative code is a libav error and its text is appended; with zero or more the message stands
// alone. It does not return, so callers carry on without an else branch.
[[noreturn]] void fail(const std::string& what, int code = 0) {
    std::string text = what;
    if (code < 0) {
        char message[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, message, sizeof message);
        text += std::string(": ") + message;
    }
    throw common::CKMFError(vesk::String::fromStdString(text));
}

// ".M2TS" becomes "m2ts"; a null URI gives an empty string. The lambda takes unsigned char because
// tolower is undefined for negative values.
std::string lowerExtension(const vesk::IURI* uri) {
    std::string extension = uri ? uri->getExtension().toStdString() : std::string();
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

std::string localPath(const vesk::IURI* uri) { return vesk::pathBytesFromURI(uri); }

// Words of the format record at their byte offsets.
int32_t word(const common::SFormatParams& params, int offset) {
    // The copy avoids reading the record through a pointer of another type. Nothing checks the
    // offset: it counts bytes and must leave four of them inside the record.
    int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&params) + offset, sizeof value);
    return value;
}

}  // namespace

const std::vector<const char*>& videoFormatExtensions() {
    // Built from the table on the first call and kept, so a row added above appears here by
    // itself. The pointers are to string literals and stay valid.
    static const std::vector<const char*> list = [] {
        std::vector<const char*> out;
        for (const SCodecRow& row : kVideoRows) out.push_back(row.extension);
        return out;
    }();
    return list;
}

const std::vector<const char*>& audioFormatExtensions() {
    static const std::vector<const char*> list = [] {
        std::vector<const char*> out;
        for (const SCodecRow& row : kAudioRows) out.push_back(row.extension);
        return out;
    }();
    return list;
}

const std::vector<const char*>& muxerExtensions() {
    // Kept by hand, apart from the codec tables: run() lets libavformat choose the container from
    // the output's name.
    static const std::vector<const char*> list = {"avi", "mpg", "mpeg", "mkv", "m2ts", "mts", "ts", "mp4",
                                                  "m4v", "flv", "wmv", "asf", "mov", "m4a"};
    return list;
}

bool isVideoFormatExtension(const std::string& extension) { return findRow(extension, true) != nullptr; }
bool isAudioFormatExtension(const std::string& extension) { return findRow(extension, false) != nullptr; }

// ---------------------------------------------------------------------------------------------------

CFFmpegEncoderFile::CFFmpegEncoderFile(std::string path, std::string extension, const common::SFormatParams& params,
                                       bool video)
    : m_path(std::move(path)), m_extension(std::move(extension)), m_params(params), m_video(video) {}

// A destructor must not throw, so a failure to finish the file is swallowed here. A caller who
// needs to know whether the file is complete has to call close() itself.
CFFmpegEncoderFile::~CFFmpegEncoderFile() {
    try {
        if (isOpened()) close();
    } catch (...) {
    }
    releaseAll();
}

// Frees whatever exists, at any stage of opening, and leaves null pointers, so a second call does
// nothing. It writes no trailer; that is close()'s work.
void CFFmpegEncoderFile::releaseAll() {
    for (AVFormatContext** context : {&m_raw, &m_stamped}) {
        if (!*context) continue;
        // avformat_free_context does not close the file, so the file goes first.
        if ((*context)->pb) avio_closep(&(*context)->pb);
        avformat_free_context(*context);
        *context = nullptr;
    }
    avcodec_free_context(&m_codec);
    av_frame_free(&m_frame);
    swr_free(&m_resampler);
}

// The context is a reference to the member, so an output that fails half-way is still found by
// releaseAll. The codec must already be open: the stream's parameters, headers included, are
// copied from it.
void CFFmpegEncoderFile::openOutput(AVFormatContext*& context, const char* muxer, const std::string& path) {
    int result = avformat_alloc_output_context2(&context, nullptr, muxer, path.c_str());
    if (result < 0 || !context) fail("cannot make the output " + path, result);
    AVStream* stream = avformat_new_stream(context, nullptr);
    if (!stream) fail("cannot add a stream to " + path);
    avcodec_parameters_from_context(stream->codecpar, m_codec);
    // Only a wish: avformat_write_header may put another time base in its place, which is why
    // writePacket rescales to the stream's own.
    stream->time_base = m_codec->time_base;
    if (m_video) stream->avg_frame_rate = m_codec->framerate;
    result = avio_open(&context->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) fail("cannot open " + path, result);
    result = avformat_write_header(context, nullptr);
    if (result < 0) fail("cannot write the header of " + path, result);
}

// Does nothing on an open file, which lets writeVideo and writeAudio call it each time. The order
// matters: settings, then the codec, then the outputs that copy from the codec.
void CFFmpegEncoderFile::open() {
    if (isOpened()) return;
    const SCodecRow* row = findRow(m_extension, m_video);
    if (!row) fail("no encoder for \"" + m_extension + "\"");
    const AVCodec* codec = avcodec_find_encoder_by_name(row->encoder);
    if (!codec) fail(std::string("encoder missing: ") + row->encoder);
    m_codec = avcodec_alloc_context3(codec);
    if (!m_codec) fail("out of memory");
    AVDictionary* options = nullptr;
    if (m_video) {
        const int width = word(m_params, 4), height = word(m_params, 8), gop = word(m_params, 12);
        const int bframes = word(m_params, 16), bitrate = word(m_params, 20), vbv = word(m_params, 24);
        // The denominator comes first in the record: 1001 at offset 28 and 30000 at 32 mean 29.97
        // frames per second.
        const int rateDen = word(m_params, 28), rateNum = word(m_params, 32);
        const int aspectNum = word(m_params, 36), aspectDen = word(m_params, 40);
        if (width < 2 || height < 2 || width > common::kMaxPictureSide || height > common::kMaxPictureSide ||
            rateNum <= 0 || rateDen <= 0)
            fail("invalid video settings for " + m_path);
        m_codec->width = width;
        m_codec->height = height;
        m_codec->pix_fmt = AV_PIX_FMT_YUV420P;
        // The inverse of the frame rate, so that one tick is one frame. writeVideo relies on it
        // when it uses frame numbers as time stamps.
        m_codec->time_base = AVRational{rateDen, rateNum};
        m_codec->framerate = AVRational{rateNum, rateDen};
        if (aspectNum > 0 && aspectDen > 0) m_codec->sample_aspect_ratio = AVRational{aspectNum, aspectDen};
        if (bitrate > 0) m_codec->bit_rate = bitrate;
        // The peak rate is set only along with a buffer: 4,000,000 bit/s gives a peak of
        // 6,000,000. The product is taken in 64 bits, since three times a large int32 would
        // overflow.
        if (vbv > 0) {
            m_codec->rc_buffer_size = vbv;
            if (bitrate > 0) m_codec->rc_max_rate = int64_t(bitrate) * 3 / 2;
        }
        if (gop > 0) m_codec->gop_size = gop;
        // Blu-ray MPEG-2 is progressive 16:9 whatever the pixel aspect asked.
        if (m_extension == "ts") m_codec->sample_aspect_ratio = sixteenByNinePixels(width, height);
        // The wmv2 encoder has no B-frames and would refuse to open with them; 16 is libavcodec's
        // upper limit.
        m_codec->max_b_frames = std::string(row->encoder) == "wmv2" ? 0 : std::clamp(bframes, 0, 16);
        // Zero lets libavcodec choose the number of threads.
        m_codec->thread_count = 0;
        if (std::string(row->encoder) == "libx264") {
            av_dict_set(&options, "preset", "veryfast", 0);
            // x264's own count, one and a half threads a core, keeps a frame of its own (about 21 MB at 1080p)
            // for each thread: a thread a core keeps the cores as busy with a third less memory.
            m_codec->thread_count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
        }
    } else {
        const int rate = m_params.nSampleRate, channels = m_params.nChannels;
        if (rate < 8000 || rate > 192000 || channels < 1 || channels > 8) fail("invalid audio settings for " + m_path);
        m_codec->sample_rate = rate;
        av_channel_layout_default(&m_codec->ch_layout, channels);
        // The encoder's first listed format, for instance planar float for aac. The input stays
        // signed 16-bit, and the resampler made below bridges the two.
        m_codec->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        // A value of 192 becomes 192000 and 128000 stays as it is; zero or less takes the 192000
        // given here.
        m_codec->bit_rate = modules::audioBitsPerSecond(m_params.nAudioValue, 192000);
        // One tick is one sample, to match the running sample count that flushAudio uses as time
        // stamp.
        m_codec->time_base = AVRational{1, rate};
    }
    // asf and ipod store the codec's headers once, up front, so the encoder must put them in
    // extradata. Raw streams and transport streams carry them among the packets. The flag has an
    // effect only if set before avcodec_open2.
    if (!row->stamped && std::string(row->rawMuxer) != "mp2" && std::string(row->rawMuxer) != "ac3" &&
        std::string(row->rawMuxer) != "mpegts")
        m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = avcodec_open2(m_codec, codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on success
    // and on failure alike.
    av_dict_free(&options);
    if (result < 0) {
        avcodec_free_context(&m_codec);
        fail("cannot open the encoder " + std::string(row->encoder), result);
    }
    try {
        openOutput(m_raw, row->rawMuxer, m_path);
        // "clip.264" gets "clip.264.nut" beside it. CFFmpegMuxer::run looks for exactly this
        // suffix, so the two must change together.
        if (row->stamped) openOutput(m_stamped, "nut", m_path + ".nut");
        m_frame = av_frame_alloc();
        if (!m_frame) fail("out of memory");
        if (!m_video) {
            // Only the sample format changes; rate and layout are the same on both sides. So as
            // many samples come out as go in, and the resampler holds nothing back to be drained
            // at the end.
            int r = swr_alloc_set_opts2(&m_resampler, &m_codec->ch_layout, m_codec->sample_fmt, m_codec->sample_rate,
                                        &m_codec->ch_layout, AV_SAMPLE_FMT_S16, m_codec->sample_rate, 0, nullptr);
            if (r < 0 || swr_init(m_resampler) < 0) fail("cannot convert the samples for " + m_path, r);
        }
    } catch (...) {
        releaseAll();
        throw;
    }
}

void CFFmpegEncoderFile::writePacket(AVPacket* packet) {
    for (AVFormatContext* context : {m_raw, m_stamped}) {
        if (!context) continue;
        // Each output gets its own reference to the packet, because the index and times are
        // rewritten below; on a shared packet the second output would rescale times already
        // rescaled. The data itself is not copied.
        AVPacket* copy = av_packet_clone(packet);
        if (!copy) fail("out of memory");
        copy->stream_index = 0;
        // Frame 3 at 25 frames per second becomes 10800 in a stream that counts in 1/90000 s.
        av_packet_rescale_ts(copy, m_codec->time_base, context->streams[0]->time_base);
        const int result = av_write_frame(context, copy);
        av_packet_free(&copy);
        if (result < 0) {
            // Set before the throw so that close() knows not to drain the encoder or write a
            // trailer, and reports the file as incomplete.
            m_failed = true;
            fail("cannot write " + m_path, result);
        }
    }
}

// Sends one frame and writes whatever packets are ready, which may be none while the encoder
// reorders, or several. A null frame tells the encoder that the input has ended and brings out
// what it still holds; nothing can be sent after it.
void CFFmpegEncoderFile::encode(AVFrame* frame) {
    int result = avcodec_send_frame(m_codec, frame);
    if (result < 0) fail("the encoder refused a frame for " + m_path, result);
    AVPacket* packet = av_packet_alloc();
    if (!packet) fail("out of memory");
    while ((result = avcodec_receive_packet(m_codec, packet)) >= 0) {
        try {
            writePacket(packet);
        } catch (...) {
            av_packet_free(&packet);
            throw;
        }
        // Empties the packet but keeps it for the next round of the loop.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // EAGAIN means that the encoder wants more input, EOF that it is drained. Both end the loop
    // normally; other codes are errors.
    if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) fail("the encoder failed for " + m_path, result);
}

namespace {

// Called by libavutil when the last reference to the buffer goes. Deleting the holder drops its
// hold on the memory block; the byte pointer is ignored because the block owns the bytes.
void releaseOwner(void* owner, uint8_t*) { delete static_cast<vesk::P<vesk::IMemoryBlock>*>(owner); }

// x264 copies every input picture into its own frames inside the call; encoders that keep the caller's
// frame for reordering would hold the sender's shared slots and stall it.
bool copiesItsInput(const AVCodecContext* codec) { return std::strcmp(codec->codec->name, "libx264") == 0; }

}  // namespace

// Planes come in the order Y, U, V at the size given in the settings. With an owner and an encoder
// that copies its input, the frame points straight into the owner's block, so the planes must lie
// inside it; otherwise the rows are copied.
void CFFmpegEncoderFile::writeVideo(const uint8_t* const planes[3], const int strides[3], double timestamp,
                                    vesk::IMemoryBlock* owner) {
    open();
    av_frame_unref(m_frame);
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = m_codec->width;
    m_frame->height = m_codec->height;
    // Chroma sides round up for odd sizes: a width of 5 gives 3 chroma samples.
    const int chromaWidth = (m_codec->width + 1) / 2, chromaHeight = (m_codec->height + 1) / 2;
    if (owner && copiesItsInput(m_codec)) {
        // A counted buffer, so that the encoder's reference to the frame is not a copy of it.
        auto* held = new vesk::P<vesk::IMemoryBlock>(vesk::P<vesk::IMemoryBlock>::share(owner));
        // One buffer over the whole block stands for all three planes. It is marked read-only
        // because the block is shared and must not be written through the frame.
        m_frame->buf[0] = av_buffer_create(const_cast<uint8_t*>(owner->getData()), size_t(owner->getSize()),
                                           releaseOwner, held, AV_BUFFER_FLAG_READONLY);
        if (!m_frame->buf[0]) {
            // Without a buffer nobody will call releaseOwner, so the holder is deleted by hand.
            delete held;
            fail("out of memory");
        }
        for (int plane = 0; plane < 3; ++plane) {
            m_frame->data[plane] = const_cast<uint8_t*>(planes[plane]);
            m_frame->linesize[plane] = strides[plane];
        }
    } else {
        // libavutil picks its own, aligned strides here, which may differ from the source's; hence
        // the copy row by row.
        int result = av_frame_get_buffer(m_frame, 0);
        if (result < 0) fail("out of memory", result);
        for (int plane = 0; plane < 3; ++plane) {
            const int rows = plane ? chromaHeight : m_codec->height;
            const int bytes = plane ? chromaWidth : m_codec->width;
            for (int y = 0; y < rows; ++y)
                std::memcpy(m_frame->data[plane] + int64_t(y) * m_frame->linesize[plane],
                            planes[plane] + int64_t(y) * strides[plane], size_t(bytes));
        }
    }
    // Time stamps become frame numbers; they must rise.
    int64_t pts = std::llround(timestamp * m_codec->framerate.num / m_codec->framerate.den);
    // At 25 frames per second, times 0.04 and 0.05 both round to frame 1; the second is moved to
    // 2. Equal or backward times are pushed on, not dropped, since an encoder wants rising stamps.
    if (pts <= m_lastPts) pts = m_lastPts + 1;
    m_lastPts = pts;
    m_frame->pts = pts;
    encode(m_frame);
    // The picture (a shared slot, maybe) goes back as soon as the encoder has it.
    av_frame_unref(m_frame);
}

// Cuts the pending bytes into frames of the size that the encoder takes. A remainder waits for the
// next call, unless this is the last one, when it is sent short or padded.
void CFFmpegEncoderFile::flushAudio(bool last) {
    const int channels = m_codec->ch_layout.nb_channels;
    const size_t frameBytes = size_t(2) * channels;
    const bool variable = m_codec->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    // Encoders that accept frames of varying size get 1024 samples at a time. With a fixed size of
    // 1152, 16-bit stereo needs 4608 pending bytes before a frame is sent.
    const int frameSize = (m_codec->frame_size > 0 && !variable) ? m_codec->frame_size : 1024;
    const bool smallLast = variable || (m_codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME);
    while (m_pendingAudio.size() >= frameBytes * frameSize || (last && !m_pendingAudio.empty())) {
        size_t samples = std::min(m_pendingAudio.size() / frameBytes, size_t(frameSize));
        if (samples < size_t(frameSize)) {
            // An encoder that cannot take a short last frame gets it filled up with silence: 700
            // stereo samples, 2800 bytes, grow to 4608 for a 1152-sample frame.
            if (!smallLast) {
                m_pendingAudio.resize(frameBytes * frameSize, 0);
                samples = size_t(frameSize);
            }
            // Less than one sample for all channels is left, such as 3 bytes of stereo. It is
            // thrown away; otherwise the loop would go round for ever.
            if (samples == 0) {
                m_pendingAudio.clear();
                break;
            }
        }
        av_frame_unref(m_frame);
        m_frame->format = m_codec->sample_fmt;
        m_frame->nb_samples = int(samples);
        m_frame->sample_rate = m_codec->sample_rate;
        av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout);
        int result = av_frame_get_buffer(m_frame, 0);
        if (result < 0) fail("out of memory", result);
        const uint8_t* in = m_pendingAudio.data();
        result = swr_convert(m_resampler, m_frame->data, int(samples), &in, int(samples));
        if (result < 0) fail("cannot convert the samples for " + m_path, result);
        // Time is the count of samples sent so far. Chunk times are not used, so a gap between
        // chunks does not appear in the file.
        m_frame->pts = m_samplesOut;
        m_samplesOut += int64_t(samples);
        // Removed before encoding, so samples handed to an encoder that then fails are not sent
        // twice.
        m_pendingAudio.erase(m_pendingAudio.begin(), m_pendingAudio.begin() + ptrdiff_t(samples * frameBytes));
        encode(m_frame);
    }
}

// Opening comes before the check for data, so even an empty chunk creates the file and its header.
// Chunks may have lengths unrelated to the encoder's frame; the pending buffer evens them out.
void CFFmpegEncoderFile::writeAudio(const uint8_t* samples, int32_t bytes, double) {
    open();
    if (!samples || bytes <= 0) return;
    m_pendingAudio.insert(m_pendingAudio.end(), samples, samples + bytes);
    flushAudio(false);
}

// The order is fixed: leftover sound, then the drain of the encoder, then the trailers, since each
// step can still produce data for the next. Everything is released on each way out, also when a
// step throws.
void CFFmpegEncoderFile::close() {
    if (!isOpened()) return;
    try {
        if (!m_failed) {
            if (!m_video) flushAudio(true);
            encode(nullptr);
            for (AVFormatContext* context : {m_raw, m_stamped}) {
                if (!context) continue;
                const int result = av_write_trailer(context);
                if (result < 0) fail("cannot finish " + m_path, result);
                // Writes are buffered, so an error such as a full disk may show up only in the I/O
                // context after the last flush.
                if (context->pb && context->pb->error < 0) fail("cannot write " + m_path, context->pb->error);
            }
        }
    } catch (...) {
        releaseAll();
        throw;
    }
    const bool failed = m_failed;
    releaseAll();
    // Thrown after the release, so the files are already closed when the caller learns that an
    // earlier write had failed.
    if (failed) fail("the file is incomplete: " + m_path);
}

// ---------------------------------------------------------------------------------------------------

CFFmpegVideoFormat::CFFmpegVideoFormat(const vesk::IURI* uri, const std::string& extension,
                                       const common::SFormatParams& params)
    : m_uri(uri->clone()), m_extension(extension), m_params(params), m_file(localPath(uri), extension, params, true) {}

bool CFFmpegVideoFormat::isLicenceFree() { return m_extension == "wmv"; }

int64_t CFFmpegVideoFormat::getEstimatedSizeBytes(double duration) {
    // Counts the bit rate alone, without container overhead: 10 s at 4,000,000 bit/s gives
    // 5,000,000 bytes.
    return modules::estimatedBytes(duration * std::max(0, word(m_params, 20)) / 8.0);
}

// A null picture is ignored. The size must equal the one in the settings, because the plane
// offsets and strides below are worked out from it.
void CFFmpegVideoFormat::writeFrame(const vesk::P<common::IKMFPicture>& picture) {
    if (!picture) return;
    const int32_t width = word(m_params, 4), height = word(m_params, 8);
    if (picture->getWidth() != width || picture->getHeight() != height)
        fail("a picture of another size reached " + localPath(m_uri.get()));
    // The bytes are reached through CPictureBase only; a picture of another class ends up with no
    // data and is refused below.
    auto* base = vesk::dynamicCast<common::CPictureBase>(picture);
    vesk::P<vesk::IMemoryBlock> data = base ? base->getData() : nullptr;
    const int32_t type = picture->getType();
    // A negative size means a layout that cannot be measured. The test against the block's size
    // keeps the plane pointers below inside the data.
    const int64_t needed = common::pictureLayoutSize(type, width, height);
    if (!data || needed < 0 || data->getSize() < needed) fail("a picture without its data reached the format");
    const uint8_t* bytes = data->getData();
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    const int64_t luma = int64_t(width) * height;
    if (type == common::kPictureYV12) {
        // YV12 stores V before U, while the encoder wants U first, so the last two planes are
        // swapped. At 1920×1080, V begins at byte 2,073,600 and U at 2,592,000.
        const uint8_t* planes[3] = {bytes, bytes + luma + int64_t(chromaWidth) * chromaHeight, bytes + luma};
        const int strides[3] = {width, chromaWidth, chromaWidth};
        // The block goes along as owner, which lets libx264 read the picture in place.
        m_file.writeVideo(planes, strides, picture->getTimestamp(), data.get());
        return;
    }
    // Other layouts go through swscale into planar 4:2:0.
    AVPixelFormat format = AV_PIX_FMT_NONE;
    if (type == common::kPictureRGB) format = AV_PIX_FMT_BGRA;
    if (type == common::kPictureNV12) format = AV_PIX_FMT_NV12;
    if (type == common::kPictureYUY2) format = AV_PIX_FMT_YUYV422;
    if (format == AV_PIX_FMT_NONE) fail("unknown picture type");
    std::vector<uint8_t> planar(size_t(luma + 2 * int64_t(chromaWidth) * chromaHeight));
    uint8_t* out[3] = {planar.data(), planar.data() + luma, planar.data() + luma + int64_t(chromaWidth) * chromaHeight};
    int outStrides[3] = {width, chromaWidth, chromaWidth};
    const uint8_t* in[4] = {bytes, nullptr, nullptr, nullptr};
    int inStrides[4] = {width * 4, 0, 0, 0};
    // NV12 has one plane of interleaved chroma after the luma. Its stride is rounded up to whole
    // pairs: 6 bytes for a width of 5.
    if (format == AV_PIX_FMT_NV12) {
        in[1] = bytes + luma;
        inStrides[0] = width;
        inStrides[1] = chromaWidth * 2;
    } else if (format == AV_PIX_FMT_YUYV422) {
        inStrides[0] = width * 2;
    }
    // The size is the same on both sides, so only the pixel layout is converted.
    SwsContext* scaler = sws_getContext(width, height, format, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                        nullptr, nullptr, nullptr);
    if (!scaler) fail("cannot convert the picture");
    const uint8_t* src = bytes;
    // Starts at the last row in memory and steps backwards, so the output is top-down. At
    // 1920×1080 the start is byte 8,286,720 and the stride −7680.
    if (picture->isBottomUp() && format == AV_PIX_FMT_BGRA) {
        src = bytes + int64_t(height - 1) * width * 4;
        in[0] = src;
        inStrides[0] = -width * 4;
    }
    sws_scale(scaler, in, inStrides, 0, height, out, outStrides);
    sws_freeContext(scaler);
    const uint8_t* planes[3] = {out[0], out[1], out[2]};
    // No owner is passed: the vector dies on return, so writeVideo has to copy the planes.
    m_file.writeVideo(planes, outStrides, picture->getTimestamp());
}

CFFmpegAudioFormat::CFFmpegAudioFormat(const vesk::IURI* uri, const std::string& extension,
                                       const common::SFormatParams& params)
    : m_uri(uri->clone()), m_extension(extension), m_params(params), m_file(localPath(uri), extension, params, false) {}

bool CFFmpegAudioFormat::isLicenceFree() { return m_extension == "mp2"; }

int64_t CFFmpegAudioFormat::getEstimatedSizeBytes(double duration) {
    // 60 s at a value of 192 is 192000 · 60 / 8, or 1,440,000 bytes; with no rate set the estimate
    // is 0.
    return modules::estimatedBytes(duration * modules::audioBitsPerSecond(m_params.nAudioValue, 0) / 8.0);
}

void CFFmpegAudioFormat::setAudioBitRate(int32_t nominal, int32_t, int32_t) {
    // The record exists twice, here for the estimate and in the file for the encoder, so both are
    // changed. Once the file is open the codec has its rate and the call is ignored.
    if (!m_file.isOpened() && nominal > 0) {
        m_params.nAudioValue = nominal;
        m_file.params().nAudioValue = nominal;
    }
}

void CFFmpegAudioFormat::writeAudioChunk(const vesk::P<audio::IAudioChunk>& chunk) {
    if (!chunk) return;
    m_file.writeAudio(chunk->getSampleData(), chunk->getSampleSize(), chunk->getTimestamp());
}

// ---------------------------------------------------------------------------------------------------

namespace {

// One input of the muxer with a single packet read ahead. While done is false, next holds the
// packet to be written next, and its time decides which input has its turn.
struct SInput {
    AVFormatContext* context = nullptr;
    AVBSFContext* extractor = nullptr;
    AVPacket* next = nullptr;
    bool done = false;
    int outStream = -1;
    // Raw PCM going into a transport stream goes as Blu-ray LPCM.
    bool lpcm = false;
};

// Works on an input at any stage of opening, since the libav calls accept null pointers and set
// them to null again.
void closeInput(SInput& input) {
    if (input.context) avformat_close_input(&input.context);
    av_bsf_free(&input.extractor);
    av_packet_free(&input.next);
}

// Every input starts at 0 in the output: a stream file that had to shift its own times (an encoder's
// reordering delay) would otherwise run late against the others.
void shiftToStart(SInput& input) {
    const int64_t start = input.context->streams[0]->start_time;
    if (start == AV_NOPTS_VALUE || start == 0) return;
    // Both times move by the same amount, so the distance between them stays. With a start of
    // 7200, a packet with pts 7200 and dts 0 becomes 0 and −7200.
    if (input.next->pts != AV_NOPTS_VALUE) input.next->pts -= start;
    if (input.next->dts != AV_NOPTS_VALUE) input.next->dts -= start;
}

// Replaces the packet read ahead. Returns false at the end of the file and on later calls; next
// must have been allocated before.
bool readNext(SInput& input) {
    if (input.done) return false;
    for (;;) {
        // av_read_frame does not release the old packet, so it is dropped first.
        av_packet_unref(input.next);
        const int result = av_read_frame(input.context, input.next);
        if (result == AVERROR_EOF) {
            input.done = true;
            return false;
        }
        if (result < 0) fail("cannot read a muxer input", result);
        // Only the first stream of an input is carried over; packets of others are skipped.
        if (input.next->stream_index == 0) {
            shiftToStart(input);
            return true;
        }
    }
}

double seconds(const SInput& input) {
    const AVStream* stream = input.context->streams[0];
    // Decoding time comes first because containers want packets in that order, and with B-frames
    // it differs from display time. A packet without either time counts as 0 and so goes out
    // early.
    int64_t t = input.next->dts != AV_NOPTS_VALUE ? input.next->dts : input.next->pts;
    if (t == AV_NOPTS_VALUE) t = 0;
    return double(t) * av_q2d(stream->time_base);
}

}  // namespace

CFFmpegMuxer::CFFmpegMuxer(const vesk::IURI* uri) : m_uri(uri->clone()) {}

void CFFmpegMuxer::addInput(const vesk::IURI* uri) {
    // The order of the calls becomes the order of the streams in the output.
    if (uri) m_inputs.push_back(localPath(uri));
}

// Returns true when output and metadata are written and false when the listener stopped the work;
// failures throw. Output that was stopped or broke off half-way is deleted.
bool CFFmpegMuxer::run(common::IMuxerProgressListener* listener) {
    const std::string output = localPath(m_uri.get());
    const std::string extension = lowerExtension(m_uri.get());
    if (m_inputs.empty()) fail("the muxer has no inputs for " + output);
    std::vector<SInput> inputs(m_inputs.size());
    AVFormatContext* out = nullptr;
    auto cleanup = [&] {
        for (SInput& input : inputs) closeInput(input);
        if (out) {
            if (out->pb) avio_closep(&out->pb);
            avformat_free_context(out);
            out = nullptr;
        }
    };
    ffmpeg05_meta::CFfmpeg05Metadata metadata;
    // Separates a broken container from a finished one: if only the metadata fails later, the
    // output is kept.
    bool completed = false;
    try {
        int result = avformat_alloc_output_context2(&out, nullptr, nullptr, output.c_str());
        if (result < 0 || !out) fail("no container for " + output, result);
        const bool transport = std::string(out->oformat->name) == "mpegts";
        // Size of a transport packet, 188 bytes, or 192 with the 4-byte prefix of m2ts. Other
        // containers use 1, so key-frame positions are then plain byte offsets.
        const int64_t unit = transport ? ((extension == "m2ts" || extension == "mts") ? 192 : 188) : 1;
        int videoOut = -1;
        for (size_t i = 0; i < inputs.size(); ++i) {
            SInput& input = inputs[i];
            std::string path = m_inputs[i];
            // The raw form has lost its time stamps, so the companion is read instead; messages
            // still name the input as it was added.
            if (std::filesystem::exists(path + ".nut")) path += ".nut";
            result = avformat_open_input(&input.context, path.c_str(), nullptr, nullptr);
            if (result < 0) fail("cannot open the muxer input " + m_inputs[i], result);
            result = avformat_find_stream_info(input.context, nullptr);
            if (result < 0 || input.context->nb_streams < 1) fail("no stream in " + m_inputs[i], result);
            input.next = av_packet_alloc();
            if (!input.next) fail("out of memory");
            AVStream* in = input.context->streams[0];
            AVStream* stream = avformat_new_stream(out, nullptr);
            if (!stream) fail("out of memory");
            input.outStream = stream->index;
            avcodec_parameters_copy(stream->codecpar, in->codecpar);
            // The input container's tag may be unknown to the output; zero lets the output muxer
            // choose its own.
            stream->codecpar->codec_tag = 0;
            stream->time_base = in->time_base;
            if (in->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
                // With several video inputs the last one counts, both here and in the metadata.
                videoOut = stream->index;
                AVRational rate = in->avg_frame_rate.num ? in->avg_frame_rate : in->r_frame_rate;
                stream->avg_frame_rate = rate;
                stream->r_frame_rate = rate;
                // Containers that derive the rate from the time base (AVI) then see the frame rate.
                if (rate.num > 0 && rate.den > 0) stream->time_base = av_inv_q(rate);
                metadata.setWidth(in->codecpar->width);
                metadata.setHeight(in->codecpar->height);
                metadata.setFrameRate(rate.num, rate.den);
            } else if (in->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                metadata.setSampleRate(in->codecpar->sample_rate);
                metadata.setChannelCount(in->codecpar->ch_layout.nb_channels);
            }
            if (transport && in->codecpar->codec_id == AV_CODEC_ID_PCM_S16LE) {
                const int channels = in->codecpar->ch_layout.nb_channels;
                const int rate = in->codecpar->sample_rate;
                // Checked before anything is written: the header built in the loop below has codes
                // for these rates and channel counts only.
                if ((channels != 1 && channels != 2) || (rate != 48000 && rate != 96000 && rate != 192000))
                    fail("Blu-ray PCM takes one or two channels at 48, 96 or 192 kHz: " + m_inputs[i]);
                input.lpcm = true;
                stream->codecpar->codec_id = AV_CODEC_ID_PCM_BLURAY;
                stream->codecpar->bits_per_coded_sample = 16;
                stream->codecpar->bits_per_raw_sample = 16;
                stream->codecpar->format = AV_SAMPLE_FMT_S16;
                stream->codecpar->bit_rate = int64_t(rate) * channels * 16;
            }
            // Read before the header is written, because the search for extradata needs a first
            // packet and the merge loop compares waiting packets. The end of an empty input is
            // remembered in done, so the result can be ignored.
            readNext(input);
            // Streams whose headers travel inside the packets get them as extradata for containers
            // that want them up front.
            const AVCodecID id = in->codecpar->codec_id;
            if (!input.done && stream->codecpar->extradata_size == 0 &&
                (id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_MPEG4 || id == AV_CODEC_ID_MPEG1VIDEO ||
                 id == AV_CODEC_ID_MPEG2VIDEO)) {
                const AVBitStreamFilter* filter = av_bsf_get_by_name("extract_extradata");
                if (filter && av_bsf_alloc(filter, &input.extractor) >= 0) {
                    avcodec_parameters_copy(input.extractor->par_in, in->codecpar);
                    input.extractor->time_base_in = in->time_base;
                    // The filter takes the packet and gives it back with the headers attached as
                    // side data. Receiving into the same variable keeps the first packet for the
                    // merge loop.
                    if (av_bsf_init(input.extractor) >= 0 && av_bsf_send_packet(input.extractor, input.next) >= 0 &&
                        av_bsf_receive_packet(input.extractor, input.next) >= 0) {
                        size_t size = 0;
                        const uint8_t* data = av_packet_get_side_data(input.next, AV_PKT_DATA_NEW_EXTRADATA, &size);
                        if (data && size > 0) {
                            // The side data belongs to the packet and goes with it, so the stream
                            // gets a copy. The zeroed padding is there because libavcodec's
                            // readers may read past the end.
                            stream->codecpar->extradata =
                                static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
                            std::memcpy(stream->codecpar->extradata, data, size);
                            stream->codecpar->extradata_size = int(size);
                        }
                    }
                    av_bsf_free(&input.extractor);
                }
            }
        }
        result = avio_open(&out->pb, output.c_str(), AVIO_FLAG_WRITE);
        if (result < 0) fail("cannot open " + output, result);
        result = avformat_write_header(out, nullptr);
        if (result < 0) fail("cannot write the header of " + output, result);

        int64_t written = 0, lastPts = 0;
        bool stopped = false;
        // Rewrites the packet's stream index and times in place, so the caller must take what it
        // needs from the packet beforehand and read the next one afterwards.
        auto write = [&](SInput& input, AVPacket* packet, AVRational from) {
            AVStream* stream = out->streams[input.outStream];
            packet->stream_index = input.outStream;
            packet->pos = -1;
            av_packet_rescale_ts(packet, from, stream->time_base);
            const bool key = input.outStream == videoOut && (packet->flags & AV_PKT_FLAG_KEY);
            const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            const int64_t end = pts == AV_NOPTS_VALUE ? 0 : pts + std::max<int64_t>(packet->duration, 0);
            // The latest end of a packet so far, in 90 kHz ticks. At 25 frames per second, frame 3
            // lasting one tick ends at 4/25 s, which is 14400.
            lastPts = std::max(lastPts, av_rescale_q(end, stream->time_base, AVRational{1, 90000}));
            const int64_t before = avio_tell(out->pb);
            const int64_t ptsTicks = pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(pts, stream->time_base, AVRational{1, 90000});
            // Written without libavformat's interleaving queue: in the queue a packet could wait,
            // and the file positions taken before and after would not be its own. The merge loop
            // supplies the order instead.
            const int r = av_write_frame(out, packet);
            if (r < 0) fail("cannot write " + output, r);
            if (key) {
                const int64_t after = avio_tell(out->pb);
                ffmpeg05_meta::SKeyFrame frame;
                frame.pts = ptsTicks;
                frame.pkt = written;
                // The start is rounded down and the length up to whole units: a key frame at byte
                // 1880 that takes 400 bytes begins at packet 10 and spans 3 packets of 188.
                frame.srcpkt = before / unit;
                frame.dstpacket = std::max<int64_t>(1, (after - before + unit - 1) / unit);
                metadata.addKeyFrame(frame);
            }
            ++written;
        };
        // A merge by time: the input whose waiting packet is earliest goes next, and on a tie the
        // one added first. It ends when no input has a packet left.
        for (;;) {
            SInput* pick = nullptr;
            for (SInput& input : inputs)
                if (!input.done && (!pick || seconds(input) < seconds(*pick))) pick = &input;
            if (!pick) break;
            // Taken now because write() changes the packet's times to the output's time base.
            const double position = seconds(*pick);
            AVStream* in = pick->context->streams[0];
            if (pick->lpcm) {
                // Blu-ray LPCM: a 4-byte header (size, channel layout and rate, 16 bits), then big-endian samples.
                const AVCodecParameters* par = pick->context->streams[0]->codecpar;
                const int channels = par->ch_layout.nb_channels;
                const int rateCode = par->sample_rate == 48000 ? 1 : par->sample_rate == 96000 ? 4 : 5;
                // Cut to whole samples for all channels: 1923 bytes of stereo become 1920.
                const int size = pick->next->size - pick->next->size % (2 * channels);
                AVPacket* lpcm = av_packet_alloc();
                if (!lpcm || av_new_packet(lpcm, size + 4) < 0) fail("out of memory");
                // Sizes go high byte first: 1920 is stored as 7 and 128. For stereo at 48 kHz the
                // third byte is 3 · 16 + 1, or 49.
                lpcm->data[0] = uint8_t(size >> 8);
                lpcm->data[1] = uint8_t(size);
                lpcm->data[2] = uint8_t(((channels == 1 ? 1 : 3) << 4) | rateCode);
                lpcm->data[3] = uint8_t(1 << 6);
                // Swaps the two bytes of each sample, leaving the first four bytes of the packet
                // to the header.
                for (int k = 0; k + 1 < size; k += 2) {
                    lpcm->data[4 + k] = pick->next->data[k + 1];
                    lpcm->data[5 + k] = pick->next->data[k];
                }
                lpcm->pts = pick->next->pts;
                lpcm->dts = pick->next->dts;
                lpcm->duration = pick->next->duration;
                lpcm->flags = AV_PKT_FLAG_KEY;
                write(*pick, lpcm, in->time_base);
                av_packet_free(&lpcm);
            } else {
            write(*pick, pick->next, in->time_base);
            }
            // Only the input just written moves on; the others keep their waiting packets.
            readNext(*pick);
            if (listener && !listener->progress(position)) {
                stopped = true;
                break;
            }
        }
        if (stopped) {
            // The file is closed before it is removed, since Windows does not delete an open file.
            // A stopped run writes no metadata.
            cleanup();
            std::error_code ignored;
            std::filesystem::remove(output, ignored);
            return false;
        }
        result = av_write_trailer(out);
        if (result < 0) fail("cannot finish " + output, result);
        if (out->pb->error < 0) fail("cannot write " + output, out->pb->error);
        // The size must be read before cleanup closes the file.
        const int64_t size = avio_size(out->pb);
        cleanup();
        completed = true;

        const double duration = double(lastPts) / 90000.0;
        metadata.setLastPts(lastPts);
        // Bytes per second, rounded up: 5,000,000 bytes with a last time of 900,000 ticks, or 10
        // s, give 500,000. A duration of zero gives 0 instead of a division by zero.
        metadata.setTsRecordingRate(duration > 0 ? int64_t(std::ceil(double(size) / duration)) : 0);
        // Transport streams count packets of the fixed size; for other containers it is the number
        // of packets written.
        metadata.setNumberOfStreamPackets(transport ? size / unit : written);
        metadata.setNumberOfSourcePackets(transport ? size / unit : written);
        if (!metadata.write(output + ".metadata")) fail("cannot write " + output + ".metadata");
        return true;
    } catch (...) {
        // May run a second time after a metadata failure; it then finds only null pointers.
        cleanup();
        if (!completed) {
            std::error_code ignored;
            std::filesystem::remove(output, ignored);
        }
        throw;
    }
}

}  // namespace kmf2::ffmpeg
