/*
 * Reads a player's picture as plain RGB, looking indexed pixels up in its palette or colour table,
 * and tells from the file position whether another frame can follow.
 */
#include "gif/player_frames.h"

#include <algorithm>
#include <cstring>

Colours ColoursInEffect(const FlicPlayer& player) {
    Colours rgb{};
    if (player.colorUse == DIB_PAL_COLORS) {
        // Zeroed, so that entries the palette does not supply, or all of them without a palette,
        // come out black.
        std::array<PALETTEENTRY, 256> entries{};
        if (player.hPalette != 0 && player.paletteCount > 0) {
            GetPaletteEntries(player.hPalette, 0, static_cast<UINT>(std::min<int>(player.paletteCount, 256)), entries.data());
        }
        for (int i = 0; i < 256; ++i) {
            rgb[3 * i] = entries[i].peRed;
            rgb[3 * i + 1] = entries[i].peGreen;
            rgb[3 * i + 2] = entries[i].peBlue;
        }
    } else {
        for (int i = 0; i < 256; ++i) {
            const BYTE* quad = player.lpColors + 4 * i;  // blue, green, red, 0
            rgb[3 * i] = quad[2];
            rgb[3 * i + 1] = quad[1];
            rgb[3 * i + 2] = quad[0];
        }
    }
    return rgb;
}

std::vector<BYTE> RgbPixels(const FlicPlayer& player) {
    int width = std::max<int>(player.bufWidth, 0);
    int height = std::max<int>(player.bufHeight, 0);
    std::vector<BYTE> rgb(static_cast<std::size_t>(width) * height * 3);
    Colours colours{};
    if (!player.HiColour()) colours = ColoursInEffect(player);
    BYTE* out = rgb.data();
    for (int r = 0; r < height; ++r) {
        const BYTE* row = DisplayRow(player, r);
        // The vector began as zeros, so the rows from here on stay black and the result keeps its
        // full size.
        if (row == nullptr) break;
        for (int c = 0; c < width; ++c, out += 3) {
            if (player.HiColour()) {  // blue, green, red, 0
                out[0] = row[4 * c + 2];
                out[1] = row[4 * c + 1];
                out[2] = row[4 * c];
            } else {
                std::memcpy(out, &colours[3 * row[c]], 3);
            }
        }
    }
    return rgb;
}

// Finding the end moves the file position, so it is put back before answering; the player's next
// read continues where it was. Exactly kFrameHeaderSize bytes left still count as a frame.
bool FrameLeft(HFILE file) {
    LONG here = _llseek(file, 0, 1);
    LONG end = _llseek(file, 0, 2);
    _llseek(file, here, 0);
    return here >= 0 && end - here >= kFrameHeaderSize;
}
