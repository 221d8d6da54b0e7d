// Disk files as streams, over POSIX file descriptors.
#pragma once

#include <string>

#include "vesk/Mutex.h"
#include "vesk/StreamManager.h"

namespace vesk::win32 {

// Share modes become advisory flock locks: 0 exclusive, 1 shared, 2 none.
class CDiskStream : public CObject,
                    public virtual ISeekableIOStream,
                    public virtual ISeekableInStream,
                    public virtual ISeekableOutStream,
                    public virtual ISeekableStream {
public:
    class IMarker : public virtual IStreamMarker {
    public:
        virtual int64_t getPosition() = 0;
    };

    enum Access { kRead = 1, kWrite = 2, kReadWrite = 3 };

    // Opens the file named by path. Raises CInvalidArgError for a bad mode, CFileNotFoundError,
    // CFileAccessDeniedError (also when the share lock is refused) or CFileError.
    static P<CDiskStream> open(const std::string& path, const IURI* uri, Access access, int32_t shareMode,
                               int32_t openMode, bool deleteOnClose);
    // Takes over an open descriptor (the caller already checked and locked it).
    CDiskStream(int fd, const std::string& path, const IURI* uri, bool deleteOnClose);
    ~CDiskStream() override;

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    void close() override;
    P<IURI> getURI() override;

    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readSome(void* buffer, int32_t count) override;
    void skipFully(int32_t count) override;
    int32_t skip(int32_t count) override;
    int32_t skipSome(int32_t count) override;
    bool isEndOfStream() override;

    void write(const void* buffer, int32_t count) override;
    int32_t writeSome(const void* buffer, int32_t count) override;
    void flush() override;

    P<IStreamMarker> createMarker() override;
    void reset(IStreamMarker* marker) override;
    void seek(int64_t position) override;
    void seekFromEnd(int64_t offset) override;
    void seekRelative(int64_t offset) override;

private:
    void checkOpen() const;
    [[noreturn]] void fail(int error) const;
    void closeLocked();

    P<IMutex> m_mutex;
    int m_fd;
    std::string m_path;
    P<IURI> m_uri;
    bool m_deleteOnClose;
};

// Serves "file" URIs and URIs without a scheme.
class CDiskStreamFactory : public CStreamFactoryBase {
public:
    P<IInStream> tryOpenInStream(const IURI& uri, int32_t shareMode) override;
    P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t shareMode) override;
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) override;
    P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                   bool deleteOnClose) override;
    P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                     bool deleteOnClose) override;
    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                   bool deleteOnClose) override;
    P<IIOStream> tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t openMode, bool deleteOnClose) override;
    P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                   bool deleteOnClose) override;
    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t openMode,
                                                 bool deleteOnClose) override;

private:
    P<CDiskStream> tryOpen(const IURI& uri, CDiskStream::Access access, int32_t shareMode, int32_t openMode,
                           bool deleteOnClose);
};

// The file-system path of a URI the disk factory serves; false for any other URI.
bool diskPathFromURI(const IURI& uri, std::string& path);

// Writes all bytes, retrying short writes and interruptions; false with errno set on failure.
bool writeAll(int fd, const void* buffer, size_t count);

}  // namespace vesk::win32
