// Taking frames out of the player: a frame's picture, PNG files of it, the time each frame
// starts, and one pass as a lossless animated WebP. Shared by zoetrix-tool and the player's
// File and Edit commands, so both give the same pictures for the same file and width.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gif/gif_export.h"
#include "player/flic_player.h"

// A picture in RGBA, 4 bytes a pixel, top row first.
struct FramePicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool Opaque() const;  // no pixel has an alpha below 255
};

inline constexpr int kNoTransparent = -1;

// The attached frame buffer's picture in the colours it shows; pixels of colour index
// `transparent` (0 ... 255, or kNoTransparent; indexed files only) fully transparent (black,
// alpha 0).
FramePicture PictureOf(const FlicPlayer& player, int transparent = kNoTransparent);

// Whether the animation's pixels are palette indices, which a transparent index can name.
bool PalettePixels(const FlicPlayer& player);

// Playback times: frame 0 starts at 0 and each next frame when the one before has had its
// period (FrameSpeed: its own delay or the header's speed). Note each frame as it is decoded.
class FrameClock {
public:
    std::uint64_t Start() const { return nextMs_; }  // of the frame about to be noted
    void Shown(const FlicPlayer& player) { nextMs_ += FrameSpeed(player); }

private:
    std::uint64_t nextMs_ = 0;
};

// Writes `picture` as a PNG file (RGB when opaque, RGBA otherwise) through a temporary file
// renamed over `path`: a failure leaves no file and an old one as it was.
bool WritePngFile(const FramePicture& picture, const std::string& path);

// Frame `frame` (a stop: 0 ... header.frames - 1) of the file at `path`, decoded from the start
// on a player of its own at client width `width` (-1: the animation's own), as playback shows
// it. False when the file cannot be opened or attached there.
bool DecodeFramePicture(const std::string& path, int frame, int width, FramePicture& picture);

struct WebpExportOptions {
    int width = -1;  // client width; -1: the animation's own
    bool paletteDevice = false;
    int maxFrames = -1;  // frames 0 ... maxFrames - 1; -1: the whole pass
    int transparent = kNoTransparent;  // a colour index made transparent in every frame
};

// One pass of an animation as a lossless animated WebP that loops: every frame exact, each
// starting at its playback time to the millisecond (identical neighbours become one longer
// frame). Written to a temporary file renamed into place by Finish, as GifExport does; the
// errors are GifExport's.
class WebpExport {
public:
    WebpExport();
    ~WebpExport();  // abandons an unfinished export
    WebpExport(const WebpExport&) = delete;
    WebpExport& operator=(const WebpExport&) = delete;

    // Opens the animation on a player of its own and shows frame 0; 1, or 0 with Error() set.
    int Begin(const char* flicPath, const char* webpPath, const WebpExportOptions& options);
    // Encodes the next frame: 1 while frames are left, 0 when the pass is done or on an error.
    int Step();
    // Encodes what is left, writes the file and renames it into place: 1, or 0 with Error().
    int Finish();
    void Abandon();  // nothing is left behind; safe at any time

    int FramesDone() const;
    int FrameCount() const;
    int Width() const;
    int Height() const;
    GifExportError Error() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};
