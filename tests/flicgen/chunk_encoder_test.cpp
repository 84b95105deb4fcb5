// The chunk and frame encoders on hand-made pictures: the choice between delta and full
// pictures, and the format limits that the encoders must split or work around.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/flicgen/flic_structure.h"
#include "tools/flicgen/chunk_encoders.h"
#include "tools/flicgen/frame_encoder.h"

namespace {

using flicgen::Bytes;
using flicgen::FlicVariant;
using flicgen::Palette;
using Picture = std::vector<std::uint8_t>;

// The fixed seed gives the same picture on every run, and two seeds give two unrelated pictures.
// Noise has hardly any runs, so run-length packets gain little on it.
Picture Noise(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Picture picture(size);
    for (auto& pixel : picture) pixel = static_cast<std::uint8_t>(random());
    return picture;
}

// Splits off the 6-byte chunk header: a 32-bit size, then a 16-bit type. The body is a view into
// chunk, which must therefore outlive the result.
flicgen_test::ChunkInfo AsChunk(const Bytes& chunk) {
    return {flicgen_test::Read32(chunk, 0), flicgen_test::Read16(chunk, 4), std::span(chunk).subspan(6)};
}

// Checks the chunk's header and body and returns what its packets were.
flicgen_test::PacketCounts CheckChunk(const Bytes& chunk, int width, int height) {
    flicgen_test::PacketCounts counts;
    // The size field counts the 6 header bytes and any padding too, and the padding keeps the
    // total even.
    EXPECT_EQ(flicgen_test::Read32(chunk, 0), chunk.size());
    EXPECT_EQ(chunk.size() % 2, 0u);
    EXPECT_EQ(flicgen_test::CheckChunkBody(AsChunk(chunk), width, height, counts), "");
    return counts;
}

// Gives the type of the first chunk after the 16-byte frame header, or 0 for a frame that is a
// header alone. That is the pixel chunk only if no palette chunk stands before it.
std::uint16_t PixelChunkType(const Bytes& frame) {
    const std::size_t at = frame.size() > 16 ? 16 : 0;
    return at ? flicgen_test::Read16(frame, at + 4) : 0;
}

struct ChoiceCase {
    FlicVariant variant;
    bool smallChange;
    std::uint16_t expectedType;
};

class ChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTest, TheSmallerOfDeltaAndFullPictureIsWritten) {
    const ChoiceCase& c = GetParam();
    const int width = 64, height = 48;
    const Palette palette{};
    const Picture before = Noise(width * height, 1);
    Picture after = Noise(width * height, 2);
    if (c.smallChange) {
        after = before;
        after[700] ^= 0xFF;
    }
    const Bytes frame =
        flicgen::EncodeNextFrame(c.variant, {before, palette}, {after, palette}, false, width, height);
    EXPECT_EQ(PixelChunkType(frame), c.expectedType);
    EXPECT_EQ(flicgen_test::Read16(frame, 6), 1);  // the palette did not change
    // With a single chunk in the frame, the rest of the frame is that chunk, so the size check in
    // CheckChunk also shows that nothing trails it.
    const Bytes chunk(frame.begin() + 16, frame.end());
    CheckChunk(chunk, width, height);
    // Type 16 holds the pixels uncompressed, so its body can be compared with the picture
    // directly.
    if (c.expectedType == 16) {
        EXPECT_TRUE(std::equal(after.begin(), after.end(), chunk.begin() + 6));
    }
}

// A byte run line of 64 different pixels takes a count byte, a packet byte and 64 literals, 66
// bytes in all. For FLI the plain copy (type 16) is thus smaller on noise; for FLC a byte run
// (type 15) is expected even so. One changed pixel gives the delta of each variant: 12 for FLI, 7
// for FLC.
INSTANTIATE_TEST_SUITE_P(Cases, ChoiceTest,
                         ::testing::Values(ChoiceCase{FlicVariant::Fli, false, 16}, ChoiceCase{FlicVariant::Flc, false, 15},
                                           ChoiceCase{FlicVariant::Fli, true, 12}, ChoiceCase{FlicVariant::Flc, true, 7}),
                         [](const auto& info) {
                             // The names must be unique within the suite and hold only letters,
                             // digits and underscores.
                             return std::string(info.param.variant == FlicVariant::Fli ? "fli" : "flc") +
                                    (info.param.smallChange ? "_small_change" : "_all_changed");
                         });

TEST(FrameEncoder, UnchangedPictureAndPaletteGiveAnEmptyFrame) {
    const Picture picture = Noise(30 * 20, 3);
    Palette palette{};
    // A colour that is not zero shows that the palette is compared with the one before it, not
    // with black.
    palette[5] = 9;
    const Bytes frame = flicgen::EncodeNextFrame(FlicVariant::Flc, {picture, palette}, {picture, palette}, false, 30, 20);
    EXPECT_EQ(frame.size(), 16u);
    EXPECT_EQ(flicgen_test::Read32(frame, 0), 16u);
    EXPECT_EQ(flicgen_test::Read16(frame, 4), 0xF1FA);
    EXPECT_EQ(flicgen_test::Read16(frame, 6), 0);
}

TEST(PaletteDelta, ChangedRangesBecomePacketsWithSkips) {
    Palette before{}, after{};
    // Entries 10, 11 and 200 change, three bytes each: two neighbours that share a packet and one
    // far off.
    for (int c = 0; c < 3; ++c) after[10 * 3 + c] = after[11 * 3 + c] = after[200 * 3 + c] = 7;
    const Bytes chunk = flicgen::EncodePaletteDelta(flicgen::ChunkType::Color256, before, after);
    CheckChunk(chunk, 1, 1);
    const auto body = AsChunk(chunk).body;
    EXPECT_EQ(flicgen_test::Read16(body, 0), 2);
    EXPECT_EQ(body[2], 10);              // skip to entry 10
    EXPECT_EQ(body[3], 2);               // entries 10 and 11
    // The first packet is 2 bytes plus 2 * 3 colour bytes, so the second starts at body offset 10.
    // Its skip counts from the end of the first packet, not from entry 0.
    EXPECT_EQ(body[4 + 6], 200 - 12);    // skip from entry 12 to 200
    EXPECT_EQ(body[4 + 6 + 1], 1);
    // No change gives no chunk at all, rather than one with zero packets.
    EXPECT_TRUE(flicgen::EncodePaletteDelta(flicgen::ChunkType::Color64, after, after).empty());
    Palette all{};
    all.fill(1);
    const Bytes full = flicgen::EncodePaletteDelta(flicgen::ChunkType::Color64, before, all);
    EXPECT_EQ(flicgen_test::Read16(full, 6), 1);
    // The count is a single byte, so 256 is written as 0.
    EXPECT_EQ(full[6 + 3], 0);  // 256 colours
}

// A skip word moves at most 16384 lines, so a longer gap takes two words.
TEST(DeltaFlc, LongLineSkipsAreSplitAt16384Lines) {
    const int width = 2, height = 20000;
    const Picture before(width * height, 0);
    Picture after = before;
    after[0] = 1;
    after[(height - 1) * width + 1] = 2;
    const auto chunk = flicgen::EncodeDeltaFlc(before, after, width, height);
    ASSERT_TRUE(chunk);
    const auto counts = CheckChunk(*chunk, width, height);
    EXPECT_EQ(flicgen_test::Read16(AsChunk(*chunk).body, 0), 2);  // two lines, the skipped ones not counted
    EXPECT_EQ(counts.lineSkipWords, 2);
    EXPECT_EQ(counts.maxLineSkip, 16384);
    EXPECT_EQ(counts.lastDeltaLine, height - 1);
}

TEST(DeltaFlc, TheLastPixelOfAnOddWidthLineHasItsOwnWord) {
    const int width = 7, height = 3;
    const Picture before(width * height, 0);
    Picture after = before;
    // DELTA_FLC packets carry pairs of pixels: columns 0 to 5 form three pairs, and column 6 is
    // left over. As nothing else changes, the line needs no packets.
    after[1 * width + 6] = 5;
    const auto chunk = flicgen::EncodeDeltaFlc(before, after, width, height);
    ASSERT_TRUE(chunk);
    const auto counts = CheckChunk(*chunk, width, height);
    EXPECT_EQ(counts.lastPixelWords, 1);
    EXPECT_EQ(counts.literal + counts.repeat, 0);
    EXPECT_EQ(counts.lastDeltaLine, 1);
}

struct SkipCase {
    bool flc;
    int column;
    int moveOnlyPackets;  // the skip byte holds 255 pixels (254 for pairs)
};

class WideSkipTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(WideSkipTest, SkipsPastTheSkipByteTakeMovingPackets) {
    const SkipCase& c = GetParam();
    const int width = 1280, height = 2;
    const Picture before(width * height, 0);
    Picture after = before;
    after[width + c.column] = 9;
    const auto chunk = c.flc ? flicgen::EncodeDeltaFlc(before, after, width, height)
                             : flicgen::EncodeDeltaFli(before, after, width, height);
    ASSERT_TRUE(chunk);
    const auto counts = CheckChunk(*chunk, width, height);
    EXPECT_EQ(counts.moveOnly, c.moveOnlyPackets);
    EXPECT_EQ(counts.lastDeltaLine, 1);
}

// FLI column 1279 takes five moves of 255 (1275) and a last skip of 4; FLC column 1278 takes five
// moves of 254 (1270) and a last skip of 8. The FLC columns are even because its packets move and
// write whole pairs.
INSTANTIATE_TEST_SUITE_P(Columns, WideSkipTest,
                         ::testing::Values(SkipCase{false, 255, 0}, SkipCase{false, 256, 1}, SkipCase{false, 1279, 5},
                                           SkipCase{true, 254, 0}, SkipCase{true, 256, 1}, SkipCase{true, 1278, 5}),
                         [](const auto& info) {
                             return std::string(info.param.flc ? "flc" : "fli") + "_column" +
                                    std::to_string(info.param.column);
                         });

// Every other pixel changed would need 640 packets a line; DELTA_FLI has room for 255.
TEST(DeltaFli, ScatteredChangesStayWithin255PacketsALine) {
    const int width = 1280, height = 3;
    const Picture before(width * height, 0);
    Picture after = Noise(width * height, 4);
    for (int i = 0; i < width * height; i += 2) after[i] = 0;
    // Setting the lowest bit keeps the odd pixels from being 0, so all of them differ from before
    // while the even ones do not. To stay within the limit, packets have to carry unchanged pixels
    // along.
    for (int i = 1; i < width * height; i += 2) after[i] |= 1;
    const auto chunk = flicgen::EncodeDeltaFli(before, after, width, height);
    ASSERT_TRUE(chunk);
    const auto counts = CheckChunk(*chunk, width, height);
    EXPECT_LE(counts.maxLinePackets, 255);
    // A changed line longer than 255 literal packets of 127 holds has no DELTA_FLI.
    for (const int changed : {255 * 127, 255 * 127 + 1}) {
        Picture wide(changed);
        // Alternating 1 and 2 leaves no equal neighbours for a repeat packet and no unchanged
        // pixel to skip. 255 * 127 = 32385 pixels just fit; one more would need packet 256, and
        // the encoder returns no value.
        for (int i = 0; i < changed; ++i) wide[i] = static_cast<std::uint8_t>(1 + i % 2);
        EXPECT_EQ(flicgen::EncodeDeltaFli(Picture(changed, 0), wide, changed, 1).has_value(), changed == 255 * 127);
    }
}

TEST(ByteRun, LinesOfMoreThan255PacketsAndLongRuns) {
    const int width = 1280, height = 2;
    Picture picture(width * height, 3);  // line 1: one colour, runs longer than a packet holds
    for (int x = 0; x < width; ++x) picture[x] = static_cast<std::uint8_t>(x % 4 == 0 ? 1 : x / 4 % 2 + 5);
    const Bytes chunk = flicgen::EncodeByteRun(picture, width, height);
    const auto counts = CheckChunk(chunk, width, height);
    EXPECT_EQ(counts.byteRunCountBytes255, 1);
    EXPECT_GT(counts.maxLinePackets, 255);
    EXPECT_GT(counts.repeat, 0);
    EXPECT_GT(counts.literal, 0);
}

}  // namespace
