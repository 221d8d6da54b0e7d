#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/Swap.h"
#include "vesk/win32/PrivateFolder.h"

using vesk::CDynamicMemoryObjectSwapper;
using vesk::P;

namespace {

// An object whose heavy data is a byte vector.
class CBitmap : public vesk::CObject, public virtual vesk::IDynamicMemoryObject {
public:
    explicit CBitmap(std::vector<uint8_t> data) : pixels(std::move(data)) {}

    // The stream holds a 4-byte count in the machine's byte order and then the bytes. The vector
    // is emptied after both writes, so an exception from the stream leaves the data in place.
    void swapOut(vesk::IOutStream* out) override {
        // This comes before the first write, so a failing object has put nothing into the stream
        // and still has its pixels.
        if (failSwapOut) throw vesk::CError(vesk::String("cannot write myself"));
        uint32_t n = uint32_t(pixels.size());
        out->write(&n, 4);
        if (n) out->write(pixels.data(), int32_t(n));
        pixels.clear();
        // clear keeps the capacity, so the memory is asked back separately; giving it back is the
        // purpose of swapping.
        pixels.shrink_to_fit();
        ++swapOuts;
    }
    // Must read in the order swapOut wrote: the count first, because the vector needs its size
    // before the bytes can be read into it. An empty bitmap is a count of 0 and nothing more.
    void swapIn(vesk::IInStream* in) override {
        uint32_t n = 0;
        in->readFully(&n, 4);
        pixels.resize(n);
        if (n) in->readFully(pixels.data(), int32_t(n));
        ++swapIns;
    }

    std::vector<uint8_t> pixels;
    // Atomic because the swapper's worker counts up while the test thread reads.
    std::atomic<int> swapOuts{0}, swapIns{0};
    // A plain flag, so it is set before the object is added and the worker can see it.
    bool failSwapOut = false;
};

// Test programs run in parallel: each counts swap files in a private folder of its own.
std::string g_runtimeRoot = (std::filesystem::temp_directory_path() / "vesk-swap-test-XXXXXX").string();
// Variables at namespace scope in one source file are initialised in order, so g_runtimeRoot is
// ready when this lambda runs. mkdtemp writes the real name over the X characters in place. If it
// fails, the environment stays as it was and the value is false.
const bool g_privateRuntime = [] {
    if (!::mkdtemp(g_runtimeRoot.data())) return false;
    ::setenv("XDG_RUNTIME_DIR", g_runtimeRoot.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", g_runtimeRoot.c_str(), 1);
    // Registered after g_runtimeRoot was built, so the handler runs before that string is
    // destroyed. The error_code form is used because an exception leaving an exit handler would
    // terminate the program.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_runtimeRoot, ec);
    });
    return true;
}();

// Since 31 * 256 is a multiple of 256, the product alone would repeat after 256 bytes. Adding i >>
// 8 shifts each following block by one: with seed 5, v[0] is 5 and v[256] is 6. A block read back
// from the wrong place therefore shows up.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 31 + seed + (i >> 8));
    return v;
}

// Returns full paths as a set, so a listing taken before a step can be compared directly with one
// taken after it. Other files in the folder are passed over.
std::set<std::string> swapFiles() {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(vesk::win32::getPrivateTempFolder())) {
        std::string name = entry.path().filename().string();
        if (name.rfind("tvlswap_", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".swp")
            files.insert(entry.path().string());
    }
    return files;
}

// Waits for the swapper's worker thread; a generous bound keeps a broken swapper from hanging the test.
bool eventually(const std::function<bool()>& condition) {
    // 2000 rounds of 5 ms give the worker at least 10 seconds. The condition runs on the test
    // thread and is checked once more after the last sleep.
    for (int i = 0; i < 2000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// A storage whose blocks fail halfway through the write, as a full disk does.
class CFullDisk : public vesk::CObject, public virtual vesk::ISwapStorageManager {
public:
    class CBlock : public vesk::CObject, public virtual vesk::ISwapStorageBlock {
    public:
        explicit CBlock(int64_t size) : m_size(size) {}
        int64_t getSize() override { return m_size; }
        int64_t getStoredSize() override { return m_size; }
        // As write stores nothing, there is nothing to read either. A bitmap that has its data
        // back after a failed write cannot have got it from this block.
        void read(void*) override { throw vesk::CError(vesk::String("nothing stored")); }
        void write(const void*) override { throw vesk::CFileError(vesk::String("No space left on device")); }

    private:
        int64_t m_size;
    };
    P<vesk::ISwapStorageBlock> createBlock(int64_t size) override { return vesk::create<CBlock>(size); }
};

// A swapper whose clock the test moves.
class CClockedSwapper : public CDynamicMemoryObjectSwapper {
public:
    using CDynamicMemoryObjectSwapper::CDynamicMemoryObjectSwapper;
    // The start value is above 2^32 (4294967296), so a time cut to 32 bits would already be wrong.
    // Atomic, so that the test can move it while the worker runs.
    std::atomic<int64_t> clock{5000000000LL};

protected:
    int64_t now() override { return clock.load(); }
};

}  // namespace

TEST(Swapper, SwapNowWritesAPrivateFileAndRetrieveBringsTheDataBack) {
    const std::set<std::string> before = swapFiles();
    auto swapper = vesk::create<CDynamicMemoryObjectSwapper>();
    // The odd 17 bytes make the size, 3145745, no multiple of a round buffer size, so a lost last
    // piece would be noticed.
    const std::vector<uint8_t> data = pattern(3 * 1024 * 1024 + 17, 5);
    auto bitmap = vesk::create<CBitmap>(data);
    const uint64_t key = swapper->addObject(bitmap.get(), true);
    ASSERT_TRUE(eventually([&] { return swapper->isSwappedOut(key); }));
    EXPECT_TRUE(bitmap->pixels.empty());

    std::set<std::string> after = swapFiles();
    std::vector<std::string> fresh;
    for (const std::string& f : after)
        if (!before.count(f)) fresh.push_back(f);
    // Files left from earlier are filtered out, so this counts what the one swap has created.
    ASSERT_EQ(fresh.size(), 1u);
    struct stat info {};
    // lstat does not follow links, so a symbolic link in place of the file would fail the next
    // check. Mode 0600 lets nobody but the owner read the data.
    ASSERT_EQ(::lstat(fresh[0].c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, ::getuid());
    // The extra 4 bytes are the count written by CBitmap::swapOut. The file holds 3145749 bytes,
    // the stream as it was written, without a header.
    EXPECT_EQ(int64_t(info.st_size), int64_t(data.size()) + 4);

    P<vesk::IDynamicMemoryObject> back = swapper->retrieveObject(key);
    // The object itself stays alive while its data is out, so the same address comes back. The
    // cast is needed to compare pointers of the same base type.
    EXPECT_EQ(back.get(), static_cast<vesk::IDynamicMemoryObject*>(bitmap.get()));
    EXPECT_TRUE(bitmap->pixels == data);
    EXPECT_EQ(bitmap->swapIns.load(), 1);
    EXPECT_FALSE(std::filesystem::exists(fresh[0]));
    // It is no longer managed.
    EXPECT_THROW(swapper->retrieveObject(key), vesk::CError);
}

TEST(Swapper, RetrieveBeforeAnySwapReturnsTheObjectUntouched) {
    auto swapper = vesk::create<CDynamicMemoryObjectSwapper>();
    auto bitmap = vesk::create<CBitmap>(pattern(100, 1));
    const uint64_t key = swapper->addObject(bitmap.get(), false);
    // With the default delay of a minute and no request to swap at once, the object is not due yet
    // when it is retrieved.
    EXPECT_EQ(swapper->getSwapOutDelay(), 60000);
    P<vesk::IDynamicMemoryObject> back = swapper->retrieveObject(key);
    EXPECT_EQ(back.get(), static_cast<vesk::IDynamicMemoryObject*>(bitmap.get()));
    EXPECT_EQ(bitmap->swapOuts.load(), 0);
    EXPECT_EQ(bitmap->swapIns.load(), 0);
    try {
        swapper->retrieveObject(key);
        FAIL() << "no error";
    } catch (const vesk::CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "CDynamicMemoryObjectSwapper::retrieveObject could not find object for key");
    }
}

TEST(Swapper, ObjectsOlderThanTheDelayAreSwappedOut) {
    auto swapper = vesk::create<CClockedSwapper>();
    auto young = vesk::create<CBitmap>(pattern(10, 2)), old = vesk::create<CBitmap>(pattern(10, 3));
    const uint64_t oldKey = swapper->addObject(old.get(), false);
    swapper->clock += 30000;
    const uint64_t youngKey = swapper->addObject(young.get(), false);
    // Exactly the delay is not yet old enough.
    swapper->clock += 30000;
    // That something does not happen cannot be polled for, so the worker gets a fixed time in
    // which it could go wrong. At this point the old object is 60000 ms old and the young one
    // 30000 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_FALSE(swapper->isSwappedOut(oldKey));
    // Ages above 32 bits of milliseconds still count.
    swapper->clock += 1;
    ASSERT_TRUE(eventually([&] { return swapper->isSwappedOut(oldKey); }));
    EXPECT_FALSE(swapper->isSwappedOut(youngKey));
    // The low 32 bits of 2^33 are zero. An age cut to 32 bits would stay at 30001 ms, below the
    // delay, and the young object would never go out.
    swapper->clock += int64_t(1) << 33;
    ASSERT_TRUE(eventually([&] { return swapper->isSwappedOut(youngKey); }));
    // now() and the clock belong to the derived class, whose part is destroyed before that of the
    // base. Stopping here ends the worker while both still exist.
    swapper->stop();
}

TEST(Swapper, FailedWriteLeavesTheObjectInMemoryAndTheLoopRunning) {
    auto swapper = vesk::create<CDynamicMemoryObjectSwapper>(P<vesk::ISwapStorageManager>(vesk::create<CFullDisk>()));
    const std::vector<uint8_t> data = pattern(5000, 9);
    auto bitmap = vesk::create<CBitmap>(data);
    const uint64_t key = swapper->addObject(bitmap.get(), true);
    // The object never becomes swapped out here, so the failure counter is what tells that the
    // worker has tried.
    ASSERT_TRUE(eventually([&] { return swapper->getFailureCount() == 1; }));
    EXPECT_FALSE(swapper->isSwappedOut(key));
    EXPECT_TRUE(bitmap->pixels == data);
    // swapOut had already emptied the vector when the block's write failed. The single swapIn
    // shows that the swapper filled the object again from the bytes it still held.
    EXPECT_EQ(bitmap->swapIns.load(), 1);
    P<vesk::IDynamicMemoryObject> back = swapper->retrieveObject(key);
    EXPECT_TRUE(bitmap->pixels == data);
    // The worker still serves other objects.
    auto next = vesk::create<CBitmap>(pattern(10, 4));
    swapper->addObject(next.get(), true);
    // A second failure can be counted only if the worker outlived the first one.
    ASSERT_TRUE(eventually([&] { return swapper->getFailureCount() == 2; }));
}

TEST(Swapper, OneFailingObjectDoesNotStopTheOthers) {
    auto swapper = vesk::create<CDynamicMemoryObjectSwapper>();
    auto failing = vesk::create<CBitmap>(pattern(10, 6));
    failing->failSwapOut = true;
    auto fine = vesk::create<CBitmap>(pattern(1000, 7));
    // The queue is served from its end: the good object goes first in, so it is served after the failure.
    const uint64_t fineKey = swapper->addObject(fine.get(), true);
    const uint64_t failingKey = swapper->addObject(failing.get(), true);
    ASSERT_TRUE(eventually([&] { return swapper->isSwappedOut(fineKey); }));
    EXPECT_FALSE(swapper->isSwappedOut(failingKey));
    EXPECT_EQ(failing->pixels.size(), 10u);
    swapper->removeObject(fineKey);
    swapper->removeObject(fineKey);  // unknown now: nothing happens
}

TEST(Swapper, RemovingASwappedObjectDeletesItsFileAndStopEndsTheWorker) {
    const std::set<std::string> before = swapFiles();
    auto swapper = vesk::create<CDynamicMemoryObjectSwapper>();
    auto bitmap = vesk::create<CBitmap>(pattern(2048, 8));
    const uint64_t key = swapper->addObject(bitmap.get(), true);
    ASSERT_TRUE(eventually([&] { return swapper->isSwappedOut(key); }));
    // The size is compared here because the new file's name is not known; after the removal the
    // whole set must match again.
    EXPECT_EQ(swapFiles().size(), before.size() + 1);
    swapper->removeObject(key);
    EXPECT_EQ(swapFiles(), before);
    // Removing throws the stored data away without reading it back, so the bitmap stays empty.
    EXPECT_EQ(bitmap->swapIns.load(), 0);

    // After stop no worker starts again, so nothing is swapped.
    swapper->stop();
    auto later = vesk::create<CBitmap>(pattern(64, 1));
    const uint64_t laterKey = swapper->addObject(later.get(), true);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_FALSE(swapper->isSwappedOut(laterKey));
    EXPECT_EQ(later->swapOuts.load(), 0);
    // Retrieving needs no worker, so objects can still be taken out after stop.
    EXPECT_EQ(swapper->retrieveObject(laterKey).get(), static_cast<vesk::IDynamicMemoryObject*>(later.get()));
}

TEST(SwapStorageBlock, ReadingABlockNeverWrittenRaises) {
    vesk::CSingleFileSwapStorageManager storage;
    P<vesk::ISwapStorageBlock> block = storage.createBlock(16);
    EXPECT_EQ(block->getSize(), 16);
    char buffer[16];
    try {
        block->read(buffer);
        FAIL() << "no error";
    } catch (const vesk::CError& e) {
        // A block has a size from the start but no file until its first write, and reading before
        // that raises this error.
        EXPECT_EQ(e.getText().toStdString(), "uri was not initialized");
    }
}

TEST(Swapper, GlobalSwapperIsOneObject) {
    P<vesk::IDynamicMemoryObjectSwapper>& a = vesk::getGlobal<vesk::IDynamicMemoryObjectSwapper>();
    // Must come first, because two null pointers would also compare equal.
    ASSERT_TRUE(a);
    EXPECT_EQ(a.get(), vesk::getGlobal<vesk::IDynamicMemoryObjectSwapper>().get());
}
