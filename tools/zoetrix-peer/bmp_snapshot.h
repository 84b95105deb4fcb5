// Turns a copy of the player's frame buffer block into an 8-bit (or 24-bit) BMP file in the colours the
// player shows. No Qt here, so tests can feed it any block.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zpeer {

struct BmpFile {
    std::vector<std::uint8_t> file;  // empty when the block was refused
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string error;  // why the block was refused
};

// block: the packed DIB (40-byte header, 1024-byte colour table, bottom-up rows padded to 4
// bytes). A 32-bit block (a hi-colour file's) becomes a 24-bit BMP of its pixels. On a palette device (`paletteRgb` holds the logical palette as RGB triples) the
// colour table is 256 16-bit indices into that palette, an index past its end showing black;
// otherwise the colour table already holds RGBQUADs.
BmpFile MakeBmp(std::span<const std::uint8_t> block, bool paletteDevice, std::span<const std::uint8_t> paletteRgb);

}  // namespace zpeer
