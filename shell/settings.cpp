#include <cstring>

#include "shell/shell.h"

char g_iniPath[kPathSize] = "";

namespace {

constexpr int kUnset = -32768;  // read back as the 16-bit pattern 0x8000

std::int16_t ReadKey(const char* section, const char* key, int fallback) {
    return static_cast<std::int16_t>(GetPrivateProfileInt(section, key, fallback, g_iniPath));
}

void WriteKey(const char* section, const char* key, int value) {
    char text[16];
    wsprintf(text, "%d", value);
    WritePrivateProfileString(section, key, text, g_iniPath);
}

void BuildIniPath() {
    char dir[200];
    g_iniPath[0] = '\0';
    // Without a known folder there is no settings file: nothing is read or written.
    if (_getcwd(dir, sizeof dir) == nullptr) return;
    if (std::strlen(dir) + std::strlen("/zoetrix.ini") >= sizeof g_iniPath) return;
    std::strcpy(g_iniPath, dir);
    std::strcat(g_iniPath, "/zoetrix.ini");
}

}  // namespace

void LoadSettings(RECT* rect) {
    BuildIniPath();
    LoadRecentFiles();
    rect->left = ReadKey("Position", "X", kUnset);
    rect->top = ReadKey("Position", "Y", kUnset);
    rect->right = ReadKey("Position", "SizeX", kUnset);
    rect->bottom = ReadKey("Position", "SizeY", kUnset);
    g_topMost = ReadKey("Attributes", "Top", 0);
    g_showTitle = ReadKey("Attributes", "Title", 1);
    if (rect->left != kUnset) return;
    RECT window{0, 0, 320, 200};
    AdjustWindowRect(&window, WS_OVERLAPPEDWINDOW, TRUE);
    *rect = RECT{CW_USEDEFAULT, CW_USEDEFAULT, static_cast<std::int16_t>(window.right - window.left),
                 static_cast<std::int16_t>(window.bottom - window.top)};
}

void SaveSettings(HWND hwnd) {
    // A second instance never built the path, and so saves nothing.
    if (g_iniPath[0] == '\0') return;
    RECT rect;
    GetWindowRect(hwnd, &rect);
    int left = rect.left;
    int top = rect.top;
    // The size kept is always that of the captioned window around the same client area.
    if (g_showTitle == 0) AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, TRUE);
    WriteKey("Position", "X", left);
    WriteKey("Position", "Y", top);
    WriteKey("Position", "SizeX", rect.right - rect.left);
    WriteKey("Position", "SizeY", rect.bottom - rect.top);
    WriteKey("Attributes", "Title", g_showTitle);
    WriteKey("Attributes", "Top", g_topMost);
}
