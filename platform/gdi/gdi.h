// GDI services: device contexts over device surfaces, palettes, drawing of 8-bit DIBs.
// Included by platform/win16.h.
#pragma once

inline constexpr int RASTERCAPS = 38;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int SIZEPALETTE = 104;

int GetDeviceCaps(HDC dc, int index);

// A palette of logPalette->palNumEntries (1 ... 256) entries, or 0.
HPALETTE CreatePalette(const LOGPALETTE* logPalette);
// Copies up to count entries from start; returns the number copied.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// Selects a logical palette into the device context; returns the one selected before
// (0 when none was, or on a bad handle).
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Maps the selected palette into the device's system palette; returns how many system
// entries changed (always 0 on a device without a palette).
UINT RealizePalette(HDC dc);
BOOL DeleteObject(HGDIOBJ object);

// Fills the rectangle of the device with black (BLACKNESS) or white (WHITENESS), clipped to
// the surface; other raster operations draw nothing and return FALSE.
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// Copies the width x height source rectangle whose lower-left corner is (xSrc, ySrc) of the
// bottom-up DIB to (xDest, yDest) of the device, one pixel per device pixel. Only the band of
// scan lines startScan ... startScan + numScans - 1 is drawn; rows outside it, pixels outside
// the surface and a width or height of 0 or less draw nothing. Returns the scan lines drawn.
int SetDIBitsToDevice(HDC dc, int xDest, int yDest, int width, int height, int xSrc, int ySrc,
                      UINT startScan, UINT numScans, const void* bits, const BITMAPINFO* info,
                      UINT colorUse);
