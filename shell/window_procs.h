// The pieces of the main window procedure, one file each.
#pragma once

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
void ShowNavigationChecks(HWND hwnd);  // Play Once and the rate in effect, checked
LRESULT SoundCommand(HWND hwnd, WPARAM id);  // Mute, volume down and up
void SetVolume(HWND hwnd, int percent);  // clamped to 0 ... 100
void ShowSoundChecks(HWND hwnd);  // Mute, checked
void GoToFrame(HWND hwnd, std::int16_t frame);  // WMU_GOTOFRAME
LRESULT ViewCommand(HWND hwnd, WPARAM id);  // the View menu's commands
void ShowViewChecks(HWND hwnd);  // the modes in effect, checked
void WheelTurned(HWND hwnd, WPARAM wParam);  // WM_MOUSEWHEEL: a frame step a notch
void ContextMenu(HWND hwnd, LPARAM lParam);  // WM_RBUTTONUP: the menu bar's menus there
void SideButton(HWND hwnd, WPARAM which);  // WM_XBUTTONDOWN: the previous or next file
