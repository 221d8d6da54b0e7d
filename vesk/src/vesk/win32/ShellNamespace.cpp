#include "vesk/win32/ShellNamespace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gio/gio.h>

#include "vesk/FileType.h"
#include "vesk/Icon.h"
#include "vesk/Localize.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/FileSystem.h"

namespace vesk {

CURIFormatError::CURIFormatError(const IURI* uri) : CURIError(NoText{}) {
    if (uri) {
        m_text = localize(String(u"vesk.CURIFormatError.Desc"), String(u"The URI ('%URI%') has an invalid format."))
                     .replaceStrings(String(u"%URI%"), uri->toString());
        m_uri = uri->clone();
    } else {
        m_text = localize(String(u"vesk.CURIFormatError.GeneralDesc"), String(u"The URI has an invalid format."));
    }
}

CReadOnlyError::CReadOnlyError(const String& description)
    : CError(localize(String(u"vesk.readOnlyErrorObjectDesc"),
                      String(u"The object (%DESC%) is read-only and cannot be changed."))
                 .replaceStrings(String(u"%DESC%"), description),
             String::makeEmpty()) {}

}  // namespace vesk

namespace vesk::win32 {

namespace {

// The largest data an item can carry: its count counts itself and must fit 16 bits.
constexpr size_t kMaxItemData = 65533;

const char* const kUserFolderKeys[] = {"DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES", "VIDEOS"};
const char kComputerName[] = "computer";
const char kNetworkName[] = "network";
const char kHomeName[] = "home";

uint16_t countAt(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

int hexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return int(c - '0');
    if (c >= 'a' && c <= 'f') return int(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return int(c - 'A' + 10);
    return -1;
}

bool isSingleName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::string item(uint8_t kind, const std::string& name) { return std::string(1, char(kind)) + name; }

// Mount points travel as one name: "%" and "/" are escaped.
std::string escapeMountPoint(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '%')
            out += "%25";
        else if (c == '/')
            out += "%2F";
        else
            out.push_back(c);
    }
    return out;
}

bool unescapeMountPoint(const std::string& name, std::string& out) {
    out.clear();
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '%') {
            out.push_back(name[i]);
            continue;
        }
        if (name.compare(i, 3, "%25") == 0)
            out.push_back('%');
        else if (name.compare(i, 3, "%2F") == 0)
            out.push_back('/');
        else
            return false;
        i += 2;
    }
    return !out.empty() && out[0] == '/';
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

String displayName(const std::string& name) {
    char* shown = g_filename_display_name(name.c_str());
    String result = String::fromStdString(shown ? shown : name);
    g_free(shown);
    return result;
}

// The desktop's own files come from the XDG desktop folder, when there is one apart from home.
std::string desktopFilesFolder() {
    std::string desktop = getXdgUserDir("DESKTOP");
    return desktop != getHomeFolder() && isDirectory(desktop) ? desktop : std::string();
}

// The volumes Computer shows: the root first, then the user's mounts in mount order.
std::vector<std::string> computerMounts() {
    std::vector<std::string> points{"/"};
    for (const MountEntry& entry : readMountTable())
        if (isUserVolume(entry) && entry.mountPoint != "/") {
            bool seen = false;
            for (const std::string& p : points) seen = seen || p == entry.mountPoint;
            if (!seen) points.push_back(entry.mountPoint);
        }
    return points;
}

struct NetworkChild {
    std::string name, display, target;
};

// GIO's answer for network:///; nothing without a session bus, so no bus is ever started for it.
std::vector<NetworkChild> networkChildren() {
    std::vector<NetworkChild> children;
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return children;
    GFile* network = g_file_new_for_uri("network:///");
    GFileEnumerator* e = g_file_enumerate_children(
        network, G_FILE_ATTRIBUTE_STANDARD_NAME "," G_FILE_ATTRIBUTE_STANDARD_DISPLAY_NAME ","
                 G_FILE_ATTRIBUTE_STANDARD_TARGET_URI,
        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    if (e) {
        while (GFileInfo* info = g_file_enumerator_next_file(e, nullptr, nullptr)) {
            NetworkChild child;
            if (const char* n = g_file_info_get_name(info)) child.name = n;
            if (const char* d = g_file_info_get_display_name(info)) child.display = d;
            if (const char* t = g_file_info_get_attribute_string(info, G_FILE_ATTRIBUTE_STANDARD_TARGET_URI))
                child.target = t;
            if (isSingleName(child.name)) children.push_back(child);
            g_object_unref(info);
        }
        g_object_unref(e);
    }
    g_object_unref(network);
    return children;
}

String specialName(ShellPlace::Kind kind) {
    switch (kind) {
        case ShellPlace::kComputer: return localize("vesk.win32.CShellFolder.Computer", "Computer");
        case ShellPlace::kNetwork: return localize("vesk.win32.CShellFolder.Network", "Network");
        default: return localize("vesk.win32.CDesktopFileObject.Name", "Desktop");
    }
}

ShellPlace desktopPlace() {
    ShellPlace place;
    place.kind = ShellPlace::kDesktop;
    place.path = desktopFilesFolder();
    return place;
}

ShellPlace pathPlace(const std::string& path, const std::string& name) {
    ShellPlace place;
    place.kind = ShellPlace::kPath;
    place.path = path;
    place.name = name;
    return place;
}

// The item list of a local path: below home through Home, elsewhere through Computer and the root.
CItemIDList listForPath(const std::string& rawPath) {
    std::string path = rawPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    CItemIDList list = CItemIDList::makeDesktop();
    std::string home = getHomeFolder();
    std::string rest;
    if (home != "/" && (path == home || path.compare(0, home.size() + 1, home + "/") == 0)) {
        list.appendNamed(kShellHome, kHomeName);
        rest = path.substr(home.size());
    } else {
        list.appendNamed(kShellComputer, kComputerName);
        list.appendNamed(kShellVolume, escapeMountPoint("/"));
        rest = path == "/" ? std::string() : path;
    }
    size_t start = 0;
    while (start < rest.size()) {
        size_t slash = rest.find('/', start);
        if (slash == std::string::npos) slash = rest.size();
        std::string segment = rest.substr(start, slash - start);
        if (!segment.empty() && segment != ".") list.appendNamed(kShellEntry, segment);
        start = slash + 1;
    }
    return list;
}

[[noreturn]] void raiseNotListed(const IURI& uri) { throw CFileNotFoundError(&uri); }

}  // namespace

CItemIDList::CItemIDList(const CItemIDList& other) : IBase(other), CObject(other), m_bytes(other.m_bytes) {}

CItemIDList& CItemIDList::operator=(const CItemIDList& other) {
    m_bytes = other.m_bytes;
    return *this;
}

CItemIDList::CItemIDList(const uint8_t* raw) {
    if (!raw) return;
    const uint8_t* p = raw;
    while (uint16_t cb = countAt(p)) {
        if (cb < 2) break;
        p += cb;
    }
    m_bytes.assign(raw, p + 2);
}

CItemIDList CItemIDList::makeDesktop() {
    CItemIDList list;
    list.m_bytes = {0, 0};
    return list;
}

void CItemIDList::copyFrom(const CItemIDList& other) { m_bytes = other.m_bytes; }

void CItemIDList::appendItem(const uint8_t* newItem) {
    uint16_t cb = countAt(newItem);
    if (cb < 2) return;
    if (m_bytes.size() + cb > size_t(INT32_MAX)) throw CError(String(u"could not allocate memory"));
    if (m_bytes.empty()) m_bytes = {0, 0};
    m_bytes.insert(m_bytes.end() - 2, newItem, newItem + cb);
}

void CItemIDList::appendList(const CItemIDList& list) {
    for (const uint8_t* p = list.getFirstItem(); p; p = list.getNextItem(p)) appendItem(p);
}

void CItemIDList::appendNamed(uint8_t kind, const std::string& name) {
    if (!isSingleName(name) || name.size() + 1 > kMaxItemData) throw CURIFormatError();
    std::vector<uint8_t> block(name.size() + 3);
    const size_t cb = block.size();
    block[0] = uint8_t(cb & 0xff);
    block[1] = uint8_t(cb >> 8);
    block[2] = kind;
    std::memcpy(block.data() + 3, name.data(), name.size());
    appendItem(block.data());
}

const uint8_t* CItemIDList::getFirstItem() const {
    if (m_bytes.size() <= 2) return nullptr;
    return m_bytes.data();
}

const uint8_t* CItemIDList::getNextItem(const uint8_t* current) const {
    if (!current) return nullptr;
    const uint8_t* next = current + countAt(current);
    return countAt(next) == 0 ? nullptr : next;
}

bool CItemIDList::removeLastItem() {
    const uint8_t* last = nullptr;
    for (const uint8_t* p = getFirstItem(); p; p = getNextItem(p)) last = p;
    if (!last) return false;
    m_bytes.resize(size_t(last - m_bytes.data()));
    m_bytes.push_back(0);
    m_bytes.push_back(0);
    return true;
}

void CItemIDList::split(CItemIDList& parent, CItemIDList& last) const {
    parent.copyFrom(*this);
    if (parent.removeLastItem()) {
        const uint8_t* tail = nullptr;
        for (const uint8_t* p = getFirstItem(); p; p = getNextItem(p)) tail = p;
        last = makeDesktop();
        last.appendItem(tail);
    } else {
        last.copyFrom(*this);
        parent = CItemIDList();
    }
}

std::vector<std::string> CItemIDList::itemData() const {
    std::vector<std::string> out;
    for (const uint8_t* p = getFirstItem(); p; p = getNextItem(p))
        out.emplace_back(reinterpret_cast<const char*>(p) + 2, countAt(p) - 2);
    return out;
}

P<IURI> makeShellURI(const CItemIDList& list, bool folder) {
    static const char kHex[] = "0123456789abcdef";
    std::string text = "shellid:";
    for (const std::string& data : list.itemData()) {
        text.push_back('/');
        for (unsigned char c : data) {
            text.push_back(kHex[c >> 4]);
            text.push_back(kHex[c & 15]);
        }
    }
    if (text.size() == 8) text.push_back('/');
    if (folder && text.back() != '/') text.push_back('/');
    return create<CURI>(String(text.c_str()));
}

CItemIDList parseShellURI(const IURI& uri) {
    if (!uri.isScheme("shellid")) throw CURITypeNotSupportedError(&uri);
    String pathText = uri.getPath();
    if (pathText.isNull()) throw CURIFormatError(&uri);
    std::u32string path;
    IString::Position pos = IString::kStart;
    for (int32_t i = 0, n = pathText.length(); i < n; ++i) path.push_back(pathText->nextChar(pos));
    if (path.size() > 1 && path.back() == U'/') path.pop_back();
    if (path.empty() || path[0] != U'/') throw CURIFormatError(&uri);
    CItemIDList list = CItemIDList::makeDesktop();
    if (path.size() == 1) return list;
    size_t start = 1;
    for (;;) {
        size_t slash = path.find(U'/', start);
        std::u32string part = path.substr(start, slash == std::u32string::npos ? std::u32string::npos : slash - start);
        for (char32_t c : part)
            if (hexDigit(c) < 0) throw CParseError(String(u"Error parsing hex data."));
        std::string data;
        for (size_t i = 0; i + 1 < part.size(); i += 2)
            data.push_back(char((hexDigit(part[i]) << 4) | hexDigit(part[i + 1])));
        // The kind byte, then one name that stays inside its folder.
        if (data.size() < 2 || data.size() > kMaxItemData || !isSingleName(data.substr(1)))
            throw CURIFormatError(&uri);
        list.appendNamed(uint8_t(data[0]), data.substr(1));
        if (slash == std::u32string::npos) break;
        start = slash + 1;
    }
    return list;
}

CShellFolder::CShellFolder(const CItemIDList& list) : m_list(list) {
    P<IURI> uri = makeShellURI(list, true);
    try {
        m_place = resolveShellPlace(list, *uri);
    } catch (const CFileError&) {
        throw CError(String(u"Error binding to shell folder."));
    }
    if (m_place.kind == ShellPlace::kPath && !isDirectory(m_place.path))
        throw CError(String(u"Error binding to shell folder."));
    if (m_place.kind == ShellPlace::kNetworkEntry) throw CError(String(u"Error binding to shell folder."));
}

std::string CShellFolder::folderPath() const {
    return m_place.kind == ShellPlace::kPath || m_place.kind == ShellPlace::kDesktop ? m_place.path : std::string();
}

CItemIDList CShellFolder::parseDisplayName(const String& name) {
    const std::string path = pathBytes(name);
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        throw CError(String(u"Error obtaining ITEMIDLIST from path or name:") + name + String(u" result:") +
                     String::fromInt(-2147024809));
    return listForPath(path);
}

std::vector<std::string> CShellFolder::enumObjects() const {
    std::vector<std::string> items;
    switch (m_place.kind) {
        case ShellPlace::kDesktop: {
            items.push_back(item(kShellComputer, kComputerName));
            items.push_back(item(kShellNetwork, kNetworkName));
            std::string home = getHomeFolder();
            if (isDirectory(home)) items.push_back(item(kShellHome, kHomeName));
            for (const char* key : kUserFolderKeys) {
                std::string dir = getXdgUserDir(key);
                if (dir != home && isDirectory(dir)) items.push_back(item(kShellUserFolder, key));
            }
            break;
        }
        case ShellPlace::kComputer:
            for (const std::string& point : computerMounts()) items.push_back(item(kShellVolume, escapeMountPoint(point)));
            return items;
        case ShellPlace::kNetwork:
            for (const NetworkChild& child : networkChildren()) items.push_back(item(kShellNetworkEntry, child.name));
            return items;
        default:
            break;
    }
    std::string folder = folderPath();
    if (folder.empty()) return items;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        if (m_place.kind == ShellPlace::kDesktop) return items;
        throw CError(String(u"Error enumerating shell folder contents."));
    }
    while (struct dirent* entry = ::readdir(dir)) {
        const char* n = entry->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
        items.push_back(item(kShellEntry, n));
    }
    ::closedir(dir);
    return items;
}

bool CShellFolder::bindChild(const std::string& data, ShellPlace& out) const {
    if (data.size() < 2) return false;
    const uint8_t kind = uint8_t(data[0]);
    const std::string name = data.substr(1);
    switch (m_place.kind) {
        case ShellPlace::kDesktop:
            if (kind == kShellComputer && name == kComputerName) {
                out = ShellPlace{ShellPlace::kComputer, std::string(), specialName(ShellPlace::kComputer).toStdString(), std::string()};
                return true;
            }
            if (kind == kShellNetwork && name == kNetworkName) {
                out = ShellPlace{ShellPlace::kNetwork, std::string(), specialName(ShellPlace::kNetwork).toStdString(), std::string()};
                return true;
            }
            if (kind == kShellHome && name == kHomeName) {
                std::string home = getHomeFolder();
                if (!isDirectory(home)) return false;
                out = pathPlace(home, localize("vesk.win32.CShellFolder.Home", "Home").toStdString());
                return true;
            }
            if (kind == kShellUserFolder) {
                for (const char* key : kUserFolderKeys)
                    if (name == key) {
                        std::string dir = getXdgUserDir(key);
                        if (dir == getHomeFolder() || !isDirectory(dir)) return false;
                        char* shown = g_filename_display_basename(dir.c_str());
                        out = pathPlace(dir, shown ? shown : key);
                        g_free(shown);
                        return true;
                    }
                return false;
            }
            break;
        case ShellPlace::kComputer: {
            std::string point;
            if (kind != kShellVolume || !unescapeMountPoint(name, point)) return false;
            for (const std::string& p : computerMounts())
                if (p == point) {
                    std::string shown;
                    if (point == "/") {
                        shown = localize("vesk.win32.CShellFolder.FileSystem", "File System").toStdString();
                    } else {
                        shown = CFileSystemVolume(pathString(point)).getLabel().toStdString();
                        if (shown.empty()) shown = point.substr(point.rfind('/') + 1);
                    }
                    out = pathPlace(point, shown);
                    return true;
                }
            return false;
        }
        case ShellPlace::kNetwork:
            if (kind != kShellNetworkEntry) return false;
            for (const NetworkChild& child : networkChildren())
                if (child.name == name) {
                    out = ShellPlace{ShellPlace::kNetworkEntry, std::string(), child.display.empty() ? name : child.display,
                                     child.target};
                    return true;
                }
            return false;
        default:
            break;
    }
    std::string folder = folderPath();
    if (kind != kShellEntry || folder.empty() || !isSingleName(name)) return false;
    std::string path = joinPath(folder, name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    out = pathPlace(path, displayName(name).toStdString());
    return true;
}

ShellPlace resolveShellPlace(const CItemIDList& list, const IURI& uri) {
    ShellPlace place = desktopPlace();
    for (const std::string& data : list.itemData()) {
        CShellFolder folder(CItemIDList(), place);
        ShellPlace next;
        if (place.kind == ShellPlace::kNetworkEntry || !folder.bindChild(data, next)) raiseNotListed(uri);
        place = next;
    }
    return place;
}

CShellFileObject::CShellFileObject(const P<CShellFolder>& parent, const std::string& itemData) {
    ShellPlace place;
    if (!parent->bindChild(itemData, place)) {
        CItemIDList full = parent->getItemIDList();
        full.appendNamed(uint8_t(itemData.empty() ? 0 : itemData[0]), itemData.empty() ? std::string() : itemData.substr(1));
        P<IURI> uri = makeShellURI(full, false);
        raiseNotListed(*uri);
    }
    bind(parent, itemData, place, nullptr);
}

void CShellFileObject::bind(const P<CShellFolder>& parent, const std::string& itemData, const ShellPlace& place,
                            const struct stat* given) {
    m_parent = parent;
    m_item = itemData;
    m_name = String::fromStdString(place.name);
    m_attributes = 0;
    m_path.clear();
    m_urisMade = false;
    m_shellURI = m_fileURI = m_mainURI = nullptr;
    m_icons[0] = m_icons[1] = nullptr;
    m_iconLooked[0] = m_iconLooked[1] = false;
    m_timesLoaded = false;
    m_size = m_access = m_write = m_creation = -1;
    bool folder = place.kind == ShellPlace::kComputer || place.kind == ShellPlace::kNetwork;
    m_fileSystemAncestor = place.kind == ShellPlace::kComputer;
    if (place.kind == ShellPlace::kPath) {
        struct stat own;
        const struct stat* st = given;
        if (!st && (::stat(place.path.c_str(), &own) == 0 || ::lstat(place.path.c_str(), &own) == 0)) st = &own;
        if (st) {
            folder = S_ISDIR(st->st_mode);
            if ((st->st_mode & 0222) == 0) m_attributes |= kReadOnly;
            m_size = folder ? 0 : int64_t(st->st_size);
            m_access = microsFromTimespec(st->st_atim.tv_sec, st->st_atim.tv_nsec);
            m_write = microsFromTimespec(st->st_mtim.tv_sec, st->st_mtim.tv_nsec);
            // A stat carries no birth time; the last change stands for it, as in the file objects.
            m_creation = m_write;
            m_timesLoaded = given != nullptr;
        }
        if (uint8_t(itemData[0]) == kShellEntry && itemData.size() > 2 && itemData[1] == '.') m_attributes |= kHidden;
        m_path = place.path;
        m_fileSystemAncestor = folder;
    }
    m_kind = folder ? 1 : 0;
    m_expandable = folder;
}

void CShellFileObject::makeURIs() const {
    if (m_urisMade) return;
    m_urisMade = true;
    m_fullList = m_parent->getItemIDList();
    m_fullList.appendNamed(uint8_t(m_item[0]), m_item.substr(1));
    m_shellURI = makeShellURI(m_fullList, m_kind == 1);
    if (!m_path.empty()) {
        std::string path = m_path;
        if (m_kind == 1 && path.back() != '/') path.push_back('/');
        m_fileURI = uriFromPath(pathString(path));
    }
    m_mainURI = m_fileURI ? m_fileURI : m_shellURI;
}

void CShellFileObject::loadTimes() {
    if (m_timesLoaded) return;
    m_timesLoaded = true;
    m_size = m_access = m_write = m_creation = -1;
    if (m_path.empty()) return;
    try {
        CFileSystemFileObject object(*getFileURI());
        m_size = object.getSize();
        m_access = object.getAccessTime();
        m_write = object.getModificationTime();
        m_creation = object.getCreationTime();
    } catch (const std::exception&) {
        m_size = m_access = m_write = m_creation = -1;
    }
}

int64_t CShellFileObject::getSize() {
    loadTimes();
    return m_size;
}
int64_t CShellFileObject::getAccessTime() {
    loadTimes();
    return m_access;
}
int64_t CShellFileObject::getModificationTime() {
    loadTimes();
    return m_write;
}
int64_t CShellFileObject::getCreationTime() {
    loadTimes();
    return m_creation;
}

void CShellFileObject::setCreationTime(int64_t time) {
    makeURIs();
    if (!m_fileURI) throw CReadOnlyError(m_mainURI->toString());
    CFileSystemFileObject(*m_fileURI).setCreationTime(time);
}

void CShellFileObject::setAttributes(int32_t attributes) {
    makeURIs();
    if (!m_fileURI) throw CReadOnlyError(m_mainURI->toString());
    CFileSystemFileObject(*m_fileURI).setAttributes(attributes);
    m_attributes = (m_attributes & kHidden) | (attributes & kReadOnly);
}

P<IURI> CShellFileObject::getIconURI(bool open) {
    const int variant = open ? 1 : 0;
    if (!m_iconLooked[variant]) {
        m_iconLooked[variant] = true;
        try {
            if (m_kind == 1 || m_path.empty()) {
                m_icons[variant] = getGlobal<IIconFactory>()->getStockIconURI(open ? 4 : 3);
            } else {
                P<IFileType> type = getGlobal<IFileTypesManager>()->getFileTypeForURI(*getFileURI());
                if (type) m_icons[variant] = type->getIconURI();
            }
        } catch (const CException&) {
            m_icons[variant] = nullptr;
        }
    }
    return m_icons[variant] ? m_icons[variant]->clone() : nullptr;
}

String CShellFileObject::getTypeDescription() {
    if (m_path.empty()) return String();
    return typeDescriptionFor(pathBytes(m_name), m_kind == 1);
}

CShellFolderCursor::CShellFolderCursor(const IURI& folder) {
    CItemIDList list;
    if (folder.isScheme("file")) {
        std::string path;
        if (!localPathOf(folder, path)) throw CURITypeNotSupportedError(&folder);
        // The folder is taken as it stands; the steps above it need not be listed.
        list = CShellFolder::parseDisplayName(pathString(path));
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        m_folder = create<CShellFolder>(list, pathPlace(path, std::string()));
    } else if (folder.isScheme("shellid")) {
        list = parseShellURI(folder);
        m_folder = create<CShellFolder>(list);
    } else {
        throw CURITypeNotSupportedError();
    }
    m_enumerable = true;
}

void CShellFolderCursor::readAll() {
    m_read = true;
    std::vector<std::string> items;
    try {
        items = m_folder->enumObjects();
    } catch (const CException&) {
        m_enumerable = false;
        return;
    }
    // Computer, then Network, ahead of everything else.
    const std::string preferred[] = {item(kShellComputer, kComputerName), item(kShellNetwork, kNetworkName)};
    std::vector<std::string> front, rest;
    for (const std::string& p : preferred)
        for (const std::string& i : items)
            if (i == p && m_folder->getPlace().kind == ShellPlace::kDesktop) front.push_back(i);
    for (const std::string& i : items) {
        bool held = false;
        for (const std::string& f : front) held = held || f == i;
        if (!held) rest.push_back(i);
    }
    m_items = std::move(front);
    m_items.insert(m_items.end(), rest.begin(), rest.end());
}

bool CShellFolderCursor::moveNext() {
    if (!m_read) readAll();
    if (!m_enumerable) return false;
    const std::string folder = m_folder->folderPath();
    while (m_position < m_items.size()) {
        const std::string& data = m_items[m_position++];
        ShellPlace place;
        struct stat st;
        if (uint8_t(data[0]) == kShellEntry && !folder.empty()) {
            // The common case, a folder's entry: one stat, no further lookups.
            std::string path = joinPath(folder, data.substr(1));
            if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) continue;
            place = pathPlace(path, displayName(data.substr(1)).toStdString());
            bind(m_folder, data, place, &st);
            m_has = true;
            return true;
        }
        if (!m_folder->bindChild(data, place)) continue;
        bind(m_folder, data, place, nullptr);
        m_has = true;
        return true;
    }
    m_has = false;
    return false;
}

P<IFileObjectCursor> CShellFolderCursor::openFolder() {
    if (!m_has) throw CEndOfEnumError(this);
    return adopt<IFileObjectCursor>(new CShellFolderCursor(*getURI()));
}

CDesktopFileObject::CDesktopFileObject()
    : m_name(specialName(ShellPlace::kDesktop)), m_uri(makeShellURI(CItemIDList::makeDesktop(), true)) {}

P<IURI> CDesktopFileObject::getIconURI(bool open) {
    try {
        return getGlobal<IIconFactory>()->getStockIconURI(open ? 4 : 3);
    } catch (const CException&) {
        return nullptr;
    }
}

P<IFileObject> getShellFileObject(const IURI& uri) {
    CItemIDList list = parseShellURI(uri);
    if (list.isDesktop()) return adopt<IFileObject>(new CDesktopFileObject());
    CItemIDList parent, last;
    list.split(parent, last);
    P<CShellFolder> folder;
    try {
        folder = create<CShellFolder>(parent);
    } catch (const CError&) {
        throw CFileNotFoundError(&uri);
    }
    return adopt<IFileObject>(new CShellFileObject(folder, last.itemData().front()));
}

P<IURI> shellFolderFileURI(const IURI& uri) {
    CItemIDList list = parseShellURI(uri);
    ShellPlace place = resolveShellPlace(list, uri);
    if (place.kind != ShellPlace::kPath && !(place.kind == ShellPlace::kDesktop && !place.path.empty()))
        throw CURITypeNotSupportedError(&uri);
    std::string path = place.path;
    if (path.back() != '/') path.push_back('/');
    return uriFromPath(pathString(path));
}

std::vector<P<IURI>> shellPathURIs(const IURI& uri) {
    CItemIDList list = parseShellURI(uri);
    std::vector<P<IURI>> uris;
    CItemIDList walked = CItemIDList::makeDesktop();
    uris.push_back(makeShellURI(walked, true));
    std::vector<std::string> items = list.itemData();
    for (size_t i = 0; i < items.size(); ++i) {
        walked.appendNamed(uint8_t(items[i][0]), items[i].substr(1));
        uris.push_back(i + 1 == items.size() ? uri.clone() : makeShellURI(walked, true));
    }
    return uris;
}

}  // namespace vesk::win32
