#include <algorithm>
#include <array>
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace {

gdi::DibDrawObserver& Observer() {
    static auto* observer = new gdi::DibDrawObserver;
    return *observer;
}

std::uint32_t Rgb(BYTE r, BYTE g, BYTE b) { return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b; }

// The device colour of each of the 256 pixel values.
std::array<std::uint32_t, 256> ColourLookup(const gdi_internal::DeviceContext& dc,
                                            const BITMAPINFO* info, UINT colorUse) {
    std::array<std::uint32_t, 256> lut{};
    const auto* table = reinterpret_cast<const BYTE*>(info) + info->bmiHeader.biSize;
    if (colorUse == DIB_PAL_COLORS) {
        const auto* palette = gdi_internal::PaletteEntries(dc.palette);
        for (int i = 0; i < 256; ++i) {
            unsigned index = table[2 * i] | (table[2 * i + 1] << 8);
            if (palette != nullptr && index < palette->size()) {
                const PALETTEENTRY& e = (*palette)[index];
                lut[i] = Rgb(e.peRed, e.peGreen, e.peBlue);
            }
        }
    } else {
        for (int i = 0; i < 256; ++i) lut[i] = Rgb(table[4 * i + 2], table[4 * i + 1], table[4 * i]);
    }
    return lut;
}

// One source row through the lookup, eight pixels a step: the loads of a step are independent,
// and the restrict pointers let the compiler keep them apart from the stores.
void ConvertRow(const BYTE* __restrict src, std::uint32_t* __restrict out, int count,
                const std::uint32_t* __restrict lut) {
    int c = 0;
    for (; c + 8 <= count; c += 8) {
        for (int k = 0; k < 8; ++k) out[c + k] = lut[src[c + k]];
    }
    for (; c < count; ++c) out[c] = lut[src[c]];
}

// `rows` source rows upwards from `src` to device rows upwards from `out`, `count` pixels each.
// A scaled frame buffer repeats its rows: a row equal to the one before is copied from the
// device pixels already made, which costs far less than looking each pixel up again.
void ConvertRows(const BYTE* src, long srcStride, std::uint32_t* out, long outStride, int count,
                 int rows, const std::uint32_t* lut) {
    auto bytes = static_cast<std::size_t>(count);
    for (int k = 0; k < rows; ++k, src += srcStride, out -= outStride) {
        if (k > 0 && std::memcmp(src, src - srcStride, bytes) == 0) {
            std::memcpy(out, out + outStride, bytes * sizeof *out);
        } else {
            ConvertRow(src, out, count, lut);
        }
    }
}

// The nearest of six levels 0, 51, ... 255 per channel: a palette device shows 32-bit pixels
// through this fixed 216-colour cube.
std::uint32_t CubeColour(std::uint32_t rgb) {
    auto level = [](std::uint32_t c) { return (c + 25) / 51 * 51; };
    return level((rgb >> 16) & 0xFF) << 16 | level((rgb >> 8) & 0xFF) << 8 | level(rgb & 0xFF);
}

// 32-bit rows (blue, green, red, 0: the surface's own order).
void CopyRows(const BYTE* src, long srcStride, std::uint32_t* out, long outStride, int count, int rows,
              bool cube) {
    for (int k = 0; k < rows; ++k, src += srcStride, out -= outStride) {
        if (!cube) {
            // The decoders leave the top byte 0: the row is the device's as it stands.
            std::memcpy(out, src, static_cast<std::size_t>(count) * sizeof *out);
            continue;
        }
        for (int c = 0; c < count; ++c) {
            std::uint32_t v;
            std::memcpy(&v, src + 4 * c, sizeof v);
            out[c] = CubeColour(v);
        }
    }
}

struct Span {
    int first, last;  // inclusive; empty when first > last
};

Span Intersect(Span a, Span b) { return {std::max(a.first, b.first), std::min(a.last, b.last)}; }

int Draw(const gdi_internal::DeviceContext& dc, int xDest, int yDest, int width, int height, int xSrc,
         int ySrc, UINT startScan, UINT numScans, const BYTE* bits, const BITMAPINFO* info,
         UINT colorUse) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    bool wide = h.biBitCount == 32;
    if (width <= 0 || height <= 0 || (h.biBitCount != 8 && !wide) || h.biWidth <= 0 || h.biHeight <= 0) return 0;
    gdi::DeviceSurface& surface = *dc.surface;
    const long stride = wide ? 4L * h.biWidth : (static_cast<long>(h.biWidth) + 3) & ~3L;

    // Source rows counted from the bottom; dest row yDest + k shows source row ySrc + height-1-k.
    Span rows = Intersect({ySrc, ySrc + height - 1},
                          {static_cast<int>(startScan), static_cast<int>(startScan + numScans) - 1});
    rows = Intersect(rows, {0, static_cast<int>(h.biHeight) - 1});
    Span cols = Intersect({xSrc, xSrc + width - 1}, {0, static_cast<int>(h.biWidth) - 1});
    // Keep only what lands on the surface.
    int dx = xDest - xSrc;
    cols = Intersect(cols, {-dx, surface.width - 1 - dx});
    int top = ySrc + height - 1 + yDest;  // dest y of source row s is top - s
    rows = Intersect(rows, {top - (surface.height - 1), top});
    if (rows.first > rows.last || cols.first > cols.last) return 0;

    surface.Writing();
    const BYTE* lowest = bits + (rows.first - static_cast<long>(startScan)) * stride + cols.first * (wide ? 4 : 1);
    std::uint32_t* highest =
        surface.pixels.data() + static_cast<std::size_t>(top - rows.first) * surface.width;
    if (wide) {
        CopyRows(lowest, stride, highest + cols.first + dx, surface.width, cols.last - cols.first + 1,
                 rows.last - rows.first + 1, surface.paletteDevice);
    } else {
        auto lut = ColourLookup(dc, info, colorUse);
        ConvertRows(lowest, stride, highest + cols.first + dx, surface.width,
                    cols.last - cols.first + 1, rows.last - rows.first + 1, lut.data());
    }
    if (surface.onDraw) {
        RECT drawn{static_cast<std::int16_t>(cols.first + dx), static_cast<std::int16_t>(top - rows.last),
                   static_cast<std::int16_t>(cols.last + dx + 1),
                   static_cast<std::int16_t>(top - rows.first + 1)};
        surface.onDraw(drawn);
    }
    return rows.last - rows.first + 1;
}

}  // namespace

namespace gdi {

DibDrawObserver SetDibDrawObserver(DibDrawObserver observer) {
    DibDrawObserver previous = std::move(Observer());
    Observer() = std::move(observer);
    return previous;
}

}  // namespace gdi

int SetDIBitsToDevice(HDC dc, int xDest, int yDest, int width, int height, int xSrc, int ySrc,
                      UINT startScan, UINT numScans, const void* bits, const BITMAPINFO* info,
                      UINT colorUse) {
    auto* context = gdi_internal::FindDC(dc);
    int result = 0;
    if (context != nullptr && bits != nullptr && info != nullptr) {
        result = Draw(*context, xDest, yDest, width, height, xSrc, ySrc, startScan, numScans,
                      static_cast<const BYTE*>(bits), info, colorUse);
    }
    if (Observer()) {
        Observer()(gdi::DibDrawCall{dc, xDest, yDest, width, height, xSrc, ySrc, startScan, numScans,
                                    bits, info, colorUse, result});
    }
    return result;
}
