// Pooled memory for the many small objects of parsed documents (variants, map nodes, XML nodes): a
// tree of a hundred thousand values costs a malloc and a free each, and glibc's consolidation of the
// freed chunks, on every parse. Blocks come from slabs of a thread's own; a block freed on another
// thread joins that thread's lists; a thread's lists go to a shared store when it ends. Slabs are
// kept for reuse, not given back. Builds with the address sanitizer use plain new and delete, so
// that it still sees every block.
#pragma once

#include <cstddef>
#include <new>

namespace vesk::smallpool {

// Blocks of up to this many bytes come from the pool, larger ones from operator new.
constexpr size_t kLargestBlock = 256;

void* allocate(size_t size);
// size is what allocate was given.
void release(void* block, size_t size) noexcept;

// Bytes the pool holds in slabs (all threads), for tests.
size_t slabBytes();

}  // namespace vesk::smallpool

// The class-level operators of a pooled class; the sized delete is given the size of the object's
// own class, its destructor being virtual.
#define VESK_POOLED_ALLOCATION                                                                              \
    static void* operator new(size_t size) { return ::vesk::smallpool::allocate(size); }                   \
    static void operator delete(void* block, size_t size) noexcept { ::vesk::smallpool::release(block, size); }

namespace vesk {

// A standard allocator over the pool, for the nodes of the containers of pooled classes.
template <class T>
struct TPoolAllocator {
    using value_type = T;

    TPoolAllocator() noexcept = default;
    template <class U>
    TPoolAllocator(const TPoolAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(smallpool::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { smallpool::release(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const TPoolAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const TPoolAllocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace vesk
