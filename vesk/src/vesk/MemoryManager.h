// The pool that hands out power-of-two memory blocks per size class.
#pragma once

#include <atomic>
#include <cstdint>

#include "vesk/MemoryBlock.h"
#include "vesk/Mutex.h"
#include "vesk/Object.h"

namespace vesk {

class CMemoryManager;

class IMemoryManager : public virtual IBase {
public:
    // A block of that size.
    virtual P<IMemoryBlock> getBlock(int32_t size) = 0;
    // Frees every pooled block.
    virtual void purge() = 0;
    // The sum of 2^class over all pooled blocks.
    virtual uint64_t getCachedBytes() = 0;
};

// A block whose capacity is 2^(class + 1); its last release puts it back into its manager's pool.
class CCachedMemoryBlock : public CMemoryBlockBase {
public:
    CCachedMemoryBlock(CMemoryManager* manager, int32_t size, int32_t sizeClass);
    ~CCachedMemoryBlock() override;

    // Replaces the buffer fields without copying or freeing anything.
    virtual void setBuffer(uint8_t* data, int32_t capacity, int32_t sizeClass);

    void release() override;

    // Grows by exchanging the buffer for a pooled one of a higher class; never shrinks the buffer.
    void setCapacity(int32_t n) override;
    void assign(const void* data, int32_t length) override;
    void makeOwned() override {}

    int32_t getSizeClass() const { return m_sizeClass; }

private:
    friend class CMemoryManager;

    int32_t m_sizeClass;
    // Null while the block lies in the pool, so pooled blocks do not keep the manager alive.
    P<CMemoryManager> m_manager;
    CCachedMemoryBlock* m_nextInPool = nullptr;
};

class CMemoryManager : public CObject, public virtual IMemoryManager {
public:
    // The largest class served from the pool; its blocks hold 2^30 bytes.
    static constexpr int32_t kMaxClassCount = 30;

    // Sizes whose class is not below classCount come as plain blocks outside the pool. The second
    // argument is accepted for callers that pass it; every class is locked either way.
    explicit CMemoryManager(int32_t classCount, bool locked = true);
    ~CMemoryManager() override;

    P<IMemoryBlock> getBlock(int32_t size) override;
    void purge() override;
    uint64_t getCachedBytes() override { return m_poolBytes.load(); }

    int32_t getClassCount() const { return m_classCount; }
    // The position of the highest set bit: 2^k to 2^(k+1) - 1 have class k.
    static int32_t sizeClassOf(int32_t size);

private:
    friend class CCachedMemoryBlock;

    struct SizeClass {
        P<IMutex> mutex;
        CCachedMemoryBlock* head = nullptr;
    };

    void returnToPool(CCachedMemoryBlock* block);

    int32_t m_classCount;
    SizeClass* m_classes;
    std::atomic<uint64_t> m_poolBytes{0};
    uint64_t m_limit = 0xFFFFFFFFu;
};

// A new manager with 30 size classes.
P<IMemoryManager> makeMemoryManager();

}  // namespace vesk
