// The plug-in of the FFmpeg module: video, audio and still-picture sources over libavformat.
#include "FFmpegSource.h"
#include "kmf2/modules/DecodingPlugin.h"

namespace kmf2::ffmpeg {

namespace {

const char* const kVideoExtensions[] = {"avi", "mp4", "m4v", "mov", "qt", "mkv", "webm", "mpg", "mpeg", "m2v",
                                        "vob", "ts", "m2ts", "mts", "mod", "tod", "wmv", "asf", "flv", "3gp",
                                        "3g2", "ogv", "dv", "mxf", "mjpg", "mjpeg"};
// MPEG audio files are left to the MPEG audio module.
const char* const kAudioExtensions[] = {"wav", "aac", "m4a", "ac3", "eac3", "flac", "ogg", "oga", "opus", "wma",
                                        "mka", "aif", "aiff", "caf", "amr"};
const char* const kPictureExtensions[] = {"bmp", "jpg", "jpeg", "png", "tif", "tiff"};

class CFFmpegPlugin : public modules::CDecodingPlugin {
public:
    using CDecodingPlugin::CDecodingPlugin;

    vesk::String getPluginName() override { return vesk::String(u"kmf2_ffmpeg"); }
    int32_t getValidTypes() override {
        return common::kTypeVideoSource | common::kTypeAudioSource | common::kTypePictureSource;
    }

    vesk::P<common::IPluginExtensions> getValidExtensions(int32_t types) override {
        vesk::P<common::CPluginExtensions> list = vesk::create<common::CPluginExtensions>();
        auto add = [&](auto& names) {
            for (const char* name : names) list->addExtension(vesk::String(name));
        };
        if (types & (common::kTypeVideoSource | common::kTypeAudioSource)) add(kVideoExtensions);
        if (types & common::kTypeAudioSource) add(kAudioExtensions);
        if (types & common::kTypePictureSource) add(kPictureExtensions);
        return list;
    }

    vesk::P<common::ISource> tryCreateSource(const vesk::IURI* uri, int32_t types, bool dontCloseAfterTesting,
                                             const SSourceParams* params) override {
        const int32_t supported = getValidTypes();
        if (!uri || !(types & supported) || (types & ~supported)) return nullptr;
        common::SSourceParams record;
        if (params) record = *params;
        return tested(vesk::create<CFFmpegSource>(m_context.get(), uri, types, record), dontCloseAfterTesting);
    }
};

}  // namespace

}  // namespace kmf2::ffmpeg

extern "C" __attribute__((visibility("default"))) kmf2::common::IKMFPlugin* kmf2_pluginCreate(
    kmf2::common::IKMFContext* context) {
    try {
        av_log_set_level(AV_LOG_ERROR);
        return new kmf2::ffmpeg::CFFmpegPlugin(context);
    } catch (...) {
        return nullptr;
    }
}
