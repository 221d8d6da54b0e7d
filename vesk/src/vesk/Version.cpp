#include "vesk/Version.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "vesk/Exception.h"

namespace vesk {

namespace {
String fromStd(const std::string& s) { return String::copyFromCodePage(s.data(), int(s.size())); }

int hexDigit(uint32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

// Leading decimal digits of s from pos on; 0 when there are none. pos ends after the digits.
int32_t readNumber(const std::string& s, size_t& pos) {
    int64_t value = 0;
    bool any = false;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
        if (value < 0x7fffffff) value = value * 10 + (s[pos] - '0');
        any = true;
        ++pos;
    }
    if (value > 0x7fffffff) value = 0x7fffffff;
    return any ? int32_t(value) : 0;
}

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

// ---- CVersion

CVersion::CVersion(int32_t major, int32_t minor, int32_t build, int32_t revision)
    : m_major(major), m_minor(minor), m_build(build), m_revision(revision) {}

int CVersion::compare(const CVersion& other) const {
    const int32_t a[] = {m_major, m_minor, m_build, m_revision};
    const int32_t b[] = {other.m_major, other.m_minor, other.m_build, other.m_revision};
    for (int i = 0; i < 4; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

String CVersion::toString() const {
    char text[64];
    int n = std::snprintf(text, sizeof text, "%d.%d.%d.%d", m_major, m_minor, m_build, m_revision);
    return String::copyFromCodePage(text, n);
}

// ---- COSVersionInfo

COSVersionInfo::COSVersionInfo(int32_t major, int32_t minor, int32_t build, int32_t revision,
                               const String& servicePack)
    : CVersion(major, minor, build, revision), m_servicePack(servicePack) {}

P<COSVersionInfo> COSVersionInfo::fromTexts(const std::string& kernelRelease, const std::string& osRelease) {
    // Up to three dotted numbers, then the first number after a "-" as the revision.
    int32_t numbers[4] = {0, 0, 0, 0};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        numbers[i] = readNumber(kernelRelease, pos);
        if (pos < kernelRelease.size() && kernelRelease[pos] == '.' && i < 2)
            ++pos;
        else
            break;
    }
    while (pos < kernelRelease.size() && std::isdigit(static_cast<unsigned char>(kernelRelease[pos]))) ++pos;
    if (pos < kernelRelease.size() && kernelRelease[pos] == '-') {
        ++pos;
        numbers[3] = readNumber(kernelRelease, pos);
    }

    std::string pretty;
    std::istringstream lines(osRelease);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
        pretty = line.substr(12);
        if (pretty.size() >= 2 && (pretty.front() == '"' || pretty.front() == '\'') && pretty.back() == pretty.front())
            pretty = pretty.substr(1, pretty.size() - 2);
        break;
    }
    return create<COSVersionInfo>(numbers[0], numbers[1], numbers[2], numbers[3], String::fromStdString(pretty));
}

P<COSVersionInfo> COSVersionInfo::fromRunningSystem() {
    struct utsname names;
    std::string release;
    if (uname(&names) == 0) release = names.release;
    std::string osRelease = readFile("/etc/os-release");
    if (osRelease.empty()) osRelease = readFile("/usr/lib/os-release");
    return fromTexts(release, osRelease);
}

// ---- CMimeType

CMimeType::CMimeType() : m_type(String::makeEmpty()), m_subtype(String::makeEmpty()) {}

CMimeType::CMimeType(const String& type, const String& subtype) : m_type(type), m_subtype(subtype) {}

CMimeType::CMimeType(const CMimeType& other) : CObject(other), m_type(other.m_type), m_subtype(other.m_subtype) {}

bool CMimeType::isEmpty() const { return m_type.isEmpty() && m_subtype.isEmpty(); }

String CMimeType::toString() const { return m_type + String("/") + m_subtype; }

// ---- CMacAddress

CMacAddress::CMacAddress(const uint8_t bytes[6]) { std::memcpy(m_bytes, bytes, 6); }

CMacAddress::CMacAddress(const String& text) {
    std::u32string chars;
    IString::Position pos = IString::kStart;
    for (int32_t i = 0, n = text.length(); i < n; ++i) chars.push_back(char32_t(text->nextChar(pos)));

    bool ok = false;
    if (chars.size() == 17) {
        char32_t separator = chars.find(U'-') != std::u32string::npos   ? U'-'
                             : chars.find(U':') != std::u32string::npos ? U':'
                                                                        : 0;
        if (separator) {
            // Every group between separators must be exactly two hex digits.
            ok = true;
            for (int i = 0; i < 6 && ok; ++i) {
                const size_t at = size_t(i) * 3;
                if (i < 5 && chars[at + 2] != separator) ok = false;
                const int high = hexDigit(chars[at]), low = hexDigit(chars[at + 1]);
                if (high < 0 || low < 0) ok = false;
                if (ok) m_bytes[i] = uint8_t(high * 16 + low);
            }
        }
    } else if (chars.size() == 12) {
        ok = true;
        for (int i = 0; i < 6 && ok; ++i) {
            const int high = hexDigit(chars[2 * i]), low = hexDigit(chars[2 * i + 1]);
            if (high < 0 || low < 0) ok = false;
            if (ok) m_bytes[i] = uint8_t(high * 16 + low);
        }
    }
    if (!ok) throw CException(String("Could not parse mac address '") + text + String("'"), String());
}

bool CMacAddress::equals(const CMacAddress& other) const { return std::memcmp(m_bytes, other.m_bytes, 6) == 0; }

String CMacAddress::toString() const {
    char text[24];
    int n = std::snprintf(text, sizeof text, "%.2X-%.2X-%.2X-%.2X-%.2X-%.2X", m_bytes[0], m_bytes[1], m_bytes[2],
                          m_bytes[3], m_bytes[4], m_bytes[5]);
    return String::copyFromCodePage(text, n);
}

std::vector<P<CMacAddress>> CMacAddress::getSystemAddresses() {
    std::vector<P<CMacAddress>> result;
    std::error_code error;
    std::filesystem::directory_iterator it("/sys/class/net", error), end;
    std::vector<std::string> names;
    for (; !error && it != end; it.increment(error)) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name == "lo") continue;
        std::string text = readFile(("/sys/class/net/" + name + "/address").c_str());
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
        if (text.size() != 17) continue;
        try {
            P<CMacAddress> address = create<CMacAddress>(fromStd(text));
            static const uint8_t kZero[6] = {};
            if (std::memcmp(address->getBytes(), kZero, 6) != 0) result.push_back(address);
        } catch (const CException&) {
            // Interfaces without an Ethernet-style address are no MAC addresses.
        }
    }
    return result;
}

// ---- CPartitionedBucket

CPartitionedBucket::CPartitionedBucket() = default;

CPartitionedBucket::~CPartitionedBucket() = default;

IArray* CPartitionedBucket::find(const String& name) const {
    for (const Partition& p : m_partitions)
        if (p.name->equalsIgnoreCase(name.get(), 0)) return p.items.get();
    return nullptr;
}

IArray* CPartitionedBucket::findOrCreate(const String& name) {
    if (IArray* found = find(name)) return found;
    m_partitions.push_back(Partition{name, createArray(10)});
    return m_partitions.back().items.get();
}

std::vector<String> CPartitionedBucket::getNames() const {
    std::vector<String> names;
    for (const Partition& p : m_partitions) names.push_back(p.name);
    return names;
}

void CPartitionedBucket::add(const String& name, IBase* item) {
    if (name.isNull()) return;
    findOrCreate(name)->add(item);
}

void CPartitionedBucket::addAll(const String& name, IEnum* items) {
    if (name.isNull()) return;
    findOrCreate(name)->addAll(items);
}

bool CPartitionedBucket::remove(const String& name, IBase* item) {
    if (name.isNull()) {
        bool any = false;
        for (const String& each : getNames()) any = remove(each, item) || any;
        return any;
    }
    IArray* items = find(name);
    return items && items->remove(item);
}

void CPartitionedBucket::removeAll(const String& name, IEnum* items) {
    if (name.isNull()) {
        for (const String& each : getNames()) {
            if (items) items->reset();
            removeAll(each, items);
        }
        return;
    }
    if (IArray* partition = find(name)) partition->removeAll(items);
}

bool CPartitionedBucket::removePartition(const String& name) {
    if (name.isNull()) {
        m_partitions.clear();
        return true;
    }
    for (auto it = m_partitions.begin(); it != m_partitions.end(); ++it)
        if (it->name->equalsIgnoreCase(name.get(), 0)) {
            m_partitions.erase(it);
            return true;
        }
    return false;
}

int32_t CPartitionedBucket::getCount(const String& name) {
    if (name.isNull()) {
        int32_t total = 0;
        for (const Partition& p : m_partitions) total += p.items->getCount();
        return total;
    }
    IArray* items = find(name);
    return items ? items->getCount() : 0;
}

bool CPartitionedBucket::contains(const String& name, IBase* item) {
    if (name.isNull()) {
        for (const Partition& p : m_partitions)
            if (p.items->contains(item)) return true;
        return false;
    }
    IArray* items = find(name);
    return items && items->contains(item);
}

P<IEnum> CPartitionedBucket::getEnum(const String& name) {
    if (name.isNull()) {
        P<CMultiEnum> all = create<CMultiEnum>();
        for (const Partition& p : m_partitions) all->add(p.items->getEnum());
        return all;
    }
    IArray* items = find(name);
    if (!items) return create<CEmptyEnum>();
    return items->getEnum();
}

P<IConstEnum> CPartitionedBucket::getConstEnum(const String& name) {
    if (name.isNull()) {
        P<CConstMultiEnum> all = create<CConstMultiEnum>();
        for (const Partition& p : m_partitions) all->add(p.items->getConstEnum());
        return all;
    }
    IArray* items = find(name);
    if (!items) return create<CEmptyEnum>();
    return items->getConstEnum();
}

bool CPartitionedBucket::isEmpty(const String& name) {
    if (name.isNull()) {
        for (const Partition& p : m_partitions)
            if (!p.items->isEmpty()) return false;
        return true;
    }
    IArray* items = find(name);
    return !items || items->isEmpty();
}

void CPartitionedBucket::clear(const String& name) { removePartition(name); }

void CPartitionedBucket::trimToSize(const String& name) {
    if (name.isNull()) {
        for (const Partition& p : m_partitions) p.items->trimToSize();
        return;
    }
    if (IArray* items = find(name)) items->trimToSize();
}

}  // namespace vesk
