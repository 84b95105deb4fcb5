// Two scales: an animation shown at a pixel aspect is stretched vertically while it is decoded,
// each axis by the placement rule. The expected frame buffers come from the picture decoded at
// scale 1 (checked against independent decoders elsewhere) and index maps worked here in exact
// integer arithmetic: display column c shows the last animation column i with
// floor(W i / fw) <= c, and display row r the last line j with floor(W num j / (fw den)) <= r.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/flic_player.h"
#include "tests/render/render_fixture.h"
#include "tests/support/sample_files.h"
#include "tools/flicgen/flic_writer.h"

namespace {

using Picture = std::vector<BYTE>;

struct Decoded {
    int width = 0, height = 0;
    std::vector<Picture> frames;  // frame 0 ... the ring frame
};

Decoded DecodeAll(const std::string& path, int clientWidth, PixelAspect aspect) {
    OffscreenPlayer p;
    Decoded out;
    if (!p.Open(path)) return out;
    p.player.aspect = aspect;
    if (p.Attach({.width = clientWidth}) == 0) return out;
    out.width = p.player.bufWidth;
    out.height = p.player.bufHeight;
    out.frames.push_back(TopDownPixels(p.player));
    for (int n = 1; n <= p.player.header.frames; ++n) {
        p.player.NextFrame();
        out.frames.push_back(TopDownPixels(p.player));
    }
    return out;
}

// For each display position, the animation pixel shown there: the last of `count` whose
// start floor(num * i / den) is at or before it.
std::vector<int> Sources(int count, std::int64_t num, std::int64_t den, int size) {
    std::vector<int> from(static_cast<std::size_t>(size), 0);
    for (int i = 0; i < count; ++i) {
        std::int64_t start = num * i / den;
        for (std::int64_t p = start; p < size; ++p) from[static_cast<std::size_t>(p)] = i;
    }
    return from;
}

Picture Stretched(const Picture& own, int fw, int fh, int width, PixelAspect a, int* height) {
    *height = static_cast<int>(std::int64_t{fh} * width * a.num / (std::int64_t{fw} * a.den));
    std::vector<int> cols = Sources(fw, width, fw, width);
    std::vector<int> rows = Sources(fh, std::int64_t{width} * a.num, std::int64_t{fw} * a.den, *height);
    Picture out;
    for (int r = 0; r < *height; ++r)
        for (int c = 0; c < width; ++c) out.push_back(own[static_cast<std::size_t>(rows[r] * fw + cols[c])]);
    return out;
}

void ExpectStretchedEverywhere(const std::string& path, int fw, int fh, int width, PixelAspect aspect) {
    SCOPED_TRACE(testing::Message() << path << " at " << width << ", aspect " << aspect.num << ":" << aspect.den);
    Decoded own = DecodeAll(path, fw, {});
    Decoded shown = DecodeAll(path, width, aspect);
    ASSERT_FALSE(own.frames.empty());
    ASSERT_EQ(shown.frames.size(), own.frames.size());
    int height = 0;
    Stretched(own.frames[0], fw, fh, width, aspect, &height);
    ASSERT_EQ(shown.width, width);
    ASSERT_EQ(shown.height, height);
    for (std::size_t n = 0; n < own.frames.size(); ++n)
        ASSERT_EQ(shown.frames[n], Stretched(own.frames[n], fw, fh, width, aspect, &height)) << "frame " << n;
}

// A 7 x 5 FLC drawn for 3:2 pixels: FLI_COPY, BLACK and FLI_COPY again.
std::string CopyAndBlackFile() {
    rtest::Bytes a, b;
    for (int i = 0; i < 35; ++i) {
        a.push_back(static_cast<BYTE>(1 + i));
        b.push_back(static_cast<BYTE>(200 - 3 * i));
    }
    test::Bytes file = test::FlicBuilder(0xAF12, 7, 5, 50)
                           .Add(test::Frame{{test::Chunk{FLI_COPY, a}}})
                           .Add(test::Frame{{test::Chunk{BLACK, {}}}})
                           .Add(test::Frame{{test::Chunk{FLI_COPY, b}}})
                           .Build();
    file[38] = 3;  // aspect_dx
    file[40] = 2;  // aspect_dy
    return test::WriteTemp("copy_black_3x2.flc", file);
}

TEST(AspectPlacement, EveryDecoderFollowsTheRuleOnEachAxis) {
    std::string copies = CopyAndBlackFile();
    FlicHeader header{};
    {
        FlicPlayer probe;
        ASSERT_EQ(probe.Open(copies.c_str()), 1);
        header = probe.header;
        probe.Close();
    }
    PixelAspect fromHeader = FileAspect(header);
    ASSERT_EQ(fromHeader.num, 3);
    ASSERT_EQ(fromHeader.den, 2);
    for (int width : {7, 16, 23}) ExpectStretchedEverywhere(copies, 7, 5, width, fromHeader);

    // DELTA_FLC and BLACK from flicgen, its header's aspect set to 6:5.
    std::string deltas = testing::TempDir() + "/deltas.flc";
    flicgen::FlicOptions options;
    options.width = 45;
    options.height = 28;
    options.frames = 9;
    options.blackEvery = 4;
    ASSERT_EQ(flicgen::WriteFlicFile(options, deltas), "");
    for (int width : {45, 90, 101}) ExpectStretchedEverywhere(deltas, 45, 28, width, {6, 5});

    SKIP_WITHOUT_SAMPLES();
    // COLOR_64, BYTE_RUN and DELTA_FLI; BYTE_RUN and DELTA_FLC with a 6:5 header.
    for (int width : {320, 640, 700}) ExpectStretchedEverywhere(test::SamplePath("real/a.fli"), 320, 200, width, {6, 5});
    for (int width : {333, 640}) ExpectStretchedEverywhere(test::SamplePath("real/2422.flc"), 320, 200, width, {6, 5});
}

// 320 x 200 at 640 wide and 4:3: a vertical scale of 2.4, 480 rows; the lines take 2, 2, 3,
// 2, 3 rows in turn (worked by hand: 2.4 j truncated is 0, 2, 4, 7, 9, 12 ...), the last
// line reaching the bottom.
TEST(AspectPlacement, VerticalScaleTwoPointFour) {
    OffscreenPlayer p;
    test::Bytes file = test::FlicBuilder(0xAF11, 320, 200, 5).Add(test::Frame{{test::Chunk{BLACK, {}}}}).Build();
    ASSERT_TRUE(p.Open(test::WriteTemp("black320.fli", file)));
    p.player.aspect = FileAspect(p.player.header);
    ASSERT_NE(p.Attach({.width = 640}), 0);
    EXPECT_EQ(p.player.bufHeight, 480);
    const int rowStart[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21, 24};
    for (int j = 0; j < 11; ++j) EXPECT_EQ(p.player.rowStart[j], rowStart[j]) << j;
    const int repeats[] = {2, 2, 3, 2, 3};
    for (int j = 0; j < 199; ++j) EXPECT_EQ(p.player.rowRepeat[j], repeats[j % 5]) << j;
    EXPECT_EQ(p.player.rowStart[199] + p.player.rowRepeat[199], 480);
    for (int i = 0; i < 320; ++i) EXPECT_EQ(p.player.colStart[i], 2 * i);
}

struct AspectCase {
    const char* what;
    std::uint16_t magic, width, height, dx, dy;
    int num, den;
};

TEST(AspectPlacement, FileAspectFromSizeOrHeader) {
    const AspectCase cases[] = {
        {"FLI 320 x 200: 4:3 screens", 0xAF11, 320, 200, 0, 0, 6, 5},
        {"FLI 640 x 400", 0xAF11, 640, 400, 0, 0, 6, 5},
        {"FLI 640 x 480 is square", 0xAF11, 640, 480, 0, 0, 1, 1},
        {"an FLI's bytes at 38 are not an aspect", 0xAF11, 128, 128, 3, 2, 1, 1},
        {"FLC without an aspect, by its size", 0xAF12, 320, 200, 0, 0, 6, 5},
        {"FLC with only dx set, by its size", 0xAF12, 320, 200, 3, 0, 6, 5},
        {"FLC's header wins over the size", 0xAF12, 320, 200, 1, 1, 1, 1},
        {"FLC with its own aspect", 0xAF12, 256, 240, 8, 7, 8, 7},
        {"FLC aspect past 4:1 is square", 0xAF12, 256, 240, 9, 2, 1, 1},
        {"FLC aspect past 1:4 is square", 0xAF12, 256, 240, 1, 5, 1, 1},
    };
    for (const AspectCase& c : cases) {
        SCOPED_TRACE(c.what);
        FlicHeader h{};
        h.magic = c.magic;
        h.width = c.width;
        h.height = c.height;
        h.other1[18] = static_cast<BYTE>(c.dx);
        h.other1[20] = static_cast<BYTE>(c.dy);
        PixelAspect a = FileAspect(h);
        EXPECT_EQ(a.num * c.den, a.den * c.num);
    }
}

}  // namespace
