// A window on the real desktop that reports what it receives, one line per event, for the
// desktop test that drives it with xdotool (and for trying the backend by hand).
//   ready X Y W H CX CY       window rectangle and client size once shown
//   down / dblclk / moved ... / toggled ... / topmost ... / not-topmost ... / command ID /
//   about closed ID / closed
// Help / About opens the About box, Help / Info the help window.
#include <QWidget>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/qt_session.h"
#include "platform/win16.h"

namespace {

// Opens one window and prints what reaches it to standard output, so that a driving script can act
// and then read the outcome. The main function creates the window, pumps for half a second, prints
// the ready line and then runs the message loop. ProbeProc reports each event and carries it out,
// using the toggle functions and Say for the resulting geometry. The caption state, the saved
// rectangle and the saved menu are shared between one toggle and the next.
bool g_captionless = false;
// This rectangle and the menu below are filled when the caption goes and used when it returns, so
// they mean something only while g_captionless is true.
RECT g_normal{};
HMENU g_savedMenu = 0;

void Say(const char* what, HWND hwnd) {
    RECT r{}, c{};
    GetWindowRect(hwnd, &r);
    GetClientRect(hwnd, &c);
    std::printf("%s %d %d %d %d %d %d\n", what, r.left, r.top, r.right - r.left, r.bottom - r.top, c.right, c.bottom);
    // With PROBE_QT set to anything, even nothing, an indented line adds Qt's own idea of the
    // frame and the inner area for comparison.
    if (std::getenv("PROBE_QT") != nullptr) {
        QWidget* w = qtbackend::WidgetOf(hwnd);
        QRect f = w->frameGeometry(), g = w->geometry();
        std::printf("  qt frame %d %d %d %d inner %d %d %d %d\n", f.x(), f.y(), f.width(), f.height(), g.x(), g.y(),
                    g.width(), g.height());
    }
    // Output to a pipe is buffered in blocks, so without the flush a waiting script would not see
    // the line in time.
    std::fflush(stdout);
}

void ToggleCaption(HWND hwnd) {
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    if (!g_captionless) {
        // Measured before the frame and menu go, because the old client size becomes the new outer
        // size: a client area of 320 by 200 turns into a window of 320 by 200.
        RECT client{};
        GetClientRect(hwnd, &client);
        g_savedMenu = GetMenu(hwnd);
        SetWindowLong(hwnd, GWL_STYLE, (style ^ 0x00CF0000) | WS_BORDER);
        SetMenu(hwnd, 0);
        GetWindowRect(hwnd, &g_normal);
        MoveWindow(hwnd, g_normal.left, g_normal.top, client.right, client.bottom, TRUE);
    } else {
        SetWindowLong(hwnd, GWL_STYLE, style | 0x00CF0000);
        SetMenu(hwnd, g_savedMenu);
        MoveWindow(hwnd, g_normal.left, g_normal.top, g_normal.right - g_normal.left, g_normal.bottom - g_normal.top, TRUE);
    }
    g_captionless = !g_captionless;
}

void ToggleTopmost(HWND hwnd) {
    static bool topmost = false;
    RECT r{};
    GetWindowRect(hwnd, &r);
    SetWindowPos(hwnd, topmost ? HWND_NOTOPMOST : HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_SHOWWINDOW);
    // Flipped before reporting, so that the word printed names the new state.
    topmost = !topmost;
    Say(topmost ? "topmost" : "not-topmost", hwnd);
}

BOOL AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        std::printf("about closed %u\n", wParam);
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

LRESULT ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            std::printf("down\n");
            // SendMessage returns only when the command has been handled, so the line after it
            // gives the rectangle as it is then.
            SendMessage(hwnd, WM_SYSCOMMAND, 0xF012, 0);
            Say("moved", hwnd);
            return 0;
        case WM_LBUTTONDBLCLK:
            std::printf("dblclk\n");
            ToggleCaption(hwnd);
            Say("toggled", hwnd);
            return 0;
        case WM_COMMAND:
            std::printf("command %u\n", wParam);
            // Flushed before acting, since the About box blocks here until it is closed.
            std::fflush(stdout);
            if (wParam == 40007) SendMessage(hwnd, WM_CLOSE, 0, 0);
            if (wParam == 40011) DialogBox(0, MAKEINTRESOURCE(103), hwnd, AboutProc);
            if (wParam == 40014) WinHelp(hwnd, "zoetrix.hlp", HELP_INDEX, 0);
            if (wParam == 40013) ToggleTopmost(hwnd);
            return 0;
        case WM_DESTROY:
            std::printf("closed\n");
            // Makes GetMessage in main return 0, which ends the loop, and the 0 passed here
            // becomes the exit code.
            PostQuitMessage(0);
            return 0;
        default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qtbackend::QtSession desktop(argc, argv);
    WNDCLASS wc{};
    // Without CS_DBLCLKS the window would get a second WM_LBUTTONDOWN in place of
    // WM_LBUTTONDBLCLK, and the caption could not be toggled.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = ProbeProc;
    wc.hIcon = LoadIcon(0, MAKEINTRESOURCE(102));
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A system colour is given as its index plus one, so that zero can still mean no brush.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCE(101);
    wc.lpszClassName = "ZoetrixProbe";
    RegisterClass(&wc);
    RECT r{0, 0, 320, 200};
    // TRUE allows for the menu bar that the class brings along, so that the client area comes out
    // at 320 by 200.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, TRUE);
    HWND hwnd = CreateWindow("ZoetrixProbe", "Zoetrix probe", WS_OVERLAPPEDWINDOW, 100, 100, r.right - r.left,
                             r.bottom - r.top, 0, 0, 0, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
    // Let the window manager map and frame it before reporting.
    for (DWORD until = GetTickCount() + 500; GetTickCount() < until;) {
        MSG msg;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    Say("ready", hwnd);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}
