// The editor's binding of the disc engine: codec masks, display-system information, the media
// information of files and the loudness analysis of audio files.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/arrstr.h>
#include <wx/image.h>
#include <wx/string.h>

#include "vesk/DynamicLibrary.h"
#include "vesk/Object.h"
#include "wxutil/EditorError.h"

namespace moviedisc {
class IDisplayInfo;
class IDecoderProgress;
}  // namespace moviedisc

namespace med {

// Raises the disc engine's error family with the engine's code and text.
[[noreturn]] void throwMovieDiscError(int32_t code, const wxString& text);

class CMovieDiscHandlerDisplaySystemInfo : public vesk::CObject {
public:
    explicit CMovieDiscHandlerDisplaySystemInfo(moviedisc::IDisplayInfo* info) : m_info(info) {}
    ~CMovieDiscHandlerDisplaySystemInfo() override;
    int getWidth() const;
    double getAspectRatio() const;
    double getSecondsPerFrame() const;

private:
    moviedisc::IDisplayInfo* m_info;
};

class CMovieDiscHandlerMovieInfo : public vesk::CObject {
public:
    // Fields from the engine's media-info text; an empty or unreadable text leaves the defaults.
    // Without a video size the asked preview size stands.
    CMovieDiscHandlerMovieInfo(const wxString& xml, int previewWidth, int previewHeight);

    double getDuration() const { return m_videoDuration > 0 ? m_videoDuration : m_audioDuration; }
    double getVideoDuration() const { return m_videoDuration; }
    double getAudioDuration() const { return m_audioDuration; }
    // Frames per second of the video; 0 when the engine did not say.
    double getFrameRate() const { return m_frameRate; }
    wxSize getSize() const { return wxSize(m_width, m_height); }
    wxSize getDecodedSize() const { return wxSize(m_decodedWidth, m_decodedHeight); }
    const wxString& getAspectText() const { return m_aspect; }
    const wxString& getVideoDecoder() const { return m_videoDecoder; }
    const wxString& getVideoDecoderDll() const { return m_videoModule; }
    const wxString& getAudioDecoder() const { return m_audioDecoder; }
    const wxString& getAudioDecoderDll() const { return m_audioModule; }
    bool isVideoDecoderLicenseFree() const { return m_videoFree; }
    bool isAudioDecoderLicenseFree() const { return m_audioFree; }
    bool isDmoUsed() const { return m_dmoUsed; }
    bool isSeekSupported() const { return m_seek; }
    // The engine's B, G, R, X rows (top first, width x height) into the preview, a black image of the
    // information's size: only what both hold is copied; sizes outside 0 to 16384 give black.
    void setPreview(const uint8_t* bgrx, int width, int height);
    const wxImage& getPreview() const { return m_preview; }

private:
    int m_width = 0, m_height = 0, m_decodedWidth = 0, m_decodedHeight = 0;
    double m_audioDuration = 0, m_videoDuration = 0, m_frameRate = 0;
    bool m_videoFree = false, m_audioFree = false, m_dmoUsed = false, m_seek = false;
    wxString m_videoDecoder, m_videoModule, m_audioDecoder, m_audioModule, m_aspect;
    wxImage m_preview;
};

class CMovieDiscHandler : public vesk::CObject {
public:
    // Loads the engine ("lib<module>.so" beside the program, or a path) and gives it the codec masks.
    // CError kind 9 "Could not load %s" when it cannot be loaded.
    CMovieDiscHandler(uint64_t decoderMask, uint64_t encoderMask, const wxString& module = "quillmere");
    ~CMovieDiscHandler() override;
    uint64_t getDecoderMask() const { return m_decoderMask; }
    uint64_t getEncoderMask() const { return m_encoderMask; }

    bool checkGraphicsAdapter();
    void setGraphicsAdapter(int adapter);
    void setFocusWindow(void* window);
    wxString getGraphicsInfo();
    wxString getDecodeInfoStoreXMLDebugInfo();
    // Kind 0 audio, 1 video, 2 image; any other kind gives none.
    static void getSupportedExtensions(int kind, wxArrayString& extensions);

    // Of the application's norm (1 PAL, 2 NTSC) and aspect mode (1 16:9, 2 4:3); raises
    // CMovieDiscError when the engine has none.
    vesk::P<CMovieDiscHandlerDisplaySystemInfo> queryDisplayInfo() const;
    // Flag 1: null unless the video decoder is licence-free; flag 2 the same for audio.
    vesk::P<CMovieDiscHandlerMovieInfo> readMediaInfoEx(const char* utf8Uri, int previewWidth, int previewHeight,
                                                        double time, int flags,
                                                        moviedisc::IDecoderProgress* progress) const;
    double NormalizeAnalyze(const char* utf8Uri) const;

    // Null when the flags ask for a licence-free decoder the information lacks.
    static vesk::P<CMovieDiscHandlerMovieInfo> acceptable(const vesk::P<CMovieDiscHandlerMovieInfo>& info, int flags);

private:
    // CError kind 9 "Could not find function in dll: Functionname: %s" when the engine lacks it.
    void* require(const char* name) const;
    template <class F>
    F entry(const char* name) const {
        return reinterpret_cast<F>(require(name));
    }

    vesk::P<vesk::IDynamicLibrary> m_library;
    uint64_t m_decoderMask;
    uint64_t m_encoderMask;
};

}  // namespace med
