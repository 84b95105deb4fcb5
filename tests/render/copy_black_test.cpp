#include <gtest/gtest.h>

#include "tests/render/render_fixture.h"

namespace {

using rtest::AttachedPlayer;
using rtest::Bytes;
using rtest::Animation;

Bytes Counting(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<BYTE>(1 + i % 250));
    return b;
}

// Real files carry FLI_COPY chunks a little short: the bytes there are drawn, the rest of the
// picture keeps what it had. Extra bytes are not used.
TEST(FliCopy, BodyLengths) {
    Bytes full = Counting(16 * 4);
    for (std::size_t size : {std::size_t{0}, std::size_t{10}, full.size() - 2, full.size(), full.size() + 9}) {
        AttachedPlayer a(Animation{.flicWidth = 16, .flicHeight = 4, .clientWidth = 32});
        Bytes body = full;
        body.resize(size, 0xAB);
        a.Decode(FLI_COPY, body);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) {
                std::size_t at = static_cast<std::size_t>(y) * 16 + x;
                BYTE want = at < size ? full[at] : 0;
                ASSERT_EQ(a.At(2 * x, 2 * y), want) << size << ": " << x << "," << y;
                // The extra display row of a line copies its first row, also for a partial line.
                if (y < 3) {
                    ASSERT_EQ(a.At(2 * x, 2 * y + 1), want) << size << ": " << x << "," << y;
                }
            }
    }
}

// BLACK clears every pixel at any scale and leaves the padding bytes alone.
TEST(Black, ClearsPixelsKeepsPadding) {
    for (int width : {16, 9, 33}) {
        AttachedPlayer a(Animation{.flicWidth = 16, .flicHeight = 4, .clientWidth = width});
        DWORD pixels = GlobalSize(a.block) - 1064;
        std::fill_n(a.player.lpBits, pixels, 0xEE);
        a.Decode(BLACK, Bytes{1, 2, 3});  // a body is not read
        for (int r = 0; r < a.player.bufHeight; ++r) {
            const BYTE* row = DisplayRow(a.player, r);
            for (int c = 0; c < width; ++c) ASSERT_EQ(row[c], 0) << width;
            for (int k = 0; k < a.player.rowPad; ++k) ASSERT_EQ(row[width + k], 0xEE) << width;
        }
    }
}

// Each full-frame chunk ends with one drawing call of the whole frame buffer at destRect's
// corner, whatever its body held.
TEST(FullFrameDrawing, OneCallOfTheWholeFrameBuffer) {
    for (bool palette : {false, true}) {
        AttachedPlayer a(Animation{.flicWidth = 16, .flicHeight = 4, .clientWidth = 40, .paletteDevice = palette,
                               .left = 7, .top = 3});
        ASSERT_TRUE(a.attached());
        for (WORD type : {WORD{BLACK}, WORD{FLI_COPY}, WORD{BYTE_RUN}}) {
            std::vector<gdi::DibDrawCall> calls;
            auto old = gdi::SetDibDrawObserver([&](const gdi::DibDrawCall& c) { calls.push_back(c); });
            a.Decode(type, Bytes{0x80, 1});
            gdi::SetDibDrawObserver(old);
            ASSERT_EQ(calls.size(), 1u) << type;
            const gdi::DibDrawCall& c = calls[0];
            EXPECT_EQ(c.dc, a.dc);
            EXPECT_EQ(c.xDest, 7);
            EXPECT_EQ(c.yDest, 3);
            EXPECT_EQ(c.width, 40);
            EXPECT_EQ(c.height, 10);
            EXPECT_EQ(c.xSrc, 0);
            EXPECT_EQ(c.ySrc, 0);
            EXPECT_EQ(c.startScan, 0);
            EXPECT_EQ(c.numScans, 10);
            EXPECT_EQ(c.bits, a.player.lpBits);
            EXPECT_EQ(c.info, a.player.lpbmi);
            EXPECT_EQ(c.colorUse, palette ? DIB_PAL_COLORS : DIB_RGB_COLORS);
            EXPECT_EQ(c.result, 10);
        }
    }
}

// The picture reaches the device: display pixel (c, r) at (left + c, top + r).
TEST(FullFrameDrawing, FrameBufferLandsOnTheSurface) {
    Bytes picture(16 * 4, 0);
    picture[16 * 3 + 15] = 1;  // bottom-right animation pixel
    AttachedPlayer a(Animation{.flicWidth = 16, .flicHeight = 4, .clientWidth = 32, .left = 5, .top = 2});
    a.Decode(FLI_COPY, picture);
    // RGB mode before any palette chunk: entry 1 is the index table's bytes 2, 0, 3.
    EXPECT_EQ(a.surface.At(5 + 30, 2 + 6), 0x030002u);
    EXPECT_EQ(a.surface.At(5 + 31, 2 + 7), 0x030002u);  // the last column and row reach the edge
    EXPECT_EQ(a.surface.At(5 + 29, 2 + 6), 0x010000u);  // entry 0 beside it
}

}  // namespace
