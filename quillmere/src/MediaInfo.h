// What a media file holds, for the editor: sizes, durations and the decoders that play it.
#pragma once

#include <atomic>
#include <functional>

#include <string>
#include <vector>

#include "EngineObject.h"
#include "quillmere/MovieDisc.h"

namespace quillmere {

class CMediaInfo final : public CountedObject<moviedisc::IMediaInfo> {
public:
    CMediaInfo(std::string xml, std::vector<uint8_t> preview, int width, int height)
        : m_xml(std::move(xml)), m_preview(std::move(preview)), m_width(width), m_height(height) {}

    const uint8_t* getPreviewBitmap(int32_t* width, int32_t* height) override;
    const char* getXML() override { return m_xml.c_str(); }

private:
    const std::string m_xml;
    const std::vector<uint8_t> m_preview;
    const int m_width, m_height;
};

// The decoder node class and module the editor's video source wires for files libavformat reads.
constexpr const char* kDecoderClass = "ffmpeg05.decoder";
constexpr const char* kDecoderModule = "tvl_ffmpeg05";

// Raises std::runtime_error with the reason when the file holds no audio or video.
moviedisc::IMediaInfo* readMediaInfo(const moviedisc::MediaInfoRequest& request);

// The volume factor that brings the file to the encoder normaliser's 89 dB reference.
double analyseLoudness(const std::string& path);
// The same for any stereo float sound, read a second at a time until read answers false. Raises
// std::runtime_error when there is none or when stop is set.
double analyseSound(const std::function<bool(int64_t, int, float*)>& read, int rate, const std::atomic<bool>* stop);

}  // namespace quillmere
