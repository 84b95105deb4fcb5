// A player attached to a small animation on an offscreen device, for tests that decode chunk
// bodies straight into its frame buffer and look at the display rows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/flic_builder.h"
#include "offscreen/offscreen_player.h"

namespace rtest {

using test::Bytes;

struct Rgb {
    BYTE r, g, b;
    bool operator==(const Rgb&) const = default;
};
using Colours = std::array<Rgb, 256>;

struct Animation {
    int flicWidth = 320;
    int flicHeight = 200;
    int clientWidth = 320;
    bool paletteDevice = false;
    std::vector<test::Chunk> frame0{};  // decoded by Attach
    int left = 0;
    int top = 0;
    std::uint16_t depth = 8;  // 15, 16 or 24: a hi-colour (0xAF44) animation
};

class AttachedPlayer : public OffscreenPlayer {
public:
    explicit AttachedPlayer(const Animation& setup);

    // Runs the decoder of `type` on a copy of `body` that has exactly its size, so a read past
    // the body is a heap overflow that the sanitizer build reports.
    void Decode(WORD type, const Bytes& body);
    // Display row r, bufWidth bytes.
    std::vector<BYTE> Row(int r) const;
    BYTE At(int col, int row) const { return DisplayRow(player, row)[col]; }
    // A hi-colour frame buffer's pixel as 0xRRGGBB.
    std::uint32_t PixelAt(int col, int row) const {
        const BYTE* p = DisplayRow(player, row) + 4 * col;
        return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
    }
    // The colours in effect: the logical palette (black past its entries) on a palette device,
    // the colour table otherwise.
    Colours ColoursInEffect() const;
};

// Top-down rows of bufWidth indices, as the sample checksums are taken.
using ::TopDownPixels;
// Colours as the sample checksums take them: 256 RGB triples.
std::vector<BYTE> ColourBytes(const Colours& colours);

// A BYTE_RUN body for a picture of `width` x `height` (line after line), each line record
// starting with `packetCountByte` (< 0: the true packet count).
Bytes EncodeByteRun(const std::vector<BYTE>& picture, int width, int height, int packetCountByte = -1);

}  // namespace rtest
