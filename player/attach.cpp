#include "player/flic_player.h"

namespace {

constexpr int kMaxSize16 = 0x7FFF;

// A failed Attach hands no block to its caller, so the block it made is released here and
// nothing keeps pointing into it.
HGLOBAL AbandonBlock(FlicPlayer& player) {
    GlobalUnlock(player.hDib);
    GlobalFree(player.hDib);
    player.Detach();
    return 0;
}

}  // namespace

HGLOBAL FlicPlayer::Attach(std::int16_t firstFrame, const RECT* rect, HDC dc) {
    hdc = dc;
    colorUse = (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0 ? DIB_PAL_COLORS : DIB_RGB_COLORS;
    // No scale can be formed for an empty animation.
    if (flicWidth < 1 || flicHeight < 1) return 0;
    int w = rect->right - rect->left;
    xScale = static_cast<double>(w) / flicWidth;
    yScale = VerticalScale(w, flicWidth, aspect);
    double height = flicHeight * yScale;
    // Sizes that a signed 16-bit field cannot hold are refused, never wrapped.
    if (w < 0 || w > kMaxSize16 || height > kMaxSize16) return 0;
    bufWidth = static_cast<std::int16_t>(w);
    bufHeight = static_cast<std::int16_t>(height);
    rowPad = HiColour() ? 0 : RowPad(bufWidth);  // 32-bit rows are whole words already

    hDib = AllocDib(bufWidth, bufHeight);
    if (hDib == 0) return 0;
    auto* block = static_cast<BYTE*>(GlobalLock(hDib));
    if (block == nullptr) return AbandonBlock(*this);
    PointInto(block);
    destRect = *rect;
    if (BuildScaleTables() == 0) return AbandonBlock(*this);

    if (hPalette != 0) {
        hOldPalette = SelectPalette(hdc, hPalette, FALSE);
        RealizePalette(hdc);
    }
    SeekFrame(firstFrame);
    return hDib;
}
