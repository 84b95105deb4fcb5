// Inside player/: a seek copy at the animation's own size. An enlarged frame buffer is the
// nearest-neighbour enlargement of the picture (each animation pixel fills its block of display
// pixels through the scale tables), so the picture alone gives it back, at a fraction of the
// bytes. Only a frame buffer that is exactly such an enlargement is kept this way.
#pragma once

#include <cstddef>

#include "player/flic_player.h"

// The bytes of a compact copy of the frame buffer: flicWidth x flicHeight pixels; 0 when the
// frame buffer is not enlarged on both axes (it is then no larger than the picture).
std::size_t CompactBytes(const FlicPlayer& player);
// The picture into `out` (CompactBytes bytes); false when the frame buffer is not exactly its
// enlargement (then the whole frame buffer has to be kept).
bool TakeCompact(const FlicPlayer& player, BYTE* out);
// The frame buffer rebuilt from a compact copy taken at the same size.
void PutCompact(FlicPlayer& player, const BYTE* in);
