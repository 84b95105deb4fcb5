// glibc's own entry points stay reachable as __libc_*: the definitions below take the place of
// malloc and its relatives for every library of the process, count, and hand on.
#include "bench/alloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {

// One tally for all threads; relaxed order is enough since it guards no other data. Its constant
// initialisation lets calls made during static construction count too.
std::atomic<std::uint64_t> g_allocations{0};

}  // namespace

namespace bench {

#ifdef ZOETRIX_COUNT_ALLOCATIONS
bool CountingAllocations() {
    return true;
}
#else
bool CountingAllocations() {
    return false;
}
#endif

std::uint64_t AllocationsSoFar() {
    return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace bench

#ifdef ZOETRIX_COUNT_ALLOCATIONS
extern "C" {

void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
    // Each call counts as one, a shrink or a resize in place included: the figure is calls made,
    // not blocks gained.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    // Counted inside memalign; counting here as well would make it two.
    return memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    // A power of two shares no bit with the number below it: 8 & 7 is 0, but 24 & 23 is 16. With
    // 8-byte pointers, 4 passes this test and fails the next.
    bool powerOfTwo = alignment != 0 && (alignment & (alignment - 1)) == 0;
    if (!powerOfTwo || alignment % sizeof(void*) != 0) return EINVAL;
    void* block = memalign(alignment, size);
    if (block == nullptr) return ENOMEM;
    *result = block;
    return 0;
}

// Frees leave the tally alone, so the difference of two readings is the allocations made between
// them.
void free(void* block) noexcept {
    __libc_free(block);
}

}  // extern "C"
#endif
