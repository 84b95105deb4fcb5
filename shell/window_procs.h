// The pieces of the main window procedure, one file each.
#pragma once

#include "shell/shell.h"

LRESULT Command(HWND hwnd, WPARAM id);  // WM_COMMAND; 1 when Open is refused
void Drag(HWND hwnd);  // WM_LBUTTONDOWN
void ToggleCaption(HWND hwnd);  // WM_LBUTTONDBLCLK
void FileDropped(HWND hwnd, HDROP drop);  // WM_DROPFILES: plays the first file dropped
void PlaybackEnded(HWND hwnd);
LRESULT Navigate(HWND hwnd, WPARAM id);  // the step, speed and Play Once commands
void GoToFrame(HWND hwnd, std::int16_t frame);  // WMU_GOTOFRAME  // after PlayFlic: posts the close asked for during playback
