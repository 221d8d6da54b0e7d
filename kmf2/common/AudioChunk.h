#pragma once
// One block of interleaved PCM samples with the time of its first sample. The layout (channels,
// bytes per sample) belongs to the source or format that hands the chunk out.
#include <cstdint>

#include "vesk/DataStream.h"
#include "vesk/MemoryManager.h"
#include "vesk/Object.h"

namespace kmf2::audio {

class IAudioChunk : public virtual vesk::IBase, public virtual vesk::ISerializable {
public:
    virtual double getTimestamp() = 0;
    virtual uint8_t* getSampleData() = 0;
    virtual int32_t getSampleSize() = 0;
    virtual vesk::P<vesk::IMemoryBlock> getData() = 0;
};

class CAudioChunk : public vesk::CObject, public virtual IAudioChunk {
public:
    CAudioChunk(double timestamp, vesk::IMemoryBlock* block);

    double getTimestamp() override { return m_timestamp; }
    uint8_t* getSampleData() override { return m_block ? m_block->getData() : nullptr; }
    int32_t getSampleSize() override { return m_block ? m_block->getSize() : 0; }
    vesk::P<vesk::IMemoryBlock> getData() override { return m_block; }

    void serialize(vesk::IDataOutStream* out) override;
    // The block reads itself; a failed read keeps the old time stamp and leaves the block empty.
    bool deserialize(vesk::IDataInStream* in) override;

private:
    double m_timestamp;
    vesk::P<vesk::IMemoryBlock> m_block;
};

// The pipe form of a chunk: whether one exists, then time, size and the raw bytes.
class CAudioChunkRemote : public vesk::CObject, public virtual IAudioChunk {
public:
    // The largest sample block read from a stream: over a minute of 8-channel 32-bit audio at 48 kHz.
    static constexpr int32_t kMaxSampleSize = 128 * 1024 * 1024;

    CAudioChunkRemote(vesk::IMemoryManager* memory, IAudioChunk* inner);

    double getTimestamp() override { return m_inner ? m_inner->getTimestamp() : 0.0; }
    uint8_t* getSampleData() override { return m_inner ? m_inner->getSampleData() : nullptr; }
    int32_t getSampleSize() override { return m_inner ? m_inner->getSampleSize() : 0; }
    vesk::P<vesk::IMemoryBlock> getData() override { return m_inner ? m_inner->getData() : nullptr; }
    vesk::P<IAudioChunk> getInner() const { return m_inner; }

    void serialize(vesk::IDataOutStream* out) override;
    // A size below 0 or above kMaxSampleSize, or more than the stream holds, raises CStreamError;
    // a failed read leaves the chunk without an inner chunk.
    bool deserialize(vesk::IDataInStream* in) override;

private:
    vesk::P<vesk::IMemoryManager> m_memory;
    vesk::P<IAudioChunk> m_inner;
};

}  // namespace kmf2::audio
