/*
 * Keeps a context's state in memory and moves part of it through a stream: three switches, a
 * 64-bit flag mask, module names, and texts filed under a section number and a URI string.
 * serialize() and deserialize() must keep the same field order and widths, since the stream
 * carries no field names. The managers, directories, attachment and URI suffix stay out of the
 * stream.
 */
#include "kmf2/audio/KMFContextAudio.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kmf2::audio {

namespace {
constexpr size_t kMaxCount = 0xFFFF;
}

CKMFContextAudio::CKMFContextAudio()
    : m_memory(vesk::create<vesk::CMemoryManager>(30, true)),
      m_directories(common::makeBaseDirectories()),
      m_log(common::makeLogManager()),
      m_suffix(vesk::String::makeEmpty()) {}

// Looks up with find() at both levels, so asking for an unknown section does not create an empty
// one that serialize() would then write. A null uri or a missing entry gives a default-constructed
// String.
vesk::String CKMFContextAudio::getSetting(int32_t section, const vesk::IURI* uri) {
    auto found = m_settings.find(section);
    if (found == m_settings.end() || !uri) return vesk::String();
    auto entry = found->second.find(uri->toString());
    return entry == found->second.end() ? vesk::String() : entry->second;
}

void CKMFContextAudio::setSetting(int32_t section, const vesk::IURI* uri, const vesk::String& text) {
    if (!uri) return;
    m_settings[section][uri->toString()] = text;
}

vesk::String CKMFContextAudio::getPluginModule(int32_t index) {
    if (index < 0 || index >= int32_t(m_modules.size())) return vesk::String();
    return m_modules[size_t(index)];
}

// Returns an extension, not a shortened URI. With the suffix ".part", "a.mp4.part" is cut to
// "a.mp4" and gives ".mp4", while "notes.part" is cut to "notes" and gives an empty string. A name
// without the suffix keeps the URI's own extension.
vesk::String CKMFContextAudio::stripURISuffix(const vesk::IURI* uri) {
    vesk::String extension = uri ? uri->getExtension() : vesk::String();
    if (extension.isNull()) extension = vesk::String::makeEmpty();
    if (m_suffix.isEmpty() || !uri) return extension;
    // The suffix comes off the file name, so "a.mp4.part" is an ".mp4" file being written.
    std::string name = uri->getFileName().isNull() ? std::string() : uri->getFileName().toStdString();
    const std::string suffix = m_suffix.toStdString();
    if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return extension;
    name.resize(name.size() - suffix.size());
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? vesk::String::makeEmpty() : vesk::String::fromStdString(name.substr(dot));
}

// True only when every requested bit is set, so 0 always passes. The widening keeps the sign: a
// negative argument also asks for all the upper 32 bits of the mask.
bool CKMFContextAudio::hasFlags(int32_t flags) {
    const int64_t wide = int64_t(flags);
    return (m_flags & wide) == wide;
}

void CKMFContextAudio::serialize(vesk::IDataOutStream* out) {
    out->writeBool(m_switchB);
    out->writeBool(m_switchA);
    out->writeInt64(m_flags);
    out->writeBool(m_switchC);
    // Counts are 16-bit: anything beyond 65535 entries is left out rather than miscounted.
    const size_t modules = std::min<size_t>(m_modules.size(), kMaxCount);
    out->writeUInt16(uint16_t(modules));
    for (size_t i = 0; i < modules; ++i) out->writeString(m_modules[i]);
    out->writeUInt16(uint16_t(std::min<size_t>(m_settings.size(), kMaxCount)));
    size_t sections = 0;
    for (const auto& [number, entries] : m_settings) {
        // Stops after 65535 sections, the count just written; the map is ordered, so the highest
        // section numbers are dropped.
        if (sections++ == kMaxCount) break;
        out->writeInt32(number);
        out->writeUInt16(uint16_t(std::min<size_t>(entries.size(), kMaxCount)));
        size_t written = 0;
        for (const auto& [key, value] : entries) {
            if (written++ == kMaxCount) break;
            out->writeString(key);
            out->writeString(value);
        }
    }
}

bool CKMFContextAudio::deserialize(vesk::IDataInStream* in) {
    // Read everything first, so that a short or corrupt form leaves the context as it was.
    const bool switchB = in->readBool();
    const bool switchA = in->readBool();
    const int64_t flags = in->readInt64();
    const bool switchC = in->readBool();
    std::vector<vesk::String> modules;
    const uint16_t moduleCount = in->readUInt16();
    // Every String takes at least its 4-byte length.
    in->checkLength(int64_t(moduleCount) * 4);
    for (uint16_t i = 0; i < moduleCount; ++i) modules.push_back(in->readString());
    std::vector<std::pair<int32_t, Section>> sections;
    const uint16_t sectionCount = in->readUInt16();
    // The smallest section is a 4-byte number and a 2-byte entry count.
    in->checkLength(int64_t(sectionCount) * 6);
    for (uint16_t s = 0; s < sectionCount; ++s) {
        const int32_t number = in->readInt32();
        const uint16_t entryCount = in->readUInt16();
        in->checkLength(int64_t(entryCount) * 8);
        Section entries;
        for (uint16_t e = 0; e < entryCount; ++e) {
            // The key needs its own statement: in a single assignment C++17 evaluates the
            // right-hand read first, which would swap key and value.
            vesk::String key = in->readString();
            entries[key] = in->readString();
        }
        sections.emplace_back(number, std::move(entries));
    }
    m_switchB = switchB;
    m_switchA = switchA;
    m_flags = flags;
    m_switchC = switchC;
    // Appending means that reading the same form twice lists each module twice, unless
    // clearPluginModules() is called in between.
    for (auto& name : modules) m_modules.push_back(std::move(name));
    // Incoming values win for equal keys and other entries stay. A section without entries creates
    // nothing here.
    for (auto& [number, entries] : sections)
        for (auto& [key, value] : entries) m_settings[number][key] = value;
    return true;
}

vesk::P<CKMFContextAudio> makeContextAudio() { return vesk::create<CKMFContextAudio>(); }

vesk::P<IKMFContextAudio> createContextAudio() { return makeContextAudio(); }

}  // namespace kmf2::audio
