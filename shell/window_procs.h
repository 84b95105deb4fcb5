// The pieces of the main window procedure, one file each.
#pragma once

#include <array>
#include <string>

#include "shell/shell.h"

LRESULT Command(HWND hwnd, WPARAM id);  // WM_COMMAND; 1 when Open is refused
void Drag(HWND hwnd);  // WM_LBUTTONDOWN
void ToggleCaption(HWND hwnd);  // WM_LBUTTONDBLCLK; in full screen it leaves full screen
// Covers the screen without frame or menu, or gives back the exact former window: its place,
// size, caption mode, menu and Top Most state.
void ToggleFullScreen(HWND hwnd);
void FileDropped(HWND hwnd, HDROP drop);  // WM_DROPFILES: plays the first file dropped
void PlaybackEnded(HWND hwnd);  // after PlayFlic: posts the close asked for during playback
// Stops what plays, if anything, and then plays `path` (of at most kPathSize bytes). `chosen`:
// the user picked it (it goes into Recent Files), rather than reached it by browsing.
void PlayFileNext(HWND hwnd, const char* path, bool chosen);
void PlayPendingFile(HWND hwnd);  // after PlayFlic: starts the file PlayFileNext chose
// Next File (step 1) and Previous File (-1): the neighbouring FLIC file of the folder.
void StepFolder(HWND hwnd, int step);
void RecentMenuOpening(HWND hwnd, HMENU popup);  // WM_INITMENUPOPUP: lists the recent files
void PlayRecentFile(HWND hwnd, int index);  // an item of Recent Files, as Next File plays it
// Whether the file opens as a FLIC, tried on a player of its own so that the one on show keeps
// its picture and sizes.
bool IsFlic(const char* path);
// The "Not a Flic file" box, naming the file and why it is none.
void NotAFlic(HWND hwnd, const char* path);
// File > Export as: asks for a file name, then writes one pass of the animation at the window's
// width as an animated GIF, or a lossless animated WebP for a name ending in .webp, with a
// progress dialog that can cancel it.
void ExportGif(HWND hwnd);
// "NAME" + ending (".gif", "-7.png") for the animation at `flic`, in its folder: the folder into
// `folder`, the name into `file`, both kPathSize bytes. A relative path counts from the current
// folder.
void ExportName(const char* flic, const char* ending, char* folder, char* file);
// File > Save Frame As PNG: the frame shown, at the animation's own size or (drawnSize) at the
// size the window draws it, into a PNG file the save dialog names.
void SaveFrame(HWND hwnd, bool drawnSize);
// Edit > Copy Frame: the frame shown, at the animation's own size, on the clipboard.
void CopyFrame(HWND hwnd);
LRESULT Navigate(HWND hwnd, WPARAM id);  // the step, speed and Play Once commands
void ShowNavigationChecks(HWND hwnd);  // Play Once, the rate in effect and the display, checked
void ToggleOsd(HWND hwnd);  // IDM_OSD
LRESULT SoundCommand(HWND hwnd, WPARAM id);  // Mute, volume down and up
void SetVolume(HWND hwnd, int percent);  // clamped to 0 ... 100
void ShowSoundChecks(HWND hwnd);  // Mute, checked
void GoToFrame(HWND hwnd, std::int16_t frame);  // WMU_GOTOFRAME
// The seek bar's share of the mouse: a press on the shown bar (true: taken, no window drag or
// caption toggle follows), the release, WM_MOUSEMOVE and WM_MOUSELEAVE.
bool SeekBarPressed(LPARAM lParam);
void SeekBarReleased();
void PointerMoved(WPARAM wParam, LPARAM lParam);
void PointerLeft();
LRESULT ViewCommand(HWND hwnd, WPARAM id);  // the View menu's commands
void ShowViewChecks(HWND hwnd);  // the modes in effect, checked
void WheelTurned(HWND hwnd, WPARAM wParam);  // WM_MOUSEWHEEL: a frame step a notch
void ContextMenu(HWND hwnd, LPARAM lParam);  // WM_RBUTTONUP: the menu bar's menus there
void SideButton(HWND hwnd, WPARAM which);  // WM_XBUTTONDOWN: the previous or next file

// File > Properties (IDM_PROPERTIES): opens its modeless window, or closes the one that is up.
void ToggleProperties(HWND hwnd);
HWND PropertiesWindow();  // 0 while none is up
// Brings the window up to date with the file and the frame shown; nothing while none is up.
void FollowProperties();
// Its text for the file at `path`, as `player` opened it, and what SummariseFile found there;
// names and folders longer than `most` characters lose their middle (0: never).
std::string PropertiesText(const char* path, const FlicPlayer& player, const FileSummary& summary, std::size_t most);
std::string ShortenedName(const std::string& name, std::size_t most);
// The palette grid: the colours of the frame shown (0x00RRGGBB), false when it has none (no
// file, a hi-colour file); where the cells go in an area of the dialog, and which is under a point
// (-1: none); and its painting, without a palette the bare area.
struct ShownPalette {
    std::array<std::uint32_t, 256> rgb{};
    bool operator==(const ShownPalette&) const = default;
};
bool ShownColours(ShownPalette& out);
struct PaletteGrid {
    int left = 0, top = 0, cell = 0;  // cell (column c, row r) starts at left + c x cell, top + r x cell
};
PaletteGrid GridIn(const RECT& area);
int GridIndexAt(const PaletteGrid& grid, int x, int y);
void PaintPaletteGrid(HDC hdc, const RECT& area, const ShownPalette* palette);
