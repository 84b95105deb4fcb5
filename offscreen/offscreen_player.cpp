/*
 * Runs a player on an in-memory surface instead of a window. Open comes before Attach when the
 * client has a negative width, because Rectangle then reads the animation's width. Attach gets its
 * context from Device, and the destructor releases what these steps acquired.
 */
#include "offscreen/offscreen_player.h"

#include <algorithm>

OffscreenPlayer::OffscreenPlayer() : own_(std::make_unique<FlicPlayer>()), player(*own_) {}

// A player passed in still has its open file closed by the destructor.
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
    // Kept in the member so the pointer passed on outlives the caller's string.
    path_ = path;
    return player.Open(path_.c_str()) != 0;
}

RECT OffscreenPlayer::Rectangle(const OffscreenClient& client) const {
    int width = client.width >= 0 ? client.width : player.flicWidth;
    return RECT{static_cast<std::int16_t>(client.left), static_cast<std::int16_t>(client.top),
                static_cast<std::int16_t>(client.left + width), static_cast<std::int16_t>(client.top + client.height)};
}

HDC OffscreenPlayer::Device(const OffscreenClient& client) {
    // The first call fixes size and palette mode; later clients are ignored.
    if (dc != 0) return dc;
    RECT rect = Rectangle(client);
    // A surface of no pixels for a client of none; the rectangle keeps the sizes asked for.
    if (client.drawn) surface.Resize(std::max<int>(rect.right, 1), std::max<int>(rect.bottom, 1));
    surface.paletteDevice = client.paletteDevice;
    dc = gdi::CreateSurfaceDC(&surface);
    return dc;
}

HGLOBAL OffscreenPlayer::Attach(const OffscreenClient& client) {
    RECT rect = Rectangle(client);
    block = player.Attach(0, &rect, Device(client));
    return block;
}

std::vector<BYTE> TopDownPixels(const FrameBuffer& fb) {
    std::vector<BYTE> pixels;
    pixels.reserve(static_cast<std::size_t>(fb.RowBytes() > 0 ? fb.RowBytes() : 0) * (fb.bufHeight > 0 ? fb.bufHeight : 0));
    for (int r = 0; r < fb.bufHeight; ++r) {
        const BYTE* row = DisplayRow(fb, r);
        // Rows without an address are skipped, not blanked, so the result can be shorter.
        if (row != nullptr) pixels.insert(pixels.end(), row, row + fb.RowBytes());
    }
    return pixels;
}
