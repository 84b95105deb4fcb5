// Counts the heap allocations of the whole process, so that a benchmark can show that a run of
// frames allocates nothing once the player's buffers have grown.
//
// The count covers malloc, calloc, realloc and the aligned forms, and so operator new and the
// kernel's global and local heaps, which allocate through them.
#pragma once

#include <cstdint>

namespace bench {

// False in sanitizer builds, whose allocator must not be replaced: nothing is counted then.
bool CountingAllocations();
std::uint64_t AllocationsSoFar();

}  // namespace bench
