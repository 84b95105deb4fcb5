#include <cstring>

#include "shell/shell.h"
#include "shell/window_procs.h"

std::int16_t g_flicLoaded = 0;

bool IsFlic(const char* path) {
    FlicPlayer probe;
    if (probe.Open(path) == 0) return false;
    probe.Close();
    return true;
}

void NotAFlic(HWND hwnd) { MessageBox(hwnd, "Not a Flic file", "** Error **", MB_ICONSTOP); }

void FileDropped(HWND hwnd, HDROP drop) {
    char path[kPathSize];
    bool one = DragQueryFile(drop, 0xFFFF, nullptr, 0) >= 1;
    // A name that does not fit is refused: cut short, it would name another file.
    bool fits = one && DragQueryFile(drop, 0, nullptr, 0) < sizeof path;
    if (fits) DragQueryFile(drop, 0, path, sizeof path);
    DragFinish(drop);
    if (!fits) return;
    if (g_playing) {
        MessageBox(hwnd, "Must STOP Flic before loading", "** Error **", MB_ICONSTOP);
        return;
    }
    if (!IsFlic(path)) {
        NotAFlic(hwnd);
        return;
    }
    std::strcpy(g_flicPath, path);
    PostMessage(hwnd, WM_COMMAND, IDM_RUN, 0);
}
