// Shared by the global and local heaps: the allocation bound and injected failures.
#pragma once

#include <cstdint>

#include "platform/kernel/kernel_testing.h"

namespace kernel_internal {

// Whether an allocation of `bytes` from a heap of `kind` may go ahead.
bool AllocationAllowed(kernel_testing::AllocKind kind, std::uint64_t bytes);

}  // namespace kernel_internal
