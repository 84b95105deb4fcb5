/*
 * Runs the player over sample files: frame offsets are compared with a separate walk of the file's
 * bytes, header fields with known values, and damaged files are played and seeked through to show
 * that they end without a stray access or a file left open.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/kernel/kernel_testing.h"
#include "tests/flic/flic_test_support.h"
#include "tests/support/sample_files.h"
#include "offscreen/offscreen_player.h"

namespace {

// Frame offsets found by reading the sizes straight from the file.
std::vector<LONG> OffsetsByHand(const std::string& path, std::uint32_t first, int count) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<LONG> offsets;
    // Each frame starts with its size as four little-endian bytes, header included, so adding the
    // size gives the next frame. The list comes out shorter than count if the file ends early.
    std::uint32_t at = first;
    for (int i = 0; i < count && at + 4 <= d.size(); ++i) {
        offsets.push_back(static_cast<LONG>(at));
        // The top byte is widened before the shift, since a byte of 128 or more shifted by 24
        // would not fit a signed int.
        at += d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
    }
    return offsets;
}

TEST(SampleFiles, FrameOffsetOfEveryFrame) {
    SKIP_WITHOUT_SAMPLES();
    for (const char* name : {"real/a.fli", "real/2422.flc"}) {
        FlicPlayer player;
        std::string path = test::SamplePath(name);
        ASSERT_EQ(player.Open(path.c_str()), 1) << name;
        int frames = player.header.frames + 1;  // with the ring frame
        auto expected = OffsetsByHand(path, player.header.oframe1, frames);
        // Also keeps expected[n] below within bounds.
        ASSERT_EQ(static_cast<int>(expected.size()), frames);
        for (int n = 0; n < frames; ++n) {
            // FrameOffset answers for the current frame from the stored offset, which would leave
            // the scan untested.
            player.curFrame = -1;  // force the scan
            EXPECT_EQ(player.FrameOffset(static_cast<std::int16_t>(n)), expected[n]) << name << " frame " << n;
        }
        player.Close();
    }
}

TEST(SampleFiles, HeadersOfTheRealFiles) {
    SKIP_WITHOUT_SAMPLES();
    FlicPlayer player;
    std::string fli = test::SamplePath("real/a.fli");
    ASSERT_EQ(player.Open(fli.c_str()), 1);
    EXPECT_EQ(player.header.magic, kFliMagic);
    EXPECT_EQ(player.header.frames, 384);
    EXPECT_EQ(player.flicWidth, 320);
    EXPECT_EQ(player.flicHeight, 200);
    EXPECT_EQ(player.header.speed, 71u);
    player.Close();
    std::string flc = test::SamplePath("real/2422.flc");
    ASSERT_EQ(player.Open(flc.c_str()), 1);
    EXPECT_EQ(player.header.magic, kFlcMagic);
    EXPECT_EQ(player.header.frames, 27);
    EXPECT_EQ(player.header.speed, 171u);
    EXPECT_EQ(player.header.oframe1, 2906u);
    player.Close();
}

// Every damaged file opens (or is refused) and is walked to its end; the sanitizer build
// turns any stray access into a failure.
TEST(SampleFiles, MalformedFilesAreWalkedToTheirEnd) {
    SKIP_WITHOUT_SAMPLES();
    auto files = test::SampleFiles("malformed");
    // With no files the loop would pass without testing anything.
    ASSERT_FALSE(files.empty());
    int openFiles = kernel_testing::OpenFiles();
    for (const std::string& path : files) {
        {
            OffscreenPlayer offscreen;
            FlicPlayer& player = offscreen.player;
            // A refused file skips the count below, but the baseline is fixed, so a handle it left
            // open would show at the next file that opens.
            if (!offscreen.Open(path)) continue;
            offscreen.Attach({.height = 64});
            int frames = player.header.frames;
            if (offscreen.attached()) {
                // Attaching shows frame 0, so this many steps end on the ring frame.
                for (int n = 1; n <= frames; ++n) player.NextFrame();
                player.NextFrame();  // past the ring frame
            }
            // Looking up a frame scans the headers from the first one, so the work grows with the
            // square of n; 64 keeps it bounded whatever the header claims.
            for (int n = 0; n <= frames && n < 64; ++n) player.FrameOffset(static_cast<std::int16_t>(n));
        }
        EXPECT_EQ(kernel_testing::OpenFiles(), openFiles) << path;
    }
    // The log of boxes is shared between tests, and some of them expect it to be empty.
    test::MessageBoxes().clear();
}

}  // namespace
