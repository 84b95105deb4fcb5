#include "shell/shell.h"
#include "shell/window_procs.h"

HMENU g_hSavedMenu = 0;
RECT g_normalRect{};

namespace {

constexpr LONG kFrameBits = 0x00CF0000;  // caption, system menu, sizing frame, min/max boxes
constexpr WPARAM kMoveByCaption = 0xF012;  // SC_MOVE with the caption hit-test code

}  // namespace

HMENU MainMenu(HWND hwnd) {
    HMENU menu = GetMenu(hwnd);
    return menu != 0 ? menu : g_hSavedMenu;
}

// Drags the window from anywhere in its client area; the normal rectangle follows the move.
void Drag(HWND hwnd) {
    SendMessage(hwnd, WM_SYSCOMMAND, kMoveByCaption, 0);
    RECT r;
    GetWindowRect(hwnd, &r);
    int width = g_normalRect.right - g_normalRect.left;
    int height = g_normalRect.bottom - g_normalRect.top;
    g_normalRect = RECT{r.left, r.top, static_cast<std::int16_t>(r.left + width),
                        static_cast<std::int16_t>(r.top + height)};
}

void ToggleCaption(HWND hwnd) {
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    if (g_showTitle == 1) {
        RECT client;
        GetClientRect(hwnd, &client);
        g_hSavedMenu = GetMenu(hwnd);
        SetWindowLong(hwnd, GWL_STYLE, (style ^ kFrameBits) | WS_BORDER);
        SetMenu(hwnd, 0);
        GetWindowRect(hwnd, &g_normalRect);
        MoveWindow(hwnd, g_normalRect.left, g_normalRect.top, client.right - client.left,
                   client.bottom - client.top, TRUE);
    } else {
        SetWindowLong(hwnd, GWL_STYLE, style | kFrameBits);
        if (g_hSavedMenu != 0) SetMenu(hwnd, g_hSavedMenu);
        MoveWindow(hwnd, g_normalRect.left, g_normalRect.top, g_normalRect.right - g_normalRect.left,
                   g_normalRect.bottom - g_normalRect.top, TRUE);
    }
    g_showTitle = static_cast<std::int16_t>(1 - g_showTitle);
}
