/*
 * Turns the picture a player holds into RGBA bytes. One path decodes a file from its start on a
 * temporary offscreen player, stepping frame by frame, and then hands that player to the same
 * conversion that serves one already attached. Hi-colour pixels are copied directly, while indexed
 * ones go through a table of the colours in effect.
 */
#include <algorithm>

#include "export/export.h"
#include "gif/player_frames.h"
#include "offscreen/offscreen_player.h"

bool FramePicture::Opaque() const {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}

// Without an attached buffer the result has no pixels, which DecodeFramePicture reports as
// failure.
FramePicture PictureOf(const FlicPlayer& player, int transparent) {
    FramePicture picture;
    if (!player.Attached() || player.bufWidth <= 0 || player.bufHeight <= 0) return picture;
    picture.width = player.bufWidth;
    picture.height = player.bufHeight;
    if (player.HiColour()) {
        std::vector<BYTE> rgb = RgbPixels(player);
        // Filling with 255 sets every alpha at once; the loop then overwrites the three colour
        // bytes only.
        picture.rgba.assign(rgb.size() / 3 * 4, 255);
        for (std::size_t i = 0, o = 0; i < rgb.size(); i += 3, o += 4) std::memcpy(&picture.rgba[o], &rgb[i], 3);
        return picture;
    }
    Colours colours = ColoursInEffect(player);
    std::array<std::uint32_t, 256> rgba{};  // bytes in memory order R, G, B, A
    for (int i = 0; i < 256; ++i) {
        const BYTE* c = &colours[3 * i];
        std::uint8_t bytes[4] = {c[0], c[1], c[2], 255};
        if (i == transparent) std::fill(bytes, bytes + 4, 0);
        std::memcpy(&rgba[i], bytes, 4);
    }
    picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
    auto* out = picture.rgba.data();
    for (int r = 0; r < picture.height; ++r) {
        const BYTE* row = DisplayRow(player, r);
        for (int c = 0; c < picture.width; ++c, out += 4) std::memcpy(out, &rgba[row[c]], 4);
    }
    return picture;
}

bool PalettePixels(const FlicPlayer& player) { return !player.HiColour(); }

bool DecodeFramePicture(const std::string& path, int frame, int width, FramePicture& picture) {
    OffscreenPlayer offscreen;
    FlicPlayer& player = offscreen.player;
    if (!offscreen.Open(path)) return false;
    OffscreenClient client;
    client.width = width;
    client.drawn = false;
    if (offscreen.Attach(client) == 0 || player.bufWidth <= 0 || player.bufHeight <= 0) return false;
    // A frame out of range becomes the nearest stop: 7 of 5 stops gives 4.
    int last = std::clamp(frame, 0, static_cast<int>(FrameStops(player)) - 1);
    // Counting starts at 1 because attaching already shows frame 0. A file that ends early yields
    // the last frame it holds.
    for (int n = 1; n <= last && FrameLeft(player.hFile); ++n) player.NextFrame();
    picture = PictureOf(player);
    return !picture.rgba.empty();
}
