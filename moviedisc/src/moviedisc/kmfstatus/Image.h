// Frame buffers that travel from the renderer and the encoder slave to the production dialogs.
#pragma once

#include <cstdint>

#include "vesk/DataStream.h"
#include "vesk/Object.h"

namespace moviedisc::kmfstatus {

class IImage : public virtual vesk::IBase {
public:
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    // Reads the byte form; on failure the image keeps what it held.
    virtual void read(vesk::IDataInStream* in) = 0;
    // Writes the byte form; nothing without a stream.
    virtual void write(vesk::IDataOutStream* out) = 0;
};

class IRGBImage : public virtual IImage {
public:
    virtual uint8_t* getPixels() = 0;
    virtual int32_t getStride() = 0;
};

class IYUV420Image : public virtual IImage {
public:
    virtual uint8_t* getY() = 0;
    virtual uint8_t* getU() = 0;
    virtual uint8_t* getV() = 0;
    virtual int32_t getYStride() = 0;
    virtual int32_t getUStride() = 0;
    virtual int32_t getVStride() = 0;
};

class IProcessListener : public virtual vesk::IBase {
public:
    virtual void onPosition(int kind, double seconds) = 0;
    // The listener tells RGB from YUV images by casting.
    virtual void onImage(IImage* image) = 0;
    virtual bool isAborted() = 0;
};

class CImage : public vesk::CObject, public virtual IImage {
public:
    // Sides beyond this are refused before anything is allocated.
    static constexpr int32_t kMaxSide = 16384;

    CImage(int32_t width = 0, int32_t height = 0) : m_width(width), m_height(height) {}

    int32_t getWidth() override { return m_width; }
    int32_t getHeight() override { return m_height; }

protected:
    // Reads the 8-byte header; sides outside 0..kMaxSide raise CStreamError.
    static void readHeader(vesk::IDataInStream* in, int32_t& width, int32_t& height);
    static void writeHeader(vesk::IDataOutStream* out, int32_t width, int32_t height);

    int32_t m_width;
    int32_t m_height;
};

class CRGBImage : public CImage, public virtual IRGBImage {
public:
    // An empty image to be filled by read.
    CRGBImage() = default;
    // Wraps pixels the caller keeps.
    CRGBImage(int32_t width, int32_t height, uint8_t* pixels, int32_t stride);
    ~CRGBImage() override;

    uint8_t* getPixels() override { return m_pixels; }
    int32_t getStride() override { return m_stride; }
    void read(vesk::IDataInStream* in) override;
    void write(vesk::IDataOutStream* out) override;

private:
    uint8_t* m_pixels = nullptr;
    int32_t m_stride = 0;
    bool m_ownsPixels = false;
};

class CYUV420Image : public CImage, public virtual IYUV420Image {
public:
    CYUV420Image() = default;
    // Wraps planes the caller keeps.
    CYUV420Image(int32_t width, int32_t height, uint8_t* y, int32_t yStride, uint8_t* u, int32_t uStride, uint8_t* v,
                 int32_t vStride)
        : CImage(width, height), m_y(y), m_u(u), m_v(v), m_yStride(yStride), m_uStride(uStride), m_vStride(vStride) {}
    ~CYUV420Image() override;

    uint8_t* getY() override { return m_y; }
    uint8_t* getU() override { return m_u; }
    uint8_t* getV() override { return m_v; }
    int32_t getYStride() override { return m_yStride; }
    int32_t getUStride() override { return m_uStride; }
    int32_t getVStride() override { return m_vStride; }
    void read(vesk::IDataInStream* in) override;
    void write(vesk::IDataOutStream* out) override;

private:
    void freePlanes();

    uint8_t* m_y = nullptr;
    uint8_t* m_u = nullptr;
    uint8_t* m_v = nullptr;
    int32_t m_yStride = 0;
    int32_t m_uStride = 0;
    int32_t m_vStride = 0;
    bool m_ownsPlanes = false;
};

}  // namespace moviedisc::kmfstatus
