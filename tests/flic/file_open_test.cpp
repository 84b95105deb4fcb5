/*
 * Checks what Open accepts and refuses, what it leaves in the player's header, offset and size
 * fields, and what is given back when a player is closed or destroyed. The input files are tiny
 * ones, written just before they are opened. Leaks are found by comparing the kernel layer's
 * counts of open files and live blocks, so the counts are taken before the first Open and compared
 * once the player has let go.
 */
#include <gtest/gtest.h>

#include "platform/kernel/kernel_testing.h"
#include "tests/flic/flic_test_support.h"
#include "tests/support/flic_builder.h"

namespace {

using test::FlicBuilder;

TEST(FlicOpen, RefusesWhatIsNotAFlicHeader) {
    FlicPlayer player;
    // 100 bytes end inside the 128-byte header.
    std::string shortFile = test::WriteTemp("short.flc", test::Bytes(100, 0));
    test::Bytes badMagic = FlicBuilder(0x1234, 8, 8, 10).Build();
    std::string bad = test::WriteTemp("bad.flc", badMagic);
    // One count covers all three refusals: a handle kept after the short or the wrong-magic file
    // was turned down would show after the loop.
    int filesBefore = kernel_testing::OpenFiles();
    for (const std::string& path : {shortFile, bad, std::string("/nonexistent/x.flc")}) {
        EXPECT_EQ(player.Open(path.c_str()), 0) << path;
        EXPECT_EQ(player.hFile, 0);
    }
    EXPECT_EQ(kernel_testing::OpenFiles(), filesBefore);
    EXPECT_TRUE(test::MessageBoxes().empty());  // refused silently
}

TEST(FlicOpen, AcceptsABareFlcHeaderWhoseFramesThenFailToRead) {
    FlicPlayer player;
    // Nothing is added, so the file ends with its header: Open must not need a first frame, and
    // the lack of one shows as Read returning 0.
    FlicBuilder bare(0xAF12, 8, 8, 10);
    ASSERT_EQ(bare.Build().size(), 128u);
    std::string path = bare.Write("bare.flc");
    ASSERT_EQ(player.Open(path.c_str()), 1);
    EXPECT_EQ(player.frame.Read(player), 0);
    player.Close();
}

struct SpeedCase {
    std::uint32_t fliSpeed;
    std::uint32_t expectedMs;
};

TEST(FlicOpen, FliSpeedBecomesMilliseconds) {
    // The period is speed * 1000 / 70 in whole numbers: 5 gives 5000 / 70 = 71. For 4294968 the
    // product 4294968000 less 2^32 leaves 704, and 704 / 70 = 10.
    const SpeedCase cases[] = {
        // 0 gives no period at all: it means 5/70 s, as in a file that names none.
        {5, 71}, {0, 71}, {70, 1000},
        // The product wraps in signed 32 bits (to -1000 for both: -14 ms as 32 bits, the
        // quotient truncated toward zero; to 704 for 4294968: 10 ms).
        {0x7FFFFFFF, 0xFFFFFFF2u},
        {0xFFFFFFFF, 0xFFFFFFF2u},
        {4294968, 10},
    };
    for (const SpeedCase& c : cases) {
        FlicPlayer player;
        std::string path = FlicBuilder(0xAF11, 8, 8, c.fliSpeed).Write("speed.fli");
        ASSERT_EQ(player.Open(path.c_str()), 1);
        EXPECT_EQ(player.header.speed, c.expectedMs) << c.fliSpeed;
        player.Close();
    }
}

TEST(FlicOpen, FirstFrameOffsetPerVariant) {
    // 40 bytes put frame 0 of the FLC below at 128 + 40 = 168.
    test::Bytes prefix(40, 0xEE);
    FlicPlayer player;
    // FLI: oframe1 is ignored, frame 0 is at 128.
    std::string fli = FlicBuilder(0xAF11, 8, 8, 5).Oframe1(999).Write("o.fli");
    ASSERT_EQ(player.Open(fli.c_str()), 1);
    EXPECT_EQ(player.header.oframe1, 128u);
    EXPECT_EQ(player.curOffset, 128);
    EXPECT_EQ(player.header.speed, 71u);
    player.Close();
    // FLC: oframe1 is honoured, past a prefix; speed stays in ms.
    std::string flc = FlicBuilder(0xAF12, 8, 8, 40).Prefix(prefix).Write("o.flc");
    ASSERT_EQ(player.Open(flc.c_str()), 1);
    EXPECT_EQ(player.header.oframe1, 168u);
    EXPECT_EQ(player.curOffset, 168);
    EXPECT_EQ(player.header.speed, 40u);
    EXPECT_EQ(player.flicWidth, 8);
    EXPECT_STREQ(player.path, flc.c_str());
    player.Close();
    EXPECT_EQ(player.hFile, 0);
    EXPECT_EQ(player.curFrame, 0);
}

TEST(FlicPlayerRecord, NeverOpenedPlayerReleasesNothing) {
    int globals = kernel_testing::LiveGlobalBlocks();
    int locals = kernel_testing::LiveLocalBlocks();
    int files = kernel_testing::OpenFiles();
    {
        FlicPlayer player;
        // -1 cannot be mistaken for an offset in a file. The destructor has to cope with this
        // state, zero handles and null table included.
        EXPECT_EQ(player.curOffset, -1);
        EXPECT_EQ(player.hFile, 0);
        EXPECT_EQ(player.frame.hData, 0);
        EXPECT_EQ(player.colStart, nullptr);
    }
    EXPECT_EQ(kernel_testing::LiveGlobalBlocks(), globals);
    EXPECT_EQ(kernel_testing::LiveLocalBlocks(), locals);
    EXPECT_EQ(kernel_testing::OpenFiles(), files);
}

TEST(FlicPlayerRecord, DestructorReleasesWhatThePlayerOwns) {
    int globals = kernel_testing::LiveGlobalBlocks();
    int locals = kernel_testing::LiveLocalBlocks();
    int files = kernel_testing::OpenFiles();
    test::Frame frame{{{BLACK, {}}}};
    std::string path = FlicBuilder(0xAF12, 8, 8, 40).Add(frame).Write("own.flc");
    // Declared outside the scope because the block outlives the player and is freed by the test.
    HGLOBAL block = 0;
    {
        FlicPlayer player;
        ASSERT_EQ(player.Open(path.c_str()), 1);
        // Declared after the player, so it is destroyed first: the player's destructor runs when
        // this DC is already gone.
        test::OffscreenDC dc(8, 8);
        RECT rect{0, 0, 8, 8};
        block = player.Attach(0, &rect, dc.dc);
        ASSERT_NE(block, 0);
        GlobalUnlock(block);
    }  // file, tables and chunk buffer go with the player; the frame buffer block does not
    EXPECT_EQ(kernel_testing::OpenFiles(), files);
    EXPECT_EQ(kernel_testing::LiveLocalBlocks(), locals);
    EXPECT_EQ(kernel_testing::LiveGlobalBlocks(), globals + 1);
    // GlobalFree returns 0 on success, so the block was still valid here.
    EXPECT_EQ(GlobalFree(block), 0);
}

}  // namespace
