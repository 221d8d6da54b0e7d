#include "vesk/win32/DiskStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vesk/Exception.h"

namespace vesk::win32 {

namespace {

class CDiskMarker : public CObject, public virtual CDiskStream::IMarker {
public:
    explicit CDiskMarker(int64_t position) : m_position(position) {}
    int64_t getPosition() override { return m_position; }
    void releaseMarker() override {}

private:
    int64_t m_position;
};

[[noreturn]] void raiseFor(int error, const IURI* uri, const std::string& path) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            throw CFileNotFoundError(uri);
        case EACCES:
        case EPERM:
        case EWOULDBLOCK:
        case EROFS:
            throw CFileAccessDeniedError(uri);
        default:
            throw CFileError(String::fromStdString(std::strerror(error)), uri);
    }
}

}  // namespace

bool writeAll(int fd, const void* buffer, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        ssize_t n = ::write(fd, p, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        count -= size_t(n);
    }
    return true;
}

bool diskPathFromURI(const IURI& uri, std::string& path) {
    if (uri.hasScheme() && !uri.isScheme(String(u"file"))) return false;
    // The code page keeps the bytes of names that are not valid UTF-8.
    String native = (uri.hasScheme() ? pathFromURI(&uri, false) : uri.getPath()).toCodePageUnterminated();
    path.assign(static_cast<const char*>(native->getBuffer()), size_t(native->getByteLength()));
    if (path.empty()) throw CFileNotFoundError(&uri);
    return true;
}

P<CDiskStream> CDiskStream::open(const std::string& path, const IURI* uri, Access access, int32_t shareMode,
                                 int32_t openMode, bool deleteOnClose) {
    if (shareMode < 0 || shareMode > 2) throw CInvalidArgError(String(u"shareMode"), String(u"CDiskStream::open"));
    if (openMode < 1 || openMode > 3) throw CInvalidArgError(String(u"openMode"), String(u"CDiskStream::open"));
    int flags = O_CLOEXEC;
    flags |= access == kRead ? O_RDONLY : access == kWrite ? O_WRONLY : O_RDWR;
    if (openMode == 3) flags |= O_CREAT;
    // Truncation waits for the share lock, so a refused open leaves the file whole.
    if (openMode == 2) flags |= O_CREAT;
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) raiseFor(errno, uri, path);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw CFileAccessDeniedError(uri);
    }
    if (shareMode != 2) {
        int op = (shareMode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB;
        int rc;
        do {
            rc = ::flock(fd, op);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            int error = errno;
            ::close(fd);
            raiseFor(error == EWOULDBLOCK ? EACCES : error, uri, path);
        }
    }
    if (openMode == 2 && ::ftruncate(fd, 0) != 0) {
        int error = errno;
        ::close(fd);
        raiseFor(error, uri, path);
    }
    return P<CDiskStream>(new CDiskStream(fd, path, uri, deleteOnClose));
}

CDiskStream::CDiskStream(int fd, const std::string& path, const IURI* uri, bool deleteOnClose)
    : m_mutex(createMutex()), m_fd(fd), m_path(path), m_deleteOnClose(deleteOnClose) {
    if (uri) m_uri = uri->clone();
}

CDiskStream::~CDiskStream() {
    CMutexLock lock(m_mutex);
    closeLocked();
}

void CDiskStream::closeLocked() {
    if (m_fd < 0) return;
    if (m_deleteOnClose) ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
}

void CDiskStream::checkOpen() const {
    if (m_fd < 0) throw CStreamClosedError();
}

void CDiskStream::fail(int error) const { raiseFor(error, m_uri.get(), m_path); }

int64_t CDiskStream::getPosition() {
    CMutexLock lock(m_mutex);
    if (m_fd < 0) return 0;
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    return pos < 0 ? 0 : int64_t(pos);
}

int64_t CDiskStream::getSize() {
    CMutexLock lock(m_mutex);
    if (m_fd < 0) return 0;
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) fail(errno);
    return int64_t(st.st_size);
}

bool CDiskStream::isClosed() {
    CMutexLock lock(m_mutex);
    return m_fd < 0;
}

void CDiskStream::close() {
    CMutexLock lock(m_mutex);
    closeLocked();
}

P<IURI> CDiskStream::getURI() { return m_uri; }

int32_t CDiskStream::read(void* buffer, int32_t count) {
    CMutexLock lock(m_mutex);
    checkOpen();
    if (count <= 0) return 0;
    ssize_t n;
    do {
        n = ::read(m_fd, buffer, size_t(count));
    } while (n < 0 && errno == EINTR);
    if (n < 0) fail(errno);
    return int32_t(n);
}

int32_t CDiskStream::readSome(void* buffer, int32_t count) { return read(buffer, count); }

void CDiskStream::readFully(void* buffer, int32_t count) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        int32_t n = read(p, count);
        if (n == 0) throw CEndOfStreamError(m_uri.get());
        p += n;
        count -= n;
    }
}

int32_t CDiskStream::skip(int32_t count) {
    CMutexLock lock(m_mutex);
    checkOpen();
    if (count <= 0) return 0;
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    struct stat st {};
    if (pos < 0 || ::fstat(m_fd, &st) != 0) fail(errno);
    int64_t left = int64_t(st.st_size) - int64_t(pos);
    int32_t n = left <= 0 ? 0 : (left < count ? int32_t(left) : count);
    if (::lseek(m_fd, pos + n, SEEK_SET) < 0) fail(errno);
    return n;
}

int32_t CDiskStream::skipSome(int32_t count) { return skip(count); }

void CDiskStream::skipFully(int32_t count) {
    if (skip(count) != count) throw CEndOfStreamError(m_uri.get());
}

bool CDiskStream::isEndOfStream() {
    CMutexLock lock(m_mutex);
    if (m_fd < 0) return true;
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    struct stat st {};
    if (pos < 0 || ::fstat(m_fd, &st) != 0) return true;
    return int64_t(pos) >= int64_t(st.st_size);
}

void CDiskStream::write(const void* buffer, int32_t count) {
    CMutexLock lock(m_mutex);
    checkOpen();
    if (count <= 0) return;
    if (!writeAll(m_fd, buffer, size_t(count))) fail(errno);
}

int32_t CDiskStream::writeSome(const void* buffer, int32_t count) {
    write(buffer, count);
    return count;
}

// Writes go straight to the kernel; there is nothing of ours to push.
void CDiskStream::flush() {
    CMutexLock lock(m_mutex);
    checkOpen();
}

P<IStreamMarker> CDiskStream::createMarker() {
    CMutexLock lock(m_mutex);
    checkOpen();
    return P<IStreamMarker>(new CDiskMarker(getPosition()));
}

void CDiskStream::reset(IStreamMarker* marker) {
    CMutexLock lock(m_mutex);
    checkOpen();
    IMarker* own = castTo<IMarker>(marker);
    if (!own) throw CInvalidArgError(String(u"marker"), String(u"CDiskStream::reset"));
    seek(own->getPosition());
}

void CDiskStream::seek(int64_t position) {
    CMutexLock lock(m_mutex);
    checkOpen();
    if (position < 0 || position > getSize()) throw CInvalidArgError(String(), String());
    if (::lseek(m_fd, off_t(position), SEEK_SET) < 0) fail(errno);
}

void CDiskStream::seekFromEnd(int64_t offset) { seek(getSize() + offset); }

void CDiskStream::seekRelative(int64_t offset) { seek(getPosition() + offset); }

P<CDiskStream> CDiskStreamFactory::tryOpen(const IURI& uri, CDiskStream::Access access, int32_t shareMode,
                                           int32_t openMode, bool deleteOnClose) {
    std::string path;
    if (!diskPathFromURI(uri, path)) return nullptr;
    return CDiskStream::open(path, &uri, access, shareMode, openMode, deleteOnClose);
}

P<IInStream> CDiskStreamFactory::tryOpenInStream(const IURI& uri, int32_t shareMode) {
    return tryOpen(uri, CDiskStream::kRead, shareMode, 1, false);
}
P<IResetableInStream> CDiskStreamFactory::tryOpenResetableInStream(const IURI& uri, int32_t shareMode) {
    return tryOpen(uri, CDiskStream::kRead, shareMode, 1, false);
}
P<ISeekableInStream> CDiskStreamFactory::tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) {
    return tryOpen(uri, CDiskStream::kRead, shareMode, 1, false);
}
P<IOutStream> CDiskStreamFactory::tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                   bool deleteOnClose) {
    return tryOpen(uri, CDiskStream::kWrite, shareMode, openMode, deleteOnClose);
}
P<IResetableOutStream> CDiskStreamFactory::tryOpenResetableOutStream(const IURI& uri, int32_t shareMode,
                                                                     int32_t openMode, bool deleteOnClose) {
    return tryOpen(uri, CDiskStream::kWrite, shareMode, openMode, deleteOnClose);
}
P<ISeekableOutStream> CDiskStreamFactory::tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode,
                                                                   int32_t openMode, bool deleteOnClose) {
    return tryOpen(uri, CDiskStream::kWrite, shareMode, openMode, deleteOnClose);
}
P<IIOStream> CDiskStreamFactory::tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                 bool deleteOnClose) {
    return tryOpen(uri, CDiskStream::kReadWrite, shareMode, openMode, deleteOnClose);
}
P<IResetableIOStream> CDiskStreamFactory::tryOpenResetableIOStream(const IURI& uri, int32_t shareMode,
                                                                   int32_t openMode, bool deleteOnClose) {
    return tryOpen(uri, CDiskStream::kReadWrite, shareMode, openMode, deleteOnClose);
}
P<ISeekableIOStream> CDiskStreamFactory::tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode,
                                                                 int32_t openMode, bool deleteOnClose) {
    return tryOpen(uri, CDiskStream::kReadWrite, shareMode, openMode, deleteOnClose);
}

}  // namespace vesk::win32
