// Which layout a file has, what its pixels are and what period each frame gets.
#include <gtest/gtest.h>

#include "tests/flic/flic_test_support.h"
#include "tests/support/flic_builder.h"

namespace {

using test::Bytes;
using test::FlicBuilder;

struct VariantCase {
    std::uint16_t magic, depth;
    std::uint32_t speed;
    bool opens;
    FileVariant variant;
    PixelFormat pixels;
    std::uint32_t periodMs;
};

TEST(HeaderVariants, MagicAndDepthGiveVariantPixelsAndPeriod) {
    using P = PixelFormat;
    using V = FileVariant;
    const VariantCase cases[] = {
        {0xAF11, 8, 5, true, V::Fli, P::Indexed, 71},
        {0xAF11, 0, 0, true, V::Fli, P::Indexed, 71},  // speed 0: 5/70 s, not no wait at all
        {0xAF12, 8, 0, true, V::Flc, P::Indexed, 71},
        {0xAF12, 8, 40, true, V::Flc, P::Indexed, 40},
        {0xAF12, 16, 40, true, V::Flc, P::Rgb555, 40},  // FLX: 16 stands for 15-bit pixels
        {0xAF12, 24, 40, true, V::Flc, P::Indexed, 40},  // other depths of FLC stay 8-bit
        {0xAF44, 15, 33, true, V::Dta, P::Rgb555, 33},
        {0xAF44, 16, 33, true, V::Dta, P::Rgb565, 33},
        {0xAF44, 24, 0, true, V::Dta, P::Bgr24, 71},
        {0xAF44, 0, 33, true, V::Dta, P::Indexed, 33},
        {0xAF44, 32, 33, false, V::Dta, P::Indexed, 0},
        {0xAF44, 12, 33, false, V::Dta, P::Indexed, 0},
    };
    for (const VariantCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.magic << std::dec << " depth " << c.depth);
        std::string path = FlicBuilder(c.magic, 8, 8, c.speed).Depth(c.depth).Write("variant.flc");
        FlicPlayer player;
        ASSERT_EQ(player.Open(path.c_str()), c.opens ? 1 : 0);
        if (!c.opens) continue;
        EXPECT_EQ(player.variant, c.variant);
        EXPECT_EQ(player.pixels, c.pixels);
        EXPECT_EQ(player.header.speed, c.periodMs);
        player.Close();
    }
}

// size, magic, frames, width, height; frame 0 at offset 12, its type where the speed would be.
Bytes ShortHeaderFile(std::uint16_t magic, const std::vector<test::Frame>& frames) {
    Bytes out;
    test::Put32(out, 0);
    test::Put16(out, magic);
    test::Put16(out, static_cast<std::uint16_t>(frames.size() - 1));
    test::Put16(out, 4);
    test::Put16(out, 2);
    for (const test::Frame& f : frames) {
        Bytes b = test::FrameBytes(f);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

Bytes Colour256(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {1, 0, 0, 1, r, g, b}; }

TEST(HeaderVariants, TwelveByteHeaderFilesPlayTheirFramesOfBothTypes) {
    test::Frame first{{{COLOR_256, Colour256(63, 32, 1)}, {BLACK, {}}}};
    test::Frame second{{{BYTE_RUN, {0, 4, 0, 0, 4, 0}}}};  // every pixel colour 0 again
    second.type = 0xF5FA;
    second.delay = 500;  // not a period in these files
    test::Frame ring{{{BLACK, {}}}};
    std::string path = test::WriteTemp("carpet.fli", ShortHeaderFile(0xAF11, {first, second, ring}));

    FlicPlayer player;
    ASSERT_EQ(player.Open(path.c_str()), 1);
    EXPECT_EQ(player.variant, FileVariant::Fli12);
    EXPECT_EQ(player.header.oframe1, 12u);
    EXPECT_EQ(player.header.frames, 2);
    EXPECT_EQ(player.flicWidth, 4);
    EXPECT_EQ(player.flicHeight, 2);
    EXPECT_EQ(player.header.speed, 71u);
    test::OffscreenDC dc(4, 2);
    RECT rect{0, 0, 4, 2};
    HGLOBAL block = player.Attach(0, &rect, dc.dc);
    ASSERT_NE(block, 0);
    // COLOR_256 in 6-bit components, widened as COLOR_64's are (63 -> 255, 32 -> 129, 1 -> 4).
    EXPECT_EQ(dc.surface.At(0, 0), 0xFF8104u);
    player.NextFrame();
    EXPECT_EQ(player.curFrame, 1);
    EXPECT_TRUE(test::MessageBoxes().empty());  // 0xF5FA is a frame type of these files
    EXPECT_EQ(FrameSpeed(player), 71u);
    player.Close();
    GlobalFree(block);
}

TEST(HeaderVariants, FlcFramesCarryTheirOwnPeriod) {
    test::Frame plain{{{BLACK, {}}}};
    test::Frame slow = plain;
    slow.delay = 250;
    for (std::uint16_t magic : {std::uint16_t{0xAF12}, std::uint16_t{0xAF11}}) {
        std::string path = FlicBuilder(magic, 4, 2, 5).Add(plain).Add(slow).Add(plain).Write("delays.flc");
        FlicPlayer player;
        ASSERT_EQ(player.Open(path.c_str()), 1);
        DWORD header = player.header.speed;
        auto starts = FrameStartTimes(player);
        if (magic == 0xAF12) {
            ASSERT_TRUE(starts);  // a pass of frames 0 and 1: 5 ms, then 250
            EXPECT_EQ(*starts, (std::vector<long>{0, 5, 255}));
        } else {
            EXPECT_FALSE(starts);
        }
        player.SeekFrame(0);
        EXPECT_EQ(FrameSpeed(player), header);
        player.NextFrame();
        // FLI frames have no such word: the header's period holds.
        EXPECT_EQ(FrameSpeed(player), magic == 0xAF12 ? 250u : header) << std::hex << magic;
        player.NextFrame();
        EXPECT_EQ(FrameSpeed(player), header);
        player.Close();
    }
}

}  // namespace
