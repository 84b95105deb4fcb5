#include "gif/player_frames.h"

#include <algorithm>

Colours ColoursInEffect(const FlicPlayer& player) {
    Colours rgb{};
    if (player.colorUse == DIB_PAL_COLORS) {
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

bool FrameLeft(HFILE file) {
    LONG here = _llseek(file, 0, 1);
    LONG end = _llseek(file, 0, 2);
    _llseek(file, here, 0);
    return here >= 0 && end - here >= kFrameHeaderSize;
}
