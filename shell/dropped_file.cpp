#include <cstring>

#include "shell/shell.h"
#include "shell/window_procs.h"

std::int16_t g_flicLoaded = 0;
std::int16_t g_flicChosen = 0;

bool IsFlic(const char* path) {
    FlicPlayer probe;
    if (probe.Open(path) == 0) return false;
    probe.Close();
    return true;
}

namespace {

// What a folder listing says of `path`: -1 not listed, 1 a folder, 0 another entry.
int ListedAs(const char* path) {
    _finddata_t found{};
    std::intptr_t search = FileNameOf(path)[0] == '.' ? -1 : _findfirst(path, &found);
    if (search == -1) return -1;
    _findclose(search);
    return (found.attrib & _A_SUBDIR) != 0 ? 1 : 0;
}

// Why `path` is no file the player can open, in the words the command-line tool uses.
void WhyNotAFlic(const char* path, char* why) {
    HFILE file = _lopen(path, OF_READ);
    UINT got = 0;
    BYTE head[kFlicHeaderSize];
    if (file != HFILE_ERROR) {
        got = _lread(file, head, sizeof head);
        _lclose(file);
    }
    if (file == HFILE_ERROR || got == static_cast<UINT>(HFILE_ERROR)) {
        int listed = ListedAs(path);
        wsprintf(why, listed < 0 ? "%s: No such file" : listed > 0 ? "%s: a folder, not a Flic file" : "%s: unreadable", path);
    } else if (got < sizeof head) {
        wsprintf(why, "%s is not a Flic file: %d bytes, shorter than the 128-byte header", path, static_cast<int>(got));
    } else {
        wsprintf(why, "%s is not a Flic file: its magic is 0x%04X, not 0xAF11 (FLI) or 0xAF12 (FLC)", path,
                 head[4] | head[5] << 8);
    }
}

}  // namespace

void NotAFlic(HWND hwnd, const char* path) {
    // The first line as it always read, then which file and why.
    char text[2 * kPathSize + 128];
    char why[2 * kPathSize + 100];
    WhyNotAFlic(path, why);
    wsprintf(text, "Not a Flic file\n%s", why);
    MessageBox(hwnd, text, "** Error **", MB_ICONSTOP);
}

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
        NotAFlic(hwnd, path);
        return;
    }
    std::strcpy(g_flicPath, path);
    g_flicChosen = 1;
    PostMessage(hwnd, WM_COMMAND, IDM_RUN, 0);
}
