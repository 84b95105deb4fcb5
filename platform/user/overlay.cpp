/*
 * Stores a window's overlay and tells the backend only when its bytes differ from the stored ones.
 * A null overlay becomes an all-zero one.
 */
#include <cstring>

#include "platform/user/user_internal.h"

BOOL SetWindowOverlay(HWND hwnd, const OVERLAY* overlay) {
    platform::Window* window = user_internal::FindMutable(hwnd);
    if (window == nullptr) return FALSE;
    OVERLAY next{};
    if (overlay != nullptr) {
        next = *overlay;
        // Keeps the text zero-ended even when it fills the array.
        next.text[sizeof next.text - 1] = '\0';
    }
    if (std::memcmp(&next, &window->overlay, sizeof next) == 0) return TRUE;
    window->overlay = next;
    platform::CurrentBackend().WindowChanged(*window, platform::WindowChange::Overlay);
    return TRUE;
}
