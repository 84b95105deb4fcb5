#include "player/flic_player.h"

BYTE* DisplayRow(const FlicPlayer& player, int r) {
    if (player.lpBits == nullptr || r < 0 || r >= player.bufHeight) return nullptr;
    std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(player.bufHeight - 1 - r) * player.stride();
    return player.lpBits + offset;
}

void DrawWholeFrame(const FlicPlayer& player) {
    SetDIBitsToDevice(player.hdc, player.destRect.left, player.destRect.top, player.bufWidth,
                      player.bufHeight, 0, 0, 0, static_cast<UINT>(player.bufHeight), player.lpBits,
                      player.lpbmi, static_cast<UINT>(player.colorUse));
}

int DrawRectangle(const FlicPlayer& player, int minCol, int topRow, int width, int height) {
    // The DIB is bottom-up: the source rectangle is named by its lowest row.
    int ySrc = player.bufHeight - height - topRow;
    return SetDIBitsToDevice(player.hdc, player.destRect.left + minCol, player.destRect.top + topRow,
                             width, height, minCol, ySrc, 0, static_cast<UINT>(player.bufHeight),
                             player.lpBits, player.lpbmi, static_cast<UINT>(player.colorUse));
}

void RepeatDisplayRow(const FlicPlayer& player, int r, int repeat) {
    const BYTE* first = DisplayRow(player, r);
    if (first == nullptr) return;
    for (int k = 1; k < repeat; ++k) {
        BYTE* copy = DisplayRow(player, r + k);
        if (copy == nullptr) break;
        hmemcpy(copy, first, player.bufWidth);
    }
}
