// USER services: window classes and windows, the message queue, painting, menus, dialogs,
// message boxes, help, the tick count and the few run-time helpers the program calls.
// Included by platform/win16.h.
#pragma once

// ---- Procedures and resource names -------------------------------------------------------
// Marks procedures the system calls back; no calling convention is needed here.
#define CALLBACK

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using ATOM = WORD;

// A resource named by number travels in the name pointer, as a value below 0x10000.
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

// ---- Window classes ----------------------------------------------------------------------
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;

inline constexpr int COLOR_WINDOW = 5;
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(32512);

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;  // a brush, or a system colour index + 1 (COLOR_WINDOW + 1)
    LPCSTR lpszMenuName;  // MAKEINTRESOURCE(id) of a menu resource, or null
    LPCSTR lpszClassName;
};

// Registers a class for this program (a later instance finds it too); 0 when the name is
// taken or the class is incomplete.
ATOM RegisterClass(const WNDCLASS* wndClass);
// Fills *wndClass with the class of that name, registered by this program or shared by an
// earlier copy of it; FALSE when there is none (or the copy's record is not one to trust).
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wndClass);
// Forgets a class of this process so that it can be registered again; FALSE when it is
// unknown or a window of it still exists. What was shared with later instances stays.
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);  // an icon resource of the program; 0 if none
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);  // LoadCursor(0, IDC_ARROW): the arrow

// ---- Windows -----------------------------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD DS_MODALFRAME = 0x0080;

inline constexpr int CW_USEDEFAULT = -32768;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_RESTORE = 9;

inline constexpr HWND HWND_TOPMOST = 0xFFFF;  // (HWND)-1
inline constexpr HWND HWND_NOTOPMOST = 0xFFFE;  // (HWND)-2
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

inline constexpr int GWL_STYLE = -16;

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
};

// width and height are those of the whole window. x == CW_USEDEFAULT lets the system place
// it (y is then ignored); width == CW_USEDEFAULT gives the system's default size. hMenu 0
// takes the class menu. Sends WM_CREATE; returns 0 when the class is unknown or WM_CREATE
// answered -1.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL ShowWindow(HWND hwnd, int cmdShow);  // returns whether it was visible before
void UpdateWindow(HWND hwnd);  // sends WM_PAINT now if the window has an update region
// Sends WM_DESTROY, then destroys the window, its menu, its device contexts and the messages
// still queued for it.
BOOL DestroyWindow(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// insertAfter HWND_TOPMOST / HWND_NOTOPMOST keeps the window above all others or not.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
void GetWindowRect(HWND hwnd, RECT* rect);  // the whole window in screen coordinates
void GetClientRect(HWND hwnd, RECT* rect);  // (0, 0, client width, client height)
BOOL IsZoomed(HWND hwnd);  // maximised
// Where a window is and how it is shown: SW_SHOWMAXIMIZED or SW_SHOWNORMAL in showCmd, and in
// rcNormalPosition the window rectangle it has when not maximised (its rectangle now when it is
// not). The minimised and maximised positions are not kept (0).
struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
void ClientToScreen(HWND hwnd, POINT* point);  // client coordinates to screen coordinates
// SM_CXSCREEN and SM_CYSCREEN: the screen's size in pixels; 0 for other indices.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
int GetSystemMetrics(int index);
// SPI_GETWORKAREA only: the screen less the desktop's panels, into the RECT at `param`.
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
BOOL SystemParametersInfo(UINT action, UINT, void* param, UINT);
// Grows a client rectangle into the window rectangle of that style, with the frame, caption
// and menu bar sizes of the display in use.
void AdjustWindowRect(RECT* rect, DWORD style, BOOL hasMenu);
// GWL_STYLE only. A new style keeps the window rectangle; the client area takes what the new
// frame leaves.
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
HMENU GetMenu(HWND hwnd);
// The caption. SetWindowText copies `text`; GetWindowText copies at most size - 1 characters
// and a zero, and returns the characters copied (0 for an unknown window).
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
// Shows `menu` as the menu bar (0 removes it); the window rectangle stays, the client area
// changes. The menu that was shown is not destroyed.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;  // shown, but cannot be chosen
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;
// The submenu of the popup entry at `position`; 0 for other entries and bad positions.
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);  // -1 for a handle that is not a menu
// Adds an item with command id `id` (MF_STRING, optionally MF_GRAYED) or a separator
// (MF_SEPARATOR) at the end of the menu. A window shows the change the next time the menu
// opens (each popup is sent WM_INITMENUPOPUP first, so it can be brought up to date then).
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, LPCSTR text);
// Removes the entry at `position` (MF_BYPOSITION only), destroying its submenu if it has one.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// By command id (MF_BYCOMMAND), in the menu and its popups. CheckMenuItem sets or clears the
// item's check mark and returns its former state (MF_CHECKED or MF_UNCHECKED), or -1 when no
// item has the id; GetMenuState returns MF_CHECKED or 0, or -1 likewise. Backends read the
// mark from the menu record whenever they show the menu.
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags);
// Shows `menu` as a pop-up with its top-left corner at (x, y), screen coordinates; a menu bar
// shows its popups as the pop-up's items. The item chosen is posted to hwnd as WM_COMMAND, as
// its menu bar's items are, and each popup is sent WM_INITMENUPOPUP as it opens. Returns at
// once (TRUE when the menu could be shown): the command comes through the message loop.
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, const RECT* rect);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);

// ---- Messages ----------------------------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
// Sent as a popup opens: wParam the popup's menu, LOWORD(lParam) its place in its parent.
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
// The pointer moved over the client area: x and y in LOWORD and HIWORD of lParam, wParam
// MK_LBUTTON while the left button is held. Successive moves not yet taken merge into one.
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
// The other buttons and the wheel, lParam MAKELPARAM(x, y) in client coordinates. WM_MOUSEWHEEL
// carries the signed turn in wParam, WHEEL_DELTA per notch, positive away from the user;
// WM_XBUTTONDOWN carries XBUTTON1 (back) or XBUTTON2 (forward) in wParam.
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_XBUTTONDOWN = 0x020B;
inline constexpr WPARAM XBUTTON1 = 0x0001;
inline constexpr WPARAM XBUTTON2 = 0x0002;
inline constexpr int WHEEL_DELTA = 120;
inline constexpr UINT WM_DROPFILES = 0x0233;
// The pointer left the client area (posted to every window; no tracking request is needed).
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_USER = 0x0400;

inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_CLOSE = 0xF060;

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD QS_ALLINPUT = 0x04FF;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// Waits for a message for any window (hwnd 0) or for hwnd, in the range first ... last (0, 0:
// all). Posted messages come first, in order, then WM_QUIT, then WM_PAINT for a visible window
// with an update region. Returns 0 for WM_QUIT, -1 for an unknown hwnd, 1 otherwise.
int GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
// As GetMessage, without waiting: with nothing to return it returns 0. A program that looks
// at an empty queue again with nothing handled, drawn or waited for in between is polling: that
// look lets the processor rest for at most about a millisecond (waking at once for new input),
// unless `remove` has PM_NOYIELD.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
// Sleeps until something arrives that may matter to the program (a message for its queue,
// input, a call of a bus peer, an event of the window system) or `timeoutMs` have passed
// (INFINITE: no limit), so a program can wait for a deadline without polling. There are no
// waitable objects here: `count` must be 0 (else WAIT_FAILED), and any input wakes it,
// whatever `wakeMask` says. WAIT_OBJECT_0 at once when a message is waiting and when
// something arrived, WAIT_TIMEOUT when the time ran out; what arrived may have been handled
// without a message (a flag set by a peer), so the caller looks at its state again either way.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs, DWORD wakeMask);
BOOL TranslateMessage(const MSG* msg);  // no keyboard translation is needed: always 0
LONG DispatchMessage(const MSG* msg);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure directly; re-entrant. 0 for an unknown window.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// WM_CLOSE destroys the window; WM_SYSCOMMAND SC_MOVE (+ hit-test code) lets the user drag the
// window and returns when the drag ends; WM_ERASEBKGND fills with the class background;
// WM_PAINT validates.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Keyboard ----------------------------------------------------------------------------
// WM_KEYDOWN / WM_KEYUP carry the virtual key in wParam; with Alt held they come as
// WM_SYSKEYDOWN / WM_SYSKEYUP.
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;  // Alt
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;  // Page Up
inline constexpr int VK_NEXT = 0x22;  // Page Down
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_F1 = 0x70;  // F2 ... F12 follow; letters and digits are their capitals
inline constexpr int VK_OEM_4 = 0xDB;  // the key of '[' on a US keyboard
inline constexpr int VK_OEM_6 = 0xDD;  // the key of ']'

// Negative while the key was down as of the last keyboard message taken from the queue.
int GetKeyState(int virtualKey);
// An accelerator table resource of the program; 0 when there is none or it is malformed.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// A key press in `msg` that matches an entry of the table (key and exactly its Shift, Ctrl and
// Alt) is sent to hwnd as WM_COMMAND (wParam the entry's id, HIWORD(lParam) 1); returns 1
// then, else 0 and the message is the caller's to dispatch. A table of 0 matches nothing.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG* msg);

// ---- Dropped files -----------------------------------------------------------------------
// A window that accepts files is posted WM_DROPFILES (wParam: an HDROP) when files are dropped
// on it; the receiver reads the names and must release the handle with DragFinish.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFF: the number of files. Otherwise the length of that file's name (without the
// terminating zero) when buffer is null, else copies at most size - 1 characters of it and a
// zero and returns the characters copied. 0 for a wrong handle or index.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
void DragFinish(HDROP drop);

// ---- Painting ----------------------------------------------------------------------------
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // non-zero when the background still needs erasing
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

// Adds rect (null: the whole client area) to the update region; erase asks BeginPaint to
// fill it with the class background first.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// A device context over the client area for the update region, which becomes valid.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
void EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
HDC GetDC(HWND hwnd);  // a device context over the client area; 0 for an unknown window
int ReleaseDC(HWND hwnd, HDC dc);  // 1 when released

// ---- Overlay -----------------------------------------------------------------------------
// What the window system draws over a window's client area, above whatever the program drew:
// a line of text in a shaded box and a thin bar. It is no part of the client area's pixels, so
// nothing that reads those (device contexts, the frame buffer, snapshots) ever sees it.
struct OVERLAY {
    char text[96];  // UTF-8; empty: no text
    POINT textAt;  // the top-left corner of the text's box, client coordinates
    RECT bar;  // empty: no bar
    std::int16_t barLit;  // pixels of the bar from its left that are lit
};
// Replaces the window's overlay (null: none); FALSE for an unknown window.
BOOL SetWindowOverlay(HWND hwnd, const OVERLAY* overlay);

// ---- Dialogs, message boxes, help --------------------------------------------------------
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONSTOP = 0x0010;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// A modal box; the program's windows keep receiving their messages until it is closed.
// Returns the id of the button that closed it.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
// Builds the dialog from its template resource, sends WM_INITDIALOG and runs the messages of
// all windows until EndDialog; returns EndDialog's result, or -1 when the dialog could not be
// made.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc);
BOOL EndDialog(HWND dialog, int result);
// A modeless dialog from its template: built, sent WM_INITDIALOG and shown if its style is
// visible, then left to the program's own loop; the owner keeps its input. It ends with
// DestroyWindow (destroying the owner destroys it too). 0 when it could not be made.
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc);
// Dialog units of the dialog's template to pixels of its client area; FALSE for a window that
// is no dialog.
BOOL MapDialogRect(HWND dialog, RECT* rect);
// Replaces the text of the dialog's control `id` (a text or a button); FALSE when the dialog or
// the control does not exist.
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);

inline constexpr UINT HELP_INDEX = 0x0003;
// Shows the program's help file (looked up next to the program, then in its data folder) in
// a help window, or tells the user it cannot be found (then returns 0).
BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD data);

// ---- Common dialogs ----------------------------------------------------------------------
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;  // save: asks before replacing a file

struct OPENFILENAME {
    DWORD lStructSize;  // the program passes the 16-bit record size (72); not checked
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of description and pattern(s), each zero-ended; ends with "\0"
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // 1-based; on OK, the file type the dialog showed last
    LPSTR lpstrFile;  // in: initial name; out: the full path chosen
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;  // out: the name without its folder
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    UINT nFileOffset;
    UINT nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};

// Shows the open-file dialog; non-zero when the user chose a file whose path fits lpstrFile.
// Cancel leaves the record's buffers as they were.
BOOL GetOpenFileName(OPENFILENAME* ofn);
// Shows the save-file dialog in the same way; the path need not exist. lpstrDefExt (without
// the dot) is added to a name typed without an extension.
BOOL GetSaveFileName(OPENFILENAME* ofn);

// ---- Clipboard ---------------------------------------------------------------------------
inline constexpr UINT CF_TEXT = 1;  // zero-ended text (UTF-8 here)
inline constexpr UINT CF_DIB = 8;  // a packed DIB: BITMAPINFOHEADER, colour table, bottom-up rows

// Opens the clipboard for changing; FALSE while it is open already or for an unknown window.
BOOL OpenClipboard(HWND hwnd);
// Frees what the clipboard held and makes the opener its owner; FALSE when not open.
BOOL EmptyClipboard();
// Puts a global block in `format` on the open clipboard, which from then on owns it (it is
// freed when the clipboard is next emptied). Returns the block, or 0 and the caller keeps it:
// the clipboard is not open, the format is neither CF_TEXT nor CF_DIB, or the block does not
// hold what the format says (text without its zero, a DIB that is not 8, 24 or 32 bits,
// uncompressed, and whole).
HANDLE SetClipboardData(UINT format, HANDLE data);
// Closes the clipboard; what it holds is offered to other programs from then on. FALSE when it
// was not open.
BOOL CloseClipboard();

// ---- Tick count and run-time helpers -----------------------------------------------------
// Milliseconds on a monotonic clock; wraps at 2^32.
DWORD GetTickCount();
// Formats %d, %u, %ld, %lu, %x, %s and %% (with optional '-', '0' and width) into buffer,
// which receives at most 1024 bytes with the terminating zero. Returns the characters written.
int wsprintf(LPSTR buffer, LPCSTR format, ...);
// The longest path the system takes, its terminating zero included (PATH_MAX): the size of a
// buffer that any path fits.
inline constexpr int _MAX_PATH = 4096;
// The current working directory (a POSIX path), or null when it does not fit in size bytes.
char* _getcwd(char* buffer, int size);
