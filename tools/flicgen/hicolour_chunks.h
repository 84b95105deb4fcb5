// Encoders of the picture chunks of hi-colour files. A picture is width x height pixel values as
// the file stores them (a 15- or 16-bit word, or 0xRRGGBB written blue first), top line first;
// `bytes` is 2 or 3.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "tools/flicgen/chunk_encoders.h"

namespace flicgen {

using HiColourPixels = std::span<const std::uint32_t>;

// The stored value of a colour at depth 15, 16 or 24, and the colour a reader shows for it (5
// and 6 bits widened by repeating their top bits).
std::uint32_t HiColourValue(int depth, std::uint8_t r, std::uint8_t g, std::uint8_t b);
std::array<std::uint8_t, 3> ShownColour(int depth, std::uint32_t value);

Bytes EncodeDtaBrun(HiColourPixels picture, int width, int height, int bytes);
// type: DTA_COPY or FLI_COPY.
Bytes EncodeHiColourCopy(ChunkType type, HiColourPixels picture, int width, int height, int bytes);
// BYTE_RUN over the pixels' bytes.
Bytes EncodeHiColourByteRun(HiColourPixels picture, int width, int height, int bytes);
// type: DTA_LC or DELTA_FLC. Empty when a line needs more packets than a word can count.
std::optional<Bytes> EncodeHiColourDelta(ChunkType type, HiColourPixels before, HiColourPixels after, int width,
                                         int height, int bytes);

}  // namespace flicgen

namespace flicgen {

// One whole frame of a hi-colour file after `before` (empty for frame 0): BLACK when `black`, no
// chunk when nothing changed, else the smallest of the variant's delta and full pictures.
Bytes EncodeHiColourFrame(FlicVariant variant, HiColourPixels before, HiColourPixels after, bool black, int width,
                          int height, int bytes);

}  // namespace flicgen
