// USER services: windows, messages, painting, dialogs, message boxes, the tick count.
// Included by platform/win16.h.
#pragma once

inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONSTOP = 0x0010;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// A modal message box; returns the id of the button that closed it.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
