// JNG for wxImage: a wx image handler that reads through the PNG/JNG/MNG loader and writes through the
// JNG saver, and foundation streams over wx streams.
#pragma once

#include <wx/image.h>
#include <wx/stream.h>

#include "vesk/Stream.h"
#include "vesk/gui/JngSaver.h"
#include "vesk/gui/PngLoader.h"

namespace wxjng {

// Reads a wx input stream that the caller keeps alive; it is never closed from here.
class CStreamConverter : public vesk::CObject, public virtual vesk::IInStream {
public:
    explicit CStreamConverter(wxInputStream* stream) : m_stream(stream) {}

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    void close() override {}
    vesk::P<vesk::IURI> getURI() override;
    // CEndOfStreamError when fewer bytes arrive.
    void readFully(void* buffer, int32_t count) override;
    // The bytes actually read; 0 at the end.
    int32_t read(void* buffer, int32_t count) override;
    int32_t readSome(void* buffer, int32_t count) override;
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipSome(int32_t count) override;
    bool isEndOfStream() override;

private:
    wxInputStream* m_stream;
    int64_t m_consumed = 0;
};

class COutStreamConverter : public vesk::CObject, public virtual vesk::IOutStream {
public:
    explicit COutStreamConverter(wxOutputStream* stream) : m_stream(stream) {}

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    vesk::P<vesk::IURI> getURI() override { return nullptr; }
    // CStreamError when the wx stream takes fewer bytes than given.
    void write(const void* buffer, int32_t count) override;
    int32_t writeSome(const void* buffer, int32_t count) override;
    void flush() override {}

private:
    wxOutputStream* m_stream;
};

class CwxJngImageHandler : public wxImageHandler {
public:
    CwxJngImageHandler();
    ~CwxJngImageHandler() override;

    // False (the image left empty) when nothing could be read; no exception leaves these.
    bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose = true, int index = -1) override;
    bool SaveFile(wxImage* image, wxOutputStream& stream, bool verbose = true) override;

protected:
    // Decodes the whole picture to answer.
    bool DoCanRead(wxInputStream& stream) override;

private:
    vesk::P<vesk::gui::format::mng::CMNGLoader> m_loader;
    vesk::P<vesk::gui::format::mng::CJNGSaver> m_saver;
};

// The system numbers the JNG bitmap type 1050. A wxBitmapType holding 1050 lies outside the enumeration's
// range (its last value, wxBITMAP_TYPE_ANY, is 50), which is undefined behaviour, so wx knows the JNG
// handler by the first free value above wxBITMAP_TYPE_ANY; toWxBitmapType maps the system's numbers.
constexpr int kJngBitmapType = 1050;
wxBitmapType getJngBitmapType();
// 1050 gives getJngBitmapType(), wx's own numbers give themselves, anything else wxBITMAP_TYPE_INVALID.
wxBitmapType toWxBitmapType(int type);

// Adds one CwxJngImageHandler unless a handler for "image/x-jng" is already there; GUI thread only.
void registerJngHandler();

}  // namespace wxjng
