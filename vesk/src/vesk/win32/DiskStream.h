// Disk files as streams, over POSIX file descriptors.
#pragma once

#include <sys/types.h>

#include <string>

#include "vesk/Mutex.h"
#include "vesk/StreamManager.h"

namespace vesk::win32 {

// Share modes: 0 no sharing, 1 others may read, 2 others may read, write and delete. Opens in this
// process are checked against each other exactly; other processes see advisory flock locks (0 exclusive,
// 1 and 2 shared), which refuse every open next to one without sharing.
// Creation: 1 the file must exist, 2 create or empty, 3 open or create. Access bits: 1 read, 2 write.
class CDiskIOStream : public CObject,
                      public virtual ISeekableIOStream,
                      public virtual IResetableIOStream,
                      public virtual ISeekableInStream,
                      public virtual IResetableInStream,
                      public virtual ISeekableOutStream,
                      public virtual IResetableOutStream,
                      public virtual ISeekableStream,
                      public virtual IResetableStream {
public:
    class IMarker : public virtual IStreamMarker {
    public:
        virtual int64_t getPosition() = 0;
    };

    // A position; not tied to the stream that made it.
    class CMarker : public CObject, public virtual IMarker {
    public:
        explicit CMarker(int64_t position) : m_position(position) {}
        void releaseMarker() override {}
        int64_t getPosition() override { return m_position; }

    private:
        int64_t m_position;
    };

    enum Access { kNoAccess = 0, kRead = 1, kWrite = 2, kReadWrite = 3 };

    // Raises CFileNotFoundError for a URI that names no local file or a missing one, CFileAccessDeniedError
    // when access or sharing is refused, CInvalidArgError for a bad share mode, creation or access, and the
    // system's error otherwise. With deleteOnClose the file goes when this process closes it last.
    CDiskIOStream(const IURI& uri, int32_t shareMode, int32_t creation, int32_t access, bool deleteOnClose);
    // Takes over a descriptor open for writing that the caller checked and locked itself (shared).
    CDiskIOStream(int fd, const std::string& path, const IURI* uri, bool deleteOnClose);
    ~CDiskIOStream() override;

    int64_t getPosition() override;
    int64_t getSize() override;
    bool isClosed() override;
    // Never raises.
    void close() override;
    P<IURI> getURI() override;

    void readFully(void* buffer, int32_t count) override;
    int32_t read(void* buffer, int32_t count) override;
    int32_t readSome(void* buffer, int32_t count) override;
    // Moves by count without looking at the end.
    void skipFully(int32_t count) override;
    // Moves forward by count, cut to the bytes left.
    int32_t skip(int32_t count) override;
    int32_t skipSome(int32_t count) override;
    bool isEndOfStream() override;

    // Retries short writes; a failure raises and nothing reports the write as done.
    void write(const void* buffer, int32_t count) override;
    int32_t writeSome(const void* buffer, int32_t count) override;
    // Pushes the file's data to the device (fsync).
    void flush() override;

    P<IStreamMarker> createMarker() override;
    void reset(IStreamMarker* marker) override;
    // Past the end is allowed (a write there extends the file); before the start raises.
    void seek(int64_t position) override;
    void seekFromEnd(int64_t offset) override;
    void seekRelative(int64_t offset) override;

private:
    void checkOpen() const;
    [[noreturn]] void fail(int error) const;
    void seekTo(int64_t offset, int whence);
    void closeLocked();

    int m_fd = -1;
    P<IMutex> m_mutex;
    P<IURI> m_uri;
    std::string m_path;
    uint64_t m_openId = 0;
    pid_t m_pid = 0;
};

// The former name of the read-write disk stream.
using CDiskStream = CDiskIOStream;

// Read only: opened with creation 1 and no delete on close.
class CDiskInStream : public CObject,
                      public virtual ISeekableInStream,
                      public virtual IResetableInStream,
                      public virtual ISeekableStream,
                      public virtual IResetableStream {
public:
    CDiskInStream(const IURI& uri, int32_t shareMode);

    int64_t getPosition() override { return m_stream.getPosition(); }
    int64_t getSize() override { return m_stream.getSize(); }
    bool isClosed() override { return m_stream.isClosed(); }
    void close() override { m_stream.close(); }
    P<IURI> getURI() override { return m_stream.getURI(); }
    void readFully(void* buffer, int32_t count) override { m_stream.readFully(buffer, count); }
    int32_t read(void* buffer, int32_t count) override { return m_stream.read(buffer, count); }
    int32_t readSome(void* buffer, int32_t count) override { return m_stream.readSome(buffer, count); }
    void skipFully(int32_t count) override { m_stream.skipFully(count); }
    int32_t skip(int32_t count) override { return m_stream.skip(count); }
    int32_t skipSome(int32_t count) override { return m_stream.skipSome(count); }
    bool isEndOfStream() override { return m_stream.isEndOfStream(); }
    P<IStreamMarker> createMarker() override { return m_stream.createMarker(); }
    void reset(IStreamMarker* marker) override { m_stream.reset(marker); }
    void seek(int64_t position) override { m_stream.seek(position); }
    void seekFromEnd(int64_t offset) override { m_stream.seekFromEnd(offset); }
    void seekRelative(int64_t offset) override { m_stream.seekRelative(offset); }

private:
    CDiskIOStream m_stream;
};

// Write only.
class CDiskOutStream : public CObject,
                       public virtual ISeekableOutStream,
                       public virtual IResetableOutStream,
                       public virtual ISeekableStream,
                       public virtual IResetableStream {
public:
    CDiskOutStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose);

    int64_t getPosition() override { return m_stream.getPosition(); }
    int64_t getSize() override { return m_stream.getSize(); }
    bool isClosed() override { return m_stream.isClosed(); }
    void close() override { m_stream.close(); }
    P<IURI> getURI() override { return m_stream.getURI(); }
    void write(const void* buffer, int32_t count) override { m_stream.write(buffer, count); }
    int32_t writeSome(const void* buffer, int32_t count) override { return m_stream.writeSome(buffer, count); }
    void flush() override { m_stream.flush(); }
    P<IStreamMarker> createMarker() override { return m_stream.createMarker(); }
    void reset(IStreamMarker* marker) override { m_stream.reset(marker); }
    void seek(int64_t position) override { m_stream.seek(position); }
    void seekFromEnd(int64_t offset) override { m_stream.seekFromEnd(offset); }
    void seekRelative(int64_t offset) override { m_stream.seekRelative(offset); }

private:
    CDiskIOStream m_stream;
};

// Serves "file" URIs and URIs without a scheme; declines every other scheme with null.
class CDiskStreamFactory : public CStreamFactoryBase {
public:
    P<IInStream> tryOpenInStream(const IURI& uri, int32_t shareMode) override;
    P<IResetableInStream> tryOpenResetableInStream(const IURI& uri, int32_t shareMode) override;
    P<ISeekableInStream> tryOpenSeekableInStream(const IURI& uri, int32_t shareMode) override;
    P<IOutStream> tryOpenOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                   bool deleteOnClose) override;
    P<IResetableOutStream> tryOpenResetableOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                     bool deleteOnClose) override;
    P<ISeekableOutStream> tryOpenSeekableOutStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                   bool deleteOnClose) override;
    P<IIOStream> tryOpenIOStream(const IURI& uri, int32_t shareMode, int32_t creation, bool deleteOnClose) override;
    P<IResetableIOStream> tryOpenResetableIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                   bool deleteOnClose) override;
    P<ISeekableIOStream> tryOpenSeekableIOStream(const IURI& uri, int32_t shareMode, int32_t creation,
                                                 bool deleteOnClose) override;
};

// The file-system path of a URI the disk factory serves; false for any other URI.
bool diskPathFromURI(const IURI& uri, std::string& path);

// Writes all bytes, retrying short writes and interruptions; false with errno set on failure.
bool writeAll(int fd, const void* buffer, size_t count);

}  // namespace vesk::win32
