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

namespace vesk::win32 {

namespace {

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
    addIfMissing<wxTGAHandler>(wxBITMAP_TYPE_TGA);
    addIfMissing<wxIFFHandler>(wxBITMAP_TYPE_IFF);
    addIfMissing<wxXPMHandler>(wxBITMAP_TYPE_XPM);
    addIfMissing<wxICOHandler>(wxBITMAP_TYPE_ICO);
    addIfMissing<wxCURHandler>(wxBITMAP_TYPE_CUR);
    addIfMissing<wxANIHandler>(wxBITMAP_TYPE_ANI);
}

}  // namespace vesk::win32
