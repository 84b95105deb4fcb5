#include <cstring>

#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

constexpr char kCaption[] = "Zoetrix";

void Run(HWND hwnd) {
    if (g_playing) {
        g_paused = 0;
        return;
    }
    if (!IsFlic(g_flicPath)) {
        // Refused with a word, and nothing of it, nor of an earlier file, reported as loaded.
        g_flicLoaded = 0;
        g_player.flicWidth = 0;
        g_player.flicHeight = 0;
        g_flicChosen = 0;
        SetPlayerCaption(hwnd, kCaption, nullptr, -1, 0);
        NotAFlic(hwnd, g_flicPath);
        return;
    }
    g_flicLoaded = 1;
    if (g_flicChosen) RememberRecentFile(g_flicPath);
    g_flicChosen = 0;
    g_playing = 1;
    g_stopRequest = 0;
    PlayFlic(hwnd, g_flicPath);
    g_playing = 0;
    g_paused = 0;  // a playback started paused may have ended without a resume
    PlaybackEnded(hwnd);
    PlayPendingFile(hwnd);
}

// Open while nothing plays: the file picked shows its first frame at once, and is the one Run
// plays. A pick that is refused keeps the file and the picture there were.
void OpenChosenFile(HWND hwnd) {
    g_flicChosen = 0;
    ChooseFlicFile(hwnd, g_flicPath);
    if (!g_flicChosen) return;
    RememberRecentFile(g_flicPath);
    g_flicChosen = 0;
    if (ShowStill(hwnd, g_flicPath)) SetPlayerCaption(hwnd, kCaption, g_flicPath, 0, FrameStops(g_player));
}

void About(HWND hwnd) {
    FARPROC proc = MakeProcInstance(reinterpret_cast<FARPROC>(AboutDlgProc), g_hInstance);
    DialogBox(g_hInstance, MAKEINTRESOURCE(IDD_ABOUT), hwnd, reinterpret_cast<DLGPROC>(proc));
    FreeProcInstance(proc);
}

// Copies a path into a buffer of kPathSize bytes, cut short rather than written past it.
void CopyPath(char* to, const char* from) {
    std::size_t length = std::strlen(from);
    if (length > kPathSize - 1) length = kPathSize - 1;
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// The folder the Open dialog starts in: the current file's, else the working folder.
void FileFolder(const char* path, char* folder) {
    const char* slash = g_flicLoaded ? std::strrchr(path, '/') : nullptr;
    if (slash != nullptr) {
        std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
        std::memcpy(folder, path, length);
        folder[length] = '\0';
    } else if (_getcwd(folder, kPathSize) == nullptr) {
        folder[0] = '\0';
    }
}

void ToggleTopMost(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    SetWindowPos(hwnd, g_topMost ? HWND_NOTOPMOST : HWND_TOPMOST, r.left, r.top, r.right - r.left,
                 r.bottom - r.top, SWP_SHOWWINDOW);
    g_topMost = static_cast<std::int16_t>(1 - g_topMost);
    CheckMenuItem(MainMenu(hwnd), IDM_TOPMOST, MF_BYCOMMAND | (g_topMost ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

LRESULT Command(HWND hwnd, WPARAM id) {
    switch (id) {
        case IDM_OPEN:
            if (g_playing) {
                MessageBox(hwnd, "Must STOP Flic before loading", "** Error **", MB_ICONSTOP);
                return 1;
            }
            OpenChosenFile(hwnd);
            return 0;
        case IDM_NEXTFILE: StepFolder(hwnd, 1); return 0;
        case IDM_PREVFILE: StepFolder(hwnd, -1); return 0;
        case IDM_EXPORTGIF: ExportGif(hwnd); return 0;
        case IDM_SAVEFRAME: SaveFrame(hwnd, false); return 0;
        case IDM_SAVEFRAMEDRAWN: SaveFrame(hwnd, true); return 0;
        case IDM_COPYFRAME: CopyFrame(hwnd); return 0;
        case IDM_EXIT: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        case IDM_RUN:
            if (g_playing) ShowOsdAWhile();
            Run(hwnd);
            return 0;
        case IDM_PAUSE:
            if (g_playing) {
                g_paused = static_cast<std::int16_t>(g_paused ? 0 : 1);
                ShowOsdAWhile();
            }
            return 0;
        case IDM_OSD: ToggleOsd(hwnd); return 0;
        case IDM_PROPERTIES: ToggleProperties(hwnd); return 0;
        case IDM_STOP:
            if (g_playing) {
                g_stopRequest = 1;
                g_paused = 0;
            }
            return 0;
        case IDM_ABOUT: About(hwnd); return 0;
        case IDM_TOPMOST: ToggleTopMost(hwnd); return 0;
        case IDM_FULLSCREEN: ToggleFullScreen(hwnd); return 0;
        case IDM_INFO: WinHelp(hwnd, "zoetrix.hlp", HELP_INDEX, 0); return 0;
        case IDM_NEXTFRAME:
        case IDM_PREVFRAME:
        case IDM_FIRSTFRAME:
        case IDM_LASTFRAME:
        case IDM_FASTER:
        case IDM_SLOWER:
        case IDM_NORMALSPEED:
        case IDM_PLAYONCE: return Navigate(hwnd, id);
        case IDM_MUTE:
        case IDM_VOLUMEDOWN:
        case IDM_VOLUMEUP: return SoundCommand(hwnd, id);
        case IDM_FIT:
        case IDM_INTEGERFIT:
        case IDM_WINDOW_HALF:
        case IDM_WINDOW_1X:
        case IDM_WINDOW_2X:
        case IDM_WINDOW_3X:
        case IDM_ASPECT: return ViewCommand(hwnd, id);
        default:
            if (id >= IDM_RATE_1_8 && id <= IDM_RATE_8) return Navigate(hwnd, id);
            if (id >= IDM_RECENTFILE && id < IDM_RECENTFILE + kRecentFiles) PlayRecentFile(hwnd, id - IDM_RECENTFILE);
            return 0;  // IDM_TOOLS and unknown ids do nothing
    }
}

BOOL CALLBACK AboutDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK || wParam == IDCANCEL) {
                EndDialog(hDlg, 1);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

void ChooseFlicFile(HWND hwnd, char* name) {
    static const char kFilter[] = "Flic Files (*.fl*)\0*.fl*\0";
    char file[kPathSize];
    char title[kPathSize] = "";
    char folder[kPathSize] = "";
    CopyPath(file, name);
    FileFolder(name, folder);
    OPENFILENAME ofn = FileDialogRecord(hwnd, kFilter, file, sizeof file);
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrInitialDir = folder;
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileName(&ofn)) return;
    // A pick that is no FLIC leaves the file chosen before in place, as a refused drop does.
    if (!IsFlic(file)) {
        NotAFlic(hwnd, file);
        return;
    }
    CopyPath(name, file);
    g_flicLoaded = 1;
    g_flicChosen = 1;
}
