/*
 * Implements memory blocks reached by handle, with lock counts and sizes. Two maps must stay in
 * step: one leads from handle to block, the other from data address to handle, so every step that
 * creates, moves or frees data updates both. Failed calls leave existing blocks as they were.
 */
#include "platform/kernel/heap.h"

#include <cstdlib>
#include <cstring>

#include "platform/kernel/alloc_policy.h"

namespace kernel_internal {
namespace {

// A zero-byte block still gets a distinct address so that locking it works.
BYTE* Allocate(DWORD size, bool zero) {
    std::size_t bytes = size == 0 ? 1 : size;
    void* p = zero ? std::calloc(bytes, 1) : std::malloc(bytes);
    return static_cast<BYTE*>(p);
}

}  // namespace

HANDLE Heap::Alloc(DWORD size, bool zero, bool moveable) {
    if (!AllocationAllowed(allocKind_, size)) return 0;
    BYTE* data = Allocate(size, zero);
    if (data == nullptr) return 0;
    HANDLE handle = platform::NewHandle(handleKind_);
    if (handle == 0) {
        std::free(data);
        return 0;
    }
    blocks_[handle] = Block{data, size, size, 0, moveable};
    byAddress_[data] = handle;
    return handle;
}

// Shrinking keeps the capacity, so a block cut from 100 bytes to 40 grows back to 80 in place. The
// allocation policy is asked even when nothing moves.
HANDLE Heap::ReAlloc(HANDLE mem, DWORD size, bool zero) {
    Block* block = Find(mem);
    if (block == nullptr) return 0;
    if (!AllocationAllowed(allocKind_, size)) return 0;
    if (size > block->capacity) {
        // A locked block cannot move, because its holder still has the old address.
        if (block->locks > 0) return 0;
        // A fresh block rather than realloc: its contents are copied only up to the live size.
        BYTE* moved = Allocate(size, false);
        if (moved == nullptr) return 0;
        std::memcpy(moved, block->data, block->size);
        byAddress_.erase(block->data);
        std::free(block->data);
        block->data = moved;
        block->capacity = size;
        byAddress_[moved] = mem;
    }
    // In that regrowth bytes 40 to 79 hold old data, so they are cleared on request, as is the
    // unset tail of a moved block.
    if (zero && size > block->size) std::memset(block->data + block->size, 0, size - block->size);
    block->size = size;
    return mem;
}

DWORD Heap::Size(HANDLE mem) const {
    const Block* block = Find(mem);
    return block == nullptr ? 0 : block->size;
}

void* Heap::Lock(HANDLE mem) {
    Block* block = Find(mem);
    if (block == nullptr) return nullptr;
    ++block->locks;
    return block->data;
}

// TRUE means a moveable block is still locked; a fixed block gives FALSE whatever its count.
BOOL Heap::Unlock(HANDLE mem) {
    Block* block = Find(mem);
    if (block == nullptr || block->locks == 0) return FALSE;
    --block->locks;
    return block->moveable && block->locks > 0 ? TRUE : FALSE;
}

// Returns 0 on success and the handle itself on refusal. Locks hold back only moveable blocks.
HANDLE Heap::Free(HANDLE mem) {
    Block* block = Find(mem);
    if (block == nullptr || (block->moveable && block->locks > 0)) return mem;
    byAddress_.erase(block->data);
    std::free(block->data);
    blocks_.erase(mem);
    platform::ReleaseHandle(mem);
    return 0;
}

// Knows only the start address of a block; a pointer into its middle gives 0.
HANDLE Heap::HandleOf(const void* address) const {
    auto it = byAddress_.find(address);
    return it == byAddress_.end() ? 0 : it->second;
}

Heap::Block* Heap::Find(HANDLE mem) {
    if (platform::KindOf(mem) != handleKind_) return nullptr;
    auto it = blocks_.find(mem);
    return it == blocks_.end() ? nullptr : &it->second;
}

const Heap::Block* Heap::Find(HANDLE mem) const {
    if (platform::KindOf(mem) != handleKind_) return nullptr;
    auto it = blocks_.find(mem);
    return it == blocks_.end() ? nullptr : &it->second;
}

}  // namespace kernel_internal
