#pragma once
// The photo reader over FreeImage: the global factory and a file reader that loads a picture,
// answers its size and copies it, scaled to a target size, into caller memory.
#include <cstdint>
#include <exception>
#include <string>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/Object.h"

struct FIBITMAP;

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

class IFreeImageReader : public virtual vesk::IBase {
public:
    // Pictures beyond this many pixels are refused before decoding; so are formats whose size cannot
    // be read first (GIF among them) and icons.
    static constexpr int64_t kMaxPixels = int64_t(1) << 28;

    // Decodes the picture into 32 bits, turned upright by its EXIF orientation and the extra rotation;
    // on success the factory's mutex stays locked until unload. Raises CError (width and height 0).
    virtual void load() = 0;
    // Reads only the EXIF tags; the pixels are not kept. Raises CError.
    virtual void loadMetadata() = 0;
    // "DateTimeOriginal", else "DateTime", else empty; after load or loadMetadata.
    virtual std::string getDateText() = 0;
    // Radians, clockwise on screen, added to the EXIF orientation at the next load.
    virtual void setRotation(double radians) = 0;
    // The alpha of the margins a rotation leaves.
    virtual void setMarginAlpha(int alpha) = 0;
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    // Takes effect at the next load.
    virtual void setTargetSize(int width, int height, bool enlarge) = 0;
    // The target image, 4 bytes a pixel (blue, green, red, alpha), rows rowStride bytes apart.
    virtual void copyPixels(uint8_t* topRow, int rowStride) = 0;
    virtual void unload() = 0;
};

class IFreeImageFactory : public virtual vesk::IBase {
public:
    virtual vesk::P<IFreeImageReader> createFileReader(const std::u16string& path) = 0;
};

class CFreeImageReader : public vesk::CObject, public virtual IFreeImageReader {
public:
    CFreeImageReader(const vesk::P<vesk::IMutex>& mutex, const std::u16string& path);
    ~CFreeImageReader() override;

    void load() override;
    void loadMetadata() override;
    std::string getDateText() override { return m_dateText; }
    void setRotation(double radians) override { m_rotation = radians; }
    void setMarginAlpha(int alpha) override { m_marginAlpha = alpha; }
    int getWidth() override;
    int getHeight() override;
    void setTargetSize(int width, int height, bool enlarge) override;
    void copyPixels(uint8_t* topRow, int rowStride) override;
    void unload() override;

private:
    std::u16string m_path;
    FIBITMAP* m_picture = nullptr;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_targetWidth = 0;
    int m_targetHeight = 0;
    bool m_enlarge = true;
    double m_rotation = 0;
    int m_marginAlpha = 0;
    std::string m_dateText;
    vesk::P<vesk::IMutex> m_mutex;
};

class CFreeImageFactory : public vesk::CObject, public virtual IFreeImageFactory {
public:
    CFreeImageFactory() : m_mutex(vesk::createMutex()) {}
    vesk::P<IFreeImageReader> createFileReader(const std::u16string& path) override {
        return vesk::create<CFreeImageReader>(m_mutex, path);
    }

private:
    vesk::P<vesk::IMutex> m_mutex;
};

void createFreeImageFactory(vesk::P<IFreeImageFactory>& out);

}  // namespace freeimage

VESK_DECLARE_GLOBAL(freeimage::IFreeImageFactory)
