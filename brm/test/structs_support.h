// Writing structures into bytes and reading them back, for the structure tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "brm/structs/Struct.h"
#include "vesk/MemoryStream.h"

namespace brm::structs::test {

// A command's output and error output; its wait status in status when asked.
inline std::string run(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int rc = pclose(pipe);
    if (status) *status = rc;
    return output;
}

inline bool have(const char* tool) { return run(std::string("command -v ") + tool).find('/') != std::string::npos; }

using Bytes = std::vector<uint8_t>;

inline Bytes writeBytes(IBlurayStruct* s) {
    vesk::P<vesk::CMemoryIOStream> out = vesk::create<vesk::CMemoryIOStream>();
    s->write(out.get());
    return io::contents(out.get());
}

template <class T>
vesk::P<T> readBytes(const Bytes& bytes) {
    vesk::P<vesk::CMemoryIOStream> in = vesk::create<vesk::CMemoryIOStream>();
    if (!bytes.empty()) in->write(bytes.data(), int32_t(bytes.size()));
    in->seek(0);
    vesk::P<T> s = vesk::create<T>();
    s->read(in.get());
    return s;
}

inline Bytes hex(const std::string& text) {
    Bytes b;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ' || text[i] == ',') {
            ++i;
            continue;
        }
        b.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return b;
}

inline Bytes zeros(size_t n) { return Bytes(n, 0); }

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline std::string dumpText(IBlurayStruct* s) {
    TiXmlDocument document;
    s->toXml(&document);
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.CStr();
}

inline uint32_t be32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

}  // namespace brm::structs::test
