/*
 * Implements file objects, folder walks, renames, temporary files and volume queries on Linux
 * system calls, with GIO for the trash and type names. URIs are first reduced to absolute byte
 * paths; a FindRecord then holds what statx reports, with times in microseconds since 1900. A
 * folder cursor walks one open directory and puts off the lookup of plain entries until their
 * details are asked for. The low-level helpers return errno values, which the objects turn into
 * exceptions naming the URI. Volume queries read the mount table afresh or go to the volume
 * manager.
 */
#include "vesk/win32/FileObject.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <fnmatch.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gio/gio.h>

#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/FileType.h"
#include "vesk/Icon.h"
#include "vesk/Localize.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/win32/Volumes.h"

namespace vesk::win32 {

namespace {

// Seconds from 1900-01-01 to 1970-01-01.
constexpr int64_t kEpochOffsetSeconds = 2208988800LL;

// A lone "/" is kept, so the root never becomes an empty path.
std::string stripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// "/a/b/" gives "b", "b" gives "b", and "/" gives "/".
std::string baseName(const std::string& path) {
    std::string p = stripTrailingSlashes(path);
    if (p == "/") return p;
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// "/a/b/" gives "/a", "/a" gives "/", and a name without a slash gives ".".
std::string parentOf(const std::string& path) {
    std::string p = stripTrailingSlashes(path);
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

// weakly_canonical resolves links in the part of the path that exists and keeps the rest, so a
// target not yet created can be compared too. If that fails, the path is used as given.
std::string canonicalOrSame(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    if (ec) return stripTrailingSlashes(path);
    return stripTrailingSlashes(p.native());
}

// A file that cannot be opened gives an empty string. Trailing blanks go because some system files
// pad their values.
std::string readFirstLine(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
    return line;
}

// The umask of the process without changing it.
mode_t currentUmask() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // The 6 skips "Umask:"; strtoul passes over the white space and reads octal. A value of
        // 0022 gives 022, so a new file gets 0666 & ~022 = 0644.
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    // The usual default, for when the status file cannot be read or has no such line.
    return 022;
}

String notAFolderText() {
    return localize("vesk.win32.CFileSystemFolderCursor.notAFolder", "The file object is not a folder.");
}

[[noreturn]] void raiseForErrno(int error, const IURI& uri) {
    if (error == ENOENT || error == ENOTDIR) throw CFileNotFoundError(&uri);
    if (error == EACCES || error == EPERM) throw CFileAccessDeniedError(&uri);
    throw CFileError(errorText(error), &uri);
}

// Only the read-only bit has an effect. Setting it turns 0644 into 0444; clearing it gives write
// permission back to the owner alone and only if nobody has it, so 0444 becomes 0644 and 0464
// stays.
void applyAttributes(const std::string& path, int32_t attributes, const IURI& uri) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) raiseForErrno(errno, uri);
    mode_t mode = st.st_mode & 07777;
    // The hidden bit is the leading dot of the name here; it cannot change without a rename.
    if (attributes & IFileObject::kReadOnly)
        mode &= ~mode_t(0222);
    else if ((mode & 0222) == 0)
        mode |= S_IWUSR;
    // An unchanged mode skips chmod, which would fail for a caller who does not own the file even
    // though nothing had to change.
    if (mode != (st.st_mode & 07777) && ::chmod(path.c_str(), mode) != 0) raiseForErrno(errno, uri);
}

}  // namespace

std::string pathBytes(const String& path) {
    if (path.isNull()) return std::string();
    const String codePage = path.toCodePage();
    // Uses the byte length, so the result does not depend on a terminating NUL.
    return std::string(static_cast<const char*>(codePage->getBuffer()), size_t(codePage->getByteLength()));
}

String pathString(const std::string& bytes) { return String::copyFromCodePage(bytes.data(), int(bytes.size())); }

// Returns false rather than throwing for a malformed URI, and accepts absolute paths only. After a
// false result path may already have been overwritten.
bool localPathOf(const IURI& uri, std::string& path) {
    if (uri.isEmpty() || !uri.isScheme("file")) return false;
    try {
        String p = pathFromURI(&uri, false);
        if (p.isNull() || p.isEmpty()) return false;
        path = pathBytes(p);
        return !path.empty() && path[0] == '/';
    } catch (const CURIError&) {
        return false;
    }
}

String errorText(int error) {
    char buffer[256];
    // The GNU form of strerror_r may return a fixed string and leave buffer unfilled, so the
    // returned pointer is what counts.
    const char* text = strerror_r(error, buffer, sizeof buffer);
    return String::fromStdString(text ? text : "unknown error");
}

// Whole microseconds since 1900; what is left of the nanoseconds is cut off. The Unix time 0 gives
// 2208988800000000.
int64_t microsFromTimespec(int64_t seconds, int64_t nanoseconds) {
    return (seconds + kEpochOffsetSeconds) * 1000000 + nanoseconds / 1000;
}

struct timespec timespecFromMicros(int64_t micros) {
    int64_t unixMicros = micros - kEpochOffsetSeconds * 1000000;
    struct timespec ts;
    ts.tv_sec = time_t(unixMicros / 1000000);
    int64_t rest = unixMicros % 1000000;
    // Division rounds toward zero, but tv_nsec must not be negative. One microsecond before 1970
    // gives 0 seconds and rest -1, which becomes -1 seconds and 999999000 nanoseconds.
    if (rest < 0) {
        rest += 1000000;
        ts.tv_sec -= 1;
    }
    ts.tv_nsec = long(rest * 1000);
    return ts;
}

// stat follows links, so a link and its target count as the same file, as do two hard links. If
// either path cannot be looked up the answer is false.
bool isSameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isWithinOrSame(const std::string& path, const std::string& folder) {
    std::string p = canonicalOrSame(path);
    std::string f = canonicalOrSame(folder);
    if (p == f) return true;
    if (f == "/") return true;
    // The slash check keeps "/home/ab" from counting as inside "/home/a". The root is handled
    // above because no second slash follows it.
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/';
}

// Returns 0 or an errno value. lstat makes a link itself the thing that moves, not its target.
// Folders are refused on both sides; renameFolder handles those.
int renameFile(const std::string& source, const std::string& target, bool overwrite) {
    struct stat st;
    if (::lstat(source.c_str(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return ENOTSUP;
    struct stat tt;
    if (::lstat(target.c_str(), &tt) == 0 && S_ISDIR(tt.st_mode)) return EISDIR;
    if (overwrite) return ::rename(source.c_str(), target.c_str()) == 0 ? 0 : errno;
    // With RENAME_NOREPLACE the kernel checks and renames in one step, so a target that appears in
    // between is not overwritten. An existing one gives EEXIST.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    return errno;
}

int renameFolder(const std::string& source, const std::string& target) {
    // With a trailing slash lstat would follow a link to a folder, and the S_ISDIR check below
    // would then accept the link.
    std::string s = stripTrailingSlashes(source), t = stripTrailingSlashes(target);
    struct stat st;
    if (::lstat(s.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (isProtectedFolder(s)) return EPERM;
    if (::renameat2(AT_FDCWD, s.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0) return 0;
    return errno;
}

// Creates the temporary file in the target's own folder, because rename cannot cross file systems.
// Content is written to it first, and commit then gives it the target's name in one step.
CTempSibling::CTempSibling(const std::string& target, const std::string& modeModel) : m_target(target) {
    std::string folder = parentOf(target);
    std::string name = "." + baseName(target) + ".XXXXXX";
    // Leaves room below the usual limit of 255 bytes for a file name, which the added dot and
    // suffix could otherwise exceed.
    if (name.size() > 200) name = ".copy.XXXXXX";
    std::string pattern = (folder == "/" ? std::string("/") : folder + "/") + name;
    // mkostemp replaces the X characters in place, so it needs a writable buffer that ends in NUL;
    // the final name is read back from it.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    m_fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (m_fd < 0) {
        // Saved before building the message, whose calls may change errno.
        int error = errno;
        String text = localize("vesk.win32.CTempSibling.CreateFailed", "Error creating a file in '%DIR%' (%MSG%).");
        throw CFileError(text.replaceStrings("%DIR%", pathString(folder)).replaceStrings("%MSG%", errorText(error)));
    }
    m_path.assign(buffer.data());
    struct stat st;
    // mkostemp creates the file with mode 0600, so the final mode is set here. An existing target
    // passes on its full mode; otherwise the model gives its permissions without the set-id and
    // sticky bits; otherwise the umask decides, as for any new file.
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else if (!modeModel.empty() && ::stat(modeModel.c_str(), &st) == 0)
        mode = st.st_mode & 0777;
    else
        mode = 0666 & ~currentUmask();
    (void)::fchmod(m_fd, mode);
}

CTempSibling::~CTempSibling() {
    closeDescriptor();
    // Without a successful commit the temporary file is removed, so a failed copy leaves nothing
    // behind.
    if (!m_committed) ::unlink(m_path.c_str());
}

void CTempSibling::closeDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// Returns 0 or an errno value. On failure the temporary file stays, so the caller may try again,
// for instance with overwrite; the destructor removes it if not.
int CTempSibling::commit(bool overwrite) {
    // If the descriptor was closed earlier, the file is opened again just for the sync.
    int fd = m_fd >= 0 ? m_fd : ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // a file with missing content.
    int synced = ::fsync(fd) == 0 ? 0 : errno;
    if (fd != m_fd) ::close(fd);
    // EINVAL means that this kind of file does not support syncing, which does not stop the
    // commit.
    if (synced != 0 && synced != EINVAL) return synced;
    int result = 0;
    if (overwrite) {
        if (::rename(m_path.c_str(), m_target.c_str()) != 0) result = errno;
    } else if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, m_target.c_str(), RENAME_NOREPLACE) != 0) {
        result = errno;
        if (result == EINVAL || result == ENOSYS) {
            // File systems without the flag: a hard link refuses an existing target as well.
            result = ::link(m_path.c_str(), m_target.c_str()) == 0 ? 0 : errno;
            // After the link the file has two names, so the temporary one is dropped.
            if (result == 0) ::unlink(m_path.c_str());
        }
    }
    if (result == 0) {
        // The temporary name no longer exists, so the destructor must not unlink it.
        m_committed = true;
        closeDescriptor();
    }
    return result;
}

std::vector<MountEntry> readMountTable(const std::string& file) {
    std::vector<MountEntry> table;
    // An empty file name reads the default mount table. The strings are moved out, as the source
    // list is temporary.
    for (CMountInfoEntry& e : file.empty() ? readMountInfo() : readMountInfo(file))
        table.push_back(MountEntry{std::move(e.device), std::move(e.root), std::move(e.mountPoint),
                                   std::move(e.fsType), std::move(e.source)});
    return table;
}

namespace {
// Compares whole path components: "/snap/core" is under "/snap", but "/snapshot" is not.
bool isUnder(const std::string& path, const char* prefix) {
    size_t n = std::strlen(prefix);
    return path.compare(0, n, prefix) == 0 && (path.size() == n || path[n] == '/');
}

// The block device of a mount ("8:1") in /sys, the whole disk when it is a partition.
std::string sysDiskOf(const std::string& device) {
    std::error_code ec;
    std::filesystem::path link = std::filesystem::canonical("/sys/dev/block/" + device, ec);
    if (ec) return std::string();
    // A partition's folder lies inside that of its disk, so the parent of ".../sda/sda1" is
    // ".../sda".
    if (std::filesystem::exists(link / "partition", ec)) return link.parent_path().native();
    return link.native();
}
// udev writes blanks and other bytes of labels as \xNN.
std::string decodeLabel(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // Needs two hex digits after the marker; anything else is copied as it stands.
        // "My\x20Disk" becomes "My Disk".
        if (name.compare(i, 2, "\\x") == 0 && i + 3 < name.size() && std::isxdigit((unsigned char)name[i + 2]) &&
            std::isxdigit((unsigned char)name[i + 3])) {
            out.push_back(char(std::stoi(name.substr(i + 2, 2), nullptr, 16)));
            // Together with the loop's own step this passes over the four characters of the
            // escape.
            i += 3;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}
}  // namespace

// The order of the tests matters. Network mounts come first because their source is not a path
// under /dev, and the root is accepted before the list of system folders is tried.
bool isUserVolume(const MountEntry& entry) {
    if (isNetworkFileSystemType(entry.fsType)) return true;
    if (entry.source.rfind("/dev/", 0) != 0) return false;
    if (entry.fsType == "squashfs" && isUnder(entry.mountPoint, "/snap")) return false;
    if (entry.mountPoint == "/") return true;
    // "/run/media" is exempt from the "/run" entry because desktop systems mount removable media
    // there.
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/boot/efi", "/snap", "/var/lib/docker"})
        if (isUnder(entry.mountPoint, system) && !isUnder(entry.mountPoint, "/run/media")) return false;
    return true;
}

// Picks the longest mount point that holds the path: for "/home/u/x" the mount "/home" wins over
// "/". With equal lengths the later entry wins, as it is mounted over the earlier one. Leaves out
// untouched when nothing matches.
bool findMount(const std::vector<MountEntry>& table, const std::string& path, MountEntry& out) {
    std::string p = canonicalOrSame(path);
    size_t best = 0;
    bool found = false;
    for (const MountEntry& entry : table) {
        const std::string& m = entry.mountPoint;
        bool holds = m == "/" || p == m || (p.size() > m.size() && p.compare(0, m.size(), m) == 0 && p[m.size()] == '/');
        if (holds && (!found || m.size() >= best)) {
            best = m.size();
            out = entry;
            found = true;
        }
    }
    return found;
}

int FindRecord::fill(const std::string& path, const std::string& entryName) { return fill(AT_FDCWD, path, entryName); }

// Here the entry name is also the path, resolved relative to the open folder.
int FindRecord::fill(int folderFd, const std::string& entryName) { return fill(folderFd, entryName, entryName); }

// Returns 0 or an errno value, and changes the record only on success. Links are followed first,
// so a link to a folder counts as a folder.
int FindRecord::fill(int folderFd, const std::string& path, const std::string& entryName) {
    struct statx sx;
    int flags = AT_STATX_SYNC_AS_STAT;
    if (::statx(folderFd, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        int error = errno;
        // A dangling link still is an entry of its folder.
        if (::statx(folderFd, path.c_str(), flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
            return error;
    }
    name = entryName;
    folder = S_ISDIR(sx.stx_mode);
    size = folder ? 0 : int64_t(sx.stx_size);
    accessTime = microsFromTimespec(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    modificationTime = microsFromTimespec(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    // Not every file system records a creation time; the mask tells whether this one did.
    creationTime = (sx.stx_mask & STATX_BTIME) ? microsFromTimespec(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                                : modificationTime;
    attributes = 0;
    // The length test leaves out "." itself.
    if (entryName.size() > 1 && entryName[0] == '.' && entryName != "..") attributes |= IFileObject::kHidden;
    // Read-only means that no one has a write bit; it does not tell whether this caller may write.
    if ((sx.stx_mode & 0222) == 0) attributes |= IFileObject::kReadOnly;
    return 0;
}

// Protected folders are refused before GIO is asked. message is set only when the result is false.
bool trashPath(const std::string& path, String& message) {
    if (isProtectedFolder(path)) {
        message = errorText(EPERM);
        return false;
    }
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    bool done = g_file_trash(file, nullptr, &error) != 0;
    g_object_unref(file);
    if (!done) message = String::fromStdString(error && error->message ? error->message : "unknown error");
    // The error is owned by this function and may be freed only after its text has been copied.
    if (error) g_error_free(error);
    return done;
}

// Guesses from the name alone, without reading the file. Folders and uncertain or unknown types
// give a null String.
String typeDescriptionFor(const std::string& name, bool folder) {
    if (folder) return String();
    gboolean uncertain = FALSE;
    char* type = g_content_type_guess(name.c_str(), nullptr, 0, &uncertain);
    if (!type) return String();
    String result;
    if (!uncertain && !g_content_type_is_unknown(type)) {
        if (char* description = g_content_type_get_description(type)) {
            result = String::fromStdString(description);
            g_free(description);
        }
    }
    g_free(type);
    return result;
}

// Looks the file up at once, so a missing one throws here. The slashes go first so that "/a/b/" is
// recorded under the name "b".
CFileSystemFileObject::CFileSystemFileObject(const IURI& uri) : m_uri(uri.clone()) {
    if (!localPathOf(uri, m_path)) throw CURITypeNotSupportedError(&uri);
    m_path = stripTrailingSlashes(m_path);
    int error = m_record.fill(m_path, baseName(m_path));
    if (error != 0) raiseForErrno(error, uri);
}

void CFileSystemFileObject::setCreationTime(int64_t) {
    throw CMethodNotImplementedError("CFileSystemFileObject::setCreationTime", this);
}

void CFileSystemFileObject::setAttributes(int32_t attributes) {
    applyAttributes(m_path, attributes, *m_uri);
    // Hidden follows from the name and keeps its old value. The record changes only after the file
    // has, so a failed chmod leaves it as it was.
    m_record.attributes = (m_record.attributes & kHidden) | (attributes & kReadOnly);
}

P<IURI> CFileSystemFileObject::getIconURI(bool open) {
    if (m_record.folder) return getGlobal<IIconFactory>()->getStockIconURI(open ? 4 : 3);
    P<IFileType> type = getGlobal<IFileTypesManager>()->getFileTypeForURI(*m_uri);
    return type ? type->getIconURI() : nullptr;
}

String CFileSystemFileObject::getTypeDescription() { return typeDescriptionFor(m_record.name, m_record.folder); }

// Null when there is no current entry or it is not a folder.
P<IURI> CFileSystemFolderCursor::getIconURI(bool open) {
    if (!m_has || !m_record.folder) return nullptr;
    // Asked once per walk: a folder of thousands would otherwise parse the same two URIs for each entry.
    P<IURI>& stock = m_folderIcons[open ? 1 : 0];
    if (!stock) stock = getGlobal<IIconFactory>()->getStockIconURI(open ? 4 : 3);
    // A copy is handed out so that a caller who changes it does not alter the cached one.
    return stock->clone();
}

CFileSystemFolderCursor::CFileSystemFolderCursor(const IURI& folder, const String& pattern)
    : m_folder(folder.clone()), m_pattern(pathBytes(pattern)) {
    if (!localPathOf(folder, m_folderPath)) throw CURITypeNotSupportedError(&folder);
    // The trailing slash lets entry names be appended directly. back() is valid because
    // localPathOf accepts only nonempty paths.
    if (m_folderPath.back() != '/') m_folderPath.push_back('/');
    open(AT_FDCWD, m_folderPath.c_str());
}

// Opens a subfolder by its name in the parent's descriptor. m_pattern stays empty, so every entry
// is listed.
CFileSystemFolderCursor::CFileSystemFolderCursor(const IURI& folder, int parentFd, const std::string& entryName)
    : m_folder(folder.clone()) {
    if (!localPathOf(folder, m_folderPath)) throw CURITypeNotSupportedError(&folder);
    if (m_folderPath.back() != '/') m_folderPath.push_back('/');
    open(parentFd, entryName.c_str());
}

// A folder that cannot be opened gives a cursor without entries rather than an exception. The
// first entry is read already here.
void CFileSystemFolderCursor::open(int parentFd, const char* path) {
    int fd = ::openat(parentFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        m_dir = ::fdopendir(fd);
        // fdopendir takes over the descriptor only if it succeeds.
        if (!m_dir) ::close(fd);
    }
    m_has = advance();
}

CFileSystemFolderCursor::~CFileSystemFolderCursor() {
    if (m_dir) ::closedir(m_dir);
}

// Moves m_record to the next entry that is listed. At the end it closes the folder and sets m_dir
// to null, so further calls return false at once.
bool CFileSystemFolderCursor::advance() {
    while (m_dir) {
        errno = 0;
        struct dirent* entry = ::readdir(m_dir);
        if (!entry) {
            ::closedir(m_dir);
            m_dir = nullptr;
            break;
        }
        const char* name = entry->d_name;
        // Skips "." and ".." but keeps other names that start with a dot.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        // Matches without regard to case, so "*.txt" also finds "A.TXT".
        if (!m_pattern.empty() && ::fnmatch(m_pattern.c_str(), name, FNM_CASEFOLD) != 0) continue;
        // A plain file or folder is what the folder says it is; links and unknown kinds are looked up now
        // (links followed), and an entry that went away since the folder was read is skipped.
        if (entry->d_type == DT_REG || entry->d_type == DT_DIR) {
            // Starts from a blank record so that no size or time of the previous entry remains.
            // described fills in the rest when it is needed.
            m_record = FindRecord();
            m_record.name = name;
            m_record.folder = entry->d_type == DT_DIR;
            if (m_record.name.size() > 1 && m_record.name[0] == '.') m_record.attributes = IFileObject::kHidden;
            m_statPending = true;
            return true;
        }
        m_statPending = false;
        // Looked up in the open folder: one step for the kernel, not the whole path again.
        if (m_record.fill(::dirfd(m_dir), name) == 0) return true;
    }
    m_statPending = false;
    return false;
}

// Does the lookup that advance put off, at most once per entry: the flag is cleared first, so a
// failed lookup is not repeated.
const FindRecord& CFileSystemFolderCursor::described() {
    if (!m_statPending) return m_record;
    m_statPending = false;
    FindRecord record;
    // Once the walk has ended the folder is closed, and the last entry has to be found by its full
    // path.
    const int error = m_dir ? record.fill(::dirfd(m_dir), m_record.name)
                            : record.fill(m_folderPath + m_record.name, m_record.name);
    // Gone or replaced since: the entry keeps the kind the walk gave it, with no size or times.
    if (error == 0) {
        record.folder = m_record.folder;
        if (record.folder) record.size = 0;
        m_record = std::move(record);
    }
    return m_record;
}

bool CFileSystemFolderCursor::moveNext() {
    // The entry read when the folder was opened is reported by the first call; later calls read
    // on.
    if (m_firstPending) {
        m_firstPending = false;
        return m_has;
    }
    m_has = advance();
    return m_has;
}

P<IURI> CFileSystemFolderCursor::getURI() {
    std::string path = m_folderPath + m_record.name;
    // Folder URIs end in a slash.
    if (m_record.folder) path.push_back('/');
    return fileURIOfPathBytes(path);
}

P<IFileObjectCursor> CFileSystemFolderCursor::openFolder() {
    if (!m_has || !m_record.folder) throw CError(notAFolderText());
    // Opened from this folder's own descriptor while it is open: no walk of the whole path.
    if (m_dir) return adopt<IFileObjectCursor>(new CFileSystemFolderCursor(*getURI(), ::dirfd(m_dir), m_record.name));
    return adopt<IFileObjectCursor>(new CFileSystemFolderCursor(*getURI(), String::makeEmpty()));
}

void CFileSystemFolderCursor::setCreationTime(int64_t) {
    throw CMethodNotImplementedError("CFileSystemFolderCursor::setCreationTime", this);
}

void CFileSystemFolderCursor::setAttributes(int32_t attributes) {
    // Completes the record first; a lookup still pending would later replace the attributes set
    // below.
    described();
    P<IURI> uri = getURI();
    applyAttributes(m_folderPath + m_record.name, attributes, *uri);
    m_record.attributes = (m_record.attributes & kHidden) | (attributes & kReadOnly);
}

// "osfs:/media/x/" and "/media/x" both give "/media/x", and an empty text gives the root.
CFileSystemVolume::CFileSystemVolume(const String& idOrMountPoint) {
    std::string text = pathBytes(idOrMountPoint);
    if (text.rfind("osfs:", 0) == 0) text.erase(0, 5);
    m_mountPoint = text.empty() ? std::string("/") : stripTrailingSlashes(text);
}

// Adds the slash that the constructor strips, so "/media/x" gives "osfs:/media/x/", while the root
// gets no second one.
String CFileSystemVolume::getID() const {
    return pathString("osfs:" + (m_mountPoint == "/" ? m_mountPoint : m_mountPoint + "/"));
}

namespace {
// A chroot's mount table may list no mount for its root; the root then stands as its own mount.
MountEntry unlistedRoot() {
    MountEntry root;
    root.mountPoint = root.root = "/";
    struct stat st;
    // Written as "major:minor", the form in which the mount table names devices.
    if (::stat("/", &st) == 0) root.device = std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
    return root;
}
}  // namespace

// Without a URI it finds this volume's own mount; with one, the mount that holds the URI's path,
// which need not be on this volume.
bool CFileSystemVolume::mountOf(const IURI* uri, MountEntry& out) const {
    std::vector<MountEntry> table = readMountTable();
    if (!uri) {
        // Searched from the end, because a later mount on the same point covers an earlier one.
        for (auto it = table.rbegin(); it != table.rend(); ++it)
            if (it->mountPoint == m_mountPoint) {
                out = *it;
                return true;
            }
        if (m_mountPoint != "/") return false;
        out = unlistedRoot();
        return true;
    }
    std::string path;
    if (!localPathOf(*uri, path)) return false;
    if (findMount(table, path, out)) return true;
    out = unlistedRoot();
    return true;
}

// Tries the volume manager, then the links udev keeps by label, then the name of the mount point.
// The root gets an empty label in that last case.
String CFileSystemVolume::getLabel() const {
    try {
        return CVolumeManager().getVolumeLabel(pathString(m_mountPoint));
    } catch (const CException&) {
        // Gone or unreadable: the name of the mount point below.
    }
    MountEntry entry;
    if (mountOf(nullptr, entry) && entry.source.rfind("/dev/", 0) == 0) {
        std::error_code ec;
        std::filesystem::path device = std::filesystem::canonical(entry.source, ec);
        if (!ec) {
            for (const auto& link : std::filesystem::directory_iterator("/dev/disk/by-label", ec)) {
                // A link that cannot be resolved is passed over and the search goes on.
                std::error_code ec2;
                if (std::filesystem::canonical(link.path(), ec2) == device && !ec2)
                    return pathString(decodeLabel(link.path().filename().native()));
            }
        }
    }
    return m_mountPoint == "/" ? String::makeEmpty() : pathString(baseName(m_mountPoint));
}

P<IConstEnum> CFileSystemVolume::getMountURIs() const {
    P<CConstArray> uris = create<CConstArray>();
    MountEntry self;
    // unlistedRoot leaves the source empty, which marks a root that the table does not list; its
    // only mount is "/".
    if (mountOf(nullptr, self) && self.source.empty()) {
        P<IURI> uri = uriFromPath(pathString("/"));
        uris->add(uri.get());
    } else if (mountOf(nullptr, self)) {
        for (const MountEntry& entry : readMountTable())
            if (entry.device == self.device && entry.root == self.root) {
                std::string path = entry.mountPoint == "/" ? entry.mountPoint : entry.mountPoint + "/";
                P<IURI> uri = uriFromPath(pathString(path));
                uris->add(uri.get());
            }
    }
    return uris->getConstEnum();
}

int64_t CFileSystemVolume::getTotalSize() const {
    struct statvfs st;
    if (::statvfs(m_mountPoint.c_str(), &st) != 0) {
        P<IURI> uri = uriFromPath(pathString(m_mountPoint + "/"));
        raiseForErrno(errno, *uri);
    }
    // f_blocks counts in units of f_frsize, so 1000 blocks of 4096 bytes give 4096000. The casts
    // make the product 64 bits wide.
    return int64_t(st.f_blocks) * int64_t(st.f_frsize);
}

int64_t CFileSystemVolume::getFreeBytesForCaller() const {
    struct statvfs st;
    if (::statvfs(m_mountPoint.c_str(), &st) != 0) {
        P<IURI> uri = uriFromPath(pathString(m_mountPoint + "/"));
        raiseForErrno(errno, *uri);
    }
    // f_bavail leaves out the blocks reserved for root, so this can be less than all free space.
    return int64_t(st.f_bavail) * int64_t(st.f_frsize);
}

String CFileSystemVolume::getDeviceName() const {
    MountEntry entry;
    if (!mountOf(nullptr, entry)) return String::makeEmpty();
    std::string disk = sysDiskOf(entry.device);
    if (disk.empty()) return String::makeEmpty();
    std::string vendor = readFirstLine(disk + "/device/vendor");
    std::string model = readFirstLine(disk + "/device/model");
    // Joins vendor and model with a blank when both are known; if one is missing the other stands
    // alone.
    std::string text = vendor.empty() ? model : (model.empty() ? vendor : vendor + " " + model);
    return String::fromStdString(text);
}

String CFileSystemVolume::getMountPointName(const IURI& uri) const {
    MountEntry entry;
    if (!mountOf(&uri, entry)) return String();
    return pathString(entry.mountPoint);
}

namespace {
// The path a drive query is about: the URI's own when it is local, else none.
bool queryPath(const IURI& uri, String& out) {
    std::string path;
    if (!localPathOf(uri, path)) return false;
    out = pathString(path);
    return true;
}
}  // namespace

bool CFileSystemVolume::isRemovableDrive(const IURI& uri) const {
    String path;
    return queryPath(uri, path) && CVolumeManager().isRemovable(path);
}
bool CFileSystemVolume::isNetworkDrive(const IURI& uri) const {
    // A URI that names another host counts as a network drive without any look at the mounts.
    if (uri.hasHost() && !uri.getHost().isEmpty() && uri.getHost() != String("localhost")) return true;
    String path;
    return queryPath(uri, path) && CVolumeManager().isRemote(path);
}
bool CFileSystemVolume::isCDROMDrive(const IURI& uri) const {
    String path;
    return queryPath(uri, path) && CVolumeManager().isCdRom(path);
}
int32_t CFileSystemVolume::getDriveType(const IURI& uri) const {
    String path;
    // 0 is the answer for a URI that has no local path.
    if (!queryPath(uri, path)) return 0;
    return CVolumeManager().getDriveType(path);
}

}  // namespace vesk::win32
