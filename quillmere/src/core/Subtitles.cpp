/*
 * Turns subtitle files into timed text cues and draws one cue's text as a picture. Reading goes in
 * one pass: libavformat opens the file, a subtitle stream is picked, its packets are decoded one
 * by one, assText strips the ASS markup, and the cues are sorted by start time. A failure on the
 * way yields fewer cues or none, not an error. Drawing shares nothing with reading and runs under
 * one process-wide mutex, so callers on several threads take turns.
 */
#include "Subtitles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <pango/pangocairo.h>

#include <algorithm>
#include <mutex>

namespace quillmere::core {

namespace {

// The text of an ASS dialogue line ("ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text")
// without its override blocks; \N and \n are line breaks.
std::string assText(const std::string& line) {
    // The text may hold commas of its own, so just the first eight are skipped:
    // "0,0,Default,,0,0,0,,Well, yes" gives "Well, yes". A line with fewer than eight is kept
    // whole.
    size_t at = 0;
    for (int commas = 0; commas < 8 && at != std::string::npos; ++commas) {
        at = line.find(',', at);
        if (at != std::string::npos) ++at;
    }
    const std::string raw = at == std::string::npos ? line : line.substr(at);
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '{') {
            const size_t close = raw.find('}', i);
            // An override block that is not closed swallows the rest of the line.
            if (close == std::string::npos) break;
            i = close;
        } else if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == 'N' || raw[i + 1] == 'n')) {
            out += '\n';
            ++i;
        } else if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'h') {
            out += ' ';
            ++i;
        } else {
            out += raw[i];
        }
    }
    return out;
}

std::mutex g_drawMutex;

}  // namespace

std::vector<Cue> readSubtitleFile(const std::string& path) {
    std::vector<Cue> cues;
    AVFormatContext* format = nullptr;
    if (path.empty() || avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return cues;
    // A negative stream leaves codec and decoder null, so the decoding is skipped and control
    // falls through to the two frees, which accept null.
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
                           ? av_find_best_stream(format, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0)
                           : -1;
    const AVCodec* codec = stream >= 0 ? avcodec_find_decoder(format->streams[stream]->codecpar->codec_id) : nullptr;
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (decoder && avcodec_parameters_to_context(decoder, format->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0) {
        decoder->pkt_timebase = format->streams[stream]->time_base;
        const double base = av_q2d(format->streams[stream]->time_base);
        AVPacket* packet = av_packet_alloc();
        // A runaway file stops at a sane number of lines.
        while (packet && cues.size() < 100000 && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && packet->pts != AV_NOPTS_VALUE) {
                AVSubtitle subtitle{};
                int got = 0;
                if (avcodec_decode_subtitle2(decoder, &subtitle, &got, packet) >= 0 && got) {
                    Cue cue;
                    // The times come from the packet: with a time base of 1/1000, pts 1500 and
                    // duration 2000 give a cue from 1.5 to 3.5 seconds.
                    cue.start = double(packet->pts) * base;
                    cue.end = cue.start + double(std::max<int64_t>(packet->duration, 0)) * base;
                    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
                        const AVSubtitleRect* rect = subtitle.rects[i];
                        // Bitmap subtitles carry neither ass nor text; their cue stays empty and
                        // is dropped below, as is one without a duration.
                        if (rect->ass) cue.text += (cue.text.empty() ? "" : "\n") + assText(rect->ass);
                        else if (rect->text) cue.text += (cue.text.empty() ? "" : "\n") + std::string(rect->text);
                    }
                    if (!cue.text.empty() && cue.end > cue.start) cues.push_back(std::move(cue));
                    avsubtitle_free(&subtitle);
                }
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    // Stable, so that cues starting together keep their order in the file.
    std::stable_sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return a.start < b.start; });
    return cues;
}

std::shared_ptr<const Picture> drawSubtitle(const std::string& text, int width, int height) {
    auto picture = std::make_shared<Picture>();
    picture->width = width, picture->height = height;
    picture->pixels.assign(size_t(width) * height * 4, 0);
    if (text.empty() || width <= 0 || height <= 0) return picture;
    std::lock_guard lock(g_drawMutex);
    // Cairo draws straight into the picture's own pixels, so the surface must be flushed and gone
    // before the picture is handed out.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(picture->pixels.data(), CAIRO_FORMAT_ARGB32, width,
                                                                   height, width * 4);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans Bold");
    // A sixteenth of the frame height, 45 pixels at 720, but at least 8.
    pango_font_description_set_absolute_size(font, std::max(8.0, height / 16.0) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_width(layout, int(width * 0.9) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // Invalid UTF-8 would be refused whole; pango_layout_set_text needs valid text.
    const char* end = nullptr;
    // On invalid input end points at the first bad byte, so the valid text before it is still
    // drawn.
    const std::string valid = g_utf8_validate(text.c_str(), gssize(text.size()), &end) ? text : std::string(text.c_str(), end);
    pango_layout_set_text(layout, valid.c_str(), -1);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    // Measured from the bottom, so more lines grow upwards: at height 720 a text 54 high starts at
    // 720 - 54 - 43.2 = 622.8.
    const double x = width * 0.05, y = height - h - height * 0.06;
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout);
    cairo_set_line_width(cr, std::max(2.0, height / 180.0));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
    // The stroke is centred on the glyph edge and the white fill then covers its inner half: 4
    // pixels at height 720 leave 2 showing. Filling first would thin the letters.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return picture;
}

}  // namespace quillmere::core
