// The Windows 3.1 services the program is written against, as this project provides them on
// Linux. Handles are 16-bit values and 0 means none. Only what the program calls is here.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Basic types -------------------------------------------------------------------------
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;  // 16-bit, as on the original platform
using LONG = std::int32_t;
using BOOL = int;
using WPARAM = std::uint16_t;
// Messages carry far pointers in lParam; here a pointer needs the full width.
using LPARAM = std::intptr_t;
using LRESULT = LONG;

using HANDLE = std::uint16_t;
using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;
using HWND = HANDLE;
using HDC = HANDLE;
using HPALETTE = HANDLE;
using HGDIOBJ = HANDLE;
using HINSTANCE = HANDLE;
using HMENU = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HBRUSH = HANDLE;
using HACCEL = HANDLE;
using HDROP = HANDLE;
using HFILE = std::int16_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr HFILE HFILE_ERROR = -1;

inline constexpr WORD LOWORD(LONG v) { return static_cast<WORD>(static_cast<DWORD>(v) & 0xFFFF); }
inline constexpr WORD HIWORD(LONG v) { return static_cast<WORD>(static_cast<DWORD>(v) >> 16); }
inline constexpr LONG MAKELONG(WORD lo, WORD hi) {
    return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
inline constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }

// ---- Structures --------------------------------------------------------------------------
struct RECT {
    std::int16_t left, top, right, bottom;
};
struct POINT {
    std::int16_t x, y;
};

struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};
struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];  // palNumEntries entries follow in the same block
};

#pragma pack(push, 1)
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);

inline constexpr DWORD BI_RGB = 0;
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT DIB_PAL_COLORS = 1;

#include "platform/kernel/kernel.h"
#include "platform/gdi/gdi.h"
#include "platform/user/user.h"
#include "platform/mmsystem/mmsystem.h"
