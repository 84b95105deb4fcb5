/*
 * Starts the player: gets a window class, creates the main window, reads the command line and runs
 * the message loop. Start-up actions are posted to the window rather than called, so they run only
 * once the loop turns, after all the start-up globals are set.
 */
#include <cstring>

#include "shell/shell.h"
#include "shell/start_options.h"

HINSTANCE g_hInstance = 0;
HWND g_hwndMain = 0;
std::int16_t g_showTitle = 1;
std::int16_t g_topMost = 0;
char g_flicPath[kPathSize] = "";

namespace {

// The file name runs to the first blank; the option letters sit at fixed places after it.
void ParseCommandLine(const char* line) {
    // For "clown.fli MT", p stops at the blank, index 9, with M looked for at 10 and T at 11. "-"
    // can hold M's place, as in "clown.fli -T". A name cut short leaves no blank at p, so its
    // letters are not read.
    std::size_t length = std::strlen(line);
    if (length <= 2) {
        std::strcpy(g_flicPath, "clown.fli");
        return;
    }
    std::size_t p = 0;
    // A name longer than the buffer is cut short rather than written past it.
    while (p < length && line[p] != ' ' && p + 1 < sizeof g_flicPath) {
        g_flicPath[p] = line[p];
        ++p;
    }
    g_flicPath[p] = '\0';
    if (p >= length || line[p] != ' ') return;
    if (line[p + 1] == 'M') g_showTitle = 0;
    if (p + 2 < length && line[p + 2] == 'T') g_topMost = 1;
}

}  // namespace

BOOL InitApplication(HINSTANCE hInstance) {
    WNDCLASS wc{};
    // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, which toggles the caption.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = MainWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, MAKEINTRESOURCE(IDI_ZOETRIX));
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCE(IDR_MAINMENU);
    wc.lpszClassName = "Zoetrix";
    return RegisterClass(&wc) != 0;
}

BOOL InitInstance(HINSTANCE hPrevInstance, HINSTANCE hInstance, int nCmdShow) {
    g_hInstance = hInstance;
    // Holds left, top, width and height, as CreateWindow takes them, so right and bottom are not
    // coordinates.
    RECT place;
    if (hPrevInstance != 0) {
        RECT window{0, 0, 320, 200};
        AdjustWindowRect(&window, WS_OVERLAPPEDWINDOW, TRUE);
        place = RECT{CW_USEDEFAULT, CW_USEDEFAULT, static_cast<std::int16_t>(window.right - window.left),
                     static_cast<std::int16_t>(window.bottom - window.top)};
    } else {
        LoadSettings(&place);
    }
    HWND hwnd = CreateWindow("Zoetrix", "Zoetrix", WS_OVERLAPPEDWINDOW, place.left, place.top, place.right,
                             place.bottom, 0, 0, hInstance, nullptr);
    if (hwnd == 0) return FALSE;
    g_hwndMain = hwnd;
    g_hAccel = LoadAccelerators(hInstance, MAKEINTRESOURCE(IDR_ACCELERATORS));
    ShowWindow(hwnd, g_startMaximized && hPrevInstance == 0 ? SW_SHOWMAXIMIZED : nCmdShow);
    UpdateWindow(hwnd);
    return TRUE;
}

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
    // A later copy makes its windows of the class the first registered; when that class
    // cannot be had (the first copy's record is refused), it registers its own.
    WNDCLASS shared{};
    bool haveClass = hPrevInstance != 0 && GetClassInfo(hPrevInstance, "Zoetrix", &shared);
    if (!haveClass && !InitApplication(hInstance)) return 0;
    if (!InitInstance(hPrevInstance, hInstance, nCmdShow)) return 0;
    const char* line = lpCmdLine != nullptr ? lpCmdLine : "";
    ParseCommandLine(line);
    if (std::strlen(line) > 2) {
        g_flicChosen = 1;
        PostMessage(g_hwndMain, WM_COMMAND, IDM_RUN, 0);
    }
    // Run is already posted but not yet handled, so the pause and start frame set here are in
    // place when it is.
    ApplyStartOptions();
    if (g_topMost) {
        // The command toggles the state, so the flag is cleared first for it to end up set.
        g_topMost = 0;
        PostMessage(g_hwndMain, WM_COMMAND, IDM_TOPMOST, 0);
    }
    if (!g_showTitle) {
        // ToggleCaption removes the caption only when this is 1, and then sets it back to 0.
        g_showTitle = 1;
        PostMessage(g_hwndMain, WM_LBUTTONDBLCLK, 0, 0);
    }
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        // A key taken as an accelerator must not be dispatched as well, or the window would also
        // see the keystroke.
        if (TranslateAccelerator(g_hwndMain, g_hAccel, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
