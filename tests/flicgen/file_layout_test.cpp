// The header and the frame layout of generated files, read back by the tests' own reader.
#include <gtest/gtest.h>

#include <string>

#include "tests/flicgen/flic_structure.h"
#include "tools/flicgen/flic_writer.h"

namespace {

using flicgen::FlicOptions;
using flicgen::FlicVariant;
using flicgen_test::FlicInfo;
using flicgen_test::ReadFlic;

// Sets only what the tests here vary between files; seed, speed, prefix and the other options keep
// the library's defaults unless a test changes them afterwards.
FlicOptions Options(FlicVariant variant, int width, int height, int frames) {
    FlicOptions options;
    options.variant = variant;
    options.width = width;
    options.height = height;
    options.frames = frames;
    return options;
}

struct HeaderCase {
    FlicVariant variant;
    int frames;
    std::uint32_t speed;
    bool prefix;
};

class HeaderTest : public ::testing::TestWithParam<HeaderCase> {};

// Generates a file, reads it back and compares the header with the options and with the frames
// found. Width and height differ, so swapped fields would show.
TEST_P(HeaderTest, FieldsDescribeTheFile) {
    const HeaderCase& c = GetParam();
    FlicOptions options = Options(c.variant, 37, 21, c.frames);
    options.speed = c.speed;
    options.prefix = c.prefix;
    const flicgen::GeneratedFlic flic = flicgen::GenerateFlic(options);
    const FlicInfo info = ReadFlic(flic.file);
    // ReadFlic stops at the first problem and may leave frames out, so the checks below make sense
    // only when it reports none.
    ASSERT_EQ(info.problem, "");
    const bool flc = c.variant == FlicVariant::Flc;
    EXPECT_EQ(info.magic, flc ? 0xAF12 : 0xAF11);
    EXPECT_EQ(info.sizeField, flic.file.size());
    EXPECT_EQ(info.frameCount, c.frames);
    EXPECT_EQ(info.width, 37);
    EXPECT_EQ(info.height, 21);
    EXPECT_EQ(info.depth, 8);
    EXPECT_EQ(info.speed32, c.speed);  // also the upper half of FLI's 16-bit field, as readers take 32 bits
    // The prefix chunk is 16 bytes long and sits between header and first frame, which moves that
    // frame from 128 to 144.
    const std::size_t firstFrame = c.prefix ? 128 + 16 : 128;
    if (flc) {
        EXPECT_EQ(info.oframe1, firstFrame);
        // The second frame starts where the first ends. With one frame that is the ring frame;
        // with none both offsets are equal, for example 144 in the case with a prefix and 0
        // frames.
        EXPECT_EQ(info.oframe2, firstFrame + (c.frames > 0 ? info.frames.at(0).size : 0));
    } else {
        EXPECT_EQ(info.oframe1, 0u);  // FLI readers always start at 128
    }
    if (c.prefix) {
        EXPECT_EQ(flicgen_test::Read32(flic.file, 128), 16u);
        EXPECT_EQ(flicgen_test::Read16(flic.file, 132), 0xF100);
    }
    // The ring frame follows the N frames; N = 0 gives no frame at all.
    const std::size_t expectedFrames = c.frames > 0 ? c.frames + 1 : 0;
    EXPECT_EQ(info.frames.size(), expectedFrames);
    EXPECT_EQ(flic.frames.size(), expectedFrames);
    EXPECT_EQ(flic.palettes.size(), expectedFrames);
    if (c.frames > 0) {
        EXPECT_EQ(info.frames[0].offset, firstFrame);
    }
}

// The speeds include 0, the 16-bit limit 65535, and 4000000000, which does not fit a signed 32-bit
// integer. Both variants also appear with 0 frames, where the file holds no frame.
INSTANTIATE_TEST_SUITE_P(Variants, HeaderTest,
                         ::testing::Values(HeaderCase{FlicVariant::Flc, 5, 50, false},
                                           HeaderCase{FlicVariant::Flc, 5, 4000000000u, true},
                                           HeaderCase{FlicVariant::Flc, 0, 70, true},
                                           HeaderCase{FlicVariant::Flc, 1, 0, false},
                                           HeaderCase{FlicVariant::Fli, 4, 5, false},
                                           HeaderCase{FlicVariant::Fli, 3, 65535, false},
                                           HeaderCase{FlicVariant::Fli, 0, 5, false}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the name is put together from all four fields, as in
                             // flc_frames5_speed4000000000_prefix.
                             const HeaderCase& c = info.param;
                             return std::string(c.variant == FlicVariant::Fli ? "fli" : "flc") + "_frames" +
                                    std::to_string(c.frames) + "_speed" + std::to_string(c.speed) +
                                    (c.prefix ? "_prefix" : "");
                         });

struct SizeCase {
    FlicVariant variant;
    int width, height, frames;
};

class LayoutTest : public ::testing::TestWithParam<SizeCase> {};

// Frames tile the file, chunks tile their frames, every body is well formed, and the pictures
// the encoder reports have the animation's size, the ring frame showing frame 0 again.
TEST_P(LayoutTest, FramesAndChunksTileTheFile) {
    const SizeCase& c = GetParam();
    const flicgen::GeneratedFlic flic = flicgen::GenerateFlic(Options(c.variant, c.width, c.height, c.frames));
    const FlicInfo info = ReadFlic(flic.file);
    ASSERT_EQ(info.problem, "");
    // The extra frame is the ring frame. The cases have at least one frame each, so front and back
    // below have something to return.
    ASSERT_EQ(info.frames.size(), static_cast<std::size_t>(c.frames + 1));
    // The body checks need somewhere to count; this test looks only at the problems they return.
    flicgen_test::PacketCounts counts;
    for (const flicgen_test::FrameInfo& frame : info.frames) {
        EXPECT_EQ(frame.type, 0xF1FA);
        EXPECT_EQ(frame.chunks.size(), frame.chunkCount);
        for (const flicgen_test::ChunkInfo& chunk : frame.chunks)
            EXPECT_EQ(flicgen_test::CheckChunkBody(chunk, c.width, c.height, counts), "")
                << "chunk type " << chunk.type << " of the frame at " << frame.offset;
    }
    // Widening the width first makes the product a size_t, the type that size() returns.
    for (const auto& picture : flic.frames) EXPECT_EQ(picture.size(), static_cast<std::size_t>(c.width) * c.height);
    EXPECT_EQ(flic.frames.back(), flic.frames.front());
    EXPECT_EQ(flic.palettes.back(), flic.palettes.front());
}

// The sizes run from a single pixel to 1280 x 1024. Odd widths matter because DELTA_FLC packets
// hold pixel pairs, which leaves a lone last pixel; 257 is also wider than one skip byte can
// reach.
INSTANTIATE_TEST_SUITE_P(Sizes, LayoutTest,
                         ::testing::Values(SizeCase{FlicVariant::Flc, 1, 1, 4}, SizeCase{FlicVariant::Fli, 1, 1, 4},
                                           SizeCase{FlicVariant::Flc, 33, 17, 20}, SizeCase{FlicVariant::Fli, 33, 17, 20},
                                           SizeCase{FlicVariant::Flc, 257, 40, 8}, SizeCase{FlicVariant::Fli, 257, 40, 8},
                                           SizeCase{FlicVariant::Flc, 640, 480, 4}, SizeCase{FlicVariant::Fli, 640, 480, 3},
                                           SizeCase{FlicVariant::Flc, 1280, 1024, 2},
                                           SizeCase{FlicVariant::Fli, 1279, 1023, 2}),
                         [](const auto& info) {
                             const SizeCase& c = info.param;
                             // The frame count is not part of the name, so two cases of the same
                             // variant and size would clash.
                             return std::string(c.variant == FlicVariant::Fli ? "fli_" : "flc_") +
                                    std::to_string(c.width) + "x" + std::to_string(c.height);
                         });

// Full frames at the largest size need the 32-bit frame and chunk sizes.
TEST(LargeFrames, SizesPast64KiBAreWrittenInFull) {
    for (FlicVariant variant : {FlicVariant::Flc, FlicVariant::Fli}) {
        // 1280 x 1024 is 1310720 pixels, so a frame of this size has room to pass the 65535 that
        // 16 bits hold.
        const flicgen::GeneratedFlic flic = flicgen::GenerateFlic(Options(variant, 1280, 1024, 1));
        const FlicInfo info = ReadFlic(flic.file);
        ASSERT_EQ(info.problem, "");
        ASSERT_FALSE(info.frames.empty());
        EXPECT_GT(info.frames[0].size, 0xFFFFu);
        // The pixel chunk comes after the palette chunk, so the last chunk is the large one.
        EXPECT_GT(info.frames[0].chunks.back().size, 0xFFFFu);
    }
}

TEST(Determinism, TheSeedAloneChoosesTheAnimation) {
    FlicOptions options = Options(FlicVariant::Flc, 96, 64, 10);
    options.seed = 7;
    const auto first = flicgen::GenerateFlic(options).file;
    // Equal options must give equal bytes in a second run of the same process, which fails if the
    // generator keeps state between calls.
    EXPECT_EQ(flicgen::GenerateFlic(options).file, first);
    options.seed = 8;
    // Only the seed differs from the first file, so a difference shows that the seed is really
    // used.
    EXPECT_NE(flicgen::GenerateFlic(options).file, first);
}

}  // namespace
