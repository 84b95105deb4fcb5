// What the global and local heaps share: blocks by 16-bit handle, counted locks, the
// allocation bound and the rule that keeps locked blocks where they are.
#pragma once

#include <unordered_map>

#include "platform/handles.h"
#include "platform/kernel/kernel_testing.h"

namespace kernel_internal {

class Heap {
public:
    Heap(platform::HandleKind handleKind, kernel_testing::AllocKind allocKind)
        : handleKind_(handleKind), allocKind_(allocKind) {}
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    // A fixed block has no lock count: locking it gives its address, unlocking it reports it
    // unlocked, and freeing it always frees it.
    HANDLE Alloc(DWORD size, bool zero, bool moveable);
    // A block nobody holds locked may move to its new size. A locked block stays where its
    // pointers point: it shrinks or grows within the bytes it already has, and anything more is
    // refused. On success the handle, which stays the block's; on refusal 0 and the block is as
    // it was.
    HANDLE ReAlloc(HANDLE mem, DWORD size, bool zero);
    DWORD Size(HANDLE mem) const;
    void* Lock(HANDLE mem);
    BOOL Unlock(HANDLE mem);
    // 0 once freed; the handle for a handle that is not a block of this heap, and for a
    // moveable block still locked, which stays as it was (its pointers must not alias another).
    HANDLE Free(HANDLE mem);
    HANDLE HandleOf(const void* address) const;  // the block that starts at address, or 0
    int Live() const { return static_cast<int>(blocks_.size()); }

private:
    struct Block {
        BYTE* data = nullptr;
        DWORD size = 0;
        DWORD capacity = 0;  // bytes allocated: a shrunk block keeps them
        int locks = 0;  // for a fixed block only what keeps it in place on a reallocation
        bool moveable = false;
    };
    Block* Find(HANDLE mem);
    const Block* Find(HANDLE mem) const;

    platform::HandleKind handleKind_;
    kernel_testing::AllocKind allocKind_;
    std::unordered_map<HANDLE, Block> blocks_;
    std::unordered_map<const void*, HANDLE> byAddress_;
};

}  // namespace kernel_internal
