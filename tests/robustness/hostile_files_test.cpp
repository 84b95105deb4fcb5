// Hostile files whose harm would be work, not a stray access: each is played the way the
// player plays it and the work is counted (drawing calls, chunks, reads, blocks, bytes).
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kernel/kernel_testing.h"
#include "tests/flic/flic_test_support.h"
#include "tests/robustness/work_counters.h"
#include "tests/support/flic_builder.h"
#include "offscreen/offscreen_player.h"

namespace {

using test::Bytes;
using test::Chunk;
using test::FlicBuilder;
using test::Frame;

// Bytes that look like nothing in particular, the same on every run.
Bytes Garbage(std::size_t size, unsigned seed) {
    Bytes out(size);
    for (std::size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = static_cast<std::uint8_t>(seed >> 16);
    }
    return out;
}

struct FrameZero {
    bool attached = false;
    long draws = 0;
    long chunks = 0;
    DWORD frameBuffer = 0;  // bytes of the frame buffer block
    DWORD chunkBuffer = 0;  // bytes of the chunk data block
    BYTE topLeft = 0;  // display column 0 of display row 0
};

// Opens the file and attaches at `width`, which shows frame 0, counting what that costs.
FrameZero ShowFrameZero(const FlicBuilder& file, int width) {
    FrameZero out;
    OffscreenPlayer offscreen;
    FlicPlayer& player = offscreen.player;
    if (!offscreen.Open(file.Write("hostile.flc"))) return out;
    robust::DrawCount draws;
    robust::ChunkCount chunks;
    HGLOBAL block = offscreen.Attach({.width = width, .height = 64});
    out = {block != 0, draws.calls, chunks.chunks};
    if (block != 0) {
        out.frameBuffer = GlobalSize(block);
        if (player.bufHeight > 0 && player.bufWidth > 0) out.topLeft = DisplayRow(player, 0)[0];
        out.chunkBuffer = player.frame.hData != 0 ? GlobalSize(player.frame.hData) : 0;
    }
    return out;
}

Frame Repeated(std::vector<Chunk> pattern, int count) {
    Frame frame;
    for (int i = 0; i < count; ++i) frame.chunks.push_back(pattern[i % pattern.size()]);
    return frame;
}

TEST(HostileFrames, ChunkCountsBoundTheWorkOfAFrame) {
    const Chunk black{BLACK, {}};
    const Chunk emptyCopy{FLI_COPY, {}};
    const Chunk sevens{FLI_COPY, Bytes(16 * 10, 7)};
    Frame zeroBlack{{Chunk{BLACK, {}, 0}}};
    zeroBlack.chunkCountOverride = 32767;
    Frame zeroByteRun{{Chunk{BYTE_RUN, {}, 0}}};
    zeroByteRun.chunkCountOverride = 32767;
    Frame unknownsThenBlack = Repeated({Chunk{PSTAMP, {}}}, 32766);
    unknownsThenBlack.chunks.push_back(black);
    Frame cappedThenCopy = Repeated({black}, kMaxDecodedChunksPerFrame);
    cappedThenCopy.chunks.push_back(sevens);
    Frame copyLast = Repeated({black}, kMaxDecodedChunksPerFrame - 1);
    copyLast.chunks.push_back(sevens);

    struct Case {
        const char* name;
        Frame frame;
        long draws, chunks;
        BYTE topLeft;
    };
    const Case cases[] = {
        // The walk would stay on a chunk of size 0 for every count left: it is decoded once.
        {"32767 BLACK chunks of size 0", zeroBlack, 1, 1, 0},
        {"32767 BYTE_RUN chunks of size 0", zeroByteRun, 1, 1, 0},
        // Real chunks, each a whole-frame clear or draw: the decoders see the first few.
        {"32767 BLACK chunks of 6 bytes", Repeated({black}, 32767), kMaxDecodedChunksPerFrame,
         kMaxDecodedChunksPerFrame, 0},
        {"BLACK and empty FLI_COPY by turns", Repeated({black, emptyCopy}, 32767), kMaxDecodedChunksPerFrame,
         kMaxDecodedChunksPerFrame, 0},
        // Chunks without a decoder cost a step each and do not count towards the bound.
        {"32766 unknown chunks, then BLACK", unknownsThenBlack, 1, 32767, 0},
        {"the last chunk within the bound is decoded", copyLast, kMaxDecodedChunksPerFrame, kMaxDecodedChunksPerFrame, 7},
        {"the next one is not", cappedThenCopy, kMaxDecodedChunksPerFrame, kMaxDecodedChunksPerFrame, 0},
    };
    for (const Case& c : cases) {
        FlicBuilder file(0xAF12, 16, 10, 10);
        file.Add(c.frame);
        FrameZero got = ShowFrameZero(file, 16);
        ASSERT_TRUE(got.attached) << c.name;
        EXPECT_EQ(got.draws, c.draws) << c.name;
        EXPECT_EQ(got.chunks, c.chunks) << c.name;
        EXPECT_EQ(got.topLeft, c.topLeft) << c.name;
    }
}

// Every decoder on garbage at the extreme header sizes: refused, or played into a frame
// buffer that the window's width and the animation's aspect alone decide. The sanitizer build
// turns any stray access into a failure.
TEST(HostileFrames, HeaderSizesAtTheLimits) {
    struct Case {
        const char* name;
        int width, height, window;
        DWORD frameBuffer;  // 0: Attach refuses
    };
    const DWORD header = 1064;
    const Case cases[] = {
        {"width 0", 0, 10, 320, 0},
        {"height 0", 10, 0, 320, 0},
        {"width 65535 (-1)", 65535, 10, 320, 0},
        {"height 65535 (-1)", 10, 65535, 320, 0},
        {"1 x 1 in a window of 1", 1, 1, 1, header + 4 * 1},
        {"1 x 1 in a window of 320", 1, 1, 320, header + 320 * 320},
        {"32767 x 1: no display row", 32767, 1, 320, header},
        {"1 x 32767 in a window of 1", 1, 32767, 1, header + 4 * 32767},
        {"1 x 32767 in a window of 2: too tall", 1, 32767, 2, 0},
        {"32767 x 32767 shrunk", 32767, 32767, 1024, header + 1024 * 1024},
    };
    for (const Case& c : cases) {
        FlicBuilder file(0xAF12, c.width, c.height, 10);
        Frame frame;
        unsigned seed = 1;
        for (WORD type : {COLOR_256, BLACK, BYTE_RUN, FLI_COPY, DELTA_FLI, DELTA_FLC, COLOR_64})
            frame.chunks.push_back(Chunk{type, Garbage(3000, seed++)});
        file.Add(frame);
        FrameZero got = ShowFrameZero(file, c.window);
        EXPECT_EQ(got.attached, c.frameBuffer != 0) << c.name;
        EXPECT_EQ(got.frameBuffer, c.frameBuffer) << c.name;
        if (got.attached) {
            EXPECT_EQ(got.chunkBuffer, 7u * 3006) << c.name;
        }
    }
    test::MessageBoxes().clear();
}

// Seeking scans frame headers from the first frame; a frame number far beyond a short file
// stops the scan at the end of the file, while a wrong frame type inside the file does not.
TEST(HostileFrames, SeekingFarBeyondAShortFileReadsOnlyItsHeaders) {
    Frame wrongType;
    wrongType.type = 0x1234;
    FlicBuilder file(0xAF12, 8, 8, 10);
    file.Add(Frame{{Chunk{BLACK, {}}}}).Add(wrongType).Add(Frame{{Chunk{BLACK, {}}}}).Add(Frame{});
    std::string path = file.Write("short.flc");
    FlicPlayer player;
    ASSERT_EQ(player.Open(path.c_str()), 1);
    test::MessageBoxes().clear();

    long before = robust::ReadCalls();
    LONG offset = player.FrameOffset(32767);
    long reads = robust::ReadCalls() - before;
    EXPECT_EQ(offset, static_cast<LONG>(file.Build().size()));
    // Four frame headers and the one read that finds the end, plus the reads of /proc itself.
    EXPECT_LE(reads, 5 + 2);
    EXPECT_EQ(test::MessageBoxes().size(), 1u);  // the wrong type is met once and passed
    player.Close();
    test::MessageBoxes().clear();
}

TEST(HostileFrames, FrameSizesFarBeyondTheFileAllocateWhatTheFileHolds) {
    for (DWORD size : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x10010u}) {
        Frame huge{{Chunk{BLACK, {}}, Chunk{BYTE_RUN, Garbage(100, 3)}}};
        huge.sizeOverride = size;
        FlicBuilder file(0xAF12, 16, 10, 10);
        file.Add(huge);
        FrameZero got = ShowFrameZero(file, 32);
        ASSERT_TRUE(got.attached) << size;
        if (size == 0xFFFFFFFFu) {
            // As a signed size it is below the header: a frame without chunks.
            EXPECT_EQ(got.chunkBuffer, 0u) << size;
        } else {
            EXPECT_EQ(got.chunkBuffer, 6u + 106u) << size;
            EXPECT_EQ(got.draws, 2) << size;
        }
    }
}

// Sizes with the top bit set are below the header as signed 32-bit sizes: the frame has no
// chunks when read, and a seek steps over its header alone. Worked without overflow, which the
// sanitizer build checks.
TEST(HostileFrames, FrameSizesWithTheTopBitSetHoldNoChunks) {
    std::vector<DWORD> sizes{0xFFFFFFF0u, 0xFFFFFFFFu};
    for (DWORD size = 0x80000000u; size <= 0x8000000Fu; ++size) sizes.push_back(size);
    for (DWORD size : sizes) {
        Frame hostile{{Chunk{BLACK, {}}, Chunk{BYTE_RUN, Garbage(100, 3)}}};
        hostile.sizeOverride = size;
        FlicBuilder file(0xAF12, 16, 10, 10);
        file.Add(hostile).Add(Frame{{Chunk{BLACK, {}}}});
        FrameZero got = ShowFrameZero(file, 32);
        ASSERT_TRUE(got.attached) << std::hex << size;
        EXPECT_EQ(got.chunkBuffer, 0u) << std::hex << size;
        EXPECT_EQ(got.draws, 0) << std::hex << size;

        FlicPlayer player;
        std::string path = file.Write("signed.flc");
        ASSERT_EQ(player.Open(path.c_str()), 1);
        EXPECT_EQ(player.FrameOffset(1), static_cast<LONG>(player.header.oframe1) + kFrameHeaderSize)
            << std::hex << size;
        player.Close();
    }
    test::MessageBoxes().clear();
}

// The settings file where a folder of that name stands: nothing is written, nothing is left.
TEST(HostileSettings, AFolderInPlaceOfTheFile) {
    std::string any = test::WriteTemp("anchor.txt", Bytes{'x'});
    std::filesystem::path dir = std::filesystem::path(any).parent_path() / "zoetrix.ini";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    EXPECT_EQ(GetPrivateProfileInt("Position", "X", 77, dir.c_str()), 77);
    EXPECT_FALSE(WritePrivateProfileString("Position", "X", "12", dir.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.parent_path())) entries += e.path() != dir;
    EXPECT_EQ(entries, 1);  // the anchor: no temporary file stayed behind
}

}  // namespace
