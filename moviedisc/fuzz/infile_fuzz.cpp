// Reads any text as an infile description (the root, and the two track-list parsers), writes back what
// was read, and checks that the written text reads again and prints the same.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include <tinyxml.h>

#include "moviedisc/infilexml/Infile.h"
#include "moviedisc/infilexml/XmlSupport.h"
#include "vesk/Exception.h"

using namespace moviedisc::infilexml;

namespace {

[[noreturn]] void fail(const char* what, const vesk::String& first, const vesk::String& second) {
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, first.toStdString().c_str(),
                 second.toStdString().c_str());
    std::abort();
}

vesk::String readRoot(const std::string& bytes) {
    TiXmlDocument document;
    xml::parseText(bytes, document);
    const TiXmlElement* element = document.FirstChildElement();
    if (!element) return vesk::String();
    vesk::P<CInfile> root = vesk::create<CInfile>();
    root->readXml(element);
    return toXmlText(root.get(), u"infile");
}

// A text this program wrote must read again and print the same.
template <class Read>
void checkStable(const vesk::String& printed, Read&& read) {
    vesk::String again;
    try {
        again = read(printed);
    } catch (const vesk::CException& e) {
        fail(e.what(), printed, vesk::String());
    }
    if (again != printed) fail("printed text changed when read again", printed, again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const vesk::String printed = readRoot(bytes);
        if (!printed.isEmpty()) checkStable(printed, [](const vesk::String& text) { return readRoot(xml::codePageBytes(text)); });
    } catch (const vesk::CException&) {
    }
    const vesk::String text = vesk::String::copyFromCodePage(bytes.data(), int(bytes.size()));
    try {
        vesk::P<CInfile> root = vesk::create<CInfile>();
        root->parseVideoTracklist(text);
        const vesk::String printed = root->getVideoText();
        checkStable(printed, [](const vesk::String& again) {
            vesk::P<CInfile> other = vesk::create<CInfile>();
            other->parseVideoTracklist(again);
            return other->getVideoText();
        });
    } catch (const vesk::CException&) {
    }
    try {
        vesk::P<CInfile> root = vesk::create<CInfile>();
        root->parseAudioTracklist(text);
        const vesk::String printed = root->getAudioText();
        checkStable(printed, [](const vesk::String& again) {
            vesk::P<CInfile> other = vesk::create<CInfile>();
            other->parseAudioTracklist(again);
            return other->getAudioText();
        });
    } catch (const vesk::CException&) {
    }
    return 0;
}
