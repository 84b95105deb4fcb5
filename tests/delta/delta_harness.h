// Decodes one delta chunk through the real frame path (Open, Attach, NextFrame) into a frame
// buffer whose rows start out holding a per-row background, and records what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "platform/gdi/device_surface.h"
#include "player/flic_player.h"
#include "tests/support/flic_builder.h"
#include "offscreen/offscreen_player.h"

namespace delta_test {

using test::Bytes;

// The display rectangle's corner: every XDest/YDest is offset by it.
inline constexpr int kLeft = 3;
inline constexpr int kTop = 2;

// Each display row starts with its own value (0x80 and up), so a copy from the wrong row or
// of the wrong span shows. Fixture packets write values below 0x80.
inline BYTE Background(int row) {
    return static_cast<BYTE>(0x80 + row % 0x80);
}

// Top-down display rows of bufWidth bytes, no padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<BYTE> pixels;
    BYTE At(int col, int row) const { return pixels[static_cast<std::size_t>(row) * width + col]; }
    BYTE& At(int col, int row) { return pixels[static_cast<std::size_t>(row) * width + col]; }
    bool operator==(const Image&) const = default;
};
Image ReadFrameBuffer(const FlicPlayer& player);

// Bytes written from display column `col` of display row `row`.
struct Span {
    int row;
    int col;
    Bytes bytes;
};
// The background image with the spans written over it.
Image Expected(int width, int height, const std::vector<Span>& spans);
// Pixels where two images differ, as "(col,row) got X want Y" lines, at most a few.
std::string Differences(const Image& got, const Image& want);

// The arguments of a SetDIBitsToDevice call that vary; the rest are checked by DecodeDelta.
struct Draw {
    int xDest, yDest, width, height, xSrc, ySrc;
    bool operator==(const Draw&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Draw& d);

// Records SetDIBitsToDevice calls while it lives.
class DrawRecorder {
  public:
    DrawRecorder();
    ~DrawRecorder();
    std::vector<gdi::DibDrawCall> calls;
};

// An animation of flicWidth x flicHeight shown in a display rectangle displayWidth wide.
struct Geometry {
    int flicWidth, flicHeight, displayWidth;
};

struct Decoded {
    Image image;
    std::vector<Draw> draws;
};
// A file with an empty frame 0 and a frame holding one chunk of `type` (DELTA_FLI or
// DELTA_FLC) with `body`, played at `size`.
Decoded DecodeDelta(WORD type, Geometry size, const Bytes& body);

// Byte builders for chunk bodies.
Bytes Word(std::uint16_t value);
Bytes Cat(std::initializer_list<Bytes> parts);
Bytes Ramp(int count, int first);            // first, first + 1, ... (mod 0x80)
Bytes Alternate(int count, BYTE a, BYTE b);  // a, b, a, b, ...

}  // namespace delta_test
