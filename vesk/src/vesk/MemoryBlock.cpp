#include "vesk/MemoryBlock.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "vesk/Exception.h"
#include "vesk/String.h"

namespace vesk {

namespace {
// Large blocks read from a stream grow as their bytes arrive, so a corrupt size cannot make us
// allocate far more than the stream really delivers.
constexpr int32_t kReadChunk = 64 * 1024;

[[noreturn]] void refuseArgument(const char* what, const char* method, IBase* object) {
    throw CInvalidArgError(String::copyFromLatin1(what, -1), String::copyFromLatin1(method, -1), object);
}

bool isInside(const uint8_t* p, const uint8_t* begin, int32_t capacity) {
    return begin && p >= begin && p < begin + capacity;
}
}  // namespace

// ---- CMemoryBlockBase

void CMemoryBlockBase::reserve(int32_t n) {
    if (m_capacity < n) setCapacity(n);
}

void CMemoryBlockBase::setSize(int32_t n) {
    if (n < 0) refuseArgument("negative size", "setSize", this);
    reserve(n);
    m_size = n;
}

void CMemoryBlockBase::fill(uint8_t value) {
    makeOwned();
    if (m_size > 0) std::memset(m_data, value, size_t(m_size));
}

int CMemoryBlockBase::compare(const IMemoryBlock* other) const {
    int32_t otherSize = other ? other->getSize() : 0;
    if (m_size != otherSize) return m_size - otherSize;
    if (m_size == 0) return 0;
    int r = std::memcmp(m_data, other->getData(), size_t(m_size));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool CMemoryBlockBase::startsWith(const IMemoryBlock* other) const {
    int32_t otherSize = other ? other->getSize() : 0;
    if (m_size < otherSize) return false;
    return otherSize == 0 || std::memcmp(m_data, other->getData(), size_t(otherSize)) == 0;
}

void CMemoryBlockBase::erase(int32_t position, int32_t count) {
    if (position < 0 || position > m_size) refuseArgument("position outside the block", "erase", this);
    if (count < 0) refuseArgument("negative count", "erase", this);
    makeOwned();
    count = std::min(count, m_size - position);
    int32_t tail = m_size - position - count;
    if (tail > 0) std::memmove(m_data + position, m_data + position + count, size_t(tail));
    m_size -= count;
}

void CMemoryBlockBase::append(const IMemoryBlock* other) {
    if (!other) return;
    append(other->getData(), other->getSize());
}

void CMemoryBlockBase::append(const void* data, int32_t length) {
    if (length < 0) refuseArgument("negative length", "append", this);
    if (length == 0) return;
    int32_t oldSize = m_size;
    if (int64_t(oldSize) + length > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
    const uint8_t* source = static_cast<const uint8_t*>(data);
    // Appending our own bytes: the buffer may move when it grows.
    bool own = isInside(source, m_data, m_capacity);
    ptrdiff_t offset = own ? source - m_data : 0;
    setSize(oldSize + length);
    if (own) source = m_data + offset;
    std::memmove(m_data + oldSize, source, size_t(length));
}

void CMemoryBlockBase::serialize(IDataOutStream* out) {
    out->writeInt32(m_size);
    if (m_size > 0) out->write(m_data, m_size);
}

bool CMemoryBlockBase::deserialize(IDataInStream* in) {
    int32_t n = in->readInt32();
    if (n < 0) throw CParseError(String(u"Invalid memory block size in the data stream."));
    try {
        if (n <= m_capacity) {
            setSize(n);
            if (n > 0) in->readFully(m_data, n);
            return true;
        }
        // Grow with the bytes that really arrive; a short stream ends in CEndOfStreamError.
        int32_t done = 0;
        setSize(0);
        while (done < n) {
            int32_t chunk = std::min(n - done, std::max(kReadChunk, done));
            setSize(done + chunk);
            in->readFully(m_data + done, chunk);
            done += chunk;
        }
    } catch (...) {
        m_size = 0;
        throw;
    }
    return true;
}

// ---- CMemoryBlock

CMemoryBlock::CMemoryBlock(int32_t size, const void* source) {
    if (size < 0) refuseArgument("negative size", "CMemoryBlock", nullptr);
    if (size > 0) {
        m_data = new uint8_t[size_t(size)];
        if (source) std::memcpy(m_data, source, size_t(size));
    }
    m_capacity = size;
    m_size = size;
}

CMemoryBlock::CMemoryBlock(int32_t size, void* borrowed, IBase* owner)
    : m_owner(P<IBase>::share(owner)), m_owned(false) {
    if (size < 0) refuseArgument("negative size", "CMemoryBlock", nullptr);
    m_data = static_cast<uint8_t*>(borrowed);
    m_capacity = size;
    m_size = size;
}

CMemoryBlock::~CMemoryBlock() {
    if (m_owned) delete[] m_data;
}

void CMemoryBlock::setCapacity(int32_t n) {
    if (n < 0) n = 0;
    if (m_owned && n == m_capacity) return;
    // Allocate first, so a failure leaves the block as it was.
    uint8_t* buffer = n > 0 ? new uint8_t[size_t(n)] : nullptr;
    int32_t keep = std::min(m_size, n);
    if (keep > 0) std::memcpy(buffer, m_data, size_t(keep));
    if (m_owned) delete[] m_data;
    m_data = buffer;
    m_capacity = n;
    m_size = keep;
    m_owned = true;
    m_owner.reset();
}

void CMemoryBlock::assign(const void* data, int32_t length) {
    if (length < 0) refuseArgument("negative length", "assign", this);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    if (isInside(source, m_data, m_capacity)) {
        // Our own bytes: the buffer is large enough already, so it does not move.
        m_size = length;
        std::memmove(m_data, source, size_t(length));
        return;
    }
    setSize(length);
    if (length > 0) std::memcpy(m_data, source, size_t(length));
}

void CMemoryBlock::makeOwned() {
    if (!m_owned) setCapacity(m_capacity);
}

}  // namespace vesk
