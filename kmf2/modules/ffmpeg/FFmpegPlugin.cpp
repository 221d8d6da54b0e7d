// The plug-in of the FFmpeg module: video, audio and still-picture sources over libavformat.
#include "FFmpegFormat.h"
#include "FFmpegSource.h"
#include "kmf2/modules/DecodingPlugin.h"

#include <algorithm>
#include <cstring>

namespace kmf2::ffmpeg {

namespace {

// The source lists only feed getValidExtensions(). tryCreateSource() doesn't check the extension,
// so a file with another name can still be tried.
const char* const kVideoExtensions[] = {"avi", "mp4", "m4v", "mov", "qt", "mkv", "webm", "mpg", "mpeg", "m2v",
                                        "vob", "ts", "m2ts", "mts", "mod", "tod", "wmv", "asf", "flv", "3gp",
                                        "3g2", "ogv", "dv", "mxf", "mjpg", "mjpeg"};
// MPEG audio files are left to the MPEG audio module. Raw DTS and TrueHD come as discs' music is ripped.
const char* const kAudioExtensions[] = {"wav", "aac", "m4a", "ac3", "eac3", "flac", "ogg", "oga", "opus", "wma",
                                        "mka", "aif", "aiff", "caf", "amr", "dts", "dtshd", "thd", "mlp"};
const char* const kPictureExtensions[] = {"bmp", "jpg", "jpeg", "png", "tif", "tiff"};

// Sources are probed by opening them, while formats and muxers are chosen by extension alone. The
// try methods below answer null for a request they don't take.
class CFFmpegPlugin : public modules::CDecodingPlugin {
public:
    using CDecodingPlugin::CDecodingPlugin;

    vesk::String getPluginName() override { return vesk::String(u"kmf2_ffmpeg"); }
    int32_t getValidTypes() override {
        // tryCreateSource() checks requests against this mask, so a new kind of source has to be
        // added here as well.
        return common::kTypeVideoSource | common::kTypeAudioSource | common::kTypePictureSource |
               common::kTypeVideoFormat | common::kTypeAudioFormat | common::kTypeMuxer;
    }

    vesk::P<common::IPluginExtensions> getValidExtensions(int32_t types) override {
        vesk::P<common::CPluginExtensions> list = vesk::create<common::CPluginExtensions>();
        auto add = [&](auto& names) {
            for (const char* name : names) list->addExtension(vesk::String(name));
        };
        // Video containers are listed for an audio request too, since their sound can be read
        // without the pictures.
        if (types & (common::kTypeVideoSource | common::kTypeAudioSource)) add(kVideoExtensions);
        if (types & common::kTypeAudioSource) add(kAudioExtensions);
        if (types & common::kTypePictureSource) add(kPictureExtensions);
        if (types & common::kTypeVideoFormat) add(videoFormatExtensions());
        if (types & common::kTypeAudioFormat) add(audioFormatExtensions());
        if (types & common::kTypeMuxer) add(muxerExtensions());
        return list;
    }

    vesk::P<common::ISource> tryCreateSource(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                             const SSourceParams* params) override {
        const int32_t supported = getValidTypes();
        // At least one supported bit must be set and no other: a single bit outside
        // getValidTypes() turns the whole request down.
        if (!uri || !(types & supported) || (types & ~supported)) return nullptr;
        common::SSourceParams record;
        if (params) record = *params;
        return tested(vesk::create<CFFmpegSource>(m_context.get(), uri, types, record), dontCloseAfterTesting, record);
    }

    // Formats open on their first write, so a test leaves no file behind.
    vesk::P<common::IFormat> tryCreateFormat(const vesk::IURI* uri, int32_t types, bool,
                                             const SFormatParams* params) override {
        if (!uri) return nullptr;
        common::SFormatParams record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        // The caller's record may be shorter or longer than this one. Only the part both have is
        // copied, and the zeros set above stand for any fields the caller's record lacks.
        if (params && params->nSize > 0)
            std::memcpy(static_cast<void*>(&record), params, std::min<size_t>(size_t(params->nSize), sizeof record));
        record.nSize = int32_t(sizeof record);
        std::string extension = uri->getExtension().toStdString();
        if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
        // The cast matters: std::tolower is undefined for negative values, which a plain char can
        // hold for non-ASCII bytes. With the dot removed above, ".MP4" ends up as "mp4".
        for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
        if ((types & common::kTypeVideoFormat) && isVideoFormatExtension(extension)) {
            // The first two words are the picture's sides, each from 2 to kMaxPictureSide; words 6
            // and 7 must be positive. Anything else gives null before a format object exists.
            if (record.videoWords[0] < 2 || record.videoWords[1] < 2 || record.videoWords[0] > common::kMaxPictureSide ||
                record.videoWords[1] > common::kMaxPictureSide || record.videoWords[6] <= 0 || record.videoWords[7] <= 0)
                return nullptr;
            return vesk::create<CFFmpegVideoFormat>(uri, extension, record);
        }
        if ((types & common::kTypeAudioFormat) && isAudioFormatExtension(extension)) {
            // The limits are inclusive: 8000 to 192000 Hz and 1 to 8 channels.
            if (record.nSampleRate < 8000 || record.nSampleRate > 192000 || record.nChannels < 1 || record.nChannels > 8)
                return nullptr;
            return vesk::create<CFFmpegAudioFormat>(uri, extension, record);
        }
        return nullptr;
    }

    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI* uri, const SMuxerParams*) override {
        if (!uri) return nullptr;
        std::string extension = uri->getExtension().toStdString();
        if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
        for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
        // The comparison is exact, so it relies on the lower-casing above and on muxerExtensions()
        // holding lower-case names without a dot.
        for (const char* known : muxerExtensions())
            if (extension == known) return vesk::P<vesk::IBase>(vesk::create<CFFmpegMuxer>(uri));
        return nullptr;
    }
};

}  // namespace

}  // namespace kmf2::ffmpeg

// The C linkage keeps the exported name unmangled, so it can be looked up by name.
extern "C" __attribute__((visibility("default"))) kmf2::common::IKMFPlugin* kmf2_pluginCreate(
    kmf2::common::IKMFContext* context) {
    try {
        // The log level is global to libavutil, so it affects every user of the library in this
        // process.
        av_log_set_level(AV_LOG_ERROR);
        return new kmf2::ffmpeg::CFFmpegPlugin(context);
    } catch (...) {
        // No exception may leave through the C interface; a failed construction shows as null.
        return nullptr;
    }
}
