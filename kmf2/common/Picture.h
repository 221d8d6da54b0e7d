#pragma once
// Decoded video frames in the four layouts of the media client: 32-bit B, G, R, A (type 1), packed
// YUY2 (2), semi-planar NV12 (3) and planar YV12 with V before U (4).
#include <cstdint>

#include "kmf2/common/KMFError.h"
#include "vesk/DataStream.h"
#include "vesk/MemoryManager.h"
#include "vesk/Object.h"
#include "vesk/String.h"

namespace kmf2::common {

class IKMFPicture : public virtual vesk::IBase, public virtual vesk::ISerializable {
public:
    virtual double getTimestamp() = 0;
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    virtual bool isBottomUp() = 0;
    // The rectangle as 32-bit RGB rows in stored order.
    virtual vesk::P<vesk::IMemoryBlock> getImageRect(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // RGB rows into caller memory, top row first.
    virtual void copyRect(uint8_t* destination, int32_t stride, int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    virtual vesk::P<IKMFPicture> toRGBPicture() = 0;
    virtual int32_t getType() = 0;
    virtual vesk::P<vesk::IMemoryBlock> getImagePlane(int32_t plane, int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // Black of the layout into caller memory.
    virtual void clear(uint8_t* destination, int32_t pitch, int32_t count, int32_t rows) = 0;
    virtual void copyPlanes(uint8_t* destination, int32_t pitch, int32_t chromaOffset, int32_t chromaDistance,
                            int32_t destinationX, int32_t destinationY, int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // The entry of the pixel shader that converts this layout; null for RGB.
    virtual vesk::String getShaderName() = 0;
    // Subsamples by four in both directions, without filtering.
    virtual void reduceToQuarter() = 0;
};

class IKMFPictureInt : public virtual IKMFPicture {
public:
    virtual void setTimestamp(double timestamp) = 0;
};

enum PictureType : int32_t { kPictureRGB = 1, kPictureYUY2 = 2, kPictureNV12 = 3, kPictureYV12 = 4 };

// Sizes read from a stream must lie within 1 and this, in both directions.
constexpr int32_t kMaxPictureSide = 16384;

// The bytes the layout of a type needs at that size; -1 for an unknown type or a negative size.
int64_t pictureLayoutSize(int32_t type, int32_t width, int32_t height);

// What all four layouts share. Rectangles and the data block are checked before any byte is touched:
// a rectangle outside the picture, or a block smaller than the layout, raises CKMFError.
class CPictureBase : public vesk::CObject, public virtual IKMFPictureInt {
public:
    double getTimestamp() override { return m_timestamp; }
    void setTimestamp(double timestamp) override { m_timestamp = timestamp; }
    int32_t getWidth() override { return m_width; }
    int32_t getHeight() override { return m_height; }
    bool isBottomUp() override { return m_bottomUp; }
    vesk::P<vesk::IMemoryBlock> getData() const { return m_data; }

    void serialize(vesk::IDataOutStream* out) override;
    // Sizes are checked before anything is allocated; a failed read leaves the picture as it was.
    bool deserialize(vesk::IDataInStream* in) override;

protected:
    CPictureBase(vesk::IMemoryManager* memory, double timestamp, vesk::IMemoryBlock* data, int32_t width,
                 int32_t height, bool bottomUp);

    // A block of that size from the memory manager.
    vesk::P<vesk::IMemoryBlock> newBlock(int64_t size);
    // Raises unless the data block covers the layout.
    void checkData();
    // Raises unless the rectangle lies inside the picture; the name leads the message.
    void checkRect(const char* method, int32_t x, int32_t y, int32_t w, int32_t h);
    // Called when the data changed (read or reduced).
    virtual void dataChanged() {}
    // rows × rowBytes from the data at offset, rows stride apart, into a new block; the source range is
    // checked against the block.
    vesk::P<vesk::IMemoryBlock> copyRows(int64_t offset, int64_t stride, int64_t rowBytes, int64_t rows);
    // Replaces data, width and height.
    void replaceData(vesk::IMemoryBlock* data, int32_t width, int32_t height);
    const char* className() const;

    vesk::P<vesk::IMemoryManager> m_memory;
    double m_timestamp;
    vesk::P<vesk::IMemoryBlock> m_data;
    int32_t m_width;
    int32_t m_height;
    bool m_bottomUp;
};

class CRGBPicture : public CPictureBase {
public:
    CRGBPicture(vesk::IMemoryManager* memory, double timestamp, vesk::IMemoryBlock* data, int32_t width,
                int32_t height, bool bottomUp);

    vesk::P<vesk::IMemoryBlock> getImageRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void copyRect(uint8_t* destination, int32_t stride, int32_t x, int32_t y, int32_t w, int32_t h) override;
    vesk::P<IKMFPicture> toRGBPicture() override;
    int32_t getType() override { return kPictureRGB; }
    vesk::P<vesk::IMemoryBlock> getImagePlane(int32_t plane, int32_t x, int32_t y, int32_t w, int32_t h) override;
    void clear(uint8_t*, int32_t, int32_t, int32_t) override {}
    void copyPlanes(uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                    int32_t) override {}
    vesk::String getShaderName() override { return vesk::String(); }
    void reduceToQuarter() override;
};

// The YUV layouts convert themselves to RGB once, on demand, and keep the copy until the data changes.
class CYUVPicture : public CPictureBase {
public:
    vesk::P<vesk::IMemoryBlock> getImageRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void copyRect(uint8_t* destination, int32_t stride, int32_t x, int32_t y, int32_t w, int32_t h) override;
    vesk::P<IKMFPicture> toRGBPicture() override;

protected:
    using CPictureBase::CPictureBase;
    void dataChanged() override { m_rgb.reset(); }
    // Fills width × height × 4 bytes of RGB from the checked data.
    virtual void convert(uint8_t* rgb) = 0;
    // Raises the class's odd-width error, then checks the rectangle.
    void checkPlaneRect(int32_t x, int32_t y, int32_t w, int32_t h);
    // Both 4:2:0 layouts: luma and chroma subsampled by four, sizes rounded down to multiples of 4.
    void reducePlanarToQuarter(bool interleavedChroma);
    // The luma rows of a planar layout: the picture's own block for the whole picture.
    vesk::P<vesk::IMemoryBlock> lumaPlane(int32_t x, int32_t y, int32_t w, int32_t h);

private:
    vesk::P<IKMFPicture> m_rgb;
};

class CYUY2Picture : public CYUVPicture {
public:
    CYUY2Picture(vesk::IMemoryManager* memory, double timestamp, vesk::IMemoryBlock* data, int32_t width,
                 int32_t height, bool bottomUp);

    int32_t getType() override { return kPictureYUY2; }
    vesk::P<vesk::IMemoryBlock> getImagePlane(int32_t plane, int32_t x, int32_t y, int32_t w, int32_t h) override;
    void clear(uint8_t* destination, int32_t pitch, int32_t count, int32_t rows) override;
    void copyPlanes(uint8_t* destination, int32_t pitch, int32_t chromaOffset, int32_t chromaDistance,
                    int32_t destinationX, int32_t destinationY, int32_t x, int32_t y, int32_t w, int32_t h) override;
    vesk::String getShaderName() override { return vesk::String(u"yuy2rgbMain"); }
    void reduceToQuarter() override;

protected:
    void convert(uint8_t* rgb) override;
};

class CYV12Picture : public CYUVPicture {
public:
    CYV12Picture(vesk::IMemoryManager* memory, double timestamp, vesk::IMemoryBlock* data, int32_t width,
                 int32_t height, bool bottomUp);

    int32_t getType() override { return kPictureYV12; }
    vesk::P<vesk::IMemoryBlock> getImagePlane(int32_t plane, int32_t x, int32_t y, int32_t w, int32_t h) override;
    void clear(uint8_t* destination, int32_t pitch, int32_t count, int32_t rows) override;
    void copyPlanes(uint8_t* destination, int32_t pitch, int32_t chromaOffset, int32_t chromaDistance,
                    int32_t destinationX, int32_t destinationY, int32_t x, int32_t y, int32_t w, int32_t h) override;
    vesk::String getShaderName() override { return vesk::String(u"yv12rgbMain"); }
    void reduceToQuarter() override;

protected:
    void convert(uint8_t* rgb) override;
};

class CNV12Picture : public CYUVPicture {
public:
    CNV12Picture(vesk::IMemoryManager* memory, double timestamp, vesk::IMemoryBlock* data, int32_t width,
                 int32_t height, bool bottomUp);

    int32_t getType() override { return kPictureNV12; }
    vesk::P<vesk::IMemoryBlock> getImagePlane(int32_t plane, int32_t x, int32_t y, int32_t w, int32_t h) override;
    void clear(uint8_t* destination, int32_t pitch, int32_t count, int32_t rows) override;
    void copyPlanes(uint8_t* destination, int32_t pitch, int32_t chromaOffset, int32_t chromaDistance,
                    int32_t destinationX, int32_t destinationY, int32_t x, int32_t y, int32_t w, int32_t h) override;
    vesk::String getShaderName() override { return vesk::String(u"nv12rgbMain"); }
    void reduceToQuarter() override;

protected:
    void convert(uint8_t* rgb) override;
};

vesk::P<CRGBPicture> makeRGBPicture(vesk::IMemoryManager* memory, double timestamp, vesk::IMemoryBlock* data,
                                    int32_t width, int32_t height, bool bottomUp);
// A block over size bytes of another block's memory at offset; it holds the block and never frees the bytes.
vesk::P<vesk::IMemoryBlock> makePlaneView(vesk::IMemoryBlock* block, int32_t offset, int32_t size);
// A new empty picture of a type code (for reading a serialised picture), null for an unknown code.
vesk::P<IKMFPictureInt> makeEmptyPicture(int32_t type, vesk::IMemoryManager* memory);

}  // namespace kmf2::common
