/*
 * Serves the local memory calls from a single Heap, created on first use, which holds all block
 * state. Each call forwards to it, with the flags reduced to the zero-fill and moveable choices.
 */
#include "platform/kernel/heap.h"

namespace {

kernel_internal::Heap& Locals() {
    // Never destroyed: the player releases its blocks from a static destructor.
    static auto* heap = new kernel_internal::Heap(platform::HandleKind::Local, kernel_testing::AllocKind::Local);
    return *heap;
}

}  // namespace

HLOCAL LocalAlloc(UINT flags, DWORD bytes) { return Locals().Alloc(bytes, (flags & LMEM_ZEROINIT) != 0, (flags & LMEM_MOVEABLE) != 0); }

HLOCAL LocalReAlloc(HLOCAL mem, DWORD bytes, UINT flags) {
    // Only the zero-fill flag counts here; LMEM_MOVEABLE is not passed on.
    return Locals().ReAlloc(mem, bytes, (flags & LMEM_ZEROINIT) != 0);
}

DWORD LocalSize(HLOCAL mem) { return Locals().Size(mem); }
LPVOID LocalLock(HLOCAL mem) { return Locals().Lock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return Locals().Unlock(mem); }
HLOCAL LocalHandle(const void* address) { return Locals().HandleOf(address); }
HLOCAL LocalFree(HLOCAL mem) { return Locals().Free(mem); }

// The instance is the procedure itself, so FreeProcInstance has nothing to release.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}

namespace kernel_testing {
int LiveLocalBlocks() { return Locals().Live(); }
}  // namespace kernel_testing
