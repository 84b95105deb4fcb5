#include <gtest/gtest.h>

#include <algorithm>

#include "platform/kernel/kernel_testing.h"
#include "tests/flic/flic_test_support.h"
#include "tests/support/flic_builder.h"

namespace {

using test::Chunk;
using test::FlicBuilder;
using test::Frame;
using Log = std::vector<std::pair<WORD, std::size_t>>;

class FrameRead : public ::testing::Test {
protected:
    void SetUp() override { test::MessageBoxes().clear(); }
    void TearDown() override {
        kernel_testing::ClearAllocationFailures();
        if (player.hFile != 0) player.Close();
    }
    void OpenFlc(const FlicBuilder& builder) {
        path = builder.Write("f.flc");
        ASSERT_EQ(player.Open(path.c_str()), 1);
        _llseek(player.hFile, static_cast<LONG>(player.header.oframe1), 0);
    }
    LONG Position() { return _llseek(player.hFile, 0, 1); }

    FlicPlayer player;
    std::string path;
};

TEST_F(FrameRead, EmptyFrameReadsNoData) {
    OpenFlc(FlicBuilder(0xAF12, 4, 4, 10).Add(Frame{}));
    test::ChunkLog log;
    EXPECT_EQ(player.frame.Read(player), 0);
    EXPECT_EQ(player.frame.hData, 0);
    EXPECT_TRUE(log.chunks.empty());
}

TEST_F(FrameRead, InvalidFrameTypeIsReportedOncePerAttempt) {
    Frame bad{{{BLACK, {}}}};
    bad.type = 0x1234;
    OpenFlc(FlicBuilder(0xAF12, 4, 4, 10).Add(bad).Add(Frame{{{BLACK, {}}}}));
    EXPECT_EQ(player.frame.Read(player), 0);
    ASSERT_EQ(test::MessageBoxes().size(), 1u);
    const auto& box = test::MessageBoxes()[0];
    EXPECT_EQ(box.text, "Invalid Frame Type");
    EXPECT_EQ(box.caption, "** Error **");
    EXPECT_EQ(box.flags, MB_ICONSTOP);
    EXPECT_EQ(box.owner, 0);
    EXPECT_EQ(Position(), 128 + 16);  // the next read starts right after that header
    EXPECT_EQ(player.frame.Read(player), 0);  // reads inside the bad frame: another box
    EXPECT_EQ(test::MessageBoxes().size(), 2u);
}

TEST_F(FrameRead, ChunkWalk) {
    struct Case {
        const char* name;
        Frame frame;
        Log expected;
    };
    Frame zeroSize{{{BLACK, {}, 0}, {COLOR_256, {1, 2}}}};
    zeroSize.chunkCountOverride = 3;
    Frame pastFrame{{{BYTE_RUN, {1, 2, 3, 4}, 1000}, {COLOR_256, {}}}};
    Frame tooManyChunks{{{BLACK, {}}}};
    tooManyChunks.chunkCountOverride = 5;
    Frame noChunks{{{BLACK, {}}}};
    noChunks.chunkCountOverride = 0;
    const Case cases[] = {
        // A chunk of size 0 would be met again for every chunk count left; it is handed over
        // once, since decoding it again changes nothing, and the walk ends there.
        {"zero size", zeroSize, {{13, 0}}},
        // Unknown types are stepped over by their size.
        {"unknown type", Frame{{{PSTAMP, test::Bytes(10, 7)}, {COLOR_256, {0, 0}}}}, {{PSTAMP, 10}, {COLOR_256, 2}}},
        // A chunk running past the frame gets the rest of the data (here its own body and the
        // next chunk) and ends the walk.
        {"past the frame", pastFrame, {{BYTE_RUN, 4 + 6}}},
        // More chunks counted than the data holds: the walk stops at the end of the data.
        {"count too high", tooManyChunks, {{13, 0}}},
        {"count zero", noChunks, {}},
    };
    for (const Case& c : cases) {
        OpenFlc(FlicBuilder(0xAF12, 4, 4, 10).Add(c.frame));
        test::ChunkLog log;
        EXPECT_EQ(player.frame.Read(player), 1) << c.name;
        EXPECT_EQ(log.chunks, c.expected) << c.name;
        player.Close();
    }
}

TEST_F(FrameRead, FrameOverSixtyFourKilobytesIsReadWhole) {
    Frame big{{{PSTAMP, test::Bytes(70000, 1)}, {BLACK, {}}}};
    FlicBuilder builder(0xAF12, 4, 4, 10);
    builder.Add(big).Add(Frame{{{COLOR_256, {0, 0}}}});
    OpenFlc(builder);
    test::ChunkLog log;
    EXPECT_EQ(player.frame.Read(player), 1);
    EXPECT_EQ(log.chunks, (Log{{PSTAMP, 70000}, {BLACK, 0}}));
    EXPECT_EQ(Position(), static_cast<LONG>(builder.FrameOffsets()[1]));
}

TEST_F(FrameRead, SizeBeyondTheFileAllocatesOnlyWhatIsThere) {
    Frame huge{{{BLACK, {}}, {COLOR_256, {0, 0}}}};
    huge.sizeOverride = 0x7FFFFFF0;
    OpenFlc(FlicBuilder(0xAF12, 4, 4, 10).Add(huge));
    test::ChunkLog log;
    EXPECT_EQ(player.frame.Read(player), 1);
    EXPECT_LE(GlobalSize(player.frame.hData), 14u);
    EXPECT_EQ(log.chunks, (Log{{BLACK, 0}, {COLOR_256, 2}}));  // what arrived is decoded
    EXPECT_EQ(player.frame.Read(player), 0);  // then end of file
}

TEST_F(FrameRead, ChunkBufferFailureDecodesNothingAndLeavesTheData) {
    OpenFlc(FlicBuilder(0xAF12, 4, 4, 10).Add(Frame{{{BLACK, {}}}}));
    kernel_testing::FailAllocations(kernel_testing::AllocKind::Global, 0, 1);
    test::ChunkLog log;
    EXPECT_EQ(player.frame.Read(player), 0);
    EXPECT_TRUE(log.chunks.empty());
    EXPECT_EQ(Position(), 128 + 16);
}

TEST_F(FrameRead, GrowthFailureKeepsTheOldBuffer) {
    OpenFlc(FlicBuilder(0xAF12, 4, 4, 10).Add(Frame{{{BLACK, {}}}}).Add(Frame{{{PSTAMP, test::Bytes(100, 0)}}}));
    ASSERT_EQ(player.frame.Read(player), 1);
    HGLOBAL first = player.frame.hData;
    kernel_testing::FailAllocations(kernel_testing::AllocKind::Global, 0, 1);
    EXPECT_EQ(player.frame.Read(player), 0);
    EXPECT_EQ(player.frame.hData, first);
    EXPECT_EQ(GlobalSize(first), 6u);
}

// The buffer grows to each larger frame and holds that frame's data whole; one block
// throughout. While something else holds it locked it cannot move, so the larger frame is
// refused and the locked bytes stay as they were.
TEST_F(FrameRead, ChunkBufferGrowsWithTheFramesAndNeverMovesWhileLocked) {
    test::Bytes body(70000);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<BYTE>(i * 13 + 1);
    OpenFlc(FlicBuilder(0xAF12, 4, 4, 10)
                .Add(Frame{{{BLACK, {}}}})
                .Add(Frame{{{PSTAMP, test::Bytes(100, 5)}}})
                .Add(Frame{{{PSTAMP, body}}})
                .Add(Frame{{{PSTAMP, body}, {PSTAMP, body}}}));
    int blocks = kernel_testing::LiveGlobalBlocks();
    ASSERT_EQ(player.frame.Read(player), 1);
    int withBuffer = kernel_testing::LiveGlobalBlocks();
    EXPECT_EQ(withBuffer, blocks + 1);
    ASSERT_EQ(player.frame.Read(player), 1);
    EXPECT_EQ(GlobalSize(player.frame.hData), 106u);
    ASSERT_EQ(player.frame.Read(player), 1);
    EXPECT_EQ(GlobalSize(player.frame.hData), 70006u);
    EXPECT_EQ(kernel_testing::LiveGlobalBlocks(), withBuffer);
    const auto* data = static_cast<const BYTE*>(GlobalLock(player.frame.hData));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0] | data[1] << 8 | data[2] << 16, 70006);  // the chunk's own header
    EXPECT_EQ(data[4], 18);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), data + 6));

    EXPECT_EQ(player.frame.Read(player), 0);  // the held lock keeps the buffer in place
    EXPECT_EQ(GlobalSize(player.frame.hData), 70006u);
    EXPECT_EQ(GlobalLock(player.frame.hData), data);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), data + 6));
    GlobalUnlock(player.frame.hData);
    GlobalUnlock(player.frame.hData);
    EXPECT_EQ(kernel_testing::LiveGlobalBlocks(), withBuffer);
}

TEST_F(FrameRead, SeekingScansFrameHeadersFromTheFirstFrame) {
    FlicBuilder builder(0xAF12, 4, 4, 10);
    builder.Prefix(test::Bytes(20, 0))
        .Add(Frame{{{BLACK, {}}}})
        .Add(Frame{{{PSTAMP, test::Bytes(3, 0)}}})
        .Add(Frame{{{COLOR_256, {0, 0}}}});
    path = builder.Write("seek.flc");
    ASSERT_EQ(player.Open(path.c_str()), 1);
    auto offsets = builder.FrameOffsets();
    EXPECT_EQ(player.FrameOffset(0), static_cast<LONG>(offsets[0]));
    EXPECT_EQ(player.FrameOffset(2), static_cast<LONG>(offsets[2]));

    // Right after Open, frame 0 is found from the stored offset, without a scan: pointing the
    // stored offset at frame 2 shows that nothing was scanned.
    player.Close();
    ASSERT_EQ(player.Open(path.c_str()), 1);
    player.curOffset = static_cast<LONG>(offsets[2]);
    test::ChunkLog log;
    player.SeekFrame(0);
    EXPECT_EQ(log.chunks, (Log{{COLOR_256, 2}}));
    EXPECT_EQ(player.curFrame, 0);

    // Asking for the frame just read returns its offset and leaves the file position alone.
    LONG here = Position();
    EXPECT_EQ(player.FrameOffset(0), static_cast<LONG>(offsets[2]));
    EXPECT_EQ(Position(), here);

    log.chunks.clear();
    player.SeekFrame(1);
    EXPECT_EQ(log.chunks, (Log{{PSTAMP, 3}}));
    EXPECT_EQ(player.curFrame, 1);
    EXPECT_EQ(player.curOffset, static_cast<LONG>(offsets[1]));
}

}  // namespace
