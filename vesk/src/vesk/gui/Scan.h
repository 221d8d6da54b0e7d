// Image scans: cursors that deliver an image's rows one at a time in a known pixel format, and the
// converters that stack a format conversion or a resize on top of another scan.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Rectangle.h"
#include "vesk/gui/PixelFormat.h"

namespace vesk::gui {

class IRGBAImage;

struct CImageSize {
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const CImageSize& a, const CImageSize& b) {
        return a.width == b.width && a.height == b.height;
    }
    friend bool operator!=(const CImageSize& a, const CImageSize& b) { return !(a == b); }
};

// A scan starts before its first row: call nextRow before reading row 0. Only plane 0 exists; other
// planes raise CInvalidArgError.
class IImageScan : public virtual IBase {
public:
    virtual CRect getRect() const = 0;
    virtual P<IPixelFormat> getPixelFormat() const = 0;
    virtual uint8_t* getRow(int plane) = 0;
    // Bytes of one delivered row.
    virtual int32_t getRowLength(int plane) const = 0;
    // -1 before the first row.
    virtual int32_t getCurrentRow() const = 0;
    // False, without moving, on the last row.
    virtual bool nextRow() = 0;
    // At most up to the last row; answers the rows moved.
    virtual int32_t skipRows(int32_t n) = 0;
    virtual void rewind() = 0;
};

class IImageScanConverterFactory : public virtual IBase {
public:
    // Null when this factory cannot convert.
    virtual P<IImageScan> tryCreateConverter(const P<IImageScan>& source, const IPixelFormat& target) = 0;
    // Raises CImageConversionError instead of answering null.
    virtual P<IImageScan> createConverter(const P<IImageScan>& source, const IPixelFormat& target) = 0;
};

class IImageScanConverterManager : public virtual IImageScanConverterFactory {
public:
    virtual void addFactory(const P<IImageScanConverterFactory>& factory) = 0;
    virtual void removeFactory(const P<IImageScanConverterFactory>& factory) = 0;
};

class CImageConversionError : public CError {
public:
    explicit CImageConversionError(const String& details = String());

    String getDetails() const { return m_details; }

private:
    String m_details;
};

// The rows of a rectangle of an RGBA image, in the image's own format, read in place.
class CRGBAImageScan : public CObject, public virtual IImageScan {
public:
    // No rectangle means the whole image; a rectangle outside the image raises CInvalidArgError. The
    // flag is accepted and ignored.
    CRGBAImageScan(const P<IRGBAImage>& image, const CRect* rect = nullptr, bool flag = true);

    CRect getRect() const override { return m_rect; }
    P<IPixelFormat> getPixelFormat() const override;
    uint8_t* getRow(int plane) override;
    int32_t getRowLength(int plane) const override;
    int32_t getCurrentRow() const override { return m_current; }
    bool nextRow() override;
    int32_t skipRows(int32_t n) override;
    void rewind() override { m_current = -1; }

private:
    P<IRGBAImage> m_image;
    CRect m_rect;
    P<CRGBAPixelFormat> m_format;
    int32_t m_bytesPerPixel;
    uint8_t* m_firstRow;  // row y of the rectangle at column x
    int32_t m_current = -1;
    int32_t m_bytesPerRow;
    int32_t m_stride;
};

P<IImageScan> createRGBAImageScan(const P<IRGBAImage>& image, const CRect* rect = nullptr, bool flag = true);

// Converts the rows of an RGBA scan into another RGBA layout through per-channel tables, lazily.
class CRGBAImageScanConverter : public CObject, public virtual IImageScan {
public:
    // The source format must be RGBA (else CCastError); channels deeper than 16 bits or formats of more
    // than 32 bits per pixel raise CInvalidArgError.
    CRGBAImageScanConverter(const P<IImageScan>& source, const IRGBAPixelFormat& target);

    CRect getRect() const override { return m_source->getRect(); }
    P<IPixelFormat> getPixelFormat() const override;
    uint8_t* getRow(int plane) override;
    int32_t getRowLength(int plane) const override;
    int32_t getCurrentRow() const override { return m_source->getCurrentRow(); }
    bool nextRow() override;
    int32_t skipRows(int32_t n) override;
    void rewind() override;

    // True when both formats can be handled by this converter.
    static bool canConvert(const IRGBAPixelFormat& source, const IRGBAPixelFormat& target);

private:
    void convertRow(const uint8_t* source);

    P<IImageScan> m_source;
    P<CRGBAPixelFormat> m_target;
    int32_t m_width;
    int32_t m_rowBufferSize;
    std::vector<uint8_t> m_rowBuffer;
    bool m_converted = false;
    int m_sourceBytes;
    int m_targetBytes;
    int m_targetShift[4];
    int m_sourceShift[4];
    uint32_t m_sourceMax[4];
    const uint32_t* m_table[4];
    std::vector<std::vector<uint32_t>> m_tables;
};

// Resizes the rows of a scan on the fly (bilinear, 11-bit weights); 8-bit RGB(A) layouts are used as
// they are, any other is converted to RGBA32 or RGB24 first.
class CScalingImageScan : public CObject, public virtual IImageScan {
public:
    CScalingImageScan(const P<IImageScan>& source, CImageSize target);

    CRect getRect() const override;
    P<IPixelFormat> getPixelFormat() const override;
    uint8_t* getRow(int plane) override;
    int32_t getRowLength(int plane) const override;
    int32_t getCurrentRow() const override;
    bool nextRow() override;
    int32_t skipRows(int32_t n) override;
    void rewind() override;

private:
    void computeRow();
    const uint8_t* sourceRow(int32_t row);

    P<IImageScan> m_source;
    CImageSize m_target;
    CImageSize m_sourceSize;
    P<IPixelFormat> m_format;
    int32_t m_current = -1;
    int32_t m_cachedRow = -1;
    std::vector<uint8_t> m_cache;
    std::vector<uint8_t> m_row;
    bool m_computed = false;
    bool m_scaling;
    int m_bytesPerPixel = 4;
};

class CImageScanConverterManager : public CObject, public virtual IImageScanConverterManager {
public:
    CImageScanConverterManager();

    // The factories are asked newest first.
    P<IImageScan> tryCreateConverter(const P<IImageScan>& source, const IPixelFormat& target) override;
    P<IImageScan> createConverter(const P<IImageScan>& source, const IPixelFormat& target) override;
    void addFactory(const P<IImageScanConverterFactory>& factory) override;
    void removeFactory(const P<IImageScanConverterFactory>& factory) override;

private:
    P<IArray> m_factories;
};

class CRGBAImageScanConverterFactory : public CObject, public virtual IImageScanConverterFactory {
public:
    P<IImageScan> tryCreateConverter(const P<IImageScan>& source, const IPixelFormat& target) override;
    P<IImageScan> createConverter(const P<IImageScan>& source, const IPixelFormat& target) override;
};

// The creator of the global converter manager: one RGBA converter factory listed.
void createImageScanConverterManager(P<IImageScanConverterManager>& out);

}  // namespace vesk::gui

VESK_DECLARE_GLOBAL(vesk::gui::IImageScanConverterManager)
