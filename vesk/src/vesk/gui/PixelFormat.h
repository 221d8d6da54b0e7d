// Pixel formats: where the red, green, blue and alpha bits of a pixel lie.
#pragma once

#include <cstdint>

#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk::gui {

// Channel numbers.
enum : int { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3 };

class IPixelFormat : public virtual IBase {
public:
    virtual int getBitsPerPixel() const = 0;
};

// A pixel is an unsigned little-endian integer of (bits per pixel + 7) / 8 bytes; channel c is
// (value >> shift(c)) & ((1 << bits(c)) - 1). Alpha is never premultiplied into the colours.
class IRGBAPixelFormat : public virtual IPixelFormat {
public:
    virtual int getRedBits() const = 0;
    virtual int getGreenBits() const = 0;
    virtual int getBlueBits() const = 0;
    virtual int getAlphaBits() const = 0;
    virtual int getRedShift() const = 0;
    virtual int getGreenShift() const = 0;
    virtual int getBlueShift() const = 0;
    virtual int getAlphaShift() const = 0;
    // 0 bits means the channel is absent.
    virtual int getChannelBits(int channel) const = 0;
    virtual int getChannelShift(int channel) const = 0;
};

// Often made on the stack for one call and passed by reference.
class CRGBAPixelFormat : public CObject, public virtual IRGBAPixelFormat {
public:
    CRGBAPixelFormat();
    CRGBAPixelFormat(int bitsPerPixel, int redBits, int redShift, int greenBits, int greenShift, int blueBits,
                     int blueShift, int alphaBits, int alphaShift);
    explicit CRGBAPixelFormat(const IRGBAPixelFormat& other);
    CRGBAPixelFormat(const CRGBAPixelFormat& other);
    CRGBAPixelFormat& operator=(const CRGBAPixelFormat& other);

    void copyFrom(const IRGBAPixelFormat& other);
    // True for an RGBA pixel format with the same nine values.
    bool equals(const IBase* other) const;

    int getBitsPerPixel() const final { return m_bpp; }
    int getRedBits() const final { return m_bits[kRed]; }
    int getGreenBits() const final { return m_bits[kGreen]; }
    int getBlueBits() const final { return m_bits[kBlue]; }
    int getAlphaBits() const final { return m_bits[kAlpha]; }
    int getRedShift() const final { return m_shift[kRed]; }
    int getGreenShift() const final { return m_shift[kGreen]; }
    int getBlueShift() const final { return m_shift[kBlue]; }
    int getAlphaShift() const final { return m_shift[kAlpha]; }
    // Channels outside 0..3 read as absent.
    int getChannelBits(int channel) const final { return channel >= 0 && channel < 4 ? m_bits[channel] : 0; }
    int getChannelShift(int channel) const final { return channel >= 0 && channel < 4 ? m_shift[channel] : 0; }
    int getBytesPerPixel() const { return (m_bpp + 7) / 8; }

    String toString() const override;

private:
    int m_bpp = 0;
    int m_bits[4] = {0, 0, 0, 0};
    int m_shift[4] = {0, 0, 0, 0};
};

// The layouts the system builds; memory order of the bytes in the names.
const CRGBAPixelFormat& formatBGRA32();
const CRGBAPixelFormat& formatRGBA32();
const CRGBAPixelFormat& formatBGRX32();
// Three bytes R, G, B; the JPEG loader's layout.
const CRGBAPixelFormat& formatRGB24();

}  // namespace vesk::gui
