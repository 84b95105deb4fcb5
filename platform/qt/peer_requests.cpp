/*
 * Questions the main window by sending it private messages whose lParam points to a zeroed buffer
 * on the stack. SendMessage returns after the window procedure has run, so the reply is read
 * straight away. The functions that copy data first ask which handle is current, then read that
 * object into a vector the caller owns. CanAsk should hold before the others are used.
 */
#include "platform/qt/peer_requests.h"

#include "platform/handles.h"
#include "platform/user/window_record.h"

namespace qtbackend::peer {
namespace {

// The procedure writes through lParam; a window that answers nothing leaves the zeros.
WORD AskWord(HWND main, UINT message) {
    WORD reply[1] = {0};
    SendMessage(main, message, 0, reinterpret_cast<LPARAM>(reply));
    return reply[0];
}

}  // namespace

bool CanAsk(HWND main) { return main != 0 && platform::FindWindow(main) != nullptr; }

HPALETTE AskPalette(HWND main) { return AskWord(main, kGetPalette); }

HGLOBAL AskFrameDib(HWND main) { return AskWord(main, kGetFrameDib); }

FrameSize AskFrameSize(HWND main) {
    WORD reply[2] = {0, 0};
    SendMessage(main, kGetFrameSize, 0, reinterpret_cast<LPARAM>(reply));
    // The words are read as signed, so 0xFFFF becomes -1.
    return {static_cast<std::int16_t>(reply[0]), static_cast<std::int16_t>(reply[1])};
}

std::optional<std::vector<BYTE>> PaletteRgb(HWND main, WORD handle) {
    // Asked afresh each time: a handle the player no longer hands out names nothing of ours.
    if (handle == 0 || handle != AskPalette(main) || platform::KindOf(handle) != platform::HandleKind::Palette)
        return std::nullopt;
    PALETTEENTRY entries[256];
    UINT count = GetPaletteEntries(handle, 0, 256, entries);
    std::vector<BYTE> rgb;
    rgb.reserve(3 * count);
    // peFlags is left out: 16 entries give 48 bytes.
    for (UINT i = 0; i < count; ++i) rgb.insert(rgb.end(), {entries[i].peRed, entries[i].peGreen, entries[i].peBlue});
    return rgb;
}

std::optional<std::vector<BYTE>> CopyFrameDib(HWND main, WORD handle) {
    if (handle == 0 || handle != AskFrameDib(main) || platform::KindOf(handle) != platform::HandleKind::Global)
        return std::nullopt;
    DWORD size = GlobalSize(handle);
    const auto* block = static_cast<const BYTE*>(GlobalLock(handle));
    if (block == nullptr) return std::nullopt;
    // The pointer holds only while the block is locked, so the copy comes before the unlock.
    std::vector<BYTE> copy(block, block + size);
    GlobalUnlock(handle);
    return copy;
}

}  // namespace qtbackend::peer
