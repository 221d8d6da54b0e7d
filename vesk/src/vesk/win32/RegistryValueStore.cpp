// The registry as a tree of hive files, and the value store over one of its keys.
//
// A hive file is an XML value-store file: keys are elements, values are attributes whose text carries
// the registry type in front of the data ("sz:", "dword:", "qword:", "binary:", "hex(N):").
#include "vesk/win32/RegistryValueStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include <tinyxml.h>

#include "vesk/AtomicFile.h"
#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/XmlDocument.h"
#include "vesk/XmlValueStore.h"
#include "vesk/win32/Win32Error.h"

namespace vesk::win32 {

namespace {

// Keys below this depth still fit the nesting limit of the XML reader.
constexpr size_t kMaxKeyDepth = size_t(CXmlDocument::kMaxDepth) - 2;
// Larger hive files are refused before anything is allocated for them.
constexpr off_t kMaxHiveFileSize = 64 * 1024 * 1024;

// One value as raw registry bytes: numbers with the least significant byte first, text as UTF-16
// with its terminating zero. The type is kept beside the bytes and need not fit them.
struct RegValue {
    String name;
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
};

// A key with its values and sub-keys. Sub-keys are held by pointer, so a reference to one stays
// valid while others are inserted beside it.
struct RegKeyNode {
    String name;
    std::vector<RegValue> values;            // in the order they were first set
    std::vector<std::unique_ptr<RegKeyNode>> subKeys;  // sorted by name, ignoring case
};

// The one comparison used for both value and key names: "Path" and "PATH" are the same name.
bool sameName(const String& a, const String& b) { return a->equalsIgnoreCase(b.get(), 0); }

// The pointer leads into the vector and is lost as soon as a value is added or erased. Null when
// there is no such value.
RegValue* findValue(RegKeyNode& key, const String& name) {
    for (RegValue& v : key.values)
        if (sameName(v.name, name)) return &v;
    return nullptr;
}

// Returns the iterator, not the node, so that removeSubStore() can erase through it; callers
// compare with end() for a missing key.
std::vector<std::unique_ptr<RegKeyNode>>::iterator findSubKey(RegKeyNode& key, const String& name) {
    return std::find_if(key.subKeys.begin(), key.subKeys.end(),
                        [&](const std::unique_ptr<RegKeyNode>& k) { return sameName(k->name, name); });
}

// Walks down one name at a time and gives null at the first missing level. An empty path gives
// root itself, which base keys and removeSubStore() rely on.
RegKeyNode* findKey(RegKeyNode& root, const std::vector<String>& path) {
    RegKeyNode* key = &root;
    for (const String& name : path) {
        auto it = findSubKey(*key, name);
        if (it == key->subKeys.end()) return nullptr;
        key = it->get();
    }
    return key;
}

// The caller must have checked with findSubKey() that the name is new, since nothing here refuses
// a second one. upper_bound finds the place that keeps the order: "beta" goes between "Alpha" and
// "Gamma".
RegKeyNode& addSubKey(RegKeyNode& key, const String& name) {
    auto node = std::make_unique<RegKeyNode>();
    node->name = name;
    auto at = std::upper_bound(key.subKeys.begin(), key.subKeys.end(), name,
                               [](const String& n, const std::unique_ptr<RegKeyNode>& k) {
                                   return n->compareIgnoreCase(k->name.get(), 0) < 0;
                               });
    return **key.subKeys.insert(at, std::move(node));
}

// The UTF-16 units without a terminator; a null text gives none.
std::u16string unitsOf(const String& text) {
    if (text.isNull()) return {};
    const String w = text.toWCharUnterminated();
    // The byte length counts no terminator.
    return std::u16string(static_cast<const char16_t*>(w->getBuffer()), size_t(w->getByteLength() / 2));
}

// "\"-separated names; empty ones (doubled, leading or trailing separators) are skipped.
std::vector<String> splitKeyPath(const String& path) {
    std::vector<String> names;
    if (path.isNull()) return names;
    const std::u16string units = unitsOf(path);
    size_t start = 0;
    // Runs one step past the end so that the last name is closed like the others. For "\Soft\\App"
    // the empty pieces are skipped, leaving "Soft" and "App".
    for (size_t i = 0; i <= units.size(); ++i) {
        if (i < units.size() && units[i] != u'\\') continue;
        if (i > start) names.push_back(String::copyFromWChar(units.data() + start, int(i - start)));
        start = i + 1;
    }
    return names;
}

// --- the typed text of a value in the hive file

const char kHexDigits[] = "0123456789abcdef";

// Two lower-case digits per byte, high half first: the bytes 10 and 255 give "0aff".
std::string hexOf(const std::vector<uint8_t>& data) {
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data) {
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
    }
    return out;
}

// from must not lie beyond the end of text, or the subtraction would wrap. An odd number of digits
// is refused, and no digits at all give empty data. On false, out may hold the bytes read so far.
bool parseHex(const std::string& text, size_t from, std::vector<uint8_t>& out) {
    if ((text.size() - from) % 2) return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = from; i < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(uint8_t(hi << 4 | lo));
    }
    return true;
}

// Accepts only digits right up to the end: an empty rest, a sign, "12x" or a number too large for
// T gives false. For a 32-bit T, 4294967295 is the last one accepted.
template <class T>
bool parseUnsigned(const std::string& text, size_t from, T& value) {
    const char* first = text.data() + from;
    const char* last = text.data() + text.size();
    if (first == last) return false;
    const auto result = std::from_chars(first, last, value, 10);
    return result.ec == std::errc() && result.ptr == last;
}

// 24 characters are enough for the largest 64-bit number, which has 20 digits; to_chars writes no
// terminator, so the length comes from result.ptr.
template <class T>
std::string decimal(T value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Builds the number from the highest byte down: the bytes 1, 2, 0, 0 give 2 * 256 + 1 = 513. data
// must hold at least sizeof(T) bytes; typedText() checks the size first.
template <class T>
T readLE(const std::vector<uint8_t>& data) {
    T value = 0;
    for (size_t i = sizeof(T); i-- > 0;) value = T(value << 8 | data[i]);
    return value;
}

// The reverse of readLE(): 513 as a 32-bit number gives 1, 2, 0, 0, whatever the byte order of the
// machine.
template <class T>
std::vector<uint8_t> bytesLE(T value) {
    std::vector<uint8_t> data(sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) data[i] = uint8_t(value >> (8 * i));
    return data;
}

// The text of REG_SZ data that is plain text with one terminating zero; false for anything else
// (odd sizes, missing or inner zeros, halves of surrogate pairs), which is kept as hex instead.
bool plainText(const std::vector<uint8_t>& data, std::string& utf8) {
    if (data.size() < 2 || data.size() % 2) return false;
    std::u16string units(data.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) units[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    if (units.back() != 0) return false;
    units.pop_back();
    // A zero inside the text could not be written to XML, so such data goes the hex way.
    if (units.find(u'\0') != std::u16string::npos) return false;
    utf8 = String::copyFromWChar(units.data(), int(units.size())).toStdString();
    // Half a surrogate pair has no valid UTF-8 form and would come back changed. Only text that
    // survives the way there and back unit for unit is stored as text.
    return unitsOf(String::fromStdString(utf8)) == units;
}

// Each unit goes low byte first, then the two zero bytes of the terminator: "A" becomes 65, 0, 0,
// 0, and empty text becomes two zeros.
std::vector<uint8_t> textData(const std::u16string& units) {
    std::vector<uint8_t> data;
    data.reserve(units.size() * 2 + 2);
    for (char16_t u : units) {
        data.push_back(uint8_t(u));
        data.push_back(uint8_t(u >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

// Chooses the readable form only when the bytes fit the type exactly. Otherwise, as with a
// REG_DWORD of three bytes, the last line writes the type number and the bytes in hex, so loading
// restores both unchanged.
std::string typedText(const RegValue& value) {
    std::string text;
    if (value.type == REG_SZ && plainText(value.data, text)) return "sz:" + text;
    if (value.type == REG_DWORD && value.data.size() == 4) return "dword:" + decimal(readLE<uint32_t>(value.data));
    if (value.type == REG_QWORD && value.data.size() == 8) return "qword:" + decimal(readLE<uint64_t>(value.data));
    if (value.type == REG_BINARY) return "binary:" + hexOf(value.data);
    return "hex(" + decimal(value.type) + "):" + hexOf(value.data);
}

// The reverse of typedText(). On false the value may be half filled, and readElement() then
// refuses the whole file. Prefixes are matched with their case, and a text without a known one is
// refused.
bool parseTypedText(const std::string& text, RegValue& value) {
    auto startsWith = [&](const char* prefix) { return text.compare(0, std::strlen(prefix), prefix) == 0; };
    if (startsWith("sz:")) {
        value.type = REG_SZ;
        // The terminator is not in the file and is added again here; "sz:" alone gives an empty
        // string of two zero bytes.
        value.data = textData(unitsOf(String::fromStdString(text.substr(3))));
        return true;
    }
    if (startsWith("dword:")) {
        uint32_t n = 0;
        if (!parseUnsigned(text, 6, n)) return false;
        value.type = REG_DWORD;
        value.data = bytesLE(n);
        return true;
    }
    if (startsWith("qword:")) {
        uint64_t n = 0;
        if (!parseUnsigned(text, 6, n)) return false;
        value.type = REG_QWORD;
        value.data = bytesLE(n);
        return true;
    }
    if (startsWith("binary:")) {
        value.type = REG_BINARY;
        return parseHex(text, 7, value.data);
    }
    if (startsWith("hex(")) {
        const size_t close = text.find("):");
        // The text is cut before the bracket because parseUnsigned() demands digits up to the end.
        // In "hex(7):00" the bracket is at 5, so the type is 7 and the data starts at 7.
        if (close == std::string::npos || !parseUnsigned(text.substr(0, close), 4, value.type)) return false;
        return parseHex(text, close + 2, value.data);
    }
    return false;
}

// --- where the hives live

std::string homeFolder() {
    // A relative HOME is passed over, since the hive would then depend on the current folder.
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    struct passwd entry {};
    // getpwuid_r() also returns 0 when the user has no entry; only found tells. Its strings lie in
    // buffer, so the folder is copied into the returned string.
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

// Only an absolute XDG_CONFIG_HOME is used; unset, empty or relative, it falls back to .config in
// the home folder.
std::string userHiveFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string base = config && *config == '/' ? std::string(config) : homeFolder() + "/.config";
    return base + "/Tervalon";
}

// The first folder of $XDG_CONFIG_DIRS (else /etc/xdg) that holds the hive's file.
std::string systemHivePath(const std::string& fileName) {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    std::string list = dirs && *dirs ? dirs : "/etc/xdg";
    std::string first;
    size_t start = 0;
    // The test is <= so that the piece after the last colon is handled too; start then ends at
    // size + 1 and the loop stops.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        const std::string dir = list.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir[0] != '/') continue;  // relative entries are not used
        const std::string path = dir + "/Tervalon/" + fileName;
        // Remembered for the case that no folder has the file: the hive then gets the path of
        // highest rank and reads as empty until a file appears there.
        if (first.empty()) first = path;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) return path;
    }
    return first.empty() ? "/etc/xdg/Tervalon/" + fileName : first;
}

[[noreturn]] void raiseFolderError(const std::string& path, const std::string& why) {
    throw CFileError(String::fromStdString("Cannot use the registry folder '" + path + "': " + why));
}

// Makes the missing levels 0700; the last one must be a real folder of ours, and private.
void makeHiveFolder(const std::string& path) {
    // Starts at 1 so that the leading slash makes no empty part. For "/a/b" it makes "/a" and then
    // "/a/b"; a level that exists already is accepted, whatever it is, and only the last one is
    // examined below.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) raiseFolderError(part, std::strerror(errno));
    }
    struct stat info {};
    // lstat, not stat: a link is seen as itself and fails the folder test, even if it leads to a
    // real folder.
    if (::lstat(path.c_str(), &info) != 0) raiseFolderError(path, std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) raiseFolderError(path, "not a folder");
    if (info.st_uid != ::geteuid()) raiseFolderError(path, "owned by another user");
    // Others lose their access; a folder the user made read-only is left as it is (writes are refused).
    if ((info.st_mode & 077) != 0 && (info.st_mode & S_IWUSR) != 0 && ::chmod(path.c_str(), 0700) != 0)
        raiseFolderError(path, std::strerror(errno));
}

// Identifies one state of a file, so that refresh() can tell without reading whether it was
// replaced or changed. The change time is included because a program can set the modification time
// back. The default object stands for "no file".
struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime {};
    timespec ctime {};

    static FileId of(const struct stat& info) {
        FileId id;
        id.exists = true;
        id.dev = info.st_dev;
        id.ino = info.st_ino;
        id.size = info.st_size;
        id.mtime = info.st_mtim;
        id.ctime = info.st_ctim;
        return id;
    }
    // Two missing files are equal whatever the other fields hold, so an absent hive is not loaded
    // again at each use.
    bool operator==(const FileId& o) const {
        if (exists != o.exists) return false;
        return !exists || (dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
                           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
                           ctime.tv_nsec == o.ctime.tv_nsec);
    }
};

// Without a slash, rfind() gives npos and adding 1 wraps to 0, so the whole path is the name.
String fileNameOf(const std::string& path) { return String::fromStdString(path.substr(path.rfind('/') + 1)); }

// A row of 0 or less means the position is unknown and is shown as a question mark.
[[noreturn]] void raiseCorrupt(const std::string& path, int32_t row) {
    throw CParseError(localize(String(u"vesk.gui.CGUIBuilder.XMLParseError"),
                               String(u"XML Parse Error in file '%FILE%', line %LINE%."))
                          .replaceStrings(String(u"%LINE%"), row > 0 ? String::fromInt(row) : String(u"?"))
                          .replaceStrings(String(u"%FILE%"), fileNameOf(path)));
}

// key may already have content, because an earlier element can carry the same name in another
// case. Values are therefore looked up before they are added. The first value that cannot be
// parsed raises and ends the whole load.
void readElement(const TiXmlElement& element, RegKeyNode& key, const std::string& path) {
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next()) {
        RegValue value;
        value.name = CXmlValueStore::unescapeName(String::fromStdString(a->NameTStr()));
        if (!parseTypedText(a->ValueStr(), value)) raiseCorrupt(path, a->Row() > 0 ? a->Row() : element.Row());
        if (RegValue* same = findValue(key, value.name))
            *same = std::move(value);  // a later duplicate wins, as a later set would
        else
            key.values.push_back(std::move(value));
    }
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement()) {
        const String name = CXmlValueStore::unescapeName(String::fromStdString(child->ValueStr()));
        auto it = findSubKey(key, name);
        // Keys that differ only in case are one key: their content is merged.
        readElement(*child, it != key.subKeys.end() ? **it : addSubKey(key, name), path);
    }
}

// Recurses in the same shape readElement() reads. LinkEndChild() hands the new element to its
// parent, which deletes it, so it is linked before it is filled and nothing leaks if a deeper call
// raises.
void writeElement(const RegKeyNode& key, TiXmlElement& element) {
    for (const RegValue& value : key.values)
        element.SetAttribute(CXmlValueStore::escapeName(value.name).toStdString(), typedText(value));
    for (const auto& sub : key.subKeys) {
        auto* child = new TiXmlElement(CXmlValueStore::escapeName(sub->name).toStdString());
        element.LinkEndChild(child);
        writeElement(*sub, *child);
    }
}

// The size of bytes on entry is the most that is read. If the file ends earlier, bytes is
// shortened to what arrived; on false, errno holds the reason.
bool readAll(int fd, std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += size_t(n);
    }
    bytes.resize(done);
    return true;
}

}  // namespace

// One hive file in memory, shared by every store of the process on it. Each use first looks whether
// the file changed on disk (another process wrote it) and reads it again then; each change is written
// at once, under a lock file that keeps the writers of all processes apart.
class CRegistryHive {
public:
    // The path must contain a slash: the folder and the lock file name are cut from it at the last
    // one. Nothing is read here; the first use loads the file.
    CRegistryHive(std::string path, bool readOnly) : m_path(std::move(path)), m_readOnly(readOnly) {}
    ~CRegistryHive() { pin(-1); }
    CRegistryHive(const CRegistryHive&) = delete;
    CRegistryHive& operator=(const CRegistryHive&) = delete;

    bool isReadOnly() const { return m_readOnly; }
    const std::string& path() const { return m_path; }

    // f runs with m_mutex held, so it must not use the same hive again, which would deadlock. It
    // must also copy what it needs: a pointer into the tree may be dead after the next refresh().
    template <class F>
    auto read(F&& f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        refresh();
        return f(m_root);
    }

    // f changes the tree and answers whether it changed anything; the file is written when it did.
    template <class F>
    void write(F&& f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Refused before anything is created, so a read-only hive leaves neither a folder nor a
        // lock file behind.
        if (m_readOnly) raiseWin32Error(EACCES, String());
        const std::string folder = m_path.substr(0, m_path.rfind('/'));
        // The folder comes first because the lock file lives in it.
        makeHiveFolder(folder);
        FileLock fileLock(folder + "/." + m_path.substr(m_path.rfind('/') + 1) + ".lock");
        // Under the lock the file is read again whatever its times say: no other writer's change is lost.
        m_loaded = false;
        refresh();
        // Stays false if f raises, and the tree in memory is then taken to be unchanged. So f must
        // make all its checks before its first change, as the callers below do.
        bool changed = false;
        try {
            changed = f(m_root);
            if (changed) save();
        } catch (...) {
            // What is in memory may differ from the file now: read the file again at the next use.
            if (changed) m_loaded = false;
            throw;
        }
    }

    // A file that cannot be read (broken text, unreadable, not a file) makes every later use fail: it is
    // moved aside under a dated name, so that the hive starts empty and is written again. A planted link
    // stays where it is. Answers the name it was moved to, or empty when nothing was moved.
    std::string setAsideIfBroken() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_readOnly) return {};
        const std::string folder = m_path.substr(0, m_path.rfind('/'));
        struct stat info {};
        // Without a folder there is no file that could be broken.
        if (::lstat(folder.c_str(), &info) != 0) return {};
        if (S_ISREG(info.st_mode)) {
            // A file where the folder belongs: moved aside like a broken file, so the folder can be made.
            std::string aside = moveAside(folder);
            if (!aside.empty()) m_loaded = false;
            return aside;
        }
        if (!S_ISDIR(info.st_mode)) return {};
        try {
            FileLock fileLock(folder + "/." + m_path.substr(m_path.rfind('/') + 1) + ".lock");
            m_loaded = false;
            try {
                // The load itself is the test: if it succeeds, the hive is fine and stays. It runs
                // under the lock file, so no other writer using that lock can replace the file
                // between the test and the move.
                refresh();
                return {};
            } catch (...) {
                // Broken: set aside below.
            }
            if (::lstat(m_path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return {};
            std::string aside = moveAside(m_path);
            if (!aside.empty()) {
                // The state after the move is known without looking: an empty tree and no file.
                // Recording it lets the next refresh() find a match, and the next write() creates
                // a new file.
                m_root = RegKeyNode();
                m_known = FileId();
                m_loaded = true;
                pin(-1);
            }
            return aside;
        } catch (...) {
            // No lock in this folder: nothing can be moved either.
        }
        return {};
    }

private:
    // Renames path to a dated ".broken-" name beside it, never over another; the new name, or empty.
    static std::string moveAside(const std::string& path) {
        char stamp[32] = {};
        const time_t now = ::time(nullptr);
        struct tm local {};
        ::localtime_r(&now, &local);
        ::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        // Names are tried in turn, the second one in the same second ending in "-2", up to "-99".
        // RENAME_NOREPLACE makes the test and the rename a single step; an error other than a
        // taken name ends the search.
        for (int n = 1; n < 100; ++n) {
            std::string aside = path + ".broken-" + stamp;
            if (n > 1) aside += "-" + std::to_string(n);
            if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
            if (errno != EEXIST) return {};
        }
        return {};
    }

    // Opened anew for every write, so that no two writers share one lock, not even after a fork.
    struct FileLock {
        explicit FileLock(const std::string& path) {
            // O_NOFOLLOW refuses a link in place of the lock file. The file is created when
            // missing and stays on disk afterwards; it is the flock on it that counts.
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0)
                throw CFileError(String::fromStdString("Cannot open the lock file '" + path + "': " +
                                                       std::strerror(errno)));
            // Blocks until the present holder is done; a signal only restarts the wait. After any
            // other error the descriptor is closed here, because the destructor does not run for
            // an object whose constructor raised.
            while (::flock(fd, LOCK_EX) != 0) {
                if (errno == EINTR) continue;
                const int error = errno;
                ::close(fd);
                raiseWin32Error(uint32_t(error), String());
            }
        }
        // Closing the descriptor also releases the lock.
        ~FileLock() { ::close(fd); }
        FileLock(const FileLock&) = delete;
        FileLock& operator=(const FileLock&) = delete;
        int fd = -1;
    };

    // Keeps the file that was read or written open, so that its inode number is not given to a later
    // file while it is the one we compare with.
    void pin(int fd) {
        // Takes over fd and closes the one held before; -1 just lets go.
        if (m_pinnedFd >= 0) ::close(m_pinnedFd);
        m_pinnedFd = fd;
    }

    // Machine-wide hives may be links and are followed to their target. For the user's hive the
    // link itself is examined, to match the open without following in refresh().
    FileId currentId() const {
        struct stat info {};
        const int result = m_readOnly ? ::stat(m_path.c_str(), &info) : ::lstat(m_path.c_str(), &info);
        return result == 0 ? FileId::of(info) : FileId();
    }

    // Brings m_root up to date with the file; the caller holds m_mutex. The tree, m_known and the
    // pinned descriptor change only once a load has fully succeeded. After an exception they keep
    // their old state, and the next use compares again and retries.
    void refresh() {
        if (!m_readOnly) {
            // Nor a link planted in place of its folder.
            const std::string folder = m_path.substr(0, m_path.rfind('/'));
            struct stat info {};
            if (::lstat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) raiseFolderError(folder, "not a folder");
        }
        const FileId now = currentId();
        // The usual case: nothing changed since the last load or save, so one or two stat calls
        // are the whole cost of a use.
        if (m_loaded && now == m_known) return;
        if (!now.exists) {
            m_root = RegKeyNode();
            m_known = now;
            m_loaded = true;
            pin(-1);
            return;
        }
        // The user's own hive never follows a link someone planted in its place.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | (m_readOnly ? 0 : O_NOFOLLOW));
        if (fd < 0) {
            const int error = errno;
            // The file vanished between the look and the open. That counts as a missing file, not
            // as an error.
            if (error == ENOENT) {
                m_root = RegKeyNode();
                m_known = FileId();
                m_loaded = true;
                pin(-1);
                return;
            }
            throw CFileError(String::fromStdString("Cannot read the registry file '" + m_path +
                                                   "': " + std::strerror(error)));
        }
        struct stat info {};
        std::string bytes;
        int error = 0;
        // Asks the open descriptor, not the path: the file may have been replaced since
        // currentId(), and m_known must describe the very file whose bytes are read.
        if (::fstat(fd, &info) != 0)
            error = errno;
        else if (!S_ISREG(info.st_mode))
            error = EISDIR;
        else if (info.st_size > kMaxHiveFileSize)
            error = EFBIG;
        else {
            bytes.resize(size_t(info.st_size));
            if (!readAll(fd, bytes)) error = errno;
        }
        if (error) {
            ::close(fd);
            throw CFileError(String::fromStdString("Cannot read the registry file '" + m_path +
                                                   "': " + std::strerror(error)));
        }
        // A file that cannot be read leaves the earlier content and makes every use raise.
        RegKeyNode fresh;
        try {
            // A blank file is accepted as an empty hive instead of failing as broken XML.
            if (!detail::isBlankXmlText(bytes)) {
                TiXmlDocument document;
                const detail::TinyXmlParseResult parsed = detail::parseTinyXml(document, bytes, true);
                if (!parsed.ok) raiseCorrupt(m_path, parsed.row);
                // The name of the root element is not checked. Its attributes are the values of
                // the base key itself, its children the first level of keys.
                if (const TiXmlElement* rootElement = document.FirstChildElement())
                    readElement(*rootElement, fresh, m_path);
            }
        } catch (...) {
            ::close(fd);
            throw;
        }
        m_root = std::move(fresh);
        m_known = FileId::of(info);
        m_loaded = true;
        // The descriptor is not closed but handed to pin(), which keeps it until the next load or
        // save.
        pin(fd);
    }

    // Writes the whole tree, however small the change. Called by write() with both the mutex and
    // the lock file held.
    void save() {
        TiXmlDocument document;
        auto* rootElement = new TiXmlElement("valuestore");
        document.LinkEndChild(rootElement);
        writeElement(m_root, *rootElement);
        // The first three bytes are the UTF-8 byte order mark.
        const std::string bytes = "\xEF\xBB\xBF" + detail::printTinyXml(document, false);
        // The replacement takes the target's permission bits: make sure they are private first.
        struct stat info {};
        if (::lstat(m_path.c_str(), &info) != 0) {
            // Creates an empty private file for the replacement to take its bits from. O_EXCL
            // makes sure that a file which appeared meanwhile is not touched.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0) ::close(fd);
        } else if (S_ISREG(info.st_mode) && (info.st_mode & 077) != 0 && (info.st_mode & S_IWUSR) != 0) {
            ::chmod(m_path.c_str(), 0600);
        }
        writeFileAtomically(m_path, bytes.data(), bytes.size());
        // Notes the identity of the file just written; otherwise the next refresh() would take our
        // own change for that of another process and read it all again.
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        struct stat written {};
        if (fd >= 0 && ::fstat(fd, &written) == 0) {
            m_known = FileId::of(written);
            pin(fd);
        } else {
            if (fd >= 0) ::close(fd);
            m_loaded = false;  // read it back at the next use
        }
    }

    const std::string m_path;
    const bool m_readOnly;
    // Guards the four members below among the threads of this process; the lock file does the same
    // among processes.
    std::mutex m_mutex;
    RegKeyNode m_root;
    FileId m_known;
    // False forces the next refresh() to read the file, even if its identity looks unchanged.
    bool m_loaded = false;
    int m_pinnedFd = -1;
};

namespace {

// Gives every user of a path the same hive, and with it the same tree and mutex. The map holds
// weak references, so a hive and its open descriptor go away with the last key on it. If the
// access kind differs, a new hive takes over the slot.
std::shared_ptr<CRegistryHive> hiveFor(const std::string& path, bool readOnly) {
    static std::mutex guard;
    static std::map<std::string, std::weak_ptr<CRegistryHive>> hives;
    std::lock_guard<std::mutex> lock(guard);
    std::weak_ptr<CRegistryHive>& slot = hives[path];
    std::shared_ptr<CRegistryHive> hive = slot.lock();
    if (!hive || hive->isReadOnly() != readOnly) {
        hive = std::make_shared<CRegistryHive>(path, readOnly);
        slot = hive;
    }
    return hive;
}

// A key is a path, not a pointer into the tree, because refresh() may replace the whole tree. Each
// operation looks the path up again. Whether the key exists is not checked here.
HKEY keyOn(const std::shared_ptr<CRegistryHive>& hive, std::vector<String> path, uint32_t rights) {
    auto key = std::make_shared<RegistryKey>();
    key->hive = hive;
    key->path = std::move(path);
    key->rights = rights;
    return key;
}

[[noreturn]] void raiseKeyDeleted() {
    // The open key was deleted since: a stale handle.
    raiseWin32Error(ESTALE, String());
}

// Write access is not mapped here; the store's constructor adds KEY_WRITE itself when it creates
// the key.
uint32_t rightsFor(int mode, bool view64) {
    uint32_t rights = 0;
    if (mode & kValueStoreRead) rights |= KEY_READ;
    if (view64) rights |= KEY_WOW64_64KEY;
    return rights;
}

// Compares only the low 16 bits and demands every needed one: granted 0x19 covers 0x01 but not
// 0x02. Higher bits are left out of the decision.
bool hasRights(uint32_t granted, uint32_t needed) { return (granted & needed & 0xFFFF) == (needed & 0xFFFF); }

}  // namespace

std::string setBrokenUserHiveAside() {
    // Uses the same path as getRegistryBaseKey() and so the same shared hive: stores already open
    // on it see the emptied tree at once.
    return hiveFor(userHiveFolder() + "/HKEY_CURRENT_USER.xml", false)->setAsideIfBroken();
}

HKEY getRegistryBaseKey(const String& name) {
    // Names are matched exactly, including case. A null or unknown name ends in the null key
    // below, which the store's constructor refuses with EBADF.
    const std::string base = name.isNull() ? std::string() : name.toStdString();
    if (base == "HKEY_CURRENT_USER")
        return keyOn(hiveFor(userHiveFolder() + "/" + base + ".xml", false), {}, KEY_READ | KEY_WRITE);
    // The machine-wide hives are the administrator's files: read-only to the program.
    if (base == "HKEY_LOCAL_MACHINE" || base == "HKEY_CLASSES_ROOT" || base == "HKEY_USERS")
        return keyOn(hiveFor(systemHivePath(base + ".xml"), true), {}, KEY_READ | KEY_WRITE);
    return nullptr;
}

// --- the store

CRegistryValueStore::CRegistryValueStore(const HKEY& parent, const String& subKeyPath, int mode, bool view64)
    : m_mode(mode) {
    if (!parent) raiseWin32Error(EBADF, String());
    const uint32_t rights = rightsFor(mode, view64);
    // Opening for writing creates the missing levels, so m_key is set whenever the constructor
    // returns. Opening for reading creates nothing.
    if (mode & kValueStoreWrite) {
        m_key = createKey(parent, subKeyPath, rights | KEY_WRITE);
        return;
    }
    std::vector<String> path = parent->path;
    for (String& name : splitKeyPath(subKeyPath)) path.push_back(std::move(name));
    const bool exists = parent->hive->read([&](RegKeyNode& root) {
        // Two cases are kept apart: a parent that has been deleted raises, while a missing sub-key
        // merely leaves m_key null. A store without a key reads as empty and gives the defaults.
        if (!findKey(root, parent->path)) raiseKeyDeleted();
        return findKey(root, path) != nullptr;
    });
    if (exists) m_key = keyOn(parent->hive, std::move(path), rights);
}

CRegistryValueStore::~CRegistryValueStore() = default;

HKEY CRegistryValueStore::createKey(const HKEY& parent, const String& path, uint32_t rights) {
    std::vector<String> full = parent->path;
    const std::vector<String> names = splitKeyPath(path);
    full.insert(full.end(), names.begin(), names.end());
    // Checked on the full path from the base key, since a deeper tree could be saved but not read
    // again.
    if (full.size() > kMaxKeyDepth) raiseWin32Error(EINVAL, String());
    // On a read-only hive, opening for writing fails even when the key exists already.
    if (parent->hive->isReadOnly()) raiseWin32Error(EACCES, String());
    parent->hive->write([&](RegKeyNode& root) {
        RegKeyNode* key = findKey(root, parent->path);
        if (!key) raiseKeyDeleted();
        bool created = false;
        for (const String& name : names) {
            auto it = findSubKey(*key, name);
            if (it != key->subKeys.end()) {
                key = it->get();
                continue;
            }
            // The right is needed only if a level is really missing, and is asked for once, before
            // the first change: whatever follows lies below a key created here. With A present,
            // the path A\B\C adds B and then C.
            if (!created && !hasRights(parent->rights, KEY_CREATE_SUB_KEY)) raiseWin32Error(EACCES, String());
            key = &addSubKey(*key, name);
            created = true;
        }
        // False when every level existed, so merely opening a key for writing does not rewrite the
        // file.
        return created;
    });
    return keyOn(parent->hive, std::move(full), rights);
}

void CRegistryValueStore::load(const P<IInStream>&) {
    throw CMethodNotImplementedError(String(u"CRegistryValueStore::load"), this);
}

void CRegistryValueStore::store(const P<IOutStream>&) {
    throw CMethodNotImplementedError(String(u"CRegistryValueStore::store"), this);
}

int CRegistryValueStore::getAccessMode() { return m_mode; }

// All setters end here. A value that exists keeps its place and the spelling of its name while its
// type and bytes are replaced, so a number can become a string.
void CRegistryValueStore::setValue(const String& name, uint32_t type, const void* data, uint32_t byteCount) {
    if (!m_key || !hasRights(m_key->rights, KEY_SET_VALUE)) raiseWin32Error(EACCES, String());
    // No bytes with a null pointer are allowed and store an empty value.
    if (byteCount && !data) raiseWin32Error(EINVAL, String());
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_key->hive->write([&](RegKeyNode& root) {
        RegKeyNode* key = findKey(root, m_key->path);
        if (!key) raiseKeyDeleted();
        RegValue* value = findValue(*key, name);
        if (!value) {
            key->values.push_back(RegValue());
            value = &key->values.back();
            value->name = name.isNull() ? String::makeEmpty() : name;
        }
        value->type = type;
        value->data.assign(bytes, bytes + byteCount);
        // Reported as a change even if the bytes are the same, so each set writes the file.
        return true;
    });
}

void CRegistryValueStore::setString(const String& name, const String& value) {
    // The terminator is part of the stored data: "ab" takes six bytes. A null string is stored as
    // an empty one.
    const std::vector<uint8_t> data = textData(unitsOf(value));
    setValue(name, REG_SZ, data.data(), uint32_t(data.size()));
}

void CRegistryValueStore::setInt(const String& name, int value) {
    // A negative number is stored as its unsigned bit pattern, -1 as 4294967295, and getInt()
    // converts it back.
    const std::vector<uint8_t> data = bytesLE(uint32_t(value));
    setValue(name, REG_DWORD, data.data(), 4);
}

void CRegistryValueStore::setInt64(const String& name, long long value) {
    const std::vector<uint8_t> data = bytesLE(uint64_t(value));
    setValue(name, REG_QWORD, data.data(), 8);
}

void CRegistryValueStore::setBool(const String& name, bool value) { setInt(name, value ? 1 : 0); }

void CRegistryValueStore::setDouble(const String& name, double value) {
    // The eight bytes of the double go in as they lie in memory, under the binary type;
    // getDouble() accepts exactly that size.
    setValue(name, REG_BINARY, &value, sizeof value);
}

void CRegistryValueStore::storeBinary(const String& name, const IMemoryBlock* block) {
    if (!block) raiseWin32Error(EINVAL, String());
    setValue(name, REG_BINARY, block->getData(), uint32_t(block->getSize()));
}

void CRegistryValueStore::storeBinary(const String& name, const void* data, int32_t count) {
    // Must come before the conversion, which would turn -1 into 4294967295 bytes.
    if (count < 0) raiseWin32Error(EINVAL, String());
    setValue(name, REG_BINARY, data, uint32_t(count));
}

// Basis of the typed getters. A missing key, a missing value or another type gives false and leads
// to the default; missing rights and a deleted key raise. The bytes are copied out because the
// tree may change once the lock is released.
bool CRegistryValueStore::readVariable(const String& name, uint32_t type, std::vector<uint8_t>& out) {
    if (!m_key) return false;
    if (!hasRights(m_key->rights, KEY_QUERY_VALUE)) raiseWin32Error(EACCES, String());
    return m_key->hive->read([&](RegKeyNode& root) {
        RegKeyNode* key = findKey(root, m_key->path);
        if (!key) raiseKeyDeleted();
        const RegValue* value = findValue(*key, name);
        if (!value || value->type != type) return false;
        out = value->data;
        return true;
    });
}

// A value of another type or size gives the default, whatever its size.
bool CRegistryValueStore::readFixed(const String& name, uint32_t type, void* out, uint32_t size) {
    std::vector<uint8_t> data;
    if (!readVariable(name, type, data) || data.size() != size) return false;
    std::memcpy(out, data.data(), size);
    return true;
}

String CRegistryValueStore::getString(const String& name, const String& defaultValue, bool* found) {
    std::vector<uint8_t> data;
    // At least one whole unit is needed, so data of no or one byte counts as not found.
    const bool ok = readVariable(name, REG_SZ, data) && data.size() > 1;
    if (found) *found = ok;
    if (!ok) return defaultValue;
    // The division drops an odd last byte: five bytes give two characters.
    std::u16string units(data.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) units[i] = char16_t(data[2 * i] | data[2 * i + 1] << 8);
    // Data written without its terminator keeps its last character.
    if (!units.empty() && units.back() == 0) units.pop_back();
    return String::copyFromWChar(units.data(), int(units.size()));
}

// Types are not converted: a 64-bit value gives the default here, even if the number would fit.
// found tells a stored value from a default that happens to be equal.
int CRegistryValueStore::getInt(const String& name, int defaultValue, bool* found) {
    uint32_t value = 0;
    const bool ok = readFixed(name, REG_DWORD, &value, 4);
    if (found) *found = ok;
    return ok ? int(value) : defaultValue;
}

long long CRegistryValueStore::getInt64(const String& name, long long defaultValue, bool* found) {
    uint64_t value = 0;
    const bool ok = readFixed(name, REG_QWORD, &value, 8);
    if (found) *found = ok;
    return ok ? static_cast<long long>(value) : defaultValue;
}

bool CRegistryValueStore::getBool(const String& name, bool defaultValue, bool* found) {
    uint32_t value = 0;
    const bool ok = readFixed(name, REG_DWORD, &value, 4);
    if (found) *found = ok;
    // Any number other than zero counts as true, not just the 1 that setBool() writes.
    return ok ? value != 0 : defaultValue;
}

double CRegistryValueStore::getDouble(const String& name, double defaultValue, bool* found) {
    double value = 0;
    const bool ok = readFixed(name, REG_BINARY, &value, 8);
    if (found) *found = ok;
    return ok ? value : defaultValue;
}

P<IMemoryBlock> CRegistryValueStore::loadBinary(const String& name, const P<IMemoryBlock>& defaultBlock,
                                                const P<IMemoryManager>&) {
    std::vector<uint8_t> data;
    if (!readVariable(name, REG_BINARY, data)) return defaultBlock;
    // The memory block counts its bytes in a signed 32-bit number.
    if (data.size() > size_t(INT32_MAX)) raiseWin32Error(EFBIG, String());
    return create<CMemoryBlock>(int32_t(data.size()), data.data());
}

P<IValueStore> CRegistryValueStore::getSubStore(const String& name, int mode) {
    if (!m_key) return nullptr;
    // With write access this creates the sub-key; with read access a missing one shows as a store
    // without a key and is answered with null.
    P<CRegistryValueStore> sub = create<CRegistryValueStore>(m_key, name, mode, false);
    if (!sub->hasKey()) return nullptr;
    return sub;
}

// Ignores the type, so it can be true where a typed getter still gives its default. A deleted key
// gives false here instead of raising.
bool CRegistryValueStore::hasValue(const String& name) {
    if (!m_key) return false;
    return m_key->hive->read([&](RegKeyNode& root) {
        RegKeyNode* key = findKey(root, m_key->path);
        return key && findValue(*key, name);
    });
}

bool CRegistryValueStore::hasSubStore(const String& name) {
    if (!m_key) return false;
    // A name without any parts leaves the path at this store's own key, so the answer is then true
    // as long as that key exists.
    std::vector<String> path = m_key->path;
    for (String& n : splitKeyPath(name)) path.push_back(std::move(n));
    return m_key->hive->read([&](RegKeyNode& root) {
        return findKey(root, m_key->path) && findKey(root, path) != nullptr;
    });
}

P<IEnum> CRegistryValueStore::getValueNames() {
    // The names are collected under the lock and enumerated afterwards, so the caller may set or
    // remove values while going through them.
    P<IArray> names = createArray(10);
    if (!m_key) return names->getEnum();
    if (!hasRights(m_key->rights, KEY_QUERY_VALUE)) raiseWin32Error(EACCES, String());
    m_key->hive->read([&](RegKeyNode& root) {
        RegKeyNode* key = findKey(root, m_key->path);
        if (!key) raiseKeyDeleted();
        for (const RegValue& value : key->values) names->add(value.name.get());
        return 0;
    });
    return names->getEnum();
}

P<IEnum> CRegistryValueStore::getSubStoreNames() {
    P<IArray> names = createArray(10);
    if (!m_key) return names->getEnum();
    // Listing keys needs a right of its own, apart from the one for reading values.
    if (!hasRights(m_key->rights, KEY_ENUMERATE_SUB_KEYS)) raiseWin32Error(EACCES, String());
    m_key->hive->read([&](RegKeyNode& root) {
        RegKeyNode* key = findKey(root, m_key->path);
        if (!key) raiseKeyDeleted();
        for (const auto& sub : key->subKeys) names->add(sub->name.get());
        return 0;
    });
    return names->getEnum();
}

void CRegistryValueStore::removeValue(const String& name) {
    if (!m_key) raiseWin32Error(ENOENT, String());
    if (!hasRights(m_key->rights, KEY_SET_VALUE)) raiseWin32Error(EACCES, String());
    m_key->hive->write([&](RegKeyNode& root) {
        RegKeyNode* key = findKey(root, m_key->path);
        if (!key) raiseKeyDeleted();
        auto it = std::find_if(key->values.begin(), key->values.end(),
                               [&](const RegValue& v) { return sameName(v.name, name); });
        // Raised before anything is erased, so write() neither saves nor reloads.
        if (it == key->values.end()) raiseWin32Error(ENOENT, String());
        key->values.erase(it);
        return true;
    });
}

// Deletes the whole sub-tree, as the system's tree deletion does.
void CRegistryValueStore::removeSubStore(const String& name) {
    if (!m_key) raiseWin32Error(ENOENT, String());
    const std::vector<String> names = splitKeyPath(name);
    // Without this test an empty name would mean the store's own key, and names.back() below would
    // have nothing to return.
    if (names.empty()) raiseWin32Error(EINVAL, String());
    if (m_key->hive->isReadOnly()) raiseWin32Error(EACCES, String());
    m_key->hive->write([&](RegKeyNode& root) {
        RegKeyNode* parent = findKey(root, m_key->path);
        if (!parent) raiseKeyDeleted();
        // Goes to the key above the one to delete. For a single name the remaining path is empty
        // and findKey() returns the store's own key.
        parent = findKey(*parent, std::vector<String>(names.begin(), names.end() - 1));
        if (!parent) raiseWin32Error(ENOENT, String());
        auto it = findSubKey(*parent, names.back());
        if (it == parent->subKeys.end()) raiseWin32Error(ENOENT, String());
        // Erasing the pointer frees the node and everything below it. Stores still open on those
        // keys find their path gone and raise at their next read or write of a value.
        parent->subKeys.erase(it);
        return true;
    });
}

// Nothing is held back: write() has saved each change before it returns.
void CRegistryValueStore::flush() {}

// Nothing to do: each use looks at the file first and reads it again when it has changed.
void CRegistryValueStore::reload() {}

void CRegistryValueStore::assignTo(IValueStore* target) {
    if (!target) throw CInvalidArgError(String(u"target"), String(u"CRegistryValueStore::assignTo"), this);
    // Without a key this enumeration is empty, so the loop that uses m_key is never entered.
    P<IEnum> valueNames = getValueNames();
    while (valueNames->hasMore()) {
        const String name(dynamicCast<IString>(valueNames->next().get()));
        uint32_t type = REG_NONE;
        std::vector<uint8_t> data;
        // The list holds names only, so type and bytes are fetched in a second step. The value may
        // have been removed in between, which ends the copy with an error.
        const bool exists = m_key->hive->read([&](RegKeyNode& root) {
            RegKeyNode* key = findKey(root, m_key->path);
            const RegValue* value = key ? findValue(*key, name) : nullptr;
            if (!value) return false;
            type = value->type;
            data = value->data;
            return true;
        });
        if (!exists)
            throw CException(String(u"CRegistryValueStore::assignTo failed with '%d'")
                                 .replaceStrings(String(u"%d"), String::fromInt(ENOENT)),
                             String());
        // The fallbacks are used when the bytes do not fit the type, or the value changes between
        // the two reads: a REG_DWORD of three bytes arrives as -1.
        switch (type) {
            case REG_SZ:
                target->setString(name, getString(name, String(u"failed")));
                break;
            case REG_DWORD:
                target->setInt(name, getInt(name, -1));
                break;
            case REG_QWORD:
                target->setInt64(name, getInt64(name, -1));
                break;
            case REG_BINARY:
                // The byte form: every kind of store takes it.
                target->storeBinary(name, data.data(), int32_t(data.size()));
                break;
            default:
                break;  // other types have no store operation
        }
    }
    P<IEnum> keyNames = getSubStoreNames();
    while (keyNames->hasMore()) {
        const String name(dynamicCast<IString>(keyNames->next().get()));
        // Null if the key was deleted after its name was listed; it is then skipped. The target's
        // sub-store is opened for writing, and the recursion copies one level after the other.
        P<IValueStore> from = getSubStore(name, kValueStoreRead);
        P<IValueStore> to = target->getSubStore(name, kValueStoreWrite);
        if (from && to) from->assignTo(to.get());
    }
}

}  // namespace vesk::win32
