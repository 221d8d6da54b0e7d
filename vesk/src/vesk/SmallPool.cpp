#include "vesk/SmallPool.h"

#include <atomic>
#include <mutex>

namespace vesk::smallpool {

#if defined(__SANITIZE_ADDRESS__)
#define VESK_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_POOL_PLAIN 1
#endif
#endif

#if defined(VESK_POOL_PLAIN)

void* allocate(size_t size) { return ::operator new(size); }
void release(void* block, size_t) noexcept { ::operator delete(block); }
size_t slabBytes() { return 0; }

#else

namespace {

constexpr size_t kGrain = 16;
constexpr size_t kClasses = kLargestBlock / kGrain;
constexpr size_t kSlabSize = 64 * 1024;
// A thread keeps at most this many free blocks of a class; the rest go to the shared store, where
// other threads find them: a thread that only frees what another parsed must not hoard them.
constexpr size_t kMaxCached = 4096;

struct SBlock {
    SBlock* next;
};

struct SChain {
    SBlock* head = nullptr;
    SBlock* tail = nullptr;
    size_t count = 0;

    void push(SBlock* block) {
        block->next = head;
        if (!head) tail = block;
        head = block;
        ++count;
    }
    void append(SChain& other) {
        if (!other.head) return;
        other.tail->next = head;
        if (!head) tail = other.tail;
        head = other.head;
        count += other.count;
        other = SChain();
    }
};

std::atomic<size_t> g_slabBytes{0};

// Never destroyed: blocks are freed into it up to the very end of the process.
struct SShared {
    std::mutex mutex;
    SChain chains[kClasses];
};

SShared& shared() {
    static SShared* const store = new SShared();
    return *store;
}

size_t classOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGrain; }

// Trivial, so that it lives in the library's static thread storage and costs no lookup; the reaper
// hands its blocks on when the thread ends.
struct SCache {
    SChain chains[kClasses];
    char* slab = nullptr;
    char* slabEnd = nullptr;
    bool reaperSet = false;
    bool gone = false;

    void* carve(size_t index) {
        const size_t bytes = (index + 1) * kGrain;
        if (size_t(slabEnd - slab) < bytes) {
            // The rest of the old slab, less than one block of this class, is left unused.
            slab = static_cast<char*>(::operator new(kSlabSize));
            slabEnd = slab + kSlabSize;
            g_slabBytes.fetch_add(kSlabSize, std::memory_order_relaxed);
        }
        void* block = slab;
        slab += bytes;
        return block;
    }
};

// The library is loaded with the program, so the fast model of thread storage serves it.
thread_local SCache t_cache;

struct SReaper {
    ~SReaper() {
        // Blocks freed on this thread from now on go straight to the shared store.
        t_cache.gone = true;
        SShared& store = shared();
        std::lock_guard<std::mutex> lock(store.mutex);
        for (size_t i = 0; i < kClasses; ++i) store.chains[i].append(t_cache.chains[i]);
    }
};

thread_local SReaper t_reaper;

__attribute__((noinline)) void setReaper() {
    t_cache.reaperSet = true;
    // The first use registers its destructor for this thread's end.
    static_cast<void>(&t_reaper);
}

void releaseShared(SBlock* block, size_t index) {
    SShared& store = shared();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.chains[index].push(block);
}

}  // namespace

void* allocate(size_t size) {
    if (size > kLargestBlock) return ::operator new(size);
    const size_t index = classOf(size);
    SCache& cache = t_cache;
    if (!cache.reaperSet) setReaper();
    if (cache.gone) {
        {
            SShared& store = shared();
            std::lock_guard<std::mutex> lock(store.mutex);
            SChain& chain = store.chains[index];
            if (SBlock* block = chain.head) {
                chain.head = block->next;
                if (!chain.head) chain.tail = nullptr;
                --chain.count;
                return block;
            }
        }
        return ::operator new(kLargestBlock);
    }
    SChain& chain = cache.chains[index];
    if (!chain.head) {
        SShared& store = shared();
        std::lock_guard<std::mutex> lock(store.mutex);
        chain.append(store.chains[index]);
    }
    if (SBlock* block = chain.head) {
        chain.head = block->next;
        if (!chain.head) chain.tail = nullptr;
        --chain.count;
        return block;
    }
    return cache.carve(index);
}

void release(void* block, size_t size) noexcept {
    if (!block) return;
    if (size > kLargestBlock) {
        ::operator delete(block);
        return;
    }
    const size_t index = classOf(size);
    SCache& cache = t_cache;
    if (!cache.reaperSet) setReaper();
    if (cache.gone) {
        releaseShared(static_cast<SBlock*>(block), index);
        return;
    }
    SChain& chain = cache.chains[index];
    chain.push(static_cast<SBlock*>(block));
    if (chain.count >= kMaxCached) {
        SShared& store = shared();
        std::lock_guard<std::mutex> lock(store.mutex);
        store.chains[index].append(chain);
    }
}

size_t slabBytes() { return g_slabBytes.load(std::memory_order_relaxed); }

#endif

}  // namespace vesk::smallpool
