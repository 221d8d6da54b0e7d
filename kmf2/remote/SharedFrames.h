#pragma once
// Pictures for a slave's format handed over in shared memory: the program copies each picture into the next
// slot of a sealed memory file and sends only where it lies; the slave maps that file of its checked peer.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "kmf2/common/Picture.h"

namespace kmf2::common {

// The carrier's type code of a picture that lies in a shared slot.
constexpr int32_t kSharedPictureCode = 64;

// A ring of a few equal slots in one memory file that can neither shrink nor grow. The file's first page
// holds a word per slot: the sender sets it, the receiver clears it when it no longer reads the slot.
class CSharedFrameRing {
public:
    static constexpr int kSlots = 4;
    static constexpr int64_t kHeaderBytes = 4096;
    // Raises CKMFError when the memory file cannot be made. While a slot is still read, the sender waits,
    // asking peerAlive every 50 ms; a peer that is gone ends the wait with CKMFError.
    CSharedFrameRing(int64_t slotBytes, std::function<bool()> peerAlive);
    ~CSharedFrameRing();
    CSharedFrameRing(const CSharedFrameRing&) = delete;
    CSharedFrameRing& operator=(const CSharedFrameRing&) = delete;

    int64_t slotBytes() const { return m_slotBytes; }
    int fd() const { return m_fd; }
    uint64_t inode() const { return m_inode; }
    // The next free slot's offset in the file, marked as read; the ring goes round.
    int64_t nextSlot();
    uint8_t* at(int64_t offset) { return m_base + offset; }

private:
    int m_fd = -1;
    uint64_t m_inode = 0;
    int64_t m_slotBytes;
    uint8_t* m_base = nullptr;
    int m_next = 0;
    std::function<bool()> m_peerAlive;
};

// The slave side: only the process whose pipe this slave checked may hand pictures over (0: none).
void allowSharedFramesFrom(pid_t peer);
pid_t sharedFramesPeer();

// A read-only block of size bytes at offset in the peer's memory file number fd, whose inode must be the
// one the sender named; releasing the block frees its slot. Raises CKMFError for an unchecked peer, another
// file, an unsealed file or a range that is not a slot. The mapping stays while a block over it lives,
// whatever the peer does.
vesk::P<vesk::IMemoryBlock> mapSharedFrame(int32_t fd, uint64_t inode, int64_t offset, int32_t size);

// Writes the picture through the ring: false when it does not fit a slot (the caller sends it whole).
bool writeSharedPicture(CSharedFrameRing& ring, IKMFPicture* picture, vesk::IDataOutStream* out);
// Reads what writeSharedPicture wrote after the type code.
vesk::P<IKMFPicture> readSharedPicture(vesk::IDataInStream* in, vesk::IMemoryManager* memory);

// Decoded pictures go the other way: the program makes the memory file and keeps it mapped, the slave of a
// source maps it for writing and copies each picture into a free slot, and only where it lies crosses the
// pipe. The program never waits for a slot: a slave that finds none free sends the picture whole. A slot's
// word is 1 from the slave's claim until the program lets go of the picture over it.
class CDecodedFrameSlots : public vesk::CObject {
public:
    static constexpr int kSlots = 6;
    // Raises CKMFError when the memory file cannot be made.
    CDecodedFrameSlots(int64_t slotBytes, int slots = kSlots);
    ~CDecodedFrameSlots() override;

    int fd() const { return m_fd; }
    uint64_t inode() const { return m_inode; }
    int slots() const { return m_slots; }
    int64_t slotBytes() const { return m_slotBytes; }
    // The slot's bytes as a block that frees the slot when it goes. Raises CKMFError for another file, a range
    // that is not a slot, or a slot the slave has not claimed or that is already handed out.
    vesk::P<vesk::IMemoryBlock> take(int32_t fd, uint64_t inode, int64_t offset, int32_t size);
    // How many slots are handed out now.
    int taken();
    void giveBack(int slot);

private:
    int m_fd = -1;
    uint64_t m_inode = 0;
    int m_slots;
    int64_t m_slotBytes;
    int64_t m_length = 0;
    uint8_t* m_base = nullptr;
    std::mutex m_lock;
    std::vector<bool> m_taken;
};

class CDecodedFrameMapping;

// The slave's side: the checked peer's memory file of decoded frames, mapped for writing.
class CDecodedFrameWriter {
public:
    // Raises CKMFError for an unchecked peer, another file, an unsealed one or slots that do not fit it.
    CDecodedFrameWriter(int32_t fd, uint64_t inode, int32_t slots);
    ~CDecodedFrameWriter();
    CDecodedFrameWriter(const CDecodedFrameWriter&) = delete;
    CDecodedFrameWriter& operator=(const CDecodedFrameWriter&) = delete;

    int64_t slotBytes() const;
    // Copies the picture into a free slot and answers its offset; -1 when none is free or it does not fit.
    int64_t put(IKMFPicture* picture);
    // A free slot as a block of size bytes for a picture to be made in, so that sending it copies nothing;
    // null when none is free or size does not fit. The slot is free again when the block goes unsent, also
    // after this writer is gone.
    vesk::P<vesk::IMemoryBlock> lend(int32_t size);
    // The offset of the picture's data when it is a block this writer lent and did not send, held only by the
    // picture, which only the caller holds; -1 otherwise (a picture someone else keeps could change under it
    // once the program lets the slot go).
    int64_t placeOf(IKMFPicture* picture);
    // Frees a slot whose picture was never sent.
    void release(int64_t offset);
    // The picture at offset will not be sent: a slot it was copied into is free again; a lent one frees
    // itself when its block goes.
    void dropUnsent(IKMFPicture* picture, int64_t offset);
    // Writes, after the carrier's type code, where the picture put at offset lies; a lent slot is the
    // program's to free from then on.
    void describe(IKMFPicture* picture, int64_t offset, vesk::IDataOutStream* out);

private:
    int32_t m_fd;
    uint64_t m_inode;
    vesk::P<CDecodedFrameMapping> m_map;
};

// Reads what CDecodedFrameWriter::describe wrote, over the program's own slots.
vesk::P<IKMFPicture> readDecodedPicture(vesk::IDataInStream* in, vesk::IMemoryManager* memory,
                                        CDecodedFrameSlots* slots);

}  // namespace kmf2::common
