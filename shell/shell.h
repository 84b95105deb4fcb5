// The program: start-up, the main window and its commands, the settings file, peer messages.
#pragma once

#include "platform/win16.h"
#include "player/flic_player.h"

// Menu commands (menu resource 101).
inline constexpr WPARAM IDM_OPEN = 40005;
inline constexpr WPARAM IDM_EXIT = 40007;
inline constexpr WPARAM IDM_RUN = 40008;
inline constexpr WPARAM IDM_PAUSE = 40009;
inline constexpr WPARAM IDM_STOP = 40010;
inline constexpr WPARAM IDM_ABOUT = 40011;
inline constexpr WPARAM IDM_TOOLS = 40012;
inline constexpr WPARAM IDM_TOPMOST = 40013;
inline constexpr WPARAM IDM_INFO = 40014;
inline constexpr WPARAM IDM_FULLSCREEN = 40201;  // Action > Full Screen, F11
// The sound of files that carry their own: Action > Mute (m), volume down (9) and up (0).
inline constexpr WPARAM IDM_MUTE = 40191;
inline constexpr WPARAM IDM_VOLUMEDOWN = 40192;
inline constexpr WPARAM IDM_VOLUMEUP = 40193;
inline constexpr WPARAM IDM_NEXTFILE = 40101;  // the next FLIC file of the current one's folder
inline constexpr WPARAM IDM_PREVFILE = 40102;
// File > Recent Files: IDM_RECENTFILE + 0 ... + kRecentFiles - 1, the most recent first.
inline constexpr WPARAM IDM_RECENTFILE = 40111;
inline constexpr int kRecentFiles = 8;
inline constexpr WPARAM IDM_EXPORTGIF = 40040;
inline constexpr WPARAM IDM_SAVEFRAME = 40041;  // File > Save Frame As PNG, Ctrl+S
inline constexpr WPARAM IDM_SAVEFRAMEDRAWN = 40042;  // the same at the window's size, Ctrl+Shift+S
inline constexpr WPARAM IDM_COPYFRAME = 40043;  // Edit > Copy Frame, Ctrl+C
// Finding one's way in the animation (Action menu).
inline constexpr WPARAM IDM_NEXTFRAME = 40171;
inline constexpr WPARAM IDM_PREVFRAME = 40172;
inline constexpr WPARAM IDM_FIRSTFRAME = 40173;
inline constexpr WPARAM IDM_LASTFRAME = 40174;
inline constexpr WPARAM IDM_FASTER = 40175;
inline constexpr WPARAM IDM_SLOWER = 40176;
inline constexpr WPARAM IDM_NORMALSPEED = 40177;
inline constexpr WPARAM IDM_PLAYONCE = 40178;
// Action > Speed: 1/8, 1/4, 1/2, 1, 2, 4 and 8 times the file's speed.
inline constexpr WPARAM IDM_RATE_1_8 = 40181;
inline constexpr WPARAM IDM_RATE_1 = 40184;
inline constexpr WPARAM IDM_RATE_8 = 40187;
inline constexpr WPARAM IDM_OSD = 40291;  // the on-screen display kept shown or not, `o`
inline constexpr WPARAM IDM_PROPERTIES = 40292;  // File > Properties, Alt+Enter

// The View menu: how the picture is fitted, the window's size and the pixel aspect.
inline constexpr WPARAM IDM_FIT = 40301;
inline constexpr WPARAM IDM_INTEGERFIT = 40302;  // switches between Integer Fit and Fit (key i)
inline constexpr WPARAM IDM_WINDOW_HALF = 40310;  // Window Size 0.5x
inline constexpr WPARAM IDM_WINDOW_1X = 40311;
inline constexpr WPARAM IDM_WINDOW_2X = 40312;
inline constexpr WPARAM IDM_WINDOW_3X = 40313;
inline constexpr WPARAM IDM_ASPECT = 40320;  // Correct Aspect

inline constexpr int IDR_MAINMENU = 101;
inline constexpr int IDI_ZOETRIX = 102;
inline constexpr int IDD_ABOUT = 103;
inline constexpr int IDR_ACCELERATORS = 104;
inline constexpr int IDD_EXPORTGIF = 105;  // the progress of an export
inline constexpr int IDD_PROPERTIES = 106;  // File > Properties, a modeless dialog

// Peer messages; each writes its reply through lParam and returns 0.
inline constexpr UINT WMU_IDENTIFY = WM_USER + 1;  // wParam: asker's window; lParam: 18-byte buffer
inline constexpr UINT WMU_GETPALETTE = WM_USER + 2;  // lParam: one WORD
inline constexpr UINT WMU_GETFRAMEDIB = WM_USER + 3;  // lParam: one WORD
inline constexpr UINT WMU_GETFRAMESIZE = WM_USER + 4;  // lParam: two WORDs
// The program's own media controls: show frame wParam (playing on if playing, else opening the
// file paused there).
inline constexpr UINT WMU_GOTOFRAME = WM_USER + 17;
// The sound's volume becomes wParam percent (0 ... 100).
inline constexpr UINT WMU_SETVOLUME = WM_USER + 18;

// The player's answer to an identification request: 17 characters and a terminating zero.
inline constexpr char kIdentifyText[] = "Zoetrix FLIC 1.01";
static_assert(sizeof kIdentifyText == 18);

inline constexpr int kPathSize = 256;

extern HINSTANCE g_hInstance;
extern HWND g_hwndMain;
extern std::int16_t g_showTitle;  // 1: caption, frame and menu shown
extern std::int16_t g_topMost;
extern char g_flicPath[kPathSize];  // the file Run plays
// 1 once g_flicPath has been found to open as a FLIC; 0 before and after it was refused, when
// nothing may be reported as loaded.
extern std::int16_t g_flicLoaded;
// 1 while g_flicPath is a file the user chose (command line, Open, a drop, Recent Files, a bus
// peer's OpenUri) and Run has not yet put it into Recent Files; files reached by browsing the
// folder never go there.
extern std::int16_t g_flicChosen;
extern HMENU g_hSavedMenu;  // the menu while the caption-less window has none
extern RECT g_normalRect;  // the captioned window's rectangle, to restore it
// 1 while the window covers the screen without frame or menu (F11); never saved.
extern std::int16_t g_fullScreen;
// The main window's menu, also while the caption-less or full-screen window has none shown: where the
// commands' check marks are set (CheckMenuItem).
HMENU MainMenu(HWND hwnd);
extern char g_iniPath[_MAX_PATH];  // empty until LoadSettings builds it
extern std::int16_t g_startMaximized;  // Maximized=1 under [Position]: the window opens maximised
extern std::int16_t g_muteChosen;  // 1 once the user switched Mute: it is saved then
extern std::int16_t g_playOnceChosen;  // 1 once the user switched Play Once: it is saved then
extern std::int16_t g_osdChosen;  // 1 once the user switched the on-screen display: saved then

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
BOOL InitApplication(HINSTANCE hInstance);
BOOL InitInstance(HINSTANCE hPrevInstance, HINSTANCE hInstance, int nCmdShow);

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK AboutDlgProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the open-file dialog; on OK copies the chosen path into name (kPathSize bytes).
void ChooseFlicFile(HWND hwnd, char* name);
// The record of a file dialog owned by `owner`: its size, the first of `filter`'s patterns
// chosen, the name in `file` (fileSize bytes), and everything else zero, for the caller to fill.
OPENFILENAME FileDialogRecord(HWND owner, LPCSTR filter, LPSTR file, DWORD fileSize);

// Orders file names as a file manager shows them: case aside, and digit runs by their values
// ("intro2" before "intro10"). <0, 0 or >0; 0 only for equal names.
int NaturalCompare(const char* a, const char* b);
// The FLIC file (by its header) after `current` in its folder (step 1), or before it (step -1),
// in NaturalCompare order, wrapping round at the ends. Only regular files named .fli .flc .flx
// .flh .flt or .cel (any case) are looked at, and only their headers are read; other files are
// passed over unopened. Its path
// goes into `found` (kPathSize bytes), in `current`'s folder as `current` names it. FALSE when
// the folder holds none.
BOOL FindFolderFlic(const char* current, int step, char* found);

// x, y, width and height for CreateWindow in left, top, right, bottom; sets g_topMost and
// g_showTitle.
void LoadSettings(RECT* rect);
void SaveSettings(HWND hwnd);
// The view modes under [View] (Integer=, Aspect=, WindowScale= in percent of the picture);
// without a settings file the window takes 1x of each file's picture. Written once a View
// command was used (or on a first start), so older files keep behaving as they did.
void LoadViewSettings();
void SaveViewSettings();
void ViewChosen();  // the modes now in effect are the user's: saved from now on
// The files played lately, kept under [Recent] as File1= ... File8=, most recent first.
void LoadRecentFiles();  // from g_iniPath (nothing without one)
// Puts `path` first (once), written to the settings at once; a name that does not fit a
// path buffer as a full path is not kept.
void RememberRecentFile(const char* path);

// Handles the four peer messages; the result for MainWndProc.
LRESULT PeerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
