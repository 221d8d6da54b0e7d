// Writing structures into bytes and reading them back, for the structure tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The user's data, cache and settings folders, and what Java and libbluray keep (Java's temporary
// folder with BD-J's cache, no performance files in /tmp), in folder for the rest of the process and
// the tools it starts.
inline void keepUserFoldersIn(const std::filesystem::path& folder) {
    for (auto [variable, name] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CACHE_HOME", "cache"},
                                  std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"LIBBLURAY_CACHE_ROOT", "bluray-cache"},
                                  std::pair{"LIBBLURAY_PERSISTENT_ROOT", "bluray-persistent"}}) {
        setenv(variable, (folder / name).c_str(), 1);
        std::filesystem::create_directories(folder / name);
    }
    std::filesystem::create_directories(folder / "java");
    setenv("JAVA_TOOL_OPTIONS", ("-XX:-UsePerfData -Djava.io.tmpdir=" + (folder / "java").string()).c_str(), 1);
}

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
