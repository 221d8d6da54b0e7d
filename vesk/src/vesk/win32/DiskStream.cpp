/*
 * Opens disk files on POSIX descriptors and adds share modes and delete on close. An open first
 * gets its descriptor, then is checked against the process-wide table of opens, keyed by device
 * and inode, then takes a flock that other processes can see, and is emptied last if asked. Reads,
 * writes and seeks then go through that one descriptor, whose kernel offset is the stream's
 * position, under the stream's mutex. Closing takes the open out of the table, and the last one
 * out unlinks a file marked for deletion. The read-only and write-only streams wrap the read-write
 * one, and the factory picks among them.
 */
#include "vesk/win32/DiskStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/win32/Pathes.h"
#include "vesk/win32/Win32Error.h"

namespace vesk::win32 {

namespace {

// One set of bits serves for what an open does and for what it allows, so the two can be compared
// with plain masks.
constexpr int kShareRead = 1, kShareWrite = 2, kShareDelete = 4;

// Turns a share mode into the bits granted to others: 0 gives 0, 1 gives 1 (read), 2 gives 1 | 2 |
// 4 = 7.
int shareSet(int32_t shareMode) {
    return shareMode == 0 ? 0 : shareMode == 1 ? kShareRead : kShareRead | kShareWrite | kShareDelete;
}

// Every open of this process by file, to check sharing between them and to know the last close.
struct OpenRecord {
    // Closing finds its record by this id, because two opens of a file may have equal access and
    // share bits.
    uint64_t id;
    int access;  // kShare* bits: what this open does
    int share;   // kShare* bits: what it lets others do
};

// Stays in the table while the file has at least one open. Once set, deletePending holds until the
// last close, even if the open that asked for it has gone earlier.
struct OpenFile {
    std::vector<OpenRecord> opens;
    bool deletePending = false;
};

// The mutex guards the other fields. Ids start at 1, so a stream whose m_openId is 0 was never
// entered here.
struct OpenTable {
    std::mutex mutex;
    pid_t pid = 0;
    uint64_t nextId = 1;
    std::map<std::pair<dev_t, ino_t>, OpenFile> files;

    // A forked child inherits the parent's entries but none of its opens.
    void forThisProcess() {
        // Must run under the mutex before the table is used for a new open; otherwise a child
        // would be refused files that only its parent holds.
        if (pid != ::getpid()) {
            files.clear();
            pid = ::getpid();
        }
    }
};

OpenTable& openTable() {
    // Never destroyed: streams may close during static destruction.
    static OpenTable* table = new OpenTable;
    return *table;
}

// The test runs both ways, since either open may forbid the other. Example: a reader with share
// mode 1 against a writer gives 2 & ~1 = 2, a conflict, even if the writer shares everything.
bool conflicts(const OpenRecord& a, const OpenRecord& b) {
    // Opens without any access share nothing and block nothing.
    if (a.access == 0 || b.access == 0) return false;
    return (a.access & ~b.share) != 0 || (b.access & ~a.share) != 0;
}

// Sorts errno values into "not there", "not allowed" and the rest, which passes the errno number
// on unchanged as the error code.
[[noreturn]] void raiseOpenError(int error, const IURI& uri) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
            throw CFileNotFoundError(&uri);
        case EACCES:
        case EPERM:
        case EISDIR:
            throw CFileAccessDeniedError(&uri);
        default:
            raiseWin32Error(uint32_t(error), String());
    }
}

// Repeats an open that a signal interrupted. On failure errno is still that of the last attempt,
// which the caller reads.
int openRetrying(const char* path, int flags, mode_t mode) {
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

// On failure part of the data may already be in the file, and the descriptor's offset has moved
// past that part.
bool writeAll(int fd, const void* buffer, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    while (count > 0) {
        ssize_t n = ::write(fd, p, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write that takes nothing sets no errno, and looping on it might never end, so it is
        // reported as an I/O error.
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
    if (!pathBytesOfURI(uri, path)) return false;
    // An embedded NUL would cut the path short in the C calls and open a different file.
    if (path.empty() || path.find('\0') != std::string::npos) throw CFileNotFoundError(&uri);
    return true;
}

// If this constructor throws, the destructor does not run, so each failure after the open has to
// release the descriptor itself. The arguments are checked before anything on disk is touched.
CDiskIOStream::CDiskIOStream(const IURI& uri, int32_t shareMode, int32_t creation, int32_t access,
                             bool deleteOnClose)
    : m_uri(uri.clone()) {
    if (uri.hasScheme() && !uri.isScheme(String(u"file"))) throw CFileNotFoundError(&uri);
    if (!uri.hasPath()) throw CFileNotFoundError(&uri);
    if (shareMode < 0 || shareMode > 2) throw CInvalidArgError(String(), String());
    if (creation < 1 || creation > 3) throw CInvalidArgError(String(), String());
    if (access < 0 || access > 3) throw CInvalidArgError(String(), String());
    // A URI that cannot be turned into a path is reported like a missing file, so callers see one
    // kind of error for both.
    try {
        if (!diskPathFromURI(uri, m_path)) throw CFileNotFoundError(&uri);
    } catch (const CURIError&) {
        throw CFileNotFoundError(&uri);
    }

    int flags = O_CLOEXEC | O_NOCTTY;
    // O_PATH gives a descriptor that identifies the file without opening its contents, so no read
    // or write permission on the file is needed.
    flags |= access == kNoAccess ? O_PATH : access == kRead ? O_RDONLY : access == kWrite ? O_WRONLY : O_RDWR;
    // Emptying waits for the sharing checks, so a refused open leaves the file whole.
    if (creation != 1 && access != kNoAccess) flags |= O_CREAT;
    // O_PATH ignores O_CREAT, so a missing file is made by a separate open first. A failure here
    // is not reported; the open below then fails with its own error if the file is still missing.
    if (creation != 1 && access == kNoAccess) {
        const int made = openRetrying(m_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
        if (made >= 0) ::close(made);
    }
    const int fd = openRetrying(m_path.c_str(), flags, 0666);
    if (fd < 0) raiseOpenError(errno, uri);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        raiseOpenError(error, uri);
    }
    // Opening a folder for reading succeeds on Linux, so it has to be turned away here.
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw CFileAccessDeniedError(&uri);
    }

    // The id stays 0 until the open is accepted. Access 3 becomes 1 | 2 = 3, access 0 stays 0.
    OpenRecord record{0, (access & kRead ? kShareRead : 0) | (access & kWrite ? kShareWrite : 0), shareSet(shareMode)};
    // Deleting counts as access: opens with share mode 0 or 1 lack bit 4 and so conflict with it.
    // It also makes the access nonzero, so an open with kNoAccess takes part in the sharing checks
    // when it deletes on close.
    if (deleteOnClose) record.access |= kShareDelete;
    {
        OpenTable& table = openTable();
        // Held from the check until the record is added, so two threads cannot both pass the check
        // and then both enter conflicting opens.
        std::lock_guard<std::mutex> guard(table.mutex);
        table.forThisProcess();
        // This creates an empty entry for a file not yet in the table, which is why a refusal
        // below erases it again.
        OpenFile& file = table.files[{st.st_dev, st.st_ino}];
        bool refused = false;
        for (const OpenRecord& other : file.opens) refused = refused || conflicts(record, other);
        // Other processes: their opens hold flock locks (O_PATH descriptors cannot).
        if (!refused && access != kNoAccess) {
            int rc;
            do {
                // LOCK_NB makes a conflict fail at once instead of blocking while the table mutex
                // is held. The lock belongs to the open descriptor and goes when that is closed,
                // so there is no explicit unlock.
                rc = ::flock(fd, (shareMode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB);
            } while (rc != 0 && errno == EINTR);
            // A file system without locks (ENOLCK, EINVAL) is opened unlocked.
            refused = rc != 0 && errno == EWOULDBLOCK;
        }
        if (refused) {
            if (file.opens.empty()) table.files.erase({st.st_dev, st.st_ino});
            ::close(fd);
            throw CFileAccessDeniedError(&uri);
        }
        record.id = table.nextId++;
        file.opens.push_back(record);
        file.deletePending = file.deletePending || deleteOnClose;
        m_openId = record.id;
        m_pid = table.pid;
    }
    // From here on closeLocked can undo everything: the table entry, the lock and the descriptor.
    m_fd = fd;
    // Runs only after the sharing checks and the lock have succeeded. A failure needs the explicit
    // closeLocked, or the record would stay in the table and block later opens.
    if (creation == 2 && access != kNoAccess && ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        closeLocked();
        raiseWin32Error(uint32_t(error), String());
    }
    m_mutex = createMutex();
}

// Enters the descriptor without checking it against other opens. If fstat fails, m_openId stays 0
// and closing just closes the descriptor, with no table entry and no delete.
CDiskIOStream::CDiskIOStream(int fd, const std::string& path, const IURI* uri, bool deleteOnClose)
    : m_fd(fd), m_mutex(createMutex()), m_path(path) {
    if (uri) m_uri = uri->clone();
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    OpenTable& table = openTable();
    std::lock_guard<std::mutex> guard(table.mutex);
    table.forThisProcess();
    OpenFile& file = table.files[{st.st_dev, st.st_ino}];
    m_openId = table.nextId++;
    m_pid = table.pid;
    // Recorded as a writer that lets others read, so a later open here is refused if it wants to
    // write or does not share writing.
    file.opens.push_back(OpenRecord{m_openId, kShareWrite, kShareRead});
    file.deletePending = file.deletePending || deleteOnClose;
}

CDiskIOStream::~CDiskIOStream() { closeLocked(); }

// Expects the caller to hold m_mutex or to be the constructor or destructor. Setting m_fd to -1
// first makes a second call do nothing.
void CDiskIOStream::closeLocked() {
    if (m_fd < 0) return;
    const int fd = m_fd;
    m_fd = -1;
    // In a forked child the pid differs, so the child closes its copy of the descriptor but
    // neither touches the table nor deletes the parent's file.
    if (m_openId != 0 && m_pid == ::getpid()) {
        OpenTable& table = openTable();
        std::lock_guard<std::mutex> guard(table.mutex);
        struct stat st {};
        // The table key comes from the descriptor, so this has to happen before it is closed. The
        // path would not do, as the file may have been renamed.
        if (table.pid == m_pid && ::fstat(fd, &st) == 0) {
            auto it = table.files.find({st.st_dev, st.st_ino});
            if (it != table.files.end()) {
                auto& opens = it->second.opens;
                for (auto r = opens.begin(); r != opens.end(); ++r)
                    if (r->id == m_openId) {
                        opens.erase(r);
                        // The erase has invalidated r, so the loop must end here.
                        break;
                    }
                // Example: two streams are open and one asked for delete on close. Closing that
                // one leaves the file in place; closing the other unlinks it.
                if (opens.empty()) {
                    // Only the file we opened goes, not one that has since taken its name.
                    struct stat named {};
                    if (it->second.deletePending && ::lstat(m_path.c_str(), &named) == 0 &&
                        named.st_dev == st.st_dev && named.st_ino == st.st_ino)
                        ::unlink(m_path.c_str());
                    table.files.erase(it);
                }
            }
        }
    }
    ::close(fd);
}

// Call with m_mutex held, or another thread could close the descriptor between this check and its
// use.
void CDiskIOStream::checkOpen() const {
    if (m_fd < 0) throw CStreamClosedError();
}

void CDiskIOStream::fail(int error) const { raiseWin32Error(uint32_t(error), String()); }

int64_t CDiskIOStream::getPosition() {
    CMutexLock lock(m_mutex);
    checkOpen();
    // Moving by 0 from the current place changes nothing and returns the offset.
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0) fail(errno);
    return int64_t(pos);
}

int64_t CDiskIOStream::getSize() {
    CMutexLock lock(m_mutex);
    checkOpen();
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) fail(errno);
    return int64_t(st.st_size);
}

bool CDiskIOStream::isClosed() {
    CMutexLock lock(m_mutex);
    return m_fd < 0;
}

void CDiskIOStream::close() {
    CMutexLock lock(m_mutex);
    closeLocked();
}

P<IURI> CDiskIOStream::getURI() { return m_uri; }

// May return fewer bytes than asked for; 0 for a nonzero count means the end of the file. The
// result fits int32_t because it never exceeds count.
int32_t CDiskIOStream::read(void* buffer, int32_t count) {
    CMutexLock lock(m_mutex);
    checkOpen();
    if (count < 0) throw CInvalidArgError(String(u"count"), String(u"CDiskIOStream::read"), this);
    if (count == 0) return 0;
    ssize_t n;
    do {
        n = ::read(m_fd, buffer, size_t(count));
    } while (n < 0 && errno == EINTR);
    if (n < 0) fail(errno);
    return int32_t(n);
}

int32_t CDiskIOStream::readSome(void* buffer, int32_t count) { return read(buffer, count); }

// Holds the mutex over the whole loop so that no other thread moves the position between two
// parts. read locks it again, so the mutex has to allow repeated locking by one thread. If the end
// comes early, the bytes read so far are consumed and the position stays behind them.
void CDiskIOStream::readFully(void* buffer, int32_t count) {
    CMutexLock lock(m_mutex);
    uint8_t* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        const int32_t n = read(p, count);
        if (n == 0) throw CEndOfStreamError();
        p += n;
        count -= n;
    }
}

void CDiskIOStream::skipFully(int32_t count) { seekRelative(int64_t(count)); }

int32_t CDiskIOStream::skip(int32_t count) {
    CMutexLock lock(m_mutex);
    checkOpen();
    const int64_t size = getSize();
    const int64_t position = getPosition();
    // With size 100 and position 90, a count of 20 becomes 10. At position 120 it becomes 0, and
    // so does a negative count.
    int64_t n = count < 0 ? 0 : count;
    // After a skip past the end nothing is left, and skipping never moves back.
    if (position + n > size) n = size > position ? size - position : 0;
    seekRelative(n);
    return int32_t(n);
}

int32_t CDiskIOStream::skipSome(int32_t count) { return skip(count); }

// One lock covers both queries, so the position and the size belong together with respect to other
// users of this stream. A position past the end counts as the end.
bool CDiskIOStream::isEndOfStream() {
    CMutexLock lock(m_mutex);
    return getPosition() >= getSize();
}

void CDiskIOStream::write(const void* buffer, int32_t count) {
    CMutexLock lock(m_mutex);
    checkOpen();
    if (count < 0) throw CInvalidArgError(String(u"count"), String(u"CDiskIOStream::write"), this);
    if (count == 0) return;
    if (!writeAll(m_fd, buffer, size_t(count))) fail(errno);
}

// write either writes everything or throws, so the full count is the true result.
int32_t CDiskIOStream::writeSome(const void* buffer, int32_t count) {
    write(buffer, count);
    return count;
}

void CDiskIOStream::flush() {
    CMutexLock lock(m_mutex);
    checkOpen();
    int rc;
    do {
        // Only an interrupted call is repeated; other errors are judged after the loop.
        rc = ::fsync(m_fd);
    } while (rc != 0 && errno == EINTR);
    // Devices and pipes have nothing to make durable.
    if (rc != 0 && errno != EINVAL && errno != EROFS) fail(errno);
}

P<IStreamMarker> CDiskIOStream::createMarker() {
    CMutexLock lock(m_mutex);
    return adopt<IStreamMarker>(new CMarker(getPosition()));
}

void CDiskIOStream::reset(IStreamMarker* marker) {
    if (!marker) throw CInvalidArgError(String(u"marker"), String(u"CDiskIOStream::reset"), this);
    // Only the position is taken from the marker, so one made by another disk stream moves this
    // stream to the same offset.
    IMarker* own = castTo<IMarker>(marker);
    seek(own->getPosition());
}

// The three public seeks differ only in whence. A target before the start makes lseek fail and
// leaves the position as it was.
void CDiskIOStream::seekTo(int64_t offset, int whence) {
    CMutexLock lock(m_mutex);
    checkOpen();
    if (::lseek(m_fd, off_t(offset), whence) < 0) fail(errno);
}

void CDiskIOStream::seek(int64_t position) { seekTo(position, SEEK_SET); }

void CDiskIOStream::seekFromEnd(int64_t offset) { seekTo(offset, SEEK_END); }

void CDiskIOStream::seekRelative(int64_t offset) { seekTo(offset, SEEK_CUR); }

// Creation 1 keeps a read-only open from creating or emptying a file.
CDiskInStream::CDiskInStream(const IURI& uri, int32_t shareMode)
    : m_stream(uri, shareMode, 1, CDiskIOStream::kRead, false) {}

CDiskOutStream::CDiskOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose)
    : m_stream(uri, shareMode, creation, CDiskIOStream::kWrite, deleteOnClose) {}

namespace {

bool isDiskURI(const IURI& uri) { return !uri.hasScheme() || uri.isScheme(String(u"file")); }

// Makes an S and hands it out as interface R. Null means the scheme is not served here; a disk URI
// that cannot be opened throws from the constructor of S instead.
template <class R, class S, class... A>
P<R> openIf(const IURI& uri, A... args) {
    if (!isDiskURI(uri)) return nullptr;
    return adopt<R>(new S(uri, args...));
}

}  // namespace

P<IInStream> CDiskStreamFactory::tryOpenInStream(const IURI& uri, int32_t shareMode) {
    return openIf<IInStream, CDiskInStream>(uri, shareMode);
}
P<IResetableInStream> CDiskStreamFactory::tryOpenResetableInStream(const IURI& uri, int32_t shareMode) {
    return openIf<IResetableInStream, CDiskInStream>(uri, shareMode);
}
P<ISeekableInStream> CDiskStreamFactory::tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) {
    return openIf<ISeekableInStream, CDiskInStream>(uri, shareMode);
}
P<IOutStream> CDiskStreamFactory::tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                   bool deleteOnClose) {
    return openIf<IOutStream, CDiskOutStream>(uri, shareMode, creation, deleteOnClose);
}
P<IResetableOutStream> CDiskStreamFactory::tryOpenResetableOutStream(const IURI& uri, int32_t shareMode,
                                                                     int32_t creation, bool deleteOnClose) {
    return openIf<IResetableOutStream, CDiskOutStream>(uri, shareMode, creation, deleteOnClose);
}
P<ISeekableOutStream> CDiskStreamFactory::tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode,
                                                                   int32_t creation, bool deleteOnClose) {
    return openIf<ISeekableOutStream, CDiskOutStream>(uri, shareMode, creation, deleteOnClose);
}
P<IIOStream> CDiskStreamFactory::tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                 bool deleteOnClose) {
    // The access goes before the delete flag, as the constructor expects. Integers and bool
    // convert silently, so swapped arguments would still compile.
    return openIf<IIOStream, CDiskIOStream>(uri, shareMode, creation, int32_t(CDiskIOStream::kReadWrite),
                                            deleteOnClose);
}
P<IResetableIOStream> CDiskStreamFactory::tryOpenResetableIOStream(const IURI& uri, int32_t shareMode,
                                                                   int32_t creation, bool deleteOnClose) {
    return openIf<IResetableIOStream, CDiskIOStream>(uri, shareMode, creation,
                                                     int32_t(CDiskIOStream::kReadWrite), deleteOnClose);
}
P<ISeekableIOStream> CDiskStreamFactory::tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode,
                                                                 int32_t creation, bool deleteOnClose) {
    return openIf<ISeekableIOStream, CDiskIOStream>(uri, shareMode, creation,
                                                    int32_t(CDiskIOStream::kReadWrite), deleteOnClose);
}

}  // namespace vesk::win32
