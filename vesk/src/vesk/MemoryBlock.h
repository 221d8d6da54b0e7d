// The resizable byte buffer of the foundation.
#pragma once

#include <cstdint>

#include "vesk/DataStream.h"
#include "vesk/Object.h"

namespace vesk {

// Sizes and capacities are signed 32-bit byte counts; serialised as an int32 size and the bytes.
class IMemoryBlock : public virtual IBase, public virtual ISerializable {
public:
    // A buffer of exactly that capacity (a pooled block never shrinks its buffer).
    virtual void setCapacity(int32_t capacity) = 0;
    // Never shrinks.
    virtual void reserve(int32_t n) = 0;
    virtual int32_t getCapacity() const = 0;
    // New bytes are not cleared.
    virtual void setSize(int32_t n) = 0;
    virtual int32_t getSize() const = 0;
    virtual void fill(uint8_t value) = 0;
    virtual const uint8_t* getData() const = 0;
    virtual uint8_t* getData() = 0;
    // The content becomes a copy of the bytes.
    virtual void assign(const void* data, int32_t length) = 0;
    // Different sizes: this size minus the other's; else -1, 0 or 1 by unsigned bytes.
    virtual int compare(const IMemoryBlock* other) const = 0;
    virtual bool startsWith(const IMemoryBlock* other) const = 0;
    virtual void erase(int32_t position, int32_t count) = 0;
    virtual void append(const IMemoryBlock* other) = 0;
    virtual void append(const void* data, int32_t length) = 0;
    // Makes sure the block owns its buffer before it writes to it.
    virtual void makeOwned() = 0;
};

// What both block kinds share: data pointer, capacity and size.
class CMemoryBlockBase : public CObject, public virtual IMemoryBlock {
public:
    void reserve(int32_t n) override;
    int32_t getCapacity() const override { return m_capacity; }
    void setSize(int32_t n) override;
    int32_t getSize() const override { return m_size; }
    void fill(uint8_t value) override;
    const uint8_t* getData() const override { return m_data; }
    uint8_t* getData() override { return m_data; }
    int compare(const IMemoryBlock* other) const override;
    bool startsWith(const IMemoryBlock* other) const override;
    void erase(int32_t position, int32_t count) override;
    void append(const IMemoryBlock* other) override;
    void append(const void* data, int32_t length) override;

    void serialize(IDataOutStream* out) override;
    bool deserialize(IDataInStream* in) override;

protected:
    CMemoryBlockBase() = default;
    CMemoryBlockBase(const CMemoryBlockBase&) = delete;
    CMemoryBlockBase& operator=(const CMemoryBlockBase&) = delete;

    uint8_t* m_data = nullptr;
    int32_t m_capacity = 0;
    int32_t m_size = 0;
};

// A block over a heap buffer of its own, or over a buffer borrowed from an owner object.
class CMemoryBlock : public CMemoryBlockBase {
public:
    CMemoryBlock() = default;
    // Exactly size bytes, copied from source when one is given (uncleared otherwise).
    explicit CMemoryBlock(int32_t size, const void* source = nullptr);
    // Wraps a buffer someone else owns; the owner is kept alive while the buffer is in use.
    CMemoryBlock(int32_t size, void* borrowed, IBase* owner);
    ~CMemoryBlock() override;

    // Growth is exact: a new buffer of n bytes, and the block owns it from then on.
    void setCapacity(int32_t n) override;
    void assign(const void* data, int32_t length) override;
    void makeOwned() override;

    bool ownsBuffer() const { return m_owned; }

private:
    P<IBase> m_owner;
    bool m_owned = true;
};

}  // namespace vesk
