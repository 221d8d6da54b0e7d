// One run of the "smart" URI resolver over fuzz bytes; the fuzz target and the seed replay share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "common/dialog/wx/FileCollector.h"
#include "vesk/Base64.h"

namespace common::fuzz {

inline void resolveOne(const uint8_t* data, size_t size) {
    if (size == 0) return;
    std::string fragment;
    if (data[0] & 1)
        fragment.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    else
        fragment = vesk::encodeBase64(data + 1, int32_t(size - 1)).toStdString();
    vesk::CURI uri(vesk::String::fromStdString("smart://item#" + fragment));
    vesk::P<vesk::IURI> resolved = common::dialog::wx::CFileCollector::resolveSmartURI(uri);
    if (!resolved) throw std::logic_error("no URI");
    // At most the record's 511 UTF-16 units after its header; a unit the path cannot spell as UTF-8
    // comes back percent-escaped, at most 9 bytes.
    if (resolved->getPath().toStdString().size() > 511 * 9) throw std::logic_error("path past the record");
}

}  // namespace common::fuzz
