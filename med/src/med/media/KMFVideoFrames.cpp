/*
 * Turns raw 32-bit frame packets into opaque wxImages and works out picture sizes. kmfFrameImage
 * checks a packet's numbers against its data block, copies the pixels, then scales and cuts them
 * to the display aspect. Nothing here keeps state, so the functions can be called in any order.
 */
#include "med/media/KMFVideoFrames.h"

#include <algorithm>
#include <cstring>

namespace med {

namespace {

double usableAspect(double aspect) { return aspect > 0 ? aspect : 1; }

int evenUp(int value) { return value % 2 ? value + 1 : value; }

}  // namespace

// The division is cut to a whole number before it is made even: class 2 at 4:3 gives 67.5, then
// 67, then 68.
wxSize kmfFrameSize(int sizeClass, int displayWidth, double displayAspect) {
    const double a = usableAspect(displayAspect);
    switch (sizeClass) {
        case 1: return wxSize(96, int(96 / a));
        case 2: return wxSize(90, evenUp(int(90 / a)));
        case 3: return wxSize(50, evenUp(int(50 / a)));
        default: return wxSize(displayWidth, evenUp(int(displayWidth / a)));
    }
}

wxImage kmfBlackImage(int width, int height) {
    wxImage image(std::max(width, 1), std::max(height, 1), true);
    image.InitAlpha();
    std::memset(image.GetAlpha(), 255, size_t(image.GetWidth()) * size_t(image.GetHeight()));
    return image;
}

std::optional<wxImage> kmfFrameImage(const SKMFFramePacket& packet, int displayWidth, double displayAspect) {
    const int64_t w = packet.width, h = packet.height, line = packet.lineDelta;
    // Checked before any byte is read: a packet must hold every row it claims.
    constexpr int64_t kMaxSide = 1 << 15;
    // A negative line step fails here too, so rows can only run forward in memory.
    if (!packet.data || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || line < 4 * w) return std::nullopt;
    int64_t last = 0;
    // The last row needs only its pixels, not its padding: 100 x 50 with a step of 512 needs 49 *
    // 512 + 400 = 25488 bytes.
    if (__builtin_mul_overflow(h - 1, line, &last) || __builtin_add_overflow(last, 4 * w, &last) ||
        uint64_t(last) > packet.size)
        return std::nullopt;

    wxImage frame(int(w), int(h), false);
    unsigned char* rgb = frame.GetData();
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* row = packet.data + y * line;
        for (int64_t x = 0; x < w; ++x, rgb += 3) {
            rgb[0] = row[4 * x + 2];
            rgb[1] = row[4 * x + 1];
            rgb[2] = row[4 * x];
        }
    }

    const int outWidth = std::max(1, std::min(int(w), displayWidth));
    const int outHeight = std::max(1, int(outWidth / usableAspect(displayAspect)));
    // A pixel aspect far outside any real one would only blow the picture up before it is cut.
    const double pixelAspect = std::clamp(usableAspect(packet.pixelAspect), 1.0 / 16, 16.0);
    const int scaledWidth = std::max(1, int(outWidth * pixelAspect));
    frame.Rescale(scaledWidth, outHeight, wxIMAGE_QUALITY_NORMAL);
    // Cuts or pads both sides evenly with black. For an output width of 400, pixel aspect 1.5
    // scales to 600 and loses 100 on each side; 0.5 scales to 200 and gains 100.
    frame.Resize(wxSize(outWidth, outHeight), wxPoint(-((scaledWidth - outWidth) / 2), 0), 0, 0, 0);
    frame.InitAlpha();
    std::memset(frame.GetAlpha(), 255, size_t(outWidth) * size_t(outHeight));
    return frame;
}

}  // namespace med
