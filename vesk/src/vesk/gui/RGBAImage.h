// RGBA images: a block of pixel memory with a size, a signed row stride and an RGBA pixel format, and
// the three scalers of 32-bit pixels. Row 0 is always the top row of the picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesk/FrailArray.h"
#include "vesk/Rectangle.h"
#include "vesk/gui/PixelFormat.h"
#include "vesk/gui/Scan.h"

namespace vesk::gui {

// Scaling modes of IRGBAImage::scale.
enum : int { kScaleNearest = 0, kScaleBilinear = 1, kScaleSmooth = 2 };

class IImage : public virtual IBase {
public:
    virtual CImageSize getSize() const = 0;
    // True when the image is known to have no transparent pixel.
    virtual bool isOpaque() const = 0;
    virtual P<IPixelFormat> getPixelFormat() const = 0;
    // The rectangle's rows (all rows when null) in the format; null when no converter exists. A null
    // manager means the global one. The flag is ignored by every scan of the system.
    virtual P<IImageScan> tryGetScan(const IPixelFormat& format, const CRect* rect = nullptr, bool flag = true,
                                     const P<IImageScanConverterManager>& manager = nullptr) = 0;
    // Raises CImageConversionError instead of answering null.
    virtual P<IImageScan> getScan(const IPixelFormat& format, const CRect* rect = nullptr, bool flag = true,
                                  const P<IImageScanConverterManager>& manager = nullptr) = 0;
    // Objects that travel with the image; the image never looks at them.
    virtual void setAttachment(const P<IBase>& attachment) = 0;
    virtual P<IBase> getAttachment() const = 0;
    virtual void setSecondAttachment(const P<IBase>& attachment) = 0;
    virtual P<IBase> getSecondAttachment() const = 0;
};

class IRGBAImage : public virtual IImage {
public:
    virtual P<IRGBAPixelFormat> getRGBAPixelFormat() const = 0;
    // The lowest address of the pixel memory.
    virtual uint8_t* getBuffer() = 0;
    virtual const uint8_t* getBuffer() const = 0;
    virtual size_t getBufferSize() const = 0;
    // Colour: red in the lowest byte, then green, then blue; opacity 0 to 1.
    virtual void fill(uint32_t color, double opacity) = 0;
    virtual void setAlpha(double opacity) = 0;
    // Row y starts at getFirstRow() + y * getStride().
    virtual uint8_t* getFirstRow() = 0;
    virtual const uint8_t* getFirstRow() const = 0;
    virtual void setOpaque(bool opaque) = 0;
    // Examines the alpha of every pixel, sets the opaque flag and answers it.
    virtual bool updateOpaque() = 0;
    virtual int32_t getStride() const = 0;
    virtual void mirrorHorizontally() = 0;
    // Constant time: row 0 and the stride change, no pixel moves.
    virtual void flipVertically() = 0;
    // Mode kScaleNearest, kScaleBilinear or kScaleSmooth; the result is top-down and not opaque.
    virtual void scale(int32_t width, int32_t height, int mode) = 0;
};

class CRGBAImage : public CObject, public virtual IRGBAImage {
public:
    // Allocates and owns the buffer (contents undefined); stride 0 means width * bytes per pixel, a
    // negative stride makes bottom-up memory. Sizes and strides that do not describe a buffer (negative,
    // a stride shorter than a row, a byte count that overflows) raise CInvalidArgError.
    CRGBAImage(CImageSize size, const IRGBAPixelFormat& format, int32_t stride = 0);
    // Over the caller's memory of at least |stride| * height bytes. With takeOwnership the memory must
    // come from std::malloc; the image frees it with std::free.
    CRGBAImage(void* memory, CImageSize size, const IRGBAPixelFormat& format, int32_t stride, bool takeOwnership);
    ~CRGBAImage() override;
    CRGBAImage(const CRGBAImage&) = delete;
    CRGBAImage& operator=(const CRGBAImage&) = delete;

    CImageSize getSize() const override { return {m_width, m_height}; }
    bool isOpaque() const override { return m_opaque; }
    P<IPixelFormat> getPixelFormat() const override;
    P<IImageScan> tryGetScan(const IPixelFormat& format, const CRect* rect = nullptr, bool flag = true,
                             const P<IImageScanConverterManager>& manager = nullptr) override;
    P<IImageScan> getScan(const IPixelFormat& format, const CRect* rect = nullptr, bool flag = true,
                          const P<IImageScanConverterManager>& manager = nullptr) override;
    void setAttachment(const P<IBase>& attachment) override { m_attachment = attachment; }
    P<IBase> getAttachment() const override { return m_attachment; }
    void setSecondAttachment(const P<IBase>& attachment) override { m_secondAttachment = attachment; }
    P<IBase> getSecondAttachment() const override { return m_secondAttachment; }

    P<IRGBAPixelFormat> getRGBAPixelFormat() const override;
    uint8_t* getBuffer() override { return m_buffer; }
    const uint8_t* getBuffer() const override { return m_buffer; }
    size_t getBufferSize() const override { return m_bufferSize; }
    void fill(uint32_t color, double opacity) override;
    void setAlpha(double opacity) override;
    uint8_t* getFirstRow() override { return m_firstRow; }
    const uint8_t* getFirstRow() const override { return m_firstRow; }
    void setOpaque(bool opaque) override { m_opaque = opaque; }
    bool updateOpaque() override;
    int32_t getStride() const override { return m_stride; }
    void mirrorHorizontally() override;
    void flipVertically() override;
    void scale(int32_t width, int32_t height, int mode) override;

    // The embedded format, for callers that know the class.
    const CRGBAPixelFormat& format() const { return m_format; }

private:
    void build(void* memory, CImageSize size, int32_t stride, bool takeOwnership);
    void freeBuffer();

    int32_t m_width = 0;
    int32_t m_height = 0;
    CRGBAPixelFormat m_format;
    int32_t m_bytesPerPixel;
    uint8_t* m_buffer = nullptr;
    size_t m_bufferSize = 0;
    bool m_ownsBuffer = false;
    bool m_tracked = false;  // allocated here and reported to the tracker
    uint8_t* m_firstRow = nullptr;
    int32_t m_stride = 0;
    bool m_opaque = false;
    P<IBase> m_attachment;
    P<IBase> m_secondAttachment;
    P<IAllocationTracker> m_tracker;
};

P<IRGBAImage> createRGBAImage(CImageSize size, const IRGBAPixelFormat& format);

// Scale a whole source picture of 4-byte pixels into the destination rectangle (x2, y2, w2, h2). Row
// pointers are those of row 0; strides may be negative. Nothing is written when a size is not positive.
void scaleNearest(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride,
                  uint8_t* destination, int32_t x2, int32_t y2, int32_t w2, int32_t h2, int32_t destinationStride);
void scaleBilinear(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride,
                   uint8_t* destination, int32_t x2, int32_t y2, int32_t w2, int32_t h2, int32_t destinationStride);
// In linear light (gamma 2.2): area average when shrinking on an axis, Lanczos-2 otherwise.
void scaleSmooth(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride,
                 uint8_t* destination, int32_t x2, int32_t y2, int32_t w2, int32_t h2, int32_t destinationStride);

}  // namespace vesk::gui
