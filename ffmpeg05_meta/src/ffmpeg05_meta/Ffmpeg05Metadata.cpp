/*
 * Converts the metadata object to and from an XML document: a root with one "int" element per
 * named number and a "keyframes_0" list. One key table drives both directions, so a row added
 * there is read as well as written. read loads the file and passes its text to parse, while write
 * saves what print returns.
 */
#include "ffmpeg05_meta/Ffmpeg05Metadata.h"

#include <tinyxml.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ffmpeg05_meta {

namespace {

// Ties an XML key to the member that holds its value; this->*member reaches it in whichever object
// is being parsed or printed.
struct SKey {
    const char* name;
    int64_t CFfmpeg05MetadataBase::*member;
};

// The longest result, -9223372036854775808, takes 20 characters and a terminator, so 32 bytes
// suffice.
std::string decimal(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return text;
}

// Each byte becomes one wide character, without UTF-8 decoding. The cast through unsigned char
// keeps bytes from 0x80 up from turning negative.
std::wstring widen(const char* text) {
    std::wstring out;
    for (const char* p = text; *p; ++p) out.push_back(wchar_t(static_cast<unsigned char>(*p)));
    return out;
}

}  // namespace

// The members are protected: a derived helper names them for the key table.
struct CMetadataKeys : CFfmpeg05MetadataBase {
    static const SKey* table() {
        static const SKey keys[] = {
            {"ts_recording_rate", &CMetadataKeys::m_tsRecordingRate},
            {"last_pts", &CMetadataKeys::m_lastPts},
            {"number_of_stream_packets_0", &CMetadataKeys::m_streamPackets},
            {"number_of_source_packets_0", &CMetadataKeys::m_sourcePackets},
            {"width_0", &CMetadataKeys::m_width},
            {"height_0", &CMetadataKeys::m_height},
            {"samplerate_0", &CMetadataKeys::m_sampleRate},
            {"channel_0", &CMetadataKeys::m_channels},
            {"framerate_num", &CMetadataKeys::m_frameRateNum},
            {"framerate_den", &CMetadataKeys::m_frameRateDen},
        };
        return keys;
    }
    // Must equal the number of rows in the table: the loops in parse and print trust it, so a
    // larger value reads past the array and a smaller one hides the last rows.
    static constexpr size_t kCount = 10;
};

bool parseMetadataNumber(const char* text, int64_t& value) {
    if (!text) return false;
    // Files written by other muxers are read as they always were: only the digits count (a sign and any other
    // character are skipped), and the value wraps as unsigned 64-bit arithmetic does.
    uint64_t result = 0;
    // For example, "-1a2" gives 12, and an empty text gives 0.
    for (const char* p = text; *p; ++p)
        if (*p >= '0' && *p <= '9') result = result * 10 + uint64_t(*p - '0');
    value = int64_t(result);
    return true;
}

const SKeyFrame& CFfmpeg05MetadataBase::getKeyFrame(size_t index) const {
    if (index >= m_keyFrames.size()) throw std::out_of_range("invalid vector<T> subscript");
    return m_keyFrames[index];
}

// Values are stored as they are met, so false may come after some members were already set. Keys
// absent from the text leave their members as they were.
bool CFfmpeg05Metadata::parse(const std::string& text) {
    TiXmlDocument document;
    // TinyXML steps over the terminator after a cut multi-byte character: spare bytes keep it inside.
    std::string padded = text;
    padded.append(8, '\0');
    document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) return false;
    // The root's name is not checked, only its child elements.
    const TiXmlElement* root = document.FirstChildElement();
    if (!root) return false;
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        const std::string name = element->Value();
        if (name == "int") {
            const char* key = element->Attribute("key");
            int64_t value = 0;
            // A missing "val" arrives as null, which parseMetadataNumber turns into false.
            if (!key || !parseMetadataNumber(element->Attribute("val"), value)) return false;
            const SKey* keys = CMetadataKeys::table();
            size_t i = 0;
            while (i < CMetadataKeys::kCount && std::strcmp(keys[i].name, key) != 0) ++i;
            if (i == CMetadataKeys::kCount) return false;
            // A key that occurs twice keeps its last value.
            this->*(keys[i].member) = value;
        } else if (name == "keyframes_0") {
            for (const TiXmlElement* frame = element->FirstChildElement(); frame; frame = frame->NextSiblingElement()) {
                SKeyFrame entry;
                if (!parseMetadataNumber(frame->Attribute("pts"), entry.pts) ||
                    !parseMetadataNumber(frame->Attribute("pkt"), entry.pkt) ||
                    !parseMetadataNumber(frame->Attribute("srcpkt"), entry.srcpkt) ||
                    !parseMetadataNumber(frame->Attribute("dstpacket"), entry.dstpacket))
                    return false;
                m_keyFrames.push_back(entry);
            }
        } else {
            return false;
        }
    }
    return true;
}

std::string CFfmpeg05Metadata::print() const {
    TiXmlDocument document;
    // LinkEndChild hands each new node to its parent, which deletes it, so nothing here is freed
    // by hand.
    document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    auto* root = new TiXmlElement("muxer-metadata");
    document.LinkEndChild(root);
    const SKey* keys = CMetadataKeys::table();
    for (size_t i = 0; i < CMetadataKeys::kCount; ++i) {
        auto* element = new TiXmlElement("int");
        element->SetAttribute("key", keys[i].name);
        element->SetAttribute("val", decimal(this->*(keys[i].member)).c_str());
        root->LinkEndChild(element);
    }
    // Written even without key frames; parse then finds no children and adds nothing.
    auto* frames = new TiXmlElement("keyframes_0");
    root->LinkEndChild(frames);
    for (const SKeyFrame& frame : m_keyFrames) {
        auto* element = new TiXmlElement("keyframe");
        element->SetAttribute("pts", decimal(frame.pts).c_str());
        element->SetAttribute("pkt", decimal(frame.pkt).c_str());
        element->SetAttribute("srcpkt", decimal(frame.srcpkt).c_str());
        element->SetAttribute("dstpacket", decimal(frame.dstpacket).c_str());
        frames->LinkEndChild(element);
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

bool CFfmpeg05Metadata::read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // Saved at once, before a later call can overwrite errno.
        const int error = errno;
        char buffer[256] = {};
        // This form of strerror_r may return a fixed string and leave the buffer unused, so the
        // returned pointer is what counts.
        const char* message = strerror_r(error, buffer, sizeof buffer);
        m_lastError = widen(message ? message : "");
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // A read error sets no message, unlike a failed open. An empty file gets past this test but is
    // refused by parse, as it has no root.
    if (file.bad()) return false;
    return parse(text.str());
}

bool CFfmpeg05Metadata::write(const std::filesystem::path& path) {
    // The text is complete before fopen truncates the old file.
    const std::string text = print();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may reach the disk only in fclose, so its result counts too; it runs even
    // after a short write, to release the handle.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace ffmpeg05_meta
