#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/kernel_testing.h"
#include "platform/win16.h"

namespace {

class GlobalMemory : public ::testing::Test {
protected:
    void TearDown() override { kernel_testing::ClearAllocationFailures(); }
};

TEST_F(GlobalMemory, ZeroInitAndReAllocZeroFillsTheGrownPart) {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 10);
    ASSERT_NE(h, 0);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], 0);
    std::memset(p, 0xAB, 10);
    GlobalUnlock(h);

    ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 100000u);
    p = static_cast<BYTE*>(GlobalLock(h));
    EXPECT_EQ(p[9], 0xAB);
    for (int i = 10; i < 100000; ++i) ASSERT_EQ(p[i], 0) << i;
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST_F(GlobalMemory, LocksAreCounted) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(GlobalLock(h), nullptr);
    ASSERT_NE(GlobalLock(h), nullptr);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));  // not locked any more
    GlobalFree(h);
}

TEST_F(GlobalMemory, ForeignAndFreedHandlesAreRefused) {
    HLOCAL local = LocalAlloc(LMEM_FIXED, 4);
    EXPECT_EQ(GlobalLock(local), nullptr);
    EXPECT_EQ(GlobalSize(local), 0u);
    EXPECT_EQ(GlobalFree(local), local);
    LocalFree(local);

    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    GlobalFree(h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalLock(0), nullptr);
}

TEST_F(GlobalMemory, AbsurdSizesFailCleanly) {
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0xFFFFFFFFu), 0);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    EXPECT_EQ(GlobalReAlloc(h, kernel_testing::AllocationBound() + 1, GMEM_ZEROINIT), 0);
    EXPECT_EQ(GlobalSize(h), 16u);  // a refused growth leaves the block as it was
    GlobalFree(h);
}

TEST_F(GlobalMemory, InjectedFailuresByCountAndKind) {
    kernel_testing::FailAllocations(kernel_testing::AllocKind::Global, 1, 1);
    HLOCAL local = LocalAlloc(LMEM_FIXED, 4);  // another kind: not counted
    EXPECT_NE(local, 0);
    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, 4);
    HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE, 4);
    HGLOBAL third = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_NE(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_NE(third, 0);
    GlobalFree(first);
    GlobalFree(third);
    LocalFree(local);
}

// Pointers from a lock stay valid for as long as the lock: a locked block is resized only
// within the bytes it has, and a growth past them is refused with the block untouched. Once
// unlocked it grows, keeping its bytes.
TEST_F(GlobalMemory, LockedBlocksNeverMove) {
    constexpr DWORD kFourMegabytes = 4u << 20;
    for (UINT kind : {GMEM_MOVEABLE, GMEM_FIXED}) {
        HGLOBAL h = GlobalAlloc(kind, 1000);
        auto* p = static_cast<BYTE*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 1000; ++i) p[i] = static_cast<BYTE>(i * 7);

        EXPECT_EQ(GlobalReAlloc(h, kFourMegabytes, GMEM_ZEROINIT), 0) << kind;
        EXPECT_EQ(GlobalSize(h), 1000u);
        EXPECT_EQ(GlobalReAlloc(h, 400, 0), h);  // shrinks in place
        EXPECT_EQ(GlobalReAlloc(h, 1000, GMEM_ZEROINIT), h);  // and grows back into its bytes
        EXPECT_EQ(GlobalLock(h), p);
        GlobalUnlock(h);
        for (int i = 0; i < 400; ++i) ASSERT_EQ(p[i], static_cast<BYTE>(i * 7)) << i;
        for (int i = 400; i < 1000; ++i) ASSERT_EQ(p[i], 0) << i;  // zero-filled again

        GlobalUnlock(h);
        HGLOBAL grown = GlobalReAlloc(h, kFourMegabytes, GMEM_ZEROINIT);
        ASSERT_EQ(grown, h);
        EXPECT_EQ(GlobalSize(h), kFourMegabytes);
        auto* q = static_cast<BYTE*>(GlobalLock(h));
        for (int i = 0; i < 400; ++i) ASSERT_EQ(q[i], static_cast<BYTE>(i * 7)) << i;
        EXPECT_EQ(q[kFourMegabytes - 1], 0);
        GlobalUnlock(h);
        EXPECT_EQ(GlobalFree(h), 0);
    }
}

// A locked moveable block is not freed: the handle comes back and the block keeps its bytes, so
// a pointer from the lock never aliases a later block. A fixed block has no lock count and
// always frees, as the scale tables, locked for their whole life, rely on.
TEST(FreeingLockedBlocks, MoveableBlocksAreRefusedFixedOnesFree) {
    struct Heap {
        const char* name;
        HANDLE (*alloc)(UINT, DWORD);
        LPVOID (*lock)(HANDLE);
        BOOL (*unlock)(HANDLE);
        HANDLE (*free)(HANDLE);
        int (*live)();
        UINT moveable;
    };
    const Heap heaps[] = {
        {"global", GlobalAlloc, GlobalLock, GlobalUnlock, GlobalFree, kernel_testing::LiveGlobalBlocks, GMEM_MOVEABLE},
        {"local", LocalAlloc, LocalLock, LocalUnlock, LocalFree, kernel_testing::LiveLocalBlocks, LMEM_MOVEABLE},
    };
    for (const Heap& heap : heaps) {
        SCOPED_TRACE(heap.name);
        int before = heap.live();
        HANDLE h = heap.alloc(heap.moveable, 64);
        auto* p = static_cast<BYTE*>(heap.lock(h));
        ASSERT_NE(p, nullptr);
        p[63] = 0x5A;
        EXPECT_EQ(heap.free(h), h);
        HANDLE next = heap.alloc(heap.moveable, 64);
        auto* q = static_cast<BYTE*>(heap.lock(next));
        EXPECT_NE(q, p);
        EXPECT_EQ(p[63], 0x5A);
        heap.unlock(next);
        heap.free(next);
        EXPECT_FALSE(heap.unlock(h));
        EXPECT_EQ(heap.free(h), 0);
        EXPECT_EQ(heap.live(), before);

        HANDLE fixed = heap.alloc(0, 64);
        ASSERT_NE(heap.lock(fixed), nullptr);
        EXPECT_FALSE(heap.unlock(fixed));  // no count: unlocking says it is not locked
        ASSERT_NE(heap.lock(fixed), nullptr);
        EXPECT_EQ(heap.free(fixed), 0);
        EXPECT_EQ(heap.live(), before);
    }
}

TEST(Hmemcpy, CopiesThirtyTwoBitLengths) {
    std::vector<BYTE> from(70000), to(70000);
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<BYTE>(i * 7);
    hmemcpy(to.data(), from.data(), 70000);
    EXPECT_EQ(from, to);
}

}  // namespace
