// Pictures handed to a format's slave through shared slots: the frames arrive as written, the receiver takes
// only its checked peer's sealed slots, and a slave that dies ends the sender's wait.
#include <filesystem>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <thread>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/slave/Encapsulated.h"
#include "kmf2/remote/PictureRemote.h"
#include "kmf2/remote/SharedFrames.h"
#include "kmf2/test/support.h"
#include "vesk/MemoryBlock.h"
#include "../../vesk/test/test_support.h"

// A home of the program's own: the program's private temporary folder is made there.
static const std::string& kTestHome = vesk::test::programTestHome("/tmp/kmf2_SharedFrames_test.XXXXXX");

using namespace kmf2;
using namespace kmf2::common;

namespace {

const vesk::String kTestModule(u"kmf2_test_slave");

struct SFolder {
    std::string path;
    SFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kmf2_shared_XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~SFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

vesk::P<IKMFPicture> picture(vesk::IMemoryManager* memory, int i, int32_t w, int32_t h, std::string* record) {
    std::vector<uint8_t> data(size_t(pictureLayoutSize(kPictureYV12, w, h)));
    for (size_t k = 0; k < data.size(); ++k) data[k] = uint8_t(k * 7 + i * 31);
    vesk::P<vesk::IMemoryBlock> block = vesk::adopt(new vesk::CMemoryBlock(int32_t(data.size()), data.data()));
    const double time = i * 0.04;
    const int32_t header[4] = {kPictureYV12, w, h, int32_t(data.size())};
    *record += 'P';
    record->append(reinterpret_cast<const char*>(&time), 8);
    record->append(reinterpret_cast<const char*>(header), 16);
    record->append(data.begin(), data.end());
    return vesk::create<CYV12Picture>(memory, time, block.get(), w, h, false);
}

vesk::P<CEncapsulatedFormat> openFormat(audio::CKMFContextAudio* context, const std::string& file) {
    SFormatParams params;
    params.nSampleRate = 48000;
    params.nChannels = 2;
    vesk::P<CEncapsulatedFormat> format = vesk::create<CEncapsulatedFormat>(
        context, kTestModule, vesk::uriFromPath(vesk::String::fromStdString(file)).get(), 24, &params);
    format->open();
    return format;
}

// Stops the format's slave, which then holds its slots, and sends it the signal then a moment later.
std::thread stopThen(CEncapsulatedFormat* format, int then) {
    const pid_t pid = pid_t(format->getSlaveHandler()->getProcess()->getProcessId());
    EXPECT_EQ(::kill(pid, SIGSTOP), 0);
    return std::thread([pid, then] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(pid, then);
    });
}

bool mapsFrames(uint32_t pid) {
    return readFile("/proc/" + std::to_string(pid) + "/maps").find("memfd:kmf2-frames") != std::string::npos;
}

}  // namespace

TEST(SharedFrames, ManyMoreFramesThanSlotsArriveAsWritten) {
    SFolder folder;
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    const std::string out = folder.path + "/out.rec";
    std::string expected = "OPEN";
    {
        vesk::P<CEncapsulatedFormat> format = openFormat(context.get(), out);
        vesk::P<vesk::IMemoryManager> memory = context->getMemoryManager();
        format->writeFrame(picture(memory.get(), 0, 64, 48, &expected));
        // A slave that falls behind (here stopped for a moment) must not see its slots written over.
        std::thread wake = stopThen(format.get(), SIGCONT);
        // The pictures grow once: the ring is made again for the larger slots.
        for (int i = 1; i < 40; ++i) format->writeFrame(picture(memory.get(), i, i < 20 ? 64 : 320, i < 20 ? 48 : 240, &expected));
        wake.join();
        EXPECT_TRUE(mapsFrames(format->getSlaveHandler()->getProcess()->getProcessId())) << "the slave reads shared slots";
    }
    EXPECT_EQ(readFile(out), expected + "DONE");
}

TEST(SharedFrames, ASlaveThatDiesEndsTheWaitForASlot) {
    SFolder folder;
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<CEncapsulatedFormat> format = openFormat(context.get(), folder.path + "/out.rec");
    vesk::P<vesk::IMemoryManager> memory = context->getMemoryManager();
    std::string ignored;
    format->writeFrame(picture(memory.get(), 0, 64, 48, &ignored));
    // Stopped, the slave holds its slots; the sender waits for one until the slave is gone.
    std::thread killer = stopThen(format.get(), SIGKILL);
    bool failed = false;
    try {
        for (int i = 1; i < 4 * CSharedFrameRing::kSlots; ++i) format->writeFrame(picture(memory.get(), i, 64, 48, &ignored));
    } catch (const vesk::CException&) {
        failed = true;
    }
    killer.join();
    EXPECT_TRUE(failed) << "writing to a dead slave reports it";
    EXPECT_THROW(format->close(), vesk::CException);
}

TEST(SharedFrames, TheReceiverTakesOnlyItsPeersSealedSlots) {
    CSharedFrameRing ring(1000, [] { return true; });
    const int64_t slot = ring.nextSlot();
    std::memcpy(ring.at(slot), "frame", 5);
    // A memory file of the same size that can still shrink.
    const int loose = ::memfd_create("loose", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    ASSERT_GE(loose, 0);
    ASSERT_EQ(::ftruncate(loose, CSharedFrameRing::kHeaderBytes + ring.slotBytes() * CSharedFrameRing::kSlots), 0);
    struct stat looseInfo {};
    ::fstat(loose, &looseInfo);
    struct Case {
        const char* name;
        pid_t peer;
        int32_t fd;
        uint64_t inode;
        int64_t offset;
        int32_t size;
    } refused[] = {
        {"no checked peer", 0, ring.fd(), ring.inode(), slot, 5},
        {"another process", ::getppid(), ring.fd(), ring.inode(), slot, 5},
        {"another file's inode", ::getpid(), ring.fd(), ring.inode() + 1, slot, 5},
        {"an unsealed file", ::getpid(), loose, uint64_t(looseInfo.st_ino), slot, 5},
        {"the slot words", ::getpid(), ring.fd(), ring.inode(), 0, 5},
        {"between slots", ::getpid(), ring.fd(), ring.inode(), slot + 8, 5},
        {"past its slot", ::getpid(), ring.fd(), ring.inode(), slot, int32_t(ring.slotBytes() + 1)},
        {"past the file", ::getpid(), ring.fd(), ring.inode(), CSharedFrameRing::kHeaderBytes + ring.slotBytes() * 4, 5},
    };
    for (const Case& c : refused) {
        allowSharedFramesFrom(c.peer);
        EXPECT_THROW(mapSharedFrame(c.fd, c.inode, c.offset, c.size), CKMFError) << c.name;
    }
    allowSharedFramesFrom(::getpid());
    vesk::P<vesk::IMemoryBlock> block = mapSharedFrame(ring.fd(), ring.inode(), slot, 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block->getData()), 5), "frame");
    // The slot is free again once the receiver lets its block go: the ring comes round to it without waiting.
    block.reset();
    for (int i = 1; i < CSharedFrameRing::kSlots; ++i) mapSharedFrame(ring.fd(), ring.inode(), ring.nextSlot(), 5);
    EXPECT_EQ(ring.nextSlot(), slot);
    allowSharedFramesFrom(0);
    ::close(loose);
}

TEST(SharedFrames, AReceivedPictureOutlivesItsSender) {
    allowSharedFramesFrom(::getpid());
    vesk::P<vesk::IMemoryBlock> block;
    {
        CSharedFrameRing ring(64, [] { return true; });
        const int64_t slot = ring.nextSlot();
        std::memset(ring.at(slot), 0x5a, 64);
        block = mapSharedFrame(ring.fd(), ring.inode(), slot, 64);
    }
    // The sender's ring is gone (as when the program ends); the mapping still reads.
    EXPECT_EQ(block->getData()[63], 0x5a);
    allowSharedFramesFrom(0);
}

// Decoded pictures: the slave writes into the program's slots and names them; the program takes only slots of
// its own file that the slave holds, each once, and a picture over a slot outlives the slots' owner.
TEST(SharedFrames, TheProgramTakesOnlyTheSlotsTheSlaveFilled) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<vesk::IMemoryManager> memory = context->getMemoryManager();
    vesk::P<CDecodedFrameSlots> slots = vesk::create<CDecodedFrameSlots>(pictureLayoutSize(kPictureYV12, 64, 48));
    allowSharedFramesFrom(0);
    EXPECT_THROW(CDecodedFrameWriter(slots->fd(), slots->inode(), slots->slots()), CKMFError) << "no checked peer";
    allowSharedFramesFrom(::getpid());
    EXPECT_THROW(CDecodedFrameWriter(slots->fd(), slots->inode() + 1, slots->slots()), CKMFError) << "another inode";
    EXPECT_THROW(CDecodedFrameWriter(slots->fd(), slots->inode(), 0), CKMFError) << "no slots";
    EXPECT_THROW(CDecodedFrameWriter(slots->fd(), slots->inode(), 2000), CKMFError) << "more slots than words";
    CDecodedFrameWriter writer(slots->fd(), slots->inode(), slots->slots());

    std::string ignored;
    vesk::P<IKMFPicture> first = picture(memory.get(), 1, 64, 48, &ignored);
    const int64_t offset = writer.put(first.get());
    ASSERT_GE(offset, CSharedFrameRing::kHeaderBytes);
    const int32_t size = int32_t(pictureLayoutSize(kPictureYV12, 64, 48));
    struct Case {
        const char* name;
        int32_t fd;
        uint64_t inode;
        int64_t offset;
        int32_t size;
    } refused[] = {
        {"another file", slots->fd() + 100, slots->inode(), offset, size},
        {"another inode", slots->fd(), slots->inode() + 1, offset, size},
        {"the slot words", slots->fd(), slots->inode(), 0, size},
        {"between slots", slots->fd(), slots->inode(), offset + 8, size},
        {"past its slot", slots->fd(), slots->inode(), offset, int32_t(slots->slotBytes() + 1)},
        {"a slot the slave does not hold", slots->fd(), slots->inode(), offset + slots->slotBytes(), size},
        {"past the last slot", slots->fd(), slots->inode(),
         CSharedFrameRing::kHeaderBytes + slots->slotBytes() * slots->slots(), size},
    };
    for (const Case& c : refused) EXPECT_THROW(slots->take(c.fd, c.inode, c.offset, c.size), CKMFError) << c.name;

    // The carrier's form, read back over the program's slots.
    test::SMemoryOut out;
    writer.describe(first.get(), offset, out.out.get());
    vesk::P<vesk::IDataInStream> in = test::readerOver(out.bytes());
    ASSERT_EQ(in->readInt(), kSharedPictureCode);
    vesk::P<IKMFPicture> got = readDecodedPicture(in.get(), memory.get(), slots.get());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->getType(), kPictureYV12);
    EXPECT_EQ(got->getWidth(), 64);
    EXPECT_DOUBLE_EQ(got->getTimestamp(), 0.04);
    vesk::P<vesk::IMemoryBlock> a = vesk::castTo<CPictureBase>(first)->getData();
    vesk::P<vesk::IMemoryBlock> b = vesk::castTo<CPictureBase>(got)->getData();
    ASSERT_EQ(a->getSize(), b->getSize());
    EXPECT_EQ(std::memcmp(a->getData(), b->getData(), size_t(a->getSize())), 0);
    EXPECT_THROW(slots->take(slots->fd(), slots->inode(), offset, size), CKMFError) << "one slot, two pictures";
    EXPECT_EQ(slots->taken(), 1);

    // The slave never waits: with every slot held it answers -1 and the picture crosses the pipe.
    std::vector<vesk::P<vesk::IMemoryBlock>> held;
    for (int i = 1; i < slots->slots(); ++i) {
        const int64_t next = writer.put(first.get());
        ASSERT_GE(next, 0) << i;
        held.push_back(slots->take(slots->fd(), slots->inode(), next, size));
    }
    EXPECT_EQ(writer.put(first.get()), -1) << "no free slot";
    held.pop_back();
    const int64_t again = writer.put(first.get());
    EXPECT_GE(again, 0) << "a slot let go is used again";
    writer.release(again);
    EXPECT_GE(writer.put(first.get()), 0) << "a slot never sent is free again";
    vesk::P<IKMFPicture> large = picture(memory.get(), 2, 128, 96, &ignored);
    EXPECT_EQ(writer.put(large.get()), -1) << "a picture larger than a slot";

    // The program's picture keeps its bytes when the program lets its slots go.
    held.clear();
    slots.reset();
    EXPECT_EQ(std::memcmp(a->getData(), b->getData(), size_t(a->getSize())), 0);
    allowSharedFramesFrom(0);
}

// A carrier dropped before it went (the call failed or was given up) frees the slot its picture was copied
// into; one that went leaves the slot to the program.
TEST(SharedFrames, AnUnsentCarrierFreesItsSlot) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<vesk::IMemoryManager> memory = context->getMemoryManager();
    vesk::P<CDecodedFrameSlots> slots = vesk::create<CDecodedFrameSlots>(pictureLayoutSize(kPictureYV12, 64, 48));
    allowSharedFramesFrom(::getpid());
    CDecodedFrameWriter writer(slots->fd(), slots->inode(), slots->slots());
    std::string ignored;
    vesk::P<IKMFPicture> first = picture(memory.get(), 1, 64, 48, &ignored);
    for (int i = 0; i < 3 * slots->slots(); ++i) {
        const int64_t offset = writer.put(first.get());
        ASSERT_GE(offset, 0) << "round " << i << ": the slots of dropped carriers are free";
        vesk::P<CKMFPictureRemote> dropped = vesk::adopt(new CKMFPictureRemote(first.get(), memory.get(), &writer, offset));
    }
    const int64_t offset = writer.put(first.get());
    ASSERT_GE(offset, 0);
    {
        vesk::P<CKMFPictureRemote> sent = vesk::adopt(new CKMFPictureRemote(first.get(), memory.get(), &writer, offset));
        test::SMemoryOut out;
        sent->serialize(out.out.get());
    }
    // The sent slot stays the program's until it takes and lets go of it.
    for (int i = 1; i < slots->slots(); ++i) ASSERT_GE(writer.put(first.get()), 0) << i;
    EXPECT_EQ(writer.put(first.get()), -1);
    allowSharedFramesFrom(0);
}

namespace {

// A picture of the test's size made in block, filled with its own pattern.
vesk::P<IKMFPicture> pictureIn(vesk::IMemoryManager* memory, const vesk::P<vesk::IMemoryBlock>& block, int i) {
    for (int32_t k = 0; k < block->getSize(); ++k) block->getData()[k] = uint8_t(k * 5 + i * 11);
    return vesk::create<CYV12Picture>(memory, i * 0.04, block.get(), 64, 48, false);
}

// What the program reads for a picture the writer placed at offset, or empty when it refuses it.
std::vector<uint8_t> received(CDecodedFrameWriter& writer, CDecodedFrameSlots* slots, IKMFPicture* picture,
                              int64_t offset, vesk::IMemoryManager* memory, vesk::P<IKMFPicture>* kept = nullptr) {
    test::SMemoryOut out;
    writer.describe(picture, offset, out.out.get());
    vesk::P<vesk::IDataInStream> in = test::readerOver(out.bytes());
    EXPECT_EQ(in->readInt(), kSharedPictureCode);
    vesk::P<IKMFPicture> got = readDecodedPicture(in.get(), memory, slots);
    vesk::P<vesk::IMemoryBlock> data = vesk::castTo<CPictureBase>(got)->getData();
    if (kept) *kept = got;
    return std::vector<uint8_t>(data->getData(), data->getData() + data->getSize());
}

std::vector<uint8_t> bytesOf(IKMFPicture* picture) {
    vesk::P<vesk::IMemoryBlock> data = vesk::castTo<CPictureBase>(picture)->getData();
    return std::vector<uint8_t>(data->getData(), data->getData() + data->getSize());
}

}  // namespace

// The slave makes pictures straight in the program's slots: a lent slot goes as it is only while nothing but
// the sent picture holds it, frees itself when it goes unsent, and a lending ended late frees no later one.
TEST(SharedFrames, APictureMadeInALentSlotGoesAsItIsWhileNothingElseHoldsIt) {
    vesk::P<audio::CKMFContextAudio> context = audio::makeContextAudio();
    vesk::P<vesk::IMemoryManager> memory = context->getMemoryManager();
    const int32_t size = int32_t(pictureLayoutSize(kPictureYV12, 64, 48));
    vesk::P<CDecodedFrameSlots> slots = vesk::create<CDecodedFrameSlots>(size);
    allowSharedFramesFrom(::getpid());
    auto writer = std::make_unique<CDecodedFrameWriter>(slots->fd(), slots->inode(), slots->slots());
    EXPECT_FALSE(writer->lend(int32_t(writer->slotBytes() + 1))) << "larger than a slot";
    EXPECT_FALSE(writer->lend(0)) << "empty";

    {
        vesk::P<IKMFPicture> made = pictureIn(memory.get(), writer->lend(size), 1);
        const std::vector<uint8_t> expected = bytesOf(made.get());
        const int64_t offset = writer->placeOf(made.get());
        ASSERT_GE(offset, CSharedFrameRing::kHeaderBytes);
        vesk::P<IKMFPicture> kept;
        EXPECT_EQ(received(*writer, slots.get(), made.get(), offset, memory.get(), &kept), expected);
        // The slave's picture is the slot itself: nothing was copied.
        vesk::castTo<CPictureBase>(made)->getData()->getData()[0] ^= 0xff;
        EXPECT_EQ(bytesOf(kept.get()), bytesOf(made.get()));
        EXPECT_EQ(writer->placeOf(made.get()), -1) << "a sent slot goes once";
    }
    EXPECT_EQ(slots->taken(), 0);

    struct Refused {
        const char* name;
        std::function<vesk::P<IKMFPicture>(std::vector<vesk::P<vesk::IBase>>&)> make;
    };
    const Refused refused[] = {
        {"the picture is held elsewhere",
         [&](auto& held) {
             vesk::P<IKMFPicture> p = pictureIn(memory.get(), writer->lend(size), 2);
             held.push_back(p);
             return p;
         }},
        {"its block is held elsewhere",
         [&](auto& held) {
             vesk::P<vesk::IMemoryBlock> block = writer->lend(size);
             held.push_back(block);
             return pictureIn(memory.get(), block, 3);
         }},
        {"a block of the memory manager", [&](auto&) { return pictureIn(memory.get(), memory->getBlock(size), 4); }},
        {"a block that grew out of its slot",
         [&](auto&) {
             vesk::P<vesk::IMemoryBlock> block = writer->lend(size);
             block->setCapacity(size * 2);
             return pictureIn(memory.get(), block, 5);
         }},
    };
    for (const Refused& c : refused) {
        std::vector<vesk::P<vesk::IBase>> held;
        vesk::P<IKMFPicture> p = c.make(held);
        EXPECT_EQ(writer->placeOf(p.get()), -1) << c.name;
        // Copied into a slot instead, the program still gets the picture's bytes.
        const int64_t offset = writer->put(p.get());
        ASSERT_GE(offset, 0) << c.name;
        EXPECT_EQ(received(*writer, slots.get(), p.get(), offset, memory.get()), bytesOf(p.get())) << c.name;
    }

    // Every slot lent: none is left; a block that goes unsent frees its slot.
    std::vector<vesk::P<vesk::IMemoryBlock>> lent;
    while (vesk::P<vesk::IMemoryBlock> block = writer->lend(size)) lent.push_back(block);
    ASSERT_EQ(int(lent.size()), slots->slots());
    EXPECT_EQ(writer->put(pictureIn(memory.get(), memory->getBlock(size), 6).get()), -1) << "no slot for a copy";
    lent.pop_back();
    vesk::P<IKMFPicture> again = pictureIn(memory.get(), writer->lend(size), 7);
    ASSERT_TRUE(again) << "the slot of the block that went unsent";
    lent.clear();

    // Sent, let go by the program and lent again while the first block still lives in the slave: the first
    // block's end leaves the new lending alone.
    const uint8_t* firstBytes = vesk::castTo<CPictureBase>(again)->getData()->getData();
    EXPECT_EQ(received(*writer, slots.get(), again.get(), writer->placeOf(again.get()), memory.get()).size(), size_t(size));
    while (vesk::P<vesk::IMemoryBlock> block = writer->lend(size)) lent.push_back(block);
    again.reset();
    EXPECT_FALSE(writer->lend(size)) << "the old block freed the slot lent again";
    vesk::P<vesk::IMemoryBlock> sameSlot;
    for (auto& block : lent)
        if (block->getData() == firstBytes) sameSlot = block;
    ASSERT_TRUE(sameSlot);
    vesk::P<IKMFPicture> second = pictureIn(memory.get(), sameSlot, 8);
    sameSlot.reset();
    const std::vector<uint8_t> secondBytes = bytesOf(second.get());
    lent.clear();
    EXPECT_EQ(received(*writer, slots.get(), second.get(), writer->placeOf(second.get()), memory.get()), secondBytes);

    // A lent block outlives its writer, and its end frees the slot for the next writer.
    vesk::P<vesk::IMemoryBlock> late = writer->lend(size);
    ASSERT_TRUE(late);
    writer.reset();
    std::memset(late->getData(), 0x3c, size_t(size));
    late.reset();
    writer = std::make_unique<CDecodedFrameWriter>(slots->fd(), slots->inode(), slots->slots());
    while (vesk::P<vesk::IMemoryBlock> block = writer->lend(size)) lent.push_back(block);
    EXPECT_EQ(int(lent.size()), slots->slots());
    allowSharedFramesFrom(0);
}

// Both directions' memory files are made alike: sealed against shrinking, growing and new seals, the size asked
// for, named for what they carry.
TEST(SharedFrames, BothMemoryFilesAreSealedAtTheirSize) {
    const int64_t size = pictureLayoutSize(kPictureYV12, 64, 48);
    CSharedFrameRing ring(size, nullptr);
    vesk::P<CDecodedFrameSlots> slots = vesk::create<CDecodedFrameSlots>(size);
    struct Case {
        const char* name;
        int fd;
        uint64_t inode;
        int64_t length;
    } cases[] = {
        {"kmf2-frames", ring.fd(), ring.inode(), CSharedFrameRing::kHeaderBytes + ring.slotBytes() * CSharedFrameRing::kSlots},
        {"kmf2-decoded", slots->fd(), slots->inode(), CSharedFrameRing::kHeaderBytes + slots->slotBytes() * slots->slots()},
    };
    for (const Case& c : cases) {
        struct stat info {};
        ASSERT_EQ(::fstat(c.fd, &info), 0) << c.name;
        EXPECT_EQ(uint64_t(info.st_ino), c.inode) << c.name;
        EXPECT_EQ(int64_t(info.st_size), c.length) << c.name;
        EXPECT_EQ(::fcntl(c.fd, F_GET_SEALS), F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) << c.name;
        EXPECT_NE(::ftruncate(c.fd, c.length / 2), 0) << c.name;
        char link[64];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(c.fd)).c_str(), link, sizeof link - 1);
        ASSERT_GT(n, 0) << c.name;
        EXPECT_NE(std::string(link, size_t(n)).find(std::string("memfd:") + c.name), std::string::npos) << c.name;
        EXPECT_EQ(::fcntl(c.fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC) << c.name;
    }
}
