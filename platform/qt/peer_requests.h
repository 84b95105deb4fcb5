// What a peer may ask of the player, each request turned into the private message that the
// main window answers (WM_USER + 1 ... + 4), sent with a buffer of our own. Call these from the
// program's message loop only: the main window procedure then runs between frames, never
// inside a decoder. No Qt here, so tests drive it on the headless backend.
#pragma once

#include <optional>
#include <vector>

#include "platform/win16.h"

namespace qtbackend::peer {

inline constexpr UINT kIdentify = WM_USER + 1;  // wParam: asker's window; lParam: >= 18 bytes
inline constexpr UINT kGetPalette = WM_USER + 2;  // lParam: one WORD
inline constexpr UINT kGetFrameDib = WM_USER + 3;  // lParam: one WORD
inline constexpr UINT kGetFrameSize = WM_USER + 4;  // lParam: two WORDs

struct FrameSize {
    std::int16_t width = 0;
    std::int16_t height = 0;
};

// Whether `main` is a live window that requests can go to.
bool CanAsk(HWND main);

HPALETTE AskPalette(HWND main);  // the player's logical palette; 0 when it has none
HGLOBAL AskFrameDib(HWND main);  // the frame buffer block; 0 before any playback
FrameSize AskFrameSize(HWND main);  // the animation's own size

// The palette's entries as red, green, blue triples (3 bytes per entry it holds), or nothing
// unless `handle` is the palette the player hands out at this moment.
std::optional<std::vector<BYTE>> PaletteRgb(HWND main, WORD handle);
// A copy of the whole frame buffer block, or nothing unless `handle` is the block the player
// hands out at this moment.
std::optional<std::vector<BYTE>> CopyFrameDib(HWND main, WORD handle);

}  // namespace qtbackend::peer
