#include "vesk/MemoryStream.h"

#include <cstring>

#include "vesk/Exception.h"

namespace vesk {

CMemoryIOStream::CMemoryIOStream(const P<IMemoryBlock>& block, const IURI* uri)
    : m_mutex(createMutex()), m_block(block) {
    if (!m_block) m_block = create<CMemoryBlock>();
    if (uri) m_uri = uri->clone();
}

CMemoryIOStream::~CMemoryIOStream() = default;

void CMemoryIOStream::checkOpen() const {
    if (m_closed) throw CStreamClosedError();
}

void CMemoryIOStream::clear() {
    CMutexLock lock(m_mutex);
    m_block->setSize(0);
    m_position = 0;
}

int64_t CMemoryIOStream::getPosition() {
    CMutexLock lock(m_mutex);
    return m_position;
}

int64_t CMemoryIOStream::getSize() {
    CMutexLock lock(m_mutex);
    return m_block->getSize();
}

bool CMemoryIOStream::isClosed() {
    CMutexLock lock(m_mutex);
    return m_closed;
}

void CMemoryIOStream::close() {
    CMutexLock lock(m_mutex);
    m_closed = true;
}

P<IURI> CMemoryIOStream::getURI() { return m_uri; }

// Reads or, with a null buffer, skips up to count bytes.
int32_t CMemoryIOStream::take(void* buffer, int32_t count) {
    CMutexLock lock(m_mutex);
    checkOpen();
    if (count <= 0) return 0;
    int64_t size = m_block->getSize();
    if (m_position + count > size) count = int32_t(size - m_position);
    if (buffer && count > 0)
        std::memcpy(buffer, static_cast<const uint8_t*>(m_block->getData()) + m_position, size_t(count));
    m_position += count;
    return count;
}

int32_t CMemoryIOStream::read(void* buffer, int32_t count) {
    if (!buffer && count > 0) throw CInvalidArgError("buffer", "CMemoryIOStream::read", this);
    return take(buffer, count);
}

int32_t CMemoryIOStream::readSome(void* buffer, int32_t count) { return read(buffer, count); }

void CMemoryIOStream::readFully(void* buffer, int32_t count) {
    if (read(buffer, count) != count) throw CEndOfStreamError();
}

int32_t CMemoryIOStream::skip(int32_t count) { return take(nullptr, count); }

int32_t CMemoryIOStream::skipSome(int32_t count) { return skip(count); }

void CMemoryIOStream::skipFully(int32_t count) {
    if (skip(count) != count) throw CEndOfStreamError();
}

bool CMemoryIOStream::isEndOfStream() {
    CMutexLock lock(m_mutex);
    return m_position == m_block->getSize();
}

void CMemoryIOStream::write(const void* buffer, int32_t count) {
    CMutexLock lock(m_mutex);
    checkOpen();
    if (count <= 0) return;
    int64_t end = m_position + count;
    if (end > INT32_MAX) throw CStreamError("The memory stream cannot grow beyond 2 GiB.");
    // Growth doubles the data held, so appends stay amortised constant.
    if (end >= m_block->getCapacity()) {
        int64_t doubled = int64_t(m_block->getSize()) * 2;
        m_block->reserve(int32_t(doubled > INT32_MAX ? INT32_MAX : doubled));
    }
    m_block->reserve(int32_t(end));
    std::memcpy(static_cast<uint8_t*>(m_block->getData()) + m_position, buffer, size_t(count));
    m_position = end;
    if (m_position > m_block->getSize()) m_block->setSize(int32_t(m_position));
}

int32_t CMemoryIOStream::writeSome(const void* buffer, int32_t count) {
    write(buffer, count);
    return count;
}

void CMemoryIOStream::flush() {
    CMutexLock lock(m_mutex);
    checkOpen();
}

P<IStreamMarker> CMemoryIOStream::createMarker() {
    CMutexLock lock(m_mutex);
    checkOpen();
    return adopt<IStreamMarker>(new CMarker(m_position));
}

void CMemoryIOStream::reset(IStreamMarker* marker) {
    CMutexLock lock(m_mutex);
    checkOpen();
    IMarker* own = castTo<IMarker>(marker);
    if (!own) throw CInvalidArgError("marker", "CMemoryIOStream::reset", this);
    seek(own->getPosition());
}

void CMemoryIOStream::seek(int64_t position) {
    CMutexLock lock(m_mutex);
    checkOpen();
    if (position < 0 || position > m_block->getSize()) throw CInvalidArgError(String(), String());
    m_position = position;
}

void CMemoryIOStream::seekFromEnd(int64_t offset) { seek(getSize() + offset); }

void CMemoryIOStream::seekRelative(int64_t offset) { seek(getPosition() + offset); }

}  // namespace vesk
