// Temporary sibling, fsync, rename, fsync of the folder.
#include "vesk/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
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

// Creates a sibling that no one else has opened; answers its descriptor and name.
int createSibling(const std::string& path, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = folder + "." + name + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

void writeFileAtomically(const std::string& path, const void* data, size_t size, const IURI* uri) {
    std::string tempPath;
    int fd = createSibling(path, tempPath);
    if (fd < 0) raise(errno, path, uri);
    int error = 0;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (!error && !win32::writeAll(fd, data, size)) error = errno;
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(tempPath.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(tempPath.c_str());
        raise(error, path, uri);
    }
    // The rename is durable only once the folder is on disk; some file systems cannot flush folders.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        int result = ::fsync(dir);
        int dirError = errno;
        ::close(dir);
        if (result != 0 && dirError != EINVAL && dirError != ENOTSUP) raise(dirError, path, uri);
    }
}

void writeFileAtomically(const IURI& uri, const void* data, size_t size) {
    std::string path;
    if (!win32::diskPathFromURI(uri, path)) throw CURITypeNotSupportedError(&uri);
    writeFileAtomically(path, data, size, &uri);
}

}  // namespace vesk
