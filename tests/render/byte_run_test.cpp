/*
 * Feeds hand-made BYTE_RUN bodies to an attached player and compares the rows of its frame buffer
 * with lines worked out by hand. A line record is a packet-count byte followed by packets: a
 * positive signed count repeats the next byte, a negative one copies that many bytes. The decoder
 * has to end a line by its width, so the bodies put two lines back to back and a miscounted first
 * line spoils the second. Further tests cut a body at each length and shrink the picture until
 * lines share a row.
 */
#include <gtest/gtest.h>

#include "tests/render/render_fixture.h"

namespace {

using rtest::AttachedPlayer;
using rtest::Bytes;
using rtest::Animation;

// A 127-pixel run or a 128-byte literal leaves 3 or 2 columns free, so a full line needs a further
// packet.
constexpr int kW = 130;  // room for the longest packets

Bytes Repeat(int count, BYTE value) { return Bytes(static_cast<std::size_t>(count), value); }

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Neighbouring values differ, so a literal copied from the wrong offset shows up.
Bytes Counting(int first, int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.push_back(static_cast<BYTE>(first + i));
    return b;
}

// 130 pixels of 8.
const Bytes kLine8 = {2, 127, 8, 3, 8};

// Hand-made line records of a 130 x 2 animation at scale 1, and the two lines they give.
TEST(ByteRun, PacketCounts) {
    struct Case {
        const char* name;
        Bytes body;
        Bytes line0, line1;
    } cases[] = {
        {"count 0 takes two bytes and adds no pixel",
         Concat({{3, 0, 9, 127, 4, 3, 6}, kLine8}),
         Concat({Repeat(127, 4), Repeat(3, 6)}), Repeat(130, 8)},
        {"-128 copies 128 bytes, -1 one, 1 repeats once",
         Concat({{3, 0x80}, Counting(0, 128), {0xFF, 200, 1, 201}, kLine8}),
         Concat({Counting(0, 128), {200, 201}}), Repeat(130, 8)},
        {"packet counts 0 and 255 are not looked at",
         Concat({{0, 127, 1, 3, 2}, {255, 0xFE, 5, 6, 127, 7, 1, 7}}),
         Concat({Repeat(127, 1), Repeat(3, 2)}), Concat({{5, 6}, Repeat(128, 7)})},
        {"a packet past the width drops its extra pixels; the next line starts after it",
         Concat({{2, 127, 1, 5, 2}, {2, 127, 3, 3, 4}}),
         Concat({Repeat(127, 1), Repeat(3, 2)}), Concat({Repeat(127, 3), Repeat(3, 4)})},
        {"a literal past the width is consumed whole",
         Concat({{2, 126, 1, 0xFB, 10, 11, 12, 13, 14}, kLine8}),
         Concat({Repeat(126, 1), {10, 11, 12, 13}}), Repeat(130, 8)},
    };
    for (const Case& c : cases) {
        AttachedPlayer a(Animation{.flicWidth = kW, .flicHeight = 2, .clientWidth = kW});
        a.Decode(BYTE_RUN, c.body);
        EXPECT_EQ(a.Row(0), c.line0) << c.name;
        EXPECT_EQ(a.Row(1), c.line1) << c.name;
    }
}

// A body cut anywhere keeps the lines it holds whole and writes only bytes it has.
TEST(ByteRun, TruncatedBodyDrawsWhatItHas) {
    // 0xE2 is -30 as a signed count: 100 repeated pixels plus 30 literal ones fill the 130
    // columns.
    Bytes line0 = {2, 100, 5, 0xE2};
    Bytes literal = Counting(50, 30);
    line0.insert(line0.end(), literal.begin(), literal.end());
    Bytes body = Concat({line0, kLine8});
    for (std::size_t cut = 0; cut <= body.size(); ++cut) {
        // A new player for each cut, so pixels from a longer or shorter body cannot hide a missing
        // write.
        AttachedPlayer a(Animation{.flicWidth = kW, .flicHeight = 2, .clientWidth = kW});
        a.Decode(BYTE_RUN, Bytes(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut)));
        Bytes expect0(kW, 0);
        // A run appears all at once, when its value byte (the third byte) is there.
        if (cut >= 3) std::fill_n(expect0.begin(), 100, 5);
        // A literal appears byte by byte: a cut of 10 keeps body bytes 4 to 9, which land in
        // columns 100 to 105.
        for (std::size_t i = 4; i < cut && i < line0.size(); ++i) expect0[100 + i - 4] = line0[i];
        EXPECT_EQ(a.Row(0), expect0) << "cut at " << cut;
        Bytes expect1(kW, 0);
        // At 37 bytes the second line has its run of 127; byte 38 is a count without a value and
        // adds nothing.
        if (cut >= line0.size() + 3) std::fill_n(expect1.begin(), 127, 8);
        if (cut == body.size()) expect1 = Repeat(kW, 8);
        EXPECT_EQ(a.Row(1), expect1) << "cut at " << cut;
    }
}

// A shrunk line that shares its display row is still decoded there; the later line wins.
TEST(ByteRun, LinesSharingARowLastOneShows) {
    // 4 x 4 at width 2: lines 0, 1 share display row 0, lines 2, 3 display row 1.
    Bytes body = {1, 4, 1, 1, 4, 2, 1, 4, 3, 1, 4, 4};
    AttachedPlayer a(Animation{.flicWidth = 4, .flicHeight = 4, .clientWidth = 2});
    ASSERT_EQ(a.player.bufHeight, 2);
    a.Decode(BYTE_RUN, body);
    EXPECT_EQ(a.Row(0), (Bytes{2, 2}));
    EXPECT_EQ(a.Row(1), (Bytes{4, 4}));
}

}  // namespace
