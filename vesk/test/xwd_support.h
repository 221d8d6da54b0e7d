// Screenshots of the X display through xwd, read into rows of 0x00RRGGBB pixels.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vesk::test {

struct CScreenshot {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top first
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// One X window of $DISPLAY (0: the root window); empty when xwd is missing or fails. A window is read
// on its own: xwd's merging of windows of several visuals into the root's image shifts their bytes.
inline CScreenshot takeScreenshot(unsigned long windowId = 0) {
    CScreenshot shot;
    const std::string command = windowId ? "xwd -silent -id " + std::to_string(windowId) + " 2>/dev/null"
                                         : std::string("xwd -root -silent 2>/dev/null");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return shot;
    std::string data;
    char buffer[65536];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) data.append(buffer, n);
    pclose(pipe);
    if (data.size() < 100) return shot;
    auto be32 = [&](size_t offset) {
        const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + offset;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    const uint32_t headerSize = be32(0), width = be32(16), height = be32(20), byteOrder = be32(28);
    const uint32_t bitsPerPixel = be32(44), bytesPerLine = be32(48), colours = be32(76);
    const uint32_t redMask = be32(56), greenMask = be32(60), blueMask = be32(64);
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    // Some servers report the depth here; the line length tells the real step.
    const uint32_t step = width > 0 ? bytesPerLine / width : 0;
    (void)bitsPerPixel;
    if ((step != 3 && step != 4) || data.size() < start + size_t(bytesPerLine) * height) return shot;
    auto shiftOf = [](uint32_t mask) {
        int s = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++s;
        return s;
    };
    const int rs = shiftOf(redMask), gs = shiftOf(greenMask), bs = shiftOf(blueMask);
    shot.width = int32_t(width);
    shot.height = int32_t(height);
    shot.pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(data.data()) + start + size_t(y) * bytesPerLine;
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + size_t(x) * step;
            uint32_t v = 0;
            for (uint32_t i = 0; i < step; ++i) v |= uint32_t(p[byteOrder == 0 ? i : step - 1 - i]) << (8 * i);
            shot.pixels[size_t(y) * width + x] = (((v & redMask) >> rs) & 0xFF) << 16 |
                                                 (((v & greenMask) >> gs) & 0xFF) << 8 | (((v & blueMask) >> bs) & 0xFF);
        }
    }
    return shot;
}

}  // namespace vesk::test
