// Writes RGBA images as JNG files through libmng: colour and alpha both JPEG-compressed by libjpeg.
#pragma once

#include <cstdint>

#include "vesk/Stream.h"
#include "vesk/gui/PngLoader.h"
#include "vesk/gui/RGBAImage.h"

namespace vesk::gui::format::mng {

class CJNGSaver : public CObject {
public:
    // The user data libmng hands to the callbacks of one save.
    class CUserData : public CObject {
    public:
        explicit CUserData(IOutStream* stream) : m_stream(stream) {}
        IOutStream* getStream() const { return m_stream; }
        // The stream's own error, kept to be raised once libmng has returned.
        bool m_failed = false;

    private:
        IOutStream* m_stream;
    };

    CJNGSaver() = default;

    // Raises CMNGError when the picture cannot be written (the stream's failures included).
    void save(IImage& image, IOutStream& stream);

    int32_t getQuality() const { return m_quality; }

private:
    int32_t m_quality = 90;
};

}  // namespace vesk::gui::format::mng
