/*
 * Builds a window caption from a base text, a file name and an optional position, and cuts a
 * caption back to its base.
 */
#include <cstring>

#include "player/flic_player.h"

const char* FileNameOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void SetPlayerCaption(HWND hwnd, const char* base, const char* path, int frame, int stops) {
    if (path == nullptr || path[0] == '\0') {
        SetWindowText(hwnd, base);
        return;
    }
    // As large as the most wsprintf writes, so a long path is cut.
    char text[1024];
    if (frame < 0) {
        wsprintf(text, "%s - %s", base, FileNameOf(path));
    } else {
        // Frames count from 0, so frame 0 of 12 shows as 1/12.
        wsprintf(text, "%s - %s - %d/%d", base, FileNameOf(path), frame + 1, stops);
    }
    SetWindowText(hwnd, text);
}

void CaptionBase(char* caption) {
    if (char* dash = std::strstr(caption, " - ")) *dash = '\0';
}
