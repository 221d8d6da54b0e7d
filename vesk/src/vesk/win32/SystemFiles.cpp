// The file and folder operations of the system service over POSIX, the XDG folders and GIO.
#include "vesk/win32/SystemFiles.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/FileSystem.h"
#include "vesk/Localize.h"
#include "vesk/Pathes.h"
#include "vesk/Random.h"
#include "vesk/StreamManager.h"
#include "vesk/StringFormat.h"
#include "vesk/Thread.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/win32/PrivateFolder.h"
#include "vesk/win32/System.h"
#include "vesk/win32/Win32Error.h"

namespace vesk::win32 {

namespace fs = std::filesystem;

std::string expandEnvironmentStrings(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < text.size()) {
        char c = text[i];
        if (c == '%') {
            std::size_t end = text.find('%', i + 1);
            if (end != std::string::npos && end > i + 1) {
                std::string name = text.substr(i + 1, end - i - 1);
                if (const char* value = std::getenv(name.c_str())) {
                    out += value;
                    i = end + 1;
                    continue;
                }
            }
        } else if (c == '$' && i + 1 < text.size()) {
            std::size_t start = i + 1, end = start;
            bool braced = text[start] == '{';
            if (braced) {
                end = text.find('}', start + 1);
                if (end != std::string::npos) {
                    std::string name = text.substr(start + 1, end - start - 1);
                    const char* value = std::getenv(name.c_str());
                    if (value) {
                        out += value;
                        i = end + 1;
                        continue;
                    }
                }
            } else {
                while (end < text.size() && isNameChar(text[end])) ++end;
                if (end > start) {
                    const char* value = std::getenv(text.substr(start, end - start).c_str());
                    if (value) {
                        out += value;
                        i = end;
                        continue;
                    }
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

namespace {

std::string resolveExistingPart(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec).lexically_normal();
    fs::path rest;
    while (!p.empty()) {
        fs::path canonical = fs::canonical(p, ec);
        if (!ec) return (rest.empty() ? canonical : canonical / rest).lexically_normal().string();
        if (p == p.root_path()) break;
        rest = rest.empty() ? p.filename() : p.filename() / rest;
        p = p.parent_path();
    }
    return path;
}

}  // namespace

bool isSameOrInsideFolder(const std::string& inside, const std::string& folder) {
    std::string a = resolveExistingPart(inside);
    std::string b = resolveExistingPart(folder);
    while (a.size() > 1 && a.back() == '/') a.pop_back();
    while (b.size() > 1 && b.back() == '/') b.pop_back();
    if (a == b) return true;
    if (b == "/") return true;
    return a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/';
}

bool moveToTrash(const std::string& path) {
    String message;
    return trashPath(path, message);
}

namespace {

std::string xdgBase(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    return getHomeFolder() + "/" + fallback;
}

std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

P<IURI> folderURI(const std::string& path) { return vesk::uriFromPath(String::fromStdString(withSlash(path))); }

// The path's bytes as the path service gives them; a name that is not UTF-8 keeps its bytes.
std::string localPath(const IURI* uri) {
    if (!uri) return std::string();
    String path = getGlobal<IPathes>()->pathOfURI(uri, false);
    if (path.isNull() || path.isEmpty()) return std::string();
    String bytes = path.toCodePageUnterminated();
    return std::string(static_cast<const char*>(bytes->getBuffer()), std::size_t(bytes->getByteLength()));
}

bool isLocal(const IURI* uri) { return uri && uri->isScheme(String(u"file")); }

IFileSystemManager& manager() { return *getGlobal<IFileSystemManager>(); }

const IURI& required(const IURI* uri, const char* where) {
    if (!uri) throw CInvalidArgError(String(u"uri"), String::fromStdString(where));
    return *uri;
}

String errnoText(int code) { return getWin32ErrorText(uint32_t(code)); }

String uriText(const IURI* uri) { return uri ? uri->toString() : String(u""); }

std::mutex g_randomMutex;

uint32_t nextRandom() {
    std::lock_guard<std::mutex> lock(g_randomMutex);
    return getGlobal<CMersenneTwisterRandomNumberGenerator>()->nextUInt32();
}

String uniqueName(const String& prefix, uint32_t number, const String& suffix, bool folder) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", number);
    String name = (prefix.isNull() ? String(u"") : prefix) + String::fromStdString(hex) +
                  (suffix.isNull() ? String(u"") : suffix);
    return folder ? name + String(u"/") : name;
}

P<IURI> resolveName(const IURI* folder, const String& name) {
    P<IURI> relative = create<CURI>(String(), name, String(), String(), String(), String(), String());
    relative->resolve(folder);
    return relative;
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw CFileError(String(u"Error writing file: ") + errnoText(errno));
        }
        data += n;
        size -= std::size_t(n);
    }
}

// An empty private sibling of the target, made with O_EXCL; its path in out.
int openTempSibling(const std::string& target, std::string& out) {
    fs::path t(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", nextRandom());
        out = (t.parent_path() / ("." + t.filename().string() + "." + hex + ".part")).string();
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    throw CFileError(String(u"Error creating a temporary file beside '") + String::fromStdString(target) +
                     String(u"': ") + errnoText(errno));
}

// Copies into a temporary sibling and renames it over the target only when all of it was written, so a
// failed or cancelled copy leaves an existing target whole.
void copyLocalFile(const std::string& source, const std::string& target, bool overwrite,
                   ICopyLocalProgessListener* listener, const IURI* targetURI) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw CFileNotFoundError(String::fromStdString(source));
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        throw CFileError(String(u"Not a file: ") + String::fromStdString(source));
    }
    struct stat existing {};
    if (!overwrite && ::lstat(target.c_str(), &existing) == 0) {
        ::close(in);
        throw CFileError(String(u"The file '") + String::fromStdString(target) + String(u"' exists already."),
                         targetURI);
    }
    std::string temp;
    int out = -1;
    try {
        out = openTempSibling(target, temp);
        std::vector<char> buffer(65536);
        int64_t done = 0, total = int64_t(info.st_size);
        if (listener && !listener->progress(0, total)) throw CAbortedError(String(u"The copy was cancelled."));
        for (;;) {
            ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                throw CFileError(String(u"Error reading file: ") + errnoText(errno));
            }
            if (n == 0) break;
            writeAll(out, buffer.data(), std::size_t(n));
            done += int64_t(n);
            if (listener && !listener->progress(done, total)) throw CAbortedError(String(u"The copy was cancelled."));
        }
        ::fchmod(out, info.st_mode & 07777);
        if (::fsync(out) != 0) throw CFileError(String(u"Error writing file: ") + errnoText(errno));
        int closed = ::close(out);
        out = -1;
        if (closed != 0) throw CFileError(String(u"Error writing file: ") + errnoText(errno));
        bool renamed = overwrite ? ::rename(temp.c_str(), target.c_str()) == 0
                                 : ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
        if (!renamed) throw CFileError(String(u"Error writing file '") + String::fromStdString(target) +
                                       String(u"': ") + errnoText(errno), targetURI);
        temp.clear();
    } catch (...) {
        if (out >= 0) ::close(out);
        if (!temp.empty()) ::unlink(temp.c_str());
        ::close(in);
        throw;
    }
    ::close(in);
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system knows no such rename: test, then rename.
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool isValidChar(char16_t c, bool slashAllowed) {
    if (c < 32 || c == 127) return false;
    switch (c) {
        case u'<': case u'>': case u':': case u'"': case u'\\': case u'|': case u'?': case u'*':
            return false;
        case u'/':
            return slashAllowed;
        default:
            return true;
    }
}

String cleanName(const String& text, const String& replacement, bool slashAllowed, bool allowDriveColon) {
    // Every invalid character is ASCII, so the UTF-8 bytes can be examined one by one.
    std::string in = text.isNull() ? std::string() : text.toStdString();
    std::string with = replacement.isNull() ? std::string() : replacement.toStdString();
    std::string out;
    std::size_t drivePos = !in.empty() && in[0] == '/' ? 2 : 1;
    std::size_t charIndex = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        bool continuation = (c & 0xC0) == 0x80;
        if (!continuation && i > 0) ++charIndex;
        bool valid = c >= 0x80 || isValidChar(char16_t(c), slashAllowed) ||
                     (allowDriveColon && c == ':' && charIndex == drivePos);
        if (valid) {
            out += char(c);
        } else if (!replacement.isNull()) {
            out += with;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", unsigned(c));
            out += escaped;
        }
    }
    std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return String(u"");
    std::size_t last = out.find_last_not_of(' ');
    return String::fromStdString(out.substr(first, last - first + 1));
}

}  // namespace

// ---- well-known folders

P<IURI> CSystem::getSpecialFolderURI(int32_t csidl) {
    switch (csidl) {
        case 5: return folderURI(getXdgUserDir("DOCUMENTS"));
        case 13: return folderURI(getXdgUserDir("MUSIC"));
        case 14: return folderURI(getXdgUserDir("VIDEOS"));
        case 39: return folderURI(getXdgUserDir("PICTURES"));
        case 16: return folderURI(getXdgUserDir("DESKTOP"));
        case 7: return folderURI(xdgBase("XDG_CONFIG_HOME", ".config") + "/autostart");
        case 26: return folderURI(xdgBase("XDG_CONFIG_HOME", ".config"));
        case 28: return folderURI(xdgBase("XDG_DATA_HOME", ".local/share"));
        case 40: return folderURI(getHomeFolder());
        default: return nullptr;
    }
}

bool CSystem::isRecycleBin(const IURI* uri) {
    if (!uri) return false;
    if (uri->isScheme(String(u"trash"))) return true;
    if (!isLocal(uri)) return false;
    std::string path = localPath(uri);
    std::string trash = xdgBase("XDG_DATA_HOME", ".local/share") + "/Trash";
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path == trash || path == trash + "/files";
}

P<IURI> CSystem::getTempFolder() { return folderURI(getPrivateTempFolder()); }

P<IURI> CSystem::getWindowsFolder() { return folderURI("/"); }

P<IURI> CSystem::getCurrentDirectory() {
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    if (ec) raiseWin32Error(uint32_t(ec.value()), String());
    return folderURI(current.string());
}

P<IURI> CSystem::readExecutableURI() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return nullptr;
    return vesk::uriFromPath(String::fromStdString(exe.string()));
}

P<IURI> CSystem::getExecutableURI() { return m_executableURI; }

P<IURI> CSystem::getLocalAppDataFolder() { return getSpecialFolderURI(28); }

P<IURI> CSystem::getDesktopFolder() { return getSpecialFolderURI(16); }

P<IURI> CSystem::getUserFolder(int32_t kind) {
    static const int32_t csidls[] = {5, 13, 14, 39, 5, 7, 54, 55, 53, 40, 18, 17};
    int32_t csidl = kind >= 0 && kind <= 11 ? csidls[kind] : 5;
    P<IURI> found = getSpecialFolderURI(csidl);
    if (!found) found = getSpecialFolderURI(5);
    return found;
}

P<IURI> CSystem::getUserShellFolder(int32_t kind) { return getUserFolder(kind >= 0 && kind <= 9 ? kind : 0); }

// ---- shell programs

void CSystem::openWithShell(const IURI* uri) {
    if (!uri) return;
    std::string path = localPath(uri);
    GFile* file = isLocal(uri) ? g_file_new_for_path(path.c_str()) : g_file_new_for_uri(uri->toASCIIString().c_str());
    char* text = g_file_get_uri(file);
    GError* error = nullptr;
    g_app_info_launch_default_for_uri(text, nullptr, &error);
    if (error) g_error_free(error);
    g_free(text);
    g_object_unref(file);
}

P<IURI> CSystem::getAssociatedExecutable(const IURI* uri) {
    if (!isLocal(uri)) return nullptr;
    std::string path = localPath(uri);
    gboolean uncertain = FALSE;
    char* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
    if (!type) return nullptr;
    P<IURI> result;
    if (GAppInfo* app = g_app_info_get_default_for_type(type, FALSE)) {
        if (const char* exe = g_app_info_get_executable(app)) {
            if (char* full = g_find_program_in_path(exe)) {
                result = vesk::uriFromPath(String::fromStdString(full));
                g_free(full);
            }
        }
        g_object_unref(app);
    }
    g_free(type);
    return result;
}

// ---- unique names and temporary files

P<IURI> CSystem::createUniqueFileName(const IURI* folder, const String& prefix, const String& suffix) {
    if (!isFolder(folder)) createFolder(folder, false);
    int lastError = 0;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        P<IURI> candidate = resolveName(folder, uniqueName(prefix, nextRandom(), suffix, false));
        std::string path = localPath(candidate.get());
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        lastError = errno;
    }
    raiseWin32Error(uint32_t(lastError),
                    localize(String(u"vesk.CSystem.CreateUniqueFileFailed"), String(u"Error creating unique file name.")) +
                        String(u" %ERRORDESC%"));
}

P<IURI> CSystem::createUniqueFolder(const IURI* folder, const String& prefix, const String& suffix) {
    int lastError = 0;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        P<IURI> candidate = resolveName(folder, uniqueName(prefix, nextRandom(), suffix, true));
        std::string path = localPath(candidate.get());
        if (::mkdir(path.c_str(), 0700) == 0) return candidate;
        lastError = errno;
    }
    raiseWin32Error(uint32_t(lastError),
                    localize(String(u"vesk.CSystem.CreateUniqueFolderFailed"),
                             String(u"Error creating unique folder name.")) +
                        String(u" %ERRORDESC%"));
}

P<IURI> CSystem::createTempFile(const String& prefix, const String& suffix) {
    P<IURI> uri = createUniqueFileName(getTempFolder().get(), prefix, suffix);
    CMutexLock lock(m_lock);
    m_tempFiles->add(uri.get());
    return uri;
}

P<IURI> CSystem::createTempFolder(const String& prefix, const String& suffix) {
    return createUniqueFolder(getTempFolder().get(), prefix, suffix);
}

void CSystem::deleteTempFiles() {
    P<IArray> files;
    {
        CMutexLock lock(m_lock);
        files = m_tempFiles;
        m_tempFiles = createArray(10);
    }
    for (int32_t i = 0; i < files->getCount(); ++i) {
        IURI* uri = dynamicCast<IURI>(files->get(i));
        try {
            if (uri && fileExists(uri)) deleteFile(uri);
        } catch (...) {
            reportCallbackError("deleting a temporary file", std::current_exception());
        }
    }
}

// ---- files and folders

bool CSystem::fileExists(const IURI* uri) {
    if (!uri) return false;
    if (!isLocal(uri)) return manager().fileExists(*uri);
    return getGlobal<IPathes>()->fileExists(uri);
}

bool CSystem::isFolder(const IURI* uri) {
    if (!uri) return false;
    if (!isLocal(uri)) return manager().folderExists(*uri);
    std::string path = localPath(uri);
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

uint64_t CSystem::getFileSize(const IURI* uri) {
    if (!isLocal(uri)) return uint64_t(manager().getFileSize(required(uri, "CSystem::getFileSize")));
    std::string path = localPath(uri);
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) throw CFileNotFoundError(uri);
    return uint64_t(info.st_size);
}

P<IFileInformation> CSystem::getFileInformation(const IURI* uri) {
    if (!uri) throw CInvalidArgError(String(u"uri"), String(u"CSystem::getFileInformation"));
    return manager().getFileInformation(*uri);
}

void CSystem::copyFile(const IURI* source, const IURI* target, bool overwrite, ICopyLocalProgessListener* listener) {
    if (!isLocal(source) || !isLocal(target)) {
        manager().copyFile(required(source, "CSystem::copyFile"), required(target, "CSystem::copyFile"), overwrite,
                           listener);
        return;
    }
    std::string from = localPath(source), to = localPath(target);
    if (from.empty() || to.empty()) throw CInvalidArgError(String(), String(u"CSystem::copyFile"));
    if (isSameOrInsideFolder(to, from))
        throw CFileError(String(u"A file cannot be copied onto itself: '") + uriText(source) + String(u"'."), target);
    copyLocalFile(from, to, overwrite, listener, target);
}

void CSystem::moveFile(const IURI* source, const IURI* target, bool overwrite, ICopyLocalProgessListener* listener) {
    if (!isLocal(source) || !isLocal(target)) {
        manager().moveFile(required(source, "CSystem::moveFile"), required(target, "CSystem::moveFile"), overwrite,
                           listener);
        return;
    }
    int64_t size = int64_t(getFileSize(source));
    std::string from = localPath(source), to = localPath(target);
    if (from.empty() || to.empty()) throw CInvalidArgError(String(), String(u"CSystem::moveFile"));
    if (listener) listener->progress(0, size);
    auto failed = [&] {
        return CFileError(localize(String(u"vesk.CSystem.MoveFileFailed"), String(u"Error moving file '%SRC%' to '%DEST%'."))
                              .replaceStrings(String(u"%SRC%"), uriText(source))
                              .replaceStrings(String(u"%DEST%"), uriText(target)),
                          source);
    };
    if (isProtectedFolder(from)) throw failed();
    bool moved = renameNoReplace(from, to);
    if (!moved && errno == EEXIST && overwrite) {
        if (isSameOrInsideFolder(to, from)) throw failed();
        // The replaced file goes to the trash, so an overwrite can be undone.
        if (!moveToTrash(to)) ::unlink(to.c_str());
        moved = renameNoReplace(from, to);
    }
    if (!moved && errno == EXDEV) {
        copyLocalFile(from, to, overwrite, nullptr, target);
        ::unlink(from.c_str());
        moved = true;
    }
    if (!moved) throw failed();
    if (listener) listener->progress(size, size);
}

void CSystem::moveFolder(const IURI* source, const IURI* target, bool overwrite) {
    if (!isLocal(source) || !isLocal(target)) {
        manager().moveFolder(required(source, "CSystem::moveFolder"), required(target, "CSystem::moveFolder"),
                             overwrite);
        return;
    }
    std::string from = localPath(source), to = localPath(target);
    if (from.empty() || to.empty()) throw CInvalidArgError(String(), String(u"CSystem::moveFolder"));
    auto failed = [&] {
        return CFileError(localize(String(u"vesk.CSystem.MoveFolderFailed"),
                                   String(u"Error moving folder '%SRC%' to '%DEST%'."))
                              .replaceStrings(String(u"%SRC%"), uriText(source))
                              .replaceStrings(String(u"%DEST%"), uriText(target)),
                          source);
    };
    while (from.size() > 1 && from.back() == '/') from.pop_back();
    while (to.size() > 1 && to.back() == '/') to.pop_back();
    // A folder moved into itself or one of its children would take its own tree with it.
    if (isSameOrInsideFolder(to, from) || isProtectedFolder(from)) throw failed();
    bool moved = renameNoReplace(from, to);
    if (!moved && errno == EEXIST && overwrite) {
        // The replaced tree goes to the trash, never to a recursive delete.
        if (!moveToTrash(to)) throw failed();
        moved = renameNoReplace(from, to);
    }
    if (!moved) throw failed();
}

P<IURI> CSystem::makeLocalCopy(const IURI* targetFolder, const IURI* source, ICopyLocalProgessListener* listener) {
    if (!source) return nullptr;
    if (isLocal(source)) return source->clone();
    CMersenneTwisterRandomNumberGenerator random;
    createFolder(targetFolder, false);
    P<IFileObject> object = manager().getFileObject(*source);
    if (!object) return nullptr;
    String name = makeValidFileName(object->getName(), String(u"_"));
    // A name of nothing but invalid characters or spaces would resolve to the folder itself.
    if (name.isEmpty()) name = String(u"file");
    P<IURI> candidate = resolveName(targetFolder, name);
    while (fileExists(candidate.get())) {
        std::string text = name.toStdString();
        std::size_t firstDot = text.find('.'), lastDot = text.rfind('.');
        std::string stem = firstDot == std::string::npos ? text : text.substr(0, firstDot);
        std::string extension = lastDot == std::string::npos ? std::string() : text.substr(lastDot);
        uint32_t n = random.nextUInt32();
        candidate = resolveName(targetFolder, String::fromStdString(stem + "-" + std::to_string((n / 2) % 100000) + extension));
    }
    P<IInStream> in;
    try {
        in = vesk::openInStream(*source, 0);
    } catch (const CException&) {
    }
    if (!in)
        throw CError(String(u"could not open in stream for local filecopy: uri: ") + uriText(source));
    std::string to = localPath(candidate.get()), temp;
    int out = -1;
    try {
        // Local copies are written to local folders only.
        if (to.empty()) throw CFileError(String());
        out = openTempSibling(to, temp);
    } catch (const CException&) {
        throw CError(String(u"could not open target out stream for local filecopy: uri: ") + uriText(candidate.get()));
    }
    try {
        std::vector<char> buffer(65535);
        while (!in->isEndOfStream()) {
            int32_t n = in->read(buffer.data(), int32_t(buffer.size()));
            if (n > 0 && listener &&
                !listener->localCopyProgress(name, in->getPosition(), in->getSize())) {
                ::close(out);
                ::unlink(temp.c_str());
                return nullptr;
            }
            if (n <= 0) {
                // The source has no data yet.
                getGlobal<IThreadManager>()->sleep(250);
                continue;
            }
            writeAll(out, buffer.data(), std::size_t(n));
        }
        if (::fsync(out) != 0) throw CFileError(String(u"Error writing file: ") + errnoText(errno));
        int closed = ::close(out);
        out = -1;
        if (closed != 0 || !renameNoReplace(temp, to))
            throw CFileError(String(u"Error writing file: ") + errnoText(errno), candidate.get());
    } catch (...) {
        if (out >= 0) ::close(out);
        ::unlink(temp.c_str());
        throw;
    }
    return candidate;
}

bool CSystem::deleteFile(const IURI* uri) {
    if (!uri || uri->isEmpty()) return false;
    if (!isLocal(uri)) return manager().deleteFile(*uri, false);
    std::string path = localPath(uri);
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool CSystem::recycleFile(const IURI* uri) {
    if (!uri) return false;
    if (!isLocal(uri)) return manager().deleteFile(*uri, true);
    std::string path = localPath(uri);
    return !path.empty() && moveToTrash(path);
}

bool CSystem::deleteFolder(const IURI* uri) {
    if (!uri || uri->isEmpty()) return false;
    if (!isLocal(uri)) return manager().deleteFolder(*uri, false);
    std::string path = localPath(uri);
    return !path.empty() && ::rmdir(path.c_str()) == 0;
}

bool CSystem::deleteFolderTree(const IURI* uri) {
    if (!uri || uri->isEmpty()) return false;
    if (!isLocal(uri)) return manager().deleteFolderRecursive(*uri, false);
    std::string path = localPath(uri);
    if (path.empty()) return false;
    // The root, the home folder and the XDG folders are refused; links are removed, never followed.
    try {
        removeFolderTree(path);
        return true;
    } catch (const CException&) {
        return false;
    }
}

bool CSystem::recycleFolder(const IURI* uri) {
    if (!uri) return false;
    if (!isLocal(uri)) return manager().deleteFolder(*uri, true);
    return recycleFile(uri);
}

void CSystem::createFolder(const IURI* uri, bool failIfExists) {
    if (!isLocal(uri)) {
        manager().createFolder(required(uri, "CSystem::createFolder"), !failIfExists);
        return;
    }
    std::string path = localPath(uri);
    if (path.empty()) throw CInvalidArgError(String(), String(u"CSystem::createFolder"));
    auto failed = [&](const char16_t* key, int code) {
        return CFileError(localize(String(key), String(u"Error creating the folder '%DIR%' (%MSG%)."))
                              .replaceStrings(String(u"%DIR%"), uriText(uri))
                              .replaceStrings(String(u"%MSG%"), errnoText(code)),
                          uri);
    };
    std::error_code ec;
    bool made = fs::create_directories(fs::path(path), ec);
    if (ec) throw failed(u"vesk.CFileSystem.CreateFolderFailed", ec.value());
    if (!made && failIfExists) throw failed(u"vesk.CFileSystem.CreateFolderFailed.FolderExists", EEXIST);
}

// ---- names and URIs

String CSystem::makeValidFileName(const String& name, const String& replacement) {
    return cleanName(name, replacement, false, false);
}

String CSystem::makeValidPath(const String& path, const String& replacement, bool allowDriveColon) {
    return cleanName(path, replacement, true, allowDriveColon);
}

P<IURI> CSystem::rebaseURI(const IURI* uri, const IURI* oldBase, const IURI* newBase) {
    auto usableBase = [](const IURI* base) { return base && !base->isEmpty() && base->isDirectory() && !base->isRelative(); };
    if (!uri || uri->isEmpty()) return nullptr;
    if (!uri->isRelative() && !usableBase(oldBase)) return nullptr;
    if (!usableBase(newBase)) return nullptr;
    P<IURI> copy = uri->clone();
    if (!copy->isRelative()) copy->relativize(oldBase);
    if (!copy->isRelative()) return nullptr;
    auto pathWithoutSlash = [](const IURI* u) {
        String path = u->getPath();
        if (path.isNull()) return String(u"");
        std::string text = path.toStdString();
        return String::fromStdString(!text.empty() && text[0] == '/' ? text.substr(1) : text);
    };
    if (newBase->isScheme(String(u"file")) && oldBase && oldBase->hasScheme() &&
        oldBase->isScheme(newBase->getScheme())) {
        String path = makeValidPath(pathWithoutSlash(copy.get()), String(), false).replaceStrings(String(u"%"), String(u"_"));
        copy = create<CURI>(String(), path, String(), String(), String(), String(), String());
    } else if ((newBase->isScheme(String(u"wpd")) || newBase->isScheme(String(u"wmd"))) && newBase->hasFragment()) {
        copy = create<CURI>(String(), pathWithoutSlash(copy.get()), String(), String(), String(), String(),
                            newBase->getFragment());
    }
    copy->resolve(newBase);
    return copy;
}

}  // namespace vesk::win32
