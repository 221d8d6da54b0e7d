// Reads any bytes as one BDMV file, writes back what was read, and checks that the written file
// reads again and writes the same bytes. Each fuzz program names its file class as BdmvFile.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <tinyxml.h>

#include "brm/structs/Struct.h"
#include "vesk/Exception.h"
#include "vesk/MemoryStream.h"

namespace {

std::vector<uint8_t> readAndWrite(const uint8_t* data, size_t size, bool dump) {
    vesk::P<vesk::CMemoryIOStream> in = vesk::create<vesk::CMemoryIOStream>();
    if (size) in->write(data, int32_t(size));
    in->seek(0);
    vesk::P<BdmvFile> file = vesk::create<BdmvFile>();
    file->read(in.get());
    if (dump) {
        TiXmlDocument document;
        file->toXml(&document);
    }
    vesk::P<vesk::CMemoryIOStream> out = vesk::create<vesk::CMemoryIOStream>();
    file->write(out.get());
    return brm::structs::io::contents(out.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    std::vector<uint8_t> written;
    try {
        written = readAndWrite(data, size, true);
    } catch (const vesk::CException&) {
        return 0;  // refused on reading, or what was read cannot be written
    }
    std::vector<uint8_t> again;
    try {
        again = readAndWrite(written.data(), written.size(), false);
    } catch (const vesk::CException& e) {
        std::fprintf(stderr, "a written file does not read: %s\n", e.what());
        std::abort();
    }
    if (again != written) {
        std::fprintf(stderr, "a written file changed when read and written again\n");
        std::abort();
    }
    return 0;
}
