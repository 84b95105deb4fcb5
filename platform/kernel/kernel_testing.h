// Test hooks of the kernel services: injected allocation failures and the allocation bound.
#pragma once

#include <cstdint>

namespace kernel_testing {

enum class AllocKind { Any, Global, Local };

// The next `skip` allocations of `kind` succeed, then the following `count` fail.
// GlobalReAlloc counts as a global allocation.
void FailAllocations(AllocKind kind, int skip, int count = 1);
void ClearAllocationFailures();

// Largest single block the heaps hand out; larger requests fail cleanly.
std::uint32_t AllocationBound();
void SetAllocationBound(std::uint32_t bytes);

// Live blocks, for leak checks in tests.
int LiveGlobalBlocks();
int LiveLocalBlocks();
int OpenFiles();
// Files opened so far (successful _lopen calls), to count the headers a search reads.
long FilesOpened();
// Searches not yet closed.
int OpenSearches();

// Replaced files get a name from the start, as on systems without unnamed files (O_TMPFILE).
void UseNamedTemporaries(bool named);

// Replaces GetWorkMicroseconds (null: the real clock again).
void SetWorkClock(std::uint32_t (*clock)());

}  // namespace kernel_testing
