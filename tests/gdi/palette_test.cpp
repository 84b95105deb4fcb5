/*
 * Checks the palette calls of the GDI layer on 2 x 2 in-memory surfaces, with and without palette
 * support. Palettes come from MakePalette as plain handles that the tests delete themselves;
 * Device pairs a surface with its DC. A palette reaches the surface in two steps: SelectPalette
 * attaches it to the DC, then RealizePalette copies its colours into systemPalette.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/device_surface.h"

namespace {

// A logical palette of `count` entries, entry i = (base + i, 2i, 3i).
HPALETTE MakePalette(int count, int base = 0) {
    // LOGPALETTE already holds one entry, so the buffer has one to spare and is valid even for a
    // count of 0.
    std::vector<BYTE> mem(sizeof(LOGPALETTE) + static_cast<std::size_t>(count) * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(mem.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(count);
    for (int i = 0; i < count; ++i)
        log->palPalEntry[i] = {static_cast<BYTE>(base + i), static_cast<BYTE>(2 * i), static_cast<BYTE>(3 * i), 0};
    return CreatePalette(log);
}

// The DC is made from the surface's address, so the destructor body deletes it before the surface
// member goes.
struct Device {
    explicit Device(bool palette) {
        surface.Resize(2, 2);
        surface.paletteDevice = palette;
        dc = gdi::CreateSurfaceDC(&surface);
    }
    ~Device() { gdi::DeleteSurfaceDC(dc); }
    gdi::DeviceSurface surface;
    HDC dc = 0;
};

TEST(Palettes, CreateAndReadEntries) {
    EXPECT_EQ(MakePalette(0), 0);
    EXPECT_EQ(MakePalette(257), 0);
    HPALETTE p = MakePalette(256);
    ASSERT_NE(p, 0);
    PALETTEENTRY e[4]{};
    // Only entries 254 and 255 exist from here on, so e[1] is entry 255; its green, 510, wraps to
    // 254 in a BYTE.
    EXPECT_EQ(GetPaletteEntries(p, 254, 4, e), 2u);  // clipped to the palette's entries
    EXPECT_EQ(e[1].peRed, 255);
    EXPECT_EQ(e[1].peGreen, static_cast<BYTE>(2 * 255));
    EXPECT_EQ(GetPaletteEntries(p, 256, 1, e), 0u);
    EXPECT_EQ(DeleteObject(p), TRUE);
    EXPECT_EQ(DeleteObject(p), FALSE);
    EXPECT_EQ(GetPaletteEntries(p, 0, 1, e), 0u);
}

TEST(Palettes, SelectReturnsThePreviousPalette) {
    Device device(true);
    HPALETTE a = MakePalette(4), b = MakePalette(4);
    EXPECT_EQ(SelectPalette(device.dc, a, FALSE), 0);  // the default palette
    EXPECT_EQ(SelectPalette(device.dc, b, FALSE), a);
    EXPECT_EQ(SelectPalette(device.dc, 0x7ABC, FALSE), 0);  // not a palette: refused
    EXPECT_EQ(SelectPalette(device.dc, a, FALSE), b);  // and b stayed selected
    EXPECT_EQ(SelectPalette(device.dc, 0, FALSE), a);
    DeleteObject(a);
    DeleteObject(b);
}

// RealizePalette fills the system palette and counts the entries that changed.
TEST(Palettes, RealizeCountsChangedSystemEntries) {
    Device device(true);
    // Base 1 makes entry 0 (1, 0, 0) instead of black, so it too counts as changed.
    HPALETTE a = MakePalette(16, 1);
    SelectPalette(device.dc, a, FALSE);
    EXPECT_EQ(RealizePalette(device.dc), 16u);
    EXPECT_EQ(device.surface.systemPalette[15].peRed, 16);
    EXPECT_EQ(RealizePalette(device.dc), 0u);  // nothing new
    HPALETTE b = MakePalette(20, 1);  // same first 16, four more
    SelectPalette(device.dc, b, FALSE);
    EXPECT_EQ(RealizePalette(device.dc), 4u);

    Device rgb(false);
    SelectPalette(rgb.dc, a, FALSE);
    EXPECT_EQ(RealizePalette(rgb.dc), 0u);
    // Entry 0 of a has red 1, so a red of 0 shows that nothing was copied.
    EXPECT_EQ(rgb.surface.systemPalette[0].peRed, 0);
    DeleteObject(a);
    DeleteObject(b);
}

TEST(Palettes, DeviceCapsTellPaletteDevices) {
    Device palette(true), rgb(false);
    EXPECT_EQ(GetDeviceCaps(palette.dc, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(rgb.dc, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_EQ(GetDeviceCaps(palette.dc, SIZEPALETTE), 256);
}

}  // namespace
