// Fuzz target of the "shellid" URI decoder: any text must decode or raise a URI or parse error; what
// decodes must encode back to a URI that decodes to the same items, each one name inside its folder.
//
// Built by vesk/fuzz/CMakeLists.txt (FRAMELOOM_FUZZ=ON, clang); its seeds in corpus/shell_uri are replayed
// by the test vesk.fuzz.shell_uri.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vesk/Exception.h"
#include "vesk/win32/ShellNamespace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vesk;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        P<IURI> uri = create<CURI>(String::fromStdString("shellid:" + text));
        win32::CItemIDList list = win32::parseShellURI(*uri);
        for (const std::string& item : list.itemData()) {
            const std::string name = item.substr(1);
            if (item.size() < 2 || item.size() > 65533 || name == "." || name == ".." ||
                name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
                std::abort();
        }
        P<IURI> again = win32::makeShellURI(list, size % 2 == 1);
        if (win32::parseShellURI(*again).bytes() != list.bytes()) std::abort();
    } catch (const CURIError&) {
    } catch (const CParseError&) {
    }
    return 0;
}
