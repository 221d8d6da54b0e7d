// The chunk container (chf) that language packs and other packed data are stored in.
//
// A container of nested, tagged chunks, read and edited in place through windows onto one root
// stream. Every chunk header is 4 identifier bytes and an 8-byte little-endian data size.
#pragma once

#include <cstdint>
#include <vector>

namespace vesk {
class IBase;
class IStreamBase;
class IInStream;
class IOutStream;
class IIOStream;
class ISeekableInStream;
class ISeekableIOStream;
class ISeekableOutStream;
}  // namespace vesk

namespace chf {

class IInterface {
public:
    virtual ~IInterface() = default;
};

class IStream : public virtual IInterface {
public:
    virtual void addRef() = 0;
    virtual void release() = 0;
    virtual int64_t getPosition() = 0;
    virtual int64_t getSize() = 0;
    virtual void seek(int64_t position) = 0;
    virtual void write(const void* buffer, int32_t n) = 0;
    virtual void read(void* buffer, int32_t n) = 0;
    virtual void insertSpace(int64_t length) = 0;
    virtual void removeSpace(int64_t length) = 0;
};

class IChunkSpaceListener : public virtual IInterface {
public:
    // Positions are absolute offsets in the root stream.
    virtual void spaceInserted(IChunkSpaceListener* sender, int64_t position, int64_t length) = 0;
    virtual void spaceRemoved(IChunkSpaceListener* sender, int64_t position, int64_t length) = 0;
};

class CChunkStream;

class IChunkHolder : public virtual IChunkSpaceListener {
public:
    virtual void addRef() = 0;
    virtual void release() = 0;
    virtual void removeChunk(CChunkStream* chunk) = 0;
};

// Four characters in reading order as the 32-bit value the file holds.
constexpr uint32_t makeChunkId(const char (&id)[5]) {
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
           uint32_t(uint8_t(id[3])) << 24;
}

class CChunkIterator;

class CChunkStream : public virtual IStream, public virtual IChunkSpaceListener {
public:
    CChunkStream(IChunkHolder* holder, IStream* root, int64_t start, int64_t size);
    CChunkStream(const CChunkStream&) = delete;
    CChunkStream& operator=(const CChunkStream&) = delete;

    void addRef() override;
    void release() override;
    int64_t getPosition() override { return m_position; }
    int64_t getSize() override { return m_size; }
    void seek(int64_t position) override { m_position = position; }
    void write(const void* buffer, int32_t n) override;
    // A read that would pass the chunk's end raises; nothing of the root beyond it is read.
    void read(void* buffer, int32_t n) override;
    void insertSpace(int64_t length) override;
    void removeSpace(int64_t length) override;

    void spaceInserted(IChunkSpaceListener* sender, int64_t position, int64_t length) override;
    void spaceRemoved(IChunkSpaceListener* sender, int64_t position, int64_t length) override;

    int64_t getStart() const { return m_start; }
    bool isRemoved() const { return m_removed; }
    // The bytes a read from the position can still get: bounded by the chunk's end and by the root's,
    // since a damaged header may claim more than the root holds.
    int64_t bytesAvailable();

protected:
    virtual ~CChunkStream();
    // The own range's part of a notification; the iterator adds its current chunk and children.
    void adjustOwnRange(bool inserted, int64_t position, int64_t length);
    void forwardToHolder(IChunkSpaceListener* sender, bool inserted, int64_t position, int64_t length);

    IChunkHolder* m_holder;
    IStream* m_root;
    int64_t m_start;
    int64_t m_size;
    int64_t m_position = 0;
    int64_t m_storedSize;
    int32_t m_refCount = 1;
    CChunkStream* m_next = nullptr;
    CChunkStream* m_previous = nullptr;
    bool m_removed = false;

    friend class CChunkIterator;
};

class CChunkIterator : public CChunkStream, public virtual IChunkHolder {
public:
    CChunkIterator(IChunkHolder* holder, IStream* root, int64_t start, int64_t size);

    void addRef() override { CChunkStream::addRef(); }
    void release() override { CChunkStream::release(); }
    void removeChunk(CChunkStream* chunk) override;
    void spaceInserted(IChunkSpaceListener* sender, int64_t position, int64_t length) override;
    void spaceRemoved(IChunkSpaceListener* sender, int64_t position, int64_t length) override;

    bool nextChunk();
    uint32_t getChunkId() const { return m_currentId; }
    int64_t getChunkSize() const { return m_currentSize; }
    void rewind();
    // Both give a new stream with one reference that the caller owns; they raise without a current chunk
    // and raise CFileCorruptedError for one whose stored size is negative or runs past this range.
    CChunkStream* openChunk();
    CChunkIterator* openChunkIterator();

protected:
    ~CChunkIterator() override;

private:
    void checkCurrentInRange() const;
    void notifyChildren(IChunkSpaceListener* sender, bool inserted, int64_t position, int64_t length);
    void adjustCurrent(bool inserted, int64_t position, int64_t length);
    void link(CChunkStream* child);

    CChunkStream* m_firstChild = nullptr;
    uint32_t m_currentId = 0;
    int64_t m_currentSize = 0;
    int64_t m_currentOffset = 0;
    bool m_hasCurrent = false;
};

class CChunkFile : public CChunkIterator {
public:
    CChunkFile(IStream* root, int64_t start, int64_t size, const char* fileId);
    const char* getFileId() const { return m_fileId; }

private:
    char m_fileId[9];
};

// The root's read position must be at the file header. The result holds one reference for the caller.
CChunkFile* openChunkFile(IStream* root);

// A byte stream that makes and removes room by moving the bytes behind the position.
class CBaseStream : public virtual IStream {
public:
    CBaseStream() = default;
    CBaseStream(const CBaseStream&) = delete;
    CBaseStream& operator=(const CBaseStream&) = delete;

    void addRef() override;
    void release() override;
    void insertSpace(int64_t length) override;
    void removeSpace(int64_t length) override;

    virtual void truncate(int64_t newSize) = 0;
    virtual void grow(int64_t newSize);
    // Whether truncate can shorten the stream; removeSpace refuses up front when it cannot.
    virtual bool canTruncate() const { return true; }

protected:
    virtual ~CBaseStream() = default;

private:
    static constexpr int32_t kCopyBufferSize = 65536;
    uint8_t* buffer();

    int32_t m_refCount = 1;
    std::vector<uint8_t> m_copyBuffer;
};

// The root stream over a file opened through the foundation's stream manager.
class CVeskFileStream : public CBaseStream {
public:
    // Raises the foundation's file-not-found error for a missing file.
    CVeskFileStream(const char16_t* path, int32_t mode);

    int64_t getPosition() override;
    int64_t getSize() override;
    void seek(int64_t position) override;
    void write(const void* buffer, int32_t n) override;
    void read(void* buffer, int32_t n) override;
    void truncate(int64_t newSize) override;
    void grow(int64_t newSize) override;
    bool canTruncate() const override { return false; }
    [[noreturn]] virtual void fail();

protected:
    ~CVeskFileStream() override;

private:
    // Reads go through a window of the file, so walking small fields costs no system call each.
    static constexpr int32_t kReadWindow = 65536;
    void seekStream(int64_t position);
    void forget() {
        m_windowLength = 0;
        m_size = -1;
    }

    vesk::IStreamBase* m_stream;
    int64_t m_position = 0;
    int64_t m_size = -1;  // -1 until asked after the last change
    std::vector<uint8_t> m_window;
    int64_t m_windowStart = 0;
    int64_t m_windowLength = 0;
    // The faces of the foundation stream, looked up once.
    vesk::IInStream* m_in = nullptr;
    vesk::IOutStream* m_out = nullptr;
    vesk::IIOStream* m_io = nullptr;
    vesk::ISeekableInStream* m_seekIn = nullptr;
    vesk::ISeekableIOStream* m_seekIO = nullptr;
    vesk::ISeekableOutStream* m_seekOut = nullptr;
};

// A root stream in memory; it grows and shrinks freely.
class CMemoryStream : public CBaseStream {
public:
    CMemoryStream() = default;
    explicit CMemoryStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    int64_t getPosition() override { return m_position; }
    int64_t getSize() override { return int64_t(m_bytes.size()); }
    void seek(int64_t position) override { m_position = position; }
    void write(const void* buffer, int32_t n) override;
    // A read past the end raises.
    void read(void* buffer, int32_t n) override;
    void truncate(int64_t newSize) override;

    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_position = 0;
};

// Holds one reference of a chunk object and releases it on scope exit.
template <class T>
class TRef {
public:
    explicit TRef(T* object = nullptr) : m_object(object) {}
    TRef(const TRef&) = delete;
    TRef& operator=(const TRef&) = delete;
    ~TRef() {
        if (m_object) m_object->release();
    }
    T* operator->() const { return m_object; }
    T* get() const { return m_object; }

private:
    T* m_object;
};

}  // namespace chf
