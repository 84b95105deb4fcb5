#include <cstring>

#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

constexpr char kSection[] = "Recent";

// Most recent first; each entry a full path that fits a path buffer.
char g_recent[kRecentFiles][kPathSize];
int g_recentCount = 0;

void KeyName(char* key, int index) { wsprintf(key, "File%d", index + 1); }

// The full path of `path`, as the file stays named when the program starts elsewhere; false
// when it does not fit a path buffer.
bool FullPath(const char* path, char* full) {
    if (path[0] == '/') {
        if (std::strlen(path) >= static_cast<std::size_t>(kPathSize)) return false;
        std::strcpy(full, path);
        return true;
    }
    char dir[kPathSize];
    if (_getcwd(dir, sizeof dir) == nullptr) return false;
    const char* rest = std::strncmp(path, "./", 2) == 0 ? path + 2 : path;
    if (std::strlen(dir) + 1 + std::strlen(rest) >= static_cast<std::size_t>(kPathSize)) return false;
    std::strcpy(full, dir);
    if (std::strcmp(dir, "/") != 0) std::strcat(full, "/");
    std::strcat(full, rest);
    return true;
}

int IndexOf(const char* path) {
    for (int i = 0; i < g_recentCount; ++i) {
        if (std::strcmp(g_recent[i], path) == 0) return i;
    }
    return -1;
}

void Save() {
    if (g_iniPath[0] == '\0') return;
    char key[16];
    BeginProfileBatch(g_iniPath);
    for (int i = 0; i < kRecentFiles; ++i) {
        KeyName(key, i);
        WritePrivateProfileString(kSection, key, i < g_recentCount ? g_recent[i] : nullptr, g_iniPath);
    }
    EndProfileBatch(g_iniPath);
}

// Whether the file can still be opened; one that cannot would only be refused.
bool Exists(const char* path) {
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) return false;
    _lclose(file);
    return true;
}

// The File menu's popup of recent files: the only popup inside File.
HMENU RecentPopup(HWND hwnd) {
    HMENU bar = GetMenu(hwnd) != 0 ? GetMenu(hwnd) : g_hSavedMenu;
    HMENU file = GetSubMenu(bar, 0);
    for (int i = 0, n = GetMenuItemCount(file); i < n; ++i) {
        if (HMENU popup = GetSubMenu(file, i)) return popup;
    }
    return 0;
}

// Lists the files that are still there, as "&1 name" ... ("&&" for a name's own '&'); the
// ones gone are forgotten.
void FillRecentMenu(HMENU popup) {
    while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
    int kept = 0;
    for (int i = 0; i < g_recentCount; ++i) {
        if (!Exists(g_recent[i])) continue;
        if (kept != i) std::strcpy(g_recent[kept], g_recent[i]);
        ++kept;
    }
    g_recentCount = kept;
    for (int i = 0; i < g_recentCount; ++i) {
        char text[2 * kPathSize + 8];
        int at = wsprintf(text, "&%d ", i + 1);
        for (const char* c = g_recent[i]; *c != '\0'; ++c) {
            if (*c == '&') text[at++] = '&';
            // A tab would start the shortcut column, other control characters show as junk.
            text[at++] = static_cast<unsigned char>(*c) < 0x20 ? '?' : *c;
        }
        text[at] = '\0';
        AppendMenu(popup, MF_STRING, IDM_RECENTFILE + static_cast<UINT>(i), text);
    }
    if (g_recentCount == 0) AppendMenu(popup, MF_STRING | MF_GRAYED, IDM_RECENTFILE, "(none)");
}

}  // namespace

void LoadRecentFiles() {
    g_recentCount = 0;
    if (g_iniPath[0] == '\0') return;
    for (int i = 0; i < kRecentFiles; ++i) {
        char key[16];
        // One byte more than a path buffer tells a name that fits from one cut short.
        char path[kPathSize + 1];
        KeyName(key, i);
        int length = GetPrivateProfileString(kSection, key, "", path, sizeof path, g_iniPath);
        if (length == 0 || length >= kPathSize || IndexOf(path) >= 0) continue;
        std::strcpy(g_recent[g_recentCount++], path);
    }
}

void RememberRecentFile(const char* path) {
    char full[kPathSize];
    if (!FullPath(path, full)) return;
    int at = IndexOf(full);
    if (at == 0) return;
    // Everything before its old place (or the whole list, the last one dropping off) moves down.
    int last = at > 0 ? at : (g_recentCount < kRecentFiles ? g_recentCount++ : kRecentFiles - 1);
    for (int i = last; i > 0; --i) std::strcpy(g_recent[i], g_recent[i - 1]);
    std::strcpy(g_recent[0], full);
    Save();
}

void RecentMenuOpening(HWND hwnd, HMENU popup) {
    HMENU recent = RecentPopup(hwnd);
    if (recent == 0) return;
    // Filled when File opens too, so that the submenu has its items before it can be shown.
    if (popup == recent || popup == GetSubMenu(GetMenu(hwnd), 0)) FillRecentMenu(recent);
}

void PlayRecentFile(HWND hwnd, int index) {
    if (index < 0 || index >= g_recentCount) return;
    char path[kPathSize];
    std::strcpy(path, g_recent[index]);
    PlayFileNext(hwnd, path, true);
}
