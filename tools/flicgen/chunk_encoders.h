// Encoders of single FLIC chunks. Each returns the whole chunk: its 6-byte header (32-bit size,
// type) and its body, padded to an even size. Pictures are width x height 8-bit colour indices,
// top line first, no padding; width and height are 1 ... 32767.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "tools/flicgen/byte_writer.h"
#include "tools/flicgen/flic_format.h"

namespace flicgen {

// 256 RGB triples with the components as the file stores them (0 ... 63 for COLOR_64).
using Palette = std::array<std::uint8_t, 768>;
using Pixels = std::span<const std::uint8_t>;

Bytes MakeChunk(ChunkType type, std::span<const std::uint8_t> body);

// type is ChunkType::Color256 or ChunkType::Color64.
Bytes EncodePaletteFull(ChunkType type, const Palette& palette);
// Packets for the entries that differ only; an empty result when none does.
Bytes EncodePaletteDelta(ChunkType type, const Palette& before, const Palette& after);

Bytes EncodeBlack();
Bytes EncodeFliCopy(Pixels picture, int width, int height);
Bytes EncodeByteRun(Pixels picture, int width, int height);

// Line deltas from before to after. Empty when some line cannot be written within the format's
// packet limits (DELTA_FLI allows 255 packets a line, which holds any line of 32385 pixels or less).
std::optional<Bytes> EncodeDeltaFli(Pixels before, Pixels after, int width, int height);
std::optional<Bytes> EncodeDeltaFlc(Pixels before, Pixels after, int width, int height);

}  // namespace flicgen
