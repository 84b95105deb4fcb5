// flicgen's encoder: writes procedural FLI and FLC animations for the demo, for test fixtures
// and for benchmarks.
//
// An animation of N frames is the 128-byte header, in FLC an optional prefix chunk, frames
// 0 ... N - 1 and the ring frame (the delta from frame N - 1 back to frame 0); the header's frame
// count is N. N = 0 gives the header (and the prefix) only. The same options give the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/flicgen/flic_format.h"

namespace flicgen {

inline constexpr int kMaxWidth = 1280;
inline constexpr int kMaxHeight = 1024;
inline constexpr int kMaxFrames = 65535;
inline constexpr std::uint32_t kMaxFliSpeed = 65535;  // the FLI speed field has 16 bits

enum class PaletteEffect {
    None,
    Cycle,  // the backdrop's colour ramp turns
    Fade,   // every colour fades to black by the middle of the loop and back
};

struct FlicOptions {
    FlicVariant variant = FlicVariant::Flc;
    int width = 320;   // 1 ... kMaxWidth
    int height = 200;  // 1 ... kMaxHeight
    int frames = 120;  // 0 ... kMaxFrames, not counting the ring frame
    // Frame period as the header stores it: FLC in milliseconds, FLI in 1/70 s (at most 65535).
    std::uint32_t speed = 70;
    std::uint32_t seed = 1;
    bool prefix = false;  // FLC only: a prefix chunk before frame 0, which oframe1 then passes over
    int blackEvery = 0;   // > 0: frames K, 2K, ... below N are BLACK chunks (and all index 0)
    // Frames after frame 0 keep its picture and change only the colours: each holds a palette
    // chunk and nothing else, as DOS-era colour cycling and fades do.
    PaletteEffect paletteEffect = PaletteEffect::None;
    // An audio chunk (type 0xAAAA, unsigned 8-bit mono at audioRate) before each of frames
    // 0 ... N - 1, one frame period long, each a tone of its own pitch.
    bool audioChunks = false;
    // Dta: the pixels' depth, 15, 16 or 24 (Flx is always 15-bit pixels, stored as depth 16).
    int depth = 8;
    // FLC family: frame k's header carries frameDelays[k % size] as its own period in ms (0: the
    // header's). Empty: no frame carries one.
    std::vector<std::uint16_t> frameDelays;
    std::uint32_t audioRate = 22050;
};

// The samples of frame `index`'s audio chunk (empty without audioChunks).
std::vector<std::uint8_t> FrameTone(const FlicOptions& options, int index);

// Empty when the options can be written, else a one-line reason.
std::string CheckOptions(const FlicOptions& options);

// What the encoder meant each frame to show, for tests and benchmarks.
struct GeneratedFlic {
    std::vector<std::uint8_t> file;
    // One entry per frame 0 ... N (the ring frame last, equal to frame 0): width x height colour
    // indices, top line first, no padding.
    std::vector<std::vector<std::uint8_t>> frames;
    // The 256 RGB colours in effect after each frame (for hi-colour files: each index's colour as
    // the file stores it, widened back to 8 bits), COLOR_64 components scaled as the player
    // scales them (c * 4.0476190476190474, truncated, low 8 bits).
    std::vector<std::array<std::uint8_t, 768>> palettes;
    std::vector<std::uint8_t> audio;  // the samples of all audio chunks, in file order
};

// Throws std::invalid_argument with CheckOptions' reason when the options are not valid.
GeneratedFlic GenerateFlic(const FlicOptions& options);

// Writes the animation to path frame by frame, holding two pictures at a time. Returns an
// empty string, or a one-line reason when the options are not valid or the file could not be
// written (then no file is left).
std::string WriteFlicFile(const FlicOptions& options, const std::string& path);

}  // namespace flicgen
