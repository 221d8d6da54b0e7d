#pragma once
// Shared helpers of the media client's tests: the clips the script makes, command output, log entries.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "kmf2/common/LogManager.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/MemoryStream.h"
#include "vesk/XmlDocument.h"
#include "vesk/URI.h"

namespace kmf2::test {

// The folder of the script's clips, made on first use.
inline std::string clipsFolder() {
    static const std::string folder = [] {
        const std::string command = std::string("'") + KMF2_CLIP_SCRIPT + "' '" + KMF2_TEST_CLIPS + "'";
        return std::system(command.c_str()) == 0 ? std::string(KMF2_TEST_CLIPS) : std::string();
    }();
    return folder;
}

inline std::string clipPath(const std::string& name) { return clipsFolder() + "/" + name; }

inline vesk::P<vesk::IURI> clipURI(const std::string& name) {
    return vesk::uriFromPath(vesk::String::fromStdString(clipPath(name)));
}

// What a command writes to its standard output.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 65536> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    ::pclose(pipe);
    return out;
}

// A typed data stream into memory.
struct SMemoryOut {
    vesk::P<vesk::CMemoryIOStream> memory = vesk::create<vesk::CMemoryIOStream>();
    vesk::P<vesk::CDataOutStream> out = vesk::create<vesk::CDataOutStream>(vesk::P<vesk::IOutStream>(memory));

    std::vector<uint8_t> bytes() const {
        vesk::P<vesk::IMemoryBlock> block = memory->getBlock();
        return std::vector<uint8_t>(block->getData(), block->getData() + block->getSize());
    }
};

inline vesk::P<vesk::CDataInStream> readerOver(const std::vector<uint8_t>& bytes) {
    vesk::P<vesk::IMemoryBlock> block(vesk::adopt(new vesk::CMemoryBlock(int32_t(bytes.size()), bytes.data())));
    return vesk::create<vesk::CDataInStream>(vesk::adopt<vesk::IInStream>(new vesk::CMemoryIOStream(block)));
}

struct SLogEntry {
    std::string level;
    std::string text;  // the textlog content; empty for other entries
};

// The entries of a CLogManager's XML text.
inline std::vector<SLogEntry> logEntries(common::ILogManager* log) {
    std::vector<SLogEntry> entries;
    const vesk::String xml = log->getXml();
    if (xml.isNull()) return entries;
    TiXmlDocument document;
    vesk::detail::parseTinyXml(document, xml.toStdString(), false);
    const TiXmlElement* root = document.RootElement();
    for (const TiXmlElement* entry = root ? root->FirstChildElement("logentry") : nullptr; entry;
         entry = entry->NextSiblingElement("logentry")) {
        SLogEntry item;
        item.level = entry->Attribute("level") ? entry->Attribute("level") : "";
        const TiXmlElement* text = entry->FirstChildElement("textlog");
        if (text && text->GetText()) item.text = text->GetText();
        entries.push_back(item);
    }
    return entries;
}

}  // namespace kmf2::test
