// Fuzz target of the JSON reader, which reads the portal's, the sign-in's and the skin service's
// answers: a text parsed in place as UTF-8, in place as UTF-16 and through a stream gives the same
// document or the same error, and a parsed document printed and parsed again prints the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>

#include "vesk/Exception.h"
#include "vesk/Json.h"
#include "vesk/StreamAdapters.h"
#include "vesk/TextBulk.h"

using namespace vesk;

namespace {

// The compact print of the result, or the error's kind and text.
std::string outcome(const std::function<P<IVariant>()>& parse, P<IVariant>* result = nullptr) {
    try {
        P<IVariant> parsed = parse();
        if (result) *result = parsed;
        return parsed ? CJsonPrinter::printToString(parsed.get(), false).toStdString() : "null";
    } catch (const CException& e) {
        return std::string("error ") + typeid(e).name() + ": " + e.getText().toStdString();
    }
}

// Two readings that must agree; both are shown when they do not.
void same(const std::string& found, const std::string& expected) {
    if (found == expected) return;
    std::fprintf(stderr, "found:    %s\nexpected: %s\n", found.c_str(), expected.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    P<CJsonParser> parser = create<CJsonParser>();
    const String utf8 = String::fromStdString(bytes);
    P<IVariant> document;
    const std::string inPlace = outcome([&] { return parser->parse(utf8); }, &document);
    // Only valid UTF-8 keeps its bytes; anything else is read through its UTF-16 form by every path.
    const bool clean = textbulk::cleanCount(kEncodingUTF8, data, 0, int(size)) >= 0;
    const String wide = utf8.toWChar();
    if (clean && !wide.isEmpty()) {
        same(outcome([&] { return parser->parse(wide); }), inPlace);
        // The stream over the zero-terminated text ends at its first NUL.
        if (bytes.find('\0') == std::string::npos)
            same(outcome([&] { return parser->parseStream(create<CStringInStream>(wide.wc_str())); }), inPlace);
    }
    if (document) {
        const String printed = CJsonPrinter::printToString(document.get(), false);
        if (printed.isNull()) std::abort();
        same(outcome([&] { return parser->parse(printed); }), printed.toStdString());
    }
    return 0;
}
