// What reaches the device after every frame: on an RGB device the surface holds colours, so a
// palette change has to show on every pixel that uses a changed entry, also where no pixel chunk
// drew and in frames that hold nothing but a palette chunk.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/device_surface.h"
#include "player/flic_player.h"
#include "tests/support/flic_builder.h"
#include "tools/flicgen/flic_writer.h"
#include "offscreen/offscreen_player.h"

namespace {

using flicgen::FlicVariant;
using flicgen::PaletteEffect;

constexpr int kWidth = 48, kHeight = 30, kFrames = 24;

struct Case {
    FlicVariant variant;
    PaletteEffect effect;
    int width;  // of the client area
};

std::string Name(const Case& s) {
    const char* effect = s.effect == PaletteEffect::Cycle ? "cycle" : s.effect == PaletteEffect::Fade ? "fade" : "scene";
    return std::string(s.variant == FlicVariant::Fli ? "fli_" : "flc_") + effect + "_at_" + std::to_string(s.width);
}

// The surface inside the display rectangle against the frame buffer's indices looked up in its
// colour table; the count of pixels that differ.
int WrongPixels(const OffscreenPlayer& o) {
    const FlicPlayer& p = o.player;
    int wrong = 0;
    for (int r = 0; r < p.bufHeight; ++r) {
        const BYTE* row = DisplayRow(p, r);
        for (int c = 0; c < p.bufWidth; ++c) {
            const BYTE* q = p.lpColors + 4 * row[c];
            std::uint32_t want = std::uint32_t{q[2]} << 16 | std::uint32_t{q[1]} << 8 | q[0];
            wrong += o.surface.At(p.destRect.left + c, p.destRect.top + r) != want;
        }
    }
    return wrong;
}

// At the animation's own width the surface must show what the encoder meant: its picture in its
// colours, pixel for pixel.
int WrongAgainstEncoder(const OffscreenPlayer& o, const flicgen::GeneratedFlic& g, int k) {
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int index = g.frames[static_cast<std::size_t>(k)][static_cast<std::size_t>(y * kWidth + x)];
            const auto& rgb = g.palettes[static_cast<std::size_t>(k)];
            std::uint32_t want = std::uint32_t{rgb[3 * index]} << 16 | std::uint32_t{rgb[3 * index + 1]} << 8 | rgb[3 * index + 2];
            wrong += o.surface.At(x, y) != want;
        }
    }
    return wrong;
}

class PaletteRedrawTest : public ::testing::TestWithParam<Case> {};

TEST_P(PaletteRedrawTest, TheSurfaceShowsTheFrameBufferAfterEveryFrame) {
    const Case& s = GetParam();
    flicgen::FlicOptions options;
    options.variant = s.variant;
    options.width = kWidth;
    options.height = kHeight;
    options.frames = kFrames;
    options.paletteEffect = s.effect;
    flicgen::GeneratedFlic generated = flicgen::GenerateFlic(options);
    std::string path = test::WriteTemp(Name(s) + ".flc", generated.file);

    OffscreenPlayer o;
    ASSERT_TRUE(o.Open(path));
    OffscreenClient client;
    client.width = s.width;
    client.height = PictureHeight(s.width, kWidth, kHeight);
    ASSERT_NE(o.Attach(client), 0);
    EXPECT_EQ(WrongPixels(o), 0) << "frame 0";
    for (int k = 1; k <= kFrames; ++k) {  // the ring frame last
        o.player.NextFrame();
        ASSERT_EQ(WrongPixels(o), 0) << "frame " << k;
        if (s.width == kWidth) {
            ASSERT_EQ(WrongAgainstEncoder(o, generated, k), 0) << "frame " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Effects, PaletteRedrawTest,
    ::testing::Values(Case{FlicVariant::Flc, PaletteEffect::Cycle, kWidth}, Case{FlicVariant::Flc, PaletteEffect::Fade, kWidth},
                      Case{FlicVariant::Fli, PaletteEffect::Cycle, kWidth}, Case{FlicVariant::Fli, PaletteEffect::Fade, kWidth},
                      Case{FlicVariant::Flc, PaletteEffect::Cycle, 97}, Case{FlicVariant::Flc, PaletteEffect::Fade, 130},
                      Case{FlicVariant::Fli, PaletteEffect::Cycle, 130}, Case{FlicVariant::Fli, PaletteEffect::Fade, 97},
                      Case{FlicVariant::Flc, PaletteEffect::Cycle, 17}, Case{FlicVariant::Flc, PaletteEffect::None, 97},
                      Case{FlicVariant::Fli, PaletteEffect::None, kWidth}),
    [](const ::testing::TestParamInfo<Case>& info) { return Name(info.param); });

// Only what uses a changed entry is drawn again: a palette chunk for an entry no pixel shows
// draws nothing, and one for an entry in a corner draws that corner's rectangle.
TEST(PaletteRedraw, DrawsOnlyThePixelsOfChangedEntries) {
    using test::Chunk;
    using test::Frame;
    auto colour256 = [](std::uint8_t skip, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        test::Bytes body;
        test::Put16(body, 1);
        body.insert(body.end(), {skip, 1, r, g, b});
        return Chunk{COLOR_256, body};
    };
    // 8 x 4, all index 0 but a 2 x 2 block of index 7 at columns 5-6, rows 1-2.
    test::Bytes picture(32, 0);
    for (int y = 1; y <= 2; ++y)
        for (int x = 5; x <= 6; ++x) picture[static_cast<std::size_t>(y * 8 + x)] = 7;
    test::Bytes copy(picture);
    test::FlicBuilder b(0xAF11, 8, 4, 5);
    b.Add(Frame{{Chunk{FLI_COPY, copy}}});
    b.Add(Frame{{colour256(200, 9, 9, 9)}});   // entry 200: no pixel has it
    b.Add(Frame{{colour256(7, 10, 20, 30)}});  // entry 7: the block
    b.Add(Frame{{colour256(7, 10, 20, 30)}});  // the same colour again: no change
    std::string path = b.Write("corner.fli");

    OffscreenPlayer o;
    ASSERT_TRUE(o.Open(path));
    OffscreenClient client;
    client.width = 16;  // scale 2: the block is columns 10-13, rows 2-5
    client.height = 8;
    ASSERT_NE(o.Attach(client), 0);
    std::vector<gdi::DibDrawCall> calls;
    gdi::DibDrawObserver previous = gdi::SetDibDrawObserver([&calls](const gdi::DibDrawCall& c) { calls.push_back(c); });
    o.player.NextFrame();
    EXPECT_TRUE(calls.empty());
    o.player.NextFrame();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].xDest, 10);
    EXPECT_EQ(calls[0].yDest, 2);
    EXPECT_EQ(calls[0].width, 4);
    EXPECT_EQ(calls[0].height, 4);
    EXPECT_EQ(calls[0].xSrc, 10);
    EXPECT_EQ(calls[0].ySrc, 2);  // counted from the bottom of the 8-row buffer
    EXPECT_EQ(o.surface.At(11, 3), 0x0A141Eu);
    EXPECT_EQ(WrongPixels(o), 0);
    calls.clear();
    o.player.NextFrame();
    EXPECT_TRUE(calls.empty());
    gdi::SetDibDrawObserver(std::move(previous));
}

// A frame that changes a colour and some pixels is drawn in one call: the box around the delta's
// rectangle and the recoloured pixels, each pixel converted once.
TEST(PaletteRedraw, DrawsADeltaAndItsRecolouredPixelsInOneCall) {
    using test::Chunk;
    using test::Frame;
    test::Bytes picture(32, 0);
    for (int y = 1; y <= 2; ++y)
        for (int x = 5; x <= 6; ++x) picture[static_cast<std::size_t>(y * 8 + x)] = 7;
    test::Bytes colour;
    test::Put16(colour, 1);
    colour.insert(colour.end(), {7, 1, 10, 20, 30});  // entry 7: the block
    test::Bytes delta;  // line 0: pixel 0 becomes index 3
    test::Put16(delta, 0);
    test::Put16(delta, 1);
    delta.insert(delta.end(), {1, 0, 1, 3});
    test::FlicBuilder b(0xAF11, 8, 4, 5);
    b.Add(Frame{{Chunk{FLI_COPY, picture}}});
    b.Add(Frame{{Chunk{COLOR_256, colour}, Chunk{DELTA_FLI, delta}}});
    std::string path = b.Write("delta_and_colour.fli");

    OffscreenPlayer o;
    ASSERT_TRUE(o.Open(path));
    OffscreenClient client;
    client.width = 16;  // scale 2
    client.height = 8;
    ASSERT_NE(o.Attach(client), 0);
    std::vector<gdi::DibDrawCall> calls;
    gdi::DibDrawObserver previous = gdi::SetDibDrawObserver([&calls](const gdi::DibDrawCall& c) { calls.push_back(c); });
    o.player.NextFrame();
    gdi::SetDibDrawObserver(std::move(previous));
    // The delta draws columns 0-1 and rows 0-2 (one row past its line), the block is columns
    // 10-13, rows 2-5.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].xDest, 0);
    EXPECT_EQ(calls[0].yDest, 0);
    EXPECT_EQ(calls[0].width, 14);
    EXPECT_EQ(calls[0].height, 6);
    EXPECT_EQ(calls[0].ySrc, 2);
    EXPECT_EQ(o.surface.At(11, 3), 0x0A141Eu);
    EXPECT_EQ(WrongPixels(o), 0);
}

}  // namespace
