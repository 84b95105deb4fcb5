#include "platform/kernel/alloc_policy.h"

namespace kernel_testing {
namespace {

struct FaultPlan {
    AllocKind kind = AllocKind::Any;
    int skip = 0;
    int count = 0;
};

FaultPlan g_plan;
// Far above any frame the player can justify, far below what would exhaust the machine.
std::uint32_t g_bound = 256u * 1024 * 1024;

}  // namespace

void FailAllocations(AllocKind kind, int skip, int count) { g_plan = {kind, skip, count}; }
void ClearAllocationFailures() { g_plan = {}; }
std::uint32_t AllocationBound() { return g_bound; }
void SetAllocationBound(std::uint32_t bytes) { g_bound = bytes; }

}  // namespace kernel_testing

namespace kernel_internal {

bool AllocationAllowed(kernel_testing::AllocKind kind, std::uint64_t bytes) {
    using kernel_testing::AllocKind;
    auto& plan = kernel_testing::g_plan;
    if (plan.count > 0 && (plan.kind == AllocKind::Any || plan.kind == kind)) {
        if (plan.skip > 0) {
            --plan.skip;
        } else {
            --plan.count;
            return false;
        }
    }
    return bytes <= kernel_testing::g_bound;
}

}  // namespace kernel_internal
