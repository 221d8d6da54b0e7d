#include "kmf2/remote/SharedFrames.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <linux/futex.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "vesk/MemoryBlock.h"

namespace kmf2::common {

namespace {

[[noreturn]] void raise(const std::string& text) { throw CKMFError(vesk::String::fromStdString("shared frames: " + text)); }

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
    uint32_t* m_flags;
    uint64_t m_inode;
};

void wake(uint32_t* word) { ::syscall(SYS_futex, word, FUTEX_WAKE, 1, nullptr, nullptr, 0); }

// One slot read by the receiver: its word is cleared (and the sender woken) when the slot's block goes.
class CSlotLease : public vesk::CObject {
public:
    CSlotLease(vesk::P<CMapping> mapping, int slot) : m_mapping(std::move(mapping)), m_slot(slot) {}
    ~CSlotLease() override {
        __atomic_store_n(&m_mapping->flags()[m_slot], 0u, __ATOMIC_RELEASE);
        wake(&m_mapping->flags()[m_slot]);
    }

private:
    vesk::P<CMapping> m_mapping;
    int m_slot;
};

std::mutex g_mappingsLock;
std::map<int32_t, vesk::P<CMapping>> g_mappings;

constexpr int kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL;

vesk::P<CMapping> openMapping(pid_t peer, int32_t fd, uint64_t inode) {
    const std::string path = "/proc/" + std::to_string(peer) + "/fd/" + std::to_string(fd);
    const int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (file < 0) raise("the peer's memory file " + std::to_string(fd) + " cannot be opened");
    struct stat info {};
    const int seals = ::fcntl(file, F_GET_SEALS);
    if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || uint64_t(info.st_ino) != inode) {
        ::close(file);
        raise("the peer's file " + std::to_string(fd) + " is not the one it named");
    }
    // A file that could shrink under the mapping would end this process on its next read.
    if (seals < 0 || (seals & kSeals) != kSeals) {
        ::close(file);
        raise("the peer's memory file is not sealed");
    }
    // The pictures are only read here; only the slot words are written.
    void* base = info.st_size > CSharedFrameRing::kHeaderBytes
                     ? ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_SHARED, file, 0)
                     : MAP_FAILED;
    void* flags = base == MAP_FAILED ? MAP_FAILED
                                     : ::mmap(nullptr, size_t(CSharedFrameRing::kHeaderBytes), PROT_READ | PROT_WRITE,
                                              MAP_SHARED, file, 0);
    ::close(file);
    if (flags == MAP_FAILED) {
        if (base != MAP_FAILED) ::munmap(base, size_t(info.st_size));
        raise("the peer's memory file cannot be mapped");
    }
    return vesk::create<CMapping>(static_cast<uint8_t*>(base), int64_t(info.st_size), static_cast<uint32_t*>(flags),
                                  inode);
}

}  // namespace

CSharedFrameRing::CSharedFrameRing(int64_t slotBytes, std::function<bool()> peerAlive)
    : m_slotBytes((slotBytes + 4095) / 4096 * 4096), m_peerAlive(std::move(peerAlive)) {
    const int64_t length = kHeaderBytes + m_slotBytes * kSlots;
    if (slotBytes < 1 || length > (int64_t(1) << 31)) raise("slot size out of range");
    m_fd = ::memfd_create("kmf2-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (m_fd < 0) raise("no memory file");
    struct stat info {};
    void* base = MAP_FAILED;
    if (::ftruncate(m_fd, length) == 0 && ::fcntl(m_fd, F_ADD_SEALS, kSeals) == 0 && ::fstat(m_fd, &info) == 0)
        base = ::mmap(nullptr, size_t(length), PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (base == MAP_FAILED) {
        ::close(m_fd);
        raise("the memory file cannot be made");
    }
    m_base = static_cast<uint8_t*>(base);
    m_inode = uint64_t(info.st_ino);
}

CSharedFrameRing::~CSharedFrameRing() {
    ::munmap(m_base, size_t(kHeaderBytes + m_slotBytes * kSlots));
    ::close(m_fd);
}

int64_t CSharedFrameRing::nextSlot() {
    const int slot = m_next;
    m_next = (m_next + 1) % kSlots;
    uint32_t* word = reinterpret_cast<uint32_t*>(m_base) + slot;
    // The receiver reads each slot before the next ones: waiting for this one bounds the frames in flight.
    while (__atomic_load_n(word, __ATOMIC_ACQUIRE) != 0) {
        const timespec step{0, 50 * 1000 * 1000};
        ::syscall(SYS_futex, word, FUTEX_WAIT, 1u, &step, nullptr, 0);
        if (__atomic_load_n(word, __ATOMIC_ACQUIRE) != 0 && m_peerAlive && !m_peerAlive())
            raise("the receiving slave is gone");
    }
    __atomic_store_n(word, 1u, __ATOMIC_RELEASE);
    return kHeaderBytes + m_slotBytes * slot;
}

void allowSharedFramesFrom(pid_t peer) { g_peer = peer; }
pid_t sharedFramesPeer() { return g_peer; }

vesk::P<vesk::IMemoryBlock> mapSharedFrame(int32_t fd, uint64_t inode, int64_t offset, int32_t size) {
    const pid_t peer = g_peer;
    if (peer <= 0) raise("no checked peer may hand pictures over");
    if (fd < 0 || offset < 0 || size < 1) raise("bad slot");
    vesk::P<CMapping> mapping;
    {
        std::lock_guard lock(g_mappingsLock);
        auto it = g_mappings.find(fd);
        // The peer may have made a new file under a number it used before.
        if (it == g_mappings.end() || it->second->inode() != inode) {
            if (it != g_mappings.end()) g_mappings.erase(it);
            mapping = openMapping(peer, fd, inode);
            g_mappings[fd] = mapping;
        } else {
            mapping = it->second;
        }
    }
    if (offset < CSharedFrameRing::kHeaderBytes || offset > mapping->length() || size > mapping->length() - offset)
        raise("the slot lies outside the file");
    const int64_t slotBytes = (mapping->length() - CSharedFrameRing::kHeaderBytes) / CSharedFrameRing::kSlots;
    const int64_t slot = (offset - CSharedFrameRing::kHeaderBytes) / std::max<int64_t>(slotBytes, 1);
    if (slot >= CSharedFrameRing::kSlots || offset != CSharedFrameRing::kHeaderBytes + slot * slotBytes ||
        size > slotBytes)
        raise("the range is not a slot");
    vesk::P<CSlotLease> lease = vesk::create<CSlotLease>(mapping, int(slot));
    return vesk::create<vesk::CMemoryBlock>(size, mapping->base() + offset, lease.get());
}

bool writeSharedPicture(CSharedFrameRing& ring, IKMFPicture* picture, vesk::IDataOutStream* out) {
    auto* base = vesk::dynamicCast<CPictureBase>(picture);
    vesk::P<vesk::IMemoryBlock> data = base ? base->getData() : nullptr;
    if (!data || data->getSize() < 1 || data->getSize() > ring.slotBytes()) return false;
    const int64_t offset = ring.nextSlot();
    std::memcpy(ring.at(offset), data->getData(), size_t(data->getSize()));
    out->writeInt(kSharedPictureCode);
    out->writeInt32(picture->getType());
    out->writeDouble(picture->getTimestamp());
    out->writeInt32(picture->getWidth());
    out->writeInt32(picture->getHeight());
    out->writeBool(picture->isBottomUp());
    out->writeInt32(ring.fd());
    out->writeUInt64(ring.inode());
    out->writeInt64(offset);
    out->writeInt32(data->getSize());
    return true;
}

vesk::P<IKMFPicture> readSharedPicture(vesk::IDataInStream* in, vesk::IMemoryManager* memory) {
    const int32_t type = in->readInt32();
    const double timestamp = in->readDouble();
    const int32_t width = in->readInt32(), height = in->readInt32();
    const bool bottomUp = in->readBool();
    const int32_t fd = in->readInt32();
    const uint64_t inode = in->readUInt64();
    const int64_t offset = in->readInt64();
    const int32_t size = in->readInt32();
    if (width < 1 || width > kMaxPictureSide || height < 1 || height > kMaxPictureSide) raise("picture size out of range");
    const int64_t layout = pictureLayoutSize(type, width, height);
    if (layout < 1 || size < layout || size > 2 * layout) raise("picture data does not match its size");
    vesk::P<vesk::IMemoryBlock> block = mapSharedFrame(fd, inode, offset, size);
    switch (type) {
        case kPictureRGB: return vesk::create<CRGBPicture>(memory, timestamp, block.get(), width, height, bottomUp);
        case kPictureYUY2: return vesk::create<CYUY2Picture>(memory, timestamp, block.get(), width, height, bottomUp);
        case kPictureNV12: return vesk::create<CNV12Picture>(memory, timestamp, block.get(), width, height, bottomUp);
        case kPictureYV12: return vesk::create<CYV12Picture>(memory, timestamp, block.get(), width, height, bottomUp);
        default: raise("unknown picture type");
    }
}

}  // namespace kmf2::common
