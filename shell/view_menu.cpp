// The View menu and its settings: Fit or Integer Fit, the window's size as a multiple of the
// picture (in full screen the picture's), Correct Aspect.
#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

// The modes as the settings file keeps them; what the command line changes for one run alone
// is not among them until a View command is used.
struct KeptView {
    std::int16_t integer = 0;
    std::int16_t aspect = 0;
    std::int16_t windowHalves = 0;
};
KeptView g_kept{};
bool g_viewChosen = false;

int HalvesOf(WPARAM id) {
    switch (id) {
        case IDM_WINDOW_HALF: return 1;
        case IDM_WINDOW_1X: return 2;
        case IDM_WINDOW_2X: return 4;
        default: return 6;  // IDM_WINDOW_3X
    }
}

bool FullScreenNow(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP) != 0; }

// The animation on show or last shown, if any.
bool HavePicture() { return g_flicLoaded && g_player.flicWidth > 0 && g_player.flicHeight > 0; }

void SizeToPicture(HWND hwnd) {
    if (!HavePicture() || g_windowHalves == 0) return;
    SizeWindowToPicture(hwnd, g_player.flicWidth, g_player.flicHeight, ShownAspect(g_player.header), g_windowHalves);
}

void Check(HMENU menu, WPARAM id, bool on) { CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }

}  // namespace

void ViewChosen() {
    g_kept = {g_integerFit, g_correctAspect, g_windowHalves};
    g_viewChosen = true;
}

void LoadViewSettings() {
    g_viewChosen = false;
    SetWindowScale(0);
    if (g_iniPath[0] == '\0') return;
    HFILE file = _lopen(g_iniPath, OF_READ);
    if (file == HFILE_ERROR) {
        // A first start: the window takes each file's own size.
        SetWindowScale(2);
        ViewChosen();
        return;
    }
    _lclose(file);
    int integer = static_cast<int>(GetPrivateProfileInt("View", "Integer", 0, g_iniPath));
    int aspect = static_cast<int>(GetPrivateProfileInt("View", "Aspect", 0, g_iniPath));
    int percent = static_cast<int>(GetPrivateProfileInt("View", "WindowScale", 0, g_iniPath));
    g_integerFit = integer == 1 ? 1 : 0;
    g_correctAspect = aspect == 1 ? 1 : 0;
    // Only the sizes the menu offers; anything else leaves the window as the user sized it.
    SetWindowScale(percent == 50 ? 1 : percent == 100 ? 2 : percent == 200 ? 4 : percent == 300 ? 6 : 0);
    g_kept = {g_integerFit, g_correctAspect, g_windowHalves};
}

void SaveViewSettings() {
    if (!g_viewChosen) return;
    // A resize since has ended the window size.
    if (g_windowHalves == 0) g_kept.windowHalves = 0;
    char text[16];
    wsprintf(text, "%d", static_cast<int>(g_kept.integer));
    WritePrivateProfileString("View", "Integer", text, g_iniPath);
    wsprintf(text, "%d", static_cast<int>(g_kept.aspect));
    WritePrivateProfileString("View", "Aspect", text, g_iniPath);
    wsprintf(text, "%d", g_kept.windowHalves * 50);
    WritePrivateProfileString("View", "WindowScale", text, g_iniPath);
}

void ShowViewChecks(HWND hwnd) {
    HMENU menu = MainMenu(hwnd);
    WindowScaleFollows(hwnd);
    Check(menu, IDM_FIT, g_integerFit == 0);
    Check(menu, IDM_INTEGERFIT, g_integerFit != 0);
    Check(menu, IDM_ASPECT, g_correctAspect != 0);
    int halves = FullScreenNow(hwnd) ? g_pictureHalves : g_windowHalves;
    for (WPARAM id = IDM_WINDOW_HALF; id <= IDM_WINDOW_3X; ++id) Check(menu, id, halves == HalvesOf(id));
}

LRESULT ViewCommand(HWND hwnd, WPARAM id) {
    switch (id) {
        case IDM_FIT: g_integerFit = 0; break;
        case IDM_INTEGERFIT: g_integerFit = static_cast<std::int16_t>(g_integerFit ? 0 : 1); break;
        case IDM_ASPECT:
            g_correctAspect = static_cast<std::int16_t>(g_correctAspect ? 0 : 1);
            // A window size in effect is a multiple of the picture as shown.
            if (!FullScreenNow(hwnd)) SizeToPicture(hwnd);
            break;
        default:
            if (FullScreenNow(hwnd)) {
                g_pictureHalves = static_cast<std::int16_t>(HalvesOf(id));
            } else {
                SetWindowScale(HalvesOf(id));
                SizeToPicture(hwnd);
            }
            break;
    }
    ViewChosen();
    ShowViewChecks(hwnd);
    // The picture takes its new place at the next look (playing) or paint (the retained frame).
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}
