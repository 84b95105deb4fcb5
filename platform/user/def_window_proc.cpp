/*
 * Gives the default answer to messages a window procedure passes on: WM_CLOSE destroys the window,
 * system commands start a move or send WM_CLOSE, and the background is filled.
 */
#include "platform/user/geometry.h"
#include "platform/user/user_internal.h"

namespace {

LRESULT SystemCommand(HWND hwnd, WPARAM command) {
    // The low four bits are not part of the command: 0xF012 is masked to 0xF010, SC_MOVE.
    switch (command & 0xFFF0) {
        case SC_MOVE:
            if (user_internal::AcceptsInput(hwnd)) platform::CurrentBackend().RunSystemMove(hwnd);
            return 0;
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        default: return 0;
    }
}

LRESULT EraseBackground(HWND hwnd) {
    platform::Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr || !user_internal::BackgroundColour(*window)) return 0;
    RECT whole = user_geometry::RectOf(0, 0, window->surface.width, window->surface.height);
    user_internal::FillBackground(*window, user_geometry::IsEmpty(window->paintRect) ? whole : window->paintRect);
    return 1;
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_SYSCOMMAND: return SystemCommand(hwnd, wParam);
        case WM_ERASEBKGND: return EraseBackground(hwnd);
        // Even with nothing to draw the pair is needed, since in Windows' model BeginPaint clears
        // the pending update.
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(hwnd, &paint);
            EndPaint(hwnd, &paint);
            return 0;
        }
        default: return 0;
    }
}
