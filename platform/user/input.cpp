/*
 * Turns a backend's reports into window messages and updates of the Window record. User actions
 * pass AcceptsInput first; clicks, wheel turns, commands and close requests are then posted, while
 * an opening menu and an activation are sent at once. Exposure, geometry, zoom and palette news
 * skip that check, since a window below a modal one can still be uncovered, moved or recoloured.
 */
#include "platform/user/input.h"

#include <algorithm>

#include "platform/user/user_internal.h"

namespace platform::input {

void MenuCommand(HWND hwnd, WORD id) {
    if (user_internal::AcceptsInput(hwnd)) PostMessage(hwnd, WM_COMMAND, id, 0);
}

void MenuOpening(HWND hwnd, HMENU popup, int position) {
    if (user_internal::AcceptsInput(hwnd))
        SendMessage(hwnd, WM_INITMENUPOPUP, popup, MAKELPARAM(static_cast<WORD>(position), 0));
}

void ControlCommand(HWND dialog, WORD id) {
    if (user_internal::AcceptsInput(dialog)) PostMessage(dialog, WM_COMMAND, id, 0);
}

void ButtonDown(HWND hwnd, int x, int y, bool secondClick) {
    const Window* window = FindWindow(hwnd);
    if (window == nullptr || !user_internal::AcceptsInput(hwnd)) return;
    // For a class without CS_DBLCLKS the second click arrives as another WM_LBUTTONDOWN.
    bool doubleClick = secondClick && (window->windowClass->style & CS_DBLCLKS) != 0;
    PostMessage(hwnd, doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON,
                MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void ButtonUp(HWND hwnd, int x, int y) {
    if (user_internal::AcceptsInput(hwnd))
        PostMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

namespace {

// The casts keep the low 16 bits, so a negative coordinate survives: -1 travels as 0xFFFF and is
// -1 again when read as a signed word.
void PostAt(HWND hwnd, UINT message, WPARAM wParam, int x, int y) {
    if (user_internal::AcceptsInput(hwnd))
        PostMessage(hwnd, message, wParam, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

}  // namespace

void RightButtonDown(HWND hwnd, int x, int y) { PostAt(hwnd, WM_RBUTTONDOWN, 0, x, y); }
void RightButtonUp(HWND hwnd, int x, int y) { PostAt(hwnd, WM_RBUTTONUP, 0, x, y); }
void MiddleButtonDown(HWND hwnd, int x, int y) { PostAt(hwnd, WM_MBUTTONDOWN, 0, x, y); }

void SideButtonDown(HWND hwnd, bool forward, int x, int y) {
    PostAt(hwnd, WM_XBUTTONDOWN, forward ? XBUTTON2 : XBUTTON1, x, y);
}

void WheelTurned(HWND hwnd, int delta, int x, int y) {
    // A turn too large for the 16-bit word is held to its edge, the direction kept.
    int held = std::clamp(delta, -32768, 32767);
    if (held != 0) PostAt(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<std::int16_t>(held)), x, y);
}

void CloseRequested(HWND hwnd) {
    if (user_internal::AcceptsInput(hwnd)) PostMessage(hwnd, WM_CLOSE, 0, 0);
}

void Exposed(HWND hwnd, const RECT& clientRect) { InvalidateRect(hwnd, &clientRect, TRUE); }

// Unlike a move by the program, this doesn't call WindowChanged, as the news came from the
// backend. While zoomed, normalRect is left alone, so the maximised size can't replace it.
void GeometryChanged(HWND hwnd, const RECT& windowRect) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr) return;
    window->placeBySystem = false;
    window->rect = windowRect;
    if (!window->zoomed) window->normalRect = windowRect;
    user_internal::Relayout(*window);
}

void ZoomChanged(HWND hwnd, bool zoomed, const RECT* normal) {
    Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr) return;
    window->zoomed = zoomed;
    // If GeometryChanged ran before this, normalRect already holds the maximised rectangle;
    // `normal` puts the right one back.
    if (zoomed && normal != nullptr) window->normalRect = *normal;
}

void Activated(HWND hwnd) {
    if (CurrentBackend().PaletteDevice() && user_internal::AcceptsInput(hwnd))
        SendMessage(hwnd, WM_QUERYNEWPALETTE, 0, 0);
}

void PaletteRealized(HWND realizer, const PALETTEENTRY* systemPalette) {
    std::vector<HWND> windows = TopLevelWindows();
    // All surfaces get the new palette before the first message goes out, so a handler that looks
    // at another window finds it up to date too.
    for (HWND hwnd : windows) {
        Window* window = user_internal::FindMutable(hwnd);
        if (systemPalette != nullptr && window->surface.paletteDevice)
            std::copy(systemPalette, systemPalette + 256, window->surface.systemPalette.begin());
    }
    for (HWND hwnd : windows) SendMessage(hwnd, WM_PALETTECHANGED, realizer, 0);
}

}  // namespace platform::input
