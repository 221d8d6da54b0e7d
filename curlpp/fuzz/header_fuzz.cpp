// Header lines as a server may send them: the parser must raise its parse error or take the line, never
// crash. The input is split into lines after each LF, as libcurl hands them over.
#include <cstddef>
#include <cstdint>
#include <string>

#include "curlpp/Http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto header = vesk::create<curlpp::http::CHTTPHeader>();
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        end = end == std::string::npos ? text.size() : end + 1;
        try {
            header->parseLine(vesk::String::fromStdString(text.substr(from, end - from)));
        } catch (const vesk::CException&) {
        }
        from = end;
    }
    header->getField(vesk::String("Location"));
    return 0;
}
