/*
 * Pins down the size, ownership and error rules of memory blocks and of the manager that pools
 * them. The first half edits blocks that own or borrow a buffer, compares them, and sends them
 * through data streams with good and corrupt sizes. The second half follows a manager's blocks
 * through release, reuse, growth and purge. Reference counts and buffer addresses show who holds
 * an object and whether a buffer was copied or reused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "vesk/DataStreamImpl.h"
#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryManager.h"
#include "vesk/MemoryStream.h"

using namespace vesk;

namespace {

class COwner : public CObject {};

// A manager that reports its destruction.
class CWatchedManager : public CMemoryManager {
public:
    CWatchedManager(int32_t classes, bool* destroyed) : CMemoryManager(classes), m_destroyed(destroyed) {}
    ~CWatchedManager() override { *m_destroyed = true; }

private:
    bool* m_destroyed;
};

P<IMemoryBlock> blockOf(const std::string& bytes) {
    return create<CMemoryBlock>(int32_t(bytes.size()), bytes.data());
}

std::string bytesOf(const IMemoryBlock* block) {
    return std::string(reinterpret_cast<const char*>(block->getData()), size_t(block->getSize()));
}

int refs(IBase* object) { return dynamic_cast<CReferencable*>(object)->getRefCount(); }

}  // namespace

TEST(MemoryBlock, OwnedBlockSizesAndExactGrowth) {
    P<CMemoryBlock> empty = create<CMemoryBlock>();
    EXPECT_EQ(empty->getSize(), 0);
    EXPECT_EQ(empty->getCapacity(), 0);
    EXPECT_EQ(empty->getData(), nullptr);

    P<CMemoryBlock> block = create<CMemoryBlock>(4);
    EXPECT_EQ(block->getSize(), 4);
    EXPECT_EQ(block->getCapacity(), 4);
    block->fill(0x5A);
    block->append("!", 1);
    EXPECT_EQ(block->getCapacity(), 5) << "one more byte reallocates to the exact size";
    EXPECT_EQ(bytesOf(block.get()), "ZZZZ!");
    block->reserve(3);
    EXPECT_EQ(block->getCapacity(), 5) << "reserve never shrinks";
    block->setCapacity(2);
    EXPECT_EQ(bytesOf(block.get()), "ZZ");
    block->assign("hello", 5);
    EXPECT_EQ(bytesOf(block.get()), "hello");
    block->erase(1, 3);
    EXPECT_EQ(bytesOf(block.get()), "ho");
    // The count is clipped to what follows the offset, so 100 removes one byte here. An offset
    // beyond the end, as 5 of 4 below, throws instead.
    block->erase(1, 100);
    EXPECT_EQ(bytesOf(block.get()), "h");
    block->append(block.get());
    block->append(block.get());
    EXPECT_EQ(bytesOf(block.get()), "hhhh") << "appending its own bytes survives the reallocation";
    EXPECT_THROW(block->erase(5, 1), CInvalidArgError);
    EXPECT_THROW(block->setSize(-1), CInvalidArgError);
}

// Fill, erase and setCapacity move to a buffer of their own even where the result would fit;
// assign and setSize stay in the borrowed one while its 6 bytes suffice. Appending one byte needs
// 7, so it copies.
TEST(MemoryBlock, BorrowedBufferIsCopiedOnlyBeforeFillEraseAndSetCapacity) {
    struct Case {
        const char* label;
        void (*edit)(IMemoryBlock*);
        bool copies;
        const char* content;
    };
    const Case cases[] = {
        {"fill", [](IMemoryBlock* b) { b->fill('x'); }, true, "xxxxxx"},
        {"erase", [](IMemoryBlock* b) { b->erase(0, 2); }, true, "rrow"},
        {"setCapacity", [](IMemoryBlock* b) { b->setCapacity(6); }, true, "borrow"},
        {"assign within capacity", [](IMemoryBlock* b) { b->assign("ab", 2); }, false, "ab"},
        {"setSize within capacity", [](IMemoryBlock* b) { b->setSize(3); }, false, "bor"},
        {"append beyond capacity", [](IMemoryBlock* b) { b->append("!", 1); }, true, "borrow!"},
    };
    for (const Case& c : cases) {
        // Made anew for each row, since assign changes it in place. The block is told of 6 bytes,
        // so the terminator stays outside it for EXPECT_STREQ.
        char buffer[] = "borrow";
        P<COwner> owner = create<COwner>();
        P<CMemoryBlock> block = create<CMemoryBlock>(6, buffer, owner.get());
        EXPECT_EQ(refs(owner.get()), 2) << c.label;
        c.edit(block.get());
        EXPECT_EQ(bytesOf(block.get()), c.content) << c.label;
        if (c.copies) {
            EXPECT_NE(static_cast<void*>(block->getData()), static_cast<void*>(buffer)) << c.label;
            EXPECT_STREQ(buffer, "borrow") << c.label << ": the borrowed buffer must stay untouched";
            EXPECT_TRUE(block->ownsBuffer()) << c.label;
            EXPECT_EQ(refs(owner.get()), 1) << c.label << ": the owner is released with the buffer";
        } else {
            EXPECT_EQ(static_cast<void*>(block->getData()), static_cast<void*>(buffer)) << c.label;
            EXPECT_EQ(refs(owner.get()), 2) << c.label;
        }
    }
}

// With a common prefix the result is the difference in length: 3 - 5 = -2. Otherwise the first
// differing byte decides and gives 1 or -1. Bytes compare as unsigned: 0x01 comes before 0x80,
// which as a signed char would be -128 and come first.
TEST(MemoryBlock, CompareAndStartsWith) {
    struct Case {
        std::string a, b;
        int compare;
        bool startsWith;
    };
    const Case cases[] = {
        {"abc", "abcde", -2, false}, {"abcde", "abc", 2, true}, {"abc", "abc", 0, true},
        {"abd", "abc", 1, false},    {"\x01", "\x80", -1, false}, {"", "", 0, true},
        {"abc", "", 3, true},
    };
    for (const Case& c : cases) {
        P<IMemoryBlock> a = blockOf(c.a), b = blockOf(c.b);
        EXPECT_EQ(a->compare(b.get()), c.compare) << c.a << " vs " << c.b;
        EXPECT_EQ(a->startsWith(b.get()), c.startsWith) << c.a << " vs " << c.b;
    }
}

TEST(MemoryBlock, SizeArithmeticCannotOverflow) {
    char tiny[4] = {};
    // A borrowed block claiming nearly 2 GiB: appending must fail before touching any memory.
    P<CMemoryBlock> huge = create<CMemoryBlock>(std::numeric_limits<int32_t>::max() - 1, tiny, nullptr);
    // The new size would be 2147483646 + 4, which is 3 above the limit of int32_t; wrapped round
    // it would be negative and seem to fit. The buffer really has 4 bytes, so the check must
    // precede any copy.
    EXPECT_THROW(huge->append("abcd", 4), std::bad_alloc);
    EXPECT_EQ(huge->getSize(), std::numeric_limits<int32_t>::max() - 1);
}

TEST(MemoryBlock, SerialisedAsSizeAndBytes) {
    P<CMemoryIOStream> stream = create<CMemoryIOStream>();
    P<CDataOutStream> out = create<CDataOutStream>(stream);
    blockOf("abc")->serialize(out.get());
    // Size as four bytes, lowest first, then the content. The literal is split because a hex
    // escape takes as many hex digits as follow, and a, b and c are such digits.
    EXPECT_EQ(bytesOf(stream->getBlock().get()), std::string("\x03\x00\x00\x00" "abc", 7));

    // A large block takes the path that grows while reading.
    std::string large(300000, '\0');
    for (size_t i = 0; i < large.size(); ++i) large[i] = char(i * 31);
    blockOf(large)->serialize(out.get());

    stream->seek(0);
    P<CDataInStream> in = create<CDataInStream>(stream);
    P<CMemoryBlock> back = create<CMemoryBlock>();
    EXPECT_TRUE(back->deserialize(in.get()));
    EXPECT_EQ(back->compare(blockOf("abc").get()), 0);
    EXPECT_TRUE(back->deserialize(in.get()));
    EXPECT_EQ(bytesOf(back.get()), large);
}

// The first two rows claim 2147483647 and 4 bytes with 3 present; the third cuts the size itself
// short. A failed read leaves the block empty, and the capacity limit shows that the claimed size
// is not allocated up front.
TEST(MemoryBlock, CorruptSizeInTheStreamIsRefusedWithoutAHugeAllocation) {
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"size far beyond the data", std::string("\xFF\xFF\xFF\x7F" "abc", 7)},
        {"size one beyond the data", std::string("\x04\x00\x00\x00" "abc", 7)},
        {"no size at all", std::string("\x04\x00", 2)},
    };
    for (const Case& c : cases) {
        P<CMemoryIOStream> stream = create<CMemoryIOStream>(blockOf(c.bytes));
        P<CDataInStream> in = create<CDataInStream>(stream);
        P<CMemoryBlock> block = create<CMemoryBlock>();
        EXPECT_THROW(block->deserialize(in.get()), CEndOfStreamError) << c.label;
        EXPECT_LE(block->getCapacity(), 128 * 1024) << c.label;
        EXPECT_EQ(block->getSize(), 0) << c.label;
    }
    // The four bytes read as -2, which is a malformed size and not a lack of data, hence the other
    // exception type.
    P<CMemoryIOStream> negative = create<CMemoryIOStream>(blockOf(std::string("\xFE\xFF\xFF\xFF", 4)));
    EXPECT_THROW(create<CMemoryBlock>()->deserialize(create<CDataInStream>(negative).get()), CParseError);
}

// The class is the position of the highest set bit, with 0 put into class 0: 127 gives 6, 128
// gives 7.
TEST(MemoryManager, SizeClasses) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {127, 6}, {128, 7},
                                                 {std::numeric_limits<int32_t>::max(), 30}};
    for (auto [size, sizeClass] : cases) EXPECT_EQ(CMemoryManager::sizeClassOf(size), sizeClass) << size;
}

// A request for 100 falls into class 6 (64 to 127) and gets the capacity 128, so that any size of
// the class fits. The cache counts 64 for it, the lower bound of the class, not the capacity.
TEST(MemoryManager, ReleasedBlocksAreReusedBySizeClass) {
    P<CMemoryManager> manager = create<CMemoryManager>(30);
    P<IMemoryBlock> block = manager->getBlock(100);
    EXPECT_EQ(block->getSize(), 100);
    EXPECT_EQ(block->getCapacity(), 128);
    IMemoryBlock* first = block.get();
    block.reset();
    EXPECT_EQ(manager->getCachedBytes(), 64u);

    P<IMemoryBlock> other = manager->getBlock(200);
    EXPECT_NE(other.get(), first) << "another class does not take it";
    P<IMemoryBlock> again = manager->getBlock(70);
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(refs(again.get()), 1);
    EXPECT_EQ(again->getSize(), 70);
    EXPECT_EQ(manager->getCachedBytes(), 0u);

    P<IMemoryBlock> empty = manager->getBlock(0);
    EXPECT_EQ(empty->getSize(), 0);
    EXPECT_EQ(empty->getCapacity(), 2);
    EXPECT_THROW(manager->getBlock(-1), CInvalidArgError);

    other.reset();
    again.reset();
    empty.reset();
    // Classes 7, 6 and 0 hold one block each: 200 counts as 128, 70 as 64 and 0 as 1.
    EXPECT_EQ(manager->getCachedBytes(), 128u + 64u + 1u);
    manager->purge();
    EXPECT_EQ(manager->getCachedBytes(), 0u);
}

TEST(MemoryManager, GrowingACachedBlockExchangesItsBufferThroughThePool) {
    P<CMemoryManager> manager = create<CMemoryManager>(30);
    P<IMemoryBlock> block = manager->getBlock(100);
    const uint8_t* oldBuffer = block->getData();
    std::string bytes(100, 'q');
    std::memcpy(block->getData(), bytes.data(), bytes.size());
    std::string more(100, 'r');
    // 100 + 100 bytes exceed the capacity 128, so the block takes a 256 byte buffer of class 7.
    // Its old buffer goes to the pool, where the request for 65 finds it.
    block->append(more.data(), int32_t(more.size()));
    EXPECT_EQ(block->getSize(), 200);
    EXPECT_EQ(block->getCapacity(), 256);
    EXPECT_EQ(bytesOf(block.get()), bytes + more);
    EXPECT_EQ(manager->getCachedBytes(), 64u) << "the old buffer went back into its class";
    P<IMemoryBlock> reused = manager->getBlock(65);
    EXPECT_EQ(reused->getData(), oldBuffer);
    EXPECT_EQ(reused->getCapacity(), 128);

    block->setCapacity(10);
    EXPECT_EQ(block->getCapacity(), 256) << "a cached block never gets a smaller buffer";
    EXPECT_EQ(block->getSize(), 10);
    block->assign("abc", 3);
    EXPECT_EQ(bytesOf(block.get()), "abc");
}

// Eight classes, 0 to 7, cover sizes up to 255. 300 would be class 8: it comes with its exact
// capacity and is not cached on release.
TEST(MemoryManager, SizesBeyondTheClassesComeAsPlainBlocks) {
    P<CMemoryManager> manager = create<CMemoryManager>(8);
    P<IMemoryBlock> big = manager->getBlock(300);
    EXPECT_NE(dynamic_cast<CMemoryBlock*>(big.get()), nullptr);
    EXPECT_EQ(big->getCapacity(), 300);
    big.reset();
    EXPECT_EQ(manager->getCachedBytes(), 0u);

    P<IMemoryBlock> cached = manager->getBlock(200);
    EXPECT_THROW(cached->setSize(300), CCastError);
    EXPECT_EQ(cached->getSize(), 200);
    EXPECT_EQ(cached->getCapacity(), 256);
}

TEST(MemoryManager, PooledBlocksDoNotKeepTheManagerAliveButBlocksInUseDo) {
    bool destroyed = false;
    // adopt takes over the reference of the new object without adding one, so that nothing but
    // blocks in use holds the manager after the reset.
    P<CMemoryManager> manager(adopt(new CWatchedManager(30, &destroyed)));
    P<IMemoryBlock> pooled = manager->getBlock(10);
    pooled.reset();
    P<IMemoryBlock> inUse = manager->getBlock(1000);
    manager.reset();
    EXPECT_FALSE(destroyed) << "a block in use holds its manager";
    inUse.reset();
    EXPECT_TRUE(destroyed) << "the last block back in the pool lets the manager go";
}

TEST(MemoryManager, ThreadsShareOnePool) {
    P<IMemoryManager> manager = makeMemoryManager();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&manager, t] {
            for (int i = 0; i < 2000; ++i) {
                // Sizes run from 16 to 215, shifted by the thread number. Two more bytes overrun
                // the capacity for 31, 63 and 127, so buffers are exchanged too while the threads
                // compete.
                P<IMemoryBlock> block = manager->getBlock(16 + (i + t) % 200);
                block->fill(uint8_t(t));
                block->append("xy", 2);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    manager->purge();
    EXPECT_EQ(manager->getCachedBytes(), 0u);
}
