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

}  // namespace
