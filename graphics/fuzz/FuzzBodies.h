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

#include "../../vesk/fuzz/ScratchFolder.h"
#include "freeimage/FreeImageReader.h"
#include "graphics/AnimationImage.h"
#include "graphics/Clipboard.h"
#include "graphics/SkinButton.h"
#include "graphics/Xml.h"
#include "graphics/ZipResources.h"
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
    static const std::string folder = vesk::fuzz::scratchFolder("graphics_photo_fuzz").string();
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

// One private folder per process for the inputs the readers take as files.
inline const std::string& fuzzFolder() {
    static const std::string folder = vesk::fuzz::scratchFolder("graphics_fuzz").string();
    return folder;
}

inline bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

// The reader itself over any bytes, as a file (the first byte picks the name, and with it the format
// tried first) and as a memory block: loads or raises its error; what loads copies into its target.
inline void photoReaderOne(const uint8_t* data, size_t size) {
    if (size < 2 || fuzzFolder().empty()) return;
    static const char* const kNames[5] = {"p.jpg", "p.png", "p.tif", "p.bmp", "p.gif"};
    const uint8_t pick = data[0];
    const std::string path = fuzzFolder() + "/" + kNames[pick % 5];
    if (!writeFile(path, data + 1, size - 1)) return;
    const auto& factory = vesk::getGlobal<freeimage::IFreeImageFactory>();
    const std::u16string wide(path.begin(), path.end());
    for (int kind = 0; kind < 2; ++kind) {
        vesk::P<freeimage::IFreeImageReader> reader =
            kind == 0 ? factory->createFileReader(wide) : factory->createMemoryReader(data + 1, int(size - 1));
        // A quarter turn, or with 0x08 an eighth: a free turn makes a box around the picture.
        reader->setRotation((pick & 0x20) ? ((pick & 0x08) ? 0.7853981633974483 : 1.5707963267948966) : 0);
        if (pick & 0x40) reader->setCropRect(0.1, 0.2, 0.7, 0.5);
        if (pick & 0x80) reader->setTargetSize(37, 23, (pick & 0x10) != 0);
        try {
            reader->load();
            const int w = reader->getWidth(), h = reader->getHeight();
            if (w > 0 && h > 0 && int64_t(w) * h <= (int64_t(1) << 26)) {
                std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
                reader->copyPixels(pixels.data(), w * 4);
            }
            reader->unload();
        } catch (const freeimage::CError&) {
        }
        reader->readMetadata();
        reader->getDateTime();
        reader->getModel();
        reader->getOrientation();
    }
    std::remove(path.c_str());
}

// Any bytes as a zip catalogue: every entry is listed, opened and decoded, and the stores' resources
// are read through a node naming the entries.
inline void zipCatalogueOne(const uint8_t* data, size_t size) {
    wxLogNull quiet;
    wxMemoryInputStream stream(data, size);
    wxZipInputStream zip(stream, wxConvUTF8);
    auto catalogue = vesk::create<CZipCatalogue>(zip);
    wxXmlNode node(wxXML_ELEMENT_NODE, "node");
    const int count = catalogue->getEntryCount();
    for (int i = 0; i < count && i < 64; ++i) {
        const wxZipEntry& entry = catalogue->getEntry(i);
        const wxString name = entry.GetName(wxPATH_UNIX);
        if (catalogue->openEntry(entry)) delete catalogue->loadImage(name, wxSize(i % 2 ? 16 : -1, 16));
        wxXmlNode* child = xml::appendElement(&node, wxString::Format("r%d", i));
        xml::writeString(child, "name", name);
        xml::writeInt(child, "size", int(entry.GetSize() < 0 ? 1 : entry.GetSize() % 100000));
    }
    for (int i = 0; i < count && i < 64; ++i) {
        const wxString child = wxString::Format("r%d", i);
        delete catalogue->loadBitmap(&node, child, nullptr);
        delete catalogue->loadMemory(&node, child);
        delete catalogue->loadRichText(&node, child);
    }
}

// Any bytes as a skin package file: loads or leaves the package empty; what loads measures and saves.
inline void packageOne(const uint8_t* data, size_t size) {
    if (fuzzFolder().empty()) return;
    const std::string path = fuzzFolder() + "/p.grskn", saved = fuzzFolder() + "/q.grskn";
    if (!writeFile(path, data, size)) return;
    auto package = vesk::create<skin::CPackage>();
    try {
        package->load(wxFileName(wxString::FromUTF8(path)));
        skin::CPackages packages;
        packages.addPackage(package);
        for (int i = 0; i < package->getSkinCount(); ++i)
            package->getSkin(i)->getSize(static_cast<wxWindow*>(nullptr), nullptr, nullptr);
        package->save(wxFileName(wxString::FromUTF8(saved)));
    } catch (const vesk::CException&) {
    }
    std::remove(path.c_str());
    std::remove(saved.c_str());
}

// Any bytes as an animation package (the first byte picks the fitting box) and as a GIF.
inline void animationPackageOne(const uint8_t* data, size_t size) {
    if (size < 1 || fuzzFolder().empty()) return;
    const std::string path = fuzzFolder() + "/a.anm";
    if (!writeFile(path, data + 1, size - 1)) return;
    auto animation = vesk::create<animation::CAnimation>(-1);
    const int box = data[0] % 3 == 0 ? -1 : data[0] % 64;
    if (animation->loadPackage(wxFileName(wxString::FromUTF8(path)), box, box)) {
        animation->setFrameSize(wxSize(12, 9));
        while (animation->getCurrentFrame() && animation->next()) {
        }
        animation->getDelay();
    }
    std::remove(path.c_str());
    auto gif = vesk::create<animation::CGIFAnimation>();
    if (gif->loadGifData(data + 1, size - 1))
        while (gif->getCurrentFrame() && gif->next()) {
        }
}

}  // namespace graphics::fuzz
