// DELTA_FLI fixtures: bytes in, frame-buffer pixels and drawing calls out.
#include "tests/delta/delta_harness.h"

namespace {

using namespace delta_test;

struct FliCase {
    const char* name;
    Geometry size;
    Bytes body;
    std::vector<Span> written;
    Draw draw;
};

Bytes FliBody(int firstLine, int lineCount, std::initializer_list<Bytes> lines) {
    Bytes body = Cat(
        {Word(static_cast<std::uint16_t>(firstLine)), Word(static_cast<std::uint16_t>(lineCount))});
    for (const Bytes& line : lines) body.insert(body.end(), line.begin(), line.end());
    return body;
}

std::vector<FliCase> Cases() {
    Bytes literal127 = Ramp(127, 1);
    return {
        {"count -128 repeats its byte 128 times",
         {200, 4, 200},
         FliBody(1, 1, {{1, 5, 0x80, 0x11}}),
         {{1, 5, Bytes(128, 0x11)}},
         {kLeft + 5, kTop + 1, 128, 2, 5, 1}},
        {"count 127 is the longest literal run",
         {200, 4, 200},
         FliBody(0, 1, {Cat({{1, 0, 127}, literal127})}),
         {{0, 0, literal127}},
         {kLeft, kTop, 127, 2, 0, 2}},
        // Scale 2: zero-count packets start and end the span copied into the copy row,
        // unchanged pixels between packets included.
        {"zero-count packets bound the copied span",
         {8, 3, 16},
         FliBody(0, 1, {{3, 1, 0, 1, 1, 0x21, 2, 0}}),
         {{0, 4, {0x21, 0x21}},
          {1,
           2,
           {Background(0), Background(0), 0x21, 0x21, Background(0), Background(0), Background(0),
            Background(0)}}},
         {kLeft + 2, kTop, 8, 3, 2, 3}},
        {"a line without packets stays inside the rectangle",
         {8, 6, 8},
         FliBody(1, 3, {{1, 2, 1, 0x31}, {0}, {1, 4, 2, 0x32, 0x33}}),
         {{1, 2, {0x31}}, {3, 4, {0x32, 0x33}}},
         {kLeft + 2, kTop + 1, 4, 4, 2, 1}},
        // Nothing decoded: the width comes out as -1 - bufWidth and the call draws nothing.
        {"lineCount 0 draws nothing",
         {8, 4, 8},
         FliBody(2, 0, {}),
         {},
         {kLeft + 8, kTop + 2, -9, 1, 8, 1}},
        // Scale 3: the span goes into both copy rows; the rest of those rows stays.
        {"rowRepeat 3 copies the span into two rows",
         {4, 3, 12},
         FliBody(1, 1, {{1, 1, 2, 0x41, 0x42}}),
         {{3, 3, {0x41, 0x41, 0x41, 0x42, 0x42, 0x42}},
          {4, 3, {0x41, 0x41, 0x41, 0x42, 0x42, 0x42}},
          {5, 3, {0x41, 0x41, 0x41, 0x42, 0x42, 0x42}}},
         {kLeft + 3, kTop + 3, 6, 4, 3, 2}},
        {"the last column reaches the edge at scale 3",
         {4, 3, 12},
         FliBody(0, 1, {{1, 3, 1, 0x51}}),
         {{0, 9, {0x51, 0x51, 0x51}}, {1, 9, {0x51, 0x51, 0x51}}, {2, 9, {0x51, 0x51, 0x51}}},
         {kLeft + 9, kTop, 3, 4, 9, 5}},
        // Scale 0.5: columns with colRepeat 0 consume their bytes; line 0 (rowRepeat 0) and
        // line 1 share display row 0 and nothing is copied.
        {"a shrunk picture writes every other column",
         {8, 4, 4},
         FliBody(0, 2, {{1, 0, 4, 0x01, 0x02, 0x03, 0x04}, {1, 4, 2, 0x05, 0x06}}),
         {{0, 0, {0x02, 0x04, 0x06}}},
         {kLeft, kTop, 3, 2, 0, 0}},
        // The rectangle's last row is one below the frame buffer.
        {"lines reaching the last line end at YSrc -1",
         {8, 4, 8},
         FliBody(3, 1, {{1, 6, 0xFE, 0x61}}),
         {{3, 6, {0x61, 0x61}}},
         {kLeft + 6, kTop + 3, 2, 2, 6, -1}},
        // 320 x 200 at 100 wide: line 199 has row 62 = bufHeight, no row at all; its packets
        // are consumed and change nothing.
        {"a line without a display row writes nothing",
         {320, 200, 100},
         FliBody(198, 2, {{1, 3, 1, 0x71}, {1, 0, 0x80, 0x72}}),
         {{61, 0, {0x71}}},
         {kLeft, kTop + 61, 1, 2, 0, -1}},
    };
}

TEST(DeltaFli, Fixtures) {
    for (const FliCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Decoded got = DecodeDelta(DELTA_FLI, c.size, c.body);
        Image want = Expected(got.image.width, got.image.height, c.written);
        EXPECT_TRUE(got.image == want) << Differences(got.image, want);
        ASSERT_EQ(got.draws.size(), 1u);
        EXPECT_EQ(got.draws[0], c.draw);
    }
}

}  // namespace
