#include "shell/shell.h"
#include "shell/window_procs.h"

HMENU g_hSavedMenu = 0;
RECT g_normalRect{};
std::int16_t g_fullScreen = 0;

namespace {

constexpr LONG kFrameBits = 0x00CF0000;  // caption, system menu, sizing frame, min/max boxes
constexpr WPARAM kMoveByCaption = 0xF012;  // SC_MOVE with the caption hit-test code

// The window as it was before full screen.
struct Former {
    RECT rect;
    LONG style;
    HMENU menu;
    std::int16_t topMost;
};
Former g_former{};
// Maximised when the caption went: it comes back maximised.
bool g_zoomedWithCaption = false;

void CheckFullScreen(HWND hwnd) {
    CheckMenuItem(MainMenu(hwnd), IDM_FULLSCREEN, MF_BYCOMMAND | (g_fullScreen ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

HMENU MainMenu(HWND hwnd) {
    HMENU menu = GetMenu(hwnd);
    if (menu == 0) menu = g_hSavedMenu;
    return menu != 0 ? menu : g_former.menu;
}

void ToggleFullScreen(HWND hwnd) {
    if (g_fullScreen == 0) {
        GetWindowRect(hwnd, &g_former.rect);
        g_former.style = GetWindowLong(hwnd, GWL_STYLE);
        g_former.menu = GetMenu(hwnd);
        g_former.topMost = g_topMost;
        SetWindowLong(hwnd, GWL_STYLE, (g_former.style & ~(kFrameBits | WS_BORDER)) | WS_POPUP);
        if (g_former.menu != 0) SetMenu(hwnd, 0);
        g_fullScreen = 1;
        MoveWindow(hwnd, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
    } else {
        SetWindowLong(hwnd, GWL_STYLE, g_former.style);
        if (g_former.menu != 0) SetMenu(hwnd, g_former.menu);
        g_fullScreen = 0;
        // Top Most changed while the screen was covered is given back too.
        if (g_topMost != g_former.topMost) SendMessage(hwnd, WM_COMMAND, IDM_TOPMOST, 0);
        MoveWindow(hwnd, g_former.rect.left, g_former.rect.top, g_former.rect.right - g_former.rect.left,
                   g_former.rect.bottom - g_former.rect.top, TRUE);
    }
    CheckFullScreen(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Drags the window from anywhere in its client area; the normal rectangle follows the move.
void Drag(HWND hwnd) {
    if (g_fullScreen) return;  // the screen is the window's place
    SendMessage(hwnd, WM_SYSCOMMAND, kMoveByCaption, 0);
    RECT r;
    GetWindowRect(hwnd, &r);
    int width = g_normalRect.right - g_normalRect.left;
    int height = g_normalRect.bottom - g_normalRect.top;
    g_normalRect = RECT{r.left, r.top, static_cast<std::int16_t>(r.left + width),
                        static_cast<std::int16_t>(r.top + height)};
}

void ToggleCaption(HWND hwnd) {
    if (g_fullScreen) {
        ToggleFullScreen(hwnd);
        return;
    }
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    if (g_showTitle == 1) {
        RECT client;
        GetClientRect(hwnd, &client);
        g_hSavedMenu = GetMenu(hwnd);
        g_zoomedWithCaption = IsZoomed(hwnd) != FALSE;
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
        if (g_zoomedWithCaption) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        g_zoomedWithCaption = false;
    }
    g_showTitle = static_cast<std::int16_t>(1 - g_showTitle);
}
