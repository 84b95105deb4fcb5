#include "platform/backend.h"

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags) {
    return platform::CurrentBackend().ShowMessageBox(owner, text, caption, flags);
}
