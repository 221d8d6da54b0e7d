#include "vesk/win32/WxImageHandlers.h"

#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/imagiff.h>
#include <wx/imagjpeg.h>
#include <wx/imagpcx.h>
#include <wx/imagpng.h>
#include <wx/imagpnm.h>
#include <wx/imagtga.h>
#include <wx/imagtiff.h>
#include <wx/imagxpm.h>

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "vesk/LogManager.h"

namespace vesk::win32 {

namespace {

// wx's TIFF handler routes libtiff's messages to wx's log, which shows each in a box; every reader of a
// TIFF shares them, FreeImage's too. A tag libtiff does not know (an EXIF tag in a photo) is no error:
// each message text goes to the log once and nowhere else.
void logTiffMessageOnce(const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    const std::string line = std::string(module ? module : "libtiff") + ": " + text;
    static std::mutex mutex;
    static std::set<std::string> logged;
    {
        std::lock_guard lock(mutex);
        if (!logged.insert(line).second) return;
    }
    try {
        if (P<ILogManager> log = getGlobal<ILogManager>()) log->warning(String("vesk.tiff"), String::fromStdString(line));
    } catch (...) {
    }
}

template <class Handler>
void addIfMissing(wxBitmapType type) {
    if (!wxImage::FindHandler(type)) wxImage::AddHandler(new Handler);
}

}  // namespace

void addMissingImageHandlers() {
    // The set wxInitAllImageHandlers adds; BMP is wx's own, added when wx starts.
    addIfMissing<wxPNGHandler>(wxBITMAP_TYPE_PNG);
    addIfMissing<wxJPEGHandler>(wxBITMAP_TYPE_JPEG);
    addIfMissing<wxGIFHandler>(wxBITMAP_TYPE_GIF);
    addIfMissing<wxPCXHandler>(wxBITMAP_TYPE_PCX);
    addIfMissing<wxPNMHandler>(wxBITMAP_TYPE_PNM);
    addIfMissing<wxTIFFHandler>(wxBITMAP_TYPE_TIFF);
    TIFFSetWarningHandler(logTiffMessageOnce);
    TIFFSetErrorHandler(logTiffMessageOnce);
    addIfMissing<wxTGAHandler>(wxBITMAP_TYPE_TGA);
    addIfMissing<wxIFFHandler>(wxBITMAP_TYPE_IFF);
    addIfMissing<wxXPMHandler>(wxBITMAP_TYPE_XPM);
    addIfMissing<wxICOHandler>(wxBITMAP_TYPE_ICO);
    addIfMissing<wxCURHandler>(wxBITMAP_TYPE_CUR);
    addIfMissing<wxANIHandler>(wxBITMAP_TYPE_ANI);
}

}  // namespace vesk::win32
