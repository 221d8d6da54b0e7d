/*
 * Builds a DVD from a job of clips and menus: author encodes each of them into an MPEG-2 / AC-3
 * program stream, has spumux lay the buttons into the menu streams, and has dvdauthor turn the
 * streams into the disc's files, which end up in the temporary folder. Work files live in a
 * subfolder that is removed however the run ends. Progress goes through one Reporter, whose
 * callback can stop the run by an exception. Chapter positions are rounded to frames in the same
 * way for encoding and for dvdauthor's list, so that chapter marks meet the GOP starts forced by
 * the encoder.
 */
#include "dvd/Author.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <cairo.h>
#include <tinyxml.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "core/Audio.h"
#include "core/Movie.h"
#include "core/Render.h"

// The process environment, which runTool copies for its child with VIDEO_FORMAT replaced.
extern char** environ;

namespace quillmere::dvd {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Thrown out of Reporter::send and caught in this code just by runTool, which ends its child
// process and passes it on.
struct Aborted : std::runtime_error {
    Aborted() : std::runtime_error("aborted") {}
};

// Reports to the creator; a 0 answer stops the run.
class Reporter {
public:
    explicit Reporter(const Inputs& in) : m_in(in) {}
    // Any report can throw, so whatever is held across one must be released by a destructor or a
    // catch. Without a callback nothing stops the run.
    void send(moviedisc::EncodeStatus status) {
        if (m_in.callback && m_in.callback(m_in.listener, &status) == 0) throw Aborted();
    }
    // The meaning of the numbers depends on the kind: encodeStream sends kind 0 with the fraction
    // done in d1 and the seconds left in d3, runTool sends kind 5 with its fraction in d2.
    void kind(int32_t kind, const char* part = nullptr, double d1 = 0, double d2 = 0, double d3 = 0) {
        moviedisc::EncodeStatus s{};
        s.kind = kind;
        s.partName = part;
        s.d1 = d1;
        s.d2 = d2;
        s.d3 = d3;
        send(s);
    }

private:
    // A reference, so the Inputs must outlive the reporter.
    const Inputs& m_in;
};

// Turns a negative libav result into an exception with libav's own text; zero and positive results
// pass.
void check(int result, const char* what) {
    if (result < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(result, text, sizeof text);
        throw std::runtime_error(std::string(what) + ": " + text);
    }
}

// Closes the output file before the context that points to it is freed, also when an exception
// leaves encodeStream halfway.
struct FormatDeleter {
    void operator()(AVFormatContext* f) const {
        if (f && f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

// Sends a frame (null flushes) and writes what comes out.
void drain(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame, AVPacket* packet) {
    // Each call takes out whatever the encoder has ready, so the next frame finds room and does
    // not meet EAGAIN here.
    check(avcodec_send_frame(codec, frame), "encoding");
    for (;;) {
        int r = avcodec_receive_packet(codec, packet);
        // EAGAIN means the encoder wants more input, EOF that a flush has delivered its last
        // packet; both are normal ends.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
        check(r, "encoding");
        // The muxer may choose its own stream time base when the header is written. With 1/90000,
        // frame 1 at 25 frames per second becomes 3600.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(format, packet), "writing the program stream");
    }
}

// What one program stream shows: a clip, or a menu's background.
struct Stream {
    std::string part;
    // An empty soundText gives the stream a silent audio track.
    std::string videoText, soundText;
    std::vector<double> chapters;
    // A menu loops its background, which must hold at least one GOP.
    double minimumSeconds = 0;
};

// Must measure a stream as encodeStream does, since doneSeconds grows by that length and is
// divided by the sum of these.
double streamSeconds(const Stream& stream) {
    return std::max(core::parseMovie(stream.videoText).video.duration, stream.minimumSeconds);
}

// One stream into an MPEG-2 / AC-3 program stream.
void encodeStream(const Job& job, const Inputs& in, const Stream& clip, const std::string& path, Reporter& report,
                  double& doneSeconds, double totalSeconds, Clock::time_point started) {
    const std::string& part = clip.part;
    core::RenderSettings settings;
    settings.width = 720;
    settings.height = job.pal ? 576 : 480;
    // Pixel aspects of a 720-wide frame shown at 4:3 or 16:9.
    settings.parNum = job.pal ? (job.wide ? 64 : 16) : (job.wide ? 32 : 8);
    // Checked by the shown width: wide PAL gives 720 * 64 / 45 = 1024 over 576, which is 16:9;
    // narrow NTSC gives 720 * 8 / 9 = 640 over 480, which is 4:3. writeHighlight repeats these
    // ratios and must stay in step.
    settings.parDen = job.pal ? (job.wide ? 45 : 15) : (job.wide ? 27 : 9);
    settings.resourceFolders = in.resourceFolders;
    core::Renderer renderer(core::parseMovie(clip.videoText), settings);
    std::unique_ptr<core::AudioMixer> mixer;
    if (!clip.soundText.empty()) mixer = std::make_unique<core::AudioMixer>(core::parseMovie(clip.soundText), 48000);
    const AVRational rate = job.pal ? AVRational{25, 1} : AVRational{30000, 1001};
    const double seconds = std::max(renderer.getDuration(), clip.minimumSeconds);
    // Rounded to whole frames: 10 seconds make 250 in PAL and, from 299.7, 300 in NTSC.
    const int64_t frames = int64_t(std::llround(seconds * rate.num / rate.den));

    AVFormatContext* rawFormat = nullptr;
    // The muxer is named outright instead of being guessed from the file's extension.
    check(avformat_alloc_output_context2(&rawFormat, nullptr, "dvd", path.c_str()), "program stream");
    std::unique_ptr<AVFormatContext, FormatDeleter> format(rawFormat);
    // Packs of 2048 bytes match the sectors of a DVD.
    format->packet_size = 2048;
    av_opt_set_int(format->priv_data, "muxrate", 10080000, 0);

    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AC3);
    if (!videoCodec || !audioCodec) throw std::runtime_error("no MPEG-2 or AC-3 encoder");
    std::unique_ptr<AVCodecContext, CodecDeleter> video(avcodec_alloc_context3(videoCodec));
    video->width = settings.width;
    video->height = settings.height;
    video->time_base = av_inv_q(rate);
    video->framerate = rate;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->bit_rate = 6000000;
    // The video peak and the 224000 of the sound together make 10024000 bits per second, which
    // stays below the muxrate set above. Raising either one eats into that margin.
    video->rc_max_rate = 9800000;
    video->rc_buffer_size = 1835008;
    // The GOP starts are forced below; the encoder's own count stays out of their way.
    video->gop_size = job.pal ? 18 : 21;
    video->max_b_frames = 2;
    video->sample_aspect_ratio = AVRational{settings.parNum, settings.parDen};
    // Every GOP closed: dvdauthor puts chapters on GOP starts.
    video->flags |= AV_CODEC_FLAG_CLOSED_GOP;
    // The encoder refuses closed GOPs together with scene change detection, and a threshold this
    // high turns the detection off. It must be set before the encoder is opened.
    av_opt_set_int(video.get(), "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
    check(avcodec_open2(video.get(), videoCodec, nullptr), "MPEG-2 encoder");
    AVStream* videoStream = avformat_new_stream(format.get(), nullptr);
    // Copied after avcodec_open2, because opening fills in what the muxer needs to know about the
    // stream.
    check(avcodec_parameters_from_context(videoStream->codecpar, video.get()), "video stream");
    // The encoder's buffer size goes to the muxer, which writes it into the program stream.
    for (int i = 0; i < video->nb_coded_side_data; ++i) {
        const AVPacketSideData& data = video->coded_side_data[i];
        if (uint8_t* copy = av_stream_new_side_data(videoStream, data.type, data.size))
            std::memcpy(copy, data.data, data.size);
    }
    videoStream->time_base = video->time_base;
    videoStream->sample_aspect_ratio = video->sample_aspect_ratio;

    std::unique_ptr<AVCodecContext, CodecDeleter> audio(avcodec_alloc_context3(audioCodec));
    audio->sample_rate = 48000;
    audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&audio->ch_layout, 2);
    audio->bit_rate = 224000;
    // One tick is one sample, so a sound frame's pts is simply the count of samples sent before
    // it.
    audio->time_base = AVRational{1, 48000};
    check(avcodec_open2(audio.get(), audioCodec, nullptr), "AC-3 encoder");
    AVStream* audioStream = avformat_new_stream(format.get(), nullptr);
    check(avcodec_parameters_from_context(audioStream->codecpar, audio.get()), "audio stream");
    audioStream->time_base = audio->time_base;

    // The header needs both streams in place and an open file, so these two steps come last in the
    // setup.
    check(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), "opening the program stream");
    check(avformat_write_header(format.get(), nullptr), "program stream header");

    moviedisc::EncodeStatus stream{};
    stream.kind = 2;
    stream.partName = part.c_str();
    stream.stream = "video";
    report.send(stream);
    stream.kind = 3;
    stream.stream = "audio";
    report.send(stream);

    // Rounded exactly as in chapterTimes. If the two differed, dvdauthor would be given times that
    // miss the forced I-frames.
    std::vector<int64_t> chapterFrames;
    for (double t : clip.chapters) chapterFrames.push_back(std::llround(t * rate.num / rate.den));
    std::sort(chapterFrames.begin(), chapterFrames.end());
    // GOP starts: every chapter frame, and between them GOPs of at most gop frames, none much shorter
    // (a short GOP before a chapter would take the chapter's place).
    const int64_t gop = job.pal ? 15 : 18;
    std::vector<bool> keyFrame(size_t(std::max<int64_t>(frames, 0)), false);
    for (int64_t n = 0, last = 0; n < frames; ++n) {
        auto next = std::upper_bound(chapterFrames.begin(), chapterFrames.end(), n);
        // Past the last chapter the next one is put a whole GOP beyond the end, far enough that
        // the halving below falls on no real frame.
        const int64_t chapter = next == chapterFrames.end() ? frames + gop : *next;
        bool key = n == 0 || std::binary_search(chapterFrames.begin(), chapterFrames.end(), n);
        if (!key && n - last >= gop) key = true;
        // Splits a stretch of between one and two GOPs in the middle. In PAL with a chapter at
        // frame 40, frame 15 starts a GOP by length; 25 frames then remain, so the next starts at
        // 15 + 13 = 28, and the chapter follows 12 later. Without the split, frame 30 would leave
        // a GOP of 10.
        if (!key && chapter - last > gop && chapter - last < 2 * gop && n - last == (chapter - last + 1) / 2) key = true;
        if (key) last = n, keyFrame[size_t(n)] = true;
    }

    std::unique_ptr<AVFrame, FrameDeleter> picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = video->width;
    picture->height = video->height;
    check(av_frame_get_buffer(picture.get(), 0), "frame");
    std::unique_ptr<AVFrame, FrameDeleter> sound(av_frame_alloc());
    sound->format = audio->sample_fmt;
    // The encoder sets frame_size when it is opened. Format, count and channel layout must be
    // known before av_frame_get_buffer can size the planes.
    sound->nb_samples = audio->frame_size;
    sound->sample_rate = 48000;
    check(av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout), "audio frame");
    check(av_frame_get_buffer(sound.get(), 0), "audio frame");
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    // Both sides have the same size; the conversion changes just the pixel format from BGRA to YUV
    // 4:2:0.
    std::unique_ptr<SwsContext, ScaleDeleter> scale(sws_getContext(video->width, video->height, AV_PIX_FMT_BGRA,
                                                                   video->width, video->height, AV_PIX_FMT_YUV420P,
                                                                   SWS_BILINEAR, nullptr, nullptr, nullptr));
    std::vector<uint8_t> bgra(size_t(video->width) * video->height * 4);
    // Samples sent so far, which is both the next sound frame's pts and the mixer's position.
    int64_t samples = 0;
    std::vector<int16_t> mixed;
    // Set two seconds back so that the very first frame is already sent as a preview.
    Clock::time_point lastPreview = Clock::now() - std::chrono::seconds(2), lastProgress = Clock::now();
    for (int64_t n = 0; n < frames; ++n) {
        // Worked out from the frame number each time, so no rounding error builds up over a long
        // clip.
        const double t = double(n) * rate.den / rate.num;
        renderer.renderFrame(t, bgra.data(), video->width * 4);
        // The encoder may still hold the last picture, since B-frames are coded out of order. This
        // gives the frame a buffer of its own before it is overwritten.
        check(av_frame_make_writable(picture.get()), "frame");
        const uint8_t* src[1] = {bgra.data()};
        const int srcStride[1] = {video->width * 4};
        sws_scale(scale.get(), src, srcStride, 0, video->height, picture->data, picture->linesize);
        picture->pts = n;
        // Forces an I-frame where the table says so; NONE leaves the choice of type to the
        // encoder.
        picture->pict_type = keyFrame[size_t(n)] ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        drain(format.get(), video.get(), videoStream, picture.get(), packet.get());
        // The clip's sound as far as its pictures; a clip without sound gets a silent track.
        while (samples < (n + 1) * 48000 * rate.den / rate.num) {
            // In PAL 1920 samples are due by the end of frame 0, so two AC-3 blocks of 1536 bring
            // the count to 3072; frame 1 needs 3840 and takes one more. The sound thus runs ahead
            // of the pictures by less than a block.
            check(av_frame_make_writable(sound.get()), "audio frame");
            auto* left = reinterpret_cast<float*>(sound->data[0]);
            auto* right = reinterpret_cast<float*>(sound->data[1]);
            if (mixer) {
                mixed.resize(size_t(sound->nb_samples) * 2);
                mixer->mix(samples, sound->nb_samples, mixed.data());
                for (int i = 0; i < sound->nb_samples; ++i) {
                    // The mixer's interleaved 16-bit samples go to two float planes in the range
                    // -1 to just under 1: 16384 becomes 0.5.
                    left[i] = float(mixed[2 * size_t(i)]) / 32768.0f;
                    right[i] = float(mixed[2 * size_t(i) + 1]) / 32768.0f;
                }
            } else {
                std::fill_n(left, sound->nb_samples, 0.0f);
                std::fill_n(right, sound->nb_samples, 0.0f);
            }
            sound->pts = samples;
            samples += sound->nb_samples;
            drain(format.get(), audio.get(), audioStream, sound.get(), packet.get());
        }
        const Clock::time_point now = Clock::now();
        if (now - lastPreview >= std::chrono::seconds(2)) {
            lastPreview = now;
            moviedisc::EncodeStatus preview{};
            preview.kind = 4;
            preview.partName = part.c_str();
            // Points into the buffer that the next renderFrame overwrites, so a listener has to
            // use or copy the pixels during the call.
            preview.pixels = bgra.data();
            preview.stride = video->width * 4;
            preview.height = video->height;
            report.send(preview);
        }
        if (now - lastProgress >= std::chrono::milliseconds(250) || n + 1 == frames) {
            lastProgress = now;
            const double done = (doneSeconds + t) / std::max(totalSeconds, 1e-9);
            const double elapsed = std::chrono::duration<double>(now - started).count();
            // Time left by proportion: 30 seconds spent at 0.25 done leave 30 * 0.75 / 0.25 = 90.
            // The clock started with the first stream, so the estimate spans the whole run.
            report.kind(0, part.c_str(), done, 0, done > 0 ? elapsed * (1 - done) / done : 0);
        }
    }
    // Both encoders still hold frames back. They must be flushed before the trailer, or the end of
    // the clip would be lost.
    drain(format.get(), video.get(), videoStream, nullptr, packet.get());
    drain(format.get(), audio.get(), audioStream, nullptr, packet.get());
    check(av_write_trailer(format.get()), "program stream trailer");
    // Adds the stream's nominal length, the same figure that streamSeconds put into the total.
    doneSeconds += seconds;
}

// The chapter starts dvdauthor is given: the title's start, then each chapter on the frame that starts its
// closed GOP, half a frame late so that dvdauthor takes that GOP.
std::vector<double> chapterTimes(const std::vector<double>& chapters, AVRational rate) {
    // Chapters at or before 0 fold into this first entry. A PAL chapter at 10 seconds is frame 250
    // and becomes 250.5 / 25 = 10.02.
    std::vector<double> times{0};
    for (double t : chapters)
        if (t > 0) times.push_back((double(std::llround(t * rate.num / rate.den)) + 0.5) * rate.den / rate.num);
    std::sort(times.begin(), times.end());
    // Chapters that round to the same frame give equal numbers and become one; sorting first
    // brings them together.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

std::string chapterList(const std::vector<double>& chapters, AVRational rate) {
    std::string list;
    for (double t : chapterTimes(chapters, rate)) {
        char text[32];
        // Milliseconds are fine enough, since the half frame of lateness is about 17 to 20 of
        // them: a PAL chapter at 10 seconds gives "0.000,10.020".
        std::snprintf(text, sizeof text, "%.3f", t);
        list += (list.empty() ? "" : ",") + std::string(text);
    }
    return list;
}

// The DVD chapter number (from 1) at which a clip's chapter, counted from 0 in the job's order, starts.
int dvdChapter(const Clip& clip, int chapter, AVRational rate) {
    // A chapter outside the list, or one at the very start, means the title's beginning.
    if (chapter < 0 || size_t(chapter) >= clip.chapters.size() || clip.chapters[size_t(chapter)] <= 0) return 1;
    const std::vector<double> times = chapterTimes(clip.chapters, rate);
    // Running the single chapter through the same function gives the identical double, so the
    // exact comparison in find works. With chapters at 10 and 20 seconds in PAL, chapter 1 is
    // 20.02, third in the list, so the result is 3.
    const std::vector<double> one = chapterTimes({clip.chapters[size_t(chapter)]}, rate);
    auto at = std::find(times.begin(), times.end(), one.back());
    return at == times.end() ? 1 : int(at - times.begin()) + 1;
}

AVRational frameRate(const Job& job) { return job.pal ? AVRational{25, 1} : AVRational{30000, 1001}; }
int frameHeight(const Job& job) { return job.pal ? 576 : 480; }

// Numbers count from 1 in the menu's order, and 0 stands for no such button, which callers test as
// false. With a repeated id the first button wins.
int buttonNumber(const Menu& menu, const std::string& id) {
    for (size_t i = 0; i < menu.buttons.size(); ++i)
        if (menu.buttons[i].id == id) return int(i) + 1;
    return 0;
}

// Button ids may hold anything; dvdauthor and spumux see plain numbered names.
std::string buttonName(int number) { return "b" + std::to_string(number); }

// What entering a button does, as a dvdauthor command; empty for nothing.
std::string buttonCommand(const Job& job, const Menu& menu, const MenuButton& button) {
    if (!button.enter) return "";
    const MenuAction& a = *button.enter;
    switch (a.kind) {
        case MenuAction::Kind::Play: {
            // g0 tells a title whether the next one follows (play all) or the menu comes back.
            const int title = a.clip >= 0 && size_t(a.clip) < job.clips.size() ? a.clip + 1 : 1;
            // The chapter is looked up in the clip that was finally chosen, so an unknown clip
            // falls back to title 1 and its chapters. Clip 2 at DVD chapter 4 gives "g0 = 0; jump
            // title 3 chapter 4;".
            const int chapter = dvdChapter(job.clips[size_t(title - 1)], a.chapter, frameRate(job));
            return "g0 = 0; jump title " + std::to_string(title) +
                   (chapter > 1 ? " chapter " + std::to_string(chapter) : std::string()) + ";";
        }
        // With g0 at 1 the post command of each title that has a successor goes on to it instead
        // of returning to the menu.
        case MenuAction::Kind::PlayAll: return "g0 = 1; jump title 1;";
        case MenuAction::Kind::Menu:
            // Menus are numbered by their place in the job, the order in which dvdauthorXml writes
            // their pgc elements.
            for (size_t i = 0; i < job.menus.size(); ++i)
                if (job.menus[i].id == a.target) return "jump menu " + std::to_string(i + 1) + ";";
            throw std::runtime_error("a button of the menu " + menu.id + " shows the unknown menu " + a.target);
        case MenuAction::Kind::Select: {
            const int number = buttonNumber(menu, a.target);
            // The player's button register keeps the number above its lowest ten bits, hence 1024
            // per button: button 3 is 3072. An unknown target gives an empty command, which
            // dvdauthorXml leaves out.
            return number > 0 ? "button = " + std::to_string(number * 1024) + ";" : std::string();
        }
    }
    return "";
}

// The parent takes ownership of the new element, so the returned pointer is good as long as the
// document lives.
TiXmlElement* child(TiXmlNode* parent, const char* name) { return parent->LinkEndChild(new TiXmlElement(name))->ToElement(); }

// Used for menus and titles alike; the values must agree with what encodeStream produces, namely
// AC-3 in two channels at 48 kHz.
void videoFormat(const Job& job, TiXmlElement* parent) {
    TiXmlElement* video = child(parent, "video");
    video->SetAttribute("format", job.pal ? "pal" : "ntsc");
    video->SetAttribute("aspect", job.wide ? "16:9" : "4:3");
    if (job.wide) video->SetAttribute("widescreen", "nopanscan");
    TiXmlElement* audio = child(parent, "audio");
    audio->SetAttribute("format", "ac3");
    audio->SetAttribute("channels", "2");
    audio->SetAttribute("samplerate", "48khz");
}

std::string printed(const TiXmlDocument& document) {
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.CStr();
}

// The dvdauthor description, written by the XML writer so that paths are escaped. The menus are the title
// set's: only there can a button start a title at a chapter.
std::string dvdauthorXml(const Job& job, const std::string& dest, const std::vector<std::string>& streams,
                         const std::vector<std::string>& menuStreams) {
    TiXmlDocument document;
    TiXmlElement* root = child(&document, "dvdauthor");
    root->SetAttribute("dest", dest.c_str());
    TiXmlElement* vmgm = child(root, "vmgm");
    const bool menus = !menuStreams.empty();
    // What the disc does when inserted: show the menus if there are some, else play the first
    // title.
    child(vmgm, "fpc")->LinkEndChild(new TiXmlText(menus ? "jump titleset 1 menu;" : "jump title 1;"));
    TiXmlElement* titleset = child(root, "titleset");
    if (menus) {
        TiXmlElement* list = child(titleset, "menus");
        videoFormat(job, list);
        if (job.wide) {
            TiXmlElement* stream = child(child(list, "subpicture"), "stream");
            stream->SetAttribute("id", "0");
            stream->SetAttribute("mode", "widescreen");
        }
        for (size_t m = 0; m < job.menus.size(); ++m) {
            const Menu& menu = job.menus[m];
            TiXmlElement* pgc = child(list, "pgc");
            // The job's first menu becomes the root menu, the one that titles return to.
            if (m == 0) pgc->SetAttribute("entry", "root");
            // Selects the focused button on entering the menu. An id that no button has gives 0,
            // and no pre command is written.
            if (const int focused = buttonNumber(menu, menu.focusedButton))
                child(pgc, "pre")->LinkEndChild(new TiXmlText("button = " + std::to_string(focused * 1024) + ";"));
            child(pgc, "vob")->SetAttribute("file", menuStreams[m].c_str());
            for (size_t b = 0; b < menu.buttons.size(); ++b) {
                const std::string command = buttonCommand(job, menu, menu.buttons[b]);
                if (command.empty()) continue;
                TiXmlElement* button = child(pgc, "button");
                // Named by place in the menu, as in spumuxXml, so a button skipped for want of a
                // command does not shift the names of those after it.
                button->SetAttribute("name", buttonName(int(b) + 1).c_str());
                button->LinkEndChild(new TiXmlText(command));
            }
            // Loops the background. Going back to the cell and not to the menu itself leaves out
            // the pre command, which would put the selection back on the focused button.
            child(pgc, "post")->LinkEndChild(new TiXmlText("jump cell 1;"));
        }
    }
    TiXmlElement* titles = child(titleset, "titles");
    videoFormat(job, titles);
    for (size_t i = 0; i < streams.size(); ++i) {
        TiXmlElement* pgc = child(titles, "pgc");
        TiXmlElement* vob = child(pgc, "vob");
        vob->SetAttribute("file", streams[i].c_str());
        vob->SetAttribute("chapters", chapterList(job.clips[i].chapters, frameRate(job)).c_str());
        std::string post;
        if (i + 1 < streams.size()) post = "jump title " + std::to_string(i + 2) + ";";
        // With menus, a title that has a successor ends in "if (g0 == 1) jump title 2; call menu
        // entry root;" and the last one just in the call. Without menus the titles run on one
        // after another, and the last gets no post command.
        if (menus) post = (post.empty() ? "" : "if (g0 == 1) " + post + " ") + "call menu entry root;";
        if (!post.empty()) child(pgc, "post")->LinkEndChild(new TiXmlText(post));
    }
    return printed(document);
}

// The highlight picture of a menu: the first frame of its hover infile, each covered pixel in the nearest of
// the three highlight colours, the rest transparent (spumux takes at most four colours).
void writeHighlight(const Job& job, const Inputs& in, const Menu& menu, const std::string& png) {
    const int W = 720, H = frameHeight(job);
    // Starts out transparent, so a menu without a hover infile gets an empty highlight.
    std::vector<uint8_t> bgra(size_t(W) * H * 4, 0);
    if (!menu.hoverId.empty()) {
        core::RenderSettings settings;
        settings.width = W;
        settings.height = H;
        settings.parNum = job.pal ? (job.wide ? 64 : 16) : (job.wide ? 32 : 8);
        settings.parDen = job.pal ? (job.wide ? 45 : 15) : (job.wide ? 27 : 9);
        settings.resourceFolders = in.resourceFolders;
        settings.prefetch = false;
        // Keeps the coverage of each pixel. On the usual black background the whole frame would
        // count as covered.
        settings.keepAlpha = true;
        core::Renderer(core::parseMovie(in.videoText(menu.hoverId)), settings).renderFrame(0, bgra.data(), W * 4);
    }
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("no highlight picture");
    // Cairo asks for a flush before its pixels are written directly and for mark_dirty afterwards,
    // or the PNG could miss the changes.
    cairo_surface_flush(surface.get());
    uint8_t* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < W; ++x) {
            const uint8_t* px = &bgra[(size_t(y) * W + x) * 4];
            const int a = px[3];
            // Less than half covered counts as transparent, so soft edges turn hard. It also keeps
            // an alpha of 0 away from the divisions below.
            if (a < 128) {
                row[x] = 0;
                continue;
            }
            // Undoes the premultiplication to compare true colours: a stored 100 at alpha 200
            // becomes 127.
            const int r = px[2] * 255 / a, g = px[1] * 255 / a, b = px[0] * 255 / a;
            int best = 0;
            long bestDistance = -1;
            for (int i = 0; i < 3; ++i) {
                const uint32_t c = menu.rgbIndexMap[i];
                const long dr = r - int((c >> 16) & 0xff), dg = g - int((c >> 8) & 0xff), db = b - int(c & 0xff);
                const long distance = dr * dr + dg * dg + db * db;
                // The negative start lets the first colour in; on a tie the lower index stays.
                if (bestDistance < 0 || distance < bestDistance) best = i, bestDistance = distance;
            }
            const uint32_t c = menu.rgbIndexMap[best];
            const uint32_t alpha = c >> 24;
            // Cairo wants premultiplied colour: a channel of 255 at alpha 128 is stored as 128.
            auto pre = [&](int shift) { return (((c >> shift) & 0xff) * alpha / 255) << shift; };
            row[x] = alpha << 24 | pre(16) | pre(8) | pre(0);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    if (cairo_surface_write_to_png(surface.get(), png.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("the highlight picture could not be written: " + png);
}

// The spumux description of a menu's buttons over its highlight picture.
std::string spumuxXml(const Job& job, const Menu& menu, const std::string& png) {
    const int H = frameHeight(job);
    TiXmlDocument document;
    TiXmlElement* root = child(&document, "subpictures");
    root->SetAttribute("format", job.pal ? "PAL" : "NTSC");
    TiXmlElement* spu = child(child(root, "stream"), "spu");
    spu->SetAttribute("start", "00:00:00.00");
    spu->SetAttribute("force", "yes");
    // The same picture serves both states, so a button looks alike when it is selected and when it
    // is pressed.
    spu->SetAttribute("highlight", png.c_str());
    spu->SetAttribute("select", png.c_str());
    for (size_t i = 0; i < menu.buttons.size(); ++i) {
        const MenuButton& b = menu.buttons[i];
        // Inside the frame, at least a pixel wide; rows start and end on even lines (both fields).
        const int x0 = std::clamp(b.x, 0, 718), x1 = std::clamp(b.x + b.width, x0 + 1, 720);
        // A button at y 101 and 50 high covers rows 100 to 152. Capping y0 at H - 2 leaves room
        // for y0 + 2, so the bounds of the second clamp stay in order.
        const int y0 = std::clamp(b.y & ~1, 0, H - 2), y1 = std::clamp((b.y + b.height + 1) & ~1, y0 + 2, H);
        TiXmlElement* button = child(spu, "button");
        button->SetAttribute("name", buttonName(int(i) + 1).c_str());
        button->SetAttribute("x0", x0);
        button->SetAttribute("y0", y0);
        button->SetAttribute("x1", x1);
        button->SetAttribute("y1", y1);
        // A direction whose target is no button of this menu gets no attribute.
        const std::pair<const char*, const std::string*> moves[] = {{"up", &b.up}, {"down", &b.down}, {"left", &b.left}, {"right", &b.right}};
        for (const auto& [key, target] : moves)
            if (const int number = buttonNumber(menu, *target)) button->SetAttribute(key, buttonName(number).c_str());
    }
    return printed(document);
}

// A DVD tool started with an argument vector in the work folder, its messages in a log file; the run's abort
// reaches it. The tools' descriptions name the work files relative to that folder: the tools read their XML as
// UTF-8, and the folder's path may hold bytes that are not (the disc folder of a user's own name).
void runTool(const std::vector<std::string>& args, const fs::path& folder, const std::string& input,
             const std::string& output, const std::string& logPath, const Job& job, Reporter& report) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added, so the child is in the work folder before the
    // files are opened and the tool starts.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // Without an input the tool reads from /dev/null and cannot wait on the program's own standard
    // input.
    posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
    if (output.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Without an output file both channels share the log. With one, standard output is the
        // product itself and just the messages go to the log.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    std::string format = std::string("VIDEO_FORMAT=") + (job.pal ? "PAL" : "NTSC");
    std::vector<std::string> env{format};
    // An inherited VIDEO_FORMAT is left out, so that the job's own value is the one the tool
    // finds.
    for (char** e = environ; e && *e; ++e)
        if (std::string(*e).rfind("VIDEO_FORMAT=", 0) != 0) env.push_back(*e);
    std::vector<char*> envp;
    // These pointers lead into the strings of env, which must not change from here until the
    // spawn. The arguments are handled alike, through a copy, because argv takes writable text.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, copy[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno.
    if (spawned != 0) throw std::runtime_error(args[0] + " could not be started: " + std::string(std::strerror(spawned)));
    int status = 0;
    double fraction = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        try {
            report.kind(5, "main", 0, fraction);
        } catch (...) {
            // The child is ended and waited for before the exception goes on, so that no tool
            // keeps writing into a folder about to be removed and no zombie stays behind.
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
            throw;
        }
        // Not a measurement: the bar creeps up by a hundredth per tenth of a second and waits at
        // 0.99 after some ten seconds until the tool ends.
        fraction = std::min(0.99, fraction + 0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    report.kind(5, "main", 0, 1.0);
    // A tool killed by a signal counts as failed too. Its log becomes the text of the exception,
    // read now because the folder is about to go.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream log(logPath);
        std::stringstream messages;
        messages << log.rdbuf();
        throw std::runtime_error(args[0] + " failed:\n" + messages.str());
    }
}

}  // namespace

void author(const Job& job, const Inputs& in) {
    const fs::path temp(in.tempFolder);
    if (temp.empty() || !fs::is_directory(temp)) throw std::runtime_error("no temporary folder");
    const fs::path work = temp / "authoring";
    std::error_code ignored;
    // Removes the work folder on success and on exceptions alike, and swallows errors of its own,
    // since a destructor must not throw.
    struct Cleanup {
        fs::path work;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(work, e);
        }
    } cleanup{work};
    // Clears what an interrupted run may have left under the same name.
    fs::remove_all(work, ignored);
    fs::create_directories(work);
    Reporter report(in);
    // A broken button ends the run before anything is encoded.
    for (const Menu& menu : job.menus)
        for (const MenuButton& button : menu.buttons) buttonCommand(job, menu, button);
    const Clock::time_point started = Clock::now();
    std::vector<Stream> sources;
    // Clips come first and menus after them; the encoding loop tells the two apart by index alone.
    for (size_t i = 0; i < job.clips.size(); ++i) {
        const std::string& id = job.clips[i].id;
        sources.push_back({"movie" + std::to_string(i), in.videoText(id), in.audioText ? in.audioText(id) : std::string(),
                           job.clips[i].chapters, 0});
    }
    for (const Menu& menu : job.menus) {
        // A menu without a sound of its own takes the sound of its background.
        const std::string& sound = menu.audioId.empty() ? menu.videoId : menu.audioId;
        sources.push_back({menu.id, in.videoText(menu.videoId), in.audioText ? in.audioText(sound) : std::string(), {}, 1.0});
    }
    double total = 0;
    for (const Stream& source : sources) total += streamSeconds(source);
    double done = 0;
    std::vector<std::string> streams, menuStreams;
    for (size_t i = 0; i < sources.size(); ++i) {
        const bool menu = i >= job.clips.size();
        // Files are named by number, because ids may hold characters unfit for a path.
        const std::string name = menu ? "menu" + std::to_string(i - job.clips.size()) : "movie" + std::to_string(i);
        (menu ? menuStreams : streams).push_back((work / (name + ".mpg")).string());
        encodeStream(job, in, sources[i], (menu ? menuStreams : streams).back(), report, done, total, started);
    }
    report.kind(6);
    // The buttons and their highlight go into each menu's stream.
    for (size_t m = 0; m < job.menus.size(); ++m) {
        // A menu without buttons keeps its plain stream.
        if (job.menus[m].buttons.empty()) continue;
        const std::string name = "menu" + std::to_string(m), base = (work / name).string();
        writeHighlight(job, in, job.menus[m], base + ".png");
        // The temporary ofstream closes at the end of the statement, so the description is
        // complete on disk before spumux reads it. It names the picture without its folder, since
        // the tool runs there.
        std::ofstream(base + ".spumux.xml") << spumuxXml(job, job.menus[m], name + ".png");
        runTool({"spumux", "-m", "dvd", name + ".spumux.xml"}, work, menuStreams[m], base + "_buttons.mpg",
                base + ".spumux.log", job, report);
        // From here on the stream with the buttons takes the place of the plain one.
        menuStreams[m] = base + "_buttons.mpg";
    }
    // Works on a copy and strips the folders, for the tool sees the files from inside the work
    // folder.
    auto inWork = [&](std::vector<std::string> paths) {
        for (std::string& path : paths) path = fs::path(path).filename().string();
        return paths;
    };
    const fs::path xmlPath = work / "dvdauthor.xml";
    std::ofstream(xmlPath) << dvdauthorXml(job, "dvd", inWork(streams), inWork(menuStreams));
    runTool({"dvdauthor", "-x", "dvdauthor.xml"}, work, "", "", (work / "dvdauthor.log").string(), job, report);
    // The finished files must be moved out before cleanup removes the work folder. Both places lie
    // under the temporary folder; a file of the same name there is replaced.
    for (const auto& entry : fs::directory_iterator(work / "dvd" / "VIDEO_TS"))
        fs::rename(entry.path(), temp / entry.path().filename());
}

}  // namespace quillmere::dvd
