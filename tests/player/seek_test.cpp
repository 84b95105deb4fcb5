// Going to a frame: the picture and colours are those that playing from the start gives, in
// both colour modes and at any width, whatever the order of the seeks and the memory at hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

#include "platform/gdi/device_surface.h"
#include "flic/diagnostics.h"
#include "platform/kernel/kernel_testing.h"
#include "player/flic_player.h"
#include "player/frame_snapshots.h"
#include "tests/support/flic_builder.h"
#include "tools/flicgen/flic_writer.h"

namespace {

struct Image {
    std::vector<BYTE> pixels;  // top row first, bufWidth bytes a row
    std::array<BYTE, 768> colours{};  // in effect: the logical palette (black past its count) or the colour table
    WORD delay = 0;  // the frame's own period
    bool operator==(const Image&) const = default;
};

Image ImageOf(const FlicPlayer& p) {
    Image image;
    image.delay = p.frameDelay;
    for (int r = 0; r < p.bufHeight; ++r) {
        const BYTE* row = DisplayRow(p, r);
        image.pixels.insert(image.pixels.end(), row, row + p.bufWidth);
    }
    if (p.colorUse == DIB_PAL_COLORS) {
        std::array<PALETTEENTRY, 256> entries{};
        if (p.hPalette != 0 && p.paletteCount > 0) GetPaletteEntries(p.hPalette, 0, static_cast<UINT>(p.paletteCount), entries.data());
        for (int i = 0; i < 256; ++i) {
            image.colours[3 * i] = entries[i].peRed;
            image.colours[3 * i + 1] = entries[i].peGreen;
            image.colours[3 * i + 2] = entries[i].peBlue;
        }
    } else {
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c) image.colours[3 * i + c] = p.lpColors[4 * i + 2 - c];
    }
    return image;
}

struct Setup {
    flicgen::FlicVariant variant;
    bool paletteDevice;
    int width;  // of the client area; the animation is 48 x 30
};

std::string Name(const Setup& s) {
    return std::string(s.variant == flicgen::FlicVariant::Fli ? "fli" : "flc") + (s.paletteDevice ? " palette" : " rgb") +
           " at " + std::to_string(s.width);
}

void PrintTo(const Setup& s, std::ostream* out) { *out << Name(s); }

class SeekTest : public ::testing::TestWithParam<Setup> {
protected:
    static constexpr int kFrames = 40;

    void SetUp() override {
        flicgen::FlicOptions options;
        options.variant = GetParam().variant;
        options.width = 48;
        options.height = 30;
        options.frames = kFrames;
        options.blackEvery = 13;  // and the palette cycles: colours change from frame to frame
        if (options.variant == flicgen::FlicVariant::Flc) options.frameDelays = {40, 0, 90, 10, 70, 20, 30};
        path = test::WriteTemp("seek.flc", flicgen::GenerateFlic(options).file);
        surface.paletteDevice = GetParam().paletteDevice;
        surface.Resize(GetParam().width, GetParam().width);
        dc = gdi::CreateSurfaceDC(&surface);
        previous = gdi::SetDibDrawObserver([this](const gdi::DibDrawCall& call) { lastDraw = call; });
    }
    void TearDown() override {
        gdi::SetDibDrawObserver(std::move(previous));
        kernel_testing::ClearAllocationFailures();
        g_snapshots.SetBudget(kSnapshotBudget);
        EndSeeking();
        Detach();
        gdi::DeleteSurfaceDC(dc);
    }

    void Attach() {
        ASSERT_EQ(player.Open(path.c_str()), 1);
        BeginSeeking(player);
        RECT client{0, 0, static_cast<std::int16_t>(GetParam().width), static_cast<std::int16_t>(GetParam().width)};
        block = player.Attach(0, &client, dc);
        ASSERT_NE(block, 0);
        SeekingAttached(player, true);
    }
    void Detach() {
        if (block == 0) return;
        player.Close();
        GlobalUnlock(block);
        GlobalFree(block);
        block = 0;
    }
    // Frames 0 ... kFrames - 1 as playing from the start leaves them.
    std::vector<Image> Played() {
        std::vector<Image> frames;
        Attach();
        for (int n = 0; n < kFrames; ++n) {
            if (n > 0) player.NextFrame();
            frames.push_back(ImageOf(player));
        }
        Detach();
        return frames;
    }
    void ExpectShows(int n, const std::vector<Image>& played, const char* how) {
        ShowFrame(player, static_cast<std::int16_t>(n));
        EXPECT_EQ(player.curFrame, n) << how;
        EXPECT_TRUE(ImageOf(player) == played[static_cast<std::size_t>(n)]) << how << ": frame " << n;
        // The whole frame buffer was drawn last.
        EXPECT_EQ(lastDraw.dc, dc);
        EXPECT_EQ(std::tie(lastDraw.width, lastDraw.height), std::tie(player.bufWidth, player.bufHeight));
    }

    std::string path;
    FlicPlayer player;
    gdi::DeviceSurface surface;
    HDC dc = 0;
    HGLOBAL block = 0;
    gdi::DibDrawCall lastDraw{};
    gdi::DibDrawObserver previous;
};

TEST_P(SeekTest, EveryFrameInAnyOrderIsTheFramePlayingGives) {
    std::vector<Image> played = Played();
    // Room for a copy of about every seventh frame, so most seeks decode a few frames.
    std::size_t each = static_cast<std::size_t>(RowPad(GetParam().width) + GetParam().width) * GetParam().width * 30 / 48 +
                       sizeof(FrameSnapshot);
    g_snapshots.SetBudget(each * 6);
    Attach();
    // Forward to frames not decoded yet, back over palette changes and black frames, steps both
    // ways, the same frame twice, the wrap-arounds a step key makes.
    for (int n : {39, 0, 5, 4, 3, 39, 0, 20, 21, 21, 13, 12, 26, 1, 38}) ExpectShows(n, played, "listed");
    std::mt19937 random(17);
    for (int i = 0; i < 60; ++i) ExpectShows(static_cast<int>(random() % kFrames), played, "random");
    EXPECT_LE(SeekMemory(), each * 6);
    // Playing on after a seek goes on from the frame shown.
    ShowFrame(player, 9);
    player.NextFrame();
    FrameAdvanced(player);
    EXPECT_TRUE(ImageOf(player) == played[10]);
}

TEST_P(SeekTest, WithoutMemoryForCopiesSeekingDecodesFromTheStart) {
    std::vector<Image> played = Played();
    // The chunk buffer is there from playing; the frame buffer is had, every copy is refused,
    // frame 0's too.
    kernel_testing::FailAllocations(kernel_testing::AllocKind::Global, 1, 100000);
    Attach();
    for (int n : {30, 2, 17, 0, 39}) ExpectShows(n, played, "no copies");
    EXPECT_EQ(SeekMemory(), 0u);
}

// Where the copies go, weighed on a work clock that charges every frame the same decoding and
// the same drawing: a seek decodes from the nearest copy before its frame without drawing those
// frames, so (frame - copy) x decoding, plus putting the copy back and one whole draw, is what it
// takes. The bound is min(pass / 25, 8 ms) of the pass as played, aimed at by half, the spacing
// widened to fit the budget.
class SeekCopies : public ::testing::Test {
protected:
    static constexpr int kFrames = 400;
    static inline DWORD s_now = 0, s_decode = 0, s_draw = 0;
    static inline bool s_drawn = false;
    static DWORD Clock() { return s_now; }
    // Decoding is charged as each frame ends, drawing at the frame's first draw.
    static void FrameRead(void*, std::int16_t) {
        s_now += s_decode;
        s_drawn = false;
    }

    void SetUp() override {
        flicgen::FlicOptions options;
        options.width = 48;
        options.height = 30;
        options.frames = kFrames;
        path = test::WriteTemp("copies.flc", flicgen::GenerateFlic(options).file);
        kernel_testing::SetWorkClock(&SeekCopies::Clock);
        SetFrameTap(&SeekCopies::FrameRead, nullptr);
        previous = gdi::SetDibDrawObserver([](const gdi::DibDrawCall&) {
            if (!s_drawn) s_now += s_draw;
            s_drawn = true;
        });
    }
    void TearDown() override {
        gdi::SetDibDrawObserver(std::move(previous));
        SetFrameTap(nullptr, nullptr);
        kernel_testing::SetWorkClock(nullptr);
        g_snapshots.SetBudget(kSnapshotBudget);
        g_snapshots.SetPacking(true);
        EndSeeking();
        Detach();
    }
    void Play(int width, DWORD decodeUs, DWORD drawUs) {
        s_decode = decodeUs;
        s_draw = drawUs;
        surface.Resize(width, width);
        dc = gdi::CreateSurfaceDC(&surface);
        ASSERT_EQ(player.Open(path.c_str()), 1);
        BeginSeeking(player);
        RECT client{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(width)};
        block = player.Attach(0, &client, dc);
        ASSERT_NE(block, 0);
        SeekingAttached(player, true);
        for (int n = 1; n < kFrames; ++n) AdvanceFrame(player);
    }
    void Detach() {
        if (block == 0) return;
        player.Close();
        GlobalUnlock(block);
        GlobalFree(block);
        gdi::DeleteSurfaceDC(dc);
        block = 0;
    }
    // The most frames a seek decodes after the copy (or the start) it begins from.
    int LongestRun() const {
        int longest = 0;
        for (int n = 0; n < kFrames; ++n) {
            const FrameSnapshot* copy = g_snapshots.AtOrBefore(static_cast<std::int16_t>(n));
            longest = std::max(longest, n - (copy != nullptr ? copy->frame : 0));
        }
        return longest;
    }

    std::string path;
    FlicPlayer player;
    gdi::DeviceSurface surface;
    HDC dc = 0;
    HGLOBAL block = 0;
    gdi::DibDrawObserver previous;
};

TEST_F(SeekCopies, TheFewestCopiesThatKeepEverySeekWithinTheBound) {
    std::size_t each48 = static_cast<std::size_t>(48) * 30 + sizeof(FrameSnapshot);
    std::size_t scratch48 = 48 * 30 / 4 * 3;  // room to pack one copy into
    struct Case {
        const char* why;
        DWORD decodeUs, drawUs;
        std::size_t budget;
        int longestRun;  // frames decoded after a copy
        int copies;  // 1 + (kFrames - 1) / (longestRun + 1)
    } cases[] = {
        // Copies at frame 0 and then where the decoding since the last passes half the bound less
        // putting a copy back (1 us on this clock) and one whole draw.
        // pass 40 ms: half of pass / 25 is 800 us, less 51 is 749: 14 frames; copies 0, 15, ... 390
        {"pass / 25", 50, 50, kSnapshotBudget, 14, 27},
        // pass 800 ms: half of 8 ms, less 1001 is 2999: 2 frames; copies 0, 3, ... 399
        {"8 ms", 1000, 1000, kSnapshotBudget, 2, 134},
        // pass 400 ms, nine tenths of it drawing: 4000 - 901 is 30 frames of decoding; 0, 31, ... 372
        {"drawing", 100, 900, kSnapshotBudget, 30, 13},
        // room for 5 copies: the 400 frames' 20 ms of decoding in 4 spans of 5 ms, 100 frames
        {"budget", 50, 50, each48 * 5 + scratch48, 100, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        g_snapshots.SetBudget(c.budget);
        g_snapshots.SetPacking(false);  // copies of a known size
        Play(48, c.decodeUs, c.drawUs);
        EXPECT_EQ(LongestRun(), c.longestRun);
        EXPECT_EQ(g_snapshots.Count(), c.copies);
        EndSeeking();
        Detach();
    }
}

// At any size the copies hold at most 16 MiB: at 1920 wide one is 2.3 MB.
TEST_F(SeekCopies, AtAnySizeTheCopiesStayWithinSixteenMebibytes) {
    Play(1920, 50, 50);
    EXPECT_GT(g_snapshots.Count(), 0);
    EXPECT_LE(SeekMemory(), std::size_t{16} << 20);
    EXPECT_LE(LongestRun(), kFrames);
}

// A copy taken at one size is never put back into a frame buffer of another, even when nothing
// told the copies about the new one.
TEST_F(SeekCopies, ACopyOfAnotherSizeIsNeverRestored) {
    Play(48, 50, 50);
    const FrameSnapshot* copy = g_snapshots.AtOrBefore(kFrames - 1);
    ASSERT_NE(copy, nullptr);
    std::int16_t shown = player.curFrame;
    player.Close();
    GlobalUnlock(block);
    GlobalFree(block);
    ASSERT_EQ(player.Open(path.c_str()), 1);
    RECT wider{0, 0, 97, 97};
    block = player.Attach(0, &wider, dc);
    ASSERT_NE(block, 0);
    EXPECT_FALSE(g_snapshots.Restore(player, copy));
    EXPECT_EQ(player.curFrame, 0) << "left as it was";
    (void)shown;
}

INSTANTIATE_TEST_SUITE_P(Setups, SeekTest,
                         ::testing::Values(Setup{flicgen::FlicVariant::Flc, false, 48}, Setup{flicgen::FlicVariant::Flc, true, 48},
                                           Setup{flicgen::FlicVariant::Fli, false, 97}, Setup{flicgen::FlicVariant::Fli, true, 97},
                                           Setup{flicgen::FlicVariant::Flc, false, 17}, Setup{flicgen::FlicVariant::Flc, true, 130}),
                         [](const auto& info) {
                             std::string name = Name(info.param);
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

}  // namespace
