// "smart" URIs: the fragment is the Base64 text of a record that holds a file path.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/dialog/wx/FileCollector.h"
#include "vesk/Base64.h"

namespace common::dialog::wx {

vesk::P<vesk::IURI> CFileCollector::resolveSmartURI(const vesk::IURI& uri) {
    if (!uri.isScheme("smart")) return uri.clone();
    const std::string payload = uri.getFragment().toStdString();
    uint8_t record[kSmartRecordSize] = {};
    vesk::P<vesk::IMemoryBlock> decoded = vesk::decodeBase64(payload.data(), int32_t(payload.size()));
    if (decoded) {
        // A longer payload is cut; the text always ends inside the record.
        const size_t count = std::min<size_t>(size_t(std::max(decoded->getSize(), 0)), kSmartRecordSize);
        if (count) std::memcpy(record, decoded->getData(), count);
    }
    record[kSmartRecordSize - 2] = record[kSmartRecordSize - 1] = 0;
    std::u16string path;
    for (size_t at = 8; at + 1 < size_t(kSmartRecordSize); at += 2) {
        const char16_t c = char16_t(record[at] | (record[at + 1] << 8));
        if (!c) break;
        path.push_back(c);
    }
    if (path.empty()) return vesk::adopt<vesk::IURI>(new vesk::CURI());
    return vesk::uriFromPath(vesk::String::copyFromWChar(path.c_str(), int(path.size())));
}

}  // namespace common::dialog::wx
