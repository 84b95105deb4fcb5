// Surfaces' pixels are read in place by the window system: every writer says so before it writes,
// and the pixels live in the memory the backend hands out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "platform/gdi/device_surface.h"
#include "platform/gdi/gdi.h"

namespace {

struct Writer {
    const char* name;
    std::function<void(gdi::DeviceSurface&, HDC)> write;
};

TEST(SurfaceMemory, EveryWriterTellsBeforeItWrites) {
    std::vector<BYTE> bits(4 * 3, 7);  // a 4 x 3 8-bit DIB, every pixel entry 7
    struct {
        BITMAPINFOHEADER header{40, 4, 3, 1, 8, 0, 0, 0, 0, 256, 0};
        RGBQUAD colours[256]{};
    } dib;
    for (int i = 0; i < 256; ++i) dib.colours[i] = RGBQUAD{static_cast<BYTE>(i), 0, 0, 0};
    const auto* info = reinterpret_cast<const BITMAPINFO*>(&dib);
    const Writer writers[] = {
        {"SetDIBitsToDevice", [&](gdi::DeviceSurface&, HDC dc) {
             SetDIBitsToDevice(dc, 1, 1, 4, 3, 0, 0, 0, 3, bits.data(), info, DIB_RGB_COLORS);
         }},
        {"PatBlt", [](gdi::DeviceSurface&, HDC dc) { PatBlt(dc, 0, 0, 3, 2, WHITENESS); }},
        {"Resize smaller", [](gdi::DeviceSurface& s, HDC) { s.Resize(5, 4); }},
        {"Resize larger", [](gdi::DeviceSurface& s, HDC) { s.Resize(9, 9); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        gdi::DeviceSurface surface;
        surface.Resize(6, 5);
        surface.pixels.assign(surface.pixels.size(), 0x123456);
        const std::vector<std::uint32_t> before(surface.pixels.begin(), surface.pixels.end());
        std::vector<std::vector<std::uint32_t>> seen;  // the pixels as each call found them
        surface.beforeDraw = [&] { seen.emplace_back(surface.pixels.begin(), surface.pixels.end()); };
        HDC dc = gdi::CreateSurfaceDC(&surface);
        w.write(surface, dc);
        gdi::DeleteSurfaceDC(dc);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), before);
        EXPECT_NE(std::vector<std::uint32_t>(surface.pixels.begin(), surface.pixels.end()), before);
    }
}

// Hands out blocks of 1 KiB and more, and keeps count of them.
std::set<void*> g_handedOut;
int g_given = 0;
void* Take(std::size_t bytes) {
    if (bytes < 1024) return nullptr;
    void* block = std::malloc(bytes);
    g_handedOut.insert(block);
    return block;
}
bool Give(void* block, std::size_t) {
    if (g_handedOut.erase(block) == 0) return false;
    std::free(block);
    ++g_given;
    return true;
}
const gdi::PixelMemory kMemory{Take, Give};

TEST(SurfaceMemory, PixelsLiveInTheMemoryInstalled) {
    gdi::DeviceSurface fromHeap;
    fromHeap.Resize(32, 32);  // before the provider: the heap's, and given back to it
    gdi::SetPixelMemory(&kMemory);
    {
        gdi::DeviceSurface large, small;
        large.Resize(32, 32);
        small.Resize(4, 4);
        EXPECT_EQ(g_handedOut.count(large.pixels.data()), 1u);
        EXPECT_EQ(g_handedOut.count(small.pixels.data()), 0u);
        large.Resize(64, 64);  // a new block; the old one goes back
        EXPECT_EQ(g_handedOut.count(large.pixels.data()), 1u);
        EXPECT_EQ(g_given, 1);
        fromHeap.Resize(64, 64);
        EXPECT_EQ(g_given, 1);
    }
    EXPECT_EQ(g_given, 2);
    EXPECT_TRUE(g_handedOut.count(fromHeap.pixels.data()) == 1 && g_handedOut.size() == 1);
    fromHeap.Resize(0, 0);
    fromHeap.pixels.shrink_to_fit();
    EXPECT_TRUE(g_handedOut.empty());
    gdi::SetPixelMemory(nullptr);
}

}  // namespace
