#include "shell/shell.h"

namespace {

// The record's size in the 16-bit program, which is what the dialog functions are handed.
constexpr DWORD kOpenFileNameSize = 72;

}  // namespace

OPENFILENAME FileDialogRecord(HWND owner, LPCSTR filter, LPSTR file, DWORD fileSize) {
    OPENFILENAME ofn{};
    ofn.lStructSize = kOpenFileNameSize;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = fileSize;
    return ofn;
}
