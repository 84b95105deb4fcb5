// Which chunks the generated frames hold: full first frame, deltas and palette changes after it,
// BLACK frames on request, empty frames where nothing changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/flicgen/flic_structure.h"
#include "tools/flicgen/flic_writer.h"

namespace {

using flicgen::FlicOptions;
using flicgen::FlicVariant;
using flicgen_test::FlicInfo;

constexpr std::uint16_t kColor256 = 4, kDeltaFlc = 7, kColor64 = 11, kDeltaFli = 12, kBlack = 13, kByteRun = 15,
                        kFliCopy = 16;

FlicOptions Options(FlicVariant variant, int width, int height, int frames) {
    FlicOptions options;
    options.variant = variant;
    options.width = width;
    options.height = height;
    options.frames = frames;
    return options;
}

struct Generated {
    flicgen::GeneratedFlic flic;
    FlicInfo info;
};

Generated Generate(const FlicOptions& options) {
    Generated g{flicgen::GenerateFlic(options), {}};
    g.info = flicgen_test::ReadFlic(g.flic.file);
    return g;
}

std::map<std::uint16_t, int> LaterChunkTypes(const FlicInfo& info) {
    std::map<std::uint16_t, int> types;
    for (std::size_t f = 1; f < info.frames.size(); ++f)
        for (const auto& chunk : info.frames[f].chunks) ++types[chunk.type];
    return types;
}

class VariantTest : public ::testing::TestWithParam<FlicVariant> {};

TEST_P(VariantTest, FirstFrameIsFullAndItsPaletteIsTheRecordedOne) {
    const FlicVariant variant = GetParam();
    const Generated g = Generate(Options(variant, 160, 100, 6));
    ASSERT_EQ(g.info.problem, "");
    const auto& chunks = g.info.frames.at(0).chunks;
    ASSERT_EQ(chunks.size(), 2u);
    const bool fli = variant == FlicVariant::Fli;
    EXPECT_EQ(chunks[0].type, fli ? kColor64 : kColor256);
    if (fli) {
        EXPECT_TRUE(chunks[1].type == kByteRun || chunks[1].type == kFliCopy) << chunks[1].type;
    } else {
        EXPECT_EQ(chunks[1].type, kByteRun);
    }
    // One packet of all 256 colours (count byte 0).
    const auto body = chunks[0].body;
    ASSERT_GE(body.size(), 4u + 768);
    EXPECT_EQ(flicgen_test::Read16(body, 0), 1);
    EXPECT_EQ(body[2], 0);
    EXPECT_EQ(body[3], 0);
    for (std::size_t i = 0; i < 768; ++i) {
        const std::uint8_t stored = body[4 + i];
        const int expected = fli ? static_cast<int>(stored * 4.0476190476190474) & 0xFF : stored;
        ASSERT_EQ(g.flic.palettes[0][i], expected) << "component " << i;
    }
}

// Moving shapes and a scrolling band make deltas, palette cycling makes palette chunks in later
// frames, and now and then a frame changes nearly every pixel and is written full.
TEST_P(VariantTest, LaterFramesAreDeltasPaletteChangesAndSomeFullFrames) {
    const FlicVariant variant = GetParam();
    const bool fli = variant == FlicVariant::Fli;
    const Generated g = Generate(Options(variant, 320, 200, 40));
    ASSERT_EQ(g.info.problem, "");
    const auto types = LaterChunkTypes(g.info);
    EXPECT_GT(types.count(fli ? kDeltaFli : kDeltaFlc), 0u);
    EXPECT_GT(types.count(fli ? kColor64 : kColor256), 0u);
    EXPECT_GT(types.count(kByteRun) + types.count(kFliCopy), 0u);
    EXPECT_EQ(types.count(fli ? kDeltaFlc : kDeltaFli), 0u);
    EXPECT_EQ(types.count(fli ? kColor256 : kColor64), 0u);
    EXPECT_EQ(types.count(kBlack), 0u);
    for (const auto& frame : g.info.frames) {
        ASSERT_LE(frame.chunks.size(), 2u);  // a palette chunk first, then at most one pixel chunk
        if (frame.chunks.size() == 2) {
            EXPECT_EQ(frame.chunks[0].type, fli ? kColor64 : kColor256);
        }
    }
}

TEST_P(VariantTest, BlackFramesComeOnRequest) {
    FlicOptions options = Options(GetParam(), 48, 30, 10);
    options.blackEvery = 3;
    const Generated g = Generate(options);
    ASSERT_EQ(g.info.problem, "");
    for (std::size_t f = 0; f < g.info.frames.size(); ++f) {
        const auto& chunks = g.info.frames[f].chunks;
        const bool black = std::any_of(chunks.begin(), chunks.end(), [](const auto& c) { return c.type == kBlack; });
        const bool wanted = f == 3 || f == 6 || f == 9;
        EXPECT_EQ(black, wanted) << "frame " << f;
        if (wanted) {
            EXPECT_EQ(std::count(g.flic.frames[f].begin(), g.flic.frames[f].end(), 0), 48 * 30);
        }
    }
}

// Colour cycling and fades as DOS intros make them: after frame 0 the picture stays and each frame
// holds one palette chunk. A fade reaches black half way and comes back; the ring frame ends on
// frame 0's colours.
TEST_P(VariantTest, PaletteEffectsHoldOnlyPaletteChunks) {
    const bool fli = GetParam() == FlicVariant::Fli;
    for (flicgen::PaletteEffect effect : {flicgen::PaletteEffect::Cycle, flicgen::PaletteEffect::Fade}) {
        FlicOptions options = Options(GetParam(), 48, 30, 12);
        options.paletteEffect = effect;
        const Generated g = Generate(options);
        ASSERT_EQ(g.info.problem, "");
        ASSERT_EQ(g.info.frames.size(), 13u);
        for (std::size_t f = 1; f < g.info.frames.size(); ++f) {
            const auto& chunks = g.info.frames[f].chunks;
            ASSERT_EQ(chunks.size(), 1u) << "frame " << f;
            EXPECT_EQ(chunks[0].type, fli ? kColor64 : kColor256) << "frame " << f;
            EXPECT_EQ(g.flic.frames[f], g.flic.frames[0]) << "frame " << f;
        }
        EXPECT_EQ(g.flic.palettes[12], g.flic.palettes[0]);
        if (effect == flicgen::PaletteEffect::Fade) {
            EXPECT_EQ(std::count(g.flic.palettes[6].begin(), g.flic.palettes[6].end(), 0), 768);
        }
    }
}

// With one frame the ring frame leads from frame 0 to itself: nothing changes.
TEST_P(VariantTest, AFrameWithoutChangeHasNoChunks) {
    const Generated g = Generate(Options(GetParam(), 64, 40, 1));
    ASSERT_EQ(g.info.problem, "");
    ASSERT_EQ(g.info.frames.size(), 2u);
    EXPECT_EQ(g.info.frames[1].size, 16u);
    EXPECT_EQ(g.info.frames[1].chunkCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Both, VariantTest, ::testing::Values(FlicVariant::Flc, FlicVariant::Fli),
                         [](const auto& info) { return info.param == FlicVariant::Fli ? "Fli" : "Flc"; });

// Summed over an animation of odd width, the DELTA_FLC chunks use every kind of opcode and packet.
TEST(DeltaFlcContent, UsesPairsLineSkipsAndLastPixelWords) {
    const Generated g = Generate(Options(FlicVariant::Flc, 161, 120, 24));
    ASSERT_EQ(g.info.problem, "");
    flicgen_test::PacketCounts counts;
    for (const auto& frame : g.info.frames)
        for (const auto& chunk : frame.chunks)
            if (chunk.type == kDeltaFlc) {
                ASSERT_EQ(flicgen_test::CheckChunkBody(chunk, 161, 120, counts), "");
            }
    EXPECT_GT(counts.literal, 0);
    EXPECT_GT(counts.repeat, 0);
    EXPECT_GT(counts.longLineSkips, 0);
    EXPECT_GT(counts.lastPixelWords, 0);
}

// Palette cycling changes separate ranges of entries: several packets, the first after a skip.
TEST(Color64Content, LaterPalettesAreSeveralPacketsWithSkips) {
    const Generated g = Generate(Options(FlicVariant::Fli, 64, 40, 12));
    ASSERT_EQ(g.info.problem, "");
    int multiPacket = 0;
    for (std::size_t f = 1; f < g.info.frames.size(); ++f) {
        for (const auto& chunk : g.info.frames[f].chunks) {
            if (chunk.type != kColor64) continue;
            if (flicgen_test::Read16(chunk.body, 0) >= 2 && chunk.body[2] > 0) ++multiPacket;
        }
        EXPECT_NE(g.flic.palettes[f], g.flic.palettes[f - 1]) << "frame " << f;
    }
    EXPECT_GT(multiPacket, 0);
}

}  // namespace
