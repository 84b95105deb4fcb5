/*
 * Runs a FlicPlayer on a surface in memory, using either a player of its own or one lent by the
 * caller. Attach creates the surface's DC on its first call and keeps the block the player
 * returns. The destructor closes the player before it releases the block and the DC.
 */
#include "tools/offscreen/offscreen_player.h"

#include <algorithm>

// player refers to *own_, so own_ has to be declared before it.
OffscreenPlayer::OffscreenPlayer() : own_(std::make_unique<FlicPlayer>()), player(*own_) {}

// A lent player must outlive this object, whose destructor may still close it.
OffscreenPlayer::OffscreenPlayer(FlicPlayer& player) : player(player) {}

OffscreenPlayer::~OffscreenPlayer() {
    if (player.hFile != 0) player.Close();
    if (block != 0) {
        GlobalUnlock(block);
        GlobalFree(block);
    }
    if (dc != 0) gdi::DeleteSurfaceDC(dc);
}

bool OffscreenPlayer::Open(const std::string& path) {
    path_ = path;
    return player.Open(path_.c_str()) != 0;
}

HGLOBAL OffscreenPlayer::Attach(const OffscreenClient& client) {
    // A negative width means the width the player reports for its animation.
    int width = client.width >= 0 ? client.width : player.flicWidth;
    if (dc == 0) {
        // A surface of no pixels for a client of none; the rectangle keeps the sizes asked for.
        if (client.drawn) surface.Resize(std::max(client.left + width, 1), std::max(client.top + client.height, 1));
        surface.paletteDevice = client.paletteDevice;
        dc = gdi::CreateSurfaceDC(&surface);
    }
    RECT rect{static_cast<std::int16_t>(client.left), static_cast<std::int16_t>(client.top),
              static_cast<std::int16_t>(client.left + width), static_cast<std::int16_t>(client.top + client.height)};
    block = player.Attach(0, &rect, dc);
    return block;
}

std::vector<BYTE> TopDownPixels(const FrameBuffer& fb) {
    std::vector<BYTE> pixels;
    pixels.reserve(static_cast<std::size_t>(fb.bufWidth > 0 ? fb.bufWidth : 0) * (fb.bufHeight > 0 ? fb.bufHeight : 0));
    for (int r = 0; r < fb.bufHeight; ++r) {
        const BYTE* row = DisplayRow(fb, r);
        // Rows without an address are skipped, so the result can be shorter than width times
        // height.
        if (row != nullptr) pixels.insert(pixels.end(), row, row + fb.bufWidth);
    }
    return pixels;
}
