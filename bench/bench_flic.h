// What the benchmarks decode: flicgen animations made at run time (no data is kept in the
// repository), the chunk bodies of their frames, and a player attached to one at a given scale.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/flicgen/flic_writer.h"
#include "offscreen/offscreen_player.h"

namespace bench {

using Bytes = std::vector<std::uint8_t>;

struct AnimationShape {
    flicgen::FlicVariant variant = flicgen::FlicVariant::Flc;
    int width = 320;
    int height = 200;
    int frames = 60;
    // Palette chunks after frame 0 removed: the same pixel work, colours that stay put.
    bool steadyPalette = false;
    int depth = 8;  // Dta: 15, 16 or 24
};

struct Animation {
    Bytes file;
    std::vector<Bytes> pictures;  // the first few frames: width x height indices, top line first
    std::string path;             // the file, in a temporary folder removed at exit
};
// Generated and written once per shape.
const Animation& GetAnimation(const AnimationShape& shape);

// The bodies of the chunks of `type` in frames 0 ... N, in file order.
std::vector<Bytes> ChunkBodies(const Bytes& file, WORD type);

// A player on `path` attached at a display width of scalePercent % of the animation's width,
// frame 0 shown. It draws to a surface as large as the frame buffer, or with `convert` false to
// an empty surface, so that drawing converts nothing and a decoder is timed alone.
class ScaledPlayer : public OffscreenPlayer {
  public:
    ScaledPlayer(const std::string& path, int scalePercent, bool paletteDevice, bool convert);
    // One pass as playback makes it: frame 1, then each frame to the ring frame. Frames shown.
    int PlayPass();
};

}  // namespace bench
