// The video source on one mutated clip: the bytes become a file the source opens, asked for a
// picture at the start, one later on and a short range. Every outcome is a picture or a med error.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "med/media/KMFVideo.h"
#include "quillmere/MovieDisc.h"

namespace med::fuzz {

class CClipDisplay final : public moviedisc::IDisplayInfo {
public:
    void release() override { delete this; }
    void addRef() override {}
    int32_t getWidth() override { return 720; }
    double getFrameRate() override { return 25; }
    double getAspectRatio() override { return 16.0 / 9; }
};

// The file is written to path (a folder of the caller's) and removed again.
inline void clipOne(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        return;
    }
    auto info = vesk::create<CMovieDiscHandlerMovieInfo>(
        "<media-info><decodeinfo-video licensefree=\"1\" decoder=\"ffmpeg05.decoder\" dll=\"tvl_ffmpeg05\"/>"
        "</media-info>",
        0, 0);
    auto display = vesk::create<CMovieDiscHandlerDisplaySystemInfo>(new CClipDisplay);
    {
        auto video = vesk::create<CKMFVideo>(nullptr, wxFileName(wxString::FromUTF8(path)), 2, info, display);
        for (double time : {0.0, 1.5}) {
            try {
                if (const wxImage* image = video->getBitmap(time)) (void)image->GetWidth();
            } catch (const CError&) {
            }
        }
        try {
            video->getBitmapRange(0, 0.5, nullptr);
        } catch (const CError&) {
        }
    }
    ::unlink(path.c_str());
}

}  // namespace med::fuzz
