// kmf2_m2ts: the Blu-ray clip's MPEG-2 video format "ts" and our BDAV muxer for ".m2ts" files.
#include <cstring>
#include <filesystem>

#include "../ffmpeg/FFmpegFormat.h"
#include "BdavMuxer.h"
#include "kmf2/common/KMFError.h"
#include "kmf2/common/Muxer.h"
#include "kmf2/common/PluginModule.h"
#include "kmf2/modules/EncodingPlugin.h"

namespace kmf2::m2ts {

namespace {

// Collects its two inputs in the order addInput receives them: run takes the first as the video
// and the second as the sound, so a caller that swaps them hands the WAV file to the video reader.
class CBdavMuxer : public vesk::CObject, public virtual common::IMuxer {
public:
    explicit CBdavMuxer(const vesk::IURI* uri)
        : m_uri(uri->clone()), m_output(vesk::pathBytesFromURI(uri)) {}

    // A null address is skipped without an error here; the count check in run then reports the
    // gap.
    void addInput(const vesk::IURI* uri) override {
        if (uri) m_inputs.push_back(vesk::pathBytesFromURI(uri));
    }

    // Answers false when the listener stopped the run and raises CKMFError when muxing failed. The
    // count is checked before the try block, so a wrong number of inputs leaves a file already at
    // the output path alone.
    bool run(common::IMuxerProgressListener* listener) override {
        if (m_inputs.size() != 2) throw common::CKMFError(vesk::String(u"m2ts muxer: needs a video and a sound file"));
        // H.264 clips keep FFmpeg's transport stream muxer; ours is for the MPEG-2 clips of the discs.
        const std::string video = std::filesystem::path(m_inputs[0]).extension().string();
        // The first input's extension alone picks the muxer. This branch returns ahead of the try
        // block, so the removal of the output and the .metadata file below do not apply to it.
        if (video == ".264" || video == ".h264") {
            vesk::P<ffmpeg::CFFmpegMuxer> ffmpegMuxer = vesk::create<ffmpeg::CFFmpegMuxer>(m_uri.get());
            for (const std::string& input : m_inputs)
                ffmpegMuxer->addInput(vesk::uriFromPath(vesk::String::fromStdString(input)).get());
            return ffmpegMuxer->run(listener);
        }
        try {
            // Without a listener the lambda answers true each time, because muxBdav reads false as
            // a request to stop.
            SBdavResult result = muxBdav(m_inputs[0], m_inputs[1], m_output,
                                         [listener](double seconds) { return !listener || listener->progress(seconds); });
            // A stop is no error: it skips the metadata and does not pass through the catch block,
            // so nothing is removed here.
            if (!result.finished) return false;
            // For clip.m2ts the metadata goes to clip.m2ts.metadata. The throw lands in the catch
            // below, so a stream without its metadata is removed as well.
            if (!result.metadata.write(m_output + ".metadata"))
                throw std::runtime_error("m2ts muxer: cannot write " + m_output + ".metadata");
            return true;
        } catch (const std::exception& e) {
            // The error_code form of remove does not throw for a file that is missing or locked,
            // so the caller still gets the message of the first error.
            std::error_code ignored;
            std::filesystem::remove(m_output, ignored);
            throw common::CKMFError(vesk::String::fromStdString(e.what()));
        }
    }

private:
    vesk::P<vesk::IURI> m_uri;
    std::string m_output;
    std::vector<std::string> m_inputs;
};

class CM2tsPlugin : public vesk::CObject, public virtual common::IKMFPlugin {
public:
    vesk::String getPluginName() override { return vesk::String(u"kmf2_m2ts"); }
    int32_t getValidTypes() override { return common::kTypeVideoFormat | common::kTypeMuxer; }
    vesk::P<common::IPluginExtensions> getValidExtensions(int32_t types) override {
        vesk::P<common::CPluginExtensions> list = vesk::create<common::CPluginExtensions>();
        if (types & common::kTypeVideoFormat) list->addExtension(vesk::String(u"ts"));
        if (types & common::kTypeMuxer) list->addExtension(vesk::String(u"m2ts"));
        return list;
    }
    vesk::P<common::ISource> tryCreateSource(const vesk::IURI*, int32_t, bool, const SSourceParams*) override {
        return nullptr;
    }
    vesk::P<common::IFormat> tryCreateFormat(const vesk::IURI* uri, int32_t types, bool,
                                             const SFormatParams* params) override {
        if (!uri || !(types & common::kTypeVideoFormat) || modules::lowerExtension(uri) != "ts") return nullptr;
        common::SFormatParams record = modules::copiedRecord(params);
        // Words 0 and 1 must lie between 2 and kMaxPictureSide, words 6 and 7 above zero. Anything
        // else is answered with nullptr before a format object exists.
        if (record.videoWords[0] < 2 || record.videoWords[1] < 2 || record.videoWords[0] > common::kMaxPictureSide ||
            record.videoWords[1] > common::kMaxPictureSide || record.videoWords[6] <= 0 || record.videoWords[7] <= 0)
            return nullptr;
        return vesk::create<ffmpeg::CFFmpegVideoFormat>(uri, "ts", record);
    }
    // Only the output's extension is judged here; the inputs arrive later through addInput and are
    // checked in run.
    vesk::P<vesk::IBase> tryCreateMuxer(const vesk::IURI* uri, const SMuxerParams*) override {
        if (!uri || modules::lowerExtension(uri) != "m2ts") return nullptr;
        return vesk::P<vesk::IBase>(vesk::create<CBdavMuxer>(uri));
    }
};

}  // namespace

}  // namespace kmf2::m2ts

extern "C" __attribute__((visibility("default"))) kmf2::common::IKMFPlugin* kmf2_pluginCreate(
    kmf2::common::IKMFContext*) {
    // No exception may cross the C entry point, so a failed construction becomes a null plug-in.
    try {
        return new kmf2::m2ts::CM2tsPlugin();
    } catch (...) {
        return nullptr;
    }
}
