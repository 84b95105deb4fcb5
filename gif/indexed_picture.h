// A decoded frame as a GIF holds it: colour indices and the 256 colours they stand for. Frames
// of 8-bit files keep their own indices and colours; hi-colour frames get a table of their
// own colours, exact when the frame shows 256 or fewer, else the 256 most used (by 15-bit
// colour) with each pixel taking the nearest of them.
#pragma once

#include <vector>

#include "gif/player_frames.h"

struct IndexedPicture {
    int width = 0, height = 0;
    std::vector<BYTE> pixels;  // top row first, width each
    Colours colours{};

    const BYTE* Row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

// The frame buffer of `player` (attached) into `out`.
void TakePicture(const FlicPlayer& player, IndexedPicture& out);
