/*
 * Checks how a 320 x 200 animation is fitted to a client width: the scale, the frame buffer's size
 * and padding, and the tables that map animation columns and lines to display positions. The
 * parameterised test compares a few widths with worked values and then checks the rules that tie
 * start and repeat entries together. The tests after it look at doubling and shrinking in detail,
 * at the memory block byte by byte, and at the order in which display rows are stored.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/render/render_fixture.h"

namespace {

using rtest::AttachedPlayer;
using rtest::Animation;

// Copies the entries into a vector so that a mismatch prints them. n must not exceed the table's
// length.
std::vector<int> Prefix(const std::int16_t* table, int n) { return std::vector<int>(table, table + n); }

// Reads little-endian. The top byte is widened to DWORD before the shift, as it could reach the
// sign bit of an int.
DWORD Get32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

struct ScaleCase {
    int clientWidth;
    double xScale;
    int bufHeight;
    int rowPad;
    std::vector<int> colStart;  // first entries
    std::vector<int> colRepeat;
    int lastColRepeat;  // the last column and line reach the frame buffer's edge
    int lastRowRepeat;
};

class ScaleTables : public ::testing::TestWithParam<ScaleCase> {};

// A 320 x 200 animation at several client widths: sizes, the tables' first entries, and what
// every decoder relies on of them.
TEST_P(ScaleTables, SizesAndTables) {
    const ScaleCase& c = GetParam();
    AttachedPlayer a(Animation{.clientWidth = c.clientWidth});
    ASSERT_TRUE(a.attached());
    const FlicPlayer& p = a.player;
    EXPECT_EQ(p.bufWidth, c.clientWidth);
    EXPECT_DOUBLE_EQ(p.xScale, c.xScale);
    // One scale serves both directions, so the height follows from the width: 500 / 320 * 200 is
    // 312.5, rounded down to 312.
    EXPECT_EQ(p.yScale, p.xScale);
    EXPECT_EQ(p.bufHeight, c.bufHeight);
    EXPECT_EQ(p.rowPad, c.rowPad);
    EXPECT_EQ(p.stride() % 4, 0);
    // 1064 bytes come before the pixels: a 40-byte header and 256 table entries of 4 bytes.
    EXPECT_EQ(GlobalSize(a.block), static_cast<DWORD>(p.stride() * p.bufHeight + 1064));
    EXPECT_EQ(Prefix(p.colStart, static_cast<int>(c.colStart.size())), c.colStart);
    EXPECT_EQ(Prefix(p.colRepeat, static_cast<int>(c.colRepeat.size())), c.colRepeat);

    EXPECT_EQ(p.colStart[0], 0);
    EXPECT_EQ(p.rowStart[0], 0);
    // Each column starts where the one before it ends, so the display has no gaps or overlaps. A
    // repeat of 0 is a column that shrinking drops.
    for (int x = 0; x + 1 < p.flicWidth; ++x) {
        EXPECT_EQ(p.colStart[x + 1], p.colStart[x] + p.colRepeat[x]) << "column " << x;
        EXPECT_GE(p.colRepeat[x], 0);
    }
    for (int y = 0; y + 1 < p.flicHeight; ++y) EXPECT_EQ(p.rowStart[y + 1], p.rowStart[y] + p.rowRepeat[y]) << "line " << y;
    // The entry past the last column holds the full width, which lets the last repeat be worked
    // out like the others.
    EXPECT_EQ(p.colStart[320], c.clientWidth);
    EXPECT_EQ(p.rowStart[200], p.bufHeight);
    EXPECT_EQ(p.colRepeat[319], c.lastColRepeat);
    EXPECT_EQ(p.rowRepeat[199], c.lastRowRepeat);
    EXPECT_EQ(p.colStart[319] + p.colRepeat[319], p.bufWidth);
    EXPECT_EQ(p.rowStart[199] + p.rowRepeat[199], p.bufHeight);
    EXPECT_EQ(p.colRepeat[320], 0);  // allocated past the entries set, and zero
    EXPECT_EQ(p.rowRepeat[200], 0);
}

// A start is the index times the scale, rounded down, and a repeat is the distance to the next
// start. At width 500 columns 1 and 2 start at 1 (1.5625) and 3 (3.125), so column 1 repeats
// twice. At 641 the last column starts at 638 and repeats 3 times, and rows are padded from 641 to
// 644 bytes.
INSTANTIATE_TEST_SUITE_P(
    Widths, ScaleTables,
    ::testing::Values(ScaleCase{320, 1.0, 200, 0, {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, 1, 1},
                      ScaleCase{640, 2.0, 400, 0, {0, 2, 4, 6}, {2, 2, 2, 2}, 2, 2},
                      ScaleCase{500, 1.5625, 312, 0, {0, 1, 3, 4, 6, 7, 9, 10, 12, 14, 15, 17},
                                {1, 2, 1, 2, 1, 2, 1, 2, 2, 1, 2, 1}, 2, 2},
                      ScaleCase{641, 641.0 / 320, 400, 3, {0, 2, 4, 6}, {2, 2, 2, 2}, 3, 2},
                      ScaleCase{100, 0.3125, 62, 0, {0, 0, 0, 0, 1, 1, 1, 2}, {0, 0, 0, 1, 0, 0, 1}, 1, 0}),
    [](const auto& info) { return "width" + std::to_string(info.param.clientWidth); });

TEST(ScaleTables, DoubleSizeRepeatsAndBlock) {
    AttachedPlayer a(Animation{.clientWidth = 640});
    ASSERT_TRUE(a.attached());
    EXPECT_EQ(GlobalSize(a.block), 257064u);
    EXPECT_EQ(a.player.stride(), 640);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(a.player.colRepeat[x], 2) << x;
    for (int y = 0; y < 200; ++y) ASSERT_EQ(a.player.rowRepeat[y], 2) << y;
}

TEST(ScaleTables, ShrunkLastLineHasNoDisplayRow) {
    AttachedPlayer a(Animation{.clientWidth = 100});
    ASSERT_TRUE(a.attached());
    EXPECT_EQ(a.player.rowStart[198], 61);
    EXPECT_EQ(a.player.rowStart[199], 62);
    EXPECT_EQ(a.player.rowStart[199], a.player.bufHeight);
}

// The block as other programs receive it: header fields, the index table, zero pixels.
TEST(FrameBufferBlock, HeaderIndexTableAndZeroPixels) {
    AttachedPlayer a(Animation{.clientWidth = 641});
    ASSERT_TRUE(a.attached());
    const auto* b = reinterpret_cast<const BYTE*>(a.player.lpbmi);
    EXPECT_EQ(a.player.lpColors, b + 40);
    EXPECT_EQ(a.player.lpBits, b + 1064);
    EXPECT_EQ(Get32(b + 0), 40u);
    EXPECT_EQ(Get32(b + 4), 641u);
    // A positive height in a bitmap header means that rows are stored bottom-up.
    EXPECT_EQ(Get32(b + 8), 400u);
    EXPECT_EQ(b[12] | (b[13] << 8), 1);
    EXPECT_EQ(b[14] | (b[15] << 8), 8);
    for (int off = 16; off < 32; off += 4) EXPECT_EQ(Get32(b + off), 0u) << off;
    EXPECT_EQ(Get32(b + 32), 256u);
    EXPECT_EQ(Get32(b + 36), 0u);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(b[40 + 2 * i] | (b[41 + 2 * i] << 8), i);
    // The 256 two-byte indices fill bytes 40 to 551, half of the room that four-byte colours would
    // need; the rest stays zero.
    for (int i = 552; i < 1064; ++i) ASSERT_EQ(b[i], 0) << i;
    for (DWORD i = 1064; i < GlobalSize(a.block); ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(FrameBufferBlock, DisplayRowsAreStoredBottomUp) {
    AttachedPlayer a(Animation{.clientWidth = 641});
    ASSERT_TRUE(a.attached());
    EXPECT_EQ(DisplayRow(a.player, 399), a.player.lpBits);
    // Rows are 644 bytes apart, 641 pixels and 3 of padding, and the top row is the last one
    // stored.
    EXPECT_EQ(DisplayRow(a.player, 0), a.player.lpBits + 399 * 644);
    EXPECT_EQ(DisplayRow(a.player, -1), nullptr);
    EXPECT_EQ(DisplayRow(a.player, 400), nullptr);
}

}  // namespace
