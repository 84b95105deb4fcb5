/*
 * Keeps each window's rectangle, frame and client surface in step. The window rectangle is the
 * primary value; the client size is what remains once the backend's frame insets are taken off,
 * and Relayout resizes the surface to it. Whatever changes the rectangle, the style or the menu
 * therefore updates the Window record first, then calls Relayout, and only then tells the backend.
 * The query functions read the record and the surface.
 */
#include "platform/user/geometry.h"

#include "platform/user/menu_record.h"
#include "platform/user/user_internal.h"

namespace {

using platform::Window;
using platform::WindowChange;

// The program has now chosen a place, so the system no longer picks one, even if the rectangle
// turns out the same. normalRect follows only while the window isn't zoomed, which preserves the
// size to go back to.
void SetRect(Window& window, const RECT& rect) {
    window.placeBySystem = false;
    if (!window.zoomed) window.normalRect = rect;
    if (user_geometry::SameRect(window.rect, rect)) return;
    window.rect = rect;
    // Done before the backend is told, so that it finds a surface of the new client size.
    user_internal::Relayout(window);
    platform::CurrentBackend().WindowChanged(window, WindowChange::Geometry);
}

}  // namespace

namespace user_internal {

// Only the presence of a menu counts here, not its contents.
platform::FrameInsets InsetsOf(const Window& window) {
    return platform::CurrentBackend().Insets(window.style, window.menu != 0);
}

// A window 200 wide with insets of 4 left and right gets a client width of 192; a frame larger
// than the window gives 0, not a negative size.
void Relayout(Window& window) {
    platform::FrameInsets in = InsetsOf(window);
    int width = std::max(0, window.rect.right - window.rect.left - in.left - in.right);
    int height = std::max(0, window.rect.bottom - window.rect.top - in.top - in.bottom);
    // A pure move ends here, so the picture already drawn is kept and nothing is repainted.
    if (width == window.surface.width && height == window.surface.height) return;
    window.surface.Resize(width, height);
    if (auto colour = BackgroundColour(window)) std::fill(window.surface.pixels.begin(), window.surface.pixels.end(), *colour);
    // Windows with a dialog procedure are left out: their surface is resized and filled, but not
    // invalidated here.
    if (window.dialogProc == nullptr) InvalidateWhole(window, true);
}

}  // namespace user_internal

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr) return FALSE;
    SetRect(*window, user_geometry::RectOf(x, y, std::max(width, 0), std::max(height, 0)));
    if (repaint) user_internal::InvalidateWhole(*window, true);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr) return FALSE;
    // Only the two topmost values have an effect; any other insertAfter leaves the order alone.
    if ((flags & SWP_NOZORDER) == 0 && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        window->topmost = insertAfter == HWND_TOPMOST;
        platform::CurrentBackend().WindowChanged(*window, WindowChange::ZOrder);
    }
    RECT r = window->rect;
    // The move keeps the old size, and the resize below starts from the corner set here, so both
    // can apply in one call. A window at (10, 10)-(110, 60) moved to (20, 20) with size 50 by 30
    // ends at (20, 20)-(70, 50).
    if ((flags & SWP_NOMOVE) == 0) r = user_geometry::RectOf(x, y, r.right - r.left, r.bottom - r.top);
    if ((flags & SWP_NOSIZE) == 0) r = user_geometry::RectOf(r.left, r.top, std::max(cx, 0), std::max(cy, 0));
    // With both flags set SetRect is skipped, so placeBySystem stays as it was.
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) SetRect(*window, r);
    // Showing comes after the geometry, so the window appears at its new place.
    if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(hwnd, SW_SHOW);
    if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

// For an unknown window the caller's rectangle is left untouched.
void GetWindowRect(HWND hwnd, RECT* rect) {
    const Window* window = platform::FindWindow(hwnd);
    if (window != nullptr && rect != nullptr) *rect = window->rect;
}

void GetClientRect(HWND hwnd, RECT* rect) {
    const Window* window = platform::FindWindow(hwnd);
    if (window != nullptr && rect != nullptr)
        *rect = user_geometry::RectOf(0, 0, window->surface.width, window->surface.height);
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement) {
    const Window* window = platform::FindWindow(hwnd);
    if (window == nullptr || placement == nullptr) return FALSE;
    *placement = WINDOWPLACEMENT{sizeof(WINDOWPLACEMENT), 0, static_cast<UINT>(window->zoomed ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL),
                                 POINT{}, POINT{}, window->zoomed ? window->normalRect : window->rect};
    return TRUE;
}

void ClientToScreen(HWND hwnd, POINT* point) {
    const Window* window = platform::FindWindow(hwnd);
    if (window == nullptr || point == nullptr) return;
    platform::FrameInsets in = user_internal::InsetsOf(*window);
    point->x = user_geometry::Clamp16(window->rect.left + in.left + point->x);
    point->y = user_geometry::Clamp16(window->rect.top + in.top + point->y);
}

BOOL IsZoomed(HWND hwnd) {
    const Window* window = platform::FindWindow(hwnd);
    return window != nullptr && window->zoomed ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
    RECT screen = platform::CurrentBackend().ScreenRect();
    if (index == SM_CXSCREEN) return screen.right - screen.left;
    if (index == SM_CYSCREEN) return screen.bottom - screen.top;
    return 0;
}

BOOL SystemParametersInfo(UINT action, UINT, void* param, UINT) {
    if (action != SPI_GETWORKAREA || param == nullptr) return FALSE;
    *static_cast<RECT*>(param) = platform::CurrentBackend().WorkArea();
    return TRUE;
}

// Goes the opposite way to Relayout, from client area to whole window: (0, 0)-(320, 200) with
// insets of 4 left, 23 top, 4 right and 4 bottom becomes (-4, -23)-(324, 204).
void AdjustWindowRect(RECT* rect, DWORD style, BOOL hasMenu) {
    if (rect == nullptr) return;
    platform::FrameInsets in = platform::CurrentBackend().Insets(style, hasMenu != FALSE);
    *rect = {user_geometry::Clamp16(rect->left - in.left), user_geometry::Clamp16(rect->top - in.top),
             user_geometry::Clamp16(rect->right + in.right), user_geometry::Clamp16(rect->bottom + in.bottom)};
}

LONG GetWindowLong(HWND hwnd, int index) {
    const Window* window = platform::FindWindow(hwnd);
    return window != nullptr && index == GWL_STYLE ? static_cast<LONG>(window->style) : 0;
}

// The outer rectangle stays, but the new style may change the insets and so the client size. A
// return of 0 means either a refusal or a previous style of 0.
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr || index != GWL_STYLE) return 0;
    LONG previous = static_cast<LONG>(window->style);
    window->style = static_cast<DWORD>(value);
    user_internal::Relayout(*window);
    platform::CurrentBackend().WindowChanged(*window, WindowChange::Style);
    return previous;
}

HMENU GetMenu(HWND hwnd) {
    const Window* window = platform::FindWindow(hwnd);
    return window != nullptr ? window->menu : 0;
}

// A menu of 0 removes the current one; an unknown handle changes nothing. The field is set before
// Relayout because the insets depend on it.
BOOL SetMenu(HWND hwnd, HMENU menu) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr || (menu != 0 && platform::FindMenu(menu) == nullptr)) return FALSE;
    window->menu = menu;
    user_internal::Relayout(*window);
    platform::CurrentBackend().WindowChanged(*window, WindowChange::Menu);
    return TRUE;
}
