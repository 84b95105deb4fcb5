// What user/ and the backends build device contexts on: the 32-bit image of a window's client
// area or of an offscreen test surface.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#include "platform/win16.h"

namespace gdi {

// Where surfaces keep their pixels. A backend may hand out memory that the window system reads
// itself, so that showing a surface copies nothing; `take` answers null to leave a block to the
// heap, and `give` says whether the block was its own (and then releases it).
struct PixelMemory {
    void* (*take)(std::size_t bytes);
    bool (*give)(void* block, std::size_t bytes);
};
// Installs the provider for every later block (null: the heap alone); it must outlive them.
void SetPixelMemory(const PixelMemory* memory);
void* TakePixelMemory(std::size_t bytes);
void GivePixelMemory(void* block, std::size_t bytes);

template <class T>
struct SurfaceAllocator {
    using value_type = T;
    SurfaceAllocator() = default;
    template <class U>
    SurfaceAllocator(const SurfaceAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(TakePixelMemory(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) { GivePixelMemory(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const SurfaceAllocator<U>&) const { return true; }
};
using SurfacePixels = std::vector<std::uint32_t, SurfaceAllocator<std::uint32_t>>;

struct DeviceSurface {
    int width = 0;
    int height = 0;
    SurfacePixels pixels;  // 0x00RRGGBB, top row first
    bool paletteDevice = false;
    // The device's hardware palette on a palette device; RealizePalette fills it.
    std::array<PALETTEENTRY, 256> systemPalette{};
    // Told of every rectangle drawn, so the owner can repaint just that part.
    std::function<void(const RECT&)> onDraw;
    // Told before the pixels are written, so that a reader outside the program (the window
    // system, reading them in place) can finish first.
    std::function<void()> beforeDraw;

    void Writing() const {
        if (beforeDraw) beforeDraw();
    }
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
