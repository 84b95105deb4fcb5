#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/handles.h"
#include "platform/kernel/alloc_policy.h"

namespace {

struct GlobalBlock {
    BYTE* data = nullptr;
    DWORD size = 0;
    int locks = 0;
};

std::unordered_map<HGLOBAL, GlobalBlock>& Blocks() {
    // Never destroyed: the player releases its blocks from a static destructor.
    static auto* blocks = new std::unordered_map<HGLOBAL, GlobalBlock>;
    return *blocks;
}

GlobalBlock* Find(HGLOBAL mem) {
    if (platform::KindOf(mem) != platform::HandleKind::Global) return nullptr;
    auto it = Blocks().find(mem);
    return it == Blocks().end() ? nullptr : &it->second;
}

// A zero-byte block still gets a distinct address so that locking it works.
BYTE* Allocate(DWORD size, bool zero) {
    std::size_t bytes = size == 0 ? 1 : size;
    void* p = zero ? std::calloc(bytes, 1) : std::malloc(bytes);
    return static_cast<BYTE*>(p);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD size) {
    if (!kernel_internal::AllocationAllowed(kernel_testing::AllocKind::Global, size)) return 0;
    BYTE* data = Allocate(size, (flags & GMEM_ZEROINIT) != 0);
    if (data == nullptr) return 0;
    HGLOBAL handle = platform::NewHandle(platform::HandleKind::Global);
    if (handle == 0) {
        std::free(data);
        return 0;
    }
    Blocks()[handle] = GlobalBlock{data, size, 0};
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD size, UINT flags) {
    GlobalBlock* block = Find(mem);
    if (block == nullptr) return 0;
    if (!kernel_internal::AllocationAllowed(kernel_testing::AllocKind::Global, size)) return 0;
    void* grown = std::realloc(block->data, size == 0 ? 1 : size);
    if (grown == nullptr) return 0;
    block->data = static_cast<BYTE*>(grown);
    if ((flags & GMEM_ZEROINIT) != 0 && size > block->size) {
        std::memset(block->data + block->size, 0, size - block->size);
    }
    block->size = size;
    return mem;
}

DWORD GlobalSize(HGLOBAL mem) {
    GlobalBlock* block = Find(mem);
    return block == nullptr ? 0 : block->size;
}

LPVOID GlobalLock(HGLOBAL mem) {
    GlobalBlock* block = Find(mem);
    if (block == nullptr) return nullptr;
    ++block->locks;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    GlobalBlock* block = Find(mem);
    if (block == nullptr || block->locks == 0) return FALSE;
    --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    GlobalBlock* block = Find(mem);
    if (block == nullptr) return mem;
    std::free(block->data);
    Blocks().erase(mem);
    platform::ReleaseHandle(mem);
    return 0;
}

void hmemcpy(void* dest, const void* src, LONG length) {
    if (length > 0) std::memmove(dest, src, static_cast<std::size_t>(length));
}

namespace kernel_testing {
int LiveGlobalBlocks() { return static_cast<int>(Blocks().size()); }
}  // namespace kernel_testing
