/*
 * Hands picture bytes between two processes through sealed memory files, so that only a short
 * record of type, size and place goes into the stream. In one direction writeSharedPicture copies
 * into the next slot of a ring and readSharedPicture maps the sender's file and builds a picture
 * over the slot. In the other, CDecodedFrameWriter fills or lends slots of a file that
 * CDecodedFrameSlots made, and readDecodedPicture takes them over. Both keep a 32-bit word per
 * slot in the file's first page, 1 while the slot is in use and 0 when it is free. The side that
 * opens a peer's file needs allowSharedFramesFrom to have named that peer first.
 */
#include "kmf2/remote/SharedFrames.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <linux/futex.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "vesk/MemoryBlock.h"

namespace kmf2::common {

namespace {

// Being noreturn lets pictureAt end its switch here without a value to return.
[[noreturn]] void raise(const std::string& text) { throw CKMFError(vesk::String::fromStdString("shared frames: " + text)); }

// Zero means that no peer is allowed: mapSharedFrame and the CDecodedFrameWriter constructor then
// raise before they open a file.
std::atomic<pid_t> g_peer{0};

// One mapping of a peer's memory file, unmapped when the last block over it goes.
class CMapping : public vesk::CObject {
public:
    CMapping(uint8_t* base, int64_t length, uint32_t* flags, uint64_t inode)
        : m_base(base), m_length(length), m_flags(flags), m_inode(inode) {}
    ~CMapping() override {
        ::munmap(m_base, size_t(m_length));
        ::munmap(m_flags, size_t(CSharedFrameRing::kHeaderBytes));
    }
    uint8_t* base() const { return m_base; }
    int64_t length() const { return m_length; }
    uint32_t* flags() const { return m_flags; }
    uint64_t inode() const { return m_inode; }

private:
    uint8_t* m_base;
    int64_t m_length;
    // A second, writable mapping of the first page alone; m_base covers the whole file but is
    // read-only.
    uint32_t* m_flags;
    // Tells whether a cached mapping still belongs to the file the peer now names under the same
    // number.
    uint64_t m_inode;
};

// Wakes at most one waiter. The futex is not a private one, because the waiter sits in another
// process and meets this one only through the shared page.
void wake(uint32_t* word) { ::syscall(SYS_futex, word, FUTEX_WAKE, 1, nullptr, nullptr, 0); }

// One slot read by the receiver: its word is cleared (and the sender woken) when the slot's block goes.
class CSlotLease : public vesk::CObject {
public:
    CSlotLease(vesk::P<CMapping> mapping, int slot) : m_mapping(std::move(mapping)), m_slot(slot) {}
    ~CSlotLease() override {
        // The store comes before the wake: a sender woken first would still find 1 and go back to
        // sleep. Release order makes the reads of the picture end before the sender can see 0 and
        // overwrite the slot.
        __atomic_store_n(&m_mapping->flags()[m_slot], 0u, __ATOMIC_RELEASE);
        wake(&m_mapping->flags()[m_slot]);
    }

private:
    // Keeps the slot words mapped until the destructor has cleared its own, even when g_mappings
    // has dropped this file since.
    vesk::P<CMapping> m_mapping;
    int m_slot;
};

std::mutex g_mappingsLock;
// Keyed by the descriptor number in the peer, one mapping for each number; blocks hold further
// references to the same mapping.
std::map<int32_t, vesk::P<CMapping>> g_mappings;

// F_SEAL_SEAL closes the set, so that no write seal can be added later, which would refuse new
// writable mappings.
constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

// A memory file of length bytes that can neither shrink nor grow, mapped for writing.
struct SSealedFile {
    int fd;
    uint64_t inode;
    uint8_t* base;
};

// The caller owns both the descriptor and the mapping that come back; on failure neither is left
// behind. A new memory file reads as zeros, so every slot word starts out free.
SSealedFile makeSealedFile(const char* name, int64_t length) {
    const int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) raise(std::string("no memory file: ") + std::strerror(errno));
    struct stat info {};
    // Stays MAP_FAILED when one of the steps below fails, so that a single test covers them all.
    void* base = MAP_FAILED;
    // The length must be set before the seals go on, since F_SEAL_GROW would refuse it afterwards.
    if (::ftruncate(fd, length) == 0 && ::fcntl(fd, F_ADD_SEALS, kSeals) == 0 && ::fstat(fd, &info) == 0)
        base = ::mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED) {
        // Kept now because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        raise(std::string("the memory file cannot be made: ") + std::strerror(error));
    }
    return {fd, uint64_t(info.st_ino), static_cast<uint8_t*>(base)};
}

// The peer's memory file number fd, checked to be the sealed file of the inode it named; size gets its length.
int openPeerFile(pid_t peer, int32_t fd, uint64_t inode, int64_t* size) {
    // Opening this path reaches the file behind the peer's descriptor, so only a number has to be
    // sent: descriptor 7 of process 1234 is /proc/1234/fd/7.
    const std::string path = "/proc/" + std::to_string(peer) + "/fd/" + std::to_string(fd);
    // Writing is needed too: both sides that open a peer's file change its slot words through a
    // shared mapping.
    const int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (file < 0) raise("the peer's memory file " + std::to_string(fd) + " cannot be opened");
    struct stat info {};
    // Fails with -1 on a file that knows no seals; the test of the seals below refuses that as
    // well.
    const int seals = ::fcntl(file, F_GET_SEALS);
    // A descriptor number can be reused by the peer, so the inode decides whether this is still
    // the file that was meant.
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || uint64_t(info.st_ino) != inode) {
        ::close(file);
        raise("the peer's file " + std::to_string(fd) + " is not the one it named");
    }
    // A file that could shrink under the mapping would end this process on its next read.
    if (seals < 0 || (seals & kSeals) != kSeals) {
        ::close(file);
        raise("the peer's memory file is not sealed");
    }
    *size = int64_t(info.st_size);
    // The caller closes the descriptor. The size handed out stays true, as the seals just checked
    // fix the length.
    return file;
}

// Maps the file twice, whole for reading and the first page for writing. The descriptor is closed
// right after, since a mapping does not need it any more.
vesk::P<CMapping> openMapping(pid_t peer, int32_t fd, uint64_t inode) {
    int64_t size = 0;
    const int file = openPeerFile(peer, fd, inode, &size);
    // The pictures are only read here; only the slot words are written.
    void* base = size > CSharedFrameRing::kHeaderBytes
                     ? ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, file, 0)
                     : MAP_FAILED;
    // Tried only when the first mapping worked, so the test of flags below stands for both.
    void* flags = base == MAP_FAILED ? MAP_FAILED
                                     : ::mmap(nullptr, size_t(CSharedFrameRing::kHeaderBytes), PROT_READ | PROT_WRITE,
                                              MAP_SHARED, file, 0);
    ::close(file);
    if (flags == MAP_FAILED) {
        // No CMapping owns the first mapping yet, so it has to be undone by hand.
        if (base != MAP_FAILED) ::munmap(base, size_t(size));
        raise("the peer's memory file cannot be mapped");
    }
    return vesk::create<CMapping>(static_cast<uint8_t*>(base), size, static_cast<uint32_t*>(flags), inode);
}

// Where a picture in a slot lies and what it is, as both directions send it after the type code.
struct SPlace {
    int32_t type;
    double timestamp;
    int32_t width, height;
    bool bottomUp;
    // The number in the process that made the file: the sender's own for the ring, the program's
    // own, sent back by the slave, for decoded frames.
    int32_t fd;
    uint64_t inode;
    // Counted from the start of the file, header page included, so the first slot is at 4096.
    int64_t offset;
    int32_t size;
};

// The order of the fields must stay that of readPlace. The type code goes first, and readPlace
// expects its caller to have read it already.
void writePlace(vesk::IDataOutStream* out, IKMFPicture* picture, int32_t fd, uint64_t inode, int64_t offset,
                int32_t size) {
    out->writeInt(kSharedPictureCode);
    out->writeInt32(picture->getType());
    out->writeDouble(picture->getTimestamp());
    out->writeInt32(picture->getWidth());
    out->writeInt32(picture->getHeight());
    out->writeBool(picture->isBottomUp());
    out->writeInt32(fd);
    out->writeUInt64(inode);
    out->writeInt64(offset);
    out->writeInt32(size);
}

// Checks the numbers of the record against each other before a file is opened or a slot taken;
// whether the place is a real slot is left to mapSharedFrame and take.
SPlace readPlace(vesk::IDataInStream* in) {
    SPlace place{};
    place.type = in->readInt32();
    place.timestamp = in->readDouble();
    place.width = in->readInt32();
    place.height = in->readInt32();
    place.bottomUp = in->readBool();
    place.fd = in->readInt32();
    place.inode = in->readUInt64();
    place.offset = in->readInt64();
    place.size = in->readInt32();
    // The sides are bounded before the layout is computed from them.
    if (place.width < 1 || place.width > kMaxPictureSide || place.height < 1 || place.height > kMaxPictureSide)
        raise("picture size out of range");
    const int64_t layout = pictureLayoutSize(place.type, place.width, place.height);
    // Some room beyond the layout is allowed, but not more than the layout again: for a layout of
    // 1000 bytes, 1000 to 2000 pass while 999 and 2001 raise.
    if (layout < 1 || place.size < layout || place.size > 2 * layout) raise("picture data does not match its size");
    return place;
}

vesk::P<IKMFPicture> pictureAt(const SPlace& place, vesk::IMemoryBlock* block, vesk::IMemoryManager* memory) {
    const double t = place.timestamp;
    const int32_t w = place.width, h = place.height;
    const bool up = place.bottomUp;
    switch (place.type) {
        case kPictureRGB: return vesk::create<CRGBPicture>(memory, t, block, w, h, up);
        case kPictureYUY2: return vesk::create<CYUY2Picture>(memory, t, block, w, h, up);
        case kPictureNV12: return vesk::create<CNV12Picture>(memory, t, block, w, h, up);
        case kPictureYV12: return vesk::create<CYV12Picture>(memory, t, block, w, h, up);
        // On this way out the caller's block goes too, and with it the lease that frees the slot.
        default: raise("unknown picture type");
    }
}

// The slot number of offset in a file of slots equal slots after the header page, or -1.
int64_t slotAt(int64_t offset, int64_t slotBytes, int slots) {
    // With slots of 8192 bytes and 6 slots, offset 4096 is slot 0 and 12288 is slot 1; 12289 lies
    // inside slot 1 and 53248 would be slot 6, so both give -1.
    if (slotBytes < 1 || offset < CSharedFrameRing::kHeaderBytes) return -1;
    const int64_t slot = (offset - CSharedFrameRing::kHeaderBytes) / slotBytes;
    // The division rounds down, so multiplying back is what catches an offset that is not the
    // start of a slot.
    if (slot >= slots || offset != CSharedFrameRing::kHeaderBytes + slot * slotBytes) return -1;
    return slot;
}

// One slot of the program's decoded frames, handed out; freed when the block over it goes.
class CDecodedSlotLease : public vesk::CObject {
public:
    CDecodedSlotLease(vesk::P<CDecodedFrameSlots> slots, int slot) : m_slots(std::move(slots)), m_slot(slot) {}
    ~CDecodedSlotLease() override { m_slots->giveBack(m_slot); }

private:
    // Keeps the program's mapping alive as long as a picture lies over it, even when its other
    // holders have let go.
    vesk::P<CDecodedFrameSlots> m_slots;
    int m_slot;
};

}  // namespace

// Slots are rounded up to whole pages: 1 byte becomes 4096 and 4097 become 8192.
CSharedFrameRing::CSharedFrameRing(int64_t slotBytes, std::function<bool()> peerAlive)
    : m_slotBytes((slotBytes + 4095) / 4096 * 4096), m_peerAlive(std::move(peerAlive)) {
    const int64_t length = kHeaderBytes + m_slotBytes * kSlots;
    // Header and four slots together may take 2 GiB at most, which leaves room for 131071 pages in
    // each slot.
    if (slotBytes < 1 || length > (int64_t(1) << 31)) raise("slot size out of range");
    const SSealedFile file = makeSealedFile("kmf2-frames", length);
    m_fd = file.fd;
    m_inode = file.inode;
    m_base = file.base;
}

// Does not wait for slots still being read: the receiver has its own mapping, which keeps the
// file's memory.
CSharedFrameRing::~CSharedFrameRing() {
    ::munmap(m_base, size_t(kHeaderBytes + m_slotBytes * kSlots));
    ::close(m_fd);
}

// Gives slots strictly in turn, 0, 1, 2, 3 and 0 again, and waits for the one whose turn it is
// even if another is free. It takes no lock, so calls on one ring must not overlap.
int64_t CSharedFrameRing::nextSlot() {
    const int slot = m_next;
    m_next = (m_next + 1) % kSlots;
    uint32_t* word = reinterpret_cast<uint32_t*>(m_base) + slot;
    // The receiver reads each slot before the next ones: waiting for this one bounds the frames in flight.
    while (__atomic_load_n(word, __ATOMIC_ACQUIRE) != 0) {
        // The kernel sleeps only while the word is still 1, so a clearing just before the call is
        // not missed. The time limit exists to ask peerAlive now and then.
        const timespec step{0, 50 * 1000 * 1000};
        ::syscall(SYS_futex, word, FUTEX_WAIT, 1u, &step, nullptr, 0);
        // The word is read again first: a slot that was cleared before the peer ended can still be
        // used. Without a peerAlive function the wait has no end of its own.
        if (__atomic_load_n(word, __ATOMIC_ACQUIRE) != 0 && m_peerAlive && !m_peerAlive())
            raise("the receiving slave is gone");
    }
    // Set before the picture is copied in; the receiver learns of the slot only from the record
    // written after the copy.
    __atomic_store_n(word, 1u, __ATOMIC_RELEASE);
    return kHeaderBytes + m_slotBytes * slot;
}

void allowSharedFramesFrom(pid_t peer) { g_peer = peer; }
pid_t sharedFramesPeer() { return g_peer; }

vesk::P<vesk::IMemoryBlock> mapSharedFrame(int32_t fd, uint64_t inode, int64_t offset, int32_t size) {
    const pid_t peer = g_peer;
    if (peer <= 0) raise("no checked peer may hand pictures over");
    // Cheap tests that need no file; the exact range is checked once the length is known.
    if (fd < 0 || offset < 0 || size < 1) raise("bad slot");
    vesk::P<CMapping> mapping;
    {
        std::lock_guard lock(g_mappingsLock);
        auto it = g_mappings.find(fd);
        // The peer may have made a new file under a number it used before.
        if (it == g_mappings.end() || it->second->inode() != inode) {
            // Drops only the map's reference. Blocks over the old file keep its mapping until they
            // go.
            if (it != g_mappings.end()) g_mappings.erase(it);
            // Done under the lock, so that two threads asking for the same file do not both map
            // it. When it raises, nothing is stored under this number.
            mapping = openMapping(peer, fd, inode);
            g_mappings[fd] = mapping;
        } else {
            mapping = it->second;
        }
    }
    // Comparing size with what is left after offset avoids the sum of the two, which could
    // overflow for a huge offset.
    if (offset < CSharedFrameRing::kHeaderBytes || offset > mapping->length() || size > mapping->length() - offset)
        raise("the slot lies outside the file");
    // The slot size is not sent but follows from the length: a file of 36864 bytes gives (36864 -
    // 4096) / 4 = 8192.
    const int64_t slotBytes = (mapping->length() - CSharedFrameRing::kHeaderBytes) / CSharedFrameRing::kSlots;
    // The lower bound of 1 avoids a division by zero for a file with fewer than four bytes after
    // its header.
    const int64_t slot = (offset - CSharedFrameRing::kHeaderBytes) / std::max<int64_t>(slotBytes, 1);
    if (slot >= CSharedFrameRing::kSlots || offset != CSharedFrameRing::kHeaderBytes + slot * slotBytes ||
        size > slotBytes)
        raise("the range is not a slot");
    // Made only after the range has proved to be a slot, because its destructor writes that slot's
    // word.
    vesk::P<CSlotLease> lease = vesk::create<CSlotLease>(mapping, int(slot));
    return vesk::create<vesk::CMemoryBlock>(size, mapping->base() + offset, lease.get());
}

// Answers false before a slot is claimed or a byte written to out, so the caller can still send
// the picture another way.
bool writeSharedPicture(CSharedFrameRing& ring, IKMFPicture* picture, vesk::IDataOutStream* out) {
    auto* base = vesk::dynamicCast<CPictureBase>(picture);
    vesk::P<vesk::IMemoryBlock> data = base ? base->getData() : nullptr;
    if (!data || data->getSize() < 1 || data->getSize() > ring.slotBytes()) return false;
    // May wait for the receiver, and raises when it is gone.
    const int64_t offset = ring.nextSlot();
    std::memcpy(ring.at(offset), data->getData(), size_t(data->getSize()));
    writePlace(out, picture, ring.fd(), ring.inode(), offset, data->getSize());
    return true;
}

vesk::P<IKMFPicture> readSharedPicture(vesk::IDataInStream* in, vesk::IMemoryManager* memory) {
    const SPlace place = readPlace(in);
    // The block carries the lease, so the slot is given back to the sender when the last holder of
    // the picture's data lets go.
    vesk::P<vesk::IMemoryBlock> block = mapSharedFrame(place.fd, place.inode, place.offset, place.size);
    return pictureAt(place, block.get(), memory);
}

// ---- decoded frames

CDecodedFrameSlots::CDecodedFrameSlots(int64_t slotBytes, int slots)
    : m_slots(slots), m_slotBytes((slotBytes + 4095) / 4096 * 4096), m_taken(size_t(std::max(slots, 0)), false) {
    // The initialisers above run before the check below, which is why a negative count is taken as
    // 0 for the size of m_taken.
    m_length = CSharedFrameRing::kHeaderBytes + m_slotBytes * slots;
    // The header page has room for 4096 / 4 = 1024 slot words.
    if (slotBytes < 1 || slots < 1 || slots > CSharedFrameRing::kHeaderBytes / 4 || m_length > (int64_t(1) << 31))
        raise("slot size out of range");
    const SSealedFile file = makeSealedFile("kmf2-decoded", m_length);
    m_fd = file.fd;
    m_inode = file.inode;
    m_base = file.base;
}

CDecodedFrameSlots::~CDecodedFrameSlots() {
    ::munmap(m_base, size_t(m_length));
    ::close(m_fd);
}

vesk::P<vesk::IMemoryBlock> CDecodedFrameSlots::take(int32_t fd, uint64_t inode, int64_t offset, int32_t size) {
    // The slave only repeats the numbers it was given, so anything but our own file is refused.
    if (fd != m_fd || inode != m_inode) raise("the slave names a file that is not ours");
    const int64_t slot = slotAt(offset, m_slotBytes, m_slots);
    if (slot < 0 || size < 1 || size > m_slotBytes) raise("the range is not a slot");
    {
        std::lock_guard lock(m_lock);
        uint32_t* word = reinterpret_cast<uint32_t*>(m_base) + slot;
        // Two pictures over one slot would change each other.
        if (__atomic_load_n(word, __ATOMIC_ACQUIRE) != 1 || m_taken[size_t(slot)])
            raise("the slave names a slot it does not hold");
        // The shared word is 1 both before and after the hand-out, so this record, kept in our own
        // memory, is what tells the two apart.
        m_taken[size_t(slot)] = true;
    }
    vesk::P<CDecodedSlotLease> lease = vesk::create<CDecodedSlotLease>(vesk::P<CDecodedFrameSlots>::share(this), int(slot));
    return vesk::create<vesk::CMemoryBlock>(size, m_base + offset, lease.get());
}

int CDecodedFrameSlots::taken() {
    std::lock_guard lock(m_lock);
    return int(std::count(m_taken.begin(), m_taken.end(), true));
}

// Called by the lease of a block. Both marks change under the lock, so take cannot see one without
// the other. Nobody is woken, since the slave does not wait for slots but sends the picture
// another way.
void CDecodedFrameSlots::giveBack(int slot) {
    std::lock_guard lock(m_lock);
    m_taken[size_t(slot)] = false;
    __atomic_store_n(reinterpret_cast<uint32_t*>(m_base) + slot, 0u, __ATOMIC_RELEASE);
}

// The slave's mapping of the program's slots; blocks lent out of it keep it.
class CDecodedFrameMapping : public vesk::CObject {
public:
    // slots must be at least 1, which CDecodedFrameWriter checks before. A length of 53248 with 6
    // slots gives slots of 8192 bytes.
    CDecodedFrameMapping(uint8_t* base, int64_t length, int32_t slots)
        : m_base(base), m_length(length), m_slots(slots), m_slotBytes((length - CSharedFrameRing::kHeaderBytes) / slots),
          m_lent(size_t(slots)) {}
    ~CDecodedFrameMapping() override { ::munmap(m_base, size_t(m_length)); }

    int64_t slotBytes() const { return m_slotBytes; }
    int64_t offsetOf(int slot) const { return CSharedFrameRing::kHeaderBytes + m_slotBytes * slot; }
    int slotOf(int64_t offset) const { return int(slotAt(offset, m_slotBytes, m_slots)); }
    uint8_t* at(int64_t offset) const { return m_base + offset; }
    // Where p lies in the file, or -1 when it lies outside.
    int64_t offsetOfPointer(const uint8_t* p) const {
        // Compared as integers, because p may point into a different allocation altogether.
        const uintptr_t at = reinterpret_cast<uintptr_t>(p), base = reinterpret_cast<uintptr_t>(m_base);
        return at >= base && at < base + uintptr_t(m_length) ? int64_t(at - base) : -1;
    }
    uint32_t* word(int slot) const { return reinterpret_cast<uint32_t*>(m_base) + slot; }

    // Claims the next free slot (its word from 0 to 1); -1 when the program holds them all.
    int claim() {
        std::lock_guard lock(m_lock);
        // Starts behind the slot claimed last and goes round once: with 6 slots and m_next 4 the
        // order is 4, 5, 0, 1, 2, 3.
        for (int i = 0; i < m_slots; ++i) {
            const int slot = (m_next + i) % m_slots;
            uint32_t expected = 0;
            // Acquire order pairs with the release store that freed the slot, so the program's
            // reads are over before new bytes are written.
            if (!__atomic_compare_exchange_n(word(slot), &expected, 1u, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
                continue;
            m_next = (slot + 1) % m_slots;
            return slot;
        }
        return -1;
    }
    void free(int slot) {
        std::lock_guard lock(m_lock);
        m_lent[size_t(slot)] = {};
        __atomic_store_n(word(slot), 0u, __ATOMIC_RELEASE);
    }
    // A slot lent to a block: the ticket tells this lending from a later one of the same slot.
    uint64_t lendTo(int slot, vesk::CMemoryBlock* block) {
        std::lock_guard lock(m_lock);
        // Counting up first makes 1 the first ticket, so that 0 can mean "not lent". The block is
        // kept as a plain pointer: a counted one would close a cycle through its lease and spoil
        // the count placeOf tests.
        m_lent[size_t(slot)] = {++m_tickets, block};
        return m_tickets;
    }
    // The block's lending ended: the slot is free unless it was sent or lent again since.
    void giveBack(int slot, uint64_t ticket) {
        std::lock_guard lock(m_lock);
        // Say slot 2 was lent with ticket 5, sent, freed by the program and lent again with ticket
        // 6: the first block's lease comes late with 5 and must not free it.
        if (m_lent[size_t(slot)].ticket != ticket) return;
        m_lent[size_t(slot)] = {};
        __atomic_store_n(word(slot), 0u, __ATOMIC_RELEASE);
    }
    // The slot of block when this mapping lent it and it is not sent; -1 otherwise.
    int lentSlotOf(const vesk::IMemoryBlock* block, int64_t offset) {
        const int slot = slotOf(offset);
        std::lock_guard lock(m_lock);
        return slot >= 0 && m_lent[size_t(slot)].ticket != 0 && m_lent[size_t(slot)].block == block ? slot : -1;
    }
    int32_t refsOfLent(int slot) {
        std::lock_guard lock(m_lock);
        return m_lent[size_t(slot)].block ? m_lent[size_t(slot)].block->getRefCount() : 0;
    }
    // The lent slot is the program's now.
    void sent(int slot) {
        std::lock_guard lock(m_lock);
        // The word stays 1, as the program frees it now. Emptying the record makes the lease's
        // later giveBack do nothing.
        m_lent[size_t(slot)] = {};
    }

private:
    struct SLent {
        uint64_t ticket = 0;
        vesk::CMemoryBlock* block = nullptr;
    };
    uint8_t* m_base;
    int64_t m_length;
    int32_t m_slots;
    int64_t m_slotBytes;
    std::mutex m_lock;
    int m_next = 0;
    uint64_t m_tickets = 0;
    std::vector<SLent> m_lent;
};

namespace {

class CLentSlot : public vesk::CObject {
public:
    CLentSlot(vesk::P<CDecodedFrameMapping> map, int slot) : m_map(std::move(map)), m_slot(slot) {}
    // If making the block fails before setTicket, the ticket 0 matches the empty record, and the
    // claim is undone.
    ~CLentSlot() override { m_map->giveBack(m_slot, m_ticket); }
    void setTicket(uint64_t ticket) { m_ticket = ticket; }

private:
    vesk::P<CDecodedFrameMapping> m_map;
    int m_slot;
    uint64_t m_ticket = 0;
};

// The plain pointer lives only as long as keep, which adds one reference to the block.
vesk::IMemoryBlock* dataOf(IKMFPicture* picture, vesk::P<vesk::IMemoryBlock>* keep) {
    auto* base = vesk::dynamicCast<CPictureBase>(picture);
    *keep = base ? base->getData() : nullptr;
    return keep->get();
}

}  // namespace

CDecodedFrameWriter::CDecodedFrameWriter(int32_t fd, uint64_t inode, int32_t slots) : m_fd(fd), m_inode(inode) {
    const pid_t peer = g_peer;
    if (peer <= 0) raise("no checked peer may take pictures");
    if (slots < 1 || slots > CSharedFrameRing::kHeaderBytes / 4) raise("slot count out of range");
    int64_t length = 0;
    const int file = openPeerFile(peer, fd, inode, &length);
    // Also refuses a file shorter than its header, where the difference is negative.
    void* base = (length - CSharedFrameRing::kHeaderBytes) / slots >= 1
                     ? ::mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0)
                     : MAP_FAILED;
    ::close(file);
    if (base == MAP_FAILED) raise("the peer's memory file cannot be mapped");
    m_map = vesk::create<CDecodedFrameMapping>(static_cast<uint8_t*>(base), length, slots);
}

// Defined here because the header only declares CDecodedFrameMapping, and releasing it needs the
// whole type.
CDecodedFrameWriter::~CDecodedFrameWriter() = default;

int64_t CDecodedFrameWriter::slotBytes() const { return m_map->slotBytes(); }

// Sizes are tested before the claim, so a refused picture costs no slot. The slot then stays
// claimed until describe passes it on or release or dropUnsent frees it.
int64_t CDecodedFrameWriter::put(IKMFPicture* picture) {
    vesk::P<vesk::IMemoryBlock> keep;
    vesk::IMemoryBlock* data = dataOf(picture, &keep);
    if (!data || data->getSize() < 1 || data->getSize() > m_map->slotBytes()) return -1;
    const int slot = m_map->claim();
    if (slot < 0) return -1;
    const int64_t offset = m_map->offsetOf(slot);
    std::memcpy(m_map->at(offset), data->getData(), size_t(data->getSize()));
    return offset;
}

vesk::P<vesk::IMemoryBlock> CDecodedFrameWriter::lend(int32_t size) {
    if (size < 1 || size > m_map->slotBytes()) return nullptr;
    const int slot = m_map->claim();
    if (slot < 0) return nullptr;
    vesk::P<CLentSlot> lease = vesk::create<CLentSlot>(m_map, slot);
    vesk::P<vesk::CMemoryBlock> block =
        vesk::adopt(new vesk::CMemoryBlock(size, m_map->at(m_map->offsetOf(slot)), lease.get()));
    // Comes last because the ticket is recorded together with the block, which itself needs the
    // lease.
    lease->setTicket(m_map->lendTo(slot, block.get()));
    return block;
}

int64_t CDecodedFrameWriter::placeOf(IKMFPicture* picture) {
    auto* base = vesk::dynamicCast<CPictureBase>(picture);
    // Someone else holding the picture could still draw into it after it was sent.
    if (!base || base->getRefCount() != 1) return -1;
    vesk::P<vesk::IMemoryBlock> data = base->getData();
    if (!data || data->getSize() < 1) return -1;
    // A block that grew out of its slot lies elsewhere now.
    const int64_t offset = m_map->offsetOfPointer(data->getData());
    const int slot = m_map->lentSlotOf(data.get(), offset);
    // The picture's reference and ours.
    if (slot < 0 || data->getSize() > m_map->slotBytes() || m_map->refsOfLent(slot) != 2) return -1;
    return offset;
}

// An offset that is not the start of a slot, such as the -1 of put, is ignored.
void CDecodedFrameWriter::release(int64_t offset) {
    const int slot = m_map->slotOf(offset);
    if (slot >= 0) m_map->free(slot);
}

void CDecodedFrameWriter::dropUnsent(IKMFPicture* picture, int64_t offset) {
    vesk::P<vesk::IMemoryBlock> keep;
    vesk::IMemoryBlock* data = dataOf(picture, &keep);
    // Freeing a lent slot here would let the next claim write over a picture that still exists.
    if (data && m_map->lentSlotOf(data, offset) >= 0) return;
    release(offset);
}

// After this call the slot must no longer go to release or dropUnsent: the program may be reading
// it.
void CDecodedFrameWriter::describe(IKMFPicture* picture, int64_t offset, vesk::IDataOutStream* out) {
    vesk::P<vesk::IMemoryBlock> keep;
    vesk::IMemoryBlock* data = dataOf(picture, &keep);
    const int slot = data ? m_map->lentSlotOf(data, offset) : -1;
    if (slot >= 0) m_map->sent(slot);
    // A picture without data is written with size 0, which readPlace refuses.
    writePlace(out, picture, m_fd, m_inode, offset, data ? data->getSize() : 0);
}

vesk::P<IKMFPicture> readDecodedPicture(vesk::IDataInStream* in, vesk::IMemoryManager* memory,
                                        CDecodedFrameSlots* slots) {
    const SPlace place = readPlace(in);
    // take has marked the slot as handed out; if building the picture fails, the end of the block
    // undoes that.
    vesk::P<vesk::IMemoryBlock> block = slots->take(place.fd, place.inode, place.offset, place.size);
    return pictureAt(place, block.get(), memory);
}

}  // namespace kmf2::common
