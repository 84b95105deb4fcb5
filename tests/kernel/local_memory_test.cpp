#include <gtest/gtest.h>

#include "platform/kernel/kernel_testing.h"
#include "platform/win16.h"

namespace {

TEST(LocalMemory, HandleOfAnAddressFreesTheBlock) {
    int before = kernel_testing::LiveLocalBlocks();
    HLOCAL h = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 64);
    ASSERT_NE(h, 0);
    auto* p = static_cast<std::int16_t*>(LocalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(p[i], 0);
    EXPECT_EQ(LocalHandle(p), h);
    EXPECT_EQ(LocalHandle(p + 1), 0);  // only a block's start names it
    EXPECT_EQ(LocalFree(LocalHandle(p)), 0);
    EXPECT_EQ(kernel_testing::LiveLocalBlocks(), before);
    EXPECT_EQ(LocalHandle(p), 0);
}

TEST(LocalMemory, SizesBeyondSixteenBitsAreNotTruncated) {
    HLOCAL h = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 65538);
    auto* p = static_cast<BYTE*>(LocalLock(h));
    ASSERT_NE(p, nullptr);
    p[65537] = 1;  // the sanitizer build would report a truncated block
    LocalFree(h);
}

TEST(LocalMemory, InjectedFailure) {
    kernel_testing::FailAllocations(kernel_testing::AllocKind::Local, 0, 1);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 4), 0);
    HLOCAL h = LocalAlloc(LMEM_FIXED, 4);
    EXPECT_NE(h, 0);
    LocalFree(h);
}

// As global blocks: a locked block stays put or is refused; an unlocked one may move, and
// then its new address names it and the old one names nothing.
TEST(LocalMemory, LockedBlocksNeverMoveAndAMovedBlockKeepsItsHandle) {
    HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, 64);
    auto* p = static_cast<BYTE*>(LocalLock(h));
    ASSERT_NE(p, nullptr);
    p[63] = 9;
    EXPECT_EQ(LocalReAlloc(h, 4u << 20, LMEM_ZEROINIT), 0);
    EXPECT_EQ(LocalSize(h), 64u);
    EXPECT_EQ(p[63], 9);
    EXPECT_EQ(LocalReAlloc(h, 32, 0), h);
    EXPECT_EQ(LocalLock(h), p);
    LocalUnlock(h);
    LocalUnlock(h);

    ASSERT_EQ(LocalReAlloc(h, 4u << 20, LMEM_ZEROINIT), h);
    EXPECT_EQ(LocalSize(h), 4u << 20);
    auto* q = static_cast<BYTE*>(LocalLock(h));
    EXPECT_EQ(q[63], 0);  // past the shrunk size: zero-filled
    EXPECT_EQ(LocalHandle(q), h);
    if (q != p) {
        EXPECT_EQ(LocalHandle(p), 0);
    }
    EXPECT_EQ(LocalReAlloc(0, 8, 0), 0);
    LocalUnlock(h);
    EXPECT_EQ(LocalFree(LocalHandle(q)), 0);
}

}  // namespace
