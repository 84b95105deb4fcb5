// The mouse beside dragging and the double-click: the wheel steps frames, a right click opens
// the menu bar's menus as a context menu (caption-less and full screen too), a middle click
// pauses, and the back and forward buttons go to the previous and next file.
#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

// What a smooth wheel turned short of a notch, carried to the next turn.
int g_wheelRest = 0;

int Coordinate(WORD word) { return static_cast<std::int16_t>(word); }

}  // namespace

void WheelTurned(HWND hwnd, WPARAM wParam) {
    g_wheelRest += static_cast<std::int16_t>(wParam);
    // Each notch is one step, as the Right (towards the user) and Left keys are.
    while (g_wheelRest <= -WHEEL_DELTA) {
        g_wheelRest += WHEEL_DELTA;
        PostMessage(hwnd, WM_COMMAND, IDM_NEXTFRAME, 0);
    }
    while (g_wheelRest >= WHEEL_DELTA) {
        g_wheelRest -= WHEEL_DELTA;
        PostMessage(hwnd, WM_COMMAND, IDM_PREVFRAME, 0);
    }
}

void ContextMenu(HWND hwnd, LPARAM lParam) {
    POINT at{static_cast<std::int16_t>(Coordinate(LOWORD(lParam))), static_cast<std::int16_t>(Coordinate(HIWORD(lParam)))};
    ClientToScreen(hwnd, &at);
    TrackPopupMenu(MainMenu(hwnd), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd, nullptr);
}

void SideButton(HWND hwnd, WPARAM which) {
    if (which == XBUTTON1) PostMessage(hwnd, WM_COMMAND, IDM_PREVFILE, 0);
    if (which == XBUTTON2) PostMessage(hwnd, WM_COMMAND, IDM_NEXTFILE, 0);
}
