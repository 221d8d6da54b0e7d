/*
 * Reads a local media file through libavformat, decodes at most one video and one audio stream,
 * and hands out pictures and resampled sound with times counted from the file's start. Both
 * streams are fed from one demuxer: a packet read while looking for the other stream waits in its
 * own stream's queue, so pictures and sound can be pulled at different paces. open() must succeed
 * before anything can be read, and skipToTime() resets the decoders, queues and converter
 * together. The two paths share m_packet and m_frame and take no lock, so calls must not overlap.
 */
#include "FFmpegSource.h"

#include "kmf2/modules/DecodingPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace kmf2::ffmpeg {

namespace {

std::string errorText(int error) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, buffer, sizeof buffer);
    return buffer;
}

// The YUVJ formats mean full range by themselves, whatever color_range says. For other formats an
// unspecified range counts as limited.
bool isFullRange(const AVFrame* frame) {
    switch (frame->format) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
        case AV_PIX_FMT_YUVJ411P: return true;
        default: return frame->color_range == AVCOL_RANGE_JPEG;
    }
}

// Rows are copied one by one because the decoder's stride usually includes padding: a row of 720
// bytes may lie 768 bytes from the next. The 64-bit products keep large offsets from overflowing.
void copyPlane(uint8_t* target, int targetStride, const uint8_t* source, int sourceStride, int rowBytes, int rows) {
    for (int r = 0; r < rows; ++r)
        std::memcpy(target + int64_t(r) * targetStride, source + int64_t(r) * sourceStride, size_t(rowBytes));
}

// Codecs whose use needs a patent licence.
bool needsLicence(AVCodecID id) {
    // A codec not listed here is reported as free, so support for another licensed codec needs a
    // new case.
    switch (id) {
        case AV_CODEC_ID_H264:
        case AV_CODEC_ID_HEVC:
        case AV_CODEC_ID_MPEG2VIDEO:
        case AV_CODEC_ID_MPEG4:
        case AV_CODEC_ID_VC1:
        case AV_CODEC_ID_WMV3:
        case AV_CODEC_ID_AAC:
        case AV_CODEC_ID_AC3:
        case AV_CODEC_ID_EAC3:
        case AV_CODEC_ID_DTS:
        case AV_CODEC_ID_WMAV2:
        case AV_CODEC_ID_WMAPRO: return true;
        default: return false;
    }
}

}  // namespace

// Nothing is opened here; the file is first touched by open(). Without a context m_memory stays
// null.
CFFmpegSource::CFFmpegSource(common::IKMFContext* context, const vesk::IURI* uri, int32_t types,
                             const common::SSourceParams& params)
    : m_context(vesk::P<common::IKMFContext>::share(context)),
      m_uri(uri ? uri->clone() : nullptr),
      m_types(types),
      m_params(params) {
    if (m_context) m_memory = m_context->getMemoryManager();
}

CFFmpegSource::~CFFmpegSource() { close(); }

// Never returns normally, and callers rely on that by using their pointers right after a check. An
// error of 0 means there is no library error text to append.
void CFFmpegSource::raise(const char* what, int error) {
    std::string text = std::string("kmf2_ffmpeg: ") + what;
    if (error) text += ": " + errorText(error);
    throw common::CKMFError(vesk::String::fromStdString(text));
}

void CFFmpegSource::open() {
    // Opening twice is harmless: an open source keeps its position and decoders.
    if (m_format) return;
    try {
        openFile();
    } catch (...) {
        // A source that failed to open holds nothing.
        close();
        throw;
    }
}

void CFFmpegSource::openFile() {
    if (!m_uri) raise("no file given");
    // Only local files: a file naming another protocol, or one that links to a network address, is not followed.
    const std::string path = vesk::pathBytesFromURI(m_uri.get());
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps a path that contains a colon, such as "a:b.mkv", from being read as
    // a protocol name.
    int result = avformat_open_input(&m_format, ("file:" + path).c_str(), nullptr, &options);
    // avformat_open_input() leaves the options it didn't use in the dictionary, so it must be
    // freed on success and failure alike.
    av_dict_free(&options);
    if (result < 0) {
        m_format = nullptr;
        raise("could not open the file", result);
    }
    // Some containers carry too little in their headers, so this reads ahead for sizes, rates and
    // layouts. openStreams() depends on them.
    result = avformat_find_stream_info(m_format, nullptr);
    if (result < 0) raise("could not read the streams of the file", result);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_packet || !m_frame) raise("out of memory");
    openStreams();
    m_eof = false;
}

// Opens the decoders first and judges the result afterwards, since openDecoder() reports an
// unsupported codec only by leaving codec null. Such a stream counts as missing. Timing, size and
// the resampler are then set from what did open.
void CFFmpegSource::openStreams() {
    const bool wantVideo = (m_types & (common::kTypeVideoSource | common::kTypePictureSource)) != 0;
    const bool wantAudio = (m_types & common::kTypeAudioSource) != 0;
    if (wantVideo) {
        const int index = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index >= 0) openDecoder(m_video, index);
    }
    if (wantAudio) {
        // m_audioChoice counts audio streams only. If the file has no such stream, the library's
        // best choice is used.
        int chosen = audioStreamIndex(m_audioChoice);
        if (chosen < 0) chosen = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (chosen >= 0) openDecoder(m_audio, chosen);
    }
    // A request for one kind needs that kind; one for both needs at least one of them.
    const bool hasVideo = m_video.codec != nullptr, hasAudio = m_audio.codec != nullptr;
    if ((wantVideo && !wantAudio && !hasVideo) || (wantAudio && !wantVideo && !hasAudio) || (!hasVideo && !hasAudio))
        raise("the file has no stream of the kind asked for");

    // Kept in AV_TIME_BASE units (microseconds). frameTime() subtracts it and skipToTime() adds
    // it, so callers see times from 0 even when the file's own clock starts at, say, 1.4 s.
    m_fileStart = m_format->start_time != AV_NOPTS_VALUE ? m_format->start_time : 0;
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        m_duration = double(m_format->duration) / AV_TIME_BASE;
    if (hasVideo) {
        AVStream* stream = m_format->streams[m_video.index];
        const int width = m_video.codec->width, height = m_video.codec->height;
        if (width < 1 || height < 1 || width > common::kMaxPictureSide || height > common::kMaxPictureSide)
            raise("unsupported picture size");
        m_rate = av_guess_frame_rate(m_format, stream, nullptr);
        // 0/1 marks an unknown frame rate; an unknown pixel shape below becomes square, 1/1.
        if (m_rate.num <= 0 || m_rate.den <= 0) m_rate = AVRational{0, 1};
        m_aspect = av_guess_sample_aspect_ratio(m_format, stream, nullptr);
        if (m_aspect.num <= 0 || m_aspect.den <= 0) m_aspect = AVRational{1, 1};
        av_reduce(&m_aspect.num, &m_aspect.den, m_aspect.num, m_aspect.den, INT32_MAX);
        // Used only when the container states no length. The stream counts in its own time base:
        // 900000 units of 1/90000 s make 10 s.
        if (m_duration <= 0 && stream->duration != AV_NOPTS_VALUE)
            m_duration = double(stream->duration) * av_q2d(stream->time_base);
        updateOutputSize();
    }
    if (hasAudio) {
        setupResampler();
        if (m_duration <= 0) {
            AVStream* stream = m_format->streams[m_audio.index];
            if (stream->duration != AV_NOPTS_VALUE) m_duration = double(stream->duration) * av_q2d(stream->time_base);
        }
    }
}

// Turns an ordinal among the audio streams into a stream index of the file, or -1. With video,
// audio, subtitles, audio in that order, ordinal 1 gives index 3. getAudioStreamInfos() numbers
// the streams the same way.
int CFFmpegSource::audioStreamIndex(int ordinal) const {
    int seen = 0;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        if (m_format->streams[i]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if (seen++ == ordinal) return int(i);
    }
    return -1;
}

// Sets up the converter from what the decoder announces before any frame is decoded. Frames that
// turn out different are caught later by fitsResampler().
void CFFmpegSource::setupResampler() {
    const int rate = m_audio.codec->sample_rate;
    if (rate < 1 || rate > modules::kMaxResampledRate)
        raise(("the sample rate of " + std::to_string(rate) + " Hz is outside 1 to " +
               std::to_string(modules::kMaxResampledRate) + " Hz").c_str());
    if (!setupResampler(m_audio.codec->ch_layout, m_audio.codec->sample_fmt, rate))
        raise("unsupported audio output layout");
}

// Replaces any earlier converter, and with it the samples still inside, so getNextAudioChunk()
// drains the old one first. The layout remembered is the one passed in, not the default put in its
// place: a frame with an unspecified layout would otherwise never match and force a new set-up
// each time.
bool CFFmpegSource::setupResampler(const AVChannelLayout& layout, int format, int rate) {
    swr_free(&m_resampler);
    av_channel_layout_uninit(&m_resamplerLayout);
    AVChannelLayout in{};
    // The converter needs to know which channel is which. A layout giving only a count is replaced
    // by the default for that count, so 2 unnamed channels become stereo.
    if (av_channel_layout_check(&layout) && layout.order != AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_copy(&in, &layout);
    else
        av_channel_layout_default(&in, std::max(1, layout.nb_channels));
    m_resampler = modules::makeResampler(m_params, in, AVSampleFormat(format), rate);
    av_channel_layout_uninit(&in);
    // What it was set up for, so that a frame in another format sets it up again.
    av_channel_layout_copy(&m_resamplerLayout, &layout);
    m_resamplerFormat = format;
    m_resamplerRate = rate;
    return m_resampler != nullptr;
}

bool CFFmpegSource::fitsResampler(const AVFrame* frame) const {
    // The comparison gives 0 only for equal layouts; a difference and an error both count as not
    // fitting.
    return frame->format == m_resamplerFormat && frame->sample_rate == m_resamplerRate &&
           av_channel_layout_compare(&frame->ch_layout, &m_resamplerLayout) == 0;
}

// A missing decoder, or one that won't open, leaves stream.codec null without raising, and the
// caller decides whether that matters. Lack of memory and bad parameters do raise.
void CFFmpegSource::openDecoder(Stream& stream, int index) {
    closeDecoder(stream);
    AVStream* source = m_format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(source->codecpar->codec_id);
    if (!codec) return;
    stream.codec = avcodec_alloc_context3(codec);
    if (!stream.codec) raise("out of memory");
    if (avcodec_parameters_to_context(stream.codec, source->codecpar) < 0) raise("bad codec parameters");
    // Tells the decoder the unit of the packets' time stamps, which it needs when it has to adjust
    // them itself.
    stream.codec->pkt_timebase = source->time_base;
    // 0 lets libavcodec choose the number of threads. Frames may then come out several packets
    // late, which decodeNext() allows for.
    stream.codec->thread_count = 0;
    const int result = avcodec_open2(stream.codec, codec, nullptr);
    if (result < 0) {
        closeDecoder(stream);
        return;
    }
    // Set last, so that fillQueue() routes packets only to a decoder that is ready.
    stream.index = index;
}

// Also works on a stream that was never opened. With index -1 no packet matches the stream any
// more, and cleared flags let the next decoder start afresh.
void CFFmpegSource::closeDecoder(Stream& stream) {
    clearQueue(stream);
    avcodec_free_context(&stream.codec);
    stream.index = -1;
    stream.drained = stream.ended = false;
}

void CFFmpegSource::clearQueue(Stream& stream) {
    // The queue owns its packets through plain pointers. av_packet_free() nulls only the loop's
    // copy, so the queue must be emptied right after.
    for (AVPacket* packet : stream.queue) av_packet_free(&packet);
    stream.queue.clear();
}

// Serves the destructor, a normal close and an open() that stopped halfway, so each step must cope
// with things that were never made. The audio choice and size limits are kept and apply again at
// the next open().
void CFFmpegSource::close() {
    m_pending.reset();
    closeDecoder(m_video);
    closeDecoder(m_audio);
    sws_freeContext(m_scaler);
    // sws_freeContext() takes the pointer by value, unlike the other free calls here, so it has to
    // be cleared by hand.
    m_scaler = nullptr;
    swr_free(&m_resampler);
    av_channel_layout_uninit(&m_resamplerLayout);
    m_heldFrame = false;
    av_frame_free(&m_held);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avformat_close_input(&m_format);
    m_eof = false;
    // -1 means that no skip is pending and that the audio clock has no base yet.
    m_skipBefore = m_audioSkipBefore = m_audioBase = -1.0;
    m_audioSamples = 0;
}

// Only the decoders in use count, not every stream in the file. A closed source answers true.
bool CFFmpegSource::isLicenceFree() {
    if (!m_format) return true;
    for (const Stream* stream : {&m_video, &m_audio})
        if (stream->codec && needsLicence(stream->codec->codec_id)) return false;
    return true;
}

void CFFmpegSource::setMaxSize(int32_t width, int32_t height) {
    // 0 stands for no limit, and negative values are taken as 0.
    m_maxWidth = std::max(0, width);
    m_maxHeight = std::max(0, height);
    // The waiting picture was made for the old limits.
    m_pending.reset();
    updateOutputSize();
}

// Pictures are only ever made smaller, and the smaller of the two scales keeps their proportions.
// For 1920x1080 with a width limit of 500 the scale is about 0.2604, so the height of 281 is cut
// to the even 280. A size within the limits stays as it is, even if odd.
void CFFmpegSource::updateOutputSize() {
    if (!m_video.codec) return;
    int width = m_video.codec->width, height = m_video.codec->height;
    const bool tooWide = m_maxWidth > 0 && width > m_maxWidth, tooHigh = m_maxHeight > 0 && height > m_maxHeight;
    if (tooWide || tooHigh) {
        const double scale = std::min(m_maxWidth > 0 ? double(m_maxWidth) / width : 1.0,
                                      m_maxHeight > 0 ? double(m_maxHeight) / height : 1.0);
        width = std::max(2, int(std::lround(width * scale)) & ~1);
        height = std::max(2, int(std::lround(height * scale)) & ~1);
    }
    m_outWidth = width;
    m_outHeight = height;
}

// Reads on until the given stream has a packet, sorting packets of the other stream into its queue
// on the way. End of file, a read error and lack of memory all give false, and decodeNext() then
// drains the decoder.
bool CFFmpegSource::fillQueue(Stream& stream) {
    while (stream.queue.empty()) {
        if (av_read_frame(m_format, m_packet) < 0) return false;
        Stream* target = m_packet->stream_index == m_video.index   ? &m_video
                         : m_packet->stream_index == m_audio.index ? &m_audio
                                                                   : nullptr;
        if (!target) {
            av_packet_unref(m_packet);
            continue;
        }
        // Only the stream nobody is asking for can fill up, for instance the sound while just
        // pictures are read. Losing its oldest packet keeps memory bounded.
        if (target->queue.size() >= kMaxQueuedPackets) {
            av_packet_free(&target->queue.front());
            target->queue.pop_front();
        }
        AVPacket* queued = av_packet_alloc();
        if (!queued) {
            av_packet_unref(m_packet);
            return false;
        }
        // Moves the data without copying and leaves m_packet blank for the next read.
        av_packet_move_ref(queued, m_packet);
        target->queue.push_back(queued);
    }
    return true;
}

// Asks the decoder for a frame first and feeds it a packet only when it wants one. True means that
// frame holds a reference the caller must release; false means the stream has ended, and stays so
// until a seek or a new decoder resets the flags.
bool CFFmpegSource::decodeNext(Stream& stream, AVFrame* frame) {
    if (!stream.codec || stream.ended) return false;
    // A damaged stream can make the decoder refuse frame after frame; it ends after this many in a row.
    int failures = 0;
    while (true) {
        const int received = avcodec_receive_frame(stream.codec, frame);
        if (received == 0) return true;
        // Each receive without a frame adds to the count, including a plain request for more
        // input, and the count starts at 0 with every call.
        if (received == AVERROR_EOF || stream.drained || ++failures > 1000) {
            stream.ended = true;
            return false;
        }
        if (received != AVERROR(EAGAIN)) continue;
        if (!fillQueue(stream)) {
            // A null packet tells the decoder that no more input comes, so the frames it still
            // holds back are given out before AVERROR_EOF.
            avcodec_send_packet(stream.codec, nullptr);
            stream.drained = true;
            continue;
        }
        AVPacket* packet = stream.queue.front();
        const int sent = avcodec_send_packet(stream.codec, packet);
        // The decoder wants frames taken out first, so the packet stays at the front and is sent
        // again.
        if (sent == AVERROR(EAGAIN)) continue;
        // A packet refused for another reason is dropped too, so one damaged packet can't block
        // the stream.
        stream.queue.pop_front();
        av_packet_free(&packet);
    }
}

// Seconds from the file's start, or -1 if the frame carries no time. A stamp of 216000 in 1/90000
// s is 2.4 s; with a file start of 1400000 the result is 1.0.
double CFFmpegSource::frameTime(const AVFrame* frame, const Stream& stream) const {
    const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (pts == AV_NOPTS_VALUE) return -1.0;
    return double(pts) * av_q2d(m_format->streams[stream.index]->time_base) - double(m_fileStart) / AV_TIME_BASE;
}

// Fills m_pending unless a picture already waits there, and gives false once the video has ended.
bool CFFmpegSource::decodePicture() {
    while (!m_pending) {
        if (!decodeNext(m_video, m_frame)) return false;
        const double time = frameTime(m_frame, m_video);
        // After a seek the first picture given is the first at or after the wanted time.
        if (m_skipBefore >= 0 && time >= 0 && time < m_skipBefore - 1e-6) {
            av_frame_unref(m_frame);
            continue;
        }
        // A frame without a time also ends the skipping, since it can't be compared with the
        // wanted time.
        m_skipBefore = -1.0;
        try {
            // An unknown time (-1) or one just before the file's start becomes 0.
            m_pending = makePicture(m_frame, std::max(0.0, time));
        } catch (...) {
            // m_frame also serves the audio path, so it must be released before the error goes on.
            av_frame_unref(m_frame);
            throw;
        }
        av_frame_unref(m_frame);
    }
    return true;
}

// Block sizes are 32-bit. At 4 bytes a pixel, 32768 by 16384 comes to 2147483648 bytes, one more
// than INT32_MAX, and is refused.
vesk::P<vesk::IMemoryBlock> CFFmpegSource::newBlock(int64_t size) {
    if (size < 0 || size > INT32_MAX) raise("picture too large");
    return modules::newBlock(m_memory.get(), int32_t(size));
}

// Picks the output layout, lays its planes out in one block, then either copies the samples or
// lets swscale convert them. The frame is only read and stays the caller's to release.
vesk::P<common::IKMFPicture> CFFmpegSource::makePicture(const AVFrame* frame, double timestamp) {
    const int width = frame->width, height = frame->height;
    if (width < 1 || height < 1 || width > common::kMaxPictureSide || height > common::kMaxPictureSide)
        raise("unsupported picture size");
    if (width != m_video.codec->width || height != m_video.codec->height) {
        // The stream changed its size: the limits apply to the new one.
        m_video.codec->width = width;
        m_video.codec->height = height;
    }
    updateOutputSize();
    const int outWidth = m_outWidth, outHeight = m_outHeight;
    const bool scaled = outWidth != width || outHeight != height;
    // The planar and packed YUV layouts share chroma between neighbouring pixels, so an odd side
    // falls back to RGB.
    const bool even = outWidth % 2 == 0 && outHeight % 2 == 0;
    const auto format = AVPixelFormat(frame->format);
    const int64_t pixels = int64_t(outWidth) * outHeight;
    vesk::IMemoryManager* memory = m_memory.get();

    // YUV layouts pass through as they come (the pictures hold limited-range samples); anything else is RGB.
    int type = common::kPictureRGB;
    AVPixelFormat target = AV_PIX_FMT_BGRA;
    if (even && !isFullRange(frame)) {
        if (format == AV_PIX_FMT_YUV420P) type = common::kPictureYV12, target = AV_PIX_FMT_YUV420P;
        else if (format == AV_PIX_FMT_NV12) type = common::kPictureNV12, target = AV_PIX_FMT_NV12;
        else if (format == AV_PIX_FMT_YUYV422) type = common::kPictureYUY2, target = AV_PIX_FMT_YUYV422;
    }
    vesk::P<vesk::IMemoryBlock> block = newBlock(common::pictureLayoutSize(type, outWidth, outHeight));
    uint8_t* data = block->getData();
    uint8_t* planes[4] = {data, nullptr, nullptr, nullptr};
    int strides[4] = {outWidth * 4, 0, 0, 0};
    switch (type) {
        // planes[] follows libav's order Y, U, V, while the block stores V before U. At 640x480, V
        // starts at byte 307200 and U at 384000, and the block ends at 460800.
        case common::kPictureYV12:
            planes[1] = data + pixels * 5 / 4;  // U after V
            planes[2] = data + pixels;
            strides[0] = outWidth, strides[1] = strides[2] = outWidth / 2;
            break;
        // U and V alternate in one plane, so its rows are as wide as those of Y, with half as many
        // of them.
        case common::kPictureNV12:
            planes[1] = data + pixels;
            strides[0] = strides[1] = outWidth;
            break;
        case common::kPictureYUY2: strides[0] = outWidth * 2; break;
        default: break;
    }
    // With the same layout and size there is nothing to convert. Scaled pictures and all RGB
    // output go through swscale.
    if (type != common::kPictureRGB && !scaled) {
        copyPlane(planes[0], strides[0], frame->data[0], frame->linesize[0], type == common::kPictureYUY2 ? width * 2 : width,
                  height);
        if (type == common::kPictureYV12) {
            copyPlane(planes[1], strides[1], frame->data[1], frame->linesize[1], width / 2, height / 2);
            copyPlane(planes[2], strides[2], frame->data[2], frame->linesize[2], width / 2, height / 2);
        } else if (type == common::kPictureNV12) {
            copyPlane(planes[1], strides[1], frame->data[1], frame->linesize[1], width, height / 2);
        }
    } else {
        // Returns the same context while sizes and formats stay the same; otherwise it frees the
        // old one and makes another, so the result must always replace m_scaler.
        m_scaler = sws_getCachedContext(m_scaler, width, height, format, outWidth, outHeight, target, SWS_BICUBIC,
                                        nullptr, nullptr, nullptr);
        if (!m_scaler) raise("could not convert the picture");
        int* inverse = nullptr;
        int* table = nullptr;
        int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
        // The converter has to be told the range of the samples, or full-range video would come
        // out with wrong contrast. RGB output is full range and YUV output limited. Where the
        // details can't be read, the defaults stay.
        if (sws_getColorspaceDetails(m_scaler, &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast,
                                     &saturation) >= 0) {
            const int wantedRange = isFullRange(frame) ? 1 : 0;
            if (sourceRange != wantedRange || (type != common::kPictureRGB && targetRange != 0))
                sws_setColorspaceDetails(m_scaler, inverse, wantedRange, table, type == common::kPictureRGB ? 1 : 0,
                                         brightness, contrast, saturation);
        }
        sws_scale(m_scaler, frame->data, frame->linesize, 0, height, planes, strides);
    }
    switch (type) {
        case common::kPictureYV12:
            return vesk::create<common::CYV12Picture>(memory, timestamp, block.get(), outWidth, outHeight, false);
        case common::kPictureNV12:
            return vesk::create<common::CNV12Picture>(memory, timestamp, block.get(), outWidth, outHeight, false);
        case common::kPictureYUY2:
            return vesk::create<common::CYUY2Picture>(memory, timestamp, block.get(), outWidth, outHeight, false);
        default:
            return vesk::create<common::CRGBPicture>(memory, timestamp, block.get(), outWidth, outHeight, false);
    }
}

// The picture stays in m_pending, so the next getNextPicture() returns the one whose time was
// given here. -1 means there is none.
double CFFmpegSource::peekNextPictureTimestamp() {
    if (!m_format || !m_video.codec) return -1.0;
    if (!m_pending && !decodePicture()) return -1.0;
    return m_pending->getTimestamp();
}

vesk::P<common::IKMFPicture> CFFmpegSource::getNextPicture() {
    if (!m_format || !m_video.codec) return nullptr;
    if (!m_pending && !decodePicture()) {
        m_eof = true;
        return nullptr;
    }
    // Empties m_pending, so the next call decodes a new picture.
    return std::move(m_pending);
}

// Lands at or before the wanted time, because decoding has to start from a key frame. m_skipBefore
// and m_audioSkipBefore then make the two read paths drop what comes too early.
void CFFmpegSource::skipToTime(double timestamp) {
    if (!m_format) return;
    if (!std::isfinite(timestamp) || timestamp < 0) timestamp = 0;
    // Back to the file's own clock: 2.5 s with a file start of 1400000 gives 3900000.
    const int64_t target = m_fileStart + int64_t(std::llround(timestamp * AV_TIME_BASE));
    if (avformat_seek_file(m_format, -1, INT64_MIN, target, target, 0) < 0)
        av_seek_frame(m_format, -1, target, AVSEEK_FLAG_BACKWARD);
    for (Stream* stream : {&m_video, &m_audio}) {
        clearQueue(*stream);
        // Drops frames from the old position, and also lets a decoder that was already drained
        // accept packets again.
        if (stream->codec) avcodec_flush_buffers(stream->codec);
        stream->drained = stream->ended = false;
    }
    if (m_held) av_frame_unref(m_held);
    m_heldFrame = false;
    if (m_resampler) {
        // Closing and initialising again throws away the samples still buffered but keeps the
        // converter's settings.
        swr_close(m_resampler);
        swr_init(m_resampler);
    }
    m_pending.reset();
    m_eof = false;
    m_skipBefore = timestamp;
    m_audioSkipBefore = timestamp;
    // The audio clock takes its new base from the first chunk after the seek.
    m_audioBase = -1.0;
    m_audioSamples = 0;
}

// Lists what the file declares, whether or not a decoder exists for it. nIndex is the number
// setAudioStream() expects; a closed source gives an empty list.
vesk::P<common::IAudioStreamInfos> CFFmpegSource::getAudioStreamInfos() {
    vesk::P<common::CAudioStreamInfos> infos = vesk::create<common::CAudioStreamInfos>();
    if (!m_format) return infos;
    int ordinal = 0;
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        const AVCodecParameters* parameters = m_format->streams[i]->codecpar;
        if (parameters->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        common::SAudioStreamInfo info;
        info.nIndex = ordinal++;
        info.codec = vesk::String::fromStdString(avcodec_get_name(parameters->codec_id));
        info.nSampleRate = parameters->sample_rate;
        info.nChannels = parameters->ch_layout.nb_channels;
        infos->addStream(info);
    }
    return infos;
}

void CFFmpegSource::setAudioStream(int32_t audioIndex) {
    // Before open() only a negative index can be refused. One that is too high is stored, and
    // openStreams() then falls back to the best stream.
    if (audioIndex < 0 || (m_format && audioStreamIndex(audioIndex) < 0))
        throw common::CKMFError(vesk::String(u"kmf2_ffmpeg: no such audio stream"));
    m_audioChoice = audioIndex;
    if (!m_format || !(m_types & common::kTypeAudioSource)) return;
    // The new stream starts where the file is read now.
    openDecoder(m_audio, audioStreamIndex(audioIndex));
    if (!m_audio.codec) raise("could not open the audio stream");
    setupResampler();
    // The next chunk takes its time from its own frame instead of continuing the old stream's
    // sample count.
    m_audioSkipBefore = m_audioBase = -1.0;
    m_audioSamples = 0;
}

// Each pass takes a held or newly decoded frame, converts it and returns the first chunk with
// samples left. When decoded is false the pass only empties the converter, either at the end of
// the stream or before a change of format.
vesk::P<audio::IAudioChunk> CFFmpegSource::getNextAudioChunk() {
    if (!m_format || !m_audio.codec) return nullptr;
    const int rate = m_params.nSampleRate;
    const int frameBytes = m_params.nChannels * m_params.nBytesPerSample;
    while (true) {
        bool decoded;
        if (m_heldFrame) {
            av_frame_move_ref(m_frame, m_held);
            m_heldFrame = false;
            decoded = true;
        } else {
            decoded = decodeNext(m_audio, m_frame);
        }
        if (decoded && (!m_resampler || !fitsResampler(m_frame))) {
            // The stream changed its format, rate or layout: what the old set-up still holds comes out
            // first, then the frame goes to a converter set up for it.
            if (m_resampler && swr_get_delay(m_resampler, rate) > 0) {
                // Allocated once and reused for later format changes; close() frees it.
                if (!m_held && !(m_held = av_frame_alloc())) raise("out of memory");
                av_frame_move_ref(m_held, m_frame);
                m_heldFrame = true;
                decoded = false;
            } else if (!setupResampler(m_frame->ch_layout, m_frame->format, m_frame->sample_rate)) {
                // Sound that cannot be converted is left out.
                av_frame_unref(m_frame);
                continue;
            }
        }
        if (!m_resampler || (!decoded && swr_get_delay(m_resampler, rate) <= 0)) {
            // The old converter is empty. Freeing it makes the next pass set up a new one for the
            // held frame.
            if (m_heldFrame) {
                swr_free(&m_resampler);
                continue;
            }
            // With video present, only getNextPicture() marks the end of the file.
            if (!m_video.codec) m_eof = true;
            return nullptr;
        }
        double frameStart = decoded ? frameTime(m_frame, m_audio) : -1.0;
        const int inputSamples = decoded ? m_frame->nb_samples : 0;
        // An upper bound that includes samples buffered from earlier frames, so one call can take
        // everything out.
        const int capacity = swr_get_out_samples(m_resampler, inputSamples);
        if (capacity <= 0) {
            if (decoded) av_frame_unref(m_frame);
            if (m_heldFrame) swr_free(&m_resampler);
            if (!decoded && !m_heldFrame) return nullptr;
            continue;
        }
        vesk::P<vesk::IMemoryBlock> block = modules::newBlock(m_memory.get(), capacity * frameBytes);
        uint8_t* out = block->getData();
        // Null input with 0 samples makes the converter give out what it still holds.
        const int converted = swr_convert(m_resampler, &out, capacity,
                                          decoded ? const_cast<const uint8_t**>(m_frame->extended_data) : nullptr,
                                          inputSamples);
        if (decoded) av_frame_unref(m_frame);
        // This pass drained the old converter for the held frame, which the next pass takes up
        // with a new one.
        if (m_heldFrame) swr_free(&m_resampler);
        if (converted <= 0) {
            if (!decoded && !m_heldFrame) {
                if (!m_video.codec) m_eof = true;
                return nullptr;
            }
            continue;
        }
        int kept = converted;
        if (m_audioSkipBefore >= 0 && frameStart >= 0) {
            // After a seek, samples before the wanted time are dropped.
            const int64_t drop = std::llround((m_audioSkipBefore - frameStart) * rate);
            // The whole chunk lies before the wanted time, so m_audioSkipBefore stays set and the
            // next one is tested too.
            if (drop >= converted) continue;
            if (drop > 0) {
                // Source and target overlap, hence memmove. For a wanted time of 10.0 s and a
                // chunk from 9.99 s at 48000 Hz, 480 samples go; of 1024, 544 remain and the start
                // becomes 10.0.
                std::memmove(out, out + drop * frameBytes, size_t(converted - drop) * frameBytes);
                kept = converted - int(drop);
                frameStart += double(drop) / rate;
            }
        }
        m_audioSkipBefore = -1.0;
        // Later times are counted in samples from this base, not taken from each frame, so chunks
        // follow one another without gaps from rounded stamps. With a base of 10.0, the chunk
        // after 48000 samples at 48000 Hz starts at 11.0.
        if (m_audioBase < 0) m_audioBase = frameStart >= 0 ? frameStart : 0.0;
        // The block was made for the upper bound; its size must now state only the samples kept.
        block->setSize(kept * frameBytes);
        const double timestamp = m_audioBase + double(m_audioSamples) / rate;
        m_audioSamples += kept;
        return vesk::create<audio::CAudioChunk>(timestamp, block.get());
    }
}

}  // namespace kmf2::ffmpeg
