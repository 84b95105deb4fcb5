// Malformed delta chunks: whatever the bytes say, nothing is written outside the frame buffer,
// no table is read past its entries, no byte past the chunk is read, and the work stops with
// the picture or the body.
#include "tests/delta/delta_harness.h"

namespace {

using namespace delta_test;

struct LimitCase {
    const char* name;
    WORD type;
    Geometry size;
    Bytes body;
    std::vector<Span> written;
    std::vector<Draw> draws;
};

std::vector<LimitCase> Cases() {
    return {
        // Columns at or past the width write nothing but their bytes are consumed: the next
        // line still starts in step.
        {"FLI packets past the width",
         DELTA_FLI,
         {8, 4, 8},
         Cat({Word(0), Word(2), {2, 6, 4, 1, 2, 3, 4, 200, 0xFB, 0x55}, {1, 0, 1, 0x09}}),
         {{0, 6, {1, 2}}, {1, 0, {0x09}}},
         {{kLeft, kTop, 8, 3, 0, 1}}},
        {"FLI first line and count past the picture",
         DELTA_FLI,
         {8, 4, 8},
         Cat({Word(0xFFFF), Word(0xFFFF), {1, 0, 0x80, 0x66}}),
         {},
         {{kLeft + 8, kTop + 4, -9, 1, 8, -1}}},
        // Only lines 2 and 3 exist; the record for a line 4 is never decoded.
        {"FLI line count past the last line",
         DELTA_FLI,
         {8, 4, 8},
         Cat({Word(2), Word(0xFFFF), {1, 0, 1, 0x11}, {1, 1, 1, 0x12}, {1, 0, 0x80, 0x66}}),
         {{2, 0, {0x11}}, {3, 1, {0x12}}},
         {{kLeft, kTop + 2, 2, 3, 0, -1}}},
        {"FLI literal run cut short",
         DELTA_FLI,
         {8, 4, 8},
         Cat({Word(0), Word(1), {1, 2, 5, 0x11, 0x22}}),
         {{0, 2, {0x11, 0x22}}},
         {{kLeft + 2, kTop, 2, 2, 2, 2}}},
        {"FLI run without its byte",
         DELTA_FLI,
         {8, 4, 8},
         Cat({Word(0), Word(1), {1, 2, 0xFB}}),
         {},
         {{kLeft + 2, kTop, 0, 2, 2, 2}}},
        // Scale 2: srcCol 8 and 9 are clipped; the packet that starts past the width puts its
        // start at colStart[flicWidth] and consumes its pair.
        {"FLC packets past the width",
         DELTA_FLC,
         {8, 3, 16},
         Cat({Word(2), Word(2), {6, 2, 1, 2, 3, 4, 200, 0x80, 5, 6}, Word(1), {0, 1, 7, 8}}),
         {{0, 12, {1, 1, 2, 2}}, {1, 12, {1, 1, 2, 2}}, {2, 0, {7, 7, 8, 8}}, {3, 0, {7, 7, 8, 8}}},
         {{kLeft, kTop, 16, 4, 0, 2}}},
        {"FLC last-pixel word without a packet count",
         DELTA_FLC,
         {8, 4, 8},
         Cat({Word(2), Word(0x8011), Word(0xFFFF), Word(1), {0, 1, 0x21, 0x22}}),
         {{1, 0, {0x21, 0x22}}},
         {{kLeft, kTop + 1, 2, 2, 0, 1}}},
        // A skip past the picture draws the band before it and ends the chunk, however many
        // lines and words follow.
        {"FLC skips past the picture",
         DELTA_FLC,
         {8, 4, 8},
         Cat({Word(0xFFFF),
              Word(1),
              {0, 1, 0x31, 0x32},
              Bytes(2000, 0xC0),
              Word(1),
              {0, 0x80, 0x66, 0x66}}),
         {{0, 0, {0x31, 0x32}}},
         {{kLeft, kTop, 2, 2, 0, 2}}},
        {"FLC literal pairs cut short",
         DELTA_FLC,
         {8, 4, 8},
         Cat({Word(1), Word(1), {0, 3, 1, 2, 3}}),
         {{0, 0, {1, 2, 3}}},
         {{kLeft, kTop, 3, 2, 0, 2}}},
        {"FLC repeated pair without its second byte",
         DELTA_FLC,
         {8, 4, 8},
         Cat({Word(1), Word(1), {0, 0xFF, 0x41}}),
         {},
         {}},
        {"FLC body shorter than its line count", DELTA_FLC, {8, 4, 8}, {0x05}, {}, {}},
    };
}

TEST(DeltaLimits, MalformedBodies) {
    for (const LimitCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Decoded got = DecodeDelta(c.type, c.size, c.body);
        Image want = Expected(got.image.width, got.image.height, c.written);
        EXPECT_TRUE(got.image == want) << Differences(got.image, want);
        EXPECT_EQ(got.draws, c.draws);
    }
}

// A body cut at any byte decodes a prefix of what the whole body decodes: every pixel ends up
// either untouched or as the whole body leaves it.
TEST(DeltaLimits, TruncatedAtEveryOffset) {
    struct Body {
        WORD type;
        Bytes bytes;
    };
    const Body bodies[] = {
        {DELTA_FLI, Cat({Word(1), Word(3), {2, 1, 3, 1, 2, 3, 2, 0xFD, 4}, {0}, {1, 0, 0x81, 5}})},
        {DELTA_FLC, Cat({Word(3),
                         Word(0xFFFF),
                         Word(0x8006),
                         Word(2),
                         {1, 1, 1, 2, 1, 0xFF, 3, 4},
                         Word(0xFFF4),
                         Word(0),
                         Word(1),
                         {2, 0xFF, 5, 6}})},
    };
    for (const Body& body : bodies) {
        Decoded whole = DecodeDelta(body.type, {8, 16, 16}, body.bytes);
        Image untouched = Expected(whole.image.width, whole.image.height, {});
        ASSERT_NE(whole.image, untouched);
        for (std::size_t size = 0; size < body.bytes.size(); ++size) {
            SCOPED_TRACE(testing::Message() << "type " << body.type << " cut at " << size);
            Bytes cut(body.bytes.begin(), body.bytes.begin() + static_cast<std::ptrdiff_t>(size));
            Decoded part = DecodeDelta(body.type, {8, 16, 16}, cut);
            for (std::size_t i = 0; i < part.image.pixels.size(); ++i) {
                BYTE p = part.image.pixels[i];
                ASSERT_TRUE(p == untouched.pixels[i] || p == whole.image.pixels[i])
                    << "pixel " << i;
            }
        }
    }
}

}  // namespace
