// The picture chunks of hi-colour files, hand-made bodies against hand-worked pixels, and the
// malformed bodies they must survive at every depth.
#include <gtest/gtest.h>

#include "platform/gdi/device_surface.h"
#include "tests/render/render_fixture.h"

namespace {

using rtest::Animation;
using rtest::AttachedPlayer;
using rtest::Bytes;

constexpr std::uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;

// Byte by byte: gcc 12 at -O3 warns falsely (-Wstringop-overflow) on an insert into an empty vector.
void Word(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<BYTE>(v));
    b.push_back(static_cast<BYTE>(v >> 8));
}

// One pixel as the file stores it, at `depth`, from 5/6/8-bit components worked by hand.
Bytes Pixel(int depth, std::uint32_t stored) {
    Bytes b;
    if (depth == 24) {
        b = {static_cast<BYTE>(stored), static_cast<BYTE>(stored >> 8), static_cast<BYTE>(stored >> 16)};
    } else {
        Word(b, static_cast<std::uint16_t>(stored));
    }
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Stored values and what they show: 5 bits widen as v << 3 | v >> 2, 6 bits as v << 2 | v >> 4.
TEST(HiColourPixels, EachDepthShowsItsColours) {
    struct Case {
        std::uint16_t depth;
        std::uint32_t stored, shown;
    } cases[] = {
        {15, 0x7FFF, kWhite},   {15, 0x7C00, kRed},     {15, 0x8000, 0x000000},  // bit 15 is not a colour
        {15, 0x0210, 0x008484}, {16, 0xF800, kRed},     {16, 0x07E0, 0x00FF00},
        {16, 0x0020, 0x000400}, {16, 0x0841, 0x080808}, {24, 0x123456, 0x123456},
    };
    for (const Case& c : cases) {
        AttachedPlayer a(Animation{.flicWidth = 2, .flicHeight = 1, .clientWidth = 2, .depth = c.depth});
        a.Decode(DTA_COPY, Cat({Pixel(c.depth, c.stored), Pixel(c.depth, 0)}));
        EXPECT_EQ(a.PixelAt(0, 0), c.shown) << c.depth << " " << std::hex << c.stored;
    }
}

// Rows of an odd width are padded to an even number of pixels, in DTA_COPY and FLI_COPY alike.
TEST(HiColourCopy, OddRowsArePaddedToAnEvenPixelCount) {
    for (WORD type : {DTA_COPY, FLI_COPY}) {
        AttachedPlayer a(Animation{.flicWidth = 3, .flicHeight = 2, .clientWidth = 3, .depth = 24});
        Bytes body = Cat({Pixel(24, 1), Pixel(24, 2), Pixel(24, 3), Pixel(24, 0xEEEEEE),  // padding
                          Pixel(24, 4), Pixel(24, 5), Pixel(24, 6), Pixel(24, 0xEEEEEE)});
        a.Decode(type, body);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(a.PixelAt(x, 0), 1u + x) << type;
            EXPECT_EQ(a.PixelAt(x, 1), 4u + x) << type;
        }
    }
}

// DTA_BRUN: a skipped packet-count byte, positive counts repeat one pixel, negative ones copy;
// a packet that runs past the width loses its extra pixels and the next line follows it.
TEST(HiColourRun, RunsLiteralsAndPacketsPastTheWidth) {
    AttachedPlayer a(Animation{.flicWidth = 4, .flicHeight = 2, .clientWidth = 8, .depth = 16});
    Bytes body = Cat({{9, 3}, Pixel(16, 0xF800), {0xFF}, Pixel(16, 0x001F),  // 3 red, 1 blue
                      {0, 0xFA}, Pixel(16, 1), Pixel(16, 2), Pixel(16, 3), Pixel(16, 4), Pixel(16, 5), Pixel(16, 6)});
    a.Decode(DTA_BRUN, body);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(a.PixelAt(c, 0), kRed) << c;  // scale 2
    EXPECT_EQ(a.PixelAt(6, 1), 0x0000FFu);
    EXPECT_EQ(a.PixelAt(7, 0), 0x0000FFu);
    EXPECT_EQ(a.PixelAt(0, 2), 0x000008u);  // word 1: blue 1, widened
    EXPECT_EQ(a.PixelAt(7, 3), 0x000021u);  // word 4; 5 and 6 are dropped
}

// BYTE_RUN in a hi-colour file runs over bytes: a run can split a pixel's bytes.
TEST(HiColourByteRun, RunsOverThePixelsBytes) {
    AttachedPlayer a(Animation{.flicWidth = 2, .flicHeight = 1, .clientWidth = 2, .depth = 15});
    a.Decode(BYTE_RUN, Bytes{1, 3, 0x1F, 0xFF, 0x00});  // 1F 1F 1F, then 00
    EXPECT_EQ(a.PixelAt(0, 0), 0x39C6FFu);  // 0x1F1F: red 7, green 24, blue 31
    EXPECT_EQ(a.PixelAt(1, 0), 0x0000FFu);  // 0x001F
}

struct Drawn {
    std::vector<RECT> rects;
    Drawn() {
        gdi::SetDibDrawObserver([this](const gdi::DibDrawCall& c) {
            rects.push_back({static_cast<std::int16_t>(c.xDest), static_cast<std::int16_t>(c.yDest),
                             static_cast<std::int16_t>(c.xDest + c.width), static_cast<std::int16_t>(c.yDest + c.height)});
        });
    }
    ~Drawn() { gdi::SetDibDrawObserver({}); }
};

// Line deltas: skip words, skip bytes, copies and repeats; the extra rows of an enlarged line
// copy the changed span, and a skip of more than 10 lines ends the band as in 8-bit files. At
// the file's own width and at twice it (k display columns and rows per pixel).
TEST(HiColourDelta, PacketsBandsAndCopyRows) {
    for (WORD type : {DTA_LC, DELTA_FLC}) {
        for (int k : {1, 2}) {
            SCOPED_TRACE(testing::Message() << type << " at " << k << "x");
            AttachedPlayer a(Animation{.flicWidth = 8, .flicHeight = 20, .clientWidth = 8 * k, .depth = 16});
            Bytes body;
            Word(body, 2);  // two lines
            Word(body, 0xFFFF);  // skip line 0
            Word(body, 2);  // line 1: two packets
            body.insert(body.end(), {1, 2});  // skip 1, copy 2
            body = Cat({body, Pixel(16, 0xF800), Pixel(16, 0xFFFF)});
            body.insert(body.end(), {2, 0xFD});  // skip 2, repeat 3
            body = Cat({body, Pixel(16, 0x001F)});
            Word(body, 0xFFF5);  // skip 11 lines: a new band
            Word(body, 1);  // line 13
            body.insert(body.end(), {7, 1});
            body = Cat({body, Pixel(16, 0xFFFF)});
            Drawn drawn;
            a.Decode(type, body);
            for (int r = k; r < 2 * k; ++r) {  // line 1 and its copy row
                EXPECT_EQ(a.PixelAt(k - 1, r), 0u);
                EXPECT_EQ(a.PixelAt(k, r), kRed);
                EXPECT_EQ(a.PixelAt(3 * k - 1, r), kWhite);
                EXPECT_EQ(a.PixelAt(3 * k, r), 0u);
                for (int c = 5 * k; c < 8 * k; ++c) EXPECT_EQ(a.PixelAt(c, r), 0x0000FFu) << c;
            }
            for (int r = 13 * k; r < 14 * k; ++r) EXPECT_EQ(a.PixelAt(8 * k - 1, r), kWhite);
            ASSERT_EQ(drawn.rects.size(), 2u);
            // Columns 1 ... 7 of line 1, and one row more than the line's first display row.
            EXPECT_EQ(drawn.rects[0].left, k);
            EXPECT_EQ(drawn.rects[0].right, 8 * k);
            EXPECT_EQ(drawn.rects[0].top, k);
            EXPECT_EQ(drawn.rects[0].bottom, k + 2);
            EXPECT_EQ(drawn.rects[1].left, 7 * k);
            EXPECT_EQ(drawn.rects[1].top, 13 * k);
        }
    }
}

// A palette device shows hi-colour pixels through the fixed 6 x 6 x 6 cube (levels 0, 51 ...
// 255, the nearest per channel); an RGB device shows them as they are.
TEST(HiColourDevices, PaletteDevicesShowTheColourCube) {
    for (bool palette : {false, true}) {
        AttachedPlayer a(Animation{.flicWidth = 2, .flicHeight = 1, .clientWidth = 2, .paletteDevice = palette,
                                   .depth = 24});
        a.Decode(DTA_COPY, Cat({Pixel(24, 0x19801A), Pixel(24, 0xFF7F00)}));
        EXPECT_EQ(a.surface.At(0, 0), palette ? 0x009933u : 0x19801Au);  // 25 -> 0, 128 -> 153, 26 -> 51
        EXPECT_EQ(a.surface.At(1, 0), palette ? 0xFF6600u : 0xFF7F00u);  // 127 -> 102
    }
}

// Palette chunks and DELTA_FLI are not decoders of hi-colour files.
TEST(HiColourDispatch, PaletteChunksAndDeltaFliAreIgnored) {
    AttachedPlayer a(Animation{.flicWidth = 2, .flicHeight = 1, .clientWidth = 2, .depth = 16});
    for (WORD type : {COLOR_256, COLOR_64, DELTA_FLI}) {
        Bytes body{1, 0, 0, 1, 9, 9, 9};
        EXPECT_FALSE(DecodeChunk(a.player, type, ByteView{body.data(), body.size()})) << type;
    }
}

// Every decoder at every depth, odd and even widths, shrunk and enlarged (to twice the width as
// well, which the line deltas decode apart), on bodies cut at every length and on bodies whose
// counts and skips run past the picture: nothing outside the frame buffer is touched (the
// sanitizer build watches), and a cut DTA_COPY keeps the rows it held.
TEST(HiColourHostile, CutAndOversizedBodies) {
    const WORD types[] = {DTA_BRUN, BYTE_RUN, DTA_COPY, FLI_COPY, DTA_LC, DELTA_FLC, BLACK};
    for (std::uint16_t depth : {15, 16, 24}) {
        int each = depth == 24 ? 3 : 2;
        for (int width : {1, 5, 8}) {
            for (int client : {3, width, 2 * width, 17}) {
                Bytes copy;
                for (int i = 0; i < (width + width % 2) * 3; ++i) copy = Cat({copy, Pixel(depth, 0x0101 * (i + 1))});
                Bytes hostile{0xFF, 0x7F};  // lineCount / counts that run far past everything
                for (int i = 0; i < 40; ++i) hostile.insert(hostile.end(), {0xFF, 0x7F, 0x81, 0x80});
                for (WORD type : types) {
                    for (const Bytes* whole : {&copy, &hostile}) {
                        for (std::size_t cut = 0; cut <= whole->size(); ++cut) {
                            AttachedPlayer a(Animation{.flicWidth = width, .flicHeight = 3, .clientWidth = client,
                                                       .depth = depth});
                            a.Decode(type, Bytes(whole->begin(), whole->begin() + static_cast<long>(cut)));
                            if (type != DTA_COPY || whole != &copy || client != width) continue;
                            std::size_t rowBytes = static_cast<std::size_t>(width + width % 2) * each;
                            for (int y = 0; y < 3; ++y) {
                                bool held = cut >= (y + 1) * rowBytes;
                                std::uint32_t first = a.PixelAt(0, y);
                                if (held) {
                                    ASSERT_NE(first, 0u) << depth << " " << width << " cut " << cut;
                                } else if (cut <= y * rowBytes) {
                                    ASSERT_EQ(first, 0u) << depth << " " << width << " cut " << cut;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
