// How a backend hands the user's actions and the system's news to user/, which turns them
// into the messages a window receives. Input to a window below a modal one is dropped.
#pragma once

#include <string>
#include <vector>

#include "platform/win16.h"

namespace platform::input {

void MenuCommand(HWND hwnd, WORD id);  // posts WM_COMMAND with the item's id
// A popup of hwnd's menu is about to open (`position`: its place in its parent): sends
// WM_INITMENUPOPUP, so that the menu record is up to date when the backend shows it.
void MenuOpening(HWND hwnd, HMENU popup, int position);
void ControlCommand(HWND dialog, WORD id);  // a dialog's button: WM_COMMAND with its id
// The left button went down at (x, y) of the client area; `secondClick` when it completes a
// double-click, which posts WM_LBUTTONDBLCLK to a class with CS_DBLCLKS.
void ButtonDown(HWND hwnd, int x, int y, bool secondClick);
void ButtonUp(HWND hwnd, int x, int y);
// The other buttons at (x, y) of the client area: WM_RBUTTONDOWN / WM_RBUTTONUP,
// WM_MBUTTONDOWN, WM_XBUTTONDOWN with XBUTTON1 (back) or XBUTTON2 (forward).
void RightButtonDown(HWND hwnd, int x, int y);
void RightButtonUp(HWND hwnd, int x, int y);
void MiddleButtonDown(HWND hwnd, int x, int y);
void SideButtonDown(HWND hwnd, bool forward, int x, int y);
// The wheel turned by `delta` (WHEEL_DELTA a notch, positive away from the user) over (x, y).
void WheelTurned(HWND hwnd, int delta, int x, int y);
void CloseRequested(HWND hwnd);  // the frame's close button: posts WM_CLOSE
void Exposed(HWND hwnd, const RECT& clientRect);  // invalidates, erasing
// The window was moved or resized by the user or the system, or its frame became known:
// `windowRect` is where the whole window now is. A new client size invalidates it all.
void GeometryChanged(HWND hwnd, const RECT& windowRect);
// Maximised or no longer; `normal`: the window rectangle it goes back to, when the backend knows
// it (the manager may have resized the window before telling of the new state).
void ZoomChanged(HWND hwnd, bool zoomed, const RECT* normal = nullptr);
// Which of Shift, Ctrl and Alt were held as a key went down or up.
struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};
// A key (a virtual-key code) went down or up while hwnd had the keyboard: posts WM_KEYDOWN /
// WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP with Alt held.
void KeyDown(HWND hwnd, int virtualKey, KeyModifiers modifiers);
void KeyUp(HWND hwnd, int virtualKey, KeyModifiers modifiers);
// Whether a drop of files on hwnd would be taken, so that a backend can refuse it early.
bool AcceptsFiles(HWND hwnd);
// Files (local paths) were dropped at `at` of the client area: posts WM_DROPFILES to a window
// that accepts files; nothing otherwise.
void FilesDropped(HWND hwnd, const std::vector<std::string>& paths, POINT at);
// The window became the active one: on a palette device it is sent WM_QUERYNEWPALETTE.
void Activated(HWND hwnd);
// Some window (`realizer`, possibly another program's) realised its palette: the system palette
// of the windows' palette devices becomes `systemPalette` (256 entries; null: unchanged) and
// every top-level window is sent WM_PALETTECHANGED.
void PaletteRealized(HWND realizer, const PALETTEENTRY* systemPalette);
// The program is asked to end: every modal dialog, message box and file dialog up is cancelled,
// innermost first, as its Cancel or close button would, so that a close posted to the main
// window is not held up behind them.
void EndModals();

}  // namespace platform::input
