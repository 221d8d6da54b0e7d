// Helpers of the language tests: hand-made language files and a log that keeps what it hears.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/LogManager.h"

namespace tvl_lang::test {

using Bytes = std::vector<uint8_t>;

// Writes the lowest byte first on any machine, as readInt32 expects: 513 becomes 01 02 00 00.
inline void put32(Bytes& out, int32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

inline void put64(Bytes& out, int64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(uint64_t(value) >> (8 * i)));
}

// A counted string; null writes count 0.
inline Bytes str(const char16_t* text) {
    Bytes out;
    if (!text) {
        put32(out, 0);
        return out;
    }
    std::u16string units(text);
    // The terminator is counted, so u"en" becomes the count 3 and six bytes, ten in all. An empty
    // text gets the count 1 and stays distinct from null.
    put32(out, int32_t(units.size() + 1));
    for (char16_t unit : units) {
        out.push_back(uint8_t(unit));
        out.push_back(uint8_t(unit >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Exactly four identifier bytes are copied, followed by a 64-bit length that covers the data
// alone. A four-byte value thus makes a chunk of 16 bytes.
inline Bytes chunk(const char* id, const Bytes& data) {
    Bytes out(id, id + 4);
    put64(out, int64_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

inline Bytes int32Bytes(int32_t value) {
    Bytes out;
    put32(out, value);
    return out;
}

struct Entry {
    const char16_t* key;
    const char16_t* text;
    const char16_t* reference;
    uint32_t flags = 0;
};

// Builds the contents of a "data" chunk; the caller still has to wrap them and put them in a
// "STMP" group for readStringTables to find. The fourth text is written as absent. An entry with
// only null texts takes 4 + 4 * 4 = 20 bytes, the smallest the reader allows for.
inline Bytes table(const std::vector<Entry>& entries) {
    Bytes out = int32Bytes(int32_t(entries.size()));
    for (const Entry& entry : entries) {
        put32(out, int32_t(entry.flags));
        out = cat({out, str(entry.key), str(entry.text), str(entry.reference), str(nullptr)});
    }
    return out;
}

inline Bytes languageChunk(const char16_t* tag) { return chunk("lang", cat({str(tag), str(u"Name"), str(u"Land")})); }

// Exactly eight identifier bytes are copied, so another fileId needs at least that many
// characters.
inline Bytes container(const Bytes& body, const char* fileId = "URESFILE") {
    Bytes out(fileId, fileId + 8);
    put64(out, int64_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
    // Binary mode keeps Windows from widening 0A bytes to 0D 0A. The temporary stream closes at
    // the end of the statement, so the file can be read right after.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Keeps "LEVEL component: text" of every entry while registered for all components.
class CLogRecorder : public vesk::CObject, public virtual vesk::ILog {
public:
    void setLineFormat(const vesk::String&, const vesk::String&) override {}
    void setLevel(int32_t) override {}
    int32_t getLevel() override { return 0; }
    void log(int32_t level, const vesk::String& component, const vesk::String& text, int64_t) override {
        lines.push_back(std::to_string(level) + " " + component.toStdString() + ": " + text.toStdString());
    }
    // The shorthands pass fixed levels: an error "t" from component "c" is kept as "3 c: t".
    void debug(const vesk::String& c, const vesk::String& t) override { log(0, c, t, 0); }
    void info(const vesk::String& c, const vesk::String& t) override { log(1, c, t, 0); }
    void warning(const vesk::String& c, const vesk::String& t) override { log(2, c, t, 0); }
    void error(const vesk::String& c, const vesk::String& t) override { log(3, c, t, 0); }
    void error(const vesk::String& c, const vesk::CException& e) override { log(3, c, e.getText(), 0); }

    // Counts entries equal to the whole line, level and component included.
    size_t count(const std::string& line) const {
        size_t n = 0;
        for (const std::string& l : lines) n += l == line;
        return n;
    }

    std::vector<std::string> lines;
};

// Registers a recorder with the global log manager for the scope.
class ScopedLogRecorder {
public:
    ScopedLogRecorder() : recorder(vesk::create<CLogRecorder>()) {
        vesk::getGlobal<vesk::ILogManager>()->addLog(vesk::String(u""), recorder.get());
    }
    // Takes the same arguments as addLog, so that entries logged after the scope no longer reach
    // this recorder.
    ~ScopedLogRecorder() { vesk::getGlobal<vesk::ILogManager>()->removeLog(vesk::String(u""), recorder.get()); }
    vesk::P<CLogRecorder> recorder;
};

}  // namespace tvl_lang::test
