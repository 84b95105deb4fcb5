#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"

char g_iniPath[_MAX_PATH] = "";
std::int16_t g_startMaximized = 0;

namespace {

constexpr int kUnset = -32768;  // read back as the 16-bit pattern 0x8000

// The key's number, or `fallback` when it is missing, not a number or outside lo ... hi: a
// value that does not fit is not wrapped into one that does.
std::int16_t ReadKey(const char* section, const char* key, int fallback, int lo, int hi) {
    char text[64];
    int length = GetPrivateProfileString(section, key, "", text, sizeof text, g_iniPath);
    if (length >= static_cast<int>(sizeof text) - 1) return static_cast<std::int16_t>(fallback);
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || value < lo || value > hi) return static_cast<std::int16_t>(fallback);
    return static_cast<std::int16_t>(value);
}

// The smallest client area a window from the settings gets, and the part of a window that
// must be on the work area: the top of it, caption included, so that it can be grabbed.
constexpr int kLeastClientWidth = 128;
constexpr int kLeastClientHeight = 64;
constexpr int kSeenWidth = 128;
constexpr int kSeenHeight = 96;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Sizes within the work area, at least a small usable one; the place moved so that the top
// of the window is on the work area. A size left to the system is taken as the least one.
void KeepOnWorkArea(RECT* place) {
    RECT work{};
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) return;
    int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    if (workWidth <= 0 || workHeight <= 0) return;
    RECT least{0, 0, kLeastClientWidth, kLeastClientHeight};
    AdjustWindowRect(&least, WS_OVERLAPPEDWINDOW, TRUE);
    int leastWidth = std::min(least.right - least.left, workWidth);
    int leastHeight = std::min(least.bottom - least.top, workHeight);
    if (place->right != kUnset) place->right = static_cast<std::int16_t>(Clamp(place->right, leastWidth, workWidth));
    if (place->bottom != kUnset)
        place->bottom = static_cast<std::int16_t>(Clamp(place->bottom, leastHeight, workHeight));
    int width = place->right != kUnset ? place->right : leastWidth;
    int height = place->bottom != kUnset ? place->bottom : leastHeight;
    int seenWidth = std::min(width, kSeenWidth), seenHeight = std::min(height, kSeenHeight);
    place->left = static_cast<std::int16_t>(Clamp(place->left, work.left - (width - seenWidth), work.right - seenWidth));
    place->top = static_cast<std::int16_t>(Clamp(place->top, work.top, work.bottom - seenHeight));
}

void WriteKey(const char* section, const char* key, int value) {
    char text[16];
    wsprintf(text, "%d", value);
    WritePrivateProfileString(section, key, text, g_iniPath);
}

void BuildIniPath() {
    char dir[_MAX_PATH];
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
    rect->left = ReadKey("Position", "X", kUnset, kUnset, 32767);
    rect->top = ReadKey("Position", "Y", kUnset, kUnset, 32767);
    rect->right = ReadKey("Position", "SizeX", kUnset, 1, 32767);
    rect->bottom = ReadKey("Position", "SizeY", kUnset, 1, 32767);
    g_topMost = ReadKey("Attributes", "Top", 0, 0, 1);
    g_showTitle = ReadKey("Attributes", "Title", 1, 0, 1);
    g_playOnce = ReadKey("Attributes", "Once", 0, 0, 1);
    g_startMaximized = ReadKey("Position", "Maximized", 0, 0, 1);
    g_muted = ReadKey("Attributes", "Mute", 0, 0, 1);
    LoadViewSettings();
    if (rect->left != kUnset) {
        KeepOnWorkArea(rect);
        return;
    }
    RECT window{0, 0, 320, 200};
    AdjustWindowRect(&window, WS_OVERLAPPEDWINDOW, TRUE);
    *rect = RECT{CW_USEDEFAULT, CW_USEDEFAULT, static_cast<std::int16_t>(window.right - window.left),
                 static_cast<std::int16_t>(window.bottom - window.top)};
}

void SaveSettings(HWND hwnd) {
    // A second instance never built the path, and so saves nothing.
    if (g_iniPath[0] == '\0') return;
    // A maximised window keeps the place and size it goes back to, and says it was maximised.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    bool maximised = IsZoomed(hwnd) && GetWindowPlacement(hwnd, &placement) &&
                     placement.rcNormalPosition.right > placement.rcNormalPosition.left;
    RECT rect;
    GetWindowRect(hwnd, &rect);
    if (maximised) rect = placement.rcNormalPosition;
    int left = rect.left;
    int top = rect.top;
    // The size kept is always that of the captioned window around the same client area.
    if (g_showTitle == 0) AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, TRUE);
    // All keys reach the file in one step: a kill leaves the old settings or the new ones.
    BeginProfileBatch(g_iniPath);
    WriteKey("Position", "X", left);
    WriteKey("Position", "Y", top);
    WriteKey("Position", "SizeX", rect.right - rect.left);
    WriteKey("Position", "SizeY", rect.bottom - rect.top);
    // Files from before the key get it only once a window is closed maximised.
    char was[8];
    if (maximised || GetPrivateProfileString("Position", "Maximized", "", was, sizeof was, g_iniPath) > 0)
        WriteKey("Position", "Maximized", maximised ? 1 : 0);
    WriteKey("Attributes", "Title", g_showTitle);
    WriteKey("Attributes", "Top", g_topMost);
    // Files from before Play Once keep their lines as they were until the user switches it.
    if (g_playOnceChosen) WriteKey("Attributes", "Once", g_playOnce);
    if (g_muteChosen) WriteKey("Attributes", "Mute", g_muted);
    SaveViewSettings();
    EndProfileBatch(g_iniPath);
}
