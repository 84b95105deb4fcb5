// What user/ and the backends build device contexts on: the 32-bit image of a window's client
// area or of an offscreen test surface.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win16.h"

namespace gdi {

struct DeviceSurface {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
    bool paletteDevice = false;
    // The device's hardware palette on a palette device; RealizePalette fills it.
    std::array<PALETTEENTRY, 256> systemPalette{};
    // Told of every rectangle drawn, so the owner can repaint just that part.
    std::function<void(const RECT&)> onDraw;

    void Resize(int w, int h);
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A device context that draws onto `surface` (which must outlive it), origin at its top-left.
HDC CreateSurfaceDC(DeviceSurface* surface);
// Ends a device context made by CreateSurfaceDC; its selected palette is not deleted.
void DeleteSurfaceDC(HDC dc);
DeviceSurface* SurfaceOf(HDC dc);

// Every SetDIBitsToDevice call as it was made, for tests that pin drawing arguments.
struct DibDrawCall {
    HDC dc;
    int xDest, yDest, width, height, xSrc, ySrc;
    UINT startScan, numScans;
    const void* bits;
    const BITMAPINFO* info;
    UINT colorUse;
    int result;
};
using DibDrawObserver = std::function<void(const DibDrawCall&)>;
// Installs the observer (empty to remove); returns the previous one.
DibDrawObserver SetDibDrawObserver(DibDrawObserver observer);

}  // namespace gdi
