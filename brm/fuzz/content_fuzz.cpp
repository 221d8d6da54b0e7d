// Reads any text as a disc menu description, writes back what was read, and checks that the written
// text reads again and prints the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <tinyxml.h>

#include "brm/discmenuxml/Menu.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/Exception.h"

using namespace brm::discmenuxml;
namespace xml = moviedisc::infilexml::xml;

namespace {

// Returns an empty string when the text holds no root element, which the caller takes as nothing
// to compare.
vesk::String readAndPrint(const std::string& bytes) {
    TiXmlDocument document;
    xml::parseText(bytes, document);
    const TiXmlElement* element = document.FirstChildElement();
    if (!element) return vesk::String();
    vesk::P<CContent> content = vesk::create<CContent>();
    content->read(element);
    return content->toXmlText();
}

}  // namespace

// The first pass may refuse the input. The second gets what the first printed, so it must accept
// that text and print it unchanged. Comparing two printed texts, not the input itself, lets the
// input differ in spacing or attribute order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vesk::String printed;
    try {
        printed = readAndPrint(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const vesk::CException&) {
        return 0;
    }
    if (printed.isEmpty()) return 0;
    vesk::String again;
    try {
        // readAndPrint takes raw bytes, so the printed String goes back to code-page bytes before
        // it is parsed again.
        again = readAndPrint(xml::codePageBytes(printed));
    } catch (const vesk::CException& e) {
        std::fprintf(stderr, "a written text does not read: %s\n%s\n", e.what(), printed.toStdString().c_str());
        std::abort();
    }
    if (again != printed) {
        std::fprintf(stderr, "printed text changed when read again\n%s\n---\n%s\n", printed.toStdString().c_str(),
                     again.toStdString().c_str());
        std::abort();
    }
    return 0;
}
