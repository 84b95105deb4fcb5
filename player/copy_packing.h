// Inside player/: seek copies packed as runs. Animation frames hold large areas of one index
// (a real cartoon packs to a tenth), so packed copies let more of them fit, and seeks decode less.
#pragma once

#include <cstddef>

#include "platform/win16.h"

// Packs `size` bytes into `out` (room for `room` bytes): runs of one byte become a count and the
// byte, the rest is kept as it is. Returns the packed length, or 0 where it would not fit in `room`.
std::size_t PackBytes(const BYTE* in, std::size_t size, BYTE* out, std::size_t room);
// Unpacks exactly `size` bytes into `out`; false (with `out` partly written) where the packed
// bytes do not give exactly that many.
bool UnpackBytes(const BYTE* in, std::size_t packed, BYTE* out, std::size_t size);
