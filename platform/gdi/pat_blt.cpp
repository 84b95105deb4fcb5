// PatBlt with the two raster operations that need no brush: the window's bands in black.
#include <algorithm>

#include "platform/gdi/gdi_internal.h"

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    gdi_internal::DeviceContext* context = gdi_internal::FindDC(dc);
    if (context == nullptr || context->surface == nullptr) return FALSE;
    if (rop != BLACKNESS && rop != WHITENESS) return FALSE;
    gdi::DeviceSurface& surface = *context->surface;
    // Each edge is clipped on its own: on a surface 100 wide, x = -5 with width 20 gives left 0
    // and right 15. A negative width counts as 0 and so leaves nothing to fill.
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = std::min(x + std::max(width, 0), surface.width);
    int bottom = std::min(y + std::max(height, 0), surface.height);
    // Nothing visible still counts as success, and neither beforeDraw nor onDraw is called for it.
    if (left >= right || top >= bottom) return TRUE;
    std::uint32_t colour = rop == BLACKNESS ? 0x000000u : 0xFFFFFFu;
    surface.Writing();
    for (int r = top; r < bottom; ++r) {
        auto row = surface.pixels.begin() + static_cast<std::ptrdiff_t>(r) * surface.width;
        std::fill(row + left, row + right, colour);
    }
    if (surface.onDraw) {
        surface.onDraw(RECT{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)});
    }
    return TRUE;
}
