/*
 * Checks what decoding a colour chunk does to the colours in effect, on a palette device and on an
 * RGB device. Body turns packets into chunk bytes, Ramp supplies colours that are easy to tell
 * apart, and Entries and Merge state which entries should change. The table test reads the colours
 * before and after the chunk and compares all 256, so one set of expectations serves both devices
 * although their untouched entries differ. Other tests pin the colour table's bytes and make a
 * local allocation fail to see what is left of the palette.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/kernel/kernel_testing.h"
#include "tests/render/render_fixture.h"

namespace {

using rtest::AttachedPlayer;
using rtest::Bytes;
using rtest::Colours;
using rtest::Rgb;
using rtest::Animation;

// The count is written as given and never checked against colours, so a case can announce more
// colours than follow.
struct Packet {
    BYTE skip;
    BYTE count;  // 0 stands for 256
    std::vector<Rgb> colours;
};

// Writes the packet count as 16 bits, then skip, count and colour triples for each packet. A
// negative packetCount stands for the real number of packets.
Bytes Body(const std::vector<Packet>& packets, int packetCount = -1) {
    Bytes b;
    test::Put16(b, static_cast<std::uint16_t>(packetCount < 0 ? packets.size() : packetCount));
    for (const Packet& p : packets) {
        b.insert(b.end(), {p.skip, p.count});
        for (const Rgb& c : p.colours) b.insert(b.end(), {c.r, c.g, c.b});
    }
    return b;
}

// Red and blue wrap at a byte. Green drops by one at each step, so up to 256 colours of one ramp
// all differ and a colour stored one entry off shows up.
std::vector<Rgb> Ramp(int n, int seed) {
    std::vector<Rgb> c;
    for (int i = 0; i < n; ++i) c.push_back({static_cast<BYTE>(seed + i), static_cast<BYTE>(255 - i), static_cast<BYTE>(seed ^ i)});
    return c;
}

// Must stay above kCases, which copies it during its own initialisation: these objects are
// initialised in the order they are defined.
const Bytes kFullPalette = Body({{0, 0, Ramp(256, 7)}});

struct PaletteCase {
    const char* name;
    WORD type;
    Bytes before;  // a COLOR_256 chunk decoded first; empty for none
    Bytes body;
    std::map<int, Rgb> changed;  // entry -> new colour; every other entry keeps its colour
    int paletteCount;  // in palette mode, after the chunk
};

// Gives consecutive entries from first on, at most n of them: Entries(250, Ramp(10, 3), 6) names
// entries 250 to 255. The default n is larger than a palette, so it cuts nothing.
std::map<int, Rgb> Entries(int first, const std::vector<Rgb>& colours, std::size_t n = 10000) {
    std::map<int, Rgb> m;
    for (std::size_t i = 0; i < colours.size() && i < n; ++i) m[first + static_cast<int>(i)] = colours[i];
    return m;
}

std::map<int, Rgb> Merge(std::map<int, Rgb> a, const std::map<int, Rgb>& b) {
    // insert passes over keys already present, so a wins where both maps name an entry.
    a.insert(b.begin(), b.end());
    return a;
}

// paletteCount is one past the highest entry set so far. Skips count from the end of the previous
// packet: 16 colours at 0, then skip 100, put the next 16 at 116 to 131 and give 132. A later,
// lower packet does not shrink it. COLOR_64 components become c * 255 / 63 rounded down: 32 gives
// 129, and 64 gives 259, whose low byte is 3.
const PaletteCase kCases[] = {
    {"skip 0 count 0 sets all 256", COLOR_256, {}, kFullPalette, Entries(0, Ramp(256, 7)), 256},
    {"two packets leave the gap alone", COLOR_256, {}, Body({{0, 16, Ramp(16, 1)}, {100, 16, Ramp(16, 50)}}),
     Merge(Entries(0, Ramp(16, 1)), Entries(116, Ramp(16, 50))), 132},
    {"one packet on a full palette", COLOR_256, kFullPalette, Body({{32, 8, Ramp(8, 90)}}), Entries(32, Ramp(8, 90)), 256},
    {"one packet on no palette", COLOR_256, {}, Body({{32, 8, Ramp(8, 90)}}), Entries(32, Ramp(8, 90)), 40},
    {"COLOR_256 stores components unchanged", COLOR_256, {}, Body({{0, 1, {{200, 100, 50}}}}), {{0, {200, 100, 50}}}, 1},
    {"COLOR_64 scales by 255/63 and keeps the low byte", COLOR_64, {},
     Body({{0, 3, {{0, 1, 16}, {32, 48, 62}, {64, 63, 0}}}}),
     {{0, {0, 4, 64}}, {1, {129, 194, 250}}, {2, {3, 255, 0}}}, 3},
    {"packet count 0 changes nothing", COLOR_256, Body({{0, 16, Ramp(16, 1)}}), Body({}, 0), {}, 16},
    {"colours past 255 are dropped and no packet follows", COLOR_256, {},
     Body({{250, 10, Ramp(10, 3)}, {0, 1, {{9, 9, 9}}}}), Entries(250, Ramp(10, 3), 6), 256},
    {"skip 255 sets entry 255 alone", COLOR_256, {}, Body({{255, 1, {{1, 2, 3}}}}), {{255, {1, 2, 3}}}, 256},
    {"a body cut inside a colour keeps the whole colours", COLOR_256, {},
     [] {
         // The body is 2 + 2 + 9 = 13 bytes. Without the last two, 7 colour bytes remain: two
         // whole colours and one byte of the third, so entries 4 and 5 are set and the count is 6.
         Bytes b = Body({{4, 3, Ramp(3, 20)}});
         b.resize(b.size() - 2);
         return b;
     }(),
     Entries(4, Ramp(2, 20)), 6},
};

// The parameter picks the device: true for a palette device, false for an RGB one.
class PaletteChunks : public ::testing::TestWithParam<bool> {
protected:
    bool paletteMode() const { return GetParam(); }
};

TEST_P(PaletteChunks, Cases) {
    for (const PaletteCase& c : kCases) {
        AttachedPlayer a(Animation{.flicWidth = 4, .flicHeight = 4, .clientWidth = 4, .paletteDevice = paletteMode()});
        ASSERT_TRUE(a.attached());
        if (!c.before.empty()) a.Decode(COLOR_256, c.before);
        // Read after the preparing chunk, so that its colours count as the ones to keep. With no
        // such chunk the baseline is black on a palette device and the index table's bytes on an
        // RGB one.
        Colours was = a.ColoursInEffect();
        HPALETTE oldPalette = a.player.hPalette;
        a.Decode(c.type, c.body);
        Colours now = a.ColoursInEffect();
        for (int i = 0; i < 256; ++i) {
            auto it = c.changed.find(i);
            Rgb want = it != c.changed.end() ? it->second : was[i];
            ASSERT_EQ(now[i], want) << c.name << ": entry " << i;
        }
        if (paletteMode()) {
            EXPECT_EQ(a.player.paletteCount, c.paletteCount) << c.name;
            // A new palette replaced the old one, is selected and realised.
            ASSERT_NE(a.player.hPalette, 0) << c.name;
            if (oldPalette != 0) {
                EXPECT_NE(a.player.hPalette, oldPalette) << c.name;
            }
            // SelectPalette returns the palette that was selected until now. Getting the same
            // handle back shows that the decoder had already selected it, and the call changes
            // nothing.
            EXPECT_EQ(SelectPalette(a.dc, a.player.hPalette, FALSE), a.player.hPalette) << c.name;
            for (int i = 0; i < a.player.paletteCount; ++i)
                ASSERT_EQ((Rgb{a.surface.systemPalette[i].peRed, a.surface.systemPalette[i].peGreen,
                               a.surface.systemPalette[i].peBlue}),
                          now[i]) << c.name << ": system entry " << i;
        } else {
            // An RGB device takes its colours from the colour table alone, so no palette is made
            // and the count stays 0.
            EXPECT_EQ(a.player.hPalette, 0) << c.name;
            EXPECT_EQ(a.player.paletteCount, 0) << c.name;
        }
    }
}

// In RGB mode the colour table holds (blue, green, red, 0); untouched entries keep the index
// table's bytes. In palette mode the colour table stays the index table.
TEST_P(PaletteChunks, ColourTableLayout) {
    AttachedPlayer a(Animation{.flicWidth = 4, .flicHeight = 4, .clientWidth = 4, .paletteDevice = paletteMode()});
    a.Decode(COLOR_256, Body({{0, 1, {{200, 100, 50}}}}));
    const BYTE* table = a.player.lpColors;
    if (paletteMode()) {
        EXPECT_EQ((Bytes(table, table + 4)), (Bytes{0, 0, 1, 0}));
        PALETTEENTRY e{};
        ASSERT_EQ(GetPaletteEntries(a.player.hPalette, 0, 1, &e), 1u);
        EXPECT_EQ((Bytes{e.peRed, e.peGreen, e.peBlue, e.peFlags}), (Bytes{200, 100, 50, 0}));
    } else {
        // Entry 1 takes four bytes and so covers two 16-bit indices of the index table, 2 and 3,
        // which read 2, 0, 3, 0.
        EXPECT_EQ((Bytes(table, table + 8)), (Bytes{50, 100, 200, 0, 2, 0, 3, 0}));
    }
}

// The second chunk would replace all 256 colours, so a decoder that went on without its working
// array could not pass unnoticed.
TEST_P(PaletteChunks, NoWorkingArrayIgnoresTheChunk) {
    AttachedPlayer a(Animation{.flicWidth = 4, .flicHeight = 4, .clientWidth = 4, .paletteDevice = paletteMode()});
    a.Decode(COLOR_256, Body({{0, 4, Ramp(4, 1)}}));
    Colours was = a.ColoursInEffect();
    HPALETTE palette = a.player.hPalette;
    // 0 lets no local allocation through first: the working array itself fails.
    kernel_testing::FailAllocations(kernel_testing::AllocKind::Local, 0);
    a.Decode(COLOR_256, kFullPalette);
    kernel_testing::ClearAllocationFailures();
    EXPECT_EQ(a.ColoursInEffect(), was);
    EXPECT_EQ(a.player.hPalette, palette);
    EXPECT_EQ(a.player.paletteCount, paletteMode() ? 4 : 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, PaletteChunks, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "PaletteDevice" : "RgbDevice"; });

// MakePalette failing: the old palette is out of the device context and gone, the count keeps
// its new value, and the next chunk starts from no colours at all.
TEST(PaletteChunksFailure, MakePaletteFails) {
    // Runs on a palette device only, since an RGB device makes no palette that could fail.
    AttachedPlayer a(Animation{.flicWidth = 4, .flicHeight = 4, .clientWidth = 4, .paletteDevice = true});
    a.Decode(COLOR_256, Body({{0, 4, Ramp(4, 1)}}));
    HPALETTE old = a.player.hPalette;
    ASSERT_NE(old, 0);
    kernel_testing::FailAllocations(kernel_testing::AllocKind::Local, 1);  // after the working array
    a.Decode(COLOR_256, Body({{8, 2, Ramp(2, 60)}}));
    kernel_testing::ClearAllocationFailures();
    EXPECT_EQ(a.player.hPalette, 0);
    // The failed chunk set entries 8 and 9, and the count of 10 stays although no palette holds
    // them.
    EXPECT_EQ(a.player.paletteCount, 10);
    PALETTEENTRY e{};
    EXPECT_EQ(GetPaletteEntries(old, 0, 1, &e), 0u);  // deleted
    EXPECT_EQ(SelectPalette(a.dc, 0, FALSE), 0);  // the previous (default) palette is back

    a.Decode(COLOR_256, Body({{1, 1, {{5, 5, 5}}}}));
    ASSERT_NE(a.player.hPalette, 0);
    Colours now = a.ColoursInEffect();
    EXPECT_EQ(now[1], (Rgb{5, 5, 5}));
    EXPECT_EQ(now[0], (Rgb{0, 0, 0}));  // not the first chunk's colour: nothing to read back
    // This packet ends at entry 2, but the count left by the failed chunk is higher and is kept.
    EXPECT_EQ(a.player.paletteCount, 10);
}

}  // namespace
