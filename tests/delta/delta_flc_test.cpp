// DELTA_FLC fixtures: opcode words and pair packets in, frame-buffer pixels and bands out.
#include "tests/delta/delta_harness.h"

namespace {

using namespace delta_test;

struct FlcCase {
    const char* name;
    Geometry size;
    Bytes body;
    std::vector<Span> written;
    std::vector<Draw> draws;
};

Bytes FlcBody(int lineCount, std::initializer_list<Bytes> lines) {
    Bytes body = Word(static_cast<std::uint16_t>(lineCount));
    for (const Bytes& line : lines) body.insert(body.end(), line.begin(), line.end());
    return body;
}

// One line of one packet with a literal pair at animation column `col`.
Bytes PairLine(int col, BYTE a, BYTE b) {
    return Cat({Word(1), {static_cast<BYTE>(col), 1, a, b}});
}

std::vector<FlcCase> Cases() {
    Bytes literal254 = Ramp(254, 1);
    const BYTE bg0 = Background(0);
    return {
        {"count -128 repeats its pair 128 times",
         {300, 3, 300},
         FlcBody(1, {Cat({Word(1), {10, 0x80, 0x11, 0x12}})}),
         {{0, 10, Alternate(256, 0x11, 0x12)}},
         {{kLeft + 10, kTop, 256, 2, 10, 1}}},
        {"count 127 copies 254 bytes",
         {300, 3, 300},
         FlcBody(1, {Cat({Word(1), {0, 127}, literal254})}),
         {{0, 0, literal254}},
         {{kLeft, kTop, 254, 2, 0, 1}}},
        // Scale 2: count -1 writes a then b; the zero-count packets start and end the span
        // copied into the copy row.
        {"zero-count packets bound the copied span",
         {8, 3, 16},
         FlcBody(1, {Cat({Word(3), {1, 0, 1, 0xFF, 0x21, 0x22, 1, 0}})}),
         {{0, 4, {0x21, 0x21, 0x22, 0x22}}, {1, 2, {bg0, bg0, 0x21, 0x21, 0x22, 0x22, bg0, bg0}}},
         {{kLeft + 2, kTop, 8, 2, 2, 4}}},
        // Lines 2 and 3 have no packets yet widen the rows drawn.
        {"lines without packets widen the rows",
         {8, 6, 8},
         FlcBody(3, {Cat({Word(0xFFFF), PairLine(2, 0x31, 0x32)}), Word(0), Word(0)}),
         {{1, 2, {0x31, 0x32}}},
         {{kLeft + 2, kTop + 1, 2, 4, 2, 1}}},
        {"lineCount 0 draws nothing", {8, 4, 8}, FlcBody(0, {}), {}, {}},
        // Scale 3: both copy rows change, and the rectangle takes in both.
        {"rowRepeat 3 draws both copy rows",
         {4, 3, 12},
         FlcBody(1, {Cat({Word(0xFFFF), PairLine(1, 0x41, 0x42)})}),
         {{3, 3, {0x41, 0x41, 0x41, 0x42, 0x42, 0x42}},
          {4, 3, {0x41, 0x41, 0x41, 0x42, 0x42, 0x42}},
          {5, 3, {0x41, 0x41, 0x41, 0x42, 0x42, 0x42}}},
         {{kLeft + 3, kTop + 3, 6, 3, 3, 3}}},
        // Scale 0.5: the zero-repeat columns 0 and 2 still take the pair's a turns, so both
        // written columns get b.
        {"a shrunk picture keeps the pair's turns",
         {8, 2, 4},
         FlcBody(1, {Cat({Word(2), {0, 0xFE, 0x51, 0x52, 0, 1, 0x53, 0x54}})}),
         {{0, 0, {0x52, 0x52, 0x54}}},
         {{kLeft, kTop, 3, 2, 0, -1}}},
        {"a skip of 10 lines keeps the band",
         {8, 30, 8},
         FlcBody(2, {PairLine(1, 0x01, 0x02), Cat({Word(0xFFF6), PairLine(3, 0x03, 0x04)})}),
         {{0, 1, {0x01, 0x02}}, {11, 3, {0x03, 0x04}}},
         {{kLeft + 1, kTop, 4, 13, 1, 17}}},
        {"a skip of 11 lines ends the band",
         {8, 30, 8},
         FlcBody(2, {PairLine(1, 0x01, 0x02), Cat({Word(0xFFF5), PairLine(0, 0x05, 0x06)})}),
         {{0, 1, {0x01, 0x02}}, {12, 0, {0x05, 0x06}}},
         {{kLeft + 1, kTop, 2, 2, 1, 28}, {kLeft, kTop + 12, 2, 2, 0, 16}}},
        {"two skips of 6 lines keep the band",
         {8, 30, 8},
         FlcBody(2, {PairLine(1, 0x01, 0x02),
                     Cat({Word(0xFFFA), Word(0xFFFA), PairLine(3, 0x03, 0x04)})}),
         {{0, 1, {0x01, 0x02}}, {13, 3, {0x03, 0x04}}},
         {{kLeft + 1, kTop, 4, 15, 1, 15}}},
        // The long skip before the first line ends an empty band: no call for it.
        {"0xC000 skips 16384 lines before the first line",
         {4, 16390, 4},
         FlcBody(1, {Cat({Word(0xC000), PairLine(0, 0x07, 0x08)})}),
         {{16384, 0, {0x07, 0x08}}},
         {{kLeft, kTop + 16384, 2, 2, 0, 4}}},
        // Odd width at scale 2: the last pixel lands in display columns 12 and 13, is copied
        // into the copy row, and bits 13-8 of the word are ignored.
        {"a last-pixel word with packet count 0",
         {7, 2, 14},
         FlcBody(1, {Cat({Word(0xBF77), Word(0)})}),
         {{0, 12, {0x77, 0x77}}, {1, 12, {0x77, 0x77}}},
         {{kLeft + 12, kTop, 2, 2, 12, 2}}},
        {"the last pixel is written after the packets",
         {7, 2, 7},
         FlcBody(1, {Cat({Word(0x8055), PairLine(5, 0x11, 0x22)})}),
         {{0, 5, {0x11, 0x55}}},
         {{kLeft + 5, kTop, 2, 2, 5, 0}}},
        {"the last line reaches the bottom with YSrc -1",
         {8, 4, 8},
         FlcBody(1, {Cat({Word(0xFFFD), PairLine(0, 0x09, 0x0A)})}),
         {{3, 0, {0x09, 0x0A}}},
         {{kLeft, kTop + 3, 2, 2, 0, -1}}},
        // An undefined word ends its line's words: the line counts but decodes nothing.
        {"an opcode word 01 decodes nothing for its line",
         {8, 4, 8},
         FlcBody(2, {Word(0x4001), PairLine(0, 0x0D, 0x0E)}),
         {{1, 0, {0x0D, 0x0E}}},
         {{kLeft, kTop + 1, 2, 2, 0, 1}}},
    };
}

TEST(DeltaFlc, Fixtures) {
    for (const FlcCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Decoded got = DecodeDelta(DELTA_FLC, c.size, c.body);
        Image want = Expected(got.image.width, got.image.height, c.written);
        EXPECT_TRUE(got.image == want) << Differences(got.image, want);
        EXPECT_EQ(got.draws, c.draws);
    }
}

}  // namespace
