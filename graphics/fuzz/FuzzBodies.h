// What the fuzz targets run on one input; the seed replay test runs the same on the seed files.
#pragma once

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "graphics/GraphicContainer.h"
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

}  // namespace graphics::fuzz
