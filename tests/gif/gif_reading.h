// Our GIF files read back with giflib's own decoder, and what the player shows frame by frame,
// so that tests compare the two picture for picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gtest_gif {

using Picture = std::vector<std::uint32_t>;  // 0xRRGGBB, top row first

struct ReadImage {
    int left, top, width, height;
    bool localTable;
    int transparent;  // -1: none
    int delayCs;
    int disposal;
    Picture shown;  // the whole screen after this image
};

struct ReadGif {
    bool ok = false;
    int width = 0, height = 0;
    bool globalTable = false;
    std::vector<std::uint8_t> globalColours;  // 768 bytes when present
    bool loopsForEver = false;  // a NETSCAPE2.0 block with loop count 0
    std::vector<ReadImage> images;
};

ReadGif ReadGifFile(const std::string& path);

struct PlayerFrames {
    int width = 0, height = 0;
    unsigned periodMs = 0;
    std::vector<Picture> frames;  // 0 ... N - 1
    std::vector<std::vector<std::uint8_t>> colours;  // 768 bytes after each frame
};

// Frames 0 ... N - 1 of `flic` as a player of its own draws them at a client width.
PlayerFrames PlayFrames(const std::string& flic, int clientWidth, bool paletteDevice = false);

}  // namespace gtest_gif
