// What the fuzz targets run on one input; the seed replay test runs the same on the seed files.
#pragma once

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include <unistd.h>
#include <wx/filename.h>

#include <cstdio>
#include <string>

#include "graphics/Clipboard.h"
#include "graphics/GraphicContainer.h"
#include "graphics/PhotoLoading.h"
#include "graphics/Resources.h"
#include "vesk/Exception.h"

namespace graphics::fuzz {

// Decoding never reads or writes outside its buffers; what decodes encodes back to the same text
// up to white space and padding.
inline void decodeOne(const uint8_t* data, size_t size) {
    std::vector<unsigned char> out;
    if (!decodeBase64(reinterpret_cast<const char*>(data), size, out)) return;
    std::vector<unsigned char> again;
    const std::string text = encodeBase64(out.data(), out.size());
    if (!decodeBase64(text.data(), text.size(), again) || again != out) std::terminate();
}

// A document read from any bytes either reads or raises one of the library's errors; what was read
// renders and writes.
inline void readOne(const uint8_t* data, size_t size) {
    wxLogNull quiet;
    wxMemoryInputStream stream(data, size);
    wxXmlDocument xml;
    if (!xml.Load(stream) || !xml.GetRoot()) return;
    auto doc = vesk::create<CGraphicDocument>();
    try {
        doc->readXml(xml.GetRoot(), vesk::create<CBase64Resources>().get());
        delete CGraphicContainer::renderDocument(64, 48, doc, nullptr, true, {}, 2);
        wxXmlNode out(wxXML_ELEMENT_NODE, "graphic");
        doc->writeXml(&out, vesk::create<CBase64Resources>().get());
    } catch (const vesk::CException&) {
    }
}

// A clipboard archive from any program: pastes, or raises one of the library's errors; what was read
// renders and is copied again.
inline void pasteOne(const uint8_t* data, size_t size) {
    auto doc = vesk::create<CGraphicDocument>();
    try {
        if (!readGraphicDocumentBytes(data, size, *doc)) return;
        delete CGraphicContainer::renderDocument(64, 48, doc, nullptr, true, {}, 2);
        CDataObjectGraphicDocument again;
        writeGraphicDocumentData(again, *doc);
    } catch (const vesk::CException&) {
    }
}

// Any bytes as a JPEG, PNG or TIFF file (the first byte picks the name): the photo helpers answer
// without throwing.
inline void photoOne(const uint8_t* data, size_t size) {
    if (size == 0) return;
    static const char* const kNames[3] = {"photo.jpg", "photo.png", "photo.tif"};
    // One private folder per process, removed at exit.
    struct Folder {
        std::string path;
        Folder() {
            char pattern[] = "/tmp/graphics_photo_fuzz.XXXXXX";
            if (const char* made = mkdtemp(pattern)) path = made;
        }
        ~Folder() {
            if (!path.empty()) rmdir(path.c_str());
        }
    };
    static const Folder folderHolder;
    if (folderHolder.path.empty()) return;
    const std::string& folder = folderHolder.path;
    const std::string path = folder + "/" + kNames[data[0] % 3];
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    const wxFileName file(wxString::FromUTF8(path));
    freeimage::getImageSize(file);
    freeimage::getPhotoDate(file);
    delete freeimage::loadCroppedBitmap(file, 0.3, 64, 16.0 / 9, 0.1, 0.1, 0.8, 0.8).first;
    delete freeimage::loadPhoto(file, 0).first;
    std::remove(path.c_str());
}

}  // namespace graphics::fuzz
