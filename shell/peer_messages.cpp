/*
 * Answers other windows' questions about the player by writing into the buffer that lParam points
 * to; the message result is 0 either way.
 */
#include <cstring>

#include "shell/shell.h"

namespace {

template <typename T>
T* Reply(LPARAM lParam) {
    return reinterpret_cast<T*>(lParam);
}

}  // namespace

LRESULT PeerMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A reply needs somewhere to go; a null buffer gets none.
    if (lParam == 0) return 0;
    switch (message) {
        case WMU_IDENTIFY: {
            // No length is passed, so the buffer must hold all of kIdentifyText.
            std::memcpy(Reply<char>(lParam), kIdentifyText, sizeof kIdentifyText);
            HWND asker = static_cast<HWND>(wParam);
            // Calling ourselves back would answer forever.
            if (asker != hwnd) SendMessage(asker, WMU_IDENTIFY, hwnd, lParam);
            return 0;
        }
        case WMU_GETPALETTE: *Reply<WORD>(lParam) = g_player.hPalette; return 0;
        // 0 while no frame is retained; the main window still frees the block on WM_DESTROY.
        case WMU_GETFRAMEDIB: *Reply<WORD>(lParam) = g_hFrameDib; return 0;
        case WMU_GETFRAMESIZE:
            // Two WORDs, width first.
            Reply<WORD>(lParam)[0] = static_cast<WORD>(g_player.flicWidth);
            Reply<WORD>(lParam)[1] = static_cast<WORD>(g_player.flicHeight);
            return 0;
        default: return 0;
    }
}
