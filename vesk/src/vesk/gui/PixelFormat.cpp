/*
 * Stores a pixel format as one total and a bit count and shift for each of four channels, and
 * supplies the shared formats. Copying and comparing go through the interface's getters, so they
 * work with other implementations of IRGBAPixelFormat too.
 */
#include "vesk/gui/PixelFormat.h"

#include <string>

namespace vesk::gui {

CRGBAPixelFormat::CRGBAPixelFormat() = default;

CRGBAPixelFormat::CRGBAPixelFormat(int bitsPerPixel, int redBits, int redShift, int greenBits, int greenShift,
                                   int blueBits, int blueShift, int alphaBits, int alphaShift)
    : m_bpp(bitsPerPixel),
      m_bits{redBits, greenBits, blueBits, alphaBits},
      m_shift{redShift, greenShift, blueShift, alphaShift} {}

CRGBAPixelFormat::CRGBAPixelFormat(const IRGBAPixelFormat& other) { copyFrom(other); }

// The most derived class has to initialise the virtual bases itself, hence the list; the nine
// values then come from copyFrom.
CRGBAPixelFormat::CRGBAPixelFormat(const CRGBAPixelFormat& other)
    : IBase(other), IPixelFormat(other), IRGBAPixelFormat(other), CObject(other) {
    copyFrom(other);
}

CRGBAPixelFormat& CRGBAPixelFormat::operator=(const CRGBAPixelFormat& other) {
    copyFrom(other);
    return *this;
}

void CRGBAPixelFormat::copyFrom(const IRGBAPixelFormat& other) {
    m_bpp = other.getBitsPerPixel();
    for (int c = 0; c < 4; ++c) {
        m_bits[c] = other.getChannelBits(c);
        m_shift[c] = other.getChannelShift(c);
    }
}

// Null and objects that are no RGBA format compare unequal. Shifts count even for a channel with 0
// bits, so two formats without alpha can still differ.
bool CRGBAPixelFormat::equals(const IBase* other) const {
    const IRGBAPixelFormat* format = dynamicCast<IRGBAPixelFormat>(other);
    if (!format) return false;
    if (format->getBitsPerPixel() != m_bpp) return false;
    for (int c = 0; c < 4; ++c)
        if (format->getChannelBits(c) != m_bits[c] || format->getChannelShift(c) != m_shift[c]) return false;
    return true;
}

String CRGBAPixelFormat::toString() const {
    auto n = [](int v) { return std::to_string(v); };
    std::string text = "RGBA pixel format (bpp: " + n(m_bpp) + ", r: " + n(m_bits[kRed]) + " bits at " +
                       n(m_shift[kRed]) + ", g:" + n(m_bits[kGreen]) + " bits at " + n(m_shift[kGreen]) +
                       ", b:" + n(m_bits[kBlue]) + " bits at " + n(m_shift[kBlue]) + ", a:" + n(m_bits[kAlpha]) +
                       " bits at " + n(m_shift[kAlpha]) + ")";
    return String::fromStdString(text);
}

// Never released: the objects live until the process ends and keep their first reference.
const CRGBAPixelFormat& formatBGRA32() {
    // Shifts count from the lowest bit of a little-endian value: the bytes 33 22 11 FF in memory
    // read as 0xFF112233, and red, at shift 16, is 0x11.
    static CRGBAPixelFormat* format = new CRGBAPixelFormat(32, 8, 16, 8, 8, 8, 0, 8, 24);
    return *format;
}

const CRGBAPixelFormat& formatRGBA32() {
    static CRGBAPixelFormat* format = new CRGBAPixelFormat(32, 8, 0, 8, 8, 8, 16, 8, 24);
    return *format;
}

const CRGBAPixelFormat& formatBGRX32() {
    // Same places as formatBGRA32, but 0 alpha bits mark the top byte as unused.
    static CRGBAPixelFormat* format = new CRGBAPixelFormat(32, 8, 16, 8, 8, 8, 0, 0, 24);
    return *format;
}

const CRGBAPixelFormat& formatRGB24() {
    static CRGBAPixelFormat* format = new CRGBAPixelFormat(24, 8, 0, 8, 8, 8, 16, 0, 0);
    return *format;
}

}  // namespace vesk::gui
