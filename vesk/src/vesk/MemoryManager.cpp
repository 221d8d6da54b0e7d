#include "vesk/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vesk/Exception.h"
#include "vesk/String.h"

namespace vesk {

// ---- CCachedMemoryBlock

CCachedMemoryBlock::CCachedMemoryBlock(CMemoryManager* manager, int32_t size, int32_t sizeClass)
    : m_sizeClass(sizeClass), m_manager(P<CMemoryManager>::share(manager)) {
    int32_t capacity = int32_t(1) << (sizeClass + 1);
    m_data = new uint8_t[size_t(capacity)];
    m_capacity = capacity;
    m_size = size;
}

CCachedMemoryBlock::~CCachedMemoryBlock() { delete[] m_data; }

void CCachedMemoryBlock::setBuffer(uint8_t* data, int32_t capacity, int32_t sizeClass) {
    m_data = data;
    m_capacity = capacity;
    m_sizeClass = sizeClass;
}

void CCachedMemoryBlock::release() {
    if (atomicDecrement(&m_count)) return;
    if (m_manager) {
        m_manager->returnToPool(this);
        return;
    }
    __atomic_store_n(&m_count, kDeadCount, __ATOMIC_RELEASE);
    deleteThis();
}

void CCachedMemoryBlock::setCapacity(int32_t n) {
    if (n > m_capacity) {
        if (!m_manager) throw CInvalidObjectStateError(String(u"the block is not attached to a memory manager"), this);
        P<IMemoryBlock> fresh = m_manager->getBlock(n);
        CCachedMemoryBlock* other = dynamicCast<CCachedMemoryBlock>(fresh.get());
        if (!other) throw CCastError(fresh.get(), typeid(CCachedMemoryBlock));
        uint8_t* newData = other->m_data;
        int32_t newCapacity = other->m_capacity;
        int32_t newClass = other->m_sizeClass;
        if (m_size > 0) std::memcpy(newData, m_data, size_t(m_size));
        // The other block carries our old buffer back into the pool of our old class.
        other->setBuffer(m_data, m_capacity, m_sizeClass);
        other->m_size = m_size;
        setBuffer(newData, newCapacity, newClass);
    }
    if (n < m_size) m_size = std::max(n, 0);
}

void CCachedMemoryBlock::assign(const void* data, int32_t length) {
    if (length < 0) throw CInvalidArgError(String(u"negative length"), String(u"assign"), this);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    if (!(source >= m_data && source < m_data + m_capacity)) reserve(length);
    if (length > 0) std::memmove(m_data, source, size_t(length));
    setSize(length);
}

// ---- CMemoryManager

CMemoryManager::CMemoryManager(int32_t classCount, bool)
    : m_classCount(std::clamp(classCount, int32_t(0), kMaxClassCount)),
      m_classes(new SizeClass[size_t(std::max(m_classCount, int32_t(1)))]) {
    for (int32_t k = 0; k < m_classCount; ++k) m_classes[k].mutex = createMutex();
}

CMemoryManager::~CMemoryManager() {
    purge();
    delete[] m_classes;
}

int32_t CMemoryManager::sizeClassOf(int32_t size) {
    if (size <= 1) return 0;
    return 31 - __builtin_clz(uint32_t(size));
}

P<IMemoryBlock> CMemoryManager::getBlock(int32_t size) {
    if (size < 0) throw CInvalidArgError(String(u"negative size"), String(u"getBlock"), this);
    int32_t k = sizeClassOf(size);
    if (k >= m_classCount) return create<CMemoryBlock>(size);
    SizeClass& sizeClass = m_classes[k];
    {
        CMutexLock lock(sizeClass.mutex);
        if (CCachedMemoryBlock* block = sizeClass.head) {
            block->addRef();
            sizeClass.head = block->m_nextInPool;
            block->m_nextInPool = nullptr;
            block->m_size = size;
            block->m_manager = this;
            m_poolBytes.fetch_sub(uint64_t(1) << k);
            return adopt<IMemoryBlock>(block);
        }
    }
    return adopt<IMemoryBlock>(new CCachedMemoryBlock(this, size, k));
}

void CMemoryManager::returnToPool(CCachedMemoryBlock* block) {
    int32_t k = block->m_sizeClass;
    // Held until the end: dropping the block's reference may destroy this manager.
    P<CMemoryManager> keepAlive = std::move(block->m_manager);
    {
        CMutexLock lock(m_classes[k].mutex);
        block->m_nextInPool = m_classes[k].head;
        m_classes[k].head = block;
    }
    uint64_t total = m_poolBytes.fetch_add(uint64_t(1) << k) + (uint64_t(1) << k);
    if (total > m_limit) purge();
}

void CMemoryManager::purge() {
    for (int32_t k = 0; k < m_classCount; ++k) {
        CCachedMemoryBlock* list;
        {
            CMutexLock lock(m_classes[k].mutex);
            list = m_classes[k].head;
            m_classes[k].head = nullptr;
        }
        while (list) {
            CCachedMemoryBlock* next = list->m_nextInPool;
            m_poolBytes.fetch_sub(uint64_t(1) << k);
            list->deleteThis();
            list = next;
        }
    }
}

P<IMemoryManager> makeMemoryManager() { return create<CMemoryManager>(30); }

}  // namespace vesk
