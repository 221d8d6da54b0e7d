// Temporary sibling, fsync, rename, fsync of the folder.
#include "vesk/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vesk/Exception.h"
#include "vesk/win32/DiskStream.h"

namespace vesk {

namespace {

[[noreturn]] void raise(int error, const std::string& path, const IURI* uri) {
    if (error == ENOENT || error == ENOTDIR) {
        if (uri) throw CFileNotFoundError(uri);
        throw CFileNotFoundError(String::fromStdString("The file '" + path + "' was not found."));
    }
    if (error == EACCES || error == EPERM || error == EROFS) {
        if (uri) throw CFileAccessDeniedError(uri);
        throw CFileAccessDeniedError(String::fromStdString("Access to the file '" + path + "' was denied."), nullptr);
    }
    throw CFileError(String::fromStdString("Error writing the file '" + path + "' (" + std::strerror(error) + ")."),
                     uri);
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The temporary siblings of a file are named ".<name>.tmp-<pid>-<n>".
std::string siblingPrefix(const std::string& path) {
    const size_t slash = path.rfind('/');
    return "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
}

// Creates a sibling that no one else has opened; answers its descriptor and name.
int createSibling(const std::string& path, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + siblingPrefix(path) + std::to_string(getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// A save killed between creating its sibling and the rename leaves the sibling behind. Once its process
// is gone nobody will finish it, so the next save of the same file removes it.
void removeStaleSiblings(const std::string& path) {
    const std::string prefix = siblingPrefix(path);
    DIR* dir = ::opendir(folderOf(path).c_str());
    if (!dir) return;
    while (struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        const char* rest = name + prefix.size();
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(rest, &end, 10);
        if (end == rest || *end != '-' || errno != 0 || pid <= 0 || pid == long(getpid())) continue;
        const char* counter = end + 1;
        if (!*counter || std::strspn(counter, "0123456789") != std::strlen(counter)) continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(dir), name, 0);
    }
    ::closedir(dir);
}

}  // namespace

int replaceFileAtomically(const std::string& path, const void* data, size_t size) {
    // What the user made read-only stays so, judged by the mode bits alone: root would get past access().
    struct stat old {}, folder {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && S_ISREG(old.st_mode) && (old.st_mode & S_IWUSR) == 0) return EACCES;
    if (::stat(folderOf(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) && (folder.st_mode & S_IWUSR) == 0)
        return EACCES;
    std::string tempPath;
    int fd = createSibling(path, tempPath);
    if (fd < 0) return errno;
    int error = 0;
    if (exists && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
    if (!error && !win32::writeAll(fd, data, size)) error = errno;
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(tempPath.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(tempPath.c_str());
        return error;
    }
    // The rename is durable only once the folder is on disk; some file systems cannot flush folders.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        int result = ::fsync(dir);
        int dirError = errno;
        ::close(dir);
        if (result != 0 && dirError != EINVAL && dirError != ENOTSUP) return dirError;
    }
    removeStaleSiblings(path);
    return 0;
}

void writeFileAtomically(const std::string& path, const void* data, size_t size, const IURI* uri) {
    if (const int error = replaceFileAtomically(path, data, size)) raise(error, path, uri);
}

void writeFileAtomically(const IURI& uri, const void* data, size_t size) {
    std::string path;
    if (!win32::diskPathFromURI(uri, path)) throw CURITypeNotSupportedError(&uri);
    writeFileAtomically(path, data, size, &uri);
}

}  // namespace vesk
