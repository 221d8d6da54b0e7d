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
    // Decodes the picture; on success the factory's mutex stays locked until unload. Raises CError.
    virtual void load() = 0;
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
