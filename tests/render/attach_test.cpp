#include <gtest/gtest.h>

#include "platform/kernel/kernel_testing.h"
#include "tests/render/render_fixture.h"

namespace {

using kernel_testing::AllocKind;
using rtest::AttachedPlayer;
using rtest::Animation;
using test::Chunk;

class Attach : public ::testing::Test {
protected:
    void SetUp() override {
        globals = kernel_testing::LiveGlobalBlocks();
        locals = kernel_testing::LiveLocalBlocks();
    }
    void TearDown() override {
        kernel_testing::ClearAllocationFailures();
        kernel_testing::SetAllocationBound(bound);
    }
    // A failed Attach leaves no block behind and nothing pointing into one.
    static void ExpectNoFrameBuffer(const AttachedPlayer& a) {
        EXPECT_EQ(a.block, 0);
        EXPECT_EQ(a.player.hDib, 0);
        EXPECT_EQ(a.player.lpbmi, nullptr);
        EXPECT_EQ(a.player.lpBits, nullptr);
        EXPECT_EQ(a.player.lpColors, nullptr);
    }
    int globals = 0;
    int locals = 0;
    std::uint32_t bound = kernel_testing::AllocationBound();
};

TEST_F(Attach, RefusesSizesItCannotHold) {
    struct Case {
        const char* name;
        Animation setup;
    } cases[] = {
        {"no columns", {.flicWidth = 0, .flicHeight = 10, .clientWidth = 10}},
        {"no lines", {.flicWidth = 10, .flicHeight = 0, .clientWidth = 10}},
        {"width past int16 in the header", {.flicWidth = 0x8000, .flicHeight = 2, .clientWidth = 10}},
        {"height past int16", {.flicWidth = 1, .flicHeight = 2000, .clientWidth = 20}},
    };
    for (const Case& c : cases) {
        AttachedPlayer a(c.setup);
        ASSERT_NE(a.player.hFile, 0) << c.name;
        ExpectNoFrameBuffer(a);
        EXPECT_EQ(a.player.hdc, a.dc) << c.name;  // what came before the failing step stays set
    }
    EXPECT_EQ(kernel_testing::LiveGlobalBlocks(), globals);
}

TEST_F(Attach, AllocationFailuresReleaseTheBlock) {
    kernel_testing::SetAllocationBound(200000);
    {
        AttachedPlayer tooBig(Animation{.clientWidth = 640});  // 257 064 bytes
        ExpectNoFrameBuffer(tooBig);
    }
    kernel_testing::SetAllocationBound(bound);
    // Each of the four scale tables in turn.
    for (int table = 0; table < 4; ++table) {
        int before = kernel_testing::LiveGlobalBlocks();
        kernel_testing::FailAllocations(AllocKind::Local, table);
        AttachedPlayer a(Animation{});
        ExpectNoFrameBuffer(a);
        const std::int16_t* tables[] = {a.player.colStart, a.player.rowStart, a.player.colRepeat, a.player.rowRepeat};
        EXPECT_EQ(tables[table], nullptr) << table;
        if (table >= 1) {
            EXPECT_NE(a.player.colStart, nullptr);
        }
        EXPECT_EQ(kernel_testing::LiveGlobalBlocks(), before) << table;
    }
}

TEST_F(Attach, NarrowRectangleGivesAFrameBufferWithoutPixels) {
    std::vector<BYTE> picture(320 * 200, 7);
    AttachedPlayer a(Animation{.clientWidth = 1, .frame0 = {Chunk{FLI_COPY, picture}}});
    ASSERT_TRUE(a.attached());
    EXPECT_EQ(a.player.bufWidth, 1);
    EXPECT_EQ(a.player.bufHeight, 0);
    EXPECT_EQ(GlobalSize(a.block), 1064u);
}

// The size comes from right - left alone, and the frame buffer lands at (left, top).
TEST_F(Attach, RectangleOffsetPlacesTheFrameBuffer) {
    std::vector<BYTE> picture(320 * 200, 0);
    picture[0] = 1;
    AttachedPlayer a(Animation{.paletteDevice = false, .frame0 = {Chunk{FLI_COPY, picture}}, .left = 30, .top = 20});
    ASSERT_TRUE(a.attached());
    EXPECT_EQ(a.player.bufWidth, 320);
    EXPECT_EQ(a.player.bufHeight, 200);
    EXPECT_EQ(a.player.destRect.left, 30);
    EXPECT_EQ(a.player.destRect.top, 20);
    // Colour table entry 1 is still the index table's bytes (blue 2, green 0, red 3).
    EXPECT_EQ(a.surface.At(30, 20), 0x030002u);
    EXPECT_EQ(a.surface.At(29, 20), 0u);
    EXPECT_EQ(a.surface.At(31, 20), 0x010000u);  // entry 0: blue 0, green 0, red 1
}

// A second playback frees the old tables, builds them for the new file and starts in the
// palette the first file left.
TEST_F(Attach, SecondAttachRebuildsTablesAndSelectsThePalette) {
    FlicPlayer p;  // two files on one player, as g_player plays them
    test::Bytes colours = {1, 0, 0, 1, 10, 20, 30};  // one packet: entry 0 = (10, 20, 30)
    std::string first = test::FlicBuilder(kFliMagic, 8, 4, 5).Add(test::Frame{{Chunk{COLOR_256, colours}}}).Write("first.fli");
    std::string second = test::FlicBuilder(kFliMagic, 16, 2, 5)
                             .Add(test::Frame{{Chunk{FLI_COPY, test::Bytes(32, 0)}}})
                             .Write("second.fli");
    gdi::DeviceSurface s1, s2;
    s1.Resize(8, 4);
    s2.Resize(32, 4);
    s1.paletteDevice = s2.paletteDevice = true;
    HDC dc1 = gdi::CreateSurfaceDC(&s1), dc2 = gdi::CreateSurfaceDC(&s2);

    ASSERT_EQ(p.Open(first.c_str()), 1);
    RECT r1{0, 0, 8, 4};
    HGLOBAL b1 = p.Attach(0, &r1, dc1);
    ASSERT_NE(b1, 0);
    HPALETTE palette = p.hPalette;
    ASSERT_NE(palette, 0);
    int localsAttached = kernel_testing::LiveLocalBlocks();
    p.Close();

    ASSERT_EQ(p.Open(second.c_str()), 1);
    RECT r2{0, 0, 32, 4};
    HGLOBAL b2 = p.Attach(0, &r2, dc2);
    ASSERT_NE(b2, 0);
    EXPECT_EQ(kernel_testing::LiveLocalBlocks(), localsAttached);  // four freed, four made
    EXPECT_EQ(p.colStart[16], 32);
    EXPECT_EQ(p.rowRepeat[1], 2);  // the last line reaches the bottom: rows 2 and 3
    EXPECT_EQ(p.hPalette, palette);
    EXPECT_EQ(p.hOldPalette, 0);  // dc2 had the default palette
    EXPECT_EQ(s2.At(0, 0), 0x0A141Eu);  // frame 0 drawn in the first file's colours
    EXPECT_EQ(s2.systemPalette[0].peRed, 10);  // and the palette was realised
    EXPECT_EQ(SelectPalette(dc2, 0, FALSE), palette);
    p.Close();
    for (HGLOBAL b : {b1, b2}) {
        GlobalUnlock(b);
        GlobalFree(b);
    }
    gdi::DeleteSurfaceDC(dc1);
    gdi::DeleteSurfaceDC(dc2);
}

}  // namespace

// Close leaves nothing pointing into the block, which the caller may then free: a chunk handed
// over afterwards, by the walk or straight to a decoder, touches no freed memory (the
// sanitizer build would report it) and draws nothing.
TEST_F(Attach, CloseForgetsTheBlockBeforeItsOwnerFreesIt) {
    AttachedPlayer a(Animation{.flicWidth = 32, .flicHeight = 20, .clientWidth = 32});
    ASSERT_TRUE(a.player.Attached());
    a.player.Close();
    EXPECT_FALSE(a.player.Attached());
    EXPECT_EQ(a.player.hDib, 0);
    EXPECT_EQ(a.player.lpbmi, nullptr);
    EXPECT_EQ(a.player.lpBits, nullptr);
    EXPECT_EQ(a.player.lpColors, nullptr);
    EXPECT_EQ(a.player.hdc, 0);
    GlobalUnlock(a.block);
    GlobalFree(a.block);
    a.block = 0;

    int draws = 0;
    gdi::SetDibDrawObserver([&draws](const gdi::DibDrawCall&) { ++draws; });
    const test::Bytes body{1, 0, 0, 1, 9, 9, 9};
    for (WORD type : {BLACK, FLI_COPY, BYTE_RUN, DELTA_FLI, DELTA_FLC, COLOR_256, COLOR_64}) {
        EXPECT_TRUE(DecodeChunk(a.player, type, ByteView{body.data(), body.size()})) << type;
    }
    gdi::SetDibDrawObserver({});
    EXPECT_EQ(draws, 0);
    EXPECT_EQ(a.player.hPalette, 0);
    DoBlack(ByteView{}, a.player);  // writes through rows, and a detached buffer has none
    EXPECT_EQ(DisplayRow(a.player, 0), nullptr);
}
