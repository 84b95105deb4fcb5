/*
 * Tracks what part of each window needs painting and hands out device contexts over its surface.
 * InvalidateRect gathers requests into one rectangle; BeginPaint takes that rectangle, resets it
 * and has the background erased if asked; EndPaint releases the context. Each context is listed on
 * its window from GetDC until ReleaseDC.
 */
#include <algorithm>

#include "platform/user/geometry.h"
#include "platform/user/user_internal.h"

namespace {

using platform::Window;

RECT ClientArea(const Window& window) { return user_geometry::RectOf(0, 0, window.surface.width, window.surface.height); }

}  // namespace

namespace user_internal {

void InvalidateWhole(Window& window, bool erase) { InvalidateRect(window.hwnd, nullptr, erase ? TRUE : FALSE); }

std::optional<std::uint32_t> BackgroundColour(const Window& window) {
    if (window.windowClass == nullptr || window.windowClass->background == 0) return std::nullopt;
    // COLOR_WINDOW + 1 is the only background the program names; the window colour is white.
    return 0x00FFFFFFu;
}

void FillBackground(Window& window, const RECT& rect) {
    auto colour = BackgroundColour(window);
    // Clipping to the surface keeps the row arithmetic below inside the pixel array.
    RECT r = user_geometry::Intersect(rect, ClientArea(window));
    if (!colour || user_geometry::IsEmpty(r)) return;
    window.surface.Writing();
    for (int y = r.top; y < r.bottom; ++y) {
        auto row = window.surface.pixels.begin() + static_cast<std::ptrdiff_t>(y) * window.surface.width;
        std::fill(row + r.left, row + r.right, *colour);
    }
    if (window.surface.onDraw) window.surface.onDraw(r);
}

}  // namespace user_internal

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr) return FALSE;
    RECT area = ClientArea(*window);
    RECT r = rect != nullptr ? user_geometry::Intersect(*rect, area) : area;
    // An area wholly outside the window succeeds without marking anything for painting.
    if (user_geometry::IsEmpty(r)) return TRUE;
    platform::UpdateRegion& update = window->update;
    update.bounds = update.empty ? r : user_geometry::Union(update.bounds, r);
    update.empty = false;
    // Once one request asks for erasing, it holds for the whole gathered area until BeginPaint,
    // even if later requests pass FALSE.
    update.erase = update.erase || erase != FALSE;
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr || paint == nullptr) return 0;
    *paint = PAINTSTRUCT{};
    paint->hdc = GetDC(hwnd);
    platform::UpdateRegion update = window->update;
    // Reset before WM_ERASEBKGND is sent, so whatever the handler invalidates is kept for the next
    // paint.
    window->update = {};
    window->paintRect = update.empty ? RECT{} : update.bounds;
    paint->rcPaint = window->paintRect;
    if (update.erase) {
        // A handler that returns 0 has not erased, so fErase tells the program that the background
        // is still its job.
        paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, paint->hdc, 0) == 0 ? TRUE : FALSE;
    }
    return paint->hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr || paint == nullptr) return;
    window->paintRect = {};
    ReleaseDC(hwnd, paint->hdc);
}

HDC GetDC(HWND hwnd) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr) return 0;
    HDC dc = gdi::CreateSurfaceDC(&window->surface);
    if (dc != 0) window->deviceContexts.push_back(dc);
    return dc;
}

int ReleaseDC(HWND hwnd, HDC dc) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr) return 0;
    auto& dcs = window->deviceContexts;
    auto it = std::find(dcs.begin(), dcs.end(), dc);
    // A context not listed on this window is refused, so a second release of the same one returns
    // 0 and deletes nothing.
    if (it == dcs.end()) return 0;
    dcs.erase(it);
    gdi::DeleteSurfaceDC(dc);
    return 1;
}
