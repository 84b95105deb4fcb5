/*
 * Offers the Global memory calls on top of one heap, which does the work and keeps the lock
 * counts. The wrappers only turn flag bits into booleans, and flags other than the zeroing and
 * moveable ones are ignored.
 */
#include <cstring>

#include "platform/kernel/heap.h"

namespace {

kernel_internal::Heap& Globals() {
    // Never destroyed: the player releases its blocks from a static destructor.
    static auto* heap = new kernel_internal::Heap(platform::HandleKind::Global, kernel_testing::AllocKind::Global);
    return *heap;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD size) { return Globals().Alloc(size, (flags & GMEM_ZEROINIT) != 0, (flags & GMEM_MOVEABLE) != 0); }

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD size, UINT flags) {
    return Globals().ReAlloc(mem, size, (flags & GMEM_ZEROINIT) != 0);
}

DWORD GlobalSize(HGLOBAL mem) { return Globals().Size(mem); }
LPVOID GlobalLock(HGLOBAL mem) { return Globals().Lock(mem); }
BOOL GlobalUnlock(HGLOBAL mem) { return Globals().Unlock(mem); }
HGLOBAL GlobalFree(HGLOBAL mem) { return Globals().Free(mem); }

// The ranges may overlap, and a zero or negative length copies nothing.
void hmemcpy(void* dest, const void* src, LONG length) {
    if (length > 0) std::memmove(dest, src, static_cast<std::size_t>(length));
}

namespace kernel_testing {
int LiveGlobalBlocks() { return Globals().Live(); }
}  // namespace kernel_testing
