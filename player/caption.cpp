#include <cstring>

#include "player/flic_player.h"

namespace {

const char* BaseName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '/') name = p + 1;
    return name;
}

}  // namespace

void SetPlayerCaption(HWND hwnd, const char* base, const char* path, int frame, int stops) {
    if (path == nullptr || path[0] == '\0') {
        SetWindowText(hwnd, base);
        return;
    }
    char text[1024];
    if (frame < 0) {
        wsprintf(text, "%s - %s", base, BaseName(path));
    } else {
        wsprintf(text, "%s - %s - %d/%d", base, BaseName(path), frame + 1, stops);
    }
    SetWindowText(hwnd, text);
}

void CaptionBase(char* caption) {
    if (char* dash = std::strstr(caption, " - ")) *dash = '\0';
}
