/*
 * Reads and edits files of nested chunks, where each chunk is a 12 byte header (4 byte id, 8 byte
 * size) followed by its data. openChunkFile reads the file header, nextChunk steps through the
 * headers of one level, and openChunk or openChunkIterator opens the data of the current chunk.
 * All these streams work on one root stream with absolute offsets, so they seek before they touch
 * it. When one of them inserts or removes space, the news goes up through its holders and down to
 * the other open chunks, which move or resize their ranges. A changed size reaches the header in
 * the file when the chunk's stream is destroyed.
 */
#include "chf/ChunkFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "vesk/Exception.h"
#include "vesk/Pathes.h"
#include "vesk/Stream.h"
#include "vesk/StreamManager.h"

namespace chf {

namespace {

constexpr int64_t kHeaderSize = 12;

// Little-endian, put together from the highest byte down: 05 01 followed by six zeros is 1 * 256 +
// 5 = 261. A set top bit gives a negative size, which nextChunk and checkCurrentInRange test for.
int64_t readInt64(IStream* stream) {
    uint8_t bytes[8];
    stream->read(bytes, 8);
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    return int64_t(value);
}

void writeInt64(IStream* stream, int64_t value) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(uint64_t(value) >> (8 * i));
    stream->write(bytes, 8);
}

uint32_t readUInt32(IStream* stream) {
    uint8_t bytes[4];
    stream->read(bytes, 4);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

// ---- CChunkStream

CChunkStream::CChunkStream(IChunkHolder* holder, IStream* root, int64_t start, int64_t size)
    : m_holder(holder), m_root(root), m_start(start), m_size(size), m_storedSize(size) {
    // The reference keeps the holder alive as long as a chunk of it is open, so the destructor can
    // still unlink itself there. The file itself has no holder.
    if (m_holder) m_holder->addRef();
    m_root->addRef();
}

CChunkStream::~CChunkStream() {
    // A destructor must not raise: a header that cannot be rewritten is left as it was.
    try {
        // An unchanged size causes no write, so closing a chunk that was just read leaves the file
        // alone. A removed chunk has no header any more, and writing would hit other data.
        if (m_size != m_storedSize && !m_removed) {
            // The size is the last field before the data, in a chunk header as in the file header:
            // for data at 28 it lies at 20.
            m_root->seek(m_start - 8);
            writeInt64(m_root, m_size);
            m_storedSize = m_size;
        }
    } catch (...) {
    }
    if (m_holder) {
        // Unlinked before the release, which may delete the holder.
        m_holder->removeChunk(this);
        m_holder->release();
    }
    m_root->release();
}

void CChunkStream::addRef() { ++m_refCount; }

void CChunkStream::release() {
    if (--m_refCount == 0) delete this;
}

void CChunkStream::read(void* buffer, int32_t n) {
    int64_t at = 0;
    // Compares n with what is left instead of adding it to the position, which could overflow. A
    // read that does not fit is refused whole and leaves the position as it was.
    if (n < 0 || m_position < 0 || m_position > m_size || n > m_size - m_position ||
        __builtin_add_overflow(m_start, m_position, &at))
        throw vesk::CEndOfStreamError();
    m_root->seek(at);
    m_root->read(buffer, n);
    m_position += n;
}

int64_t CChunkStream::bytesAvailable() {
    int64_t at = 0;
    if (m_position < 0 || m_position > m_size || __builtin_add_overflow(m_start, m_position, &at)) return 0;
    int64_t inRoot = m_root->getSize() - at;
    // The smaller of what the chunk claims and what the root holds: a chunk at 28 claiming 100
    // bytes in a root of 60 reports 32. A buffer of this size therefore stays within the real file
    // even if the header is damaged.
    return std::max<int64_t>(0, std::min(m_size - m_position, inRoot));
}

void CChunkStream::write(const void* buffer, int32_t n) {
    if (n < 0 || m_position < 0) throw vesk::CError();
    // A write past the end makes the chunk longer: size 10, position 8 and 5 bytes give grow = 3.
    // The space is inserted at the chunk's end, so whatever follows in the root moves back and is
    // not overwritten.
    if (m_position + n > m_size) {
        int64_t grow = m_position + n - m_size;
        int64_t at = m_start + m_size;
        m_root->seek(at);
        m_root->insertSpace(grow);
        // The holder is told directly, and this stream adds the growth to its own size below; the
        // holder leaves the sender out when it passes the news on.
        if (m_holder) m_holder->spaceInserted(this, at, grow);
        m_size += grow;
    }
    // insertSpace has moved the root's position, so a new seek is needed.
    m_root->seek(m_start + m_position);
    m_root->write(buffer, n);
    m_position += n;
}

void CChunkStream::insertSpace(int64_t length) {
    int64_t at = m_start + m_position;
    m_root->seek(at);
    m_root->insertSpace(length);
    spaceInserted(this, at, length);
}

void CChunkStream::removeSpace(int64_t length) {
    int64_t at = m_start + m_position;
    m_root->seek(at);
    m_root->removeSpace(length);
    spaceRemoved(this, at, length);
}

// Both ends count as inside. For start 100 and size 50, inserting 10 at 150 gives size 60, and
// inserting at 40 gives start 110. A following chunk is not confused with this one, because its 12
// byte header lies between the two data ranges.
void CChunkStream::adjustOwnRange(bool inserted, int64_t q, int64_t length) {
    if (inserted) {
        if (q >= m_start && q <= m_start + m_size) {
            m_size += length;
        } else if (q < m_start) {
            m_start += length;
        }
        return;
    }
    if (q >= m_start && q <= m_start + m_size) {
        m_size -= length;
    } else if (q + length <= m_start) {
        // The removed part ends at or before the data: 20 bytes removed at 60 move a start of 100
        // to 80.
        m_start -= length;
    } else if (q < m_start && q + length >= m_start + m_size) {
        // The removal took the header's end and all the data. The flag stops the destructor from
        // writing a size.
        m_removed = true;
    }
}

void CChunkStream::forwardToHolder(IChunkSpaceListener* sender, bool inserted, int64_t q, int64_t length) {
    // A null sender means that the news came from the holder itself. Sending it back up would have
    // the two call each other without end.
    if (!sender || !m_holder) return;
    if (inserted) {
        m_holder->spaceInserted(this, q, length);
    } else {
        m_holder->spaceRemoved(this, q, length);
    }
}

void CChunkStream::spaceInserted(IChunkSpaceListener* sender, int64_t q, int64_t length) {
    adjustOwnRange(true, q, length);
    forwardToHolder(sender, true, q, length);
}

void CChunkStream::spaceRemoved(IChunkSpaceListener* sender, int64_t q, int64_t length) {
    adjustOwnRange(false, q, length);
    forwardToHolder(sender, false, q, length);
}

// ---- CChunkIterator

CChunkIterator::CChunkIterator(IChunkHolder* holder, IStream* root, int64_t start, int64_t size)
    : CChunkStream(holder, root, start, size) {}

CChunkIterator::~CChunkIterator() = default;

void CChunkIterator::rewind() {
    seek(0);
    m_currentOffset = 0;
    m_currentId = 0;
    m_currentSize = 0;
    m_hasCurrent = false;
}

bool CChunkIterator::nextChunk() {
    // A size that is negative or runs past this range ends the walk after its chunk, so a damaged
    // header can neither walk backwards for ever nor overflow the offsets.
    bool pastRange = m_hasCurrent && (m_currentSize < 0 || m_currentSize > m_size - m_currentOffset - kHeaderSize);
    // The next header follows the current data: offset 0 with size 20 leads to 0 + 12 + 20 = 32.
    // Without a current chunk the offset itself is read, which serves the first call after a
    // rewind and the place where a chunk was just removed.
    int64_t p = m_hasCurrent ? (pastRange ? m_size : m_currentOffset + kHeaderSize + m_currentSize) : m_currentOffset;
    seek(p);
    int64_t headerEnd = 0, dataStart = 0;
    // Fewer than 12 bytes left is the normal end of the level and raises nothing. Calling again
    // gives false again.
    if (p < 0 || __builtin_add_overflow(p, kHeaderSize, &headerEnd) || headerEnd > m_size ||
        __builtin_add_overflow(m_start, headerEnd, &dataStart)) {
        m_currentOffset = p;
        m_currentId = 0;
        m_currentSize = 0;
        m_hasCurrent = false;
        return false;
    }
    m_currentOffset = p;
    m_currentId = readUInt32(this);
    m_currentSize = readInt64(this);
    // An open chunk may have changed its size while the header still holds the old one. The size
    // is taken from the open stream, or the next step would land in the middle of its data.
    for (CChunkStream* child = m_firstChild; child; child = child->m_next) {
        if (child->m_start == dataStart) {
            m_currentSize = child->getSize();
            break;
        }
    }
    m_hasCurrent = true;
    return true;
}

// The list holds plain pointers without references; a chunk takes itself out in its destructor.
void CChunkIterator::link(CChunkStream* child) {
    child->m_next = m_firstChild;
    child->m_previous = nullptr;
    if (m_firstChild) m_firstChild->m_previous = child;
    m_firstChild = child;
}

// Without a current chunk this raises CError. The size must fit behind the header: in a level of
// 100 bytes a chunk at offset 60 may hold at most 28.
void CChunkIterator::checkCurrentInRange() const {
    if (!m_hasCurrent) throw vesk::CError();
    // Writing into a chunk whose stored size is damaged would grow the file towards that size.
    if (m_currentSize < 0 || m_currentSize > m_size - m_currentOffset - kHeaderSize) throw vesk::CFileCorruptedError();
}

CChunkStream* CChunkIterator::openChunk() {
    checkCurrentInRange();
    // The range begins behind the header, so the reader of a chunk does not see its id or size.
    // The caller has to release the stream, and a changed size is stored at that point.
    auto* chunk = new CChunkStream(this, m_root, m_start + m_currentOffset + kHeaderSize, m_currentSize);
    link(chunk);
    return chunk;
}

CChunkIterator* CChunkIterator::openChunkIterator() {
    checkCurrentInRange();
    auto* chunk = new CChunkIterator(this, m_root, m_start + m_currentOffset + kHeaderSize, m_currentSize);
    link(chunk);
    return chunk;
}

void CChunkIterator::removeChunk(CChunkStream* chunk) {
    if (chunk->m_previous) {
        // A chunk with neither a predecessor nor the first place is not in the list, and the list
        // head then stays as it is.
        chunk->m_previous->m_next = chunk->m_next;
    } else if (m_firstChild == chunk) {
        m_firstChild = chunk->m_next;
    }
    if (chunk->m_next) chunk->m_next->m_previous = chunk->m_previous;
    chunk->m_next = chunk->m_previous = nullptr;
}

void CChunkIterator::adjustCurrent(bool inserted, int64_t q, int64_t length) {
    // The offset is relative to m_start, so a change before this level needs nothing here;
    // adjustOwnRange moves the start.
    if (q < m_start) return;
    int64_t delta = inserted ? length : -length;
    if (!m_hasCurrent) {
        // With no current chunk the offset is the place of the next header, which moves along when
        // the change lies at or before it.
        if (m_start + m_currentOffset >= q) m_currentOffset += delta;
        return;
    }
    int64_t h = m_start + m_currentOffset;
    bool inData = q >= h + kHeaderSize && q <= h + kHeaderSize + m_currentSize;
    if (inserted) {
        // Space inserted exactly at the header pushes the whole chunk back, so the walk stays on
        // the same chunk.
        if (q <= h) {
            m_currentOffset += length;
        } else if (inData) {
            m_currentSize += length;
        }
        return;
    }
    if (q < h) {
        m_currentOffset -= length;
    } else if (q == h) {
        // A removal that begins at the header takes the current chunk away. The offset stays, and
        // nextChunk reads there the chunk that has moved up.
        m_hasCurrent = false;
        m_currentId = 0;
        m_currentSize = 0;
    } else if (inData) {
        m_currentSize -= length;
    }
}

void CChunkIterator::notifyChildren(IChunkSpaceListener* sender, bool inserted, int64_t q, int64_t length) {
    for (CChunkStream* child = m_firstChild; child;) {
        CChunkStream* next = child->m_next;
        // The sender has its own range under control already. The others get a null sender, so
        // they adjust themselves and their children but do not report back here.
        if (static_cast<IChunkSpaceListener*>(child) != sender) {
            if (inserted) {
                child->spaceInserted(nullptr, q, length);
            } else {
                child->spaceRemoved(nullptr, q, length);
            }
        }
        child = next;
    }
}

void CChunkIterator::spaceInserted(IChunkSpaceListener* sender, int64_t q, int64_t length) {
    adjustCurrent(true, q, length);
    adjustOwnRange(true, q, length);
    notifyChildren(sender, true, q, length);
    forwardToHolder(sender, true, q, length);
}

void CChunkIterator::spaceRemoved(IChunkSpaceListener* sender, int64_t q, int64_t length) {
    // Must come before adjustOwnRange, because it compares with the old start. If 20 bytes are
    // removed at 80 before a start of 100, the new start is 80, and the change would then look as
    // if it lay inside this level.
    adjustCurrent(false, q, length);
    adjustOwnRange(false, q, length);
    notifyChildren(sender, false, q, length);
    forwardToHolder(sender, false, q, length);
}

// ---- CChunkFile

CChunkFile::CChunkFile(IStream* root, int64_t start, int64_t size, const char* fileId)
    : CChunkIterator(nullptr, root, start, size) {
    std::memcpy(m_fileId, fileId, 8);
    m_fileId[8] = 0;
}

// The root must stand at the file header, 8 bytes of id and 8 of size; with the header at 0 the
// body begins at 16. The size is taken as read, and the walk checks against the data later.
CChunkFile* openChunkFile(IStream* root) {
    char fileId[9] = {};
    root->read(fileId, 8);
    int64_t bodySize = readInt64(root);
    return new CChunkFile(root, root->getPosition(), bodySize, fileId);
}

// ---- CBaseStream

void CBaseStream::addRef() { ++m_refCount; }

void CBaseStream::release() {
    if (--m_refCount == 0) delete this;
}

uint8_t* CBaseStream::buffer() {
    // Allocated at the first move of data and then kept for later ones.
    if (m_copyBuffer.empty()) m_copyBuffer.resize(kCopyBufferSize);
    return m_copyBuffer.data();
}

void CBaseStream::grow(int64_t newSize) {
    int64_t keep = getPosition();
    seek(getSize());
    std::vector<uint8_t> zeros(static_cast<size_t>(newSize - getSize()));
    write(zeros.data(), int32_t(zeros.size()));
    seek(keep);
}

// Opens a gap at the position by moving the tail back. The gap is not cleared and the position is
// not restored, so callers seek before they write. At the end of the stream there is no tail and
// growing is all that happens.
void CBaseStream::insertSpace(int64_t length) {
    if (length == 0) return;
    if (length < 0) throw vesk::CError();
    int64_t p = getPosition();
    int64_t s = getSize();
    int64_t b = std::max(s - kCopyBufferSize, p);
    // The last block is written first, and its target must not begin beyond the end. With a buffer
    // of 4, size 10, position 2 and length 6, the block at 6 goes to 12, so the stream first grows
    // to 12 and the write brings it to 16.
    if (b + length > s) grow(b + length);
    uint8_t* copy = buffer();
    int64_t blockEnd = s;
    // Goes from the end to the front, because target and source can overlap and a forward copy
    // would overwrite bytes not yet moved.
    while (blockEnd > p) {
        int64_t blockStart = std::max(blockEnd - kCopyBufferSize, p);
        int32_t n = int32_t(blockEnd - blockStart);
        seek(blockStart);
        read(copy, n);
        seek(blockStart + length);
        write(copy, n);
        blockEnd = blockStart;
    }
}

void CBaseStream::removeSpace(int64_t length) {
    if (length == 0) return;
    int64_t p = getPosition();
    int64_t s = getSize();
    if (length < 0 || length > s - p) throw vesk::CError();
    // A stream that cannot shrink is refused before a byte moves, so the data stays whole.
    if (!canTruncate()) throw vesk::CError();
    uint8_t* copy = buffer();
    // Here the target lies before the source, so the copy runs forward. Size 10, position 2 and
    // length 3 move bytes 5 to 9 to 2 to 6, and the stream is then cut to 7.
    for (int64_t from = p + length; from < s;) {
        int32_t n = int32_t(std::min<int64_t>(kCopyBufferSize, s - from));
        seek(from);
        read(copy, n);
        seek(from - length);
        write(copy, n);
        from += n;
    }
    truncate(s - length);
}

// ---- CVeskFileStream

CVeskFileStream::CVeskFileStream(const char16_t* path, int32_t mode) : m_stream(nullptr) {
    vesk::P<vesk::IURI> uri = vesk::pathToURI(vesk::String(path));
    vesk::P<vesk::IStreamManager>& manager = vesk::getGlobal<vesk::IStreamManager>();
    vesk::P<vesk::IStreamBase> stream;
    if (mode == 1) {
        stream = manager->openSeekableInStream(*uri, 1);
    } else {
        stream = manager->openSeekableIOStream(*uri, 0, 1, false);
    }
    // Holds the one reference, which the destructor releases. The casts below are views of the
    // same object and can be null, so the methods test them before use.
    m_stream = stream.detach();
    m_in = vesk::dynamicCast<vesk::IInStream>(m_stream);
    m_out = vesk::dynamicCast<vesk::IOutStream>(m_stream);
    m_io = vesk::dynamicCast<vesk::IIOStream>(m_stream);
    m_seekIn = vesk::dynamicCast<vesk::ISeekableInStream>(m_stream);
    m_seekIO = vesk::dynamicCast<vesk::ISeekableIOStream>(m_stream);
    m_seekOut = vesk::dynamicCast<vesk::ISeekableOutStream>(m_stream);
}

CVeskFileStream::~CVeskFileStream() {
    if (m_stream) m_stream->release();
}

void CVeskFileStream::fail() { throw vesk::CError(); }

int64_t CVeskFileStream::getPosition() { return m_position; }

int64_t CVeskFileStream::getSize() {
    // A negative value means that the size has not been asked for yet.
    if (m_size < 0) m_size = m_stream->getSize();
    return m_size;
}

void CVeskFileStream::seek(int64_t position) {
    if (!m_seekIn && !m_seekIO && !m_seekOut) fail();
    // Just noted here. The real stream is moved by seekStream right before it is used, so reads
    // served from the window cost no seek.
    m_position = position;
}

void CVeskFileStream::seekStream(int64_t position) {
    if (m_seekIn) {
        m_seekIn->seek(position);
    } else if (m_seekIO) {
        m_seekIO->seek(position);
    } else if (m_seekOut) {
        m_seekOut->seek(position);
    } else {
        fail();
    }
}

void CVeskFileStream::write(const void* buffer, int32_t n) {
    if (!m_io && !m_out) fail();
    // The window and the kept size describe the file before this write, so they are dropped first.
    forget();
    seekStream(m_position);
    if (m_io) {
        m_io->write(buffer, n);
    } else {
        m_out->write(buffer, n);
    }
    m_position += n;
}

void CVeskFileStream::read(void* buffer, int32_t n) {
    if (!m_in) fail();
    if (n <= 0) return;
    const bool inWindow = m_position >= m_windowStart && m_position + n <= m_windowStart + m_windowLength;
    // Small reads, such as the 4 and 8 byte header fields, are served from a window that is filled
    // in one go. Larger ones go directly to the stream.
    if (!inWindow && n <= kReadWindow) {
        // Refill the window at the position; what the file does not hold stays out of it.
        m_window.resize(kReadWindow);
        seekStream(m_position);
        // Limited to what the file holds, and 0 when the position lies past the end. If this is
        // less than n, the test below fails and the direct read deals with it.
        int64_t length = std::min<int64_t>(kReadWindow, std::max<int64_t>(0, getSize() - m_position));
        m_in->readFully(m_window.data(), int32_t(length));
        m_windowStart = m_position;
        m_windowLength = length;
    }
    if (m_position >= m_windowStart && m_position + n <= m_windowStart + m_windowLength) {
        std::memcpy(buffer, m_window.data() + (m_position - m_windowStart), size_t(n));
    } else {
        // Larger than the window, or past the end: the foundation stream reads, or raises its error.
        seekStream(m_position);
        m_in->readFully(buffer, n);
    }
    m_position += n;
}

void CVeskFileStream::grow(int64_t newSize) {
    int64_t keep = getPosition();
    int64_t add = newSize - getSize();
    // The zeros go out in a single write whose length is an int32_t, so a larger growth is refused
    // before anything is written.
    if (add < 0 || add >= (int64_t(1) << 32) || add > INT32_MAX) fail();
    seek(getSize());
    std::vector<uint8_t> zeros(static_cast<size_t>(add));
    write(zeros.data(), int32_t(add));
    if (getSize() != newSize) fail();
    seek(keep);
}

// Shortening is not supported here; removeSpace asks canTruncate first and raises before it moves
// data.
void CVeskFileStream::truncate(int64_t) { fail(); }

// ---- CMemoryStream

void CMemoryStream::write(const void* buffer, int32_t n) {
    if (n < 0 || m_position < 0) throw vesk::CError();
    size_t end = size_t(m_position) + size_t(n);
    // Writing past the end fills the gap with zeros: size 10, position 12 and 3 bytes give size 15
    // with bytes 10 and 11 zero.
    if (end > m_bytes.size()) m_bytes.resize(end);
    if (n > 0) std::memcpy(m_bytes.data() + m_position, buffer, size_t(n));
    m_position = int64_t(end);
}

void CMemoryStream::read(void* buffer, int32_t n) {
    // A read that the bytes cannot satisfy in full copies nothing and keeps the position.
    if (n < 0 || m_position < 0 || m_position > getSize() || n > getSize() - m_position)
        throw vesk::CEndOfStreamError();
    if (n > 0) std::memcpy(buffer, m_bytes.data() + m_position, size_t(n));
    m_position += n;
}

void CMemoryStream::truncate(int64_t newSize) { m_bytes.resize(size_t(newSize)); }

}  // namespace chf
