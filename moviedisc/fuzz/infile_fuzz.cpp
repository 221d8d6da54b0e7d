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

// One of the track-list parsers and the text of the list it replaced.
void checkTracklist(const vesk::String& text, void (CInfile::*parse)(const vesk::String&),
                    vesk::String (CInfile::*print)()) {
    const auto parseAndPrint = [&](const vesk::String& input) {
        vesk::P<CInfile> root = vesk::create<CInfile>();
        (root.get()->*parse)(input);
        return (root.get()->*print)();
    };
    try {
        checkStable(parseAndPrint(text), parseAndPrint);
    } catch (const vesk::CException&) {
    }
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
    checkTracklist(text, &CInfile::parseVideoTracklist, &CInfile::getVideoText);
    checkTracklist(text, &CInfile::parseAudioTracklist, &CInfile::getAudioText);
    return 0;
}
