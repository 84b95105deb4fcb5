// Key messages and the key state as the program sees it: the state moves on as key messages
// are taken from the queue, so a key handler sees the modifiers of its own key press.
#include <array>

#include "platform/user/input.h"
#include "platform/user/user_internal.h"

namespace {

// Bits of a key message's lParam. Ctrl and Shift travel in bits the system leaves reserved.
constexpr LPARAM kRepeatOnce = 1;
constexpr LPARAM kControlBit = LPARAM{1} << 25;
constexpr LPARAM kShiftBit = LPARAM{1} << 26;
constexpr LPARAM kAltBit = LPARAM{1} << 29;
constexpr LPARAM kWasDownBit = LPARAM{1} << 30;
constexpr LPARAM kReleasedBit = LPARAM{1} << 31;

std::array<bool, 256>& KeysDown() {
    static std::array<bool, 256> down{};
    return down;
}

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

LPARAM ModifierBits(platform::input::KeyModifiers m) {
    return (m.control ? kControlBit : 0) | (m.shift ? kShiftBit : 0) | (m.alt ? kAltBit : 0);
}

void PostKey(HWND hwnd, int virtualKey, platform::input::KeyModifiers modifiers, bool down) {
    if (virtualKey <= 0 || virtualKey > 0xFF || !user_internal::AcceptsInput(hwnd)) return;
    // A modifier key's own press and release say what it now is, whatever was reported with it.
    if (virtualKey == VK_SHIFT) modifiers.shift = down;
    if (virtualKey == VK_CONTROL) modifiers.control = down;
    if (virtualKey == VK_MENU) modifiers.alt = down;
    UINT message = modifiers.alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    LPARAM lParam = kRepeatOnce | ModifierBits(modifiers) | (down ? 0 : kWasDownBit | kReleasedBit);
    PostMessage(hwnd, message, static_cast<WPARAM>(virtualKey), lParam);
}

}  // namespace

namespace user_internal {

void NoteMessageTaken(const MSG& msg) {
    if (!IsKeyMessage(msg.message)) return;
    auto& down = KeysDown();
    down[VK_CONTROL] = (msg.lParam & kControlBit) != 0;
    down[VK_SHIFT] = (msg.lParam & kShiftBit) != 0;
    down[VK_MENU] = (msg.lParam & kAltBit) != 0;
    down[msg.wParam & 0xFF] = (msg.lParam & kReleasedBit) == 0;
}

}  // namespace user_internal

namespace platform::input {

void KeyDown(HWND hwnd, int virtualKey, KeyModifiers modifiers) { PostKey(hwnd, virtualKey, modifiers, true); }
void KeyUp(HWND hwnd, int virtualKey, KeyModifiers modifiers) { PostKey(hwnd, virtualKey, modifiers, false); }

}  // namespace platform::input

int GetKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 0xFF) return 0;
    return KeysDown()[static_cast<std::size_t>(virtualKey)] ? -128 : 0;
}
