// Language files of any bytes: the header and the whole file are read from a memory root; a damaged
// file may raise the foundation's errors, nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "chf/ChunkFile.h"
#include "tvl_lang_manager/ResourceFile.h"
#include "vesk/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool whole : {false, true}) {
        chf::TRef<chf::CMemoryStream> root(new chf::CMemoryStream(std::vector<uint8_t>(data, data + size)));
        tvl_lang::CResourceFile file;
        try {
            if (whole) {
                file.read(root.get());
                tvl_lang::CStringTable& table = file.getStringTable();
                table.start();
                while (table.next()) (void)table.current().key.length();
            } else {
                file.readHeader(root.get());
            }
        } catch (const vesk::CException&) {
        }
    }
    return 0;
}
