// The palette grid of File > Properties: the 256 colours of the frame shown, 16 to a row, each
// in a square cell, drawn in one SetDIBitsToDevice of a 32-bit DIB so that every colour is exact.
#include <algorithm>
#include <vector>

#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

constexpr std::uint32_t kAreaColour = 0xE0E0E0;  // around the grid, and the whole area without a palette
constexpr std::uint32_t kLineColour = 0x404040;  // between the cells, so that equal neighbours stay apart
constexpr int kEdge = 2;  // the area is drawn this much wider, whatever rounding placed its control at

// The colours that a frame buffer block's colour table stands for: its RGBQUADs on an RGB
// device; on a palette device the logical palette, black past its entries.
void ColoursOf(const BYTE* colourTable, ShownPalette& out) {
    if (g_player.colorUse == DIB_PAL_COLORS) {
        std::array<PALETTEENTRY, 256> entries{};
        if (g_player.hPalette != 0 && g_player.paletteCount > 0)
            GetPaletteEntries(g_player.hPalette, 0, static_cast<UINT>(std::min<int>(g_player.paletteCount, 256)),
                              entries.data());
        for (int i = 0; i < 256; ++i)
            out.rgb[i] = static_cast<std::uint32_t>(entries[i].peRed << 16 | entries[i].peGreen << 8 | entries[i].peBlue);
        return;
    }
    for (int i = 0; i < 256; ++i) {
        const BYTE* quad = colourTable + 4 * i;  // blue, green, red, 0
        out.rgb[i] = static_cast<std::uint32_t>(quad[2] << 16 | quad[1] << 8 | quad[0]);
    }
}

}  // namespace

bool ShownColours(ShownPalette& out) {
    if (!g_flicLoaded || g_player.HiColour()) return false;
    // Playing (paused too): the live frame buffer; afterwards the block kept on screen.
    if (g_player.Attached()) {
        ColoursOf(g_player.lpColors, out);
        return true;
    }
    if (g_hFrameDib == 0) return false;
    auto* block = static_cast<const BYTE*>(GlobalLock(g_hFrameDib));
    if (block == nullptr) return false;
    ColoursOf(block + kDibHeaderSize, out);
    GlobalUnlock(g_hFrameDib);
    return true;
}

PaletteGrid GridIn(const RECT& area) {
    int width = area.right - area.left, height = area.bottom - area.top;
    PaletteGrid grid;
    grid.cell = std::max(std::min(width, height) / 16, 2);
    grid.left = area.left + (width - 16 * grid.cell) / 2;
    grid.top = area.top;
    return grid;
}

int GridIndexAt(const PaletteGrid& grid, int x, int y) {
    if (x < grid.left || y < grid.top) return -1;
    int column = (x - grid.left) / grid.cell, row = (y - grid.top) / grid.cell;
    return column < 16 && row < 16 ? row * 16 + column : -1;
}

void PaintPaletteGrid(HDC hdc, const RECT& area, const ShownPalette* palette) {
    RECT drawn{static_cast<std::int16_t>(area.left - kEdge), static_cast<std::int16_t>(area.top - kEdge),
               static_cast<std::int16_t>(area.right + kEdge), static_cast<std::int16_t>(area.bottom + kEdge)};
    int width = drawn.right - drawn.left, height = drawn.bottom - drawn.top;
    if (width <= 0 || height <= 0) return;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, kAreaColour);  // bottom-up
    if (palette != nullptr) {
        PaletteGrid grid = GridIn(area);
        for (int y = 0; y <= 16 * grid.cell; ++y) {
            int row = y + grid.top - drawn.top;
            if (row < 0 || row >= height) continue;
            for (int x = 0; x <= 16 * grid.cell; ++x) {
                int column = x + grid.left - drawn.left;
                if (column < 0 || column >= width) continue;
                bool line = x % grid.cell == 0 || y % grid.cell == 0 || x == 16 * grid.cell || y == 16 * grid.cell;
                std::uint32_t colour = line ? kLineColour : palette->rgb[(y / grid.cell) * 16 + x / grid.cell];
                pixels[static_cast<std::size_t>(height - 1 - row) * width + column] = colour;
            }
        }
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(hdc, drawn.left, drawn.top, width, height, 0, 0, 0, static_cast<UINT>(height), pixels.data(),
                      &info, DIB_RGB_COLORS);
}
