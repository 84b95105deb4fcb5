// KERNEL services: files, global and local memory, profile files. Included by platform/win16.h.
#pragma once

// ---- Files -------------------------------------------------------------------------------
inline constexpr int OF_READ = 0x0000;

// Opens a file read-only; HFILE_ERROR when it cannot be opened (also for folders).
HFILE _lopen(LPCSTR path, int mode);
// Reads up to count bytes (16-bit count); returns the bytes read, or (UINT)-1 on error.
UINT _lread(HFILE file, LPVOID buffer, UINT count);
// The 32-bit form of _lread; returns the bytes read, or -1 on error.
LONG _hread(HFILE file, LPVOID buffer, LONG count);
// origin 0 = from the start, 1 = from the current position, 2 = from the end.
// Returns the new position, or -1 (position unchanged) when it would be negative.
LONG _llseek(HFILE file, LONG offset, int origin);
// Returns 0, or HFILE_ERROR for a handle that is not an open file.
HFILE _lclose(HFILE file);

// ---- Folder listing (the C run-time's _findfirst family) ----------------------------------
inline constexpr unsigned _A_SYSTEM = 0x04;
inline constexpr unsigned _A_SUBDIR = 0x10;

struct _finddata_t {
    // _A_SUBDIR for a folder, 0 for a regular file, _A_SYSTEM for anything else (a device, a
    // FIFO, a socket, a link to nothing): names that cannot be read as files.
    unsigned attrib;
    char name[260];  // the entry's name, without its folder
};

// The entries of the folder of `spec` ("folder/pattern", or a pattern in the current folder)
// whose names match the pattern (`*` and `?`), "." and ".." left out, in the system's order.
// Fills `data` with the first; returns a search handle for _findnext, or -1 when the folder
// cannot be read or nothing matches (nothing to close then).
std::intptr_t _findfirst(const char* spec, _finddata_t* data);
// The next entry; 0, or -1 at the end or for a handle that is not a search.
int _findnext(std::intptr_t handle, _finddata_t* data);
// Ends a search; 0, or -1 for a handle that is not a search.
int _findclose(std::intptr_t handle);

// ---- Global memory -----------------------------------------------------------------------
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;

// A block of size bytes (blocks of any size up to the allocation bound); 0 when refused.
HGLOBAL GlobalAlloc(UINT flags, DWORD size);
// Grows or shrinks a block; with GMEM_ZEROINIT the grown part is zero-filled. A locked block
// never moves, so its pointers stay valid: it is resized within the bytes it already has (a
// shrunk block keeps them) or refused. An unlocked one may move. Returns the handle to use
// from then on, or 0 and the block is left as it was.
HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD size, UINT flags);
DWORD GlobalSize(HGLOBAL mem);  // 0 for a handle that is not a global block
LPVOID GlobalLock(HGLOBAL mem);  // counts locks; null for a bad handle
BOOL GlobalUnlock(HGLOBAL mem);  // non-zero while the block is still locked (never for a fixed one)
// 0 on success; the handle, with the block untouched, when it is not a global block or is a
// moveable block still locked. A fixed block has no lock count and always frees.
HGLOBAL GlobalFree(HGLOBAL mem);

// ---- Local memory ------------------------------------------------------------------------
inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_MOVEABLE = 0x0002;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;

// The size is 32-bit here so that no table size can be truncated on the way in.
HLOCAL LocalAlloc(UINT flags, DWORD bytes);
// As GlobalReAlloc: a locked block never moves.
HLOCAL LocalReAlloc(HLOCAL mem, DWORD bytes, UINT flags);
DWORD LocalSize(HLOCAL mem);  // 0 for a handle that is not a local block
LPVOID LocalLock(HLOCAL mem);
BOOL LocalUnlock(HLOCAL mem);
HLOCAL LocalHandle(const void* address);  // the handle of the block that starts at address
HLOCAL LocalFree(HLOCAL mem);  // as GlobalFree

void hmemcpy(void* dest, const void* src, LONG length);

// Our own extension: the calling thread's processor time in microseconds, wrapping at 2^32, for
// weighing work (take differences only).
DWORD GetWorkMicroseconds();

// ---- Procedure instances -----------------------------------------------------------------
using FARPROC = void*;
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);

// ---- Profile (INI) files -----------------------------------------------------------------
// The integer value of `key` in [section], or `defaultValue` when the file, the section or the
// key is missing, unreadable or not a number. The result is 16 bits wide.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR path);
// Copies the text of `key` in [section], or `defaultValue` when the file, the section or the
// key is missing, into `buffer` (`size` bytes), cut short to size - 1 characters and always
// terminated; returns the characters copied. A null or empty buffer gets nothing (0).
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR path);
// Sets `key` in [section] to `text` (null text removes the key), keeping every other byte of
// the file. The file is replaced whole through a temporary file in the same folder and one
// rename, so a kill leaves the old file or the new one. A read-only file is not written.
// Returns FALSE when it could not be written.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR text, LPCSTR path);
// Ours, not Windows': the profile writes to `path` between these two calls are held (reads
// see them) and reach the file together, in one replacement, when the outermost batch ends.
// EndProfileBatch returns FALSE when that write failed.
void BeginProfileBatch(LPCSTR path);
BOOL EndProfileBatch(LPCSTR path);

// ---- Replaced files (ours, not Windows') -------------------------------------------------
#include "platform/kernel/replaced_file.h"
