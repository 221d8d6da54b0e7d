/*
 * Implements the local file system behind "file" and "shellid" URIs: volumes and their watching,
 * path walks, cursors, copying, deleting and creating folders. Calls taking a shellid URI mostly
 * turn it into a file URI with resolveShellURI, then into POSIX path bytes with localPathOf,
 * before they make system calls; failures come back as exceptions carrying the errno text.
 * Deleting a tree goes through removeFolderTree, which refuses protected folders and then empties
 * the tree by descriptor rather than by path. Volume listeners share a mutex, the last known set
 * of mount points and one watcher thread, which starts with the first listener and is joined in
 * the destructor.
 */
#include "vesk/win32/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/FileSystemManager.h"
#include "vesk/Localize.h"
#include "vesk/LogManager.h"
#include "vesk/win32/FileInformation.h"
#include "vesk/win32/FileObject.h"
#include "vesk/win32/ShellNamespace.h"

namespace vesk::win32 {

namespace {

// One mebibyte per read. It also bounds how much data is copied between two progress calls, and so
// how long a cancel can wait.
constexpr size_t kCopyBlock = 1 << 20;

// An empty URI fails as well as one in folder form, so copyFile rejects both before it looks at
// the disk.
bool isFileForm(const IURI& uri) { return !uri.isEmpty() && !uri.isDirectory(); }

// The root keeps its slash because the loop stops at one character: "/a//" becomes "/a", while "/"
// stays "/".
std::string stripSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Works on the text alone and resolves no links or dots: "/a/b/" gives "/a", "/a" gives "/", and a
// bare "a" gives "." for the current folder.
std::string parentPath(const std::string& path) {
    std::string p = stripSlashes(path);
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : p.substr(0, slash);
}

// The counterpart of parentPath: "/a/b/" gives "b". For "/" the result is empty, a case
// removeFolderTree never reaches because the root is protected.
std::string leafName(const std::string& path) {
    std::string p = stripSlashes(path);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// The path of a URI for deletions: "file" URIs and URIs without a scheme; false for anything else.
bool deletionPath(const IURI& uri, std::string& path) {
    // False here makes the delete methods return false, the same answer as for an entry that does
    // not exist, instead of raising.
    if (uri.isEmpty()) return false;
    if (!uri.hasScheme()) {
        path = pathBytes(uri.getPath());
        return !path.empty();
    }
    return localPathOf(uri, path);
}

// Fills two placeholders of a localized text: the caller's own one with the value, and %MSG% with
// the system's reason.
String textWith(const char* key, const char* defaultText, const char* placeholder, const String& value,
                const String& message) {
    return localize(key, defaultText).replaceStrings(placeholder, value).replaceStrings("%MSG%", message);
}

[[noreturn]] void raiseCopyFailed(const IURI& source, const IURI& target, int error) {
    String text = localize("vesk.CFileSystem.CopyFileFailed", "Error copying file '%SRC%' to '%DEST%' (%MSG%).")
                      .replaceStrings("%SRC%", source.toString())
                      .replaceStrings("%DEST%", target.toString())
                      .replaceStrings("%MSG%", errorText(error));
    throw CFileError(text);
}

[[noreturn]] void raiseDeleteFile(const std::string& path, int error) {
    throw CError(textWith("vesk.CFileSystem.DeleteFileFailed", "Error deleting the file '%FILE%' (%MSG%).", "%FILE%",
                          pathString(path), errorText(error)));
}

[[noreturn]] void raiseDeleteFolder(const std::string& path, int error) {
    throw CError(textWith("vesk.CFileSystem.DeleteFolderFailed", "Error deleting the folder '%FOLDER%' (%MSG%).",
                          "%FOLDER%", pathString(path), errorText(error)));
}

[[noreturn]] void raiseCreateFolder(const char* key, const char* defaultText, const String& dir, int error) {
    throw CError(textWith(key, defaultText, "%DIR%", dir, errorText(error)));
}

// Writes all of buffer at offset, retrying short writes and interruptions; 0 or the errno.
int writeAllAt(int fd, const char* buffer, size_t count, off_t offset) {
    while (count > 0) {
        ssize_t n = ::pwrite(fd, buffer, count, offset);
        if (n < 0) {
            // An interrupted write has moved nothing, so the same range is simply tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        // A write that takes no bytes and reports no error would repeat forever, so it is turned
        // into an I/O error.
        if (n == 0) return EIO;
        buffer += n;
        count -= size_t(n);
        offset += n;
    }
    return 0;
}

// Unlike writeAllAt this may return fewer bytes than asked; 0 means the end of the file and -1
// leaves the reason in errno. The offset is explicit, so the descriptor's own position plays no
// part.
ssize_t readSomeAt(int fd, char* buffer, size_t count, off_t offset) {
    for (;;) {
        ssize_t n = ::pread(fd, buffer, count, offset);
        if (n < 0 && errno == EINTR) continue;
        return n;
    }
}

// Owns one descriptor and closes it at the end of the scope, also when an exception passes.
// Copying is off because two owners would close the same number twice, and a negative value closes
// nothing.
class CFd {
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Removes the entry name of the open folder fd; 0 or the errno. A read-only folder still gives up its
// entries, as read-only files do: the first refusal makes the folder writable once and tries again.
int removeEntry(int fd, const std::string& name, int flags, bool& madeWritable) {
    while (::unlinkat(fd, name.c_str(), flags) != 0) {
        int error = errno;
        // An entry that someone else removed in the meantime counts as removed.
        if (error == ENOENT) return 0;
        // The flag is set before the mode is changed, so a second refusal ends the loop instead of
        // retrying forever. A caller that passes true from the start forbids the change of mode
        // altogether.
        if (error == EACCES && !madeWritable) {
            struct stat self;
            madeWritable = true;
            // Adds the owner's write bit and keeps the other bits: a folder of mode 0555 becomes
            // 0755.
            if (::fstat(fd, &self) == 0 && ::fchmod(fd, (self.st_mode & 07777) | S_IWUSR) == 0) continue;
        }
        return error;
    }
    return 0;
}

// Empties and removes the folder name inside the open folder parent. Links are removed, never followed.
// The walk holds at most two descriptors whatever the depth: a level's descriptor is closed before the
// walk goes down, and the way back up is the child's "..", checked against the folder it left.
void removeTree(int parent, const std::string& name, const std::string& shownPath) {
    // One folder on the way from the top of the tree to where the walk stands. Device and inode
    // are kept because the descriptor is closed when the walk goes deeper, and they are the proof
    // on the way back that ".." is still this folder.
    struct Level {
        std::string name;  // in the folder above
        dev_t device;
        ino_t inode;
        std::vector<std::string> folders;  // subfolders still to remove
        bool madeWritable = false;
    };
    std::vector<Level> levels;
    // The path shown in errors, made only when one is raised: deep trees have long paths.
    auto shown = [&](size_t depth, const std::string& leaf) {
        std::string path = shownPath;
        // Starts at 1 because shownPath already names levels[0]. With shownPath "/t", levels t and
        // b and the leaf "c", the result is "/t/b/c".
        for (size_t k = 1; k < depth; ++k) path += "/" + levels[k].name;
        return leaf.empty() ? path : path + "/" + leaf;
    };
    int fd = -1;
    auto closeFd = [&] {
        if (fd >= 0) ::close(fd);
        fd = -1;
    };
    // Opens a folder of the current one (or of parent at the top) and lists it, removing what is no folder.
    auto enter = [&](int from, const std::string& child) {
        // O_NOFOLLOW together with O_DIRECTORY makes the open fail if the folder was swapped for a
        // link after it was listed, so the walk cannot be led out of the tree.
        int next = ::openat(from, child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) raiseDeleteFolder(shown(levels.size(), levels.empty() ? std::string() : child), errno);
        // The old descriptor can go only now, since the open above may have been relative to it.
        closeFd();
        fd = next;
        struct stat self;
        if (::fstat(fd, &self) != 0) raiseDeleteFolder(shown(levels.size(), child), errno);
        levels.push_back(Level{child, self.st_dev, self.st_ino, {}});
        // closedir closes the descriptor it was given, so the listing gets a duplicate and fd
        // stays usable for the removals that follow.
        int listing = ::dup(fd);
        DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
        if (!dir) {
            int error = errno;
            // fdopendir takes over the descriptor only when it succeeds; after a failure the
            // duplicate is still ours to close.
            if (listing >= 0) ::close(listing);
            raiseDeleteFolder(shown(levels.size(), std::string()), error);
        }
        std::unique_ptr<DIR, int (*)(DIR*)> guard(dir, ::closedir);
        // The names are collected in full before anything is removed, because removing entries
        // during readdir leaves open which of the remaining ones it still reports.
        std::vector<std::string> names;
        while (struct dirent* entry = ::readdir(dir)) {
            std::string n = entry->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        guard.reset();
        Level& level = levels.back();
        for (const std::string& n : names) {
            struct stat st;
            // Looks at the entry itself, not at what it points to: a link to a folder is unlinked
            // like a file and its target stays untouched.
            if (::fstatat(fd, n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;
                raiseDeleteFile(shown(levels.size(), n), errno);
            }
            if (S_ISDIR(st.st_mode))
                level.folders.push_back(n);
            else if (int error = removeEntry(fd, n, 0, level.madeWritable))
                raiseDeleteFile(shown(levels.size(), n), error);
        }
    };
    try {
        enter(parent, name);
        for (;;) {
            Level& level = levels.back();
            if (!level.folders.empty()) {
                // The name is moved out before enter runs, because enter appends to levels and may
                // thereby invalidate the reference level. The next round fetches it anew.
                std::string child = std::move(level.folders.back());
                level.folders.pop_back();
                enter(fd, child);
                continue;
            }
            // This level is empty: up one, and take it out of the folder above.
            const std::string path = shown(levels.size(), std::string());
            // Taken out whole, since its name is still needed to remove the folder from the one
            // above. The path for messages had to be built before this, while the level was still
            // on the stack.
            Level done = std::move(levels.back());
            levels.pop_back();
            if (levels.empty()) {
                closeFd();
                // The folder holding the tree is the caller's: its mode is not changed.
                bool leaveMode = true;
                // The flag is passed as already used up, so a refusal in the caller's folder is
                // reported and does not lead to a chmod.
                if (int error = removeEntry(parent, done.name, AT_REMOVEDIR, leaveMode)) raiseDeleteFolder(path, error);
                return;
            }
            // Opened relative to the emptied folder, so this has to come before closeFd.
            int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (up < 0) raiseDeleteFolder(path, errno);
            closeFd();
            fd = up;
            struct stat st;
            Level& above = levels.back();
            // Moved away while it was emptied: the folder above is no longer where the walk came from.
            if (::fstat(fd, &st) != 0 || st.st_dev != above.device || st.st_ino != above.inode)
                raiseDeleteFolder(path, ESTALE);
            // The folder above may be read-only too; its own flag allows one change of mode for
            // that level, shared with the removal of its files.
            if (int error = removeEntry(fd, done.name, AT_REMOVEDIR, above.madeWritable)) raiseDeleteFolder(path, error);
        }
    } catch (...) {
        // The one cleanup for all failures: the helpers raise with fd still open. The caller's
        // parent descriptor is not touched.
        closeFd();
        throw;
    }
}

// A shellid URI with no path, an empty path or just "/" stands for the desktop itself.
bool isDesktopRoot(const IURI& uri) {
    String path = uri.getPath();
    return path.isNull() || path.isEmpty() || path == String("/");
}

// The closing slash gives the URI its folder form. It is added only when missing, so "/" does not
// become "//", and an empty path gives the root.
P<IURI> folderURI(const std::string& path) {
    std::string p = path;
    if (p.empty() || p.back() != '/') p.push_back('/');
    return uriFromPath(pathString(p));
}

// Called from catch blocks on the watcher thread, so a failing log manager must not raise from
// here; the text goes to stderr instead.
void logError(const char* what) {
    try {
        getGlobal<ILogManager>()->error("vesk.win32.CFileSystem", String::fromStdString(what));
    } catch (...) {
        std::fprintf(stderr, "vesk.win32.CFileSystem: %s\n", what);
    }
}

}  // namespace

// Takes HOME when it is set and not empty, then the user database, then "/". The folder is not
// checked for existence.
std::string getHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return stripSlashes(home);
    struct passwd pw, *result = nullptr;
    char buffer[4096];
    // getpwuid_r also returns 0 when the user has no entry, and then leaves result null, so both
    // are tested. An entry too big for the buffer is an error and ends in the fallback below.
    if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir)
        return stripSlashes(result->pw_dir);
    return "/";
}

// Reads user-dirs.dirs and takes the first usable line for the key; without one it falls back to
// the usual folder name under home, and for an unknown key to home itself. The result need not
// exist, so callers check it.
std::string getXdgUserDir(const std::string& key) {
    std::string home = getHomeFolder();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, since it would depend on the current folder.
    std::string file = (config && *config == '/') ? std::string(config) : home + "/.config";
    std::ifstream in(file + "/user-dirs.dirs");
    std::string wanted = "XDG_" + key + "_DIR=";
    std::string line;
    while (std::getline(in, line)) {
        // The name has to start the line, so commented-out entries do not match.
        if (line.rfind(wanted, 0) != 0) continue;
        std::string value = line.substr(wanted.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        std::string out;
        // With the home folder /home/u, the value "$HOME/Desk" becomes "/home/u/Desk". Absolute
        // paths are taken as they stand; other values skip the line and the search goes on.
        if (value.rfind("$HOME", 0) == 0)
            out = home + value.substr(5);
        else if (!value.empty() && value[0] == '/')
            out = value;
        else
            continue;
        // A folder set to the home folder itself means the folder is switched off; the home folder stands.
        return stripSlashes(out);
    }
    static const char* const kDefaults[][2] = {{"DESKTOP", "Desktop"}, {"DOCUMENTS", "Documents"},
                                               {"DOWNLOAD", "Downloads"}, {"MUSIC", "Music"},
                                               {"PICTURES", "Pictures"}, {"VIDEOS", "Videos"},
                                               {"TEMPLATES", "Templates"}, {"PUBLICSHARE", "Public"}};
    for (const auto& d : kDefaults)
        if (key == d[0]) return home + "/" + d[1];
    return home;
}

namespace {

// The keys isProtectedFolder passes to getXdgUserDir. A key added here needs an entry in kDefaults
// as well, or it stands for the home folder when the configuration does not name it.
const char* const kUserFolderKeys[] = {"DESKTOP", "DOCUMENTS", "DOWNLOAD", "MUSIC",
                                       "PICTURES", "VIDEOS", "TEMPLATES", "PUBLICSHARE"};

bool sameFolder(const struct stat& folder, const std::string& other) {
    struct stat st;
    // stat follows links, so a link at the other path compares as the folder it leads to.
    return ::stat(other.c_str(), &st) == 0 && st.st_dev == folder.st_dev && st.st_ino == folder.st_ino;
}

// Whether the folder is the other one or holds it: the walk goes up through ".." to the root.
bool sameOrAbove(const struct stat& folder, const std::string& other) {
    struct stat st;
    std::string path = other;
    // A folder that does not exist protects nothing.
    if (::stat(path.c_str(), &st) != 0) return false;
    // For the folder /home and the other path /home/u/Desktop the steps are /home/u/Desktop,
    // /home/u and /home, where the third matches. The bound ends the walk even if folders are
    // moved around while it runs.
    for (int depth = 0; depth < 4096; ++depth) {
        if (st.st_dev == folder.st_dev && st.st_ino == folder.st_ino) return true;
        struct stat up;
        path += "/..";
        if (::stat(path.c_str(), &up) != 0) return false;
        // The root is its own parent, so an unchanged device and inode mean the top was reached
        // without a match.
        if (up.st_dev == st.st_dev && up.st_ino == st.st_ino) return false;
        st = up;
    }
    return false;
}

}  // namespace

bool isProtectedFolder(const std::string& path) {
    // Compared by device and inode, so that no spelling of the path ("/..", links above it, bind
    // mounts) gets past. A link itself is not the folder it points to, and removing it is harmless.
    struct stat target;
    if (path.empty() || ::lstat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return false;
    // A folder holding one of them is as much theirs.
    if (sameFolder(target, "/") || sameOrAbove(target, getHomeFolder())) return true;
    // getXdgUserDir follows the user's configuration, so a documents folder placed outside home is
    // covered, along with the folders above it.
    for (const char* key : kUserFolderKeys)
        if (sameOrAbove(target, getXdgUserDir(key))) return true;
    return false;
}

// Checks come first and nothing is removed until they have passed. From then on the tree is
// reached through the parent's descriptor and the leaf name.
void removeFolderTree(const std::string& path) {
    // The slashes must go before the lstat calls: with a trailing slash lstat resolves a link, and
    // a link to a folder would then be taken for the folder.
    std::string plain = stripSlashes(path);
    if (isProtectedFolder(plain)) raiseDeleteFolder(plain, EPERM);
    struct stat st;
    if (::lstat(plain.c_str(), &st) != 0) raiseDeleteFolder(plain, errno);
    // A link to a folder ends up here too, as lstat describes the link.
    if (!S_ISDIR(st.st_mode)) raiseDeleteFolder(plain, ENOTDIR);
    CFd parent(::open(parentPath(plain).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0) raiseDeleteFolder(plain, errno);
    removeTree(parent.get(), leafName(plain), plain);
}

P<IURI> getDesktopURI() { return create<CURI>(String("shellid:/")); }

// Gives a file URI for whatever the class accepts: file URIs unchanged, the desktop root as the
// user's desktop folder, other shellid URIs through the shell namespace. Any other scheme raises.
P<IURI> resolveShellURI(const IURI& uri) {
    if (uri.isScheme("file")) return uri.clone();
    if (uri.isScheme("shellid") && isDesktopRoot(uri)) {
        std::string desktop = getXdgUserDir("DESKTOP");
        struct stat st;
        // The configured desktop may be missing or no folder; the home folder then takes its
        // place.
        if (::stat(desktop.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) desktop = getHomeFolder();
        return folderURI(desktop);
    }
    if (uri.isScheme("shellid")) return shellFolderFileURI(uri);
    throw CURITypeNotSupportedError(&uri);
}

// No thread starts here; an empty table name means the system's own mount table.
CFileSystem::CFileSystem(const std::string& mountTable) : m_mountTable(mountTable), m_mutex(createMutex()) {}

// The order matters: the flag is set first so that the woken thread sees it, the write ends its
// poll, and the wake descriptor is closed only after the join, when nothing polls it any more.
// copyFile reads the same flag and gives up.
CFileSystem::~CFileSystem() {
    m_closing = true;
    if (m_watcher.joinable()) {
        // An eventfd accepts writes of eight bytes, hence the 64-bit value.
        uint64_t one = 1;
        ssize_t ignored = ::write(m_wakeFd, &one, sizeof one);
        (void)ignored;
        m_watcher.join();
    }
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

bool CFileSystem::supportsURI(const IURI& uri) { return uri.isScheme("file") || uri.isScheme("shellid"); }

bool CFileSystem::supportsVolumeID(const String& volumeId) {
    return !volumeId.isNull() && volumeId->startsWith("osfs:", 0);
}

// The volume is found by the path's text in a freshly read mount table, so the file itself need
// not exist.
P<IFileSystemVolume> CFileSystem::getVolume(const IURI& uri) {
    P<IURI> resolved = resolveShellURI(uri);
    std::string path;
    if (!localPathOf(*resolved, path)) throw CURITypeNotSupportedError();
    MountEntry entry;
    // A chroot's table may list no mount for its root: the path is then taken to lie on the root volume.
    if (!findMount(readMountTable(m_mountTable), path, entry))
        return adopt<IFileSystemVolume>(new CFileSystemVolume(String("/")));
    return adopt<IFileSystemVolume>(new CFileSystemVolume(pathString(entry.mountPoint)));
}

P<IFileSystemVolume> CFileSystem::getVolumeByID(const String& volumeId) {
    // Only the prefix is tested here; whether anything is mounted there is not looked up in this
    // method.
    if (!supportsVolumeID(volumeId)) throw CInvalidVolumeIDError(volumeId);
    return adopt<IFileSystemVolume>(new CFileSystemVolume(volumeId));
}

// The set merges mounts stacked on the same point into one and gives getVolumes a sorted order.
std::set<std::string> CFileSystem::userMountPoints() const {
    std::set<std::string> points;
    for (const MountEntry& entry : readMountTable(m_mountTable))
        if (isUserVolume(entry)) points.insert(entry.mountPoint);
    return points;
}

P<IConstEnum> CFileSystem::getVolumes() {
    P<CConstArray> volumes = create<CConstArray>();
    for (const std::string& point : userMountPoints()) {
        P<IFileSystemVolume> volume(adopt(new CFileSystemVolume(pathString(point))));
        volumes->add(volume.get());
    }
    return volumes->getConstEnum();
}

void CFileSystem::addFrailVolumeListener(IFileSystemVolumeListener* listener) {
    // The lock covers the start of the watch too, so two first listeners arriving together cannot
    // start two threads.
    CMutexLock lock(m_mutex);
    m_listeners.addFrail(listener);
    startWatch();
}

void CFileSystem::addVolumeListener(IFileSystemVolumeListener* listener) {
    CMutexLock lock(m_mutex);
    m_listeners.add(listener);
    startWatch();
}

void CFileSystem::removeVolumeListener(IFileSystemVolumeListener* listener) {
    CMutexLock lock(m_mutex);
    // The watcher keeps running after the last listener has gone; only the destructor stops it.
    m_listeners.remove(listener);
}

// Must be called with m_mutex held. The first call takes the present mount points as the baseline,
// so listeners hear of later changes and not of what was already mounted.
void CFileSystem::startWatch() {
    if (m_watcher.joinable()) return;
    m_mounted = userMountPoints();
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC);
    // Without the wake descriptor the thread could not be stopped, so none is started; the next
    // listener added tries again.
    if (m_wakeFd < 0) return;
    m_watcher = std::thread([this] { watch(); });
}

void CFileSystem::watch() {
    try {
        std::string table = m_mountTable.empty() ? std::string("/proc/self/mountinfo") : m_mountTable;
        CFd fd(::open(table.c_str(), O_RDONLY | O_CLOEXEC));
        while (!m_closing) {
            // The kernel flags the mount table with POLLPRI whenever it changes; a plain file never does,
            // so another table is only read when checkMounts is called.
            struct pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {fd.get(), POLLPRI, 0}};
            // Waits without a timeout. When only the first slot is polled, the second keeps the
            // zero revents it was initialized with, so the test below stays false.
            int n = ::poll(fds, fd.get() >= 0 && m_mountTable.empty() ? 2 : 1, -1);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || m_closing || (fds[0].revents & POLLIN)) break;
            if (fds[1].revents & (POLLPRI | POLLERR)) {
                char buffer[4096];
                ::lseek(fd.get(), 0, SEEK_SET);
                // What is read here is thrown away; checkMounts reads the table again through its
                // own path.
                while (::read(fd.get(), buffer, sizeof buffer) > 0) {
                }
                checkMounts();
            }
        }
    } catch (const std::exception& e) {
        // An exception leaving a thread function would end the process, so it is logged here. The
        // loop is over by then and watching stops.
        logError(e.what());
    }
}

// Compares the present mount points with the remembered ones: from {/, /a} to {/, /b} reports /b
// as added, then /a as removed. The lock is held while the listeners run, so other threads adding
// or removing listeners wait until they are done.
void CFileSystem::checkMounts() {
    CMutexLock lock(m_mutex);
    std::set<std::string> now = userMountPoints();
    std::vector<std::string> added, removed;
    for (const std::string& p : now)
        if (!m_mounted.count(p)) added.push_back(p);
    for (const std::string& p : m_mounted)
        if (!now.count(p)) removed.push_back(p);
    // Stored before anyone is told, so a change is reported once even if a listener fails.
    m_mounted = now;
    for (const std::string& p : added) {
        P<IFileSystemVolume> volume(adopt(new CFileSystemVolume(pathString(p))));
        m_listeners.notifyNewestFirst([&](IFileSystemVolumeListener* l) {
            // Caught per listener, so one that raises does not keep the others from being told.
            try {
                l->volumeAdded(this, volume.get());
            } catch (const std::exception& e) {
                logError(e.what());
            }
        });
    }
    for (const std::string& p : removed) {
        // The object names a mount point that has already left the table, so it mainly serves to
        // identify the volume.
        P<IFileSystemVolume> volume(adopt(new CFileSystemVolume(pathString(p))));
        m_listeners.notifyNewestFirst([&](IFileSystemVolumeListener* l) {
            try {
                l->volumeRemoved(this, volume.get());
            } catch (const std::exception& e) {
                logError(e.what());
            }
        });
    }
}

int64_t CFileSystem::getFreeSpace(const IURI& uri) {
    P<IFileSystemVolume> volume = getVolume(uri);
    // The cast holds because getVolume creates CFileSystemVolume objects in both of its branches.
    return castTo<IWin32FileSystemVolume>(volume)->getFreeBytesForCaller();
}

P<IConstEnum> CFileSystem::getRootURIs() {
    P<CConstArray> roots = create<CConstArray>();
    P<IURI> desktop = getDesktopURI();
    roots->add(desktop.get());
    return roots->getConstEnum();
}

// Lists the steps from the desktop down to the URI itself. For the path /a/b/c they are the
// desktop, "/", "/a/", "/a/b/" and then the URI as given.
P<IConstEnum> CFileSystem::getPathURIs(const IURI& uri) {
    if (!supportsURI(uri)) throw CURITypeNotSupportedError();
    P<CConstArray> uris = create<CConstArray>();
    P<IURI> desktop = getDesktopURI();
    uris->add(desktop.get());
    if (uri.isScheme("shellid")) {
        // shellPathURIs supplies the whole list, so the desktop added above is dropped first.
        uris->removeAll();
        for (const P<IURI>& step : shellPathURIs(uri)) uris->add(step.get());
        return uris->getConstEnum();
    }
    std::string path;
    if (!localPathOf(uri, path)) throw CURITypeNotSupportedError(&uri);
    std::string walked = "/";
    std::string rest = stripSlashes(path);
    size_t start = 1;
    P<IURI> root = folderURI("/");
    // For the root itself this step is left out, because the URI added at the end already stands
    // for it.
    if (rest != "/") uris->add(root.get());
    while (start < rest.size()) {
        size_t slash = rest.find('/', start);
        if (slash == std::string::npos) break;
        walked = rest.substr(0, slash);
        P<IURI> ancestor = folderURI(walked);
        uris->add(ancestor.get());
        start = slash + 1;
    }
    P<IURI> self = uri.clone();
    uris->add(self.get());
    return uris->getConstEnum();
}

P<IFileObjectCursor> CFileSystem::createCursor(const IURI& uri, const String& filter) {
    P<IURI> folder = resolveShellURI(uri);
    return adopt<IFileObjectCursor>(
        new CFileSystemFolderCursor(*folder, filter.isNull() ? String::makeEmpty() : filter));
}

// Differs from createCursor for shellid URIs: they are walked in the shell namespace instead of
// being resolved to a folder on the disk.
P<IFileObjectCursor> CFileSystem::createBrowseCursor(const IURI& uri) {
    if (!uri.isScheme("shellid")) return createCursor(uri, String::makeEmpty());
    return adopt<IFileObjectCursor>(new CShellFolderCursor(uri));
}

bool CFileSystem::isVirtualURI(const IURI& uri) { return !uri.isScheme("file"); }

// Shell URIs are not resolved here, so their objects come from the shell namespace;
// getFileInformation does resolve them.
P<IFileObject> CFileSystem::getFileObject(const IURI& uri) {
    if (uri.isScheme("file")) return adopt<IFileObject>(new CFileSystemFileObject(uri));
    if (uri.isScheme("shellid")) return getShellFileObject(uri);
    throw CURITypeNotSupportedError(&uri);
}

P<IFileInformation> CFileSystem::getFileInformation(const IURI& uri) {
    P<IURI> resolved = resolveShellURI(uri);
    return adopt<IFileInformation>(new CFileInformation(*resolved));
}

// Copies into a hidden sibling of the target and renames it at the end, so the old target stays
// whole until the copy is complete. When the listener's progress returns false or the file system
// is closing, the method returns without raising and the sibling is discarded.
void CFileSystem::copyFile(const IURI& source, const IURI& target, bool overwrite,
                           ICopyLocalProgessListener* listener) {
    if (!isFileForm(source) || !isFileForm(target)) throw CInvalidArgError(String(), String());
    if (!source.isScheme("file") || !target.isScheme("file"))
        throw CMethodNotImplementedError("CFileSystem::copyFile", this);
    P<ICopyLocalProgessListener> hold = P<ICopyLocalProgessListener>::share(listener);
    std::string sourcePath, targetPath;
    if (!localPathOf(source, sourcePath) || !localPathOf(target, targetPath))
        throw CInvalidArgError(String(), String());

    // The source opens first: a source that cannot be read never costs the target anything.
    CFd in(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) raiseCopyFailed(source, target, errno);
    struct stat st;
    if (::fstat(in.get(), &st) != 0) raiseCopyFailed(source, target, errno);
    if (S_ISDIR(st.st_mode)) raiseCopyFailed(source, target, EISDIR);
    struct stat old;
    if (::stat(targetPath.c_str(), &old) == 0) {
        // The same file reached by another name or a link is refused even with overwrite.
        if (old.st_dev == st.st_dev && old.st_ino == st.st_ino) raiseCopyFailed(source, target, EINVAL);
        // Checked early to spare a useless copy; commit tests again, since the target can appear
        // in the meantime.
        if (!overwrite) raiseCopyFailed(source, target, EEXIST);
        if (S_ISDIR(old.st_mode)) raiseCopyFailed(source, target, EISDIR);
    }

    CTempSibling temp(targetPath, sourcePath);
    int out = temp.descriptor();
    std::unique_ptr<char[]> block(new char[kCopyBlock]);
    // The length is fixed at the start: what is appended to the source during the copy does not
    // belong to it.
    const off_t total = st.st_size;
    off_t position = 0;
    auto goOn = [&](off_t reached) {
        if (m_closing) return false;
        return !listener || listener->progress(int64_t(reached), int64_t(total));
    };
    bool shrunk = false;
    while (position < total && !shrunk) {
        // Holes stay holes, so sparse files copy at the speed of their data.
        off_t data = ::lseek(in.get(), position, SEEK_DATA);
        // ENXIO means no data follows, so the rest is one hole. Other errors, such as a file
        // system without this kind of seek, make the range count as data and it is copied in full.
        if (data < 0) data = errno == ENXIO ? total : position;
        // Nothing is written for the skipped range, which reads as zeros in the new file. In a 10
        // MiB file with data only from 8 MiB on, the first progress call says 8 MiB, then two
        // blocks follow with 9 and 10.
        if (data > position) {
            position = data;
            if (!goOn(position)) return;
            if (position >= total) break;
        }
        off_t hole = ::lseek(in.get(), position, SEEK_HOLE);
        // Without a usable answer the data is taken to run to the end.
        if (hole < 0 || hole <= position) hole = total;
        while (position < hole) {
            size_t want = size_t(std::min<off_t>(off_t(kCopyBlock), hole - position));
            ssize_t n = readSomeAt(in.get(), block.get(), want, position);
            if (n < 0) raiseCopyFailed(source, target, errno);
            if (n == 0) {
                // The source got shorter while it was copied: the copy ends where it ended.
                shrunk = true;
                break;
            }
            if (int error = writeAllAt(out, block.get(), size_t(n), position)) raiseCopyFailed(source, target, error);
            position += n;
            if (!goOn(position)) return;
        }
    }
    // For an empty file the loop above never runs, so this is the listener's one chance to see the
    // copy and cancel it.
    if (total == 0 && listener && !goOn(0)) return;
    // Sets the final length: it extends the file over a hole at the end that no write reached,
    // cuts off bytes read past the original length if the source grew, and ends at the last byte
    // copied if it shrank.
    if (::ftruncate(out, shrunk ? position : total) != 0) raiseCopyFailed(source, target, errno);
    // Comes after the last change of content, which would otherwise set a new modification time. A
    // failure to set the times does not fail the copy.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    (void)::futimens(out, times);
    int error = temp.commit(overwrite);
    if (error != 0) raiseCopyFailed(source, target, error);
}

// The trash is tried first and the path examined only after a failure: a missing entry gives
// false, anything else raises with the trash's reason. lstat makes a dangling link count as
// present.
bool CFileSystem::toTrash(const std::string& path, const IURI& uri) {
    String message;
    if (trashPath(path, message)) return true;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return false;
    throw CError(textWith("vesk.CFileSystem.shellDeleteUndoable", "Error deleting the file '%FILE%' (%MSG%).", "%FILE%",
                          pathFromURI(&uri, true), message));
}

bool CFileSystem::deleteFile(const IURI& uri, bool toRecycleBin) {
    std::string path;
    if (!deletionPath(uri, path)) return false;
    if (toRecycleBin) return toTrash(stripSlashes(path), uri);
    if (::unlink(path.c_str()) == 0) return true;
    int error = errno;
    // A parent that is no folder means, like a missing name, that there is nothing to delete.
    if (error == ENOENT || error == ENOTDIR) return false;
    raiseDeleteFile(path, error);
}

bool CFileSystem::deleteFolder(const IURI& uri, bool toRecycleBin) {
    std::string path;
    if (!deletionPath(uri, path)) return false;
    path = stripSlashes(path);
    if (toRecycleBin) return toTrash(path, uri);
    // Removes only an empty folder; one with entries raises, and deleteFolderRecursive is the call
    // for it.
    if (::rmdir(path.c_str()) == 0) return true;
    int error = errno;
    if (error == ENOENT) return false;
    raiseDeleteFolder(path, error);
}

bool CFileSystem::deleteFolderRecursive(const IURI& uri, bool toRecycleBin) {
    std::string path;
    if (!deletionPath(uri, path)) return false;
    path = stripSlashes(path);
    if (toRecycleBin) return toTrash(path, uri);
    struct stat st;
    // This look keeps a missing folder a plain false, because removeFolderTree raises for it.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return false;
        raiseDeleteFolder(path, errno);
    }
    removeFolderTree(path);
    return true;
}

bool CFileSystem::createFolder(const IURI& uri, bool acceptExisting) {
    P<IURI> resolved = resolveShellURI(uri);
    std::string path;
    if (!localPathOf(*resolved, path))
        raiseCreateFolder("vesk.CFileSystem.CreateFolderFailed", "Error creating the folder '%DIR%' (%MSG%).",
                          uri.toString(), EINVAL);
    std::string plain = stripSlashes(path);
    struct stat st;
    // stat follows links, so a link to a folder counts as an existing folder.
    if (::stat(plain.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            throw CError(localize("vesk.CFileSystem.CreateFolderFailed.FolderIsFile",
                                  "Error creating the folder '%DIR%' - given uri is not a folder.")
                             .replaceStrings("%DIR%", uri.toString()));
        if (acceptExisting) return true;
        raiseCreateFolder("vesk.CFileSystem.CreateFolderFailed.FolderExists",
                          "Error creating the folder '%DIR%' (%MSG%).", uri.toString(), EEXIST);
    }
    String shown = folderURI(plain)->toString();
    // Every missing parent first; their failures show in the last step.
    for (size_t slash = plain.find('/', 1); slash != std::string::npos; slash = plain.find('/', slash + 1))
        (void)::mkdir(plain.substr(0, slash).c_str(), 0777);
    // For /a/b/c the loop has tried /a and /a/b, where an existing parent merely fails with
    // EEXIST. The process's umask narrows the mode 0777.
    if (::mkdir(plain.c_str(), 0777) != 0) {
        int error = errno;
        // Someone else may have created the folder since the first stat; with acceptExisting that
        // is a success, provided it really is a folder.
        if (error == EEXIST && acceptExisting && ::stat(plain.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
        raiseCreateFolder("vesk.CFileSystem.CreateFolderFailed", "Error creating the folder '%DIR%' (%MSG%).", shown,
                          error);
    }
    return true;
}

}  // namespace vesk::win32

namespace vesk {

// Builds the manager with the local file system already added and assigns out last, so an
// exception on the way leaves the caller's pointer as it was.
void createFileSystemManager(P<IFileSystemManager>& out) {
    P<CFileSystemManager> manager = create<CFileSystemManager>();
    manager->addFileSystem(adopt<IFileSystem>(new win32::CFileSystem()));
    out = manager;
}

}  // namespace vesk

VESK_DEFINE_GLOBAL(vesk::IFileSystemManager, vesk::createFileSystemManager)
