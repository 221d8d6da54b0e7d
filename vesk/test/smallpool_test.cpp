#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vesk/SmallPool.h"
#include "vesk/String.h"
#include "vesk/Variant.h"

using namespace vesk;

namespace {

struct SBlock {
    void* at;
    size_t size;
};

// Fills every block with a pattern of its own, so that two blocks sharing bytes show.
void fill(const std::vector<SBlock>& blocks) {
    for (size_t i = 0; i < blocks.size(); ++i) std::memset(blocks[i].at, int(i % 251), blocks[i].size);
}

bool intact(const std::vector<SBlock>& blocks) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[i].at);
        for (size_t k = 0; k < blocks[i].size; ++k)
            if (bytes[k] != (i % 251)) return false;
    }
    return true;
}

std::vector<SBlock> allocateMany(size_t count, size_t size) {
    std::vector<SBlock> blocks;
    for (size_t i = 0; i < count; ++i) blocks.push_back({smallpool::allocate(size), size});
    return blocks;
}

void releaseAll(std::vector<SBlock>& blocks) {
    for (const SBlock& b : blocks) smallpool::release(b.at, b.size);
    blocks.clear();
}

// Sanitizer builds take every block from operator new and hold no slabs.
bool poolIsActive() {
    void* block = smallpool::allocate(16);
    const bool active = smallpool::slabBytes() > 0;
    smallpool::release(block, 16);
    return active;
}

}  // namespace

TEST(SmallPool, BlocksOfEverySizeNeverOverlap) {
    // Sizes around every class boundary and beyond the largest pooled block.
    std::vector<SBlock> blocks;
    for (int round = 0; round < 2; ++round) {
        for (size_t size = 0; size <= smallpool::kLargestBlock + 40; ++size)
            for (int k = 0; k < 8; ++k) blocks.push_back({smallpool::allocate(size), size});
        fill(blocks);
        ASSERT_TRUE(intact(blocks)) << "round " << round;
        // Every other block back, then new ones in their place: reused blocks must not overlap the kept.
        std::vector<SBlock> kept;
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (i % 2) smallpool::release(blocks[i].at, blocks[i].size);
            else kept.push_back(blocks[i]);
        }
        blocks = kept;
    }
    fill(blocks);
    EXPECT_TRUE(intact(blocks));
    releaseAll(blocks);
}

TEST(SmallPool, BlocksOfAnEndedThreadAreUsedAgain) {
    if (!poolIsActive()) GTEST_SKIP() << "the pool is off in this build";
    const size_t before = smallpool::slabBytes();
    std::thread([] {
        std::vector<SBlock> blocks = allocateMany(20000, 48);
        releaseAll(blocks);
    }).join();
    const size_t afterThread = smallpool::slabBytes();
    ASSERT_GT(afterThread, before);
    // The ended thread's blocks serve this one: no new slab is needed for as many again.
    std::vector<SBlock> blocks = allocateMany(20000, 48);
    fill(blocks);
    EXPECT_TRUE(intact(blocks));
    EXPECT_EQ(smallpool::slabBytes(), afterThread);
    releaseAll(blocks);
}

TEST(SmallPool, AThreadThatOnlyFreesGivesTheBlocksBack) {
    if (!poolIsActive()) GTEST_SKIP() << "the pool is off in this build";
    // One thread makes, another that lives on frees, many times over: the pool must not grow by
    // every round, the freeing thread keeping only a bounded share.
    constexpr size_t kCount = 30000;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SBlock> handed;
    bool stop = false;
    std::thread freer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || !handed.empty(); });
            if (!handed.empty()) {
                releaseAll(handed);
                changed.notify_all();
            }
            if (stop) return;
        }
    });
    auto handOver = [&](std::vector<SBlock>& blocks) {
        std::unique_lock<std::mutex> lock(mutex);
        handed = std::move(blocks);
        changed.notify_all();
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return handed.empty(); });
    };
    std::vector<SBlock> blocks = allocateMany(kCount, 80);
    ASSERT_TRUE(handOver(blocks)) << "the freeing thread did not free the blocks within 5 s";
    const size_t afterFirst = smallpool::slabBytes();
    for (int round = 0; round < 5; ++round) {
        blocks = allocateMany(kCount, 80);
        fill(blocks);
        ASSERT_TRUE(intact(blocks)) << "round " << round;
        ASSERT_TRUE(handOver(blocks)) << "the freeing thread did not free the blocks within 5 s";
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
        changed.notify_all();
    }
    freer.join();
    // At most what the freeing thread may keep for itself, and a slab.
    EXPECT_LE(smallpool::slabBytes(), afterFirst + 4096 * 80 + 65536);
}

TEST(SmallPool, PooledTextsKeepTheirCharacters) {
    // Texts of every length up to beyond the pooled block size, made, partly dropped and made again:
    // a block handed out for two texts at once shows as changed characters in the survivors.
    std::vector<String> texts;
    std::vector<std::string> expected;
    for (int round = 0; round < 3; ++round) {
        for (int length = 0; length < 400; ++length) {
            std::string bytes;
            for (int i = 0; i < length; ++i) bytes += char('a' + (length + i + round) % 26);
            expected.push_back(bytes);
            texts.push_back(String::fromStdString(bytes));
            const std::u16string wide(size_t(length), char16_t(u'\u00e9' + (length + round) % 7));
            texts.push_back(String::copyFromWChar(wide.data(), int(wide.size())));
            expected.push_back(texts.back().toStdString());
        }
        // Dropped out of order, so that freed blocks interleave with the kept ones.
        std::vector<String> keptTexts;
        std::vector<std::string> keptExpected;
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i % 3 == 0) continue;
            keptTexts.push_back(texts[i]);
            keptExpected.push_back(expected[i]);
        }
        texts = std::move(keptTexts);
        expected = std::move(keptExpected);
    }
    ASSERT_EQ(texts.size(), expected.size());
    for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(texts[i].toStdString(), expected[i]) << "text " << i;
}

TEST(SmallPool, VariantTreesFreedOnAnotherThread) {
    P<CVariantArray> list = create<CVariantArray>();
    for (int i = 0; i < 5000; ++i) {
        P<CVariantMap> item = create<CVariantMap>();
        item->putInt64(String("id"), i);
        item->putString(String("name"), String::fromStdString("item " + std::to_string(i)));
        list->add(item.get());
    }
    std::thread([moved = std::move(list)]() mutable { moved = nullptr; }).join();
    // The freed blocks serve a new tree whose values are all its own.
    P<CVariantArray> again = create<CVariantArray>();
    for (int i = 0; i < 5000; ++i) again->add(create<CVariantInt64>(i * 3).get());
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(again->getInt64(i, -1), i * 3);
}
