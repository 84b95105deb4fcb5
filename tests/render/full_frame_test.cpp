#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/render/render_fixture.h"

namespace {

using rtest::AttachedPlayer;
using rtest::Bytes;
using rtest::Animation;

constexpr int kW = 320;
constexpr int kH = 200;

// Every pixel different from its neighbours; values never 0.
BYTE Gradient(int x, int y) { return static_cast<BYTE>(1 + (x + 3 * y) % 251); }

std::vector<BYTE> Picture(BYTE (*pixel)(int, int), int w = kW, int h = kH) {
    std::vector<BYTE> p(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[static_cast<std::size_t>(y) * w + x] = pixel(x, y);
    return p;
}

Bytes Body(WORD type, const std::vector<BYTE>& picture, int w = kW, int h = kH) {
    return type == FLI_COPY ? picture : rtest::EncodeByteRun(picture, w, h);
}

class FullFrame : public ::testing::TestWithParam<WORD> {
protected:
    WORD type() const { return GetParam(); }
};

TEST_P(FullFrame, ScaleOneHoldsTheBodyLineForLine) {
    auto picture = Picture(Gradient);
    AttachedPlayer a(Animation{});
    a.Decode(type(), Body(type(), picture));
    EXPECT_EQ(rtest::TopDownPixels(a.player), picture);
    // Stored bottom-up: the last animation line comes first in memory.
    EXPECT_TRUE(std::equal(a.player.lpBits, a.player.lpBits + kW, picture.begin() + 199 * kW));
}

// Single pixels and long runs alike: the last column and line cover one display pixel.
// At scale 2 and at 641 wide (the last column three display columns wide) the frame buffer is
// the nearest-neighbour enlargement of the picture up to its edges.
TEST_P(FullFrame, EnlargedPictureReachesTheEdges) {
    BYTE (*pictures[])(int, int) = {Gradient, [](int, int y) { return static_cast<BYTE>(1 + y); }};
    for (auto pixel : pictures) {
        for (int width : {640, 641}) {
            AttachedPlayer a(Animation{.clientWidth = width});
            a.Decode(type(), Body(type(), Picture(pixel)));
            const FlicPlayer& p = a.player;
            double scale = width / 320.0;
            // The last animation pixel whose first display pixel is at or before d.
            auto source = [scale](int d, int last) {
                int i = 0;
                while (i < last && static_cast<int>(scale * (i + 1)) <= d) ++i;
                return i;
            };
            for (int r = 0; r < p.bufHeight; ++r)
                for (int c = 0; c < p.bufWidth; ++c)
                    ASSERT_EQ(a.At(c, r), pixel(source(c, 319), source(r, 199))) << width << ": " << c << "," << r;
        }
    }
}

TEST_P(FullFrame, HalfSizeShowsTheOddColumnsAndLines) {
    auto picture = Picture(Gradient);
    AttachedPlayer a(Animation{.clientWidth = 160});
    ASSERT_EQ(a.player.bufHeight, 100);
    a.Decode(type(), Body(type(), picture));
    for (int r = 0; r < 100; ++r)
        for (int c = 0; c < 160; ++c) ASSERT_EQ(a.At(c, r), Gradient(2 * c + 1, 2 * r + 1)) << c << "," << r;
}

// At width 100 line 199 has no display row: row 61 shows line 198, and 199 shows nowhere.
TEST_P(FullFrame, Width100DropsTheLastLine) {
    auto lines = Picture([](int, int y) { return static_cast<BYTE>(y); });
    AttachedPlayer a(Animation{.clientWidth = 100});
    a.Decode(type(), Body(type(), lines));
    EXPECT_EQ(a.Row(61), std::vector<BYTE>(100, 198));
    auto all = rtest::TopDownPixels(a.player);
    EXPECT_EQ(std::count(all.begin(), all.end(), 199), 0);

    auto columns = Picture([](int x, int) { return static_cast<BYTE>(x); });
    a.Decode(type(), Body(type(), columns));
    // Display column c shows the last animation column that starts there.
    for (auto [c, x] : {std::pair{0, 3}, {1, 6}, {2, 9}, {99, 319}}) EXPECT_EQ(a.At(c, 30), static_cast<BYTE>(x)) << c;
}

// Shrunk or grown, a row's padding bytes are never written.
TEST_P(FullFrame, RowPaddingIsNeverWritten) {
    for (int width : {641, 101}) {
        AttachedPlayer a(Animation{.clientWidth = width});
        ASSERT_EQ(a.player.rowPad, 3);
        for (int r = 0; r < a.player.bufHeight; ++r) std::fill_n(DisplayRow(a.player, r) + width, 3, 0xEE);
        a.Decode(type(), Body(type(), Picture(Gradient)));
        for (int r = 0; r < a.player.bufHeight; ++r) {
            const BYTE* pad = DisplayRow(a.player, r) + width;
            ASSERT_TRUE(pad[0] == 0xEE && pad[1] == 0xEE && pad[2] == 0xEE) << width << " row " << r;
        }
    }
}

// Width 1 gives no rows at all: nothing may be written, and the drawing call is still made.
TEST_P(FullFrame, EmptyFrameBufferIsNotWritten) {
    AttachedPlayer a(Animation{.clientWidth = 1});
    ASSERT_EQ(a.player.bufHeight, 0);
    int calls = 0;
    auto old = gdi::SetDibDrawObserver([&](const gdi::DibDrawCall& call) {
        ++calls;
        EXPECT_EQ(call.height, 0);
    });
    a.Decode(type(), Body(type(), Picture(Gradient)));
    gdi::SetDibDrawObserver(old);
    EXPECT_EQ(calls, 1);
}

// Garbage bodies of any length, at growing and shrinking scales: the sanitizer build catches any
// read past the body or write past the block; the padding shows writes that wrap a row. Widths
// 1 (no rows) and 320 (no padding) are there for the sanitizer alone.
TEST_P(FullFrame, GarbageBodiesStayInBounds) {
    std::mt19937 random(1234);
    for (int width : {1, 7, 30, 61, 123, 320, 641}) {
        AttachedPlayer a(Animation{.flicWidth = 61, .flicHeight = 13, .clientWidth = width});
        ASSERT_TRUE(a.attached());
        if (width != 1 && width != 320) {
            ASSERT_TRUE(a.player.rowPad > 0 && a.player.bufHeight > 0) << width;
        }
        for (int r = 0; r < a.player.bufHeight; ++r) std::fill_n(DisplayRow(a.player, r) + width, a.player.rowPad, 0xEE);
        for (int round = 0; round < 60; ++round) {
            Bytes body(random() % 1200);
            for (BYTE& b : body) b = static_cast<BYTE>(random());
            a.Decode(type(), body);
        }
        for (int r = 0; r < a.player.bufHeight; ++r)
            for (int k = 0; k < a.player.rowPad; ++k) ASSERT_EQ(DisplayRow(a.player, r)[width + k], 0xEE) << width;
    }
}

INSTANTIATE_TEST_SUITE_P(Chunks, FullFrame, ::testing::Values(WORD{FLI_COPY}, WORD{BYTE_RUN}),
                         [](const auto& info) { return info.param == FLI_COPY ? "FLI_COPY" : "BYTE_RUN"; });

}  // namespace
