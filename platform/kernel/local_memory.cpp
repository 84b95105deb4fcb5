#include <cstdlib>
#include <unordered_map>

#include "platform/handles.h"
#include "platform/kernel/alloc_policy.h"

namespace {

struct LocalBlock {
    void* data = nullptr;
    int locks = 0;
};

std::unordered_map<HLOCAL, LocalBlock>& Blocks() {
    // Never destroyed: the player releases its blocks from a static destructor.
    static auto* blocks = new std::unordered_map<HLOCAL, LocalBlock>;
    return *blocks;
}
std::unordered_map<const void*, HLOCAL>& ByAddress() {
    // Never destroyed: the player releases its blocks from a static destructor.
    static auto* byAddress = new std::unordered_map<const void*, HLOCAL>;
    return *byAddress;
}

LocalBlock* Find(HLOCAL mem) {
    if (platform::KindOf(mem) != platform::HandleKind::Local) return nullptr;
    auto it = Blocks().find(mem);
    return it == Blocks().end() ? nullptr : &it->second;
}

}  // namespace

HLOCAL LocalAlloc(UINT flags, DWORD bytes) {
    if (!kernel_internal::AllocationAllowed(kernel_testing::AllocKind::Local, bytes)) return 0;
    std::size_t size = bytes == 0 ? 1 : bytes;
    void* data = (flags & LMEM_ZEROINIT) != 0 ? std::calloc(size, 1) : std::malloc(size);
    if (data == nullptr) return 0;
    HLOCAL handle = platform::NewHandle(platform::HandleKind::Local);
    if (handle == 0) {
        std::free(data);
        return 0;
    }
    Blocks()[handle] = LocalBlock{data, 0};
    ByAddress()[data] = handle;
    return handle;
}

LPVOID LocalLock(HLOCAL mem) {
    LocalBlock* block = Find(mem);
    if (block == nullptr) return nullptr;
    ++block->locks;
    return block->data;
}

BOOL LocalUnlock(HLOCAL mem) {
    LocalBlock* block = Find(mem);
    if (block == nullptr || block->locks == 0) return FALSE;
    --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

HLOCAL LocalHandle(const void* address) {
    auto it = ByAddress().find(address);
    return it == ByAddress().end() ? 0 : it->second;
}

HLOCAL LocalFree(HLOCAL mem) {
    LocalBlock* block = Find(mem);
    if (block == nullptr) return mem;
    ByAddress().erase(block->data);
    std::free(block->data);
    Blocks().erase(mem);
    platform::ReleaseHandle(mem);
    return 0;
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}

namespace kernel_testing {
int LiveLocalBlocks() { return static_cast<int>(Blocks().size()); }
}  // namespace kernel_testing
