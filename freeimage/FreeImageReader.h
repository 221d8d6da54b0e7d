#pragma once
// The photo reader over FreeImage: the global factory and readers over a file or a memory block that
// decode a picture upright, collect its EXIF and IPTC tags and copy a crop of it, fitted and centred,
// into caller memory.
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/Object.h"

struct FIBITMAP;
struct FIMEMORY;

namespace freeimage {

class IError {
public:
    virtual ~IError() = default;
    virtual void destroy() = 0;
    virtual void* getSource() = 0;
    virtual const char* getMessage() = 0;
};

class CError : public std::exception, public IError {
public:
    CError(void* source, const std::string& message) : m_source(source), m_message(message) {}
    CError(const CError& other) = default;

    void destroy() override { delete this; }
    void* getSource() override { return m_source; }
    const char* getMessage() override { return m_message.c_str(); }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    void* m_source;
    std::string m_message;
};

struct CImageRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class IFreeImageReader : public virtual vesk::IBase {
public:
    // Pictures beyond this many pixels are refused before decoding; so are formats whose size cannot
    // be read first (GIF among them) and icons.
    static constexpr int64_t kMaxPixels = int64_t(1) << 28;
    // Nor are pictures whose pixels would take more bytes than this, as their header gives them.
    static constexpr int64_t kMaxBytes = int64_t(2) << 30;

    // Decodes the picture into 32 bits, turned upright by its EXIF orientation and the extra rotation;
    // on success the factory's mutex stays locked until unload. Raises CError with the source's text.
    virtual void load() = 0;
    // Collects the tags only; never raises and keeps no picture.
    virtual void readMetadata() = 0;
    // Radians, counter-clockwise positive, added to the EXIF orientation at the next load.
    virtual void setRotation(double radians) = 0;
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    // Takes effect at the next load.
    virtual void setTargetSize(int width, int height, bool enlarge) = 0;
    // Fractions of the decoded, turned picture; takes effect at the next load.
    virtual void setCropRect(double x, double y, double width, double height) = 0;
    // The larger side the decoded picture must at least keep; a JPEG may then be decoded at a reduced
    // scale. 0: full size (unless a target size asks for less). Takes effect at the next load.
    virtual void setDecodeSizeHint(int side) = 0;
    // The target image, 4 bytes a pixel (blue, green, red, alpha), rows rowStride bytes apart.
    virtual void copyPixels(uint8_t* topRow, int rowStride) = 0;
    virtual void unload() = 0;
    virtual const char* getDateTime() = 0;
    virtual const char* getModel() = 0;
    // 1 upright, 2 a quarter clockwise wanted, 3 upside down, 4 a quarter counter-clockwise wanted.
    virtual int getOrientation() = 0;
    virtual void setBackgroundAlpha(int alpha) = 0;
    virtual CImageRect getImageRect() = 0;
};

class IFreeImageFactory : public virtual vesk::IBase {
public:
    // The block is not copied: it must stay valid until the reader's last load has returned.
    virtual vesk::P<IFreeImageReader> createMemoryReader(const uint8_t* data, int size) = 0;
    virtual vesk::P<IFreeImageReader> createFileReader(const std::u16string& path) = 0;
};

class CFreeImageReader : public vesk::CObject, public virtual IFreeImageReader {
public:
    CFreeImageReader(const vesk::P<vesk::IMutex>& mutex, const std::u16string& path);
    CFreeImageReader(const vesk::P<vesk::IMutex>& mutex, const uint8_t* data, int size);
    ~CFreeImageReader() override;

    void load() override;
    void readMetadata() override;
    void setRotation(double radians) override { m_rotation = radians; }
    int getWidth() override;
    int getHeight() override;
    void setTargetSize(int width, int height, bool enlarge) override;
    void setCropRect(double x, double y, double width, double height) override;
    void setDecodeSizeHint(int side) override { m_decodeHint = side; }
    void copyPixels(uint8_t* topRow, int rowStride) override;
    void unload() override;
    const char* getDateTime() override;
    const char* getModel() override;
    int getOrientation() override;
    void setBackgroundAlpha(int alpha) override { m_backgroundAlpha = alpha; }
    CImageRect getImageRect() override;

    // The failure text: the file's "file:" address, or the memory block's size.
    std::string sourceDescription() const;
    // Whether the last readMetadata found a picture to read.
    bool metadataFound() const { return m_metadataFound; }

private:
    FIBITMAP* decode(bool headerOnly);
    void collectTags(FIBITMAP* dib);
    void computeGeometry();

    std::u16string m_path;
    const uint8_t* m_memoryData = nullptr;
    int m_memorySize = -1;
    std::map<std::string, std::string> m_textTags;
    std::map<std::string, int64_t> m_numberTags;
    FIBITMAP* m_picture = nullptr;
    double m_cropRect[4] = {0, 0, 1, 1};
    int m_cropWidth = 0, m_cropHeight = 0, m_cropX = 0, m_cropY = 0;
    int m_pictureWidth = 0, m_pictureHeight = 0;
    int m_placedWidth = 0, m_placedHeight = 0, m_placedX = 0, m_placedY = 0;
    double m_rotation = 0;
    int m_targetWidth = 0;
    int m_decodeHint = 0;
    int m_targetHeight = 0;
    bool m_enlarge = true;
    int m_backgroundAlpha = 255;
    vesk::P<vesk::IMutex> m_mutex;
    std::string m_dateText;
    std::string m_modelText;
    bool m_metadataFound = false;
};

class CFreeImageFactory : public vesk::CObject, public virtual IFreeImageFactory {
public:
    CFreeImageFactory() : m_mutex(vesk::createMutex()) {}
    vesk::P<IFreeImageReader> createMemoryReader(const uint8_t* data, int size) override {
        return vesk::create<CFreeImageReader>(m_mutex, data, size);
    }
    vesk::P<IFreeImageReader> createFileReader(const std::u16string& path) override {
        return vesk::create<CFreeImageReader>(m_mutex, path);
    }

private:
    vesk::P<vesk::IMutex> m_mutex;
};

void createFreeImageFactory(vesk::P<IFreeImageFactory>& out);

// Whether the path (UTF-8 or the system's bytes) names a regular file that opens for reading at once
// and whose first bytes are of a format the reader takes. A FIFO, a folder, a file that cannot be
// read or a text under a picture's name is none; a damaged picture with a good start still is.
bool isPictureFile(const std::string& path);

// Whether the file is a PNG or JPEG cut short: a PNG chunk or JPEG segment runs past the file's end, or
// the file ends before the end chunk or end marker. The reader makes a part of such a picture, or
// nothing; other formats say false.
bool isCutShort(const std::string& path);

// The scaling routines of copyPixels over 32-bit pixels; rows may run either way (negative strides).
void copyNearest(const uint8_t* src, ptrdiff_t srcStride, int sw, int sh, uint8_t* dst, ptrdiff_t dstStride, int dw,
                 int dh);
void copyBilinear(const uint8_t* src, ptrdiff_t srcStride, int sw, int sh, uint8_t* dst, ptrdiff_t dstStride, int dw,
                  int dh);

}  // namespace freeimage

VESK_DECLARE_GLOBAL(freeimage::IFreeImageFactory)
