#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/gdi/device_surface.h"

namespace {

constexpr std::uint32_t kUntouched = 0xFFFFFFFF;

// A 4 x 3 8-bit DIB, rows stored bottom-up and padded to 4 bytes. Display pixel (c, r), r
// from the top, holds 1 + 4r + c, shown as one hex digit; colour table entry i is blue i.
struct TestDib {
    TestDib() {
        header.biSize = 40;
        header.biWidth = 4;
        header.biHeight = 3;
        header.biPlanes = 1;
        header.biBitCount = 8;
        header.biClrUsed = 256;
        for (int i = 0; i < 256; ++i) colours[i] = RGBQUAD{static_cast<BYTE>(i), 0, 0, 0};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) bits[(2 - r) * 4 + c] = static_cast<BYTE>(1 + 4 * r + c);
    }
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(&header); }

    BITMAPINFOHEADER header{};
    std::array<RGBQUAD, 256> colours{};  // right after the header, as in a packed DIB
    std::array<BYTE, 12> bits{};
};
static_assert(offsetof(TestDib, colours) == 40);

struct Screen {
    explicit Screen(bool palette = false) {
        surface.Resize(6, 5);
        surface.pixels.assign(surface.pixels.size(), kUntouched);
        surface.paletteDevice = palette;
        dc = gdi::CreateSurfaceDC(&surface);
    }
    ~Screen() { gdi::DeleteSurfaceDC(dc); }
    // One string per surface row: '.' untouched, else the hex digit of the pixel's blue.
    std::vector<std::string> Picture() const {
        std::vector<std::string> rows;
        for (int y = 0; y < surface.height; ++y) {
            std::string row;
            for (int x = 0; x < surface.width; ++x) {
                std::uint32_t p = surface.At(x, y);
                row += p == kUntouched ? '.' : "0123456789abcdef"[p & 0xF];
            }
            rows.push_back(row);
        }
        return rows;
    }
    gdi::DeviceSurface surface;
    HDC dc = 0;
};

TEST(SetDIBitsToDevice, SourceRectanglesAndClipping) {
    struct Case {
        const char* name;
        int xDest, yDest, width, height, xSrc, ySrc;
        UINT startScan, numScans;
        int scanLines;
        std::vector<std::string> picture;
    } cases[] = {
        {"whole DIB at (1, 1)", 1, 1, 4, 3, 0, 0, 0, 3, 3,
         {"......", ".1234.", ".5678.", ".9abc.", "......"}},
        // ySrc counts from the bottom: rows 1 and 2 from the bottom are display rows 1 and 0.
        {"2 x 2 from column 1, source row 1", 0, 0, 2, 2, 1, 1, 0, 3, 2,
         {"23....", "67....", "......", "......", "......"}},
        {"bottom row alone", 2, 4, 4, 1, 0, 0, 0, 3, 1,
         {"......", "......", "......", "......", "..9abc"}},
        {"zero width", 0, 0, 0, 3, 0, 0, 0, 3, 0, {"......", "......", "......", "......", "......"}},
        {"negative height", 0, 0, 4, -3, 0, 0, 0, 3, 0, {"......", "......", "......", "......", "......"}},
        // The band holds source rows 0 and 1 only: the top display row is not drawn.
        {"rows outside the band", 0, 0, 4, 3, 0, 0, 0, 2, 2,
         {"......", "5678..", "9abc..", "......", "......"}},
        {"rows and columns outside the DIB", 0, 0, 6, 5, -1, -1, 0, 3, 3,
         {"......", ".1234.", ".5678.", ".9abc.", "......"}},
        {"partly off the surface", -2, 3, 4, 3, 0, 0, 0, 3, 2,
         {"......", "......", "......", "34....", "78...."}},
        {"wholly off the surface", 6, 0, 4, 3, 0, 0, 0, 3, 0,
         {"......", "......", "......", "......", "......"}},
    };
    TestDib dib;
    for (const Case& c : cases) {
        Screen screen;
        int got = SetDIBitsToDevice(screen.dc, c.xDest, c.yDest, c.width, c.height, c.xSrc, c.ySrc, c.startScan,
                                    c.numScans, dib.bits.data(), dib.info(), DIB_RGB_COLORS);
        EXPECT_EQ(got, c.scanLines) << c.name;
        EXPECT_EQ(screen.Picture(), c.picture) << c.name;
    }
}

// With DIB_PAL_COLORS the colour table holds 16-bit indices into the selected palette.
TEST(SetDIBitsToDevice, PaletteColoursGoThroughTheIndexTable) {
    TestDib dib;
    auto* indices = reinterpret_cast<BYTE*>(dib.colours.data());
    for (int i = 0; i < 256; ++i) {
        indices[2 * i] = static_cast<BYTE>(i == 1 ? 3 : i);  // pixel 1 shows palette entry 3
        indices[2 * i + 1] = 0;
    }
    std::vector<BYTE> mem(sizeof(LOGPALETTE) + 8 * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(mem.data());
    log->palVersion = 0x300;
    log->palNumEntries = 8;
    for (int i = 0; i < 8; ++i) log->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(0x10 * i), 0, 0x0F, 0};
    HPALETTE palette = CreatePalette(log);
    ASSERT_NE(palette, 0);
    Screen screen(true);
    SelectPalette(screen.dc, palette, FALSE);
    SetDIBitsToDevice(screen.dc, 0, 0, 4, 3, 0, 0, 0, 3, dib.bits.data(), dib.info(), DIB_PAL_COLORS);
    EXPECT_EQ(screen.surface.At(0, 0), 0x30000Fu);  // pixel 1 -> entry 3
    EXPECT_EQ(screen.surface.At(1, 0), 0x20000Fu);  // pixel 2 -> entry 2
    EXPECT_EQ(screen.surface.At(3, 1), 0u);  // pixel 8 is past the palette's entries: black
    DeleteObject(palette);
}

TEST(SetDIBitsToDevice, ObserverAndDrawnRectangle) {
    TestDib dib;
    Screen screen;
    std::vector<RECT> drawn;
    screen.surface.onDraw = [&](const RECT& r) { drawn.push_back(r); };
    std::vector<gdi::DibDrawCall> calls;
    auto previous = gdi::SetDibDrawObserver([&](const gdi::DibDrawCall& c) { calls.push_back(c); });
    SetDIBitsToDevice(screen.dc, -2, 3, 4, 3, 0, 0, 0, 3, dib.bits.data(), dib.info(), DIB_RGB_COLORS);
    SetDIBitsToDevice(screen.dc, 0, 0, 0, 3, 0, 0, 0, 3, dib.bits.data(), dib.info(), DIB_RGB_COLORS);
    gdi::SetDibDrawObserver(previous);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].xDest, -2);
    EXPECT_EQ(calls[0].yDest, 3);
    EXPECT_EQ(calls[0].numScans, 3);
    EXPECT_EQ(calls[0].bits, dib.bits.data());
    EXPECT_EQ(calls[0].result, 2);
    EXPECT_EQ(calls[1].result, 0);
    ASSERT_EQ(drawn.size(), 1u);  // nothing drawn, nothing to repaint
    EXPECT_EQ(drawn[0].left, 0);
    EXPECT_EQ(drawn[0].top, 3);
    EXPECT_EQ(drawn[0].right, 2);
    EXPECT_EQ(drawn[0].bottom, 5);
}

}  // namespace
