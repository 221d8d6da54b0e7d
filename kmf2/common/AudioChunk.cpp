/*
 * Carries timed sample blocks through data streams in two forms. CAudioChunk writes its time and
 * lets its memory block write itself, while CAudioChunkRemote puts a presence flag in front and
 * forwards to an inner chunk that it builds anew when reading. Both readers check the size before
 * they reserve memory for it, so a corrupt header cannot cause a huge allocation.
 */
#include "kmf2/common/AudioChunk.h"

#include "vesk/Exception.h"

namespace kmf2::audio {

CAudioChunk::CAudioChunk(double timestamp, vesk::IMemoryBlock* block)
    : m_timestamp(timestamp), m_block(vesk::P<vesk::IMemoryBlock>::share(block)) {}

void CAudioChunk::serialize(vesk::IDataOutStream* out) {
    out->writeDouble(m_timestamp);
    if (m_block) {
        m_block->serialize(out);
    } else {
        // A missing block is written as size 0, so it reads back as an empty block.
        out->writeInt32(0);
    }
}

bool CAudioChunk::deserialize(vesk::IDataInStream* in) {
    const double timestamp = in->readDouble();
    if (!m_block) m_block = vesk::create<vesk::CMemoryBlock>();
    // serialize() leaves this part to the block, so the block's own form has to be a 32-bit size
    // followed by the bytes.
    int32_t size = in->readInt32();
    if (size < 0 || size > CAudioChunkRemote::kMaxSampleSize)
        throw vesk::CStreamError(vesk::String(u"Invalid audio chunk size in the data stream."));
    in->checkLength(size);
    try {
        m_block->setSize(size);
        if (size > 0) in->readFully(m_block->getData(), size);
    } catch (...) {
        m_block->setSize(0);
        throw;
    }
    m_timestamp = timestamp;
    return true;
}

CAudioChunkRemote::CAudioChunkRemote(vesk::IMemoryManager* memory, IAudioChunk* inner)
    : m_memory(vesk::P<vesk::IMemoryManager>::share(memory)), m_inner(vesk::P<IAudioChunk>::share(inner)) {}

void CAudioChunkRemote::serialize(vesk::IDataOutStream* out) {
    out->writeBool(bool(m_inner));
    if (!m_inner) return;
    const int32_t size = m_inner->getSampleSize();
    out->writeDouble(m_inner->getTimestamp());
    out->writeInt32(size);
    if (size > 0) out->write(m_inner->getSampleData(), size);
}

bool CAudioChunkRemote::deserialize(vesk::IDataInStream* in) {
    m_inner.reset();
    if (!in->readBool()) return true;
    const double timestamp = in->readDouble();
    const int32_t size = in->readInt32();
    if (size < 0 || size > kMaxSampleSize)
        throw vesk::CStreamError(vesk::String(u"Invalid audio chunk size in the data stream."));
    in->checkLength(size);
    vesk::P<vesk::IMemoryBlock> block =
        m_memory ? m_memory->getBlock(size) : vesk::P<vesk::IMemoryBlock>(vesk::create<vesk::CMemoryBlock>(size));
    block->setSize(size);
    if (size > 0) in->readFully(block->getData(), size);
    // Set only after all bytes have arrived, so a half-read block never becomes visible.
    m_inner = vesk::create<CAudioChunk>(timestamp, block.get());
    return true;
}

}  // namespace kmf2::audio
